/*
 * Runs a settings page that lists the servers of one connection kind, the kind being derived from
 * the page's dialog template. The records lie in sections of the settings ini file under a full
 * name made of kind word and server name, while the list shows just the short name, so the
 * handlers rebuild the full name to reach a record. The default row carries image 0 and is also
 * stored in the site block, by name for kinds 1 to 6 and by row number for the trading page.
 * MarkRow has to come before SetDefaultServer, which works on the selection mark. The main login
 * box is exclusive across pages, which reach each other through a shared map.
 */
#include "commlib/windows/PropertyPageAddress.h"

#include <cstring>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/windows/DlgServerAddress.h"
#include "core/base/FixedField.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
CString SettingsFile() { return CCommHandleManager::SettingsFile(); }
}  // namespace

IMPLEMENT_DYNAMIC(CPropertyPageAddress, CQevPropertyPage)

BEGIN_MESSAGE_MAP(CPropertyPageAddress, CQevPropertyPage)
  ON_BN_CLICKED(IDC_DEFAULT_BUTTON, OnSetDefault)
  ON_BN_CLICKED(IDC_ADD_BUTTON, OnAdd)
  ON_BN_CLICKED(IDC_MODIFY_BUTTON, OnModify)
  ON_BN_CLICKED(IDC_DELETE_BUTTON, OnDelete)
  ON_BN_CLICKED(IDC_MAIN_LOGIN, OnMainLogin)
  ON_BN_CLICKED(IDC_RANDOM_SITE, OnRandomSite)
  ON_NOTIFY(NM_DBLCLK, IDC_SERVER_LIST, OnListDblClick)
  ON_NOTIFY(NM_CLICK, IDC_SERVER_LIST, OnListChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SERVER_LIST, OnListChange)
END_MESSAGE_MAP()

std::map<int, CPropertyPageAddress*>& CPropertyPageAddress::AddressPageMap() {
  // One map for all pages, created on first use. It holds plain pointers and owns no page, so an
  // entry must not outlive its page.
  static std::map<int, CPropertyPageAddress*> pages;
  return pages;
}

CPropertyPageAddress::CPropertyPageAddress(UINT nIDTemplate, DWORD dwOptions)
    : CQevPropertyPage(nIDTemplate), m_nTemplateId(nIDTemplate), m_bShowAddresses((dwOptions & 0x20) == 0) {
  UseCommTemplate(*this, nIDTemplate);
}

CPropertyPageAddress::~CPropertyPageAddress() = default;

// Kinds 1 to 6 index the site block's per-kind arrays as kind - 1. Kind 7, trading, has site block
// fields of its own, and 0 stands for a template that belongs to no kind.
int CPropertyPageAddress::ConnectionIdOfPage() const {
  switch (m_nTemplateId) {
    case IDD_PAGE_QUOTES: return 1;
    case IDD_PAGE_FUTURES: return 2;
    case IDD_PAGE_INFO: return 3;
    case IDD_PAGE_FOREX: return 4;
    case IDD_PAGE_HONGKONG: return 5;
    case IDD_PAGE_OVERSEAS: return 6;
    case IDD_PAGE_TRADING: return 7;
    default: return 0;
  }
}

void CPropertyPageAddress::DoDataExchange(CDataExchange* pDX) {
  CQevPropertyPage::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SERVER_LIST, m_serverList);
}

// Expects the short name, as the kind word and a dash are put in front here, and a null name
// counts as empty. For any other kind no text changes, but the site block is still written.
void CPropertyPageAddress::SetCurrentServerText(int nKind, LPCSTR lpszName) {
  CCommHandleManager& manager = CCommHandleManager::Get();
  if (nKind >= 1 && nKind <= 6) {
    CString full = KindWord(nKind) + "-" + (lpszName ? lpszName : "");
    CopyField(manager.SiteData().szServerName[nKind - 1], 128, full);
  }
  manager.WriteSiteBlock();
}

