/*
 * Supplies the display-less backend's screen size and an emulated desktop clipboard, and gives
 * tests thin calls into the window system's input functions. One process-wide clipboard object,
 * guarded by its mutex, is shared by the backend's methods and the free functions, so text put in
 * by one side is read by the other. A test injects input, then calls PumpUntilIdle to have the
 * resulting messages dispatched on its own thread.
 */
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/backend/headless/ScreenDepth.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win/win.h"

SIZE QHeadlessScreenSize() {
  SIZE s{1280, 1024};
  if (const char* env = getenv("QUELBO_SCREEN")) {
    int w = 0, h = 0;
    // Both numbers must parse and lie in 1..16384: "800x600" is taken, while "800", "0x600" and
    // "20000x600" leave 1280x1024.
    if (sscanf(env, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384) s = SIZE{w, h};
  }
  return s;
}

QHeadlessBackend::QHeadlessBackend() : size_(QHeadlessScreenSize()) {}

namespace {
struct DesktopClipboard {
  std::mutex mutex;
  bool on = false;
  std::string text;
};
DesktopClipboard& Desktop() {
  // Not deleted, so it stays usable while other statics are destroyed at exit.
  static DesktopClipboard* d = new DesktopClipboard;
  return *d;
}
}  // namespace

bool QHeadlessBackend::SetClipboardText(const std::string& utf8) {
  DesktopClipboard& d = Desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.on) return false;
  d.text = utf8;
  return true;
}

bool QHeadlessBackend::GetClipboardText(std::string* utf8) {
  DesktopClipboard& d = Desktop();
  std::lock_guard<std::mutex> lock(d.mutex);
  if (!d.on || !utf8) return false;
  *utf8 = d.text;
  return true;
}

void QEmulateDesktopClipboard(bool on) {
  std::lock_guard<std::mutex> lock(Desktop().mutex);
  Desktop().on = on;
  // Switching either way empties the text, so call this before QSetDesktopClipboardText.
  Desktop().text.clear();
}

void QSetDesktopClipboardText(const std::string& utf8) {
  std::lock_guard<std::mutex> lock(Desktop().mutex);
  Desktop().text = utf8;
}

std::string QDesktopClipboardText() {
  std::lock_guard<std::mutex> lock(Desktop().mutex);
  return Desktop().text;
}

void QChangeScreenDepth(int bitsPerPixel) {
  if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 &&
      bitsPerPixel != 32)
    return;
  // The depth is set before the broadcast, so a window asking for it while handling the message
  // gets the new one.
  QSetScreenDepth(bitsPerPixel);
  SendMessage(HWND_BROADCAST, WM_DISPLAYCHANGE, WPARAM(bitsPerPixel),
              MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

void InjectMouse(int x, int y, UINT message, int wheelDelta) { QInputMouse(x, y, message, wheelDelta); }
void InjectKey(UINT vk, bool down) { QInputKey(vk, down); }
void InjectKeyPress(UINT vk) {
  QInputKey(vk, true);
  QInputKey(vk, false);
}
void InjectText(const char* utf8) { QInputText(utf8); }

void QPresentDirty();  // Paint.cpp

bool QShownImage(HWND hwnd, QSurface* out) {
  QPresentDirty();
  return QGetBackend().CopyShownImage(hwnd, out);
}

bool PumpUntilIdle(DWORD timeLimitMs) {
  using namespace std::chrono;
  // Checked only between messages: a slow handler can overrun it, and a limit of 0 returns false
  // without looking at the queue.
  auto deadline = steady_clock::now() + milliseconds(timeLimitMs);
  MSG msg;
  while (steady_clock::now() < deadline) {
    if (!PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) return true;
    if (msg.message == WM_QUIT) {
      // The quit stays for the loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return true;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return false;
}
