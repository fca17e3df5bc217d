// The intraday page's overlays of other securities and the securities and formulas dropped on
// it; its info-mark tip, click and cursor keys; the text export of its day.
#include <algorithm>
#include <cstring>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "chartlib/views/OverlayRequest.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/info/InfoListEntry.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/evaluation/Expression.h"
#include "platform/platform.h"

namespace {

constexpr char kTooManyOverlays[] =
    "\xB3\xAC\xB3\xF6\xD7\xEE\xB4\xF3\xB5\xFE\xBC\xD3\xD6\xA7\xCA\xFD\xA3\xAC\xB2\xBB\xC4\xDC\xD4\xD9\xB5\xFE\xBC\xD3"
    "\xA3\xA1";                                                // 超出最大叠加支数，不能再叠加！
constexpr char kOverlayCaption[] = "\xB5\xFE\xBC\xD3\xCC\xE1\xCA\xBE";  // 叠加提示
constexpr char kSaveFailed[] = "\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC";      // 保存失败
constexpr char kInfoTipTitle[] = "\xB8\xF6\xB9\xC9\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";  // 个股信息地雷
constexpr char kInfoPathKey[] = "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s分时资讯路径
constexpr char kInfoPathFile[] = "infopath.ini";
constexpr char kItemLine[] = "%i\xA1\xA2%s";  // %i、%s
constexpr int kShowTipCommand = 30010;
constexpr UINT kCmdProviderDetail = 29875;
constexpr int kTitleStripHeight = 17;

int ShowBox(LPCSTR pszText, LPCSTR pszCaption, UINT nType) {
  CWnd* pMain = AfxGetMainWnd();
  return ::MessageBox(pMain ? pMain->GetSafeHwnd() : nullptr, pszText, pszCaption, nType);
}

BOOL KeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

// point.extra is the index of the point's group and counts only with POINT_HAS_INFO set. The range
// check covers a list shorter than the index; such a point has no group.
const InfoDateGroup* GroupOf(const CPtrArray* pGroups, const MinutePoint& point) {
  if (!pGroups || !(point.flags & POINT_HAS_INFO)) return nullptr;
  if (point.extra < 0 || point.extra >= pGroups->GetSize()) return nullptr;
  return static_cast<const InfoDateGroup*>(pGroups->GetAt(point.extra));
}

// The text without the sign and blank characters that the formatter sets before a value.
CString Unsigned(const char* psz, BOOL bKeepMinus) {
  CString text;
  for (const char* p = psz; *p; ++p)
    if (*p != '+' && *p != ' ' && (*p != '-' || bKeepMinus)) text += *p;
  return text;
}

}  // namespace

// ---- Overlays ----

void CCutStockTrend::AddOverlayToMap(const StockRecord* pRecord, CDrawTStockOverlay* pOverlay) {
  // The map finds an overlay by code and the vector keeps the order of adding. A code already
  // there changes neither, so the two stay in step.
  if (!pRecord || !pOverlay) return;
  const std::string key((LPCSTR)pRecord->GetCode());
  if (overlays.count(key)) return;
  overlays[key] = pOverlay;
  overlayOrder.push_back(pOverlay);
}

