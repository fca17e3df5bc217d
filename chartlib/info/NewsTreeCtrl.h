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

class CNewsTreeCtrl;
// What opening an item, a query's answer and an item's command need of the page frames and
// the info views, which stand above this library: they plug it in at start-up. Any member
// may be left null (nothing happens then).
struct NewsTreeServices {
  // Opens what a clicked item stands for.
  void (*openItem)(CNewsTreeCtrl* pTree, HTREEITEM hItem) = nullptr;
  // A "QEV Comm Data" notification for the tree (the text query's answer).
  void (*commData)(CNewsTreeCtrl* pTree, WPARAM wParam, LPARAM lParam) = nullptr;
  // A double-clicked item's command id for the page frames (control id 32801 or 32802).
  void (*runCommand)(CNewsTreeCtrl* pTree, HTREEITEM hItem, UINT nCommand) = nullptr;
  // The tree's window goes.
  void (*destroyed)(CNewsTreeCtrl* pTree) = nullptr;
};
void SetNewsTreeServices(const NewsTreeServices& services);
const NewsTreeServices& GetNewsTreeServices();

// Kinds of tree: 1 does not own its item data, 2 gives the focus back after an item was
// opened, 3 is the info-tree bar's (its clicks open items); 2 to 4 ignore double clicks.
enum : BYTE { NEWSTREE_NOT_OWNER = 1, NEWSTREE_FOCUS_BACK = 2, NEWSTREE_INFO_BAR = 3 };
// The kinds of item: 3 the current security's title list, 4 a title list, 5 saved info
// items, 6 a web address, 7 a query, 0xFF a file view.
enum : BYTE {
  INFOTREE_STOCK_TITLES = 3,
  INFOTREE_TITLES = 4,
  INFOTREE_SAVED_ITEMS = 5,
  INFOTREE_ADDRESS = 6,
  INFOTREE_QUERY = 7,
  INFOTREE_FILE_VIEW = 0xFF,
};
// The two item commands of the context menu.
enum : UINT { ID_NEWSTREE_EXPAND = 57609, ID_NEWSTREE_COLLAPSE = 57610 };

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

  // Whether an item holds this data, depth first from `start` (the root when null).
  BOOL FindItemByData(DWORD_PTR dwData, HTREEITEM start) const;
  // Opens what the item stands for (through the plugged-in services); only the info-tree
  // bar's tree (kind 3) opens items, and only items with data and a text.
  virtual void OnItemClicked(HTREEITEM hItem);

  // 0 by default; 1: the tree does not own its item data (NEWSTREE_*).
  BYTE m_nTreeKind = 0;
  // The file of Setting against which protected items are checked.
  CString m_strTreeFile = "InfoTree.ini";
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
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnExpandCommand(UINT nID);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg BOOL OnSwallowNotify(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};
