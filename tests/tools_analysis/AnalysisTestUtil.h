// Shared by the analysis window tests: hand-made answers of the quote and push records, and
// the notification that carries a record to a window.
#pragma once

#include <cstring>
#include <vector>

#include "chartlib/data/RealTimeDataSize.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "tests/tools_calc/CalcTestUtil.h"

namespace analysistest {

using Bytes = std::vector<BYTE>;

struct Quote {
  StockKey key;
  INT32 last;
  INT32 open = 0;
  UINT32 volume = 0;
};

// A 0x0201 answer of the current packet sequence: per quote the 32-byte head and the real-time
// block of its market with open, last and volume.
inline Bytes QuoteAnswer(INT32 lRequester, const std::vector<Quote>& quotes, BYTE cSequence = GetPacketSequence()) {
  Bytes b(20, 0);
  RequestHeader h{};
  h.m_wType = 0x0201;
  h.m_cSequence = cSequence;
  h.m_lRequester = lRequester;
  h.m_nCount = SHORT(quotes.size());
  WriteRequestHeader(h, b.data(), b.size());
  for (const Quote& q : quotes) {
    const size_t at = b.size();
    const int size = GetRealTimeDataSize(&q.key, 0);
    b.resize(at + 32 + size_t(size), 0);
    std::memcpy(&b[at], &q.key, 8);
    std::memcpy(&b[at + 32], &q.open, 4);
    std::memcpy(&b[at + 32 + 12], &q.last, 4);
    std::memcpy(&b[at + 32 + 16], &q.volume, 4);
  }
  return b;
}

// A 0x0A02 push: 32-byte records with the key and the price at 8.
inline Bytes StripPush(const std::vector<Quote>& quotes) {
  Bytes b(20 + 32 * quotes.size(), 0);
  RequestHeader h{};
  h.m_wType = 0x0A02;
  h.m_nCount = SHORT(quotes.size());
  WriteRequestHeader(h, b.data(), b.size());
  for (size_t i = 0; i < quotes.size(); ++i) {
    std::memcpy(&b[20 + 32 * i], &quotes[i].key, 8);
    std::memcpy(&b[20 + 32 * i + 8], &quotes[i].last, 4);
  }
  return b;
}

inline LRESULT Deliver(CWnd* pWnd, const Bytes& record, UINT nMessage) {
  CommNotify n{};
  n.size = sizeof n;
  n.code = COMM_COMPLETE;
  n.total = n.done = DWORD(record.size());
  n.data = record.data();
  return pWnd->SendMessage(nMessage, 0, reinterpret_cast<LPARAM>(&n));
}

inline CString ListText(CListCtrl& list, int row, int column) { return list.GetItemText(row, column); }

}  // namespace analysistest
