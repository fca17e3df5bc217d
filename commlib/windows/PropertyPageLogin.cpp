/*
 * Runs the login dialog in several variants told apart by template id. The site block is the
 * shared state: DoDataExchange moves the common user and password between it and the edits, its
 * markers give the main kind, and the site list holds the servers of that kind. OnOK first stores
 * the edits, then ApplyLogin finds the server record and copies it into the caller's block, and a
 * failure there keeps the dialog open. Some variants draw a picture and treat rectangles on it as
 * buttons, which the mouse handlers resolve.
 */
#include "commlib/windows/PropertyPageLogin.h"

#include <cstring>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/session/CommSettings.h"
#include "commlib/windows/DlgServerAddress.h"
#include "core/base/FixedField.h"
#include "commlib/windows/SrvTest.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/IniSettings.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
constexpr char kMustAdd[] = "\xb1\xd8\xd0\xeb\xcc\xed\xbc\xd3\xd2\xbb\xb8\xf6\xb5\xd8\xd6\xb7\xa3\xa1";     // 必须添加一个地址！
constexpr char kMustChoose[] = "\xb1\xd8\xd0\xeb\xd1\xa1\xd4\xf1\xd2\xbb\xb8\xf6\xb5\xd8\xd6\xb7\xa3\xa1";  // 必须选择一个地址！
constexpr char kStyleSection[] = "\xd2\xb3\xc3\xe6\xb7\xe7\xb8\xf1";    // 页面风格
constexpr char kStyleKey[] = "\xb5\xb1\xc7\xb0\xb7\xe7\xb8\xf1";        // 当前风格
constexpr char kUserPages[] = "\xd3\xc3\xbb\xa7\xd2\xb3\xc3\xe6";       // 用户页面
constexpr char kForgotKey[] = "\xcd\xfc\xbc\xc7\xc3\xdc\xc2\xeb";       // 忘记密码
// Where the provider's "forgot password" page lives when the profile names none.
constexpr char kDefaultForgotPage[] = "https://www.example.com/forgot-password";
constexpr char kGuestValue[] = "vorp";
constexpr char kFixedValue[] = "plumbvest?>~<}{|:][=-ZDKM";
constexpr char kPositionSection[] = "LoginPostionSetting";
// A negative id for a hot area that has no control behind it, so PlaceLoginControl doesn't look
// one up.
enum { HOT_CLOSE = -9999 };

// The site name of a list entry: the text before its last "(" (which holds the address).
CString ServerNameOf(const CString& text) {
  // Searching from the end keeps brackets that belong to the name: "A(b)(c)" gives "A(b)". Text
  // without a bracket is returned whole.
  int open = text.ReverseFind('(');
  return open < 0 ? text : text.Left(open);
}

CString SettingFile(LPCSTR name) { return GetPathOfType(4) + name; }
}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPageLogin, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CPropertyPageLogin, CQevBaseDialog)
  ON_BN_CLICKED(IDC_AUTO_LOGIN, OnAutoLogin)
  ON_BN_CLICKED(IDC_LOGIN_COMMON_USER, OnCommonUser)
  ON_BN_CLICKED(11006, OnCommonUser)
  ON_BN_CLICKED(IDC_SAVE_ACCOUNT, OnSaveAccount)
  ON_BN_CLICKED(IDC_REGISTERED_USER, OnRegisteredUser)
  ON_CBN_SELCHANGE(IDC_SITE_LIST, OnSiteListChange)
  ON_BN_CLICKED(IDC_LOGIN_SETTINGS, OnSettings)
  ON_BN_CLICKED(IDC_LOGIN_SPEEDTEST, OnSpeedTest)
  ON_CONTROL(STN_CLICKED, IDC_FORGOT_PASSWORD, OnForgotPassword)
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

