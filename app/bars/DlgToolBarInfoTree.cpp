/*
 * Runs a bar with a folder list on top and one folder window at a time below it. Creation adds a
 * category tree, filled from an ini file, and an HTML pane; a list row and the m_Folders entry of
 * the same index stand for one folder. Folder-list notices and SelectFolder lead to
 * ShowFolderWindow, which sets m_pCurrentFolder and lays the bar out. Info-tip requests from the
 * tree start a timer, and a note pops up if the cursor is still on the item when it ends.
 * Communication answers can rebuild the tree, and free functions find, make or toggle the main
 * frame's bar.
 */
#include "app/bars/DlgToolBarInfoTree.h"

#include "app/bars/DialogBarMap.h"
#include "app/mainframe/MainFrame.h"
#include "core/base/RegisteredMessages.h"
#include "views/info/DlgPrompt.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/info/InfoRightsTable.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "core/connections/QevComm.h"
#include "core/base/Folders.h"
#include "core/base/Paths.h"
#include "frames/comm/RecordReaders.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "frames/KPChildFrame.h"
#include "info/service/HtmlInfoDlg.h"
#include "info/service/InfoServicePage.h"
#include "core/connections/DataWindowRegistry.h"
#include "reports/tables/QevCoolTab.h"

namespace {

// This text is both the default group of AddUserInfoItem and RemoveUserInfoItem and the one root
// that RebuildInfoTree spares. The uses must stay the same text, or a rebuild drops the user's
// items.
#define TEXT_MY_INFO "\xCE\xD2\xB5\xC4\xD7\xCA\xD1\xB6"        // 我的资讯
#define TEXT_FORMULA_FOLDER "\xB9\xAB\xCA\xBD"                 // 公式
#define TEXT_INFO_FOLDER "\xD7\xCA\xD1\xB6"                    // 资讯
#define TEXT_PAGE_FOLDER "\xD7\xCA\xD1\xB6\xB7\xFE\xCE\xF1"      // 资讯服务
#define TEXT_MENU_SEPARATOR "\xB2\xCB\xB5\xA5\xB7\xD6\xB8\xEE\xCC\xF5"  // 菜单分割条

// Sections that carry menus or system entries rather than tree folders.
const char* const kNonFolderSections[] = {
    "\xCC\xED\xBC\xD3\xD6\xF7\xB2\xCB\xB5\xA5",                  // 添加主菜单
    "\xCC\xED\xBC\xD3\xD7\xCA\xC1\xCF\xD7\xD3\xB2\xCB\xB5\xA5",  // 添加资料子菜单
    "_\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2_",                        // _系统信息_
    "$$$$$$",
};

// Each index is passed as both the normal and the selected image, so an icon does not change when
// its item is selected.
enum { kFolderImage = 9, kItemImage = 2 };

// The listed texts are matched as prefixes, so a section that merely starts with one of them is
// refused too; an empty name is no folder either.
bool IsFolderSection(const CString& strSection) {
  if (strSection.IsEmpty()) return false;
  for (const char* pszPrefix : kNonFolderSections)
    if (strSection.Find(pszPrefix) == 0) return false;
  return true;
}

// A root item with everything under it, its data freed first.
void DeleteTreeBranch(CNewsTreeCtrl* pTree, HTREEITEM hItem) {
  // The data has to go while the handles are still valid, since DeleteItem ends them. The item's
  // data is set to zero in between, so nothing that looks at the item during its deletion meets a
  // freed pointer.
  if (HTREEITEM hChild = pTree->GetChildItem(hItem)) pTree->FreeItemData(hChild);
  if (pTree->m_bOwnsItemData) delete pTree->GetInfoItem(hItem);
  pTree->SetItemData(hItem, 0);
  pTree->DeleteItem(hItem);
}

// Searches one level only and returns the first exact match. A null parent means the root level,
// so a caller that failed to find its parent must stop before calling this.
HTREEITEM FindChildByText(CTreeCtrl* pTree, HTREEITEM hParent, const CString& strText) {
  HTREEITEM h = hParent ? pTree->GetChildItem(hParent) : pTree->GetRootItem();
  for (; h; h = pTree->GetNextSiblingItem(h))
    if (pTree->GetItemText(h) == strText) return h;
  return nullptr;
}

// The folder of a section path, its missing levels made.
HTREEITEM MakeFolderPath(CTreeCtrl* pTree, const CString& strSection) {
  // "A-B" gives folder B under root A, and a later "A-C" finds the same A and adds only C. Empty
  // levels are skipped; a path with no other levels returns null, and the caller passes over the
  // section.
  CStringArray levels;
  SplitString(strSection, "-", levels);
  HTREEITEM hParent = nullptr;
  for (INT_PTR i = 0; i < levels.GetSize(); ++i) {
    if (levels[i].IsEmpty()) continue;
    HTREEITEM hFound = FindChildByText(pTree, hParent, levels[i]);
    if (!hFound) hFound = pTree->InsertItem(levels[i], kFolderImage, kFolderImage, hParent ? hParent : TVI_ROOT, TVI_LAST);
    if (!hFound) return nullptr;
    hParent = hFound;
  }
  return hParent;
}

}  // namespace

