// The help commands of the page frames: the installation's help file, fetched from the server
// when it is missing, and the line-drawing bar of the main frame.
#include "app/mainframe/MainFrame.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/base/Folders.h"
#include "core/connections/PacketSequence.h"
#include "core/base/Paths.h"
#include "tools/common/DlgCalcProgress.h"
#include "frames/KPChildFrame.h"
#include "core/connections/CommDataManager.h"
#include "frames/comm/TransferRequests.h"

namespace {
#define TEXT_HELP_PROMPT "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_HELP_MISSING \
  "\xB0\xEF\xD6\xFA\xCE\xC4\xBC\xFE\xB2\xBB\xB4\xE6\xD4\xDA\xA3\xAC\xCA\xC7\xB7\xF1\xCF\xC2\xD4\xD8\xA3\xBF"  // 帮助文件不存在，是否下载？
#define TEXT_HELP_NOT_CONNECTED                                                                                     \
  "\xD3\xC9\xD3\xDA\xC3\xBB\xD3\xD0\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\xA3\xAC\xCE\xDE\xB7\xA8\xCD\xEA\xB3\xC9" \
  "\xB4\xCB\xB9\xA6\xC4\xDC\xA1\xA3\n\xC7\xEB\xD4\xDA\xB1\xA3\xB3\xD6\xC1\xAC\xBD\xD3\xB5\xC4\xC7\xE9\xBF\xF6\xCF\xC2" \
  "\xCA\xB9\xD3\xC3\xB4\xCB\xB9\xA6\xC4\xDC\xA3\xA1"  // 由于没有连接服务器，无法完成此功能。\n请在保持连接的情况下使用此功能！
#define TEXT_HELP_DOWNLOADING                                                                                       \
  "\xD5\xFD\xD4\xDA\xCF\xC2\xD4\xD8\xB0\xEF\xD6\xFA\xA3\xAC\xD5\xFD\xB3\xA3\xC7\xE9\xBF\xF6\xCF\xC2\xC7\xEB\xB1\xF0" \
  "\xCD\xCB\xB3\xF6..."  // 正在下载帮助，正常情况下请别退出...

// The one progress window of help downloads in the process.
CDlgCalcProgress* s_pHelpDownloadProgress = nullptr;
}  // namespace

void CKPChildFrame::OnHelpTopics() {
  const CString strHelp = GetPathOfType(PATH_SETTING) + "help.chm";
  if (PathExists(strHelp)) {
    ::ShellExecute(m_hWnd, "open", strHelp, nullptr, nullptr, SW_SHOWNORMAL);
    return;
  }
  if (::MessageBox(m_hWnd, TEXT_HELP_MISSING, TEXT_HELP_PROMPT, MB_YESNO | MB_ICONWARNING) != IDYES) return;
  if (GetConnectedConnectionCount() == 0) {
    ::MessageBox(m_hWnd, TEXT_HELP_NOT_CONNECTED, TEXT_HELP_PROMPT, MB_ICONWARNING);
    return;
  }
  int nLength = 0;
  BYTE* pRequest = BuildFileRequest(strHelp, NextPacketSequence(1), nLength);
  if (!pRequest || nLength <= 0) {
    FreeRequestPacket(pRequest);
    return;
  }
  SendRequestAuto(pRequest, nLength, 1, 0);
  FreeRequestPacket(pRequest);
  CloseHelpDownloadProgress();
  if (!CDlgCalcProgress::Open(&s_pHelpDownloadProgress)) return;
  // The file's arrival opens it without closing this window: the user may close it.
  s_pHelpDownloadProgress->ModifyStyle(0, WS_SYSMENU);
  s_pHelpDownloadProgress->m_nPurpose = 4;
  s_pHelpDownloadProgress->SetStatusText(TEXT_HELP_DOWNLOADING);
  s_pHelpDownloadProgress->CenterWindow();
  s_pHelpDownloadProgress->ShowWindow(SW_SHOW);
}

void CKPChildFrame::CloseHelpDownloadProgress() {
  // Its window's end deletes the object and clears the pointer.
  if (s_pHelpDownloadProgress && ::IsWindow(s_pHelpDownloadProgress->GetSafeHwnd()))
    s_pHelpDownloadProgress->DestroyWindow();
  s_pHelpDownloadProgress = nullptr;
}

CWnd* CKPChildFrame::GetHelpDownloadProgress() { return s_pHelpDownloadProgress; }

void CKPChildFrame::OnDrawToolBar() {
  if (CMainFrame* pMain = GetMainFrame()) pMain->ToggleDrawToolBar();
}

void CKPChildFrame::OnUpdateDrawToolBar(CCmdUI* pCmdUI) {
  // Without a page the item is only offered; its check mark stays as it was.
  CViewCutPage* pPage = GetCurrentCutPage();
  if (!pPage) {
    pCmdUI->Enable(TRUE);
    return;
  }
  // The page has the first word on its commands' state.
  if (pPage->OnCmdMsg(pCmdUI->m_nID, CN_UPDATE_COMMAND_UI, pCmdUI, nullptr)) return;
  CMainFrame* pMain = GetMainFrame();
  CControlBar* pBar = pMain ? pMain->GetDrawToolBar() : nullptr;
  pCmdUI->SetCheck(pBar && ::IsWindow(pBar->GetSafeHwnd()) && pBar->IsWindowVisible() ? 1 : 0);
}