// Kind 7 has a separate field, which SetCurrentServerText doesn't fill: the trading page stores a
// row number instead. Other values give an empty text.
CString CPropertyPageAddress::GetCurrentServerText(int nKind) {
  const SiteBlock& site = CCommHandleManager::Get().SiteData();
  if (nKind >= 1 && nKind <= 6) return FieldText(site.szServerName[nKind - 1], 128);
  if (nKind == 7) return FieldText(site.szTradingServer, sizeof site.szTradingServer);
  return CString();
}

BOOL CPropertyPageAddress::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  // A list that already has columns gets no further ones. With the addresses hidden, the single
  // name column takes the width of the three: 128 + 104 + 36 = 268.
  if (m_serverList.GetHeaderCtrl()->GetItemCount() != 0)
    SetUpMarkedList(m_serverList, m_rowImages, {});
  else if (m_bShowAddresses)
    SetUpMarkedList(m_serverList, m_rowImages,
                    {{kServerNameColumn, 128}, {kServerAddressColumn, 104}, {kServerPortColumn, 36}});
  else
    SetUpMarkedList(m_serverList, m_rowImages, {{kServerNameColumn, 268}});

  // The sheet's builder has just read the site block; reading it again here would drop what the
  // builder and the pages shown before this one changed in memory.
  CCommHandleManager& manager = CCommHandleManager::Get();
  const int kind = ConnectionIdOfPage();
  // A copy, since SetDefaultServer rewrites the stored name while the loop below still compares
  // with it.
  const CString current = GetCurrentServerText(kind);
  const SiteBlock& site = manager.SiteData();
  CIniSettings settings;
  CString file = SettingsFile();
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, file);
  bool madeDefault = false;
  for (int i = 0; i < sections.GetSize(); ++i) {
    ServerRecord record{};
    // Reading with this page's kind is also the filter: a section for which the read fails gets no
    // row.
    if (!settings.ReadServerRecord(sections[i], &record, kind, file)) continue;
    int row = FillServerRow(record, -1, TRUE);
    bool isDefault = FieldText(record.szName, sizeof record.szName).CompareNoCase(current) == 0;
    // The trading page also finds its default by the stored row number. Read as a signed byte, 255
    // becomes -1 and matches no row, while 2 matches the third row added.
    if (IsTradingPage() && static_cast<signed char>(site.bTradingRow) == row) isDefault = true;
    if (isDefault) {
      MarkRow(row);
      SetDefaultServer();
      madeDefault = true;
    }
  }
  // If nothing matched, the first server becomes the default and is stored at once.
  if (!madeDefault && m_serverList.GetItemCount() > 0) {
    MarkRow(0);
    SetDefaultServer();
  }
  m_serverList.SetFocus();
  if (kind >= 1 && kind <= 7)
    CheckDlgButton(IDC_RANDOM_SITE, kind == 7 ? site.bTradingRandom : site.bRandomServer[kind - 1]);
  // The box of the current main kind starts ticked and disabled. It becomes usable again when
  // OnMainLogin runs on another page and calls UncheckOtherMainLoginBoxes.
  if (kind >= 1 && kind <= 6 && site.bMainMarket[kind - 1]) {
    CheckDlgButton(IDC_MAIN_LOGIN, BST_CHECKED);
    GetDlgItem(IDC_MAIN_LOGIN)->EnableWindow(FALSE);
  }
  UpdateAddressButtons();
  if (!m_bShowAddresses) {
    // The three handlers test m_bShowAddresses themselves too, so hiding the buttons isn't the
    // only barrier.
    for (int id : {IDC_ADD_BUTTON, IDC_MODIFY_BUTTON, IDC_DELETE_BUTTON}) GetDlgItem(id)->ShowWindow(SW_HIDE);
  }
  return FALSE;  // the focus is on the list
}

// Sets both the selection, which UpdateAddressButtons reads, and the selection mark, which
// SetDefaultServer, OnModify and OnDelete read.
void CPropertyPageAddress::MarkRow(int nRow) {
  m_serverList.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_serverList.EnsureVisible(nRow, FALSE);
  m_serverList.SetSelectionMark(nRow);
}

