// CTkControlBar's non-client area while docked: the splitter strips towards the next row and the
// neighbours in the row, the caption, their hit test, the resizes they start, and the painting.
#include <algorithm>
#include <vector>

#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkMemoryDC.h"

namespace {

// Bars for which TkBarInSlot answers null count as not resizable, so the callers can pass any slot
// of the row, a bar of another kind included.
bool IsResizableTk(void* pSlot) {
  CTkControlBar* pTk = TkBarInSlot(pSlot);
  return pTk && !pTk->IsFixedSizeBar();
}

// The order of the tests matters: a null slot is a row break and a placeholder slot is no bar
// object, so both must be ruled out before the cast and the IsVisible call.
bool IsVisibleBar(void* pSlot) {
  return pSlot && !CControlBar::IsPlaceHolder(pSlot) && static_cast<CControlBar*>(pSlot)->IsVisible();
}

// RDW_UPDATENOW makes the repaint happen inside RedrawWindow, so the dock bar and its children are
// up to date when a resize step returns.
const UINT kRedrawDockBar = RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_NOFRAME;

}  // namespace

// ---- Row facts ----

bool CTkControlBar::IsFirstInRow(bool bResizableOnly) const {
  if (!m_pDockBar) return true;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  // Counts the bars since the last row break. In the slots null, A, null, B, C the count is back
  // at 0 when B is reached, so B is first, while C finds 1 and is not. Placeholders don't count,
  // but hidden bars do.
  int nCount = 0;
  for (int i = 0; i < slots.GetSize(); ++i) {
    void* p = slots[i];
    if (!p) {
      nCount = 0;
      continue;
    }
    if (CControlBar::IsPlaceHolder(p)) continue;
    if (p == this) return nCount == 0;
    if (bResizableOnly && !IsResizableTk(p)) return false;
    ++nCount;
  }
  return false;
}

bool CTkControlBar::IsLastInRow() const {
  // FindRowEnd gives back the bar it started from when no resizable bar follows in the row. Its
  // filter ignores visibility, so a hidden resizable bar further on still makes this one not the
  // last.
  return CTkControlBar::FindRowEnd(const_cast<CTkControlBar*>(this), true, true, true) == this;
}

// Collects the visible bars of the row before (negative nDirection) or after this one, in slot
// order. Both outputs are cleared first, so an undocked bar or a missing row yields an empty list
// and an empty union in screen coordinates.
void CTkControlBar::GetAdjacentRowBars(int nDirection, std::vector<CControlBar*>& bars, CRect* pUnion) const {
  bars.clear();
  if (pUnion) pUnion->SetRectEmpty();
  if (!m_pDockBar) return;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  int nPos = m_pDockBar->FindBar(const_cast<CTkControlBar*>(this));
  if (nPos <= 0) return;
  // Walk to the row break on that side, then over the next row.
  const int nStep = nDirection < 0 ? -1 : 1;
  // Stops on the null slot that ends this row; the next loop starts one step past it. With null,
  // A, B, null, C and a start at C going back, this stops at slot 3 and the loop visits B, then A.
  int i = nPos;
  while (i > 0 && i < slots.GetSize() && slots[i]) i += nStep;
  for (i += nStep; i > 0 && i < slots.GetSize() && slots[i]; i += nStep) {
    if (!IsVisibleBar(slots[i])) continue;
    auto* pBar = static_cast<CControlBar*>(slots[i]);
    // The walk back meets the bars in reverse, so they go in at the front to keep slot order: B,
    // then A before it, gives A, B.
    bars.insert(nStep < 0 ? bars.begin() : bars.end(), pBar);
    if (pUnion && pBar->m_hWnd) {
      CRect rc;
      pBar->GetWindowRect(&rc);
      pUnion->UnionRect(pUnion, &rc);
    }
  }
}

