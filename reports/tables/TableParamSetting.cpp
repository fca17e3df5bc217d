// The interval days dialog: five fields with spins, the defaults, the range check on OK.
#include "reports/tables/TableParamSetting.h"

#include <cstdlib>

#include "platform/controls/bars/UpDownDefs.h"
#include "reports/analysis/GridReportAnalysisBase.h"

namespace {
// Runs an edit on a working copy of the caller's interval list. The constructor copies the list
// in, the fields are filled from that copy, and OK reads them back and checks them. Only then is
// the copy compared with the caller's list and, if different, written over it.
const DWORD kDefaultIntervals[5] = {3, 5, 10, 20, 60};
}  // namespace

// Row order gives the index in m_list, whatever the control ids: 10037 is the third interval.
const CTableParamSetting::Field CTableParamSetting::kFields[5] = {
    {10038, 10256, 20, 20}, {10039, 10257, 40, 40}, {10037, 10254, 80, 80},
    {10040, 10258, 240, 180}, {10041, 10259, 360, 360},
};

IMPLEMENT_DYNAMIC(CTableParamSetting, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CTableParamSetting, CQevBaseDialog)
  ON_BN_CLICKED(CTableParamSetting::IDC_DEFAULTS, OnDefaultsCommand)
END_MESSAGE_MAP()

CTableParamSetting::CTableParamSetting(CWnd* pParent, CDWordArray* pOwnerList)
    : CQevBaseDialog(IDD, pParent), m_pOwnerList(pOwnerList) {
  if (pOwnerList) m_list.Copy(*pOwnerList);
  // Pads a short or absent list with zeros and cuts a longer one, so FillFields can index 0 to 4.
  m_list.SetSize(5);
}

BOOL CTableParamSetting::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // UDM_SETRANGE takes the upper limit in the low word and the lower limit, 1, in the high word.
  for (const Field& f : kFields)
    if (CWnd* pSpin = GetDlgItem(f.spinId)) pSpin->SendMessage(UDM_SETRANGE, 0, MAKELPARAM(f.spinMax, 1));
  FillFields();
  return TRUE;
}

void CTableParamSetting::FillFields() {
  for (int i = 0; i < 5; ++i) {
    CString text;
    text.Format("%d", int(m_list[i]));
    if (CWnd* pEdit = GetDlgItem(kFields[i].editId)) pEdit->SetWindowText(text);
  }
}

void CTableParamSetting::OnDefaults() {
  m_list.SetSize(5);
  for (int i = 0; i < 5; ++i) m_list[i] = kDefaultIntervals[i];
  FillFields();
}

BOOL CTableParamSetting::ValidateFields() {
  m_list.SetSize(5);
  for (int i = 0; i < 5; ++i) {
    CWnd* pEdit = GetDlgItem(kFields[i].editId);
    if (!pEdit) continue;
    CString text;
    pEdit->GetWindowText(text);
    // Empty or non-numeric text gives 0, which the lower limit refuses; "12x" reads as 12.
    const long value = std::strtol(text, nullptr, 10);
    // Stored before the check, so a refused value stays in m_list, while the caller's list is
    // still untouched.
    m_list[i] = DWORD(value);
    if (value < 1 || value > kFields[i].acceptMax) {
      CString notice;
      // "区间%d设置错误，只能设置1~%d之间的值!"
      notice.Format("\xC7\xF8\xBC\xE4%d\xC9\xE8\xD6\xC3\xB4\xED\xCE\xF3\xA3\xAC\xD6\xBB\xC4\xDC\xC9\xE8\xD6\xC3"
                    "1~%d\xD6\xAE\xBC\xE4\xB5\xC4\xD6\xB5!",
                    i + 1, kFields[i].acceptMax);
      AnalysisMessageBox(this, notice, "\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);  // 提示
      if (CWnd* pField = GetDlgItem(kFields[i].editId)) pField->SetFocus();
      return FALSE;
    }
  }
  return TRUE;
}

void CTableParamSetting::OnOK() {
  if (!m_pOwnerList) return;
  if (!ValidateFields()) return;
  // A caller's list that did not have five entries counts as changed, even if the user edited
  // nothing.
  bool bSame = m_pOwnerList->GetSize() == m_list.GetSize();
  for (INT_PTR i = 0; bSame && i < m_list.GetSize(); ++i) bSame = m_pOwnerList->GetAt(i) == m_list[i];
  // An unchanged list ends as cancel: the caller has nothing to calculate again.
  if (bSame) {
    CQevBaseDialog::OnCancel();
    return;
  }
  m_pOwnerList->Copy(m_list);
  CQevBaseDialog::OnOK();
}
