// CDlgPublicInput: asks for one line of text, optionally digits only (ES_NUMBER) and never
// equal to one of a list of names. The caller reads m_strText after IDOK.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CDlgPublicInput : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgPublicInput)
 public:
  explicit CDlgPublicInput(CWnd* pParent = nullptr);
  ~CDlgPublicInput() override;

  // Caption, prompt and initial text are taken only when given; the names and the extra
  // edit style always. IDOK or IDCANCEL.
  INT_PTR DoInput(LPCSTR pszCaption, LPCSTR pszPrompt, LPCSTR pszText, const CStringArray* pNames, int nStyle);

  CString m_strCaption;
  CString m_strPrompt;
  int m_nStyle = 0;
  CString m_strText;
  const CStringArray* m_pNames = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void Refuse(LPCSTR pszText);
  DECLARE_MESSAGE_MAP()
};

// The text-input dialog "输入" over the main window; the entered text, or an empty text when
// it is cancelled.
CString PromptForText(LPCSTR pszTitle, LPCSTR pszPrompt, LPCSTR pszDefault, const CStringArray* pNames = nullptr,
                      int nStyle = 0);
