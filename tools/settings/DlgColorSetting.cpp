/*
 * Edits the shared colours, fonts and options and keeps them in named templates chosen from a
 * combo box. One class serves several pages: m_dwFlags decides what RefillList shows and which
 * template choice RecordChoice writes. Picking a template loads it into the public data,
 * broadcasts the change and rebuilds the list, so the program shows it at once. OnOK saves under
 * the name in the combo, while OnCancel reloads the template named by m_strCurrent or falls back
 * to the defaults.
 */
#include "tools/settings/DlgColorSetting.h"

#include "chartlib/display/PublicData.h"
#include "tools/common/CommonDialogs.h"
#include "tools/common/DlgPublicInput.h"
#include "tools/settings/BasicParamPage.h"
#include "tools/settings/SettingsServices.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

#define TEXT_PROMPT_CAPTION "\xCC\xE1\xCA\xBE"                               // 提示
#define TEXT_SAVE_AS_TITLE "\xB7\xBD\xB0\xB8\xC1\xED\xB4\xE6\xCE\xAA"      // 方案另存为
#define TEXT_COLOUR_NAME "\xC9\xAB\xB2\xCA\xB7\xBD\xB0\xB8\xC3\xFB\xB3\xC6\xA3\xBA"  // 色彩方案名称：
#define TEXT_FONT_NAME "\xD7\xD6\xCC\xE5\xB7\xBD\xB0\xB8\xC3\xFB\xB3\xC6\xA3\xBA"    // 字体方案名称：
// 命名为："%s"的摸板已经存在，重新输入新的名字吗？
#define TEXT_NAME_EXISTS                                                                         \
  "\xC3\xFC\xC3\xFB\xCE\xAA\xA3\xBA\"%s\"\xB5\xC4\xC3\xFE\xB0\xE5\xD2\xD1\xBE\xAD\xB4\xE6\xD4\xDA" \
  "\xA3\xAC\xD6\xD8\xD0\xC2\xCA\xE4\xC8\xEB\xD0\xC2\xB5\xC4\xC3\xFB\xD7\xD6\xC2\xF0\xA3\xBF"
// This text and the next one enclose the quoted template name in OnDeleteScheme.
#define TEXT_DELETE_ASK "\xC4\xFA\xC8\xB7\xB6\xA8\xC9\xBE\xB3\xFD\xC3\xFC\xC3\xFB\xCE\xAA\xA3\xBA"  // 您确定删除命名为：
#define TEXT_DELETE_ASK_END "\xB5\xC4\xC3\xFE\xB0\xE5\xC2\xF0\xA3\xBF"                          // 的摸板吗？

// The pages of the sheet that restore their defaults with the colour page.
constexpr UINT kDefaultsFollowers[] = {294, 10102};

}  // namespace

IMPLEMENT_DYNAMIC(CDlgColorSetting, CKPPropertyPageBase)

BEGIN_MESSAGE_MAP(CDlgColorSetting, CKPPropertyPageBase)
  ON_CBN_SELCHANGE(IDC_SCHEME_COMBO, OnSelchangeScheme)
  ON_BN_CLICKED(IDC_SCHEME_SAVE, OnSaveScheme)
  ON_BN_CLICKED(IDC_SCHEME_SAVE_AS, OnSaveSchemeAs)
  ON_BN_CLICKED(IDC_SCHEME_DELETE, OnDeleteScheme)
  ON_BN_CLICKED(IDC_SCHEME_DEFAULTS, OnRestoreDefaults)
  ON_MESSAGE(WM_USER + 1004, OnColourMessage)
  ON_MESSAGE(WM_USER + 1005, OnColourMessage)
  ON_MESSAGE(WM_USER + 1001, OnAnswerOne)
  ON_MESSAGE(WM_USER + 1002, OnAnswerZero)
  ON_MESSAGE(WM_USER + 1006, OnAnswerZero)
END_MESSAGE_MAP()

