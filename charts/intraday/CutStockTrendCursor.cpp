// The intraday page's cross-hair cursor, its data tip, the screens of the tick chart and the
// statistics of a range of points.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

#include "charts/intraday/CutStockTrend.h"
#include "datastore/local/LocalRequestServer.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "datastore/files/KLineTime.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

namespace {

constexpr const char* kCursorLine = "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF";  // 移动光标线

// The painter margins of a figure: left, top, right, bottom.
const int* MarginsOf(CKPBase* pFigure) {
  // Static because the function returns a pointer to it. Callers index all four margins without a
  // null check, so an object that is no intraday figure, or one without a painter, has to yield
  // real zeros.
  static const int s_none[4] = {0, 0, 0, 0};
  auto* p = dynamic_cast<CIntradayFigure*>(pFigure);
  return p && PainterOf(p) ? PainterOf(p)->GetMargins() : s_none;
}

CRect RectOf(CKPBase* pObject) {
  CRect rc;
  if (pObject) pObject->GetRect(&rc);
  return rc;
}

CString Signed(INT32 value, INT32 reference, int divisor, int digits, BYTE flags = 0) {
  char buffer[64];
  FormatSignedNumber(value, reference, divisor, (short)digits, buffer, sizeof buffer, flags);
  return buffer;
}

}  // namespace

// ---- Times of points ----

int CCutStockTrend::MinuteIndexOfTime(int nHHMM) const {
  // The 0 given without a security is also a valid minute index, so a caller that must tell the
  // two apart checks the security first.
  return m_pStock ? GetMinuteIndexOfTime(MarketType(), nHHMM) : 0;
}

// What an index means depends on the page's style. On a tick chart the point itself carries its
// minute offset in `extra`; on a multi-day page the index splits into a day and a minute; on other
// pages it is the minute offset. A failed conversion answers 0.
time_t CCutStockTrend::TimeOfPoint(int nIndex) const {
  if (!m_pStock || nIndex < 0) return 0;
  const WORD wType = MarketType();
  time_t t = 0;
  if (HasStyle(TRENDSTYLE_TICKS)) {
    // A tick's time is read from stored data, so only filled points have one. The other kinds work
    // the time out from the index and also answer for minutes not filled yet.
    if (nIndex >= filledCount || nIndex >= minuteCount || !minutePoints) return 0;
    return GetTimeOfMinuteIndex(t, wType, minutePoints[nIndex].extra, FALSE) ? t : 0;
  }
  if (HasStyle(TRENDSTYLE_MULTI_DAY)) {
    // With 240 points a day, index 500 is minute 20 of day 2. If `days` holds two records (0 and
    // 1), day 2 is the market's current day and the time needs no change of date. The fallback to
    // 1 keeps the division valid.
    const int P = pointsPerDay > 0 ? pointsPerDay : 1;
    const int nDay = nIndex / P;
    const int nMinute = nIndex % P;
    if (!GetTimeOfMinuteIndex(t, wType, nMinute, FALSE)) return 0;
    if (nDay >= (int)days.size()) return t;  // the market's current day
    // The same time of day on that day's date.
    const time_t tDay = DateToTime(days[(size_t)nDay]->header.date);
    if (!tDay) return 0;
    struct tm tmOf {};
    localtime_r(&t, &tmOf);
    struct tm tmDay {};
    localtime_r(&tDay, &tmDay);
    tmDay.tm_hour = tmOf.tm_hour;
    tmDay.tm_min = tmOf.tm_min;
    tmDay.tm_sec = tmOf.tm_sec;
    // Lets mktime work out daylight saving for the combined date and time, instead of using the
    // flag localtime_r set for another moment.
    tmDay.tm_isdst = -1;
    return mktime(&tmDay);
  }
  return GetTimeOfMinuteIndex(t, wType, nIndex, FALSE) ? t : 0;
}

