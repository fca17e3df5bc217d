// Answers of the servers in the page frame: complete receives only, inflated, bundles split
// into their parts, login answers and notices to their handlers, the per-type work nobody
// asked for, then delivery to the views, the fixed windows and the data-window registry.
#include <cstring>

#include "core/connections/CommConnection.h"
#include "core/securities/MarketStartup.h"
#include "core/base/Paths.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockKey.h"
#include "core/securities/StockManager.h"
#include "frames/DataSide.h"
#include "frames/DataSideServices.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "core/connections/DataWindowRegistry.h"
#include "frames/comm/FrameComm.h"
#include "commlib/wire/InflatePacket.h"
#include "frames/comm/PushQuotes.h"
#include "frames/comm/ReceivedFiles.h"
#include "frames/comm/RecordReaders.h"

namespace {

constexpr char kAnswerSource[] = "KPChildFrame";
// "%s:初始化传输完成"
constexpr char kTransferDoneFormat[] = "%s:\xb3\xf5\xca\xbc\xbb\xaf\xb4\xab\xca\xe4\xcd\xea\xb3\xc9";
// "修改密码"
constexpr char kPasswordCaption[] = "\xd0\xde\xb8\xc4\xc3\xdc\xc2\xeb";
// "数据包无法解开", "数据包不完整", "数据包嵌套过深"
constexpr char kInflateFailedText[] = "\xca\xfd\xbe\xdd\xb0\xfc\xce\xde\xb7\xa8\xbd\xe2\xbf\xaa";
constexpr char kBadBundleText[] = "\xca\xfd\xbe\xdd\xb0\xfc\xb2\xbb\xcd\xea\xd5\xfb";
constexpr char kBundleTooDeepText[] = "\xca\xfd\xbe\xdd\xb0\xfc\xc7\xb6\xcc\xd7\xb9\xfd\xc9\xee";

// Bundles inside bundles deeper than this are damaged answers.
constexpr int kMaxBundleDepth = 4;
int s_nBundleDepth = 0;

BOOL IsLoginType(int n) {
  return n == LOGIN_QUOTES || n == LOGIN_HK || n == LOGIN_FUTURES || n == LOGIN_FOREX || n == LOGIN_OVERSEAS ||
         n == LOGIN_INFO;
}

// Types the local store never keeps.
BOOL IsUnstoredType(WORD wType) {
  switch (wType) {
    case 0x0C0A: case 0x010F: case 0x0403: case 0x0A01: case 0x0A02: case 0x0A03: case 0x0A04: case 0x0A09:
      return TRUE;
    default:
      return FALSE;
  }
}

// "收到主推数据 %04X: %d 个证券": the first push of each kind in a run goes to the run log,
// so a run shows that real-time data arrives without a line for every push.
constexpr char kFirstPushFormat[] =
    "\xca\xd5\xb5\xbd\xd6\xf7\xcd\xc6\xca\xfd\xbe\xdd %04X: %d \xb8\xf6\xd6\xa4\xc8\xaf";
BOOL s_bPushLogged[4] = {};

void NoteFirstPush(WORD wType, const BYTE* pAnswer, int nLength) {
  if (wType < 0x0A01 || wType > 0x0A03 || s_bPushLogged[wType - 0x0A00]) return;
  s_bPushLogged[wType - 0x0A00] = TRUE;
  CString line;
  line.Format(kFirstPushFormat, wType, nLength >= 18 ? ReadRecordShort(pAnswer, 16) : 0);
  WriteRunLog(line);
}

}  // namespace

void ForgetNotedPushes() {
  for (BOOL& bLogged : s_bPushLogged) bLogged = FALSE;
}

namespace {

void SendCommData(CWnd* pWnd, WPARAM wParam, CommNotify* pNotify) {
  if (pWnd && ::IsWindow(pWnd->GetSafeHwnd()))
    ::SendMessage(pWnd->GetSafeHwnd(), g_nMsgCommData, wParam, reinterpret_cast<LPARAM>(pNotify));
}

}  // namespace