// Tells which edges get a splitter strip. The answers start as true and the early returns leave
// them so; the rest switches off edges that have no visible bar or row beyond them. OnNcCalcSize
// reads just the edges that matter for the side the bar is docked on.
void CTkControlBar::QuerySplitterSides(bool& bLeft, bool& bTop, bool& bRight, bool& bBottom) const {
  bLeft = bTop = bRight = bBottom = true;
  if (IsFixedSizeBar() || !IsVisible() || !m_pDockSite || !m_pDockBar) return;
  if (!m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar)) || m_pDockBar->m_arrBars.GetSize() <= 1) return;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  const int nPos = m_pDockBar->FindBar(const_cast<CTkControlBar*>(this));
  if (nPos <= 0) return;
  // The two walks go outwards from this bar, and the first null slot switches them from its own
  // row to the other rows. For C in null, A, null, B, C, null, the results are: not alone before,
  // rows before, alone after, no rows after.
  bool bAloneBefore = true, bRowsBefore = false, bAloneAfter = true, bRowsAfter = false;
  bool bSameRow = true;
  for (int i = nPos - 1; i >= 0; --i) {
    if (!slots[i]) {
      bSameRow = false;
      continue;
    }
    if (!IsVisibleBar(slots[i])) continue;
    if (bSameRow)
      bAloneBefore = false;
    else
      bRowsBefore = true;
  }
  bSameRow = true;
  for (int i = nPos + 1; i < slots.GetSize(); ++i) {
    if (!slots[i]) {
      bSameRow = false;
      continue;
    }
    if (!IsVisibleBar(slots[i])) continue;
    if (bSameRow)
      bAloneAfter = false;
    else
      bRowsAfter = true;
  }
  const UINT nID = UINT(m_pDockBar->GetDlgCtrlID());
  const bool bHorzId = nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
  // In a CTkDockDynBar both edges across the row depend on a neighbouring row. In the example
  // above, with a horizontal id, C gets left and top strips but none on the right or at the
  // bottom.
  if (m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar))) {
    if (bHorzId) {
      bTop = bRowsBefore;
      bBottom = bRowsAfter;
      if (bAloneBefore) bLeft = false;
      if (bAloneAfter) bRight = false;
    } else {
      bLeft = bRowsBefore;
      bRight = bRowsAfter;
      if (bAloneBefore) bTop = false;
      if (bAloneAfter) bBottom = false;
    }
    return;
  }
  // The cast relies on the IsKindOf test near the top. Below ring index 1 the four sides stay
  // true, so even the last bar of a row keeps its trailing strip.
  if (static_cast<CTkDockBar*>(m_pDockBar)->m_nRingIndex < 1) return;
  // Here just the edge facing away from the centre depends on other rows. The edge towards the
  // centre stays true, so a row there can be resized even when it is the only one.
  switch (nID) {
    case AFX_IDW_DOCKBAR_TOP:
    case AFX_IDW_DOCKBAR_BOTTOM:
      if (nID == AFX_IDW_DOCKBAR_TOP)
        bTop = bRowsBefore;
      else
        bBottom = bRowsAfter;
      if (bAloneBefore) bLeft = false;
      if (bAloneAfter) bRight = false;
      break;
    case AFX_IDW_DOCKBAR_LEFT:
    case AFX_IDW_DOCKBAR_RIGHT:
      if (nID == AFX_IDW_DOCKBAR_LEFT)
        bLeft = bRowsBefore;
      else
        bRight = bRowsAfter;
      if (bAloneBefore) bTop = false;
      if (bAloneAfter) bBottom = false;
      break;
  }
}

// ---- Non-client calculation ----

