/*
 * Moves texts and list choices between the fields of two property dialogs and their controls. The
 * caller fills the fields before running a dialog and reads them afterwards; DoDataExchange does
 * the copying in both directions. The table's rules list is the exception: its choice is set and
 * read by hand in OnInitDialog and OnOK.
 */
#include "htmleditor/HyperDialogs.h"

#include "htmleditor/res/HtmlEditorIds.h"

IMPLEMENT_DYNCREATE(CHyperHrProperties, CQevBaseDialog)

CHyperHrProperties::CHyperHrProperties(CWnd* pOwner) : CQevBaseDialog(IDD_HYPER_HR_PROPERTIES, pOwner) {}

// DDX_CBIndex works by position, so the order of these strings must match the values of m_nShade.
BOOL CHyperHrProperties::OnInitDialog() {
  // The list is filled before the base initialisation selects the choice in it.
  SendDlgItemMessage(IDC_HYPER_SHADE, CB_ADDSTRING, 0, LPARAM("\xD2\xF5\xD3\xB0"));  // 阴影
  SendDlgItemMessage(IDC_HYPER_SHADE, CB_ADDSTRING, 0, LPARAM("\xCE\xDE\xD2\xF5\xD3\xB0"));  // 无阴影
  return CQevBaseDialog::OnInitDialog();
}

void CHyperHrProperties::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_HYPER_WIDTH, m_strWidth);
  DDX_Text(pDX, IDC_HYPER_SIZE, m_strSize);
  DDX_Text(pDX, IDC_HYPER_COLOR, m_strColor);
  DDX_CBIndex(pDX, IDC_HYPER_SHADE, m_nShade);
}

IMPLEMENT_DYNCREATE(CHyperTableProperties, CQevBaseDialog)

CHyperTableProperties::CHyperTableProperties(CWnd* pOwner) : CQevBaseDialog(IDD_HYPER_TABLE_PROPERTIES, pOwner) {}

void CHyperTableProperties::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_HYPER_RULES, m_listRules);
  DDX_Text(pDX, IDC_HYPER_BORDER, m_strBorder);
  DDX_Text(pDX, IDC_HYPER_BORDER_COLOR, m_strBorderColor);
  DDX_Text(pDX, IDC_HYPER_BACKGROUND, m_strBackground);
  DDX_Text(pDX, IDC_HYPER_CELL_PADDING, m_strCellPadding);
  DDX_Text(pDX, IDC_HYPER_CELL_SPACING, m_strCellSpacing);
  DDX_Text(pDX, IDC_HYPER_WIDTH, m_strWidth);
  DDX_Text(pDX, IDC_HYPER_HEIGHT, m_strHeight);
  DDX_Text(pDX, IDC_HYPER_ROWS, m_strRows);
  DDX_Text(pDX, IDC_HYPER_COLUMNS, m_strColumns);
}

// The base comes first here, because m_listRules has no window to fill until the data exchange has
// attached it. The row and column counts can be edited only when a table is being inserted.
BOOL CHyperTableProperties::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (CWnd* pRows = GetDlgItem(IDC_HYPER_ROWS)) pRows->EnableWindow(m_bInsertMode);
  if (CWnd* pColumns = GetDlgItem(IDC_HYPER_COLUMNS)) pColumns->EnableWindow(m_bInsertMode);
  for (LPCSTR pszRule : {"\xCB\xF9\xD3\xD0\xB5\xC4\xCF\xDF\xBA\xCD\xB1\xDF\xBF\xF2", "\xCB\xAE\xC6\xBD\xCF\xDF\xBA\xCD\xB1\xDF\xBF\xF2", "\xB4\xB9\xD6\xB1\xCF\xDF\xBA\xCD\xB1\xDF\xBF\xF2", "\xBD\xF6\xBD\xF6\xB1\xDF\xBF\xF2"}) m_listRules.AddString(pszRule);  // 所有的线和边框 水平线和边框 垂直线和边框 仅仅边框
  // An m_nRules of -1 leaves the list without a selection.
  m_listRules.SetCurSel(m_nRules);
  return TRUE;
}

void CHyperTableProperties::OnOK() {
  // Read while the control still exists. Without a selection GetCurSel returns -1, the same value
  // the field uses for no choice.
  m_nRules = m_listRules.GetCurSel();
  CQevBaseDialog::OnOK();
}
