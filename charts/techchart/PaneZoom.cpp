// A K-line pane's zoom requests to its page, its drags and its commands.
#include <algorithm>
#include <cmath>

#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/controls/Menu.h"
#include "platform/afx/wnd/Wnd.h"

namespace {

// Command ids and menu resource ids used by the pane. kCmdZoomIn and kCmdCopyRange are carried out
// in OnCommand; the ids further down are used to check, group or delete entries of a loaded popup,
// so they must match the menu resources.
constexpr UINT kCmdZoomIn = 28714;
constexpr UINT kCmdCopyRange = 28739;
constexpr UINT kRangeMenuKey = 0x26;
constexpr int kTitleBandPixels = 14;

// Menus of the pane.
enum : int {
  MENU_RANGE = 26005,
  MENU_INDICATOR = 26006,
  MENU_MAIN_CHART = 26009,
  MENU_SCALE = 26010,
  MENU_STUDY = 26015,
  MENU_OVERLAY = 26080,
};
constexpr UINT kCmdInverse = 28734, kCmdBackward = 29926, kCmdFlip = 28736, kCmdStudyProperties = 30103;
constexpr UINT kCmdNormalAxis = 28732, kCmdPercentAxis = 28733;
constexpr UINT kCmdScaleLeft = 28737, kCmdScaleRight = 28738;
constexpr UINT kMainKindFirst = 28724, kMainKindLast = 28728;
constexpr UINT kCmdTitleButton = 28741;

// The body keeps one pixel of gap to the next bar. Once that leaves more than 3 pixels, three
// quarters of the bar, cut to whole pixels, is used instead: a width of 8 gives min(6, 7) = 6,
// while a width of 4 gives 3 and stays there.
float BodyOf(float fBarWidth) {
  float fBody = fBarWidth - 1;
  if (fBody > 3) fBody = std::min((float)(int)(fBarWidth * 0.75f), fBarWidth - 1);
  return fBody;
}

}  // namespace

// With bTest the answer is a bar index or -1; without it, the position found by PositionOfX is
// handed on unchecked, so such a caller must test the range itself.
int CDrawTechKLine::BarAtPoint(int x, int y, BOOL bTest) {
  if (m_XTable.empty() || m_nShownCount <= 0) return -1;
  if (!bTest) return PositionOfX(x, y, 0);
  if (m_wPaneFlags & PANE_PLAIN) {
    // The cell of a bar runs from its x to the next bar's x; the last one to the right edge.
    for (int i = 0; i < m_nShownCount; ++i) {
      // m_XTable counts from the window's first bar, so m_nFirstShown is added to the answer.
      // Cells are half open: with bars at x 10 and 18, a point at 18 belongs to the second bar.
      const float fRight = i + 1 < m_nShownCount ? m_XTable[(size_t)i + 1].x : (float)m_rcLayout.right;
      if (x >= m_XTable[(size_t)i].x && x < fRight) return m_nFirstShown + i;
    }
    return -1;
  }
  const int nBar = PositionOfX(x, y, 0);
  return nBar >= 0 && nBar < m_nTotalPoints ? nBar : -1;
}

// The page receives the address of m_Zoom itself, so the caller must have filled that member, and
// its next link, before the call. A pane without a page sends nothing and answers 0.
int CDrawTechKLine::SendZoomRequest(UINT nKey) {
  CCutTechAnalysis* pPage = GetPage();
  if (!pPage) return 0;
  return pPage->OnAction(nKey == ZOOM_KEY_RANGE ? TECHACT_ZOOM_NOTICE : TECHACT_FIGURE_NOTICE, m_Zoom.kind,
                         reinterpret_cast<LPARAM>(&m_Zoom));
}