void CTkControlBar::OnNcCalcSize(NCCALCSIZE_PARAMS* pParams) {
  // rgrc[0] heads the structure, so this also works when WM_NCCALCSIZE passes a plain RECT. R
  // enters as the proposed window rectangle and leaves as the client rectangle.
  CRect& R = *reinterpret_cast<CRect*>(&pParams->rgrc[0]);
  // Returns before the caption and splitter rectangles are reset, so they may keep values from the
  // last docked layout. The hit test, the press handling and the painting therefore check
  // IsFloating before they use them.
  if (IsFloating()) {
    if (IsFixedSizeBar())
      R.OffsetRect(-R.TopLeft());
    else
      R.DeflateRect(1, 1);
    return;
  }
  bool bLeft, bTop, bRight, bBottom;
  QuerySplitterSides(bLeft, bTop, bRight, bBottom);
  // These rectangles are relative to the window's top left corner, unlike R. A strip that isn't
  // set below stays empty, and PtInRect is false for an empty rectangle, so it can't be hit.
  m_rcCaption.SetRectEmpty();
  m_rcRowSplitter.SetRectEmpty();
  m_rcTrailingSplitter.SetRectEmpty();
  m_rcLeadingSplitter.SetRectEmpty();
  // The extents start from the splitter sizes, whether or not a strip is really placed, and the
  // caption or gripper strip is added to one of them below.
  m_nNcExtentX = m_nSplitterWidth;
  m_nNcExtentY = m_nSplitterHeight;
  bool bOnTop = true, bCaption = false;
  QueryGripper(&bOnTop, &bCaption);
  CPoint ptCaption(0, 0);
  if (IsFixedSizeBar()) {
    // No splitters: the style sizes the gripper strip at the bar's leading end.
    if (bCaption) {
      const int t = ToolkitAutoPtrGet()->GetFixedBarGripperExtent(this);
      if (bOnTop) {
        m_rcCaption.SetRect(0, 0, R.Width(), t);
        m_nNcExtentY += t;
        R.top += t;
      } else {
        m_rcCaption.SetRect(0, 0, t, R.Height());
        m_nNcExtentX += t;
        R.left += t;
      }
    }
  } else {
    // A leading splitter where a fixed-size bar stands between this bar and a resizable one.
    bool bLeading = false;
    if (m_pDockBar) {
      const CPtrArray& slots = m_pDockBar->m_arrBars;
      const int nPos = m_pDockBar->FindBar(this);
      int nStart = nPos;
      while (nStart > 0 && slots[nStart - 1]) --nStart;
      void* pBefore = nullptr;
      bool bResizableBefore = false;
      // After the loop pBefore is the nearest visible bar before this one. For a row of resizable
      // A, fixed F and this bar, the leading strip is set; for A and this bar it isn't, and for F
      // and this bar there is nothing to resize against.
      for (int i = nStart; i < nPos && nPos > 0; ++i) {
        if (!IsVisibleBar(slots[i])) continue;
        pBefore = slots[i];
        if (IsResizableTk(slots[i])) bResizableBefore = true;
      }
      bLeading = bResizableBefore && pBefore && !IsResizableTk(pBefore);
    }
    // The full size is kept because R shrinks as strips are cut off. With a 200 by 100 window in
    // the top dock bar and 4 pixel strips on three sides, the client area is 192 by 96 before the
    // caption.
    const int W0 = R.Width(), H0 = R.Height();
    const int sw = m_nSplitterWidth, sh = m_nSplitterHeight;
    const UINT nSide = GetDockBarId();
    switch (nSide) {
      case AFX_IDW_DOCKBAR_TOP:
      case AFX_IDW_DOCKBAR_BOTTOM:
        if (bRight) {
          m_rcTrailingSplitter.SetRect(W0 - sw, 0, W0, H0);
          R.right -= sw;
        }
        if (nSide == AFX_IDW_DOCKBAR_TOP && bBottom) {
          R.bottom -= sh;
          // Spans the full width and so overlaps the end of the trailing strip. The hit test and
          // the press both check the row splitter first, so that corner resizes the row.
          m_rcRowSplitter.SetRect(0, H0 - sh, W0, H0);
        } else if (nSide == AFX_IDW_DOCKBAR_BOTTOM && bTop) {
          R.top += sh;
          m_rcRowSplitter.SetRect(0, 0, W0, sh);
          if (bCaption) ptCaption.y = sh;
        }
        if (bLeading) {
          m_rcLeadingSplitter.SetRect(0, 0, sw, R.Height());
          R.left += sw;
          if (bCaption) ptCaption.x = sw;
        }
        break;
      case AFX_IDW_DOCKBAR_LEFT:
      case AFX_IDW_DOCKBAR_RIGHT:
        if (bBottom) {
          m_rcTrailingSplitter.SetRect(0, H0 - sh, W0, H0);
          R.bottom -= sh;
        }
        if (nSide == AFX_IDW_DOCKBAR_LEFT && bRight) {
          R.right -= sh;
          m_rcRowSplitter.SetRect(W0 - sh, 0, W0 - sh + sw, H0);
        } else if (nSide == AFX_IDW_DOCKBAR_RIGHT && bLeft) {
          R.left += sh;
          m_rcRowSplitter.SetRect(0, 0, sw, H0);
          if (bCaption) ptCaption.x = sw;
        }
        if (bLeading) {
          m_rcLeadingSplitter.SetRect(0, 0, R.Width(), sw);
          R.top += sh;
          if (bCaption) ptCaption.y = sh;
        }
        break;
    }
  }
  // Runs after the strips are cut, so the caption takes the remaining width or height, and
  // ptCaption then moves it past the strips at the top or left. In the 200 pixel example it is 192
  // wide and shifted from 0 to 4.
  if (bCaption && !IsFixedSizeBar()) {
    if (bOnTop) {
      m_rcCaption.SetRect(0, 0, R.Width(), m_nCaptionExtent);
      m_nNcExtentY += m_nCaptionExtent;
    } else {
      m_rcCaption.SetRect(0, 0, m_nCaptionExtent, R.Height());
      m_nNcExtentX += m_nCaptionExtent;
    }
    m_rcCaption.OffsetRect(ptCaption);
  }
  CreateNcButtons();
  LayoutNcButtons();
  if (bCaption && !IsFixedSizeBar()) {
    if (bOnTop)
      R.top += m_nCaptionExtent + 1;
    else
      R.left += m_nCaptionExtentSide + 1;
  }
  // A bar smaller than its strips and caption would give an inverted rectangle. With 6 pixels and
  // a 4 pixel strip on both sides, left is 4 and right is 2, so right becomes 4 and the client
  // area is empty.
  if (R.right < R.left) R.right = R.left;
  if (R.bottom < R.top) R.bottom = R.top;
}

