/*
 * Lets the user edit workspaces, each stored as a section of the window-tab INI file with its
 * pages as keys. The left-hand selection drives the rest: GetSelectedSpace names the section, and
 * ShowSpacePages refills the page list from it. Additions, deletions and renames are written to
 * the file at once, so cancelling the dialog does not undo them. OK additionally loads the
 * selected workspace into the window tabs.
 */
#include "views/pagefiles/WorkMan.h"

#include "app/mainframe/MainFrame.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "tools/common/DlgPublicInput.h"
#include "views/pagefiles/PageConfig.h"
#include "views/pagefiles/PageRecord.h"
#include "views/tabs/WindowTabs.h"
#include "views/res/PageManageIds.h"

namespace {
constexpr char kListTitle[] = "\xB1\xEA\xCC\xE2\xC1\xD0\xB1\xED";  // 标题列表
constexpr int kSpaceImage = 0;
constexpr int kPageImage = 1;

int AskAboutWorkspace(CWnd* pWnd, LPCSTR pszText, UINT nType) {
  return ::MessageBox(pWnd->GetSafeHwnd(), pszText, "\xCC\xE1\xCA\xBE", nType);  // 提示
}

int SelectedItem(CListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

// A negative index is accepted and does nothing, so callers can pass on a failed search or
// insertion.
void SelectAndShow(CListCtrl& list, int nItem) {
  if (nItem < 0) return;
  list.SetItemState(nItem, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  list.EnsureVisible(nItem, FALSE);
}

// The controls must be subclassed and the image list created before this runs. The single column
// takes the client width measured here.
void PrepareList(CListCtrl& list, CImageList* pImages) {
  list.SetImageList(pImages, LVSIL_SMALL);
  list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  CRect rect;
  list.GetClientRect(&rect);
  list.InsertColumn(0, kListTitle, LVCFMT_LEFT, rect.Width());
}
}  // namespace

IMPLEMENT_DYNAMIC(CWorkMan, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CWorkMan, CQevBaseDialog)
  ON_BN_CLICKED(IDC_WORK_ADD, OnAddSpace)
  ON_BN_CLICKED(IDC_WORK_DELETE, OnDeleteSpace)
  ON_BN_CLICKED(IDC_WORK_RENAME, OnRenameSpace)
  ON_BN_CLICKED(IDC_WORK_ADD_PAGE, OnAddPage)
  ON_BN_CLICKED(IDC_WORK_DELETE_PAGE, OnDeletePage)
  ON_BN_CLICKED(IDC_WORK_RENAME_PAGE, OnRenamePage)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_WORK_SPACES, OnSpaceChanged)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_WORK_SPACES, OnSpaceLabelEnd)
  ON_NOTIFY(LVN_ENDLABELEDIT, IDC_WORK_PAGES, OnPageLabelEnd)
END_MESSAGE_MAP()

CWorkMan::CWorkMan(CWnd* pParent) : CQevBaseDialog(IDD_WORK_MAN, pParent) {}

BOOL CWorkMan::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_listSpaces.SubclassDlgItem(IDC_WORK_SPACES, this);
  m_listPages.SubclassDlgItem(IDC_WORK_PAGES, this);
  m_images.Create(IDB_WORK_IMAGES, 16, 0, RGB(0xC0, 0xC0, 0xC0));
  PrepareList(m_listSpaces, &m_images);
  PrepareList(m_listPages, &m_images);
  CStringArray names;
  ReadTabGroupNames(names);
  for (INT_PTR i = 0; i < names.GetSize(); ++i) m_listSpaces.InsertItem(int(i), names[i], kSpaceImage);
  const CString current = GetCurrentTabGroup();
  // The first workspace is the choice when the current tab group is empty or no longer listed; -1
  // means there are no workspaces.
  int nSelect = names.GetSize() > 0 ? 0 : -1;
  for (INT_PTR i = 0; !current.IsEmpty() && i < names.GetSize(); ++i)
    if (names[i].CompareNoCase(current) == 0) {
      nSelect = int(i);
      break;
    }
  SelectAndShow(m_listSpaces, nSelect);
  // Selecting a row can already have filled the page list through OnSpaceChanged. This call also
  // covers the case without a selection, and a repeat does no harm because the list is cleared
  // first.
  ShowSpacePages();
  return TRUE;
}

CString CWorkMan::GetSelectedSpace() {
  const int n = SelectedItem(m_listSpaces);
  return n >= 0 ? m_listSpaces.GetItemText(n, 0) : CString();
}