void RebuildInfoTree(CNewsTreeCtrl* pTree, LPCSTR pszFile, HTREEITEM* pLast) {
  if (!pTree || !::IsWindow(pTree->GetSafeHwnd()) || !pszFile) return;
  const CString strPath = GetPathOfType(PATH_SETTING) + pszFile;
  // The kind given to items whose type is neither empty nor "url"; it depends only on which
  // settings file is read.
  const BYTE cOtherKind = CString(pszFile).CompareNoCase("SelectStockTree.ini") == 0 ? 7 : 4;
  // Set before the old branches go, because DeleteTreeBranch deletes a root's data only under this
  // flag.
  pTree->m_bOwnsItemData = TRUE;
  // The user's own group survives every rebuild.
  for (HTREEITEM h = pTree->GetRootItem(); h;) {
    // The sibling is fetched first, as the handle h can no longer be asked for it once its branch
    // is deleted.
    HTREEITEM hNext = pTree->GetNextSiblingItem(h);
    if (pTree->GetItemText(h).CompareNoCase(TEXT_MY_INFO) != 0) DeleteTreeBranch(pTree, h);
    h = hNext;
  }
  CInfoRightsTable& rights = GetInfoRightsTable();
  HTREEITEM hLast = nullptr;
  CStringArray sections;
  // With a null section the call fills the list with the section names instead of the keys of one
  // section.
  ReadIniSectionKeys(nullptr, sections, strPath);
  for (INT_PTR i = 0; i < sections.GetSize(); ++i) {
    // The trimmed name serves the rights checks and the folder path, while the reads below keep
    // the name as it was listed, so they ask for the section under its listed spelling.
    CString strSection = sections[i];
    strSection.Trim();
    if (!IsFolderSection(strSection) || !rights.IsGroupAllowed(strSection)) continue;
    HTREEITEM hFolder = MakeFolderPath(pTree, strSection);
    if (!hFolder) continue;
    CStringArray keys;
    ReadIniSectionKeys(sections[i], keys, strPath);
    for (INT_PTR k = 0; k < keys.GetSize(); ++k) {
      if (keys[k].Find(TEXT_MENU_SEPARATOR) == 0) continue;
      const CString strValue = GetIniString(sections[i], keys[k], "", strPath);
      // A value "page.htm;url;x" splits into the payload "page.htm" and the type "url"; whatever
      // follows a second semicolon is ignored. A value without a semicolon makes no item.
      const int nSemicolon = strValue.Find(';');
      if (nSemicolon < 0 || !rights.IsItemAllowed(strSection, keys[k])) continue;
      CString strType = strValue.Mid(nSemicolon + 1);
      const int nNext = strType.Find(';');
      if (nNext >= 0) strType = strType.Left(nNext);
      HTREEITEM hItem = pTree->InsertItem(keys[k], kItemImage, kItemImage, hFolder, TVI_LAST);
      if (!hItem) continue;
      auto* pData = new InfoTreeItem;
      // "url" in any case gives 6, an empty type as in "page.htm;" gives 0xFF, and any other type
      // gives the kind chosen from the file name.
      pData->kind = strType.CompareNoCase("url") == 0 ? 6 : strType.IsEmpty() ? 0xFF : cOtherKind;
      pData->value = strValue.Left(nSemicolon);
      // Despite its name, file takes the section path here; with the key in extra, the item keeps
      // where in the settings it came from.
      pData->file = strSection;
      pData->extra = keys[k];
      // From here the tree item holds the only pointer to the data, which DeleteTreeBranch
      // releases on the next rebuild.
      pTree->SetItemData(hItem, reinterpret_cast<DWORD_PTR>(pData));
      hLast = hItem;
      // Written only when an item is inserted, so a file that yields no items leaves the caller's
      // variable as it was and the caller should set it beforehand.
      if (pLast) *pLast = hItem;
    }
  }
  // The selection goes to the first leaf, reached by following first children down from the first
  // root. That can be an item of the user's own group when this group stands first.
  HTREEITEM hSelect = pTree->GetRootItem();
  if (!hSelect) {
    hSelect = hLast;
  } else {
    while (HTREEITEM hChild = pTree->GetChildItem(hSelect)) hSelect = hChild;
  }
  if (hSelect) pTree->SelectItem(hSelect);
}

