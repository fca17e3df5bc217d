// CGridMassData: the big trades ("大单") of a whole market, those whose size lies in the user's
// band of hundreds of lots, with time, security, price, size and the number of real trades
// ("[个股-右小图单]"). One 0x0901 answer fills it and the market's big-trade pushes add to
// it; the rows are kept as the analysis reports keep theirs, one value map per listed trade.
// CDefMassData is its right-panel host, with the band as caption and a settings button.
#pragma once

#include <memory>
#include <vector>

#include "controls/buttons/QevButton.h"
#include "core/securities/StockRecord.h"
#include "reports/right/DefRightBase.h"
#include "reports/analysis/GridReportAnalysisBase.h"

constexpr WORD BIG_ORDER_REQUEST = 0x0901;
constexpr int BIG_ORDER_REQUEST_SIZE = 164;
constexpr int BIG_ORDER_ANSWER_HEAD = 148;
constexpr int BIG_ORDER_RECORD_SIZE = 24;
constexpr int BIG_ORDER_PUSH_RECORD_SIZE = 20;
constexpr UINT BIG_ORDER_REFRESH_DELAY = 100000;
// The real-trade counts shown (the server's larger values mean none).
constexpr INT32 BIG_ORDER_MAX_TRADES = 999998;
// The band's defaults and its valid range, in hundreds of lots.
constexpr int BIG_ORDER_DEFAULT_LOWER = 4;
constexpr int BIG_ORDER_DEFAULT_UPPER = 8;
constexpr int BIG_ORDER_MIN_LOWER = 4;
constexpr int BIG_ORDER_MAX_UPPER = 30000;

#pragma pack(push, 1)
// The band with the server's class data, sent whole in the request.
struct BigOrderLevels {
  SHORT lower;  // hundreds of lots
  SHORT upper;
  BYTE classData[128];
  INT32 requested;  // 1 once a request was built
};
struct BigOrderRecord {
  INT32 time;  // minute offset of the trading day
  StockKey key;
  INT32 price;
  UINT32 lots;
  INT32 trades;
};
struct BigOrderPushRecord {
  StockKey key;
  BYTE unused[2];
  SHORT time;
  INT32 price;
  UINT32 shares;
};
#pragma pack(pop)
static_assert(sizeof(BigOrderLevels) == 136);
static_assert(sizeof(BigOrderRecord) == 24);
static_assert(sizeof(BigOrderPushRecord) == 20);

class CGridMassData : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridMassData)
 public:
  CGridMassData();
  ~CGridMassData() override;

  // ---- Overrides ----
  CFont* GetFontOverride() override;
  DWORD GetGridLineStyle() override { return 0x80001; }
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnDestroy() override;
  BOOL HasHorzScrollBar() override { return FALSE; }
  void RequestRowData(int a, int b, int c, int d) override;
  int GetGridKindFlag() override { return 1; }
  BOOL CanResizeColumn(int, int) override { return FALSE; }
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  void FillRowsFromPacket(const RequestHeader* pHeader, const BYTE* pFirst, int nCount,
                          const CommNotify* pNotify) override;
  void OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  int CollectRowStocks(CPtrArray&) override { return 0; }
  void ContextMenu(CPoint point) override;
  void RebuildColumns(LPCSTR text) override;
  // The time column sorts by the trades' minutes; the others as the analysis reports sort.
  void SortByColumn(int nColumnId) override;

  // ---- The band ----
  int GetLower() const { return m_levels.lower; }
  int GetUpper() const { return m_levels.upper; }
  void SetBand(int nLower, int nUpper);
  // Writes "MassClassBegin" and "MassClassEnd" of "UserData".
  void SaveBand() const;
  const BigOrderLevels& GetLevels() const { return m_levels; }
  WORD GetRequestedMarket() const { return WORD(m_nRequestedMarket); }
  int GetEntryCount() const { return int(m_entries.size()); }
  const StockRecord* GetEntry(int i) const { return m_entries[size_t(i)].stock.get(); }
  // The security a request is built for; the page's when none is set (tests and the window).
  void SetRequestStock(StockRecord* pStock) { m_pRequestStock = pStock; }
  // Opens the focus row's security in the active page.
  void OpenFocusStock(BOOL bSkipHitTest, CPoint point);

 protected:
  int OnCreateMass(LPCREATESTRUCT lpCreateStruct);
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct) { return OnCreateMass(lpCreateStruct); }
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  // Adds a trade: a copy of the security's record with its values; the copy.
  // pszPrice: the price as FormatSignedNumber writes it when the caller has it already.
  StockRecord* AddEntry(const StockRecord* pStock, int nTime, INT32 nPrice, CString size, INT32 nTrades, BOOL bTrades,
                        LPCSTR pszPrice = nullptr);
  // The sessions of a market type for the time texts, looked up once per trading day (the
  // look-up converts dates in the C library's time zone, which checks its file every time).
  struct SessionTimes {
    WORD wType;
    DWORD dwDate;
    BOOL bKnown;
    int nMorning, nMorningOpen, nAfternoonOpen;
  };
  std::vector<SessionTimes> m_sessions;
  const SessionTimes& SessionsOf(const StockRecord* pStock);
  void ClearEntries();
  void ShowEntries();
  // Shows the list in time order, entries from nFirst on merged into the order last shown.
  void MergeNewEntries(size_t nFirst);
  void ShowRowsInOrder();
  StockRecord* PageStock();
  DECLARE_MESSAGE_MAP()

 public:
  BigOrderLevels m_levels{};
  SHORT m_nRequestedMarket = -1;
  UINT_PTR m_nRefreshTimer = 0;
  struct Entry {
    std::unique_ptr<StockRecord> stock;  // a copy of the security's record
    INT32 minute;
  };
  std::vector<Entry> m_entries;  // one per listed trade
  // The rows in time order as last shown, while the list is sorted by time: a push merges its
  // trades into them instead of sorting the whole list again.
  struct TimeKey {
    INT32 minute;
    StockRecord* stock;
  };
  std::vector<TimeKey> m_timeOrder;
  BOOL m_bTimeOrder = FALSE;
  BOOL m_bTimeAscending = FALSE;
  INT32 m_reserved[6] = {0, 0, 0, 1, 1, 64};
  StockRecord* m_pRequestStock = nullptr;
};

class CDefMassData : public CDefRightBase {
  DECLARE_DYNCREATE(CDefMassData)
 public:
  ~CDefMassData() override;
  void DestroyGrid() override;
  CKPGridTable* CreateGrid() override;
  LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam) override;
  void LayoutGrid(CRect rect) override;
  void DrawPanel(CDC* pDC, CRect rect) override;
  // The level settings dialog; on OK the band is stored and asked for again.
  virtual void OnSettings();
  // The caption of the band: " >= 400手 < 800手的大单".
  static CString BandCaption(int nLower, int nUpper);

  CQevButton* m_pSettingsButton = nullptr;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSettingsCommand(UINT) { OnSettings(); }
  DECLARE_MESSAGE_MAP()
};

// The band check of both big-order dialogs: 0 valid, else the message shown.
int CheckMassBand(int nLower, int nUpper, CString* pMessage);
// Shows the message of a failed band check (tests answer it).
void ShowMassBandError(CWnd* pOwner, LPCSTR text);