// Returns the overlay of the record, new or already there, or null when refused. It does not
// attach the page to the view again; OverlaySecurity and AddPendingOverlay do that so that a new
// overlay is taken in.
CDrawTStockOverlay* CCutStockTrend::AddOverlay(const StockRecord* pRecord, CViewObject* pView) {
  if (!pRecord || !priceFigure) return nullptr;
  if (!pView) pView = m_pView;
  if (!ownOverlayAllowed && IsSameStockRecord(m_pStock, pRecord)) return nullptr;
  const BOOL bPending = IsSameStockRecord(pendingOverlay, pRecord);
  if (!bPending) {
    // Three overlays are the limit. While one is pending, its place is kept: others are refused
    // once two are shown, and the pending one itself skips this test.
    const size_t nLimit = pendingOverlay ? 2 : 3;
    if (overlays.size() >= nLimit) {
      ShowBox(kTooManyOverlays, kOverlayCaption, MB_ICONWARNING);
      return nullptr;
    }
  }
  // Securities of other prices share the figure by percentage.
  SetTrendScaleMode(&scale, TRENDSCALE_PERCENT);
  priceFigure->RecalAxisScalePos();
  if (CDrawTStockOverlay* pOld = FindOverlayByCode(pRecord)) return pOld;
  const int creation[4] = {0, 0, narrowSplitters, 0};
  auto* pOverlay = new CDrawTStockOverlay(CRect(), creation, pRecord);
  pOverlay->SetName(pRecord->GetCode());
  pOverlay->ChangePainterOptions(0x40, 0);
  // The overlay gets the addresses of the page's scale and selection cell, so both are shared with
  // the page, which must outlive it.
  pOverlay->SetScaleState(&scale);
  pOverlay->SetSelectionCell(&selectedOverlay);
  AddFigureObject(pOverlay);
  pOverlay->SetOwner(pView);
  pOverlay->AddStyle(0x40000);
  // Taken before the overlay is listed, so the first is number 0 with colour entry 7 and the third
  // is number 2 with entry 9.
  const int nNumber = (int)overlays.size();
  CPublicData* pData = GetPublicData();
  pOverlay->SetColour(pData ? pData->GetEntryAt(nNumber + 7) : nullptr);  // none: the sell-force colour
  pOverlay->SetNumber(nNumber);
  // The overlay is drawn over the price figure, on its grid.
  CRect rcPrice;
  priceFigure->GetRect(&rcPrice);
  pOverlay->SetRect(&rcPrice, nullptr);
  AddOverlayToMap(pOverlay->GetStockRecord(), pOverlay);
  screenIndex = -1;
  if (HasStyle(TRENDSTYLE_TICKS)) ScrollTickScreen(0, pView);
  return pOverlay;
}

// Takes a shown overlay off the page and keeps its security for AddPendingOverlay. The record is
// copied into storage of the page before the overlay goes, since the pointer passed in may be the
// overlay's own record. A security that is not overlaid is ignored.
void CCutStockTrend::SetPendingOverlay(const StockRecord* pRecord) {
  if (!pRecord || !m_pView) return;
  CDrawTStockOverlay* pOverlay = FindOverlayByCode(pRecord);
  if (!pOverlay) return;
  const StockRecord* pListed = GetDataProvider(m_pView) ? FindStockByCode(&pRecord->m_Key, TRUE) : nullptr;
  if (!pendingOverlayRecord) pendingOverlayRecord = std::make_unique<StockRecord>();
  *pendingOverlayRecord = pListed ? *pListed : *pRecord;
  pendingOverlay = pendingOverlayRecord.get();
  RemoveOverlays((INT_PTR)pOverlay->GetStockRecord(), 0);
}

void CCutStockTrend::AddPendingOverlay() {
  if (!pendingOverlay) return;
  // The page's own security may come back as an overlay.
  ownOverlayAllowed = 1;
  CDrawTStockOverlay* pAdded = AddOverlay(pendingOverlay, m_pView);
  ownOverlayAllowed = 0;
  // Cleared only after AddOverlay, which compares against it to let this security past the limit.
  // It is cleared even when nothing was added.
  pendingOverlay = nullptr;
  if (pAdded && m_pView) {
    m_pView->RemoveAllObjects();
    AttachToView(m_pView, 1);
    m_pView->SetSelection(nullptr);
  }
}

BOOL CCutStockTrend::OverlaySecurity(const StockRecord* pRecord) {
  if (!pRecord || !m_pView || !AddOverlay(pRecord, m_pView)) return FALSE;
  m_pView->RemoveAllObjects();
  AttachToView(m_pView, 1);
  m_pView->SetSelection(nullptr);
  RequestData();
  return TRUE;
}