CPropertyPageLogin::CPropertyPageLogin(UINT nIDTemplate, CWnd* pParent)
    : CQevBaseDialog(nIDTemplate, pParent), m_nTemplateId(nIDTemplate) {
  UseCommTemplate(*this, nIDTemplate);
}

// The dialog owns the picture that LoadSkin allocates, and deleting the CBitmap also frees the
// bitmap handle attached to it.
CPropertyPageLogin::~CPropertyPageLogin() { delete m_pBackground; }

// The address page keeps at most one marker nonzero and stores the kind number in it, so the sum
// is the kind: 0,0,3,0,0,0 gives 3. With no marker set the result is 0, and callers test the range
// before using it as an index.
int CPropertyPageLogin::MainLoginKind() {
  const SiteBlock& site = CCommHandleManager::Get().SiteData();
  int sum = 0;
  for (BYTE marker : site.bMainMarket) sum += marker;
  return sum;
}

// Runs in both directions: UpdateData(FALSE) shows the stored user and password, UpdateData(TRUE)
// puts the typed ones into the site block in memory. In a template without these edits the local
// copies keep the stored values, so writing them back alters nothing.
void CPropertyPageLogin::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  CString user = FieldText(site.szCommonUser, sizeof site.szCommonUser);
  CString password = FieldText(site.szCommonPassword, sizeof site.szCommonPassword);
  if (GetDlgItem(IDC_LOGIN_USER)) DDX_Text(pDX, IDC_LOGIN_USER, user);
  if (GetDlgItem(IDC_LOGIN_PASSWORD)) DDX_Text(pDX, IDC_LOGIN_PASSWORD, password);
  if (pDX->m_bSaveAndValidate) {
    CopyField(site.szCommonUser, sizeof site.szCommonUser, user);
    CopyField(site.szCommonPassword, sizeof site.szCommonPassword, password);
  }
  // This method runs on each UpdateData, but the link is attached once only, and only where the
  // template has one.
  if (!m_forgotLink.m_hWnd && GetDlgItem(IDC_FORGOT_PASSWORD)) DDX_Control(pDX, IDC_FORGOT_PASSWORD, m_forgotLink);
}

// Null when the template has no site list; callers must test for it.
CComboBox* CPropertyPageLogin::SiteList() { return m_siteList.m_hWnd ? &m_siteList : nullptr; }

CComboBox* CPropertyPageLogin::StyleList() { return m_styleList.m_hWnd ? &m_styleList : nullptr; }