// ---- Hit test and presses ----

LRESULT CTkControlBar::OnNcHitTest(CPoint ptScreen) {
  // Buttons win over splitters. ncOverButton remembers the hit, so leaving the button posts a
  // single WM_NCPAINT; posting lets the hit test return first, and OnNcPaint needs no region from
  // the message.
  const UINT nButton = NcButtonsHitTest(ptScreen);
  if (nButton != HTCLIENT && nButton != 1) {
    m_nNcState |= ncOverButton;
    return nButton;
  }
  if (m_nNcState & ncOverButton) {
    PostMessage(WM_NCPAINT);
    m_nNcState &= BYTE(~ncOverButton);
  }
  CRect rcWindow, rcClient;
  GetWindowRect(&rcWindow);
  GetClientRect(&rcClient);
  if (IsFixedSizeBar() || IsFloating() || rcWindow.Size() == rcClient.Size()) return HTCLIENT;
  const CPoint pt(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
  const bool bHorz = IsDockedHorizontally();
  // The codes follow the resize direction, not the strip's real edge: a bar in the bottom dock bar
  // also gets HTBOTTOM though its strip is at the top. They select the sizing cursor; the press
  // itself is handled in OnNcMessage.
  if (m_rcRowSplitter.PtInRect(pt)) return bHorz ? HTBOTTOM : HTRIGHT;
  if (m_rcTrailingSplitter.PtInRect(pt) && !IsLastInRow() && CanResizeWithNext()) return bHorz ? HTRIGHT : HTBOTTOM;
  if (m_rcLeadingSplitter.PtInRect(pt) && !IsFirstInRow(true) && CanResizeWithPrevious())
    return bHorz ? HTLEFT : HTTOP;
  // The caption and strips that can't resize end up here too, so a press on them arrives as an
  // ordinary client mouse message and not as WM_NCLBUTTONDOWN.
  return HTCLIENT;
}

// Steps over hidden bars until it meets a visible one or the row ends. The cast is valid because
// the search is limited to toolkit bars.
CTkControlBar* CTkControlBar::InRowNeighbour(bool bLeading) const {
  for (CControlBar* p = FindRowNeighbour(const_cast<CTkControlBar*>(this), !bLeading, true, true); p;
       p = FindRowNeighbour(p, !bLeading, true, true))
    if (p->IsVisible()) return static_cast<CTkControlBar*>(p);
  return nullptr;
}

// Refuses only when neither side has anything to give: this bar is at its minimum and the next one
// is too, or doesn't exist. One bar above its minimum is enough.
bool CTkControlBar::CanResizeWithNext() const {
  CTkControlBar* pNext = InRowNeighbour(false);
  const bool bThisMin = const_cast<CTkControlBar*>(this)->IsAtMinimumExtent();
  const bool bNextMin = !pNext || pNext->IsAtMinimumExtent();
  return !(bThisMin && bNextMin);
}

// The leading splitter resizes this bar against the bar before it, so that bar's state counts.
bool CTkControlBar::CanResizeWithPrevious() const {
  // The same rule as for the next bar, mirrored: the resize is refused when this bar is at its
  // minimum and the previous one is missing or at its minimum as well.
  CTkControlBar* pPrevious = InRowNeighbour(true);
  if (pPrevious && !pPrevious->IsAtMinimumExtent()) return true;
  return !const_cast<CTkControlBar*>(this)->IsAtMinimumExtent();
}

// ---- Row resize steps ----

void CTkControlBar::OnRowResizeMove() {
  CFrameWnd* pSite = m_pDockSite;
  if (!pSite || !m_pDockBar) return;
  const bool bHorz = IsDockedHorizontally();
  CRect rcSite, rcBar;
  pSite->GetWindowRect(&rcSite);
  GetWindowRect(&rcBar);
  const int nLargest = bHorz ? rcSite.Height() - GetMinHeight() : rcSite.Width() - GetMinWidth();
  if (nLargest <= 0) return;
  CPoint pt;
  ::GetCursorPos(&pt);
  const UINT nSide = GetDockBarId();
  int nNew;
  if (bHorz) {
    // Half the strip's thickness is added so that the strip centres on the cursor. In the top dock
    // bar y = 130 and h = 2 give 132; in the bottom one the strip is on the upper edge, so a
    // height of 100 with y = -30 also gives 132.
    const int y = pt.y - rcBar.top, h = m_rcRowSplitter.Height() / 2;
    nNew = nSide == AFX_IDW_DOCKBAR_BOTTOM ? m_sizeHorzDocked.cy + h - y : y + h;
    // The outer min decides when the limits cross: if twice the minimum exceeds nLargest, nLargest
    // is used.
    nNew = std::min(std::max(nNew, 2 * GetMinHeight()), nLargest);
  } else {
    const int x = pt.x - rcBar.left, h = m_rcRowSplitter.Width() / 2;
    nNew = nSide == AFX_IDW_DOCKBAR_RIGHT ? m_sizeVertDocked.cx + h - x : x + h;
    nNew = std::min(std::max(nNew, 2 * GetMinWidth()), nLargest);
  }
  const int nPresent = bHorz ? m_sizeHorzDocked.cy : m_sizeVertDocked.cx;
  // During a row resize this field holds the new thickness, which StopRowResize applies. It is
  // stored before the equality test, so moving back to the present size leaves nothing to apply.
  m_nTrackStartExtent = nNew;
  if (nNew == nPresent) return;
  if (IsRowResizeLive()) {
    std::vector<CControlBar*> row;
    GetRowBars(row);
    // The resizable bars of a row share one thickness, so the new value goes to each of them and
    // not just to the bar being dragged.
    for (CControlBar* p : row)
      if (IsResizableTk(p)) (bHorz ? TkBarInSlot(p)->m_sizeHorzDocked.cy : TkBarInSlot(p)->m_sizeVertDocked.cx) = nNew;
    pSite->RecalcLayout();
    if (m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar))) static_cast<CTkDockBar*>(m_pDockBar)->RefreshLayout();
    return;
  }
  // The order counts: the first call works on the old m_nTrackPosition, the second on the new one.
  // StopRowResize makes one more call to end the pair.
  DrawRowResizeTracker();
  m_nTrackPosition = bHorz ? pt.y : pt.x;
  DrawRowResizeTracker();
}