void CWorkMan::ShowSpacePages() {
  m_listPages.DeleteAllItems();
  const CString space = GetSelectedSpace();
  if (space.IsEmpty()) return;
  const CString file = GetWindowTabIniPath();
  CStringArray keys;
  ReadIniSectionKeys(space, keys, file);
  // Entries before the first page that loads are no pages (the workspace's own entry).
  int nFirst = -1;
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    CString value;
    if (!ReadIniString(space, keys[i], value, file)) continue;
    // Entries are tested until one loads as a page; later ones are shown without a test. With the
    // keys A, p1 and p2 in workspace A, the entry A fails to load and is skipped, p1 loads, and p2
    // is added unchecked.
    if (nFirst < 0) {
      CPageRecord record;
      if (!GetPageConfig()->LoadPageInfo(value, &record)) continue;
    }
    const int n = m_listPages.InsertItem(m_listPages.GetItemCount(), keys[i], kPageImage);
    if (nFirst < 0) nFirst = n;
  }
  SelectAndShow(m_listPages, nFirst);
}

void CWorkMan::OnSpaceChanged(NMHDR* pNotify, LRESULT* pResult) {
  auto* pChange = reinterpret_cast<NMLISTVIEW*>(pNotify);
  // Reacts just to a row becoming selected. Changes of focus and the loss of a selection also
  // arrive here, and would otherwise reload the pages needlessly.
  if ((pChange->uChanged & LVIF_STATE) && (pChange->uNewState & LVIS_SELECTED) && !(pChange->uOldState & LVIS_SELECTED))
    ShowSpacePages();
  *pResult = 0;
}

void CWorkMan::OnAddSpace() {
  CString name = PromptForText("\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xFB\xB3\xC6...", "\xB9\xA4\xD7\xF7\xC7\xF8\xC3\xFB\xB3\xC6\xA3\xBA", "");  // 请输入名称... 工作区名称：
  name.Trim();
  if (name.IsEmpty()) return;
  const int n = m_listSpaces.InsertItem(m_listSpaces.GetItemCount(), name, kSpaceImage);
  // The workspace gets an entry named after itself, so its section exists before it has any page.
  WriteIniString(name, name, name, GetWindowTabIniPath());
  // GetSelectedSpace takes the first selected row, so an older selection higher up would win over
  // the new workspace.
  for (int i = 0; i < m_listSpaces.GetItemCount(); ++i) m_listSpaces.SetItemState(i, 0, LVIS_SELECTED);
  SelectAndShow(m_listSpaces, n);
  ShowSpacePages();
}

void CWorkMan::OnDeleteSpace() {
  const int n = SelectedItem(m_listSpaces);
  if (n < 0) return;
  const CString space = m_listSpaces.GetItemText(n, 0);
  CString text;
  text.Format("\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xB9\xA4\xD7\xF7\xC7\xF8 [%s] \xC2\xF0\xA3\xBF", space.GetString());  // 确定删除工作区 [%s] 吗？
  if (AskAboutWorkspace(this, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  // The null key drops the whole section. The pages themselves stay in the page configuration.
  WriteIniString(space, nullptr, nullptr, GetWindowTabIniPath());
  m_listSpaces.DeleteItem(n);
  ShowSpacePages();
}

void CWorkMan::OnRenameSpace() {
  const int n = SelectedItem(m_listSpaces);
  if (n < 0) return;
  m_listSpaces.SetFocus();
  m_listSpaces.EditLabel(n);
}

void CWorkMan::OnRenamePage() {
  const int n = SelectedItem(m_listPages);
  if (n < 0) return;
  m_listPages.SetFocus();
  m_listPages.EditLabel(n);
}

BOOL CWorkMan::RenameSpace(int nItem, LPCSTR pszNewName) {
  if (nItem < 0 || !pszNewName || !*pszNewName) return FALSE;
  const CString old = m_listSpaces.GetItemText(nItem, 0);
  // A name that differs only in case counts as unchanged and is refused.
  if (old.CompareNoCase(pszNewName) == 0) return FALSE;
  const CString file = GetWindowTabIniPath();
  m_listSpaces.SetItemText(nItem, 0, pszNewName);
  CStringArray keys;
  // The keys must be read before the old section is removed, as they exist nowhere else by then.
  // Writing them back in the same order keeps the order of the pages, with each key also serving
  // as its value.
  ReadIniSectionKeys(old, keys, file);
  WriteIniString(old, nullptr, nullptr, file);
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) WriteIniString(pszNewName, keys[i], keys[i], file);
  // The current group is remembered by name and would otherwise point to the section just removed.
  if (GetCurrentTabGroup().CompareNoCase(old) == 0) SetCurrentTabGroup(pszNewName);
  return TRUE;
}

BOOL CWorkMan::RenamePage(int nItem, LPCSTR pszNewName) {
  if (nItem < 0 || !pszNewName || !*pszNewName || GetSelectedSpace().IsEmpty()) return FALSE;
  const CString old = m_listPages.GetItemText(nItem, 0);
  if (old.CompareNoCase(pszNewName) == 0) return FALSE;
  // The configuration is renamed first; if that fails, neither the list nor any workspace has
  // changed.
  if (!GetPageConfig()->RenamePage(old, pszNewName)) return FALSE;
  m_listPages.SetItemText(nItem, 0, pszNewName);
  // The page keeps its place in every workspace that lists it, not only in the one shown.
  RenamePageInTabGroups(old, pszNewName);
  return TRUE;
}

void CWorkMan::OnSpaceLabelEnd(NMHDR* pNotify, LRESULT* pResult) {
  auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNotify);
  *pResult = 0;
  // The text is null when the edit was cancelled. The zero result makes the control discard the
  // typed label, so RenameSpace sets the item text itself, and a refused name leaves the old one
  // showing.
  if (pInfo->item.pszText) RenameSpace(pInfo->item.iItem, pInfo->item.pszText);
}

