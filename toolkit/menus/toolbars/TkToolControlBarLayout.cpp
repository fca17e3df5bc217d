// CTkToolControlBar: placing the buttons inside the bar, hiding what does not fit in a docked
// row into the chevron, and painting.
#include <algorithm>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

// Turns the button array into rectangles and paints from them. RecalcButtonLayout measures the
// buttons in order, walks a pen along the bar and stores on each button its area and whether it is
// shown; on a docked bar that does not wrap, the buttons that overflow go to the chevron's list.
// DoPaint does no placing of its own: it reads the stored areas and shown flags, so a change to
// the buttons needs a layout pass before the next paint. The host's free-area hooks run from
// DoPaint, after the background and before the buttons.
void CTkToolControlBar::RecalcButtonLayout() {
  if (!GetSafeHwnd() || m_buttons.empty()) return;
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const int kind = GetLayoutKind();
  const bool bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  const bool bFloating = IsFloating();
  const bool bWraps = WrapsWhenDocked();
  const bool bPanel = (m_nBarOptions & optPanel) != 0;
  const bool bAlongX = bHorz || bPanel;  // buttons run along x
  const bool bPainted = pm->IsBarBackgroundPainted(this, 0);
  const CSize corner = pm->GetBarCornerSize();
  CRect work;
  GetClientRect(&work);
  work.DeflateRect(m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder);
  CTkBarMeasureDC mdc(this, bAlongX);
  const CSize def = GetDefaultButtonSize();
  // The chevron takes part only while it is the last entry of m_buttons. n then leaves it out, so
  // the loops below see ordinary buttons and separators alone.
  CTkBarContentExpandButton* pChevron =
      (m_pExpandButton && m_buttons.back() == m_pExpandButton) ? m_pExpandButton : nullptr;
  const int n = int(m_buttons.size()) - (pChevron ? 1 : 0);

  // The chevron at the far end of a docked bar.
  if (pChevron) {
    pChevron->m_hidden.clear();
    pChevron->SetNothingHidden(true);
    CSize size = pChevron->Measure(mdc.dc, def, bAlongX);
    if (bFloating || bPanel) {
      pChevron->SetShown(false);
      pChevron->SetArea(CRect(work.TopLeft(), size));
      if (n == 0) return;
    } else {
      pChevron->SetShown(true);
      if (bHorz) {
        pChevron->SetArea(CRect(work.right - size.cx, work.top, work.right, work.bottom));
        // The buttons lose the chevron's width plus the corner and one pixel. With work.right at
        // 300, a chevron 12 wide and a corner of 2, the chevron covers 288 to 300 and the buttons
        // must end by 285.
        work.right -= size.cx + corner.cx + 1;
      } else {
        pChevron->SetArea(CRect(work.left, work.bottom - size.cy, work.right, work.bottom));
        work.bottom -= size.cy + corner.cy + 1;
      }
    }
  }
  if (!bFloating && bWraps) {
    if (!bHorz) {
      work.right -= bPainted ? 2 : 1;
      work.top -= 1;
    } else if (bPainted) {
      work.top += 1;
    }
  }

  // Walk: rectangles, shown flags and the overflow.
  const bool bColumnsRtl = bWraps && !bHorz && !bFloating && !bPanel;
  const bool bRowBreaks = bFloating || bWraps || bPanel;
  CPoint pen = work.TopLeft();
  // A wrapped vertical bar fills its columns from right to left. The pen then marks the right edge
  // of the column, and each rectangle is moved left by its own width once it is built.
  if (bColumnsRtl) pen.x = work.right;
  int rowThickness = bColumnsRtl ? def.cx : def.cy;
  const int gap = pm->GetBarGripperGap(this);
  std::vector<CRect> rects(size_t(n), CRect(0, 0, 0, 0));
  std::vector<char> shown(size_t(n), 0), sep(size_t(n), 0);
  bool bHidSome = false;
  bool bLastShownSep = false, bAnyShown = false;
  for (int i = 0; i < n; ++i) {
    CTkBarButton* pButton = m_buttons[size_t(i)];
    sep[size_t(i)] = pButton->IsSeparatorItem();
    bool bShown = !(pButton->GetButtonStyle() & TKBS_HIDDEN) && !TkIsSkippedButton(m_buttons, size_t(i));
    if (bShown) {
      pButton->SetVerticalLayout(!bHorz && !bPanel);
      // A separator is dropped as the first entry or directly after another shown separator, so
      // hiding the buttons between two separators leaves one line and not two.
      if (sep[size_t(i)] && (i == 0 || (bAnyShown && bLastShownSep))) bShown = false;
    }
    if (bShown) {
      CSize size = pButton->Measure(mdc.dc, def, bAlongX);
      CRect rc(pen, size);
      rowThickness = std::max<int>(rowThickness, bColumnsRtl ? size.cx : size.cy);
      // The breaking button still belongs to the row it ends: its rectangle was taken from the pen
      // before the pen moves on. The overflow test below is not applied to it.
      if (bRowBreaks && pButton->IsRowBreak(kind)) {
        if (bColumnsRtl) {
          pen.x -= rowThickness + gap;
          pen.y = work.top;
          rowThickness = def.cx;
        } else {
          pen.y += rowThickness + gap;
          pen.x = work.left;
          rowThickness = def.cy;
        }
      } else {
        if (bAlongX)
          pen.x += size.cx;
        else
          pen.y += size.cy;
        // A button may end exactly on the limit. With the limit at 285 and the pen at 270, a 23
        // wide button would reach 293, so it is hidden and the pen goes back to 270; a later,
        // narrower button can still take that place.
        if (!bWraps && (bAlongX ? pen.x > work.right : pen.y > work.bottom)) {
          bShown = false;
          if (!bFloating && !bPanel) bHidSome = true;
          if (bAlongX)
            pen.x -= size.cx;
          else
            pen.y -= size.cy;
        }
      }
      if (bColumnsRtl) rc.OffsetRect(-size.cx, 0);
      rects[size_t(i)] = rc;
    }
    shown[size_t(i)] = bShown;
    if (bShown) {
      bAnyShown = true;
      bLastShownSep = sep[size_t(i)];
    } else if (!sep[size_t(i)] && pChevron && !bFloating && !bWraps && !bPanel) {
      // This also collects buttons hidden by style, which are taken out again after placement.
      // Separators are left out here and put back between groups at the end.
      pChevron->m_hidden.push_back(pButton);
    }
  }

  // No leading or trailing separators once something was hidden.
  if (bHidSome) {
    // A separator can lead when the buttons before it did not fit. If a 200 wide button is hidden
    // in a 150 wide row and a 6 wide separator follows, the separator goes and the shown buttons
    // after it move back by 6. Trailing separators need no shift, as nothing shown follows them.
    int first = 0;
    while (first < n && !shown[size_t(first)]) ++first;
    int shift = 0;
    while (first < n && (sep[size_t(first)] || !shown[size_t(first)])) {
      if (shown[size_t(first)]) {
        shown[size_t(first)] = 0;
        shift += bAlongX ? rects[size_t(first)].Width() : rects[size_t(first)].Height();
      }
      ++first;
    }
    if (shift)
      for (int i = first; i < n; ++i)
        if (shown[size_t(i)]) rects[size_t(i)].OffsetRect(bAlongX ? -shift : 0, bAlongX ? 0 : -shift);
    for (int last = n - 1; last >= 0; --last) {
      if (!shown[size_t(last)]) continue;
      if (!sep[size_t(last)]) break;
      shown[size_t(last)] = 0;
    }
  }

  // Rows: separators stretched across, other buttons centred.
  const bool bHeightThick = bAlongX || bFloating;
  // A row ends at a button with a row break or at the last button. Its thickness is the largest
  // measured size of its shown buttons, so it has to be known before any of them is centred: in a
  // row 22 thick, a button 16 high moves down by 3.
  int rows = 0;
  for (int start = 0; start < n;) {
    int end = start;
    while (end < n - 1 && !(bRowBreaks && m_buttons[size_t(end)]->IsRowBreak(kind))) ++end;
    int thickness = 0;
    for (int i = start; i <= end; ++i)
      if (shown[size_t(i)]) {
        CSize s = m_buttons[size_t(i)]->GetMeasuredSize();
        thickness = std::max<int>(thickness, bHeightThick ? s.cy : s.cx);
      }
    for (int i = start; i <= end; ++i) {
      CTkBarButton* pButton = m_buttons[size_t(i)];
      pButton->SetShown(shown[size_t(i)] != 0);
      CRect& rc = rects[size_t(i)];
      if (shown[size_t(i)]) {
        if (sep[size_t(i)]) {
          if (bHeightThick)
            rc.bottom = rc.top + thickness;
          else
            rc.left = rc.right - thickness;
        } else if (bHeightThick) {
          rc.OffsetRect(0, (thickness - rc.Height()) / 2);
        } else {
          rc.OffsetRect(-(thickness - rc.Width()) / 2, 0);
        }
        if (bFloating || bWraps) rc.OffsetRect(0, 1);
      }
      pButton->SetArea(rc);
    }
    ++rows;
    start = end + 1;
  }

  // A docked bar that does not wrap has a single row, which is centred again, this time in the
  // whole client area: a 20 high button in a 26 high client runs from 3 to 23. Separators span the
  // space between the borders instead.
  if (rows == 1 && !bFloating && !bWraps && !bPanel) {
    CRect client;
    GetClientRect(&client);
    for (int i = 0; i < n; ++i) {
      if (!shown[size_t(i)]) continue;
      CRect rc = rects[size_t(i)];
      if (bHorz) {
        if (sep[size_t(i)]) {
          rc.top = m_cyTopBorder;
          rc.bottom = client.bottom - m_cyBottomBorder;
        } else {
          int h = rc.Height();
          rc.top = (client.Height() - h) / 2;
          rc.bottom = rc.top + h;
        }
      } else {
        if (sep[size_t(i)]) {
          rc.left = m_cxLeftBorder;
          rc.right = client.right - m_cxRightBorder;
        } else {
          int w = rc.Width();
          rc.left = (client.Width() - w) / 2;
          rc.right = rc.left + w;
        }
      }
      rects[size_t(i)] = rc;
      m_buttons[size_t(i)]->SetArea(rc);
    }
  } else if (!bPanel) {
    for (int start = 0; start < n;) {
      int end = start;
      while (end < n - 1 && !(bRowBreaks && m_buttons[size_t(end)]->IsRowBreak(kind))) ++end;
      // Separators are fitted to the span of the real buttons in their row, then lengthened a
      // little at both ends. In a row without such buttons lo stays above hi, and the separator
      // keeps its own extent as the base.
      int lo = INT_MAX, hi = INT_MIN;
      for (int i = start; i <= end; ++i) {
        if (!shown[size_t(i)] || sep[size_t(i)]) continue;
        CRect rc = m_buttons[size_t(i)]->GetArea();
        lo = std::min<int>(lo, bHeightThick ? rc.top : rc.left);
        hi = std::max<int>(hi, bHeightThick ? rc.bottom : rc.right);
      }
      for (int i = start; i <= end; ++i) {
        if (!shown[size_t(i)] || !sep[size_t(i)]) continue;
        CRect rc = m_buttons[size_t(i)]->GetArea();
        if (bHeightThick) {
          if (lo <= hi) rc.top = lo, rc.bottom = hi;
          rc.top -= bPainted ? 2 : 1;
          rc.bottom += bPainted ? 2 : 1;
        } else {
          if (lo <= hi) rc.left = lo, rc.right = hi;
          rc.left -= bPainted ? 2 : 1;
          rc.right += bPainted ? 3 : 2;
        }
        m_buttons[size_t(i)]->SetArea(rc);
      }
      start = end + 1;
    }
  }

  if (pChevron) {
    auto& hidden = pChevron->m_hidden;
    // Buttons hidden by style are absent by choice, not for want of room, so the chevron must not
    // offer them.
    hidden.erase(std::remove_if(hidden.begin(), hidden.end(),
                                [](CTkBarButton* b) { return (b->GetButtonStyle() & TKBS_HIDDEN) != 0; }),
                 hidden.end());
    if (IsInNonFrameParent()) pChevron->ChangeButtonStyle(hidden.empty() ? TKBS_DISABLED : 0,
                                                          hidden.empty() ? 0 : TKBS_DISABLED);
    if (!bFloating && !bWraps && !bPanel && hidden.size() > 1) {
      // One separator is put back between two hidden neighbours when the bar has at least one
      // between them. For hidden buttons 5 and 8 with separators at 6 and 7, the list becomes 5,
      // 6, 8. The entries still point to the bar's own buttons.
      std::vector<CTkBarButton*> grouped;
      for (size_t k = 0; k < hidden.size(); ++k) {
        if (k > 0) {
          int a = IndexOfButton(hidden[k - 1]), b = IndexOfButton(hidden[k]);
          if (b > a + 1)
            for (int j = a + 1; j < b; ++j)
              if (m_buttons[size_t(j)]->IsSeparatorItem()) {
                grouped.push_back(m_buttons[size_t(j)]);
                break;
              }
        }
        grouped.push_back(hidden[k]);
      }
      hidden.swap(grouped);
    }
    pChevron->SetNothingHidden(hidden.empty());
  }
}

