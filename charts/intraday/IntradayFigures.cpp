/*
 * Draws the panes of an intraday page: the minute price line with overlays, volume sticks,
 * buy/sell force, volume ratio and open interest. The page hands a pane its buffers through
 * UpdateSeries, which keeps the pointers and calls the pane's SetData; that adapts the value
 * range, chooses the rectangle to repaint and asks for a redraw. Draw reads the same buffers
 * later, so they must outlive that use, except for open interest, which keeps a copy. LayOut and
 * RecalAxisScalePos come before drawing and hit testing, which share their rows and x table.
 */
#include "charts/intraday/IntradayFigures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/TrendFieldBufferMap.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

using trend::kPriceLine;
using trend::kAverageLine;
using trend::kVolumeAxis;
using trend::kForceAxis;
using trend::kRatioAxis;
using trend::kRise;
using trend::kFall;
using trend::kBackground;
using trend::ColourOf;

namespace {

// Display colour items of the figures.
constexpr const char* kVolumeRise = "\xB3\xC9\xBD\xBB\xC1\xBF\xD5\xC7";                       // 成交量涨
constexpr const char* kVolumeFall = "\xB3\xC9\xBD\xBB\xC1\xBF\xB5\xF8";                       // 成交量跌
constexpr const char* kBuyLine = "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF2\xC1\xBF";  // 买卖力道之买量
constexpr const char* kSellLine = "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0\xD6\xAE\xC2\xF4\xC1\xBF";  // 买卖力道之卖量
constexpr const char* kDifference = "\xC2\xF2\xC2\xF4\xB2\xEE\xD6\xB5";                       // 买卖差值
constexpr const char* kRatioLine = "\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA";                        // 量比指标

constexpr const char* kTrendName = "[\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";          // [分时走势]
constexpr const char* kTickName = "[TICK\xCD\xBC]";                               // [TICK图]
constexpr const char* kVolumeName = "[\xB7\xD6\xCA\xB1\xB3\xC9\xBD\xBB\xC1\xBF]";  // [分时成交量]
constexpr const char* kForceName = "[\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0]";           // [买卖力道]
constexpr const char* kRatioName = "[\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA]";           // [量比指标]
constexpr const char* kInterestName = "[\xD7\xDC\xB3\xD6\xD6\xB8\xB1\xEA]";        // [总持指标]

// Bits of the parent page's style. The first switches the trend figure's name; the second makes an
// overlay in price mode take its step from the shared ratio.
constexpr DWORD kPageTicks = 0x400000;
constexpr DWORD kPageMultiDay = 0x200000;
// Pixels per value row of the grid.
constexpr int kRowPixels = 25;
// The painter's style word as a new painter has it: left scale, left and right margins.
constexpr DWORD kPainterFirstStyle = 0x50010;

TitleTextItem MakeItem(LPCSTR pszText, double dValue, LPCSTR pszColour, int nDigits) {
  TitleTextItem item;
  item.m_strText = pszText;
  item.m_dValue = dValue;
  item.m_crColor = ColourOf(pszColour, 0xCCCC);
  item.m_nDigits = (SHORT)nDigits;
  return item;
}

// Takes the first four bytes of record i as its price, so the price has to stay the first member
// of MinutePoint.
INT32 PriceAt(const MinutePoint* pPoints, int i) {
  INT32 v;
  std::memcpy(&v, reinterpret_cast<const BYTE*>(pPoints) + (size_t)i * sizeof(MinutePoint), sizeof v);
  return v;
}

}  // namespace

// ---- Scale modes ----

void SetTrendScaleMode(TrendScaleState* p, int nMode) {
  if (!p) return;
  // The ten-percent request is a toggle. From percent mode it stores the ratio and fixes 0.1; the
  // next such request finds saved set and restores both. A ratio of 0.034 thus becomes 0.1 and
  // then 0.034 again.
  if (nMode == TRENDSCALE_TEN_PERCENT && p->mode == TRENDSCALE_PERCENT) {
    p->mode = TRENDSCALE_TEN_PERCENT;
    p->savedRatio = p->ratio;
    p->saved = 1;
    p->ratio = 0.1;
  } else if (nMode == TRENDSCALE_TEN_PERCENT && p->saved) {
    p->mode = TRENDSCALE_PERCENT;
    p->ratio = p->savedRatio;
    p->saved = 0;
    p->savedRatio = 0;
  } else if (p->mode == TRENDSCALE_TEN_PERCENT) {
    // Ten-percent mode entered straight from price mode has no saved ratio, so a second request
    // for it ends here, back in price mode.
    p->mode = TRENDSCALE_PRICE;
    p->ratio = 0.0;
  } else {
    p->mode = (BYTE)nMode;
    // Outside ten-percent mode the ratio starts at 0 and is filled from the data by the next
    // UpdateScaleRatio.
    p->ratio = nMode == TRENDSCALE_TEN_PERCENT ? 0.1 : 0.0;
  }
}

// ---- The pane part ----

CIntradayFigure::CIntradayFigure(const RECT& rect, const int creation[4], DWORD dwPainterBits)
    : CDrawTechKLine(rect, nullptr, nullptr), m_bNarrow(creation && creation[2] != 0) {
  // A trading day of 240 minutes and its close until the page says otherwise.
  m_nTotalPoints = m_nShownCount = 241;
  m_nDecimals = 0;
  // The ranges start empty and widen with the data.
  m_dTop = m_dBottom = m_dStep = 0;
  if (creation) std::memcpy(m_nCreation, creation, sizeof m_nCreation);
  // The painter's own first word with the figure's bits: the K-line pane's layout of side
  // scales and title does not apply to the intraday figures.
  if (m_pPainter) PainterOf(this)->SetStyle(kPainterFirstStyle | dwPainterBits);
  // During base construction this reaches the base RecalAxisScalePos, not an override, which is
  // why derived constructors call it again once their own members are set. An empty rectangle, as
  // the default constructors pass, waits for SetRect.
  if (!::IsRectEmpty(&rect)) LayOut();
}

// Sets the shown window back to the whole range, so any earlier window is lost, and rebuilds the x
// table. A count of 0 also clears the cursor.
void CIntradayFigure::SetTotalPoints(int nCount) {
  m_nTotalPoints = std::max(nCount, 0);
  m_nFirstShown = 0;
  m_nShownCount = m_nTotalPoints;
  if (nCount == 0) m_nCursor = -1;
  RecalAxisScalePos();
}

int CIntradayFigure::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nResult = CDrawTechKLine::SetRect(pRect, pView);
  // LayOut reads m_rcCurrent, so it has to follow the base call that handles the new rectangle.
  if (pRect) LayOut();
  return nResult;
}

// The order counts: the painter gets its layout rectangle and the four axis sizes as margins, then
// lays itself out, and only then can RecalAxisScalePos derive rows and x positions from the plot.
void CIntradayFigure::LayOut() {
  if (!m_pPainter) return;
  // The layout rectangle is the rectangle less the creation margins; a pair that would
  // cross is dropped.
  CRect rc = m_rcCurrent;
  int l = m_nCreation[0], t = m_nCreation[1], r = m_nCreation[2], b = m_nCreation[3];
  // In a rectangle 100 pixels wide, margins of 60 and 50 would put the left edge at 60 and the
  // right at 50, so both become 0. Margins that just meet are kept and leave no width.
  if (rc.left + l > rc.right - r) l = r = 0;
  if (rc.top + t > rc.bottom - b) t = b = 0;
  m_rcLayout.SetRect(rc.left + l, rc.top + t, rc.right - r, rc.bottom - b);
  SetLayoutRect(m_rcLayout);
  const AxisRecord* a = PainterOf(this)->GetAxisInfo(0);
  PainterOf(this)->SetMargins(a[0].size, a[1].size, a[2].size, a[3].size);
  LayOutPainter(m_rcLayout);
  RecalAxisScalePos();
}

