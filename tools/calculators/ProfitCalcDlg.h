// CProfitCalcDlg: the floating profit and loss calculator "浮动盈亏计算器". The user records
// buys and sells of securities chosen with the keyboard wizard; the dialog keeps one row per
// security, asks the quotes server for the last prices ("&C 计算>>") and keeps the whole book in
// `.ykh` history files. CTaxDlg edits the tax rate (buy and sell together, per mille).
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "tools/calculators/ProfitCalcBook.h"

class StockRecord;

class CTaxDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CTaxDlg)
 public:
  explicit CTaxDlg(CWnd* pParent = nullptr);
  BOOL OnInitDialog() override;
  float m_fTaxRate = 0;

 protected:
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

class CProfitCalcDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CProfitCalcDlg)
 public:
  // Registers the dialog as a data window: every answer of the page frames reaches it.
  explicit CProfitCalcDlg(CWnd* pParent = nullptr);
  ~CProfitCalcDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Adds a security to the code combo (once) and selects it; the caption names it.
  void AddSecurity(StockRecord* pRecord);
  // "加入" (bAdd) or "减出" of the entered trade; FALSE when refused.
  BOOL AddTrade(BOOL bAdd);
  // The nine columns, then every row.
  void FillList();
  // Writes row r into list item r (-1: a new last item).
  void ShowRow(int r);
  // The 0x0201 request for the keys, with the calculator's marker, on the quotes connection.
  void SendQuoteRequest(const std::vector<StockKey>& keys);
  // The book to a file (a new file renamed over the old one), from a file (the book changes
  // only when the whole file was read; "打开文档有误!" otherwise).
  BOOL SaveToFile(LPCSTR pszPath);
  BOOL LoadFromFile(LPCSTR pszPath);

  ProfitCalcBook m_Book;
  std::vector<StockRecord*> m_Securities;
  std::vector<StockKey> m_SecurityKeys;
  CListCtrl m_List;
  CComboBox m_CodeCombo;
  CString m_strAmount;
  float m_fPrice = 0;
  int m_nQuantity = 0;
  int m_nDirection = 0;  // 0 buy, 1 sell
  CString m_strTaxText;
  CString m_strResult;
  CString m_strFileName;  // the current history file, without folder
  CString m_strFilePath;  // and with it
  StockKey m_CurrentKey{};

 protected:
  void OnOK() override;
  // Controls to members and back.
  void ReadControls();
  void ShowControls();
  void SetCaptionTo(LPCSTR pszEntry);
  void ShowResultTotals();
  void SaveAs();
  void SelectComboForRow(int nRow);

  afx_msg void OnDestroy();
  afx_msg void OnLoad();
  afx_msg void OnSave();
  afx_msg void OnSaveAs();
  afx_msg void OnAppend();
  afx_msg void OnTax();
  afx_msg void OnChoose();
  afx_msg void OnCalculate();
  afx_msg void OnAdd();
  afx_msg void OnTakeBack();
  afx_msg void OnClear();
  afx_msg void OnComboChange();
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListKeyDown(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
