// The figures of the intraday page: the price trend (price and average lines, or the lines of
// a field-buffer map), another security's price line laid over it, the volume bars and the
// three indicator figures (buy/sell force, volume ratio, open interest). A figure keeps
// pointers into the page's buffers (handed over in a FigureSeriesUpdate), works out its value
// range and draws through its painter.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

#include "charts/techchart/DrawTechKLine.h"
#include "charts/intraday/IntradayRecords.h"
#include "core/securities/StockKey.h"

class CKPDataSource;
class CTrendFieldBufferMap;

// What a page hands a figure: pointers valid until the page's next update; a page sends an
// update with point count 0 before it frees or reallocates its buffers.
struct FigureSeriesUpdate {
  INT32 pointCount = 0;
  INT32 firstChanged = 0;
  INT32 referencePrice = 0;
  INT32 dayHigh = 0;
  INT32 dayLow = 0;
  INT32 seriesCount = 0;
  const void* const* series = nullptr;  // [0] points or int32 values, [1] ..., up to 4
};

#pragma pack(push, 1)
// The scale of a figure handed between figures and pages; a field holding 0x7FFFFFFF (the
// double: that number) is left alone when it is taken.
struct ScaleState {
  double step;
  INT32 halfRange;
  INT32 referencePrice;
};
static_assert(sizeof(ScaleState) == 16);

// The statistics of an interval of a figure's points.
struct IntervalStatistics {
  INT32 startDate;  // or the start in the figure's time values; -1 and -1: the marked range
  INT32 endDate;
  INT32 startTime;
  INT32 endTime;
  StockKey key;
  INT32 count;
  INT32 firstPrice;
  INT32 firstTime;
  INT32 highPrice;
  INT32 highTime;
  INT32 lowPrice;
  INT32 lowTime;
  INT32 lastPrice;
  INT32 lastTime;
  INT32 previousPrice;
  double amount;
  double volume;
  double averageSum;
  INT32 storeValue;
};
#pragma pack(pop)
static_assert(sizeof(IntervalStatistics) == 92);
static_assert(offsetof(IntervalStatistics, key) == 16 && offsetof(IntervalStatistics, amount) == 64);

// The scale modes that the trend figures of a page share.
// Parts of the intraday figures' time axis: a label at each part's start.
constexpr int kTimeAxisParts = 8;

enum TrendScaleMode : BYTE {
  TRENDSCALE_PRICE = 0,
  TRENDSCALE_PERCENT = 1,
  TRENDSCALE_TEN_PERCENT = 2,
};

// The scale of one page's trend figures: the ratio and mode they share, and the percentage
// ratio kept while the ten-percent scale is shown. Each page has its own.
struct TrendScaleState {
  double ratio = 0;
  BYTE mode = TRENDSCALE_PRICE;
  double savedRatio = 0;
  BYTE saved = 0;
};

// Switches a page's scale mode: asking for the ten-percent scale from the percentage scale
// keeps the percentage ratio, asking for it again restores it; any request in the
// ten-percent scale returns to the price scale.
void SetTrendScaleMode(TrendScaleState* pState, int nMode);

// The part of a chart pane that the intraday figures draw with: the value range with its
// step and rows, the points and their x positions, the shown range, the cursor and the
// drawn value title.
class CIntradayFigure : public CDrawTechKLine {
 public:
  // The creation record {0, 0, narrow, 0}: the third value makes the figure end one pixel
  // short of the page's right edge. `dwPainterBits` are ORed into the painter's options.
  CIntradayFigure(const RECT& rect, const int creation[4], DWORD dwPainterBits);