// An nRow of -1 appends. The name is written just on insertion, so a caller that updates a row in
// place sets column 0 itself, as OnModify does. Address and port stay empty on a page that hides
// them.
int CPropertyPageAddress::FillServerRow(const ServerRecord& record, int nRow, BOOL bInsert) {
  if (nRow == -1) nRow = m_serverList.GetItemCount();
  if (bInsert) {
    CString name = DisplayName(FieldText(record.szName, sizeof record.szName));
    // Image -1 means no default mark; SetDefaultServer sets it later.
    nRow = m_serverList.InsertItem(LVIF_TEXT | LVIF_IMAGE, nRow, name, 0, 0, -1, 0);
  }
  CString address, port;
  if (m_bShowAddresses) {
    address = FieldText(record.szAddress, sizeof record.szAddress);
    port.Format("%i", record.wPort);
  }
  m_serverList.SetItemText(nRow, 1, address);
  m_serverList.SetItemText(nRow, 2, port);
  return nRow;
}

// The row image is the page's only record of which row is the default, so it must be asked before
// a row is deleted.
BOOL CPropertyPageAddress::IsDefaultRow(int nRow) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  return m_serverList.GetItem(&item) && item.iImage == 0;
}

// Gives image 0 to the marked row and -1 to the rest, then stores the choice and writes the site
// block. Without a valid selection mark nothing changes.
void CPropertyPageAddress::SetDefaultServer() {
  int marked = m_serverList.GetSelectionMark();
  if (marked < 0 || marked >= m_serverList.GetItemCount()) return;
  for (int i = 0; i < m_serverList.GetItemCount(); ++i)
    m_serverList.SetItem(i, 0, LVIF_IMAGE, nullptr, i == marked ? 0 : -1, 0, 0, 0);
  CString name = m_serverList.GetItemText(marked, 0);
  if (IsTradingPage()) {
    // The row number is stored, not the name; OnInitDialog compares it with each row as it fills
    // the list.
    CCommHandleManager::Get().SiteData().bTradingRow = static_cast<BYTE>(marked);
    CCommHandleManager::Get().WriteSiteBlock();
  } else {
    SetCurrentServerText(ConnectionIdOfPage(), name);
  }
}

// On the trading page a selected server is usable only if its record can be read and has a nonzero
// trading marker. Records entered through this page get that marker in FillRecordFromDialog.
void CPropertyPageAddress::UpdateAddressButtons() {
  int selected = m_serverList.GetNextItem(-1, LVNI_SELECTED);
  BOOL enable = selected >= 0;
  if (enable && IsTradingPage()) {
    ServerRecord record{};
    CIniSettings settings;
    CString full = KindName(7, m_serverList.GetItemText(selected, 0));
    enable = settings.ReadServerRecord(full, &record, SERVER_KIND_ANY, SettingsFile()) && record.wTradingMarker != 0;
  }
  GetDlgItem(IDC_DEFAULT_BUTTON)->EnableWindow(enable && !(selected >= 0 && IsDefaultRow(selected)));
  GetDlgItem(IDC_MODIFY_BUTTON)->EnableWindow(enable);
  GetDlgItem(IDC_DELETE_BUTTON)->EnableWindow(enable);
}

void CPropertyPageAddress::OnSetDefault() {
  SetDefaultServer();
  UpdateAddressButtons();
}

void CPropertyPageAddress::OnListDblClick(NMHDR*, LRESULT* pResult) {
  SetDefaultServer();
  UpdateAddressButtons();
  *pResult = 0;
}

// LVN_ITEMCHANGED also arrives when code changes the list, for instance through MarkRow during
// OnInitDialog, so this doesn't run on user clicks alone.
void CPropertyPageAddress::OnListChange(NMHDR*, LRESULT* pResult) {
  UpdateAddressButtons();
  *pResult = 0;
}

