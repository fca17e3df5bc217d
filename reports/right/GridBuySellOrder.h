// CGridBuySellOrder: the order-book history of a right-hand panel ("[个股-右小图盘]"): one row
// per quote snapshot of the page's security, newest at the bottom: the time, last price,
// traded volume and side, then the five best ask and bid levels. Every cell holds several
// text lines, each with its own colour marker. One answer per security (0x602 Shanghai and
// Shenzhen, 0x607 Hong Kong, 0x608 futures and overseas markets) fills it; the security's
// quote pushes then add rows.
#pragma once

#include <functional>

#include "core/securities/StockRecord.h"
#include "reports/right/DefRightBase.h"

constexpr WORD BOOK_ANSWER_STOCKS = 0x0602;
constexpr WORD BOOK_ANSWER_HONG_KONG = 0x0607;
constexpr WORD BOOK_ANSWER_FUTURES = 0x0608;
constexpr int BOOK_PANEL_REQUEST_SIZE = 36;
constexpr int BOOK_PANEL_ROW_HEIGHT = 86;

#pragma pack(push, 1)
// The futures and overseas form (0x0608).
struct FuturesBookSnapshot {
  SHORT time;
  UINT32 volume;
  INT32 price;
  INT32 unused[2];
  INT32 openInterest;
  INT32 bid;
  UINT32 bidVolume;
  INT32 ask;
  UINT32 askVolume;
  INT32 referenceOpenInterest;
  INT32 counts[4];
};
#pragma pack(pop)
static_assert(sizeof(FuturesBookSnapshot) == 58);

class CGridBuySellOrder : public CGridRightBase {
  DECLARE_DYNCREATE(CGridBuySellOrder)
 public:
  CGridBuySellOrder();
  ~CGridBuySellOrder() override;

  // The grid control, then the row height of four lines and no header row.
  int Create(const RECT& rect, CWnd* pParent, UINT nID, DWORD dwStyle);

  // ---- Overrides ----
  BOOL IsPlaceholderMode() override { return TRUE; }
  BOOL DrawFixedCell(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn,
                     DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont) override;
  BOOL DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn,
                    DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont, CGridColumn* pItem,
                    CGridChangeRecord* pChange) override;
  DWORD GetGridLineStyle() override { return 0x80002; }
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void RequestRowData(int, int, int, int) override {}
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  void FillRowsFromPacket(const RequestHeader*, const BYTE*, int, const CommNotify*) override {}
  void OnPushData(const RequestHeader* pHeader, const BYTE* pFirst, int nCount, const CommNotify* pNotify) override;
  void ResetColumnIndex(LPCSTR text) override;
  void HeaderContextMenu(LPCSTR, int, int) override {}

  // ---- The three answer forms: records bounded by the bytes there ----
  virtual void FillFuturesOrders(const BYTE* pRecords, int nCount, int nBytes);
  virtual void FillHKOrders(const BYTE* pRecords, int nCount, int nBytes);
  virtual void FillStockOrders(const BYTE* pRecords, int nCount, int nBytes);

  // One snapshot in the grid's terms: shown volumes already divided.
  struct Row {
    SHORT time = 0;
    INT32 price = 0;
    INT32 bid = 0;  // best bid: "-卖" when the price equals it
    UINT32 volume = 0;
    INT32 askPrice[5]{}, bidPrice[5]{};
    UINT32 askVolume[5]{}, bidVolume[5]{};
    INT32 openInterest = 0, openInterestChange = 0;
    INT32 counts[4]{};
  };
  const StockRecord& GetRequestedStock() const { return m_stock; }
  INT32 GetLastOpenInterest() const { return m_lLastOpenInterest; }

 protected:
  // The column-0 text of a snapshot.
  CString TradeText(const Row& row);
  // Appends (or overwrites) a row with the snapshot's six cells; the row index.
  int WriteRow(int nRow, const Row& row, BOOL bFutures);
  // The security, its price unit and decimals for the rows; FALSE when there is none.
  BOOL PrepareRows();
  // Rows from snapshot records of nSize bytes (time at 0, cumulative volume at 4, price at 8);
  // readLevels fills each row's book from its record, volumes divided by the lot.
  void FillSnapshotRows(const BYTE* pRecords, int nCount, int nBytes, int nSize, LPCSTR pszName,
                        const std::function<void(const BYTE*, Row&, UINT32)>& readLevels);
  // Hong Kong levels 2-5 from the price-step table.
  void SpreadHongKongLevels(Row& row, INT32 bid, INT32 ask);
  void ReplaceColumns();

  StockRecord* m_pRowStock = nullptr;
  int m_nUnit = 1000;
  short m_nDecimals = 2;
  int m_nMorning = 0, m_nAfternoonOpen = 0, m_nMorningOpen = 0;
  BOOL m_bReplacing = FALSE;
  int m_nPushBytes = 0;  // the bytes of the entry being pushed

 public:
  StockRecord m_stock{};  // the security of the last request (its key is compared)
  INT32 m_lLastOpenInterest = 0;
};