// ---- CDlgToolBarInfoTree ----

BEGIN_MESSAGE_MAP(CDlgToolBarInfoTree, CTkControlBarQev)
  ON_WM_CREATE()
  ON_WM_ERASEBKGND()
  ON_WM_TIMER()
  ON_NOTIFY(TVN_GETINFOTIP, kInfoTreeControlId, OnGetInfoTip)
  ON_REGISTERED_MESSAGE(g_nMsgCommData, OnCommData)
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTabChange)
  ON_REGISTERED_MESSAGE(g_nMsgTabRButtonUp, OnTabRButtonUp)
END_MESSAGE_MAP()

CDlgToolBarInfoTree::CDlgToolBarInfoTree() = default;

// Child windows that were given the address of a member are destroyed while the members still
// exist. The side pane is not deleted here, because it frees itself when its window goes; the tree
// and the folder list are owned and deleted last.
CDlgToolBarInfoTree::~CDlgToolBarInfoTree() {
  UnregisterDataWindow(this);
  if (m_pNotePopup && ::IsWindow(m_pNotePopup->GetSafeHwnd())) m_pNotePopup->DestroyWindow();
  m_pNotePopup = nullptr;
  // The pane clears this member as it goes: it must go before the bar does.
  if (m_pSidePage && ::IsWindow(m_pSidePage->GetSafeHwnd())) m_pSidePage->DestroyWindow();
  if (m_nHoverTimer != UINT_PTR(-1) && GetSafeHwnd()) KillTimer(m_nHoverTimer);
  // The array only borrows its window pointers, so emptying it destroys nothing.
  m_Folders.RemoveAll();
  delete m_pInfoTree;
  delete m_pFolderList;
}

// Returns a reference, so callers read and change the switch through the same call.
BOOL& CDlgToolBarInfoTree::NotesEnabled() {
  static BOOL bEnabled = TRUE;
  return bEnabled;
}

