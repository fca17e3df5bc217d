// Another program on the test's X server: its own connection, a window that has the
// keyboard focus, keys pressed through the XTEST extension as a user would, and key grabs of
// its own. Kept apart from the window system's headers (the X headers' macros clash with them).
#pragma once

#include <string>
#include <vector>

class OtherProgram {
 public:
  // Connects to the display (":N") and takes the focus with a window of its own; false when
  // the X server cannot be reached or lacks XTEST.
  bool Open(const std::string& display);
  ~OtherProgram();

  // Presses the keys in order and lets them go in reverse (X key names: "Control_L", "q").
  void Chord(std::initializer_list<const char*> keys);
  // Presses and lets go one key (a lock key toggles its lock).
  void Tap(const char* key);
  // Whether its focused window got a press of the key since the last call.
  bool SawPress(const char* key);
  // Takes the keyboard focus to its window again; whether its window has it.
  void TakeFocus();
  bool HasFocus();
  // Moves the pointer to a screen point and clicks the left button there.
  void Click(int x, int y);
  // Grabs a key with Control and Alt on the root window, as a program with a hot key does;
  // false when the X server refused it (someone holds it).
  bool GrabCtrlAlt(const char* key);
  void UngrabCtrlAlt(const char* key);
  // The names of the shown top-level windows of the display, bottom first, as the X server
  // stacks them.
  std::vector<std::string> Stacking();

  // A small tray of its own at (x, y), as a desktop's panel has: it takes the tray selection
  // of screen 0 and says so to the root window's listeners. Giving it up destroys the tray,
  // as a panel that ends.
  void TakeTray(int x, int y);
  void GiveUpTray();
  // The window of the next icon a program asks the tray to dock (0 when none asks within ms).
  // The tray takes it in at its left edge, 22 by 22 pixels, and shows it.
  unsigned long DockedIcon(int ms);
  // An icon window's name (its tip), and the colour (0xRRGGBB) of one of its pixels as shown.
  std::string NameOf(unsigned long window);
  unsigned PixelAt(unsigned long window, int x, int y);
  // Whether the window is shown, and whose child it is (0 for a window that is gone).
  bool IsShown(unsigned long window);
  unsigned long ParentOf(unsigned long window);

 private:
  struct _XDisplay* m_display = nullptr;
  unsigned long m_window = 0;
  unsigned long m_tray = 0;
};
