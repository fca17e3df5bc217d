// The main frame's handlers of the window-tab bar: a click shows (or first opens) the page of
// a tab, a right click offers the workspaces or the page's workspace and settings commands.
#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPDoc.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "views/pagefiles/DlgNewPage.h"
#include "views/pagefiles/PageConfig.h"
#include "reports/tables/QevCoolTab.h"
#include "views/tabs/WindowTabs.h"
#include "views/pagefiles/WorkMan.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {
// Shares one menu with the workspaces, whose ids count up from 1. It stays distinct as long as
// fewer than 1000 workspaces are listed.
constexpr UINT kManageSpaces = 1000;

// Null unless the manager, its bar and the bar's window all exist. Both notice handlers start here
// and drop a notice whose pBar is another bar.
CQevCoolTab* LiveTabBar() {
  CWindowTabManager* pTabs = WindowTabManager();
  CQevCoolTab* pBar = pTabs ? pTabs->GetTabBar() : nullptr;
  return pBar && ::IsWindow(pBar->GetSafeHwnd()) ? pBar : nullptr;
}

// A tab's item data holds the window handle of its page frame, not a pointer, so a page closed in
// the meantime is caught by IsWindow. FromHandlePermanent finds only existing MFC objects and
// makes no temporary wrapper, which could not pass the cast. Null therefore means a tab without an
// open page; nTab must be a valid index.
CKPChildFrame* FrameOfTab(CQevCoolTab* pBar, int nTab) {
  const HWND hFrame = reinterpret_cast<HWND>(pBar->GetItemData(nTab));
  if (!hFrame || !::IsWindow(hFrame)) return nullptr;
  return dynamic_cast<CKPChildFrame*>(CWnd::FromHandlePermanent(hFrame));
}

// Hands the chosen id back to the caller, which acts on it directly. The menu opens where the
// cursor is now, not at a position taken from the notice.
UINT TrackAtCursor(CWnd* pWnd, CMenu& menu) {
  CPoint point;
  ::GetCursorPos(&point);
  return TrackToolkitPopupMenu(pWnd, menu.GetSafeHmenu(), point.x, point.y, kTrackAnswersChoice);
}

// Activates the page of a tab, or with code -8 closes it; 1 when the tab has a page frame.
LRESULT ActivateOrClosePageOfTab(CMainFrame* pMain, CKPChildFrame* pFrame, int nCode) {
  if (!pFrame) return 0;
  if (nCode == COOLTAB_BUTTON_1203) {
    if (!pFrame->IsPageCloseAllowed()) return 0;
    // Activation moves to the next MDI child before this frame is hidden, so that with several
    // pages open the hidden one is not left as the active page.
    if (pMain->m_hWndMDIClient) ::SendMessage(pMain->m_hWndMDIClient, WM_MDINEXT, WPARAM(pFrame->GetSafeHwnd()), 0);
    pFrame->ShowWindow(SW_HIDE);
    SaveFrameDocument(pFrame, PAGE_SAVE_AND_CLOSE);
    return 1;
  }
  if (pMain->m_hWndMDIClient) ::SendMessage(pMain->m_hWndMDIClient, WM_MDIACTIVATE, WPARAM(pFrame->GetSafeHwnd()), 0);
  // The active frame is asked for again instead of using pFrame, so the refresh goes to whichever
  // page is active after the switch.
  if (CKPChildFrame* pActive = GetActiveChildFrame()) pActive->RefreshPageData();
  return 1;
}
}  // namespace