// Derives what depends on the plot's size or the shown window: row count, x positions and time
// divisions. Code that changes m_nFirstShown, m_nShownCount or m_nTotalPoints must call it, or
// drawing and hit testing work with stale positions.
void CIntradayFigure::RecalAxisScalePos() {
  if (!m_pPainter) return;
  const PlotRegion& p = PainterOf(this)->GetPlot();
  // A plot 180 pixels high has 180 / 25 = 7 rows, or 6 in a centred figure. No height gives 0
  // rows, on which the Draw methods return at once.
  m_nRows = p.height <= 0 ? 0 : std::max(1, p.height / kRowPixels);
  // A centred figure keeps an even number of rows, so that its reference lies on a line.
  if (m_nFigureKind == 2 && m_nRows > 0) m_nRows = std::max(2, m_nRows & ~1);
  const int nShown = std::max(0, std::min(m_nShownCount, m_nTotalPoints - m_nFirstShown));
  // The points spread from one pixel inside the left edge to one inside the right: 241 points in
  // 482 pixels lie 480 / 240 = 2 pixels apart. A single point has no spacing and stands at the
  // left.
  const double dSpacing = nShown > 1 ? (double)(p.width - 2) / (nShown - 1) : 0.0;
  m_fBarWidth = (float)dSpacing;
  m_XTable.assign((size_t)m_nTotalPoints, ItemPosition{0.0f, 0});
  std::vector<float> shown((size_t)nShown);
  for (int i = 0; i < m_nTotalPoints; ++i) {
    // Points outside the window get a position too, left or right of the plot. With a spacing, x
    // therefore ascends over the whole table, which the binary searches in ClipToDrawn need.
    const float x = (float)(p.left + 1 + (i - m_nFirstShown) * dSpacing);
    m_XTable[(size_t)i] = ItemPosition{x, i};
    if (i >= m_nFirstShown && i - m_nFirstShown < nShown) shown[(size_t)(i - m_nFirstShown)] = x;
  }
  // The painter gets the shown points only, counted from 0, whereas m_XTable is indexed by the
  // point's absolute number.
  SetXPositions(shown.data(), nShown);
  m_Axes.itemCount = nShown;
  // The time axis in eight parts (half hours of a four-hour day), labelled by point index.
  // Several whole days are divided at their starts instead, each day in up to eight parts
  // in all (two days: hours; three or four: half days; more: whole days): eight parts of
  // all their points would put the days' dates beside their starts and today's labels on
  // odd minutes. The labels are then numbered by part, and each names its part's point.
  const int nDays = m_nDayPoints > 0 && m_nFirstShown == 0 && nShown % m_nDayPoints == 0 ? nShown / m_nDayPoints : 0;
  m_nAxisDays = nDays > 1 ? nDays : 0;
  // With eight parts as the limit, three days give 3 * (8 / 3) = 6 parts. For more than eight days
  // the quotient is 0 and max keeps one part a day.
  m_nAxisParts = m_nAxisDays ? m_nAxisDays * std::max(1, kTimeAxisParts / m_nAxisDays) : kTimeAxisParts;
  PainterOf(this)->SetBottomDivisions(m_nAxisParts);
  // Undivided, 241 shown points give a label step of 240 / 8 = 30 points. AxisLabelPoint computes
  // the same step, so the two have to change together.
  PainterOf(this)->SetHorizontalRange(0, std::max(nShown - 1, 0), -1, m_nFirstShown,
                                      m_nAxisDays ? 1 : std::max(1, (nShown - 1) / kTimeAxisParts), 0, -1);
}

// Turns a part number into the point its label names. Two days of 241 points have four parts each,
// so part 5 is the second day's second part: 241 + 240 / 4 = point 301. Part 8, the axis end, is
// point 481.
int CIntradayFigure::AxisLabelPoint(int k) const {
  if (!m_nAxisDays) return m_nFirstShown + k * std::max(1, (ShownPoints(m_nTotalPoints) - 1) / kTimeAxisParts);
  if (k >= m_nAxisParts) return m_nAxisDays * m_nDayPoints - 1;  // the last point of the last day
  const int nPerDay = m_nAxisParts / m_nAxisDays;
  return k / nPerDay * m_nDayPoints + k % nPerDay * (m_nDayPoints - 1) / nPerDay;
}

void CIntradayFigure::FormatAxisLabel(CString& text, int nValue, int nKind) {
  if (m_pParent) {
    // The page names the time of a point of its day; a point it leaves unnamed (the middle
    // of an earlier day of a several-days page) has no label, never the index read as a time.
    m_pParent->FormatTimeLabel(m_nAxisDays ? AxisLabelPoint(nValue - m_nFirstShown) : nValue, &text, 3);
    return;
  }
  CDrawTechKLine::FormatAxisLabel(text, nValue, nKind);
}

// Gives -1 for an index outside the table; a point scrolled out of the window still has its
// position.
double CIntradayFigure::GetPointX(int nIndex) const {
  return nIndex >= 0 && nIndex < (int)m_XTable.size() ? m_XTable[(size_t)nIndex].x : -1.0;
}

// Copies only from nFirst on, or from the end of the held times if that is earlier, so no gap
// stays. With 100 held, a count of 105 and nFirst 99, entries 99 to 104 are copied. A null pTimes
// only resizes. FindTimeIndex needs the times in ascending order.
void CIntradayFigure::SetTimeData(const INT32* pTimes, int nCount, int nFirst) {
  const size_t n = (size_t)std::max(nCount, 0);
  const size_t nFrom = std::min({(size_t)std::max(nFirst, 0), m_Times.size(), n});
  m_Times.resize(n);
  if (pTimes) std::copy(pTimes + nFrom, pTimes + n, m_Times.begin() + (std::ptrdiff_t)nFrom);
}

// Gives the part of the plot to repaint when points from nFirstChanged on are new. It starts a
// pixel left of the point before, because the line leaving that point changes as well. A change at
// or before the window's start gives the whole drawing rectangle.
CRect CIntradayFigure::TailOfPlot(int nFirstChanged) const {
  CRect rc = m_pPainter ? PainterOf(this)->GetDrawRect() : m_rcCurrent;
  const int nBefore = nFirstChanged - 1;
  if (!m_pPainter || nBefore <= m_nFirstShown || nBefore >= (int)m_XTable.size()) return rc;
  const int x = (int)m_XTable[(size_t)nBefore].x - 1;
  if (x > rc.left && x < rc.right) rc.left = x;
  return rc;
}

// Narrows a range of points to those that the clip box can touch, so that repainting the tail does
// not draw the whole day again. Without a DC, a usable range or a clip box the range stays as it
// came.
void CIntradayFigure::ClipToDrawn(int* pFirst, int* pCount) const {
  CDC* pDC = m_pPainter ? PainterOf(this)->GetDC() : nullptr;
  CRect clip;
  if (!pDC || *pCount <= 0 || *pFirst < 0 || pDC->GetClipBox(&clip) == ERROR) return;
  const int nEnd = std::min(*pFirst + *pCount, (int)m_XTable.size());
  if (*pFirst >= nEnd) return;
  // A point's bar or the lines to its neighbours lie within a point's width of it.
  const float fReach = 2 * std::max(m_fBarWidth, 1.0f);
  const auto begin = m_XTable.begin() + *pFirst, end = m_XTable.begin() + nEnd;
  const auto xBelow = [](const ItemPosition& p, float x) { return p.x < x; };
  const int a = (int)(std::lower_bound(begin, end, (float)clip.left - fReach, xBelow) - m_XTable.begin());
  const int b = (int)(std::lower_bound(begin, end, (float)clip.right + fReach, xBelow) - m_XTable.begin());
  // One more point on each side keeps both ends of a line that crosses the clip edge. With points
  // at x = 1 + 2i and a clip from 100 to 110, the reach is 4, the searches find 48 and 57, and
  // points 47 to 57 remain.
  const int nFirst = std::max(*pFirst, a - 1), nLast = std::min(nEnd, b + 1);
  *pFirst = nFirst;
  *pCount = std::max(nLast - nFirst, 0);
}

// Finds the shown point nearest to a pixel column, or -1 outside the plot. At 2 pixels a point, 5
// pixels from the first one is 2.5 and rounds to 3. The clamp keeps a column beyond the last point
// on that point.
int CIntradayFigure::PositionOfX(int x, int, int) {
  if (m_XTable.empty() || !m_pPainter) return -1;
  const PlotRegion& p = PainterOf(this)->GetPlot();
  if (x < p.left || x > p.right) return -1;
  const int nShown = std::max(0, std::min(m_nShownCount, m_nTotalPoints - m_nFirstShown));
  if (nShown <= 0 || m_nFirstShown < 0 || m_nFirstShown >= (int)m_XTable.size()) return -1;
  const float x0 = m_XTable[(size_t)m_nFirstShown].x;
  // Without a spacing every shown point stands at the first one's x (a single point, or a plot
  // too narrow to part them): a point lies under x only at that column, not the whole plot.
  if (m_fBarWidth <= 0) return std::fabs(x - x0) <= 1.0f ? m_nFirstShown : -1;
  const int k = (int)std::lround((x - x0) / m_fBarWidth);
  return m_nFirstShown + std::clamp(k, 0, nShown - 1);
}

// The edges do not count as inside here, while PositionOfX still accepts its left and right edge
// columns.
BOOL CIntradayFigure::IsInPlot(int x, int y) const {
  if (!m_pPainter) return FALSE;
  const PlotRegion& p = PainterOf(this)->GetPlot();
  return x > p.left && x < p.right && y > p.top && y < p.bottom;
}

// Returns the point's index plus 1, since 0 has to mean no hit; subtract 1 to get the point.
int CIntradayFigure::HitTest(int x, int y, CViewObject*, int, LPARAM) {
  if (!IsInPlot(x, y)) return 0;
  const int nIndex = PositionOfX(x, y, 0);
  return nIndex >= 0 ? nIndex + 1 : 0;
}

void CIntradayFigure::ShownValueRange(double* pTop, double* pBottom) {
  *pTop = m_dTop;
  *pBottom = m_dBottom;
}

