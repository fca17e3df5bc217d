// CGridTrendDetail: every trade of one security today ("[F1分笔成交明细]"): time, price,
// change, bid, ask, volume with its buy/sell mark and, for futures, the open-interest change
// and the open/close kind. The day's ticks come once with a 0x0601 answer; the list then
// grows from quote pushes (0x0A01) or, for Hong Kong, from tick pushes (0x0A06).
#pragma once

#include <memory>
#include <vector>

#include "datastore/files/TickRecord.h"
#include "reports/detail/GridTableDetailBase.h"

// Tick records that never move once stored, in blocks that an emptied store keeps: every
// answer refills the list with a day of ticks, which then lands in memory already in use.
class CTickStore {
 public:
  TickRecord* Append(const TickRecord& tick) {
    if (m_nCount == m_blocks.size() * kBlock) m_blocks.push_back(std::make_unique<TickRecord[]>(kBlock));
    TickRecord* p = &m_blocks[m_nCount / kBlock][m_nCount % kBlock];
    *p = tick;
    ++m_nCount;
    return p;
  }
  bool empty() const { return m_nCount == 0; }
  size_t size() const { return m_nCount; }
  const TickRecord& back() const { return m_blocks[(m_nCount - 1) / kBlock][(m_nCount - 1) % kBlock]; }
  void pop_back() { --m_nCount; }
  void clear() { m_nCount = 0; }

 private:
  static constexpr size_t kBlock = 1024;
  std::vector<std::unique_ptr<TickRecord[]>> m_blocks;
  size_t m_nCount = 0;
};

// The record types of the day's ticks and of the Hong Kong tick-push subscription.
constexpr WORD DETAIL_TICKS_REQUEST = 0x0601;
constexpr WORD DETAIL_TICK_PUSH = 0x0A06;
constexpr int DETAIL_TICK_REQUEST_SIZE = 28;
// The market groups the detail lists treat apart.
enum : WORD {
  DETAIL_GROUP_HONG_KONG = 0x2000,
  DETAIL_GROUP_FUTURES = 0x4000,
  DETAIL_GROUP_OVERSEAS = 0x5000,
  DETAIL_GROUP_FOREX = 0x8000,
};
// The Hong Kong trade letter of an ordinary trade.
constexpr INT32 HK_ORDINARY_TRADE = 65;

// Builds the 28-byte request of a security's ticks (0x0601) or its tick-push subscription
// (0x0A06); the caller owns it (FreeRequestPacket).
BYTE* BuildDetailTickRequest(WORD wType, BYTE cSequence, INT32 lRequester, const StockKey& key);
// A detail grid's requests for a security: the 0x0601 request of its day's ticks (returned,
// its length into `pLength`) and, for Hong Kong, the 0x0A06 tick-push subscription appended to
// the push lists. The security is appended to a passed security list.
BYTE* BuildDetailTickRequests(CKPGridTable* pGrid, StockRecord* pStock, BYTE cSequence, StockKey* pKey, int* pLength,
                              CPtrArray* pStocks, CPtrArray* pRequests, CWordArray* pLengths);
// The ticks of a 0x0601 answer inside the bytes that arrived: their number, 0 for none.
int ReadDetailTickAnswer(const BYTE* pData, int nLength, const TickRecord** ppFirst);
// The ticks of the security's entry of a 0x0A06 push (`nOffset` as FindStockOffsetInPacket
// answers it), all inside the bytes; 0 for none.
int ReadDetailTickPushEntry(const BYTE* pData, int nLength, int nOffset, const TickRecord** ppFirst);

class CGridTrendDetail : public CGridTableDetailBase {
  DECLARE_DYNCREATE(CGridTrendDetail)
 public:
  CGridTrendDetail();
  explicit CGridTrendDetail(CWnd* pOwner);
  ~CGridTrendDetail() override;

  // ---- New virtual operations ----
  virtual void ClearTicks();
  virtual double GetTickValue(const TickRecord* pTick, const TickRecord* pPrevious, int nColumnId);

  // ---- Overrides ----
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
  void ReloadAllRows(CGridRowPage* pPage) override;
  // Times, prices, volumes and trade kinds carry no subscript markup: set as they stand.
  int SetCellText(int nRow, int nCol, LPCSTR text, UINT flags, LPARAM colours) override {
    return SetPlainCellText(nRow, nCol, text, flags, colours);
  }
  // The page of a new answer is the one that holds the last tick.
  int AcceptsInfoRows(int nCount) override { return nCount > 0; }

  // ---- The list ----
  // Replaces nothing: merges the records of a full answer into the list by market group.
  void MergeAnswer(const TickRecord* pRecords, int nCount);
  // One tick from a quote-push entry (its code head and quote block, `nSize` bytes).
  void AppendQuoteTick(const BYTE* pEntry, int nSize);
  // Hong Kong ticks of a tick-push entry.
  void AppendPushedTicks(const TickRecord* pRecords, int nCount);
  int GetTickCount() const { return int(m_ticks.GetSize()); }
  const TickRecord* GetTick(int i) const {
    return i >= 0 && i < m_ticks.GetSize() ? static_cast<const TickRecord*>(m_ticks[i]) : nullptr;
  }
  UINT32 GetLastCumVolume() const { return m_lastCumVolume; }
  int GetSharesPerHandValue() const { return m_nSharesPerHand; }

 protected:
  void AppendTick(const TickRecord& tick);
  // The new last tick shown: a row on the last page, or a new page.
  void ShowAppendedTick();
  afx_msg int OnCreateStub(LPCREATESTRUCT lpCreateStruct) { return OnCreateDetail(lpCreateStruct); }
  DECLARE_MESSAGE_MAP()

 public:
  CPtrArray m_ticks;  // TickRecord*, in display order, owned through the store
  // The records themselves in the order they came: a day of ticks is thousands of them.
  CTickStore m_tickStore;
  int m_nSharesPerHand = 1;
  UINT32 m_lastCumVolume = 0;
  SHORT m_nLastShownMinute = -1;
  // The word at offset 10 of the last quote push taken; no push carries 0xFFFF there.
  WORD m_wLastPushWord = 0xFFFF;
};
