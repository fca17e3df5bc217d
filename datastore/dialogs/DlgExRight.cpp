/*
 * Edits a private copy of one ex-rights entry. OnInitDialog turns the stored per-share figures
 * into text per ten shares, and OnOK turns the text back and closes the dialog, after which the
 * opener reads the copy. Cancelling leaves the copy as it came in.
 */
#include "datastore/dialogs/DlgExRight.h"

#include <cstdlib>

#include "core/base/DateHelpers.h"
#include "datastore/files/KLineTime.h"
#include "datastore/res/DataMaintainIds.h"

BEGIN_MESSAGE_MAP(CDlgExRight, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgExRight::CDlgExRight(CWnd* pParent, int nMode, const ExRightEntry& item)
    : CQevBaseDialog(IDD_EXRIGHT_EDIT, pParent), m_nMode(nMode), m_Item(item) {}

void CDlgExRight::ShowValue(int nId, float fValue) {
  // A zero leaves its box untouched instead of showing 0.000. ReadValue turns a blank box back
  // into 0, since atof yields 0 for text that does not begin with a number.
  if (fValue == 0) return;
  CString text;
  text.Format("%.3f", fValue);
  SetDlgItemText(nId, text);
}

double CDlgExRight::ReadValue(int nId) {
  CString text;
  GetDlgItemText(nId, text);
  return atof(text);
}

BOOL CDlgExRight::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  m_Date.SubclassDlgItem(IDC_EXRIGHT_DATE, this);
  CTime first(1978, 1, 1, 0, 0, 0), last(2038, 1, 1, 0, 0, 0);
  m_Date.SetRange(&first, &last);
  if (m_Item.m_nDate != 0) {
    if (time_t t = DateToTime(m_Item.m_nDate)) m_Date.SetTime(CTime(t));
  }
  // Ratios and dividend are scaled by ten: a stored 0.3 appears as 3.000, and OnOK stores 3 * 0.1
  // again. The rights price is not scaled in either direction.
  ShowValue(IDC_EXRIGHT_BONUS, m_Item.m_fBonusRatio * 10);
  ShowValue(IDC_EXRIGHT_RIGHTS, m_Item.m_fRightsRatio * 10);
  ShowValue(IDC_EXRIGHT_PRICE, m_Item.m_fRightsPrice);
  ShowValue(IDC_EXRIGHT_DIVIDEND, m_Item.m_fDividend * 10);
  if (m_nMode == EXRIGHT_MODE_CHANGE) m_Date.EnableWindow(FALSE);
  return TRUE;
}

void CDlgExRight::OnOK() {
  CTime chosen;
  m_Date.GetTime(chosen);
  const int nDate = TimeToYmd(chosen.GetTime());
  if (nDate > GetTodayDate()) {
    // 对不起，您不能选择还没有到来的时间！请选择有效的时间...  /  警告：
    if (::MessageBox(m_hWnd, "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xC4\xFA\xB2\xBB\xC4\xDC\xD1\xA1\xD4\xF1\xBB\xB9\xC3\xBB\xD3\xD0\xB5"
                   "\xBD\xC0\xB4\xB5\xC4\xCA\xB1\xBC\xE4\xA3\xA1\xC7\xEB\xD1\xA1\xD4\xF1\xD3\xD0\xD0\xA7\xB5\xC4\xCA\xB1"
                   "\xBC\xE4...",
                   "\xBE\xAF\xB8\xE6\xA3\xBA", MB_YESNO) == IDYES)
      m_Date.SetFocus();
    // Both answers keep the dialog open; Yes also moves the focus to the date.
    return;
  }
  m_Item.m_nDate = nDate;
  m_Item.m_fBonusRatio = float(ReadValue(IDC_EXRIGHT_BONUS) * 0.1);
  m_Item.m_fRightsRatio = float(ReadValue(IDC_EXRIGHT_RIGHTS) * 0.1);
  m_Item.m_fRightsPrice = float(ReadValue(IDC_EXRIGHT_PRICE));
  m_Item.m_fDividend = float(ReadValue(IDC_EXRIGHT_DIVIDEND) * 0.1);
  // Four zeros mean that there is no entry. Adding stops at date 0, while changing puts the
  // entry's own date back.
  if (m_Item.m_fBonusRatio == 0 && m_Item.m_fRightsRatio == 0 && m_Item.m_fRightsPrice == 0 && m_Item.m_fDividend == 0)
    m_Item.m_nDate = 0;
  EndDialog(IDOK);
}
