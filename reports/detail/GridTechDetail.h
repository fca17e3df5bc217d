// CGridTechDetail: the bars of one security in its page's period ("[F1日线成交明细]"): date,
// change, open, high, low, close, volume and the five-bar averages of close and volume. It asks
// for about three screens of bars (0x0402), fetches older bars when the user pages back to the
// first pages, merges every answer into one date-ordered list and converts it to the period.
#pragma once

#include <vector>

#include "core/tables/KLineRecord.h"
#include "datastore/local/KLineRequest.h"
#include "reports/detail/GridTableDetailBase.h"

// The bar request and answers.
constexpr WORD DETAIL_BARS_REQUEST = 0x0402;
constexpr WORD DETAIL_BARS_ANSWER_OLD = 0x0400;
// Header, the request block and four zero bytes.
constexpr int DETAIL_BARS_REQUEST_SIZE = 44;
// The bytes of a bar in an answer: the first 32 of a KLineRecord.
constexpr int DETAIL_BAR_WIRE_SIZE = 32;

#pragma pack(push, 1)
struct TechDetailItem {
  KLineRecord bar;
  INT32 averageClose;   // of this bar and the four before it
  INT32 averageVolume;
};
#pragma pack(pop)
static_assert(sizeof(TechDetailItem) == 48);

class CGridTechDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTechDetail)
 public:
  CGridTechDetail();
  explicit CGridTechDetail(CWnd* pOwner);
  ~CGridTechDetail() override;

  // ---- Overrides ----
  CString GetGridTitle() override { return CString(); }
  // Asks for older bars once the user reached the first pages.
  void OnPageTurned(WPARAM a, LPARAM b) override;
  void TurnPageByKey(UINT nKey) override;
  // A new answer shows the last page unless the user paged away from it.
  int AcceptsInfoRows(int) override { return m_nRememberedRow < 0; }
  BYTE* BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int nMode, CPtrArray* pStocks,
                         CPtrArray* pRequests, CWordArray* pLengths) override;
  int OnAnswer(WPARAM wParam, LPARAM lParam) override;
  void ResetColumnIndex(LPCSTR text) override;
  void SetPageParams(const PageParams* pParams) override;
  int FillItemRow(int nRow, int nItemRow, CPageFrame* pFrame, int nPriceUnit, short nDecimals,
                  int nReference) override;
  void SortItems(int nColumnId) override;

  // ---- The bars ----
  // Merges received bars into the raw list (one bar per date, the newer answer's winning),
  // rebuilds the items in the period and shows them.
  void MergeBars(const KLineRecord* pBars, int nCount);
  // Bar i of an answer's bytes (the count's bars inside the length), zero-extended.
  static int ReadBarAnswer(const BYTE* pData, int nLength, std::vector<KLineRecord>& bars);
  int GetItemCount() const { return int(m_items.size()); }
  const TechDetailItem* GetItem(int i) const {
    return i >= 0 && i < GetItemCount() ? &m_items[size_t(i)] : nullptr;
  }
  int GetRawCount() const { return int(m_raw.size()); }
  const KLineRecord* GetRaw(int i) const { return i >= 0 && i < GetRawCount() ? &m_raw[size_t(i)] : nullptr; }
  const KLineRequestPart& GetRequestBlock() const { return m_Block; }
  int GetRememberedRow() const { return m_nRememberedRow; }
  BOOL NeedsMore() const { return m_bNeedMore; }
  int GetPeriod() const { return m_nPeriod; }

 protected:
  // The items from the raw bars (converted when the grid lives under the main frame).
  void RebuildItems();
  // The period's base kind, multiplier and name into the request block.
  void SetBlockPeriod();
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreateDetail(lpCreateStruct); }
  DECLARE_MESSAGE_MAP()

 public:
  // Sent as is in every request: multiplier, local offset (bars over the local-data
  // connection), server offset (-1 before the first request), bars wanted, base kind, key.
  KLineRequestPart m_Block{};
  int m_nPeriod = 6;
  CString m_strPeriodName;
  std::vector<TechDetailItem> m_items;  // oldest first
  std::vector<KLineRecord> m_raw;       // every bar received, one per date, oldest first
  BOOL m_bNeedMore = TRUE;
  int m_nRememberedRow = -1;
};
