/*
 * Fills a tree control either with folders and shortcut files from the disk or with the browser's
 * history. Populate starts a folder tree and FillFolder reads one level of it; a folder with
 * contents gets an empty child so that it shows an expand button, and OnItemExpanded replaces that
 * child with the real level. History items instead carry pointers to entries that m_History owns.
 * GetFullPath rebuilds a path from m_strRoot and the item texts, so both must stay as they were
 * when the tree was filled.
 */
#include "views/info/KPDirTreeCtrl.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/SysTime.h"
#include "platform/sys/shell/ShellInfo.h"
#include "platform/sys/shell/UrlHistory.h"

namespace {

// Repeated passes over adjacent pairs until one swaps nothing: the order the user knows from
// the folder windows, stable for equal names.
void SortPaths(std::vector<CString>& paths) {
  std::stable_sort(paths.begin(), paths.end(), [](const CString& a, const CString& b) { return a.CompareNoCase(b) < 0; });
}

CString WithBackslash(CString strPath) {
  // An empty path becomes a lone backslash, so callers can cut the last character off without a
  // check.
  if (strPath.IsEmpty() || strPath.Right(1) != "\\") strPath += "\\";
  return strPath;
}

}  // namespace

double HistoryTimeNumber(const FILETIME& time) {
  FILETIME local;
  SYSTEMTIME st;
  if (QFileTimeToUInt64(time) == 0 || !FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &st))
    return 0;
  char text[32];
  // Packs local time into one decimal number from year down to second, so that comparing numbers
  // compares times; 14:07:09 makes the last six digits 140709. Fourteen digits fit exactly into a
  // double. A zero or unconvertible time gives 0 and so sorts as the oldest.
  std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                st.wSecond);
  return std::atof(text);
}

// The newest first; entries of one time keep their order.
void SortHistoryEntries(std::vector<HistoryEntry*>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const HistoryEntry* a, const HistoryEntry* b) { return a->dLastUpdated > b->dLastUpdated; });
}

IMPLEMENT_DYNAMIC(CKPDirTreeCtrl, CTreeCtrl)

BEGIN_MESSAGE_MAP(CKPDirTreeCtrl, CTreeCtrl)
  ON_NOTIFY_REFLECT(TVN_ITEMEXPANDED, OnItemExpanded)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CKPDirTreeCtrl::~CKPDirTreeCtrl() {
  FreeHistory();
  // The image list belongs to the shell. Without Detach the CImageList destructor would destroy
  // the system's own list.
  m_SystemImages.Detach();
}

// History items in the tree hold these pointers as their data, which is why ShowHistory clears the
// tree before it calls this.
void CKPDirTreeCtrl::FreeHistory() {
  for (HistoryEntry* p : m_History) delete p;
  m_History.clear();
}

void CKPDirTreeCtrl::OnDestroy() {
  // The object can outlive its window and be attached to a new one, so history and image list are
  // released here as well as in the destructor, which then finds nothing left to do.
  FreeHistory();
  m_SystemImages.Detach();
  CTreeCtrl::OnDestroy();
}

