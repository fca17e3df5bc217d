// The system test (系统测试): a trading system of the tree run over a stock range and a date
// range. The page frame computes the system's lines for one security at a time ("Compile
// Data" 29876 with a SystemTestRequest); the window turns the signals into trades, lists them
// per security and shows the totals: trades, win rate, mean return against the return of
// holding, deepest drawdown. One security per turn of the message loop, so the window stays
// live and 停止 can end a long test. One window at a time.
#pragma once

#include <memory>
#include <vector>

#include "core/base/ComponentRecords.h"
#include "formula/batch/SystemTrades.h"
#include "platform/platform.h"
#include "quarn/kestrom/FormulaTree.h"
#include "quarn/kestrom/KestromRange.h"

class StockRecord;

class CSystemTestWnd : public CWnd {
 public:
  enum { IDC_TREE = 4201, IDC_NOTE = 4202, IDC_RANGE = 4203, IDC_PICK_RANGE = 4204, IDC_START = 4205,
         IDC_END = 4206, IDC_RUN = 4207, IDC_STOP = 4208, IDC_STATUS = 4209, IDC_TOTALS = 4210, IDC_TRADES = 4211 };
  // The page frame's "Compile Data" codes this window uses, and those it answers (the range
  // dialog's).
  enum : WPARAM { PICK_RANGE = 2, SET_RANGE = 1, GET_RANGE = 3, PRICE_UNIT = 65538, TEST_STOCK = 29876 };

  // Opens the window for a request of window type 0x950 (the window of the request is the page
  // frame that computes the tests). The range starts as the frame's current security.
  static CSystemTestWnd* Open(const KestromOpenInfo& info);
  static CSystemTestWnd* GetOpen();
  static void CloseOpen();

  BOOL Select(const CString& strName, int nType) { return m_tree.Select(strName, nType); }
  // The dates as YYYYMMDD (the edits take YYYY-MM-DD or YYYYMMDD).
  void SetDates(int nStart, int nEnd);
  // The range: the security codes (entries of a security) to test.
  void SetRangeCodes(const std::vector<CString>& codes) {
    m_range.SetCodes(codes);
    ShowRange();
  }
  // Starts a test; FALSE (with the reason in the status line) when no system is chosen, the
  // dates are wrong or the range holds no security.
  BOOL Run();
  BOOL IsRunning() const { return m_bRunning; }
  // Tests the next security now (the window posts itself this); FALSE once the test is over.
  BOOL Step();
  void Stop();

  const SystemTotals& GetTotals() const { return m_totals; }
  int GetTradeRows() const { return m_trades.GetItemCount(); }
  CString GetTradeText(int nRow, int nColumn) const { return m_trades.GetItemText(nRow, nColumn); }
  CString GetStatusText() const;
  CString GetTotalsText() const;

 protected:
  CSystemTestWnd() = default;
  void PostNcDestroy() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  afx_msg void OnRun() { Run(); }
  afx_msg void OnStop() { Stop(); }
  afx_msg void OnPickRange();
  afx_msg void OnClose() { DestroyWindow(); }
  afx_msg void OnTreeSelChanged(NMHDR* pNotify, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  // "Compile Data" to the frame that computes the tests: the window of the request, else the
  // main window.
  LRESULT SendToFrame(WPARAM wCode, LPARAM lParam) const;
  void ShowRange();
  void SetStatus(LPCSTR pszText);
  void ShowTotals();
  void AddTrades(const StockRecord* pStock, const SystemResult& result);
  void Finish(LPCSTR pszStatus);

  HWND m_hFrame = nullptr;
  CFormulaTree m_tree;
  CStatic m_note, m_rangeText, m_startLabel, m_endLabel, m_status, m_totalsText;
  CEdit m_start, m_end;
  CButton m_pickRange, m_run, m_stop;
  CListCtrl m_trades;
  CFont m_font;
  CKestromRange m_range;
  // The test under way.
  CString m_strFormula;
  int m_nType = 0, m_nStartDate = 0, m_nEndDate = 0;
  std::vector<StockRecord*> m_stocks;
  size_t m_nNext = 0;
  BOOL m_bRunning = FALSE;
  SystemTotals m_totals;
};
