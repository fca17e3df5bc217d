// The intraday (minute) chart page of one security: a price figure over a volume figure and,
// by display mode, one indicator figure (buy/sell force, volume ratio, open interest or the
// ETF lines). Style bits make the same page a tick chart, a past day's trend or a multi-day
// trend. The page asks the quote server for its day, merges the answers and the live
// pushes into its point series and hands the series to its figures.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chartlib/panes/CutBase.h"
#include "charts/intraday/IntradayFigures.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendFieldBufferMap.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/KPDataSource.h"

class CArchive;
class CDrawPaneSplitter;
struct CommNotify;
struct PageParams;
struct TitleTextItem;

#pragma pack(push, 1)
// The value of the point under the mouse: the security (its record after the type) and the
// point's price in units.
struct PointValueRecord {
  INT32 reserved;
  BYTE stock[48];
  float price;
};
static_assert(sizeof(PointValueRecord) == 56);

// The data tip's record of the cursor point.
struct DataTipRecord {
  INT32 time;  // MMDDhhmm of the point's time label
  INT32 price;
  INT32 average;
  INT32 openInterest;
  INT32 volume;  // in hands (shares for stock indexes)
  INT32 reserved[5];
};
static_assert(sizeof(DataTipRecord) == 40);
// The block that asks the view for the detail windows of a security (F1 and F2).
struct CreateWndParam {
  INT32 kind;  // 97 the trade details, 98 the price statistics
  INT32 reserved;
  PageParams* params;
  const StockRecord* stock;
  BYTE unused[12];
};
static_assert(sizeof(CreateWndParam) == 36);

// What a security, formula or indicator dropped on the page (or restored with it) asks of
// it: a formula for a given figure, an indicator for the figure that fits it, a security to
// overlay. In memory only.
struct TrendInsertRecord {
  INT32 code;     // INSERT_FORMULA, INSERT_INDICATOR or INSERT_SECURITY
  void* figure;   // INSERT_FORMULA: the figure
  void* item;     // the formula (CExpression); INSERT_SECURITY: the dropped code item
  SHORT zero;
};
#pragma pack(pop)

enum : INT32 {
  INSERT_FORMULA = -9999,
  INSERT_SECURITY = 13,
  INSERT_INDICATOR = 14,
};

// Two records of one security with the same name, reference and average volume.
bool IsSameStockRecord(const StockRecord* pA, const StockRecord* pB);

// Zero-fills the create-window block.
void InitCreateWndParam(CreateWndParam* pBlock);
// The registered message that carries the create-window block to the view.
UINT GetOpenDetailReportMessage();

// The value-text styles of the data tip, by kind of security.
enum : int {
  TIPSTYLE_INDEX = 1,
  TIPSTYLE_STOCK = 2,
  TIPSTYLE_FOREX = 0x40,
  TIPSTYLE_FUTURES = 0x102,
};

// Page kinds, by style bit.
enum : DWORD {
  TRENDSTYLE_HISTORY = 0x4000,        // one past day
  TRENDSTYLE_FACTORY = 0x3000,        // what the page factory passes
  TRENDSTYLE_NO_MENU = 0x80000,
  TRENDSTYLE_MULTI_DAY = 0x200000,
  TRENDSTYLE_TICKS = 0x400000,
  TRENDSTYLE_HISTORY_DATE = 0x800000,  // one past day named by the day record's date
};

// The display mode: a character code.
enum TrendDisplayMode : int {
  TRENDMODE_VOLUME = 48,
  TRENDMODE_FORCE = 49,
  TRENDMODE_RATIO = 50,
  TRENDMODE_OPEN_INTEREST = 51,
  TRENDMODE_ETF = 52,
  TRENDMODE_PRICE_ONLY = 53,
};

// The commands that choose a display mode.
enum : UINT {
  ID_TREND_VOLUME = 28403,
  ID_TREND_RATIO = 28404,
  ID_TREND_FORCE = 28405,
  ID_TREND_OPEN_INTEREST = 28406,
};

// The menus that ShowContextMenu names to its host.
enum : int {
  TREND_MENU_MARKET = 24300,
  TREND_MENU_LOCKED = 24310,
  TREND_MENU_SPECIAL = 31901,
  TREND_MENU_HANDLED = -100,
};

class CCutStockTrend : public CCutBase {
  DECLARE_DYNCREATE(CCutStockTrend)