// Brings `pointTimes` to the filled count and works out again as few entries as it can.
// `timesKnown` counts the leading entries that hold for the market type and date in `timesOf`; a
// change of either makes that count worthless. Passing 0 forces every time to be worked out again.
void CCutStockTrend::HandTimeData(int nFirst) {
  const int n = std::max(filledCount, 0);
  // The start may not lie past the old end of the vector, or the entries between would stay at the
  // zeros that resize puts there. With 100 times held, nFirst 120 and 125 points filled, the work
  // starts at 100.
  nFirst = std::clamp(std::min(nFirst, (int)pointTimes.size()), 0, n);
  pointTimes.resize((size_t)n);
  // Every time costs a look at the time zone's file; a push would work out again each point
  // from the first it changed to the last, though a plain day's times stay as they were.
  const bool bPlain = m_pStock && !HasStyle(TRENDSTYLE_TICKS | TRENDSTYLE_MULTI_DAY);
  const WORD wType = MarketType();
  // Tick and multi-day pages store a zero key and a known count of 0, because their times do not
  // follow from the index and one date alone.
  const DWORD day[2] = {bPlain ? wType : 0u, bPlain ? trend::MarketDate(wType) : 0u};
  const bool bSameDay = bPlain && day[0] == timesOf[0] && day[1] == timesOf[1];
  const int nKnown = bSameDay ? std::min(timesKnown, n) : 0;
  // Known times are skipped: with 100 known, nFirst 98 and 101 points filled, only point 100 is
  // worked out.
  const int nFrom = nFirst > 0 ? std::max(nFirst, nKnown) : 0;
  for (int i = nFrom; i < n; ++i) pointTimes[(size_t)i] = (INT32)TimeOfPoint(i);
  // The known stretch grows to n only when the new entries join it. A start beyond it leaves
  // entries between that were not worked out for this day, so the old count stays.
  timesKnown = !bPlain ? 0 : nFirst == 0 || nFirst <= nKnown ? n : nKnown;
  timesOf[0] = day[0];
  timesOf[1] = day[1];
  // The figures hold the times they were given: they take the ones worked out again.
  for (int f = 0; f < 6; ++f)
    if (CIntradayFigure* pFigure = GetFigure(f)) pFigure->SetTimeData(pointTimes.data(), n, nFrom);
}

// ---- The cursor ----

void CCutStockTrend::SetCursorMode(int n) {
  if (n) {
    // A mode switched on here is stored as 2 or more. The value 1 is what SetCursorIndex sets when
    // it starts the cursor itself, and 0 means off.
    m_nCursorMode = n + 1;
    if (cursorIndex < 0 && m_pView) m_pView->SetCursorShown(0);
    return;
  }
  m_nCursorMode = 0;
  cursorIndex = -1;
  PlaceTip(0, 0, 0, 0, 0);
}

// Reads the position from `cursorIndex` and `m_ptCursorLine.y`. To take a cross-hair away, call it
// before either of them changes, since the second drawing must cover the same pixels as the first.
void CCutStockTrend::DrawCrossHair(CDC* pDC) {
  if (!pDC || !m_nCursorMode || cursorIndex < 0 || !volumeFigure || !topFigure || !bottomFigure) return;
  const CRect rcTop = RectOf(topFigure), rcBottom = RectOf(bottomFigure);
  const int* topMargins = MarginsOf(topFigure);
  const int* bottomMargins = MarginsOf(bottomFigure);
  const int nTop = rcTop.top + topMargins[1] + 1;
  const int nBottom = rcBottom.bottom - bottomMargins[3];
  const double x = volumeFigure->GetPointX(cursorIndex);
  const ColorItem* pPen = FindPainterColour(kCursorLine);
  CPen pen(pPen ? pPen->penStyle : PS_SOLID, pPen ? pPen->penWidth : 1, pPen ? pPen->colour : (COLORREF)0x808080);
  CPen* pOldPen = pDC->SelectObject(&pen);
  const int nOldRop = pDC->SetROP2(R2_XORPEN);
  // The two lines are independent: a negative x leaves out the vertical one, a stored y of -1 the
  // horizontal one.
  if (x >= 0) {
    pDC->MoveTo((int)x, nTop);
    pDC->LineTo((int)x, nBottom);
  }
  if (m_ptCursorLine.y != -1) {
    // The inner max keeps the upper bound from falling below the lower one when the figures are
    // squeezed very flat; std::clamp requires that order.
    const int y = std::clamp((int)m_ptCursorLine.y, nTop, std::max(nTop, nBottom));
    pDC->MoveTo(rcTop.left + topMargins[0] + 1, y);
    pDC->LineTo(rcBottom.right - bottomMargins[2], y);
  }
  // The old drawing mode and pen go back before the local pen is destroyed, as a GDI pen must not
  // be deleted while selected into a device context.
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOldPen);
}