CDlgColorSetting::CDlgColorSetting(UINT nIDTemplate, CWnd* pOwner, DWORD dwFlags)
    : CKPPropertyPageBase(nIDTemplate, pOwner), m_dwFlags(dwFlags) {}

CDlgColorSetting::~CDlgColorSetting() = default;

void CDlgColorSetting::DoDataExchange(CDataExchange* pDX) {
  CKPPropertyPageBase::DoDataExchange(pDX);
  DDX_ControlEx(pDX, IDC_SETTING_LIST, m_List);
  DDX_ControlEx(pDX, IDC_SCHEME_COMBO, m_SchemeCombo);
}

// Both colour messages are passed to the list as the same list message with their parameters
// unchanged. The answer is 1 even when the list window does not exist.
LRESULT CDlgColorSetting::OnColourMessage(WPARAM wParam, LPARAM lParam) {
  if (m_List.GetSafeHwnd()) m_List.SendMessage(CIconListBox::WM_SET_COLOUR_A, wParam, lParam);
  return 1;
}
// These two give fixed answers to messages from child controls and ignore the parameters.
LRESULT CDlgColorSetting::OnAnswerOne(WPARAM, LPARAM) { return 1; }
LRESULT CDlgColorSetting::OnAnswerZero(WPARAM, LPARAM) { return 0; }

// Rebuilds every row from the public data, so it must run again whenever a template or the
// defaults have been loaded. The previous selection is lost and the first row is selected.
void CDlgColorSetting::RefillList() {
  if (!m_List.GetSafeHwnd()) return;
  m_List.DeleteAllItems();
  CPublicData* pData = GetPublicData();
  if (!pData) return;
  if (m_dwFlags & PAGE_COLOURS) {
    for (INT_PTR i = 0; i < pData->m_ColorList.GetSize(); ++i) {
      const ColorItem* pItem = pData->m_ColorList[i];
      // Each row carries its kind and id, which lead back to the shared item, along with the value
      // for that kind: a colour, the background for fonts, or the option's key.
      IconListItem item;
      item.kind = TEMPLATE_ENTRY_COLOUR;
      item.id = pItem->id;
      item.value = pItem->colour;
      item.text.Format(" %s ", pItem->name.GetString());
      m_List.SetItemRecord(-1, item);
    }
  }
  if (m_dwFlags & PAGE_FONTS) {
    // Font rows carry the background colour as their value; black is the fallback passed to the
    // lookup.
    const COLORREF background = pData->GetColorOf(4, RGB(0, 0, 0));  // 背景
    for (INT_PTR i = 0; i < pData->m_FontList.GetSize(); ++i) {
      const FontItem* pItem = pData->m_FontList[i];
      // An item without a font object has nothing to show and gets no row.
      if (!pItem->font) continue;
      IconListItem item;
      item.kind = TEMPLATE_ENTRY_FONT;
      item.id = pItem->id;
      item.value = background;
      LOGFONT lf{};
      if (pItem->font->GetLogFont(&lf))
        item.text.Format(" %s ( %s,%i. ) ", pItem->name.GetString(), lf.lfFaceName, int(lf.lfHeight));
      else
        item.text.Format(" %s ", pItem->name.GetString());
      m_List.SetItemRecord(-1, item);
    }
  }
  if (m_dwFlags & PAGE_OPTIONS) {
    // The on/off options first, then the parameters the basic page shows: each of those opens
    // that page alone on its control.
    for (const bool bValues : {false, true}) {
      for (INT_PTR i = 0; i < pData->m_OptionList.GetSize(); ++i) {
        const OptionItem* pItem = pData->m_OptionList[i];
        const bool bValue = pItem->kind == OptionItem::KIND_VALUE;
        // Each pass takes only its own kind, on/off options first and value options second. Value
        // options that the basic page does not show are left out, because that page could not edit
        // them when run alone.
        if (bValue != bValues || (bValue && !CBasicParamPage::ShowsAlone(pItem->key))) continue;
        IconListItem item;
        item.kind = TEMPLATE_ENTRY_OPTION;
        item.subType = pItem->kind;
        item.id = pItem->id;
        item.value = pItem->key;
        item.text.Format(" %s ", pItem->name.GetString());
        m_List.SetItemRecord(-1, item);
      }
    }
  }
  if (m_List.GetCount() > 0) m_List.SetCurSel(0);
}

