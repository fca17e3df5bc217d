/*
 * Edits one server's name, address, port, account and network operator, and builds the names under
 * which servers are stored. The caller fills the members with the bare name and reads them back
 * after OK. DoDataExchange both moves the data and refuses bad input, and on the way it turns the
 * bare name into "<kind word>-<name>". OnOK depends on that, since it compares the full name with
 * the sections of the profile. A refusal or a clash leaves the dialog open.
 */
#include "commlib/windows/DlgServerAddress.h"

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/session/CommSettings.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
// "行情" "期货" "资讯" "外汇" "港股" "外盘" "交易"
constexpr const char* kKindWords[] = {"\xd0\xd0\xc7\xe9", "\xc6\xda\xbb\xf5", "\xd7\xca\xd1\xb6", "\xcd\xe2\xbb\xe3",
                                      "\xb8\xdb\xb9\xc9", "\xcd\xe2\xc5\xcc", "\xbd\xbb\xd2\xd7"};
// "电信宽带", "网通宽带", "其他"
constexpr const char* kOperators[] = {"\xb5\xe7\xd0\xc5\xbf\xed\xb4\xf8", "\xcd\xf8\xcd\xa8\xbf\xed\xb4\xf8",
                                      "\xc6\xe4\xcb\xfb"};
constexpr char kPromptCaption[] = "\xcc\xe1\xca\xbe";                          // 提示
constexpr char kNoPort[] = "\xc7\xeb\xca\xe4\xc8\xeb\xb6\xcb\xbf\xda!";          // 请输入端口!
constexpr char kNoName[] = "\xc7\xeb\xca\xe4\xc8\xeb\xc3\xfb\xb3\xc6!";          // 请输入名称!
constexpr char kNoAddress[] = "\xc7\xeb\xca\xe4\xc8\xeb\xb5\xd8\xd6\xb7!";       // 请输入地址!
constexpr char kNameTaken[] = "\xc3\xfb\xb3\xc6\xd2\xd1\xbe\xad\xb4\xe6\xd4\xda!";  // 名称已经存在!

// Refuses the input with a prompt and goes back to the control.
[[noreturn]] void Refuse(CDataExchange* pDX, int nIDC, LPCSTR text) {
  // PrepareEditCtrl notes which control gets the focus back. Fail throws, UpdateData catches it
  // and returns FALSE, so no exchange step after a refusal runs.
  pDX->PrepareEditCtrl(nIDC);
  CommPrompt(pDX->m_pDlgWnd, text, MB_ICONINFORMATION);
  pDX->Fail();
}
}  // namespace

// Kinds count from 1 and the table from 0: kind 2 gives kKindWords[1], "期货". Kinds outside 1 to 7
// give an empty word.
CString KindWord(int nKind) { return nKind >= 1 && nKind <= 7 ? CString(kKindWords[nKind - 1]) : CString(); }

CString KindName(int nKind, LPCSTR lpszName) { return KindWord(nKind) + "-" + (lpszName ? lpszName : ""); }

CString DisplayName(LPCSTR lpszSection) {
  CString name(lpszSection ? lpszSection : "");
  // Only the first dash separates, so a name may contain dashes itself: "期货-A-B" gives "A-B".
  int dash = name.Find('-');
  return dash < 0 ? name : name.Mid(dash + 1);
}

int CommPrompt(CWnd* pParent, LPCSTR lpszText, UINT nIcon) {
  return ::MessageBox(pParent ? pParent->GetSafeHwnd() : nullptr, lpszText, kPromptCaption, MB_OK | nIcon);
}

BEGIN_MESSAGE_MAP(CDlgServerAddress, CQevBaseDialog)
END_MESSAGE_MAP()

CDlgServerAddress::CDlgServerAddress(CWnd* pParent, int nMode, BYTE nKind)
    : CQevBaseDialog(nMode == MODE_SECOND_TEMPLATE ? IDD_SERVER_ADDRESS2 : IDD_SERVER_ADDRESS, pParent),
      m_nMode(nMode),
      m_nKind(nKind) {
  UseCommTemplate(*this, nMode == MODE_SECOND_TEMPLATE ? IDD_SERVER_ADDRESS2 : IDD_SERVER_ADDRESS);
}

