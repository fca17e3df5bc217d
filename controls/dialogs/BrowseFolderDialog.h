// CBrowseFolderDialog: picks a folder from the folder tree; the path can also be typed. OK
// hands the edit's text to the caller's string, whatever the tree shows.
#pragma once

#include "controls/lists/ShellFolderTree.h"
#include "platform/platform.h"

class CBrowseFolderDialog : public CDialog {
 public:
  // pstrResult (may be null) receives the folder when the dialog ends with OK.
  explicit CBrowseFolderDialog(CWnd* pParent = nullptr, CString* pstrResult = nullptr);

  BOOL OnInitDialog() override;

  CShellFolderTree m_tree;
  CString m_strFolder;
  CString* m_pstrResult = nullptr;

 protected:
  void OnOK() override;
  afx_msg void OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeRightClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnNewFolder();
  DECLARE_MESSAGE_MAP()
};