// Does nothing for a button without an area. The chevron's rectangle is grown by the corner size
// and one pixel where the bar background is painted, so that its surroundings are redrawn too.
void CTkToolControlBar::InvalidateButton(int nIndex) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton || !GetSafeHwnd()) return;
  CRect rc = pButton->GetArea();
  if (rc.IsRectEmpty()) return;
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  if (pButton == m_pExpandButton && pm->IsBarBackgroundPainted(this, 0)) {
    CSize corner = pm->GetBarCornerSize();
    rc.InflateRect(corner.cx + 1, corner.cy + 1);
  }
  InvalidateRect(&rc, TRUE);
}

// Common path of the paint and query hooks; a floating bar or an unset hook answers 0. An empty
// stored area is replaced by the whole client area, and nExtra is cut from the right end.
LRESULT CTkToolControlBar::CallFreeAreaHook(TkFreeAreaHook pfn, CDC* pDC, const CRect& rect, UINT nFlags, int nExtra) {
  if (!pfn || IsFloating()) return 0;
  if (m_rcFreeArea.IsRectEmpty()) RecalcButtonLayout();
  CRect rc = m_rcFreeArea;
  if (rc.IsRectEmpty() && GetSafeHwnd()) GetClientRect(&rc);
  if (rc.Height() != rect.Height()) rc.bottom = rect.bottom;
  rc.right -= nExtra;
  return pfn(pDC, rc, nFlags, 0, 0);
}