// Applies one node to this pane; the chain behind next is not followed. A zero value1 is refused
// first, because it is the divisor for a bar count. Only the shift kinds can answer 1: a bar range
// or width answers 0 even when it was applied.
int CDrawTechKLine::ApplyZoomRequest(const ZoomRequestNode* pNode) {
  if (!pNode || pNode->value1 == 0) return 0;
  switch (pNode->kind) {
    case ZOOM_SHIFT:
    case ZOOM_SHIFT_WIDTH:
      return StepZoom(*pNode);
    case ZOOM_BARS:
    case ZOOM_WIDTH: {
      const float fWidth =
          pNode->kind == ZOOM_BARS ? (float)(m_rcLayout.Width() - 2) / pNode->value1 : pNode->value1;
      // For a bar count the width is the layout less 2 pixels, shared out: 802 pixels and 40 bars
      // give 20 pixels each. A negative value1 ends here.
      if (fWidth <= 0) return 0;
      m_fBarWidth = fWidth;
      m_fBodyWidth = BodyOf(fWidth);
      // The test for bars comes first because std::clamp needs an upper bound that is not below
      // the lower one; a pane without bars gets -1.
      m_nCursor = m_nTotalPoints > 0 ? std::clamp((int)pNode->value2, 0, m_nTotalPoints - 1) : -1;
      break;
    }
    default:
      break;
  }
  // A range of bars fills the whole width.
  m_bFullWidthLayout = pNode->kind == ZOOM_BARS;
  // The full-width flag holds for this one layout and is cleared right after it, so that later
  // layouts are not affected by this request.
  RecalcLayout();
  m_bFullWidthLayout = FALSE;
  if (m_pView) RedrawIn(m_pView);
  return 0;
}

// ZOOM_SHIFT spreads a pixel distance over the shown bars: 50 bars of width 8 and a distance of
// 100 give 8 + 100 / 50 = 10. A negative distance narrows them. ZOOM_SHIFT_WIDTH carries the new
// width itself. The answer is 1 only when the width changed.
int CDrawTechKLine::StepZoom(const ZoomRequestNode& node) {
  const int n = WindowEnd() - m_nFirstShown;
  if (n <= 0) return 0;
  const float fNew = node.kind == ZOOM_SHIFT_WIDTH ? node.value1 : m_fBarWidth + node.value1 / (float)n;
  if (fNew <= 0 || fNew > GetMaxBarWidth(UsesSecondTable()) || fNew == m_fBarWidth) return 0;
  // At least one whole bar must fit into the layout at the new width.
  if ((int)((m_rcLayout.Width() - 2) / fNew) <= 0) return 0;
  m_fBarWidth = fNew;
  m_fBodyWidth = BodyOf(fNew);
  // The sender's window end is one past its last shown bar: the cursor goes to that bar.
  if (m_nTotalPoints > 0) m_nCursor = std::clamp((int)node.value2 - 1, 0, m_nTotalPoints - 1);
  m_bFullWidthLayout = TRUE;
  RecalcLayout();
  m_bFullWidthLayout = FALSE;
  // A right-aligned chart keeps the sender's window end in place: an end of 200 with 50 bars shown
  // starts the window at 150. The shown count is read after RecalcLayout for that reason.
  if (TechChartOptions() & TECHOPT_RIGHT_ALIGNED)
    SetFirstIndex(nullptr, std::clamp((int)node.value2 - m_nShownCount, 0, std::max(m_nTotalPoints - 1, 0)));
  PainterOf(this)->SetHorizontalRange(m_nFirstShown, -1, -1, -1, -1, -1, -1);
  return 1;
}

