// Requests leaving the program through a page frame: a server connection, the local data
// interface, or both; push subscriptions.
#include <cstring>

#include "chartlib/data/PageFrame.h"
#include "core/connections/CommConnection.h"
#include "core/settings/IniSettings.h"
#include "core/connections/RequestHeader.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "frames/KeyboardWizard.h"
#include "frames/KPChildFrame.h"
#include "frames/LocalDataInterface.h"
#include "frames/comm/RequestSender.h"
#include "chartlib/data/RequestDispatcher.h"

namespace {

// The program setting "自动从本地盘读取数据".
constexpr int kReadLocalSetting = 26209;
// Keeps its value between requests: SendRequestPacket sets it anew only when the setting can be
// read or no connection was usable. Otherwise the mode of an earlier request goes out again.
DWORD s_dwLocalMode = 0;

// Also true while there is no application object or its thread id is still 0, so calls made that
// early are not turned away as coming from a wrong thread.
BOOL IsOnUiThread() {
  const CWinApp* pApp = AfxGetApp();
  return !pApp || !pApp->m_nThreadID || pApp->m_nThreadID == GetCurrentThreadId();
}

}  // namespace

DWORD GetLastLocalRequestMode() { return s_dwLocalMode; }

// Tries the server first, unless REQUEST_NO_SERVER is set, and then the local data interface. The
// local side is skipped when a connection took the packet and REQUEST_ALSO_LOCAL is not set; a
// failed send falls through to it. Calls from another thread, before the page is ready or with an
// empty packet are dropped without any report to the caller.
void SendRequestPacket(const void* pRequest, int nLength, DWORD dwFlags, int nKind) {
  if (!IsOnUiThread() || !IsPageReady() || !pRequest || nLength <= 0) return;
  CCommConnection* pConnection = nullptr;
  BOOL bSent = FALSE;
  if (!(dwFlags & REQUEST_NO_SERVER)) {
    CommThreadData* pEntry = nullptr;
    pConnection = GetCommDataManager()->FindLiveConnection(nKind, &pEntry);
    // Dropping the pointer here makes the rest of the function behave as if no connection existed:
    // nothing is sent to a server and the local mode becomes 1.
    if (pConnection && (dwFlags & REQUEST_EXACT_KIND) && (!pEntry || pEntry->m_wId != nKind)) pConnection = nullptr;
    if (pConnection && !pConnection->GetHandle()) pConnection = nullptr;
    if (pConnection) {
      ShowConnectionActivity(0.0f);
      bSent = pConnection->SendData(pRequest, nLength) != 0;
    }
  }

  CLocalDataInterface* pLocal = GetLocalDataInterface();
  const QEVHANDLE hLocal = GetLocalDataHandle();
  if (!pLocal || !hLocal) return;
  if (pConnection && !(dwFlags & REQUEST_ALSO_LOCAL) && bSent) return;
  CString setting;
  if (GetDataSideServices().GetSetting(kReadLocalSetting, setting)) s_dwLocalMode = setting.Left(1) == "1" ? 1 : 0;
  // Overrides the setting. It also applies to REQUEST_NO_SERVER, since that flag leaves
  // pConnection null.
  if (!pConnection) s_dwLocalMode = 1;
  LocalDataRequest record;
  record.dwLength = static_cast<DWORD>(nLength);
  // The record points at the caller's packet and holds no copy of it.
  record.pRequest = pRequest;
  record.dwMode = s_dwLocalMode;
  pLocal->Send(hLocal, &record, sizeof record, 4);
}

void CKPChildFrame::SendRequest(const void* pPacket, int nLength, int nFlags, int nKind) {
  SendRequestPacket(pPacket, nLength, static_cast<DWORD>(nFlags), nKind);
}

void CKPChildFrame::SendRequestRouted(const void* pPacket, int nLength, int nFlags, int nKind) {
  SendRequestAuto(pPacket, nLength, nFlags, nKind);
}

void CKPChildFrame::SendRequestAuto(const void* pPacket, int nLength, int nFlags, int nKind) {
  if (!IsPageReady() || !pPacket) return;
  // Kind 0 means that the caller leaves the choice to the request's header. An answer of -1 ends
  // the request here, so it reaches neither a server nor the local interface.
  if (nKind == 0) nKind = GetConnectionIdOfRequest(static_cast<const RequestHeader*>(pPacket), nLength);
  if (nKind == -1) return;
  SendRequest(pPacket, nLength, nFlags, nKind);
}

BOOL CKPChildFrame::IsLocalAnswer(const CommNotify* pNotify) {
  // Two different questions: with a notification, whether it came from the local interface's
  // handle; without one, whether the quotes connection exists but has no handle at present.
  if (pNotify) return pNotify->handle && pNotify->handle == GetLocalDataHandle();
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  return pQuotes && !pQuotes->GetHandle();
}