// Only a failure of the base class stops the creation. A folder list, tree or pane that cannot be
// made is left out and the bar works with the rest, which is why the other methods test these
// pointers and their windows.
int CDlgToolBarInfoTree::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTkControlBarQev::OnCreate(lpCreateStruct) == -1) return -1;
  m_pFolderList = new CQevCoolTab(COOLTAB_LISTBOX);
  // The null pointer left after a failure is what AddFolder, SelectFolder and LayoutChildren test
  // for.
  if (!m_pFolderList->Create(this, WS_CHILD | WS_VISIBLE, UINT(-1))) {
    delete m_pFolderList;
    m_pFolderList = nullptr;
  }
  // The formula tree belongs to the formula component, which this installation may lack;
  // without it there is no formula folder.
  m_pInfoTree = new CNewsTreeCtrl;
  m_pInfoTree->m_bOwnsItemData = TRUE;
  // The bar's tree is the one whose clicks open what its items stand for.
  m_pInfoTree->m_nTreeKind = NEWSTREE_INFO_BAR;
  const DWORD dwTreeStyle = WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_INFOTIP |
                            TVS_SHOWSELALWAYS;
  // If this fails the object stays without a window and without a folder, so a test of m_pInfoTree
  // alone is not enough elsewhere. The empty rectangle does no harm, since LayoutChildren sets the
  // size when the folder is shown.
  if (m_pInfoTree->Create(dwTreeStyle, CRect(0, 0, 0, 0), this, kInfoTreeControlId)) {
    AddFolder(TEXT_INFO_FOLDER, m_pInfoTree, INFO_FOLDER_INFO);
    ApplyDisplaySettings();
    RebuildInfoTree(m_pInfoTree, "InfoTree.ini", nullptr);
  }
  // The left info page, in a pane of its own; it frees itself and clears the member.
  const CString strPage = GetLeftInfoPagePath();
  // The pane starts with an empty address when the page file does not exist yet; RefreshSidePage
  // can load it later.
  auto* pPane = new CHtmlInfoDlg(this, &m_pSidePage, PathExists(strPage) ? LPCSTR(strPage) : "");
  // The window decides who frees the pane: with one, the pane frees itself as the window goes;
  // without one that never happens, so it is deleted here.
  if (pPane->GetSafeHwnd()) {
    m_pSidePage = pPane;
    AddFolder(TEXT_PAGE_FOLDER, pPane, INFO_FOLDER_PAGE);
  } else {
    delete pPane;
  }
  // Index 0 is the info tree, or the HTML pane when the tree could not be created; with neither,
  // the call does nothing.
  ShowFolderOfIndex(0);
  RegisterDataWindow(this);
  return 0;
}

// Array and list must grow together, because ShowFolderOfIndex uses one index for both. The id is
// stored as the row's data, by which FindItemByData finds the row again.
void CDlgToolBarInfoTree::AddFolder(LPCSTR pszText, CWnd* pWindow, DWORD dwFolderId) {
  m_Folders.Add(pWindow);
  if (m_pFolderList) m_pFolderList->InsertItem(COOLTAB_TEXT | COOLTAB_PARAM, m_pFolderList->GetItemCount(), pszText, -1, dwFolderId, 0);
}

void CDlgToolBarInfoTree::ShowFolderOfIndex(int nIndex) {
  // Callers rely on this check: a failed FindItemByData and a menu left without a choice both
  // arrive as a negative index and leave the current folder in place.
  if (nIndex < 0 || nIndex >= m_Folders.GetSize()) return;
  if (m_pFolderList) m_pFolderList->SetCurSel(nIndex, TRUE);
  ShowFolderWindow(static_cast<CWnd*>(m_Folders[nIndex]), TRUE);
}

void CDlgToolBarInfoTree::SelectFolder(DWORD dwFolderId) {
  if (!m_pFolderList) return;
  const int nIndex = m_pFolderList->FindItemByData(dwFolderId);
  if (nIndex < 0) return;
  ShowFolderOfIndex(nIndex);
  // Only the first root is opened, and only by one level. The cast gives null when there is no
  // formula window or it is not a tree, and then nothing is expanded.
  if (dwFolderId == INFO_FOLDER_FORMULA)
    if (auto* pTree = dynamic_cast<CTreeCtrl*>(m_pFormulaWindow))
      if (HTREEITEM hRoot = pTree->GetRootItem()) pTree->Expand(hRoot, TVE_EXPAND);
}

// Enables the given folder and disables the others. With bShow FALSE the visibility of the windows
// stays as it was, but the given window still becomes the current one and is laid out.
void CDlgToolBarInfoTree::ShowFolderWindow(CWnd* pWindow, BOOL bShow) {
  for (INT_PTR i = 0; i < m_Folders.GetSize(); ++i) {
    auto* pFolder = static_cast<CWnd*>(m_Folders[i]);
    if (!pFolder || !::IsWindow(pFolder->GetSafeHwnd())) continue;
    const BOOL bCurrent = pFolder == pWindow;
    pFolder->EnableWindow(bCurrent);
    if (bShow) pFolder->ShowWindow(bCurrent ? SW_SHOW : SW_HIDE);
  }
  m_pCurrentFolder = pWindow;
  LayoutChildren();
}

