// The technical-analysis (K-line) page: a main K-line figure and indicator figures stacked in
// one column, each a CDrawTechKLine pane, grouped under title groups and separated by pane
// splitters, fed by one data record per security shown (the main security and up to three
// overlays). Here live the operations of the page that the chart library owns: adding,
// deleting and moving figures, overlaying securities and the shifts of the shown range. Its
// drawing, periods and indicator calculation belong to the chart's own part.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "chartlib/objects/DataBuffer.h"
#include "core/tables/KLineRecord.h"
#include "charts/techchart/CostDistribution.h"
#include "charts/techchart/ZoomRequest.h"
#include "chartlib/display/FavoriteEntry.h"

#include <vector>

class CDrawTechKLine;
class CKPThumbnail;
class CTechAnalysisObj;
struct CommNotify;
struct DragData;
class CFigureGroup;
class FigureDataRecord;
struct KLineRecord;
struct StockKey;
struct InfoDateGroup;

// Styles of the page's figures.
enum : DWORD {
  FIGSTYLE_MAIN = 0x20000,     // the main K-line figure
  FIGSTYLE_OVERLAY = 0x40000,  // a figure of an overlaid security
};

// Painter flag of figures in normal (not percentage) coordinates.
constexpr DWORD PAINTER_NORMAL_COORDINATES = 0x2000000;

// Drop targets of a moved figure: before the first and after the last group.
enum : int { MOVE_TO_FIRST = -100, MOVE_TO_LAST = -200 };

// The view command that opens the after-hours info page.
constexpr UINT VIEWCMD_AFTER_HOURS_INFO = 30010;

// Kinds of items chosen or dragged onto the page.
enum : int {
  DROP_INDICATOR = 4,     // an indicator of the page's own lists
  DROP_FORMULA_NEW = 11,  // a formula for a figure of its own
  DROP_FORMULA_REPLACE = 12,
  DROP_STOCK = 13,  // a security to overlay
  DROP_FORMULA = 14,
};

// The drop zones of a moved figure: the top of the first group and the bottom of the page.
constexpr int kDropZoneTop = 20;
constexpr int kDropZoneBottom = 24;

// Commands of the page.
enum : UINT {
  CMD_TECH_PERIOD_STATS = 28716,
  CMD_TECH_DELETE = 28722,
  CMD_TECH_KLINE = 28724,  // 28724-28728 and 28731: the main-chart kinds
  CMD_TECH_EDIT_DATA = 28729,
  CMD_TECH_MARKS = 28730,
  CMD_TECH_XO = 28731,
  CMD_TECH_INVERSE = 28734,
  CMD_TECH_NORMAL_SCALE = 28732,
  CMD_TECH_PERCENT_SCALE = 28733,
  CMD_TECH_QUICK_FORMULA = 28735,
  CMD_TECH_FLIP_AXIS = 28736,
  CMD_TECH_TIP_LEFT = 28737,
  CMD_TECH_TIP_RIGHT = 28738,
  CMD_TECH_SHIFT_LEFT = 28742,
  CMD_TECH_SHIFT_RIGHT = 28743,
  CMD_TECH_AXIS_FIRST = 28744,  // 28744-28747: price axes 4, 8, 5, 7
  CMD_TECH_AXIS_LAST = 28747,
  CMD_TECH_DATA_MODE_A = 28748,  // 28748, 28749: the page's data mode
  CMD_TECH_DATA_MODE_B = 28749,
  CMD_TECH_DELETE_EXPERT = 28750,
  CMD_TECH_SHOW_INDICATORS = 28751,
  CMD_TECH_INDICATOR_FIRST = 28826,  // 28826-28856: the shared indicator order from 28827
  CMD_TECH_INDICATOR_LAST = 28856,
  CMD_TECH_ZOOM_IN = 30042,
  CMD_TECH_ZOOM_OUT = 30043,
  CMD_TECH_COST_DISTRIBUTION = 40008,
};

// The indicator of the net-value figure over the K-lines ("净值").
constexpr char kNetValueIndicator[] = "\xBE\xBB\xD6\xB5";

// Painter flags of the expert system's figures.
constexpr DWORD PAINTER_EXPERT = 0x4 | 0x8;
// Painter flag of the main figure that keeps the records' marks from being drawn.
constexpr DWORD PAINTER_HIDE_MARKS = 0x80000000;

// What the data tip shows of a bar: the bar, the security with its quote fields and the
// page's period.
struct TechBarValues {
  KLineRecord bar{};
  const StockRecord* stock = nullptr;
  int period = 0;
};

// A live quote of the page's security, as a push or a quote answer gives it.
struct TechLiveQuote {
  DWORD date = 0;        // the market's date, YYYYMMDD
  int minuteIndex = -1;  // trading minute of the last trade (0: the first of the day)
  int second = 0;        // second of that minute
  INT32 open = 0, high = 0, low = 0, last = 0;
  UINT32 volume = 0;  // cumulative, in shares
  double amount = 0;  // cumulative
  INT32 level = 0;    // open interest and the like
  int sharesPerHand = 1;
  int amountMultiplier = 1;
};

