// The technical-analysis page's cursor: the bar cursor and the cross, the data tip of the
// cursor bar, the shared zoom level and the zoom records, and the keys and notices the view
// routes to the page.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "charts/intraday/DrawCursorLabel.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigureGroup.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "charts/techchart/TechCalendar.h"
#include "chartlib/data/DataProvider.h"
#include "core/securities/DragData.h"
#include "formula/evaluation/Expression.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/KPThumbnail.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "chartlib/views/OverlayRequest.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/controls/Menu.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/win/Input.h"

namespace {

constexpr const char* kCursorLine = "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF";  // 移动光标线
constexpr const char* kYi = "\xD2\xDA";                                       // 亿
constexpr const char* kWan = "\xCD\xF2";                                      // 万
constexpr const char* kQianYi = "\xC7\xA7\xD2\xDA";                           // 千亿
constexpr const char* kZoomCancel = "\xC8\xA1\xCF\xFB\xB7\xC5\xB4\xF3(&B)";     // 取消放大(&B)
constexpr const char* kZoomReturn = "\xB7\xB5\xBB\xD8(&B)";                     // 返回(&B)

constexpr DWORD kViewNoCursor = 0x10000;  // the view's style: the page draws no cursor
constexpr int kLargestLevel = 16;
constexpr UINT kPeriod180Command = 29853;
constexpr UINT kShiftEnterCommand = 29875;

// The cross cursor follows the chart's option word and the main menu's option bit alike.
BOOL CrossCursorOn() {
  if (TechChartOptions() & TECHOPT_CROSS_CURSOR) return TRUE;
  CPublicData* pData = GetPublicData();
  return pData && pData->TestOptionBits(TECHOPT_CROSS_CURSOR);
}

void SetCrossCursor(BOOL bOn) {
  if (bOn)
    TechChartOptions() |= TECHOPT_CROSS_CURSOR;
  else
    TechChartOptions() &= ~TECHOPT_CROSS_CURSOR;
  if (CPublicData* pData = GetPublicData()) {
    if (bOn)
      pData->SetOptionBits(TECHOPT_CROSS_CURSOR, 0);
    else
      pData->ClearOptionBits(TECHOPT_CROSS_CURSOR, 0);
  }
}

// The keyboard's cursor is a cross: the public option bit is set while the keys move it and
// cleared with Esc (the chart's own cross option, the menu's, stays as the user chose it).
void SetKeyboardCross(BOOL bOn) {
  CPublicData* pData = GetPublicData();
  if (!pData) return;
  if (bOn)
    pData->SetOptionBits(TECHOPT_CROSS_CURSOR, 0);
  else
    pData->ClearOptionBits(TECHOPT_CROSS_CURSOR, 0);
}

CRect RectOf(CKPBase* p) {
  CRect rc;
  if (p) p->GetRect(&rc);
  return rc;
}

CString SignedText(int value, int reference, int divisor, int digits) {
  char buffer[64];
  FormatSignedScaled(value, divisor, reference, (short)digits, buffer, sizeof buffer, 0);
  return buffer;
}

// "%.3f" and the like with the zeros after the decimal point (and a lone point) removed.
CString TrimZeros(CString s) {
  if (s.Find('.') < 0) return s;
  int n = s.GetLength();
  while (n > 0 && s[n - 1] == '0') --n;
  if (n > 0 && s[n - 1] == '.') --n;
  return s.Left(n);
}

}  // namespace

// ---- Figures ----

CDrawTechKLine* CCutTechAnalysis::GetCostFigure() const {
  // The right-hand column's cost pane, else a cost pane of the page's own.
  if (CDrawTechKLine* pPane = PaneFigure(0, FALSE)) return pPane;
  for (int i = 0; i < GetFigureCount(); ++i)
    if (CDrawTechKLine* p = GetFigure(i); p && (p->GetPaneFlags() & PANE_COST)) return p;
  return nullptr;
}

namespace {

// The top and the bottom visible figure of a page.
void EdgeFigures(const CCutTechAnalysis& page, CDrawTechKLine** ppTop, CDrawTechKLine** ppBottom) {
  *ppTop = *ppBottom = nullptr;
  for (int i = 0; i < page.GetFigureCount(); ++i) {
    CDrawTechKLine* p = page.GetFigure(i);
    if (!p || !p->IsVisible() || (p->GetPaneFlags() & PANE_COST)) continue;
    const CRect rc = RectOf(p);
    if (!*ppTop || rc.top < RectOf(*ppTop).top) *ppTop = p;
    if (!*ppBottom || rc.bottom > RectOf(*ppBottom).bottom) *ppBottom = p;
  }
}

std::unique_ptr<CClientDC> ClientDCOf(CViewObject* pView) {
  CWnd* pWnd = pView ? pView->GetWindow() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd()) return nullptr;
  return std::make_unique<CClientDC>(pWnd);
}

}  // namespace

// ---- The cursor ----

void CCutTechAnalysis::DrawCrossCursor(CDC* pDC) {
  CDrawTechKLine* pMain = GetMainFigure();
  if (!pDC || !m_bCursorShown || m_nCursor < 0 || !pMain) return;
  CDrawTechKLine *pTop, *pBottom;
  EdgeFigures(*this, &pTop, &pBottom);
  if (!pTop || !pBottom) return;
  const int* top = PainterOf(pTop)->GetMargins();
  const int* bottom = PainterOf(pBottom)->GetMargins();
  const ColorItem* pItem = FindPainterColour(kCursorLine);
  CPen pen(pItem ? pItem->penStyle : PS_SOLID, pItem ? pItem->penWidth : 1,
           pItem ? pItem->colour : (COLORREF)0x808080);
  CPen* pOldPen = pDC->SelectObject(&pen);
  const int nOldRop = pDC->SetROP2(R2_XORPEN);
  const double x = pMain->GetBarX(m_nCursor);
  if (x >= 0) {
    pDC->MoveTo((int)x, m_rcCurrent.top + top[1] + 1);
    pDC->LineTo((int)x, m_rcCurrent.bottom - bottom[3]);
  }
  if (m_cPageMode != 1 && m_cPageMode != 2 && m_nCrossY >= 0 && CrossCursorOn()) {
    pDC->MoveTo(m_rcCurrent.left + top[0] + 1, m_nCrossY);
    pDC->LineTo(m_rcCurrent.right - bottom[2], m_nCrossY);
  }
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOldPen);
}

