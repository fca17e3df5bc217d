/*
 * Edits the running program's shortcut tables in place and keeps them as named templates. The page
 * takes a byte snapshot of the tables when it opens and fills its list with rows that point at the
 * live entries. The key dialog writes straight into such an entry when its fields are saved. Save
 * writes the tables under the template's path and renews the snapshot; Cancel reads the chosen
 * template back, or the snapshot when none is chosen or it does not load.
 */
#include "tools/settings/KeyboardSet.h"

#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "platform/sys/files/Archive.h"
#include "platform/sys/files/FileFind.h"
#include "platform/sys/files/MemFile.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/res/SettingsPageIds.h"

namespace {
#define TEXT_COLUMN_NAME "\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6"     // 页面名称
#define TEXT_COLUMN_KEY "\xBF\xEC\xBC\xFC"                      // 快键
#define TEXT_COLUMN_WIZARD "\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9"   // 键盘精灵
#define TEXT_NAME_TITLE "\xC7\xEB\xCA\xE4\xC8\xEB\xC3\xFB\xB3\xC6..."  // 请输入名称...
#define TEXT_NAME_PROMPT "\xBC\xFC\xC5\xCC\xC3\xFB\xB3\xC6\xA3\xBA"    // 键盘名称：

CString KeyTemplatePath(const CString& strName) { return GetPathOfType(PATH_KEYBOARD) + strName; }

std::string SnapshotShortcutTables() {
  CMemFile file;
  {
    CArchive ar(&file, CArchive::store);
    SerializeShortcutTables(ar);
    // The archive buffers its output, so it must be closed before the length is taken, or the
    // snapshot could lose its end.
    ar.Close();
  }
  std::string bytes(size_t(file.GetLength()), '\0');
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

void RestoreShortcutTables(const std::string& bytes) {
  // An empty snapshot means the page was never initialised; the tables then stay as they are
  // instead of being cleared.
  if (bytes.empty()) return;
  ClearShortcutTables();
  CMemFile file;
  file.Write(bytes.data(), UINT(bytes.size()));
  file.SeekToBegin();
  try {
    CArchive ar(&file, CArchive::load);
    SerializeShortcutTables(ar);
  } catch (CException* e) {
    e->Delete();
  }
}
}  // namespace

// Alt alone is not enough: Alt with a key named X gives an empty text, Ctrl and Alt with it give
// "Ctrl+Alt+X". The modifiers keep this fixed order whatever order they were pressed in.
CString CaptureHotKeyText(WORD wKey, BOOL bCtrl, BOOL bShift, BOOL bAlt) {
  if (!bCtrl && !bShift) return CString();
  const CString strName = KeyCodeText(wKey);
  if (strName.IsEmpty()) return CString();
  CString strText;
  if (bCtrl) strText += "Ctrl+";
  if (bShift) strText += "Shift+";
  if (bAlt) strText += "Alt+";
  return strText + strName;
}

// ---- The key dialog ----

IMPLEMENT_DYNAMIC(CKeySet, CQevBaseDialog)

CKeySet::CKeySet(CWnd* pParent) : CQevBaseDialog(IDD_KEY_SET, pParent) {}
CKeySet::~CKeySet() = default;

void CKeySet::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KEY_HOTKEY, m_editHotKey);
  DDX_Control(pDX, IDC_KEY_WIZARD, m_editWizard);
  // The entry is copied into the strings before DDX_Text shows them, and on saving the strings go
  // back only after DDX_Text has read the edits. A dialog that is cancelled thus leaves the entry
  // untouched.
  if (!pDX->m_bSaveAndValidate && m_pEntry) {
    m_strHotKey = m_pEntry->key.ToText();
    m_strWizard = m_pEntry->description;
  }
  DDX_Text(pDX, IDC_KEY_HOTKEY, m_strHotKey);
  DDX_Text(pDX, IDC_KEY_WIZARD, m_strWizard);
  if (pDX->m_bSaveAndValidate && m_pEntry) {
    m_pEntry->key = ShortcutKey::Parse(m_strHotKey);
    m_pEntry->description = m_strWizard;
  }
}

BOOL CKeySet::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  SetDlgItemText(IDC_KEY_NAME, m_strEntryName);
  return TRUE;
}

