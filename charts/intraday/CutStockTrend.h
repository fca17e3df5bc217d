// The intraday (minute) chart page of one security: a price figure over a volume figure and,
// by display mode, one indicator figure (buy/sell force, volume ratio, open interest or the
// ETF lines). Style bits make the same page a tick chart, a past day's trend or a multi-day
// trend. The page asks the quote server for its day, merges the answers and the live
// pushes into its point series and hands the series to its figures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "chartlib/panes/CutBase.h"
#include "charts/intraday/IntradayFigures.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendFieldBufferMap.h"
#include "datastore/files/KLineRecord.h"
#include "formula/values/KPDataSource.h"

class CDrawPaneSplitter;
struct CommNotify;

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
  CDrawTStockOverlay* AddOverlay(const StockRecord* pRecord);
  BOOL HasOverlays() const { return !overlays.empty(); }
  BOOL IsOverseasOrForexOf(WORD wMarketType) const;
  void SetHistoryLinks(void* pLinks) { historyLinks = pLinks; }
  int GetHistoryLinks() const { return historyLinkValue; }
  void GetSeriesScales(int* pA, int* pB) const;

  // The title strip in the price figure's painter: the security, the chart kind and the
  // lines shown, the overlays' names; the ETF lines' legend in mode 52. Answers where the
  // strip ends (kept as legendRight).
  int DrawTitle(void* pPainter) override;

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
  void SetCursorIndex(int n) { cursorIndex = n; }

  // ---- Requests and answers ----
  void RequestData();
  // One request (null or none): see the source for the order of the kinds.
  BYTE* BuildRequest(const StockRecord* pStock, BYTE cSequence, int* pLength, WORD wAsked, CPtrArray* pPackets,
                     CWordArray* pLengths);
  void OnAnswer(const CommNotify* pNotice, CViewObject* pView) override;
  void OnInfoMarksData(const CommNotify* pNotice) override;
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
  CKPDataSource dataSource;
  CDrawPaneSplitter* splitterA = nullptr;
  CDrawPaneSplitter* splitterB = nullptr;
};