void CDlgToolBarInfoTree::LayoutChildren() {
  if (!GetSafeHwnd()) return;
  CRect rc;
  GetClientRect(&rc);
  int nTop = 0;
  if (m_pFolderList && ::IsWindow(m_pFolderList->GetSafeHwnd())) {
    // The list shows every folder, one line each, above the scroll bar it keeps.
    CListBox* pList = m_pFolderList->GetListBox();
    // The 16 pixel minimum also covers GetItemHeight returning its negative error value; 20 is
    // used when there is no list box to ask.
    const int nLine = pList && ::IsWindow(pList->GetSafeHwnd()) ? std::max(pList->GetItemHeight(0), 16) : 20;
    const int nRows = std::max<int>(1, int(m_Folders.GetSize()));
    // Two folders at 16 pixels with a 17 pixel scroll bar give 16 * 2 + 17 + 4 = 53. In a client
    // area 300 high the current folder then starts at 53 and gets 247. In a bar lower than 53 the
    // list takes the whole height and the folder gets 0.
    const int nHeight = std::min<int>(rc.Height(), nLine * nRows + ::GetSystemMetrics(SM_CYHSCROLL) + 4);
    m_pFolderList->MoveWindow(0, 0, rc.Width(), nHeight);
    nTop = nHeight;
  }
  // Only the current folder is sized. Hidden ones keep an old size until ShowFolderWindow makes
  // them current and calls this again.
  if (m_pCurrentFolder && ::IsWindow(m_pCurrentFolder->GetSafeHwnd()))
    m_pCurrentFolder->MoveWindow(0, nTop, rc.Width(), std::max(0, int(rc.Height()) - nTop));
}

// Sets colours on the info tree only and does nothing before that tree has a window, so OnCreate
// calls it after creating the tree.
void CDlgToolBarInfoTree::ApplyDisplaySettings() {
  CPublicData* pData = GetPublicData();
  if (!pData || !m_pInfoTree || !::IsWindow(m_pInfoTree->GetSafeHwnd())) return;
  m_pInfoTree->SetBkColor(pData->GetColorOf(0, 0));
  m_pInfoTree->SetTextColor(pData->GetColorOf(1, RGB(192, 192, 192)));
  m_pInfoTree->Invalidate();
}

BOOL CDlgToolBarInfoTree::OnEraseBkgnd(CDC* pDC) { return FillPublicBackground(pDC); }

// A null or empty group means the user's own group. Another group name also gets a root folder,
// but RebuildInfoTree removes it with its items, since it spares only the user's own group.
HTREEITEM CDlgToolBarInfoTree::AddUserInfoItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile) {
  if (!m_pInfoTree || !::IsWindow(m_pInfoTree->GetSafeHwnd())) return nullptr;
  const CString strGroup = pszGroup && *pszGroup ? pszGroup : TEXT_MY_INFO;
  // The user's group is made on its first item, first of the tree.
  if (!FindChildByText(m_pInfoTree, nullptr, strGroup)) m_pInfoTree->InsertItem(strGroup, kFolderImage, kFolderImage, TVI_ROOT, TVI_FIRST);
  return m_pInfoTree->AddUserItem(strGroup, pszName, nKind, pszFile, TRUE);
}

void CDlgToolBarInfoTree::RemoveUserInfoItem(LPCSTR pszGroup, LPCSTR pszName) {
  if (!m_pInfoTree || !::IsWindow(m_pInfoTree->GetSafeHwnd()) || !pszName) return;
  const CString strGroup = pszGroup && *pszGroup ? pszGroup : TEXT_MY_INFO;
  HTREEITEM hGroup = nullptr;
  for (HTREEITEM h = m_pInfoTree->GetRootItem(); h && !hGroup; h = m_pInfoTree->GetNextSiblingItem(h))
    if (m_pInfoTree->GetItemText(h) == strGroup) hGroup = h;
  // This stop is essential: FindChildByText takes a null parent as the root level, so going on
  // could delete a whole root folder that bears the item's name.
  if (!hGroup) return;
  HTREEITEM hItem = FindChildByText(m_pInfoTree, hGroup, pszName);
  if (!hItem) return;
  if (HTREEITEM hChild = m_pInfoTree->GetChildItem(hItem)) m_pInfoTree->FreeItemData(hChild);
  // Ownership is not tested as in DeleteTreeBranch, because OnCreate and RebuildInfoTree both set
  // m_bOwnsItemData for this tree. Only the first item of that name goes, and a group left empty
  // stays.
  delete m_pInfoTree->GetInfoItem(hItem);
  m_pInfoTree->SetItemData(hItem, 0);
  m_pInfoTree->DeleteItem(hItem);
}

