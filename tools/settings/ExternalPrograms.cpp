/*
 * Stores outside programs as semicolon-separated values in a profile section, offers them as menu
 * commands and edits them on a property page. The page reads each key into a heap ProgramEntry
 * that hangs on its list row as item data; typing goes through the dialog members into the entry
 * of the selected row. OnApply checks the entries, and OnOK rewrites both sections in list order.
 * That order matters, since a menu command finds its program by its position in the section.
 */
#include "tools/settings/ExternalPrograms.h"

#include <cstdlib>

#include "chartlib/display/ProfileHelpers.h"
#include "core/base/Folders.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "tools/common/CommonDialogs.h"
#include "tools/res/SettingsPageIds.h"

namespace {
#define TEXT_PROGRAMS_SECTION "\xCD\xE2\xB2\xBF\xB3\xCC\xD0\xF2"                   // 外部程序
#define TEXT_TRADING_SECTION "\xCD\xE2\xB2\xBF\xCE\xAF\xCD\xD0\xC9\xE8\xD6\xC3"     // 外部委托设置
#define TEXT_UNTITLED "[\xCE\xDE\xB1\xEA\xCC\xE2]"                                  // [无标题]
#define TEXT_NONE "\xCE\xDE"                                                        // 无
#define TEXT_PROMPT "\xCC\xE1\xCA\xBE"                                              // 提示
#define TEXT_TOO_MANY                                                                                          \
  "\xD7\xEE\xB6\xE0\xD6\xBB\xBF\xC9\xD2\xD4\xB6\xA8\xD2\xE5%d\xCC\xF5\xA3\xA1\t\n\xA3\xA8\xBD\xA8\xD2\xE9\xC4" \
  "\xFA\xC9\xBE\xB3\xFD\xC4\xBF\xC7\xB0\xB2\xBB\xB3\xA3\xCA\xB9\xD3\xC3\xB5\xC4\xBF\xEC\xBD\xDD\xC9\xE8\xD6"   \
  "\xC3\xA3\xA9"  // 最多只可以定义%d条！\t\n（建议您删除目前不常使用的快捷设置）
#define TEXT_DELETE_OPEN "\xC4\xFA\xC8\xB7\xB6\xA8\xD2\xAA\xC9\xBE\xB3\xFD\xCC\xF5\xC4\xBF\xA1\xB0"  // 您确定要删除条目“
#define TEXT_DELETE_CLOSE "\xA1\xB1\xC2\xF0\xA3\xBF"                                              // ”吗？
#define TEXT_DUPLICATE_TITLE "\xB2\xCB\xB5\xA5\xCE\xC4\xB1\xBE\xD3\xD0\xD6\xD8\xB8\xB4:"            // 菜单文本有重复:
#define TEXT_SEMICOLON "\xD7\xD6\xB6\xCE\xD6\xD0\xB2\xBB\xC4\xDC\xBA\xAC\xD3\xD0\xB7\xD6\xBA\xC5(;):"  // 字段中不能含有分号(;):
#define TEXT_BROWSE_FILTER \
  "Execute Files (*.exe *.bat *.com *.cmd)|*.exe;*.bat;*.com;*.cmd|KP Interface DLL Files (*.dll)| *.dll|All Files (*.*)|*.*||"

// Ids 28902 to 28912 can be looked up, eleven like kMaxEntries; the menu loop stops at 28911 and
// so offers ten at most.
constexpr UINT kFirstProgramCommand = 28902;
constexpr UINT kLastProgramCommand = 28912;
constexpr UINT kLastMenuCommand = 28911;

BOOL IsStandIn(const CString& s) { return s.IsEmpty() || s == TEXT_NONE; }

// A path that starts at a root: a drive ("C:") or, on this system, the root folder itself.
BOOL HasRoot(const CString& s) { return (s.GetLength() >= 2 && s[1] == ':') || (!s.IsEmpty() && s[0] == '\\'); }

// The text of a profile value split at ";", empty pieces dropped.
void SplitProgramValue(const CString& strValue, CStringArray& fields) {
  // Dropping empty pieces moves later fields forward: "a;b;;d" gives a, b, d, with d read as the
  // third field. Values must therefore be normalized before they are written.
  CStringArray all;
  SplitString(strValue, ";", all);
  for (INT_PTR i = 0; i < all.GetSize(); ++i)
    if (!all[i].IsEmpty()) fields.Add(all[i]);
}
}  // namespace

