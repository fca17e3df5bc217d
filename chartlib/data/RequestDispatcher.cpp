#include "platform/platform.h"
#include "chartlib/data/RequestDispatcher.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestBundle.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/Wnd.h"
#include "platform/win/TimerClock.h"
#include "platform/win/WinApi.h"
#include "platform/base/Array.h"

namespace {

RequestPacketSender& Sender() {
  static RequestPacketSender sender;
  return sender;
}

// The test-record switch: read by its low byte, written by the communication monitor.
int g_nTestRecordSwitch = 0;

// The connection kinds that receive the code subscriptions, in this order.
const int kSubscriptionKinds[] = {1, 2, 4, 5, 6};

// The records of one connection kind in a batch that go out with the same sender flags.
struct PacketList {
  int nRequester = 0;
  CPtrArray packets;  // owned copies, in arrival order
  CWordArray lengths;
  BOOL bWithCodes = TRUE;
  int nFlags = 0;
  int nKind = 1;
  int nFlagBits = 0;  // the flag bits of the call(s) whose records the list holds

  ~PacketList() {
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) FreeRequestPacket(packets[i]);
  }
  int FlagValue() const { return (nFlags & DISPATCH_FLAG_VALUE_ONE) ? 1 : nFlagBits; }
};

// The records waiting for the batching timer: one list per connection kind and sender flags
// (ascending kind, so bundles leave in a fixed order).
using ListKey = std::pair<WORD, int>;

// One call of DispatchDataRequests, and the calls merged into it while it waits.
struct RequestBatch {
  std::map<ListKey, PacketList*> kinds;
  int nFlags = 0;
  int nFlagBits = 0;
  CPtrArray stocks;  // the securities of the callers' lists, pointing into `owned`
  // Copies of the callers' records: a caller may free its list as soon as the call returns,
  // while the batch waits for its timer and later calls compare their securities with it.
  std::vector<std::unique_ptr<StockRecord>> owned;

  void KeepStocks(const CPtrArray* pStocks) {
    if (!pStocks) return;
    for (INT_PTR i = 0; i < pStocks->GetSize(); ++i) {
      const auto* pRecord = static_cast<const StockRecord*>(pStocks->GetAt(i));
      if (!pRecord) continue;
      owned.push_back(std::make_unique<StockRecord>(*pRecord));
      stocks.Add(owned.back().get());
    }
  }

  ~RequestBatch() {
    for (auto& [key, pList] : kinds) delete pList;
  }
  int FlagValue() const { return (nFlags & DISPATCH_FLAG_VALUE_ONE) ? 1 : nFlagBits; }
  BOOL HoldsRequester(int nRequester) const {
    for (const auto& [key, pList] : kinds)
      if (pList->nRequester == nRequester) return TRUE;
    return FALSE;
  }
  // A later call's records join this batch: a page's requests and those of a panel or a table
  // dispatched within the batching delay all go out. The later call took a newer sequence, and
  // receivers keep only answers of the current one: the records that carried the earlier
  // sequence carry the later one, as do the code lists, which name the securities of both.
  void Absorb(RequestBatch& later, int nLaterRequester) {
    // Only a later call keyed by the current sequence renames; other keys name no sequence.
    const BOOL bRename = (BYTE)nLaterRequester == GetPacketSequence();
    for (auto& [key, pList] : kinds) {
      if (!bRename) break;
      const BYTE cEarlier = (BYTE)pList->nRequester;
      for (INT_PTR i = 0; i < pList->packets.GetSize(); ++i) {
        auto* p = static_cast<BYTE*>(pList->packets[i]);
        if (p && pList->lengths[i] >= sizeof(RequestHeader) && p[2] == cEarlier) p[2] = (BYTE)nLaterRequester;
      }
      pList->nRequester = nLaterRequester;
    }
    for (auto& [key, pLater] : later.kinds) {
      PacketList*& pList = kinds[key];
      if (!pList) {
        pList = pLater;
        pLater = nullptr;
        continue;
      }
      pList->packets.Append(pLater->packets);
      pList->lengths.Append(pLater->lengths);
      pLater->packets.RemoveAll();
      pLater->lengths.RemoveAll();
      pList->nFlagBits |= pLater->nFlagBits;
    }
    AppendUniqueStocks(&later.stocks, &stocks);
    for (auto& pRecord : later.owned) owned.push_back(std::move(pRecord));
    later.owned.clear();
    later.stocks.RemoveAll();
  }
};

RequestBatch* g_pPending = nullptr;
DWORD g_dwPendingSince = 0;  // the timer clock when the pending batch's timer started
std::set<RequestBatch*> g_batches;  // pending batches keyed by themselves

// The hidden window that owns the batching timer; made with the first batch, kept for the
// rest of the process.
CWnd* g_pDispatchWnd = nullptr;