void CCutTechAnalysis::SetCursor(int nIndex, int y, CViewObject* pView) {
  if (!pView) pView = m_pView;
  const BOOL bCross = CrossCursorOn();
  if (bCross) {
    CDrawTechKLine *pTop, *pBottom;
    EdgeFigures(*this, &pTop, &pBottom);
    if (pTop && pBottom) {
      const int nTop = RectOf(pTop).top + PainterOf(pTop)->GetMargins()[1] + 1;
      const int nBottom = RectOf(pBottom).bottom - PainterOf(pBottom)->GetMargins()[3];
      y = std::clamp(y, nTop, std::max(nTop, nBottom));
    }
  }
  const BOOL bNoCursor = pView && pView->TestHostStyle(kViewNoCursor);
  std::unique_ptr<CClientDC> dc = ClientDCOf(pView);
  if (nIndex == m_nCursor && m_bCursorShown) {
    if (!bNoCursor && bCross && y != m_nCrossY) {
      if (dc) DrawCrossCursor(dc.get());
      m_nCrossY = y;
      if (dc) DrawCrossCursor(dc.get());
      UpdateCursorTip(pView, dc.get());
    }
    return;
  }
  if (dc) DrawCrossCursor(dc.get());  // the old one goes
  if (bNoCursor) return;
  m_nCursor = nIndex;
  m_nCrossY = bCross ? y : -1;
  m_bCursorShown = nIndex >= 0;
  if (nIndex < 0) {
    PlaceCursorLabels(pView);
    ShowFloatingObjects(FALSE, nullptr);
    return;
  }
  for (int i = 0; i < GetFigureCount(); ++i)
    if (CDrawTechKLine* p = GetFigure(i)) p->MoveCursor(nIndex, pView, dc.get());
  if (dc) DrawCrossCursor(dc.get());
  UpdateCursorTip(pView, dc.get());
  PlaceCursorLabels(pView);
}

void CCutTechAnalysis::PlaceCursorLabels(CViewObject* pView) {
  CDrawTechKLine* pMain = GetMainFigure();
  if (!pView || !pMain || !m_pMarkerA || !m_pMarkerB) return;
  auto hide = [&](CCursorLabelBase* pLabel) {
    if (!pLabel->IsVisible()) return;
    pLabel->SetRect(nullptr, nullptr);
    pLabel->Show(0, pView);
  };
  const double x = m_bCursorShown && m_nCursor >= 0 ? pMain->GetBarX(m_nCursor) : -1;
  if (x < 0 || m_cPageMode == 1 || m_cPageMode == 2) {
    hide(m_pMarkerA);
    hide(m_pMarkerB);
    return;
  }
  CDrawTechKLine *pTop, *pBottom;
  EdgeFigures(*this, &pTop, &pBottom);
  if (!pBottom) return;
  // The time label in the time-axis strip under the lowest pane.
  const CRect strip = PainterOf(pBottom)->GetMarginRect(PAINTER_BOTTOM_MARGIN);
  m_pMarkerA->SetText(m_strCursorTime);
  const CRect rcTime((int)x, strip.top + 1, strip.right, strip.bottom);
  m_pMarkerA->SetRect(nullptr, nullptr);
  m_pMarkerA->SetRect(&rcTime, pView);
  if (!m_pMarkerA->IsVisible()) m_pMarkerA->Show(1, pView);
  // The value label on the main pane's value scale at the cross's height.
  const CRect plot = PainterOf(pMain)->GetDrawRect();
  if (m_nCrossY < plot.top || m_nCrossY > plot.bottom || plot.Height() <= 0 || pMain->GetUpper() == pMain->GetLower()) {
    hide(m_pMarkerB);
    return;
  }
  const double v = pMain->GetLower() + (plot.bottom - m_nCrossY) * (pMain->GetUpper() - pMain->GetLower()) / plot.Height();
  m_strCursorValue.Format("%.*f", pMain->GetDecimals(), v / std::max(pMain->GetDivisor(), 1));
  m_pMarkerB->SetText(m_strCursorValue);
  const BOOL bRight = (TechChartOptions() & TECHOPT_SCALE_RIGHT) != 0;
  const CRect scale = PainterOf(pMain)->GetMarginRect(bRight ? PAINTER_RIGHT_MARGIN : PAINTER_LEFT_MARGIN);
  const CRect rcValue(scale.left, m_nCrossY - 8, scale.right, plot.bottom);
  m_pMarkerB->SetRect(nullptr, nullptr);
  m_pMarkerB->SetRect(&rcValue, pView);
  if (!m_pMarkerB->IsVisible()) m_pMarkerB->Show(1, pView);
}

void CCutTechAnalysis::ToggleCrossCursor(int nCode, CViewObject* pView) {
  if (!pView) pView = m_pView;
  if (nCode < 1 && m_pHover) {
    m_pHover->RefreshRange(nCode, pView);
    return;
  }
  if (CrossCursorOn()) {
    SetCursor(-1, -1, pView);
    m_bCursorShown = FALSE;
    SetCrossCursor(FALSE);
    if (pView) pView->RedrawObject(this);
    return;
  }
  m_bCursorShown = TRUE;
  m_nCursor = -1;
  SetCrossCursor(TRUE);
  // A pointer move places the cursor.
  POINT pt;
  if (GetCursorPos(&pt)) SetCursorPos(pt.x, pt.y + 1);
}