// ---- The entries ----

ProgramEntry::ProgramEntry() : title(TEXT_UNTITLED), command(TEXT_NONE), parameters(TEXT_NONE), identifier(TEXT_NONE) {}

void ProgramEntry::Normalize() {
  if (title.IsEmpty()) title = TEXT_UNTITLED;
  if (command.IsEmpty()) command = TEXT_NONE;
  if (parameters.IsEmpty()) parameters = TEXT_NONE;
  if (identifier.IsEmpty()) identifier = TEXT_NONE;
  if (!folder.IsEmpty()) return;
  command.Replace('/', '\\');
  const int nSlash = command.ReverseFind('\\');
  if (HasRoot(command) && nSlash >= 0)
    folder = command.Left(nSlash + 1);
  else if (!IsStandIn(command))
    folder = TEXT_NONE;
  else
    command = TEXT_NONE;
}

// Decides whether an entry is stored, takes part in the duplicate check and needs a question
// before it is deleted.
BOOL ProgramEntry::IsValid() const { return !IsStandIn(title) && !IsStandIn(command); }

// Five characters at least, so that a bare ".dll" without a name does not count.
BOOL ProgramEntry::IsDll() const { return command.GetLength() >= 5 && command.Right(4).CompareNoCase(".dll") == 0; }

// The field order is the one GetExternalProgramEntry reads. The flags go out in decimal: the
// default 0x30 is written as 48.
CString ProgramEntry::FormatProgramValue() const {
  CString s;
  s.Format("%s;%s;%s;%s;%s;%d", title.GetString(), command.GetString(), parameters.GetString(), identifier.GetString(),
           folder.GetString(), int(flags));
  return s;
}

// The fixed word in second place shifts the command to third, so GetExternalProgramEntry cannot
// read this form.
CString ProgramEntry::FormatTradingValue() const {
  CString s;
  s.Format("%s;xiadan;%s;%s;%s;%s;%d", title.GetString(), command.GetString(), parameters.GetString(),
           identifier.GetString(), folder.GetString(), int(flags));
  return s;
}

// Title and command are required. Later fields that are missing leave pEntry as it was, so a fresh
// ProgramEntry keeps its defaults. pEntry may be null when only the title is wanted.
CString GetExternalProgramEntry(LPCSTR pszKey, ProgramEntry* pEntry) {
  if (!pszKey || !*pszKey) return CString();
  char szValue[2048] = "";
  ::GetPrivateProfileString(TEXT_PROGRAMS_SECTION, pszKey, "", szValue, sizeof szValue, GetProgramProfilePath());
  CStringArray fields;
  SplitProgramValue(szValue, fields);
  if (fields.GetSize() < 2) return CString();
  if (pEntry) {
    pEntry->title = fields[0];
    pEntry->command = fields[1];
    if (fields.GetSize() > 2) pEntry->parameters = fields[2];
    if (fields.GetSize() > 3) pEntry->identifier = fields[3];
    if (fields.GetSize() > 4) pEntry->folder = fields[4];
    if (fields.GetSize() > 5) pEntry->flags = DWORD(strtoul(fields[5], nullptr, 10));
  }
  return fields[0];
}

// Id 28904 less 28902 is 2, the third key. Moving or deleting entries on the page therefore gives
// the ids after them to other programs.
CString GetExternalProgramEntryById(UINT nID, ProgramEntry* pEntry) {
  if (nID < kFirstProgramCommand || nID > kLastProgramCommand) return CString();
  // The page keeps each program under its title: the commands count the section's entries.
  CStringArray keys;
  ReadIniSectionKeys(TEXT_PROGRAMS_SECTION, keys, GetProgramProfilePath());
  const INT_PTR n = INT_PTR(nID - kFirstProgramCommand);
  if (n >= keys.GetSize()) return CString();
  return GetExternalProgramEntry(keys[n], pEntry);
}