  // ---- Pane ----
  // The total number of points; 0 clears the cursor.
  void SetTotalPoints(int nCount) override;
  // Rebuilds the rows and the x positions of the points for the figure's size (one position
  // per point, no bar widths); figures then fix their step.
  void RecalAxisScalePos() override;
  // Recomputes the formula lines of the figure from the page's data source.
  void CalcOverlaySeries(CKPDataSource* pSource, CViewObject* pView) override;
  // Gives the figure the indicator of a formula (a CExpression), or takes it away when the
  // figure shows that formula already.
  void ToggleIndicator(const void* pFormula, CViewObject* pView);
  const void* GetIndicatorFormula() const { return m_pIndicatorFormula; }
  // Whether the figure's indicator has computed lines to draw.
  BOOL HasIndicatorLines() const;
  // Moves the cursor to a point (-1 hides it).
  void MoveCursor(int nIndex, CViewObject* pView, CDC* pDC = nullptr) override;
  // The point index under an x (-1 outside the points).
  int PositionOfX(int x, int y, int nFlag) override;
  // The 1-based number of the point under a point of the plot area, 0 elsewhere.
  int HitTest(int x, int y, CViewObject* pView, int nFlag, LPARAM lExtra) override;
  // The value at the point's height as the fourth text (a CursorTexts); 0 outside the plot.
  int GetCursorTexts(void* pRecord, int nPoint, POINT point) override;
  // Whether a point lies strictly inside the plot area (between the painter's margins).
  BOOL IsInPlot(int x, int y) const;
  // The values at the top and the bottom of the plot area as the figure draws them.
  virtual void ShownValueRange(double* pTop, double* pBottom);
  // The screen y of a value and the value of a screen y, through the shown range.
  int YOfValue(double dValue);
  double ValueOfY(int y);
  virtual int GetIntervalStatistics(IntervalStatistics*) { return 0; }
  // Direction 0 writes the scale into the record, else takes it; 0 when not taken.
  virtual int ExchangeScaleState(ScaleState*, int) { return 0; }
  // Index of an exact time of the page's points; else -1 with the nearest probed index (-1
  // before the first), -2 without time data.
  int FindTimeIndex(INT32 nTime, int* pNearest) const;
  // Takes the page's times of its points; those before nFirst are the ones taken last time.
  void SetTimeData(const INT32* pTimes, int nCount, int nFirst = 0);
  double GetPointX(int nIndex) const;
  // The time axis names the time of a point.
  void FormatAxisLabel(CString& text, int nValue, int nKind) override;
  // The points of one day of a page that shows several days side by side (0: the points are
  // no days). Whole days of points divide the time axis at the days' starts, and each day in
  // equal parts of its minutes.
  void SetDayPoints(int nPoints) { m_nDayPoints = std::max(nPoints, 0); }
  // The parts of the time axis and the point its label k (0 to the parts) names.
  int GetAxisParts() const { return m_nAxisParts; }
  int AxisLabelPoint(int k) const;
  const ItemPosition* XTable(int nFirst) const {
    return nFirst >= 0 && nFirst < (int)m_XTable.size() ? &m_XTable[(size_t)nFirst] : nullptr;
  }

  // ---- Series ----
  // Takes the page's series (count 0 forgets them) and asks the view to redraw the figure.
  void UpdateSeries(const FigureSeriesUpdate& update, CViewObject* pView);
  const FigureSeriesUpdate& GetUpdate() const { return m_Update; }
  const void* GetSeries(int n) const { return n >= 0 && n < m_Update.seriesCount ? m_Series[n] : nullptr; }
  int GetUpdateCount() const { return m_nUpdates; }
  int GetFormulaRuns() const { return m_nFormulaRuns; }

  // ---- Layout and drawing state ----
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  // Shares per hand, by which volumes are shown.
  void SetUnit(int nUnit) { m_nUnit = nUnit; }
  int GetUnit() const { return m_nUnit; }
  // The painter's option word (the bits the page sets per display mode); a change lays the
  // figure out again, since the options decide the margins.
  DWORD GetPainterOptions() const;
  void ChangePainterOptions(DWORD dwSet, DWORD dwClear);
  BOOL IsNarrow() const { return m_bNarrow; }
  double GetTop() const { return m_dTop; }
  double GetBottom() const { return m_dBottom; }
  void SetValueBounds(double dTop, double dBottom) {
    m_dTop = dTop;
    m_dBottom = dBottom;
  }
  int GetFirstShown() const { return m_nFirstShown; }
  void SetShownRange(int nFirst, int nCount) {
    m_nFirstShown = nFirst;
    m_nShownCount = nCount;
  }
  void SetMarkRange(float fEnd, float fLength) {
    m_fMarkEnd = fEnd;
    m_fMarkLength = fLength;
  }
  int GetTitleWidth() const { return m_nTitleWidth; }
  // The text of the figure's tip (the page's axis option 2 clears it).
  void SetTipText(LPCSTR pszText) { m_strTipText = pszText ? pszText : ""; }
  const CString& GetTipText() const { return m_strTipText; }
  void SetEnabled(BOOL b) { m_bEnabled = b; }
  // The layout rectangle: the rectangle less the creation margins.
  const CRect& GetLayout() const { return m_rcLayout; }

