// CDlgDateRange ("阶段排序"): starts an interval ranking. A start and an end date, the kind
// of ranking, the stock range and the precise ex-rights switch go to the active page frame as
// an IntervalSortRequest ("Compile Data" job 70) on OK.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "core/base/ComponentRecords.h"

class CExpression;

// The stock range shared by every interval ranking dialog: created by the first one that
// opens, emptied on OK, deleted on Cancel, with the dialog and by the page frames' clean-up.
CPtrArray*& IntervalSortRange();

// What OK hands the page frame (job 70); the frame copies what it keeps during the call.
struct IntervalSortRequest {
  INT32 nEndDate;    // YYYYMMDD
  INT32 nStartDate;  // YYYYMMDD
  INT32 nCommand;    // 29913-29917
  INT32 nPrecise;    // precise ex-rights, 0 or 1
  CPtrArray* pRange;
  CExpression* pFormula;  // the user's formula, or none
};

class CDlgDateRange : public CQevBaseDialog {
 public:
  explicit CDlgDateRange(CWnd* pParent = nullptr);
  ~CDlgDateRange() override;

  // Deletes the shared range and its entries.
  static void ClearRangeState();
  // Empties the shared range, or fills it with copies of a range, before the dialog runs.
  static void ClearRange();
  static void SetRange(const CPtrArray& range);
  // The ranking command of a radio index (0 涨跌幅度 ... 5 用户自定义).
  static int CommandOfKind(int nKind);

  CTime m_tStart;
  CTime m_tEnd;
  int m_nKind = 0;
  int m_nPreviousKind = 0;
  KestromOpenInfo m_request;
  CExpression* m_pFormula = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void ShowRange();
  void ApplyKind();
  afx_msg void OnKindClicked(UINT nId);
  afx_msg void OnChooseRange();
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
