/*
 * Shows the connection options held in the shared site data of CCommHandleManager and writes
 * changes back to it. Opening the page fills the controls from that data, then
 * ApplyBrowserSettings lays the browser's own dial-up and proxy state over them when the browser
 * switch is on. The click handlers store their switch at once and enable the controls that depend
 * on it. The dial-up entry, the operator and the ask switch wait for StoreShownValues, which runs
 * when the page is left or confirmed.
 */
#include "commlib/windows/PropertyPageSetting.h"

#include <cstring>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/session/CommSettings.h"
#include "commlib/windows/MEKDlgProxyList.h"
#include "commlib/session/RasApi.h"
#include "commlib/res/CommWindowIds.h"
#include "core/base/FixedField.h"
#include "core/settings/IniSettings.h"

namespace {
// "电信宽带", "网通宽带", "其他"
constexpr const char* kSettingOperators[] = {"\xb5\xe7\xd0\xc5\xbf\xed\xb4\xf8", "\xcd\xf8\xcd\xa8\xbf\xed\xb4\xf8",
                                      "\xc6\xe4\xcb\xfb"};

// Both ends are trimmed so that padding in the stored field does not spoil the comparison with the
// dial-up entry names.
CString Trimmed(const char* text, size_t width) {
  CString s = FieldText(text, width);
  s.Trim();
  return s;
}
}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPageSetting, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CPropertyPageSetting, CQevPropertyPage)
  ON_BN_CLICKED(IDC_BROWSER_SETTINGS, OnBrowserSettings)
  ON_BN_CLICKED(IDC_USE_DIALUP, OnUseDialUp)
  ON_BN_CLICKED(IDC_USE_PROXY, OnUseProxy)
  ON_BN_CLICKED(IDC_PROXY_SETUP, OnProxySetup)
  ON_BN_CLICKED(IDC_AUTO_RECONNECT, OnAutoReconnect)
  ON_BN_CLICKED(IDC_FASTEST_SITE, OnFastestSite)
  ON_BN_CLICKED(IDC_COMMON_USER, OnCommonUser)
  ON_BN_CLICKED(IDC_SPEED_TEST, OnSpeedTest)
END_MESSAGE_MAP()

CPropertyPageSetting::CPropertyPageSetting() : CQevPropertyPage(IDD_PAGE_SETTING) {
  UseCommTemplate(*this, IDD_PAGE_SETTING);
}

CPropertyPageSetting::~CPropertyPageSetting() = default;

void CPropertyPageSetting::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DIALUP_LIST, m_dialUpList);
  DDX_Control(pDX, IDC_OPERATOR, m_operatorList);
}

BOOL CPropertyPageSetting::OnInitDialog() {
  // The base call runs the data exchange that attaches the two combo boxes, so it has to come
  // before they are used.
  CQevPropertyPage::OnInitDialog();
  const SiteBlock& site = CCommHandleManager::Get().SiteData();
  CheckDlgButton(IDC_BROWSER_SETTINGS, site.bUseBrowserSettings ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_USE_DIALUP, site.bUseDialUp ? BST_CHECKED : BST_UNCHECKED);
  m_dialUpList.EnableWindow(site.bUseDialUp != 0);

  CStringArray entries;
  if (CRasApi::ListEntries(entries) > 0) {
    CString wanted = Trimmed(site.szDialEntry, sizeof site.szDialEntry);
    // Index 0 is also the fallback: when no entry has the stored name, the first one is selected.
    // The index counts in the entries array, so the list must keep the order of insertion.
    int chosen = 0;
    for (int i = 0; i < entries.GetSize(); ++i) {
      m_dialUpList.AddString(entries[i]);
      CString name = entries[i];
      name.Trim();
      if (chosen == 0 && name.CompareNoCase(wanted) == 0) chosen = i;
    }
    m_dialUpList.SetCurSel(chosen);
  }
  CheckDlgButton(IDC_USE_PROXY, site.bUseProxy ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_PROXY_SETUP)->EnableWindow(site.bUseProxy != 0);
  CheckDlgButton(IDC_AUTO_RECONNECT, site.bAutoReconnect ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_FASTEST_SITE, site.bFastestSite ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_COMMON_USER, site.bCommonUser ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_FASTEST_SITE)->EnableWindow(site.bAutoReconnect != 0);
  GetDlgItem(IDC_COMMON_USER)->ModifyStyle(WS_VISIBLE, 0);
  for (const char* name : kSettingOperators) m_operatorList.AddString(name);
  // A stored index beyond the list leaves the combo without a selection, and StoreShownValues then
  // saves 0.
  if (site.bOperator < m_operatorList.GetCount()) m_operatorList.SetCurSel(site.bOperator);
  CheckDlgButton(IDC_ASK_OPERATOR, site.bAskOperator ? BST_CHECKED : BST_UNCHECKED);
  // The browser's choices last, so that they show over the stored ones.
  ApplyBrowserSettings();
  return TRUE;
}