// K-line answer and push types the page takes.
enum : WORD {
  TECH_ANS_KLINE_OLD = 0x0400,
  TECH_ANS_KLINE = 0x0402,
  TECH_ANS_KLINE_TOTAL = 0x0409,
  TECH_ANS_QUOTES = 0x0201,
  TECH_ANS_NO_OLDER = 0x0206,
  TECH_ANS_RECEIVED = 0x020C,
  TECH_PUSH_QUOTES = 0x0A01,
  TECH_ANS_INFO_BLOCK = 0x0509,
};

// Flag of a record that came from a local-store answer: it never replaces a record of the same
// date in a merge.
constexpr WORD TECH_FLAG_LOCAL = 0x0800;
// Flag of a shown record whose date has after-hours info items (the painter's info icon).
constexpr WORD TECH_FLAG_INFO = 0x0001;
// Flags of a shown record whose date is an ex-rights day of the security, or has a memo; both
// come with the mark-extras bit, as the painter and the mark hints read them.
constexpr WORD TECH_FLAG_EXRIGHTS = 0x0080;
constexpr WORD TECH_FLAG_MEMO = 0x0400;
constexpr WORD TECH_FLAG_MARKED = 0x2000;
// Flag of a shown record whose date holds a hit of the last condition selection (with the
// mark-extras bit too).
constexpr WORD TECH_FLAG_NOTICE = 0x0100;

// A memo of the security as the marks use it: its day and its title.
struct TechMemoItem {
  DWORD date = 0;  // YYYYMMDD
  CString title;
};
// The dated memos of a security from its memo index (in file order); the count. 0 and an empty
// list for no key, an empty code or no index.
int ReadMemoItems(const StockKey* pKey, std::vector<TechMemoItem>& items);

// Action codes the view routes to the page besides the virtual-key codes: a pane's shift or
// restore request, its bar-range request, and a new pane count.
enum : int { TECHACT_FIGURE_NOTICE = 1024, TECHACT_ZOOM_NOTICE = 1025, TECHACT_PANE_COUNT = 1026 };
// Answers of the page's key handling beside 1: handled with a window shown, and the
// intraday-history request (negative: the cursor is on the last bar).
enum : int { TECHKEY_WINDOW_SHOWN = 2, TECHKEY_HISTORY = 40003 };
// What the page hands its view with command 40003: the day whose intraday history to show.
struct TechHistoryRequest {
  INT32 code = TECHKEY_HISTORY;
  INT32 date = 0;
  const StockRecord* stock = nullptr;
  int cursor = -1;
};
// What the page hands its view with the registered message "QEV_OPEN_DETAIL_REPORT" for F1
// and F2: the bar detail (kind 101) of the shown bars and security.
enum : int { TECH_DETAIL_REPORT_KIND = 101 };
struct TechDetailRequest {
  INT32 kind = TECH_DETAIL_REPORT_KIND;
  INT32 count = 0;
  const KLineRecord* records = nullptr;
  const StockRecord* stock = nullptr;
};
// The menus the page chooses for a right click.
enum : int {
  TECHMENU_SMALL_PAGE = 26034,
  TECHMENU_PERIOD = 26033,
  TECHMENU_FIGURE = 24400,
  TECHMENU_FIGURE_STATE1 = 31900,
  TECHMENU_FIGURE_STATE1_ALT = 24410,
};

// The data modes of the page: plain bars, or bars merged into rising and falling runs.
enum : int { TECH_DATA_PLAIN = 28748, TECH_DATA_RUNS = 28749 };

// The base records a request asks for: bars x units per bar in 32 bits, at least 80 bars
// when fewer than 30 are needed, and 32000 when the product does not fit 15 bits.
int KLineRequestCount(int nBars, int nUnits);
// Records merged into rising and falling runs (data mode 28749); the run count.
int MergeIntoRuns(KLineRecord* pRecords, int nCount);

// The page's indicator set as text: for each band from the top, the names of its figures
// separated by ",", each band ended by ";" (KLINE,MA;VOL;MACD;). Kept with the page's state.
class AllindicatorSave : public CObject {
 public:
  void Serialize(CArchive& ar) override;
  CString m_strText;
};

class CCutTechAnalysis : public CCutBase {
 public:
  // The group list, when given, names the indicator figures below the main one; without it
  // the default bands (AddDefaultBands) follow the pane count (1-3, any other count 3).
  CCutTechAnalysis(CViewObject* pView, const StockRecord* pStock, CStringArray* pGroup, int nPeriod, int nPaneCount,
                   int nKind, int nFlag);
  // The comparison page: the security's K-lines alone, with a compared security over them in
  // percentages: the one given, else the index of the security's market (the Shanghai
  // composite for Shanghai's market types, the Shenzhen component for any other). Period 1-9,
  // any other the day.
  CCutTechAnalysis(CViewObject* pView, const StockRecord* pStock, int nPeriod, const StockRecord* pCompared);
  ~CCutTechAnalysis() override;

  BOOL IsComparePage() const { return m_bCompareWithIndex; }
  // A comparison page compares with this security (null: the index of its market) and asks
  // for its bars; nothing on another page, or when the security is the page's own.
  void SetComparedSecurity(const StockRecord* pCompared);
  // The index a comparison page compares a security with; null when the list holds none.
  static StockRecord* MarketIndexOf(const StockRecord* pStock);

