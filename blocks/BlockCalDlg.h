// CBlockCalDlg ("板块组合计算"): two blocks combined by union, difference or intersection into
// a result list, which the user trims and saves into a block.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

class StockRecord;

class CBlockCalDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CBlockCalDlg)
 public:
  explicit CBlockCalDlg(CWnd* pParent = nullptr);

  BYTE operation = 0;  // 0 union, 1 difference, 2 intersection
  int pendingChoice = 0;  // what the next block choice fills: 1 group 1, 2 group 2, 3 the target
  int group1Chosen = 0;
  int group2Chosen = 0;
  CStatic group1Label;
  CStatic group2Label;
  CListCtrl resultList;
  CComboBox operationCombo;
  CImageList imageList;

  BOOL OnInitDialog() override;
  // The result of an operation over two blocks (records of the security list, not owned).
  static void Combine(const CString& strName1, const CString& strName2, int nOperation, CPtrArray& result);

  afx_msg void OnChooseGroup1();
  afx_msg void OnChooseGroup2();
  afx_msg void OnOperationChange();
  afx_msg void OnCompute();
  afx_msg void OnRemove();
  afx_msg void OnSave();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  void Enable(int nId, BOOL bEnable);
  void ClearResult();
  void AddResultRow(StockRecord* pStock);
  DECLARE_MESSAGE_MAP()
};