 protected:
  // What each figure does with a new update.
  virtual void SetData(const FigureSeriesUpdate& update, CViewObject* pView);
  // Points drawn: min(total - first shown, shown points, valid points - first shown).
  int ShownPoints(int nValid) const;
  // A title shows with a title text, unless the view hides the titles.
  BOOL ShowsTitle();
  // The figure is drawn not at all on a history page that shows a past day by date.
  BOOL IsSuppressed() const;
  void LayOut();
  void RedrawFigure(CViewObject* pView);
  // The part of the plot that a change of the points from nFirstChanged on redraws: from the
  // point before it to the plot's right edge; the whole plot when that point is not shown.
  CRect TailOfPlot(int nFirstChanged) const;
  // Narrows a run of points to those that reach the clip box of the painter's DC, with a
  // point more on each side lying wholly outside it: a repaint of a strip draws there what a
  // whole pass draws (lines into the strip, the rise or fall of its first bar).
  void ClipToDrawn(int* pFirst, int* pCount) const;
  // Draws the indicator's lines over the shown points and its title line from the x
  // offset: in the value range the painter holds (the price figure's), or in the
  // indicator's own range over the shown points.
  void DrawIndicator(CDC* pDC, BOOL bOwnRange, int nTitleOffset);
  // The x offset after the figure's own title line, where an indicator's title starts.
  int IndicatorTitleOffset() const;

  // The pane's value range, rows, points, x positions, cursor and value format are the
  // K-line pane's members; the layout rectangle is the rectangle less the creation margins.
  float m_fMarkLength = 0;
  float m_fMarkEnd = 0;
  int m_nTitleWidth = 0;
  CString m_strTipText;
  BOOL m_bEnabled = TRUE;
  std::vector<INT32> m_Times;
  int m_nUnit = 100;
  FigureSeriesUpdate m_Update;
  const void* m_Series[4] = {};
  int m_nUpdates = 0;
  int m_nFormulaRuns = 0;
  BOOL m_bNarrow = FALSE;
  int m_nCreation[4] = {0, 0, 0, 0};
  const void* m_pIndicatorFormula = nullptr;
  int m_nDayPoints = 0;
  // The time axis of whole days: its days and parts (0 days: eight equal parts of the points).
  int m_nAxisDays = 0;
  int m_nAxisParts = kTimeAxisParts;
};

// The price trend: price and average lines on a value axis centred on the reference price,
// or the lines of a field-buffer map (the ETF lines).
class CDrawTStockTrend : public CIntradayFigure {
  DECLARE_DYNCREATE(CDrawTStockTrend)

 public:
  CDrawTStockTrend();
  CDrawTStockTrend(const RECT& rect, const int creation[4], DWORD dwExtra);

  // The page's shared scale; null without a page.
  void SetScaleState(TrendScaleState* pScale) { m_pScale = pScale; }
  TrendScaleState* GetScaleState() const { return m_pScale; }
  double* GetScaleRatio() const { return m_pScale ? &m_pScale->ratio : nullptr; }
  // The number of the screen of points shown on a tick chart (0 the first).
  int GetScreenIndex() const { return m_nScreenIndex; }
  void SetScreenIndex(int n) { m_nScreenIndex = n; }
  void SetReferencePrice(INT32 lPrice) { m_nReference = lPrice; }
  INT32 GetReferencePrice() const { return m_nReference; }
  INT32 GetHalfRange() const { return m_nHalfRange; }
  int GetPointCount() const { return m_nPointCount; }