void CDlgToolBarInfoTree::RebuildTree() { RebuildInfoTree(m_pInfoTree, "InfoTree.ini", nullptr); }

void CDlgToolBarInfoTree::RefreshSidePage() {
  const CString strPage = GetLeftInfoPagePath();
  if (m_pSidePage && ::IsWindow(m_pSidePage->GetSafeHwnd()) && PathExists(strPage)) m_pSidePage->SetAddress(strPage);
}

// ---- Hover notes ----

void CDlgToolBarInfoTree::OnGetInfoTip(NMHDR* pNotify, LRESULT* pResult) {
  *pResult = 0;
  auto* pTip = reinterpret_cast<NMTVGETINFOTIP*>(pNotify);
  // The tree never shows a tip of its own: the note pops up after the wait.
  if (pTip && pTip->pszText && pTip->cchTextMax > 0) pTip->pszText[0] = 0;
  if (pTip && NotesEnabled()) OnItemHover(pTip->hItem);
}

void CDlgToolBarInfoTree::OnItemHover(HTREEITEM hItem) {
  if (!m_pInfoTree || !hItem) return;
  // Repeated tip requests for the waiting item do not restart its wait.
  if (hItem == m_hHoverItem) return;
  const CString strText = m_pInfoTree->GetItemText(hItem);
  // A wait for another item is dropped and begins anew for this one. With no wait running, the
  // text decides: after A has had its turn, A again does nothing, but B and then A starts a wait
  // each time. Items that share a text count as the same here.
  if (m_hHoverItem && m_nHoverTimer != UINT_PTR(-1)) {
    KillTimer(m_nHoverTimer);
    m_nHoverTimer = UINT_PTR(-1);
  } else if (strText == m_strHoverText) {
    // The note of this item was shown last: it waits for another item first.
    return;
  }
  m_hHoverItem = hItem;
  m_strHoverText = strText;
  m_strNoteText = strText;
  m_nHoverTimer = SetTimer(kInfoHoverTimer, kInfoHoverDelay, nullptr);
}

// The whole row counts, not just its text. GetItemRect fails for an item that is not visible, for
// example under a collapsed folder, and the answer is then FALSE. The caller must have checked
// that the tree has a window.
BOOL CDlgToolBarInfoTree::IsCursorOverItem(HTREEITEM hItem) {
  CRect rc;
  if (!m_pInfoTree->GetItemRect(hItem, &rc, FALSE)) return FALSE;
  CPoint point;
  ::GetCursorPos(&point);
  m_pInfoTree->ScreenToClient(&point);
  return rc.PtInRect(point);
}

// Works as a one-shot: the timer is killed whether or not a note was shown. A note still open from
// before is destroyed first, so one at most is up.
void CDlgToolBarInfoTree::OnHoverTimer() {
  if (m_pInfoTree && ::IsWindow(m_pInfoTree->GetSafeHwnd()) && m_hHoverItem && !m_strNoteText.IsEmpty() &&
      !m_strHoverText.IsEmpty() && IsCursorOverItem(m_hHoverItem)) {
    if (m_pNotePopup && ::IsWindow(m_pNotePopup->GetSafeHwnd())) m_pNotePopup->DestroyWindow();
    m_pNotePopup = nullptr;
    auto* pPopup = new CDlgPrompt(this, m_strNoteText, &m_pNotePopup);
    m_pNotePopup = pPopup;
    if (pPopup->Create()) pPopup->ShowWindow(SW_SHOW);
  }
  // m_strHoverText is kept on purpose: OnItemHover compares it to avoid starting again for the
  // item that has just had its wait. The value -1 in m_nHoverTimer means that no timer runs.
  m_hHoverItem = nullptr;
  m_strNoteText.Empty();
  if (m_nHoverTimer != UINT_PTR(-1)) KillTimer(m_nHoverTimer);
  m_nHoverTimer = UINT_PTR(-1);
}

void CDlgToolBarInfoTree::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kInfoHoverTimer) {
    OnHoverTimer();
    return;
  }
  CTkControlBarQev::OnTimer(nIDEvent);
}

// ---- Answers and folder-list events ----