void CTkControlBar::StopRowResize(bool bCancel) {
  // The flag goes first because ReleaseCapture sends WM_CAPTURECHANGED before it returns, and by
  // then the resize must count as over. The capture is released just when this window holds it.
  m_nTrackFlags &= BYTE(~trackRowResize);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  // In live mode the moves have already set the sizes and drawn no tracker, so nothing is left to
  // do.
  if (IsRowResizeLive() || !m_pDockBar) return;
  DrawRowResizeTracker();
  const bool bHorz = IsDockedHorizontally();
  const int nPresent = bHorz ? m_sizeHorzDocked.cy : m_sizeVertDocked.cx;
  const int nNew = m_nTrackStartExtent;
  if (!bCancel && nNew != nPresent) {
    std::vector<CControlBar*> row;
    GetRowBars(row);
    for (CControlBar* p : row)
      if (IsResizableTk(p)) (bHorz ? TkBarInSlot(p)->m_sizeHorzDocked.cy : TkBarInSlot(p)->m_sizeVertDocked.cx) = nNew;
    // The row towards the frame's centre gives or takes the difference.
    const UINT nSide = GetDockBarId();
    const int nDirection = nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_LEFT ? 1 : -1;
    std::vector<CControlBar*> next;
    GetAdjacentRowBars(nDirection, next);
    // The sum of the two rows stays the same: if this row goes from 100 to 130, a neighbouring row
    // of 80 goes to 50.
    for (CControlBar* p : next)
      if (IsResizableTk(p))
        (bHorz ? TkBarInSlot(p)->m_sizeHorzDocked.cy : TkBarInSlot(p)->m_sizeVertDocked.cx) += nPresent - nNew;
    if (m_pDockSite) m_pDockSite->RecalcLayout();
  }
  m_pDockBar->RedrawWindow(nullptr, nullptr, kRedrawDockBar);
}

