/*
 * Builds the system settings property sheet and runs it modally. Run makes the pages from a fixed
 * id list, hands each to the sheet together with its id, chooses the start page and returns the
 * sheet's result. A record per page keeps id, pointer and flags in step with the sheet's own page
 * order, which both the lookup and the clean-up use.
 */
#include "frames/commands/SystemSetProSheet.h"

#include "info/web/DlgRealTimeInfoSetting.h"
#include "tools/settings/BasicParamPage.h"
#include "tools/settings/CommonTechSetDlg.h"
#include "tools/settings/DlgColorSetting.h"
#include "tools/settings/ExternalPrograms.h"
#include "tools/settings/KeyboardSet.h"
#include "tools/settings/TechUnionDlg.h"

namespace {
#define TEXT_SYSTEM_SETTINGS "\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3"  // 系统设置
// The order here is the tab order, so it also decides which page a small start index such as 2
// (page 294) opens.
constexpr int kPageIds[9] = {130, 30853, 294, 10102, 10161, 10020, 30849, 10091, 30851};

CPropertyPage* MakeSettingsPage(int nPageId, CWnd* pOwner) {
  switch (nPageId) {
    // The colours with the options, and the fonts.
    case 130: return new CDlgColorSetting(130, pOwner, CDlgColorSetting::PAGE_COLOURS | CDlgColorSetting::PAGE_OPTIONS);
    case 30853: return new CDlgColorSetting(30853, pOwner, CDlgColorSetting::PAGE_FONTS);
    case 294: return new CBasicParamPage(pOwner);
    case 10102: return new CBasicParamPage(10102, pOwner);
    case 10161: return new CDlgRealTimeInfoSetting(pOwner);
    case 10020: return new CDlgAddExpPro(pOwner);
    case 30849: return new CCommonTechSetDlg(pOwner);
    case 10091: return new CTechUnionDlg(pOwner);
    case 30851: return new CKeyboardSet(pOwner);
    default: return nullptr;
  }
}
}  // namespace

IMPLEMENT_DYNAMIC(CSystemSetProSheet, CKPPropertySheetBase)

CSystemSetProSheet::CSystemSetProSheet(LPCSTR pszCaption, CWnd* pParent, UINT nFirstPage)
    : CKPPropertySheetBase(pszCaption, pParent, nFirstPage) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
}

// The sheet owns its pages unless an entry carries ENTRY_KEEP_PAGE, so a page added with flags 0
// must come from new.
CSystemSetProSheet::~CSystemSetProSheet() {
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i) {
    auto* pEntry = static_cast<SheetPageEntry*>(m_Entries[i]);
    if (!(pEntry->flags & ENTRY_KEEP_PAGE)) delete pEntry->pPage;
    delete pEntry;
  }
  m_Entries.RemoveAll();
}

void CSystemSetProSheet::AddPageWithId(CPropertyPage* pPage, int nId, DWORD dwFlags) {
  if (!pPage) return;
  // Record and page are appended together, and a null page adds neither, so an entry's index
  // equals its page's index in the sheet.
  m_Entries.Add(new SheetPageEntry{dwFlags, pPage, nId});
  AddPage(pPage);
}

CPropertyPage* CSystemSetProSheet::FindPageById(int nId) const {
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i)
    if (auto* pEntry = static_cast<SheetPageEntry*>(m_Entries[i]); pEntry->nId == nId) return pEntry->pPage;
  return nullptr;
}

// Values below the page count are taken as an index, others as a page id: with nine pages, 4 and
// 10161 both select the fifth. An id smaller than the page count could therefore not be reached by
// id.
BOOL CSystemSetProSheet::SetActivePageById(UINT n) {
  if (n < UINT(m_Entries.GetSize())) return SetActivePage(int(n));
  for (INT_PTR i = 0; i < m_Entries.GetSize(); ++i)
    if (static_cast<SheetPageEntry*>(m_Entries[i])->nId == int(n)) return SetActivePage(int(i));
  return FALSE;
}

// The help button's clicks are the base sheet's: it shows the tip for the sheet and its page.
BOOL CSystemSetProSheet::OnInitDialog() {
  BOOL bResult = CKPPropertySheetBase::OnInitDialog();
  ModifyStyleEx(0, WS_EX_CONTEXTHELP);
  return bResult;
}

INT_PTR CSystemSetProSheet::Run(CWnd* pParent, UINT nPage) {
  CSystemSetProSheet sheet(TEXT_SYSTEM_SETTINGS, pParent, 0);
  for (int nId : kPageIds) sheet.AddPageWithId(MakeSettingsPage(nId, pParent), nId, 0);
  // An unknown value leaves the sheet on its first page, as the result is not checked.
  sheet.SetActivePageById(nPage);
  return sheet.DoModal();
}