int CCutStockTrend::OnNotify(WPARAM wParam, LPARAM lParam) {
  // A formula chosen while the page shows goes where a dropped indicator would.
  if ((wParam == CHOSEN_FORMULA || wParam == CHOOSER_FORMULA) && lParam) {
    ChosenItemBlock block;
    std::memcpy(&block, reinterpret_cast<const void*>(lParam), sizeof block);
    if (!block.item || HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_NO_MENU | TRENDSTYLE_MULTI_DAY | TRENDSTYLE_TICKS))
      return 0;
    TrendInsertRecord r{INSERT_INDICATOR, nullptr, const_cast<void*>(block.item), 0};
    InsertItem(&r);
    return 1;
  }
  // A security chosen to be overlaid, taken where a dropped security would be.
  if (wParam != OVERLAY_REQUEST || !lParam) return CCutBase::OnNotify(wParam, lParam);
  const auto* pNotice = reinterpret_cast<const OverlayRequest*>(lParam);
  if (pNotice->kind != 13 || HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_NO_MENU | TRENDSTYLE_MULTI_DAY | TRENDSTYLE_TICKS))
    return 0;
  return OverlaySecurity(pNotice->stock) ? 1 : 0;
}

// Returns 0 on every path, so the caller cannot tell from it whether something was inserted.
int CCutStockTrend::InsertItem(const void* pInsert) {
  if (!pInsert || HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_NO_MENU | TRENDSTYLE_MULTI_DAY | TRENDSTYLE_TICKS)) return 0;
  TrendInsertRecord r;
  std::memcpy(&r, pInsert, sizeof r);
  CIntradayFigure* figures[5] = {priceFigure, volumeFigure, volumeRatioFigure, buySellForceFigure, openInterestFigure};
  auto recalc = [&] {
    for (CIntradayFigure* pFigure : figures) pFigure->CalcOverlaySeries(&dataSource, m_pView);
  };
  switch (r.code) {
    case INSERT_FORMULA: {
      auto* pFigure = static_cast<CIntradayFigure*>(r.figure);
      // The figure arrives as a bare pointer, so it is used only after it is found among the
      // page's own five.
      if (!pFigure || !r.item || std::find(std::begin(figures), std::end(figures), pFigure) == std::end(figures))
        return 0;
      pFigure->ToggleIndicator(r.item, m_pView);
      recalc();
      return 0;
    }
    case INSERT_INDICATOR: {
      const auto* pFormula = static_cast<const CExpression*>(r.item);
      if (!pFormula) return 0;
      // Style bit 8 sends a formula to the price figure. Without it the figure last clicked, which
      // OnLButtonDown notes in selectedFigure, is taken if it is volume ratio, force or open
      // interest, and the volume figure otherwise.
      CIntradayFigure* pTarget = volumeFigure;
      if (pFormula->TestStyle(8))
        pTarget = priceFigure;
      else if (selectedFigure == volumeRatioFigure || selectedFigure == buySellForceFigure ||
               selectedFigure == openInterestFigure)
        pTarget = static_cast<CIntradayFigure*>(selectedFigure);
      pTarget->ToggleIndicator(r.item, m_pView);
      recalc();
      screenIndex = -1;
      if (HasStyle(TRENDSTYLE_TICKS)) ScrollTickScreen(0, m_pView);
      return 0;
    }
    case INSERT_SECURITY: {
      if (!m_pView || !GetDataProvider(m_pView) || !r.item) return 0;
      StockKey key;
      // The key starts 4 bytes into the item, which must therefore be at least 4 bytes longer than
      // a key. memcpy avoids reading it at an unaligned address.
      std::memcpy(&key, static_cast<const BYTE*>(r.item) + 4, sizeof key);
      OverlaySecurity(FindStockByCode(&key, FALSE));
      return 0;
    }
    default:
      return 0;
  }
}

// ---- Info marks ----

int CCutStockTrend::FindMarkedMinute(int c) const {
  if (!minutePoints || !infoMarks) return -1;
  auto marked = [&](int i) {
    if (i < 0 || i >= filledCount) return false;
    const InfoDateGroup* pGroup = GroupOf(infoMarks, minutePoints[i]);
    return pGroup && pGroup->m_list.GetSize() > 0;
  };
  if (marked(c)) return c;
  // Three minutes either side: a point three minutes after the mark finds it as one three
  // minutes before it does.
  for (int i = std::max(c - 3, 0); i <= std::min(c + 3, filledCount - 1); ++i)
    if (marked(i)) return i;
  return -1;
}

