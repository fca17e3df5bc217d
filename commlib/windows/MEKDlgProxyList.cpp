/*
 * Keeps a list of proxies in the settings ini file, one binary record per section, and copies the
 * chosen one into the site block. The list control is the only index: column 0 holds the section
 * name through which a record is read back, and row image 0 marks the default. Adding, modifying
 * and deleting change the file and the list together. SetDefaultProxy works on the list's
 * selection mark and rereads the record from the file, so the record has to be written and the row
 * marked before it is called. UpdateButtons then follows, since the default mark decides which
 * buttons are usable.
 */
#include "commlib/windows/MEKDlgProxyList.h"

#include <cstring>

#include "commlib/session/CommHandleManager.h"
#include "commlib/windows/CommResources.h"
#include "commlib/session/CommSettings.h"
#include "commlib/windows/DlgProxySetting.h"
#include "core/base/FixedField.h"
#include "commlib/res/CommWindowIds.h"
#include "core/settings/IniSettings.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
constexpr char kUserColumn[] = "\xb5\xc7\xc2\xbc\xd3\xc3\xbb\xa7";  // 登录用户
constexpr char kProxyPrefix[] = "\xb4\xfa\xc0\xed";  // 代理

// The entry is cleared before the read, so nothing of its former content can pass for data of this
// section. A result of zero or less counts as failure.
BOOL ReadEntry(LPCSTR section, ProxyEntry& entry) {
  entry = ProxyEntry{};
  return ReadNamedProxyEntry(section, &entry, CCommHandleManager::SettingsFile()) > 0;
}

// A fixed entry ("代理0..."): listed, never changed by the user.
bool IsFixedEntry(const CString& section) {
  // The prefix is two double-byte characters, four bytes in all, so the digit stands at index 4.
  // The length test comes first and makes that index valid.
  return section.GetLength() > 4 && std::strncmp(section, kProxyPrefix, 4) == 0 && section[4] == '0';
}
}  // namespace

IMPLEMENT_DYNAMIC(MEKDlgProxyList, CQevBaseDialog)

BEGIN_MESSAGE_MAP(MEKDlgProxyList, CQevBaseDialog)
  ON_BN_CLICKED(IDC_DEFAULT_BUTTON, OnSetDefault)
  ON_BN_CLICKED(IDC_ADD_BUTTON, OnAdd)
  ON_BN_CLICKED(IDC_MODIFY_BUTTON, OnModify)
  ON_BN_CLICKED(IDC_DELETE_BUTTON, OnDelete)
  ON_NOTIFY(NM_DBLCLK, IDC_SERVER_LIST, OnListDblClick)
  ON_NOTIFY(NM_CLICK, IDC_SERVER_LIST, OnListChange)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_SERVER_LIST, OnListChange)
END_MESSAGE_MAP()

MEKDlgProxyList::MEKDlgProxyList(CWnd* pParent) : CQevBaseDialog(IDD_PROXY_LIST, pParent) {
  UseCommTemplate(*this, IDD_PROXY_LIST);
}

MEKDlgProxyList::~MEKDlgProxyList() = default;

void MEKDlgProxyList::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SERVER_LIST, m_proxyList);
}

// A negative nRow appends. With bInsert the row is created without a default mark (image -1),
// otherwise only its texts are replaced and its image stays. Callers go on with the returned
// index, which is the one the control gave the new row.
int MEKDlgProxyList::FillRow(LPCSTR section, const ProxyEntry& entry, int nRow, BOOL bInsert) {
  if (nRow < 0) nRow = m_proxyList.GetItemCount();
  if (bInsert) nRow = m_proxyList.InsertItem(LVIF_TEXT | LVIF_IMAGE, nRow, section, 0, 0, -1, 0);
  else m_proxyList.SetItemText(nRow, 0, section);
  CString port;
  port.Format("%i", static_cast<int>(entry.nPort));
  m_proxyList.SetItemText(nRow, 1, FieldText(entry.szAddress, sizeof entry.szAddress));
  m_proxyList.SetItemText(nRow, 2, port);
  m_proxyList.SetItemText(nRow, 3, FieldText(entry.szUser, sizeof entry.szUser));
  return nRow;
}

