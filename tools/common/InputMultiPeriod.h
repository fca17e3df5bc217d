// CInputMultiPeriod: asks for the length of the multi-day chart period, in days or, with
// "多分钟线", in minutes, and stores it in the program profile (section "多日线天数"), where
// the chart code reads it.
//
// MultiPeriodPromptGuard: while one exists the multi-period command does not ask (a page
// frame that stored the period itself issues the command under a guard).
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

// 1 (the default) while the multi-period command may ask for the period.
int& MultiPeriodPromptFlag();

class MultiPeriodPromptGuard {
 public:
  MultiPeriodPromptGuard() { MultiPeriodPromptFlag() = 0; }
  ~MultiPeriodPromptGuard() { MultiPeriodPromptFlag() = 1; }
  MultiPeriodPromptGuard(const MultiPeriodPromptGuard&) = delete;
  MultiPeriodPromptGuard& operator=(const MultiPeriodPromptGuard&) = delete;
};

class CInputMultiPeriod : public CQevBaseDialog {
 public:
  explicit CInputMultiPeriod(CWnd* pParent = nullptr);

  int m_nPeriod = 0;
  BOOL m_bMinutes = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The unit and the stored period of the current type.
  void ShowPeriodOfType();
  afx_msg void OnMinutesClicked();
  DECLARE_MESSAGE_MAP()
};
