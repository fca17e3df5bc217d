/*
 * Lets the user edit one proxy and hands the result back through the public members. UpdateData
 * moves address, port, account and name between members and controls, while the kind travels
 * separately through the radio buttons and m_nKind. The caller fills the members before the dialog
 * opens, because OnInitDialog remembers the starting name. OK reads the controls again, refuses
 * missing input, builds the section name and looks for a clash in the settings file before
 * closing. Saving the proxy is left to the caller.
 */
#include "commlib/windows/DlgProxySetting.h"

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/session/CommSettings.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
constexpr char kCaption[] = "\xc9\xe8\xd6\xc3\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7";  // 设置代理服务器
// "请输入代理服务器的IP地址!", "请输入代理服务器的端口号!", "请输入代理服务器的代理名称!"
constexpr char kProxyNoAddress[] =
    "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4IP\xb5\xd8\xd6\xb7!";
constexpr char kProxyNoPort[] =
    "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4\xb6\xcb\xbf\xda\xba\xc5!";
constexpr char kProxyNoName[] =
    "\xc7\xeb\xca\xe4\xc8\xeb\xb4\xfa\xc0\xed\xb7\xfe\xce\xf1\xc6\xf7\xb5\xc4\xb4\xfa\xc0\xed\xc3\xfb\xb3\xc6!";
constexpr char kProxyNameTaken[] = "\xb8\xc3\xc3\xfb\xb3\xc6\xd2\xd1\xbe\xad\xb4\xe6\xd4\xda!";  // 该名称已经存在!
constexpr char kSwitchSection[] =
    "\xcd\xa8\xd1\xb6\xc9\xe8\xd6\xc3-\xca\xd0\xb3\xa1\xb7\xd6\xc0\xe0\xbf\xaa\xb9\xd8";  // 通讯设置-市场分类开关
constexpr char kProxyTradingKey[] = "\xbd\xbb\xd2\xd7";                                        // 交易

// Pairs a kind number with its radio button. The numbers have a gap at 4, so a kind is looked up
// here and cannot serve as an index.
struct KindButton {
  int kind;
  int id;
} const kKindButtons[] = {{0, IDC_PROXY_SOCKS4},
                          {1, IDC_PROXY_CONNECT},
                          {2, IDC_PROXY_SOCKS5},
                          {3, IDC_PROXY_HTTPGET},
                          {5, IDC_PROXY_SOCKS4A}};
}  // namespace

// The literal is split because a hex escape swallows every hex digit after it: "\xed1" would be
// read as one escape.
CString ProxySectionName(LPCSTR lpszName) { return CString("\xb4\xfa\xc0\xed" "1-") + (lpszName ? lpszName : ""); }

BOOL CDlgProxySetting::TradingConditionHolds() {
  if (CCommHandleManager::Get().SiteData().dwTradingWindow == 0) return FALSE;
  return ReadIniIntDefault(kSwitchSection, kProxyTradingKey, 0, CommSettings().programProfile.c_str()) != 0;
}

BEGIN_MESSAGE_MAP(CDlgProxySetting, CQevBaseDialog)
  ON_COMMAND_RANGE(IDC_PROXY_CONNECT, IDC_PROXY_SOCKS4A, OnKind)
  ON_BN_CLICKED(IDC_PROXY_SOCKS5, OnSocks5)
END_MESSAGE_MAP()

CDlgProxySetting::CDlgProxySetting(CWnd* pParent) : CQevBaseDialog(IDD_PROXY_SETTING, pParent) {
  UseCommTemplate(*this, IDD_PROXY_SETTING);
}

CDlgProxySetting::~CDlgProxySetting() = default;

void CDlgProxySetting::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_SERVER_ADDRESS, m_strAddress);
  DDX_Text(pDX, IDC_PROXY_USER, m_strUser);
  DDX_Text(pDX, IDC_PROXY_PASSWORD, m_strPassword);
  DDX_Text(pDX, IDC_PROXY_NAME, m_strName);
  // The port: shown with "%d", read back as a number (no number reads as 0).
  if (pDX->m_bSaveAndValidate) {
    // atoi stops at the first character that is not a digit: "80a" gives 80 and "abc" gives 0,
    // which OnOK refuses.
    char text[32] = "";
    GetDlgItemText(IDC_SERVER_PORT, text, sizeof text);
    m_nPort = atoi(text);
  } else {
    CString text;
    text.Format("%d", m_nPort);
    SetDlgItemText(IDC_SERVER_PORT, text);
  }
}

BOOL CDlgProxySetting::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  BOOL noGet = TradingConditionHolds();
  if (noGet) GetDlgItem(IDC_PROXY_HTTPGET)->ShowWindow(SW_HIDE);
  // A stored kind 3 is shown as 1 when its button is hidden. Only the check mark moves here;
  // m_nKind stays 3 until a click or OnOK.
  int kind = m_nKind == 3 && noGet ? 1 : m_nKind;
  for (const KindButton& b : kKindButtons) CheckDlgButton(b.id, b.kind == kind ? BST_CHECKED : BST_UNCHECKED);
  m_strStartName = m_strName;
  return TRUE;
}

void CDlgProxySetting::OnKind(UINT nID) {
  for (const KindButton& b : kKindButtons)
    if (b.id == static_cast<int>(nID)) m_nKind = b.kind;
}

void CDlgProxySetting::OnSocks5() { m_nKind = 2; }

void CDlgProxySetting::OnOK() {
  if (!UpdateData(TRUE)) return;
  // A kind the dialog does not show (HTTP<Get> under the trading condition) is not kept.
  for (const KindButton& b : kKindButtons)
    if (IsDlgButtonChecked(b.id) == BST_CHECKED) m_nKind = b.kind;
  // The tests run in this order, so only the first gap is reported.
  const char* refusal = m_strAddress.IsEmpty() ? kProxyNoAddress
                        : m_nPort <= 0         ? kProxyNoPort
                        : m_strName.IsEmpty()  ? kProxyNoName
                                               : nullptr;
  if (refusal) {
    ::MessageBox(m_hWnd, refusal, kCaption, MB_OK | MB_ICONINFORMATION);
    return;
  }
  m_strSection = ProxySectionName(m_strName);
  // An unchanged name would clash with its own section, so only a new name is searched for. Case
  // does not count: "Home" changed to "HOME" skips the search.
  if (m_strName.CompareNoCase(m_strStartName) != 0) {
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, CCommHandleManager::SettingsFile());
    for (int i = 0; i < sections.GetSize(); ++i) {
      if (sections[i].CompareNoCase(m_strSection) == 0) {
        AfxMessageBox(kProxyNameTaken, MB_OK);
        GetDlgItem(IDC_PROXY_NAME)->SetFocus();
        return;
      }
    }
  }
  EndDialog(IDOK);
}
