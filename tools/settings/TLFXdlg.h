// The arbitrage dialog "套利分析": the formula "TLFX" written from two securities, a price
// field, an operator and two expressions, then shown on the page "套利分析".
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"

class CExpression;
class StockRecord;

// The name of a security as it may stand in a formula: letters, digits, "_" and double-byte
// characters; the code when nothing of the name remains.
CString FormulaSafeStockName(const StockRecord* pStock);

class CTLFXdlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CTLFXdlg)
 public:
  explicit CTLFXdlg(CWnd* pParent = nullptr);
  ~CTLFXdlg() override;

  BOOL OnInitDialog() override;

  CQevEdit* m_pTargetEdit = nullptr;
  CQevEdit m_editStock1;
  CQevEdit m_editStock2;
  CComboBox m_comboOperator;
  int m_nPriceField = 1;
  StockRecord* m_pStock1 = nullptr;
  StockRecord* m_pStock2 = nullptr;
  StockRecord** m_ppTarget = nullptr;
  int m_nMethod = 0;

  // The formula's source for the dialog's values; 1 or more on success, 0 on a failure
  // without a message, -1 after a message.
  int BuildFormula(CString* pSource);
  void ShowStock(CQevEdit* pEdit, const StockRecord* pStock);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // The security the user picks; null when none.
  virtual StockRecord* PickSecurity();
  // Hands the source to the formula library for the formula; its answer.
  virtual int CompileFormula(const CString& strSource, CExpression* pFormula);

  afx_msg void OnChooseFirst();
  afx_msg void OnChooseSecond();
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ChooseSecurity();
};
