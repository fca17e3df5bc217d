// What a pane of the comprehensive ranking page does when the focus comes to it from another
// pane: it takes the focus mark over (the lists of reports/quote/QevGridTableSpe.h); TRUE when
// it did.
#pragma once

#include "platform/platform.h"

class CRankingRowTaker {
 public:
  virtual ~CRankingRowTaker() = default;
  virtual BOOL MoveFocusMark(CWnd* pPrevious, UINT nKey) = 0;
};
