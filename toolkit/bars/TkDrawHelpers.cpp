// The toolkit's small painters and region wrappers.
#include "toolkit/bars/TkDrawHelpers.h"

#include "toolkit/bars/TkPaintManager.h"

// The caller owns the region and must delete it.
HRGN CreateRoundRectRegion(int left, int top, int right, int bottom, int width, int height) {
  return ::CreateRoundRectRgn(left, top, right, bottom, width, height);
}

// Returns a new region that the caller must delete, or null for a null source or a failure.
HRGN CopyRegion(HRGN hSource) {
  if (!hSource) return nullptr;
  // CombineRgn needs an existing region as its destination, so an empty one is made first and then
  // overwritten. An empty source is no error and gives an empty copy.
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  if (copy && ::CombineRgn(copy, hSource, nullptr, RGN_COPY) == ERROR) {
    ::DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

// The four lines stop one pixel short of the corners, which makes the frame look rounded. Below 3
// pixels a side would have no length left: cx = 3 gives a top line of one pixel, cx = 2 none.
void DrawRoundedFrame(CDC& dc, int x, int y, int cx, int cy, COLORREF clrTopLeft, COLORREF clrBottomRight) {
  if (cx < 3 || cy < 3) return;
  dc.FillSolidRect(x + 1, y, cx - 2, 1, clrTopLeft);
  dc.FillSolidRect(x, y + 1, 1, cy - 2, clrTopLeft);
  dc.FillSolidRect(x + cx - 1, y + 1, 1, cy - 2, clrBottomRight);
  dc.FillSolidRect(x + 1, y + cy - 1, cx - 2, 1, clrBottomRight);
}

// Each channel 255 minus the colour's, as near as the device shows it.
static COLORREF InverseColor(CDC& dc, COLORREF color) {
  return dc.GetNearestColor(RGB(255 - GetRValue(color), 255 - GetGValue(color), 255 - GetBValue(color)));
}

// The mark covers 7 columns from x and 7 rows from y, shadow included. The short stroke ends at x
// + 2, and the long one rises from x + 3 to reach row y at x + 6.
void DrawCheckMark(CDC& dc, int x, int y, COLORREF color) {
  const COLORREF shadow = InverseColor(dc, color);
  for (int i = 0; i < 3; ++i) {  // the short stroke going down
    dc.SetPixel(x + i, y + i + 2, color);
    dc.SetPixel(x + i, y + i + 3, color);
    dc.SetPixel(x + i, y + i + 4, shadow);
  }
  for (int i = 0; i < 4; ++i) {  // the long stroke going up
    dc.SetPixel(x + 3 + i, y - i + 3, color);
    dc.SetPixel(x + 3 + i, y - i + 4, color);
    dc.SetPixel(x + 3 + i, y - i + 5, shadow);
  }
}

static void FilledEllipse(CDC& dc, int x, int y, COLORREF color) {
  CPen pen(PS_SOLID, 1, color);
  CBrush brush(color);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Ellipse(x, y, x + 6, y + 6);
  // The old brush and pen must be back in the DC before the local ones are destroyed, since GDI
  // does not delete a selected object.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

// The inverse dot goes first, one pixel right and down, so that the second dot leaves only its
// lower right rim visible.
void DrawRadioDot(CDC& dc, int x, int y, COLORREF color) {
  FilledEllipse(dc, x + 1, y + 1, InverseColor(dc, color));
  FilledEllipse(dc, x, y, color);
}

// nSide picks the tab's edge that gets the line: 1 top, 2 bottom, 4 left, 8 right. Any other value
// fills the tab without a line, and a flat tab gets only the area's colour.
void FillTabSide(CDC& dc, const CRect& area, LPARAM, const CRect& tabRect, int nSide, bool bFlat, COLORREF clrArea,
                 COLORREF clrTab, COLORREF clrLine) {
  dc.FillSolidRect(&area, clrArea);
  if (bFlat) return;
  dc.FillSolidRect(&tabRect, clrTab);
  CRect line = tabRect;
  switch (nSide) {
    case 1: line.bottom = line.top + 1; break;
    case 2: line.top = line.bottom - 1; break;
    case 4: line.right = line.left + 1; break;
    case 8: line.left = line.right - 1; break;
    default: return;
  }
  dc.FillSolidRect(&line, clrLine);
}

void PaintBarBorders(CDC& dc, const BarBordersPaintData& data, COLORREF clrOuter, COLORREF clrInner) {
  const DWORD style = data.m_dwBarStyle;
  if (!(style & CBRS_BORDER_ANY)) return;
  const bool threeD = (style & CBRS_BORDER_3D) != 0;
  const int lines = threeD ? 2 : 1;
  const CRect rc = data.m_rect;
  // The top border lowers the side borders by the border height, the bottom one shortens them.
  int sideTop = rc.top, sideBottom = rc.bottom;
  if (style & CBRS_BORDER_TOP) {
    dc.FillSolidRect(rc.left, rc.top, rc.Width(), 1, clrOuter);
    if (threeD) dc.FillSolidRect(rc.left, rc.top + 1, rc.Width(), 1, clrInner);
    sideTop += GetSystemMetrics(SM_CYBORDER) * lines;
  }
  if (style & CBRS_BORDER_BOTTOM) {
    dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clrOuter);
    if (threeD) dc.FillSolidRect(rc.left, rc.bottom - 2, rc.Width(), 1, clrInner);
    sideBottom -= lines;
  }
  // A 3D bar 50 high with all borders and a system border height of 1 has sides from 2 to 48, so
  // 46 high.
  const int sideHeight = sideBottom - sideTop;
  // On a very low bar the top and bottom lines are already painted and only the sides are left
  // out.
  if (sideHeight <= 0) return;
  if (style & CBRS_BORDER_LEFT) {
    dc.FillSolidRect(rc.left, sideTop, 1, sideHeight, clrOuter);
    if (threeD) dc.FillSolidRect(rc.left + 1, sideTop, 1, sideHeight, clrInner);
  }
  if (style & CBRS_BORDER_RIGHT) {
    dc.FillSolidRect(rc.right - 1, sideTop, 1, sideHeight, clrOuter);
    if (threeD) dc.FillSolidRect(rc.right - 2, sideTop, 1, sideHeight, clrInner);
  }
}
