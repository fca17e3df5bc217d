// CGridHisBuySellOrder: the succession of order-book snapshots of one security on one day
// ("[买卖盘明细]"): for every trade the time, price, volume and side and the five best sell and
// buy levels at that moment, four text lines to a cell. Today's list grows from quote pushes;
// an earlier day chosen by the user (CDlgHisBuySellSetDate) only changes with answers.
#pragma once

#include <atomic>
#include <deque>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/afx/dialogs/DateTimeExchange.h"
#include "reports/detail/GridTrendDetail.h"

constexpr WORD DETAIL_BOOK_REQUEST = 0x0602;
constexpr WORD DETAIL_BOOK_ANSWER_HONG_KONG = 0x0607;
constexpr WORD DETAIL_BOOK_REQUEST_FUTURES = 0x0608;
constexpr int DETAIL_BOOK_REQUEST_SIZE = 36;
// The page commands of the list's days.
constexpr UINT ID_BOOK_CHOOSE_DATE = 26217;
constexpr UINT ID_BOOK_PREVIOUS_DAY = 26234;
constexpr UINT ID_BOOK_NEXT_DAY = 26235;
constexpr UINT ID_BOOK_DETAIL_PAGE = 26233;

#pragma pack(push, 1)
struct BookLevel {
  INT32 price;
  INT32 volume;
};
// One snapshot: the 0x0602 answer record and the list's item.
struct BookSnapshot {
  SHORT time;       // index of the trading minute
  SHORT hand;       // shares per hand of the volumes (100 when 0)
  UINT32 volume;    // cumulative day volume in shares
  INT32 price;
  INT32 reference;  // previous close
  BookLevel buy[5];   // best first
  BookLevel sell[5];  // best first
};
// The Hong Kong form (0x0607): the best prices and the volumes of five levels.
struct HongKongBookSnapshot {
  SHORT time;
  BYTE unused1[2];
  UINT32 volume;
  INT32 price;
  INT32 unused2;
  INT32 bid;
  INT32 ask;
  UINT32 bidVolume[5];
  UINT32 askVolume[5];
  BYTE unused3[20];
};
#pragma pack(pop)
static_assert(sizeof(BookSnapshot) == 96);
static_assert(sizeof(HongKongBookSnapshot) == 84);

// Reads the snapshots of a 0x0602 answer (i32 count, 96-byte records) or of a Hong Kong 0x0607
// answer (i16 count, 84-byte records), never past the bytes that came; the answer's date into
// `pDate`. The Hong Kong records get the reference price and shares per hand given.
int ReadBookAnswer(const BYTE* pData, int nLength, INT32 nReference, SHORT nHand, std::vector<BookSnapshot>& out,
                   INT32* pDate);

class CGridHisBuySellOrder : public CGridTrendDetail {
  DECLARE_DYNCREATE(CGridHisBuySellOrder)
 public:
  CGridHisBuySellOrder();
  explicit CGridHisBuySellOrder(CWnd* pOwner);
  ~CGridHisBuySellOrder() override;

  // ---- Overrides ----
  BOOL DrawCellItem(CDC* pDC, int nRow, int nCol, CRect rect, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn,
                    DWORD* pFormat, CFont* pFont, CFont* pUnderlineFont, CGridColumn* pItem,
                    CGridChangeRecord* pChange) override;
  void OnRButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void RequestRowData(int a, int b, int c, int d) override;
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  void ResetColumnIndex(LPCSTR text) override;
  void SetPageParams(const PageParams* pParams) override;
  // The day commands 26217, 26234 and 26235; TRUE when the command was one of them.
  virtual BOOL OnDateCommand(UINT nCommand);
  int FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                  int nReference) override;
  void ClearTicks() override;
  double GetTickValue(const TickRecord* pTick, const TickRecord* pPrevious, int nColumnId) override;

  // ---- The list ----
  // Takes a day that the user chose: refused (FALSE) after the market's date; the list asks again.
  BOOL ShowDate(INT32 nDate);
  // A snapshot from the security's entry of a quote push.
  void AppendPushedSnapshot(const BYTE* pEntry, int nSize);
  INT32 GetDate() const { return m_nDate; }
  // The security's market date (1 without market information).
  INT32 MarketDate() const;
  BOOL IsToday() const { return m_nDate == MarketDate(); }
  int GetSnapshotCount() const { return GetTickCount(); }
  const BookSnapshot* GetSnapshot(int i) const { return reinterpret_cast<const BookSnapshot*>(GetTick(i)); }
  const std::vector<BYTE>& GetLastRequest() const { return m_lastRequest; }
  // The title of the host: today's, or the date's.
  CString DetailTitle() const;

 protected:
  void AppendSnapshot(const BookSnapshot& s);
  // The date moved by a number of calendar days; 0 when the date is not one.
  static INT32 AddDays(INT32 nDate, int nDays);
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 public:
  std::vector<BYTE> m_lastRequest;  // the last request sent, empty before the first
  INT32 m_nDate = 0;                // the day shown, YYYYMMDD
  std::deque<BookSnapshot> m_snapshots;
};

// The date dialog: a picker of the day, from 1978-01-01 to 2038-01-01.
class CDlgHisBuySellSetDate : public CQevBaseDialog {
 public:
  enum { IDD = 10109, IDC_DATE = 10268 };
  explicit CDlgHisBuySellSetDate(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CTime m_time;
  CDateTimeCtrl m_picker;
};