BOOL CPropertyPageLogin::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  // The controls exist only after the base call, and they have to be attached before
  // LoadLoginSiteList, which finds the list through SiteList.
  if (GetDlgItem(IDC_SITE_LIST)) m_siteList.SubclassDlgItem(IDC_SITE_LIST, this);
  if (GetDlgItem(IDC_PAGE_STYLE)) m_styleList.SubclassDlgItem(IDC_PAGE_STYLE, this);
  // These variants are set up entirely in InitSkinned and skip the style list, the check boxes and
  // the link below.
  if (m_nTemplateId == 11010 || m_nTemplateId == 11011 || m_nTemplateId == 11014) {
    InitSkinned();
    return TRUE;
  }
  LoadLoginSiteList();
  if (CComboBox* styles = StyleList()) {
    CString file = SettingFile("WindowStyle.ini");
    CString current = GetIniString(kStyleSection, kStyleKey, "", file);
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    int chosen = -1;
    for (int i = 0; i < sections.GetSize(); ++i) {
      // This section stores the current choice and is not a style itself.
      if (sections[i] == kStyleSection) continue;
      int index = static_cast<int>(styles->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(sections[i].GetString())));
      if (chosen < 0 && sections[i].CompareNoCase(current) == 0) chosen = index;
    }
    // An unknown or empty current style falls back to the first entry; an empty list keeps no
    // selection.
    if (styles->SendMessage(CB_GETCOUNT) > 0) styles->SendMessage(CB_SETCURSEL, chosen < 0 ? 0 : chosen);
  }
  const SiteBlock& site = CCommHandleManager::Get().SiteData();
  CheckDlgButton(IDC_AUTO_LOGIN, site.bAutoConnect ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LOGIN_COMMON_USER, site.bCommonUser ? BST_CHECKED : BST_UNCHECKED);
  UpdateSiteListEnable();
  m_forgotLink.m_crNormal = RGB(0, 0, 255);
  m_forgotLink.m_crHover = RGB(255, 0, 0);
  m_forgotLink.m_bUnderlineNormal = m_forgotLink.m_bUnderlineHover = TRUE;
  m_forgotLink.m_bActive = TRUE;
  if (m_nTemplateId == 11018) {
    // The skinned variant places its controls over its picture.
    if (!LoadSkin("LoginSkin.bmp")) return FALSE;
    static const struct {
      int id;
      const char* key;
    } kPlaces[] = {{IDC_SITE_LIST, "Address"},       {IDC_LOGIN_USER, "User"},       {IDC_LOGIN_PASSWORD, "PWD"},
                   {IDC_AUTO_LOGIN, "AutoLogin"},     {IDC_LOGIN_SETTINGS, "Setting"}, {IDOK, "Connect"},
                   {IDCANCEL, "Cancel"},              {IDC_LOGIN_SPEEDTEST, "MaxSpeed"}, {HOT_CLOSE, "CLOSE"}};
    // Areas are recorded in table order, and where two overlap, a click goes to the earlier one.
    for (const auto& p : kPlaces) PlaceLoginControl(p.id, p.key);
  }
  return TRUE;
}

// The new picture is loaded before the old one is released, so a missing file leaves the dialog
// unchanged. On success the window takes the size of the picture.
BOOL CPropertyPageLogin::LoadSkin(LPCSTR lpszFile) {
  HBITMAP bitmap = static_cast<HBITMAP>(
      ::LoadImage(nullptr, SettingFile(lpszFile), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  if (!bitmap) return FALSE;
  delete m_pBackground;
  m_pBackground = new CBitmap;
  m_pBackground->Attach(bitmap);
  BITMAP info{};
  m_pBackground->GetBitmap(&info);
  SetWindowPos(nullptr, 0, 0, info.bmWidth, info.bmHeight, SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow();
  return TRUE;
}

void CPropertyPageLogin::InitSkinned() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  // Without its picture the variant is left as the template made it: no moved controls, no site
  // list and no hot rectangles.
  if (!LoadSkin(m_nTemplateId == 11010 ? "login.bmp" : "KPLogin.bmp")) return;
  // Clears just the edits; the site block keeps its values until the next UpdateData(TRUE) reads
  // the edits back.
  auto emptyEdits = [this] {
    SetDlgItemText(IDC_LOGIN_USER, "");
    SetDlgItemText(IDC_LOGIN_PASSWORD, "");
  };
  if (m_nTemplateId == 11010) {
    if (CWnd* w = GetDlgItem(IDC_LOGIN_USER)) w->MoveWindow(CRect(140, 143, 228, 161));
    if (CWnd* w = GetDlgItem(IDC_LOGIN_PASSWORD)) w->MoveWindow(CRect(140, 178, 228, 196));
    if (CWnd* w = GetDlgItem(IDC_SAVE_ACCOUNT)) w->MoveWindow(CRect(249, 146, 262, 157));
    // Calls UpdateData(FALSE), which fills the edits from the site block, so emptying them has to
    // come after it.
    LoadLoginSiteList();
    if (!site.bSaveAccount) emptyEdits();
    // OK and Cancel are places on the picture in this variant; OnLButtonDown tests these
    // rectangles.
    m_rcOk.SetRect(57, 221, 165, 246);
    m_rcCancel.SetRect(237, 221, 347, 246);
  } else {
    m_okButton.SubclassDlgItem(IDOK, this);
    m_cancelButton.SubclassDlgItem(IDCANCEL, this);
    for (CQevButton* b : {&m_okButton, &m_cancelButton}) {
      b->SetWindowText("");
      b->SetBorderStyle(3);
    }
    m_okButton.SetBitmaps(1025, 1025);
    m_cancelButton.SetBitmaps(1023, 1023);
    if (!site.bSaveAccount) emptyEdits();
    if (m_nTemplateId == 11014) {
      // Only the lowest bit counts, the one that OnRegisteredUser flips.
      BOOL registered = site.bRegisteredUser & 1;
      CheckDlgButton(IDC_REGISTERED_USER, registered ? BST_CHECKED : BST_UNCHECKED);
      if (!registered) {
        // An unregistered user types nothing; OnOK puts fixed values into the site block in that
        // case.
        emptyEdits();
        for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD})
          if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
      }
    }
  }
  CheckDlgButton(IDC_SAVE_ACCOUNT, site.bSaveAccount ? BST_CHECKED : BST_UNCHECKED);
  // These variants switch the common user on whatever was stored before.
  site.bCommonUser = 1;
}

