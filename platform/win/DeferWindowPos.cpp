// Deferred window positions: a set of moves made at once, so that a layout moves each bar
// and pane once, in order, after all of them have been computed.
#include <vector>

#include "platform/sys/process/LastError.h"
#include "platform/win/WinApi.h"

namespace {
struct DeferredMove {
  HWND hwnd;
  HWND insertAfter;
  int x, y, cx, cy;
  UINT flags;
};
struct DeferSet {
  std::vector<DeferredMove> moves;
};
DeferSet* SetOf(HDWP h) { return reinterpret_cast<DeferSet*>(h); }
}  // namespace

HDWP BeginDeferWindowPos(int numWindows) {
  if (numWindows < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* set = new DeferSet;
  set->moves.reserve(size_t(numWindows));
  return reinterpret_cast<HDWP>(set);
}

HDWP DeferWindowPos(HDWP h, HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  if (!h) return nullptr;
  if (!IsWindow(hwnd)) {
    // A bad window spoils the whole set, as the moves were meant to happen together.
    delete SetOf(h);
    SetLastError(1400);  // ERROR_INVALID_WINDOW_HANDLE
    return nullptr;
  }
  DeferSet* set = SetOf(h);
  for (DeferredMove& m : set->moves) {
    if (m.hwnd != hwnd) continue;
    // A second move of the same window replaces what it changes.
    if (!(flags & SWP_NOMOVE)) { m.x = x; m.y = y; m.flags &= ~SWP_NOMOVE; }
    if (!(flags & SWP_NOSIZE)) { m.cx = cx; m.cy = cy; m.flags &= ~SWP_NOSIZE; }
    if (!(flags & SWP_NOZORDER)) { m.insertAfter = insertAfter; m.flags &= ~SWP_NOZORDER; }
    m.flags |= flags & ~(SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return h;
  }
  set->moves.push_back(DeferredMove{hwnd, insertAfter, x, y, cx, cy, flags});
  return h;
}

BOOL EndDeferWindowPos(HDWP h) {
  if (!h) return FALSE;
  DeferSet* set = SetOf(h);
  BOOL ok = TRUE;
  for (const DeferredMove& m : set->moves)
    if (IsWindow(m.hwnd) && !SetWindowPos(m.hwnd, m.insertAfter, m.x, m.y, m.cx, m.cy, m.flags)) ok = FALSE;
  delete set;
  return ok;
}