void CKPChildFrame::ProcessAnswer(CommNotify* pNotify) {
  if (!pNotify || pNotify->code != COMM_COMPLETE) return;
  const BYTE* pData = pNotify->data;
  const int nReceived = static_cast<int>(pNotify->done);
  const WORD wType = pData && nReceived >= 2 ? ReadRecordWord(pData, 0) : 0;

  CCommDataManager* pManager = GetCommDataManager();
  CDlgCalcProgress*& pProgress = ConnectProgressWindow();
  if (pProgress && !pProgress->m_bWaitForReport) {
    if (CCommConnection* pConnection = pManager->FindConnectionByHandle(pNotify->handle)) {
      CString line;
      line.Format(kTransferDoneFormat, static_cast<LPCSTR>(pConnection->GetServerName()));
      pProgress->SetStatusText(line);
    }
    if (wType != 0x0A02 && pManager->TakeUnstartedConnection() == -1 && pProgress->m_nPurpose != 999) {
      if (pProgress->GetSafeHwnd())
        pProgress->DestroyWindow();  // deletes itself and clears the pointer
      else
        delete pProgress;
      pProgress = nullptr;
    }
  }

  // Files that arrived before the market record get their dates once it is there.
  WritePendingMarketDates();
  const BYTE* pSavedData = pNotify->data;
  const DWORD dwSavedTotal = pNotify->total, dwSavedDone = pNotify->done;
  if (wType < 0x0100 || wType > 0x8FFF) return;

  ByteBuffer inflated;
  const BYTE* pAnswer = InflatePacket(pData, pNotify, inflated);
  if (!pAnswer) {
    WriteQuelboError(kAnswerSource, __LINE__, kInflateFailedText);
    return;
  }
  const int nLength = static_cast<int>(pNotify->done);
  const WORD wAnswerType = nLength >= 2 ? ReadRecordWord(pAnswer, 0) : 0;
  BOOL bRoute = FALSE;

  // A 0x0206 that names a login type restarts that login's timer; any other one is a chart
  // page's answer (no older records) and takes the default road to the windows.
  if (wAnswerType == 0x0206 && nLength >= 18 && IsLoginType(ReadRecordShort(pAnswer, 16))) {
    pManager->EnableTimers(TRUE, ReadRecordShort(pAnswer, 16), TRUE);
  } else if (wAnswerType == 0x103 || wAnswerType == 0x104 || wAnswerType == 0x10E) {
    OnServerNotice(pAnswer, pNotify);
    bRoute = TRUE;
  } else if (wAnswerType == REQ_BUNDLE) {
    ProcessBundle(pAnswer, nLength, pNotify);
  } else if (wAnswerType == LOGIN_QUOTES || (wAnswerType >= LOGIN_HK && wAnswerType <= LOGIN_OVERSEAS)) {
    OnLoginAnswer(pNotify);
  } else {
    NoteFirstPush(wAnswerType, pAnswer, nLength);
    PreprocessAnswer(pNotify, nLength, pNotify->handle);
    if (!IsUnstoredType(wAnswerType) && pNotify->handle != GetLocalDataHandle())
      GetDataSideServices().StoreAnswerLocally(pAnswer, nLength);
    bRoute = TRUE;
  }
  if (bRoute) RouteAnswer(pNotify);

  if (!inflated.empty()) {
    pNotify->data = pSavedData;
    pNotify->total = dwSavedTotal;
    pNotify->done = dwSavedDone;
  }
}

void CKPChildFrame::ProcessBundle(const BYTE* pBundle, int nLength, CommNotify* pNotify) {
  // Header, n part lengths from offset 18, then the parts back to back; all must lie inside
  // what arrived before any part is handed on.
  if (nLength < 18) {
    WriteQuelboError(kAnswerSource, __LINE__, kBadBundleText);
    return;
  }
  const int nParts = ReadRecordShort(pBundle, 16);
  if (nParts <= 0) return;
  const int nPartsStart = 18 + 2 * nParts;
  if (nPartsStart > nLength) {
    WriteQuelboError(kAnswerSource, __LINE__, kBadBundleText);
    return;
  }
  int nTotal = 0;
  for (int i = 0; i < nParts; ++i) {
    const int nPart = ReadRecordShort(pBundle, 18 + 2 * i);
    if (nPart < 0 || nTotal + nPart > nLength - nPartsStart) {
      WriteQuelboError(kAnswerSource, __LINE__, kBadBundleText);
      return;
    }
    nTotal += nPart;
  }
  if (s_nBundleDepth >= kMaxBundleDepth) {
    WriteQuelboError(kAnswerSource, __LINE__, kBundleTooDeepText);
    return;
  }
  ++s_nBundleDepth;
  const BYTE* pPart = pBundle + nPartsStart;
  for (int i = 0; i < nParts; ++i) {
    const int nPart = ReadRecordShort(pBundle, 18 + 2 * i);
    CommNotify part{};
    part.size = pNotify->size;
    part.handle = pNotify->handle;
    part.kind = pNotify->kind;
    part.connectionCode = pNotify->connectionCode;
    part.code = COMM_COMPLETE;
    part.total = part.done = static_cast<DWORD>(nPart);
    part.data = pPart;
    ProcessAnswer(&part);
    pPart += nPart;
  }
  --s_nBundleDepth;
}

