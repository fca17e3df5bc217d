#include "frames/commands/SystemSettingsSheet.h"

#include "tools/settings/DlgColorSetting.h"

namespace {
#define TEXT_SYSTEM_SETTINGS "\xCF\xB5\xCD\xB3\xC9\xE8\xD6\xC3"  // 系统设置
constexpr UINT kPageIds[9] = {130, 30853, 294, 10102, 10161, 10020, 30849, 10091, 30851};
// The page templates of the program's resources, in the same order.
constexpr UINT kFirstPageTemplate = 31101;
}  // namespace

int CSystemSettingsSheet::PageIndexOf(UINT nPageId) {
  for (int i = 0; i < 9; ++i)
    if (kPageIds[i] == nPageId) return i;
  return -1;
}

CSystemSettingsSheet::CSystemSettingsSheet(CWnd* pParent, UINT nStartPage)
    : CKPPropertySheetBase(TEXT_SYSTEM_SETTINGS, pParent, UINT(PageIndexOf(nStartPage) < 0 ? 0 : PageIndexOf(nStartPage))) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  // The colours with the options, and the fonts; the other pages are still blank.
  m_pPages[0] = new CDlgColorSetting(130, pParent, CDlgColorSetting::PAGE_COLOURS | CDlgColorSetting::PAGE_OPTIONS);
  m_pPages[1] = new CDlgColorSetting(30853, pParent, CDlgColorSetting::PAGE_FONTS);
  for (int i = 0; i < 9; ++i) {
    if (i >= 2) m_pPages[i] = new CQevPropertyPage(kFirstPageTemplate + UINT(i));
    AddPage(m_pPages[i]);
  }
}

CSystemSettingsSheet::~CSystemSettingsSheet() {
  for (CQevPropertyPage* pPage : m_pPages) delete pPage;
}