// The record is cleared first, so members without a dialog field are zero. The port is narrowed to
// a WORD and therefore has to lie within 0 to 65535.
void CPropertyPageAddress::FillRecordFromDialog(ServerRecord& record, const CDlgServerAddress& dlg) const {
  record = ServerRecord{};
  CopyField(record.szName, sizeof record.szName, dlg.m_strName);
  CopyField(record.szAddress, sizeof record.szAddress, dlg.m_strAddress);
  record.wPort = static_cast<WORD>(dlg.m_nPort);
  record.bSavePassword = static_cast<BYTE>(dlg.m_nSavePassword);
  CopyField(record.szUser, sizeof record.szUser, dlg.m_strUser);
  CopyField(record.szPassword, sizeof record.szPassword, dlg.m_strPassword);
  record.bOperator = static_cast<BYTE>(dlg.m_nOperator);
  // Without this marker UpdateAddressButtons would keep the buttons disabled for the new trading
  // server.
  if (IsTradingPage()) record.wTradingMarker = 1;
}

void CPropertyPageAddress::OnAdd() {
  if (!m_bShowAddresses) return;
  const SiteBlock& site = CCommHandleManager::Get().SiteData();
  CDlgServerAddress dlg(this, CDlgServerAddress::MODE_ADD, static_cast<BYTE>(ConnectionIdOfPage()));
  dlg.m_nPort = 9988;
  dlg.m_strUser = FieldText(site.szCommonUser, sizeof site.szCommonUser);
  dlg.m_nSavePassword = site.bCommonSavePassword;
  // The common password is offered only if the user chose to have it saved.
  if (site.bCommonSavePassword) dlg.m_strPassword = FieldText(site.szCommonPassword, sizeof site.szCommonPassword);
  dlg.m_nOperator = 0;
  if (dlg.DoModal() != IDOK) return;
  ServerRecord record;
  FillRecordFromDialog(record, dlg);
  CIniSettings settings;
  // After OK the dialog's name serves as the full section name; FillServerRow shortens it for the
  // list. The new server then becomes the default.
  settings.WriteServerRecord(dlg.m_strName, &record, SettingsFile());
  int row = FillServerRow(record, -1, TRUE);
  MarkRow(row);
  SetDefaultServer();
  UpdateAddressButtons();
}

void CPropertyPageAddress::OnModify() {
  if (!m_bShowAddresses) return;
  int row = m_serverList.GetSelectionMark();
  if (row < 0) return;
  // The row shows the short name, so the section name is rebuilt from the page's kind.
  CString oldName = KindName(ConnectionIdOfPage(), m_serverList.GetItemText(row, 0));
  ServerRecord old{};
  CIniSettings settings;
  if (!settings.ReadServerRecord(oldName, &old, SERVER_KIND_ANY, SettingsFile())) return;
  CDlgServerAddress dlg(this, CDlgServerAddress::MODE_MODIFY, static_cast<BYTE>(ConnectionIdOfPage()));
  dlg.m_strName = dlg.m_strStartName = DisplayName(FieldText(old.szName, sizeof old.szName));
  dlg.m_strAddress = FieldText(old.szAddress, sizeof old.szAddress);
  dlg.m_nPort = old.wPort;
  dlg.m_strUser = FieldText(old.szUser, sizeof old.szUser);
  dlg.m_nSavePassword = old.bSavePassword;
  if (old.bSavePassword) dlg.m_strPassword = FieldText(old.szPassword, sizeof old.szPassword);
  dlg.m_nOperator = static_cast<signed char>(old.bOperator);
  if (dlg.DoModal() != IDOK) return;
  // The name went into the dialog in its short form but is compared with the full old name, so the
  // dialog has to return it with its kind word.
  bool renamed = dlg.m_strName.CompareNoCase(oldName) != 0;
  bool wasDefault = false;
  if (renamed) {
    WritePrivateProfileString(oldName, nullptr, nullptr, SettingsFile());
    // Must be asked before DeleteItem, which takes the mark away with the row.
    wasDefault = IsDefaultRow(row);
    m_serverList.DeleteItem(row);
  }
  ServerRecord record;
  FillRecordFromDialog(record, dlg);
  settings.WriteServerRecord(dlg.m_strName, &record, SettingsFile());
  // A renamed server goes back in at the index its old row had; otherwise the existing row is
  // updated.
  row = FillServerRow(record, row, renamed);
  // FillServerRow leaves the name of an existing row alone, so a change of letter case alone would
  // not show without this.
  if (!renamed) m_serverList.SetItemText(row, 0, DisplayName(dlg.m_strName));
  MarkRow(row);
  m_serverList.SetFocus();
  // A renamed default needs its new name in the site block, and its new row has no mark yet.
  // Without a renaming both are still right.
  if (renamed && wasDefault) SetDefaultServer();
  UpdateAddressButtons();
}