  void RecalAxisScalePos() override;
  void Draw(CDC* pDC, int nFlags) override;
  // The drawing of the second interface: the range [S, B + L) set by its caller, no padding row.
  void DrawThroughInterface(CDC* pDC, int nStart, int nCount);
  int ExchangeScaleState(ScaleState* pState, int nDirection) override;
  void SetStockRecord(const StockRecord* pRecord) override;
  int PositionOfX(int x, int y, int nFlag) override;
  void ShownValueRange(double* pTop, double* pBottom) override;
  int GetIntervalStatistics(IntervalStatistics* pStats) override;
  ValuePoint PointToValue(int x, int y) override;
  POINT ValueToPoint(double dIndex, double dValue) override;
  CString GetName() const override;

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  // The page's ratio after a new step (nothing without the page's scale).
  void UpdateScaleRatio();
  // The row step the page's scale mode asks for.
  double RowStep() const;
  void DrawLineBuffers(INT32 nTop, INT32 nBottom, int nCount);
  void DrawLines(CDC* pDC, int nFirst, int nCount, double h);
  // Sets the value range to the reference +- half the rows.
  void CentreValueRange();

  INT32 m_nHalfRange = 0;
  INT32 m_nReference = 0;
  int m_nPointCount = 0;
  const MinutePoint* m_pPoints = nullptr;
  const INT32* m_pAverages = nullptr;
  const CTrendFieldBufferMap* m_pLineBuffers = nullptr;
  BOOL m_bAverageInRange = FALSE;
  TrendScaleState* m_pScale = nullptr;
  int m_nScreenIndex = 0;
};

// Another security's price line over the price figure: it owns its series, which its page
// fills from that security's minute answers and the quote pushes.
class CDrawTStockOverlay : public CDrawTStockTrend {
 public:
  CDrawTStockOverlay(const RECT& rect, const int creation[4], const StockRecord* pStock);
  ~CDrawTStockOverlay() override;

  void Draw(CDC* pDC, int nFlags) override;
  // The legend box of the overlay's name: packed x (low 16 bits, signed) and width (high);
  // a click inside selects the overlay. 1 when hit.
  int HitTestLegend(DWORD dwPacked, POINT point);
  // The page's selected overlay number (-1 none).
  void SetSelectionCell(SHORT* pSelected) { m_pSelected = pSelected; }
  BOOL IsSelected() const { return m_pSelected && *m_pSelected == m_nNumber; }
  void SetSelected(int n) {
    if (m_pSelected) *m_pSelected = (SHORT)n;
  }
  int GetNumber() const { return m_nNumber; }
  void SetNumber(int n) { m_nNumber = n; }
  void SetColour(const ColorItem* pItem) { m_pColour = pItem; }
  const ColorItem* GetColour() const;

  // Frees the series (after telling the figure they are gone).
  void FreeBuffers();
  // Zero-filled series of n points; FALSE when n is not positive.
  BOOL AllocateBuffers(int nCount);
  BOOL HasSeries() const { return m_pOwnPoints != nullptr; }
  int GetBufferCount() const { return m_nBufferCount; }
  MinutePoint* Points() { return m_pOwnPoints; }
  INT32* Volumes() { return m_pOwnVolumes; }
  INT32* Averages() { return m_pOwnAverages; }

  // The running figures of the merge.
  int filledCount = 0;
  double lastTotalVolume = 0;
  double totalAmount = 0;

 private:
  MinutePoint* m_pOwnPoints = nullptr;
  INT32* m_pOwnVolumes = nullptr;
  INT32* m_pOwnAverages = nullptr;
  int m_nBufferCount = 0;
  const ColorItem* m_pColour = nullptr;
  int m_nNumber = 0;
  SHORT* m_pSelected = nullptr;
};

// The volume bars below the price figure.
class CDrawTVolume : public CIntradayFigure {
  DECLARE_DYNCREATE(CDrawTVolume)

