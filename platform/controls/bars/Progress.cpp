// The "msctls_progress32" class: a bar that fills from the low end of its range to the
// position, in blocks or (PBS_SMOOTH) as one band, across or (PBS_VERTICAL) from the bottom
// up. Ranges are 16-bit through PBM_SETRANGE and 32-bit through PBM_SETRANGE32; positions
// are kept inside the range, and stepping past the top starts again from the bottom.
#include <algorithm>

#include "platform/controls/basic/ControlUtil.h"

namespace {

struct ProgressState {
  int low = 0, high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT, bk = CLR_DEFAULT;
  UINT barState = PBST_NORMAL;
};

using qctl::StyleOf;

int Clamp(const ProgressState* s, int pos) {
  if (s->high <= s->low) return s->low;
  return std::clamp(pos, s->low, s->high);
}

// Sets a position and answers the old one, repainting only on a change.
LRESULT MoveTo(HWND hwnd, ProgressState* s, int pos) {
  int old = s->pos;
  s->pos = Clamp(s, pos);
  if (s->pos != old) InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

// The answer of both range messages: the old range, each end cut to 16 bits.
LRESULT SetRange(HWND hwnd, ProgressState* s, int low, int high) {
  LRESULT old = MAKELONG(static_cast<WORD>(s->low), static_cast<WORD>(s->high));
  s->low = low;
  s->high = high;
  s->pos = Clamp(s, s->pos);
  InvalidateRect(hwnd, nullptr, TRUE);
  return old;
}

void Paint(HWND hwnd, HDC hdc, ProgressState* s) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  DWORD style = StyleOf(hwnd);
  COLORREF bk = s->bk != CLR_DEFAULT ? s->bk : GetSysColor(COLOR_3DFACE);
  COLORREF bar = s->bar != CLR_DEFAULT ? s->bar : GetSysColor(COLOR_HIGHLIGHT);
  if (s->barState == PBST_ERROR) bar = RGB(255, 0, 0);
  else if (s->barState == PBST_PAUSED) bar = RGB(255, 255, 0);
  HBRUSH bkBrush = CreateSolidBrush(bk);
  FillRect(hdc, &rc, bkBrush);
  DeleteObject(bkBrush);
  // The bar is drawn inside a one-pixel margin.
  RECT in{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
  if (in.right <= in.left || in.bottom <= in.top || s->high <= s->low) return;
  bool vertical = style & PBS_VERTICAL;
  int length = vertical ? in.bottom - in.top : in.right - in.left;
  int filled = static_cast<int>(static_cast<long long>(s->pos - s->low) * length / (static_cast<long long>(s->high) - s->low));
  HBRUSH barBrush = CreateSolidBrush(bar);
  if (style & PBS_SMOOTH) {
    RECT f = in;
    if (vertical) f.top = in.bottom - filled;
    else f.right = in.left + filled;
    FillRect(hdc, &f, barBrush);
  } else {
    // Blocks two thirds as long as the bar is thick, with a gap of two pixels.
    int thick = vertical ? in.right - in.left : in.bottom - in.top;
    int block = std::max(2, thick * 2 / 3);
    for (int at = 0; at < filled; at += block + 2) {
      int end = std::min(at + block, length);
      RECT b = in;
      if (vertical) b.bottom = in.bottom - at, b.top = in.bottom - end;
      else b.left = in.left + at, b.right = in.left + end;
      FillRect(hdc, &b, barBrush);
    }
  }
  DeleteObject(barBrush);
}

LRESULT ProgressProc(HWND hwnd, ProgressState* s, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
    case WM_PAINT:
      return qctl::PaintMessages(hwnd, message, wParam, [&](HDC hdc) { Paint(hwnd, hdc, s); });
    case PBM_SETRANGE: return SetRange(hwnd, s, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return SetRange(hwnd, s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
      if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{s->low, s->high};
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: return MoveTo(hwnd, s, static_cast<int>(wParam));
    case PBM_DELTAPOS: return MoveTo(hwnd, s, s->pos + static_cast<int>(wParam));
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_GETSTEP: return s->step;
    case PBM_STEPIT: {
      long long next = static_cast<long long>(s->pos) + s->step;
      if (s->high > s->low && (next > s->high || next < s->low)) {
        // Past an end the bar starts again from the other one, by the amount it went over.
        long long span = static_cast<long long>(s->high) - s->low;
        long long off = (next - s->low) % span;
        if (off < 0) off += span;
        next = s->low + off;
      }
      return MoveTo(hwnd, s, static_cast<int>(next));
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->bk;
      s->bk = static_cast<COLORREF>(lParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETBARCOLOR: return s->bar;
    case PBM_GETBKCOLOR: return s->bk;
    case PBM_SETSTATE: {
      UINT old = s->barState;
      if (wParam < PBST_NORMAL || wParam > PBST_PAUSED) return 0;
      s->barState = static_cast<UINT>(wParam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case PBM_GETSTATE: return s->barState;
    default:
      return DefWindowProc(hwnd, message, wParam, lParam);
  }
}

[[maybe_unused]] const ATOM registeredProgress = qctl::RegisterControlClass(PROGRESS_CLASS, qctl::StateProc<ProgressState, ProgressProc>, CS_HREDRAW | CS_VREDRAW, IDC_ARROW);

}  // namespace
