// CGridRightPlacing: the ex-rights panel ("[个股-右小图配]"): one line per ex-rights event of
// the page's security with its date, bonus shares, rights issue, rights price and dividend.
#pragma once

#include "reports/right/DefRightBase.h"

struct ExRightEntry;

// The line of one event: "yy/mm/dd 10送3 10派1.5元".
CString FormatExRightLine(const ExRightEntry& entry);

class CGridRightPlacing : public CGridRightBase {
  DECLARE_DYNCREATE(CGridRightPlacing)
 public:
  CGridRightPlacing();
  void ResetColumnIndex(LPCSTR text) override;
  BOOL IsMarkerCell(CDC*, int nRow, int nCol, const CRect&, CGridColumn*, CGridColumn*) override {
    return nRow == 0 && nCol == 0;
  }

 protected:
  BOOL m_bReplacing = FALSE;
};
