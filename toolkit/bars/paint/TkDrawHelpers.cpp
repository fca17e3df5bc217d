// The toolkit's small painters and region wrappers.
#include "toolkit/bars/paint/TkDrawHelpers.h"

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/paint/TkPaintManager.h"

#include <algorithm>

// The caller owns the region. Width and height are those of the ellipse that rounds the corners.
HRGN CreateRoundRectRegion(int left, int top, int right, int bottom, int width, int height) {
  return ::CreateRoundRectRgn(left, top, right, bottom, width, height);
}

// CombineRgn needs an existing target region, hence the empty one made first. The caller owns the
// copy and gets null if either step fails.
HRGN CopyRegion(HRGN hSource) {
  if (!hSource) return nullptr;
  HRGN copy = ::CreateRectRgn(0, 0, 0, 0);
  if (copy && ::CombineRgn(copy, hSource, nullptr, RGN_COPY) == ERROR) {
    ::DeleteObject(copy);
    return nullptr;
  }
  return copy;
}

// Each line stops one pixel short of the corners: at x = 10 with cx = 5 the top line covers 11 to
// 13. Below 3 pixels in either direction nothing is drawn, as no line would remain between the
// corners.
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

// The strokes cover columns x to x + 2 and x + 3 to x + 6, so no shadow pixel overwrites the mark.
// With its shadow the tick reaches from row y, at the right tip, down to row y + 6.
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
  // The old objects go back in before pen and brush are destroyed at the end of the function, as
  // GDI objects must not be deleted while selected.
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

// The shadow is drawn first so that the dot covers the part where they overlap; together they take
// up 7 x 7 pixels.
void DrawRadioDot(CDC& dc, int x, int y, COLORREF color) {
  FilledEllipse(dc, x + 1, y + 1, InverseColor(dc, color));
  FilledEllipse(dc, x, y, color);
}

// Paints from back to front: the area, the tab over it, then a one-pixel line along the chosen
// edge of the tab. A flat tab gets the area colour alone, and an nSide outside the four values
// gets no line.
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

// Draws only the sides whose style bits are set, with a second, inner line for 3D bars. Top and
// bottom lines run the full width and so own the corners; the sides fill what is left between
// them.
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
  // With both horizontal borders in 3D and SM_CYBORDER at 1, a bar 20 high leaves 20 - 2 - 2 = 16
  // for the sides. A bar too low for that has no side lines at all.
  const int sideHeight = sideBottom - sideTop;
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

// Paints face, edges, icon and text in that order, each over the one before. For a vertical strip
// bTop stands for the left side, and lengths are measured downwards.
void PaintTabItemCommon(CTkPaintManager* pm, CDC& dc, bool bHorizontal, bool bTop, bool bSelected, bool, bool bLast,
                        bool bCenterText, const CRect& rect, int nTextOffset, HFONT hFont, LPCSTR text,
                        CTkCommandIcon* pIcon, COLORREF clrText, COLORREF clrFace, COLORREF clrEdge1,
                        COLORREF clrEdge2, COLORREF clrEdge3) {
  CRect rc = rect;
  // Growing the rectangle by 2 pixels comes before the fill, so that face, edges, icon and text
  // all follow the larger tab.
  if (bSelected) {  // the selected tab stands out of its strip
    if (bHorizontal)
      (bTop ? rc.top : rc.bottom) += bTop ? -2 : 2;
    else
      (bTop ? rc.left : rc.right) += bTop ? -2 : 2;
  }
  dc.FillSolidRect(&rc, clrFace);
  if (bSelected) {
    dc.Draw3dRect(&rc, clrEdge1, clrEdge2);
    CRect inner = rc;
    inner.DeflateRect(1, 1);
    dc.FillSolidRect(inner.left, inner.top, inner.Width(), 1, clrEdge3);
    // Together with the line above it this forms a highlight just inside the frame, along the top
    // and left.
    dc.FillSolidRect(inner.left, inner.top, 1, inner.Height(), clrEdge3);
  } else if (!bLast) {
    // A separator at the far side, its corner pixel in the face colour.
    if (bHorizontal) {
      dc.FillSolidRect(rc.right - 1, rc.top, 1, rc.Height(), clrEdge3);
      dc.SetPixel(rc.right - 1, bTop ? rc.top : rc.bottom - 1, clrFace);
    } else {
      dc.FillSolidRect(rc.left, rc.bottom - 1, rc.Width(), 1, clrEdge3);
      dc.SetPixel(bTop ? rc.left : rc.right - 1, rc.bottom - 1, clrFace);
    }
  }

  const bool hasIcon = pIcon && !pIcon->IsEmpty();
  const CSize iconSize = hasIcon ? pIcon->GetSize() : CSize(0, 0);
  const int length = bHorizontal ? rc.Width() : rc.Height();
  const int iconLength = bHorizontal ? iconSize.cx : iconSize.cy;
  // Text needs at least 16 pixels along the tab, and no less than the icon's own length. With a
  // 16-pixel icon a tab of 20 shows text, one of 14 shows the icon alone, centred.
  const bool roomForText = length >= std::max(16, iconLength) && text && *text;
  CRect textRect = rc;
  if (hasIcon) {
    CRect iconRect;
    if (!roomForText) {
      iconRect = CRect(CPoint(rc.left + (rc.Width() - iconSize.cx) / 2, rc.top + (rc.Height() - iconSize.cy) / 2),
                       iconSize);
    } else if (bHorizontal) {
      iconRect = CRect(CPoint(rc.left + 1 + nTextOffset, rc.top + (rc.Height() - iconSize.cy) / 2), iconSize);
      // The text starts where the icon ends, so the two cannot overlap.
      textRect.left = iconRect.right;
    } else {
      iconRect = CRect(CPoint(rc.left + (rc.Width() - iconSize.cx) / 2, rc.top + 1 + nTextOffset), iconSize);
      textRect.top = iconRect.bottom;
    }
    CRect unused = iconRect;
    pm->PaintIcon(dc, bHorizontal, CString(), pIcon, iconRect, unused, false, true, false, 4);
  }
  if (!roomForText) return;
  const int mode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc.SetTextColor(clrText);
  HGDIOBJ oldFont = dc.SelectObject(static_cast<HGDIOBJ>(hFont ? hFont : (HFONT)pm->GetFont(TKFONT_NORMAL)));
  if (bHorizontal) {
    // Next to an icon a gap of 2 is enough, since the icon was already moved in by nTextOffset;
    // without one the text takes the offset itself plus 4.
    textRect.left += hasIcon ? 2 : nTextOffset + 4;
    dc.DrawText(text, -1, &textRect,
                DT_SINGLELINE | DT_END_ELLIPSIS | DT_VCENTER | (bCenterText ? DT_CENTER : 0));
  } else {
    // TextOut places the text by its baseline, 4 pixels in from the right edge, and y is either
    // the middle of the free space or its start. The former alignment is put back because the DC
    // belongs to the caller.
    const UINT align = dc.SetTextAlign(TA_BASELINE | (bCenterText ? TA_CENTER : 0));
    const int y = bCenterText ? textRect.top + textRect.Height() / 2 : textRect.top + (hasIcon ? 2 : nTextOffset + 4);
    dc.TextOut(rc.right - 4, y, text);
    dc.SetTextAlign(align);
  }
  // The font belongs to the caller or the paint manager, so it is only deselected, not deleted.
  dc.SelectObject(oldFont);
  dc.SetTextColor(oldColor);
  dc.SetBkMode(mode);
}