void CPropertyPageSetting::ApplyBrowserSettings() {
  BYTE browser = Checked(IDC_BROWSER_SETTINGS);
  CCommHandleManager::Get().SiteData().bUseBrowserSettings = browser;
  GetDlgItem(IDC_USE_DIALUP)->EnableWindow(!browser);
  GetDlgItem(IDC_USE_PROXY)->EnableWindow(!browser);
  // With the switch off, the proxy button and the dial-up list follow their own check boxes again;
  // the marks themselves stay as they are shown.
  if (!browser) {
    GetDlgItem(IDC_PROXY_SETUP)->EnableWindow(Checked(IDC_USE_PROXY));
    m_dialUpList.EnableWindow(Checked(IDC_USE_DIALUP));
    return;
  }
  BOOL noNet = FALSE;
  CString entry;
  BOOL dials = ReadBrowserDialUpEntry(noNet, entry);
  // Setting the mark from code sends no click, so OnUseDialUp does not run and the site data keeps
  // its own value until StoreShownValues.
  CheckDlgButton(IDC_USE_DIALUP, dials ? BST_CHECKED : BST_UNCHECKED);
  if (dials && !entry.IsEmpty()) {
    for (int i = 0; i < m_dialUpList.GetCount(); ++i) {
      CString name;
      m_dialUpList.GetLBText(i, name);
      // The match is by prefix: the browser entry "ADSL" also selects a list item "ADSL 2". The
      // first such item wins, and without one the selection stays.
      if (name.Find(entry) == 0) {
        m_dialUpList.SetCurSel(i);
        break;
      }
    }
  }
  m_dialUpList.EnableWindow(FALSE);
  ProxySettings proxy;
  CIniSettings settings;
  // Just the result of the call is shown; the values read into proxy are dropped.
  CheckDlgButton(IDC_USE_PROXY, settings.ReadBrowserProxy(&proxy, 0xFFFF) ? BST_CHECKED : BST_UNCHECKED);
  GetDlgItem(IDC_PROXY_SETUP)->EnableWindow(FALSE);
}

void CPropertyPageSetting::OnBrowserSettings() { ApplyBrowserSettings(); }

void CPropertyPageSetting::OnUseDialUp() {
  CCommHandleManager::Get().SiteData().bUseDialUp = Checked(IDC_USE_DIALUP);
  m_dialUpList.EnableWindow(Checked(IDC_USE_DIALUP));
}

void CPropertyPageSetting::OnUseProxy() {
  CCommHandleManager::Get().SiteData().bUseProxy = Checked(IDC_USE_PROXY);
  GetDlgItem(IDC_PROXY_SETUP)->EnableWindow(Checked(IDC_USE_PROXY));
}

void CPropertyPageSetting::OnProxySetup() {
  MEKDlgProxyList dlg(this);
  dlg.DoModal();
}

void CPropertyPageSetting::OnAutoReconnect() {
  CCommHandleManager::Get().SiteData().bAutoReconnect = Checked(IDC_AUTO_RECONNECT);
  // Disabling the box does not clear bFastestSite, so the choice is back when reconnecting is
  // switched on again.
  GetDlgItem(IDC_FASTEST_SITE)->EnableWindow(Checked(IDC_AUTO_RECONNECT));
}

void CPropertyPageSetting::OnFastestSite() { CCommHandleManager::Get().SiteData().bFastestSite = Checked(IDC_FASTEST_SITE); }

void CPropertyPageSetting::OnCommonUser() { CCommHandleManager::Get().SiteData().bCommonUser = Checked(IDC_COMMON_USER); }

void CPropertyPageSetting::OnSpeedTest() {}

// While the browser switch is on, the two check boxes show the browser's state, and that is what
// gets stored here.
void CPropertyPageSetting::StoreShownValues() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  int entry = m_dialUpList.GetCurSel();
  // Without a selection, as when no dial-up entry exists, the stored name is kept.
  if (entry >= 0) {
    CString name;
    m_dialUpList.GetLBText(entry, name);
    CopyField(site.szDialEntry, sizeof site.szDialEntry, name);
  }
  site.bUseDialUp = Checked(IDC_USE_DIALUP);
  site.bUseProxy = Checked(IDC_USE_PROXY);
  int op = m_operatorList.GetCurSel();
  // No selection is -1, which would become 255 in a byte, so it is stored as 0.
  site.bOperator = static_cast<BYTE>(op < 0 ? 0 : op);
  site.bAskOperator = Checked(IDC_ASK_OPERATOR);
}

BOOL CPropertyPageSetting::OnKillActive() {
  // The base class can refuse to let the page go; nothing is stored in that case.
  if (!CQevPropertyPage::OnKillActive()) return FALSE;
  StoreShownValues();
  return TRUE;
}

void CPropertyPageSetting::OnOK() {
  // A property page gets its window when it is first shown. A page that was never opened has no
  // controls to read, and the stored values must stay.
  if (m_hWnd) StoreShownValues();
  CQevPropertyPage::OnOK();
}