// ---- In-row resize steps ----

void CTkControlBar::OnInRowResizeMove() {
  if (!m_pDockBar) return;
  // The press set or cleared this flag, and it picks the strip, the direction of growth and the
  // neighbour for the whole resize.
  const bool bLeading = (m_nNcState & ncLeadingResize) != 0;
  const bool h = IsHorzRow();
  CRect rcBar;
  GetWindowRect(&rcBar);
  CPoint pt;
  ::GetCursorPos(&pt);
  const CRect& rcSplitter = bLeading ? m_rcLeadingSplitter : m_rcTrailingSplitter;
  const int b = h ? pt.x - rcBar.left : pt.y - rcBar.top;
  const int half = (h ? rcSplitter.Width() : rcSplitter.Height()) / 2;
  const int nPresent = RowExtent(h), nMin = MinRowExtent(h);
  // A trailing strip sets the length to the cursor's offset plus half a strip: 150 + 2 = 152. A
  // leading strip makes the bar grow as the cursor moves back: 200 + 2 - (-20) = 222. The minimum
  // is the floor in both cases.
  const int nNew = std::max(bLeading ? nPresent + half - b : b + half, nMin);
  // In an in-row resize this field is a difference, not a size: what the neighbour gains. Going
  // from 200 to 152 stores 48, and growing stores a negative value.
  m_nTrackStartExtent = nPresent - nNew;
  if (m_nTrackStartExtent == 0) return;
  CTkControlBar* pNeighbour = InRowNeighbour(bLeading);
  if (IsInRowResizeLive()) {
    RowExtent(h) = nNew;
    if (pNeighbour) {
      // The neighbour can't go below its minimum; what it can't give is taken back from this bar.
      // If this bar goes from 200 to 260 beside one of 100 with minimum 60, the neighbour stops at
      // 60 and this bar at 240, so the sum stays 300.
      const int nGrown = pNeighbour->RowExtent(h) + m_nTrackStartExtent;
      const int nFloor = pNeighbour->MinRowExtent(h);
      pNeighbour->RowExtent(h) = std::max(nGrown, nFloor);
      if (nGrown < nFloor) RowExtent(h) -= nFloor - nGrown;
    }
    if (m_pDockSite) m_pDockSite->RecalcLayout();
    if (m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar))) static_cast<CTkDockBar*>(m_pDockBar)->RefreshLayout();
    return;
  }
  // The tracker stays where both bars keep their minimums.
  CRect rcDock;
  m_pDockBar->GetWindowRect(&rcDock);
  std::vector<CControlBar*> row;
  int nIndex = -1;
  GetRowBars(row, nullptr, &nIndex);
  auto extentOf = [&](CControlBar* p) {
    if (IsResizableTk(p)) return TkBarInSlot(p)->MinRowExtent(h);
    CRect rc;
    p->GetWindowRect(&rc);
    return h ? rc.Width() : rc.Height();
  };
  int nLow, nHigh;
  if (!bLeading) {
    // Limits are in screen coordinates. The upper one leaves room for the bars behind: with the
    // dock bar ending at 800, a fixed bar of 50 and a resizable one with minimum 60, the tracker
    // stops at 690.
    nLow = (h ? rcBar.left : rcBar.top) + nMin;
    nHigh = h ? rcDock.right : rcDock.bottom;
    for (int i = nIndex + 1; i < int(row.size()); ++i) nHigh -= extentOf(row[size_t(i)]);
  } else {
    nLow = h ? rcDock.left : rcDock.top;
    for (int i = 0; i < nIndex; ++i) nLow += extentOf(row[size_t(i)]);
    nLow += nMin;
    nHigh = (h ? rcBar.right : rcBar.bottom) - nMin;
  }
  DrawInRowResizeTracker();
  m_nTrackPosition = std::max(nLow, std::min(h ? pt.x : pt.y, nHigh));
  DrawInRowResizeTracker();
}

