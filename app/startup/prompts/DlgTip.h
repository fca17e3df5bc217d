// The tip of the day over Setting\tips.txt (one tip a line: the tip, optionally a tab and a
// header, optionally a further tab and a footer). The profile section "Tip" keeps whether the
// tips show at start-up ("StartUp", 1: not), where the next tip starts ("FilePos") and the
// tips file's last-change time ("TimeStamp"), so a new file starts again at its first tip.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

class CDlgTip : public CQevBaseDialog {
 public:
  explicit CDlgTip(CWnd* pParent = nullptr);
  ~CDlgTip() override;

  // Reads the next tip from the stored position on ("下一个").
  void ShowNextTip();
  // Splits a line of the tips file into the tip text, header and footer (the header keeps
  // its previous value when the line names none).
  static void SplitTipLine(const CString& line, CString& tip, CString& header, CString& footer);

  BOOL m_bStartup = TRUE;
  CString m_strHeader;
  CString m_strFooter;
  CString m_strTip;
  CStdioFile m_file;
  BOOL m_bFileOpen = FALSE;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNextTip();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowTexts();
  CFont m_headerFont;
  CBrush m_whiteBrush;
};

// At start-up: the tips unless the command line hides the logo or the user switched them off.
void ShowTipAtStartup();
// From the help menu: the tips in any case.
void ShowTipOfTheDay();