// Maps a value linearly, the top value lying at the plot's top. With a range of 110 to 90 over 200
// pixels, 105 lies 5 * 200 / 20 = 50 pixels down. An empty range would divide by zero and gives
// the bottom edge.
int CIntradayFigure::YOfValue(double dValue) {
  if (!m_pPainter) return -1;
  const PlotRegion& p = PainterOf(this)->GetPlot();
  double dTop = 0, dBottom = 0;
  ShownValueRange(&dTop, &dBottom);
  if (dTop == dBottom) return p.bottom;
  return p.top + (int)std::lround((dTop - dValue) * p.height / (dTop - dBottom));
}

// The inverse of YOfValue over the same ShownValueRange, so a figure whose drawn scale differs
// from m_dTop and m_dBottom must override that method for both.
double CIntradayFigure::ValueOfY(int y) {
  if (!m_pPainter) return 0;
  const PlotRegion& p = PainterOf(this)->GetPlot();
  double dTop = 0, dBottom = 0;
  ShownValueRange(&dTop, &dBottom);
  if (p.height <= 0) return dBottom;
  return dTop - (double)(y - p.top) * (dTop - dBottom) / p.height;
}

int CIntradayFigure::GetCursorTexts(void* pRecord, int, POINT point) {
  if (!pRecord || !IsInPlot(point.x, point.y)) return 0;
  auto* pTexts = static_cast<CursorTexts*>(pRecord);
  // Values are kept multiplied by the divisor: 12340 with divisor 1000 and two decimals shows as
  // 12.34.
  const double dValue = ValueOfY(point.y) / (m_nDivisor > 0 ? m_nDivisor : 1);
  pTexts->texts[3].Format("%.*f", std::max(m_nDecimals, 0), dValue);
  return 1;
}

// Binary search that returns the index of an exact match, -1 without one and -2 when no times are
// held. Only with -1 can *pNearest name the entry before the time: among 930, 931 and 933, a
// search for 932 gives 1. It stays -1 for a time before the first entry.
int CIntradayFigure::FindTimeIndex(INT32 nTime, int* pNearest) const {
  if (pNearest) *pNearest = -1;
  if (m_Times.empty()) return -2;
  int lo = 0, hi = (int)m_Times.size() - 1, probe = -1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    probe = mid;
    if (m_Times[(size_t)mid] == nTime) return mid;
    if (m_Times[(size_t)mid] < nTime)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  // The nearest probed entry at or before the time.
  if (probe >= 0 && m_Times[(size_t)probe] > nTime) --probe;
  if (pNearest) *pNearest = probe;
  return -1;
}

// The way in for new page data. Up to four series pointers are copied into m_Series and SetData
// sees that copy, so the caller's pointer array may go afterwards, but not the buffers behind it.
// m_Update keeps the other numbers with its series pointer cleared.
void CIntradayFigure::UpdateSeries(const FigureSeriesUpdate& update, CViewObject* pView) {
  m_Update = update;
  for (int i = 0; i < 4; ++i) m_Series[i] = nullptr;
  if (update.pointCount > 0 && update.series)
    for (int i = 0; i < update.seriesCount && i < 4; ++i) m_Series[i] = update.series[i];
  if (update.pointCount <= 0) m_Update.seriesCount = 0;
  m_Update.series = nullptr;
  ++m_nUpdates;
  FigureSeriesUpdate copy = update;
  copy.series = m_Series;
  // Figures test seriesCount before they read a series after the first, so it may not exceed the
  // four slots held. Slot 0 is read without that test once there are points, and is null if none
  // came.
  if (copy.seriesCount > 4) copy.seriesCount = 4;
  if (!update.series) copy.seriesCount = 0;
  SetData(copy, pView ? pView : m_pView);
}

void CIntradayFigure::SetData(const FigureSeriesUpdate&, CViewObject* pView) {
  m_rcDrawn = m_rcCurrent;
  RedrawFigure(pView);
}

void CIntradayFigure::RedrawFigure(CViewObject* pView) {
  if (!pView) pView = m_pView;
  // A hidden figure, or one with no view at all, asks for no repaint.
  if (pView && IsVisible()) pView->RedrawObject(this);
}

// Recomputes the attached formula over the bars of the page's data source. m_nFormulaRuns counts
// the calls, including those that return because no formula is attached.
void CIntradayFigure::CalcOverlaySeries(CKPDataSource* pSource, CViewObject* pView) {
  ++m_nFormulaRuns;
  if (!m_pObject || !pSource) return;
  // The lines run over the minutes the page has filled, not over the whole day's points.
  const int nBars = pSource->GetSeriesCount(SeriesClose);
  // The count is passed on even when it is 0, because HasIndicatorLines decides by it whether
  // there are lines to draw.
  if (nBars != m_pObject->GetBarCount()) m_pObject->SetBarCount(nBars);
  if (nBars > 0) m_pObject->Compute(pSource, 0, nBars, nullptr, this);
  m_rcDrawn = m_rcCurrent;
  RedrawFigure(pView);
}

// Works as a switch: null or the formula already shown removes the indicator, another one is bound
// through ToggleFormula. If the binding yields no object, m_pIndicatorFormula stays null, so the
// same formula can be tried again.
void CIntradayFigure::ToggleIndicator(const void* pFormula, CViewObject* pView) {
  if (!pFormula || pFormula == m_pIndicatorFormula) {
    delete m_pObject;
    m_pObject = nullptr;
    m_pIndicatorFormula = nullptr;
  } else {
    // Bound by name as the K-line pane binds a dropped formula; its lines wait for the
    // page's next computation over its data source.
    ToggleFormula(nullptr, pFormula);
    m_pIndicatorFormula = m_pObject ? pFormula : nullptr;
    // The title's name stands out against the figure's background, as on the K-line page.
    if (m_pObject)
      if (ColorItem* pBack = FindPainterColour("\xCD\xBC\xD0\xCE\xB1\xB3\xBE\xB0"))  // 图形背景
        m_pObject->GetLink().colour.colour = pBack->GetInverseColor();
  }
  m_rcDrawn = m_rcCurrent;
  RedrawFigure(pView);
}

int CIntradayFigure::IndicatorTitleOffset() const {
  // The figure's own title ends 70 pixels after its recorded width.
  if (m_nTitleWidth <= 0 || !m_pPainter) return 0;
  // The figures record the title's width less 70, so 70 is added back here, and 8 pixels part the
  // two titles. A recorded 130 with the drawing rectangle at 40 gives 130 + 78 - 40 = 168.
  return std::max(0, m_nTitleWidth + 70 + 8 - PainterOf(this)->GetDrawRect().left);
}

BOOL CIntradayFigure::HasIndicatorLines() const { return m_pObject && m_pObject->HoldsValues() && m_pObject->GetBarCount() > 0; }

// Draws the formula's lines over the shown points, then its title. With bOwnRange the lines get a
// scale of their own; without it they use the scale last set on the painter, so the figure has to
// set its value range first.
void CIntradayFigure::DrawIndicator(CDC* pDC, BOOL bOwnRange, int nTitleOffset) {
  if (!pDC || !m_pPainter || !HasIndicatorLines() || m_nFirstShown < 0) return;
  const int nBars = m_pObject->GetBarCount();
  // Bounded by the computed bars, the window and the x table: 120 bars with a window from point
  // 100 leave 20 to draw, even if the window is wider.
  const int n = std::min({nBars - m_nFirstShown, m_nShownCount, (int)m_XTable.size() - m_nFirstShown});
  if (n <= 0) return;
  if (bOwnRange) {
    // The indicator's own scale over the shown minutes; the figure's grid and frame stay.
    m_pObject->CalcRange(this, m_nFirstShown, m_nFirstShown + n, 0);
    double dLower = m_pObject->GetGroupLowest().value, dUpper = m_pObject->GetGroupHighest().value;
    // A flat indicator would have a range without height, so its top is put one unit above.
    if (dUpper <= dLower) dUpper = dLower + 1;
    PainterOf(this)->SetValueRange(dLower, dUpper, (dUpper - dLower) / std::max(m_nRows, 1), 0, 1, m_nDecimals, -1);
  }
  m_pObject->DrawLines(pDC, this, m_nFirstShown, n);
  // The title shows the value under the cursor, or that of the last bar when there is no cursor or
  // it stands beyond the computed bars.
  const int nBar = m_nCursor >= 0 && m_nCursor < nBars ? m_nCursor : nBars - 1;
  m_nTitleEnd = m_pObject->DrawTitle(pDC, this, nBar, 0, nTitleOffset);
}

void CIntradayFigure::MoveCursor(int nIndex, CViewObject*, CDC*) {
  // An index outside the points clears the cursor and is not clamped. It may still lie beyond the
  // filled points, so code that reads values has to check that too.
  m_nCursor = nIndex >= 0 && nIndex < m_nTotalPoints ? nIndex : -1;
}

DWORD CIntradayFigure::GetPainterOptions() const { return m_pPainter ? PainterOf(this)->GetFlags() : 0; }

