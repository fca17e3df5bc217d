// The intraday page's switches: another security, a past day, the multi-day trend and the
// tick chart; its commands and page keys, its saved state and the deferred request after a
// change of security by key.
#include <algorithm>
#include <cstring>
#include <ctime>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/HistoryWindow.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/TrendHelpers.h"
#include "core/base/DateHelpers.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/evaluation/Expression.h"
#include "platform/platform.h"

namespace {

constexpr UINT kCmdStatistics = 28716;
constexpr UINT kCmdRemoveOverlay = 28722;
constexpr UINT kCmdToday = 29858;
constexpr UINT kCmdTenPercent = 29881;
// The id carries the number of days: OnCommand subtracts 29936, so 29937 sets dayCount to 1 and
// 29947 sets it to 11.
constexpr UINT kCmdFirstDays = 29937;  // "最近2日"
constexpr UINT kCmdLastDays = 29947;
constexpr UINT kDeferredMs = 150;

// The document version from which the figures' formulas are saved with the page.
constexpr UINT kVersionWithFormulas = 3;

// Gives a figure its buffers but no points. The day's high and low both start at the reference
// price. u.series keeps the caller's pointer, so that array must last at least until UpdateSeries
// returns.
FigureSeriesUpdate EmptyUpdate(INT32 lReference, int nSeries, const void* const* pSeries) {
  FigureSeriesUpdate u;
  u.pointCount = 0;
  u.firstChanged = 0;
  u.referencePrice = lReference;
  u.dayHigh = u.dayLow = lReference;
  u.seriesCount = nSeries;
  u.series = pSeries;
  return u;
}

BOOL IsFutures(WORD wType) { return (wType & 0xF000) == 0x4000; }
// Forex and the overseas group keep the volume figure alone.
BOOL HasNoModeCycle(WORD wType) { return trend::IsForex(wType) || (wType & 0xF000) == 0x5000; }

// Walks volume, force, ratio and back to volume, with open interest put in after volume for
// futures. A mode outside this round, such as the ETF mode, goes to volume.
int NextMode(int nMode, BOOL bFutures) {
  switch (nMode) {
    case TRENDMODE_VOLUME: return bFutures ? TRENDMODE_OPEN_INTEREST : TRENDMODE_FORCE;
    case TRENDMODE_OPEN_INTEREST: return TRENDMODE_FORCE;
    case TRENDMODE_FORCE: return TRENDMODE_RATIO;
    default: return TRENDMODE_VOLUME;
  }
}

int PreviousMode(int nMode, BOOL bFutures) {
  switch (nMode) {
    case TRENDMODE_VOLUME: return TRENDMODE_RATIO;
    case TRENDMODE_FORCE: return bFutures ? TRENDMODE_OPEN_INTEREST : TRENDMODE_VOLUME;
    case TRENDMODE_RATIO: return TRENDMODE_FORCE;
    default: return TRENDMODE_VOLUME;
  }
}

// Replaces a series by a copy without its first n elements: with nOld 482 and n 241, the last 241
// move to the front. When n reaches nOld, one zeroed element is left, so the pointer stays usable.
// A null series stays null, which keeps an absent series absent.
template <class T>
void DropFront(T*& p, int nOld, int n) {
  if (!p) return;
  T* pNew = new T[(size_t)std::max(nOld - n, 1)]();
  if (nOld > n) std::copy(p + n, p + nOld, pNew);
  delete[] p;
  p = pNew;
}

}  // namespace

// Compares the contents and not the pointers. The previous close and average volume count too, so
// a record for the same code with a new previous close is taken as changed and ChangeStock goes on
// to its full reset. A null on either side is never a match.
bool IsSameStockRecord(const StockRecord* pA, const StockRecord* pB) {
  if (!pA || !pB) return false;
  return std::memcmp(&pA->m_Key, &pB->m_Key, sizeof pA->m_Key) == 0 &&
         std::memcmp(pA->m_szName, pB->m_szName, sizeof pA->m_szName) == 0 &&
         std::memcmp(pA->m_szPinyin, pB->m_szPinyin, sizeof pA->m_szPinyin) == 0 &&
         pA->m_lPrevClose == pB->m_lPrevClose && pA->m_dwAvgVolume == pB->m_dwAvgVolume;
}

