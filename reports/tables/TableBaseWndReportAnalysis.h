// CTableBaseWndReportAnalysis: the table window of the analysis reports (indicator ranking,
// intensity, interval analysis, hot blocks). Its grids are found by run-time class name, so
// a report whose grid is not in the program opens no grid.
#pragma once

#include "reports/tables/TableBaseWnd.h"

class CTableBaseWndReportAnalysis : public CTableBaseWnd {
  DECLARE_DYNCREATE(CTableBaseWndReportAnalysis)
 public:
  BOOL Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID) override;
  CKPGridTable* CreateGridForTab(LPCSTR name, const PageParams* pp, ReportTabRecord* pRecord, int nId, int nUnused1,
                                 int nUnused2, LPCSTR caption) override;
  CString TabCaptionOf(const PageParams* pp, CString* pName) override;
  ReportTabRecord* FindOrAddTab(LPCSTR caption, const PageParams* pp, int* pIndex) override;
  void ApplyViewStyle(int a, int b) override;
  void ApplyKindTabs(const PageParams* pp, int nFlag) override;
  // The class name of an analysis kind's grid, null for kinds without one.
  static LPCSTR AnalysisGridClass(int nKind);
  static CString AnalysisCaption(const PageParams* pp);
  // The report's command value: the third 32-bit field of the parameters.
  static INT32 ReportCommandValue(const PageParams* pp);

 protected:
  afx_msg LRESULT OnReportCommand(WPARAM wParam, LPARAM lParam);
  // The report menu's commands (添加分析指标, 时间股票设置, 更改分析指标) go to the grid.
  afx_msg void OnGridCommand(UINT nID);
  DECLARE_MESSAGE_MAP()
};
