// A pane of a chart page: the main K-line pane of the technical-analysis page, each indicator
// pane under it, the volume pane, the cost-distribution pane and, through subclasses, the
// index and intraday figures. A pane shows a window of consecutive bars out of the page's
// K-line records at one of seventeen bar widths (the scale level), with a first shown bar, a
// cursor bar and a value range. Its analysis object computes and draws the lines; the
// figure's painter maps bars and values to pixels.
//
// The sources: DrawTechKLine.cpp (construction, levels, layout, drawing), PaneData.cpp (data,
// window, value range, recomputation and the shared value and date helpers).
#pragma once

#include <utility>

#include <vector>

#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/ZoomRequest.h"
#include "core/securities/StockKey.h"
#include "core/tables/SmallTables.h"
#include "core/tables/KLineRecord.h"

class CCutTechAnalysis;
class CKPDataSource;
class CTechAnalysisObj;
class FigureDataRecord;

// The process-wide option word of the technical chart, zero at start, set by the K-line
// page's commands and read by every pane and the painter.
DWORD& TechChartOptions();
enum : DWORD {
  TECHOPT_HIGHLIGHT = 0x1,
  TECHOPT_TIME_GRID = 0x4,
  TECHOPT_RIGHT_ALIGNED = 0x20,
  TECHOPT_PAN_FIRST_OFFSET = 0x40,
  TECHOPT_CROSS_CURSOR = 0x200,
  TECHOPT_HIT_LINES = 0x1000,
  TECHOPT_EXRIGHTS = 0x40000,
  TECHOPT_EXRIGHTS_BACKWARD = 0x80000,
  TECHOPT_SCALE_RIGHT = 0x100000,
  TECHOPT_COST_IN_PANE = 0x200000,
  TECHOPT_COST_FOLLOWS_CURSOR = 0x400000,
  TECHOPT_COST_MODE = 0x800000,
  TECHOPT_FLAME_MODE = 0x1000000,
  TECHOPT_ACTIVITY_MODE = 0x2000000,
};

// The pane flags word.
enum : WORD {
  PANE_PLAIN = 0x0001,  // every bar shown over the whole width, no level, no analysis object
  PANE_LEVELS = 0x0002,
  PANE_COST = 0x0004,     // the cost-distribution pane
  PANE_FLIPPED = 0x0008,  // the value axis upside down
  PANE_TITLE_BUTTONS = 0x03E0,
  PANE_NO_SIDE_SCALE = 0x2000,
};

// Chart period codes.
enum : int {
  PERIOD_MIN1 = 1,
  PERIOD_MIN5 = 2,
  PERIOD_MIN15 = 3,
  PERIOD_MIN30 = 4,
  PERIOD_MIN60 = 5,
  PERIOD_DAY = 6,
  PERIOD_WEEK = 7,
  PERIOD_MONTH = 8,
  // PERIOD_MULTI (9), the user-defined multi-period, is the tables' own.
  PERIOD_MIN180 = 10,
};
// Units of the multi-period.
enum : int { MULTI_DAYS = 0, MULTI_MINUTES = 1, MULTI_SECONDS = 2 };

// The kind of a data block of pushed updates of the last bars; any other kind is a full set.
constexpr WORD PANE_BLOCK_PUSHED = 0x0A01;

// What the page hands its panes with every new data set; the records belong to the page.
struct PaneDataBlock {
  WORD kind = 0;
  INT32 count = 0;
  INT32 firstChanged = 0;
  const KLineRecord* records = nullptr;
};

// Change codes of Recompute.
enum : int {
  RECOMPUTE_RANGE = 6,
  RECOMPUTE_FIX_ALL = 5,
  RECOMPUTE_FIX_WINDOW = 7,
  RECOMPUTE_PAN = 8,
  RECOMPUTE_DRAG_A = 9,
  RECOMPUTE_DRAG_B = 10,
  RECOMPUTE_PAN_ONE = 11,
  RECOMPUTE_WINDOW_ONLY = 0x11,
  RECOMPUTE_DRAG_ALL = 0x12,
};