CDlgServerAddress::~CDlgServerAddress() = default;

void CDlgServerAddress::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OPERATOR, m_operatorCombo);
  if (!pDX->m_bSaveAndValidate) {
    DDX_Text(pDX, IDC_SERVER_NAME, m_strName);
    DDX_Text(pDX, IDC_SERVER_PORT, m_nPort);
    DDX_Text(pDX, IDC_SERVER_ADDRESS, m_strAddress);
    DDX_Text(pDX, IDC_SERVER_USER, m_strUser);
    DDX_Text(pDX, IDC_SERVER_PASSWORD, m_strPassword);
    DDX_Check(pDX, IDC_SAVE_PASSWORD, m_nSavePassword);
    // A copy, because DDX_CBIndex needs an int and m_nOperator is a signed char. The list is still
    // empty during the first exchange, so OnInitDialog selects the entry later.
    int index = m_nOperator;
    DDX_CBIndex(pDX, IDC_OPERATOR, index);
    return;
  }
  // The port first: a missing one is the commonest slip and is named before anything else.
  char port[32] = "";
  GetDlgItemText(IDC_SERVER_PORT, port, sizeof port);
  // Tested before DDX_Text reads the number, which would answer an empty field with the
  // framework's own message.
  if (atoi(port) < 1) Refuse(pDX, IDC_SERVER_PORT, kNoPort);
  DDX_Text(pDX, IDC_SERVER_NAME, m_strName);
  // The limit applies to the bare name, before the kind word is added.
  DDV_MaxChars(pDX, m_strName, 64);
  DDX_Text(pDX, IDC_SERVER_PORT, m_nPort);
  DDX_Text(pDX, IDC_SERVER_ADDRESS, m_strAddress);
  DDX_Text(pDX, IDC_SERVER_USER, m_strUser);
  DDX_Text(pDX, IDC_SERVER_PASSWORD, m_strPassword);
  DDX_Check(pDX, IDC_SAVE_PASSWORD, m_nSavePassword);
  int index = 0;
  DDX_CBIndex(pDX, IDC_OPERATOR, index);
  // Must come before KindName, whose result contains at least the dash and is therefore never
  // empty.
  if (m_strName.IsEmpty()) Refuse(pDX, IDC_SERVER_NAME, kNoName);
  m_strName = KindName(m_nKind, m_strName);
  if (m_strAddress.IsEmpty()) Refuse(pDX, IDC_SERVER_ADDRESS, kNoAddress);
  // No selection comes back as -1 and is stored as 0.
  m_nOperator = static_cast<signed char>(index < 0 ? 0 : index);
}

BOOL CDlgServerAddress::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  for (const char* name : kOperators) m_operatorCombo.AddString(name);
  // A stored operator outside the list falls back to the first entry.
  if (m_nOperator < 0 || m_nOperator >= m_operatorCombo.GetCount()) m_nOperator = 0;
  m_operatorCombo.SetCurSel(m_nOperator);
  return TRUE;
}

void CDlgServerAddress::OnOK() {
  // The exchange can fail after it has already replaced m_strName, for example on an empty
  // address, so the old value is kept for restoring.
  CString entered = m_strName;
  if (!UpdateData(TRUE)) {
    m_strName = entered;
    return;
  }
  CString start = KindName(m_nKind, m_strStartName);
  // A server that keeps its name would clash with its own section, so the search is skipped. A new
  // server is always checked.
  if (m_nMode != MODE_ADD && m_strName.CompareNoCase(start) == 0) {
    EndDialog(IDOK);
    return;
  }
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, CommSettings().profilePath.c_str());
  for (int i = 0; i < sections.GetSize(); ++i) {
    if (sections[i].CompareNoCase(m_strName) == 0) {
      CommPrompt(this, kNameTaken, MB_ICONWARNING);
      // Takes off the kind word that the exchange added, so the member holds the bare name for the
      // next try.
      m_strName = DisplayName(m_strName);
      GetDlgItem(IDC_SERVER_NAME)->SetFocus();
      return;
    }
  }
  EndDialog(IDOK);
}
