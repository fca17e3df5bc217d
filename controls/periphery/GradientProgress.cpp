/*
 * Paints a progress bar as a row of solid bands that run from the start colour to the end colour,
 * with the percentage on top. SetPos stores the fraction and forces a repaint; OnPaint composes
 * the bar in a CBufferedDC, which copies it to the window when it goes out of scope.
 */
#include "controls/periphery/GradientProgress.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "controls/periphery/BufferedDC.h"

BEGIN_MESSAGE_MAP(CGradientProgress, CProgressCtrl)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CGradientProgress::CGradientProgress() : m_crBackground(::GetSysColor(COLOR_BTNFACE)) {}

void CGradientProgress::SetPos(float fFraction) {
  m_fFraction = fFraction;
  // Before the window exists the fraction is only stored. UpdateWindow paints at once, so progress
  // shows even while the caller is busy and handles no messages.
  if (::IsWindow(m_hWnd)) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

namespace {

void Fill(HDC hdc, int l, int t, int r, int b, COLORREF cr) {
  RECT rc{l, t, r, b};
  HBRUSH br = CreateSolidBrush(cr);
  FillRect(hdc, &rc, br);
  DeleteObject(br);
}

}  // namespace

void CGradientProgress::OnPaint() {
  CPaintDC paint(this);
  CRect rc;
  GetClientRect(&rc);
  if (m_fFraction <= 0) {
    Fill(paint.GetSafeHdc(), rc.left, rc.top, rc.right, rc.bottom, ::GetSysColor(COLOR_BTNFACE));
    return;
  }
  CBufferedDC dc(paint.GetSafeHdc(), rc);
  int r0 = GetRValue(m_crStart), g0 = GetGValue(m_crStart), b0 = GetBValue(m_crStart);
  int dR = GetRValue(m_crEnd) - r0, dG = GetGValue(m_crEnd) - g0, dB = GetBValue(m_crEnd) - b0;
  // One band per level of the channel that changes most, so no channel jumps by more than one
  // level between bands. With 127 steps over 254 pixels a band is 2 wide; at 0.5 the bar stops at
  // 128, the first edge past 127.
  int nSteps = std::max({std::abs(dR), std::abs(dG), std::abs(dB)});
  if (nSteps == 0) return;
  int nWidth = rc.Width();
  double band = double(nWidth) / nSteps;
  int nDone = int(nWidth * m_fFraction);
  for (int i = 0; i < nSteps; ++i) {
    int left = int(i * band), right = int((i + 1) * band);
    Fill(dc, left, rc.top, right, rc.bottom + 1, RGB(r0 + i * dR / nSteps, g0 + i * dG / nSteps, b0 + i * dB / nSteps));
    if (right > nDone) {
      // The rest stays background: the last band may pass the done width by one band.
      Fill(dc, right, rc.top, rc.right, rc.bottom + 1, m_crBackground);
      break;
    }
  }
  if (m_bShowText) {
    char text[16];
    // The percentage is cut, not rounded: 0.999 shows as 99%.
    std::snprintf(text, sizeof text, "%d%%", int(m_fFraction * 100));
    ::SetTextColor(dc, m_crText);
    ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = ::SelectObject(dc, GetFont() ? GetFont()->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    RECT rcText = rc;
    ::DrawText(dc, text, -1, &rcText, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    ::SelectObject(dc, old);
  }
}
