// CStudyViewObject: the chart view object that also installs the studies' pages, the star
// field and the Gann analysis: the view object of the program's page views.
#pragma once

#include "charts/panels/manager/ChartViewObject.h"

class CStudyViewObject : public CChartViewObject {
 public:
  int InstallStarField(StockRecord* pStock, int nArg) override;
  int InstallGannAnalysis(StockRecord* pStock, int nArg) override;
};
