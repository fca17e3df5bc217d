/*
 * Works out where a drop-down palette fits beside its anchor, creates it there and gives it the
 * focus. Losing the activation later passes the palette's current colour to OnColorChosen, unless
 * the window is already hiding or hidden.
 */
#include "controls/buttons/PalettePopupFrameWnd.h"

BEGIN_MESSAGE_MAP(CPalettePopupFrameWnd, CDropColorPaletteWnd)
  ON_WM_ACTIVATE()
END_MESSAGE_MAP()

CRect CPalettePopupFrameWnd::CalcPlacement(DWORD dwStyle, const RECT& rcAnchor, int nWidth, int nHeight) {
  CRect rc(0, 0, nWidth, nHeight);
  ::AdjustWindowRect(&rc, dwStyle | WS_POPUP, FALSE);
  int w = rc.Width(), h = rc.Height();
  RECT work{};
  ::SystemParametersInfo(SPI_GETWORKAREA, 0, &work, 0);
  int x, y;
  if (dwStyle & 0x1) {
    x = rcAnchor.left, y = rcAnchor.bottom;
    // Flips above the anchor when the space below is short: with an anchor from 480 to 500, a
    // height of 200 and a work area ending at 600, 700 is too low and y becomes 280.
    if (y + h > work.bottom) y = rcAnchor.top - h;
    if (x + w > work.right) x = rcAnchor.right - w;
  } else {
    x = rcAnchor.right, y = rcAnchor.bottom;
    if (x + w > work.right) x = rcAnchor.left - w;
    if (y + h > work.bottom) y = rcAnchor.top - h;
  }
  return CRect(x, y, x + w, y + h);
}

BOOL CPalettePopupFrameWnd::Create(DWORD dwStyle, const RECT& rcAnchor, CWnd* pOwner, COLORREF crInitial, int nWidth,
                                   int nHeight) {
  CRect rc = CalcPlacement(dwStyle, rcAnchor, nWidth, nHeight);
  if (!CDropColorPaletteWnd::Create(dwStyle | WS_POPUP, rc, pOwner, 0, crInitial, TRUE)) return FALSE;
  SetFocus();
  return TRUE;
}

void CPalettePopupFrameWnd::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CDropColorPaletteWnd::OnActivate(nState, pWndOther, bMinimized);
  // Hiding after a notice deactivates the window too; that is no second choice.
  if (nState == WA_INACTIVE && m_pPalette && !m_bHiding && IsWindowVisible())
    m_pPalette->OnColorChosen(m_pPalette->GetCurrentColor());
}