BOOL CDlgColorSetting::OnInitDialog() {
  CKPPropertyPageBase::OnInitDialog();
  // Hiding the button does not retire its handler: OnCancel still calls OnRestoreDefaults on these
  // pages.
  if (m_dwFlags & (PAGE_COLOURS | PAGE_FONTS))
    if (CWnd* pDefaults = GetDlgItem(IDC_SCHEME_DEFAULTS)) pDefaults->ShowWindow(SW_HIDE);
  CString strColour, strFont, strKeys;
  if (CPublicData* pData = GetPublicData()) pData->LoadTemplateChoice(strColour, strFont, strKeys);
  // A page without the font flag takes the colour template's name, including one that shows only
  // options.
  CString strName = (m_dwFlags & PAGE_FONTS) ? strFont : strColour;
  CStringArray names;
  CComboBox* pCombo = m_SchemeCombo.GetSafeHwnd() ? &m_SchemeCombo : nullptr;
  if (pCombo && GetTemplateNames(names, TemplateKind()) > 0) {
    for (INT_PTR i = 0; i < names.GetSize(); ++i) pCombo->AddString(names[i]);
    if (!strName.IsEmpty()) {
      pCombo->SelectString(-1, strName);
    } else {
      // With no stored choice the first template is selected and its name read back, so
      // m_strCurrent agrees with the combo.
      pCombo->SetCurSel(0);
      pCombo->GetWindowText(strName);
    }
  } else {
    // Without a combo or any templates the name is emptied, which later makes OnCancel restore the
    // defaults instead of loading a template.
    strName.Empty();
  }
  m_strCurrent = strName;
  RefillList();
  return TRUE;
}

// The choice not belonging to this page is passed as an empty text. A page with neither the colour
// nor the font flag records nothing.
void CDlgColorSetting::RecordChoice(const CString& strName) {
  CPublicData* pData = GetPublicData();
  if (!pData) return;
  // Only the colour or the font choice: the page style's key template is not this page's.
  if (m_dwFlags & PAGE_COLOURS) pData->SaveTemplateChoice(strName, "", "");
  else if (m_dwFlags & PAGE_FONTS) pData->SaveTemplateChoice("", strName, "");
}

void CDlgColorSetting::OnSelchangeScheme() {
  CComboBox* pCombo = m_SchemeCombo.GetSafeHwnd() ? &m_SchemeCombo : nullptr;
  const int nSel = pCombo ? pCombo->GetCurSel() : CB_ERR;
  if (nSel < 0) return;
  CString strPrevious, strSelected;
  pCombo->GetWindowText(strPrevious);
  pCombo->GetLBText(nSel, strSelected);
  // The edits made under the previous template are kept in it.
  if (strPrevious != strSelected) SaveDisplayTemplate(strPrevious, &m_List, TEMPLATE_COLOUR);
  if (strSelected.IsEmpty()) return;
  for (int nID : {IDC_SCHEME_DEFAULTS, IDC_SCHEME_SAVE, IDC_SCHEME_DELETE})
    if (CWnd* pWnd = GetDlgItem(nID)) pWnd->EnableWindow(TRUE);
  // Loading replaces the shared settings, so it has to follow the save of the previous template
  // above. The list is refilled last because it reads the newly loaded values.
  LoadDisplayTemplate(strSelected, TemplateKind());
  BroadcastDisplaySettings();
  // Cancel reloads the template named here. It follows each selection, so Cancel goes back to the
  // stored state of the template picked last, not the one the page opened with.
  m_strCurrent = strSelected;
  RecordChoice(strSelected);
  RefillList();
}