// The order matters: erase the old cross-hair, store the new position, let the figures move their
// cursors, draw the new cross-hair, then refresh the data tip for the stored index. A past-day
// page returns before any state changes.
void CCutStockTrend::SetCursorIndex(int nIndex, int y, CViewObject* pView) {
  if (HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_HISTORY_DATE)) return;
  if (!pView) pView = m_pView;
  if (!pView) return;
  CWnd* pWnd = pView->GetWindow();
  // Without a real window this stays null: the drawing is skipped, but the index, the figures'
  // cursors and the data tip are still updated.
  std::unique_ptr<CClientDC> dc;
  if (pWnd && pWnd->GetSafeHwnd()) dc = std::make_unique<CClientDC>(pWnd);
  if (cursorIndex >= 0 && dc) DrawCrossHair(dc.get());  // the old one goes
  if (nIndex < 0) {
    pView->SetCursorShown(0);
    if (m_pTip) {
      PlaceTip(0, m_rcCurrent.left, m_rcCurrent.top, m_rcCurrent.right, m_rcCurrent.bottom);
      pView->RedrawObject(m_pTip);
    }
  } else if (m_nCursorMode == 0) {
    // DrawCrossHair draws nothing in mode 0, so placing the cursor on a point has to switch the
    // mode on first.
    m_nCursorMode = 1;
    pView->SetCursorShown(1);
  }
  cursorIndex = nIndex;
  m_ptCursorLine.y = y;
  if (nIndex < 0) return;
  CIntradayFigure* pThird = ThirdFigure();
  if (pThird) pThird->MoveCursor(nIndex, pView, dc.get());
  if (priceFigure) priceFigure->MoveCursor(nIndex, pView, dc.get());
  if (volumeFigure) volumeFigure->MoveCursor(nIndex, pView, dc.get());
  for (CDrawTStockOverlay* pOverlay : overlayOrder) pOverlay->MoveCursor(nIndex, pView, dc.get());
  if (dc) DrawCrossHair(dc.get());
  UpdateDataTip();
}

CKPDrawObj* CCutStockTrend::FigureAt(int x, int y) {
  // The active figure is taken without testing whether the point lies in it, so a drag that leaves
  // the figure goes on working with it.
  CKPBase* pFigure = activeFigure ? activeFigure : ChildAtPoint(CPoint(x, y));
  return dynamic_cast<CKPDrawObj*>(pFigure);
}

int CCutStockTrend::TrackMouse(int nCode, int x, int y, UINT, CViewObject* pView) {
  if (nCode < 0) {
    // A drag of one of the active figure's handles is the figure's.
    auto* pActive = dynamic_cast<CKPDrawObj*>(activeFigure);
    if (pActive) pActive->MoveHandleTo(nCode, x, y, pView);
    return pActive ? 1 : 0;
  }
  CKPDrawObj* pFigure = FigureAt(x, y);
  if (!pFigure) return 1;
  int p = pFigure->HitTest(x, y, pView, 0, 0);
  // Every point of the page can take the cursor: ticks and earlier days too.
  if (p > 0 && p <= std::max(pointsPerDay, minuteCount)) {
    // A hit right of the data falls back to the last filled point: with 100 points filled, hit 180
    // becomes 100 and the cursor goes to index 99. With nothing filled p becomes 0 and the cursor
    // stays where it is.
    p = std::min(p, filledCount);
    if (p > 0) {
      if (p - 1 != cursorIndex) m_ptLastMouse = CPoint(x, y);
      SetCursorIndex(p - 1, y, pView);
    }
  }
  return 1;
}

int CCutStockTrend::EndTrackMouse(int nCode, int x, int y, CViewObject* pView) {
  if (nCode >= 0) return 0;
  auto* pActive = dynamic_cast<CKPDrawObj*>(activeFigure);
  if (!pActive) return 0;
  // The drag ends where the mouse was let go; the page shows the result.
  pActive->MoveHandleTo(nCode, x, y, pView);
  m_rcDrawn = m_rcCurrent;
  if (CViewObject* pOwner = pView ? pView : m_pView) pOwner->RedrawObject(this);
  return 1;
}

