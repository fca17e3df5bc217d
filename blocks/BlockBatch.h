// CBlockBatch ("批量操作"): the securities of the rows the active page's report shows, ticked
// by the user and added to a block in one step.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class StockRecord;

class CBlockBatch : public CQevBaseDialog {
  DECLARE_DYNAMIC(CBlockBatch)
 public:
  // The rows offered: the securities of the rows the active page's report shows on the
  // screen, as its opener found them.
  explicit CBlockBatch(const CPtrArray& rows, CWnd* pParent = nullptr);

  CQevListCtrlBase checkList;

  BOOL OnInitDialog() override;
  void AddRow(StockRecord* pStock);
  // Ticks every row (1) or none (0).
  void TickAll(int nImage);

  afx_msg void OnAdd();
  afx_msg void OnTickAll() { TickAll(1); }
  afx_msg void OnTickNone() { TickAll(0); }

 protected:
  CPtrArray m_rows;

  void DoDataExchange(CDataExchange* pDX) override;
  void UpdateAddButton();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTickChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