// The meaning of the points depends on the code. For the three drag codes ptStart.x is a signed
// pixel distance and ptEnd is not used; otherwise the two points mark a range of bars.
int CDrawTechKLine::ZoomByDrag(POINT ptStart, POINT ptEnd, int nCode) {
  const int nEnd = WindowEnd();
  if (nCode == RECOMPUTE_DRAG_A || nCode == RECOMPUTE_DRAG_B || nCode == RECOMPUTE_DRAG_ALL) {
    const int nDistance = ptStart.x;
    if (nDistance < 0) {
      // A negative distance narrows the bars and so asks for more of them. It is refused when the
      // window already reaches the last bar or, in a right-aligned chart, already starts at bar 0.
      const BOOL bRight = (TechChartOptions() & TECHOPT_RIGHT_ALIGNED) != 0;
      if ((!bRight && nEnd >= m_nTotalPoints) || (bRight && m_nFirstShown == 0)) return 0;
    }
    if (nCode == RECOMPUTE_DRAG_B) {
      m_Zoom = {ZOOM_RESTORE, 0, 0, nullptr};
      SendZoomRequest(ZOOM_KEY_SHIFT);
      m_Zoom.next = nullptr;
      return 0;
    }
    if (m_fBarWidth == 0 || nDistance == 0) return 0;
    // The present width is chained behind the step, so the receiver gets both. Both nodes are
    // members because m_Zoom keeps pointing at m_Zoom2 after this method returns.
    m_Zoom2 = {ZOOM_SHIFT_WIDTH, m_fBarWidth, (float)nEnd, nullptr};
    m_Zoom = {ZOOM_SHIFT, (float)nDistance, (float)nEnd, &m_Zoom2};
    SendZoomRequest(ZOOM_KEY_SHIFT);
    return 1;
  }
  // Bars already at their greatest width cannot be zoomed in further, so the pane is just redrawn.
  if (m_fBarWidth >= GetMaxBarWidth(UsesSecondTable())) {
    if (m_pView) RedrawIn(m_pView);
    return 0;
  }
  const int a = PositionOfX(ptStart.x, ptStart.y, 0);
  int b = PositionOfX(ptEnd.x, ptEnd.y, 0);
  // A selection that ends outside the bars is taken to end at the last shown one; one that starts
  // outside them is refused below, as is one within a single bar.
  if (b < 0) b = nEnd - 1;
  if (a < 0 || b < 0 || std::abs(b - a) < 1) {
    if (m_pView) RedrawIn(m_pView);
    return 0;
  }
  const int nFirst = std::min(a, b), nLast = std::max(a, b);
  // Both ends count, and the direction of the drag does not matter: bars 129 and 120 give a count
  // of 10 with the last bar 129.
  const int nCount = nLast - nFirst + 1;
  m_Zoom2 = {ZOOM_WIDTH, m_fBarWidth, (float)std::max(m_nCursor, 0), nullptr};
  m_Zoom = {ZOOM_BARS, (float)nCount, (float)nLast, &m_Zoom2};
  // The request and the marked range must be stored before the menu opens: OnCommand's zoom sends
  // m_Zoom as it stands, and the copy command reads the marked range.
  SetMarkedRange(nCount, nLast);
  if (nCode == 12 || nCode == 13) {
    // A right-button selection offers the marked-range menu.
    OnContextMenu(kRangeMenuKey, ptEnd, m_pView);
    return 1;
  }
  SendZoomRequest(ZOOM_KEY_RANGE);
  return 1;
}

// Turns a mouse drag into Recompute calls on every figure of the page, or on this pane alone when
// it has no page. The vertical and horizontal parts are handled one after the other, so one drag
// can do both.
int CDrawTechKLine::OnDrag(POINT ptStart, POINT ptEnd, int nCode) {
  CCutTechAnalysis* pPage = GetPage();
  auto forEachPane = [&](auto&& f) {
    if (!pPage) {
      f(this);
      return;
    }
    for (int i = 0; i < pPage->GetFigureCount(); ++i)
      if (CDrawTechKLine* p = pPage->GetFigure(i)) f(p);
  };
  auto redraw = [&] {
    if (m_pView) m_pView->RedrawObject(pPage ? static_cast<CKPBase*>(pPage) : this);
  };
  if (nCode == RECOMPUTE_FIX_ALL || nCode == RECOMPUTE_RANGE || nCode == RECOMPUTE_FIX_WINDOW) {
    // Each pane is given its own first bar, not that of the pane where the drag began.
    forEachPane([&](CDrawTechKLine* p) { p->Recompute(m_pView, p->m_nFirstShown, nCode); });
    redraw();
    return 1;
  }
  if (nCode != RECOMPUTE_WINDOW_ONLY && nCode != RECOMPUTE_DRAG_ALL) {
    // The vertical distance goes out under a pan code of its own, and control then carries on to
    // the horizontal part.
    const int dy = ptStart.y - ptEnd.y;
    if (dy != 0) {
      const int nChange = nCode == RECOMPUTE_DRAG_A ? RECOMPUTE_PAN_ONE : RECOMPUTE_PAN;
      forEachPane([&](CDrawTechKLine* p) { p->Recompute(m_pView, dy, nChange); });
      redraw();
    }
  }
  if (nCode == RECOMPUTE_DRAG_A || nCode == RECOMPUTE_DRAG_B || nCode == RECOMPUTE_DRAG_ALL) {
    // These codes take the distance in pixels, start minus end, so a drag to the left is positive.
    const int dx = ptStart.x - ptEnd.x;
    forEachPane([&](CDrawTechKLine* p) { p->Recompute(m_pView, dx, nCode); });
    return 1;
  }
  const int a = PositionOfX(ptStart.x, ptStart.y, 0), b = PositionOfX(ptEnd.x, ptEnd.y, 0);
  if (a < 0 || b < 0 || b == a) return 0;
  // Other codes move the window by whole bars: with the first bar at 100, dragging from bar 110 to
  // bar 115 gives 95, bringing older bars into view.
  const int nFirst = m_nFirstShown - (b - a);
  // The oldest bar may come into view; the window keeps at least two bars.
  if (nFirst < 0 || nFirst >= std::min(m_nTotalPoints, m_nFirstShown + m_nShownCount) - 2) return 0;
  forEachPane([&](CDrawTechKLine* p) { p->Recompute(m_pView, nFirst, nCode); });
  redraw();
  return 1;
}