// wParam is the tab index and lParam a CoolTabNotice. The result is 1 only when
// ActivateOrClosePageOfTab acted on a frame; opening a page for the first time answers 0.
LRESULT CMainFrame::OnActiveTabChanged(WPARAM wParam, LPARAM lParam) {
  CQevCoolTab* pBar = LiveTabBar();
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  if (!pBar || !pNotice || pNotice->pBar != pBar) return 0;
  const int nCode = pNotice->code;
  if (nCode == COOLTAB_HOVER || nCode == COOLTAB_FIXED_CLICK || nCode == COOLTAB_FIXED_RCLICK) return 0;
  const int nTab = int(wParam);
  // Index -1 names no tab, so the code applies to the active page. This test has to precede the
  // range check, which would reject -1.
  if (nTab == -1) return ActivateOrClosePageOfTab(this, GetActiveChildFrame(), nCode);
  if (nTab < 0 || nTab >= pBar->GetItemCount()) return 0;
  CKPChildFrame* pFrame = FrameOfTab(pBar, nTab);
  // A double click on a tab without a frame skips the opening and reaches ActivateOrClosePageOfTab
  // with null, which answers 0.
  if (!pFrame && nCode != COOLTAB_DBLCLK) {
    // A tab of the workspace whose page is not open yet.
    const CString name = pBar->GetItemText(nTab);
    CKPChildFrame* pOpened = nullptr;
    {
      // The lock covers only the opening call. The scope ends it before the message box and the
      // changes to the tab bar below.
      CWindowTabLock lock;
      pOpened = ::OpenPageByName(name, TRUE);
    }
    if (!pOpened) {
      CString text;
      text.Format(" \xB1\xA7\xC7\xB8\xA3\xA1 \"%s\" \xD2\xB3\xC3\xE6\xB2\xBB\xB4\xE6\xD4\xDA\xBB\xF2\xD2\xD1\xBE\xAD\xCB\xF0\xBB\xB5,\xC7\xEB\xD6\xD8\xD0\xC2\xBD\xA8\xC1\xA2\xA1\xA3", name.GetString());  //  抱歉！ \"%s\" 页面不存在或已经损坏,请重新建立。
      ShowPageMessage(text, MB_OK | MB_ICONWARNING);
      // A page that cannot be opened leaves both the workspace and the bar, so the dead tab is not
      // offered again.
      RemoveFromTabGroup(name);
      pBar->DeleteItem(nTab);
      pBar->Invalidate();
      return 0;
    }
    // Ties the tab to its new frame. From the next click on, FrameOfTab finds the frame and the
    // page is activated instead of opened again.
    pBar->SetItemData(nTab, DWORD_PTR(pOpened->GetSafeHwnd()));
    return 0;
  }
  return ActivateOrClosePageOfTab(this, pFrame, nCode);
}