// The figures of a range of bars for the range-statistics window.
struct TechRangeStats {
  INT32 startDate = -1;  // in: both -1 for the marked range; out: the range's dates
  INT32 endDate = -1;
  StockKey key{};
  INT32 count = 0;
  INT32 firstOpen = 0;
  DWORD firstTime = 0;
  INT32 highest = 0;
  DWORD highestTime = 0;
  INT32 lowest = 0;
  DWORD lowestTime = 0;
  INT32 lastClose = 0;
  DWORD lastTime = 0;
  INT32 previousClose = 0;
  double volume = 0;
  double amount = 0;
  double closeTotal = 0;
  double tradableShares = 0;
};

// The data tip of a pane: what the host view shows in its tip window.
struct TechTipText {
  CString title;
  CString body;
  CString date;
};

// The body of an ex-rights day's hint: the date, then per ten shares the bonus, rights shares,
// rights price and dividend that are not zero.
CString FormatExRightsHint(INT32 nDate, float fBonus, float fRights, float fRightsPrice, float fDividend);

// The statistics of a window of bars.
struct PaneWindowStats {
  INT32 lowest = 0;
  INT32 lowestIndex = -1;
  INT32 highest = 0;
  INT32 highestIndex = -1;
  double volume = 0;
  INT32 reserved[3] = {-1, -1, -1};
  INT32 zero[2] = {0, 0};
};

// Minutes between the time-grid columns of a plain pane of the security.
int GetTimeGridInterval(const StockRecord* pStock);

// The largest bar width of each table (the cap of continuous zooming).
float GetMaxBarWidth(BOOL bSecondTable);
// The bar width of a level (clamped to 0..16) of one of the two tables.
float GetLevelBarWidth(int nLevel, BOOL bSecondTable);

class CDrawTechKLine : public CKPMinuteFigure {
  DECLARE_SERIAL(CDrawTechKLine)

 public:
  // Default: the cost-distribution pane.
  CDrawTechKLine();
  // A K-line or indicator pane of a formula or main-chart name; the source pane (when given)
  // passes on its cursor, its first bar (applied when data arrive) and its bar widths. A
  // null or empty name makes a pane without analysis object.
  CDrawTechKLine(const RECT& rect, const int* pMargins, LPCSTR pszName, int nLevel, CDrawTechKLine* pSource,
                 const void* pExpression);
  CDrawTechKLine(const RECT& rect, LPCSTR pszIndicator, CKPMinuteFigure* pMainFigure);
  // Kind -1: a plain time-axis pane; any other kind an ordinary pane without name.
  CDrawTechKLine(const RECT& rect, const int* pMargins, int nKind, int nLevel);
  ~CDrawTechKLine() override;

  // ---- Level and layout ----
  // 0 (nothing) for a negative level without source pane; otherwise shown count - bar count
  // + the object's longest look-back.
  int SetScaleLevel(int nLevel, CViewObject* pView, CDrawTechKLine* pSource, int nShown);
  int GetScaleLevel() const { return m_nScaleLevel; }
  // Lays out the bars, columns and rows over the drawing rectangle and keeps the cursor
  // shown. The index and intraday figures override it.
  virtual void RecalAxisScalePos();
  void RecalcLayout() { RecalAxisScalePos(); }
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  virtual int OnRectChanged(const RECT*) { return 0; }
  // Whether level 0 (compressed) still shows every bar; TRUE for the other levels.
  BOOL FitsLevel(int nLevel);
  // After a level change: the first shown bar that keeps the cursor or the last bar in place.
  void KeepZoomAnchor(int nOldFirst, int nOldShown);