void CWorkMan::OnPageLabelEnd(NMHDR* pNotify, LRESULT* pResult) {
  auto* pInfo = reinterpret_cast<NMLVDISPINFO*>(pNotify);
  *pResult = 0;
  // As with workspaces, the control drops the typed label and the new name appears only once
  // RenamePage has succeeded.
  if (pInfo->item.pszText) RenamePage(pInfo->item.iItem, pInfo->item.pszText);
}

void CWorkMan::OnAddPage() {
  const CString space = GetSelectedSpace();
  if (space.IsEmpty()) return;
  CStringArray names, pages;
  // A null section gives the section names of the page configuration, that is, the page names.
  ReadIniSectionKeys(nullptr, names, GetPageConfig()->GetPath());
  CMenu menu;
  if (!menu.CreatePopupMenu()) return;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    CPageRecord record;
    if (GetPageConfig()->LoadPageInfo(names[i], &record) != 1 || !record.m_bShowInMainMenu) continue;
    pages.Add(names[i]);
    CString text;
    text.Format("%i\xA1\xA2%s\t%s", int(pages.GetSize()), names[i].GetString(), record.m_strShortcut.GetString());  // %i、%s\t%s
    // From the 20th page of the list file on, every 20th starts a new column.
    const UINT nBreak = (i >= 19 && (i + 1) % 20 == 0) ? MF_MENUBARBREAK : 0;
    // Command ids are the 1-based positions in pages, because TrackPopupMenu returns 0 when the
    // menu is dismissed. Skipped pages take no id: if the second name is not offered, the third
    // gets id 2.
    menu.AppendMenu(MF_STRING | nBreak, UINT(pages.GetSize()), text);
  }
  if (pages.GetSize() == 0) return;
  CPoint point;
  ::GetCursorPos(&point);
  const UINT nCommand = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, point.x, point.y, this);
  if (nCommand < 1 || nCommand > UINT(pages.GetSize())) return;
  const CString page = pages[nCommand - 1];
  WriteIniString(space, page, page, GetWindowTabIniPath());
  const int n = m_listPages.InsertItem(m_listPages.GetItemCount(), page, kPageImage);
  for (int i = 0; i < m_listPages.GetItemCount(); ++i) m_listPages.SetItemState(i, 0, LVIS_SELECTED);
  SelectAndShow(m_listPages, n);
}

void CWorkMan::OnDeletePage() {
  const int n = SelectedItem(m_listPages);
  const CString space = GetSelectedSpace();
  if (n < 0 || space.IsEmpty()) return;
  const CString page = m_listPages.GetItemText(n, 0);
  CString text;
  text.Format("\xC8\xB7\xB6\xA8\xB4\xD3\xB9\xA4\xD7\xF7\xC7\xF8\xC0\xEF\xC9\xBE\xB3\xFD\xD2\xB3\xC3\xE6 [%s] \xC2\xF0\xA3\xBF", page.GetString());  // 确定从工作区里删除页面 [%s] 吗？
  if (AskAboutWorkspace(this, text, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  m_listPages.DeleteItem(n);
  // The null value removes just this key from the workspace; the page remains available to other
  // workspaces and to OnAddPage.
  WriteIniString(space, page, nullptr, GetWindowTabIniPath());
}

void CWorkMan::OnOK() {
  const CString space = GetSelectedSpace();
  // Without a tab manager or a selected workspace the dialog simply closes.
  if (CWindowTabManager* pTabs = WindowTabManager(); pTabs && !space.IsEmpty()) pTabs->LoadTabGroup(space, TRUE);
  EndDialog(IDOK);
}