int CDrawTechKLine::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch ((UINT)wParam) {
    case kCmdZoomIn:
      // The zoom command repeats the stored request, and only while that request is still a range
      // of bars.
      return m_Zoom.kind == ZOOM_BARS ? (SendZoomRequest(ZOOM_KEY_RANGE), 1) : 0;
    case kCmdCopyRange:
      return m_pObject ? m_pObject->CopyRangeToClipboard(this) : 0;
    default:
      break;
  }
  // Other commands reach the analysis object only when the painter's style has this bit; otherwise
  // 0 reports them as not handled.
  if (m_pObject && (PainterOf(this)->GetStyle() & 0x100000))
    return m_pObject->Command((int)wParam, lParam);
  return 0;
}

CRect CDrawTechKLine::GetTitleValueRect() {
  const CRect rcPlot = PainterOf(this)->GetDrawRect();
  int nLeft = m_rcCurrent.left;
  if (CCutTechAnalysis* pPage = GetPage()) {
    // The title end of the previous visible figure of the same band.
    CFigureGroup* pBand = PainterOf(this)->FindFigureContainer(this);
    // The loop stops at this figure, so only figures before it count, and the last match wins:
    // this title starts where that one ends.
    for (int i = 0; i < pPage->GetFigureCount(); ++i) {
      CDrawTechKLine* p = pPage->GetFigure(i);
      if (p == this) break;
      if (p && p->IsVisible() && pBand && PainterOf(p)->FindFigureContainer(p) == pBand) nLeft = p->GetTitleEnd();
    }
  }
  nLeft += m_nCursorLabelOffset;
  // The right edge is never left of the left one, so a title without room gives an empty rectangle
  // rather than a reversed one.
  return CRect(nLeft, rcPlot.top - kTitleBandPixels, std::max(nLeft, m_nTitleEnd), rcPlot.top);
}

// The order of the tests decides: the scale margin wins over the range key, and the title area is
// tried last.
int CDrawTechKLine::MenuAtPoint(POINT point, UINT nKey) const {
  const DWORD dwSide = (TechChartOptions() & TECHOPT_SCALE_RIGHT) ? PAINTER_RIGHT_MARGIN : PAINTER_LEFT_MARGIN;
  if (PainterOf(this)->GetMarginRect(dwSide).PtInRect(point)) return MENU_SCALE;
  if (nKey == 0x26) return MENU_RANGE;
  if (m_pObject && const_cast<CDrawTechKLine*>(this)->GetTitleValueRect().PtInRect(point))
    return HasStyle(FIGSTYLE_OVERLAY) ? MENU_OVERLAY : m_pObject->IsKLineObject() ? MENU_MAIN_CHART : MENU_INDICATOR;
  return 0;
}