CWnd* EnsureDispatcherWindow() {
  if (g_pDispatchWnd && ::IsWindow(g_pDispatchWnd->GetSafeHwnd())) return g_pDispatchWnd;
  if (!g_pDispatchWnd) g_pDispatchWnd = new CWnd;
  if (!g_pDispatchWnd->CreateEx(WS_EX_APPWINDOW, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 0, 0, nullptr,
                                nullptr)) {
    WriteChartLibError(__FILE__, __LINE__, "request dispatcher window cannot be created");
    return nullptr;
  }
  return g_pDispatchWnd;
}

// Sends every list of a batch with the given securities.
void SendBatchLists(RequestBatch* pBatch, const CPtrArray* pStocks) {
  for (auto& [key, pList] : pBatch->kinds) {
    if (!pList) continue;
    const BOOL bNoCodes = (pList->nFlags & DISPATCH_NO_SUBSCRIPTION) != 0;
    SendBundle(pList->nRequester, &pList->packets, &pList->lengths, pStocks, bNoCodes ? FALSE : pList->bWithCodes,
               pList->nFlags, pList->nKind, pList->FlagValue(), nullptr);
  }
}

void ForgetPending(RequestBatch* pBatch) {
  g_batches.erase(pBatch);
  if (g_pPending == pBatch) g_pPending = nullptr;
}

void CALLBACK OnBatchTimer(HWND hWnd, UINT, UINT_PTR nIDEvent, DWORD) {
  ::KillTimer(hWnd, nIDEvent);
  auto* pBatch = reinterpret_cast<RequestBatch*>(nIDEvent);
  if (!g_batches.count(pBatch)) return;  // replaced meanwhile
  ForgetPending(pBatch);
  SendBatchLists(pBatch, &pBatch->stocks);
  delete pBatch;
}

// The most keys a code list can carry while its length still fits its 16-bit signed field.
const size_t kMaxListedKeys = (0x7FFF - sizeof(RequestHeader) - 8) / sizeof(StockKey);

BYTE* BuildKeyList(WORD wType, std::vector<const StockRecord*> records, int nRequester, SHORT* pLength, int nKind) {
  if (records.size() > kMaxListedKeys) {
    // A longer list would overflow the length and be dropped whole; the first keys still go.
    WriteChartLibError(__FILE__, __LINE__, "code list cut to the keys its length can carry");
    records.resize(kMaxListedKeys);
  }
  const int nLength = (int)(sizeof(RequestHeader) + records.size() * sizeof(StockKey) + 8);
  BYTE* p = NewRequestPacket(nLength);
  RequestHeader hdr{};
  hdr.m_wType = wType;
  hdr.m_cSequence = (BYTE)nRequester;
  hdr.m_cRouting = (BYTE)(nKind << 2);
  hdr.m_nCount = (SHORT)records.size();
  WriteRequestHeader(hdr, p, nLength);
  BYTE* pKey = p + sizeof(RequestHeader);
  for (const StockRecord* pRecord : records) {
    std::memcpy(pKey, &pRecord->m_Key, sizeof(StockKey));
    pKey += sizeof(StockKey);
  }
  if (pLength) *pLength = (SHORT)nLength;
  return p;
}

// The distinct present records of a list, in list order, that pass a test.
template <class Keep>
std::vector<const StockRecord*> DistinctStocks(const CPtrArray* pStocks, Keep keep) {
  std::vector<const StockRecord*> out;
  if (!pStocks) return out;
  for (INT_PTR i = 0; i < pStocks->GetSize(); ++i) {
    const auto* pRecord = static_cast<const StockRecord*>(pStocks->GetAt(i));
    if (!pRecord || !keep(*pRecord)) continue;
    bool bSeen = false;
    for (const StockRecord* pOther : out) bSeen = bSeen || IsSameStockKey(&pOther->m_Key, &pRecord->m_Key);
    if (!bSeen) out.push_back(pRecord);
  }
  return out;
}

// Futures contracts whose quotes come with the futures code list: the two month-contract
// sub-types and the overseas futures market.
BOOL IsFuturesCodeListType(WORD wType) {
  const WORD wMarket = wType & 0xFFF0, wSub = wType & 0x000F;
  return ((wMarket == 0x4500 || wMarket == 0x4400) && wSub == 1) || wType == 0x5900;
}

}  // namespace

BYTE* NewRequestPacket(int nLength) { return nLength > 0 ? new BYTE[nLength]() : nullptr; }

void FreeRequestPacket(void* pPacket) { delete[] static_cast<BYTE*>(pPacket); }

void SetRequestPacketSender(RequestPacketSender sender) { Sender() = std::move(sender); }

int* GetRequestTestRecordSwitch() { return &g_nTestRecordSwitch; }

