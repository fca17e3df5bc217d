/*
 * Asks for one line of text and closes with OK only when that text is acceptable. DoInput stores
 * the caller's values and runs the dialog, OnInitDialog puts them into the controls, and OnOK
 * checks the text, going through Refuse for each rejection. PromptForText does all this in one
 * call.
 */
#include "tools/common/DlgPublicInput.h"

#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

IMPLEMENT_DYNAMIC(CDlgPublicInput, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CDlgPublicInput, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgPublicInput::CDlgPublicInput(CWnd* pParent) : CQevBaseDialog(IDD_PUBLIC_INPUT, pParent) {}
CDlgPublicInput::~CDlgPublicInput() = default;

INT_PTR CDlgPublicInput::DoInput(LPCSTR pszCaption, LPCSTR pszPrompt, LPCSTR pszText, const CStringArray* pNames,
                                 int nStyle) {
  // A null argument keeps the earlier value. The "%s" format copies percent signs in the text
  // literally.
  if (pszCaption) m_strCaption.Format("%s", pszCaption);
  if (pszPrompt) m_strPrompt.Format("%s", pszPrompt);
  if (pszText) m_strText.Format("%s", pszText);
  // Only the pointer is kept, so the list must live until DoModal returns.
  m_pNames = pNames;
  m_nStyle = nStyle;
  return DoModal();
}

BOOL CDlgPublicInput::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  if (!m_strPrompt.IsEmpty()) SetDlgItemText(IDC_PUBLIC_INPUT_PROMPT, m_strPrompt);
  CWnd* pEdit = GetDlgItem(IDC_PUBLIC_INPUT_EDIT);
  if (!pEdit) return TRUE;
  if (m_nStyle) pEdit->ModifyStyle(0, DWORD(m_nStyle));
  pEdit->SetWindowText(m_strText);
  pEdit->SetFocus();
  pEdit->SendMessage(EM_SETSEL, 0, -1);
  return FALSE;  // the edit has the focus
}

void CDlgPublicInput::Refuse(LPCSTR pszText) {
  CommonMessageBox(this, pszText, "\xB4\xED\xCE\xF3", MB_OK | MB_ICONINFORMATION);  // 错误
  if (CWnd* pEdit = GetDlgItem(IDC_PUBLIC_INPUT_EDIT)) {
    // Selecting the whole text lets the next keystroke replace the refused entry.
    pEdit->SetFocus();
    pEdit->SendMessage(EM_SETSEL, 0, -1);
  }
}

void CDlgPublicInput::OnOK() {
  GetDlgItemText(IDC_PUBLIC_INPUT_EDIT, m_strText);
  // ES_NUMBER restricts typing but not pasting, hence this check. An empty text passes the loop
  // and is caught by the next test.
  if (m_nStyle & ES_NUMBER) {
    for (int i = 0; i < m_strText.GetLength(); ++i) {
      if (m_strText[i] < '0' || m_strText[i] > '9') {
        Refuse("\xC7\xEB\xCA\xE4\xC8\xEB\xCA\xFD\xD7\xD6");  // 请输入数字
        return;
      }
    }
  }
  if (m_strText.IsEmpty()) {
    Refuse("\xB2\xBB\xD4\xCA\xD0\xED\xBF\xD5\xD7\xD6\xB7\xFB\xB4\xAE");  // 不允许空字符串
    return;
  }
  if (m_pNames) {
    for (INT_PTR i = 0; i < m_pNames->GetSize(); ++i) {
      // The comparison is exact and minds case: with "Abc" in the list, "abc" is accepted.
      if (m_pNames->GetAt(i) == m_strText) {
        Refuse("\xB8\xC3\xC3\xFC\xC3\xFB\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB");  // 该命名已经存在，请重新输入
        return;
      }
    }
  }
  CQevBaseDialog::OnOK();
}

CString PromptForText(LPCSTR pszTitle, LPCSTR pszPrompt, LPCSTR pszDefault, const CStringArray* pNames, int nStyle) {
  CDlgPublicInput dialog(AfxGetMainWnd());
  if (dialog.DoInput(pszTitle, pszPrompt, pszDefault, pNames, nStyle) == IDOK) return dialog.m_strText;
  // An empty result means that nothing was confirmed, because OnOK refuses an empty text.
  return CString();
}