LRESULT CDlgToolBarInfoTree::OnCommData(WPARAM wParam, LPARAM lParam) {
  // The message's own number in wParam marks a request to refresh, such as the one
  // ToggleMainInfoTreeBar posts. It carries no answer in lParam, so it is handled before lParam is
  // read as a CommNotify, and it goes to the current folder only.
  if (wParam == g_nMsgCommData) {
    if (m_pCurrentFolder && ::IsWindow(m_pCurrentFolder->GetSafeHwnd()))
      m_pCurrentFolder->SendMessage(g_nMsgCommData, g_nMsgCommData, 0);
    return 0;
  }
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // Reading the leading word below takes two bytes, so shorter answers are dropped along with
  // unfinished ones.
  if (!pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data || pNotify->done < 2) return 0;
  // A transferred InfoTree.ini rebuilds the tree; the list answers are the info page's.
  if (ReadRecordWord(pNotify->data, 0) == 0x0505) RebuildTree();
  return 0;
}

LRESULT CDlgToolBarInfoTree::OnTabChange(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  if (!pNotice || pNotice->code == COOLTAB_HOVER) return 0;
  // The code must be looked at before wParam is used: for these two codes wParam is a pointer to a
  // record, for the remaining ones it is a folder index.
  if (pNotice->code == COOLTAB_FIXED_CLICK || pNotice->code == COOLTAB_FIXED_RCLICK) {
    const auto* pRecord = reinterpret_cast<const CoolTabRecord*>(wParam);
    if (!pRecord || pRecord->data == 0x2000) return 0;
    if (pRecord->data == 0x1000) {
      // The list's menu of every folder; the chosen one shows.
      if (m_pFolderList) ShowFolderOfIndex(m_pFolderList->TrackTabMenu(0, m_pFolderList->GetItemCount()) - 1);
      return 0;
    }
    if (m_pFolderList) ShowFolderOfIndex(m_pFolderList->FindItemByData(pRecord->data));
    return 0;
  }
  ShowFolderOfIndex(int(wParam));
  return 0;
}

LRESULT CDlgToolBarInfoTree::OnTabRButtonUp(WPARAM wParam, LPARAM lParam) {
  const auto* pNotice = reinterpret_cast<const CoolTabNotice*>(lParam);
  const int nCode = pNotice ? pNotice->code : 0;
  if (int(wParam) == -7 && nCode == -7) return 1;
  // A wParam that differs from the code is handled like an ordinary folder-list notice, so a right
  // click can show a folder too. A null notice gets no further than the first check in
  // OnTabChange.
  if (int(wParam) != nCode) OnTabChange(wParam, lParam);
  return 0;
}

// ---- The main frame's bar ----

CDlgToolBarInfoTree* GetMainInfoTreeBar(BOOL bCreate) {
  CMainFrame* pMain = GetMainFrame();
  if (!pMain) return nullptr;
  CWnd* pBar = bCreate ? GetOrCreateDialogBar(&pMain->m_DialogBars, pMain, nullptr, BAR_INFO_TREE)
                       : LookupPtrMap(&pMain->m_DialogBars, BAR_INFO_TREE);
  auto* pTree = dynamic_cast<CDlgToolBarInfoTree*>(pBar);
  // A bar object whose window is gone counts as missing, so callers get either null or a bar with
  // a live window.
  return pTree && ::IsWindow(pTree->GetSafeHwnd()) ? pTree : nullptr;
}

void ToggleMainInfoTreeBar() {
  CMainFrame* pMain = GetMainFrame();
  // Has to be asked before the next line, which makes the bar if it is missing. A bar made just
  // now is then shown even if it already reports itself visible, instead of being hidden at once.
  const bool bExisted = GetMainInfoTreeBar(FALSE) != nullptr;
  CDlgToolBarInfoTree* pBar = GetMainInfoTreeBar(TRUE);
  if (!pMain || !pBar) return;
  const BOOL bShow = !bExisted || !pBar->IsWindowVisible();
  pMain->ShowControlBar(pBar, bShow, FALSE);
  // Posted rather than sent, so the bar handles it from the message queue after this call to show
  // it has returned.
  if (bShow) pBar->PostMessage(g_nMsgCommData, g_nMsgCommData, 0);
}
