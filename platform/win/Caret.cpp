// The caret: one per process, owned by a window, drawn by inverting its rectangle and
// blinking on a timer while shown.
#include "platform/gdi/gdi.h"
#include "platform/win/WinInternal.h"

namespace {

struct CaretState {
  HWND owner = nullptr;
  int width = 0, height = 0;
  POINT pos{};
  int hideCount = 1;  // a new caret starts hidden
  bool drawn = false;
  UINT blink = 530;
  UINT_PTR timer = 0;
};

CaretState& C() {
  static CaretState c;
  return c;
}

// Inverting twice restores the pixels, so the same call draws and removes the caret; drawn records
// which of the two comes next.
void Invert() {
  CaretState& c = C();
  if (!IsWindow(c.owner)) return;
  HDC hdc = GetDC(c.owner);
  if (!hdc) return;
  PatBlt(hdc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  ReleaseDC(c.owner, hdc);
  c.drawn = !c.drawn;
}

void Erase() {
  if (C().drawn) Invert();
}

void CALLBACK BlinkTimer(HWND, UINT, UINT_PTR, DWORD) {
  CaretState& c = C();
  if (c.hideCount == 0) Invert();
}

void StartBlink() {
  CaretState& c = C();
  // Restarting the timer gives a caret just shown or moved a full interval before its first blink.
  if (c.timer) KillTimer(nullptr, c.timer);
  c.timer = SetTimer(nullptr, 0, c.blink, BlinkTimer);
}

}  // namespace

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  if (!IsWindow(hwnd)) return FALSE;
  DestroyCaret();
  CaretState& c = C();
  c.owner = hwnd;
  // Sizes of 0 or less fall back to defaults: with a border height of 1, the caret becomes 16
  // high.
  c.width = width > 0 ? width : (bitmap ? 2 : GetSystemMetrics(SM_CXBORDER));
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER) * 16;
  c.pos = POINT{0, 0};
  c.hideCount = 1;
  c.drawn = false;
  return TRUE;
}

BOOL DestroyCaret() {
  CaretState& c = C();
  if (!c.owner) return FALSE;
  // Needs the owner and the old rectangle, so it comes before the owner is cleared.
  Erase();
  if (c.timer) KillTimer(nullptr, c.timer);
  c.timer = 0;
  c.owner = nullptr;
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  CaretState& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  // Hides add up but shows do not: after two hides it takes two shows, while a show at 0 changes
  // nothing.
  if (c.hideCount > 0 && --c.hideCount == 0) {
    Invert();
    StartBlink();
  }
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  CaretState& c = C();
  if (!c.owner || (hwnd && hwnd != c.owner)) return FALSE;
  if (c.hideCount++ == 0) Erase();
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  CaretState& c = C();
  if (!c.owner) return FALSE;
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  // Must happen at the old position; after the move, Invert would hit the wrong pixels.
  Erase();
  c.pos = POINT{x, y};
  if (c.hideCount == 0) {
    Invert();
    StartBlink();
  }
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (!point || !C().owner) return FALSE;
  *point = C().pos;
  return TRUE;
}

UINT GetCaretBlinkTime() { return C().blink; }

BOOL SetCaretBlinkTime(UINT ms) {
  // A running timer keeps its old interval until StartBlink is next called.
  C().blink = ms ? ms : 530;
  return TRUE;
}

// Painting draws over the caret: it is taken off before and put back after.
void QHideCaretForPaint(HWND hwnd) {
  CaretState& c = C();
  if (c.owner == hwnd && c.hideCount == 0) Erase();
}

void QShowCaretAfterPaint(HWND hwnd) {
  CaretState& c = C();
  // Without the drawn test, a caret already put back by a blink would be erased.
  if (c.owner == hwnd && c.hideCount == 0 && !c.drawn) Invert();
}

void QCaretWindowGone(HWND hwnd) {
  if (C().owner == hwnd) {
    // Makes Erase a no-op, so nothing is painted on the departing window.
    C().drawn = false;
    DestroyCaret();
  }
}
