// The page frame's start-up transfer after a login or on the re-initialise command.
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "datastore/download/DataDownloadTempl.h"
#include "frames/DataSide.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/FrameComm.h"
#include "core/connections/FrameRequesterKey.h"
#include "frames/comm/StartupTransfer.h"

namespace {
// ":正在传输初始化数据..."
constexpr char kTransferringText[] =
    ":\xD5\xFD\xD4\xDA\xB4\xAB\xCA\xE4\xB3\xF5\xCA\xBC\xBB\xAF\xCA\xFD\xBE\xDD...";
// Set on the connect progress window while the start-up requests go out, unless the window carries
// the kept purpose below.
constexpr int kProgressPurposeTransfer = 2;
// A window with this purpose keeps it; the transfer then changes its status text alone.
constexpr int kProgressPurposeKept = 999;
}  // namespace

void CKPChildFrame::StartInitTransfer(int nMode, WORD wLoginType) {
  SetPageReadyFlag(1);
  CCommDataManager* pManager = GetCommDataManager();
  CCommConnection* pConnection = pManager->FindLiveConnection(GetConnectionIdOfLoginType(wLoginType));
  // Without a live, connected connection nothing is requested, though the page-ready flag above is
  // already set.
  if (!pConnection || !pConnection->GetHandle() || !pConnection->IsConnected()) return;

  const int nProgressId = wLoginType == LOGIN_INFO ? CONNECTION_INFO : CONNECTION_QUOTES;
  const BOOL bShowsProgress = pManager->IsFirstAttempt(nProgressId);
  // A reference to the shared pointer, so a window that OpenConnectProgress stores there is seen
  // by the tests that follow.
  CDlgCalcProgress*& pProgress = ConnectProgressWindow();
  if (nMode != 0 && bShowsProgress && !pProgress) {
    OpenConnectProgress(this);
    if (pProgress) pProgress->m_nPurpose = kProgressPurposeTransfer;
  }
  if (pProgress && bShowsProgress) {
    if (pProgress->m_nPurpose != kProgressPurposeKept) pProgress->m_nPurpose = kProgressPurposeTransfer;
    pProgress->SetStatusText(ConnectionNameOfLoginType(wLoginType) + kTransferringText);
  }

  TransferContext context;
  context.cSequence = NextPacketSequence(0);
  context.lRequester = GetFrameRequesterKey(this);
  context.pServerTexts = &GetServerTextList();
  // While the data download window exists, it sends the quotes login's first pair on its own
  // connections; everything else goes through the request dispatcher.
  CDataDownloadTempl* pDownload = wLoginType == LOGIN_QUOTES ? GetHiddenDownloadWindow() : nullptr;
  TransferLists lists;
  TransferLists downloadLists;
  // Without a download window both names mean the same lists, so the single dispatch at the end
  // carries everything. With one, the first pair goes into downloadLists and is not sent twice.
  TransferLists& first = pDownload ? downloadLists : lists;
  // A result of zero or less ends the transfer before either route is used.
  if (BuildStartupRequests(context, wLoginType, nMode, first, lists) <= 0) return;
  if (pDownload) QueueOnDownloadWindow(pDownload, downloadLists, 0x1000);
  DispatchDataRequests(context.lRequester, &lists.requests, &lists.lengths, nullptr, 0x1001);
}

// Request i goes with length i, and the walk stops at the shorter list: three requests with two
// lengths queue two.
void QueueOnDownloadWindow(CDataDownloadTempl* pWindow, const TransferLists& lists, int nFlags) {
  for (INT_PTR i = 0; i < lists.requests.GetSize() && i < lists.lengths.GetSize(); ++i)
    pWindow->QueueRequest(static_cast<const BYTE*>(lists.requests.GetAt(i)), lists.lengths.GetAt(i), nFlags);
}
