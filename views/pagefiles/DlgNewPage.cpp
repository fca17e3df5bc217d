/*
 * Runs one dialog template in four modes: OnInitDialog rebuilds the name box and the window height
 * to suit the mode and, for opening, lists the saved pages, and OnOK checks the name before it
 * ends the dialog. The shortcut, the description and the options pass between the controls and
 * m_record through DoDataExchange, but the name is read by hand in OnOK. A typed name feeds
 * MakePageShortcut, and a chosen entry feeds ShowChosenPage. Deleting works straight on the page
 * configuration, after an open frame of the page has been dealt with.
 */
#include "views/pagefiles/DlgNewPage.h"

#include "app/mainframe/MainFrame.h"
#include "app/startup/app/KPDoc.h"
#include "core/securities/PinyinTable.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/base/ComponentRecords.h"
#include "frames/KPChildFrame.h"
#include "frames/PageFrameServices.h"
#include "frames/PageOpening.h"
#include "views/pagefiles/PageConfig.h"
#include "views/res/PageManageIds.h"

namespace {
constexpr char kPrompt[] = "\xCC\xE1\xCA\xBE";  // 提示
constexpr DWORD kEditBoxStyle = 0x50202141;   // simple, sorted, upper-case, scroll bar
constexpr DWORD kListBoxStyle = 0x50202143;   // drop-down list
constexpr DWORD kOtherBoxStyle = 0x50202142;  // drop-down
constexpr int kShortHeight = 148;             // hides the "其他选项：" group
constexpr int kDropRoom = 300;

int AskAboutPage(CWnd* pWnd, LPCSTR pszText, UINT nType) {
  return ::MessageBox(pWnd ? pWnd->GetSafeHwnd() : nullptr, pszText, kPrompt, nType);
}
}  // namespace

// Walks through the name: ASCII is upper-cased and spaces are dropped, and a multi-byte character
// gives the first letter of its first reading, or nothing without one. So "ab 1" gives "AB1", and
// null gives an empty text.
CString MakePageShortcut(LPCSTR pszName) {
  CString out;
  if (!pszName) return out;
  LPCSTR p = pszName;
  int nLeft = int(strlen(pszName));
  while (nLeft > 0 && out.GetLength() < 16) {
    // Unsigned, so that bytes from 0x80 up do not turn negative, pass the ASCII test and reach
    // toupper.
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      if (c != ' ') out += char(toupper(c));
      ++p, --nLeft;
      continue;
    }
    CStringArray letters;
    // Nothing else in this branch moves p or nLeft, so the loop counts on this call to advance
    // both past the character.
    GetCharInitials(p, nLeft, letters);
    if (letters.GetSize() > 0 && !letters[0].IsEmpty()) out += letters[0].Left(1);
  }
  out.MakeUpper();
  return out;
}

IMPLEMENT_DYNAMIC(CQevDlgNewPage, CQevBaseDialog)

BEGIN_MESSAGE_MAP(CQevDlgNewPage, CQevBaseDialog)
  ON_CBN_EDITCHANGE(IDC_PAGE_NAME, OnNameEditChange)
  ON_CBN_SELCHANGE(IDC_PAGE_NAME, OnNameSelChange)
  ON_BN_CLICKED(IDC_PAGE_DELETE, OnDelete)
END_MESSAGE_MAP()

CQevDlgNewPage::CQevDlgNewPage(CWnd* pParent) : CQevBaseDialog(IDD_NEW_PAGE, pParent) {}

CQevDlgNewPage::CQevDlgNewPage(const CPageRecord* pRecord, int nMode, LPCSTR pszCaption, CWnd* pParent)
    : CQevBaseDialog(IDD_NEW_PAGE, pParent), m_strCaption(pszCaption ? pszCaption : ""), m_nMode(nMode) {
  if (pRecord) m_record.Copy(pRecord);
}