BOOL CKPDirTreeCtrl::AttachSystemImageList() {
  // Attach expects an object without a handle, and the tree may be filled many times.
  if (m_SystemImages.GetSafeHandle()) m_SystemImages.Detach();
  SHFILEINFO info{};
  const auto hList = reinterpret_cast<HIMAGELIST>(
      SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
  if (!hList) {
    m_strError = "Cannot retrieve the Handle of SystemImageList!";
    return FALSE;
  }
  if (!m_SystemImages.Attach(hList)) {
    m_strError = "Cannot Attach SystemImageList-Handle";
    return FALSE;
  }
  SetImageList(&m_SystemImages, TVSIL_NORMAL);
  return TRUE;
}

// Returns FALSE only when the system image list cannot be set. A failed drive query still returns
// TRUE and leaves its reason in m_strError.
BOOL CKPDirTreeCtrl::Populate(LPCSTR pszRoot, BOOL bShowShortcuts) {
  // Paths are rebuilt from the labels, so a label edited by the user would no longer match the
  // disk.
  ModifyStyle(TVS_EDITLABELS, 0);
  DeleteAllItems();
  if (!AttachSystemImageList()) return FALSE;
  m_bShowShortcuts = bShowShortcuts;
  const CString strRoot = pszRoot ? pszRoot : "";
  if (strRoot.IsEmpty()) {
    m_strRoot.Empty();
    DeleteAllItems();
    char drives[128] = {};
    const DWORD n = GetLogicalDriveStrings(sizeof drives, drives);
    // A result larger than the buffer is the size that would be needed, not a list of drives.
    if (n == 0 || n > sizeof drives) {
      m_strError = "Error Getting Logical DriveStrings!";
      return TRUE;
    }
    // The buffer holds strings such as "C:\" one after another, each with its own zero, and an
    // empty string ends the list.
    for (const char* p = drives; *p; p += strlen(p) + 1) {
      HTREEITEM hItem = AddPathItem(TVI_ROOT, p, TRUE);
      if (hItem && HasSubItems(p)) InsertItem("", hItem);
    }
    return TRUE;
  }
  m_strRoot = WithBackslash(strRoot);
  FillFolder(TVI_ROOT, m_strRoot);
  return TRUE;
}

void CKPDirTreeCtrl::FillFolder(HTREEITEM hParent, LPCSTR pszFolder) {
  CString strPattern = pszFolder ? pszFolder : "";
  strPattern = WithBackslash(strPattern) + "*.*";
  std::vector<CString> folders, shortcuts;
  CFileFind finder;
  for (BOOL bMore = finder.FindFile(strPattern); bMore;) {
    // FindNextFile must run before the entry can be read. It returns zero on the last entry, which
    // is still valid, so the entry is handled first and the loop ends afterwards.
    bMore = finder.FindNextFile();
    if (finder.IsDirectory()) {
      if (!finder.IsDots()) folders.push_back(finder.GetFilePath());
    } else if (m_bShowShortcuts && finder.GetFileName().Right(4).CompareNoCase(".URL") == 0) {
      shortcuts.push_back(finder.GetFilePath());
    }
  }
  finder.Close();
  SortPaths(folders);
  SetRedraw(FALSE);
  CWaitCursor wait;
  for (const CString& strPath : folders) {
    HTREEITEM hItem = AddPathItem(hParent, strPath, TRUE);
    // The empty child makes the expand button appear without reading the level below;
    // OnItemExpanded removes it.
    if (hItem && HasSubItems(strPath)) InsertItem("", hItem);
  }
  if (m_bShowShortcuts) {
    SortPaths(shortcuts);
    for (const CString& strPath : shortcuts) AddPathItem(hParent, strPath, FALSE);
  }
  SetRedraw(TRUE);
}

BOOL CKPDirTreeCtrl::HasSubItems(LPCSTR pszFolder) const {
  const CString strFolder = pszFolder ? pszFolder : "";
  // A drive root already ends in a backslash: "C:\" becomes "C:\*.*", while "C:\Docs" becomes
  // "C:\Docs\*.*".
  const BOOL bDriveRoot = strFolder.GetLength() == 3 && strFolder[1] == ':' && strFolder[2] == '\\';
  const CString strPattern = strFolder + (bDriveRoot ? "*.*" : "\\*.*");
  CFileFind finder;
  for (BOOL bMore = finder.FindFile(strPattern); bMore;) {
    bMore = finder.FindNextFile();
    if (finder.IsDirectory() ? !finder.IsDots() : (m_bShowShortcuts && !finder.IsHidden())) return TRUE;
  }
  return FALSE;
}

// Adds one item and returns null, with no item added, if the shell gives no icon. For the shortcut
// "C:\Fav\News.url" the label is "News": the part after the last backslash without its
// four-character extension.
HTREEITEM CKPDirTreeCtrl::AddPathItem(HTREEITEM hParent, LPCSTR pszPath, BOOL bFolder) {
  CString strPath = WithBackslash(pszPath ? pszPath : "");
  // A shortcut's icon is that of the file itself, not of a folder of its name.
  const CString strInfoPath = bFolder ? strPath : strPath.Left(strPath.GetLength() - 1);
  SHFILEINFO closed{}, open{};
  if (!SHGetFileInfo(strInfoPath, 0, &closed, sizeof closed, SHGFI_SYSICONINDEX | SHGFI_SMALLICON) ||
      !SHGetFileInfo(strInfoPath, 0, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON)) {
    m_strError = "Error Gettting SystemFileInfo!";
    return nullptr;
  }
  strPath = strPath.Left(strPath.GetLength() - 1);
  const int nSlash = strPath.ReverseFind('\\');
  CString strName = nSlash >= 0 ? strPath.Mid(nSlash + 1) : strPath;
  if (!bFolder) strName = strName.Left(std::max(0, strName.GetLength() - 4));
  HTREEITEM hItem = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, strName, closed.iIcon, open.iIcon, 0, 0, 0,
                               hParent, TVI_LAST);
  // GetFullPath relies on this mark to know when to put the extension back.
  if (hItem) SetItemData(hItem, bFolder ? 1 : 0);
  return hItem;
}

