// A folder tree over the file system: the logical drives, or the folders below a root folder
// (optionally with the Internet shortcut files of each folder), filled folder by folder as the
// user expands them, with the icons of the system's small image list; or the browser's
// history list, newest first.
#pragma once

#include <vector>

#include "platform/platform.h"

// One row of the history: times as the fourteen digits of "%Y%m%d%H%M%S" read as a number.
struct HistoryEntry {
  CString strUrl;
  CString strTitle;
  double dLastVisited = 0;
  double dLastUpdated = 0;
  double dExpires = 0;
};
// A file time as the number of its local date and time "%Y%m%d%H%M%S"; 0 when it cannot be
// converted.
double HistoryTimeNumber(const FILETIME& time);
// Newest first by last updated; rows of equal times keep their order.
void SortHistoryEntries(std::vector<HistoryEntry*>& entries);

class CKPDirTreeCtrl : public CTreeCtrl {
  DECLARE_DYNAMIC(CKPDirTreeCtrl)
 public:
  CKPDirTreeCtrl() = default;
  ~CKPDirTreeCtrl() override;

  // The drives (empty root) or the root folder's contents; FALSE without the image list.
  BOOL Populate(LPCSTR pszRoot, BOOL bShowShortcuts);
  BOOL ShowHistory();
  // The path of a folder or shortcut item (a shortcut's with ".url").
  CString GetFullPath(HTREEITEM hItem) const;
  // Expands the tree along the path and selects its last item; FALSE when the path is not
  // under a top item.
  BOOL SelectPath(LPCSTR pszPath);

  // The folders sorted by path, then (with shortcuts shown) the ".URL" files, sorted alike.
  void FillFolder(HTREEITEM hParent, LPCSTR pszFolder);
  // A folder item (item data 1) or a shortcut item (item data 0) at the end of the parent's
  // children; null when the path's icons cannot be read.
  HTREEITEM AddPathItem(HTREEITEM hParent, LPCSTR pszPath, BOOL bFolder);
  // Whether the folder holds a folder, or with shortcuts shown any file that is not hidden.
  BOOL HasSubItems(LPCSTR pszFolder) const;
  HTREEITEM FindChild(HTREEITEM hParent, LPCSTR pszText) const;
  BOOL IsPathInTree(LPCSTR pszPath) const;
  void AddHistoryItem(HistoryEntry* pEntry);
  BOOL AttachSystemImageList();

  BOOL m_bShowShortcuts = FALSE;
  CString m_strError;  // the last failure; kept, not shown
  CImageList m_SystemImages;  // attached, never owned
  CString m_strRoot;
  std::vector<HistoryEntry*> m_History;  // owned

 protected:
  void FreeHistory();
  afx_msg void OnItemExpanded(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