  // Switches the page to a new period and security.
  void SetPeriod(int nPeriod, const StockRecord* pStock, CViewObject* pView, int nFlag);
  // Handled commands answer 1; others go to the selected figure, or to every shown figure
  // when none is selected, until one takes them.
  int OnCommand(WPARAM wParam, LPARAM lParam) override;
  // A double click switches between the initial indicator set and a single figure.
  int OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Replaces the indicator figures by the named ones.
  // Rebuilds the bands from band descriptions ("KLINE,MA", "MACD,KDJ": a first name and the
  // names overlaid in its band). The main band keeps its overlays unless the first description
  // names a main-chart kind.
  void RebuildFigures(const CStringArray& names);
  // Adds the band of a description (to the main band when its first name is a main-chart kind).
  void AddBand(const CString& strBand, BOOL bAddToView);
  // Shows an indicator combination of the favourites, a band per group; 0 when it is empty.
  int ApplyFavoriteItems(const CFavoriteItemArray& items);
  void SelectFigure(CDrawTechKLine* pFigure);
  // The selected pane when it shows a formula indicator, whose parameters 调整指标参数
  // adjusts; null otherwise.
  CDrawTechKLine* GetParamsFigure() const;
  // The main figure's price-axis kind.
  int GetPriceAxis() const;
  BOOL IsInverse() const { return m_bInverse; }
  // The price unit that inversion keeps fixed (s in s*s/v).
  void SetInverseScale(INT64 nScale) { m_nInverseScale = nScale; }
  int GetDataMode() const { return m_nDataMode; }
  // The data-edit window, focused by command 28729 while it exists.
  void SetDataEditWindow(HWND hWnd) { m_hDataEdit = hWnd; }

  // A new indicator figure over the main figure's rectangle for the record, at a position
  // (0 = the end), with its own title group and splitter when asked, registered with the
  // view when asked.
  CDrawTechKLine* AddFigure(LPCSTR pszName, FigureDataRecord* pRecord, int nPosition, BOOL bSplitter, BOOL bTitle,
                            BOOL bAddToView, int nExtra);
  // Id -1: nothing; -2: the first indicator figure. Flags: 1 ask first, 2 the main figure
  // may go. 2 when a figure was deleted, else 0.
  int DeleteChildFigure(int nId, int nFlags);
  // To another figure's group, or to the place of the first (-100) or last (-200) group.
  // 1 when something changed.
  int MoveFigure(int nId, int nTarget, int nFlag);
  // Overlays a security: mode 1 in a new pane, otherwise on the main figure. 0, or -1 when
  // refused.
  int Overlay(const StockRecord* pStock, int nPosition, LPCSTR pszName, int nMode, CDrawTechKLine** ppFigure);
  // The place a figure dragged to the point goes: -100 and -200 in the drop zones, else the
  // id of the shown figure there; -1 for none.
  int FindDropTarget(POINT point) const;
  // Moves the figure where the mouse is released, tracking the mouse in its own loop with the
  // mouse captured and confined to the view; Esc cancels. 1 when the figure moved.
  int DragFigure(CDrawTechKLine* pFigure);
  // Applies a chosen or dragged item at the point (view coordinates) from the view it comes
  // from: a security is overlaid, a formula goes to the figure there (or the selected one) or
  // to a new figure (always with Ctrl). 1 when taken.
  int ApplyDragData(int nKind, const DragData* pData, CViewObject* pFrom, POINT point, BOOL bCtrl);
  // Asks for the record's K-lines under the next value of the request counter: the shown
  // count, at least 80 bars, sent at once with the provider's own requests.
  void RequestRecordData(FigureDataRecord* pRecord);
  // K-lines that arrived for a request: taken only for the current request counter or the one
  // before. The main security's bars realign every overlay; an overlay's bars are aligned
  // to the main ones. The figures of the record are calculated again and the data-edit
  // window is told. 1 when taken.
  int TakeKLineAnswer(BYTE cSequence, const StockKey& key, const KLineRecord* pBars, int nCount);
  // Whether the first title group shows the named indicator (menu check marks).
  BOOL IsIndicatorShown(LPCSTR pszName) const;
  // The page moves to a security that an overlay shows: that overlay goes, and the security
  // waits to be overlaid again once the page shows another one.
  void SetOverlaySecurity(const StockRecord& stock);
  // Overlays the waiting security on the main bars (not while it is the page's own); 1 when
  // overlaid.
  int AddPendingOverlay();
  // The page's K-line request for a security (the main one updates the page's counts): the
  // request header with the page as requester, then the period part. Null without a key or
  // a known period; the caller frees it with FreeRequestPacket.
  BYTE* BuildKLineRequest(const StockKey& key, BYTE cSequence, BOOL bMain, int* pSize);
  // The largest parameter below 360 of the formulas in the main figure's group.
  int LongestGroupParameter() const;
  // The record's K-lines from the local store, aligned to the main bars; 1 when any were read.
  int ReadLocalKLines(FigureDataRecord* pRecord);