// Shows one of two menus: beside the tabs the list of workspaces, on a tab the commands for its
// page. Choices are carried out here, after the menu has closed.
LRESULT CMainFrame::OnActiveTabRightButtonUp(WPARAM wParam, LPARAM lParam) {
  CQevCoolTab* pBar = LiveTabBar();
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  if (!pBar || !pNotice || pNotice->pBar != pBar) return 0;
  const int nTab = int(wParam);
  const CString current = GetCurrentTabGroup();
  if (nTab == COOLTAB_RCLICK_NONE) {
    CStringArray groups;
    ReadTabGroupNames(groups);
    if (groups.GetSize() == 0) return 0;
    CMenu menu;
    if (!menu.CreatePopupMenu()) return 0;
    for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
      CString text;
      // Ids are the index plus one, because 0 has to remain free for a menu closed without a
      // choice. The third workspace gets id 3 and is read back as groups[2].
      text.Format("%i\xA1\xA2%s", int(i + 1), groups[i].GetString());  // %i、%s
      menu.AppendMenu(MF_STRING | (groups[i].CompareNoCase(current) == 0 ? MF_CHECKED : 0), UINT(i + 1), text);
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, kManageSpaces, "\xB9\xDC\xC0\xED\xB9\xA4\xD7\xF7\xC7\xF8...");  // 管理工作区...
    const UINT nChosen = TrackAtCursor(this, menu);
    if (nChosen == kManageSpaces) {
      CWorkMan dialog(this);
      dialog.DoModal();
      return 0;
    }
    if (nChosen < 1 || nChosen > UINT(groups.GetSize())) return 0;
    if (CWindowTabManager* pTabs = WindowTabManager()) pTabs->LoadTabGroup(groups[nChosen - 1], TRUE);
    return 1;
  }
  if (nTab < 0 || nTab >= pBar->GetItemCount()) return 0;
  const CString name = pBar->GetItemText(nTab);
  CKPChildFrame* pFrame = FrameOfTab(pBar, nTab);
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  if (!current.IsEmpty()) {
    // The workspace is the ini section and the page name the key. An entry with an empty value
    // reads the same as a missing one, so it counts as not listed.
    const BOOL bListed = !GetIniString(current, name, "", GetWindowTabIniPath()).IsEmpty();
    if (bListed) menu.AppendMenu(MF_STRING, 1, "\xB4\xD3\xB5\xB1\xC7\xB0\xB9\xA4\xD7\xF7\xC7\xF8\xD6\xD0\xC9\xBE\xB3\xFD");  // 从当前工作区中删除
    else menu.AppendMenu(MF_STRING, 100, "\xCC\xED\xBC\xD3\xB5\xBD\xB5\xB1\xC7\xB0\xB9\xA4\xD7\xF7\xC7\xF8");  // 添加到当前工作区
  }
  menu.AppendMenu(MF_STRING, 40505, "\xD2\xB3\xC3\xE6\xC1\xED\xB4\xE6\xCE\xAA...");  // 页面另存为...
  menu.AppendMenu(MF_SEPARATOR);
  menu.AppendMenu(MF_STRING, 2, "\xD2\xB3\xC3\xE6\xC9\xE8\xD6\xC3...");  // 页面设置...
  switch (TrackAtCursor(this, menu)) {
    case 1:
      RemoveFromTabGroup(name);
      pBar->DeleteItem(nTab);
      pBar->Invalidate();
      // pFrame was looked up before DeleteItem, since the handle stored in the tab is gone by now.
      if (pFrame) ActivateOrClosePageOfTab(this, pFrame, COOLTAB_BUTTON_1203);
      return 1;
    case 100:
      if (pFrame) AddToTabGroup(&pFrame->m_PageRecord);
      return 1;
    case 40505:
      if (CKPChildFrame* pActive = GetActiveChildFrame()) pActive->SendMessage(WM_COMMAND, 40505, 0);
      return 1;
    case 2: {
      if (!pFrame) return 0;
      CQevDlgNewPage dialog(&pFrame->m_PageRecord, PAGE_DIALOG_PROPERTIES, "\xD2\xB3\xC3\xE6\xCA\xF4\xD0\xD4", this);  // 页面属性
      if (dialog.DoModal() != IDOK) return 1;
      // A copy, because SetPageRecord below replaces the record that holds the old name.
      const CString old = pFrame->m_PageRecord.m_strName;
      if (dialog.m_record.m_strName.Compare(old) != 0) {
        // The rename in the page configuration comes first. If it fails, the workspaces, the tab
        // text and the frame all keep the old name and the other edits are dropped too. Compare
        // respects case, so changing "abc" to "ABC" is a rename.
        if (!GetPageConfig()->RenamePage(old, dialog.m_record.m_strName)) return 1;
        RenamePageInTabGroups(old, dialog.m_record.m_strName);
        pBar->SetItem(nTab, dialog.m_record.m_strName);
      }
      // Runs after the rename, when the configuration already knows the page by the name in the
      // edited record.
      GetPageConfig()->SavePageInfo(&dialog.m_record, FALSE);
      pFrame->SetPageRecord(&dialog.m_record, TRUE);
      return 1;
    }
    default:
      return 0;
  }
}

void CMainFrame::OnManageWorkspaces() {
  CWorkMan dialog(this);
  dialog.DoModal();
}
