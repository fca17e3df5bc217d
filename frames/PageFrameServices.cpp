#include "frames/PageFrameServices.h"

#include "app/views/KPSplitViewBase.h"
#include "views/PageRecord.h"
#include "frames/KPChildFrame.h"

std::vector<std::string>& PageTrace() {
  static std::vector<std::string> trace;
  return trace;
}

static void Trace(const std::string& text) { PageTrace().push_back(text); }

std::function<int(LPCSTR, UINT)> g_fnPageMessageBox;

int ShowPageMessage(LPCSTR pszText, UINT nType) {
  Trace(std::string("message ") + pszText);
  if (g_fnPageMessageBox) return g_fnPageMessageBox(pszText, nType);
  return AfxMessageBox(pszText, nType);
}

BOOL HasNoPageRecord(CKPChildFrame* pFrame) { return !pFrame || pFrame->m_PageRecord.m_strName.IsEmpty(); }

int GetPageRecordFlag(CKPChildFrame* pFrame) { return !pFrame || pFrame->m_PageRecord.m_bAutoZoom ? 1 : 0; }

CWnd* GetActiveSplitView(CKPChildFrame* pFrame) {
  for (CWnd* p = pFrame ? pFrame->GetActiveView() : nullptr; p && p != pFrame; p = p->GetParent()) {
    if (IsSplitViewBase(p)) return p;
    if (p->IsKindOf(RUNTIME_CLASS(CSplitterWnd))) break;
  }
  return nullptr;
}

void RestoreFocusView(CKPChildFrame* pFrame) {
  if (!pFrame) return;
  CWnd* pView = pFrame->GetFocusView();
  pFrame->SetFocusView(pView ? pView : pFrame->GetCurrentView());
}

void AddPageHistory(LPCSTR pszName) { Trace(std::string("history ") + (pszName ? pszName : "")); }

BOOL RunCommandInPage(CKPChildFrame* pFrame, UINT nCommand) {
  if (!pFrame) return FALSE;
  Trace("page command " + std::to_string(nCommand));
  return pFrame->OpenCommandInPage(nCommand, 0);
}

std::function<int(const void*)> g_fnSubTypeCommandId;

CWnd*& AlarmListWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

CWnd*& InfoGradeWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

CWnd*& InvestCalcWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

void CloseProcessToolWindow(CWnd*& pWnd) {
  if (!pWnd) return;
  CWnd* pOld = pWnd;
  if (::IsWindow(pOld->GetSafeHwnd())) pOld->DestroyWindow();
  // A window that deletes itself on destruction has cleared the pointer by now.
  if (pWnd == pOld) delete pOld;
  pWnd = nullptr;
}

BOOL IsSplitViewBase(CWnd* pWnd) { return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)); }

void ShowSplitViewContextMenu(CWnd* pSplitView, UINT, CPoint) {
  if (IsSplitViewBase(pSplitView)) Trace("split view menu");
}

void SendSplitCommand(CWnd* pSplitView, UINT nCommand) {
  if (IsSplitViewBase(pSplitView)) static_cast<CKPSplitViewBase*>(pSplitView)->OnSplitCommand(nCommand, 0, 0);
}

BOOL IsRankingGrid(CWnd* pWnd) { return dynamic_cast<CRankingRowTaker*>(pWnd) != nullptr; }

BOOL TakeOverSelectedRow(CWnd* pGrid, CWnd* pFrom, UINT nKey) {
  auto* pTaker = dynamic_cast<CRankingRowTaker*>(pGrid);
  return pTaker && pTaker->MoveFocusMark(pFrom, nKey);
}

void ShowInfoPage(CWnd*, LPCSTR pszText, BOOL bShow) {
  Trace(std::string("info page ") + pszText + (bShow ? " shown" : " hidden"));
}

void ShowRecordInTablePage(CWnd*, const void*) { Trace("table page"); }

void ShowInTemplatePage(CWnd*, const void*, int nTemplateId, BOOL) {
  Trace("template page " + std::to_string(nTemplateId));
}

void ShellOpenText(LPCSTR pszText) { Trace(std::string("shell ") + pszText); }

std::function<CKPChildFrame*(CKPChildFrame*, StockRecord*)> g_fnOpenStockInPage;

CKPChildFrame* OpenStockInPage(CKPChildFrame* pFrame, StockRecord* pStock) {
  Trace("stock in page");
  return g_fnOpenStockInPage ? g_fnOpenStockInPage(pFrame, pStock) : nullptr;
}

std::function<INT_PTR(CQevDlgNewPage&)> g_fnPageDialog;

CQevDlgNewPage::CQevDlgNewPage(const CPageRecord* pRecord, int nMode, LPCSTR pszTitle)
    : m_pRecord(new CPageRecord), m_nMode(nMode), m_strTitle(pszTitle) {
  if (pRecord) m_pRecord->Copy(pRecord);
}

CQevDlgNewPage::~CQevDlgNewPage() { delete m_pRecord; }

INT_PTR CQevDlgNewPage::DoModal() {
  Trace(std::string("page dialog ") + m_strTitle.GetString());
  return g_fnPageDialog ? g_fnPageDialog(*this) : IDCANCEL;
}

void CWindowTabManager::AddPageTab(CKPChildFrame*, LPCSTR pszName) { Trace(std::string("tab ") + pszName); }

int CWindowTabManager::SaveTabGroups(const CPageRecord*) {
  Trace("tab groups");
  return 0;
}

void CWindowTabManager::RestartTimer() { Trace("tab timer"); }

CWindowTabManager*& WindowTabManager() {
  static CWindowTabManager* pManager = nullptr;
  return pManager;
}

CWindowTabLock::CWindowTabLock() : m_pManager(WindowTabManager()) {
  if (m_pManager) ++m_pManager->m_nBusy;
}

CWindowTabLock::~CWindowTabLock() {
  if (m_pManager && m_pManager == WindowTabManager()) --m_pManager->m_nBusy;
}

HMENU CreatePageSplitMenu() {
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenu(hMenu, MF_STRING, 40531, "\xB1\xA8\xBC\xDB");  // 报价
  return hMenu;
}

HMENU CreateWindowOperationsMenu() {
  HMENU hMenu = ::CreatePopupMenu();
  ::AppendMenu(hMenu, MF_STRING, 40508, "\xC9\xCF\xCF\xC2\xB2\xF0\xB7\xD6");  // 上下拆分
  ::AppendMenu(hMenu, MF_STRING, 40509, "\xD7\xF3\xD3\xD2\xB2\xF0\xB7\xD6");  // 左右拆分
  return hMenu;
}