 public:
  CCutStockTrend();
  // The factory passes an empty rectangle and style 0x3000.
  CCutStockTrend(const RECT& rect, CViewObject* pView, const StockRecord* pStock, DWORD dwStyle);
  ~CCutStockTrend() override;

  // ---- Days, keys and commands ----
  // Shows one past day (its 124-byte day header); null clears the shown day to the
  // market's date.
  void OpenHistoryTrend(const DayHeader* pDay);
  // Resets the series, figures and state for the security and the shown day; 0 without a
  // security, data provider or market.
  int ResetForStock(const StockRecord* pRecord);
  // "%04d/%02d/%02d %s" with the shown day's date and weekday.
  CString FormatDayTitle() const;
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The page keys: chart kind, security, display mode, days, detail windows.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The cursor keys (the view in lArg): cursor moves, info items, Delete.
  int OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) override;
  void Serialize(CArchive& ar) override;
  // The day's minutes as text (kinds 0 and 1) or the page as a picture (2).
  int ExportToFile(CString strPath, int nFormat, LPARAM lArg) override;
  // Drops the first n points of every series (days that went from a multi-day page).
  void DropFrontPoints(int n);
  // The timer that asks for the data of a security switched to by PageUp or PageDown.
  void ArmDeferredRequest();

  // ---- Overlays and drops ----
  int InsertItem(const void* pInsert) override;
  // A security chosen to be overlaid (0x20000 with {13, view, security record}).
  int OnNotify(WPARAM wParam, LPARAM lParam) override;
  void AddOverlayToMap(const StockRecord* pRecord, CDrawTStockOverlay* pOverlay);
  // Takes the overlay of a security out, to be put back by AddPendingOverlay.
  void SetPendingOverlay(const StockRecord* pRecord);
  void AddPendingOverlay();
  // Overlays a security and asks for its data; FALSE when it is not added.
  BOOL OverlaySecurity(const StockRecord* pRecord);
  const StockRecord* GetPendingOverlay() const { return pendingOverlay; }

  // ---- Info marks ----
  // The minute near c (within three) that has info items; -1 when none.
  int FindMarkedMinute(int c) const;
  // The marked minute under a point of the price figure's plot (below the title strip);
  // -1 when none.
  int MarkedMinuteAt(int x, int y);
  // The hover tip of the info items at the point; the tip's result or 0.
  int ShowInfoMarkTip(UINT nFlags, int x, int y);
  // The mouse over the plot: the tip shows once as the mouse comes to a marked minute.
  void HoverInfoMark(int x, int y);
  int GetHoveredMark() const { return m_nHoveredMark; }
  // The text of the items of a marked minute, one "%i、%s" line each.
  CString InfoMarkText(int nMinute) const;

  // ---- The page ----
  void SetTrendMode(int nMode, int nRequestAgain);
  int GetTrendMode() const { return displayMode; }
  // Lays the figures out in the rectangle; with bKeep the figures keep their proportions.
  void LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeep);
  int SetRect(const RECT* pRect, CViewObject* pView) override;
  int ChangeStock(const StockRecord* pRecord) override;
  void ResetState();
  void RemoveOverlays(INT_PTR nValue, BOOL bRefresh);
  CDrawTStockOverlay* FindOverlayByCode(const StockRecord* pRecord) const;
  // Adds an overlay of a security (its series come with its 0x302 answer); null when the
  // page has one of it already.
  CDrawTStockOverlay* AddOverlay(const StockRecord* pRecord, CViewObject* pView = nullptr);
  BOOL HasOverlays() const { return !overlays.empty(); }
  BOOL IsOverseasOrForexOf(WORD wMarketType) const;
  void SetHistoryLinks(void* pLinks) { historyLinks = pLinks; }
  int GetHistoryLinks() const { return historyLinkValue; }
  void SetHistoryLinkValue(int nValue) { historyLinkValue = nValue; }
  void GetSeriesScales(int* pA, int* pB) const;

  // The title strip in the price figure's painter: the security, the chart kind and the
  // lines shown, the overlays' names; the ETF lines' legend in mode 52. Answers where the
  // strip ends (kept as legendRight).
  int DrawTitle(void* pPainter) override;
  // The repaint that marks the price figure's title in the focus view (CutIndexPage.cpp).
  void UpdateData(CViewObject* pView, WPARAM a, LPARAM b) override;

  // ---- Menus and mouse ----
  void UpdateMenu(CMenu* pMenu);
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  int PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) override;
  int OnMouseButton(UINT nMessage, UINT nFlags, int x, int y);
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  HCURSOR GetCursor(int nCode);
  CKPBase* GetActiveFigure() const { return activeFigure; }
  void SetActiveFigure(CKPBase* pFigure) { activeFigure = pFigure; }
  CKPBase* GetTopFigure() const { return topFigure; }
  CKPBase* GetBottomFigure() const { return bottomFigure; }
  int GetCursorIndex() const { return cursorIndex; }
  // The page's mouse: the click toggles the cursor, the move carries cursor and labels.
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The double click shows the price figure alone, and the next one the mode it left.
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // The 1-based point under (x, y) of the figure there (0 none, -1 no figure); with nToggle
  // a click on a point shows or removes the cursor. Sets the cursor labels' texts.
  int HitTest(int x, int y, CViewObject* pView, int nToggle, LPARAM lExtra) override;
  // Forms: 0 MMDDhhmm, 1 the time cursor label, 2 and above the time axis.
  CString FormatTimeLabel(int nIndex, CString* pText, int nForm) override;
  // 2 clears the price figure's tip text; else the painter's axis bits follow the value.
  void SetAxisOption(int nValue);
  // The figures, then the cross-hair over them.
  void Draw(CDC* pDC, int nFlags) override;

  // ---- Cursor, data tip and interval statistics ----
  // n > 0 switches the cursor mode on, 0 off (the cursor goes).
  void SetCursorMode(int n);
  // Moves the cross-hair to a point (-1 hides it) at the screen height y.
  void SetCursorIndex(int nIndex, int y, CViewObject* pView);
  // Draws the cross-hair in XOR: a second drawing takes it away.
  void DrawCrossHair(CDC* pDC);
  // The cursor to the point under the mouse, at most the last filled point; 1.
  int TrackMouse(int nCode, int x, int y, UINT nKeys, CViewObject* pView) override;
  // The end of a drag: a handle of the active figure (negative codes) takes the last point.
  int EndTrackMouse(int nCode, int x, int y, CViewObject* pView) override;
  // 1 with the value of the point under (x, y); 0 without a point or security.
  int GetPointValue(int x, int y, PointValueRecord* pOut);
  // The screen point of a figure's value at a point; 0 for an index outside the points.
  int GetFigurePoint(int nIndex, POINT* pOut, CKPBase* pFigure);
  // The cursor point's values to the page's value texts.
  void UpdateDataTip();
  const CStringArray& GetTipTexts() const { return tipTexts; }
  const DataTipRecord& GetTipRecord() const { return tipRecord; }
  // Pages a tick chart by whole screens of ticks; 0 when the screen is refused.
  int ScrollTickScreen(int nDelta, CViewObject* pView);
  int TickScreenSize() const;
  int GetScreenIndex() const { return screenIndex; }
  // 1 with the statistics of the record's range (the active figure's shown points for the
  // times -1, -1); 0 for an empty range.
  int GetIntervalStatistics(IntervalStatistics* pStats);
  // The minute offset of a time of day (hhmm) in the security's market.
  int MinuteIndexOfTime(int nHHMM) const;
  // The time (seconds since 1970) of a point; 0 when it has none.
  time_t TimeOfPoint(int nIndex) const;

  // ---- Title ----
  // The title list of the strip (the ETF legend in mode 52); FALSE when nothing is drawn.
  BOOL BuildTitleItems(CArray<TitleTextItem, TitleTextItem&>& items);
  // The compact quote line of embedded views; answers what DrawTitle answers with it.
  int BuildCompactLine(std::vector<TitleTextItem>& items);

  // ---- Requests and answers ----
  void RequestData();
  // The page's batch: its own request, the right-hand panel's and the overlays', with the
  // listed records of the securities in `stocks`. The number of requests added.
  int BuildPageRequests(BYTE cSequence, CPtrArray& packets, CWordArray& lengths, CPtrArray& stocks);
  // A gathering of the view's requests: the page's batch for a refresh
  // (REQUEST_GATHER_REFRESH), else only its securities. The number of requests added.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // One request (null or none): see the source for the order of the kinds.
  BYTE* BuildRequest(const StockRecord* pStock, BYTE cSequence, int* pLength, WORD wAsked, CPtrArray* pPackets,
                     CWordArray* pLengths);
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void OnInfoMarksData(const CommNotify* pNotice) override;
  CPtrArray* GetInfoMarks() const override { return infoMarks; }
  virtual BOOL OnOverlayData(const CommNotify* pNotice, CViewObject* pView);
  void SetMinuteCount(int n);
  void ResizeSeries(int n);
  void InsertPoints(int n, int nMargin, int nPosition);
  void SyncMinuteBars(int nEnd, int nStart);
  void StoreDayRecord(const HistoryAnswerView& day);
  // Replaces the page's info marks (the page owns the list) and applies them.
  void SetInfoMarks(CPtrArray* pGroups);
  void ApplyInfoMarks();

  // ---- Series (tests and figures read them) ----
  int GetMinuteCount() const { return minuteCount; }
  int GetFilledCount() const { return filledCount; }
  const MinutePoint* GetPoints() const { return minutePoints; }
  const INT32* GetVolumes() const { return minuteVolumes; }
  const INT32* GetAverages() const { return averagePrices; }
  const INT32* GetVolumeRatios() const { return volumeRatios; }
  const INT32* GetBuyForces() const { return buyForces; }
  const INT32* GetSellForces() const { return sellForces; }
  const INT32* GetOpenInterests() const { return openInterests; }
  const KLineRecord* GetMinuteBars() const { return minuteBars; }
  const DayRecord& GetDayRecord() const { return dayRecord; }
  int GetDayCount() const { return (int)days.size(); }
  const DayRecord& GetDay(int i) const { return *days[(size_t)i]; }
  void SetDayCount(int n, BOOL bIncludeToday) {
    dayCount = n;
    includeToday = bIncludeToday ? 1 : 0;
  }
  int GetPointsPerDay() const { return pointsPerDay; }
  double GetLastTotalVolume() const { return lastTotalVolume; }
  const CString& GetTitleText() const { return titleText; }
  CTrendFieldBufferMap& GetLineBuffers() { return lineBuffers; }
  CTrendFieldBufferMap& GetEtfLineBuffers() { return etfLineBuffers; }
  CIntradayFigure* GetFigure(int n) const;  // 0 price .. 5 buy/sell force, creation order
  // The indicator figure of the display mode (none in modes 48 and 53).
  CIntradayFigure* ThirdFigure() const;
  CDrawPaneSplitter* GetSplitter(int n) const { return n == 0 ? splitterA : splitterB; }
  const std::vector<CDrawTStockOverlay*>& GetOverlays() const { return overlayOrder; }
  void SetWanted(BOOL bForce, BOOL bOpenInterest) {
    tradeForceWanted = bForce ? 1 : 0;
    openInterestWanted = bOpenInterest ? 1 : 0;
  }
  int GetPreviousDisplayMode() const { return previousDisplayMode; }
  // Fills the points from filledCount to nIndex - 1 with copies of the last point.
  void FillGapTo(int nIndex);
  // The volume ratio x 100 of point i after a running volume of dTotal.
  INT32 VolumeRatioAt(int i, double dTotal) const;

 protected:
  void CreateFigures(const StockRecord* pStock, CViewObject* pView);
  void FreeSeries();
  void AllocateSeries(int n);
  void TellFiguresSize();
  // The day's minutes, ticks or a past day merged into the series (one rule, per-type sources).
  void MergePoints(WORD wType, const BYTE* pPacket, int nLength);
  void MergeTrendAnswer(WORD wType, const TrendAnswerView& answer);
  void MergeTickAnswer(const TickAnswerView& answer);
  void MergeHistoryAnswer(WORD wType, const HistoryAnswerView& answer);
  void MergeIndexDay(const CountedView<TrendEntry>& answer);
  void OnTickPush(const BYTE* pPacket, int nLength);
  void OnQuotePush(const BYTE* pPacket, int nLength);
  void OnLineFieldAnswer(WORD wType, const BYTE* pPacket, int nLength);
  void OnForceAnswer(const BYTE* pPacket, int nLength);
  void OnOpenInterestAnswer(const BYTE* pPacket, int nLength);
  // Gives the figures the state after a merge or a push.
  void UpdateFiguresAfterMerge(const BYTE* pDayQuote);
  void UpdateFiguresAfterPush(int nFirstChanged);
  INT32 SecurityReference() const;
  WORD MarketType() const;
  void UpdateOverlayFromPush(CDrawTStockOverlay* pOverlay, const QuotePushImage& record);
  void MergeOverlayAnswer(CDrawTStockOverlay* pOverlay, const TrendAnswerView& answer);
  // An answer that could not be read: an error line, nothing merged.
  void ReportShortAnswer(WORD wType, int nLength);
  // The figures learn the time of every filled point from nFirst on.
  void HandTimeData(int nFirst);
  // The figure under a point (the active one first), as a drawable.
  CKPDrawObj* FigureAt(int x, int y);
  // Places the two cursor labels for a mouse point in the price figure's plot.
  void PlaceCursorLabels(int x, int y, CViewObject* pView);

 public:
  // ---- The page's fields ----
  CDrawTStockTrend* priceFigure = nullptr;
  CDrawTVolume* volumeFigure = nullptr;
  CDrawTVolumeRatio* volumeRatioFigure = nullptr;
  CDrawTBuySellForce* buySellForceFigure = nullptr;
  CDrawTOpenInterest* openInterestFigure = nullptr;
  CDrawTStockTrend* etfFigure = nullptr;
  CKPBase* topFigure = nullptr;
  CKPBase* bottomFigure = nullptr;
  std::map<std::string, CDrawTStockOverlay*> overlays;  // by code text
  std::vector<CDrawTStockOverlay*> overlayOrder;        // the order they were added
  int minuteCount = 0;
  MinutePoint* minutePoints = nullptr;
  HGLOBAL hMinutePoints = nullptr;
  INT32* minuteVolumes = nullptr;
  INT32* averagePrices = nullptr;
  INT32* volumeRatios = nullptr;
  INT32* buyForces = nullptr;
  INT32* sellForces = nullptr;
  INT32* openInterests = nullptr;
  KLineRecord* minuteBars = nullptr;
  int filledCount = 0;
  INT32 referencePrice = 0;
  double lastTotalVolume = 0;
  double totalAmount = 0;
  int cursorIndex = -1;
  int m_nHoveredMark = -1;  // the marked minute whose tip shows, -1 for none
  int screenIndex = -1;
  CTrendFieldBufferMap lineBuffers;
  CTrendFieldBufferMap etfLineBuffers;
  int pointsPerDay = 240;
  int sharesPerHand = 100;
  float amountDivisor = 1000.0f;
  int priceDecimals = 2;
  int displayMode = TRENDMODE_VOLUME;
  int previousDisplayMode = TRENDMODE_VOLUME;
  int narrowSplitters = 0;
  CKPBase* activeFigure = nullptr;
  CKPBase* selectedFigure = nullptr;
  CString titleText;
  int historyLinkValue = 0;
  int tradeForceRequested = 0;
  int tradeForceWanted = 0;
  int openInterestRequested = 0;
  int openInterestWanted = 0;
  int dayCount = 2;
  BYTE includeToday = 0;
  DayRecord dayRecord{};
  std::vector<DayRecord*> days;
  BYTE infoListReceived = 0;
  BYTE infoListChanged = 0;
  CPtrArray* infoMarks = nullptr;  // InfoDateGroup*, owned
  void* historyLinks = nullptr;
  TrendScaleState scale;        // the ratio and mode that the trend figures share
  SHORT selectedOverlay = -1;   // the number of the overlay chosen by its legend
  SHORT legendRight = 0;
  BYTE isIndexTrend = 0;
  UINT delayTimer = 0;
  // The window the delayed request was armed on: the page may be moved to another view
  // while it runs.
  HWND delayTimerWnd = nullptr;
  CKPDataSource dataSource;
  CDrawPaneSplitter* splitterA = nullptr;
  CDrawPaneSplitter* splitterB = nullptr;
  CStringArray tipTexts;               // the value texts of the cursor point
  DataTipRecord tipRecord{};
  std::vector<INT32> pointTimes;       // the time of each filled point, as the figures have it
  // How many leading pointTimes are those of the plain day of market type and date timesOf:
  // such a time follows from the point's index alone, so it is worked out once.
  int timesKnown = 0;
  DWORD timesOf[2] = {0, 0};
  std::unique_ptr<StockRecord> pendingOverlayRecord;  // the copy pendingOverlay names
  const StockRecord* pendingOverlay = nullptr;  // an overlay taken out to be put back
  BYTE ownOverlayAllowed = 0;                   // while a pending overlay is put back
};

// The timer procedure of one-shot deferred requests: the timer's id is the address of the
// page; it is killed, then the page asks for its data. A page kills its timer when it goes.
void CALLBACK DeferredCallTimerProc(HWND hWnd, UINT nMessage, UINT_PTR nId, DWORD dwTime);
