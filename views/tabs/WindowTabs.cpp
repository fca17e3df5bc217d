/*
 * Keeps named groups of pages in an INI file and shows the current group as a tab strip along the
 * bottom of the frame. The free functions read and edit the groups, while the current group's name
 * lives in the program profile. A single heap-allocated manager, reached through
 * WindowTabManager(), owns the strip and a hidden child window whose timer moves the selection to
 * the active page. Tabs are matched to pages by window handle, or by text when no handle fits.
 * StartWindowTabs publishes the manager only after Attach succeeds, and the manager also ends
 * itself when the frame destroys its children.
 */
#include "views/tabs/WindowTabs.h"

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPMultiDocTemplate.h"
#include "app/startup/app/PageTemplateMap.h"
#include "core/base/Paths.h"
#include "chartlib/display/PublicData.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KPChildFrame.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "reports/tables/QevCoolTab.h"

namespace {
constexpr char kGroupKey[] = "TAB\xD2\xB3\xC3\xE6\xB7\xD6\xD7\xE9";  // TAB页面分组
constexpr UINT kTabBarId = 0xE8F0;
constexpr UINT_PTR kTimerId = 0x7AB;

// The window-tab bar takes its strip at the bottom of the frame's client area when the frame
// lays its bars out.
class CWindowTabBar : public CQevCoolTab {
 public:
  CWindowTabBar() : CQevCoolTab(0) {}

 protected:
  // Answers the frame's layout query by cutting the strip off the bottom of the remaining
  // rectangle. With a bottom of 600 and a tab height of 20, the strip is 26 high, starts at 574,
  // and 574 becomes the bottom left to whatever is laid out next. In a rectangle shorter than the
  // strip, the top is held at the rectangle's own top.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message != WM_SIZEPARENT) return CQevCoolTab::WindowProc(message, wParam, lParam);
    auto* pLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
    const int nHeight = CalcTabSize().cy + 6;
    CRect rect(pLayout->rect);
    rect.top = std::max(rect.top, rect.bottom - nHeight);
    pLayout->rect.bottom = rect.top;
    AfxRepositionWindow(pLayout, m_hWnd, &rect);
    return 0;
  }
};

// The program's profile; before the application object names it, the installation's.
CString ProfileFile() {
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pszProfileName) return pApp->m_pszProfileName;
  return GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
}
}  // namespace

CString GetWindowTabIniPath() { return GetPathOfType(PATH_SETTING) + "WindowTab.ini"; }

CString GetCurrentTabGroup() {
  const CString file = ProfileFile();
  return file.IsEmpty() ? CString() : GetIniString(kGroupKey, kGroupKey, "", file);
}

void SetCurrentTabGroup(LPCSTR pszName) {
  const CString file = ProfileFile();
  if (!file.IsEmpty()) WriteIniString(kGroupKey, kGroupKey, pszName ? pszName : "", file);
}

void ReadTabGroupNames(CStringArray& names) {
  names.RemoveAll();
  ReadIniSectionKeys(nullptr, names, GetWindowTabIniPath());
}

BOOL AddToTabGroup(const CPageRecord* pRecord) {
  const CString group = GetCurrentTabGroup();
  if (group.IsEmpty() || !pRecord || pRecord->m_strName.IsEmpty()) return FALSE;
  return WriteIniString(group, pRecord->m_strName, pRecord->m_strName, GetWindowTabIniPath());
}

// The null value is what deletes the key; an empty string would be a value to store.
BOOL RemoveFromTabGroup(LPCSTR pszPageName) {
  const CString group = GetCurrentTabGroup();
  if (group.IsEmpty() || !pszPageName || !*pszPageName) return FALSE;
  return WriteIniString(group, pszPageName, nullptr, GetWindowTabIniPath());
}

int RenamePageInTabGroups(LPCSTR pszOldName, LPCSTR pszNewName) {
  if (!pszOldName || !*pszOldName || !pszNewName || !*pszNewName) return 0;
  const CString file = GetWindowTabIniPath();
  CStringArray groups;
  ReadTabGroupNames(groups);
  int nChanged = 0;
  for (INT_PTR i = 0; i < groups.GetSize(); ++i) {
    CStringArray keys;
    ReadIniSectionKeys(groups[i], keys, file);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      // The workspace's own entry names no page: a page of the workspace's name is still one.
      if (keys[k].CompareNoCase(pszOldName) != 0) continue;
      // The old key goes first: if the names differ only in case, which the comparison above
      // ignores, deleting last could take away the entry just written.
      WriteIniString(groups[i], keys[k], nullptr, file);
      WriteIniString(groups[i], pszNewName, pszNewName, file);
      ++nChanged;
      break;
    }
  }
  return nChanged;
}

// ---- The manager ----