CString CKPDirTreeCtrl::GetFullPath(HTREEITEM hItem) const {
  CString strPath;
  // Walks from the item up to the top and puts each text in front. With root "C:\Fav\", folder
  // News and shortcut Today this gives "C:\Fav\News\Today\"; the last backslash is then cut and
  // ".url" added.
  for (HTREEITEM h = hItem; h; h = GetParentItem(h)) strPath = GetItemText(h) + "\\" + strPath;
  strPath = m_strRoot + strPath;
  if (!strPath.IsEmpty()) strPath = strPath.Left(strPath.GetLength() - 1);
  if (hItem && GetItemData(hItem) == 0) strPath += ".url";
  return strPath;
}

void CKPDirTreeCtrl::OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult) {
  const auto* pView = reinterpret_cast<const NMTREEVIEW*>(pNMHDR);
  *pResult = 0;
  // The notification also comes when an item collapses, and then the children stay.
  if (!(pView->itemNew.state & TVIS_EXPANDED)) return;
  HTREEITEM hItem = pView->itemNew.hItem;
  // A folder is read afresh each time it opens: the disk may have changed.
  for (HTREEITEM hChild = GetChildItem(hItem); hChild;) {
    // The next sibling is fetched before the deletion, because a deleted item's handle can no
    // longer be asked.
    HTREEITEM hNext = GetNextSiblingItem(hChild);
    DeleteItem(hChild);
    hChild = hNext;
  }
  FillFolder(hItem, GetFullPath(hItem));
}

// A null parent means the top level. Upper and lower case count as equal.
HTREEITEM CKPDirTreeCtrl::FindChild(HTREEITEM hParent, LPCSTR pszText) const {
  CString strText = pszText ? pszText : "";
  strText.MakeUpper();
  for (HTREEITEM h = hParent ? GetChildItem(hParent) : GetRootItem(); h; h = GetNextSiblingItem(h)) {
    CString strItem = GetItemText(h);
    strItem.MakeUpper();
    if (strItem == strText) return h;
  }
  return nullptr;
}

BOOL CKPDirTreeCtrl::IsPathInTree(LPCSTR pszPath) const {
  CString strPath = pszPath ? pszPath : "";
  strPath.MakeUpper();
  CFileFind finder;
  if (strPath.IsEmpty() || !finder.FindFile(pszPath)) return FALSE;
  for (HTREEITEM h = GetRootItem(); h; h = GetNextSiblingItem(h)) {
    CString strItem = GetItemText(h);
    strItem.MakeUpper();
    // Tests whether the path begins with the text of a top item, such as "C:" in a tree of drives.
    // That is only a first filter; SelectPath still has to find each part.
    if (!strItem.IsEmpty() && strPath.Left(strItem.GetLength()) == strItem) return TRUE;
  }
  return FALSE;
}

