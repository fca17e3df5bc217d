// CBlockBatch ("批量操作"): the securities of the rows the active page's report shows, ticked
// by the user and added to a block in one step.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class StockRecord;

// Where the rows come from: the report of the active page appends the securities of the rows
// it shows on the screen and answers their number. The report tables set it.
using ReportRowsSource = int (*)(CPtrArray& stocks);
void SetReportRowsSource(ReportRowsSource source);

class CBlockBatch : public CQevBaseDialog {
  DECLARE_DYNAMIC(CBlockBatch)
 public:
  explicit CBlockBatch(CWnd* pParent = nullptr);

  CQevListCtrlBase checkList;

  BOOL OnInitDialog() override;
  void AddRow(StockRecord* pStock);
  // Ticks every row (1) or none (0).
  void TickAll(int nImage);

  afx_msg void OnAdd();
  afx_msg void OnTickAll() { TickAll(1); }
  afx_msg void OnTickNone() { TickAll(0); }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateAddButton();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTickChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