void CCutStockTrend::PlaceCursorLabels(int x, int y, CViewObject* pView) {
  if (!m_pMarkerA || !m_pMarkerB || !priceFigure || !bottomFigure) return;
  const CRect rcPrice = RectOf(priceFigure), rcBottom = RectOf(bottomFigure);
  const int* price = MarginsOf(priceFigure);
  const int* bottom = MarginsOf(bottomFigure);
  // The time label at the time axis under the lowest figure, the value label at the
  // value axis beside the price figure.
  const CRect rcTime(x, rcBottom.bottom - bottom[3] + 1, rcBottom.right, rcBottom.bottom);
  const CRect rcValue(rcPrice.right - price[2] + 1, y, rcPrice.right + 10, rcPrice.bottom - price[3]);
  for (auto [pLabel, rc] : {std::pair<CCursorLabelBase*, CRect>{m_pMarkerA, rcTime}, {m_pMarkerB, rcValue}}) {
    pLabel->SetRect(nullptr, nullptr);  // the old place is erased
    pLabel->SetRect(&rc, pView);
    if (!pLabel->IsVisible()) pLabel->Show(1, pView);
  }
}

// Outside the price figure's plot the hover state, cursor and labels are cleared and the answer is
// 0. Inside it the labels and the info tip follow the mouse in every mode, while the cross-hair
// moves only with the cursor mode on.
int CCutStockTrend::OnMouseMove(UINT, int x, int y, LPARAM) {
  CViewObject* pView = m_pView;
  if (!priceFigure || !pView) return 0;
  if (!priceFigure->IsInPlot(x, y)) {
    m_nHoveredMark = -1;
    // Comes before the reset of `m_ptCursorLine`, because erasing the cross-hair needs the height
    // it was drawn at.
    if (cursorIndex >= 0) SetCursorIndex(-1, -1, pView);
    m_ptCursorLine = CPoint(-1, -1);
    for (CCursorLabelBase* pLabel : {m_pMarkerA, m_pMarkerB})
      if (pLabel && pLabel->IsVisible()) {
        pLabel->SetRect(nullptr, nullptr);
        pLabel->Show(0, pView);
      }
    // A tick chart goes back to its first screen.
    const int nOld = screenIndex;
    // ScrollTickScreen takes -1 as no screen chosen yet and goes to screen 0. The old index is put
    // back when this is no tick chart or the first screen already shows, which also saves a
    // repaint on each move outside the plot.
    screenIndex = -1;
    if (HasStyle(TRENDSTYLE_TICKS) && nOld != 0) ScrollTickScreen(0, pView);
    else screenIndex = nOld;
    return 0;
  }
  // Called for its side effect: it sets the texts of the cursor labels that the next call places
  // and shows.
  HitTest(x, y, pView, 0, 0);
  PlaceCursorLabels(x, y, pView);
  HoverInfoMark(x, y);
  if (!m_nCursorMode) {
    // A position left from an earlier cursor causes one full repaint; the reset to -1 keeps later
    // moves from repainting again.
    if (m_ptCursorLine.x != -1 || m_ptCursorLine.y != -1) pView->RedrawObject(nullptr);
    m_ptCursorLine = CPoint(-1, -1);
    return 1;
  }
  auto* pFigure = dynamic_cast<CIntradayFigure*>(ChildAtPoint(CPoint(x, y)));
  if (!pFigure || !pFigure->IsInPlot(x, y)) return 1;
  int p = pFigure->HitTest(x, y, pView, 0, 0);
  if (filledCount > 0) p = std::min(p, filledCount);
  if (p > 0) {
    m_ptCursorLine.x = x;
    SetCursorIndex(p - 1, y, pView);
  }
  return 1;
}

// ---- Values at points ----

int CCutStockTrend::GetPointValue(int x, int y, PointValueRecord* pOut) {
  if (!pOut || !m_pStock) return 0;
  // HitTest counts from 1, so both its 0 (no point) and its -1 (no figure) become negative here
  // and are refused.
  const int nIndex = HitTest(x, y, m_pView, 0, 0) - 1;
  if (nIndex < 0) return 0;
  std::memset(pOut, 0, sizeof *pOut);
  // The record's fields in their order: key, name, initials, reference price, second value.
  BYTE* p = pOut->stock;
  // The five pieces fill the 48 bytes without gaps, at offsets 0, 8, 24, 40 and 44. A change to
  // the size of the key or the names has to be matched here.
  std::memcpy(p, &m_pStock->m_Key, sizeof(StockKey));
  std::memcpy(p + 8, m_pStock->m_szName, 16);
  std::memcpy(p + 24, m_pStock->m_szPinyin, 16);
  std::memcpy(p + 40, &m_pStock->m_lPrevClose, 4);
  std::memcpy(p + 44, &m_pStock->m_dwAvgVolume, 4);
  const int nUnit = GetPriceUnit(m_pStock);
  const INT32 lPrice = minutePoints && nIndex < filledCount ? minutePoints[nIndex].price : 0;
  // Turns whole price units into a decimal price: 1234 with a unit of 100 gives 12.34. A point
  // without data gives 0.
  pOut->price = (float)lPrice / (float)(nUnit > 0 ? nUnit : 1);
  return 1;
}