void CIntradayFigure::ChangePainterOptions(DWORD dwSet, DWORD dwClear) {
  if (!m_pPainter) return;
  const DWORD dwOld = PainterOf(this)->GetFlags();
  PainterOf(this)->SetFlags(dwSet, dwClear);
  // The flags can change the margins and with them the plot, so a real change needs a new layout;
  // a pane without a rectangle waits for SetRect.
  if (PainterOf(this)->GetFlags() != dwOld && !m_rcCurrent.IsRectEmpty()) LayOut();
}

// Counts the points to draw from m_nFirstShown on: 100 filled of 241 shown give 100. It is 0 or
// negative when the window starts past the filled points, so callers must test it.
int CIntradayFigure::ShownPoints(int nValid) const {
  return std::min({m_nTotalPoints - m_nFirstShown, m_nShownCount, nValid - m_nFirstShown});
}

BOOL CIntradayFigure::ShowsTitle() { return HasTitleData(); }

// Both bits have to be set; either one alone leaves the figure drawn.
BOOL CIntradayFigure::IsSuppressed() const { return (m_dwStyle & 0x804000) == 0x804000; }

// ---- The price trend ----

IMPLEMENT_DYNCREATE(CDrawTStockTrend, CDrawTechKLine)

CDrawTStockTrend::CDrawTStockTrend() : CDrawTStockTrend(CRect(), nullptr, 0) {}

CDrawTStockTrend::CDrawTStockTrend(const RECT& rect, const int creation[4], DWORD dwExtra)
    : CIntradayFigure(rect, creation, dwExtra | 0x4700) {
  // RecalAxisScalePos reads kind 2 as centred and makes the rows even, so the call below must come
  // after this.
  m_nFigureKind = 2;
  m_nDivisor = 1000;
  m_nDecimals = 2;
  RecalAxisScalePos();
  SetName(kTrendName);
  // The page draws the title strip while the figure draws; the text lets it show.
  SetTitleText(kTrendName);
}

void CDrawTStockTrend::SetStockRecord(const StockRecord* pRecord) {
  if (!pRecord) return;
  CIntradayFigure::SetStockRecord(pRecord);
  SetValueFormat(GetPriceUnit(pRecord), GetStockPriceDecimals(pRecord));
}

CString CDrawTStockTrend::GetName() const {
  if (m_pParent && (m_pParent->GetStyle() & kPageTicks)) return kTickName;
  return CIntradayFigure::GetName();
}

// Finds the half range, the largest distance from the reference that the centred scale has to
// show, then the row step and the area to repaint. The series are the points, the average line and
// the extra line buffers; a fourth, if not null, only says that the average counts in the range.
void CDrawTStockTrend::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = u.pointCount;
  if (u.pointCount <= 0) {
    m_nPointCount = 0;
    m_dStep = 0;
    m_nHalfRange = m_nReference = 0;
    m_pPoints = nullptr;
    m_pAverages = nullptr;
    m_pLineBuffers = nullptr;
    // Percent mode never lowers the ratio by itself, so an empty update has to put it back to 0.
    if (m_pScale) m_pScale->ratio = 0.0;
    return;
  }
  m_pPoints = static_cast<const MinutePoint*>(u.series[0]);
  m_pAverages = u.seriesCount >= 2 ? static_cast<const INT32*>(u.series[1]) : nullptr;
  m_pLineBuffers = u.seriesCount >= 3 ? static_cast<const CTrendFieldBufferMap*>(u.series[2]) : nullptr;
  m_bAverageInRange = u.seriesCount >= 4 && u.series[3];

  const INT32 lPrevious = m_nReference;
  // Must be read before m_nReference changes, because RowStep depends on the reference outside
  // price mode.
  const double dPreviousStep = RowStep();
  const INT32 R = u.referencePrice;
  m_nReference = R;
  const int nHalfRows = m_nRows / 2;
  // A damaged answer's reference, high and low may lie further apart than an int reaches:
  // their distances saturate.
  const auto distance = [](double dFrom, double dTo) { return trend::ToInt32(dTo - dFrom); };
  INT32 nMinimum = 0;
  // The minimum gives each row at least one unit of the last shown decimal, or neighbouring rows
  // would carry the same label. With divisor 1000, two decimals and 4 half rows it is 1000 / 100 *
  // 4 = 40.
  if (m_nDecimals > 0)
    nMinimum = distance(R, trend::ToInt32((double)m_nDivisor / std::pow(10.0, m_nDecimals) * nHalfRows + R + 0.5));

  const int nFirst = u.firstChanged, nCount = u.pointCount;
  const BYTE* pRecords = reinterpret_cast<const BYTE*>(m_pPoints);
  const auto priceDeviation = [&] {
    return m_pPoints ? CKPMinuteFigure::MaxDeviationOfPositive(pRecords, nFirst, nCount, R, 0) : 0;
  };
  // The last two cases below build on the old half range, because priceDeviation scans only from
  // nFirst on and would miss an earlier extreme.
  INT32 H = m_nHalfRange;
  bool bAverage = false;
  if (m_pLineBuffers) {
    // The day's high and low give the start when both are known, and the lines may widen it. A
    // reference of 10000 with high 10150 and low 9900 gives max(150, 100) = 150.
    H = u.dayHigh > 0 && u.dayLow > 0 ? std::max(distance(R, u.dayHigh), distance(u.dayLow, R)) : 0;
    m_pLineBuffers->ForEach([&](SHORT, const TrendFieldBuffer& buffer) {
      if (!buffer.values) return;
      const INT32 m = CKPMinuteFigure::MaxAbsDeviation(buffer.values, nFirst, std::min(nCount, buffer.count), R, 0);
      if (m > H) H = m;
    });
  } else if (u.dayHigh == u.dayLow && u.dayHigh != 0) {
    // With one price as both high and low the points alone decide, and the old half range is not
    // carried over.
    H = priceDeviation();
    bAverage = true;
  } else if (u.dayHigh != 0 && u.dayLow != 0) {
    H = std::max({H, distance(R, u.dayHigh), distance(u.dayLow, R), priceDeviation()});
  } else {
    // High or low is missing, so the range can only grow from the points, and from the average
    // line if that counts.
    H = std::max(H, priceDeviation());
    bAverage = true;
  }
  if (bAverage && m_bAverageInRange && m_pAverages) {
    const INT32 m = CKPMinuteFigure::MaxAbsDeviation(m_pAverages, nFirst, nCount, R, H);
    if (m > H) H = m;
  }
  m_nHalfRange = std::max(H, nMinimum);
  // The rows cover the half range twice, above and below the reference: 150 over 6 rows makes
  // steps of 50.
  m_dStep = m_nRows > 0 ? 2.0 * m_nHalfRange / m_nRows : 0.0;
  UpdateScaleRatio();
  // The same scale keeps the lines before the first changed point where they are.
  const bool bSameScale = RowStep() == dPreviousStep && lPrevious == R;
  // A first point of 0 makes TailOfPlot return the whole drawing rectangle.
  m_rcDrawn = TailOfPlot(bSameScale ? nFirst : 0);
  // A new reference moves every scale label: the whole height is repainted.
  if (lPrevious != R) m_rcDrawn.top = m_rcCurrent.top;
  RedrawFigure(pView);
}

// Writes the figure's scale into the state that RowStep and the overlays read: a fraction of the
// reference in the percent modes, the step itself in price mode. In percent mode the ratio only
// grows, so the widest figure using the state decides. A reference of 10000 with 3 half rows of 50
// gives 150 / 10000 = 0.015.
void CDrawTStockTrend::UpdateScaleRatio() {
  if (!m_pScale) return;
  switch (m_pScale->mode) {
    case TRENDSCALE_PERCENT:
      if (m_nReference != 0) {
        const int nHalfRows = m_nRows / 2;
        const double r =
            (double)((INT64)SaturatedInt(nHalfRows * m_dStep + m_nReference + 0.5) - m_nReference) / m_nReference;
        m_pScale->ratio = std::max(r, m_pScale->ratio);
      }
      break;
    case TRENDSCALE_TEN_PERCENT: m_pScale->ratio = 0.1; break;
    default: m_pScale->ratio = m_dStep; break;
  }
}

void CDrawTStockTrend::RecalAxisScalePos() {
  CIntradayFigure::RecalAxisScalePos();
  // A new height changes the rows but not the half range, so only the step is divided again.
  if (m_nRows > 0) m_dStep = 2.0 * m_nHalfRange / m_nRows;
  if (m_pParent) UpdateScaleRatio();
}

// Gives the step the drawing uses. In the percent modes it follows from the ratio: 0.1 of a
// reference of 10000 over 4 half rows is 250. In price mode it is the figure's own step.
double CDrawTStockTrend::RowStep() const {
  const int nHalfRows = m_nRows / 2;
  if (m_pScale && m_pScale->mode != TRENDSCALE_PRICE && nHalfRows > 0) return m_nReference * m_pScale->ratio / nHalfRows;
  return m_dStep;
}

