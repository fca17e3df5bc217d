// The user agreement of Setting\Agreement.txt: shown until it is accepted, then stamped with
// the time of acceptance; the menu command shows an accepted one again, for reading only.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

class CDlgAgreement : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgAgreement)
 public:
  explicit CDlgAgreement(CWnd* pParent = nullptr);

  // Shows the caption and the body; the dialog's result (IDOK: "同意").
  INT_PTR ShowModal(LPCSTR pszCaption, LPCSTR pszBody);

  CString m_strCaption;
  CString m_strBody;
  BYTE m_bViewOnly = 0;  // the OK button hidden, Cancel reads "关闭"

 protected:
  BOOL OnInitDialog() override;
};

// Runs the agreement for a run of the program: *pbAgreed set when it counts as accepted.
// Not yet accepted in this run (*pbAgreed 0): a file with the "<title/>" marker is shown,
// and "同意" stamps it; accepted (the menu command): an accepted file is shown for reading.
// A missing or unreadable file, or one without the marker, counts as accepted.
void CheckUserAgreement(BYTE* pbAgreed, CWnd* pOwner = nullptr);
// The agreement file of a given path (the above takes Setting\Agreement.txt).
void CheckUserAgreementFile(LPCSTR pszPath, BYTE* pbAgreed, CWnd* pOwner = nullptr);
