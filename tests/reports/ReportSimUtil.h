// What the report tests against quelbo-sim share: the terminal's market filled as the
// simulator's initialisation brings it, the records the program sends counted by type, and a
// record of the simulator handed to a page frame as its connection hands it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

#include "chartlib/data/RequestBundle.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "frames/KPChildFrame.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "sim/SimUniverse.h"
#include "tests/sim/SimClient.h"

// Every sub-type of the market with its securities, in the simulator's order, dated `date`.
inline void ListSimMarket(const CSimUniverse& universe, WORD wMarket, INT32 date) {
  for (const SimInitMarket& market : universe.Markets()) {
    if (market.type != wMarket) continue;
    RemoveMarketInfo(wMarket);
    auto* m = new MarketInfo(wMarket);
    m->m_dwDate = date;
    int nTotal = 0;
    for (const SimSubType& sub : market.subTypes) nTotal += int(sub.securities.size());
    m->ResizeStockArray(WORD(nTotal));
    m->m_nSubTypeCount = SHORT(market.subTypes.size());
    int nIndex = 0;
    for (size_t k = 0; k < market.subTypes.size(); ++k) {
      const SimSubType& sub = market.subTypes[k];
      m->m_SubTypes[k] = sub.record;
      m->m_SubTypes[k].m_nFirstIndex = SHORT(nIndex);
      m->m_SubTypes[k].m_nStockCount = SHORT(sub.securities.size());
      for (const SimSecurity& s : sub.securities) {
        StockRecord* r = m->GetStockAt(nIndex);
        r->m_Key.Set(sub.record.m_wType, s.code.c_str());
        std::strncpy(r->m_szName, s.name.c_str(), sizeof r->m_szName - 1);
        r->m_lPrevClose = s.close;
        m->AddStockToIndexes(s.code.c_str(), r->m_szName, "", nIndex);
        ++nIndex;
      }
    }
    AddMarketInfo(m);
    return;
  }
  ADD_FAILURE() << "no market " << std::hex << wMarket << " in the simulator";
}

// Counts a record that leaves, by type: a bundle's parts one by one.
inline void CountSentRecords(std::map<WORD, int>& sent, const BYTE* p, int n) {
  auto type = [](const BYTE* q) { return WORD(q[0] | q[1] << 8); };
  if (n < 2) return;
  if (type(p) != REQ_BUNDLE || n < int(sizeof(RequestBundleHead))) {
    ++sent[type(p)];
    return;
  }
  RequestBundleHead head;
  std::memcpy(&head, p, sizeof head);
  int at = int(sizeof head) + 2 * head.nCount;
  for (int i = 0; i < head.nCount && at < n; ++i) {
    WORD nPart;
    std::memcpy(&nPart, p + sizeof head + 2 * i, 2);
    if (nPart >= 2 && at + nPart <= n) ++sent[type(p + at)];
    at += nPart;
  }
}

// Hands a record the simulator sent to the page frame, as its connection does.
inline void HandSimRecordToFrame(CKPChildFrame* pFrame, std::vector<BYTE>& record) {
  if (!pFrame) return;
  CommNotify n{};
  n.size = sizeof n;
  n.kind = COMM_RECEIVED;
  n.code = COMM_COMPLETE;
  n.data = record.data();
  n.total = n.done = DWORD(record.size());
  pFrame->ProcessAnswer(&n);
}

// Runs the program's messages and gives every record the simulator sends to `onRecord`, until
// `done` holds or `ms` passed (a loaded machine is slow); the last word is `done`'s.
template <class Done, class OnRecord>
bool PumpSimRecords(SimClient& client, Done done, int ms, OnRecord onRecord) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpUntilIdle(50);
    if (done()) return true;
    ByteBuffer r;
    if (client.ReadInflated(r, 30)) onRecord(r);
  }
  return done();
}
