// CGridPhaseReport: the interval report ("[区间分析报表]"): what happened to each security of the
// range between two dates (open, close, low and high of the interval, volume, amount, change,
// turnover, oscillation, market share, strength, volume ratio and the two dates), ranked by
// the measure its command names.
#pragma once

#include "reports/analysis/GridReportAnalysisBase.h"

class CGridPhaseReport : public CGridReportAnalysisBase {
  DECLARE_DYNCREATE(CGridPhaseReport)
 public:
  CGridPhaseReport();

  LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam) override;
  void DefineColumns() override;
  void ResetGrid() override;
  void SortByColumn(int nColumnId) override;
  void SortByLastColumn() override;
  int OnAnalysisCommand(LPARAM lArgument, UINT nCommand) override;
  LRESULT OnReportCommand(WPARAM wParam, LPARAM lParam) override;
  void MarkColumnKinds() override;
  DWORD TitleColumnFlags(LPCSTR title) override;
  int TitleColumnDigits(LPCSTR title) override;

  // The start of an interval ending on a date: 30 calendar days before it.
  static int StartOfInterval(int nEndDate);
  // The title of the column a ranking command sorts by ("" when none).
  CString RankedTitle(UINT nCommand) const;
  // The catalogue columns before the results (序, 雷, 代码, 名称).
  int LeadingColumnCount() const;
  // "市场比例(%)": each security's part of its whole exchange's turnover over the interval.
  void FillMarketShares();
  // The turnover of an exchange (0x1100, 0x1200) over the days from start to end, from its
  // composite index's local day K-lines, in their units; 0 when they are not at hand.
  static double ExchangeTurnover(WORD wExchange, int nStartDate, int nEndDate);

  enum : UINT { CMD_SETTINGS = 29920 };

 protected:
  afx_msg void OnMenuCommand(UINT nId) { OnAnalysisCommand(0, nId); }
  DECLARE_MESSAGE_MAP()
};