BYTE* BuildCodeListRequest(const CPtrArray* pStocks, int nRequester, SHORT* pLength, int nKind) {
  return BuildKeyList(REQ_CODE_LIST, DistinctStocks(pStocks, [](const StockRecord&) { return true; }), nRequester,
                      pLength, nKind);
}

BYTE* BuildFuturesCodeListRequest(const CPtrArray* pStocks, int nRequester, SHORT* pLength, int nKind) {
  // A connection asks only for the contracts of its own markets.
  auto keep = [&](const StockRecord& r) {
    if (!IsFuturesCodeListType(r.m_Key.m_wMarketType)) return false;
    return nKind == 0 || GetConnectionIdOfMarket(&r.m_Key.m_wMarketType) == nKind;
  };
  return BuildKeyList(REQ_FUTURES_CODE_LIST, DistinctStocks(pStocks, keep), nRequester, pLength, nKind);
}

int SendBundle(int nRequester, CPtrArray* pPackets, CWordArray* pLengths, const CPtrArray* pStocks, BOOL bWithCodes,
               int nFlags, int nKind, int nFlagValue, RequestBundleOut* pOut) {
  if (!pPackets || !pLengths) return 0;
  if (bWithCodes) {
    auto append = [&](BYTE* p, SHORT nLength) {
      if (nLength > 0) {
        pPackets->Add(p);
        pLengths->Add((WORD)nLength);
      } else {
        FreeRequestPacket(p);
      }
    };
    // Five identical code lists, as the servers have always received them.
    for (int i = 0; i < 5; ++i) {
      SHORT nLength = 0;
      BYTE* p = BuildCodeListRequest(pStocks, nRequester, &nLength, nKind);
      append(p, nLength);
    }
    SHORT nLength = 0;
    BYTE* p = BuildFuturesCodeListRequest(pStocks, nRequester, &nLength, nKind);
    append(p, nLength);
  }
  const INT_PTR nCount = std::min(pPackets->GetSize(), pLengths->GetSize());
  if (nCount == 0) {
    for (INT_PTR i = 0; i < pPackets->GetSize(); ++i) FreeRequestPacket(pPackets->GetAt(i));
    pPackets->RemoveAll();
    pLengths->RemoveAll();
    return 0;
  }

  const BOOL bTimed = (g_nTestRecordSwitch & 0xFF) != 0;
  int nTotal = (int)(sizeof(RequestBundleHead) + nCount * sizeof(WORD));
  for (INT_PTR i = 0; i < nCount; ++i) nTotal += pLengths->GetAt(i) + (bTimed ? (int)sizeof(TimedEntryPrefix) : 0);
  BYTE* pBundle = NewRequestPacket(nTotal);
  RequestBundleHead head{};
  head.wType = REQ_BUNDLE;
  head.cFlagValue = bTimed ? 0 : (BYTE)nFlagValue;
  head.nCount = (WORD)nCount;
  std::memcpy(pBundle, &head, sizeof(head));
  BYTE* pLengthAt = pBundle + sizeof(head);
  BYTE* pEntry = pLengthAt + nCount * sizeof(WORD);
  const DWORD dwTick = bTimed ? ::GetTickCount() : 0;
  for (INT_PTR i = 0; i < nCount; ++i) {
    const WORD nLength = pLengths->GetAt(i);
    const WORD nEntry = (WORD)(nLength + (bTimed ? sizeof(TimedEntryPrefix) : 0));
    std::memcpy(pLengthAt + i * sizeof(WORD), &nEntry, sizeof(WORD));
    if (bTimed) {
      const TimedEntryPrefix prefix{REQ_TIMED_ENTRY, 0, nLength, dwTick, 0};
      std::memcpy(pEntry, &prefix, sizeof(prefix));
      pEntry += sizeof(prefix);
    }
    if (pPackets->GetAt(i)) std::memcpy(pEntry, pPackets->GetAt(i), nLength);
    pEntry += nLength;
  }
  for (INT_PTR i = 0; i < pPackets->GetSize(); ++i) FreeRequestPacket(pPackets->GetAt(i));
  pPackets->RemoveAll();
  pLengths->RemoveAll();

  if (pOut) {
    pOut->pBuffer = pBundle;
    pOut->nLength = nTotal;
    return 1;
  }
  if (Sender()) {
    Sender()(pBundle, nTotal, nFlags, nKind);
  } else {
    WriteChartLibError(__FILE__, __LINE__, "no request sender: a request bundle was not sent");
  }
  FreeRequestPacket(pBundle);
  return 1;
}

