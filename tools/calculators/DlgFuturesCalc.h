// CDlgFuturesCalc "期货计算器": one round trip in a futures contract (open, close, lots) valued
// with the contract's margin and fee: amounts, margins, fee, net profit and its rate, the
// break-even price and the prices of the minimum profit and the maximum loss.
// CDlgFuturesSetting "费率设置" edits the contracts and the two percentages.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "tools/calculators/FuturesFeeTable.h"

class CDlgFuturesSetting : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgFuturesSetting)
 public:
  explicit CDlgFuturesSetting(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;

  FuturesFeeTable* m_pTable = nullptr;  // the calculator's, edited in place
  int m_nSelected = -1;

 protected:
  void OnOK() override;
  void FillList();
  void ShowContract();
  afx_msg void OnSelectionChange();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()
};

class CDlgFuturesCalc : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgFuturesCalc)
 public:
  // Reads the fee table.
  explicit CDlgFuturesCalc(CWnd* pParent = nullptr);
  // Writes the fee table back, however the calculator was closed.
  ~CDlgFuturesCalc() override;
  BOOL OnInitDialog() override;

  float m_fOpen = 0, m_fClose = 0, m_fLots = 0;
  // The fifteen results in the order of their statics; the last five are only ever cleared.
  float m_fResults[15] = {};
  FuturesFeeTable m_Table;

 protected:
  void OnOK() override;  // "计算(&S)"
  void ReadFields();
  void ShowFields();
  void FillList();
  // FALSE after "计算失败".
  BOOL Calculate();
  afx_msg void OnLong();
  afx_msg void OnShort();
  afx_msg void OnClear();
  afx_msg void OnModify();
  afx_msg void OnSelectionChange();
  DECLARE_MESSAGE_MAP()
};