void InitCreateWndParam(CreateWndParam* pBlock) {
  if (pBlock) std::memset(pBlock, 0, sizeof *pBlock);
}

UINT GetOpenDetailReportMessage() {
  static const UINT s_nMessage = ::RegisterWindowMessage("QEV_OPEN_DETAIL_REPORT");
  return s_nMessage;
}

// Runs once for each arming, since a Windows timer repeats until it is killed. The timer id is the
// page's address, so the timer has to be killed before the page is destroyed.
void CALLBACK DeferredCallTimerProc(HWND hWnd, UINT, UINT_PTR nId, DWORD) {
  ::KillTimer(hWnd, nId);
  if (!nId) return;
  auto* pPage = reinterpret_cast<CCutStockTrend*>(nId);
  pPage->delayTimer = 0;
  pPage->delayTimerWnd = nullptr;
  pPage->RequestData();
}

// Each call restarts the 150 ms wait, so paging quickly through five securities sends one request,
// for the last one. Without a window nothing is armed.
void CCutStockTrend::ArmDeferredRequest() {
  HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
  if (!hWnd) return;
  const UINT_PTR nId = reinterpret_cast<UINT_PTR>(this);
  // A timer can only be killed through the window it was set on, so a page that has moved to
  // another window first stops the timer on the old one.
  if (delayTimerWnd && delayTimerWnd != hWnd) ::KillTimer(delayTimerWnd, nId);
  ::KillTimer(hWnd, nId);
  delayTimer = (UINT)(::SetTimer(hWnd, nId, kDeferredMs, DeferredCallTimerProc) != 0);
  delayTimerWnd = delayTimer ? hWnd : nullptr;
}

// ---- The shown day ----

CString CCutStockTrend::FormatDayTitle() const {
  INT32 lDate = dayRecord.header.date;
  if (lDate < 0 && m_pStock)
    if (const MarketInfo* pMarket = trend::MarketOf(MarketType())) lDate = (INT32)pMarket->m_dwDate;
  const time_t t = PackedDateToTime(lDate, 0);
  struct tm tmLocal {};
  localtime_r(&t, &tmLocal);
  CString text;
  text.Format("%04d/%02d/%02d %s", tmLocal.tm_year + 1900, tmLocal.tm_mon + 1, tmLocal.tm_mday,
              (LPCSTR)FormatWeekdayName(tmLocal.tm_wday + 1));
  return text;
}

void CCutStockTrend::OpenHistoryTrend(const DayHeader* pDay) {
  if (!pDay) {
    // The buffers are freed while the record still points to them; clearing it first would lose
    // the pointers.
    dayRecord.FreeBuffers();
    std::memset(&dayRecord, 0, sizeof dayRecord);
    if (m_pStock && m_pView && GetDataProvider(m_pView))
      if (const MarketInfo* pMarket = trend::MarketOf(MarketType())) dayRecord.header.date = (INT32)pMarket->m_dwDate;
    return;
  }
  std::memcpy(&dayRecord.header, pDay, sizeof(DayHeader));
  titleText = FormatDayTitle();
  ResetForStock(m_pStock);
}

