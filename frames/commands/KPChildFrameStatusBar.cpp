// The main window's status bar, set up by the page frames' code for the main frame.
#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarStatus.h"
#include "app/mainframe/MainFrame.h"
#include "app/views/StatusWnd.h"
#include "frames/KPChildFrame.h"

CStatusWnd* CKPChildFrame::CreateStatusBar(CFrameWnd* pMainFrame) {
  auto* pMain = dynamic_cast<CMainFrame*>(pMainFrame);
  if (!pMain) return nullptr;
  auto* pBar = dynamic_cast<CDlgToolBarStatus*>(GetOrCreateDialogBar(&pMain->m_DialogBars, pMain, nullptr, BAR_STATUS));
  if (!pBar) return nullptr;
  if (pBar->m_pStatusWnd) return pBar->m_pStatusWnd;
  return pBar->InitStatusBar(&g_pStatusWnd);
}