  // ---- K-line data: answers, merges, the live last bar ----
  // Answers and pushes of the page's securities; others are ignored.
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  // A K-line answer (0x0400, 0x0402, 0x0409) of nLength bytes, from the local store or the
  // server; 1 when its records were taken.
  int TakeKLinePacket(const BYTE* p, int nLength, BOOL bLocal);
  // The answer of the notice came from the local store (the records of the security's own
  // files, taken as they are), not from a server.
  BOOL IsLocalStoreAnswer(const CommNotify* pNotice) const;
  // An info block (0x0509: its data kind at 16, its length at 20, the bytes from 24) goes to
  // the formula data of the main security's figures, which calculate again. Kinds outside
  // 1-99 are not the page's; a length beyond the packet drops the block with an error line.
  // 1 when taken.
  int TakeInfoBlock(const BYTE* p, int nLength);
  // Merges records into the record's raw array by date (a local-store record never replaces
  // one of the same date) and shows the result; 1 when anything changed.
  int MergeRecords(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount, BOOL bFollowLast);
  // Rebuilds the shown bars of the record from its raw array: converted to the period,
  // ex-rights adjusted, merged into runs in data mode 28749. Following the last bar, the
  // panes take them as a new set (their window at the newest bars); otherwise as a push
  // from the first bar that changed (the reader's window stays where it is).
  void RecalculateData(FigureDataRecord* pRecord, BOOL bFollowLast = TRUE);
  // The same from a copy of the raw array that the caller holds already.
  void RecalculateData(FigureDataRecord* pRecord, std::vector<KLineRecord>& raw, BOOL bFollowLast = TRUE);
  // A live quote updates the raw last record or starts a new one; 1 when anything changed.
  // Only the shown bars of the changed raw records' group are built again, and the panes
  // take them as a push.
  int UpdateLastBar(FigureDataRecord* pRecord, const TechLiveQuote& quote);
  // Sends the page's K-line requests (and subscribes its securities to the quote pushes);
  // a sequence of -1 takes the next packet sequence.
  void RequestAll(int nSequence);
  // A gathering of the view's requests: the page's securities always; its requests while they
  // have not gone out, or again for a refresh (REQUEST_GATHER_REFRESH), which asks for as many
  // of the newest base records as the page holds. The number of requests added.
  int BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths, CPtrArray* pStocks,
                   int nFlags, LPARAM lArg) override;
  // Requests everything again for the current security.
  void Reload();
  // The base records to ask for when the user scrolls past the first bar; 0 when no more
  // may be asked for.
  int MoreHistoryCount();
  // Asks for older records of the main security (MoreHistoryCount); 1 when sent.
  int RequestMoreHistory();
  // A formula page (mode 1) that moved to another security asks for that security's bars
  // and takes its formula's data once they came (LoadDataFromFormula); 1 when sent.
  int RequestFormulaBars();
  BOOL IsWaitingForFormulaBars() const { return m_bFormulaBarsPending; }
  INT32 GetReceivedCount() const { return m_nReceivedCount; }
  WORD GetRequestCount() const { return m_wRequestCount; }
  void SetDataMode(int nMode) { m_nDataMode = nMode; }
  // Puts the default bands of a new page without a saved set: KLINE (with MA and the hidden
  // net value), VOL unless forex, MACD (OPI for futures), KDJ for forex.
  void AddDefaultBands(const StockRecord* pStock);
  // The net-value figures are shown for fund-like securities only.
  void ShowNetValueFigure();
  // Adds the named indicators over the K-lines of a page whose first band holds fewer than two
  // figures (names it shows already and empty names are passed over); 1 when one was added.
  int AddOverlayIndicators(const CStringArray& names);
  // The bars of a page fed by a formula: the first output line with values of a figure of the
  // main security becomes the shown bars, one a value, dated by the value (prices missing).
  // 1 when the bars were replaced; 0 leaves them as they are.
  int LoadDataFromFormula();
  // Shows n bands: surplus bands go from the bottom up (never the main one), new ones take the
  // indicators of the indicator list in turn. 1 done, 0 when the list has fewer than n.
  int SetPaneCount(int n);
  // Lays the bands out from top to bottom: one band the whole height, two 5/8 and the rest,
  // three 6K, K + K/4 and the rest with K = H/9, more 5K and K each with K = H/(n + 4).
  // Given the page's previous height, bands the user has resized with the splitters keep
  // their shares of the height instead (the same bands laid out before, each with a height).
  void Layout(const RECT& rect, CViewObject* pView, int nPreviousHeight = 0);
  // The time axis in the bottom strip of the lowest band: labels of new months (day bars),
  // years (week, month and multi-day bars) or times of day (minute bars), and the period
  // caption in the corner on the side of the value scale.
  void Draw(CDC* pDC, int nFlags) override;
  void DrawTimeAxis(CDC* pDC);
  int SetRect(const RECT* pRect, CViewObject* pView) override;

  // ---- Main-chart types, indicator sets, export ----
  // Puts a main-chart object of the name (KLINE, CLOSE, BAR, TWR, CNDEQV, XO) on the main
  // figure and on the K-line figure of every overlay; an unknown name leaves them as they
  // are and writes an error line.
  void ApplyMainChartType(LPCSTR pszName, CViewObject* pView);
  // Puts an analysis object on the figure (the main one for a main-chart object, else the
  // figure given or the selected one); the page owns it then. 1 applied, 0 refused.
  int ApplyAnalysisObject(CTechAnalysisObj* pObject, CViewObject* pView, CDrawTechKLine* pFigure);
  // The indicator pane a chosen indicator goes onto: the preferred one when it is an indicator
  // pane (not the main band's, not a cost panel), else the first; null without any.
  CDrawTechKLine* FindIndicatorFigure(CDrawTechKLine* pPreferred);
  // An analysis object for a name, bound to the technical formula of that name unless it is a
  // main-chart kind, to go onto the figure.
  CTechAnalysisObj* MakeIndicatorObject(LPCSTR pszName, CDrawTechKLine* pFigure);
  // The user's choice of a main-chart type: applied, and kept as the profile's "主图类型" for
  // the pages opened later.
  void ChooseMainChartType(LPCSTR pszName);
  // An empty name takes the profile's "主图类型"; a name is applied.
  void ApplySavedMainChartType(LPCSTR pszName);
  // The indicator-set text of the bands; FALSE (the set unchanged) when it is empty.
  BOOL BuildIndicatorSetText();
  const CString& GetIndicatorSetText() const { return m_IndicatorSet.m_strText; }
  // Writes the set to the profile's "日线初始指标组合"; 1 written.
  int SaveInitialIndicators();
  // A graphic export (kind 2) as every page; else a tab-separated text of the shown bars with
  // the figures' values and the overlays' bars. 1 written, -1 failed ("保存失败").
  int ExportToFile(CString strPath, int nFormat, LPARAM lArg) override;
  // The text of that export.
  CString BuildExportText();

  // ---- Cursor, data tip, zoom and keys ----
  // Switches the cross cursor on or off (a code below 1 goes to the figure under the pointer).
  void ToggleCrossCursor(int nCode, CViewObject* pView);
  // Moves the bar cursor (and the cross's horizontal line) to a bar; -1 hides it.
  void SetCursor(int nIndex, int y, CViewObject* pView);
  // The cross cursor in XOR: drawn a second time it is gone.
  void DrawCrossCursor(CDC* pDC);
  // The data tip of the cursor bar (and the cost distribution when it follows the cursor).
  void UpdateCursorTip(CViewObject* pView, CDC* pDC);
  // Shows or hides the cursor value table over the page (below the top pane's title band
  // of the rectangle; the page's own rectangle when none is given), and the thumbnail beside
  // it while the bars are drawn at most 3 pixels wide.
  void ShowFloatingObjects(BOOL bShow, const RECT* pRect);
  // Paints the bars around the cursor into the shown thumbnail: the K-lines (the overlays'
  // first) over its upper two thirds and the volume below when the page has a volume band.
  void DrawThumbnail();
  CKPThumbnail* GetThumbnail() const { return m_pThumbnail; }
  // The texts of the data tip of a bar: date, open, high, low, close, volume, amount, change,
  // turnover, level value, amplitude and the value label; the tip flags in *pFlags.
  CStringArray* BuildBarTip(const KLineRecord& bar, INT32 lReference, CStringArray* pTexts, DWORD* pFlags);
  // The figure under the pointer follows it; with the cross cursor the cursor goes along.
  int OnPointerMove(POINT point, UINT nFlags);
  // The menu of a right click at the point.
  int ContextMenuId(POINT point);
  // The period menu on the time axis, a pane's own menus on its scale band and title values;
  // 0 leaves the page's menu to the view.
  int ShowContextMenu(CViewObject* pView, int x, int y) override;
  // Zooms every figure by a level step; a negative step undoes the newest zoom record first.
  int ShiftZoomLevel(int nDelta, CViewObject* pView, BOOL bForce);
  // Undoes the newest zoom record, else shows the newest bars again; 1 when a record was undone.
  int ZoomBack();
  CString ZoomBackCaption() const;
  // Keys and notices the view routes to the page; 1 handled, 0 not.
  int OnAction(int nCode, WPARAM wArg, LPARAM lArg);
  // F8: the next period (1 to 9 in turn, 10 back to the day), or the period given twice.
  void CycleNextPeriod(int nFirst, int nSecond);
  int GetPeriod() const { return m_nPeriod; }
  // 1 handled, 2 handled with a window shown, 40003 / -40003 the intraday history, 0 not.
  int OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  int OnMouseWheel(UINT nFlags, short zDelta, int x, int y) override;
  // A pane's zoom request as the view hands it on (key 0x400 or 0x401, the first node).
  int OnNotify(WPARAM wParam, LPARAM lParam) override;
  // Brings the cost distribution up to the cursor bar (-1: the cursor, past the end: the last
  // bar) in the pane or the cost panel that shows it.
  void UpdateCostDistribution(FigureDataRecord* pRecord, int nIndex);
  // Shows a record's bars again after they were edited in place (null bars), or shows the
  // given bars in their place: the figures are recalculated and the page redrawn.
  void OnSeriesChanged(FigureDataRecord* pRecord, const KLineRecord* pBars = nullptr, int nCount = -1);
  BOOL IsCursorShown() const { return m_bCursorShown; }
  int GetScaleLevel() const { return m_nScaleLevel; }
  void SetScaleLevel(int nLevel) { m_nScaleLevel = nLevel; }
  int GetZoomRecordCount() const { return (int)m_ZoomStack.size(); }
  int GetCrossY() const { return m_nCrossY; }
  // The time and value texts of the cursor bar.
  const CString& GetCursorTimeText() const { return m_strCursorTime; }
  const CStringArray& GetLastTip() const { return m_LastTip; }
  // The figure that shows the cost distribution: the pane of flag 0x0004, or null.
  CDrawTechKLine* GetCostFigure() const;
  CostDistState& GetCostState() { return m_CostState; }
  // The bar the cost distribution shows: the cursor bar, else the last one; -1 without bars.
  int GetCostBar() const;
  // Shows the cost distribution beside the candles, or takes it away (command 40008).
  void ToggleCostDistribution();

  // ---- Values, ranges and tests ----
  // The bar's record, the security and the period; FALSE outside the main bars.
  BOOL GetValuesAtBar(int nBar, TechBarValues* pValues) const;
  // 50 and -50, or in normal coordinates the highest and lowest price of the shown bars.
  void UpdatePercentRange();
  double GetPercentMax() const { return m_dPercentMax; }
  double GetPercentMin() const { return m_dPercentMin; }
  // Day to several-day periods with an ex-rights adjustment switched on and shown.
  BOOL IsAdjustedDayPeriod() const;
  // The main security is a Shanghai or Shenzhen bond, fund or sub-type 8 security.
  BOOL IsFundLikeMain() const;
  // The selected figure takes the argument when it is shown; 0 otherwise.
  int ForwardCommand(LPARAM lArg) override;
  // The value the view keeps on the page.
  void KeepPendingValue(LPARAM lValue) override { m_lKeptValue = lValue; }
  LPARAM GetKeptValue() const { return m_lKeptValue; }
  // A cursor position plus one puts the cursor there; 0 clears it and refreshes the page.
  void SetPendingValue(LPARAM lValue) override;
  int GetCursorIndex() const { return m_nCursor; }
  // The hover tip "<name> 智能提示" of a figure's formula, with its description.
  int OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Removing a main-chart formula that the main group shows by dropping it again.
  void SetKeepMainFormulas(BOOL bKeep) { m_bKeepMainFormulas = bKeep; }

  // ---- After-hours info marks ----
  // Takes over the date groups of the security's after-hours info items (InfoDateGroup*).
  void TakeInfoMarks(CPtrArray& groups);
  // An after-hours info list of the main security (0x0501/0x0502 of kind 105): its dates mark
  // the bars, which are shown again. 1 when taken.
  int TakeInfoAnswer(const CommNotify* pNotice);
  // Marks the records whose date has after-hours info items (flag 0x0001), memos (0x0400), a
  // selection hit (0x0100) or is an ex-rights day (0x0080), and clears the info, memo and
  // selection marks of the others. The memos are those `HasDateMarks` last read, the hits
  // those `TakeNoticeList` last copied.
  void ApplyMarks(KLineRecord* pRecords, int nCount);
  // Whether any date of the main security carries a mark (reads its memos when they changed).
  BOOL HasDateMarks();
  // Copies the dates of the last condition selection's hits of the main security out of the
  // calculation jobs' registry, whose lists go when the next job starts; TRUE when any is
  // dated. They are copied again for another security or period and after the registry
  // changed, so a selection that ended since shows at the next computation of the bars.
  BOOL TakeNoticeList();
  // The date of the latest selection hit that a bar takes in: after the bar before (dated
  // dwBefore, 0 for none: the bar's own date only) up to the bar's date; 0 for none.
  DWORD FindNoticeDate(DWORD dwBefore, DWORD dwDate) const;
  // The main security's memos as last read.
  const std::vector<TechMemoItem>& GetMemos() const { return m_Memos; }
  // The after-hours items of a main bar's date, or null.
  const InfoDateGroup* GetInfoGroupAt(int nBar) const;
  // Shows the hint of the mark under the point of a pane, else, while no cursor shows the
  // bar's values, the tip of the line or candle under it (each once while the pointer
  // stays on it), and hides it when the pointer leaves; 1 while a hint or tip is shown.
  int ShowMarkHint(CDrawTechKLine* pOver, int x, int y, CWnd* pOwner);
  BOOL AreInfoMarksLoaded() const { return m_bInfoMarksLoaded; }
  BOOL HasInfoMark(int nBar) const;
  // Shows the info items of the main bar's date; 1 when the bar carries any.
  int ShowInfoAtBar(int nBar);
  // A press on a marked bar of the main figure shows its items; other presses place the
  // cursor and may start a gesture.
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Drops the main figure's studies and reads those of the page's security again.
  void ReloadLineStudies();
  // A right press on a pane may start a range selection; a click leaves the menu to the view.
  int OnRButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  // Follows a drag that starts at the point on the pane: across the bars a selection (the
  // left button zooms into it, the right one offers the range menu), along the time axis a
  // stretch of the bars, in the view's K-line shift mode a pan. 1 when the press was a drag.
  int TrackPaneGesture(CDrawTechKLine* pPane, POINT ptStart, BOOL bRight);
  // Opens the after-hours info page (view command 30010) under the title set, or the default.
  void OnInfoCommand();
  void SetInfoTitle(LPCSTR pszTitle) { m_strInfoTitle = pszTitle; }
  // Deletes, without asking, every figure of a record other than the current one.
  void RemoveExtraFigures();
  void SetFixedMainStock(const StockRecord* pStock);

  // 0 full page; 1 small K-line-only page (the wider bar table); 2 reduced page.
  BYTE GetPageMode() const { return m_cPageMode; }
  void SetPageMode(BYTE cMode) { m_cPageMode = cMode; }
  // The first bar after nFrom (below nEnd) whose time-axis label differs: a new month for
  // day-based periods, a new day for minute periods; -1 when none.
  int NextLabelChange(int nFrom, int nEnd) const;

  // ---- State ----
  int m_nPeriod, m_nPaneCount, m_nKind, m_nFlag;
  int m_nGroupSize;  // -1 without a group
  int m_nPeriodSwitches = 0;
  int GetFigureCount() const { return (int)m_FigureList.GetSize(); }
  CDrawTechKLine* GetFigure(int nIndex) const;
  CDrawTechKLine* GetMainFigure() const { return GetFigure(0); }
  // The small K-line panes of the view's right-hand column (its data provider's pane figures)
  // show the main bars: a pane not yet bound to them takes them all, a bound one takes a push
  // from nFirstChanged (-1: the whole set).
  void FeedPaneFigures(int nFirstChanged);
  int GetGroupCount() const { return (int)m_Groups.GetSize(); }
  CFigureGroup* GetGroup(int nIndex) const;
  int GetRecordCount() const { return (int)m_Records.GetSize(); }
  FigureDataRecord* GetRecord(int nIndex) const;
  FigureDataRecord* GetCurrentRecord() const { return m_pCurrentRecord; }
  int GetSplitterCount() const { return (int)m_Splitters.GetSize(); }
  CString GetMainKind() const { return m_strMainKind; }
  // The shown bars of the main figure and the count of the volume figures.
  void SetShownRange(int nStart, int nCount) {
    m_nShownStart = nStart;
    m_nShownCount = nCount;
  }

 private:
  CFigureGroup* GroupOf(CKPBase* pFigure, int* pIndex) const;
  CDrawTechKLine* FindTechFigure(int nId) const;
  void RemoveGroup(CFigureGroup* pGroup);
  // Lays every group and the page out again.
  void Relayout();
  // Inverts every record's prices (a saved copy kept), or brings the saved prices back.
  void ApplyInverse(BOOL bInverse);
  // Gathers the figures that pass the test into the scratch buffer; answers their count.
  int CollectFigures(BOOL (*pTest)(const CCutTechAnalysis&, CDrawTechKLine*));
  CDrawTechKLine* CollectedFigure(int nIndex) const { return static_cast<CDrawTechKLine**>(m_Scratch.GetData())[nIndex]; }
  // A condition, trading-system or coloured-K-line formula of the name, or one whose style
  // puts it on the main figure; null for others.
  static const void* FindMainChartFormula(const CString& strName, WORD* pStyle);

  CPtrArray m_Records;  // FigureDataRecord*, owned; the first is the main security's
  FigureDataRecord* m_pCurrentRecord = nullptr;
  CPtrArray m_FigureList;  // CDrawTechKLine*, in display order
  CPtrArray m_Groups;      // CFigureGroup*, owned
  CPtrArray m_Splitters;   // CDrawPaneSplitter*, among the own objects
  CDrawTechKLine* m_pLastAdded = nullptr;
  CDrawTechKLine* m_pSelected = nullptr;
  StockRecord* m_pFixedMain = nullptr;  // owned copy
  StockRecord* m_pPendingOverlay = nullptr;  // owned copy
  BOOL m_bPendingInPercent = FALSE;  // the K-lines were in percentages with that overlay
  BOOL m_bRestoringOverlay = FALSE;  // an overlay returns: the coordinates are not asked again
  BOOL m_bCompareWithIndex = FALSE;  // the comparison page: its one overlay stays
  int m_nShownStart = 0;
  int m_nShownCount = 0;
  int m_nLaidOutBands = 0;  // the bands of the last layout; 0 after the bands changed
  CString m_strMainKind;
  BOOL m_bInverse = FALSE;
  INT64 m_nInverseScale = 1000;
  int m_nDataMode = 0;
  HWND m_hDataEdit = nullptr;
  CPtrArray m_InfoMarks;  // InfoDateGroup*, owned
  BOOL m_bInfoMarksLoaded = FALSE;  // the security's after-hours list has come
  std::vector<TechMemoItem> m_Memos;  // of m_strMemoCode, read when its index changed
  CString m_strMemoCode;  // memos are kept per code
  CString m_strMarkHint;  // the mark hint on show (title and body), empty for none
  ULONGLONG m_nMemoStamp = ~0ull;  // the program's count of memo index writes when read
  // The sorted dates of each kind of mark, built again only when the info list, the memos or
  // the security's ex-rights list changed: a live quote's computation only searches them.
  std::vector<DWORD> m_InfoDates, m_MemoDates, m_ExRightDates;
  // The selection hits' dates, copied: the page never points into the jobs' registry.
  std::vector<DWORD> m_NoticeDates;
  CString m_strNoticeCode;  // the security, period kind and registry changes they were copied at
  BOOL m_bNoticeDays = FALSE;
  unsigned m_nNoticeStamp = ~0u;
  BOOL m_bInfoDatesStale = TRUE;  // a new info list came
  INT_PTR m_nInfoDatesFrom = 0;  // the groups the info dates were built from
  // The ex-rights list the dates were built from: its address, size and first and last days.
  const void* m_pExRightsFrom = nullptr;
  size_t m_nExRightsFrom = 0;
  INT64 m_nExRightsEnds = 0;
  // Builds the date lists of the info list and the ex-rights list again when they changed.
  void UpdateMarkDates();
  int m_nMultiUnit = 0;  // the multi-period's unit as the bars were last built (0: another period)
  CString m_strInfoTitle;
  CDataBuffer m_Scratch;  // figure pointers of one operation
  POINT m_ptLastClick{-1, -1};
  LPARAM m_lKeptValue = 0;
  int m_nCursor = -1;
  double m_dPercentMax = 50.0;
  double m_dPercentMin = -50.0;
  BOOL m_bKeepMainFormulas = FALSE;
  BYTE m_cPageMode = 0;
  CString m_strTipFormula;  // the formula whose tip is shown
  // Shows new K-lines of a record: overlays are aligned, figures recalculated. Without
  // following the last bar the figures take them as a push from the first bar that differs
  // from those shown before.
  void ShowRecords(FigureDataRecord* pRecord, const KLineRecord* pBars, int nCount, BOOL bFollowLast = TRUE);
  // The shown bars of a record were set: studies find their dates on the page's first bars,
  // and the figures take the bars from nFirstChanged on (-1: as a new set).
  void TakeNewShownBars(FigureDataRecord* pRecord, int nFirstChanged, BOOL bFirstBars);
  // Where the page's bars are the raw records themselves (a base or day period, no runs) and
  // no push compares them with those shown: the records are copied into the shown bars and
  // adjusted and marked there, without a working copy; *pbFirstBars tells whether they are
  // the page's first. 1 when shown (TakeNewShownBars is the caller's), 0 when the bars could
  // not be kept, -1 when the bars need a working copy (nothing done).
  int ShowInPlace(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount, BOOL bFollowLast,
                  BOOL* pbFirstBars);
  // RecalculateData from records the raw array holds as they are: the caller's array, or the
  // raw block itself, locked by the caller (bLockedRaw), unlocked here once read.
  void ShowRawRecords(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount, BOOL bFollowLast,
                      BOOL bLockedRaw);
  // The record's shown bars changed from nFirstChanged on (-1: all of them, a new set): the
  // overlays are aligned again when dates may have moved, the figures take the bars (as a
  // push from nFirstChanged), the page is redrawn for a new set.
  void TakeShownBars(FigureDataRecord* pRecord, int nFirstChanged, BOOL bRealign, BOOL bFirstBars);
  // The provider's pane figure of a slot; unless any view will do, only when its column
  // follows this page (a column of a view with a K-line page of its own follows that one).
  CDrawTechKLine* PaneFigure(int nSlot, BOOL bAnyView) const;
  // After a push changed the raw records' end: the shown bars of the last groups are built
  // again from their raw records as the whole rebuild builds them (adjusted, converted to the
  // period, marked) and written over the shown bars' end. The first shown bar that changed
  // (the count when none did); -1, with nothing written, when the end cannot be built apart
  // (runs, an inverted rate, shown bars that do not line up with the raw ones). bDatesMoved:
  // the count or a date of the shown bars changed.
  int RebuildShownTail(FigureDataRecord* pRecord, BOOL& bDatesMoved);
  // The record of an answer's security, or null.
  FigureDataRecord* RecordOfKey(const StockKey& key) const;
  // The page's period record of its K-line requests.
  INT32 m_nReceivedCount = 0;
  WORD m_wRequestCount = 0;
  BOOL m_bMoreRequested = FALSE;
  AllindicatorSave m_IndicatorSet;
  // The requests wait for the first layout, which tells how many bars the page shows.
  BOOL m_bRequestsBuilt = FALSE;
  // A formula page waits for the bars of its new security (it takes no other answers).
  BOOL m_bFormulaBarsPending = FALSE;
  // No answer of the page's own came since its requests went out: requests that leave before a
  // login reach no server, so the next gathering asks again until one came.
  BOOL m_bRequestsUnanswered = FALSE;
  // The received count the last main request went out with: an answer to it stands for the
  // records from there (a request asked twice is answered twice with the same records).
  INT32 m_nRequestedFrom = 0;
  // Cursor and zoom.
  int m_nScaleLevel = -1;
  std::vector<ZoomRequestNode> m_ZoomStack;  // the states to return to, newest last
  int m_nCrossY = -1;
  BOOL m_bCursorShown = FALSE;
  CDrawTechKLine* m_pHover = nullptr;
  CString m_strCursorTime;
  CString m_strCursorValue;
  CStringArray m_LastTip;
  CKPThumbnail* m_pThumbnail = nullptr;  // owned; made when the page first shows its floating objects
  CostDistState m_CostState;
  INT32 m_nHistoryDate = -1;
  int m_nCostBar = -1;
  // Moves the cursor to a bar after a cursor key: the cross at the bar's close, the title
  // values, the labels.
  void PlaceKeyCursor(int nBar, int nOldFirst);
  // The time and value labels beside the cursor, hidden without one.
  void PlaceCursorLabels(CViewObject* pView);
  void ApplyZoomToFigures(const ZoomRequestNode* pNode);
  // The bars the main figure shows, or what its width holds before it has any.
  int ShownBarsForRequest() const;
  // The K-line requests of the page's securities (the main one first) under the sequence, and
  // for day bars the after-hours info request while that list has not come; the listed
  // records of the securities go to `stocks`. The number of requests added.
  int BuildPageRequests(BYTE cSequence, CPtrArray& packets, CWordArray& lengths, CPtrArray& stocks);
};

// The process-wide counter of the pages' data requests (8 bits, wrapping).
BYTE GetTechRequestCounter();

// Whether the technical-analysis pages show the single-figure set (the double click's toggle).
BOOL IsSingleIndicatorSet();
void SetSingleIndicatorSet(BOOL bSingle);
