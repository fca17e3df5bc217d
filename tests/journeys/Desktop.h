// The screen a person looks at and the keyboard and mouse they use: a private X server, its
// window tree (top-level windows, titles, map state, geometry), screenshots, and key and
// button presses given through the XTEST extension, as a person's devices give them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace journeys {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

// A top-level window as the window tree shows it.
struct TopWindow {
  unsigned long id = 0;
  pid_t pid = 0;
  std::string title;  // UTF-8
  bool mapped = false;
  Rect rect;
};

// Pixels of a screen region, 0xRRGGBB each.
struct Image {
  Rect rect;
  std::vector<uint32_t> px;
  // A point outside the region, or in a grab that failed (an empty image), reads as
  // kOutside: a step that looks where nothing was grabbed sees no ink there, never memory
  // beyond the picture.
  static constexpr uint32_t kOutside = 0xFF000000u;
  uint32_t At(int x, int y) const {
    if (x < rect.x || y < rect.y || x >= rect.x + rect.w || y >= rect.y + rect.h ||
        px.size() < size_t(rect.w) * size_t(rect.h))
      return kOutside;
    return px[size_t(y - rect.y) * size_t(rect.w) + size_t(x - rect.x)];
  }
  bool Empty() const { return px.empty(); }
  // The pixels of `r` (screen coordinates) whose red, green and blue `pick` takes.
  template <class Pick>
  int Count(const Rect& r, Pick pick) const {
    int n = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
      for (int x = r.x; x < r.x + r.w; ++x) {
        const uint32_t c = At(x, y);
        n += c != kOutside && pick(int(c >> 16 & 0xFF), int(c >> 8 & 0xFF), int(c & 0xFF)) ? 1 : 0;
      }
    return n;
  }
  // Pixels of a sub-region (screen coordinates) that differ from the most common colour of
  // that sub-region: what is drawn on its background.
  int Drawn(const Rect& r) const;
  // Distinct colours in a sub-region.
  int Colours(const Rect& r) const;
  // Pixels of a sub-region that differ from another image of the same region.
  int Changed(const Image& other, const Rect& r) const;
  bool SavePng(const std::string& path) const;
};

class Desktop {
 public:
  Desktop() = default;
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  // Starts a private X server on a free display number of its own; false with the reason in
  // Why() when none can start or it has no XTEST.
  bool Start(int width, int height);
  const std::string& Display() const { return m_display; }
  const std::string& Why() const { return m_why; }
  pid_t ServerPid() const { return m_serverPid; }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

  // Top-level windows, bottom to top, of one process (0: every process).
  std::vector<TopWindow> Windows(pid_t pid = 0);
  Image Grab(const Rect& r);
  Image GrabScreen() { return Grab({0, 0, m_width, m_height}); }

  // Input, as the devices give it.
  void MoveTo(int x, int y);
  void Click(int x, int y, int button = 1);
  // A click as quick as a scripting tool gives it: the release right behind the press.
  void Tap(int x, int y);
  void DoubleClick(int x, int y);
  // A key by its X name ("Return", "Escape", "Page_Down", "F5", "a"), with modifiers held
  // ("ctrl", "shift", "alt").
  void Key(const std::string& keysym, const std::vector<std::string>& modifiers = {});
  // Text typed key by key (ASCII letters, digits and punctuation).
  void Type(const std::string& text);
  // The window manager's part in a click-to-focus desktop: the X input focus to a window.
  void Focus(unsigned long window);
  // The window manager's or a task bar's part in bringing a window to the front: the window
  // raised on the display, without a click in it.
  void Raise(unsigned long window);
  unsigned long FocusedWindow();
  void Sync();
  // The text of the clipboard (the CLIPBOARD selection, as UTF-8); empty when no program
  // owns it or it answers nothing within the time.
  std::string Clipboard(double seconds = 2);
  // Empties the clipboard: this test's helper window takes the selection over.
  void ClearClipboard();
  // A panel with a notification area, as a desktop's task bar has: a grey strip at r that owns
  // the desktop's tray and says so to the programs. The icons programs ask it to dock stand in a
  // row from its left, 22 pixels each; TrayIcons takes in those asked for since and answers
  // where each stands on the screen.
  void TakeTray(const Rect& r);
  std::vector<Rect> TrayIcons();
  // The panel ends: its icons go back to the root window, as the X server gives back the
  // windows of a panel's save-set.
  void GiveUpTray();

 private:
  void Press(unsigned code, bool down);
  void Pause(int ms);

  unsigned long Helper();
  // Every top-level window, asked of the server.
  std::vector<TopWindow> ListWindows();
  // Grabs through a segment of memory shared with the server, big enough for the screen: the
  // pixels are not copied through the connection nor into a buffer made for each grab.
  bool ShareMemory();
  void GrabShared(const Rect& r, Image& img);

  // The window tree as last listed: the several looks of one poll (the main window, the
  // others, their titles) take one listing, each of which asks the server about every window.
  // Any input given, and the passing of a poll's moment, lists it anew.
  std::vector<TopWindow> m_windows;
  std::chrono::steady_clock::time_point m_listed;
  bool m_listValid = false;

  void* m_dpy = nullptr;  // Display*
  void* m_shm = nullptr;  // XShmSegmentInfo*, when the server shares memory
  unsigned long m_helper = 0;
  unsigned long m_tray = 0;
  Rect m_trayRect;
  std::vector<unsigned long> m_trayIcons;
  pid_t m_serverPid = -1;
  std::string m_display, m_why;
  int m_width = 0, m_height = 0;
};

}  // namespace journeys
