// CDlgSelectRange ("选择范围"): a check list of every market sub-type and every block. In
// stock-range mode it asks its parent for the current range, builds the jobs' list from the
// ticked items and hands the new range to the parent; in common-blocks mode it keeps the
// user's common blocks.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class CDlgSelectRange : public CQevBaseDialog {
 public:
  enum : BYTE { kModeRange = 0, kModeCommonBlocks = 2 };

  explicit CDlgSelectRange(CWnd* pParent);

  CQevListCtrlBase m_list;
  BYTE m_mode = kModeRange;

  BOOL OnInitDialog() override;
  void FillRangeList();
  void FillCommonBlockList();
  static BOOL IsCommonBlock(CString strName);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Ticks every item that an entry of the parent's range names (same kind, same text).
  void TickRange(const CPtrArray& range);
  int AddItem(const CString& strText, int nData, BOOL bTicked);
};
