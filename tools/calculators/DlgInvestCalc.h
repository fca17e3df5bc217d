// CDlgInvestCalc "股市计算器": the modeless stock calculator. From a holding, buy and sell
// prices, a fee rate per mille and a minimum fee per trade it gives the break-even price, the
// money invested and returned, the fees, the profit and its ratio; from bonus and rights shares,
// the rights price, the dividend and a base price, the ex-rights price. The fee rate and the
// minimum fee are kept in the profile ([UserData] PoundAge, MinPound).
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

struct StockKey;

// The code of a key: its 6 characters up to the first zero byte.
CString StockKeyCodeText(const StockKey& key);
// Moves the focus of a dialog to its next control in tab order.
void NextDialogControl(CWnd* pDialog);

// The results of one trade as the calculator shows them.
struct InvestResult {
  CString breakEven, invested, returned, fee, profit, ratio;
};
InvestResult CalculateInvest(int nShares, LPCSTR pszRate, float fBuy, float fSell, float fMinFee);
CString ExRightsPriceText(float fBase, float fDividend, float fRightsPrice, float fRightsPerShare,
                          float fBonusPerShare);
// The desktop's calculator program found on the PATH, or empty.
CString FindDesktopCalculator();

class CDlgInvestCalc : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgInvestCalc)
 public:
  // Creates the modeless window centred on the parent.
  explicit CDlgInvestCalc(CWnd* pParent);
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  CString m_strCode;
  int m_nShares = 0;
  CString m_strFeeRate = "5.5";
  float m_fBuyPrice = 0, m_fSellPrice = 0;
  float m_fBonusPerShare = 0, m_fRightsPerShare = 0, m_fDividendPerShare = 0, m_fRightsPrice = 0, m_fBasePrice = 0;
  float m_fMinFee = 0;

 protected:
  void OnOK() override;      // "计算(&C)"
  void OnCancel() override;  // "关闭": the rates to the profile, the window goes
  void ReadFields();
  void ShowFields();
  void Calculate();
  afx_msg void OnReset();
  afx_msg void OnSystemCalculator();
  afx_msg void OnCodeKillFocus();
  afx_msg LRESULT OnCompileDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