BOOL CKeySet::PreTranslateMessage(MSG* pMsg) {
  // The range takes in WM_SYSKEYDOWN as well, the message that a key arrives with while Alt is
  // held without Ctrl. A negative key state means that the modifier is down.
  if (pMsg->message >= WM_KEYDOWN && pMsg->message <= 0x109 && m_editHotKey.GetSafeHwnd() &&
      ::GetFocus() == m_editHotKey.GetSafeHwnd()) {
    const CString strText = CaptureHotKeyText(WORD(pMsg->wParam), ::GetKeyState(VK_CONTROL) < 0,
                                              ::GetKeyState(VK_SHIFT) < 0, ::GetKeyState(VK_MENU) < 0);
    if (!strText.IsEmpty()) {
      m_editHotKey.SetWindowText(strText);
      m_editHotKey.SetSel(strText.GetLength(), strText.GetLength());
      // The key itself would be typed after its text.
      return TRUE;
    }
  }
  // Keys without Ctrl or Shift, and keys without a name, go on to normal handling, so plain typing
  // still works in the edit.
  return CQevBaseDialog::PreTranslateMessage(pMsg);
}

// ---- The page ----

IMPLEMENT_DYNAMIC(CKeyboardSet, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CKeyboardSet, CKPPropertyPageBase)
  ON_CBN_SELCHANGE(IDC_KEYS_TEMPLATES, OnSelchangeTemplate)
  ON_BN_CLICKED(IDC_KEYS_SAVE, OnSaveTemplate)
  ON_BN_CLICKED(IDC_KEYS_SAVE_AS, OnSaveAs)
  ON_BN_CLICKED(IDC_KEYS_DELETE, OnDeleteTemplate)
  ON_BN_CLICKED(IDC_KEYS_EDIT, OnEditKey)
  ON_NOTIFY(NM_DBLCLK, IDC_KEYS_LIST, OnDblclkList)
END_MESSAGE_MAP()

CKeyboardSet::CKeyboardSet(CWnd* pOwner) : CKPPropertyPageBase(IDD_KEYBOARD_SET, pOwner) {}
CKeyboardSet::~CKeyboardSet() = default;

void CKeyboardSet::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KEYS_TEMPLATES, m_comboTemplates);
  DDX_Control(pDX, IDC_KEYS_LIST, m_listKeys);
}

void CKeyboardSet::FillList() {
  m_listKeys.DeleteAllItems();
  FillActionList(&m_listKeys);
}

