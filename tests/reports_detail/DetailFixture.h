// What the detail grid tests share: a page view with a detail table window for a security,
// tick records made from a compact form, and answers and pushes wrapped as the page frame
// hands them to the grids.
#pragma once

#include <cstring>
#include <vector>

#include "ReportsFixture.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "reports/quote/GridSpread.h"
#include "reports/detail/GridTrendDetail.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "tests/TestDibSection.h"

namespace detailtest {

// A tick: minute index, second, price, cumulative volume, bid, ask and the extra word.
inline TickRecord Tick(SHORT minute, BYTE second, INT32 price, UINT32 volume, INT32 bid = 0, INT32 ask = 0,
                       INT32 extra = 0) {
  TickRecord t{};
  t.time = minute;
  t.second = second;
  t.price = price;
  t.volume = volume;
  t.bid = bid;
  t.ask = ask;
  t.extra = extra;
  return t;
}

// An answer of `nSize` bytes to the grid's own request of a type for the security: the header
// with the current sequence, the rest zero.
inline std::vector<BYTE> OwnAnswer(CKPGridTable* pGrid, const StockKey& key, WORD wType, size_t nSize) {
  std::vector<BYTE> b(nSize, 0);
  RequestHeader h{};
  h.m_wType = wType;
  h.m_cSequence = GetPacketSequence();
  h.m_lRequester = pGrid->GetRequesterKey();
  h.m_Key = key;
  std::memcpy(b.data(), &h, sizeof h);
  return b;
}

// Copies `n` records into an answer from an offset.
template <class T>
void PutRecords(std::vector<BYTE>& b, size_t at, const T* p, size_t n) {
  if (n) std::memcpy(b.data() + at, p, sizeof(T) * n);
}

// A 0x0601 answer of a grid's own request for its security.
inline std::vector<BYTE> TickAnswer(CKPGridTable* pGrid, const StockKey& key, const std::vector<TickRecord>& ticks) {
  std::vector<BYTE> b = OwnAnswer(pGrid, key, DETAIL_TICKS_REQUEST, 20 + 24 * ticks.size());
  const INT32 n = INT32(ticks.size());
  std::memcpy(b.data() + 16, &n, 4);
  PutRecords(b, 20, ticks.data(), ticks.size());
  return b;
}

// A 0x0A06 push with one entry for the key.
inline std::vector<BYTE> TickPush(CKPGridTable* pGrid, const StockKey& key, const std::vector<TickRecord>& ticks) {
  std::vector<BYTE> b(20 + 12 + 24 * ticks.size(), 0);
  RequestHeader h{};
  h.m_wType = DETAIL_TICK_PUSH;
  h.m_lRequester = pGrid->GetRequesterKey();
  h.m_Key = key;
  h.m_nCount = 1;
  std::memcpy(b.data(), &h, sizeof h);
  std::memcpy(b.data() + 20, &key, 8);
  const INT32 n = INT32(ticks.size());
  std::memcpy(b.data() + 28, &n, 4);
  if (!ticks.empty()) std::memcpy(b.data() + 32, ticks.data(), 24 * ticks.size());
  return b;
}

// A 0x0A01 push of one quote entry: minute, second word, price, volume, bid, ask.
inline std::vector<BYTE> QuotePush(const StockKey& key, WORD minute, WORD secondWord, INT32 price, UINT32 volume,
                                   INT32 bid, INT32 ask) {
  std::vector<BYTE> b(20 + 144, 0);
  RequestHeader h{};
  h.m_wType = 0x0A01;
  h.m_nCount = 1;
  std::memcpy(b.data(), &h, sizeof h);
  BYTE* e = b.data() + 20;
  std::memcpy(e, &key, 8);
  std::memcpy(e + 8, &minute, 2);
  std::memcpy(e + 10, &secondWord, 2);
  std::memcpy(e + 44, &price, 4);
  std::memcpy(e + 48, &volume, 4);
  std::memcpy(e + 56, &bid, 4);
  std::memcpy(e + 64, &ask, 4);  // futures and overseas
  std::memcpy(e + 96, &ask, 4);  // the others
  return b;
}

// A 32-bit canvas for the drawing of cells.
struct Canvas {
  Canvas(int w, int h) : width(w) {
    bitmap = CreateTestDibSection(w, h, &bits);
    dc.CreateCompatibleDC(nullptr);
    old = ::SelectObject(dc.GetSafeHdc(), bitmap);
    dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 0));
  }
  ~Canvas() {
    ::SelectObject(dc.GetSafeHdc(), old);
    ::DeleteObject(bitmap);
  }
  COLORREF Pixel(int x, int y) {
    ::GdiFlush();
    const DWORD d = static_cast<const DWORD*>(bits)[y * width + x];
    return RGB((d >> 16) & 0xFF, (d >> 8) & 0xFF, d & 0xFF);
  }
  int width;
  void* bits = nullptr;
  HBITMAP bitmap;
  HGDIOBJ old;
  CDC dc;
};

inline int Deliver(CKPGridTable* pGrid, const std::vector<BYTE>& record) {
  CommNotify n{};
  n.size = sizeof n;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.total = n.done = DWORD(record.size());
  n.data = record.data();
  return pGrid->OnAnswer(0, reinterpret_cast<LPARAM>(&n));
}

}  // namespace detailtest

// A page view with a detail table window for a report of kind and security.
class DetailPage : public ReportsPage {
 protected:
  CTableBaseWndDetail* NewDetail(int nKind, WORD wType, const char* pszCode) {
    PageParams pp = Report(nKind, 0, wType);
    pp.stock.Set(wType, pszCode);
    auto* pTable = new CTableBaseWndDetail;
    m_tables.push_back(pTable);
    EXPECT_TRUE(pTable->Create(&pp, CRect(0, 0, 600, 400), m_pView, 101));
    pTable->MoveWindow(0, 0, 600, 400);
    return pTable;
  }
  template <class Grid>
  Grid* GridOf(CTableBaseWnd* pTable) {
    return dynamic_cast<Grid*>(pTable->GetGrid());
  }
  // The grid of a new detail window of the kind for the security.
  template <class Grid>
  Grid* DetailGrid(int nKind, WORD wType, const char* pszCode) {
    auto* pGrid = GridOf<Grid>(NewDetail(nKind, wType, pszCode));
    EXPECT_TRUE(pGrid) << std::hex << nKind << " " << wType << " " << pszCode;
    return pGrid;
  }
  static StockKey Key(WORD wType, const char* pszCode) {
    StockKey k{};
    k.Set(wType, pszCode);
    return k;
  }
};