// A hidden entry is passed over but keeps its id: with the second of three hidden, the menu holds
// 28902 and 28904.
int FillExternalProgramMenu(CMenu* pMenu) {
  if (!pMenu || !pMenu->GetSafeHmenu()) return 0;
  int nAdded = 0;
  for (UINT nID = kFirstProgramCommand; nID <= kLastMenuCommand; ++nID) {
    ProgramEntry entry;
    const CString strTitle = GetExternalProgramEntryById(nID, &entry);
    if (strTitle.IsEmpty() || (entry.flags & 0x2)) continue;
    pMenu->InsertMenu(UINT(pMenu->GetMenuItemCount()), MF_BYPOSITION | MF_STRING, nID, strTitle);
    ++nAdded;
  }
  return nAdded;
}

// ---- The page ----

IMPLEMENT_DYNAMIC(CDlgAddExpPro, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CDlgAddExpPro, CKPPropertyPageBase)
  ON_LBN_SELCHANGE(IDC_EXP_LIST, OnSelchangeList)
  ON_EN_CHANGE(IDC_EXP_TITLE, ApplyEdits)
  ON_EN_CHANGE(IDC_EXP_COMMAND, ApplyEdits)
  ON_EN_CHANGE(IDC_EXP_PARAMETERS, ApplyEdits)
  ON_EN_CHANGE(IDC_EXP_FOLDER, ApplyEdits)
  ON_BN_CLICKED(IDC_EXP_ADD, OnAdd)
  ON_BN_CLICKED(IDC_EXP_DELETE, OnDelete)
  ON_BN_CLICKED(IDC_EXP_UP, OnUp)
  ON_BN_CLICKED(IDC_EXP_DOWN, OnDown)
  ON_BN_CLICKED(IDC_EXP_BROWSE, OnBrowse)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDlgAddExpPro::CDlgAddExpPro(CWnd* pOwner) : CKPPropertyPageBase(IDD_ADD_EXP_PRO, pOwner) {}

// After OnDestroy m_pList is null and this finds nothing left to free.
CDlgAddExpPro::~CDlgAddExpPro() { FreeEntries(); }

void CDlgAddExpPro::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_EXP_LIST, m_list);
  DDX_Text(pDX, IDC_EXP_TITLE, m_strTitle);
  DDX_Text(pDX, IDC_EXP_COMMAND, m_strCommand);
  DDX_Text(pDX, IDC_EXP_PARAMETERS, m_strParameters);
  DDX_Text(pDX, IDC_EXP_FOLDER, m_strFolder);
  DDX_Text(pDX, IDC_EXP_IDENTIFIER, m_strIdentifier);
}

// Null stands for no list, no such row (GetCurSel's -1 included) or cleared item data, so callers
// can pass the selection untested.
ProgramEntry* CDlgAddExpPro::GetEntry(int nIndex) const {
  if (!m_pList || nIndex < 0 || nIndex >= m_pList->GetCount()) return nullptr;
  const DWORD_PTR data = m_pList->GetItemData(nIndex);
  return data == DWORD_PTR(LB_ERR) ? nullptr : reinterpret_cast<ProgramEntry*>(data);
}

BOOL CDlgAddExpPro::OnInitDialog() {
  CKPPropertyPageBase::OnInitDialog();
  // Set only after the base class has run: until then ApplyEdits returns at its null test, and
  // change notices from the first data exchange do nothing.
  m_pList = &m_list;
  CStringArray keys;
  ReadIniSectionKeys(TEXT_PROGRAMS_SECTION, keys, GetProgramProfilePath());
  for (INT_PTR i = 0; i < keys.GetSize(); ++i) {
    auto* pEntry = new ProgramEntry;
    const CString strTitle = GetExternalProgramEntry(keys[i], pEntry);
    // A key with fewer than two fields gives no title. Its entry is freed here because no row will
    // own it.
    if (strTitle.IsEmpty() || !m_pList) {
      delete pEntry;
      continue;
    }
    const int n = m_pList->AddString(strTitle);
    m_pList->SetItemData(n, reinterpret_cast<DWORD_PTR>(pEntry));
  }
  OnSelchangeList();
  return TRUE;
}

