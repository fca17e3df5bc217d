/*
 * Shapes a property sheet while it initialises and serves its caption help. OnInitDialog shades
 * the buttons, sets the tab style and shrinks the tab area before the base class runs, then cuts a
 * modeless sheet off above its buttons. A click on the help spot builds a key from the sheet and
 * page captions, and that key selects the text in HelpID.cfg. OnDestroy takes the shading off
 * again while the child windows still exist.
 */
#include "controls/dialogs/KPPropertySheetBase.h"

#include <algorithm>

#include "controls/buttons/KPDataTip.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"

namespace {
constexpr int kSheetButtons[] = {IDOK, IDCANCEL, ID_APPLY_NOW, IDHELP};
constexpr int kMinTabAreaDlu = 32;
}  // namespace

IMPLEMENT_DYNAMIC(CKPPropertySheetBase, CPropertySheet)

BEGIN_MESSAGE_MAP(CKPPropertySheetBase, CPropertySheet)
  ON_WM_DESTROY()
  ON_WM_NCLBUTTONDOWN()
END_MESSAGE_MAP()

CKPPropertySheetBase::CKPPropertySheetBase() = default;

CKPPropertySheetBase::CKPPropertySheetBase(LPCSTR pszCaption, CWnd* pParentWnd, UINT iSelectPage)
    : CPropertySheet(pszCaption, pParentWnd, iSelectPage) {}

CKPPropertySheetBase::~CKPPropertySheetBase() = default;

BOOL CKPPropertySheetBase::OnInitDialog() {
  m_buttonSkinner.SubclassChildren(m_hWnd);
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  CTabCtrl* pTab = GetTabControl();
  if (!m_bStacked && pTab && pTab->m_hWnd) pTab->ModifyStyle(TCS_MULTILINE, 0);
  const bool bWizard = (m_psh.dwFlags & (PSH_WIZARD | PSH_WIZARD97)) != 0;
  if (!bWizard) CompactTabArea();

  BOOL bResult = CPropertySheet::OnInitDialog();

  // The new height puts the sheet's bottom edge where OK begins: with the sheet's top at 100 and
  // OK's top at 480 on the screen, it becomes 380.
  if ((m_psh.dwFlags & PSH_MODELESS) && !bWizard) {
    if (CWnd* pOk = GetDlgItem(IDOK)) {
      CRect ok, sheet;
      pOk->GetWindowRect(&ok);
      GetWindowRect(&sheet);
      SetWindowPos(nullptr, 0, 0, sheet.Width(), ok.top - sheet.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    for (int id : kSheetButtons)
      if (CWnd* pButton = GetDlgItem(id)) {
        // Hiding alone would leave a button reachable through its mnemonic, so it is disabled as
        // well.
        pButton->ShowWindow(SW_HIDE);
        pButton->EnableWindow(FALSE);
      }
  }
  if (!(GetStyle() & WS_CHILD)) CenterWindow();
  return bResult;
}

// The tab control is cut to 32 dialog units, but never below what its tallest page needs:
// the buttons under it move up and the sheet gets shorter by as much.
void CKPPropertySheetBase::CompactTabArea() {
  CTabCtrl* pTab = GetTabControl();
  if (!pTab || !pTab->m_hWnd) return;
  CRect minimum(0, 0, 0, kMinTabAreaDlu);
  MapDialogRect(&minimum);
  CRect tab;
  pTab->GetWindowRect(&tab);
  ScreenToClient(&tab);
  // The height the pages need inside the tab control.
  int pageHeight = 0;
  for (int i = 0; i < GetPageCount(); ++i)
    if (CPropertyPage* pPage = GetPage(i); pPage && pPage->m_hWnd) {
      CRect page;
      pPage->GetWindowRect(&page);
      pageHeight = std::max<int>(pageHeight, page.Height());
    }
  CRect needed(0, 0, tab.Width(), pageHeight);
  // AdjustRect with TRUE turns the display area the pages need into the size of the whole control,
  // tab row included.
  if (pageHeight) pTab->AdjustRect(TRUE, &needed);
  int newHeight = std::max<int>(minimum.bottom, pageHeight ? needed.Height() : 0);
  // The area is made smaller, not larger. If the tab is 300 high and needs 246, delta is 54: the
  // buttons move up by 54 and the sheet loses 54.
  if (newHeight >= tab.Height() || minimum.bottom >= tab.bottom) return;
  int delta = tab.Height() - newHeight;
  const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  pTab->SetWindowPos(nullptr, 0, 0, tab.Width(), newHeight, flags | SWP_NOMOVE);
  for (int id : kSheetButtons)
    if (CWnd* pButton = GetDlgItem(id)) {
      CRect rc;
      pButton->GetWindowRect(&rc);
      ScreenToClient(&rc);
      pButton->SetWindowPos(nullptr, rc.left, rc.top - delta, 0, 0, flags | SWP_NOSIZE);
    }
  CRect sheet;
  GetWindowRect(&sheet);
  SetWindowPos(nullptr, 0, 0, sheet.Width(), sheet.Height() - delta, flags | SWP_NOMOVE);
}

CString CKPPropertySheetBase::GetHelpKey() const {
  CString strSheet;
  GetWindowText(strSheet);
  if (strSheet.IsEmpty()) return "";
  CString key;
  CPropertyPage* pPage = GetActivePage();
  if (pPage && pPage->m_hWnd) {
    CString strPage;
    pPage->GetWindowText(strPage);
    key.Format("[%s-%s]", strSheet.GetString(), strPage.GetString());
  } else {
    key.Format("[%s]", strSheet.GetString());
  }
  return key;
}

void CKPPropertySheetBase::OnNcLButtonDown(UINT nHitTest, CPoint point) {
  CRect window;
  GetWindowRect(&window);
  // The strip is 16 pixels wide: with the right edge at 800 it covers x from 726 to 741.
  bool help = nHitTest == HTHELP ||
              (point.x >= window.right - 74 && point.x < window.right - 58 && point.y >= window.top &&
               point.y < window.bottom);
  if (!help) {
    CPropertySheet::OnNcLButtonDown(nHitTest, point);
    return;
  }
  CString key = GetHelpKey();
  // Without a sheet caption there is no key, and the click is swallowed without a tip.
  if (key.IsEmpty()) return;
  CString text = FindValueInTextFile(GetPathOfType(PATH_SETTING) + "HelpID.cfg", key);
  ShowDataTip(point.x, point.y, key, text, DATATIP_IMMEDIATE, AfxGetMainWnd(), FALSE);
}

void CKPPropertySheetBase::OnDestroy() {
  m_buttonSkinner.UnsubclassAll(m_hWnd);
  CPropertySheet::OnDestroy();
}