// Sets the selected state, which UpdateButtons reads, together with the selection mark, which
// SetDefaultProxy and OnModify read. Setting just one of them would let the buttons and the
// actions refer to different rows.
void MEKDlgProxyList::MarkRow(int nRow) {
  m_proxyList.EnsureVisible(nRow, FALSE);
  m_proxyList.SetItemState(nRow, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  m_proxyList.SetSelectionMark(nRow);
}

// The default is recorded nowhere in the dialog but in the row's image: 0 for the default, -1 for
// the others. An invalid row gives FALSE because GetItem fails.
BOOL MEKDlgProxyList::IsDefaultRow(int nRow) const {
  LVITEM item{};
  item.mask = LVIF_IMAGE;
  item.iItem = nRow;
  return m_proxyList.GetItem(&item) && item.iImage == 0;
}

BOOL MEKDlgProxyList::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetUpMarkedList(m_proxyList, m_rowImages,
                  {{kServerNameColumn, 128}, {kServerAddressColumn, 104}, {kServerPortColumn, 36}, {kUserColumn, 62}});

  // Taken by value, because SetDefaultProxy overwrites the site block's proxy while the loop below
  // still compares against the stored one.
  const ProxyEntry defaults = CCommHandleManager::Get().SiteData().proxy;
  const CString defaultAddress = FieldText(defaults.szAddress, sizeof defaults.szAddress);
  CStringArray sections;
  ReadIniSectionKeys(nullptr, sections, CCommHandleManager::SettingsFile());
  bool madeDefault = false;
  for (int i = 0; i < sections.GetSize(); ++i) {
    ProxyEntry entry;
    // Sections of other kinds in the same file and proxies whose record can't be read get no row.
    if (std::strncmp(sections[i], kProxyPrefix, 4) != 0 || !ReadEntry(sections[i], entry)) continue;
    int row = FillRow(sections[i], entry, -1, TRUE);
    // User and password don't take part in the match. If two rows match, the later one ends as the
    // default, since SetDefaultProxy takes the mark from every other row.
    if (FieldText(entry.szAddress, sizeof entry.szAddress).CompareNoCase(defaultAddress) == 0 &&
        entry.nPort == defaults.nPort && entry.nType == defaults.nType) {
      MarkRow(row);
      SetDefaultProxy();
      madeDefault = true;
    }
  }
  // With no match the first row becomes the default, and SetDefaultProxy stores it in the site
  // block straight away.
  if (!madeDefault && m_proxyList.GetItemCount() > 0) {
    MarkRow(0);
    SetDefaultProxy();
  } else if (m_proxyList.GetItemCount() == 0 && !defaultAddress.IsEmpty()) {
    // Proxies of an earlier version lived in the site block only: give it a list entry.
    CString section = ProxySectionName(defaultAddress);
    // Has to be written before SetDefaultProxy runs, which reads the record back by its section
    // name.
    WriteIniBinary(section, section, &defaults, sizeof defaults, CCommHandleManager::SettingsFile());
    MarkRow(FillRow(section, defaults, -1, TRUE));
    SetDefaultProxy();
  }
  m_proxyList.SetFocus();
  UpdateButtons();
  // FALSE tells the dialog manager to leave the focus on the list, where it was just set.
  return FALSE;
}

// Moves the mark image to the marked row, then copies that row's record from the file into the
// site block and saves it. Without a valid selection mark nothing changes, and if the record can't
// be read the site block stays as it was.
void MEKDlgProxyList::SetDefaultProxy() {
  int marked = m_proxyList.GetSelectionMark();
  if (marked < 0 || marked >= m_proxyList.GetItemCount()) return;
  for (int i = 0; i < m_proxyList.GetItemCount(); ++i)
    m_proxyList.SetItem(i, 0, LVIF_IMAGE, nullptr, i == marked ? 0 : -1, 0, 0, 0);
  ProxyEntry entry;
  if (!ReadEntry(m_proxyList.GetItemText(marked, 0), entry)) return;
  CCommHandleManager& manager = CCommHandleManager::Get();
  manager.SiteData().proxy = entry;
  manager.SiteData().nProxyPresent = 1;  // else the earlier form's fields replace it on reading
  manager.WriteSiteBlock();
}

// Judges by the first selected row. A fixed entry can still be made the default but neither
// modified nor deleted, and the default button is off for the row that already is the default.
void MEKDlgProxyList::UpdateButtons() {
  int selected = m_proxyList.GetNextItem(-1, LVNI_SELECTED);
  BOOL usable = selected >= 0 && !IsFixedEntry(m_proxyList.GetItemText(selected, 0));
  GetDlgItem(IDC_MODIFY_BUTTON)->EnableWindow(usable);
  GetDlgItem(IDC_DELETE_BUTTON)->EnableWindow(usable);
  GetDlgItem(IDC_DEFAULT_BUTTON)->EnableWindow(selected >= 0 && !IsDefaultRow(selected));
}

void MEKDlgProxyList::OnSetDefault() {
  SetDefaultProxy();
  UpdateButtons();
}

void MEKDlgProxyList::OnListDblClick(NMHDR*, LRESULT* pResult) {
  OnSetDefault();
  *pResult = 0;
}

void MEKDlgProxyList::OnListChange(NMHDR*, LRESULT* pResult) {
  UpdateButtons();
  *pResult = 0;
}