// Reads "x,y,width,height" from the profile: "10,20,80,24" becomes the rectangle from 10,20 to
// 90,44. The control is moved there and the rectangle is kept as a hot area.
void CPropertyPageLogin::PlaceLoginControl(int nID, LPCSTR lpszKey) {
  const char* profile = CommSettings().profilePath.c_str();
  CString value = GetIniString(kPositionSection, lpszKey, "", profile);
  int x = 0, y = 0, w = 0, h = 0;
  char tail = 0;
  // The extra %c catches text after the fourth number: "1,2,3,4x" converts five items and is
  // refused, as are fewer than four.
  bool good = std::sscanf(value, "%d,%d,%d,%d%c", &x, &y, &w, &h, &tail) == 4;
  if (!good) {
    // Writes the key back empty, so that the profile shows which places can be filled in.
    WriteIniString(kPositionSection, lpszKey, "", profile);
    x = y = w = h = 0;
  }
  CRect rect(x, y, x + w, y + h);
  CWnd* control = nID == HOT_CLOSE ? nullptr : GetDlgItem(nID);
  // Zero width or height means the control isn't wanted: it is hidden and gets no hot area.
  if (rect.IsRectEmpty()) {
    if (control) control->ShowWindow(SW_HIDE);
    return;
  }
  m_hotAreas.Add(HotArea{rect, nID});
  if (control) control->MoveWindow(&rect, TRUE);
}

// Shows the stored user and password first, which also happens in templates without a site list.
// Then it lists the servers of the main kind by short name and selects the current one, comparing
// full names.
void CPropertyPageLogin::LoadLoginSiteList() {
  UpdateData(FALSE);
  CComboBox* list = SiteList();
  if (!list) return;
  list->ResetContent();
  const int kind = MainLoginKind();
  CString file = CCommHandleManager::SettingsFile();
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, file);
  CIniSettings settings;
  const CString current = kind >= 1 && kind <= 6
                              ? FieldText(CCommHandleManager::Get().SiteData().szServerName[kind - 1], 128)
                              : CString();
  int chosen = -1;
  // The kind is tested in the loop condition, so without a main kind the list stays empty.
  for (int i = 0; kind >= 1 && kind <= 6 && i < sections.GetSize(); ++i) {
    ServerRecord record{};
    if (!settings.ReadServerRecord(sections[i], &record, kind, file)) continue;
    CString full = FieldText(record.szName, sizeof record.szName);
    int index = list->AddString(DisplayName(full));
    if (full.CompareNoCase(current) == 0) chosen = index;
  }
  // If the current server isn't found, nothing is selected, OnSiteSelChange returns early, and
  // ApplyLogin later asks the user to choose.
  if (chosen >= 0) list->SetCurSel(chosen);
  OnSiteSelChange();
}