void CKPChildFrame::PreprocessAnswer(CommNotify* pNotify, int nLength, QEVHANDLE hHandle) {
  const BYTE* p = pNotify ? pNotify->data : nullptr;
  if (!p || nLength < 2) return;
  switch (ReadRecordWord(p, 0)) {
    case 0x0101:
      if (nLength > 0) QueueInitAnswer(p, nLength, hHandle, static_cast<int>(pNotify->connectionCode));
      return;
    case 0x0105: {
      if (nLength < 20) return;
      // The count never reaches beyond what arrived.
      const int nCount = std::min<int>(ReadRecordShort(p, 16), (nLength - 20) / 32);
      int nChanged = 0;
      for (int i = 0; i < nCount; ++i) {
        const BYTE* r = p + 20 + 32 * i;
        StockKey key;
        std::memcpy(&key, r + 16, sizeof key);
        const INT32 lReference = ReadRecordInt(r, 24);
        const INT32 lSecond = ReadRecordInt(r, 28);
        // A key the list does not hold is skipped, not applied to the default security.
        StockRecord* pStock = FindStockByCode(&key, FALSE);
        if (!pStock) continue;
        if (static_cast<INT32>(pStock->m_dwAvgVolume) != lSecond && pStock->m_lPrevClose != lReference) {
          pStock->m_lPrevClose = lReference;
          pStock->m_dwAvgVolume = static_cast<UINT32>(lSecond);
          PassStockToPageViews(pStock);
          ++nChanged;
        }
      }
      if (nChanged) RefreshPageData();
      return;
    }
    case 0x010C:
      if (nLength > 24 && p[24]) {
        CString text(reinterpret_cast<const char*>(p + 24), nLength - 24);
        const int nEnd = text.Find('\0');
        if (nEnd >= 0) text = text.Left(nEnd);
        GetDataSideServices().ShowMessage(text, kPasswordCaption);
      }
      return;
    case 0x0405:
      HandleServerConfigAnswer(p, nLength);
      return;
    case 0x0408:
      SaveBlockFileAnswer(p, nLength, this);
      return;
    case 0x0708:
      SaveFormulaFileAnswer(p, nLength);
      return;
    case 0x0505: case 0x0801: case 0x0803: case 0x0806: case 0x0808: case 0x0811: case 0x0813:
      HandleTransferredFileAnswer(p, nLength);
      return;
    case 0x0D04:
      OnInfoUserAnswer(pNotify, nLength, hHandle);
      return;
    case 0x0C0A:
      OnServiceTableAnswer(pNotify, nLength);
      return;
    case 0x0906:
      GetDataSideServices().ShowAutoInfoPrompt(pNotify);
      return;
    case 0x0A02:
      if (GetDataSideServices().GetStatusWindow()) GetDataSideServices().UpdatePushQuotes(p, nLength);
      return;
    case 0x0A08:
      GetDataSideServices().ShowCommentary(this, pNotify);
      return;
    default:
      return;
  }
}

void CKPChildFrame::RouteAnswer(CommNotify* pNotify) {
  if (!pNotify) return;
  CCommConnection* pQuotes = GetCommDataManager()->GetConnection(CONNECTION_QUOTES);
  const WPARAM wOther = pQuotes && pNotify->handle != pQuotes->GetHandle() ? 1 : 0;
  if (IsSplitFrame()) {
    // Page views have their window base first.
    for (INT_PTR i = 0; m_pFrameViews && i < m_pFrameViews->GetSize(); ++i)
      SendCommData(static_cast<CWnd*>(m_pFrameViews->GetAt(i)), wOther, pNotify);
  } else if (CWnd* pView = FindPageView()) {
    SendCommData(pView, wOther, pNotify);
  } else if (CViewCutPage* pPage = GetCurrentCutPage()) {
    SendCommData(pPage, wOther, pNotify);
  }
  // The quote panel beside the page is a view of the right-hand bar, not of the frame: it
  // takes the answers too, its tables keeping what is theirs.
  if (CViewCutPage* pPanel = GetRightPanelView(this)) SendCommData(pPanel, wOther, pNotify);
  GetDataSideServices().RouteToFixedWindows(this, wOther, pNotify);
  BroadcastToDataWindows(0, pNotify);
}

CWnd* CKPChildFrame::FindPageView() {
  if (!GetSafeHwnd()) return nullptr;
  for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetNextWindow(GW_HWNDNEXT))
    if (auto* pView = DYNAMIC_DOWNCAST(CKPBaseView, CWnd::FromHandlePermanent(pChild->GetSafeHwnd()))) return pView;
  return nullptr;
}

