// Workspaces and window tabs. A workspace ("TAB页面分组") is a named list of pages in
// WindowTab.ini: one section per workspace, one key per page with the page name as key and as
// value (a new workspace holds one entry of its own name, which names no page). The program
// profile names the current workspace. The window-tab manager keeps a tab bar of the current
// workspace's pages along the bottom of the main frame's client area.
#pragma once

#include "platform/platform.h"

class CPageRecord;
class CKPChildFrame;
class CQevCoolTab;

// The full path of WindowTab.ini in the settings folder.
CString GetWindowTabIniPath();
// The current workspace ("" for none) and its change.
CString GetCurrentTabGroup();
void SetCurrentTabGroup(LPCSTR pszName);
// The workspaces, in file order.
void ReadTabGroupNames(CStringArray& names);
// Adds the record's page to the current workspace; FALSE without a current workspace.
BOOL AddToTabGroup(const CPageRecord* pRecord);
// Removes a page from the current workspace; FALSE without a current workspace.
BOOL RemoveFromTabGroup(LPCSTR pszPageName);
// A renamed page follows in every workspace that lists it; the number of workspaces changed.
int RenamePageInTabGroups(LPCSTR pszOldName, LPCSTR pszNewName);

class CWindowTabManager : public CWnd {
 public:
  CWindowTabManager();
  ~CWindowTabManager() override;

  // Watches the frame window (through a hidden child window of the manager's own) and makes
  // the tab bar along the bottom of its client area.
  BOOL Attach(CFrameWnd* pFrame);
  // Kills the timer, deletes the tab bar and the watching window and lays the frame out
  // again; FALSE when not attached.
  BOOL Detach();
  // The 1-second timer (keeps the bar in place and the current tab on the active page); TRUE
  // when started now.
  BOOL StartTimer();
  // Appends a tab; with bit 0x1 of the value nothing when a tab of that text exists.
  void AddWindowTab(int nKey, LPCSTR pszText, DWORD_PTR dwData, int nValue);
  // The tab of a page frame just opened: its tab takes the frame (a new tab when none).
  void AddPageTab(CKPChildFrame* pFrame, LPCSTR pszName);
  // Fills the bar with the workspace's pages; with bOpenPages closes the other page windows
  // and opens the first page. The workspace becomes current.
  void LoadTabGroup(LPCSTR pszName, BOOL bOpenPages);

  CQevCoolTab* GetTabBar() const { return m_pTabBar; }
  CFrameWnd* GetAttachedWindow() const { return m_pAttached; }
  BOOL IsBusy() const { return m_nBusy > 0; }

  CQevCoolTab* m_pTabBar = nullptr;
  CFrameWnd* m_pAttached = nullptr;
  UINT_PTR m_nTimer = 0;
  int m_nBusy = 0;  // locks held while pages are being opened

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  BOOL m_bDetaching = FALSE;
  // The current tab follows the active page frame; tabs of closed pages lose their window.
  void OnTabTimer();
};

// The process-wide manager, null while window tabs are off.
CWindowTabManager*& WindowTabManager();
// Makes and attaches the manager to the frame (nothing when one exists); the manager.
CWindowTabManager* StartWindowTabs(CFrameWnd* pFrame);
// Detaches and deletes the manager; the pointer is null again.
void StopWindowTabs();

// Window tabs as the page style says (its "是否显示窗口tab" bit 0): started on the frame, or
// stopped.
void ApplyWindowTabSetting(CFrameWnd* pFrame);

// Marks the window-tab manager busy for its lifetime; the mark is taken from the manager
// that was marked, even when tabs were switched on or off meanwhile.
class CWindowTabLock {
 public:
  CWindowTabLock();
  ~CWindowTabLock();
  CWindowTabLock(const CWindowTabLock&) = delete;
  CWindowTabLock& operator=(const CWindowTabLock&) = delete;

 private:
  CWindowTabManager* m_pManager;
};