void CDrawTStockTrend::Draw(CDC* pDC, int) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || IsSuppressed() || !m_pPainter) return;
  const int n = ShownPoints(m_nPointCount);
  const double s = RowStep();
  // Adds one spare row above and below, matched by the m_nRows + 2 divisions: 6 rows of 50 give h
  // = 4 * 50 = 200 and 8 divisions of 50. ShownValueRange has to use the same h, or the cursor's
  // value would not fit the drawn scale.
  const double h = (m_nRows / 2 + 1) * s;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(SaturatedInt(m_nReference - h), SaturatedInt(m_nReference + h), s, m_nReference,
                            m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows + 2);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  DrawLines(pDC, m_nFirstShown, n, h);
  BOOL bOwnTitle = FALSE;
  // Cleared first, because IndicatorTitleOffset takes a recorded width for a title that stands in
  // the pane.
  m_nTitleWidth = 0;
  if (ShowsTitle()) {
    if (m_pParent)
      m_nTitleWidth = m_pParent->DrawTitle(PainterOf(this)) - 70;
    else
      bOwnTitle = TRUE;
  }
  PainterOf(this)->EndDraw(pDC);
  if (bOwnTitle) DrawIndicatorTitle(pDC);
  // An indicator on the price figure shares its price scale (a moving average of the
  // minutes lies over the price line).
  DrawIndicator(pDC, FALSE, IndicatorTitleOffset());
}

void CDrawTStockTrend::DrawThroughInterface(CDC* pDC, int nStart, int nCount) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || IsSuppressed() || !m_pPainter) return;
  const double s = RowStep();
  // No spare row here, unlike in Draw, so the scale ends at the half rows and has m_nRows
  // divisions.
  const double h = (m_nRows / 2) * s;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(SaturatedInt(m_nReference - h), SaturatedInt(m_nReference + h), s, m_nReference,
                            m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  const int nStartAt = std::max(nStart, 0);
  DrawLines(pDC, nStartAt, std::min(nCount, m_nPointCount - nStartAt), h);
  m_nTitleWidth = ShowsTitle() && m_pParent ? m_pParent->DrawTitle(PainterOf(this)) : 0;
  PainterOf(this)->EndDraw(pDC);
}

// The caller passes the h it used for SetValueRange; another value would draw the lines off the
// grid's labels.
void CDrawTStockTrend::DrawLines(CDC*, int nFirst, int nCount, double h) {
  const INT32 nTop = SaturatedInt(m_nReference + h), nBottom = SaturatedInt(m_nReference - h);
  if (nCount <= 0 || nFirst < 0 || !XTable(nFirst)) return;
  nCount = std::min(nCount, (int)m_XTable.size() - nFirst);
  // Extra line buffers take the place of the average and price lines.
  if (m_pLineBuffers) {
    DrawLineBuffers(nTop, nBottom, nCount);
    return;
  }
  ClipToDrawn(&nFirst, &nCount);
  // The average goes first, so that the price line lies over it where they cross.
  if (m_pAverages)
    PainterOf(this)->DrawIntLine(0, XTable(nFirst), m_pAverages + nFirst, nCount, nTop, nBottom,
                            FindPainterColour(kAverageLine));
  if (m_pPoints)
    PainterOf(this)->DrawMarkedLine(0, XTable(nFirst), reinterpret_cast<const BYTE*>(m_pPoints + nFirst), nCount, nTop,
                               nBottom, FindPainterColour(kPriceLine), FALSE);
}

void CDrawTStockTrend::DrawLineBuffers(INT32 nTop, INT32 nBottom, int nCount) {
  const int nFirst = m_nFirstShown;
  m_pLineBuffers->ForEach([&](SHORT, const TrendFieldBuffer& buffer) {
    // A buffer may hold fewer points than the page, so each line stops at its own count, and one
    // that ends before the window is left out.
    if (!buffer.values || !buffer.style || nFirst >= buffer.count) return;
    PainterOf(this)->DrawIntLine(0, XTable(nFirst), buffer.values + nFirst, std::min(nCount, buffer.count - nFirst), nTop,
                            nBottom, buffer.style);
  });
}

// Direction 0 reads the scale out, any other value writes it in. A field holding MISSING_INT
// leaves its member alone, so a caller can set a single value.
int CDrawTStockTrend::ExchangeScaleState(ScaleState* pState, int nDirection) {
  if (!pState) return 0;
  if (nDirection == 0) {
    pState->step = m_dStep;
    pState->halfRange = m_nHalfRange;
    pState->referencePrice = m_nReference;
    return 1;
  }
  if (pState->step != (double)MISSING_INT) m_dStep = pState->step;
  if (pState->halfRange != MISSING_INT) m_nHalfRange = pState->halfRange;
  if (pState->referencePrice != MISSING_INT) m_nReference = pState->referencePrice;
  RedrawFigure(nullptr);
  return 1;
}

int CDrawTStockTrend::PositionOfX(int x, int y, int nFlag) {
  if (m_XTable.empty()) return -1;
  return CIntradayFigure::PositionOfX(x, y, nFlag);
}

void CDrawTStockTrend::ShownValueRange(double* pTop, double* pBottom) {
  // The drawing keeps one row of room above and below the centred rows.
  const double h = (m_nRows / 2 + 1) * RowStep();
  *pTop = m_nReference + h;
  *pBottom = m_nReference - h;
}

// The base class converts through its own value range, so this is set again right before each
// conversion.
void CDrawTStockTrend::CentreValueRange() {
  const int nHalfRows = m_nRows / 2;
  SetValueRange(SaturatedInt(m_nReference + nHalfRows * m_dStep + 0.5),
                SaturatedInt(m_nReference - nHalfRows * m_dStep + 0.5));
}

ValuePoint CDrawTStockTrend::PointToValue(int x, int y) {
  CentreValueRange();
  return CIntradayFigure::PointToValue(x, y);
}

POINT CDrawTStockTrend::ValueToPoint(double dIndex, double dValue) {
  CentreValueRange();
  return CIntradayFigure::ValueToPoint(dIndex, dValue);
}

// Gives the first, last, highest and lowest price of an interval, chosen by two times or, when
// both are -1, by the marks. It returns 0 when no valid point lies in the interval, and the record
// is then unchanged.
int CDrawTStockTrend::GetIntervalStatistics(IntervalStatistics* pStats) {
  if (!pStats || !m_pPoints) return 0;
  const int L = std::min(m_nTotalPoints, m_nFirstShown + m_nShownCount);
  int b, e, nCount;
  if (pStats->startDate == -1 && pStats->endDate == -1) {
    // A mark end of 99 and a length of 10 give e = 101 and b = 91, so the count of 10 covers
    // points 91 to 100.
    e = (int)(m_fMarkEnd + 2.0);
    b = (int)(e - m_fMarkLength);
    if (b >= L) return 0;
    b = std::max(b, 0);
    e = std::min(e, L - 1);
    nCount = (int)m_fMarkLength;
    if (nCount > e - b + 1) nCount = e - b + 1 >= m_nTotalPoints ? m_nTotalPoints : e - b + 1;
  } else {
    if (pStats->startDate > pStats->endDate) return 0;
    int nNear;
    int k = FindTimeIndex(pStats->endDate, &nNear);
    // A time between two entries takes the earlier one. If no times are held, both ends become -2
    // and the test of e against b below returns 0.
    e = k >= 0 ? k : k == -1 ? (nNear >= 0 ? nNear : L) : k;
    k = FindTimeIndex(pStats->startDate, &nNear);
    b = k >= 0 ? k : k == -1 ? (nNear >= 0 ? nNear : 0) : k;
    if (b >= L) return 0;
    nCount = e - b + 1;
    if (nCount < 1) return 0;
    b = std::max(b, 0);
    e = std::min(e, L);
  }
  if (e < b || nCount < 1) return 0;
  // The interval ends at the last valid point shown, whatever the times or marks asked.
  nCount = std::min(nCount, std::min(L, m_nPointCount) - b);
  if (nCount < 1) return 0;
  // Clears from key to the end only, so the request's own fields must stand before key to survive.
  std::memset(&pStats->key, 0, sizeof *pStats - offsetof(IntervalStatistics, key));
  pStats->count = nCount;
  if (m_pStock) pStats->key = m_pStock->m_Key;
  INT32 lHigh = PriceAt(m_pPoints, b), lLow = lHigh;
  for (int i = b; i < b + nCount; ++i) {
    const INT32 v = PriceAt(m_pPoints, i);
    lHigh = std::max(lHigh, v);
    lLow = std::min(lLow, v);
  }
  pStats->firstPrice = PriceAt(m_pPoints, b);
  pStats->highPrice = lHigh;
  pStats->lowPrice = lLow;
  pStats->lastPrice = PriceAt(m_pPoints, b + nCount - 1);
  // The price before the interval is that of the point before it; from the day's first point it is
  // the previous close, or the first price itself when no stock is set.
  if (b > 0)
    pStats->previousPrice = PriceAt(m_pPoints, b - 1);
  else
    pStats->previousPrice = m_pStock ? m_pStock->m_lPrevClose : pStats->firstPrice;
  return 1;
}