void CCutTechAnalysis::ShowFloatingObjects(BOOL bShow, const RECT* pRect) {
  CRect rc = pRect && !::IsRectEmpty(pRect) ? CRect(*pRect) : m_rcCurrent;
  CDrawTechKLine* pTop = GetMainFigure();
  if (pTop && pTop->IsVisible() && !pRect) rc.top = RectOf(pTop).top;
  const BOOL bFloating = bShow && m_cPageMode != 1 && m_cPageMode != 2;
  PlaceTip(bFloating, rc.left, rc.top, rc.right, rc.bottom);
  // The thumbnail magnifies bars too narrow to read.
  const BOOL bThumbnail = bFloating && m_pView && pTop && pTop->GetBarWidth() <= 3.0f;
  if (!bThumbnail) {
    if (m_pThumbnail) m_pThumbnail->Show(FALSE, m_pView);
    return;
  }
  if (!m_pThumbnail) m_pThumbnail = new CKPThumbnail;
  // Beside the cursor value table at the left, or at the left edge when the table stands at
  // the right; the view draws it over the figures.
  CRect rcTip;
  if (CKPDrawObj* pTip = GetTip()) pTip->GetRect(&rcTip);
  const int nLeft = !rcTip.IsRectEmpty() && rcTip.left <= rc.left + 1 ? rcTip.right + 2 : rc.left + 1;
  CRect rcThumb;
  m_pThumbnail->GetRect(&rcThumb);
  if (rcThumb.IsRectEmpty()) rcThumb.SetRect(0, 0, CKPThumbnail::kWidth, CKPThumbnail::kHeight);
  rcThumb.OffsetRect(nLeft - rcThumb.left, rc.top + 14 - rcThumb.top);
  m_pThumbnail->SetOwner(m_pView);
  m_pView->RemoveObject(m_pThumbnail);
  m_pView->AddObject(m_pThumbnail);
  m_pThumbnail->SetRect(&rcThumb, nullptr);
  m_pThumbnail->Show(TRUE, m_pView);
  DrawThumbnail();
}

void CCutTechAnalysis::DrawThumbnail() {
  CDrawTechKLine* pMain = GetMainFigure();
  FigureDataRecord* pData = GetRecord(0);
  if (!m_pThumbnail || !m_pThumbnail->IsVisible() || !m_pView || !pMain || !pData || pData->GetCount() <= 0) return;
  CDC* pDC = m_pThumbnail->BeginPicture();
  if (!pDC) return;
  CRect rcThumb;
  m_pThumbnail->GetRect(&rcThumb);
  const CRect whole(0, 0, rcThumb.Width(), rcThumb.Height());
  CDrawTechKLine* pVolume = nullptr;
  for (int i = 0; i < GetFigureCount() && !pVolume; ++i)
    if (CDrawTechKLine* p = GetFigure(i); p && p != pMain && p->GetIndicator().CompareNoCase("VOL") == 0) pVolume = p;
  CRect area = whole;
  if (pVolume) area.bottom = whole.top + whole.Height() * 2 / 3;
  // The page's own background under the picture.
  CRect rcBack = whole;
  m_pView->DrawBackground(pDC, &rcBack);
  const COLORREF crBack = pDC->GetPixel(whole.right - 1, whole.top);
  const int nCentre = m_nCursor >= 0 && m_nCursor < pData->GetCount() ? m_nCursor : pData->GetCount() - 1;
  // The overlaid securities first, the page's own bars over them.
  for (int i = 0; i < GetFigureCount(); ++i)
    if (CDrawTechKLine* p = GetFigure(i); p && p != pMain && p->IsVisible() && p->HasStyle(FIGSTYLE_OVERLAY))
      p->DrawOffscreen(pDC, nCentre, area);
  pMain->DrawOffscreen(pDC, nCentre, area);
  if (pVolume) {
    CPen line(PS_SOLID, 1, (~crBack) & 0xFFFFFF);
    CPen* pOld = pDC->SelectObject(&line);
    pDC->MoveTo(whole.left, area.bottom);
    pDC->LineTo(whole.right, area.bottom);
    pDC->SelectObject(pOld);
    pVolume->DrawOffscreen(pDC, nCentre, CRect(whole.left, area.bottom + 1, whole.right, whole.bottom));
  }
  if (m_pView) m_pView->RedrawObject(m_pThumbnail);
}

void CCutTechAnalysis::UpdateCursorTip(CViewObject* pView, CDC*) {
  if (m_cPageMode == 1 || m_cPageMode == 2 || m_nCursor < 0) return;
  FigureDataRecord* pData = GetRecord(0);
  const KLineRecord* pBars = pData ? pData->LockKLines() : nullptr;
  if (!pBars) return;
  if (m_nCursor < pData->GetCount()) {
    const KLineRecord& bar = pBars[m_nCursor];
    const INT32 lReference = m_nCursor > 0 ? pBars[m_nCursor - 1].m_lClose : 0;
    DWORD dwFlags = 0;
    BuildBarTip(bar, lReference, &m_LastTip, &dwFlags);
    pData->UnlockKLines();
    // The values go into the page's cursor value table; new flags lay out a new table.
    SetTip((LPARAM)&m_LastTip, (int)dwFlags, pView != nullptr);
  } else {
    pData->UnlockKLines();
  }
  // The thumbnail follows the cursor while the bars are narrow, and goes when they widen.
  if (pView) ShowFloatingObjects(TRUE, nullptr);
  if ((TechChartOptions() & TECHOPT_COST_FOLLOWS_CURSOR) && pView) UpdateCostDistribution(nullptr, m_nCursor);
}

