// CChartViewObject: the view object of a page view that shows the chart pages. It installs the
// technical-analysis page, the intraday page of a security, the market-index pages and the
// right-hand column with its panel manager, keeping each page for the next time.
#pragma once

#include "chartlib/views/ViewObject.h"

class CChartViewObject : public CViewObject {
 public:
  int InstallTechAnalysis(StockRecord* pStock, int nArg) override;
  int InstallStockTrend(StockRecord* pStock, int nArg) override;
  int InstallMajorIndexTrend(StockRecord* pStock, int nArg) override;
  int InstallMajorIndexADLBBI(StockRecord* pStock, int nArg) override;
  int InstallMulIndex(StockRecord* pStock, int nMember) override;
  int InstallSHSZIndex(StockRecord* pStock, int nArg) override;
  int InstallRMainManager(StockRecord* pStock, int nArg) override;
  int InstallRBasicInfo(StockRecord* pStock, int nArg) override;
  void ShowRightColumn(StockRecord* pStock) override;
  void PlaceRightColumn(RECT& rect) override;
};

// Gives every figure and page made afterwards this library's painter, cursor labels and cursor
// value table; the program runs it at start.
void InstallChartParts();
