// CSifQZReportDlg "港股期权": Hong Kong option quotes as an option chain, calls on the left, the
// strike in the middle, puts on the right, one row per strike, for an underlying, a data sheet
// and a contract month. It keeps the option records and the month index it is given and builds
// the table from them; nothing here requests option quotes.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "core/securities/StockRecord.h"
#include "tools/analysis/SifListCtrl.h"

#pragma pack(push, 1)
// One option of one strike and month.
struct OptionQuoteRecord {
  INT32 rowKey;  // the options of one strike share it
  char reserved4[10];
  char putCall;  // 'P' a put, anything else a call
  float strike;  // 15
  float unused19;
  float open;  // 23
  float high;  // 27
  float sheetValue31;
  float unused35;
  float last;         // 39
  float bid;          // 43
  float ask;          // 47
  float bidQuantity;  // 51
  float askQuantity;  // 55
  float sheetValue59;
  float unused63[5];
};
// The records of one contract month.
struct OptionMonthEntry {
  INT32 month;
  INT32 first;  // index of its first record
  INT32 last;   // index of its last record
};
#pragma pack(pop)
static_assert(sizeof(OptionQuoteRecord) == 83, "an option record is 83 bytes");
static_assert(sizeof(OptionMonthEntry) == 12, "a month entry is 12 bytes");

class CSifQZReportDlg;
// The page frames' slot of the open window; null while none is open.
CSifQZReportDlg*& SifQZReportSlot();

class CSifQZReportDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CSifQZReportDlg)
 public:
  enum { kIndexUnderlyingLimit = 20 };

  CSifQZReportDlg(CWnd* pParent, CSifQZReportDlg** ppSlot);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  // Puts the security among the underlyings of its kind and selects it in the list.
  void AddUnderlying(StockRecord* pStock, WORD wMarketType);
  // The table for a data sheet (0 to 5) from the records of the selected month.
  void BuildTable(int nSheet);
  void RepositionControls();

  CSifQZReportDlg** m_ppSlot = nullptr;
  BYTE m_nKind = 0;  // 0 stock options, 1 index options
  StockKey m_lastDropped{};
  std::vector<StockRecord*> m_indexUnderlyings;
  std::vector<StockRecord*> m_stockUnderlyings;
  std::vector<OptionQuoteRecord> m_records;
  std::vector<OptionMonthEntry> m_months;
  CSifListCtrl m_table;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  void PostNcDestroy() override;
  void FillUnderlyingCombo();
  afx_msg void OnKindSwitch();
  afx_msg void OnChooseSecurity();
  afx_msg void OnUnderlyingChange();
  afx_msg void OnShowQuotes();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTableScrolled(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