CStringArray* CCutTechAnalysis::BuildBarTip(const KLineRecord& bar, INT32 lReference, CStringArray* pTexts,
                                            DWORD* pFlags) {
  pTexts->RemoveAll();
  const StockRecord* pStock = GetStockRecord();
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  const WORD wGroup = GetMarketGroup(wType);
  const BOOL bForex = wGroup == MARKET_FOREX;
  const BOOL bFutures = wGroup == MARKET_FUTURES || wGroup == MARKET_OVERSEAS;
  int nUnit = 1000, nDecimals = 2;
  if (CDrawTechKLine* pMain = GetMainFigure()) pMain->GetPriceFormat(&nUnit, &nDecimals);
  nUnit = std::max(nUnit, 1);
  const INT32 lRef = lReference != 0 ? lReference : bar.m_lClose;
  DWORD dwFlags = wGroup == MARKET_HK ? 516 : 4;
  if (bForex) dwFlags |= 0x40;
  if (bFutures) dwFlags |= 0x100;
  // Every text leads with its marker: the sign of a value against its reference, else a blank.
  CString s;
  s.Format(" %06u", (unsigned)(bar.m_dwTime % 1000000));
  pTexts->Add(s);
  for (INT32 v : {bar.m_lOpen, bar.m_lHigh, bar.m_lLow, bar.m_lClose}) pTexts->Add(SignedText(v, lRef, nUnit, nDecimals));
  // Volume.
  const double dVolume = (double)(UINT32)bar.m_lVolume;
  if (!bForex) {
    if (dVolume >= 1e9)
      s.Format(" %.2f%s", dVolume / 1e8, kYi);
    else if (dVolume >= 1e6)
      s.Format(" %.2f%s", dVolume / 1e4, kWan);
    else
      s.Format(" %.0f", dVolume);
    pTexts->Add(s);
  }
  // Amount, kept in thousands.
  if (!bForex) {
    const double dAmount = (double)bar.m_lAmount;
    if (bFutures)
      s.Format(" %.0f", dAmount);
    else if (dAmount >= 1e8)
      s.Format(" %.*f%s", nDecimals, dAmount / 1e8, kQianYi);
    else if (dAmount >= 1e5)
      s.Format(" %.2f%s", dAmount / 1e5, kYi);
    else if (dAmount >= 10)
      s.Format(" %.2f%s", dAmount / 10, kWan);
    else
      s.Format(" %.0f", dAmount);
    pTexts->Add(s);
  }
  // Change.
  if (wType == 0x5900)
    s = SignedText(bar.m_lClose - lReference, 0, nUnit, nDecimals);
  else {
    const double dChange = bar.m_lClose == 0 || lRef == 0 ? 0.0 : (bar.m_lClose - lRef) * 100.0 / lRef;
    s.Format("%c%.2f%%", dChange > 0 ? '+' : dChange < 0 ? '-' : ' ', std::fabs(dChange));
  }
  pTexts->Add(s);
  // Turnover of stocks, from the tradable shares of the finance figures.
  if (wGroup == MARKET_SHSZ && pStock) {
    const double dShares = GetCirculatingShares(GetFinanceData(&pStock->m_Key), &pStock->m_Key);
    if (dShares == FINANCE_INVALID_VALUE || dShares < 0.0001)
      s = " 0.00";
    else
      s = " " +
          TrimZeros([&] {
            CString t;
            t.Format("%.2f", dVolume / dShares * 100);
            return t;
          }()) +
          "%";
    pTexts->Add(s);
    const int nSub = GetSubTypeIndex(wType);
    if (nSub == SUBTYPE_FUNDS || nSub == 8 || nSub == SUBTYPE_BONDS) {
      dwFlags = nSub == SUBTYPE_BONDS ? 32 : 16;
      s.Format(" %.3f", bar.m_lLevel > 0 ? bar.m_lLevel / 1000.0 : 0.0);
      pTexts->Add(s);
    }
  }
  // Amplitude.
  if (wType == 0x5900)
    s.Empty();
  else if (lRef != 0)
    s.Format(" %.2f%%", (bar.m_lHigh - bar.m_lLow) * 100.0 / lRef);
  else
    s = " 0.00%";
  pTexts->Add(s);
  pTexts->Add(" " + m_strCursorValue);
  if (pFlags) *pFlags = dwFlags;
  return pTexts;
}

int CCutTechAnalysis::OnPointerMove(POINT point, UINT nFlags) {
  if (!m_pHover || !m_pHover->IsVisible() || !RectOf(m_pHover).PtInRect(point)) {
    m_pHover = nullptr;
    for (int i = 0; i < GetFigureCount() && !m_pHover; ++i) {
      CDrawTechKLine* p = GetFigure(i);
      if (p && p->IsVisible() && !(p->GetPaneFlags() & PANE_COST) && RectOf(p).PtInRect(point)) m_pHover = p;
    }
  }
  if (!m_pHover) return 0;
  const int nBar = m_pHover->BarAtPoint(point.x, point.y, TRUE);
  if (nBar < 0) {
    m_strCursorTime.Empty();
    m_strCursorValue.Empty();
    return 1;
  }
  if (CrossCursorOn() && (nFlags == 0 || m_bCursorShown)) SetCursor(nBar, point.y, m_pView);
  FigureDataRecord* pData = GetRecord(0);
  if (const KLineRecord* pBars = pData ? pData->LockKLines() : nullptr) {
    if (nBar < pData->GetCount()) m_strCursorTime = DateText(m_nPeriod, m_nMultiUnit, pBars[nBar].m_dwTime);
    pData->UnlockKLines();
  }
  return 1;
}