  // ---- Data, window and range ----
  void SetData(const PaneDataBlock& block, CViewObject* pView, BOOL bAppend);
  void SetFirstIndex(CViewObject* pView, int nIndex);
  virtual void Recompute(CViewObject* pView, int nIndex, int nChange);
  // The total number of bars (points); 0 clears the cursor; the analysis object is told.
  virtual void SetTotalPoints(int nCount);
  void SetBarCount(int nCount) { SetTotalPoints(nCount); }
  int GetTotalPoints() const { return m_nTotalPoints; }
  int SetFixedRange(const SeriesValue& lower, const SeriesValue& upper, int nChange);
  // Takes a new analysis object (owned); 0 for none.
  int SetAnalysisObject(CTechAnalysisObj* pObject, CViewObject* pView, int nUnit, int nDecimals);
  // The same formula again removes the object; otherwise a new one is bound to it.
  void ToggleFormula(LPCSTR pszName, const void* pExpression);
  // A formula was compiled again (or the data changed): bind, compute and redraw.
  void OnFormulaNotify(CDC* pDC, UINT nMessage, const void* pExpression);
  // Every live pane that shows the formula's name and kind takes it again (a user formula
  // entered or replaced while pages are open); answers how many did.
  static int NotifyFormulaChanged(const void* pExpression);
  // Computes the lines of every record and the range of the window, and redraws.
  void RecalculateAndRedraw(CViewObject* pView);
  // Adjusts the formula's parameters through the data provider; code -32000 refreshes the
  // selected line study.
  void RefreshRange(int nCode, CViewObject* pView);
  void SetPaneValue(int nValue);
  BOOL IsShownObject();
  SeriesValue GetLowerValue();
  SeriesValue GetUpperValue();
  int GetPercentRange(double* pUpper, double* pLower);
  // The open of the first shown bar that the painter accepts; the missing value when none.
  double GetFirstShownOpen();
  // The highest high and lowest low over from..to-1; 0 each when none.
  double GetWindowExtremes(int nFrom, int nTo, double* pLow);
  void GetWindowStats(int nFrom, int nTo, PaneWindowStats* pStats);
  // Shown count + the longest formula parameter below 360 of the figures that share the
  // painter.
  int GetRequiredBarCount();
  int BarsBetweenDates(DWORD dwDateA, DWORD dwDateB);
  // Binary search of the page's records by date (compared unsigned): the index, else -1
  // with the nearest lower index in *pNearest; -2 without records.
  int FindTimeIndex(DWORD dwDate, int* pNearest) const;
  BOOL IsUpBar(int nIndex) const;
  POINT ValueToPoint(double dIndex, double dValue) override;
  // The studies' mapping: bars outside the shown ones continue at the bar width.
  POINT StudyToScreen(double dBar, double dValue) override;
  ValuePoint ScreenToStudy(int x, int y) override;
  void GetStudyBounds(double* pTop, double* pBottom) override;
  CRect GetStudyArea() override { return m_rcLayout; }
  int GetSeriesPeriod() override { return GetPeriod(); }
  // The x centre of a bar (absolute index; relative to the first index for plain panes);
  // -1 outside.
  double GetBarX(int nIndex) const;
  // The bar (absolute index) under an x position; -1 outside the shown bars.
  virtual int PositionOfX(int x, int y, int nFlag);
  CRect GetBarRangeRect(int nFrom, int nTo);
  void DrawTimeGrid(CDC* pDC);
  // Draws the pane into a borrowed rectangle centred on a bar (the cost panel's chart).
  void DrawOffscreen(CDC* pDC, int nCentre, const RECT& rect);
  // Moves the cursor, scrolling the window to keep it shown.
  virtual void MoveCursor(int nIndex, CViewObject* pView, CDC* pDC = nullptr);
  int GetCursor() const { return m_nCursor; }
  // Recomputes the formula lines from another data source (the intraday pages' one).
  virtual void CalcOverlaySeries(CKPDataSource* pSource, CViewObject* pView);

