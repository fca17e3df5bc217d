// CDlgClosePrompt: a question that counts down and answers OK by itself at 0, with the
// check box "下次不再提示。" whose value the caller reads after the run.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CDlgClosePrompt : public CQevBaseDialog {
 public:
  CDlgClosePrompt(LPCSTR pszText, int nWaitMs, CWnd* pParent = nullptr);

  CStatic m_message;
  int m_bNoRepeat = 0;
  CString m_strText;
  int m_nWaitMs;
  int m_nTimerId = -1;
  int m_nSecondsLeft = 0;

 protected:
  BOOL OnInitDialog() override;
  void ShowMessageText();
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnNoRepeat();
  DECLARE_MESSAGE_MAP()
};
