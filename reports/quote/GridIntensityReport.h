// CGridIntensityReport: the strength report ("[强弱分析报表]"): for every security of the range,
// per interval length, its strength, change and turnover over that many days, and today's
// change and turnover, each the output of a catalogue formula with the interval as parameter.
#pragma once

#include "reports/analysis/GridReportAnalysisBase.h"

class CGridIntensityReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridIntensityReport)
 public:
  CGridIntensityReport();

  BOOL SortRows(int nCol, BOOL bAscending, int nFirst = -1, int nLast = -1) override;
  BOOL CanSortColumn(int nRow, int nCol) override;
  LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam) override;
  void DefineColumns() override;
  void ResetGrid() override;
  void SortByColumn(int nColumnId) override;
  int OnAnalysisCommand(LPARAM lArgument, UINT nCommand) override;
  LRESULT OnReportCommand(WPARAM wParam, LPARAM lParam) override;
  int GetColumnKind(int) override { return 2; }
  DWORD TitleColumnFlags(LPCSTR title) override;
  int TitleColumnDigits(LPCSTR title) override;

  // The default interval of a list position; -1 refills the list with the defaults.
  int DefaultInterval(int nPosition);

  enum : UINT { CMD_SETTINGS = 29920, CMD_INTERVALS = 29921, REPORT_COMMAND = 29897 };
  CDWordArray m_intervals;

 protected:
  afx_msg void OnMenuCommand(UINT nId) { OnAnalysisCommand(0, nId); }
  DECLARE_MESSAGE_MAP()
};
