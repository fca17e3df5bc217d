// The tree control of the info views: it finds items by their text and remembers its
// selection in the application profile under its name.
#pragma once

#include "platform/platform.h"

// What an info tree item stands for: its kind (3 the current security's title list, 4 a
// title list, 5 saved info items, 6 a web address, 7 a query, 0xFF a file view), its value,
// its file, the check value of a protected item, its extra text and its query value.
struct InfoTreeItem {
  BYTE kind = 0;
  CString value;
  CString file;
  CString check;
  CString extra;
  INT32 query = 0;
};

// Image numbers of the user's own items.
enum : int { NEWSTREE_USER_IMAGE = 42, NEWSTREE_USER_SELECTED_IMAGE = 65 };

class CNewsTreeCtrl : public CTreeCtrl {
 public:
  CNewsTreeCtrl() = default;
  ~CNewsTreeCtrl() override;

  // A user item under the top item named `group` (any case; at the root without one): null
  // when the group already holds that name. With bSelect it is expanded and selected.
  HTREEITEM AddUserItem(LPCSTR pszGroup, LPCSTR pszName, BYTE nKind, LPCSTR pszFile, BOOL bSelect);
  // The item's data, or null.
  InfoTreeItem* GetInfoItem(HTREEITEM hItem) const;
  // Deletes the data of the item (the first root item when null), its later siblings and all
  // their children; nothing for a tree of kind 1 or one that holds no InfoTreeItem data.
  virtual void FreeItemData(HTREEITEM hItem);
  // Expands (TVE_EXPAND) or collapses (TVE_COLLAPSE) the item and everything below it; every
  // root item without one.
  void ExpandAll(HTREEITEM hItem, UINT nCode);

  // 0 by default; 1: the tree does not own its item data.
  BYTE m_nTreeKind = 0;
  // The items hold InfoTreeItem data that the tree made; trees whose item data are command
  // ids never have it, so their values are never taken for data to delete.
  BOOL m_bOwnsItemData = FALSE;

  // The first item whose text equals `text` (case ignored), depth first from `start` (the
  // root when null) and on through the following siblings; null for an empty text.
  HTREEITEM FindItemByText(LPCSTR text, HTREEITEM start);
  // Empties what the tree shows; the base keeps its items.
  virtual void ResetTree(int mode) { (void)mode; }

  // Names the control in the profile section "UserData".
  CString m_strName;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