// In a multi-day page the index is brought back into one day: with 241 points a day, minute 500 is
// minute 18 of its day. Only items of exactly that minute are listed, and an empty text means that
// there is nothing to show.
CString CCutStockTrend::InfoMarkText(int nMinute) const {
  CString text;
  if (nMinute < 0 || nMinute >= minuteCount) return text;
  // The group is found at the marked point; its items name their own minute of the day.
  const int nDayMinute = HasStyle(TRENDSTYLE_MULTI_DAY) && pointsPerDay > 0 ? nMinute % pointsPerDay : nMinute;
  const InfoDateGroup* pGroup = GroupOf(infoMarks, minutePoints[nMinute]);
  if (!pGroup) return text;
  int nNumber = 0;
  const INT_PTR nItems = pGroup->m_list.GetSize();
  for (INT_PTR j = 0; j < nItems; ++j) {
    const auto* pItem = static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(j));
    // Integer division drops the last two digits of the id, so 93105 is looked up as 931.
    if (!pItem || GetMinuteIndexOfTime(MarketType(), (int)(pItem->m_dwId / 100)) != nDayMinute) continue;
    CString line;
    line.Format(kItemLine, ++nNumber, (LPCSTR)pItem->GetTitle());
    line.Trim();
    text += line;
    // The break depends on the place in the list and not on whether a later item is listed, so
    // items of another minute can leave one at the end; TrimRight takes it off.
    if (j + 1 < nItems) text += "\r\n";
  }
  text.TrimRight("\r\n");
  return text;
}

int CCutStockTrend::MarkedMinuteAt(int x, int y) {
  if (!m_pView || !priceFigure || !minutePoints || !infoMarks) return -1;
  CFigurePainter* pPainter = PainterOf(priceFigure);
  if (!pPainter) return -1;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return -1;
  // HitTest gives positions from 1, while the points are counted from 0.
  return FindMarkedMinute(priceFigure->HitTest(x, y, m_pView, 0, 0) - 1);
}

// Remembers the mark under the pointer, so the tip is opened once on entering a mark and not on
// each move within it. Leaving sets -1, and coming back opens it again.
void CCutStockTrend::HoverInfoMark(int x, int y) {
  const int m = MarkedMinuteAt(x, y);
  if (m == m_nHoveredMark) return;
  m_nHoveredMark = m;
  if (m >= 0) ShowInfoMarkTip(0, x, y);
}

int CCutStockTrend::ShowInfoMarkTip(UINT, int x, int y) {
  const int m = MarkedMinuteAt(x, y);
  if (m < 0) return 0;
  const CString text = InfoMarkText(m);
  if (text.IsEmpty()) return 0;
  TipDialogText tip;
  tip.strKey = kInfoTipTitle;
  tip.strMessage = text;
  return (int)m_pView->ExecutePanelCommand(kShowTipCommand, &tip);
}

namespace {
// Opens the first item of a marked minute's group; FALSE when there is none.
BOOL OpenFirstItem(const CPtrArray* pGroups, const MinutePoint* pPoints, int m) {
  // m must be below the number of points; the callers pass either -1 or an index below
  // filledCount.
  if (m < 0 || !pPoints) return FALSE;
  const InfoDateGroup* pGroup = GroupOf(pGroups, pPoints[m]);
  if (!pGroup || pGroup->m_list.GetSize() == 0) return FALSE;
  ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(0)), kInfoPathKey, kInfoPathFile);
  return TRUE;
}
}  // namespace

