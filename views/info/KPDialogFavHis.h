// The favourites and history window of the tabbed web browser: the user's Internet favourites
// (folders and shortcut files) or the browser's history in one tree; a chosen entry opens in
// the active page frame. Organising the favourites and the browser settings are the owning
// browser's.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "views/info/KPDirTreeCtrl.h"

class CKPDialogFavHis : public CQevBaseDialog {
  DECLARE_DYNAMIC(CKPDialogFavHis)
 public:
  // pOwnerObject: the owning browser view; ppOwnerSlot: its variable that holds the dialog.
  CKPDialogFavHis(CWnd* pOwnerObject, CKPDialogFavHis** ppOwnerSlot);

  // Shows the process's one dialog for the browser view, its window made from the template
  // when it has none; the dialog, null when its window cannot be made.
  static CKPDialogFavHis* ShowFor(CWnd* pOwnerObject, LPCSTR pszFavouritesFolder);
  // The process's one dialog (kept while the process runs), null before the first.
  static CKPDialogFavHis*& Instance();

  // The address goes to the active page frame's info view page; nothing without a frame.
  static void OpenAddress(LPCSTR pszAddress);

  enum : int { MODE_REBUILD = -1, MODE_FAVOURITES = 0, MODE_HISTORY = 1 };

  CString m_strFavouritesFolder;
  CKPDirTreeCtrl m_Tree;
  int m_nMode = MODE_FAVOURITES;
  CWnd* m_pOwnerObject;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  // Closing keeps the object: the browser shows it again with a new window.
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override;
  afx_msg void OnFavourites();
  afx_msg void OnHistory();
  afx_msg void OnOrganise();
  afx_msg void OnBrowserSettings();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnClose();
  afx_msg void OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

  CKPDialogFavHis** m_ppOwnerSlot;
};