 public:
  CDrawTVolume();
  CDrawTVolume(const RECT& rect, const int creation[4], DWORD dwExtra);

  void RecalAxisScalePos() override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawThroughInterface(CDC* pDC, int nStart, int nCount);
  int ExchangeScaleState(ScaleState* pState, int nDirection) override;
  void ShownValueRange(double* pTop, double* pBottom) override;
  // Whether the page's security is a forex pair (the title then names ticks).
  void SetForex(BOOL b) { m_bForex = b; }

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  // The grid and frame, and with bBars the bars and their title.
  void DrawBars(int nFirst, int nCount, BOOL bKeepTitle, BOOL bBars);

  int m_nPointCount = 0;
  const INT32* m_pVolumes = nullptr;
  const MinutePoint* m_pPoints = nullptr;
  BOOL m_bForex = FALSE;
};

// The indicator figures below the volume bars: their ranges only widen until an update
// with count 0; their title shows the values at the cursor.
class CIntradayIndicator : public CIntradayFigure {
 public:
  CIntradayIndicator(const RECT& rect, const int creation[4], LPCSTR pszAxisText);

  void RecalAxisScalePos() override;
  // The cursor at a point (the last point when negative); with a device context the value
  // title is drawn at once when the figure is tall enough.
  void SetCursor(int nIndex, CViewObject* pView, CDC* pDC);
  void MoveCursor(int nIndex, CViewObject* pView, CDC* pDC = nullptr) override { SetCursor(nIndex, pView, pDC); }
  virtual void DrawValueTitle(CDC* pDC) = 0;
  int GetPointCount() const { return m_nPointCount; }

 protected:
  // The smallest height at which SetCursor draws the title.
  virtual int TitleHeight() const { return 0; }
  // Erases the title strip when the cursor moved since the title was drawn last.
  void EraseTitleIfMoved(CDC* pDC);
  // The range after a scan: a widened range takes a new step and repaints the whole figure,
  // else the plot from the first changed point on.
  void AfterScan(double dOldTop, double dOldBottom, int nFirstChanged, CViewObject* pView);
  // Frees and, for a count above 0, allocates an owned zero-filled buffer.
  static void ResizeOwned(std::vector<INT32>& buffer, int nCount);

  int m_nPointCount = 0;
};

class CDrawTBuySellForce : public CIntradayIndicator {
 public:
  CDrawTBuySellForce(const RECT& rect, const int creation[4]);
  void SetTotalPoints(int nCount) override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawValueTitle(CDC* pDC) override;
  // The zero line of the difference bars for the largest (P) and smallest (M) differences.
  static int ZeroLineY(const CRect& rcLayout, INT32 nMax, INT32 nMin);

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  // Fills the differences of the shown points; answers their largest and smallest (0 bound).
  std::pair<INT32, INT32> FillDifferences();
  const INT32* m_pBuy = nullptr;
  const INT32* m_pSell = nullptr;
  std::vector<INT32> m_Differences;
  std::pair<INT32, INT32> m_DrawnRange{0, 0};  // the differences' range of the last drawing
};

class CDrawTVolumeRatio : public CIntradayIndicator {
 public:
  CDrawTVolumeRatio(const RECT& rect, const int creation[4]);
  void Draw(CDC* pDC, int nFlags) override;
  void DrawValueTitle(CDC* pDC) override;

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  int TitleHeight() const override { return 1; }
  const INT32* m_pRatios = nullptr;
};

class CDrawTOpenInterest : public CIntradayIndicator {
 public:
  CDrawTOpenInterest(const RECT& rect, const int creation[4]);
  void SetTotalPoints(int nCount) override;
  void Draw(CDC* pDC, int nFlags) override;
  void DrawValueTitle(CDC* pDC) override;
  const INT32* GetCopy() const { return m_Copy.empty() ? nullptr : m_Copy.data(); }

 protected:
  void SetData(const FigureSeriesUpdate& update, CViewObject* pView) override;
  std::vector<INT32> m_Copy;
  int m_nCopied = 0;  // the points of the copy that hold the page's values
};
