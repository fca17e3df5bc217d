/*
 * Lets the user tick info providers and pick the current one. OnInitDialog fills both lists from
 * the keys of infopath.ini and reads the ticks from the info settings profile; OnOK writes the
 * ticks back to that same profile and hands the picked name to SetInfoProviderConfig. Provider
 * names serve as the ini keys, so both directions must use the same section and the unchanged
 * names.
 */
#include "info/web/KPDlgZiXunSetting.h"

#include "core/base/Paths.h"
#include "core/info/InfoProvider.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "info/web/res/InfoWebIds.h"

namespace {
const char kProviderSection[] = "\xD7\xCA\xD1\xB6\xC9\xCC\xC5\xE4\xD6\xC3";  // 资讯商配置
}  // namespace

CString GetInfoSettingsProfile() {
  CWinApp* pApp = AfxGetApp();
  if (pApp && pApp->m_pszProfileName) return pApp->m_pszProfileName;
  return GetPathOfType(PATH_SETTING) + "ZindleStar.ini";
}

IMPLEMENT_DYNAMIC(CKPDlgZiXunSetting, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CKPDlgZiXunSetting, CQevBaseDialog)
END_MESSAGE_MAP()

CKPDlgZiXunSetting::CKPDlgZiXunSetting(CWnd* pParent) : CQevBaseDialog(IDD_ZIXUN_SETTING, pParent) {}

void CKPDlgZiXunSetting::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ZIXUN_PROVIDERS, m_Providers);
  DDX_Control(pDX, IDC_ZIXUN_CURRENT, m_Current);
}

BOOL CKPDlgZiXunSetting::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  CStringArray providers;
  ReadIniSectionKeys(nullptr, providers, GetPathOfType(PATH_SETTING) + "infopath.ini");
  // Without providers both lists stay empty, and OnOK then writes nothing.
  if (providers.GetSize() == 0) return FALSE;
  const CString strProfile = GetInfoSettingsProfile();
  for (INT_PTR i = providers.GetSize() - 1; i >= 0; --i) {
    // The tick is set through the row AddString returns, because a sorted list may not place the
    // name at the end. A provider with no stored value counts as ticked (default 1).
    const int nRow = m_Providers.AddString(providers[i]);
    m_Providers.SetCheck(nRow, ReadIniIntDefault(kProviderSection, providers[i], 1, strProfile) ? 1 : 0);
    m_Current.AddString(providers[i]);
  }
  // The row that starts with the current name: in sorted order the name itself comes before
  // any longer name it begins.
  m_Current.SelectString(-1, GetInfoProviderConfig());
  return TRUE;
}

void CKPDlgZiXunSetting::OnOK() {
  const CString strProfile = GetInfoSettingsProfile();
  for (int i = 0, n = m_Providers.GetCount(); i < n; ++i) {
    CString strName;
    m_Providers.GetText(i, strName);
    WriteIniInt(kProviderSection, strName, m_Providers.GetCheck(i) ? 1 : 0, strProfile);
  }
  // With nothing picked GetCurSel gives -1, and the current provider stays as it was.
  if (const int nPicked = m_Current.GetCurSel(); nPicked >= 0) {
    CString strName;
    m_Current.GetLBText(nPicked, strName);
    SetInfoProviderConfig(strName, TRUE);
  }
  CQevBaseDialog::OnOK();
}

BOOL ShowInfoProviderSettings(CWnd* pParent) {
  CKPDlgZiXunSetting dialog(pParent);
  return dialog.DoModal() == IDOK;
}