// ---- Overlays ----

CDrawTStockOverlay::CDrawTStockOverlay(const RECT& rect, const int creation[4], const StockRecord* pStock)
    : CDrawTStockTrend(rect, creation, 0) {
  SetTitleText("");  // the page's title strip names the overlay
  SetStockRecord(pStock);
}

CDrawTStockOverlay::~CDrawTStockOverlay() { FreeBuffers(); }

const ColorItem* CDrawTStockOverlay::GetColour() const {
  return m_pColour ? m_pColour : FindPainterColour(kSellLine);
}

void CDrawTStockOverlay::Draw(CDC* pDC, int) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  const int n = ShownPoints(m_nPointCount);
  const int nHalfRows = m_nRows / 2;
  double s = m_dStep;
  // The shared ratio puts the overlay on the main line's percent scale whatever its own price.
  // With ratio 0.02, reference 5000 and 4 half rows, s is 25 and the scale reaches 100, or 2
  // percent, to each side.
  if (m_pScale && m_pScale->mode != TRENDSCALE_PRICE && nHalfRows > 0)
    s = m_nReference * m_pScale->ratio / nHalfRows;
  else if (m_pScale && m_pParent && (m_pParent->GetStyle() & kPageMultiDay))
    s = m_pScale->ratio;
  const double h = nHalfRows * s;
  const INT32 nBottom = SaturatedInt(m_nReference - h + 0.5), nTop = SaturatedInt(m_nReference + h + 0.5);
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(nBottom, nTop, s, m_nReference, m_nDivisor, m_nDecimals, 0);
  if (m_pPoints && n > 0 && XTable(m_nFirstShown))
    PainterOf(this)->DrawMarkedLine(0, XTable(m_nFirstShown), reinterpret_cast<const BYTE*>(m_pPoints + m_nFirstShown),
                               std::min(n, (int)m_XTable.size() - m_nFirstShown), nTop, nBottom, GetColour(),
                               IsSelected());
  PainterOf(this)->EndDraw(pDC);
  DrawIndicatorTitle(pDC);
}

// The low word of dwPacked is the legend's left edge, read as signed, and the high word its width:
// 0x00500028 covers x from 40 up to but not including 120. The legend takes the top 20 pixels, and
// a hit selects this overlay.
int CDrawTStockOverlay::HitTestLegend(DWORD dwPacked, POINT point) {
  if (!m_pPainter) return 0;
  CRect rc = PainterOf(this)->GetDrawRect();
  rc.left = (SHORT)LOWORD(dwPacked);
  rc.right = rc.left + HIWORD(dwPacked);
  rc.bottom = rc.top + 20;
  if (!rc.PtInRect(point)) return 0;
  SetSelected(m_nNumber);
  RedrawFigure(nullptr);
  return 1;
}

void CDrawTStockOverlay::FreeBuffers() {
  // The figure still points into its own arrays; an empty update drops those pointers before the
  // arrays are deleted, and SetData returns on it without asking for a redraw.
  if (m_pOwnPoints) UpdateSeries(FigureSeriesUpdate{}, nullptr);
  delete[] m_pOwnPoints;
  delete[] m_pOwnVolumes;
  delete[] m_pOwnAverages;
  m_pOwnPoints = nullptr;
  m_pOwnVolumes = m_pOwnAverages = nullptr;
  m_nBufferCount = 0;
  filledCount = 0;
  lastTotalVolume = totalAmount = 0;
}

// Replaces the buffers with zero-filled ones owned by the overlay. The old ones go first, so a
// count of 0 or less just frees them and returns FALSE. SetTotalPoints then gives the x table the
// same length, since both are read by the same index.
BOOL CDrawTStockOverlay::AllocateBuffers(int nCount) {
  FreeBuffers();
  if (nCount <= 0) return FALSE;
  m_pOwnPoints = new MinutePoint[nCount]();
  m_pOwnVolumes = new INT32[nCount]();
  m_pOwnAverages = new INT32[nCount]();
  m_nBufferCount = nCount;
  SetTotalPoints(nCount);
  return TRUE;
}

// ---- Volume ----

IMPLEMENT_DYNCREATE(CDrawTVolume, CDrawTechKLine)

CDrawTVolume::CDrawTVolume() : CDrawTVolume(CRect(), nullptr, 0) {}

CDrawTVolume::CDrawTVolume(const RECT& rect, const int creation[4], DWORD dwExtra)
    : CIntradayFigure(rect, creation, dwExtra | 0x24000) {
  m_dTop = m_dBottom = 0;
  if (m_pPainter) *PainterOf(this)->AxisTextCell() = FindPainterColour(kVolumeAxis);
  m_nDivisor = 1;
  m_nDecimals = 0;
  RecalAxisScalePos();
  SetName(kVolumeName);
}

void CDrawTVolume::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = u.pointCount;
  if (u.pointCount <= 0) {
    m_dTop = m_dStep = 0;
    m_nPointCount = 0;
    m_pVolumes = nullptr;
    m_pPoints = nullptr;
    return;
  }
  m_pVolumes = static_cast<const INT32*>(u.series[0]);
  // The points let the sticks be coloured as rising or falling, and count only when exactly two
  // series came.
  m_pPoints = u.seriesCount == 2 ? static_cast<const MinutePoint*>(u.series[1]) : nullptr;
  // An update of the last points keeps the top; a full answer may lower it.
  const INT32 nStart = u.firstChanged != 0 ? (INT32)m_dTop : 0;
  const INT32 nTop = CKPMinuteFigure::ScanMax(m_pVolumes, u.firstChanged, u.pointCount, nStart, nullptr);
  m_dTop = nTop;
  // With the same top the earlier sticks keep their heights, so the tail is enough. A top raised
  // from 5000 to 6000 shortens them all and needs a new step and a full repaint.
  if (nTop == nStart) {
    m_rcDrawn = TailOfPlot(u.firstChanged);
  } else {
    m_dStep = m_nRows > 0 ? (double)(INT32)m_dTop / m_nRows : 0.0;
    m_rcDrawn = m_rcCurrent;
  }
  RedrawFigure(pView);
}

void CDrawTVolume::ShownValueRange(double* pTop, double* pBottom) {
  *pTop = m_dTop;
  *pBottom = 0;
}

void CDrawTVolume::RecalAxisScalePos() {
  CIntradayFigure::RecalAxisScalePos();
  if (m_nTotalPoints != 0 && m_nRows > 0) m_dStep = (double)(INT32)m_dTop / m_nRows;
}

// Draws scale, grid and frame, then the sticks and, if the painter has a top margin, the title.
// Both callers wrap it in BeginDraw and EndDraw. With bBars FALSE it stops after the frame,
// leaving room for an indicator; bKeepTitle records the title's width for IndicatorTitleOffset.
void CDrawTVolume::DrawBars(int nFirst, int nCount, BOOL bKeepTitle, BOOL bBars) {
  PainterOf(this)->SetValueRange(0.0, m_dTop, 0.0, 0.0, m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  if (!bBars) {
    if (bKeepTitle) m_nTitleWidth = 0;
    return;
  }
  ClipToDrawn(&nFirst, &nCount);
  if (m_pVolumes && nCount > 0 && nFirst >= 0 && XTable(nFirst))
    PainterOf(this)->DrawSticksByRecord(XTable(nFirst), m_pPoints ? reinterpret_cast<const BYTE*>(m_pPoints + nFirst) : nullptr,
                                   m_pVolumes + nFirst, std::min(nCount, (int)m_XTable.size() - nFirst),
                                   (INT32)m_dTop, 0, FindPainterColour(kVolumeRise), FindPainterColour(kVolumeFall));
  int nTitle = 0;
  if (PainterOf(this)->GetFlags() & PAINTER_TOP_MARGIN) {
    const TitleTextItem item = MakeItem(m_bForex ? "\xCC\xF8\xB6\xAF\xC1\xBF   "   // 跳动量
                                                 : "\xB3\xC9\xBD\xBB\xC1\xBF   ",  // 成交量
                                        0.0, kVolumeAxis, 0);
    nTitle = PainterOf(this)->DrawTitleItems(&item, nullptr) - 70;
  }
  if (bKeepTitle) m_nTitleWidth = nTitle;
}

void CDrawTVolume::Draw(CDC* pDC, int) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || IsSuppressed() || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  // An indicator put on the figure stands in place of the bars and their title, on the
  // figure's grid.
  DrawBars(m_nFirstShown, ShownPoints(m_nPointCount), TRUE, !HasIndicatorLines());
  PainterOf(this)->EndDraw(pDC);
  if (HasIndicatorLines())
    DrawIndicator(pDC, TRUE, IndicatorTitleOffset());
  else
    DrawIndicatorTitle(pDC);
}

void CDrawTVolume::DrawThroughInterface(CDC* pDC, int nStart, int nCount) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || IsSuppressed() || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  const int nStartAt = std::max(nStart, 0);
  DrawBars(nStartAt, std::min(nCount, m_nPointCount - nStartAt), FALSE, TRUE);
  PainterOf(this)->EndDraw(pDC);
  DrawIndicatorTitle(pDC);
}

