// MekDlgSrvCondition "系统选股": the stock-selection conditions that the provider's server
// evaluates, by category from condition.ini. Choosing one asks the quotes server for the
// securities it selects, lists them with their latest price, open and change, and opens a
// listed security in a chart. Modeless, one at a time (the opener keeps the slot).
// CenterWindowOnScreen: a window centred in the full-screen work area, its size kept.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "controls/lists/QevTabCtrl.h"
#include "core/securities/StockKey.h"

struct CommNotify;
class StockRecord;

void CenterWindowOnScreen(CWnd* pWnd);
// Where a window of that size goes in a full-screen area of that size: both halves cut toward
// zero.
CPoint CenteredOrigin(CSize window, CSize area);

class MekDlgSrvCondition;
// The page frames' slot of the open window; null while none is open.
MekDlgSrvCondition*& SrvConditionSlot();

// The categories of a condition file: its sections in file order, without "说明".
void ReadConditionCategories(LPCSTR pszFile, CStringArray& categories);
// The 64-byte selection request for a condition name (at most 32 bytes of it are sent).
std::vector<BYTE> BuildConditionRequest(LPCSTR pszName, BYTE cSequence, INT32 lRequester);
// The security keys of a selection answer: L at 48 counts the block file from 52 (its magic,
// then the keys from 56). A count that reaches past the answer takes the keys that are there
// and answers FALSE (with an error line); an answer without the count field gives no keys.
BOOL ReadSelectionKeys(const BYTE* pAnswer, int nLength, std::vector<StockKey>& keys);
// The "涨幅" text of a last price against the reference: a signed percentage with 2 decimals,
// a plain 0 while nothing traded, the placeholder when there is no reference.
CString ChangeText(int nLast, int nReference);
// The text of a price column: the price in its decimals, unsigned ("-" when there is none).
CString PriceText(int nPrice, int nUnit, short nDigits);

class MekDlgSrvCondition : public CQevBaseDialog {
  DECLARE_DYNAMIC(MekDlgSrvCondition)
 public:
  // With a slot the window is made at once, modeless under the parent, and shown; the slot is
  // cleared when the window is gone.
  MekDlgSrvCondition(CWnd* pParent, MekDlgSrvCondition** ppSelf);
  ~MekDlgSrvCondition() override;

  BOOL OnInitDialog() override;
  INT32 GetRequesterKey() const { return m_lRequesterKey; }

  CQevListCtrlBase m_listResult;
  CListCtrl m_listConditions;
  CQevTabCtrl m_tab;
  CString m_strDescription;
  int m_bShowDescription = 0;
  BYTE m_nRequestSeq = 0;
  CPtrArray m_stocks;
  MekDlgSrvCondition** m_ppSelf = nullptr;
  // The file of the conditions (the settings folder's condition.ini).
  CString m_strFile;

  void OnTabChange();
  void OnConditionSelected(int nItem);
  void OnSelectionAnswer(const BYTE* pAnswer, int nLength);
  void OnQuoteAnswer(const BYTE* pAnswer, int nLength);
  void RequestQuotes();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void PostNcDestroy() override;
  void OnOK() override {}
  StockRecord* MarkedStock();
  void LayOut();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnConditionChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnToggleDescription();
  afx_msg void OnTrend();
  afx_msg void OnTech();
  afx_msg LRESULT OnListReport(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  INT32 m_lRequesterKey = 0;
  int m_nButtonHeight = 0, m_nButtonWidth = 0, m_nConditionWidth = 0;
};
