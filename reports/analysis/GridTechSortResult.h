// CGridTechSortResult: the indicator ranking report ("[指标排列分析报表]"): the indicators the user
// picked, computed by the batch calculation over every security of the range, one row per
// security and one column per indicator output, sortable by any output.
#pragma once

#include "reports/analysis/GridReportAnalysisBase.h"

class CGridTechSortResult : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridTechSortResult)
 public:
  CGridTechSortResult();

  LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam) override;
  void ResetGrid() override;
  void ClearStatusCaption() override;
  int OnAnalysisCommand(LPARAM lArgument, UINT nCommand) override;

  // Commands of the report's menu: add an indicator, dates and range, change the indicator.
  enum : UINT { CMD_ADD_INDICATOR = 29919, CMD_SETTINGS = 29920, CMD_CHANGE_INDICATOR = 29921 };
  // The formula object of a run (the component's formula, or a name and type in tests).
  struct FormulaChoice {
    CString name;
    int type = 1;
  };
  // Reads the formula handed with 29870/29871: the component's CExpression.
  static BOOL ReadFormula(LPARAM lParam, FormulaChoice* pOut);

 protected:
  afx_msg void OnMenuCommand(UINT nId) { OnAnalysisCommand(0, nId); }
  DECLARE_MESSAGE_MAP()
};
