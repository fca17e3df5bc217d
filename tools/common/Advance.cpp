/*
 * Turns what the user typed into one binary record and hands it to the active frame's data
 * provider. OnOK composes the message from the controls and BuildFeedbackRecord packs it into
 * 8-byte blocks. OnOK doesn't call the base class's version, so sending leaves the dialog open
 * with an empty text box.
 */
#include "tools/common/Advance.h"

#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "core/connections/RequestHeader.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/res/CommonIds.h"

std::vector<BYTE> BuildFeedbackRecord(const CString& strMessage) {
  if (strMessage.IsEmpty()) return {};
  // The length is in bytes and includes the NUL: a 16-byte message gives 17, so (17 + 7) / 8 = 3
  // blocks, or 24 bytes after the header.
  const int nLength = strMessage.GetLength() + 1;
  const int nBlocks = (nLength + 7) / 8;
  std::vector<BYTE> record(sizeof(RequestHeader) + size_t(nBlocks) * 8, 0);
  RequestHeader header{};
  header.m_wType = FEEDBACK_REQUEST_TYPE;
  header.m_lRequester = nLength;
  header.m_nCount = SHORT(nBlocks);
  std::memcpy(record.data(), &header, sizeof header);
  // The NUL isn't copied: the zero-filled vector already supplies it and the padding of the last
  // block.
  std::memcpy(record.data() + sizeof header, static_cast<LPCSTR>(strMessage), size_t(nLength) - 1);
  return record;
}

IMPLEMENT_DYNAMIC(CAdvance, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CAdvance, CQevBaseDialog)
  ON_BN_CLICKED(IDC_ADVANCE_RETYPE, OnRetype)
END_MESSAGE_MAP()

CAdvance::CAdvance(CWnd* pParent) : CQevBaseDialog(IDD_ADVANCE, pParent) {}

BOOL CAdvance::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CheckRadioButton(IDC_ADVANCE_SUGGEST, IDC_ADVANCE_NO_CONNECT, IDC_ADVANCE_SUGGEST);
  return TRUE;
}

void CAdvance::OnRetype() {
  SetDlgItemText(IDC_ADVANCE_TEXT, "");
  if (CWnd* pEdit = GetDlgItem(IDC_ADVANCE_TEXT)) pEdit->SetFocus();
}

void CAdvance::OnOK() {
  static const struct {
    int nId;
    LPCSTR pszKind;
  } kKinds[] = {
      {IDC_ADVANCE_SUGGEST, "\xCE\xD2\xD2\xAA\xBD\xA8\xD2\xE9\r\n"},  // 我要建议\r\n
      {IDC_ADVANCE_OPINION, "\xCE\xD2\xB5\xC4\xD2\xE2\xBC\xFB\r\n"},  // 我的意见\r\n
      {IDC_ADVANCE_BUG, "\xB1\xA8\xB8\xE6" "BUG\r\n"},  // 报告BUG\r\n
      {IDC_ADVANCE_NO_CONNECT, "\xB1\xA8\xB8\xE6\xB2\xBB\xC4\xDC\xC1\xAC\xBD\xD3\xB7\xFE\xCE\xF1\xC6\xF7\r\n"},  // 报告不能连接服务器\r\n
  };
  // Stays empty if no button is checked; the message then has no kind line.
  CString kind;
  for (const auto& entry : kKinds)
    if (IsDlgButtonChecked(entry.nId)) kind = entry.pszKind;
  CString text;
  GetDlgItemText(IDC_ADVANCE_TEXT, text);
  CWnd* pEdit = GetDlgItem(IDC_ADVANCE_TEXT);
  // The typed text is tested, not the composed message, which the time and line breaks would make
  // non-empty anyway.
  if (text.IsEmpty()) {
    if (pEdit) pEdit->SetFocus();
    return;
  }
  const CString message =
      m_strHeader + "\r\n" + kind + CTime::GetCurrentTime().Format("%Y/%m/%d-%H:%M:%S") + "\r\n" + text + "\r\n\r\n\r\n\r\n";
  const std::vector<BYTE> record = BuildFeedbackRecord(message);
  if (CDataProvider* pProvider = GetActiveFrameProvider(); pProvider && !record.empty())
    pProvider->SendRequest(record.data(), int(record.size()), 0, 1);
  SetDlgItemText(IDC_ADVANCE_TEXT, "");
  if (pEdit) pEdit->SetFocus();
}
