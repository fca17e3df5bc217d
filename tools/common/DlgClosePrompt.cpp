/*
 * Shows a message with a countdown in seconds and accepts itself when the time is up. OnInitDialog
 * starts a one-second timer, and each tick lowers m_nSecondsLeft and redraws the text until OnOK
 * ends the dialog. An m_nTimerId of -1 means that no timer runs.
 */
#include "tools/common/DlgClosePrompt.h"

#include "tools/common/res/CommonIds.h"

namespace {
constexpr UINT_PTR kCountdownTimer = 1;
}

BEGIN_MESSAGE_MAP(CDlgClosePrompt, CQevBaseDialog)
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_BN_CLICKED(IDC_CLOSE_PROMPT_NO_REPEAT, OnNoRepeat)
END_MESSAGE_MAP()

CDlgClosePrompt::CDlgClosePrompt(LPCSTR pszText, int nWaitMs, CWnd* pParent)
    : CQevBaseDialog(IDD_CLOSE_PROMPT, pParent), m_strText(pszText ? pszText : ""), m_nWaitMs(nWaitMs) {}

BOOL CDlgClosePrompt::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_message.SubclassDlgItem(IDC_CLOSE_PROMPT_TEXT, this);
  CheckDlgButton(IDC_CLOSE_PROMPT_NO_REPEAT, m_bNoRepeat ? BST_CHECKED : BST_UNCHECKED);
  // Whole seconds only: 5500 ms counts from 5. A wait below 1000 ms shows 0 and closes at the
  // first tick.
  m_nSecondsLeft = m_nWaitMs / 1000;
  ShowMessageText();
  if (m_nTimerId == -1) m_nTimerId = int(SetTimer(kCountdownTimer, 1000, nullptr));
  return TRUE;
}

void CDlgClosePrompt::ShowMessageText() {
  CString text;
  text.Format("\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4: %i \xC3\xEB", m_nSecondsLeft);  // 等待时间: %i 秒
  m_message.SetWindowText(m_strText + text);
}

void CDlgClosePrompt::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kCountdownTimer || m_nTimerId == -1) {
    CQevBaseDialog::OnTimer(nIDEvent);
    return;
  }
  --m_nSecondsLeft;
  if (m_nSecondsLeft >= 0) ShowMessageText();
  if (m_nSecondsLeft <= 0) {
    KillTimer(kCountdownTimer);
    // Cleared before OnOK, so a late tick is not counted and OnDestroy does not kill the timer
    // again.
    m_nTimerId = -1;
    OnOK();
  }
}

void CDlgClosePrompt::OnNoRepeat() { m_bNoRepeat = !m_bNoRepeat; }

void CDlgClosePrompt::OnDestroy() {
  if (m_nTimerId != -1) KillTimer(kCountdownTimer);
  m_nTimerId = -1;
  CQevBaseDialog::OnDestroy();
}
