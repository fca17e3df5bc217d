// Shared by the layer's test executables: a window procedure for windows that fill their client
// area with the colour kept in their user data (GWLP_USERDATA) and never erase, so that the
// pixels show which window painted where and nothing else.
#pragma once

#include "platform/platform.h"

inline LRESULT CALLBACK PaintUserColourOnly(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_ERASEBKGND) return 1;
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HBRUSH b = CreateSolidBrush(COLORREF(GetWindowLongPtr(hwnd, GWLP_USERDATA)));
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(dc, &rc, b);
    DeleteObject(b);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}