void CTkControlBar::StopInRowResize(bool bCancel) {
  m_nTrackFlags &= BYTE(~trackInRowResize);
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (IsInRowResizeLive() || !m_pDockBar) return;
  DrawInRowResizeTracker();
  if (!bCancel && m_nTrackStartExtent != 0) {
    const bool h = IsHorzRow();
    int nDelta = m_nTrackStartExtent;
    if (CTkControlBar* pNeighbour = InRowNeighbour((m_nNcState & ncLeadingResize) != 0)) {
      // Gives the same result as the live path: a difference of -60 against a neighbour of 100
      // with minimum 60 is cut to -40, so the neighbour ends at 60 and this bar goes from 200 to
      // 240.
      const int nGrown = pNeighbour->RowExtent(h) + nDelta;
      const int nFloor = pNeighbour->MinRowExtent(h);
      if (nGrown < nFloor) nDelta += nFloor - nGrown;
      pNeighbour->RowExtent(h) = std::max(nGrown, nFloor);
    }
    RowExtent(h) = std::max(RowExtent(h) - nDelta, MinRowExtent(h));
    if (m_pDockSite) m_pDockSite->RecalcLayout();
  }
  m_pDockBar->RedrawWindow(nullptr, nullptr, kRedrawDockBar);
}

// ---- Caption state and painting ----

void CTkControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  // Runs from the framework's command updates, so it polls the cursor and the focus. It stays out
  // of the way during a resize or drag, whose own drawing a repaint would disturb.
  if ((m_nBarFlags & barNotDockable) || (m_nTrackFlags & (trackRowResize | trackInRowResize | trackDrag))) return;
  if (GetDraggedBar() || !m_hWnd || !IsWindowVisible()) return;
  const BYTE nOld = m_nNcState;
  CPoint pt;
  ::GetCursorPos(&pt);
  CTkBarNcAreaButton* pHit = nullptr;
  NcButtonsHitTest(pt, &pHit);
  if (pHit)
    m_nNcState |= ncOverButton;
  else
    m_nNcState &= BYTE(~ncOverButton);
  const HWND hFocus = ::GetFocus();
  if (hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus)))
    m_nNcState |= ncActive;
  else
    m_nNcState &= BYTE(~ncActive);
  // The exclusive or leaves the bits that changed, so the non-client area is repainted just when
  // the active or hover state flips and not on each update.
  if ((nOld ^ m_nNcState) & (ncActive | ncOverButton)) {
    SendMessage(WM_NCPAINT);
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_NCPAINT);
  }
}