void CDlgColorSetting::OnSaveScheme() {
  CString strName;
  GetDlgItemText(IDC_SCHEME_COMBO, strName);
  // Without a name there is nothing to save under, so the user is asked for one.
  if (strName.IsEmpty()) {
    OnSaveSchemeAs();
    return;
  }
  SaveDisplayTemplate(strName, &m_List, TEMPLATE_COLOUR);
}

void CDlgColorSetting::OnSaveSchemeAs() {
  CComboBox* pCombo = m_SchemeCombo.GetSafeHwnd() ? &m_SchemeCombo : nullptr;
  if (!pCombo) return;
  // Repeats until a new name is given or the user gives up. An empty answer ends it without
  // saving, and so does anything but Yes to the question about an existing name.
  for (;;) {
    CString strName =
        PromptForText(TEXT_SAVE_AS_TITLE, (m_dwFlags & PAGE_COLOURS) ? TEXT_COLOUR_NAME : TEXT_FONT_NAME, nullptr);
    if (strName.IsEmpty()) return;
    bool bExists = false;
    for (int i = 0; i < pCombo->GetCount() && !bExists; ++i) {
      CString strItem;
      pCombo->GetLBText(i, strItem);
      // Case is ignored because templates are sections of a profile file, and Windows does not
      // tell section names apart by case: "Night" and "night" would share one section.
      bExists = strItem.CompareNoCase(strName) == 0;
    }
    if (bExists) {
      CString strText;
      strText.Format(TEXT_NAME_EXISTS, strName.GetString());
      if (CommonMessageBox(this, strText, TEXT_PROMPT_CAPTION, MB_YESNO | MB_ICONINFORMATION) == IDYES) continue;
      return;
    }
    // AddString returns the index where the name really landed, so the right entry is selected
    // even if the combo sorts its entries.
    pCombo->SetCurSel(pCombo->AddString(strName));
    SaveDisplayTemplate(strName, &m_List, TEMPLATE_COLOUR);
    return;
  }
}

