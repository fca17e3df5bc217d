// CGridMajorIndexDetail: a market index minute by minute ("[大盘-一分钟成交明细]") or every five
// minutes ("[大盘-五分钟成交明细]"): time, value, change, rising and falling securities and the
// cumulative and per-interval turnover and volume. The day's minutes come once with a 0x0605
// answer; quote pushes of the index add a row for each new minute.
#pragma once

#include <vector>

#include "reports/detail/GridTableDetailBase.h"

constexpr WORD DETAIL_INDEX_MINUTES_REQUEST = 0x0605;
constexpr int DETAIL_INDEX_MINUTES_REQUEST_SIZE = 28;

#pragma pack(push, 1)
// One minute of a 0x0605 answer: record i is the i-th trading minute of the day.
struct IndexMinuteRecord {
  INT32 value;
  UINT32 volume;    // cumulative
  float turnover;   // cumulative
  SHORT rising;
  SHORT falling;
};
// A row of the list.
struct IndexMinuteItem {
  INT32 value;
  UINT32 volume;
  float turnover;
  SHORT rising;
  SHORT falling;
  SHORT minute;
  UINT32 intervalVolume;   // since the item before
  float intervalTurnover;
};
#pragma pack(pop)
static_assert(sizeof(IndexMinuteRecord) == 16);
static_assert(sizeof(IndexMinuteItem) == 26);

class CGridMajorIndexDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridMajorIndexDetail)
 public:
  CGridMajorIndexDetail();
  explicit CGridMajorIndexDetail(CWnd* pOwner);
  ~CGridMajorIndexDetail() override;

  CString GetGridTitle() override { return CString(); }
  void RefreshAfterAnswer() override;
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  void ResetColumnIndex(LPCSTR text) override;
  void SetPageParams(const PageParams* pParams) override;
  int FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                  int nReference) override;
  void SortItems(int nColumnId) override;

  // The items of a 0x0605 answer's records (the five-minute filter, empty minutes skipped).
  void TakeMinutes(const IndexMinuteRecord* pRecords, int nCount);
  // A minute from the index's entry of a quote push (`nSize` bytes from the entry's start).
  void TakePushedMinute(const BYTE* pEntry, int nSize);
  BOOL IsFiveMinutes() const { return m_bFiveMinutes; }
  int GetItemCount() const { return int(m_items.size()); }
  const IndexMinuteItem* GetItem(int i) const { return i >= 0 && i < GetItemCount() ? &m_items[size_t(i)] : nullptr; }

 protected:
  int OnCreateIndexDetail(LPCREATESTRUCT lpCreateStruct);
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreateIndexDetail(lpCreateStruct); }
  DECLARE_MESSAGE_MAP()

 public:
  INT32 m_lastValue = 0;
  UINT32 m_lastVolume = 0;
  float m_lastTurnover = 0;
  SHORT m_lastRising = 0;
  SHORT m_lastFalling = 0;
  std::vector<IndexMinuteItem> m_items;
  BOOL m_bFiveMinutes = FALSE;
};