BOOL CDlgAddExpPro::OnSetActive() {
  if (m_bActivated) {
    m_bApplying = TRUE;
    UpdateData(FALSE);
    m_bApplying = FALSE;
  }
  m_bActivated = TRUE;
  return CKPPropertyPageBase::OnSetActive();
}

// Loads the entry into the members and then into the edits, with m_bApplying set so that
// half-loaded fields are not stored back. Other methods call it after SetCurSel, which sends no
// selection notice.
void CDlgAddExpPro::OnSelchangeList() {
  if (!m_pList) return;
  if (ProgramEntry* pEntry = GetEntry(m_pList->GetCurSel())) {
    m_strTitle = pEntry->title;
    m_strCommand = pEntry->command;
    m_strParameters = pEntry->parameters;
    m_strFolder = pEntry->folder;
    m_strIdentifier = pEntry->identifier;
    // Takes the focus from an edit; ApplyEdits and OnAdd set it again afterwards.
    m_pList->SetFocus();
    m_bApplying = TRUE;
    UpdateData(FALSE);
    m_bApplying = FALSE;
  }
  for (int id : {IDC_EXP_TITLE, IDC_EXP_COMMAND, IDC_EXP_FOLDER, IDC_EXP_PARAMETERS, IDC_EXP_IDENTIFIER, IDC_EXP_BROWSE,
                 IDC_EXP_DELETE, IDC_EXP_UP, IDC_EXP_DOWN})
    if (CWnd* pControl = GetDlgItem(id)) pControl->EnableWindow(TRUE);
}

// Copies the members, not the edits, so the caller must have brought them up to date. The flags
// stay as they are.
void CDlgAddExpPro::StoreControlsToEntry(ProgramEntry* pEntry) const {
  if (!pEntry) return;
  pEntry->title = m_strTitle;
  pEntry->command = m_strCommand;
  pEntry->parameters = m_strParameters;
  pEntry->folder = m_strFolder;
  pEntry->identifier = m_strIdentifier;
}

void CDlgAddExpPro::ApplyEdits() {
  // Rewriting the edits from the members sends their change notices again.
  if (m_bApplying || !m_pList) return;
  if (!UpdateData(TRUE)) return;
  const int nSel = m_pList->GetCurSel();
  ProgramEntry* pEntry = GetEntry(nSel);
  if (!pEntry) return;
  // Remembered because OnSelchangeList moves the focus to the list; otherwise the user would lose
  // the edit after each character.
  CWnd* pFocus = GetFocus();
  StoreControlsToEntry(pEntry);
  CString strText;
  m_pList->GetText(nSel, strText);
  // A list box cannot change a row's text, so the row is replaced in place and its item data and
  // selection are set again. While the title is empty the row keeps its old text.
  if (!m_strTitle.IsEmpty() && strText != m_strTitle) {
    m_pList->DeleteString(UINT(nSel));
    m_pList->InsertString(nSel, m_strTitle);
    m_pList->SetItemData(nSel, reinterpret_cast<DWORD_PTR>(pEntry));
    m_pList->SetCurSel(nSel);
  }
  // Only the two bits of 0x30 follow the command; 0x2 survives, so 0x32 becomes 0x02 for a
  // library.
  if (pEntry->IsDll())
    pEntry->flags &= ~DWORD(0x30);
  else
    pEntry->flags |= 0x30;
  OnSelchangeList();
  m_bApplying = TRUE;
  UpdateData(FALSE);
  m_bApplying = FALSE;
  if (pFocus && ::IsWindow(pFocus->GetSafeHwnd())) pFocus->SetFocus();
}

