/*
 * Lets the user pick a folder in a tree or type its path. Tree notifications go straight to
 * m_tree, whose answer becomes the notification's result. A selection that yields a path fills the
 * path edit, and OnOK reads that edit back, so selected and typed paths reach the caller the same
 * way.
 */
#include "controls/dialogs/BrowseFolderDialog.h"

#include "controls/res/BrowseFolderIds.h"

BEGIN_MESSAGE_MAP(CBrowseFolderDialog, CDialog)
ON_NOTIFY(TVN_ITEMEXPANDING, IDC_BROWSE_TREE, OnItemExpanding)
ON_NOTIFY(NM_RCLICK, IDC_BROWSE_TREE, OnTreeRightClick)
ON_NOTIFY(TVN_DELETEITEM, IDC_BROWSE_TREE, OnDeleteItem)
ON_NOTIFY(TVN_SELCHANGED, IDC_BROWSE_TREE, OnSelChanged)
ON_BN_CLICKED(IDC_BROWSE_NEWFOLDER, OnNewFolder)
END_MESSAGE_MAP()

CBrowseFolderDialog::CBrowseFolderDialog(CWnd* pParent, CString* pstrResult)
    : CDialog(IDD_BROWSE_FOLDER, pParent), m_pstrResult(pstrResult) {}

BOOL CBrowseFolderDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_tree.SubclassDlgItem(IDC_BROWSE_TREE, this)) {
    m_tree.SetSystemImageList();
    m_tree.FillRoot();
  }
  return TRUE;
}

void CBrowseFolderDialog::OnItemExpanding(NMHDR* pNMHDR, LRESULT* pResult) {
  *pResult = m_tree.OnItemExpanding(pNMHDR);
}
void CBrowseFolderDialog::OnTreeRightClick(NMHDR* pNMHDR, LRESULT* pResult) { *pResult = m_tree.OnRightClick(pNMHDR); }
void CBrowseFolderDialog::OnDeleteItem(NMHDR* pNMHDR, LRESULT* pResult) { *pResult = m_tree.OnDeleteItem(pNMHDR); }

void CBrowseFolderDialog::OnSelChanged(NMHDR* pNMHDR, LRESULT* pResult) {
  CString strPath;
  // Until OnInitDialog has subclassed the tree control, m_tree has no window and its selection
  // changes are ignored.
  if (m_tree.m_hWnd && m_tree.OnSelChanged(pNMHDR, strPath)) SetDlgItemText(IDC_BROWSE_PATH, strPath);
  *pResult = 0;
}

void CBrowseFolderDialog::OnNewFolder() {}

void CBrowseFolderDialog::OnOK() {
  // A failed data exchange leaves the dialog open and the caller's string untouched.
  if (!UpdateData(TRUE)) return;
  GetDlgItemText(IDC_BROWSE_PATH, m_strFolder);
  if (m_pstrResult) *m_pstrResult = m_strFolder;
  EndDialog(IDOK);
}
