#include "app/startup/prompts/UserAgreement.h"

#include <ctime>
#include <string>

#include "app/res/resource.h"
#include "core/base/Paths.h"

#define TEXT_CLOSE "\xB9\xD8\xB1\xD5"  // 关闭

namespace {

// The rich edit's word-wrap options: words are not broken across lines.
constexpr UINT kSetWordWrapMode = WM_USER + 102;  // EM_SETWORDWRAPMODE
constexpr WPARAM kWordBreak = 0x20;               // WBF_WORDBREAK
constexpr int kMaxAgreementBytes = 10000;
constexpr char kTitleMarker[] = "<title/>";
constexpr char kStampStart[] = "<Agreed at:";

}  // namespace

IMPLEMENT_DYNAMIC(CDlgAgreement, CQevBaseDialog)

CDlgAgreement::CDlgAgreement(CWnd* pParent) : CQevBaseDialog(IDD_AGREEMENT, pParent) {}

INT_PTR CDlgAgreement::ShowModal(LPCSTR pszCaption, LPCSTR pszBody) {
  m_strCaption.Format("%s", pszCaption ? pszCaption : "");
  m_strBody.Format("%s", pszBody ? pszBody : "");
  return DoModal();
}

BOOL CDlgAgreement::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);
  CWnd* pText = GetDlgItem(IDC_AGREEMENT_TEXT);
  if (pText) {
    pText->SetWindowText(m_strBody);
    pText->SendMessage(kSetWordWrapMode, kWordBreak, 0);
    pText->SetFocus();
  }
  if (m_bViewOnly) {
    if (CWnd* pOk = GetDlgItem(IDOK)) pOk->ShowWindow(SW_HIDE);
    if (CWnd* pCancel = GetDlgItem(IDCANCEL)) pCancel->SetWindowText(TEXT_CLOSE);
  }
  return FALSE;  // the focus is set
}

void CheckUserAgreementFile(LPCSTR pszPath, BYTE* pbAgreed, CWnd* pOwner) {
  CFile file;
  if (!file.Open(pszPath, CFile::modeReadWrite | CFile::shareDenyNone)) {
    *pbAgreed = 1;
    return;
  }
  std::string text(kMaxAgreementBytes, '\0');
  UINT nRead = 0;
  try {
    nRead = file.Read(text.data(), kMaxAgreementBytes);
  } catch (CException* e) {
    e->Delete();
    *pbAgreed = 1;
    return;
  }
  text.resize(nRead);
  text.resize(strlen(text.c_str()));  // the text ends at its first zero byte

  if (!*pbAgreed) {
    const size_t nMarker = text.find(kTitleMarker);
    if (nMarker == std::string::npos || nMarker == 0) {
      *pbAgreed = 1;
      return;
    }
    // The marker and the line break after it are not shown.
    const std::string caption = text.substr(0, nMarker);
    const std::string body = text.size() > nMarker + 10 ? text.substr(nMarker + 10) : std::string();
    CDlgAgreement dialog(pOwner);
    if (dialog.ShowModal(caption.c_str(), body.c_str()) != IDOK) return;
    char szStamp[64] = "";
    const time_t now = time(nullptr);
    struct tm local {};
    localtime_r(&now, &local);
    strftime(szStamp, sizeof szStamp, "<Agreed at:%Y-%m-%d %H:%M:%S>", &local);
    std::string accepted = caption + szStamp + text.substr(nMarker + strlen(kTitleMarker));
    try {
      // The stamped text is longer than the marker it replaces: nothing of the old text stays.
      file.SeekToBegin();
      file.Write(accepted.data(), UINT(accepted.size()));
      file.Flush();
    } catch (CException* e) {
      e->Delete();
    }
    *pbAgreed = 1;
    return;
  }
  // Accepted earlier in this run: the stamped text again, for reading only.
  const size_t nStamp = text.find(kStampStart);
  const size_t nEnd = text.find('>');
  if (nStamp == std::string::npos || nStamp == 0 || nEnd == std::string::npos || nStamp >= nEnd) return;
  CDlgAgreement dialog(pOwner);
  dialog.m_bViewOnly = 1;
  const std::string body = text.size() > nEnd + 3 ? text.substr(nEnd + 3) : std::string();
  dialog.ShowModal(text.substr(0, nStamp).c_str(), body.c_str());
}

void CheckUserAgreement(BYTE* pbAgreed, CWnd* pOwner) {
  CheckUserAgreementFile(GetPathOfType(PATH_SETTING) + "Agreement.txt", pbAgreed, pOwner);
}