int CCutStockTrend::GetFigurePoint(int nIndex, POINT* pOut, CKPBase* pFigureObject) {
  // Every point of the page: minutes, ticks and the earlier days of a multi-day trend.
  if (!pOut || nIndex < 0 || nIndex >= minuteCount || !m_pView || !minutePoints) return 0;
  // A null or unknown figure still answers 1 but leaves both coordinates at -1, so a caller has to
  // look at them as well as at the result.
  pOut->x = pOut->y = -1;
  auto* pFigure = dynamic_cast<CIntradayFigure*>(pFigureObject);
  if (!pFigure) return 1;
  double dValue;
  // Each figure is measured by a series it stands for; the buy/sell figure by its buy force alone.
  // Open interest comes from the figure's own copy, with -1 where that copy has no such point.
  if (pFigure == priceFigure)
    dValue = minutePoints[nIndex].price;
  else if (pFigure == volumeFigure)
    dValue = minuteVolumes[nIndex];
  else if (pFigure == volumeRatioFigure)
    dValue = volumeRatios[nIndex];
  else if (pFigure == buySellForceFigure)
    dValue = buyForces[nIndex];
  else if (pFigure == openInterestFigure)
    dValue = openInterestFigure->GetCopy() && nIndex < openInterestFigure->GetPointCount()
                 ? openInterestFigure->GetCopy()[nIndex]
                 : -1;
  else
    return 1;
  pOut->x = (int)pFigure->GetPointX(nIndex);
  pOut->y = pFigure->YOfValue(dValue);
  return 1;
}

void CCutStockTrend::UpdateDataTip() {
  if (!minutePoints || !m_pStock || cursorIndex < 0 || cursorIndex >= filledCount) return;
  const int i = cursorIndex;
  const WORD wType = MarketType();
  const bool bIndex = IsStockIndexType(wType) != 0;
  const int nHand = bIndex ? 1 : std::max(sharesPerHand, 1);
  const INT32 R = SecurityReference();
  const int U = std::max(GetPriceUnit(m_pStock), 1);
  const int D = priceDecimals;
  CString label;
  FormatTimeLabel(i, &label, 0);
  tipRecord = DataTipRecord{};
  // Base 10 is given explicitly so that the leading zero of an early month is not read as octal:
  // "09301425" becomes 9301425.
  tipRecord.time = (INT32)std::strtol(label, nullptr, 10);
  tipRecord.price = minutePoints[i].price;
  tipRecord.average = averagePrices[i];
  tipRecord.openInterest = openInterests[i];
  tipRecord.volume = minuteVolumes[i] / nHand;

  const time_t t = TimeOfPoint(i);
  const trend::LocalTime lt = trend::Split(t);
  CString time;
  time.Format("+%02d:%02d", lt.hour, lt.minute);
  const INT32 lPrice = tipRecord.price;
  // A point without a price shows no change, rather than a fall by the whole reference price.
  const INT32 lChange = lPrice ? lPrice - R : 0;
  // The order of the texts goes with the style passed to SetTip: four for an index, five for
  // forex, six for a stock and seven for futures, whose last is the open interest. Change the
  // texts and the style's reader together.
  tipTexts.RemoveAll();
  int nStyle;
  if (bIndex) {
    if (lt.ymd == (int)trend::MarketDate(wType)) {
      tipTexts.Add(time);
    } else {
      CString number;
      number.Format("+%d", tipRecord.time);
      tipTexts.Add(number);
    }
    tipTexts.Add(Signed(lPrice, R, U, D));
    tipTexts.Add(Signed(lChange, 0, U, D));
    tipTexts.Add(Signed(tipRecord.volume, tipRecord.volume, 1, 0, 2));
    nStyle = TIPSTYLE_INDEX;
  } else {
    // A night session's point before the first trading minute belongs to the next day.
    time_t tDate = t;
    const int nMinute = lt.hour * 60 + lt.minute;
    int nFirst = 0;
    const TradePeriod* pPeriods = GetTradePeriods(wType, &nFirst);
    // If the first period opens at minute 540 (09:00), a point at 01:30 is minute 90 and gets the
    // next day's date. A point at exactly 00:00 keeps its own.
    if (pPeriods && nMinute != 0 && nMinute < pPeriods[0].m_nOpen) tDate += 24 * 3600;
    const trend::LocalTime ld = trend::Split(tDate);
    CString date;
    date.Format("+%02d%02d", ld.month, ld.day);
    tipTexts.Add(date);
    tipTexts.Add(time);
    tipTexts.Add(Signed(lPrice, R, U, D));
    tipTexts.Add(Signed(lChange, 0, U, D));
    if (trend::IsForex(wType)) {
      tipTexts.Add(Signed(tipRecord.volume, tipRecord.volume, 1, 0, 2));
      nStyle = TIPSTYLE_FOREX;
    } else {
      tipTexts.Add(Signed(tipRecord.average, R, U, D));
      tipTexts.Add(Signed(tipRecord.volume, tipRecord.volume, 1, 0, 2));
      if (trend::Group(wType) == 0x4000) {
        tipTexts.Add(Signed(tipRecord.openInterest, tipRecord.openInterest, 1, 0, 2));
        nStyle = TIPSTYLE_FUTURES;
      } else {
        nStyle = TIPSTYLE_STOCK;
      }
    }
  }
  SetTip((LPARAM)&tipTexts, nStyle, m_pView != nullptr);
}

