/*
 * Lets callers work with frames, page views and tool windows through plain CWnd pointers: run-time
 * class checks find the concrete view, and a window of another kind makes the call do nothing or
 * return null or FALSE. Several calls also leave a line in a process-wide trace, which takes
 * nothing until its switch is set. The pointers of the tool windows are statics handed out by
 * reference, so opening and closing code work on the same slot.
 */
#include "frames/PageFrameServices.h"

#include "app/startup/app/PageTemplateMap.h"
#include "views/info/KPSplitViewBase.h"
#include "views/pagefiles/PageMenus.h"
#include "views/pagefiles/PageRecord.h"
#include "frames/KPChildFrame.h"
#include "core/securities/PageParams.h"
#include "grid/GridStockPages.h"
#include "grid/RankingRowTaker.h"
#include "views/info/ViewInfo.h"
#include "views/pageview/ViewCutPage.h"

std::vector<std::string>& PageTrace() {
  static std::vector<std::string> trace;
  return trace;
}

bool& PageTraceOn() {
  static bool on = false;
  return on;
}

void NotePageCall(const std::string& text) {
  if (PageTraceOn()) PageTrace().push_back(text);
}

static void Trace(const std::string& text) { NotePageCall(text); }

// The text must not be null: it is joined to a std::string before the box opens.
int ShowPageMessage(LPCSTR pszText, UINT nType) {
  Trace(std::string("message ") + pszText);
  return AfxMessageBox(pszText, nType);
}

BOOL HasNoPageRecord(CKPChildFrame* pFrame) { return !pFrame || pFrame->m_PageRecord.m_strName.IsEmpty(); }

// The || binds before the ?:, so a missing frame gives 1 just as a set option does; the frame is
// not read in that case.
int GetPageRecordFlag(CKPChildFrame* pFrame) { return !pFrame || pFrame->m_PageRecord.m_bAutoZoom ? 1 : 0; }

CWnd* GetActiveSplitView(CKPChildFrame* pFrame) {
  // The walk starts with the active view itself and ends at the frame, which is not tested. A
  // splitter on the way stops it, so a split view further out is not taken for the active one.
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

BOOL RunCommandInPage(CKPChildFrame* pFrame, UINT nCommand) {
  if (!pFrame) return FALSE;
  Trace("page command " + std::to_string(nCommand));
  return pFrame->OpenCommandInPage(nCommand, 0);
}

CWnd*& AlarmListWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

CWnd*& InvestCalcWindow() {
  static CWnd* s_pWnd = nullptr;
  return s_pWnd;
}

void CloseProcessToolWindow(CWnd*& pWnd) {
  if (!pWnd) return;
  // The old address is kept because DestroyWindow can clear pWnd through the reference. If pWnd
  // still equals it afterwards, the object has not deleted itself and is deleted here; this also
  // covers an object whose window was gone before the call.
  CWnd* pOld = pWnd;
  if (::IsWindow(pOld->GetSafeHwnd())) pOld->DestroyWindow();
  // A window that deletes itself on destruction has cleared the pointer by now.
  if (pWnd == pOld) delete pOld;
  pWnd = nullptr;
}

BOOL IsSplitViewBase(CWnd* pWnd) { return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CKPSplitViewBase)); }

void ShowSplitViewContextMenu(CWnd* pSplitView, UINT, CPoint point) {
  if (IsSplitViewBase(pSplitView)) static_cast<CKPSplitViewBase*>(pSplitView)->OnContextMenuAt(point);
}

void SendSplitCommand(CWnd* pSplitView, UINT nCommand) {
  if (IsSplitViewBase(pSplitView)) static_cast<CKPSplitViewBase*>(pSplitView)->OnUnitCommand(nCommand);
}

BOOL IsRankingGrid(CWnd* pWnd) { return dynamic_cast<CRankingRowTaker*>(pWnd) != nullptr; }

BOOL TakeOverSelectedRow(CWnd* pGrid, CWnd* pFrom, UINT nKey) {
  auto* pTaker = dynamic_cast<CRankingRowTaker*>(pGrid);
  return pTaker && pTaker->MoveFocusMark(pFrom, nKey);
}

void ShowInfoPage(CWnd* pInfoView, LPCSTR pszText, BOOL bShow) {
  Trace(std::string("info page ") + (pszText ? pszText : "") + (bShow ? " shown" : " hidden"));
  // The page's current view may be the info view or one of its panes.
  auto* pView = DYNAMIC_DOWNCAST(CViewInfo, pInfoView);
  if (!pView && pInfoView) pView = DYNAMIC_DOWNCAST(CViewInfo, pInfoView->GetParent());
  if (pView && pszText) pView->ShowInfoPage(pszText, bShow ? 1 : 0);
}

// The void pointer carries no type check: the caller must pass a PageParams. Without a record, or
// with a view of another class, only the trace line is left.
void ShowRecordInTablePage(CWnd* pView, const void* pRecord) {
  Trace("table page");
  // The ranking units of the multi-chart page take the table's record.
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView); pPage && pRecord)
    pPage->ShowComprehensiveRanking(static_cast<const PageParams*>(pRecord));
}

void ShowInTemplatePage(CWnd* pView, const void* pRecord, int nTemplateId, BOOL bFlag) {
  Trace("template page " + std::to_string(nTemplateId));
  if (auto* pPage = DYNAMIC_DOWNCAST(CViewCutPage, pView); pPage && pRecord)
    pPage->OpenParamsInTemplate(static_cast<const PageParams*>(pRecord), nTemplateId, bFlag);
}

void OpenWithDesktop(LPCSTR pszText, BOOL bShow) {
  Trace(std::string("shell ") + (pszText ? pszText : ""));
  if (!pszText || !*pszText) return;
  // ShellExecute reports success by a value above 32; lower values are error codes, such as 2 for
  // a file not found.
  if (reinterpret_cast<INT_PTR>(::ShellExecute(nullptr, "open", pszText, nullptr, nullptr, SW_SHOWNORMAL)) > 32) return;
  // Nothing on this desktop opens it (or the file is missing): the program's own browser page
  // shows it, or says that it cannot.
  if (CKPChildFrame* pInfo = OpenPageByTemplate(28691, TRUE)) ShowInfoPage(pInfo->GetCurrentView(), pszText, bShow);
}

CKPChildFrame* OpenStockInPage(CKPChildFrame* pFrame, StockRecord* pStock) {
  Trace("stock in page");
  // The call picks the four-argument function of the same name, so this is no recursion.
  CPageFrame* pPage = OpenStockInPage(pStock, CWnd::GetFocus(), pFrame ? pFrame->GetCurrentCutPage() : nullptr, 0);
  return DYNAMIC_DOWNCAST(CKPChildFrame, pPage);  // every page frame is the shell's
}

HMENU CreatePageSplitMenu() { return CKPSplitViewBase::CreatePageSplitMenu(); }

HMENU CreateWindowOperationsMenu() {
  // The unit menu's popup is taken out of a freshly loaded menu, so the caller's menu owns it.
  CMenu menu;
  if (!menu.LoadMenu(MENU_UNIT_OPERATIONS)) return nullptr;
  HMENU hPopup = ::GetSubMenu(menu.GetSafeHmenu(), 0);
  // RemoveMenu detaches the popup without destroying it. Left attached, it would be destroyed with
  // the local CMenu on return and the caller would get a dead handle; a caller that puts it into
  // no menu has to destroy it itself.
  if (!hPopup || !::RemoveMenu(menu.GetSafeHmenu(), 0, MF_BYPOSITION)) return nullptr;
  return hPopup;
}