int DispatchDataRequests(int nRequester, CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks, int nFlags) {
  auto* pBatch = new RequestBatch;
  pBatch->nFlags = nFlags;
  pBatch->KeepStocks(pStocks);
  EnsureDispatcherWindow();

  // 1. Sort the records by connection kind.
  BOOL bTaken = FALSE;
  const INT_PTR nPackets = pPackets ? pPackets->GetSize() : 0;
  for (INT_PTR i = 0; i < nPackets; ++i) {
    const WORD nLength = pLengths && i < pLengths->GetSize() ? pLengths->GetAt(i) : 0;
    auto* p = static_cast<BYTE*>(pPackets->GetAt(i));
    if (nLength == 0 || !p) continue;
    const int nKind = GetConnectionIdOfRequest(reinterpret_cast<const RequestHeader*>(p), nLength);
    if (nKind != -1 && nLength >= 4) {
      // Only the requester's two flag bits stay, widened as a signed 2-bit value.
      const int nBits = (p[3] & 2) ? (p[3] & 3) - 4 : (p[3] & 3);
      p[3] = (BYTE)nBits;
      pBatch->nFlagBits |= nBits;
      const WORD wKind = (WORD)(nKind >= 2 && nKind <= 6 ? nKind : 1);
      // The flags that only steer this call leave the bundles alike.
      PacketList*& pList = pBatch->kinds[ListKey(wKind, nFlags & ~(DISPATCH_AT_ONCE | DISPATCH_KEEP_PENDING))];
      if (!pList) pList = new PacketList;
      BYTE* pCopy = NewRequestPacket(nLength);
      std::memcpy(pCopy, p, nLength);
      pList->packets.Add(pCopy);
      pList->lengths.Add(nLength);
      pList->bWithCodes = (nFlags & DISPATCH_NO_CODE_LISTS) ? FALSE : TRUE;
      pList->nFlags = nFlags;
      pList->nKind = wKind;
      pList->nRequester = nRequester;
      bTaken = TRUE;
    } else if (nKind == -1) {
      WriteChartLibError(__FILE__, __LINE__, "request without a connection dropped");
    }
    FreeRequestPacket(p);
    pPackets->SetAt(i, nullptr);
    if (pLengths && i < pLengths->GetSize()) pLengths->SetAt(i, 0);
  }

  for (auto& [key, pList] : pBatch->kinds) pList->nFlagBits = pBatch->nFlagBits;

  // 2. Subscriptions.
  if (!(nFlags & DISPATCH_NO_SUBSCRIPTION)) {
    if (!bTaken && pStocks && pStocks->GetSize() > 0) {
      for (int nKind : kSubscriptionKinds) {
        CPtrArray none;
        CWordArray noLengths;
        SendBundle(nRequester, &none, &noLengths, pStocks, TRUE, nFlags, nKind, pBatch->FlagValue(), nullptr);
      }
      delete pBatch;
      return 1;
    }
    // The clearing bundle: the quotes server is told that no codes are shown for now.
    CPtrArray none, noStocks;
    CWordArray noLengths;
    SendBundle(0, &none, &noLengths, &noStocks, TRUE, 0, 1, 0, nullptr);
  }

  // 3. At once.
  if (nFlags & DISPATCH_AT_ONCE) {
    SendBatchLists(pBatch, pStocks);
    delete pBatch;
    return 1;
  }
  if (pBatch->kinds.empty()) {
    delete pBatch;
    return 1;
  }
  CWnd* pWnd = EnsureDispatcherWindow();
  if (!pWnd) {
    // Without the timer's window the requests still go, only without batching.
    SendBatchLists(pBatch, &pBatch->stocks);
    delete pBatch;
    return 1;
  }

  // 4. Batched: a later call joins the pending batch, unless asked to leave it as it is. A
  // record is never dropped for a later one: the answers to an older sequence are filtered by
  // their receivers, a record that never went out is simply missing.
  if (g_pPending && QGetTimerClock().Now() - g_dwPendingSince > 4 * kDispatchDelay) {
    // Its timer is long overdue (lost with a window or a clock): it goes now instead of
    // holding every later call back.
    RequestBatch* pOld = g_pPending;
    pWnd->KillTimer(reinterpret_cast<UINT_PTR>(pOld));
    ForgetPending(pOld);
    SendBatchLists(pOld, &pOld->stocks);
    delete pOld;
  }
  if (g_pPending) {
    if (!((nFlags & DISPATCH_KEEP_PENDING) && g_pPending->HoldsRequester(nRequester))) g_pPending->Absorb(*pBatch, nRequester);
    delete pBatch;
    return 1;
  }
  g_dwPendingSince = QGetTimerClock().Now();
  pWnd->SetTimer(reinterpret_cast<UINT_PTR>(pBatch), kDispatchDelay, OnBatchTimer);
  g_pPending = pBatch;
  g_batches.insert(pBatch);
  return 1;
}