// Only the top of the scale is exchanged, and it travels in referencePrice; the other fields are
// neither read nor written.
int CDrawTVolume::ExchangeScaleState(ScaleState* pState, int nDirection) {
  if (!pState) return 0;
  if (nDirection == 0) {
    pState->referencePrice = (INT32)m_dTop;
    return 1;
  }
  if (pState->referencePrice != MISSING_INT) m_dTop = pState->referencePrice;
  RedrawFigure(nullptr);
  return 1;
}

// ---- Indicators ----

CIntradayIndicator::CIntradayIndicator(const RECT& rect, const int creation[4], LPCSTR pszAxisText)
    : CIntradayFigure(rect, creation, 0x4000) {
  if (m_pPainter) *PainterOf(this)->AxisTextCell() = FindPainterColour(pszAxisText);
}

void CIntradayIndicator::RecalAxisScalePos() {
  CIntradayFigure::RecalAxisScalePos();
  if (m_nRows >= 1 && m_nPointCount >= 1) {
    const int nSpan = trend::ToInt32(m_dTop - m_dBottom);  // the two ends may lie further apart than an int reaches
    m_dStep = (double)nSpan / m_nRows;
    // If the span was cut to what an int holds, the top comes down with it, so that step times
    // rows still equals the range.
    m_dTop = m_dBottom + nSpan;
  }
}

// Values do not survive a resize: the old storage is dropped and the new one starts at zero. A
// count of 0 or less leaves the buffer empty.
void CIntradayIndicator::ResizeOwned(std::vector<INT32>& buffer, int nCount) {
  buffer.clear();
  buffer.shrink_to_fit();
  if (nCount > 0) buffer.assign((size_t)nCount, 0);
}

// The common end of a SetData that has rescanned its range; the caller saves the old ends before
// the scan. An unchanged range repaints from nFirstChanged on, a changed one moves the whole line
// and needs a new step and the full pane.
void CIntradayIndicator::AfterScan(double dOldTop, double dOldBottom, int nFirstChanged, CViewObject* pView) {
  if ((INT32)m_dTop == (INT32)dOldTop && (INT32)m_dBottom == (INT32)dOldBottom) {
    m_rcDrawn = TailOfPlot(nFirstChanged);
  } else {
    const int nSpan = trend::ToInt32(m_dTop - m_dBottom);
    m_dStep = m_nRows > 0 ? (double)nSpan / m_nRows : 0.0;
    m_dTop = m_dBottom + nSpan;
    m_rcDrawn = m_rcCurrent;
  }
  RedrawFigure(pView);
}

void CIntradayIndicator::SetCursor(int nIndex, CViewObject* pView, CDC* pDC) {
  CIntradayFigure::MoveCursor(nIndex, pView);
  // A negative index goes to the last filled point, where MoveCursor alone would clear the cursor,
  // so the title falls back to the latest value. DrawValueTitle checks the index against the
  // filled points.
  m_nCursor = nIndex >= 0 ? nIndex : m_nPointCount - 1;
  if (pDC && m_rcCurrent.Height() > TitleHeight()) DrawValueTitle(pDC);
}

// A new value may be shorter than the one it replaces, so the band is filled first. One pixel at
// each side is spared.
void CIntradayIndicator::EraseTitleIfMoved(CDC* pDC) {
  if (m_nCursor == m_nDrawnCursor || !m_pPainter) return;
  CRect rc = PainterOf(this)->GetTitleBandRect();
  rc.DeflateRect(1, 0);
  pDC->FillSolidRect(&rc, ColourOf(kBackground, 0));
}

// Buy/sell force.

CDrawTBuySellForce::CDrawTBuySellForce(const RECT& rect, const int creation[4])
    : CIntradayIndicator(rect, creation, kForceAxis) {
  // The total does not change, but the still empty buffer makes this call allocate it.
  SetTotalPoints(m_nTotalPoints);
  SetName(kForceName);
}

void CDrawTBuySellForce::SetTotalPoints(int nCount) {
  // Has to come before the base call, which overwrites the old total compared here.
  if (m_Differences.empty() || nCount != m_nTotalPoints) ResizeOwned(m_Differences, nCount);
  CIntradayIndicator::SetTotalPoints(nCount);
}

void CDrawTBuySellForce::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = u.pointCount;
  if (u.pointCount <= 0) {
    m_nPointCount = 0;
    m_dTop = m_dBottom = m_dStep = 0;
    m_pBuy = m_pSell = nullptr;
    m_nCursor = -1;
    return;
  }
  m_nCursor = u.pointCount - 1;
  m_pBuy = static_cast<const INT32*>(u.series[0]);
  m_pSell = u.seriesCount >= 2 ? static_cast<const INT32*>(u.series[1]) : nullptr;
  const double dOldTop = (INT32)m_dTop, dOldBottom = (INT32)m_dBottom;
  // Buy and sell share one scale: the second scan goes on from the first one's top, and both use
  // the same m_dBottom.
  INT32 nTop = CKPMinuteFigure::ScanMaxValue(m_pBuy, u.firstChanged, u.pointCount, (INT32)m_dTop, &m_dBottom);
  nTop = CKPMinuteFigure::ScanMaxValue(m_pSell, u.firstChanged, u.pointCount, nTop, &m_dBottom);
  m_dTop = nTop;
  // The difference bars are scaled by the differences' range: a new one moves every bar.
  AfterScan(dOldTop, dOldBottom, FillDifferences() == m_DrawnRange ? u.firstChanged : 0, pView);
}

// Stores buy less sell from the first shown to the last filled minute and returns the largest and
// smallest. Both start at 0, so P >= 0 >= M: differences of 200 and -70 give exactly these, while
// 200 and 50 give 200 and 0.
std::pair<INT32, INT32> CDrawTBuySellForce::FillDifferences() {
  INT32 P = 0, M = 0;
  const int nEnd = m_pBuy && m_pSell ? std::min(m_nPointCount, (int)m_Differences.size()) : 0;
  for (int i = std::max(m_nFirstShown, 0); i < nEnd; ++i) {
    const INT32 d = (INT32)((INT64)m_pBuy[i] - m_pSell[i]);
    m_Differences[(size_t)i] = d;
    P = std::max(P, d);
    M = std::min(M, d);
  }
  return {P, M};
}

// The bars take the middle half of the height, and P and M must differ. For H = 200, P = 300 and M
// = -100 the zero line lies 50 + 25 = 75 above the bottom; the bars then reach 75 up and 25 down,
// from 150 to 50 above the bottom.
int CDrawTBuySellForce::ZeroLineY(const CRect& rc, INT32 P, INT32 M) {
  const double H = rc.bottom - rc.top;
  return rc.bottom - SaturatedInt(H * 0.25 - (H * M / ((double)P - M)) * 0.5 + 0.5, 1 << 24);
}