int CCutTechAnalysis::ContextMenuId(POINT point) {
  if (m_cPageMode == 1) return TECHMENU_SMALL_PAGE;
  CDrawTechKLine *pTop, *pBottom;
  EdgeFigures(*this, &pTop, &pBottom);
  if (pBottom && PainterOf(pBottom)->GetMarginRect(PAINTER_BOTTOM_MARGIN).PtInRect(point)) return TECHMENU_PERIOD;
  if (m_pView && m_pView->IsViewKind(1))
    for (int i = 0; i < GetFigureCount(); ++i)
      if (CDrawTechKLine* p = GetFigure(i); p && p->IsVisible() && RectOf(p).PtInRect(point))
        return m_pView->TestHostStyle(0x1000000) ? TECHMENU_FIGURE_STATE1_ALT : TECHMENU_FIGURE_STATE1;
  return TECHMENU_FIGURE;
}

// ---- Zoom ----

void CCutTechAnalysis::ApplyZoomToFigures(const ZoomRequestNode* pNode) {
  for (int i = 0; i < GetFigureCount(); ++i)
    if (CDrawTechKLine* p = GetFigure(i); p && !(p->GetPaneFlags() & PANE_COST)) p->ApplyZoomRequest(pNode);
}

int CCutTechAnalysis::ShiftZoomLevel(int nDelta, CViewObject* pView, BOOL bForce) {
  if (!pView) pView = m_pView;
  if (nDelta < 0 && !m_ZoomStack.empty()) {
    const ZoomRequestNode node = m_ZoomStack.back();
    m_ZoomStack.pop_back();
    ApplyZoomToFigures(&node);
    return 0;
  }
  int nNew;
  if (m_nScaleLevel == -1) {
    nNew = 9;
  } else {
    nNew = m_nScaleLevel + nDelta;
    if (nNew > kLargestLevel) return 0;
    if (nNew < 0) {
      if (m_cPageMode == 1 || nNew < -1) return 0;
      nNew = 0;
      bForce = TRUE;  // level 0 is applied again
    }
  }
  if (!bForce && nNew == m_nScaleLevel) return 0;
  CDrawTechKLine* pMain = GetMainFigure();
  if (!pMain) return 0;
  m_nScaleLevel = nNew;
  int nResult = 0;
  for (int i = 0; i < GetFigureCount(); ++i) {
    CDrawTechKLine* p = GetFigure(i);
    if (!p || (p->GetPaneFlags() & PANE_COST)) continue;
    const int r = p->SetScaleLevel(nNew, pView, nullptr, -1);
    if (std::abs(r) > std::abs(nResult)) nResult = r;
  }
  return nResult;
}

int CCutTechAnalysis::ZoomBack() {
  if (!m_ZoomStack.empty()) {
    const ZoomRequestNode node = m_ZoomStack.back();
    m_ZoomStack.pop_back();
    ApplyZoomToFigures(&node);
    return 1;
  }
  m_bCursorShown = FALSE;
  ShowFloatingObjects(FALSE, nullptr);
  FigureDataRecord* pData = GetRecord(0);
  if (pData && pData->GetCount() > 0)
    for (int i = 0; i < GetFigureCount(); ++i)
      if (CDrawTechKLine* p = GetFigure(i)) p->MoveCursor(pData->GetCount() - 1, m_pView);
  if (m_pView) m_pView->RedrawObject(this);
  return 0;
}

CString CCutTechAnalysis::ZoomBackCaption() const { return m_ZoomStack.empty() ? kZoomReturn : kZoomCancel; }

// ---- Actions and keys ----

