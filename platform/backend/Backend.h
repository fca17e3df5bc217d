// What shows the window system to a user, and where input comes from. The window system
// keeps every top-level window's image in memory; a backend only shows those images and
// turns its own events into calls of the QInput functions below, on the input thread.
//
// QUELBO_BACKEND=headless|sdl chooses; by default the display backend is used when a
// display is set (DISPLAY or WAYLAND_DISPLAY), else the headless one. The display backend is a
// module of its own (libplatform_sdl.so, beside the layer or the program), loaded only when it
// is chosen: runs without a display never load SDL and the X libraries. One that cannot be had
// gives a line on stderr, and the program runs headless.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

struct QSurface;
class QEventLoop;

class QBackend {
 public:
  virtual ~QBackend() = default;
  virtual const char* Name() const = 0;
  virtual SIZE ScreenSize() const = 0;

  // Called once, on the thread that takes input, with its loop: a backend with a
  // connection fd watches it there (QEventLoop::WatchFd) and feeds the events it reads to
  // the QInput functions from the handler.
  virtual void Attach(QEventLoop& loop) { (void)loop; }
  // A backend without an fd asks to be polled: the loop then waits at most this long
  // (ms; -1: never polled) and calls Poll() on the input thread after every wait.
  virtual int PollIntervalMs() const { return -1; }
  virtual void Poll() {}

  // A top-level window appeared, moved, changed size, was shown or hidden, or changed its
  // caption. screenRect is its outer rectangle on the screen.
  virtual void TopLevelChanged(HWND hwnd, const RECT& screenRect, bool visible, const char* caption) {
    (void)hwnd, (void)screenRect, (void)visible, (void)caption;
  }
  virtual void TopLevelDestroyed(HWND hwnd) { (void)hwnd; }
  // A top-level window became the active one and came to the front of the window system's
  // order (a dialog shown over its owner): a display backend raises it over its own windows.
  virtual void TopLevelRaised(HWND hwnd) { (void)hwnd; }
  // A layered top-level window's opacity changed (255 opaque).
  virtual void SetTopLevelOpacity(HWND hwnd, BYTE alpha) { (void)hwnd, (void)alpha; }
  // Parts of a top-level window's image changed (rectangles in window coordinates, already
  // clipped to the image). Called on the input thread when its queue goes idle.
  virtual void Present(HWND hwnd, const QSurface& surface, const RECT* dirty, int count) {
    (void)hwnd, (void)surface, (void)dirty, (void)count;
  }
  // The shape the cursor should take (a standard id from LoadCursor, or a resource cursor).
  virtual void SetCursorShape(HCURSOR cursor) { (void)cursor; }
  // The program moved the cursor (SetCursorPos) or confines it (ClipCursor).
  virtual void WarpCursor(int x, int y) { (void)x, (void)y; }
  // The desktop clipboard, as UTF-8 text. A backend without one answers false and the
  // window system keeps the clipboard in the process.
  virtual bool SetClipboardText(const std::string& utf8) { (void)utf8; return false; }
  virtual bool GetClipboardText(std::string* utf8) { (void)utf8; return false; }

  // Hot keys taken from the whole desktop. A backend that can grabs a key (modifiers MOD_*, a
  // virtual key) so that its presses reach the program whichever program has the focus, and
  // reports them through QInputSystemHotKey on the input thread. GrabHotKey answers false, with
  // the reason, when the key cannot be had (another program holds it). Without a desktop the
  // window system keeps hot keys to its own input.
  virtual bool CanGrabHotKeys() const { return false; }
  virtual bool GrabHotKey(UINT modifiers, UINT vk, std::string* error) {
    (void)modifiers, (void)vk, (void)error;
    return false;
  }
  virtual void ReleaseHotKey(UINT modifiers, UINT vk) { (void)modifiers, (void)vk; }

  // Icons in the desktop's notification area (its tray). ShowTrayIcon adds the icon of
  // (hwnd, id) or changes its picture and tip (UTF-8); what the mouse does on it comes back
  // through QInputTrayMouse on the input thread. It answers false when the desktop has no tray.
  // Without a desktop there is no tray to show in: the window system's own record of the icons
  // is the notification area, and every icon is taken.
  virtual bool ShowTrayIcon(HWND hwnd, UINT id, HICON icon, const std::string& tip) {
    (void)hwnd, (void)id, (void)icon, (void)tip;
    return true;
  }
  virtual void RemoveTrayIcon(HWND hwnd, UINT id) { (void)hwnd, (void)id; }

