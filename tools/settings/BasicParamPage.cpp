/*
 * Binds the controls of a settings page to the shared option list, where an option's key is also
 * the id of its control. LoadControls copies option values into the controls and SaveControls
 * copies them back, both by way of text converters that choose the conversion from the id range
 * found by KindOf. ValidateEdits has to pass before anything is stored: in a sheet OnApply runs it
 * for the visited parameter pages together, while a page run through DoModal runs it from OnOK.
 * m_bAlone tells these two cases apart.
 */
#include "tools/settings/BasicParamPage.h"

#include <cstdlib>

#include "chartlib/views/ShellCommands.h"
#include "chartlib/display/PublicData.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "chartlib/display/DisplayTemplates.h"
#include "tools/common/CommonDialogs.h"
#include "tools/settings/SettingsServices.h"
#include "tools/settings/res/SettingsIds.h"

namespace {

// The message texts are escaped bytes, so they do not depend on the encoding this source is saved
// in; the readable text stands behind each one.
#define TEXT_PARAM_PROMPT "\xCC\xE1\xCA\xBE"  // 提示
#define TEXT_PARAM_RANGE "\xC7\xEB\xCA\xE4\xC8\xEB%d\xB5\xBD%d\xD6\xAE\xBC\xE4\xB5\xC4\xD5\xFB\xCA\xFD\xA3\xA1"  // 请输入%d到%d之间的整数！
#define TEXT_MULTI_DAY "\xB6\xE0\xC8\xD5\xCF\xDF\xCC\xEC\xCA\xFD"  // 多日线天数
#define TEXT_SITE_TEST_SECTION "\xCD\xA8\xD1\xB6\xB2\xE2\xCA\xD4\xCA\xB1\xBC\xE4"  // 通讯测试时间
#define TEXT_SITE_TEST_KEY \
  "\xD7\xD4\xB6\xAF\xC1\xAC\xBD\xD3\xB2\xE2\xCA\xD4\xD7\xEE\xB3\xA4\xB5\xC8\xB4\xFD\xCA\xB1\xBC\xE4"  // 自动连接测试最长等待时间

// Template entries of the settings kind 8 (a value option).
constexpr int kOptionEntryKind = 8;
// Inclusive upper limit shared by the checked edits; SaveControls also uses it to cap the minute
// option.
constexpr int kMaxParamValue = 65535;

// Both bounds are inclusive. LeadingNumber reads a blank or non-numeric edit as 0, so a minimum of
// 1 or more also rejects an empty field.
struct ParamRange {
  DWORD nId;
  int nMinimum;
};
// The numeric edits, checked in this order.
constexpr ParamRange kParamRanges[] = {
    {IDC_PARAM_TIP_LINES, 1}, {IDC_PARAM_TIP_DELAY, 100}, {IDC_PARAM_PAGE_TURN, 1}, {IDC_PARAM_MULTI_DAY, 1}};

constexpr DWORD kBasicPageControls[] = {IDC_PARAM_MULTI_CHART, IDC_PARAM_PAGE_TURN, IDC_PARAM_TIP_LINES,
                                       IDC_PARAM_TIP_DELAY,   IDC_PARAM_HIDE_PROMPT, IDC_PARAM_HIDE_KEY,
                                       IDC_PARAM_QUOTE_GRID,  IDC_PARAM_REPORT_GRID};

const char* const kMultiChartEntries[] = {"1*2", "1*3", "1*4", "2*1", "2*2", "3*1", "3*2",
                                          "3*3", "3*4", "4*1", "4*2", "4*3", "4*4", nullptr};
// The number before the comma lets a short stored value find its entry: SetControlText selects the
// first entry that begins with the text, so "2" picks the second one. ControlText returns the
// whole entry, which also matches when it is loaded again.
const char* const kGridLineEntries[] = {
    "1,\xBA\xE1\xCF\xF2\xB1\xED\xB8\xF1\xCF\xDF",  // 1,横向表格线
    "2,\xD7\xDD\xCF\xF2\xB1\xED\xB8\xF1\xCF\xDF",  // 2,纵向表格线
    "3,\xD7\xDD\xBA\xE1\xB1\xED\xB8\xF1\xCF\xDF",  // 3,纵横表格线
    "4,\xCE\xDE\xB1\xED\xB8\xF1\xCF\xDF",          // 4,无表格线
    nullptr};
const char* const kWindowStyleEntries[] = {
    "1,\xB5\xA5\xB4\xB0\xBF\xDA\xB7\xE7\xB8\xF1",  // 1,单窗口风格
    "2,\xB6\xE0\xB4\xB0\xBF\xDA\xB7\xE7\xB8\xF1",  // 2,多窗口风格
    nullptr};

// A null result means the list has no fixed entries here, and OnInitDialog then leaves it as the
// template made it. Each returned array ends with nullptr.
const char* const* EntriesOf(int nId) {
  switch (nId) {
    case IDC_PARAM_MULTI_CHART: return kMultiChartEntries;
    case IDC_PARAM_QUOTE_GRID:
    case IDC_PARAM_REPORT_GRID:
    case IDC_PARAM_DETAIL_GRID: return kGridLineEntries;
    case IDC_PARAM_WINDOW_STYLE: return kWindowStyleEntries;
    default: return nullptr;
  }
}

// The decimal number at the start of a text, 0 when it begins with none; large values stay
// large so that the range check sees them.
long long LeadingNumber(const CString& strText) {
  const char* p = strText.GetString();
  while (*p == ' ') ++p;
  long long n = 0;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  // Digits stop counting once n reaches 1000000000, which rules out overflow: 99999999999 gives
  // 9999999999, still far above the limit. Reading ends at the first character that is not a
  // digit, so "12abc" gives 12.
  for (; *p >= '0' && *p <= '9'; ++p)
    if (n < 1000000000LL) n = n * 10 + (*p - '0');
  return negative ? -n : n;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBasicParamPage, CKPPropertyPageBase)
  ON_COMMAND(IDC_SCHEME_DEFAULTS, OnReload)
END_MESSAGE_MAP()

CBasicParamPage::CBasicParamPage(CWnd* pOwner) : CKPPropertyPageBase(IDD_BASIC_PARAM, pOwner) {}

CBasicParamPage::CBasicParamPage(UINT nIDTemplate, CWnd* pOwner) : CKPPropertyPageBase(nIDTemplate, pOwner) {}

// The id alone decides the kind, so a new control must get an id inside the matching range. An id
// outside the four ranges is KIND_NONE, and Control then returns null, which makes loading and
// saving pass over that option.
CBasicParamPage::ControlKind CBasicParamPage::KindOf(DWORD nId) {
  if (nId >= IDC_PARAM_EDIT_FIRST && nId <= IDC_PARAM_EDIT_LAST) return KIND_EDIT;
  if (nId >= IDC_PARAM_LIST_FIRST && nId <= IDC_PARAM_LIST_LAST) return KIND_LIST;
  if (nId >= IDC_PARAM_CHECK_FIRST && nId <= IDC_PARAM_CHECK_LAST) return KIND_CHECK;
  if (nId >= IDC_PARAM_HOTKEY_FIRST && nId <= IDC_PARAM_HOTKEY_LAST) return KIND_HOTKEY;
  return KIND_NONE;
}

BOOL CBasicParamPage::ShowsAlone(DWORD nId) {
  // The visible controls of the basic page's template; its hidden lists are kept, not offered.
  for (DWORD nShown : kBasicPageControls)
    if (nShown == nId) return TRUE;
  return FALSE;
}

// Null also means that this page's template has no such control. Callers skip the option in that
// case, which lets the basic and the advanced page share one code path over the whole option list.
HWND CBasicParamPage::Control(DWORD nId) const {
  return m_hWnd && KindOf(nId) != KIND_NONE ? ::GetDlgItem(m_hWnd, int(nId)) : nullptr;
}

// A page runs alone only through DoModal; in a sheet it is still a popup while it initialises
// and its owner may be a sheet when alone, so neither style nor parent tells.
BOOL CBasicParamPage::IsInSheet() const { return !m_bAlone; }

// The flag must be set before the base call, because OnInitDialog and the button handlers run
// inside it and ask IsInSheet. It is cleared afterwards so that the same object can later serve in
// a sheet.
INT_PTR CBasicParamPage::DoModal() {
  m_bAlone = TRUE;
  const INT_PTR nResult = CKPPropertyPageBase::DoModal();
  m_bAlone = FALSE;
  return nResult;
}

BOOL CBasicParamPage::OnInitDialog() {
  CQevPropertyPage::OnInitDialog();
  for (int nId = IDC_PARAM_LIST_FIRST; nId <= IDC_PARAM_LIST_LAST; ++nId) {
    HWND hList = Control(DWORD(nId));
    const char* const* pEntries = EntriesOf(nId);
    // A list that already has entries is left alone, so its entries are not added twice.
    if (!hList || !pEntries || ::SendMessage(hList, CB_GETCOUNT, 0, 0) > 0) continue;
    for (; *pEntries; ++pEntries) ::SendMessage(hList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(*pEntries));
  }
  // Alone, the page is a dialog of its own and needs its buttons.
  if (!IsInSheet())
    for (int nId : {IDOK, IDCANCEL})
      if (HWND hButton = ::GetDlgItem(m_hWnd, nId)) ::ShowWindow(hButton, SW_SHOW);
  // The lists must be filled by now, since a drop-down list can only show a value that matches one
  // of its entries.
  LoadControls();
  // The focus item's control keeps the focus it was given.
  return ::GetFocus() && ::IsChild(m_hWnd, ::GetFocus()) && m_pFocusItem ? FALSE : TRUE;
}

// CDlgColorSetting::OnRestoreDefaults posts this command after resetting the shared options. Edits
// on this page that were not yet saved are overwritten.
void CBasicParamPage::OnReload() { LoadControls(); }

void CBasicParamPage::SetControlText(DWORD nId, const CString& strText) {
  HWND hCtrl = Control(nId);
  if (!hCtrl) return;
  switch (KindOf(nId)) {
    case KIND_EDIT: ::SetWindowText(hCtrl, strText); break;
    case KIND_LIST: {
      ::SendMessage(hCtrl, CB_SETCURSEL, WPARAM(-1), 0);
      ::SetWindowText(hCtrl, strText);
      // A drop-down list has no edit field: the entry that begins with the text is chosen.
      if (::GetWindowTextLength(hCtrl) == 0 && !strText.IsEmpty()) {
        // The first match wins, so the order of the entries matters when one stored text begins
        // several of them. Without a match the list stays unselected.
        const int nCount = int(::SendMessage(hCtrl, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < nCount; ++i) {
          char szEntry[256] = {};
          // Entries of 256 bytes or more would not fit szEntry with the terminator, so they are
          // passed over.
          if (::SendMessage(hCtrl, CB_GETLBTEXTLEN, WPARAM(i), 0) >= LRESULT(sizeof szEntry)) continue;
          ::SendMessage(hCtrl, CB_GETLBTEXT, WPARAM(i), reinterpret_cast<LPARAM>(szEntry));
          if (CString(szEntry).Left(strText.GetLength()) == strText) {
            ::SendMessage(hCtrl, CB_SETCURSEL, WPARAM(i), 0);
            break;
          }
        }
      }
      break;
    }
    case KIND_CHECK: ::SendMessage(hCtrl, BM_SETCHECK, WPARAM(atoi(strText)), 0); break;
    case KIND_HOTKEY: {
      // The stored number keeps the key code in bits 0 to 7 and the modifiers in bits 16 to 23,
      // whereas the control wants them in adjacent bytes. For example 131137 is 0x020041: key 0x41
      // with modifier 0x02, sent as 0x0241.
      const DWORD v = DWORD(strtoul(strText, nullptr, 10));
      ::SendMessage(hCtrl, HKM_SETHOTKEY, MAKEWORD(v & 0xFF, (v >> 16) & 0xFF), 0);
      break;
    }
    case KIND_NONE: break;
  }
}

// A missing control and a list without a selection both give an empty text.
CString CBasicParamPage::ControlText(DWORD nId) const {
  HWND hCtrl = Control(nId);
  CString strText;
  if (!hCtrl) return strText;
  switch (KindOf(nId)) {
    case KIND_EDIT: {
      const int nLength = ::GetWindowTextLength(hCtrl);
      ::GetWindowText(hCtrl, strText.GetBuffer(nLength + 1), nLength + 1);
      strText.ReleaseBuffer();
      break;
    }
    case KIND_LIST: {
      const int nSel = int(::SendMessage(hCtrl, CB_GETCURSEL, 0, 0));
      if (nSel < 0) break;
      const int nLength = int(::SendMessage(hCtrl, CB_GETLBTEXTLEN, WPARAM(nSel), 0));
      if (nLength <= 0) break;
      ::SendMessage(hCtrl, CB_GETLBTEXT, WPARAM(nSel), reinterpret_cast<LPARAM>(strText.GetBuffer(nLength + 1)));
      strText.ReleaseBuffer();
      break;
    }
    case KIND_CHECK: strText.Format("%i", int(::SendMessage(hCtrl, BM_GETCHECK, 0, 0))); break;
    case KIND_HOTKEY: {
      const WORD w = WORD(::SendMessage(hCtrl, HKM_GETHOTKEY, 0, 0));
      // Reverses the packing in SetControlText: 0x0241 from the control becomes 0x020041, stored
      // as the decimal text "131137".
      strText.Format("%d", (int(HIBYTE(w)) << 16) + LOBYTE(w));
      break;
    }
    case KIND_NONE: break;
  }
  return strText;
}

void CBasicParamPage::LoadControls() {
  CPublicData* pData = GetPublicData();
  if (!pData || !m_hWnd) return;
  HWND hFocus = nullptr;
  // Only value options are bound to controls. Their defaultValue field supplies the text shown, so
  // here it acts as the current value.
  for (INT_PTR i = pData->m_OptionList.GetSize() - 1; i >= 0; --i) {
    OptionItem* pItem = pData->m_OptionList[i];
    if (!pItem || pItem->kind != OptionItem::KIND_VALUE) continue;
    HWND hCtrl = Control(pItem->key);
    if (!hCtrl) continue;
    if (pItem == m_pFocusItem) hFocus = hCtrl;
    SetControlText(pItem->key, pItem->defaultValue);
  }
  // The focus moves only after all controls are filled. WM_NEXTDLGCTL is used rather than SetFocus
  // because it also keeps the dialog's default button state right.
  if (hFocus) SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hFocus), TRUE);
}