int CDrawTechKLine::OnContextMenu(UINT nKey, POINT point, CViewObject* pView) {
  if (!pView) pView = m_pView;
  if (!pView) return 0;
  int nMenu = MenuAtPoint(point, nKey);
  // The active study's menu is only a fallback for points that belong to no other menu.
  if (!nMenu && m_pActiveStudy) nMenu = MENU_STUDY;
  if (!nMenu) return 0;
  CMenu menu;
  if (!menu.LoadMenu(nMenu)) return 0;
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return 0;
  CCutTechAnalysis* pPage = GetPage();
  const StockRecord* pStock = pPage ? pPage->GetStockRecord() : nullptr;
  const BOOL bForex = pStock && (pStock->m_Key.m_wMarketType & 0xF000) == 0x8000;
  switch (nMenu) {
    case MENU_SCALE: {
      if (!bForex) pPopup->DeleteMenu(kCmdInverse, MF_BYCOMMAND);
      const int nAxis = m_nPriceAxis;
      const UINT axisCommands[] = {28744, 28745, 28746, 28747};  // kinds 4, 8, 5, 7
      const int axisKinds[] = {4, 8, 5, 7};
      // The style bit chooses between the normal and the percent entry; a matching axis kind then
      // replaces that choice, so kind 5 checks 28746.
      UINT nChecked = (PainterOf(this)->GetStyle() & 0x2000000) ? kCmdNormalAxis : kCmdPercentAxis;
      for (int i = 0; i < 4; ++i)
        if (nAxis == axisKinds[i]) nChecked = axisCommands[i];
      pPopup->CheckMenuItem(nChecked, MF_BYCOMMAND | MF_CHECKED);
      if (TechChartOptions() & TECHOPT_EXRIGHTS_BACKWARD) pPopup->CheckMenuItem(kCmdBackward, MF_BYCOMMAND | MF_CHECKED);
      const UINT nSide = (TechChartOptions() & TECHOPT_SCALE_RIGHT) ? kCmdScaleRight : kCmdScaleLeft;
      pPopup->CheckMenuRadioItem(kCmdScaleLeft, kCmdScaleRight, nSide, MF_BYCOMMAND);
      if (m_wPaneFlags & PANE_FLIPPED) pPopup->CheckMenuItem(kCmdFlip, MF_BYCOMMAND | MF_CHECKED);
      if (pPage && pPage->IsInverse()) pPopup->CheckMenuItem(kCmdInverse, MF_BYCOMMAND | MF_CHECKED);
      break;
    }
    case MENU_MAIN_CHART:
    case MENU_OVERLAY:
      if (m_pObject) {
        // The object's kind doubles as the command id of its menu entry, so it is passed as the
        // radio item directly once it lies within the range.
        const int nKind = m_pObject->GetKind();
        if (nKind >= (int)kMainKindFirst && nKind <= (int)kMainKindLast)
          pPopup->CheckMenuRadioItem(kMainKindFirst, kMainKindLast, (UINT)nKind, MF_BYCOMMAND);
      }
      break;
    case MENU_STUDY:
      pPopup->SetDefaultItem(kCmdStudyProperties, FALSE);
      break;
    default:
      break;
  }
  // The conversion works on rectangles, so the point travels as one of a single pixel.
  CRect rc(point.x, point.y, point.x + 1, point.y + 1);
  pView->LogicalRectToScreen(&rc);
  CWnd* pWnd = pView->GetWindow();
  pView->TrackPopupMenu(pWnd, rc.TopLeft(), pPopup, pWnd);
  return 1;
}

// Answers 0 when no title button was hit and 1 when the click was used up, even if no command
// follows from it.
int CDrawTechKLine::OnTitleButton(POINT point) {
  const DWORD dwButtons = m_wPaneFlags & PANE_TITLE_BUTTONS;
  if (!m_pObject || !dwButtons) return 0;
  const int nButton = PainterOf(this)->HitTestTitleButtons(point.x, point.y, dwButtons);
  if (nButton < 0) return 0;
  CCutTechAnalysis* pPage = GetPage();
  if (nButton == TITLEBUTTON_ICON_A && pPage && m_pPageData) {
    // Control returns at once after the page has been told to delete this figure, so no member is
    // touched afterwards.
    pPage->DeleteChildFigure((int)GetId(), 0);
    return 1;
  }
  if (nButton != TITLEBUTTON_NEXT && m_pView) m_pView->OnViewCommand(kCmdTitleButton, nButton);
  return 1;
}