BOOL CKeyboardSet::OnInitDialog() {
  CKPPropertyPageBase::OnInitDialog();
  // Taken before the user can edit anything, since edits go straight into the live tables.
  m_strSnapshot = SnapshotShortcutTables();
  CRect rc;
  m_listKeys.GetClientRect(&rc);
  const int nWidth = rc.Width() - 20;
  // A client width of 420 leaves 400 to share out: columns of 160, 120 and 120. The columns must
  // exist before FillList puts texts in them.
  m_listKeys.InsertColumn(0, TEXT_COLUMN_NAME, LVCFMT_LEFT, int(nWidth * 0.4));
  m_listKeys.InsertColumn(1, TEXT_COLUMN_KEY, LVCFMT_LEFT, int(nWidth * 0.3));
  m_listKeys.InsertColumn(2, TEXT_COLUMN_WIZARD, LVCFMT_LEFT, int(nWidth * 0.3));
  m_listKeys.SetExtendedStyle(m_listKeys.GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  FillList();
  m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  if (HICON hIcon = ::LoadIcon(AfxGetResourceHandle(), MAKEINTRESOURCE(IDI_KEYBOARD_ENTRY))) m_imageList.Add(hIcon);
  m_listKeys.SetImageList(&m_imageList, LVSIL_SMALL);
  m_listKeys.SetImageList(&m_imageList, LVSIL_NORMAL);

  CString strColour, strFont, strKeys;
  // Only the keyboard choice is used here. Without public data it stays empty and no template is
  // preselected.
  if (CPublicData* pData = GetPublicData()) pData->LoadTemplateChoice(strColour, strFont, strKeys);
  // Every file of the folder is a template under its whole name: that is the name it loads by.
  CFileFind finder;
  // FindNextFile tells whether more files follow the current one, so the last file is still
  // handled after it has returned FALSE.
  for (BOOL bMore = finder.FindFile(GetPathOfType(PATH_KEYBOARD) + "*.*"); bMore;) {
    bMore = finder.FindNextFile();
    if (finder.IsDots() || finder.IsDirectory()) continue;
    const int n = m_comboTemplates.AddString(finder.GetFileName());
    // SetCurSel sends no selection notification, so opening the page marks the template without
    // loading it over the live tables.
    if (!strKeys.IsEmpty() && finder.GetFileName().CompareNoCase(strKeys) == 0) m_comboTemplates.SetCurSel(n);
  }
  return TRUE;
}

void CKeyboardSet::OnSelchangeTemplate() {
  const int n = m_comboTemplates.GetCurSel();
  if (n < 0) return;
  CString strName;
  // The name comes from the list row because the combo's own text is not yet updated when the
  // selection notification arrives.
  m_comboTemplates.GetLBText(n, strName);
  if (strName.IsEmpty()) return;
  if (CPublicData* pData = GetPublicData()) pData->SaveTemplateChoice("", "", strName);
  LoadShortcutKeyTemplate(KeyTemplatePath(strName), 1);
  FillList();
}

CString CKeyboardSet::AskTemplateName() {
  CStringArray names;
  for (int i = 0; i < m_comboTemplates.GetCount(); ++i) {
    CString s;
    m_comboTemplates.GetLBText(i, s);
    names.Add(s);
  }
  return PromptForText(TEXT_NAME_TITLE, TEXT_NAME_PROMPT, "", &names);
}

// Without bAskName the combo's text is the name, and the user is asked only when it is empty. An
// asked name is trimmed, added to the list and selected, so that a later Cancel or Delete finds
// it.
BOOL CKeyboardSet::Save(BOOL bAskName) {
  CString strName;
  if (!bAskName) m_comboTemplates.GetWindowText(strName);
  if (strName.IsEmpty()) {
    strName = AskTemplateName();
    strName.Trim();
    if (strName.IsEmpty()) return FALSE;
    m_comboTemplates.SetCurSel(m_comboTemplates.AddString(strName));
  }
  if (CPublicData* pData = GetPublicData()) pData->SaveTemplateChoice("", "", strName);
  RebuildShortcutBindings();
  // The second argument sets the direction: 0 writes the tables to the path, 1 as used elsewhere
  // in the page reads them.
  LoadShortcutKeyTemplate(KeyTemplatePath(strName), 0);
  // From here on, falling back to the snapshot returns to the saved state and not to the one at
  // opening.
  m_strSnapshot = SnapshotShortcutTables();
  return TRUE;
}

void CKeyboardSet::OnSaveTemplate() { Save(FALSE); }
void CKeyboardSet::OnSaveAs() { Save(TRUE); }

void CKeyboardSet::OnDeleteTemplate() {
  const int n = m_comboTemplates.GetCurSel();
  if (n < 0) return;
  CString strName;
  // The name must be read before DeleteString, which moves the following rows up to this index.
  // The live tables are not changed, so the list keeps showing its keys.
  m_comboTemplates.GetLBText(n, strName);
  if (strName.IsEmpty()) return;
  m_comboTemplates.DeleteString(UINT(n));
  ::DeleteFile(KeyTemplatePath(strName));
}

INT_PTR CKeyboardSet::EditEntry(CKeySet& dialog) { return dialog.DoModal(); }

void CKeyboardSet::OnEditKey() {
  const int nRow = m_listKeys.GetSelectionMark();
  if (nRow < 0) return;
  // The row's item data is the live entry itself, put there by FillActionList. The dialog changes
  // it through this pointer, so after OK the row's texts are read from the entry again.
  auto* pEntry = reinterpret_cast<ShortcutAction*>(m_listKeys.GetItemData(nRow));
  if (!pEntry) return;
  CKeySet dialog(this);
  dialog.m_strEntryName = pEntry->name;
  dialog.m_pEntry = pEntry;
  if (EditEntry(dialog) != IDOK) return;
  m_listKeys.SetItemText(nRow, 1, pEntry->key.ToText());
  m_listKeys.SetItemText(nRow, 2, pEntry->description);
  // The table is the running program's: the edited key works from now on.
  RebuildShortcutBindings();
}

void CKeyboardSet::OnDblclkList(NMHDR*, LRESULT* pResult) {
  OnEditKey();
  *pResult = 0;
}

// If the user gives no name, nothing is written, but the page still closes and the edits stay in
// the live tables.
void CKeyboardSet::OnOK() {
  Save(FALSE);
  CKPPropertyPageBase::OnOK();
}

void CKeyboardSet::OnCancel() {
  CString strName;
  // A page that was never shown has no combo window; it then counts as having no chosen template.
  const int n = m_comboTemplates.GetSafeHwnd() ? m_comboTemplates.GetCurSel() : -1;
  if (n >= 0) m_comboTemplates.GetLBText(n, strName);
  if (strName.IsEmpty() || !LoadShortcutKeyTemplate(KeyTemplatePath(strName), 1)) RestoreShortcutTables(m_strSnapshot);
  CKPPropertyPageBase::OnCancel();
}