// The name box is not exchanged here. In the save and open modes the two options and the tab name
// keep the values the caller's record brought.
void CQevDlgNewPage::DoDataExchange(CDataExchange* pDX) {
  CQevBaseDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PAGE_SHORTCUT, m_record.m_strShortcut);
  DDX_Text(pDX, IDC_PAGE_DESCRIPTION, m_record.m_strDescription);
  if (m_nMode == PAGE_DIALOG_NEW || m_nMode == PAGE_DIALOG_PROPERTIES) {
    DDX_Check(pDX, IDC_PAGE_NO_SAVE, m_record.m_bNoOverwrite);
    DDX_Check(pDX, IDC_PAGE_FIXED_SIZE, m_record.m_bFixedSize);
    DDX_Text(pDX, IDC_PAGE_TAB_NAME, m_record.m_strFixedTabName);
  }
}

BOOL CQevDlgNewPage::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (!m_strCaption.IsEmpty()) SetWindowText(m_strCaption);

  // The name box is made again with the mode's style at the same place.
  DWORD dwStyle = kOtherBoxStyle;
  UINT nIcon = 0;
  BOOL bShort = TRUE;
  switch (m_nMode) {
    case PAGE_DIALOG_NEW: dwStyle = kEditBoxStyle, nIcon = IDI_PAGE_NEW; break;
    case PAGE_DIALOG_SAVE: dwStyle = kEditBoxStyle, nIcon = IDI_PAGE_SAVE_AS, bShort = FALSE; break;
    case PAGE_DIALOG_OPEN: dwStyle = kListBoxStyle, nIcon = IDI_PAGE_OPEN; break;
    case PAGE_DIALOG_PROPERTIES: dwStyle = kEditBoxStyle, nIcon = IDI_PAGE_NEW, bShort = FALSE; break;
    default: break;
  }
  CRect rectBox(0, 0, 100, 20);
  if (CWnd* pOld = GetDlgItem(IDC_PAGE_NAME)) {
    pOld->GetWindowRect(&rectBox);
    ScreenToClient(&rectBox);
    // The type of a combo box is fixed at creation, so the old one goes and the new one takes over
    // its id, which the message map relies on.
    pOld->DestroyWindow();
  }
  // For the drop-down types the creation rectangle also covers the opened list. A simple box needs
  // no room added: 0x50202141 & 3 is 1, while 0x50202143 & 3 is 3.
  if ((dwStyle & 0x3) != 0x1) rectBox.bottom += kDropRoom;
  m_cbName.Create(dwStyle, rectBox, this, IDC_PAGE_NAME);
  m_cbName.SetFont(GetFont());
  if (nIcon && m_bmpIcon.LoadBitmap(nIcon)) m_icon.SubclassDlgItem(IDC_PAGE_ICON, this), m_icon.SetBitmap(m_bmpIcon);
  if (bShort) {
    CRect rect;
    GetWindowRect(&rect);
    SetWindowPos(nullptr, 0, 0, rect.Width(), kShortHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }

  if (m_nMode == PAGE_DIALOG_PROPERTIES) {
    m_cbName.SetWindowText(m_record.m_strName);
    // Kept so that OnOK can tell a rename from an unchanged name.
    m_strOpeningName = m_record.m_strName;
  }
  if (m_nMode == PAGE_DIALOG_OPEN) {
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_PAGE_SHORTCUT), EM_SETREADONLY, TRUE, 0);
    ::SendMessage(::GetDlgItem(m_hWnd, IDC_PAGE_DESCRIPTION), EM_SETREADONLY, TRUE, 0);
    CString strActive;
    if (CKPChildFrame* pActive = GetActiveChildFrame()) strActive = pActive->m_PageRecord.m_strName;
    CStringArray names;
    ReadIniSectionKeys(nullptr, names, GetPageConfig()->GetPath());
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
      CPageRecord record;
      // LoadPageInfo also answers nonzero (-1) for a system page, but clears the menu flag, so
      // such a page drops out here together with broken and hidden ones.
      if (!GetPageConfig()->LoadPageInfo(names[i], &record) || !record.m_bShowInMainMenu) continue;
      // The page in the active frame is left out, so it can be neither opened again nor deleted
      // from here.
      if (!strActive.IsEmpty() && names[i].CompareNoCase(strActive) == 0) continue;
      m_cbName.AddString(names[i]);
    }
    if (m_cbName.GetCount() > 0) {
      m_cbName.SetCurSel(0);
      ShowChosenPage();
      GetDlgItem(IDC_PAGE_DELETE)->ShowWindow(SW_SHOW);
    } else {
      GetDlgItem(IDOK)->EnableWindow(FALSE);
    }
  }
  UpdateData(FALSE);
  m_cbName.SetFocus();
  m_cbName.SetEditSel(0, -1);
  ::SendMessage(::GetDlgItem(m_hWnd, IDC_PAGE_SHORTCUT), EM_LIMITTEXT, 6, 0);
  // FALSE tells the dialog manager that the focus has already been set.
  return FALSE;
}

