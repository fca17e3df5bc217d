// Stand-ins for the chart pages that the page factory installs besides the technical-analysis
// and the chart pages built so far. The pages themselves belong to the special-chart
// part of the program; until those are built, these keep what the factory hands them so that
// opening pages can be exercised. Each is a pane container with the constructor the factory
// uses.
#pragma once

#include "chartlib/panes/CutBase.h"
#include "chartlib/panes/CutTechAnalysis.h"
#include "formula/batch/PageParams.h"
#include "studies/CutGannAnalysis.h"

#include <new>

class CCutStarField : public CCutBase {
 public:
  CCutStarField(CViewObject* pView, const StockRecord* pStock, int nMode);
  void SetPageParams(const PageParams* pParams);
  int m_nMode;
  PageParams m_Params{};
};