LRESULT CTkToolControlBar::PaintFreeArea(CDC* pDC, const CRect& rect, UINT nFlags, int nExtra) {
  return CallFreeAreaHook(m_pfnPaintFreeArea, pDC, rect, nFlags, nExtra);
}

LRESULT CTkToolControlBar::QueryFreeArea(CDC* pDC, const CRect& rect, UINT nFlags) {
  return CallFreeAreaHook(m_pfnQueryFreeArea, pDC, rect, nFlags, 0);
}

void CTkToolControlBar::DoPaint(CDC* pDC) {
  CRect client;
  GetClientRect(&client);
  ExcludeChildrenFromClip(pDC, this);
  CTkMemoryDC mem(pDC, &client, CTkMemoryDC::useBitmap | CTkMemoryDC::fillBackground);
  CDC& dc = mem.IsActive() ? static_cast<CDC&>(mem) : *pDC;
  // In this display mode a bar that still has height is shrunk to nothing, and the pass ends
  // before anything is drawn.
  if (m_nDisplayMode == 3 && client.Height() > 0) {
    MoveWindow(0, 0, 0, 0, TRUE);
    mem.Release(false);
    return;
  }
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  pm->PaintControlBarClientArea(dc, client, this, 0);
  // The query comes first because its answer is the width that PaintFreeArea must leave free at
  // the right.
  int nExtra = int(QueryFreeArea(&dc, client, 0));
  PaintFreeArea(&dc, client, 0, nExtra);
  QueryFreeArea(&dc, client, 0);
  dc.SetTextColor(pm->GetColor(TKCLR_TEXT));
  dc.SetBkMode(TRANSPARENT);
  const bool bHorzStyle = (m_dwStyle & CBRS_ORIENT_HORZ) != 0 || (m_nBarOptions & optPanel);
  CFont* pOldFont = SelectBarFont(dc, bHorzStyle);
  const int kind = GetLayoutKind();
  if (pm->IsToolbarShaded(this)) {
    CRect row(0, 0, 0, 0);
    // Each row of buttons gets one background band across the client width, grown from its
    // buttons' tops and bottoms. The first button after a break starts its band no higher than one
    // pixel below the last: after a band ending at 22, a button with its top at 21 starts the band
    // at 23.
    int nextTop = INT_MIN;
    auto paintRow = [&]() {
      if (!row.IsRectEmpty() && dc.RectVisible(&row)) pm->PaintMenuBarBackground(dc, this, 0, row);
    };
    for (CTkBarButton* pButton : m_buttons) {
      if (!pButton->IsShown() || pButton->IsSeparatorItem() || (pButton->GetButtonStyle() & TKBS_HIDDEN)) continue;
      CRect rc = pButton->GetArea();
      if (row.IsRectEmpty()) {
        row = CRect(client.left, std::max<int>(rc.top, nextTop), client.right, rc.bottom);
      } else {
        row.top = std::min<int>(row.top, rc.top);
        row.bottom = std::max<int>(row.bottom, rc.bottom);
      }
      if (bHorzStyle && pButton->IsRowBreak(kind)) {
        paintRow();
        nextTop = row.bottom + 1;
        row.SetRectEmpty();
      }
    }
    paintRow();
  }
  const bool bWraps = WrapsWhenDocked();
  const int gap = pm->GetBarGripperGap(this);
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CTkBarButton* pButton = m_buttons[i];
    if (!pButton->IsShown() || TkIsSkippedButton(m_buttons, i)) continue;
    CRect rc = pButton->GetArea();
    if (!pButton->IsSeparatorItem()) {
      if (dc.RectVisible(&rc)) pButton->Draw(dc, bHorzStyle);
      continue;
    }
    bool bFlagHorz = bHorzStyle || !bWraps;
    // A separator that ends a row is drawn as a line in the gap between the rows, at right angles
    // to an ordinary one. With the separator's bottom at 22 and a gap of 6 it fills 22 to 28, the
    // space the layout left; with no gap there is nothing to draw. Where the chevron is shown on a
    // wrapping bar, the line stops 3 pixels short of it.
    if (pButton->IsRowBreak(kind) && (IsFloating() || bWraps || (m_nBarOptions & optPanel))) {
      if (gap == 0) continue;
      if (bHorzStyle)
        rc = CRect(client.left, rc.bottom, client.right, rc.bottom + gap);
      else
        rc = CRect(rc.left - gap, client.top, rc.left, client.bottom);
      bFlagHorz = !bFlagHorz;
      if (bWraps && m_pExpandButton && m_pExpandButton->IsShown()) {
        CRect chevron = m_pExpandButton->GetArea();
        if (bHorzStyle)
          rc.right = std::min<int>(rc.right, chevron.left - 3);
        else
          rc.bottom = std::min<int>(rc.bottom, chevron.top - 3);
      }
    }
    if (bFlagHorz)
      rc.DeflateRect(0, 1);
    else
      rc.DeflateRect(1, 0);
    if (dc.RectVisible(&rc)) pm->PaintBarSeparator(dc, rc, bFlagHorz, true, this, 0);
  }
  // The old font goes back before the memory DC is released, since a font must not stay selected
  // in a DC that is given up.
  dc.SelectObject(pOldFont);
  pm->ReleaseCachedDCs(this, 0);
  mem.Release(true);
}