  // A copy of the picture the display shows of a top-level window, as presented so far
  // (free it with QFreeSurface). False when the backend shows no picture of its own.
  virtual bool CopyShownImage(HWND hwnd, QSurface* out) { (void)hwnd, (void)out; return false; }
};

using QBackendFactory = std::unique_ptr<QBackend> (*)();
// Makes a backend available under a name ("sdl"); call from a static initializer.
void QRegisterBackend(const char* name, QBackendFactory factory);
// Makes the backend of that name: a registered one, else the one its module
// libplatform_<name>.so brings, loaded now. Null, with the reason in *error, when there is no
// such module, it does not load, or the backend cannot start.
std::unique_ptr<QBackend> QMakeBackend(const std::string& name, std::string* error);
// The backend in use, chosen and attached to the calling thread on first use.
QBackend& QGetBackend();
// The thread that takes input (the one that first used the backend).
DWORD QInputThreadId();

// ---- Cursors ----
// Which IDC_ id a cursor handle stands for; 0 for any other cursor.
int QStandardCursorId(HCURSOR cursor);
// The picture of a cursor that is not a standard one (a module's cursor from LoadCursor,
// a cursor made by CreateIconIndirect): 0xAARRGGBB pixels in top-down rows, and the hot
// spot. Pixels the cursor would invert come out black. False for standard cursors and
// unknown handles.
struct QCursorPicture {
  int width = 0;
  int height = 0;
  POINT hotspot{0, 0};
  std::vector<uint32_t> argb;
};
bool QGetCursorPicture(HCURSOR cursor, QCursorPicture* out);

// ---- Input, from a backend or from tests ----
// Mouse at a screen position. message is WM_MOUSEMOVE, WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP,
// WM_MBUTTONDOWN/UP or WM_MOUSEWHEEL (wheelDelta in multiples of WHEEL_DELTA). Double
// clicks are recognised by the window system, not by the backend. shown: the top-level window
// the display gave the event to, when the backend knows it. The display's stacking is what the
// person sees, and a window manager or a task bar may have raised a window there: a button
// pressed in a window that the program's Z-order keeps behind another brings it to the front
// first, so that the click reaches the window under the pointer.
// time: when the input happened, in milliseconds of the clock QInputTime reads (the clock of
// GetTickCount and GetMessageTime); without it, the moment of the call. It becomes the
// messages' time, and double clicks are told by it: a program busy for a while before it
// reads two clicks must see them as far apart as the person made them.
void QInputMouse(int x, int y, UINT message, int wheelDelta = 0, HWND shown = nullptr,
                 std::optional<DWORD> time = std::nullopt);
// A key went down or up (virtual-key code). Character messages come from TranslateMessage
// for keys that make characters, and from QInputText for text input.
void QInputKey(UINT vk, bool down);
// A key went down or up together with the text it typed on the backend's keyboard layout
// (UTF-8; empty or null when it typed none). The text is the key's: TranslateMessage makes
// its characters, so a key message that is taken before translation types nothing, as with
// any other key. time as for the mouse.
void QInputKeyWithText(UINT vk, bool down, const char* utf8, std::optional<DWORD> time = std::nullopt);
// Text typed or composed that no key message carries (an input method's result, UTF-8):
// arrives as WM_CHAR messages with GBK bytes. time as for the mouse.
void QInputText(const char* utf8, std::optional<DWORD> time = std::nullopt);
// Now, on the clock of the input's times: a backend whose events carry their own time stamps
// places them on it by their age.
DWORD QInputTime();
// A hot key grabbed from the desktop was pressed (repeat: held down); it becomes WM_HOTKEY
// for the window or thread that registered it.
void QInputSystemHotKey(UINT modifiers, UINT vk, bool repeat);
// The mouse on a notification-area icon: message is WM_MOUSEMOVE, WM_LBUTTONDOWN,
// WM_LBUTTONUP, WM_LBUTTONDBLCLK and the like of the other buttons. The icon's window gets
// its callback message with the icon's id and that message.
void QInputTrayMouse(HWND hwnd, UINT id, UINT message);
