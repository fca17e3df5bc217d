// The workspace dialog ("设置/打开工作区..."): lists the workspaces of WindowTab.ini and the
// pages of the selected one; creates, renames and deletes workspaces, adds, renames and
// removes their pages, and opens a workspace into the window tabs.
#pragma once

#include <functional>

#include "controls/dialogs/QevBaseDialog.h"

class CWorkMan : public CQevBaseDialog {
  DECLARE_DYNAMIC(CWorkMan)
 public:
  explicit CWorkMan(CWnd* pParent = nullptr);

  CListCtrl m_listSpaces;
  CListCtrl m_listPages;
  CImageList m_images;

  // The selected workspace's name ("" for none).
  CString GetSelectedSpace();
  // Shows the pages of the selected workspace.
  void ShowSpacePages();
  // The ends of an in-place rename (also what the label edits end in).
  BOOL RenameSpace(int nItem, LPCSTR pszNewName);
  BOOL RenamePage(int nItem, LPCSTR pszNewName);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnAddSpace();
  afx_msg void OnDeleteSpace();
  afx_msg void OnRenameSpace();
  afx_msg void OnAddPage();
  afx_msg void OnDeletePage();
  afx_msg void OnRenamePage();
  afx_msg void OnSpaceChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnSpaceLabelEnd(NMHDR* pNotify, LRESULT* pResult);
  afx_msg void OnPageLabelEnd(NMHDR* pNotify, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