// Empties the page for a security and returns 1 when done. It returns 0 without a view, data
// provider or price figure, and also when the market is unknown, in which case the scales are
// already set but the series are untouched. Only priceFigure is tested, so the other figures have
// to exist whenever it does.
int CCutStockTrend::ResetForStock(const StockRecord* pRecord) {
  if (!pRecord || !m_pView || !GetDataProvider(m_pView) || !priceFigure) return 0;
  const WORD wType = pRecord->m_Key.m_wMarketType;
  // 2. The security's scales.
  priceDecimals = GetPriceDecimals(&pRecord->m_Key);
  amountDivisor = (float)GetPriceUnit(&pRecord->m_Key);
  referencePrice = pRecord->m_lPrevClose;
  sharesPerHand = GetSharesPerHand(&pRecord->m_Key, 0);
  m_pView->SetCurrentRecord(pRecord);
  priceFigure->SetValueFormat((int)amountDivisor, priceDecimals);
  etfFigure->SetValueFormat((int)amountDivisor, priceDecimals);
  volumeFigure->SetForex(trend::IsForex(wType));
  // 3. The series for the market's day.
  const MarketInfo* pMarket = trend::MarketOf(wType);
  if (!pMarket) return 0;
  const int nMinutes = GetTradeMinuteCount(wType);
  ResizeSeries(nMinutes > 1 ? nMinutes : 241);
  pointTimes.clear();
  timesKnown = 0;
  // 4.
  SetCursorMode(0);
  cursorIndex = -1;
  // 5. A past day is named by its date.
  if (HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE)) {
    dayRecord.header.date = (INT32)pMarket->m_dwDate;
    titleText = FormatDayTitle();
  }
  // 6.
  std::memset(dayRecord.header.quote, 0, sizeof dayRecord.header.quote);
  std::memset(dayRecord.dayValues, 0, sizeof dayRecord.dayValues);
  // 7.
  if (!HasStyle(TRENDSTYLE_HISTORY) && !m_pView->IsPageKind(2)) m_pView->SetCursorShown(0);
  // 8.
  PlaceTip(0, 0, 0, 0, 0);
  lastTotalVolume = totalAmount = 0;
  filledCount = 0;
  if (minutePoints) std::memset(minutePoints, 0, sizeof(MinutePoint) * (size_t)minuteCount);
  // 9. The line fields start again from price and volume.
  AddTrendFields(&lineBuffers, 0, 26, -1);
  AddTrendFields(&etfLineBuffers, 27, -1);
  etfLineBuffers.SetFixedFields(0, 26, -1, -1);
  lineBuffers.ClearAll();
  etfLineBuffers.ClearAll();
  // 10. The figures forget the old day.
  const BOOL bNoAverage = IsOverseasOrForexOf(wType);
  const int nPriceSeries = !averagePrices || trend::IsForex(wType) ? 1 : 2;
  // Forex, or a missing average buffer, passes one series. The overseas group can still pass two,
  // but with a null second pointer, so a figure has to accept a null entry within the count.
  const void* prices[2] = {minutePoints, bNoAverage ? nullptr : averagePrices};
  priceFigure->UpdateSeries(EmptyUpdate(referencePrice, nPriceSeries, prices), m_pView);
  if (displayMode == TRENDMODE_ETF) etfFigure->UpdateSeries(EmptyUpdate(referencePrice, nPriceSeries, prices), m_pView);
  const void* volumes[2] = {minuteVolumes, minutePoints};
  volumeFigure->UpdateSeries(EmptyUpdate(referencePrice, 2, volumes), m_pView);
  const void* interests[1] = {openInterests};
  openInterestFigure->UpdateSeries(EmptyUpdate(referencePrice, 1, interests), m_pView);
  const void* ratios[1] = {volumeRatios};
  volumeRatioFigure->UpdateSeries(EmptyUpdate(referencePrice, 1, ratios), m_pView);
  const void* forces[2] = {buyForces, sellForces};
  buySellForceFigure->UpdateSeries(EmptyUpdate(referencePrice, 2, forces), m_pView);
  // 11.
  SyncMinuteBars(0, 0);
  for (CIntradayFigure* pFigure : {(CIntradayFigure*)priceFigure, (CIntradayFigure*)volumeFigure,
                                   (CIntradayFigure*)volumeRatioFigure, (CIntradayFigure*)buySellForceFigure,
                                   (CIntradayFigure*)openInterestFigure})
    pFigure->CalcOverlaySeries(&dataSource, m_pView);
  // 12.
  m_rcDrawn = m_rcCurrent;
  m_pView->RedrawObject(this);
  priceFigure->SetTipText(pRecord->GetName());
  priceFigure->SetReferencePrice(referencePrice);
  etfFigure->SetReferencePrice(0);
  // 13.
  tradeForceWanted = openInterestWanted = 0;
  infoListReceived = infoListChanged = 0;
  // A point's extra is an index into this list, so the old list goes together with the old points.
  SetInfoMarks(nullptr);
  screenIndex = -1;
  if (HasStyle(TRENDSTYLE_TICKS)) ScrollTickScreen(0, m_pView);
  return 1;
}