void CPropertyPageAddress::OnDelete() {
  if (!m_bShowAddresses) return;
  CArray<int, int> rows;
  if (!ConfirmDeleteSelected(m_hWnd, m_serverList, rows)) return;
  // Taken before rows disappear, so that it can be restored below if the default survives.
  const int mark = m_serverList.GetSelectionMark();
  bool deletedDefault = false;
  int position = rows[0];
  // Backwards, so that with ascending rows the indexes still to be handled stay valid.
  for (INT_PTR i = rows.GetSize() - 1; i >= 0; --i) {
    int row = rows[i];
    CString section = KindName(ConnectionIdOfPage(), m_serverList.GetItemText(row, 0));
    WritePrivateProfileString(section, nullptr, nullptr, SettingsFile());
    // Collected over all deleted rows, since the default may be any of them.
    deletedDefault = IsDefaultRow(row) || deletedDefault;
    m_serverList.DeleteItem(row);
    position = row;
  }
  int count = m_serverList.GetItemCount();
  if (deletedDefault && count > 0) {
    // The row now at the gap takes over, or the last one: deleting rows 3 and 4 of five leaves
    // three rows and position 3, so row 2 becomes the default.
    int row = position < count ? position : count - 1;
    MarkRow(row);
    SetDefaultServer();
  } else if (count > 0) {
    m_serverList.SetSelectionMark(mark < count ? mark : count - 1);
  }
  UpdateAddressButtons();
}

// Requires a kind from 1 to 6. The one marker that is set holds the kind itself at index kind - 1,
// so for kind 3 the array is 0,0,3,0,0,0 and its sum names the kind, which is how
// CPropertyPageLogin::MainLoginKind reads it. Only the block in memory changes here.
void CPropertyPageAddress::SetMainLoginMarker(BOOL bChecked) {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  int kind = ConnectionIdOfPage();
  for (int i = 0; i < 6; ++i) site.bMainMarket[i] = 0;
  site.bMainMarket[kind - 1] = bChecked ? static_cast<BYTE>(kind) : 0;
  site.bTradingChoice = 0;
}

void CPropertyPageAddress::UncheckOtherMainLoginBoxes() {
  for (auto& [id, page] : AddressPageMap()) {
    // Pages without a window have no controls yet; they take their state from the site block in
    // OnInitDialog.
    if (page == this || !page || !page->m_hWnd) continue;
    page->CheckDlgButton(IDC_MAIN_LOGIN, BST_UNCHECKED);
    page->GetDlgItem(IDC_MAIN_LOGIN)->EnableWindow(TRUE);
  }
}

// The other boxes are cleared after unticking too. All markers are then 0, which means that no
// main kind is chosen.
void CPropertyPageAddress::OnMainLogin() {
  int kind = ConnectionIdOfPage();
  if (kind >= 1 && kind <= 6) SetMainLoginMarker(IsDlgButtonChecked(IDC_MAIN_LOGIN) == BST_CHECKED);
  UncheckOtherMainLoginBoxes();
}

// Changes the site block in memory only; writing it is left to a later WriteSiteBlock.
void CPropertyPageAddress::OnRandomSite() {
  SiteBlock& site = CCommHandleManager::Get().SiteData();
  int kind = ConnectionIdOfPage();
  BYTE state = IsDlgButtonChecked(IDC_RANDOM_SITE) == BST_CHECKED ? 1 : 0;
  if (kind >= 1 && kind <= 6) site.bRandomServer[kind - 1] = state;
  if (kind == 7) site.bTradingRandom = state;
}