void CCutTechAnalysis::CycleNextPeriod(int nFirst, int nSecond) {
  const int nPeriod = nFirst == nSecond && nFirst >= 1 && nFirst <= 10 ? nFirst : NextPeriodCode(m_nPeriod);
  // The view keeps the period in its page parameters, so that a rebuilt page shows it too.
  if (PageParams* pParams = m_pView ? m_pView->GetPageParams() : nullptr)
    pParams->selector = (int)(((DWORD)pParams->selector & 0xFFFF0000u) | (DWORD)(nPeriod & 0xFFFF));
  // A new period asks for its bars again (unless the page only shows what it is given).
  SetPeriod(nPeriod, GetStockRecord(), m_pView, 1);
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutTechAnalysis::OnAction(int nCode, WPARAM wArg, LPARAM lArg) {
  switch (nCode) {
    case VK_RETURN: {
      // "08" typed before Enter is the next period, as F8.
      DragData* pEntry = GetSharedDragData();
      if (!pEntry || CString(pEntry->text) != "08") return 0;
      pEntry->Reset();
      return OnAction(VK_F8, 0, 0);
    }
    case VK_PRIOR:
    case VK_NEXT: {
      // The neighbouring security of the view's list, in the same period.
      if (!m_pView) return 0;
      StockRecord* pNext = m_pView->NextStock(GetStockRecord(), nCode == VK_NEXT);
      if (!pNext) return 0;
      SetPeriod(m_nPeriod, pNext, m_pView, 1);
      m_pView->SetCurrentStock(pNext);
      // A formula page has no bars of the new security to run its formula on: they are asked
      // for, and its formula's data is loaded once they came.
      if (m_cPageMode == 1) RequestFormulaBars();
      m_pView->RedrawObject(this);
      return 1;
    }
    case VK_F1:
    case VK_F2: {
      // The bar detail of what the page shows.
      if (!m_pView) return 0;
      static const UINT s_nOpenDetail = ::RegisterWindowMessage("QEV_OPEN_DETAIL_REPORT");
      TechDetailRequest request;
      FigureDataRecord* pData = GetRecord(0);
      request.records = pData ? pData->LockKLines() : nullptr;
      request.count = request.records ? pData->GetCount() : 0;
      request.stock = GetStockRecord();
      m_pView->ExecutePanelCommand((int)s_nOpenDetail, &request);
      if (request.records) pData->UnlockKLines();
      return 1;
    }
    case VK_F8:
      CycleNextPeriod((int)wArg, (int)lArg);
      return 1;
    case VK_LEFT:  // Left at the first bar: older bars
      return RequestMoreHistory();
    case VK_UP:
      // Zooming in needs no older bars: the extra history stays to be asked for.
      if (m_nScaleLevel < 0) m_nScaleLevel = 0;
      ShiftZoomLevel(1, m_pView, FALSE);
      return 1;
    case VK_DOWN: {
      const int nShift = ShiftZoomLevel(-1, m_pView, FALSE);
      // The wider window wants more bars than there are: older ones are asked for.
      if (nShift > 0) RequestMoreHistory();
      return 1;
    }
    case TECHACT_FIGURE_NOTICE: {
      const auto* pNode = reinterpret_cast<const ZoomRequestNode*>(lArg);
      if (!pNode) return 0;
      if (pNode->kind == ZOOM_SHIFT || pNode->kind == ZOOM_SHIFT_WIDTH) {
        ApplyZoomToFigures(pNode);
        m_rcDrawn = m_rcCurrent;
        if (m_pView) m_pView->RedrawObject(this);
      } else if (pNode->kind == ZOOM_RESTORE) {
        m_ZoomStack.clear();
      }
      return 1;
    }
    case TECHACT_ZOOM_NOTICE: {
      const auto* pNode = reinterpret_cast<const ZoomRequestNode*>(lArg);
      if (!pNode || (pNode->kind != ZOOM_BARS && pNode->kind != ZOOM_WIDTH)) return 0;
      // The state to return to is kept before the figures change.
      if (pNode->next) {
        ZoomRequestNode back = *pNode->next;
        back.next = nullptr;
        m_ZoomStack.push_back(back);
      }
      ApplyZoomToFigures(pNode);
      if (m_pView) m_pView->RedrawObject(this);
      return 1;
    }
    case TECHACT_PANE_COUNT:
      if ((int)wArg == (int)lArg) SetPaneCount((int)lArg);
      return 1;
    default:
      (void)wArg;
      return 0;
  }
}

void CCutTechAnalysis::PlaceKeyCursor(int nBar, int nOldFirst) {
  CDrawTechKLine* pMain = GetMainFigure();
  FigureDataRecord* pData = GetRecord(0);
  if (!pMain || !pData || nBar < 0) return;
  const int nCount = pData->GetCount();
  int y = -1;
  if (const KLineRecord* pBars = pData->LockKLines()) {
    const int v = std::min(nBar, nCount - 1);
    if (v >= 0) {
      y = pMain->ValueToPoint(v, pBars[v].m_lClose).y;
      m_strCursorTime = DateText(m_nPeriod, m_nMultiUnit, pBars[v].m_dwTime);
    }
    pData->UnlockKLines();
  }
  SetCursor(nBar, y, m_pView);
  if (pMain->GetFirstIndex() != nOldFirst && m_pView) m_pView->RedrawObject(this);
}

int CCutTechAnalysis::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  CDrawTechKLine* pMain = GetMainFigure();
  // The selected study takes the keys first: arrows move it, Delete removes it.
  if (pMain && pMain->GetActiveStudy())
    if (int nAnswer = pMain->OnStudyKey(nChar, nRepCnt, nFlags, m_pView)) return nAnswer;
  FigureDataRecord* pData = GetRecord(0);
  const int nCount = pData ? pData->GetCount() : 0;
  const BOOL bCtrl = GetKeyState(VK_CONTROL) < 0;
  const int nFirst = pMain ? pMain->GetFirstIndex() : 0;
  const int nShown = pMain ? pMain->GetShownCount() : 0;
  const int nLastShown = std::min(nFirst + nShown, nCount) - 1;
  int nBar = -1;
  switch (nChar) {
    case VK_RETURN: {
      if (GetKeyState(VK_SHIFT) < 0) {
        // Shift+Enter asks the page frame for the window of the security's data.
        CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr;
        if (CWnd* pWnd = pProvider ? pProvider->GetProviderWindow() : nullptr; pWnd && pWnd->GetSafeHwnd())
          pWnd->SendMessage(WM_COMMAND, kShiftEnterCommand, 0);
        return 1;
      }
      if (bCtrl) {
        if (m_bCursorShown && m_nCursor >= 0) ShowInfoAtBar(m_nCursor);
        return TECHKEY_WINDOW_SHOWN;
      }
      if (OnAction(VK_RETURN, 0, 0)) return 1;
      // The intraday history of the cursor bar's day.
      const BOOL bDays = m_nPeriod >= PERIOD_DAY && m_nPeriod <= PERIOD_MULTI;
      if (!bDays || !m_bCursorShown || m_nCursor < 0 || nCount <= 0) return 0;
      if (m_nCursor >= nCount - 1) return -TECHKEY_HISTORY;
      // The view's history window takes the day, the security and the cursor.
      FigureDataRecord* pMainData = GetRecord(0);
      const KLineRecord* pBars = pMainData ? pMainData->LockKLines() : nullptr;
      TechHistoryRequest request;
      request.date = pBars ? (INT32)pBars[m_nCursor].m_dwTime : 0;
      if (pBars) pMainData->UnlockKLines();
      request.stock = GetStockRecord();
      request.cursor = m_nCursor;
      m_nHistoryDate = request.date;
      if (m_pView) m_pView->OnViewCommand(TECHKEY_HISTORY, reinterpret_cast<LPARAM>(&request));
      return TECHKEY_HISTORY;
    }
    case VK_ESCAPE:
      SetKeyboardCross(FALSE);
      if (!m_ZoomStack.empty()) {
        ShiftZoomLevel(-1, m_pView, FALSE);
        return 1;
      }
      return m_bCursorShown ? 1 : 0;
    case VK_END:
      if (nCount <= 0) return 0;
      nBar = bCtrl ? nCount - 1 : nLastShown;
      break;
    case VK_HOME:
      if (nCount <= 0) return 0;
      nBar = bCtrl ? 0 : nFirst;
      break;
    case VK_LEFT:
      if (nCount <= 0) return 0;
      if (!m_bCursorShown || m_nCursor < 0) {
        SetKeyboardCross(TRUE);
        nBar = nLastShown;
      } else {
        nBar = m_nCursor - (bCtrl ? std::max(nShown / 4, 1) : 1);
        if (nBar < 0) {
          if (nFirst == 0) {
            OnAction(VK_LEFT, 0, 0);
            return 0;
          }
          nBar = 0;
        }
      }
      break;
    case VK_RIGHT:
      if (nCount <= 0) return 0;
      if (!m_bCursorShown || m_nCursor < 0) {
        SetKeyboardCross(TRUE);
        nBar = nFirst;
      } else {
        nBar = std::min(m_nCursor + (bCtrl ? std::max(nShown / 4, 1) : 1), nCount - 1);
      }
      break;
    case VK_UP:
    case VK_DOWN:
      OnAction((int)nChar, 0, 0);
      if (m_bCursorShown && m_nCursor >= 0) nBar = std::min(m_nCursor, nCount - 1);
      break;
    case VK_DELETE: {
      // The overlaid securities go first; then the pane the user selected, unless it is the
      // main one, with its band when that empties.
      const BOOL bOverlays = GetRecordCount() > 1;
      // The comparison page's compared security is what the page is for.
      if (m_bCompareWithIndex && bOverlays) return 1;
      RemoveExtraFigures();
      if (!bOverlays && m_pSelected && !m_pSelected->HasStyle(FIGSTYLE_MAIN))
        DeleteChildFigure((int)m_pSelected->GetId(), 0);
      Relayout();
      if (m_pView) m_pView->RedrawObject(this);
      return 1;
    }
    case VK_MULTIPLY:
    case 190:  // '.'
    case VK_DIVIDE:
    case 191: {  // '/'
      // The first indicator pane steps through the indicator list.
      CDrawTechKLine* pFigure = FindIndicatorFigure(nullptr);
      if (!pFigure) return 0;
      CString strName;
      GetAdjacentIndicatorName(strName, pFigure->GetIndicator(), nChar == VK_MULTIPLY || nChar == 190);
      if (!strName.IsEmpty() && strName != pFigure->GetIndicator())
        ApplyAnalysisObject(MakeIndicatorObject(strName, pFigure), m_pView, pFigure);
      return 1;
    }
    case VK_PRIOR:
    case VK_NEXT:
    case VK_F1:
    case VK_F2:
    case VK_F8:
      // The page's own actions for the keys its view passes on.
      return OnAction((int)nChar, 0, 0);
    default:
      (void)nRepCnt;
      (void)nFlags;
      return 0;
  }
  if (nBar >= 0 && pMain) PlaceKeyCursor(nBar, nFirst);
  return 1;
}

