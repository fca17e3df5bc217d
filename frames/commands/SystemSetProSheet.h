// The system settings sheet "系统设置": nine pages in a fixed order, each known by its page id
// (130 colours, 30853 fonts, 294 basic, 10102 advanced, 10161 live commentary, 10020 external
// programs, 30849 common indicators, 10091 indicator combinations, 30851 keys). The caption's
// help button shows the text of HelpID.cfg for the sheet and the current page.
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"

// One page of the sheet: the sheet deletes it unless flag bit 0 is set.
struct SheetPageEntry {
  DWORD flags = 0;
  CPropertyPage* pPage = nullptr;
  int nId = 0;
};

class CSystemSetProSheet : public CKPPropertySheetBase {
  DECLARE_DYNAMIC(CSystemSetProSheet)
 public:
  CSystemSetProSheet(LPCSTR pszCaption, CWnd* pParent, UINT nFirstPage);
  ~CSystemSetProSheet() override;

  enum : DWORD { ENTRY_KEEP_PAGE = 1 };

  // A null page is ignored.
  void AddPageWithId(CPropertyPage* pPage, int nId, DWORD dwFlags);
  // The page of the first entry with the id, or null.
  CPropertyPage* FindPageById(int nId) const;
  // A value below the number of pages is an index, a larger one a page id; an unknown id
  // changes nothing and answers 0.
  BOOL SetActivePageById(UINT n);

  BOOL OnInitDialog() override;

  // The sheet of the system's pages, opened at a page index or id; the modal result.
  static INT_PTR Run(CWnd* pParent, UINT nPage);

 private:
  CPtrArray m_Entries;  // SheetPageEntry*, owned
};
