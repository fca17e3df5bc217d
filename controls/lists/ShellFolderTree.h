// CShellFolderTree: a tree view that browses folders, starting at the desktop: folders only,
// with their own small folder icons, children filled when a branch first opens, sorted by
// name, and the path of the selected folder handed back.
//
// The namespace it shows: the desktop holds the user's home folder, the installation folder
// and the computer; the computer has no path of its own and holds the file system's root.
// Hidden folders (names starting with '.') are left out, as a file browser does by default.
#pragma once

#include "platform/platform.h"

// One folder of the tree, the item data of its item.
struct FolderItemData {
  enum Kind { kFolder, kComputer };
  Kind kind = kFolder;
  CString strPath;  // the system's form (GBK, backslashes); empty for the computer
  CString strName;
  int nOrder = 0;  // the desktop's items keep their places: home, installation, computer
};

class CShellFolderTree : public CTreeCtrl {
 public:
  CShellFolderTree() = default;

  // The tree's own small icons (closed folder, open folder, computer) become its image list.
  void SetSystemImageList();
  // Shows the desktop's folders, then opens and selects the first.
  void FillRoot();
  // Inserts the folders of a folder (null: the desktop) under a tree item.
  void FillChildren(const FolderItemData* pFolder, HTREEITEM hParent);

  // The tree's notifications, passed on by its parent; each answers 0.
  LRESULT OnItemExpanding(NMHDR* pNMHDR);
  LRESULT OnDeleteItem(NMHDR* pNMHDR);
  LRESULT OnRightClick(NMHDR* pNMHDR);
  // TRUE with the selected folder's path; FALSE for a folder without one (the computer).
  BOOL OnSelChanged(NMHDR* pNMHDR, CString& strPath);

  static int CALLBACK CompareItems(LPARAM lParam1, LPARAM lParam2, LPARAM lParamSort);

 private:
  void FillOnce(HTREEITEM hItem);
  void SortChildren(HTREEITEM hItem);
};
