// The drawing of the interval statistics that needs no window: the legend lines and the pie of
// the trade classes, drawn into any device context.
#include <cmath>
#include <cstdlib>

#include "tools/analysis/AreaStatisticsDlg.h"

// Rows start th + 1 pixels apart, and pShares must hold at least five values. The share is
// right-aligned in a box as wide as "188%", so the square after it does not shift with the number
// of digits.
void CAreaStatisticsDlg::DrawLegendLines(CDC* pDC, const CRect& rc, const int* pShares, int th) {
  const int nBoxWidth = pDC->GetTextExtent("188%").cx;
  for (int i = 0; i < 5; ++i) {
    const int top = rc.top + i * (th + 1);
    CRect line(rc.left, top, rc.right, top + th);
    pDC->DrawText(kAreaShareLabels[i], -1, &line, DT_LEFT);
    const int nLabel = pDC->GetTextExtent(kAreaShareLabels[i]).cx;
    CRect box(rc.left + nLabel + 2, top, rc.left + nLabel + 2 + nBoxWidth, top + th);
    CString share;
    share.Format("%d%%", pShares[i]);
    pDC->DrawText(share, &box, DT_RIGHT);
    // The 9-pixel square is centred in the line: with th 15 it starts 3 pixels down. The 7-pixel
    // colour over the white leaves a one-pixel border.
    const CRect square(box.right + 5, top + (th - 9) / 2, box.right + 14, top + (th - 9) / 2 + 9);
    pDC->FillSolidRect(&square, RGB(255, 255, 255));
    pDC->FillSolidRect(square.left + 1, square.top + 1, 7, 7, kAreaShareColours[i]);
  }
}

// Slices run counter-clockwise from three o'clock; c sums the shares passed so far, and from
// carries the end of one slice into the start of the next.
void CAreaStatisticsDlg::DrawPie(CDC* pDC, const CRect& rcIn, const int* pShares, int nShares,
                                 const COLORREF* pColours, int nColours) {
  CRect rc = rcIn;
  if (rc.Width() != rc.Height()) rc.left = rc.right - rc.Height();
  const int cx = rc.left + (rc.right - rc.left) / 2, cy = rc.top + (rc.bottom - rc.top) / 2;
  const int r = (rc.right - rc.left) / 2;
  // One share is a hundredth of the circle, with 22/7 for pi: 25 shares give 1.5714, a quarter
  // turn.
  constexpr double kRadiansPerShare = 0.0628571428571;
  auto edge = [&](int nShare) {
    const double a = nShare * kRadiansPerShare;
    return CPoint(cx + int(std::cos(a) * r), cy - int(std::sin(a) * r));
  };
  CPen pen(PS_SOLID, 1, RGB(255, 255, 255));
  CPen* pOldPen = pDC->SelectObject(&pen);
  const int th = pDC->GetTextExtent("188%").cy;
  CPoint from(rc.right, cy);
  int c = 0;
  for (int i = 0; i < nShares; ++i) {
    const int s = pShares[i];
    if (s <= 0) continue;
    const COLORREF colour = nColours > 0 ? pColours[i % nColours]
                                         : RGB(std::rand() % 255, std::rand() % 255, std::rand() % 255);
    CBrush brush(colour);
    CBrush* pOldBrush = pDC->SelectObject(&brush);
    const BOOL bLast = i == nShares - 1;
    // A last entry with a share ends on the starting ray whatever the sum is, so rounded
    // percentages leave no gap.
    CPoint to(rc.right, cy);
    if (!bLast) {
      c += s;
      to = edge(c);
    }
    // A slice whose two edges lie on one ray is the whole disc.
    const long long ax = from.x - cx, ay = from.y - cy, bx = to.x - cx, by = to.y - cy;
    if (ax * by - ay * bx == 0 && ax * bx + ay * by > 0) pDC->Ellipse(rc.left, rc.top, rc.right, rc.bottom);
    else pDC->Pie(rc.left, rc.top, rc.right, rc.bottom, from.x, from.y, to.x, to.y);
    // GDI cannot delete a selected brush, and this one dies at the end of the round.
    pDC->SelectObject(pOldBrush);
    CString label;
    label.Format("%d%%", s);
    const CSize size = pDC->GetTextExtent(label);
    const double dx0 = to.x - from.x, dy0 = to.y - from.y;
    const int nChord = int(std::sqrt(dx0 * dx0 + dy0 * dy0));
    // From 50 up the chord shrinks as the slice grows, so the width test applies only below that.
    if (!(s < 50 && 2 * size.cx > nChord)) {
      // The last slice has not been added to c: shares 30 and 70 give middles 15 and 30 + 35 = 65.
      const int mid = bLast ? c + s / 2 : c - s / 2;
      const double a = mid * kRadiansPerShare;
      const int dx = int(std::cos(a) * r) / 2, dy = int(std::sin(a) * r) / 2;
      int x = cx + dx, y = cy - dy;
      if (std::abs(dx) > std::abs(dy)) {
        y -= th / 2;
        if (dx <= 0) x -= size.cx;
      } else {
        x -= size.cx / 2;
        if (y < cy) y -= th;
      }
      pDC->TextOut(x, y, label);
    }
    from = to;
  }
  pDC->SelectObject(pOldPen);
}

