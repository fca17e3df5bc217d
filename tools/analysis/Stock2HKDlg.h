// CStock2HKDlg "HA股价差比较": companies listed both as A shares and as H shares, one row per
// pair of HACompare.txt with both codes, the company's name, both current prices and their
// difference in money and per cent. One request batch 800 ms after opening, then pushes keep
// the prices current. Each price is in its own quotation: the file carries no exchange rate.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "core/securities/StockRecord.h"

struct AHPricePair {
  StockRecord a;
  StockRecord h;
  float fAPrice = 0;
  float fHPrice = 0;
  int nRow = -1;
};

// The securities of the open comparison window, which the page frames' push subscriptions
// carry; empty while no window is open.
CPtrArray& AHPushList();

class CStock2HKDlg;
// The page frames' slot of the open window; null while none is open.
CStock2HKDlg*& Stock2HKSlot();

class CStock2HKDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CStock2HKDlg)
 public:
  CStock2HKDlg(CWnd* pParent, CStock2HKDlg** ppSlot);
  ~CStock2HKDlg() override;

  BOOL OnInitDialog() override;
  // Adds a pair per usable line of the file (rows only while a page frame is active); the
  // number of pairs.
  int LoadPairs(LPCSTR pszFile, BOOL bFrameActive);
  // The batch of both quote requests (A first) and the push subscriptions, handed to the
  // request dispatcher; the number of quote requests (0 without pairs).
  int SendQuoteRequests();
  // A quote answer or a push: the prices of the pairs it names and the differences.
  void ApplyPrices(const BYTE* pAnswer, int nLength);
  INT32 GetRequesterKey() const { return m_lRequesterKey; }

  CStock2HKDlg** m_ppSlot = nullptr;
  CPtrArray m_pairs;
  CQevListCtrlBase m_list;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void PostNcDestroy() override;
  void ApplyPrice(const StockKey& key, int nPrice);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnListReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  INT32 m_lRequesterKey = 0;
};