  // ---- Drawing ----
  void Draw(CDC* pDC, int nFlags) override;
  void DrawCornerButtons(CDC* pDC);
  void DrawCostPanel(CDC* pDC);
  // The title values of the cursor bar.
  void DrawCursor(CDC* pDC, int nOffset);
  // The one colour of the bars of a security laid over the main chart: its object's own,
  // else the compared security's of a comparison page; null for the shared K-line colours.
  const ColorItem* GetOverlayBarColour() const;
  // Helpers the analysis objects call.
  void DrawKLineBars(CDC* pDC, void* pKindState, int nFrom, int nCount);
  void DrawFormulaLine(DWORD dwStyle, CDC* pDC, const ColorItem& pen, const SeriesValue* pValues, int nFrom,
                       int nCount, int nLineIndex);
  int HitTestKLineBars(POINT point, int nIndex, DWORD dwFlags);
  int HitTestFormulaLine(DWORD dwStyle, POINT point, const SeriesValue* pValues, int nFrom, int nCount,
                         int nLineIndex);
  // The index figures' drawing of the object's lines: range from the group, scaled by the
  // owner's factors, frame and grid unless asked not to, then the lines and the cursor.
  void DrawIndicatorLines(CDC* pDC, CViewObject* pView, CKPMinuteFigure* pOwner, BOOL bNoFrame, int nLimit,
                          double dFactor1 = -1, double dFactor2 = -1, double dFactor3 = -1);
  // The intraday page's records: a block without records only marks the object as empty.
  void SetIntradayData(int nValue, const PaneDataBlock& block, CViewObject* pView, int nMode);

  // The price unit and decimals of the pane's (else its page's) security; 1000 and 2 without.
  void GetPriceFormat(int* pUnit, int* pDecimals);
  // The formula series of the shown records, built again when the records changed.
  CKPDataSource* PrepareDataSource();
  // The marked range of the zoom request: bar count and last bar.
  void GetMarkedRange(double* pCount, double* pLast) const {
    *pCount = m_dMarkCount;
    *pLast = m_dMarkLast;
  }
  void SetMarkedRange(double dCount, double dLast) {
    m_dMarkCount = dCount;
    m_dMarkLast = dLast;
  }

  // ---- Zoom and mouse ----
  // The page's request applied to this pane; the step zoom's result, else 0.
  int ApplyZoomRequest(const ZoomRequestNode* pNode);
  // Widens or narrows the bars by a pixel delta spread over the shown bars; 1 when the width
  // changed.
  int StepZoom(const ZoomRequestNode& node);
  // A drag (codes 9, 10, 0x12 carry a pixel distance in the start x) or a selection of bars
  // turned into a zoom request to the page; 1 when one was sent.
  int ZoomByDrag(POINT ptStart, POINT ptEnd, int nCode);
  // Pans the page's panes by the bars between the two points (vertically by the pixels); 1
  // when the window moved.
  int OnDrag(POINT ptStart, POINT ptEnd, int nCode);
  // The bar (absolute index) at a point: with the test flag only inside a bar's cell, else
  // by the x position alone; -1 outside.
  int BarAtPoint(int x, int y, BOOL bTest);
  // The request the pane last made (its first node; the second one chained behind it).
  const ZoomRequestNode& GetZoomRequest() const { return m_Zoom; }
  // Hands the pane's request to its page as the key-down of the key code would.
  int SendZoomRequest(UINT nKey);
  // 28714 zoom into the marked range, 28739 copy the range's data; others go to the analysis
  // object while it holds a hit.
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The rectangle of the title's values of the cursor bar.
  CRect GetTitleValueRect();
  // The menu of a right click at the point (key 0x26: the marked range), shown through the
  // view; 1 when one was shown.
  int OnContextMenu(UINT nKey, POINT point, CViewObject* pView);
  // A click on a title button: the delete box takes the pane off its page (the pane is gone
  // then), the others go to the view as command 28741 with the button. 1 when one was hit.
  int OnTitleButton(POINT point);
  // The menu a point of the pane asks for: the scale menu on the value-scale band, the
  // figure's menu on the title values; 0 for none.
  int MenuAtPoint(POINT point, UINT nKey) const;