BOOL CBasicParamPage::ValidateEdits() {
  for (const ParamRange& range : kParamRanges) {
    HWND hEdit = Control(range.nId);
    if (!hEdit) continue;
    // With a minimum of 100, the text "50" fails while "100" and "65535" pass; "65536" fails for
    // every edit.
    const long long n = LeadingNumber(ControlText(range.nId));
    if (n >= range.nMinimum && n <= kMaxParamValue) continue;
    // The page holding the edit comes to the front before the user is told.
    if (auto* pSheet = IsInSheet() ? dynamic_cast<CPropertySheet*>(GetParent()) : nullptr;
        pSheet && pSheet->GetActivePage() != this)
      pSheet->SetActivePage(this);
    CString strMessage;
    strMessage.Format(TEXT_PARAM_RANGE, range.nMinimum, kMaxParamValue);
    CommonMessageBox(this, strMessage, TEXT_PARAM_PROMPT, MB_OK | MB_ICONINFORMATION);
    SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(hEdit), TRUE);
    ::SendMessage(hEdit, EM_SETSEL, 0, -1);
    return FALSE;
  }
  return TRUE;
}

// Controls are read whether or not they changed. Ranges are not checked here, so ValidateEdits has
// to run first.
void CBasicParamPage::SaveControls() {
  CPublicData* pData = GetPublicData();
  if (!pData || !m_hWnd) return;
  for (INT_PTR i = pData->m_OptionList.GetSize() - 1; i >= 0; --i) {
    OptionItem* pItem = pData->m_OptionList[i];
    if (!pItem || pItem->kind != OptionItem::KIND_VALUE || !Control(pItem->key)) continue;
    CString strText = ControlText(pItem->key);
    // This value and the next one are written to a second place as well; the template store at the
    // end of the loop still happens for both.
    if (pItem->key == IDC_PARAM_MULTI_DAY) {
      if (CWinApp* pApp = AfxGetApp()) pApp->WriteProfileInt(TEXT_MULTI_DAY, TEXT_MULTI_DAY, atoi(strText));
    } else if (pItem->key == IDC_PARAM_SITE_TEST) {
      WriteIniInt(TEXT_SITE_TEST_SECTION, TEXT_SITE_TEST_KEY, atoi(strText), GetPathOfType(PATH_SETTING) + "ZindleStar.ini");
    } else if (pItem->key == IDC_PARAM_MULTI_MINUTE) {
      // Minutes in steps of five: other values go up to the next step, nothing at all keeps
      // what was stored.
      const long long n = LeadingNumber(strText);
      // Adding 4 before the division rounds up: 7 gives 11 / 5 * 5 = 10, and 10 stays 10. The cap
      // is 65535, itself a multiple of five.
      if (n <= 0) strText = pItem->defaultValue;
      else strText.Format("%d", int(std::min<long long>((n + 4) / 5 * 5, kMaxParamValue / 5 * 5)));
    }
    pItem->SaveToTemplate(kOptionEntryKind, strText);
  }
}

