/*
 * Answers the popups' questions about depth, colours and font from the system, and clips child
 * windows out of their painting.
 */
#include "toolkit/menus/TkPopupPaintStandIn.h"

namespace {

int g_nBitsOverride = 0;

}  // namespace

int TkPopupScreenBitsPerPixel() {
  // Zero or a negative override means that the real screen is asked.
  if (g_nBitsOverride > 0) return g_nBitsOverride;
  HDC screen = ::GetDC(nullptr);
  const int bits = ::GetDeviceCaps(screen, BITSPIXEL) * ::GetDeviceCaps(screen, PLANES);
  ::ReleaseDC(nullptr, screen);
  return bits;
}

void TkPopupSetScreenBitsOverride(int nBits) { g_nBitsOverride = nBits; }

int TkPopupShadowSize() { return 4; }

COLORREF TkPopupColor(int nSysColor) { return ::GetSysColor(nSysColor); }

HFONT TkPopupMenuFont() {
  // Created on the first call and shared by later ones, so callers must not delete it.
  static HFONT hFont = [] {
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    return ::CreateFontIndirect(&ncm.lfMenuFont);
  }();
  return hFont;
}

void TkPopupExcludeChildren(CDC& dc, CWnd& wnd) {
  for (HWND hChild = ::GetWindow(wnd.m_hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    if (!::IsWindowVisible(hChild)) continue;
    CRect rc;
    ::GetWindowRect(hChild, &rc);
    // Window rectangles come in screen coordinates, clipping here needs client ones.
    wnd.ScreenToClient(&rc);
    dc.ExcludeClipRect(&rc);
  }
}
