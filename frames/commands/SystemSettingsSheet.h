// The system settings sheet "系统设置": nine pages in a fixed order, each known by its page id
// (130 colours, 30853 fonts, 294 basic, 10102 advanced, 10161 live commentary, 10020 external
// programs, 30849 common indicators, 10091 indicator combinations, 30851 keys).
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"
#include "controls/dialogs/QevPropertyPage.h"

class CSystemSettingsSheet : public CKPPropertySheetBase {
 public:
  CSystemSettingsSheet(CWnd* pParent, UINT nStartPage);
  ~CSystemSettingsSheet() override;

  // The position of a page id in the sheet, -1 for an unknown id.
  static int PageIndexOf(UINT nPageId);

 private:
  CQevPropertyPage* m_pPages[9];
};
