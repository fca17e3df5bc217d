// The main frame as the features' shell: page opening and the keyboard wizard.
#include "app/mainframe/MainFrame.h"
#include "app/bars/DlgToolBarInfoTree.h"
#include "app/startup/app/KPControlApp.h"
#include "app/startup/app/PageTemplateMap.h"
#include "frames/FrameUtilities.h"
#include "frames/KPChildFrame.h"
#include "frames/comm/RequestSender.h"
#include "frames/FrameUtilities.h"
#include "frames/KeyboardWizard.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "frames/commands/MainCommandServices.h"
#include "info/web/KPHtmlView.h"
#include "tools/settings/GridSettingsDialogs.h"

// The leading :: picks the free function. Without it the name would resolve to this member, which
// would call itself without end. The same holds for the other forwarders here whose free function
// has the same name.
CPageFrame* CMainFrame::OpenPageByTemplate(int nTemplateId, BOOL bOpen) { return ::OpenPageByTemplate(nTemplateId, bOpen); }

CPageFrame* CMainFrame::OpenPageByName(LPCSTR pszName, BOOL bActivate) { return ::OpenPageByName(pszName, bActivate); }

CWnd* CMainFrame::ShowKeyboardWizardForKey(CWnd* pWnd, const MSG* pMsg) { return ::ShowKeyboardWizardForKey(pWnd, pMsg); }

void CMainFrame::SetActivePageTitle(LPCSTR pszText, BOOL bKeep) { ::SetActivePageTitle(pszText, bKeep); }

void* CMainFrame::OpenFormulaWindow(DWORD dwType, LPCSTR pszPrompt, void* pTarget, int nMode) {
  return GetMainCommandServices().OpenFormulaWindow(dwType, pszPrompt, pTarget, nMode);
}

// Creates the view with an empty rectangle, so nothing of it shows until the caller gives it a
// size. Null means that the window could not be created, and pszUrl is then never visited.
CWnd* CMainFrame::CreateHtmlView(CWnd* pParent, UINT nID, LPCSTR pszUrl) {
  auto* pView = new CKPHtmlView;
  if (!pView->Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), pParent, nID)) {
    delete pView;
    return nullptr;
  }
  // Navigation waits until Create has succeeded, because the browser control lives inside the
  // view's window.
  pView->Navigate(pszUrl);
  return pView;
}

INT_PTR CMainFrame::RunGridDisplayFields(CKPGridTable* pTable) { return ::RunGridDisplayFields(pTable); }

INT_PTR CMainFrame::RunGridColumnFormat(CKPGridTable* pTable, CGridColumn* pColumn) {
  return ::RunGridColumnFormat(pTable, pColumn);
}

void CMainFrame::ApplyMainSettings() { ApplySettings(); }

// A null pFrame, or a page frame that is not a CKPChildFrame, goes on as null, so the static
// method is called either way.
void CMainFrame::BroadcastSettingsChange(CPageFrame* pFrame) {
  CKPChildFrame::BroadcastSettingsChange(dynamic_cast<CKPChildFrame*>(pFrame));
}

CWnd* CMainFrame::FindNavToolBarButton(int nFolder) { return ::FindNavToolBarButton(nFolder); }

void CMainFrame::AddPushSubscriptions(CPtrArray& packets, CWordArray& lengths) { ::AddPushSubscriptions(packets, lengths); }

int CMainFrame::RunExternalProgram(LPCSTR pszPath, LPCSTR pszArguments) {
  return ::StartExternalProgram(pszPath, pszArguments, nullptr, nullptr);
}

void CMainFrame::ShowInfoPageText(CWnd* pInfoView, LPCSTR pszText, BOOL bShow) { ::ShowInfoPage(pInfoView, pszText, bShow); }

CMenu* CMainFrame::GetMainMenu() { return GetMenuBarMenu(); }

// Null when there is no information tree bar, so a caller has to test the result before using it.
CNewsTreeCtrl* CMainFrame::GetInfoTreeCtrl() {
  CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE);
  return pBar ? pBar->GetInfoTree() : nullptr;
}

// Without the bar the call does nothing: the item is not kept here for a bar that appears later.
void CMainFrame::AddUserInfoItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile) {
  if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) pBar->AddUserInfoItem(pszGroup, pszName, nKind, pszFile);
}

// Like AddUserInfoItem, this has no effect while the bar is missing, and the caller is not told.
void CMainFrame::RemoveUserInfoItem(LPCSTR pszGroup, LPCSTR pszName) {
  if (CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(FALSE)) pBar->RemoveUserInfoItem(pszGroup, pszName);
}

// The answer is 0 when the application object is not a CKPControlApp. OnWebPageRequest may answer
// 0 as well, so the value alone does not tell the two apart.
int CMainFrame::RunWebPageRequest(int nCode, void* pData) {
  auto* pApp = dynamic_cast<CKPControlApp*>(AfxGetApp());
  return pApp ? pApp->OnWebPageRequest(nCode, pData) : 0;
}