void CKPChildFrame::PostRequest(const void* pRequest, int nLength) { SendRequestAuto(pRequest, nLength, 4, 0); }

LRESULT CKPChildFrame::OnWindowDataExchange(WPARAM, LPARAM lParam) {
  if (!lParam) return 0;
  const auto* pRecord = reinterpret_cast<const WindowDataExchange*>(lParam);
  // Bits 16 to 19 of the code name the group: 0x10002 >> 16 gives 1 and passes. Codes of another
  // group return 1, while unknown codes inside this group return 0.
  if (((pRecord->dwCode >> 16) & 0xF) != 1) return 1;
  switch (pRecord->dwCode) {
    case 0x10001:
      return reinterpret_cast<LRESULT>(::ShowKeyboardWizardForKey(reinterpret_cast<CWnd*>(pRecord->lFirst),
                                                                  reinterpret_cast<const MSG*>(pRecord->lSecond)));
    case 0x10002:
      SendRequestAuto(reinterpret_cast<const void*>(pRecord->lFirst), static_cast<int>(pRecord->lSecond), 2, 0);
      return 0;
    default:
      return 0;
  }
}

// Builds one 0x0A02 request for each connection kind that serves at least one of the collected
// keys. The buffers come from new[] and belong to the caller, who frees them with delete[] as
// AddPushSubscriptions does.
int BuildPushSubscriptions(CPtrArray& requests, CDWordArray& lengths) {
  std::vector<StockKey> keys;
  GetDataSideServices().CollectTickerKeys(keys);
  if (keys.empty()) return 0;
  GetDataSideServices().CollectPriceComparisonKeys(keys);
  for (int nKind = CONNECTION_QUOTES; nKind <= CONNECTION_MAX; ++nKind) {
    // Holds pointers into keys, so that vector must not grow or shrink while a request is being
    // put together.
    std::vector<const StockKey*> mine;
    for (const StockKey& key : keys)
      if (GetConnectionIdOfMarket(&key.m_wMarketType) == nKind) mine.push_back(&key);
    if (mine.empty()) continue;
    // Room for one key more than m_nCount tells. With 3 keys the packet holds the header and 4 key
    // slots, the last of which stays zero because the buffer is allocated zeroed.
    const int nLength = static_cast<int>(sizeof(RequestHeader) + sizeof(StockKey) * (mine.size() + 1));
    BYTE* pRequest = new BYTE[nLength]();
    RequestHeader header{};
    header.m_wType = 0x0A02;
    // The kind sits above the two lowest bits of the routing byte: kind 3 is stored as 12.
    header.m_cRouting = static_cast<BYTE>(nKind << 2);
    header.m_nCount = static_cast<SHORT>(mine.size());
    std::memcpy(pRequest, &header, sizeof header);
    for (size_t i = 0; i < mine.size(); ++i)
      std::memcpy(pRequest + sizeof header + sizeof(StockKey) * i, mine[i], sizeof(StockKey));
    requests.Add(pRequest);
    lengths.Add(static_cast<DWORD>(nLength));
  }
  return static_cast<int>(requests.GetSize());
}

void AddPushSubscriptions(CPtrArray& packets, CWordArray& lengths) {
  CPtrArray built;
  CDWordArray builtLengths;
  BuildPushSubscriptions(built, builtLengths);
  for (INT_PTR i = 0; i < built.GetSize(); ++i) {
    auto* p = static_cast<BYTE*>(built[i]);
    // The lengths go on as WORDs, so a packet above 65535 bytes is left out rather than passed on
    // with a cut length. The built buffer is freed in either case; only the copy from
    // NewRequestPacket travels on.
    if (builtLengths[i] > 0 && builtLengths[i] <= 0xFFFF) {
      BYTE* pCopy = NewRequestPacket(static_cast<int>(builtLengths[i]));
      std::memcpy(pCopy, p, builtLengths[i]);
      packets.Add(pCopy);
      lengths.Add(static_cast<WORD>(builtLengths[i]));
    }
    delete[] p;
  }
}

void SendPushSubscriptions() {
  CPtrArray packets;
  CWordArray lengths;
  AddPushSubscriptions(packets, lengths);
  // Sent at once and without the code-list handling: the subscriptions stand beside the
  // pages' batches, which neither replace them nor are cleared by them.
  if (packets.GetSize() > 0)
    DispatchDataRequests(0, &packets, &lengths, nullptr, DISPATCH_AT_ONCE | DISPATCH_NO_SUBSCRIPTION);
}