BOOL CBasicParamPage::OnSetActive() {
  // OnApply checks only pages marked here, so a parameter page that was never shown cannot block
  // the sheet.
  m_bVisited = TRUE;
  return CKPPropertyPageBase::OnSetActive();
}

BOOL CBasicParamPage::OnApply() {
  // Every visited parameter page is checked before the first of them stores anything.
  if (auto* pSheet = IsInSheet() ? dynamic_cast<CPropertySheet*>(GetParent()) : nullptr) {
    // FALSE at the first failing page stops the apply; ValidateEdits has by then brought that page
    // to the front and told the user.
    for (int i = 0; i < pSheet->GetPageCount(); ++i)
      if (auto* pPage = dynamic_cast<CBasicParamPage*>(pSheet->GetPage(i));
          pPage && pPage->m_hWnd && pPage->m_bVisited && !pPage->ValidateEdits())
        return FALSE;
  } else if (!ValidateEdits()) {
    return FALSE;
  }
  return CKPPropertyPageBase::OnApply();
}

void CBasicParamPage::OnOK() {
  // In the sheet the edits were checked by OnApply; alone the page checks them here.
  const BOOL bAlone = !IsInSheet();
  // Returning before the base call and EndDialog keeps the dialog open for a correction.
  if (bAlone && !ValidateEdits()) return;
  // The options are stored before the broadcast and the shell call, which make the rest of the
  // program apply them.
  SaveControls();
  BroadcastDisplaySettings();
  if (IShellCommands* pShell = GetShellCommands()) pShell->ApplyMainSettings();
  CKPPropertyPageBase::OnOK();
  if (bAlone) EndDialog(IDOK);
}

// SaveControls is not called, so whatever was typed into the controls is dropped.
void CBasicParamPage::OnCancel() {
  BroadcastDisplaySettings();
  CKPPropertyPageBase::OnCancel();
  if (!IsInSheet()) EndDialog(IDCANCEL);
}
