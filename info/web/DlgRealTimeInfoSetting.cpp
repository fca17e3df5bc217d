/*
 * Fills a settings page with commentary categories read from serversetting.ini, one ini section
 * per server kind, and stores which of them are hidden. While the page is open the list rows are
 * the working state: a row's item data holds the category number and its image holds the shown or
 * hidden mark. Saving walks the rows again and writes the hidden numbers as one text, together
 * with the on/off flag, to the info settings profile. The switch is kept inverted: a ticked box
 * means the commentary is off and greys the list.
 */
#include "info/web/DlgRealTimeInfoSetting.h"

#include "core/base/Paths.h"
#include "core/connections/CommConnection.h"
#include "core/connections/CommDataManager.h"
#include "core/connections/RequestHeader.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "info/web/KPDlgZiXunSetting.h"
#include "info/web/res/InfoWebIds.h"
#include "tools/common/KPFloatWnd.h"

namespace {
const char kCommentSection[] = "\xCA\xB5\xCA\xB1\xBD\xE2\xC5\xCC";  // 实时解盘
const char kUserData[] = "UserData";
const char kOpenKey[] = "RealtimeInfoOpen";
const char kUnknownServer[] = "\xCE\xB4\xD6\xAA";  // 未知

int ConnectionOfKind(int nKind) {
  switch (nKind) {
    case 0x102: return CONNECTION_QUOTES;
    case 0x108: return CONNECTION_FUTURES;
    case 0x10B: return CONNECTION_INFO;
    case 0x109: return CONNECTION_FOREX;
    case 0x107: return CONNECTION_HK;
    case 0x10A: return CONNECTION_OVERSEAS;
    default: return CONNECTION_NONE;
  }
}
}  // namespace

// A missing manager, a missing connection, an unmapped kind and an empty server name all end in
// the same fallback text, so the result is not empty.
CString GetServerNameOfKind(int nKind) {
  CCommDataManager* pManager = GetCommDataManager();
  const int nId = ConnectionOfKind(nKind);
  CCommConnection* pConnection = pManager && nId > 0 ? pManager->GetConnection(nId) : nullptr;
  const CString strName = pConnection ? pConnection->GetServerName() : CString();
  return strName.IsEmpty() ? CString(kUnknownServer) : strName;
}

const int CDlgRealTimeInfoSetting::kServerKinds[6] = {0x10A, 0x107, 0x108, 0x109, 0x102, 0x10B};

IMPLEMENT_DYNAMIC(CDlgRealTimeInfoSetting, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CDlgRealTimeInfoSetting, CKPPropertyPageBase)
  ON_BN_CLICKED(IDC_REALTIME_OFF, OnSwitchOff)
END_MESSAGE_MAP()

CDlgRealTimeInfoSetting::CDlgRealTimeInfoSetting(CWnd* pOwner)
    : CKPPropertyPageBase(IDD_REALTIME_INFO_SETTING, pOwner) {}

void CDlgRealTimeInfoSetting::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_REALTIME_LIST, m_List);
}

BOOL CDlgRealTimeInfoSetting::OnInitDialog() {
  // The base call comes first because the dialog's data exchange attaches m_List to its control,
  // and the lines below already use it.
  CKPPropertyPageBase::OnInitDialog();
  m_List.SetStyleType(18);
  m_List.ModifyStyle(LVS_TYPEMASK, LVS_REPORT | LVS_SINGLESEL);
  CRect client;
  m_List.GetClientRect(&client);
  m_List.InsertColumn(0, "\xB7\xD6\xC0\xE0\xC3\xFB\xB3\xC6", LVCFMT_CENTER, int(client.Width() * 0.40));  // 分类名称
  m_List.InsertColumn(1, "\xB7\xFE\xCE\xF1\xC6\xF7", LVCFMT_CENTER, int(client.Width() * 0.49));  // 服务器
  const CString strFile = GetPathOfType(PATH_SETTING) + "serversetting.ini";
  for (int k = 0; k < 6; ++k) {
    CString strSection;
    // The kind is written in decimal, so kind 0x10A reads the section whose name ends in "-266".
    strSection.Format("%s-%d", kCommentSection, kServerKinds[k]);
    CStringArray keys;
    ReadIniSectionKeys(strSection, keys, strFile);
    const CString strServer = GetServerNameOfKind(kServerKinds[k]);
    for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
      const CString strValue = GetIniString(strSection, keys[i], "", strFile);
      const int nSemicolon = strValue.Find(';');
      // The name is the part before the first semicolon; a value without one is the name as a
      // whole.
      const CString strName = nSemicolon >= 0 ? strValue.Left(nSemicolon) : strValue;
      if (strValue.IsEmpty()) continue;
      const int nId = atoi(keys[i]);
      const int nRow = m_List.InsertItem(LVIF_TEXT | LVIF_IMAGE, k, strName, 0, 0,
                                         CKPFloatWnd::IsCategoryWanted(nId, TRUE), 0);
      if (nRow < 0) continue;
      m_List.SetItemData(nRow, DWORD_PTR(nId));
      m_List.SetItemText(nRow, 1, strServer);
    }
  }
  // A profile that lacks the key counts as switched on.
  const int nOpen = ReadIniIntDefault(kUserData, kOpenKey, 1, GetInfoSettingsProfile());
  CheckDlgButton(IDC_REALTIME_OFF, nOpen == 0 ? BST_CHECKED : BST_UNCHECKED);
  m_List.EnableWindow(nOpen != 0);
  return TRUE;
}

void CDlgRealTimeInfoSetting::OnSwitchOff() { m_List.EnableWindow(IsDlgButtonChecked(IDC_REALTIME_OFF) == 0); }

void CDlgRealTimeInfoSetting::OnOK() {
  CString strHidden;
  const int nRows = m_List.GetItemCount();
  int nHidden = 0;
  for (int i = 0; i < nRows; ++i) {
    LVITEM item{};
    item.mask = LVIF_IMAGE | LVIF_PARAM;
    item.iItem = i;
    // Image 0 is the hidden mark; rows with another image are left out of the saved text.
    if (!m_List.GetItem(&item) || item.iImage != 0) continue;
    ++nHidden;
    CString strId;
    strId.Format("%d", int(item.lParam));
    // Hidden categories 3 and 7 are saved as "3;7"; with nothing hidden an empty text replaces the
    // old one.
    if (!strHidden.IsEmpty()) strHidden += ";";
    strHidden += strId;
  }
  const CString strProfile = GetInfoSettingsProfile();
  WriteIniString(kUserData, kCommentSection, strHidden, strProfile);
  int nOpen;
  // Hiding all rows also switches the commentary off, whatever the box says. The test for nRows
  // keeps an empty list from doing so.
  if (nRows > 0 && nHidden == nRows) nOpen = 0;
  else nOpen = GetDlgItem(IDC_REALTIME_OFF) && IsDlgButtonChecked(IDC_REALTIME_OFF) ? 0 : 1;
  WriteIniInt(kUserData, kOpenKey, nOpen, strProfile);
  CKPPropertyPageBase::OnOK();
}