// Works in turn through the splitters, the cursor hit, the figure selection, the overlay legends
// and the info marks. Later steps are left out once something they need is missing, but the result
// of the cursor hit is still returned.
int CCutStockTrend::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  // The splitters take their drags first.
  if (CCutBase::OnLButtonDown(nFlags, x, y, lExtra)) return 1;
  // A click on a point fixes the cursor there, the next one removes it.
  const BOOL bHit = m_pView && !HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE) && HitTest(x, y, m_pView, 1, 0) > 0;
  if (!activeFigure) return bHit;
  selectedFigure = activeFigure;
  for (CDrawTStockOverlay* pOverlay : overlayOrder)
    if (pOverlay->HitTestLegend(0, CPoint(x, y))) break;
  if (!priceFigure || !minutePoints) return bHit;
  CFigurePainter* pPainter = PainterOf(priceFigure);
  if (!pPainter) return bHit;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return bHit;
  const int c = priceFigure->PositionOfX(x, y, 0);
  // OpenFirstItem stands first in the test, so an item is opened even when the click also hit a
  // point.
  return OpenFirstItem(infoMarks, minutePoints, FindMarkedMinute(c)) || bHit ? 1 : 0;
}

// lArg carries the view, or 0 for the page's own. The active figure sees the key first, and a
// nonzero result from it ends the handling.
int CCutStockTrend::OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  if (!pView) pView = m_pView;
  if (auto* pActive = dynamic_cast<CKPDrawObj*>(activeFigure))
    if (int n = pActive->OnKey(nChar, nRepCnt, nFlags, lArg)) return n;
  if (!priceFigure) return 0;
  const BOOL bCursor = GetCursorMode() > 0;
  const BOOL bCtrl = KeyHeld(VK_CONTROL);
  const int F = priceFigure->GetFirstShown();
  const int W = priceFigure->GetShownCount();
  // L is one past the last shown point, hence the L - 1 below.
  const int L = pView ? pView->GetVisibleLimit(priceFigure->GetTotalPoints(), F, W) : std::min(F + W, filledCount);
  int nIndex = -1;
  int nResult = 1;
  switch (nChar) {
    case VK_RETURN:
      if (KeyHeld(VK_SHIFT)) {
        CDataProvider* pProvider = pView ? GetDataProvider(pView) : nullptr;
        CWnd* pWnd = pProvider ? pProvider->GetProviderWindow() : nullptr;
        if (pWnd && pWnd->GetSafeHwnd()) pWnd->SendMessage(WM_COMMAND, kCmdProviderDetail, 0);
        return 1;
      }
      if (bCtrl) {
        // Only the cursor's own minute counts here; the three minutes to each side that a click
        // allows are not searched.
        if (infoMarks && cursorIndex >= 0 && cursorIndex < filledCount) OpenFirstItem(infoMarks, minutePoints, cursorIndex);
        return 2;
      }
      return 1;
    case VK_ESCAPE:
      if (!bCursor) return 0;
      for (int i = 0; i < 2; ++i)
        if (CCursorLabelBase* pLabel = GetMarker(i)) pLabel->Show(0, pView);
      return 1;
    case VK_END:
      if (!bCursor) return 0;
      // With F 100, L 150 and 241 filled points, End goes to 149 and Ctrl+End to 240. With no
      // points the index is -1 and the block below skips it.
      nIndex = bCtrl ? filledCount - 1 : std::min(L - 1, filledCount - 1);
      break;
    case VK_HOME:
      if (!bCursor) return 0;
      nIndex = bCtrl ? 0 : F;
      break;
    case VK_LEFT:
      if (bCursor) {
        // Ctrl steps by a quarter of the shown points, so 30 of 120. From minute 10 that passes
        // the start: if point 0 is already shown, the key is refused and the cursor stays at 10,
        // otherwise it goes to minute 0.
        nIndex = cursorIndex - (bCtrl ? W / 4 : 1);
        if (nIndex < 0) {
          if (F == 0) return 0;
          nIndex = 0;
        }
      } else {
        if (filledCount <= 0) return 0;
        cursorIndex = -1;
        nIndex = std::min(L - 1, filledCount - 1);
      }
      break;
    case VK_RIGHT:
      if (bCursor)
        nIndex = std::min(cursorIndex + (bCtrl ? W / 4 : 1), filledCount - 1);
      else if (filledCount > 0)
        nIndex = F;
      else
        return 0;
      break;
    case VK_DELETE:
      RemoveOverlays(-1, 1);
      if (pView) pView->RedrawObject(this);
      return 1;
    default:
      return CCutBase::OnKey(nChar, nRepCnt, nFlags, lArg);
  }
  if (nIndex >= 0 && nIndex < filledCount) {
    const int y = minutePoints ? priceFigure->YOfValue(minutePoints[nIndex].price) : 0;
    SetCursorIndex(nIndex, y, pView);
    for (int i = 0; i < 2; ++i)
      if (CCursorLabelBase* pLabel = GetMarker(i); pLabel && pLabel->IsVisible()) pLabel->Show(0, pView);
  }
  // F was read before the move, so a different first point now means that the figure has scrolled
  // and the page must be redrawn.
  if (priceFigure->GetFirstShown() != F) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
  return nResult;
}

