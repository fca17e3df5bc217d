// The backend without a display: top-level windows live only in memory on a virtual
// screen. Tests drive it by injecting input and pumping the loop until it is idle, and
// look at the result as images.
#pragma once

#include "platform/backend/Backend.h"

class QHeadlessBackend : public QBackend {
 public:
  QHeadlessBackend();
  const char* Name() const override { return "headless"; }
  SIZE ScreenSize() const override { return size_; }
  // Without a desktop the clipboard stays in the process, unless a test stands in a
  // desktop clipboard (QEmulateDesktopClipboard).
  bool SetClipboardText(const std::string& utf8) override;
  bool GetClipboardText(std::string* utf8) override;

 private:
  SIZE size_;
};

// The virtual screen's size: 1280x1024 unless QUELBO_SCREEN=WxH says otherwise.
SIZE QHeadlessScreenSize();

// ---- For tests (they work with any backend) ----

// Mouse at a screen point: WM_MOUSEMOVE, a button message, or WM_MOUSEWHEEL with a delta.
void InjectMouse(int x, int y, UINT message, int wheelDelta = 0);
// A key press (down) or release; TranslateMessage makes its characters.
void InjectKey(UINT vk, bool down);
// Presses and releases a key.
void InjectKeyPress(UINT vk);
// Text typed through an input method (UTF-8), delivered as WM_CHAR bytes in GBK.
void InjectText(const char* utf8);
// Lets the headless backend act as if the desktop had a clipboard, holding UTF-8 text, so
// that tests can see what goes out to it and put text there as another program would.
void QEmulateDesktopClipboard(bool on);
void QSetDesktopClipboardText(const std::string& utf8);
std::string QDesktopClipboardText();
// What the backend in use shows of a top-level window, after it was given what changed: a
// copy of the display's own picture (free it with QFreeSurface). False when the backend has
// no picture of its own (the headless one: the window system's image is all there is).
bool QShownImage(HWND hwnd, QSurface* out);
// Runs the calling thread's message loop until no message, raw input, due timer or paint
// is left, or until timeLimitMs passed; false when the limit was hit.
bool PumpUntilIdle(DWORD timeLimitMs = 5000);