void CPropertyPageLogin::OnSiteListChange() { OnSiteSelChange(); }

// Rebuilds the full name from the main kind and the chosen text, and makes it the current server,
// saved at once, provided such a record exists. LoadLoginSiteList calls it as well, so it must
// also cope with an empty selection.
void CPropertyPageLogin::OnSiteSelChange() {
  CComboBox* list = SiteList();
  if (!list || list->GetCurSel() < 0) return;
  CString text;
  list->GetLBText(list->GetCurSel(), text);
  const int kind = MainLoginKind();
  CString full = KindWord(kind) + "-" + ServerNameOf(text);
  ServerRecord record{};
  CIniSettings settings;
  if (kind >= 1 && kind <= 6 &&
      settings.ReadServerRecord(full, &record, SERVER_KIND_ANY, CCommHandleManager::SettingsFile())) {
    CCommHandleManager& manager = CCommHandleManager::Get();
    CopyField(manager.SiteData().szServerName[kind - 1], 128, full);
    manager.WriteSiteBlock();
  }
  UpdateData(FALSE);  // the stored common user and password, not what was typed
}

// While the kind's random flag is on, ApplyLogin picks the server, so choosing one by hand is
// disabled. A flag of 255 leaves the list as it is.
void CPropertyPageLogin::UpdateSiteListEnable() {
  const int kind = MainLoginKind();
  CWnd* list = GetDlgItem(IDC_SITE_LIST);
  if (!list || kind < 1 || kind > 5) return;
  BYTE flag = GetSiteRandomFlag(&CCommHandleManager::Get().SiteData(), kind);
  if (flag == 255) return;
  list->EnableWindow(flag == 0);
}

void CPropertyPageLogin::OnOK() {
  // Has to precede ApplyLogin, which hands the site block with the typed user and password to
  // CopyServerRecord.
  if (!UpdateData(TRUE)) return;
  if (!ApplyLogin()) return;
  CQevBaseDialog::OnOK();
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  // These values are set after the base call because MFC's CDialog::OnOK runs UpdateData(TRUE)
  // again, which would put the text of the edits back over them.
  if (m_nTemplateId == 11014 && IsDlgButtonChecked(IDC_REGISTERED_USER) != BST_CHECKED) {
    CopyField(site.szCommonUser, sizeof site.szCommonUser, kGuestValue);
    CopyField(site.szCommonPassword, sizeof site.szCommonPassword, kGuestValue);
  } else if (m_nTemplateId == 11023) {
    CopyField(site.szCommonUser, sizeof site.szCommonUser, kFixedValue);
    CopyField(site.szCommonPassword, sizeof site.szCommonPassword, kFixedValue);
  }
}

void CPropertyPageLogin::OnCancel() { CQevBaseDialog::OnCancel(); }