void CDrawTBuySellForce::Draw(CDC* pDC, int) {
  if (!pDC || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(m_dBottom, m_dTop, m_dStep, 0.0, m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  bool bComplete = false;
  const int n = ShownPoints(m_nPointCount);
  const int nFirst = m_nFirstShown;
  // An indicator put on the figure stands in place of its own lines.
  if (!HasIndicatorLines() && m_pBuy && m_pSell && n > 0 && nFirst >= 0 && nFirst < m_nPointCount && XTable(nFirst)) {
    // Computed again because the window may have moved since SetData. m_DrawnRange keeps the range
    // now on screen, against which SetData decides whether older bars must move.
    const auto [P, M] = m_DrawnRange = FillDifferences();
    // As P is never below 0 and M never above it, equality means that both are 0, and ZeroLineY
    // would divide by zero.
    if (P != M) {
      const int nEnd = std::min(m_nPointCount, (int)m_Differences.size());
      int nFrom = nFirst, nDraw = std::min(n, nEnd - nFirst);
      ClipToDrawn(&nFrom, &nDraw);
      const int H = m_rcLayout.Height();
      PainterOf(this)->DrawZeroLineBars(XTable(nFrom), m_Differences.data() + nFrom, nDraw, P - M, H / 2,
                                   ZeroLineY(m_rcLayout, P, M), FindPainterColour(kRise), FindPainterColour(kFall));
      PainterOf(this)->DrawIntLine(0, XTable(nFrom), m_pBuy + nFrom, nDraw, (INT32)m_dTop, (INT32)m_dBottom,
                              FindPainterColour(kBuyLine));
      PainterOf(this)->DrawIntLine(0, XTable(nFrom), m_pSell + nFrom, nDraw, (INT32)m_dTop, (INT32)m_dBottom,
                              FindPainterColour(kSellLine));
      bComplete = true;
    }
  }
  PainterOf(this)->EndDraw(pDC);
  if (HasIndicatorLines()) {
    DrawIndicator(pDC, TRUE, 0);
  } else if (bComplete) {
    // DrawValueTitle opens its own BeginDraw and EndDraw pair, so it follows the end of this one.
    DrawValueTitle(pDC);
    DrawIndicatorTitle(pDC);
  }
}

void CDrawTBuySellForce::DrawValueTitle(CDC* pDC) {
  if (!pDC || m_nCursor < 0 || !m_pBuy || !m_pSell || m_nCursor >= m_nPointCount || !m_pPainter) return;
  EraseTitleIfMoved(pDC);
  const int nDivisor = m_nDivisor > 0 ? m_nDivisor : 1;
  // The division drops fractions, and the difference is taken from the two shown numbers so that
  // the title adds up: with divisor 100, 250 and 199 show as 2 and 1 with a difference of 1.
  const INT32 nBuy = m_pBuy[m_nCursor] / nDivisor, nSell = m_pSell[m_nCursor] / nDivisor;
  const TitleTextItem name = MakeItem("\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0   ", 0.0, kForceAxis, 0);  // 买卖力道
  const TitleTextItem buy = MakeItem(" Buy\xA3\xBA", nBuy, kBuyLine, 0);
  const TitleTextItem sell = MakeItem(" Sell\xA3\xBA", nSell, kSellLine, 0);
  const TitleTextItem diff = MakeItem(" Diff\xA3\xBA", (double)nBuy - nSell, kDifference, 0);
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawTitleItems(&name, &buy, &sell, &diff, nullptr);
  PainterOf(this)->EndDraw(pDC);
  // EraseTitleIfMoved compares with this and fills the band only once the cursor stands elsewhere.
  m_nDrawnCursor = m_nCursor;
}

// Volume ratio.

CDrawTVolumeRatio::CDrawTVolumeRatio(const RECT& rect, const int creation[4])
    : CIntradayIndicator(rect, creation, kRatioAxis) {
  // The ratios are kept x 100: the axis shows them with two decimals, as the title does;
  // whole numbers would repeat one label over several rows.
  m_nDecimals = 2;
  RecalAxisScalePos();
  SetName(kRatioName);
}

void CDrawTVolumeRatio::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = u.pointCount;
  if (u.pointCount <= 0) {
    m_nPointCount = 0;
    m_dTop = m_dBottom = m_dStep = 0;
    m_pRatios = nullptr;
    m_nCursor = -1;
    return;
  }
  m_nCursor = u.pointCount - 1;
  m_pRatios = static_cast<const INT32*>(u.series[0]);
  const double dOldTop = (INT32)m_dTop, dOldBottom = (INT32)m_dBottom;
  m_dTop = CKPMinuteFigure::ScanMaxValue(m_pRatios, u.firstChanged, u.pointCount, (INT32)m_dTop, &m_dBottom);
  AfterScan(dOldTop, dOldBottom, u.firstChanged, pView);
}

void CDrawTVolumeRatio::Draw(CDC* pDC, int) {
  if (!pDC || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  // The fixed divisor fits the stored scale: 153 is labelled 1.53.
  PainterOf(this)->SetValueRange(m_dBottom, m_dTop, m_dStep, 0.0, 100, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  int nFrom = m_nFirstShown, n = ShownPoints(m_nPointCount);
  if (!HasIndicatorLines() && m_pRatios && n > 0 && XTable(nFrom)) {
    n = std::min(n, (int)m_XTable.size() - nFrom);
    ClipToDrawn(&nFrom, &n);
    PainterOf(this)->DrawIntLine(0, XTable(nFrom), m_pRatios + nFrom, n, (INT32)m_dTop, (INT32)m_dBottom,
                            FindPainterColour(kRatioLine));
  }
  PainterOf(this)->EndDraw(pDC);
  if (HasIndicatorLines()) {
    DrawIndicator(pDC, TRUE, 0);
    return;
  }
  DrawValueTitle(pDC);
  DrawIndicatorTitle(pDC);
}

void CDrawTVolumeRatio::DrawValueTitle(CDC* pDC) {
  if (!pDC || m_nCursor < 0 || !m_pRatios || m_nCursor >= m_nPointCount || !m_pPainter) return;
  EraseTitleIfMoved(pDC);
  const TitleTextItem name = MakeItem("\xC1\xBF\xB1\xC8\xD6\xB8\xB1\xEA   ", 0.0, kForceAxis, 0);  // 量比指标
  const TitleTextItem ratio = MakeItem(" \xC1\xBF\xB1\xC8\xA3\xBA", m_pRatios[m_nCursor] * 0.01, kRatioLine, 2);  // 量比：
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawTitleItems(&name, &ratio, nullptr);
  PainterOf(this)->EndDraw(pDC);
  m_nDrawnCursor = m_nCursor;
}

// Open interest.

CDrawTOpenInterest::CDrawTOpenInterest(const RECT& rect, const int creation[4])
    : CIntradayIndicator(rect, creation, kVolumeAxis) {
  SetTotalPoints(m_nTotalPoints);
  SetName(kInterestName);
}

void CDrawTOpenInterest::SetTotalPoints(int nCount) {
  if (m_Copy.empty() || nCount != m_nTotalPoints) ResizeOwned(m_Copy, nCount);
  CIntradayIndicator::SetTotalPoints(nCount);
}

// Copies the values into m_Copy, so drawing and title do not depend on the page's buffer after the
// update.
void CDrawTOpenInterest::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  if (u.pointCount <= 0) {
    m_nPointCount = 0;
    m_dTop = m_dBottom = m_dStep = 0;
    std::fill(m_Copy.begin(), m_Copy.end(), 0);
    m_nCopied = 0;
    return;
  }
  // The copy holds at most the figure's points; those before the first changed one that it
  // holds already stay.
  m_nPointCount = std::min(u.pointCount, (int)m_Copy.size());
  const INT32* pSource = static_cast<const INT32*>(u.series[0]);
  // Starts at the first changed point or at the end of the held values, whichever is earlier: with
  // 50 held and a first change at 60, points 50 to 59 are copied too.
  const int nFrom = std::clamp(std::min(u.firstChanged, m_nCopied), 0, std::max(m_nPointCount, 0));
  if (pSource && m_nPointCount > nFrom)
    std::memcpy(m_Copy.data() + nFrom, pSource + nFrom, sizeof(INT32) * (size_t)(m_nPointCount - nFrom));
  // A null source counts as nothing held, so the next update copies from the start.
  m_nCopied = pSource ? std::max(m_nPointCount, 0) : 0;
  if (m_nPointCount <= 0) return;
  INT32 nStart = (INT32)m_dTop;
  // A full answer starts the range again from its own values.
  if (u.firstChanged == 0) {
    // Starting at the first value and not at 0 keeps the scale close to the data; a line that
    // moves by 2000 around 500000 would otherwise look flat.
    m_dBottom = m_Copy[0];
    nStart = (INT32)m_dBottom;
  }
  m_dTop = CKPMinuteFigure::ScanMaxValue(m_Copy.data(), u.firstChanged, m_nPointCount, nStart, &m_dBottom);
  if ((INT32)m_dTop == nStart) {
    m_rcDrawn = TailOfPlot(u.firstChanged);
  } else {
    m_dStep = m_nRows > 0 ? (double)(INT32)m_dTop / m_nRows : 0.0;
    m_dTop = (INT32)m_dTop;
    m_rcDrawn = m_rcCurrent;
  }
  RedrawFigure(pView);
}

void CDrawTOpenInterest::Draw(CDC* pDC, int) {
  if (!pDC || !pDC->GetSafeHdc() || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(m_dBottom, m_dTop, m_dStep, 0.0, 1, 0, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(1);
  int nFrom = m_nFirstShown, n = ShownPoints(m_nPointCount);
  if (!HasIndicatorLines() && n > 0 && XTable(nFrom)) {
    n = std::min(n, (int)m_XTable.size() - nFrom);
    ClipToDrawn(&nFrom, &n);
    PainterOf(this)->DrawIntLine(0, XTable(nFrom), m_Copy.data() + nFrom, n, (INT32)m_dTop, (INT32)m_dBottom,
                            FindPainterColour(kRatioLine));
  }
  PainterOf(this)->EndDraw(pDC);
  if (HasIndicatorLines())
    DrawIndicator(pDC, TRUE, 0);
  else
    DrawIndicatorTitle(pDC);
}

// Draw does not call this for open interest; the title appears when SetCursor is given a DC.
void CDrawTOpenInterest::DrawValueTitle(CDC* pDC) {
  if (!pDC || !pDC->GetSafeHdc() || m_nCursor < 0 || m_nCursor >= m_nPointCount || !m_pPainter) return;
  EraseTitleIfMoved(pDC);
  const TitleTextItem name = MakeItem("\xD7\xDC\xB3\xD6\xD6\xB8\xB1\xEA", 0.0, kForceAxis, 0);  // 总持指标
  const TitleTextItem value = MakeItem("\xD7\xDC\xB3\xD6:", m_Copy[(size_t)m_nCursor], kRatioLine, 0);  // 总持:
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->DrawTitleItems(&name, &value, nullptr);
  PainterOf(this)->EndDraw(pDC);
  m_nDrawnCursor = m_nCursor;
}