// Each edit derives the shortcut anew and replaces one typed by hand before.
void CQevDlgNewPage::OnNameEditChange() {
  CString strName;
  m_cbName.GetWindowText(strName);
  SetDlgItemText(IDC_PAGE_SHORTCUT, MakePageShortcut(strName));
}

void CQevDlgNewPage::OnNameSelChange() { ShowChosenPage(); }

void CQevDlgNewPage::ShowChosenPage() {
  const int nSel = m_cbName.GetCurSel();
  if (nSel < 0) return;
  CString strName;
  m_cbName.GetLBText(nSel, strName);
  CPageRecord record;
  // Only a user page (1) fills the fields; for -1 and 0 they keep their text.
  if (GetPageConfig()->LoadPageInfo(strName, &record) == 1) {
    SetDlgItemText(IDC_PAGE_SHORTCUT, record.m_strShortcut);
    SetDlgItemText(IDC_PAGE_DESCRIPTION, record.m_strDescription);
  }
}

void CQevDlgNewPage::Refuse(LPCSTR pszText, UINT nType, int nFocusId) {
  AskAboutPage(this, pszText, nType);
  if (CWnd* pFocus = GetDlgItem(nFocusId)) pFocus->SetFocus();
}

void CQevDlgNewPage::OnOK() {
  if (!UpdateData(TRUE)) return;
  CString strName;
  m_cbName.GetWindowText(strName);
  if (m_nMode == PAGE_DIALOG_OPEN && m_cbName.GetCurSel() >= 0) m_cbName.GetLBText(m_cbName.GetCurSel(), strName);
  m_record.m_strName = strName;
  if (m_nMode == PAGE_DIALOG_OPEN) {
    EndDialog(IDOK);
    return;
  }
  const UINT nWarn = MB_OK | MB_ICONWARNING;
  if (strName.IsEmpty()) return Refuse("\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xAC\xC7\xEB\xCA\xE4\xC8\xEB\xA1\xA3", nWarn, IDC_PAGE_NAME);  // 页面名称不能为空，请输入。
  // The name becomes part of the document's file name through GetPagePath, where Windows does not
  // allow these characters.
  if (strName.FindOneOf("\\/:*\"<>|") >= 0)
    return Refuse("\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xB2\xBB\xC4\xDC\xB0\xFC\xBA\xAC\xCF\xC2\xC1\xD0\xC8\xCE\xBA\xCE\xD7\xD6\xB7\xFB\xD6\xAE\xD2\xBB:\r\\/:*\"<>|", nWarn, IDC_PAGE_NAME);  // 页面名称不能包含下列任何字符之一:\r\\/:*\"<>|
  if (m_record.m_strShortcut.IsEmpty()) return Refuse("\xBC\xFC\xC5\xCC\xBE\xAB\xC1\xE9\xB2\xBB\xC4\xDC\xCE\xAA\xBF\xD5\xA3\xAC\xC7\xEB\xCA\xE4\xC8\xEB\xA1\xA3", nWarn, IDC_PAGE_SHORTCUT);  // 键盘精灵不能为空，请输入。
  CString strList;
  // LoadPageInfo looks among the system pages first, so a user page with one of their names could
  // not be reached.
  if (IsSystemPageName(strName, &strList)) {
    CString text;
    text.Format("\r\n1\xA1\xA2\xB1\xA7\xC7\xB8\xA3\xA1\" %s \"\xCA\xC7\xCF\xB5\xCD\xB3\xD2\xB3\xC3\xE6\xC3\xFB\xB3\xC6\xA3\xAC\xC7\xEB\xBB\xBB\xD2\xBB\xB8\xF6\xC3\xFB\xB3\xC6\xA1\xA3\r\n\r\n2\xA1\xA2%s", strName.GetString(),  // \r\n1、抱歉！\" %s \"是系统页面名称，请换一个名称。\r\n\r\n2、%s
                strList.GetString());
    return Refuse(text, nWarn, IDC_PAGE_NAME);
  }
  if (m_nMode == PAGE_DIALOG_PROPERTIES) {
    CPageRecord existing;
    // A change in upper or lower case alone counts as the same name and is not looked up.
    if (strName.CompareNoCase(m_strOpeningName) != 0 && GetPageConfig()->LoadPageInfo(strName, &existing)) {
      CString text;
      text.Format("\xD2\xB3\xC3\xE6 [%s] \xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA,\xC7\xEB\xBB\xBB\xB8\xF6\xC3\xFB\xB3\xC6\xA1\xA3", strName.GetString());  // 页面 [%s] 已经存在,请换个名称。
      return Refuse(text, MB_OK, IDC_PAGE_NAME);
    }
    EndDialog(IDOK);
    return;
  }
  // Modes other than open and properties get here. Only an open page blocks the name; a saved page
  // that is closed does not, so the caller must expect one.
  if (FindPageFrameByName(strName)) return Refuse("\xB8\xC3\xD2\xB3\xC3\xE6\xD2\xD1\xBE\xAD\xB4\xF2\xBF\xAA,\xCE\xDE\xB7\xA8\xB2\xFA\xC9\xFA", nWarn, IDC_PAGE_NAME);  // 该页面已经打开,无法产生
  EndDialog(IDOK);
}