// ---- Tick screens ----

int CCutStockTrend::TickScreenSize() const {
  // Every branch has to give a positive size, because ScrollTickScreen divides by it.
  const WORD wType = MarketType();
  if ((wType & 0xFFF0) == 0x4000) return 120;
  if (trend::IsForex(wType)) return 240;
  if (trend::IsOverseas(wType)) return trend::Is5900(wType) ? 120 : 240;
  return 30;
}

int CCutStockTrend::ScrollTickScreen(int nDelta, CViewObject* pView) {
  if (!pView) pView = m_pView;
  const int s = TickScreenSize();
  // From -1 the delta is ignored and the first screen is shown.
  int nScreen = screenIndex == -1 ? 0 : screenIndex + nDelta;
  // The count of screens is rounded up: 250 points at 120 a screen make three, and the last starts
  // at 240 with 10 points. Without points there are no screens and every request is refused.
  if (nScreen >= (minuteCount + s - 1) / s) return 0;
  nScreen = std::max(nScreen, 0);
  // Paging back from the first screen ends here: it counts as done, but nothing is repainted.
  if (nScreen == screenIndex) return 1;
  screenIndex = nScreen;
  const int nStart = nScreen * s;
  const int nCount = std::min(s, minuteCount - nStart);
  auto tell = [&](CIntradayFigure* pFigure) {
    // The range is set before the axis is recalculated, so that the scale is made for the points
    // now shown.
    pFigure->SetShownRange(nStart, nCount);
    pFigure->RecalAxisScalePos();
  };
  for (int f = 0; f < 6; ++f)
    if (CIntradayFigure* pFigure = GetFigure(f)) tell(pFigure);
  for (CDrawTStockOverlay* pOverlay : overlayOrder) tell(pOverlay);
  if (priceFigure) priceFigure->SetScreenIndex(nScreen);
  if (pView) {
    m_rcDrawn = m_rcCurrent;
    pView->RedrawObject(this);
  }
  return 1;
}

// ---- Interval statistics ----