void CTkControlBar::OnNcPaint() {
  CRect rcWindow, rcClient;
  GetNonClientPaintRects(this, rcWindow, rcClient);
  CWindowDC dcWindow(this);
  // Keeps the client area out of the painting, so the frame can be drawn over the whole window
  // rectangle without touching the bar's contents.
  dcWindow.ExcludeClipRect(&rcClient);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  {
    CTkMemoryDC dc(&dcWindow, &rcWindow);
    // If the memory DC could not be created, the painting goes straight to the window DC.
    CDC& target = dc.m_hDC ? static_cast<CDC&>(dc) : static_cast<CDC&>(dcWindow);
    const bool bResizable = !IsFixedSizeBar();
    pm->PaintDockingFrame(target, DockingFramePaintData(this, 0, rcWindow, rcClient, IsFloating(), bResizable,
                                                        bResizable));
    bool bOnTop = true;
    if (QueryGripper(&bOnTop, nullptr) && !IsFloating()) {
      const bool bSideInHorz = IsDockedHorizontally() && !bOnTop;
      // The text gets the caption less a small inset at both ends and the space of the buttons.
      // For a side caption in a horizontal dock bar the ends are top and bottom, so the inset is
      // vertical there.
      CRect rcText = m_rcCaption;
      if (bSideInHorz) {
        rcText.DeflateRect(0, 2);
        rcText.OffsetRect(-2, 0);
      } else {
        rcText.DeflateRect(2, 0);
      }
      ExcludeNcButtons(rcText);
      CString text;
      GetWindowText(text);
      if (text.GetLength() > 1024) text = text.Left(1024);
      // The clip to the caption holds for the gripper and the buttons; RestoreDC(-1) removes it
      // again before the buffer is released.
      target.SaveDC();
      target.IntersectClipRect(&m_rcCaption);
      GripperPaintData data(this, 0, m_rcCaption, rcText, (m_nNcState & ncActive) != 0, false, bSideInHorz,
                            bResizable, text.IsEmpty() ? nullptr : static_cast<LPCSTR>(text));
      pm->PaintGripper(target, data);
      PaintNcButtons(target);
      target.RestoreDC(-1);
    }
    dc.Release(true);
  }
  pm->ReleaseCachedDCs(this, 0);
}

LRESULT CTkControlBar::OnNcMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  // Cases that break fall through to the end, where bHandled becomes false; those that return keep
  // it true, so the caller can tell a result of 0 from an unhandled message.
  bHandled = true;
  const bool bOwnNonClient = m_pDockBar || (m_nBarFlags & barNotDockable);
  switch (message) {
    case WM_NCCALCSIZE:
      if (!bOwnNonClient) break;
      OnNcCalcSize(reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      return 0;
    case WM_NCHITTEST:
      if (!bOwnNonClient) break;
      // The casts to short keep the sign: on a monitor left of the primary one, x = -100 arrives
      // as 65436 in the low word.
      return OnNcHitTest(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam))));
    case WM_NCPAINT:
      if (!bOwnNonClient) break;
      OnNcPaint();
      return 0;
    case WM_NCLBUTTONDOWN: {
      if (IsFixedSizeBar() || IsFloating()) return 0;
      if (!IsAtMinimumExtent() && wParam != HTLEFT && wParam != HTBOTTOM) SetFocus();
      CRect rcWindow, rcClient;
      GetWindowRect(&rcWindow);
      GetClientRect(&rcClient);
      if (rcWindow.Size() == rcClient.Size()) return 0;
      const CPoint pt(short(LOWORD(lParam)) - rcWindow.left, short(HIWORD(lParam)) - rcWindow.top);
      // The strips are tested again in the hit test's order, because the press is decided by
      // position and not by the code in wParam. Returning 0 also keeps the default window sizing
      // from starting.
      if (m_rcRowSplitter.PtInRect(pt)) {
        StartRowResize();
      } else if (m_rcTrailingSplitter.PtInRect(pt)) {
        // The direction flag must be right before StartInRowResize, since the move and stop steps
        // read it and a value from an earlier resize could still be set.
        m_nNcState &= BYTE(~ncLeadingResize);
        if (CanResizeWithNext()) StartInRowResize();
      } else if (m_rcLeadingSplitter.PtInRect(pt)) {
        if (CanResizeWithPrevious()) {
          m_nNcState |= ncLeadingResize;
          StartInRowResize();
        }
      }
      return 0;
    }
    case WM_SETTEXT: {
      // The default handling comes first, because OnNcPaint reads the caption with GetWindowText
      // and must find the new text. A floating bar also passes it on to its dock bar and mini
      // frame.
      LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      CWnd* pFrame = GetParentFrame();
      if (IsFloating() && pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
        const LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        if (m_pDockBar) m_pDockBar->SetWindowText(text);
        pFrame->SetWindowText(text);
        static_cast<CFrameWnd*>(pFrame)->DelayRecalcLayout();
        pFrame->SendMessage(WM_NCPAINT);
      }
      if (QueryGripper(nullptr, nullptr)) SendMessage(WM_NCPAINT);
      return result;
    }
  }
  bHandled = false;
  return 0;
}