namespace {
// Starts from zeros because the struct goes into the ini file as a whole, so members not set here
// still need a defined value.
ProxyEntry EntryFromDialog(const CDlgProxySetting& dlg) {
  ProxyEntry entry{};
  CopyField(entry.szAddress, sizeof entry.szAddress, dlg.m_strAddress);
  CopyField(entry.szUser, sizeof entry.szUser, dlg.m_strUser);
  CopyField(entry.szPassword, sizeof entry.szPassword, dlg.m_strPassword);
  entry.nPort = dlg.m_nPort;
  entry.nType = dlg.m_nKind;
  return entry;
}
}  // namespace

void MEKDlgProxyList::OnAdd() {
  CDlgProxySetting dlg(this);
  if (dlg.DoModal() != IDOK) return;
  ProxyEntry entry = EntryFromDialog(dlg);
  WriteIniBinary(dlg.m_strSection, dlg.m_strSection, &entry, sizeof entry, CCommHandleManager::SettingsFile());
  int row = FillRow(dlg.m_strSection, entry, -1, TRUE);
  MarkRow(row);
  SetDefaultProxy();
  UpdateButtons();
}

void MEKDlgProxyList::OnModify() {
  int row = m_proxyList.GetSelectionMark();
  if (row < 0 || row >= m_proxyList.GetItemCount()) return;
  CString oldSection = m_proxyList.GetItemText(row, 0);
  // Tested here as well as in UpdateButtons, because the button state follows the selection while
  // this method follows the selection mark.
  if (IsFixedEntry(oldSection)) return;
  ProxyEntry old;
  if (!ReadEntry(oldSection, old)) return;
  CDlgProxySetting dlg(this);
  dlg.m_strAddress = FieldText(old.szAddress, sizeof old.szAddress);
  dlg.m_strUser = FieldText(old.szUser, sizeof old.szUser);
  dlg.m_strPassword = FieldText(old.szPassword, sizeof old.szPassword);
  dlg.m_nPort = old.nPort;
  dlg.m_nKind = old.nType;
  // The name is everything after the first dash, so a section ending in "1-a-b" gives "a-b". A
  // section without a dash gives an empty name.
  int dash = oldSection.Find('-');
  dlg.m_strName = dash < 0 ? CString() : oldSection.Mid(dash + 1);
  if (dlg.DoModal() != IDOK) return;
  // Read before the row may be deleted, as the mark goes with the row.
  bool wasDefault = IsDefaultRow(row);
  // Case is ignored because ini section names ignore it too: a change of case alone still
  // addresses the same section, and deleting it would be pointless.
  bool renamed = dlg.m_strSection.CompareNoCase(oldSection) != 0;
  if (renamed) {
    // A null key removes the whole section. The row is then inserted again at the same index by
    // FillRow, which gets renamed as its bInsert.
    WritePrivateProfileString(oldSection, nullptr, nullptr, CCommHandleManager::SettingsFile());
    m_proxyList.DeleteItem(row);
  }
  ProxyEntry entry = EntryFromDialog(dlg);
  WriteIniBinary(dlg.m_strSection, dlg.m_strSection, &entry, sizeof entry, CCommHandleManager::SettingsFile());
  row = FillRow(dlg.m_strSection, entry, row, renamed);
  // A reinserted row comes without an image, so the mark is put back by hand.
  if (wasDefault) m_proxyList.SetItem(row, 0, LVIF_IMAGE, nullptr, 0, 0, 0, 0);
  MarkRow(row);
  m_proxyList.SetFocus();
  // The site block holds a copy of the proxy, which has to follow the edited record.
  if (wasDefault) SetDefaultProxy();
  UpdateButtons();
}

void MEKDlgProxyList::OnDelete() {
  CArray<int, int> rows;
  if (!ConfirmDeleteSelected(m_hWnd, m_proxyList, rows)) return;
  bool lastWasDefault = false;
  int position = rows[0];
  // Goes from the last entry to the first, so with ascending rows a deletion doesn't shift those
  // still to come: of rows 1 and 3, row 3 goes first and 1 still names the same proxy.
  for (INT_PTR i = rows.GetSize() - 1; i >= 0; --i) {
    int row = rows[i];
    CString section = m_proxyList.GetItemText(row, 0);
    if (IsFixedEntry(section)) continue;
    WritePrivateProfileString(section, nullptr, nullptr, CCommHandleManager::SettingsFile());
    lastWasDefault = IsDefaultRow(row);
    m_proxyList.DeleteItem(row);
    position = row;
  }
  int count = m_proxyList.GetItemCount();
  if (count > 0) {
    // The row that moved up into the gap is taken, or the last one if the gap was at the end:
    // deleting row 2 of three leaves two rows, so row 1 is used.
    int row = position < count ? position : count - 1;
    if (lastWasDefault) {
      MarkRow(row);
      SetDefaultProxy();
    }
    m_proxyList.SetSelectionMark(row);
  }
  UpdateButtons();
}