void CDlgAddExpPro::OnAdd() {
  if (!m_pList || !UpdateData(TRUE)) return;
  if (m_pList->GetCount() >= kMaxEntries) {
    CString strText;
    strText.Format(TEXT_TOO_MANY, kMaxEntries);
    CommonMessageBox(this, strText, TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
    return;
  }
  auto* pEntry = new ProgramEntry;
  pEntry->Normalize();
  const int n = m_pList->AddString(TEXT_UNTITLED);
  m_pList->SetItemData(n, reinterpret_cast<DWORD_PTR>(pEntry));
  m_pList->SetCurSel(n);
  OnSelchangeList();
  // Must follow OnSelchangeList, which focuses the list. The whole title is selected, so the first
  // key typed replaces it.
  FocusTitle();
}

void CDlgAddExpPro::FocusTitle() {
  if (CWnd* pTitle = GetDlgItem(IDC_EXP_TITLE)) {
    pTitle->SetFocus();
    pTitle->SendMessage(EM_SETSEL, 0, -1);
  }
}

void CDlgAddExpPro::OnDelete() {
  if (!m_pList || !UpdateData(TRUE)) return;
  const int nSel = m_pList->GetCurSel();
  ProgramEntry* pEntry = GetEntry(nSel);
  if (!pEntry) return;
  if (pEntry->IsValid()) {
    const CString strQuestion = CString(TEXT_DELETE_OPEN) + pEntry->title + TEXT_DELETE_CLOSE;
    if (CommonMessageBox(this, strQuestion, TEXT_PROMPT, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  }
  m_pList->DeleteString(UINT(nSel));
  delete pEntry;
  const int nCount = m_pList->GetCount();
  // Selects the row that moved into the gap, or the new last one: deleting row 3 of four leaves
  // three rows and selects row 2.
  if (nCount > 0) m_pList->SetCurSel(nSel < nCount ? nSel : nCount - 1);
  OnSelchangeList();
}

// Swaps two neighbours by rebuilding both rows. Each delete is followed by an insert at the same
// index, so the other index stays valid.
void CDlgAddExpPro::MoveEntry(int nStep) {
  if (!m_pList) return;
  const int nSel = m_pList->GetCurSel();
  const int nTarget = nSel + nStep;
  // nSel needs its own test: without a selection it is -1, and a step of 1 would give the valid
  // target 0.
  if (nSel < 0 || nTarget < 0 || nTarget >= m_pList->GetCount()) return;
  CString strSel, strTarget;
  m_pList->GetText(nSel, strSel);
  m_pList->GetText(nTarget, strTarget);
  const DWORD_PTR dataSel = m_pList->GetItemData(nSel), dataTarget = m_pList->GetItemData(nTarget);
  m_pList->DeleteString(UINT(nSel));
  m_pList->InsertString(nSel, strTarget);
  m_pList->SetItemData(nSel, dataTarget);
  m_pList->DeleteString(UINT(nTarget));
  m_pList->InsertString(nTarget, strSel);
  m_pList->SetItemData(nTarget, dataSel);
  m_pList->SetCurSel(nTarget);
  OnSelchangeList();
}

void CDlgAddExpPro::OnUp() { MoveEntry(-1); }
void CDlgAddExpPro::OnDown() { MoveEntry(1); }

BOOL CDlgAddExpPro::ChooseProgramFile(CString& strPath) {
  CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, TEXT_BROWSE_FILTER, this);
  if (dialog.DoModal() != IDOK) return FALSE;
  strPath = dialog.GetPathName();
  return TRUE;
}

// Only a title or folder still at its default is filled in: "C:\Tools\calc.exe" gives the title
// "calc.exe".
void CDlgAddExpPro::OnBrowse() {
  if (!m_pList || !UpdateData(TRUE)) return;
  const int nSel = m_pList->GetCurSel();
  CString strPath;
  if (!ChooseProgramFile(strPath)) return;
  strPath.Replace('/', '\\');
  m_strCommand = strPath;
  BOOL bFocusTitle = FALSE;
  const int nSlash = strPath.ReverseFind('\\');
  if (nSlash >= 0) {
    if (m_strTitle.IsEmpty() || m_strTitle == TEXT_UNTITLED || m_strTitle == TEXT_NONE) {
      m_strTitle = strPath.Mid(nSlash + 1);
      bFocusTitle = TRUE;
    }
    if (IsStandIn(m_strFolder)) m_strFolder = strPath.Left(nSlash);
  }
  m_bApplying = TRUE;
  UpdateData(FALSE);
  m_bApplying = FALSE;
  if (ProgramEntry* pEntry = GetEntry(nSel)) {
    StoreControlsToEntry(pEntry);
    // The change notices were held back above, so this call brings the row text and the library
    // flags up to date.
    ApplyEdits();
  }
  if (bFocusTitle)
    FocusTitle();
}

// Works on normalized copies, so a refusal leaves the entries as typed. Two new rows without a
// command do not count as duplicates, since neither would be saved.
CString CDlgAddExpPro::CheckEntries() const {
  // A ";" would split a field when the entry is read back; equal titles would share one key.
  CStringArray titles;
  for (int i = 0; i < GetEntryCount(); ++i) {
    ProgramEntry copy = *GetEntry(i);
    copy.Normalize();
    if (!copy.IsValid()) continue;
    for (const CString* p : {&copy.title, &copy.command, &copy.parameters, &copy.identifier, &copy.folder})
      if (p->Find(';') >= 0) return CString(TEXT_SEMICOLON) + *p;
    for (INT_PTR j = 0; j < titles.GetSize(); ++j)
      if (titles[j] == copy.title) return CString(TEXT_DUPLICATE_TITLE) + copy.title;
    titles.Add(copy.title);
  }
  return CString();
}

// The check belongs here, where FALSE can refuse; OnOK writes without checking.
BOOL CDlgAddExpPro::OnApply() {
  if (m_pList && ::IsWindow(m_hWnd)) {
    if (!UpdateData(TRUE)) return FALSE;
    StoreControlsToEntry(GetEntry(m_pList->GetCurSel()));
    const CString strProblem = CheckEntries();
    if (!strProblem.IsEmpty()) {
      CommonMessageBox(this, strProblem, TEXT_PROMPT, MB_OK | MB_ICONINFORMATION);
      return FALSE;
    }
  }
  return CKPPropertyPageBase::OnApply();
}

void CDlgAddExpPro::OnOK() {
  SaveEntries();
  CKPPropertyPageBase::OnOK();
}

// Both sections are deleted first, so renamed and removed entries disappear and the file takes the
// list's order. Call it while the list exists: without it GetEntryCount is 0 and the sections stay
// empty.
void CDlgAddExpPro::SaveEntries() {
  const CString strProfile = GetProgramProfilePath();
  ::WritePrivateProfileString(TEXT_PROGRAMS_SECTION, nullptr, nullptr, strProfile);
  ::WritePrivateProfileString(TEXT_TRADING_SECTION, nullptr, nullptr, strProfile);
  for (int i = 0; i < GetEntryCount(); ++i) {
    ProgramEntry* pEntry = GetEntry(i);
    pEntry->Normalize();
    if (!pEntry->IsValid()) continue;
    ::WritePrivateProfileString(TEXT_PROGRAMS_SECTION, pEntry->title, pEntry->FormatProgramValue(), strProfile);
    ::WritePrivateProfileString(TEXT_TRADING_SECTION, pEntry->title, pEntry->FormatTradingValue(), strProfile);
  }
}

// Clearing the item data makes GetEntry return null, so a second pass deletes nothing twice.
void CDlgAddExpPro::FreeEntries() {
  if (!m_pList || !::IsWindow(m_pList->GetSafeHwnd())) return;
  for (int i = 0; i < m_pList->GetCount(); ++i) {
    delete GetEntry(i);
    m_pList->SetItemData(i, 0);
  }
}

// The list's rows hold the only pointers to the entries, so they are freed here, while the child
// window still exists.
void CDlgAddExpPro::OnDestroy() {
  FreeEntries();
  m_pList = nullptr;
  CKPPropertyPageBase::OnDestroy();
}