BOOL CPropertyPageLogin::ApplyLogin() {
  // With no block to fill there is nothing to look up, and the login is accepted as it stands.
  if (!m_pBlock) return TRUE;
  CCommHandleManager& manager = CCommHandleManager::Get();
  const int kind = MainLoginKind();
  CString file = CCommHandleManager::SettingsFile();
  CIniSettings settings;
  CString name;
  if (CComboBox* list = SiteList()) {
    if (list->GetCurSel() < 0) {
      // An empty list asks the user to add a server, a filled one without a selection asks to
      // choose one.
      CommPrompt(this, list->GetCount() == 0 ? kMustAdd : kMustChoose, MB_ICONINFORMATION);
      list->SetFocus();
      return FALSE;
    }
    CString text;
    list->GetLBText(list->GetCurSel(), text);
    name = ServerNameOf(text);
  } else {
    // Without a list: the current server of the kind, else the last one stored.
    CString current = kind >= 1 && kind <= 6 ? FieldText(manager.SiteData().szServerName[kind - 1], 128) : CString();
    CStringArray sections;
    ReadIniSectionKeys(nullptr, sections, file);
    CString chosen, last;
    for (int i = 0; i < sections.GetSize(); ++i) {
      ServerRecord record{};
      if (!settings.ReadServerRecord(sections[i], &record, kind, file)) continue;
      CString full = FieldText(record.szName, sizeof record.szName);
      // Overwritten by each readable record, so after a loop without a match it holds the last
      // one. The text has the form "name(address)", which ServerNameOf takes apart again below.
      last = DisplayName(full) + "(" + FieldText(record.szAddress, sizeof record.szAddress) + ")";
      if (full.CompareNoCase(current) == 0) {
        chosen = last;
        break;
      }
    }
    if (chosen.IsEmpty()) chosen = last;
    name = ServerNameOf(chosen);
  }
  ServerRecord record{};
  // If no server was found above, the name is empty, and this read is expected to fail and lead to
  // the prompt.
  if (!settings.ReadServerRecord(KindWord(kind) + "-" + name, &record, SERVER_KIND_ANY, file)) {
    CommPrompt(this, kMustAdd, MB_ICONINFORMATION);
    return FALSE;
  }
  // 0 means off and 255 is treated like off. Any other value replaces the chosen server with a
  // random one of the same kind, and if none can be picked the chosen one stays.
  if (kind >= 1 && kind <= 6 && GetSiteRandomFlag(&manager.SiteData(), kind) != 0 &&
      GetSiteRandomFlag(&manager.SiteData(), kind) != 255) {
    ServerRecord random{};
    if (settings.PickRandomServer(&random, kind, file)) record = random;
  }
  CopyServerRecord(m_pBlock, &record, &manager.SiteData());
  // Reached only once a server is settled, so a refused login doesn't change the stored style.
  if (CComboBox* styles = StyleList(); styles && styles->GetCurSel() >= 0) {
    CString style;
    styles->GetLBText(styles->GetCurSel(), style);
    WriteIniString(kStyleSection, kStyleKey, style, SettingFile("WindowStyle.ini"));
  }
  return TRUE;
}

// Flips the stored flag without reading the box, so both have to agree before the click. This
// handler saves at once, whereas OnCommonUser and OnSaveAccount change the block in memory only.
void CPropertyPageLogin::OnAutoLogin() {
  CCommHandleManager& manager = CCommHandleManager::Get();
  manager.SiteData().bAutoConnect = manager.SiteData().bAutoConnect ? 0 : 1;
  manager.WriteSiteBlock();
}

void CPropertyPageLogin::OnCommonUser() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  site.bCommonUser = site.bCommonUser ? 0 : 1;
}

void CPropertyPageLogin::OnSaveAccount() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  site.bSaveAccount = site.bSaveAccount ? 0 : 1;
}

void CPropertyPageLogin::OnRegisteredUser() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  // Flips the lowest bit and leaves the others alone.
  site.bRegisteredUser ^= 1;
  BOOL on = site.bRegisteredUser & 1;
  for (int id : {IDC_LOGIN_USER, IDC_LOGIN_PASSWORD})
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(on);
  if (!on) {
    // The stored fields are emptied first, because UpdateData(FALSE) then copies them into the
    // edits.
    CopyField(site.szCommonUser, sizeof site.szCommonUser, "");
    CopyField(site.szCommonPassword, sizeof site.szCommonPassword, "");
    UpdateData(FALSE);
  }
}

void CPropertyPageLogin::OnSettings() {
  CCommHandleManager& manager = CCommHandleManager::Get();
  if (manager.ShowSettingsSheet(nullptr, "", CCommHandleManager::SheetMarkets{}, 0, 0) != IDOK) return;
  // The sheet may have changed the main kind, its servers or the default, so the list is rebuilt,
  // and the boxes are set from the flags again.
  LoadLoginSiteList();
  const SiteBlock& site = manager.SiteData();
  CheckDlgButton(IDC_AUTO_LOGIN, site.bAutoConnect ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_LOGIN_COMMON_USER, site.bCommonUser ? BST_CHECKED : BST_UNCHECKED);
}