// Returns -1 for no record, 0 when the record is unchanged or there is no view or provider, and
// otherwise the result of ResetForStock. The page is left empty, so OnKeyDown follows it with
// RequestData or ArmDeferredRequest.
int CCutStockTrend::ChangeStock(const StockRecord* pRecord) {
  if (!pRecord) return -1;
  if (IsSameStockRecord(m_pStock, pRecord)) {
    if (m_pView) m_pView->SetCurrentRecord(m_pStock);
    return 0;
  }
  if (!m_pView || !GetDataProvider(m_pView)) return 0;
  const int nPoints = GetTradeMinuteCount(pRecord->m_Key.m_wMarketType);
  pointsPerDay = nPoints > 0 ? nPoints : 241;
  // A multi-day page that changes its security starts again from today; a page made as a
  // multi-day page keeps its kind for its first security.
  if (HasStyle(TRENDSTYLE_MULTI_DAY) && m_pStock) OnCommand(kCmdToday, 0);
  SetStockRecord(pRecord);
  // The new main security must not also lie over itself as an overlay.
  if (CDrawTStockOverlay* pOverlay = FindOverlayByCode(pRecord)) RemoveOverlays((INT_PTR)pOverlay->GetStockRecord(), 0);
  const int nKind = GetIndexKindOfStock(&pRecord->m_Key);
  isIndexTrend = nKind == 18 || nKind == 27 ? 1 : 0;
  dayRecord.FreeBuffers();
  m_pView->SetCurrentRecord(m_pStock);
  priceFigure->SetStockRecord(m_pStock);
  etfFigure->SetStockRecord(m_pStock);
  return ResetForStock(m_pStock);
}

// ---- Commands ----

void CCutStockTrend::DropFrontPoints(int n) {
  if (n <= 0 || !minutePoints) return;
  n = std::min(n, minuteCount);
  const int nOld = minuteCount;
  // The figures and the formula source let go of the buffers first.
  for (int i = 0; i < 6; ++i)
    if (CIntradayFigure* pFigure = GetFigure(i)) pFigure->UpdateSeries(FigureSeriesUpdate{}, nullptr);
  dataSource.PrepareSeries(nullptr, 0, 0, 0, 0, 0, 0);
  minuteCount = std::max(nOld - n, 0);
  filledCount = std::max(filledCount - n, 0);
  // The block is zeroed, so only the filled points need copying, and it holds at least one point
  // so that minutePoints is not null when nothing is left.
  HGLOBAL hNew = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MinutePoint) * (size_t)std::max(minuteCount, 1));
  auto* pPoints = hNew ? static_cast<MinutePoint*>(::GlobalLock(hNew)) : nullptr;
  if (!pPoints) AfxThrowMemoryException();
  std::copy(minutePoints + n, minutePoints + n + filledCount, pPoints);
  ::GlobalUnlock(hMinutePoints);
  ::GlobalFree(hMinutePoints);
  hMinutePoints = hNew;
  minutePoints = pPoints;
  for (INT32** pp : {&minuteVolumes, &averagePrices, &volumeRatios, &buyForces, &sellForces, &openInterests})
    DropFront(*pp, nOld, n);
  DropFront(minuteBars, nOld, n);
  lineBuffers.ResizeAll(minuteCount);
  etfLineBuffers.ResizeAll(minuteCount);
  if (pointTimes.size() > (size_t)n)
    pointTimes.erase(pointTimes.begin(), pointTimes.begin() + n);
  else
    pointTimes.clear();
  timesKnown = 0;
  TellFiguresSize();
  UpdateFiguresAfterPush(0);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

