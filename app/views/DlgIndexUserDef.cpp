/*
 * Loads the rotation interval and the show flag of each position into the dialog's controls and
 * writes them back only on OK, so Cancel leaves both targets as they were. Either pointer may be
 * null; what they point to belongs to the caller and must outlive the dialog.
 */
#include "app/views/DlgIndexUserDef.h"

#include <algorithm>

#include "app/res/resource.h"
#include "app/views/IndexTicker.h"

CDlgIndexUserDef::CDlgIndexUserDef(IndexTickerConfig* pConfig, int* pnSeconds, CWnd* pParent)
    : CDialog(IDD_INDEX_USERDEF, pParent), m_pConfig(pConfig), m_pnSeconds(pnSeconds) {}

BOOL CDlgIndexUserDef::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemInt(IDC_INDEX_ROTATION, m_pnSeconds ? UINT(std::max(0, *m_pnSeconds)) : 0, FALSE);
  // The check box ids must run on without a gap from IDC_INDEX_SHOW1, since position i is reached
  // as that id plus i.
  for (int i = 0; i < TICKER_POSITIONS; ++i)
    CheckDlgButton(IDC_INDEX_SHOW1 + i, m_pConfig && m_pConfig->m_bShow[i] ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CDlgIndexUserDef::OnOK() {
  BOOL bNumber = FALSE;
  // For an empty or non-numeric text bNumber is FALSE and the rotation becomes 0.
  const UINT nSeconds = GetDlgItemInt(IDC_INDEX_ROTATION, &bNumber, FALSE);
  // A rotation of more than a day is taken as a slip of the keyboard.
  if (m_pnSeconds) *m_pnSeconds = bNumber ? int(std::min<UINT>(nSeconds, 86400)) : 0;
  if (m_pConfig)
    for (int i = 0; i < TICKER_POSITIONS; ++i) m_pConfig->m_bShow[i] = IsDlgButtonChecked(IDC_INDEX_SHOW1 + i) == BST_CHECKED;
  CDialog::OnOK();
}