CWindowTabManager*& WindowTabManager() {
  static CWindowTabManager* pManager = nullptr;
  return pManager;
}

CWindowTabManager::CWindowTabManager() = default;

// Setting the flag first keeps PostNcDestroy from deleting the object a second time while Detach
// destroys its window. The bar is deleted again here for the path through PostNcDestroy, where
// m_pAttached is already null and Detach returns without touching it.
CWindowTabManager::~CWindowTabManager() {
  m_bDetaching = TRUE;
  Detach();
  delete m_pTabBar;
  if (WindowTabManager() == this) WindowTabManager() = nullptr;
}

BOOL CWindowTabManager::Attach(CFrameWnd* pFrame) {
  if (m_pAttached || !pFrame || !::IsWindow(pFrame->GetSafeHwnd())) return FALSE;
  // The frame keeps its own window procedure: the manager watches it through a hidden child
  // window of its own, which holds the timer and goes with the frame.
  if (!CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 0, 0), pFrame, 0)) return FALSE;
  m_pAttached = pFrame;
  auto* pBar = new CWindowTabBar;
  if (!pBar->Create(pFrame, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, kTabBarId)) {
    delete pBar;
    // Destroys the hidden window already created but leaves the object alive, so the caller still
    // owns it and must delete it.
    Detach();
    return FALSE;
  }
  m_pTabBar = pBar;
  pFrame->RecalcLayout();
  return TRUE;
}

BOOL CWindowTabManager::Detach() {
  if (!m_pAttached) return FALSE;
  // The previous value is restored at the end, so a call from the destructor leaves the flag set.
  const BOOL bDetaching = m_bDetaching;
  m_bDetaching = TRUE;
  if (m_nTimer && m_hWnd) KillTimer(m_nTimer);
  m_nTimer = 0;
  if (m_pTabBar) {
    if (::IsWindow(m_pTabBar->GetSafeHwnd())) m_pTabBar->DestroyWindow();
    delete m_pTabBar;
    m_pTabBar = nullptr;
  }
  CFrameWnd* pFrame = m_pAttached;
  m_pAttached = nullptr;
  if (::IsWindow(m_hWnd)) DestroyWindow();
  m_bDetaching = bDetaching;
  // Laying out after the bar is gone gives its strip back to the frame's other content.
  if (::IsWindow(pFrame->GetSafeHwnd())) pFrame->RecalcLayout();
  return TRUE;
}

BOOL CWindowTabManager::StartTimer() {
  if (m_nTimer || !m_hWnd) return FALSE;
  m_nTimer = SetTimer(kTimerId, 1000, nullptr);
  return m_nTimer != 0;
}

LRESULT CWindowTabManager::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kTimerId) {
    OnTabTimer();
    return 0;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// Deletes the object when its window dies outside Detach, so a manager must be allocated with new
// and not be used after its frame is destroyed. Clearing the global pointer lets a later
// StopWindowTabs find nothing to delete.
void CWindowTabManager::PostNcDestroy() {
  // The frame went with its children: the bar's window is gone and the manager with it.
  if (m_bDetaching) return;
  if (m_pTabBar && ::IsWindow(m_pTabBar->GetSafeHwnd())) m_pTabBar->DestroyWindow();
  m_nTimer = 0;
  m_pAttached = nullptr;
  if (WindowTabManager() == this) WindowTabManager() = nullptr;
  delete this;
}

// Does nothing while a CWindowTabLock is held, so a tick arriving while a page opens leaves the
// selection alone.
void CWindowTabManager::OnTabTimer() {
  if (!m_pTabBar || !::IsWindow(m_pTabBar->GetSafeHwnd()) || m_nBusy > 0) return;
  CKPChildFrame* pActive = GetActiveChildFrame();
  const HWND hActive = pActive ? pActive->GetSafeHwnd() : nullptr;
  int nCurrent = -1;
  for (int i = 0; i < m_pTabBar->GetItemCount(); ++i) {
    const HWND hTab = reinterpret_cast<HWND>(m_pTabBar->GetItemData(i));
    // A tab outlives its window: only the handle is zeroed, and the tab can be bound to a new
    // window later.
    if (hTab && !::IsWindow(hTab)) m_pTabBar->SetItemData(i, 0);
    else if (hTab && hTab == hActive) nCurrent = i;
  }
  if (nCurrent < 0 && pActive) nCurrent = m_pTabBar->FindItemByText(pActive->m_PageRecord.m_strName);
  if (nCurrent >= 0 && nCurrent != m_pTabBar->GetCurSel()) {
    // A tab found by its text takes the active window only if it has none; a live handle is kept.
    if (!m_pTabBar->GetItemData(nCurrent)) m_pTabBar->SetItemData(nCurrent, DWORD_PTR(hActive));
    m_pTabBar->SetCurSel(nCurrent, TRUE);
    m_pTabBar->EnsureVisible(nCurrent);
    m_pTabBar->Invalidate();
  }
}

void CWindowTabManager::AddWindowTab(int nKey, LPCSTR pszText, DWORD_PTR dwData, int nValue) {
  if (!m_pAttached || !m_pTabBar) return;
  // The caller's duplicate check is opt-in: 1 or 3 asks for it, 0 or 2 appends regardless.
  if ((nValue & 0x1) && m_pTabBar->FindItemByText(pszText) >= 0) return;
  m_pTabBar->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, -1, pszText, nKey, dwData, nValue);
}