CTechAnalysisObj* CCutTechAnalysis::MakeIndicatorObject(LPCSTR pszName, CDrawTechKLine* pFigure) {
  // The factory makes the main-chart kinds whole; any other name is a formula to bind.
  return CreateBoundAnalysisObj(pszName, nullptr, pFigure);
}

CDrawTechKLine* CCutTechAnalysis::FindIndicatorFigure(CDrawTechKLine* pPreferred) {
  // The main band's figures (the K-lines and the averages drawn over them) are no indicator panes.
  CDrawTechKLine* pMain = GetMainFigure();
  CFigureGroup* pMainGroup = pMain ? GroupOf(pMain, nullptr) : nullptr;
  auto isIndicator = [&](CDrawTechKLine* p) {
    return p && p->GetTechObject() && !p->GetTechObject()->IsKLineObject() && !p->HasStyle(FIGSTYLE_OVERLAY) &&
           !p->HasStyle(FIGSTYLE_MAIN) && !(p->GetPaneFlags() & PANE_COST) && p->IsVisible() &&
           !(pMainGroup && pMainGroup->ContainsMember(p->GetId()));
  };
  if (isIndicator(pPreferred)) return pPreferred;
  for (int i = 0; i < GetFigureCount(); ++i)
    if (CDrawTechKLine* p = GetFigure(i); isIndicator(p)) return p;
  return nullptr;
}