  // ---- Tips, range statistics and mark hints ----
  // The tip of the line or candle at a point over a bar: the figures of the pane's band are
  // asked in turn, the first whose object hits one of its lines there answers (a candle's
  // prices, an indicator's values, a trading system's signal, a selection's or coloured
  // K-line's description). 1 when a figure answered; the texts are emptied first.
  int GetTipText(TechTipText* pTip, int nBar, POINT point);
  // The tip of a K-line bar: title the object's name, body the prices, volume, amount, change
  // and turnover; 1 when filled.
  int BuildKLineTip(int nBar, CString* pTitle, CString* pBody);
  // Fills the texts of the range-statistics dialog's 22 controls from the marked range; a
  // shorter list is left alone. 1 when filled.
  int FillRangeStats(CStringArray* pControls);
  // The same from the dates in controls 20 and 21 (YYYYMMDD).
  int ShowRangeStatsFromDates(CStringArray* pControls);
  // The statistics of the range the record names (both dates -1: the marked range); 1 when
  // the range holds bars.
  int GetRangeStats(TechRangeStats* pStats);
  // A click on a mark band of the K-line pane opens the mark's window: the ex-rights data
  // (view command 30019) below, the memo (29804) above it, the info items at the top. 1 when a
  // mark answered.
  int OnMarkClick(int x, int y, UINT nFlags, CViewObject* pView);
  // The hint of the mark under a point near a bar: a hit of the last condition selection
  // ("选股提示") or else an ex-rights day ("除权日提示") in the lowest band, the day's memos
  // ("备忘录提示") above it, the after-hours titles at the top. 1 when a mark answered.
  int GetMarkHint(int nBar, int x, int y, CString* pTitle, CString* pBody);
  // The bar carrying a mark of any of the flags: the bar itself, else the first of the two bars
  // on either side that does; -1 for none.
  int FindMarkBar(int nBar, WORD wFlags, BOOL bAll) const;

  // ---- Accessors ----
  CFigureAnalysisObject* GetAnalysisObject() override;
  CTechAnalysisObj* GetTechObject() const { return m_pObject; }
  BOOL IsRisingAt(int nIndex) override { return IsUpBar(nIndex); }
  WORD GetPaneFlags() const { return m_wPaneFlags; }
  void SetPaneFlags(WORD w) { m_wPaneFlags = w; }
  int GetFirstIndex() const { return m_nFirstShown; }
  int GetShownCount() const { return m_nShownCount; }
  float GetBarWidth() const { return m_fBarWidth; }
  float GetBodyWidth() const { return m_fBodyWidth; }
  int GetPendingFirstIndex() const { return m_nPendingFirst; }
  double GetUpper() const { return m_dTop; }
  double GetLower() const { return m_dBottom; }
  double GetStep() const { return m_dStep; }
  int GetRows() const { return m_nRows; }
  void SetFixedRows(int nRows) {
    m_nRows = nRows;
    m_bFixedRows = nRows > 0;
  }
  const std::vector<ItemPosition>& GetXTable() const { return m_XTable; }
  const KLineRecord* GetRecords() const { return m_pRecords; }
  // The page's data record (owner page, records); not owned.
  void SetPageData(FigureDataRecord* pData) { m_pPageData = pData; }
  FigureDataRecord* GetPageData() const { return m_pPageData; }
  CCutTechAnalysis* GetPage() const;
  // The page's period code (day without page).
  int GetPeriod() const;
  int GetDecimals() const { return m_nDecimals; }
  int GetDivisor() const { return m_nDivisor; }
  void SetValueFormat(int nDivisor, int nDecimals) {
    m_nDivisor = nDivisor > 0 ? nDivisor : 1;
    m_nDecimals = nDecimals;
  }
  // The range normalised: upper = lower + the whole units of the span (spans below one unit
  // keep their bounds), the step that span per row.
  void NormaliseRange();
  void TakeObjectRange();

