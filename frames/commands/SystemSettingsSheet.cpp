#include "frames/commands/SystemSettingsSheet.h"

#include "tools/settings/CommonTechSetDlg.h"
#include "tools/settings/DlgColorSetting.h"
#include "tools/settings/ExternalPrograms.h"
#include "tools/settings/KeyboardSet.h"
#include "tools/settings/TechUnionDlg.h"

namespace {
#define TEXT_SYSTEM_SETTINGS "\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3"  // 系统设置
constexpr UINT kPageIds[9] = {130, 30853, 294, 10102, 10161, 10020, 30849, 10091, 30851};
// The page templates of the program's resources, in the same order.
constexpr UINT kFirstPageTemplate = 31101;

// The page of an id; pages not built yet are their titled tab.
CQevPropertyPage* MakePage(UINT nPageId, UINT nPlaceholder, CWnd* pOwner) {
  switch (nPageId) {
    // The colours with the options, and the fonts.
    case 130: return new CDlgColorSetting(130, pOwner, CDlgColorSetting::PAGE_COLOURS | CDlgColorSetting::PAGE_OPTIONS);
    case 30853: return new CDlgColorSetting(30853, pOwner, CDlgColorSetting::PAGE_FONTS);
    case 10020: return new CDlgAddExpPro(pOwner);
    case 30849: return new CCommonTechSetDlg(pOwner);
    case 10091: return new CTechUnionDlg(pOwner);
    case 30851: return new CKeyboardSet(pOwner);
    default: return new CQevPropertyPage(nPlaceholder);
  }
}
}  // namespace

int CSystemSettingsSheet::PageIndexOf(UINT nPageId) {
  for (int i = 0; i < 9; ++i)
    if (kPageIds[i] == nPageId) return i;
  return -1;
}

CSystemSettingsSheet::CSystemSettingsSheet(CWnd* pParent, UINT nStartPage)
    : CKPPropertySheetBase(TEXT_SYSTEM_SETTINGS, pParent, UINT(PageIndexOf(nStartPage) < 0 ? 0 : PageIndexOf(nStartPage))) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  for (int i = 0; i < 9; ++i) {
    m_pPages[i] = MakePage(kPageIds[i], kFirstPageTemplate + UINT(i), pParent);
    AddPage(m_pPages[i]);
  }
}

CSystemSettingsSheet::~CSystemSettingsSheet() {
  for (CQevPropertyPage* pPage : m_pPages) delete pPage;
}