int CCutTechAnalysis::OnNotify(WPARAM wParam, LPARAM lParam) {
  // A formula chosen for the page (the indicator strip's tabs, the common indicators): the
  // main figure takes a main-chart formula; an indicator replaces the one of the selected
  // indicator pane (the first one when none is selected), and only a page without indicator
  // panes gets a band for it, as when it is dropped on the page.
  if ((wParam == CHOSEN_FORMULA || wParam == CHOOSER_FORMULA) && lParam) {
    ChosenItemBlock block;
    std::memcpy(&block, reinterpret_cast<const void*>(lParam), sizeof block);
    const auto* pFormula = static_cast<const CExpression*>(block.item);
    if (!pFormula || pFormula->name.IsEmpty() || m_cPageMode == 1) return 0;
    if (!FindMainChartFormula(pFormula->name, nullptr)) {
      if (CDrawTechKLine* pTarget = FindIndicatorFigure(m_pSelected)) {
        if (pTarget->GetIndicator().CompareNoCase(pFormula->name) == 0) return 1;
        return ApplyAnalysisObject(MakeIndicatorObject(pFormula->name, pTarget), m_pView, pTarget);
      }
    }
    DragData data;
    data.SetText(pFormula->name);
    return ApplyDragData(DROP_FORMULA, &data, m_pView, POINT{-1, -1}, FALSE);
  }
  // A security chosen to be overlaid.
  if (wParam == OVERLAY_REQUEST && lParam) {
    const auto* pNotice = reinterpret_cast<const OverlayRequest*>(lParam);
    if (pNotice->kind != 13 || !pNotice->stock || m_cPageMode == 1) return 0;
    return Overlay(pNotice->stock, 0, "KLINE", 0, nullptr) == 0 ? 1 : 0;
  }
  // A saved indicator combination dropped on the page (the view's raw drag data, 4096).
  if (wParam == 4096 && lParam) {
    const int nApplied = ApplyFavoriteItems(*reinterpret_cast<const CFavoriteItemArray*>(lParam));
    if (nApplied) RedrawOn(m_pView);
    return nApplied;
  }
  if ((wParam != ZOOM_KEY_SHIFT && wParam != ZOOM_KEY_RANGE) || !lParam) return CCutBase::OnNotify(wParam, lParam);
  const auto* pNode = reinterpret_cast<const ZoomRequestNode*>(lParam);
  return OnAction(wParam == ZOOM_KEY_RANGE ? TECHACT_ZOOM_NOTICE : TECHACT_FIGURE_NOTICE, pNode->kind, lParam);
}

int CCutTechAnalysis::OnMouseWheel(UINT, short zDelta, int, int) {
  if (zDelta == 0) return 0;
  return OnAction(zDelta > 0 ? VK_UP : VK_DOWN, 0, 0);
}

// ---- Cost distribution ----

int CCutTechAnalysis::GetCostBar() const {
  const FigureDataRecord* pData = GetRecord(0);
  const int nCount = pData ? pData->GetCount() : 0;
  if (nCount <= 0) return -1;
  const int nBar = m_nCostBar >= 0 ? m_nCostBar : m_nCursor;
  return nBar >= 0 && nBar < nCount ? nBar : nCount - 1;
}

void CCutTechAnalysis::UpdateCostDistribution(FigureDataRecord* pRecord, int nIndex) {
  if (m_nPeriod != PERIOD_DAY) {
    m_CostState.ready = 0;
    return;
  }
  (void)pRecord;  // the main security's bars are the ones distributed
  m_nCostBar = nIndex;
  // The figure that shows the distribution computes it over its own plot when it draws.
  CDrawTechKLine* pShown = (TechChartOptions() & TECHOPT_COST_IN_PANE) ? GetMainFigure() : GetCostFigure();
  if (pShown && m_pView) m_pView->RedrawObject(pShown);
}

void CCutTechAnalysis::ToggleCostDistribution() {
  constexpr DWORD kShown = TECHOPT_COST_MODE | TECHOPT_COST_IN_PANE | TECHOPT_COST_FOLLOWS_CURSOR;
  DWORD& o = TechChartOptions();
  if ((o & kShown) == kShown)
    o &= ~kShown;
  else
    o = (o & ~(TECHOPT_FLAME_MODE | TECHOPT_ACTIVITY_MODE)) | kShown;
  SelectChartColorScheme();
  if (m_pView) m_pView->RedrawObject(this);
}

// ---- Menus ----

namespace {
constexpr UINT kStudyMenu = 26015;              // the menu of a selected line study
constexpr UINT kStudyPropertiesCommand = 30103;  // its default item
}  // namespace

int CCutTechAnalysis::ShowContextMenu(CViewObject* pView, int x, int y) {
  if (!pView) pView = m_pView;
  if (!pView) return 0;
  const CPoint point(x, y);
  if (ContextMenuId(point) == TECHMENU_PERIOD) {
    CMenu menu;
    CMenu* pPopup = menu.LoadMenu(TECHMENU_PERIOD) ? menu.GetSubMenu(0) : nullptr;
    if (!pPopup) return 0;
    // 180-minute bars are a foreign-exchange period.
    const StockRecord* pStock = GetStockRecord();
    if (!pStock || GetMarketGroup(pStock->m_Key.m_wMarketType) != MARKET_FOREX)
      pPopup->DeleteMenu(kPeriod180Command, MF_BYCOMMAND);
    CRect rc(point, CSize(1, 1));
    pView->LogicalRectToScreen(&rc);
    pView->TrackPopupMenu(pView->GetWindow(), rc.TopLeft(), pPopup, pView->GetWindow());
    return 1;
  }
  // With a study selected the main figure offers the study's properties and deletion.
  if (CDrawTechKLine* pMain = GetMainFigure(); pMain && pMain->GetActiveStudy() && RectOf(pMain).PtInRect(point)) {
    CMenu menu;
    CMenu* pPopup = menu.LoadMenu(kStudyMenu) ? menu.GetSubMenu(0) : nullptr;
    if (!pPopup) return 0;
    pPopup->SetDefaultItem(kStudyPropertiesCommand);
    CRect rc(point, CSize(1, 1));
    pView->LogicalRectToScreen(&rc);
    pView->TrackPopupMenu(pView->GetWindow(), rc.TopLeft(), pPopup, pView->GetWindow());
    return 1;
  }
  for (int i = 0; i < GetFigureCount(); ++i) {
    CDrawTechKLine* p = GetFigure(i);
    if (p && p->IsVisible() && !(p->GetPaneFlags() & PANE_COST) && RectOf(p).PtInRect(point)) {
      // The indicator menu's commands go to the pane it was opened on.
      if (FindIndicatorFigure(p) == p) m_pSelected = p;
      return p->OnContextMenu(0, point, pView);
    }
  }
  return 0;
}