// The page handles the command first and then offers it to the visible active figure. The result
// is 1 only when that figure took it, so 0 does not mean that the page ignored the command. The
// ten-percent query is the exception and returns at once.
int CCutStockTrend::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nId = (UINT)wParam;
  int nResult = 0;
  switch (nId) {
    case kCmdStatistics:
      if (m_pView) m_pView->ExecutePanelCommand(kCmdStatistics, this);
      break;
    case kCmdRemoveOverlay:
      RemoveOverlays(1, 1);
      break;
    case kCmdToday:
      dayCount = 0;
      for (auto it = days.rbegin(); it != days.rend(); ++it) {
        (*it)->FreeBuffers();
        delete *it;
      }
      days.clear();
      RemoveStyle(TRENDSTYLE_MULTI_DAY);
      ResetForStock(m_pStock);
      break;
    case kCmdTenPercent:
      // An lParam equal to the command's own id only asks whether the ten-percent scale is on. Any
      // other value is the scale mode to set.
      if (lParam == (LPARAM)kCmdTenPercent) return scale.mode == TRENDSCALE_TEN_PERCENT ? 1 : 0;
      SetTrendScaleMode(&scale, (int)lParam);
      if (priceFigure) priceFigure->RecalAxisScalePos();
      if (m_pView) m_pView->RedrawObject(this);
      break;
    default:
      if (nId >= kCmdFirstDays && nId <= kCmdLastDays) {
        dayCount = (int)nId - 29936;
        const BOOL bWasTicks = HasStyle(TRENDSTYLE_TICKS);
        includeToday = bWasTicks ? 1 : 0;
        AddStyle(TRENDSTYLE_MULTI_DAY);
        if (bWasTicks) {
          RemoveStyle(TRENDSTYLE_TICKS);
          for (DayRecord* pDay : days) {
            pDay->FreeBuffers();
            delete pDay;
          }
          days.clear();
          ResetForStock(m_pStock);
        }
        // Overlays do not go with several days; InsertItem refuses them too while this style is
        // set.
        RemoveOverlays(-1, 1);
        // The front of days matches the front of the points. With 4 days loaded and dayCount 2,
        // two records go, and at 241 points a day 482 points go with them. A negative number means
        // that more days are needed, and nothing is cut.
        const int nExtra = (int)days.size() - dayCount;
        if (nExtra > 0) {
          for (int i = 0; i < nExtra; ++i) {
            days.front()->FreeBuffers();
            delete days.front();
            days.erase(days.begin());
          }
          DropFrontPoints(nExtra * pointsPerDay);
        }
      }
      break;
  }
  if (activeFigure && activeFigure->IsVisible() && activeFigure->OnCommand(wParam, lParam)) nResult = 1;
  return nResult;
}

// ---- Page keys ----

int CCutStockTrend::OnKeyDown(UINT nChar, UINT, UINT) {
  if (!m_pView || !GetDataProvider(m_pView) || !m_pStock) return 0;
  const WORD wType = MarketType();
  switch (nChar) {
    case VK_TAB:
      if (HasStyle(TRENDSTYLE_HISTORY_DATE)) return 1;
      if (HasStyle(TRENDSTYLE_MULTI_DAY)) OnCommand(kCmdToday, 0);
      if (HasStyle(TRENDSTYLE_TICKS))
        RemoveStyle(TRENDSTYLE_TICKS);
      else
        AddStyle(TRENDSTYLE_TICKS);
      SetTrendMode(TRENDMODE_VOLUME, 0);
      ResetForStock(m_pStock);
      RemoveOverlays(-1, 1);
      RequestData();
      return 1;
    case VK_PRIOR:
    case VK_NEXT: {
      const BOOL bNext = nChar == VK_NEXT;
      if (HasStyle(TRENDSTYLE_HISTORY_DATE)) {
        if (HWND hHistory = GetHistoryMainWnd()) {
          ::SendMessage(hHistory, WM_KEYDOWN, bNext ? VK_RIGHT : VK_LEFT, 0);
          ::SendMessage(hHistory, WM_KEYDOWN, VK_RETURN, 0);
        }
        return 1;
      }
      StockRecord* pNext = m_pView->NextStock(m_pStock, bNext);
      if (!pNext) return 1;
      if (HasStyle(TRENDSTYLE_MULTI_DAY)) {
        // The change of security goes back to today; the page keeps its number of days.
        const int nDays = dayCount;
        ChangeStock(pNext);
        AddStyle(TRENDSTYLE_MULTI_DAY);
        OnCommand(29936 + nDays, 0);
        // Set after the command, which puts it to 0 when the page was no tick chart.
        includeToday = 1;
        RequestData();
        return 1;
      }
      ChangeStock(pNext);
      CRect rcClient;
      if (GetMarker(1) && m_pView->GetClientArea(&rcClient) && !rcClient.IsRectEmpty()) SetRect(&rcClient, m_pView);
      // Held page keys pass many securities, so the request waits for the timer; a locked view
      // arms none.
      if (!m_pView->IsLocked()) ArmDeferredRequest();
      return 1;
    }
    case VK_END:
    case VK_MULTIPLY:
    case VK_DECIMAL:
    case VK_HOME:
    case VK_DIVIDE:
    case VK_OEM_2: {
      if (HasStyle(TRENDSTYLE_TICKS) || HasNoModeCycle(wType)) return 1;
      const BOOL bForward = nChar == VK_END || nChar == VK_MULTIPLY || nChar == VK_DECIMAL;
      const int nMode = bForward ? NextMode(displayMode, IsFutures(wType)) : PreviousMode(displayMode, IsFutures(wType));
      SetTrendMode(nMode, 0);
      tradeForceWanted = nMode == TRENDMODE_FORCE ? 1 : 0;
      openInterestWanted = nMode == TRENDMODE_OPEN_INTEREST ? 1 : 0;
      if (tradeForceWanted || openInterestWanted) RequestData();
      return 1;
    }
    case VK_UP: {
      // One day fewer: dayCount 3 gives 29938 and so 2. From 1 or 0 the id falls below the first,
      // and the page goes back to today. Fewer days are cut from the loaded points, so only the
      // way back to today asks for data.
      const int b = dayCount + 29935;
      if (b >= (int)kCmdFirstDays && b <= (int)kCmdLastDays) {
        AddStyle(TRENDSTYLE_MULTI_DAY);
        OnCommand((WPARAM)b, 0);
      } else {
        RemoveStyle(TRENDSTYLE_MULTI_DAY);
        dayCount = 0;
        m_pView->SetSelection(nullptr);
        OnCommand(kCmdToday, 0);
        RequestData();
      }
      return 0;
    }
    case VK_DOWN:
      if (!HasStyle(TRENDSTYLE_MULTI_DAY) && (GetStyle() & 0x753D)) dayCount = 0;
      // The key stops at 9: from 8 the id is 29945 and dayCount becomes 9. The commands themselves
      // go on to 11.
      if (dayCount < 9) {
        AddStyle(TRENDSTYLE_MULTI_DAY);
        OnCommand(kCmdFirstDays + (UINT)dayCount, 0);
        RequestData();
      }
      return 0;
    case VK_F1:
    case VK_F2: {
      CreateWndParam block;
      InitCreateWndParam(&block);
      block.kind = nChar == VK_F1 ? 97 : 98;
      block.params = m_pView->GetPageParams();
      block.stock = m_pStock;
      m_pView->ExecutePanelCommand((int)GetOpenDetailReportMessage(), &block);
      return 1;
    }
    default:
      return 0;
  }
}