void CQevDlgNewPage::OnDelete() {
  const int nSel = m_cbName.GetCurSel();
  if (nSel < 0) return;
  CString strName;
  m_cbName.GetLBText(nSel, strName);
  if (CKPChildFrame* pFrame = FindPageFrameByName(strName)) {
    if (!pFrame->IsPageCloseAllowed()) {
      AskAboutPage(this, "\xB5\xB1\xC7\xB0\xD2\xB3\xC3\xE6\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD!", MB_OK | MB_ICONWARNING);  // 当前页面不能删除!
      return;
    }
    if (!pFrame->m_PageRecord.m_strName.IsEmpty()) GetPageConfig()->SavePageInfo(&pFrame->m_PageRecord, FALSE);
    SaveFrameDocument(pFrame, PAGE_SAVE_AND_CLOSE);
  }
  CString text;
  text.Format("\xC4\xFA\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xD2\xB3\xC3\xE6\" %s \"\xC2\xF0\xA3\xBF", strName.GetString());  // 您确定删除页面\" %s \"吗？
  if (AskAboutPage(this, text, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
  // Read before the deletion, since the wizard entry needs the shortcut and name from the section
  // that is about to go.
  CPageRecord record;
  const int nLoaded = GetPageConfig()->LoadPageInfo(strName, &record);
  if (record.m_bNoOverwrite) {
    AskAboutPage(this, "\xCF\xB5\xCD\xB3\xD2\xB3\xC3\xE6\xA3\xAC\xB2\xBB\xC4\xDC\xC9\xBE\xB3\xFD!", MB_OK | MB_ICONWARNING);  // 系统页面，不能删除!
    return;
  }
  if (nLoaded == 1) {
    CKeyWizardEntry entry;
    entry.text = record.m_strShortcut;
    entry.name = record.m_strName;
    SendToKeyWizard(&entry, KEY_WIZARD_REMOVE);
  }
  // A refusal, such as for a page of groups 1 to 20, leaves the entry in the box.
  if (!GetPageConfig()->DeletePageByName(strName)) return;
  m_cbName.DeleteString(nSel);
  if (m_cbName.GetCount() == 0) {
    Invalidate();
    GetDlgItem(IDC_PAGE_DELETE)->EnableWindow(FALSE);
    GetDlgItem(IDOK)->EnableWindow(FALSE);
    SetDlgItemText(IDC_PAGE_SHORTCUT, "");
    SetDlgItemText(IDC_PAGE_DESCRIPTION, "");
  } else {
    // Deleting the selected entry leaves nothing selected, and SetCurSel sends no CBN_SELCHANGE,
    // so the fields are refreshed by hand.
    m_cbName.SetCurSel(0);
    ShowChosenPage();
  }
}
