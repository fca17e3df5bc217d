/*
 * Asks for the length of a multi-day or multi-minute period and keeps the last choice in the
 * application profile. The check box selects the unit, and each unit has its own stored length.
 * DoDataExchange moves values between controls and members, ShowPeriodOfType loads the length for
 * the chosen unit, and OnOK checks the range before saving.
 */
#include "tools/common/InputMultiPeriod.h"

#include <cstdlib>

#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

namespace {
// These texts are profile names: after a change, values stored under the old ones are no longer
// found and the defaults apply.
constexpr LPCSTR kSection = "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD";  // 多日线天数
constexpr LPCSTR kTypeKey = "\xB6\xE0\xD6\xDC\xC6\xDA\xC0\xE0\xD0\xCD";  // 多周期类型
constexpr LPCSTR kDaysKey = "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD";  // 多日线天数
constexpr LPCSTR kMinutesKey = "\xB6\xE0\xB7\xD6\xD6\xD3";  // 多分钟

int ProfileInt(LPCSTR pszKey, int nDefault) {
  CWinApp* pApp = AfxGetApp();
  return pApp ? int(pApp->GetProfileInt(kSection, pszKey, nDefault)) : nDefault;
}
}  // namespace

// Returns a reference, so callers can both read and change the process-wide flag, which starts at
// 1.
int& MultiPeriodPromptFlag() {
  static int s_nPrompt = 1;
  return s_nPrompt;
}

BEGIN_MESSAGE_MAP(CInputMultiPeriod, CQevBaseDialog)
  ON_BN_CLICKED(IDC_MULTI_PERIOD_MINUTES, OnMinutesClicked)
END_MESSAGE_MAP()

CInputMultiPeriod::CInputMultiPeriod(CWnd* pParent) : CQevBaseDialog(IDD_INPUT_MULTI_PERIOD, pParent) {}

void CInputMultiPeriod::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  // The period is read as text: an empty edit is refused on OK instead of by an exception.
  if (pDX->m_bSaveAndValidate) {
    CString text;
    GetDlgItemText(IDC_MULTI_PERIOD_EDIT, text);
    text.Trim();
    // Nine digits at most, 999999999, still fit an int, so atoi cannot overflow. Empty or longer
    // text becomes -1 and text without leading digits 0, both of which OnOK refuses.
    m_nPeriod = text.IsEmpty() || text.GetLength() > 9 ? -1 : std::atoi(text);
  } else {
    SetDlgItemInt(IDC_MULTI_PERIOD_EDIT, UINT(m_nPeriod), FALSE);
  }
  DDX_Check(pDX, IDC_MULTI_PERIOD_MINUTES, m_bMinutes);
}

BOOL CInputMultiPeriod::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_bMinutes = ProfileInt(kTypeKey, 0) ? TRUE : FALSE;
  ShowPeriodOfType();
  // ShowPeriodOfType changes only the unit label and m_nPeriod; this call brings the number and
  // the check mark to the controls.
  UpdateData(FALSE);
  return TRUE;
}

void CInputMultiPeriod::ShowPeriodOfType() {
  SetDlgItemText(IDC_MULTI_PERIOD_UNIT, m_bMinutes ? "\xB7\xD6" : "\xC8\xD5");  // 分, 日
  m_nPeriod = m_bMinutes ? ProfileInt(kMinutesKey, 3) : ProfileInt(kDaysKey, 10);
}

void CInputMultiPeriod::OnMinutesClicked() {
  // Fetches the new state of the check box first, since ShowPeriodOfType depends on it. The number
  // typed so far is then replaced by the one stored for that unit.
  UpdateData(TRUE);
  ShowPeriodOfType();
  UpdateData(FALSE);
}

void CInputMultiPeriod::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A period of no length would make a chart of nothing: the dialog stays until it is valid.
  if (m_nPeriod < 1 || m_nPeriod > 65535) {
    CommonMessageBox(this, "\xC7\xEB\xCA\xE4\xC8\xEB" "1\xB5\xBD" "65535\xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA1\xA3", "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 请输入1到65535之间的整数。, 提示
    if (CWnd* pEdit = GetDlgItem(IDC_MULTI_PERIOD_EDIT)) {
      pEdit->SetFocus();
      pEdit->SendMessage(EM_SETSEL, 0, -1);
    }
    return;
  }
  if (CWinApp* pApp = AfxGetApp()) {
    pApp->WriteProfileInt(kSection, kTypeKey, m_bMinutes ? 1 : 0);
    // Only the chosen unit's length is written: confirming 5 minutes leaves the stored number of
    // days as it was.
    pApp->WriteProfileInt(kSection, m_bMinutes ? kMinutesKey : kDaysKey, m_nPeriod);
  }
  CQevBaseDialog::OnOK();
}
