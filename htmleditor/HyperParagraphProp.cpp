/*
 * Edits the style texts of a paragraph, with a preset list that writes into the line-height edit.
 * Most fields travel through DoDataExchange, but the line height is copied by hand: OnInitDialog
 * shows m_strLineHeight, the preset handlers change or restore it, and OnOK reads the edit. A
 * chosen preset is stored at once, so after a cancel m_strLineHeight may differ from what the
 * caller put in.
 */
#include "htmleditor/HyperParagraphProp.h"

#include "htmleditor/res/HtmlEditorIds.h"

BEGIN_MESSAGE_MAP(CHyperParagraphProp, CQevBaseDialog)
  ON_CBN_DROPDOWN(IDC_PARA_LINE_PRESET, OnPresetDropDown)
  ON_CBN_SELCHANGE(IDC_PARA_LINE_PRESET, OnPresetChange)
  ON_CBN_CLOSEUP(IDC_PARA_LINE_PRESET, OnPresetCloseUp)
END_MESSAGE_MAP()

CHyperParagraphProp::CHyperParagraphProp(CWnd* pParent) : CQevBaseDialog(IDD_PARAGRAPH_PROP, pParent) {}

void CHyperParagraphProp::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PARA_SPACE_BEFORE, m_strSpaceBefore);
  DDX_Text(pDX, IDC_PARA_SPACE_AFTER, m_strSpaceAfter);
  DDX_Text(pDX, IDC_PARA_LEFT_MARGIN, m_strLeftMargin);
  DDX_Text(pDX, IDC_PARA_RIGHT_MARGIN, m_strRightMargin);
  DDX_CBIndex(pDX, IDC_PARA_ALIGNMENT, m_nAlignment);
  DDX_Text(pDX, IDC_PARA_FIRST_INDENT, m_strFirstIndent);
  DDX_Text(pDX, IDC_PARA_LETTER_SPACING, m_strLetterSpacing);
  DDX_CBIndex(pDX, IDC_PARA_LINE_PRESET, m_nLinePreset);
  // Only the control is bound, not its text, so the UpdateData calls in the preset handlers leave
  // m_strLineHeight alone.
  DDX_Control(pDX, IDC_PARA_LINE_HEIGHT, m_editLineHeight);
}

BOOL CHyperParagraphProp::OnInitDialog() {
  // The lists are filled before the base initialisation puts the fields into the controls.
  for (LPCSTR pszItem : {"\xC4\xAC\xC8\xCF", "\xD7\xF3\xB6\xD4\xC6\xEB", "\xD3\xD2\xB6\xD4\xC6\xEB", "\xBE\xD3\xD6\xD0\xB6\xD4\xC6\xEB", "\xC1\xBD\xB6\xCB\xB6\xD4\xC6\xEB"})  // 默认 左对齐 右对齐 居中对齐 两端对齐
    SendDlgItemMessage(IDC_PARA_ALIGNMENT, CB_ADDSTRING, 0, LPARAM(pszItem));
  // The positions in this list are the values that OnPresetChange switches on; a new entry in the
  // middle would shift them.
  for (LPCSTR pszItem : {"\xB6\xE0\xB1\xB6\xD0\xD0\xBE\xE0", "\xC4\xAC\xC8\xCF", "\xB5\xA5\xB1\xB6\xD0\xD0\xBE\xE0", "1.5 \xB1\xB6\xD0\xD0\xBE\xE0", "2 \xB1\xB6\xD0\xD0\xBE\xE0"})  // 多倍行距 默认 单倍行距 1.5 倍行距 2 倍行距
    SendDlgItemMessage(IDC_PARA_LINE_PRESET, CB_ADDSTRING, 0, LPARAM(pszItem));
  CQevBaseDialog::OnInitDialog();
  CRect rcEdit;
  // Works only after the base initialisation, which attaches the edit to its control.
  m_editLineHeight.GetWindowRect(&rcEdit);
  SendDlgItemMessage(IDC_PARA_LINE_PRESET, CB_SETDROPPEDWIDTH, WPARAM(rcEdit.Width()), 0);
  m_editLineHeight.SetWindowText(m_strLineHeight);
  return TRUE;
}

void CHyperParagraphProp::OnPresetDropDown() {
  // A height typed but not yet stored gives way to the stored one: the list replaces it.
  UpdateData(TRUE);
  // Without a selection the following UpdateData sets m_nLinePreset back to -1.
  SendDlgItemMessage(IDC_PARA_LINE_PRESET, CB_SETCURSEL, WPARAM(-1), 0);
  m_editLineHeight.SetWindowText(m_strLineHeight);
  m_editLineHeight.SetFocus();
  UpdateData(TRUE);
}

void CHyperParagraphProp::OnPresetChange() {
  // Fetches the chosen position into m_nLinePreset. Position 3, for example, stores "1.5", while
  // position 1 empties the height.
  UpdateData(TRUE);
  switch (m_nLinePreset) {
    case 1: m_strLineHeight.Empty(); break;
    case 2: m_strLineHeight = "1"; break;
    case 3: m_strLineHeight = "1.5"; break;
    case 4: m_strLineHeight = "2"; break;
    default: break;  // "\xB6\xE0\xB1\xB6\xD0\xD0\xBE\xE0": the user types the multiple  // 多倍行距
  }
  m_editLineHeight.SetWindowText(m_strLineHeight);
  SendDlgItemMessage(IDC_PARA_LINE_PRESET, CB_SETCURSEL, WPARAM(-1), 0);
  m_editLineHeight.SetFocus();
  UpdateData(TRUE);
}

// Windows does not fix the order of the close-up and selection-change notifications. Both handlers
// finish by showing m_strLineHeight in the edit, so the later one leaves the current value there.
void CHyperParagraphProp::OnPresetCloseUp() {
  UpdateData(TRUE);
  SetDlgItemText(IDC_PARA_LINE_PRESET, m_strLineHeight);
  m_editLineHeight.SetWindowText(m_strLineHeight);
  m_editLineHeight.SetFocus();
  UpdateData(TRUE);
}

void CHyperParagraphProp::OnOK() {
  // A failed exchange keeps the dialog open. The typed height is fetched here, before the base
  // closes the dialog.
  if (!UpdateData(TRUE)) return;
  m_editLineHeight.GetWindowText(m_strLineHeight);
  CQevBaseDialog::OnOK();
}
