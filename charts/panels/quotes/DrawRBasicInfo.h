// The basic-information table: a right-hand table that a page view shows as a page object of
// its own (page type 132) instead of inside a pane.
#pragma once

#include "charts/panels/tables/DrawRTable.h"

class CDrawRBasicInfo : public CDrawRTable {
  DECLARE_DYNCREATE(CDrawRBasicInfo)

 public:
  CDrawRBasicInfo() = default;

  // Without a view 0; otherwise the view owns the table and lists it (once); 1.
  int AttachToView(CViewObject* pView, LPARAM lArg) override;
};