void CPropertyPageLogin::OnSpeedTest() { StartServerTest(this, nullptr, 0, nullptr, 1); }

void CPropertyPageLogin::OnForgotPassword() { OpenForgotPasswordPage(); }

void CPropertyPageLogin::OpenForgotPasswordPage() {
  CString address = GetIniString(kUserPages, kForgotKey, "", SettingFile("ZindleStar.ini"));
  if (address.IsEmpty()) address = kDefaultForgotPage;
  CHoverLinkLabel::OpenLink(address);
}

void CPropertyPageLogin::OnPaint() {
  // Decided before a CPaintDC exists, since the base handler begins painting itself and a second
  // begin would find no area left to paint.
  if (!m_pBackground) {
    CQevBaseDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  CBitmap* old = memory.SelectObject(m_pBackground);
  BITMAP info{};
  m_pBackground->GetBitmap(&info);
  dc.BitBlt(0, 0, info.bmWidth, info.bmHeight, &memory, 0, 0, SRCCOPY);
  // The picture must not stay selected in the memory context, because it outlives that context and
  // is used for the next paint.
  memory.SelectObject(old);
}

HBRUSH CPropertyPageLogin::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // Static texts get a transparent background and a null brush, so the picture shows through them.
  // A stock brush needs no release.
  if (m_nTemplateId == 11011 && nCtlColor == 6 /* CTLCOLOR_STATIC */) {
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 255));
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
  }
  return CQevBaseDialog::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Takes control ids recorded by PlaceLoginControl. Areas of other controls, such as the edits,
// have no action here.
void CPropertyPageLogin::RunHotArea(int id) {
  switch (id) {
    case IDOK: OnOK(); break;
    case IDCANCEL:
    case HOT_CLOSE: OnCancel(); break;
    case IDC_LOGIN_SETTINGS: OnSettings(); break;
    case IDC_LOGIN_SPEEDTEST: OnSpeedTest(); break;
  }
}

void CPropertyPageLogin::OnLButtonDown(UINT nFlags, CPoint point) {
  // Passes the click on as one in the title bar, so the window can be dragged by its picture.
  auto moveWindow = [this, point] { SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y)); };
  if (m_nTemplateId == 11011) return moveWindow();
  if (m_nTemplateId == 11010) {
    // The button rectangles are tested first; any other point moves the window.
    if (m_rcOk.PtInRect(point)) return OnOK();
    if (m_rcCancel.PtInRect(point)) return OnCancel();
    return moveWindow();
  }
  if (m_nTemplateId == 11018) {
    // Returns right after the first hit, as the action may already have ended the dialog.
    for (INT_PTR i = 0; i < m_hotAreas.GetSize(); ++i)
      if (CRect(m_hotAreas[i].rect).PtInRect(point)) return RunHotArea(m_hotAreas[i].id);
  }
  CQevBaseDialog::OnLButtonDown(nFlags, point);
}

// Frames the area under the pointer in red. The same area is invalidated beforehand, so the next
// WM_PAINT draws the picture over the frame again and it doesn't stay behind. The close area is
// left out.
void CPropertyPageLogin::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_nTemplateId == 11018) {
    for (INT_PTR i = 0; i < m_hotAreas.GetSize(); ++i) {
      const HotArea& area = m_hotAreas[i];
      if (area.id == HOT_CLOSE || !CRect(area.rect).PtInRect(point)) continue;
      InvalidateRect(&area.rect);
      CClientDC dc(this);
      CBrush red(RGB(255, 0, 0));
      dc.FrameRect(&area.rect, &red);
    }
  }
  CQevBaseDialog::OnMouseMove(nFlags, point);
}