  // ---- What the chart library's page asks of its panes ----
  // The command operation that pane groups broadcast; the chart's panes act on it.
  virtual int OnTechCommand(LPARAM lObject, LPARAM lValue, int nCommand);
  // Computes the indicator lines of the page's records.
  virtual void CalcIndicatorValues();
  // The page's records after a push that changed them from a bar on: the lines from there,
  // the range over the window, the window kept where the reader left it (or moved on with
  // the newest bar), only the changed bars redrawn while they fit the range.
  void TakePushedBars(int nFirstChanged);
  // Takes what the page forwards to its selected figure; 0 when not taken.
  virtual int OnForwardedCommand(LPARAM) { return 0; }
  // The price-axis kind: 0 normal, 4 proportional, 5 logarithmic, 7 golden section, 8 equal
  // parts.
  int GetPriceAxis() const { return m_nPriceAxis; }
  void SetPriceAxis(int nKind) { m_nPriceAxis = nKind; }
  BOOL IsFixed() const { return m_bFixed; }
  void SetFixed(BOOL bFixed) { m_bFixed = bFixed; }
  // The indicator's formula object; its style word's bit 8 tells formulas of one kind apart.
  const void* GetExpression() const { return m_pExpression; }
  WORD GetExpressionStyle() const { return m_wExpressionStyle; }
  void SetExpression(const void* pExpression, WORD wStyle);
  BYTE GetLineFlags() const { return m_cLineFlags; }
  void SetLineFlags(BYTE cFlags) { m_cLineFlags = cFlags; }
  WORD GetDisplayState() const { return m_wDisplayState; }
  void SetDisplayState(WORD w) { m_wDisplayState = w; }
  const CString& GetIndicator() const { return m_strIndicator; }
  // The data record the figure draws and its id.
  void SetRecord(FigureDataRecord* pRecord, SHORT nId);
  // Shows the bars of another page's record (the small panes of the right-hand column), which
  // it takes at once; none forgets the record and its bars.
  void BindPageData(FigureDataRecord* pRecord);
  FigureDataRecord* GetRecord() const { return m_pRecord; }
  // The main bars of the figure's page (overlays are laid on their dates), else its own.
  const KLineRecord* LockKLineData(int* pCount) override;
  void UnlockKLineData() override;
  SHORT GetRecordId() const { return m_nRecordId; }

  // ---- Replay ----
  // The bars of the figure's data shown up to a position that the history player moves; the
  // data's bars come back when the replay ends. The position counts the bars shown.
  virtual void BeginReplay();
  virtual void EndReplay();
  virtual void StepReplay(int nBars);
  virtual int GetReplayPosition() const { return m_nReplayPosition < 0 ? 0 : m_nReplayPosition; }
  virtual int GetReplayCount() const { return (int)m_ReplayBars.size(); }
  BOOL IsReplaying() const { return m_nReplayPosition >= 0; }
  // The position whose last shown bar holds a local date and time in the figure's period; -1
  // when no bar does.
  virtual int FindReplayIndex(const SYSTEMTIME& time) const;

 protected:
  void Init(LPCSTR pszName, int nLevel, CDrawTechKLine* pSource, const void* pExpression);
  // The records of the figure's data record handed to SetData as a block of the kind.
  void TakeRecordBars(WORD wKind, int nFirstChanged);
  void ApplyMargins(const int* pMargins);
  BOOL UsesSecondTable() const;
  // Computes the object's range over the window (all bars in K-line shift mode).
  void ObjectRangeOverWindow(int nMode);
  BOOL InShiftMode() const;
  int WindowEnd() const;
  // The cost pane's text when the page is not at the day period.
  void DrawCostPeriodText(CDC* pDC);

  // The page's K-lines shown (not owned).
  const KLineRecord* m_pRecords = nullptr;
  CTechAnalysisObj* m_pObject = nullptr;
  int m_nFirstShown = 0;
  float m_fBarWidth = 0;
  float m_fBodyWidth = 0;
  int m_nPendingFirst = -1;
  int m_nCursorLabelOffset = 0;
  FigureDataRecord* m_pPageData = nullptr;
  std::vector<KLineRecord> m_ReplayBars;  // the data's bars while replaying
  int m_nReplayPosition = -1;             // -1: not replaying
  BYTE m_cOffscreen = 0;