// ---- Text export ----

int CCutStockTrend::ExportToFile(CString strPath, int nFormat, LPARAM lArg) {
  if (nFormat == 2) return CCutBase::ExportToFile(strPath, nFormat, lArg);
  if (!m_pStock || !m_pView || !GetDataProvider(m_pView)) {
    ShowBox(kSaveFailed, nullptr, MB_OK);
    return 0;
  }
  const INT32 lReference = m_pStock->m_lPrevClose;
  const int nUnit = std::max(GetPriceUnit(m_pStock), 1);
  const short nDecimals = (short)CheckStockCode(&m_pStock->m_Key);
  // Volumes are written in hands: 12345 at 100 shares a hand becomes 123, and the rest is dropped.
  // Indices keep the number as it is.
  const int nPerHand = IsStockIndexType(MarketType()) ? 1 : std::max(sharesPerHand, 1);
  CString text;
  const CString strCode = m_pStock->GetCode();
  if (nFormat == 1)
    text.Format("\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6:\t%s\t\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB:\t%s\r\n\r\n",
                (LPCSTR)m_pStock->GetName(), (LPCSTR)strCode);  // 股票名称: 股票代码:
  else
    text.Format("\xB9\xC9\xC6\xB1\xC3\xFB\xB3\xC6:%s\t\xB9\xC9\xC6\xB1\xB4\xFA\xC2\xEB:%s\r\n\r\n",
                (LPCSTR)m_pStock->GetName(), (LPCSTR)strCode);
  // 时间 最新价 涨跌幅 均价 量
  text += "\xCA\xB1\xBC\xE4\t\xD7\xEE\xD0\xC2\xBC\xDB\t\xD5\xC7\xB5\xF8\xB7\xF9\t\xBE\xF9\xBC\xDB\t\xC1\xBF\t\r\n";
  char buffer[64];
  for (int i = 0; i < filledCount && minutePoints; ++i) {
    CString strTime;
    FormatTimeLabel(i, &strTime, 0);
    text += strTime + "\t";
    const INT32 lPrice = minutePoints[i].price;
    FormatSignedScaled(lPrice, nUnit, lReference, nDecimals, buffer, sizeof buffer, 0);
    text += Unsigned(buffer, FALSE) + "\t";
    // A minute without a price has its change written as 0, since 0 less a previous close of 1000
    // would show a fall of 1000.
    if (lPrice > 0)
      FormatSignedScaled(lPrice - lReference, nUnit, 0, nDecimals, buffer, sizeof buffer, 0);
    else
      FormatSignedScaled(0, 1, 0, 0, buffer, sizeof buffer, 0);
    text += Unsigned(buffer, TRUE) + "\t";  // a fall keeps its minus
    FormatSignedScaled(averagePrices ? averagePrices[i] : 0, nUnit, lReference, nDecimals, buffer, sizeof buffer, 0);
    text += Unsigned(buffer, FALSE) + "\t";
    FormatSignedScaled(minuteVolumes ? minuteVolumes[i] / nPerHand : 0, 1, 0, 0, buffer, sizeof buffer, 0);
    text += Unsigned(buffer, FALSE) + "\t\r\n";
  }
  CFile file;
  // modeCreate empties an existing file, so it is opened only when the text is complete.
  if (!file.Open(strPath, CFile::modeCreate | CFile::modeWrite)) {
    ShowBox(kSaveFailed, nullptr, MB_OK);
    return 0;
  }
  file.Write((LPCSTR)text, (UINT)text.GetLength());
  file.Close();
  return 1;
}