void CDlgColorSetting::OnDeleteScheme() {
  CComboBox* pCombo = m_SchemeCombo.GetSafeHwnd() ? &m_SchemeCombo : nullptr;
  const int nSel = pCombo ? pCombo->GetCurSel() : CB_ERR;
  if (nSel < 0) return;
  CString strName;
  pCombo->GetLBText(nSel, strName);
  if (strName.IsEmpty()) return;
  CString strAsk = CString(TEXT_DELETE_ASK) + "\"" + strName + "\"" + TEXT_DELETE_ASK_END;
  if (CommonMessageBox(this, strAsk, TEXT_PROMPT_CAPTION, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // A null key makes Windows delete the whole section, and with it every entry of the template.
  // This happens only after the user has confirmed.
  WritePrivateProfileString(strName, nullptr, nullptr, GetTemplateFilePath(FileKind()));
  pCombo->DeleteString(UINT(nSel));
  pCombo->SetCurSel(0);
  // The settings file must not keep naming a template that is gone: the one now selected
  // becomes the chosen one (and the one Cancel reloads).
  CString strNew;
  // An empty combo leaves strNew empty. Then no choice is recorded, and m_strCurrent is cleared if
  // it named the deleted template.
  if (pCombo->GetCount() > 0) pCombo->GetLBText(0, strNew);
  if (!strNew.IsEmpty()) {
    RecordChoice(strNew);
    if (m_strCurrent == strName) m_strCurrent = strNew;
  } else if (m_strCurrent == strName) {
    m_strCurrent.Empty();
  }
}

// Copies the default values into the existing shared items, matched by id, and leaves the items
// themselves in place. Besides the button, OnCancel calls it when no template can be reloaded.
void CDlgColorSetting::OnRestoreDefaults() {
  CPublicData* pData = GetPublicData();
  if (!pData) return;
  if (m_dwFlags & PAGE_COLOURS) {
    for (INT_PTR i = 0; i < pData->m_DefaultColors.GetSize(); ++i) {
      const ColorItem* pDefault = pData->m_DefaultColors[i];
      // A default whose id has no current item is skipped; nothing is added to the shared lists.
      if (ColorItem* pItem = pData->FindFieldEntry(pDefault->id)) {
        pItem->penStyle = pDefault->penStyle;
        pItem->penWidth = pDefault->penWidth;
        pItem->colour = pDefault->colour;
      }
    }
    // The options are reset together with the colours, which is why the parameter pages in the
    // sheet are told to reload further down.
    for (INT_PTR i = 0; i < pData->m_DefaultOptions.GetSize(); ++i) {
      const OptionItem* pDefault = pData->m_DefaultOptions[i];
      if (OptionItem* pItem = pData->FindKeyedEntry(pDefault->id)) pItem->defaultValue = pDefault->defaultValue;
    }
  }
  if (m_dwFlags & PAGE_FONTS) {
    for (INT_PTR i = 0; i < pData->m_DefaultFonts.GetSize(); ++i) {
      const FontItem* pDefault = pData->m_DefaultFonts[i];
      FontItem* pItem = pDefault->font ? pData->FindListEntry(pDefault->id) : nullptr;
      if (!pItem || !pItem->font) continue;
      LOGFONT lf{};
      // The default face is read before the current font is deleted, so a failure here leaves the
      // current font usable.
      if (!pDefault->font->GetLogFont(&lf)) continue;
      // The font object stays the one the windows hold; it is made again in the default face.
      if (pItem->font->DeleteObject()) pItem->font->CreateFontIndirect(&lf);
    }
  }
  RefillList();
  if (auto* pSheet = dynamic_cast<CPropertySheet*>(GetParent())) {
    for (int i = 0; i < pSheet->GetPageCount(); ++i) {
      CPropertyPage* pPage = pSheet->GetPage(i);
      // Pages without a window need no message, as a parameter page loads the shared options when
      // it is created. The others get a posted command, which CBasicParamPage handles in OnReload
      // once the message loop reaches it, after the shared options above have been reset.
      if (!pPage || pPage == this || !pPage->GetSafeHwnd()) continue;
      for (UINT nTemplate : kDefaultsFollowers)
        if (pPage->m_psp.pszTemplate == MAKEINTRESOURCE(nTemplate)) pPage->PostMessage(WM_COMMAND, IDC_SCHEME_DEFAULTS, 0);
    }
  }
  pData->m_dwOptionFlags[0] = g_DefaultOptionFlags[0];
  pData->m_dwOptionFlags[1] = g_DefaultOptionFlags[1];
  // Comes last so that the items and the option flags are all reset before the change is
  // announced.
  BroadcastDisplaySettings();
}

void CDlgColorSetting::OnOK() {
  BeginWaitCursor();
  CString strName;
  GetDlgItemText(IDC_SCHEME_COMBO, strName);
  // The list is handed to the save, so this has to come before its records are released on the
  // next line.
  SaveDisplayTemplate(strName, &m_List, TEMPLATE_COLOUR);
  if (m_List.GetSafeHwnd()) m_List.SendMessage(CIconListBox::WM_FREE_RECORDS, 0, 0);
  UpdateControlColors(1);
  if (CWnd* pMain = AfxGetMainWnd())
    pMain->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  BroadcastDisplaySettings();
  EndWaitCursor();
  CKPPropertyPageBase::OnOK();
}

void CDlgColorSetting::OnCancel() {
  // A template can be reloaded only if the page has its list and combo and a current name;
  // otherwise the defaults are restored.
  if (m_List.GetSafeHwnd() && GetDlgItem(IDC_SCHEME_COMBO) && !m_strCurrent.IsEmpty()) {
    // A result of -1 means the template could not be loaded. OnRestoreDefaults broadcasts by
    // itself, so only the successful load needs a broadcast here.
    if (LoadDisplayTemplate(m_strCurrent, TemplateKind()) == -1) OnRestoreDefaults();
    else BroadcastDisplaySettings();
    RecordChoice(m_strCurrent);
  } else {
    OnRestoreDefaults();
  }
  CKPPropertyPageBase::OnCancel();
}