// A null frame resets an existing tab's handle to 0, or adds a tab without a window.
void CWindowTabManager::AddPageTab(CKPChildFrame* pFrame, LPCSTR pszName) {
  if (!m_pTabBar || !pszName || !*pszName) return;
  const DWORD_PTR dwData = DWORD_PTR(pFrame ? pFrame->GetSafeHwnd() : nullptr);
  const int nTab = m_pTabBar->FindItemByText(pszName);
  if (nTab >= 0) {
    m_pTabBar->SetItemData(nTab, dwData);
    return;
  }
  AddWindowTab(-1, pszName, dwData, 0);
}

void CWindowTabManager::LoadTabGroup(LPCSTR pszName, BOOL bOpenPages) {
  if (!m_pAttached || !m_pTabBar || !pszName || !*pszName) return;
  m_pTabBar->DeleteAllItems();
  const CString file = GetWindowTabIniPath();
  CStringArray keys;
  ReadIniSectionKeys(pszName, keys, file);
  CPageRecord first;
  BOOL bFirst = FALSE;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    if (keys[i].IsEmpty()) continue;
    CString value;
    if (!ReadIniString(pszName, keys[i], value, file)) continue;
    CPageRecord record;
    // Entries that do not load as a page get no tab, which also drops a workspace's entry for its
    // own name.
    if (!GetPageConfig()->LoadPageInfo(value, &record)) continue;
    if (bOpenPages && !bFirst) first = record, bFirst = TRUE;
    // Tabs start with no window; AddPageTab or the timer supplies the handle later.
    AddWindowTab(-1, value, 0, 0);
  }
  if (bOpenPages) {
    // Runs even when no page could be loaded, so such a workspace leaves no new page open.
    CloseOtherFrameWindows(nullptr);
    if (bFirst) {
      CWindowTabLock lock;
      if (CKPMultiDocTemplate* pTemplate = FindDocTemplate(first.m_nTemplateId)) {
        if (CKPChildFrame* pFrame = pTemplate->OpenPage(&first)) {
          pFrame->SetPageRecord(&first, TRUE);
          pFrame->RecalcLayout();
          pFrame->RefreshPageData();
          AddPageTab(pFrame, first.m_strName);
        }
      }
    }
  }
  SetCurrentTabGroup(pszName);
}

CWindowTabManager* StartWindowTabs(CFrameWnd* pFrame) {
  if (WindowTabManager()) return WindowTabManager();
  auto* pManager = new CWindowTabManager;
  if (!pManager->Attach(pFrame)) {
    delete pManager;
    return nullptr;
  }
  WindowTabManager() = pManager;
  pManager->StartTimer();
  const CString group = GetCurrentTabGroup();
  // Passing FALSE fills the strip without closing or opening page windows.
  if (!group.IsEmpty()) pManager->LoadTabGroup(group, FALSE);
  return pManager;
}

void StopWindowTabs() {
  CWindowTabManager* pManager = WindowTabManager();
  if (!pManager) return;
  WindowTabManager() = nullptr;
  delete pManager;
}

void ApplyWindowTabSetting(CFrameWnd* pFrame) {
  CPublicData* pData = GetPublicData();
  // Only bit 0 counts: 3 turns tabs on, 2 turns them off. A missing frame or missing settings also
  // means off.
  const bool bWanted = pFrame && pData && (pData->m_PageStyle.showTabs & 1);
  // Tabs already on stay as they are, with the busy mark a start-up holds on them.
  if (bWanted && WindowTabManager()) return;
  StopWindowTabs();
  if (bWanted) StartWindowTabs(pFrame);
}

CWindowTabLock::CWindowTabLock() : m_pManager(WindowTabManager()) {
  // A count rather than a flag, so locks can nest and the manager stays busy until the last one
  // ends.
  if (m_pManager) ++m_pManager->m_nBusy;
}

CWindowTabLock::~CWindowTabLock() {
  // The saved pointer is compared before it is used, because the manager may have been deleted
  // during the lock's lifetime.
  if (m_pManager && m_pManager == WindowTabManager()) --m_pManager->m_nBusy;
}