  WORD m_wPaneFlags = PANE_LEVELS;
  int m_nScaleLevel = 0;
  double m_dTop = 0;
  double m_dBottom = 0;
  double m_dStep = 0;
  int m_nRowHeight = 36;
  int m_nRows = 0;
  BOOL m_bFixedRows = FALSE;
  int m_nColumns = 0;
  int m_nTotalPoints = 0;
  int m_nShownCount = 0;
  // The drawing rectangle: the layout rectangle less the painter's margins.
  CRect m_rcLayout;
  std::vector<int> m_RowY;
  std::vector<float> m_ColumnX;
  // Shown count + 1 entries: x centre and bar number; the last carries the right edge.
  std::vector<ItemPosition> m_XTable;
  int m_nCursor = -1;
  int m_nDrawnCursor = -1;
  int m_nFigureKind = 0;
  int m_nDivisor = 1;
  int m_nDecimals = 2;
  int m_nMargins[4] = {0, 0, 0, 0};
  // Vertical pan.
  int m_nPanSteps = 0;
  float m_fPanOffset1 = 0;
  float m_fPanOffset2 = 0;
  double m_dPanValue = 0;
  double m_dMarkCount = 0;
  double m_dMarkLast = 0;
  ZoomRequestNode m_Zoom{};
  ZoomRequestNode m_Zoom2{};
  // The step zoom lays the bars over the whole width, without the reserve at the right.
  BOOL m_bFullWidthLayout = FALSE;

  CString m_strIndicator;
  CKPMinuteFigure* m_pMainFigure = nullptr;
  BOOL m_bFixed = FALSE;
  const void* m_pExpression = nullptr;
  WORD m_wExpressionStyle = 0;
  BYTE m_cLineFlags = 0;
  WORD m_wDisplayState = 0;
  FigureDataRecord* m_pRecord = nullptr;
  SHORT m_nRecordId = 0;
  int m_nPriceAxis = 0;
  FigureDataRecord* m_pLocked = nullptr;
  // The formula series of the shown records.
  CKPDataSource* m_pSource = nullptr;
  const KLineRecord* m_pSourceRecords = nullptr;
  int m_nSourceCount = -1;
  DWORD m_dwSourceLast = 0;
  // A block came since the series were built: they are built again whatever the checks
  // above say.
  BOOL m_bSourceStale = TRUE;
  // The first bars of the records that the series hold as they are now.
  int m_nSourceUnchanged = 0;
  // The window scans of the records, kept up to a little before the window's end so that
  // after a push only the last records are scanned: valid while the records before
  // `valid` are unchanged (lowered by every block, -1 when nothing is kept).
  template <class State>
  struct KeptScan {
    int from = -1, to = -1, valid = -1;
    State state{};
  };
  template <class State, class Scan>
  void ScanRecords(KeptScan<State>& kept, int nFrom, int nEnd, State& state, Scan scan);
  void ForgetRecordScans(int nUnchanged);
  KeptScan<std::pair<double, double>> m_ExtremesScan;
  KeptScan<PaneWindowStats> m_StatsScan;
};

// ---- The shared value helpers: the result's extra record released ----
int SeriesValueEqual(const SeriesValue& a, const SeriesValue& b);
int SeriesValueLess(const SeriesValue& a, const SeriesValue& b);
int SeriesValueGreater(const SeriesValue& a, const SeriesValue& b);
SeriesValue SubtractSeriesValues(const SeriesValue& a, const SeriesValue& b);
SeriesValue SubtractSeriesValueFromNumber(double x, const SeriesValue& b);
SeriesValue MultiplySeriesValue(double x, const SeriesValue& b);
SeriesValue SeriesValueFromSum(double n, double x);

// ---- Bar dates ----
// The packed date of a moment by period: minute periods (1-5, 10, and 9 in minutes) the
// packed minute time, 9 in seconds month..second, day periods YYYYMMDD; any other period
// its own code. Stored and compared unsigned.
DWORD PackBarDate(int nPeriod, const SYSTEMTIME& time, int nMultiUnit = MULTI_DAYS);
// The reverse; the time is cleared first and stays cleared for unknown periods (FALSE).
BOOL UnpackBarDate(int nPeriod, DWORD dwValue, SYSTEMTIME* pTime, int nMultiUnit = MULTI_DAYS);
// Whether a period's bars carry the minute form.
BOOL IsMinuteForm(int nPeriod, int nMultiUnit);