int CCutStockTrend::GetIntervalStatistics(IntervalStatistics* pStats) {
  // An active figure is required even when the record names its own times, although only the -1,
  // -1 case reads the figure's range.
  auto* pFigure = dynamic_cast<CIntradayFigure*>(activeFigure);
  if (!pStats || !pFigure || !m_pStock || !minutePoints) return 0;
  const WORD wType = MarketType();
  const bool bMultiDay = HasStyle(TRENDSTYLE_MULTI_DAY) != 0;
  int b, e;
  if (pStats->startTime == -1 && pStats->endTime == -1) {
    b = pFigure->GetFirstShown();
    e = std::min(b + pFigure->GetShownCount(), pFigure->GetTotalPoints()) - 1;
  } else {
    auto indexOf = [&](INT32 lDate, INT32 lTime) {
      int n = GetMinuteIndexOfTime(wType, lTime);
      if (bMultiDay) {
        size_t d = 0;
        while (d < days.size() && days[d]->header.date != lDate) ++d;
        // With 240 points a day and two earlier days, a date matching the second adds 240; one
        // matching neither adds 480, the start of the current day.
        n += (int)d * pointsPerDay;  // a date of no earlier day is the current day
      }
      return n;
    };
    b = indexOf(pStats->startDate, pStats->startTime);
    e = indexOf(pStats->endDate, pStats->endTime);
  }
  // The range ends at the last point that holds data.
  e = std::min(e, filledCount - 1);
  // Nothing has been written to the record yet, so a refused range leaves it as the caller passed
  // it.
  if (b < 0 || e < b) return 0;

  if (bMultiDay) {
    // A date below 19900101 counts as not given and is filled in from the range's own points.
    // Other pages leave the dates alone.
    if (pStats->startDate < 19900101) pStats->startDate = TimeToYmd(TimeOfPoint(b));
    if (pStats->endDate < 19900101) pStats->endDate = TimeToYmd(TimeOfPoint(e));
  }
  auto hhmm = [&](int i) {
    const trend::LocalTime lt = trend::Split(TimeOfPoint(i));
    return lt.hour * 100 + lt.minute;
  };
  // The real times replace the -1 markers only after the indexes are settled, since those markers
  // choose how the range is found.
  if (pStats->startTime < 0) pStats->startTime = hhmm(b);
  if (pStats->endTime < 0) pStats->endTime = hhmm(e);
  // The record ends at its last field: everything after the range is cleared.
  std::memset(&pStats->key, 0, sizeof *pStats - offsetof(IntervalStatistics, key));
  pStats->key = m_pStock->m_Key;
  pStats->count = e - b + 1;
  pStats->firstPrice = minutePoints[b].price;
  pStats->firstTime = (INT32)TimeOfPoint(b);
  // Starting from the first point keeps the extremes within the range. The strict comparisons in
  // the loop keep the earliest time when a price is reached again.
  pStats->highPrice = pStats->lowPrice = minutePoints[b].price;
  pStats->highTime = pStats->lowTime = pStats->firstTime;
  const bool bNoVolume = (trend::IsForex(wType) || trend::IsOverseas(wType)) && !trend::Is5900(wType);
  double dAmount = 0, dVolume = 0, dAverages = 0;
  for (int i = b; i <= e; ++i) {
    const INT32 v = minutePoints[i].price;
    if (v > pStats->highPrice) {
      pStats->highPrice = v;
      pStats->highTime = (INT32)TimeOfPoint(i);
    }
    if (v < pStats->lowPrice) {
      pStats->lowPrice = v;
      pStats->lowTime = (INT32)TimeOfPoint(i);
    }
    // The cast comes before the multiplication: a volume of 100000 at price 30000 is 3000000000,
    // more than a 32-bit integer holds.
    dAmount += (double)minuteVolumes[i] * v;
    dVolume += minuteVolumes[i];
    dAverages += averagePrices[i];
  }
  pStats->lastPrice = minutePoints[e].price;
  pStats->lastTime = (INT32)TimeOfPoint(e);
  // The price before the range is that of the preceding point. When the range starts at the first
  // point, or that price is 0, the security's reference price stands in.
  const INT32 lBefore = b > 0 ? minutePoints[b - 1].price : 0;
  pStats->previousPrice = lBefore != 0 ? lBefore : m_pStock->m_lPrevClose;
  // For markets without usable volume both fields keep the zeros from the clearing above.
  if (!bNoVolume) {
    pStats->amount = dAmount * 0.0001;
    pStats->volume = dVolume;
  }
  pStats->averageSum = dAverages;
  // The local store's value for the security (its entry's first word), for the dialog.
  BYTE entry[LOCAL_ENTRY_SIZE];
  // Without a local entry `storeValue` stays 0, and the statistics still count as complete.
  if (ReadLocalEntry(m_pStock->m_Key, entry)) std::memcpy(&pStats->storeValue, entry, 4);
  return 1;
}