// Opens the tree part by part: "C:\Docs" is looked up as "C:" and then "DOCS". If a part is
// missing, the deepest folder found so far is selected and the result is still TRUE; it is FALSE
// when not even the first part is found.
BOOL CKPDirTreeCtrl::SelectPath(LPCSTR pszPath) {
  if (!IsPathInTree(pszPath)) return FALSE;
  CString strPath = pszPath;
  strPath.MakeUpper();
  strPath = WithBackslash(strPath);
  HTREEITEM hCurrent = nullptr;
  for (int nStart = 0, nSlash; (nSlash = strPath.Find('\\', nStart)) >= 0; nStart = nSlash + 1) {
    SetRedraw(FALSE);
    HTREEITEM hFound = FindChild(hCurrent, strPath.Mid(nStart, nSlash - nStart));
    if (!hFound) break;
    // Once an item carries TVIS_EXPANDEDONCE, expanding it from code sends no more notifications,
    // so OnItemExpanded would not read the folder again. The collapse with reset clears the flag
    // and removes the children, and the empty child gives the item something to expand.
    if (GetItemState(hFound, TVIS_EXPANDEDONCE) & TVIS_EXPANDEDONCE) {
      Expand(hFound, TVE_EXPAND);
      Expand(hFound, TVE_COLLAPSE | TVE_COLLAPSERESET);
      InsertItem("", hFound);
      Expand(hFound, TVE_EXPAND);
    }
    // Expanding makes OnItemExpanded fill the level that the next round of FindChild searches.
    Expand(hFound, TVE_EXPAND);
    hCurrent = hFound;
  }
  // Redrawing was switched off inside the loop, so it is switched on here for each way out of it,
  // also after the break.
  SetRedraw(TRUE);
  if (!hCurrent) return FALSE;
  SelectItem(hCurrent);
  return TRUE;
}

BOOL CKPDirTreeCtrl::ShowHistory() {
  ModifyStyle(TVS_EDITLABELS, 0);
  DeleteAllItems();
  if (!AttachSystemImageList()) return FALSE;
  FreeHistory();
  CoInitialize(nullptr);
  CUrlHistory store;
  std::unique_ptr<CEnumStatUrl> pEnum;
  if (SUCCEEDED(store.EnumUrls(&pEnum)) && pEnum) {
    STATURL row;
    ULONG nFetched = 0;
    // Rows are fetched one at a time, and anything but S_OK with one row ends the list.
    while (pEnum->Next(1, &row, &nFetched) == S_OK && nFetched == 1) {
      auto* pEntry = new HistoryEntry;
      pEntry->strUrl = row.pwcsUrl;
      pEntry->strTitle = row.pwcsTitle;
      pEntry->dLastVisited = HistoryTimeNumber(row.ftLastVisited);
      pEntry->dLastUpdated = HistoryTimeNumber(row.ftLastUpdated);
      pEntry->dExpires = HistoryTimeNumber(row.ftExpires);
      m_History.push_back(pEntry);
    }
  }
  // AddHistoryItem appends at the end, so the order must be settled before the items go in.
  SortHistoryEntries(m_History);
  for (HistoryEntry* pEntry : m_History) AddHistoryItem(pEntry);
  CoUninitialize();
  return TRUE;
}

void CKPDirTreeCtrl::AddHistoryItem(HistoryEntry* pEntry) {
  const CString strPath = WithBackslash(pEntry->strUrl);
  SHFILEINFO closed{}, open{};
  UINT nMask = TVIF_TEXT | TVIF_PARAM;
  // A missing icon just leaves its mask bit out, so that the index is not used; unlike
  // AddPathItem, the entry still gets its item.
  if (SHGetFileInfo(strPath, 0, &closed, sizeof closed, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) nMask |= TVIF_IMAGE;
  if (SHGetFileInfo(strPath, 0, &open, sizeof open, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | SHGFI_OPENICON))
    nMask |= TVIF_SELECTEDIMAGE;
  // A page without a title is listed by its address.
  const CString strText = pEntry->strTitle.IsEmpty() ? pEntry->strUrl : pEntry->strTitle;
  // The item stores a plain pointer, which stays valid until FreeHistory runs.
  InsertItem(nMask, strText, closed.iIcon, open.iIcon, 0, 0, reinterpret_cast<LPARAM>(pEntry), TVI_ROOT, TVI_LAST);
}