// ---- Saved state ----

void CCutStockTrend::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  CIntradayFigure* figures[5] = {priceFigure, volumeFigure, volumeRatioFigure, buySellForceFigure, openInterestFigure};
  if (ar.IsStoring()) {
    ar << (UINT)lineBuffers.GetCount();
    lineBuffers.ForEach([&](SHORT nField, const TrendFieldBuffer&) { ar << (WORD)nField; });
    ar << (UINT)5;
    for (CIntradayFigure* pFigure : figures) {
      const auto* pFormula = pFigure ? static_cast<const CExpression*>(pFigure->GetIndicatorFormula()) : nullptr;
      if (!pFormula) {
        ar << (UINT)0;
        continue;
      }
      ar << (UINT)1;
      ar << pFormula->GetName();
      ar << (UINT)pFormula->type;
    }
    return;
  }
  UINT nFields = 0;
  ar >> nFields;
  for (UINT i = 0; i < nFields; ++i) {
    WORD wField = 0;
    ar >> wField;
    AddTrendFields(&lineBuffers, (int)(SHORT)wField, -1);
  }
  const UINT nVersion = ar.GetObjectSchema();
  // A schema of -1 means that no version is known; the formulas are read then too, and only a
  // known version below 3 ends here.
  if (nVersion != (UINT)-1 && nVersion < kVersionWithFormulas) return;
  UINT nEntries = 0;
  ar >> nEntries;
  CPublicData* pData = GetPublicData();
  for (UINT i = 0; i < nEntries; ++i) {
    UINT nHas = 0;
    ar >> nHas;
    if (!nHas) continue;
    CString strName;
    UINT nType = 0;
    // Read before any check, so that a skipped entry still leaves the archive at the start of the
    // next one.
    ar >> strName;
    ar >> nType;
    void* pFormula = pData ? pData->FindNamedItem(strName, (int)nType) : nullptr;
    if (!pFormula || i >= 5 || !figures[i]) continue;  // a formula no longer there is skipped
    TrendInsertRecord insert{INSERT_FORMULA, figures[i], pFormula, 0};
    InsertItem(&insert);
  }
}
