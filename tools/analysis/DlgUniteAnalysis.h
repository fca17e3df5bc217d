// CDlgUniteAnalysis "联动分析": companies whose shares trade in up to three listings (A, B and H
// shares), one row per company of UniteAnalyseStock.ini, under the column set of
// UniteAnalyseColName.def: codes, names, prices, volumes and changes of the three shares, each
// listing's part of the share capital, the price ratios and the total share capital. One window
// per process: made at the first command, then shown and hidden, freed at shut-down.
#pragma once

#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "tools/common/ColorListCtrl.h"

class StockRecord;
struct CommNotify;

enum : SHORT {
  UNITE_A_FIRST = 11223,    // the fourteen fields of the A share, 11223-11236
  UNITE_B_FIRST = 11237,    // of the B share, 11237-11250
  UNITE_H_FIRST = 11251,    // of the H share, 11251-11264
  UNITE_AB_RATIO = 11265,   // A price / B price
  UNITE_AH_RATIO = 11266,   // A price / H price
  UNITE_TOTAL_SHARES = 11267,
  UNITE_LAST_COMPANY = 11270,
  UNITE_DELETE_COLUMN = 11271,
  UNITE_LAST_COMMAND = 11323,
};

// The share group of a column id: 0 A, 1 B, 2 H, -1 none.
int UniteShareOfColumn(int nId);
// The text of a column id ("A股代码", "A股/H股价格", "删除..."); empty for other ids.
CString UniteColumnText(int nId);

struct UniteStockEntry {
  StockRecord* share[3] = {nullptr, nullptr, nullptr};  // A, B, H; not owned
};

struct UniteColumn {
  SHORT id = 0;
  CString name;
};

struct UniteRow {
  CStringArray cells;
  UniteStockEntry* entry = nullptr;
  int line = 0;
  float price[3] = {0, 0, 0};  // the last prices the quote answer gave, A, B, H
};

// The column file: the columns read, FALSE when it is missing, unreadable, empty or cut short
// (a corrupt file also gets an error line). Names stored wide are converted to GBK.
BOOL ReadUniteColumns(LPCSTR pszFile, std::vector<UniteColumn>& columns);
BOOL WriteUniteColumns(LPCSTR pszFile, const std::vector<UniteColumn>& columns);
// The twelve columns of a new installation.
std::vector<UniteColumn> DefaultUniteColumns();
// The order of two cell texts for sorting: numerically when both read as numbers (a trailing
// % allowed), else by their bytes; < 0, 0 or > 0.
int CompareUniteCells(const CString& a, const CString& b);

class CDlgUniteAnalysis : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgUniteAnalysis)
 public:
  explicit CDlgUniteAnalysis(CWnd* pParent);
  ~CDlgUniteAnalysis() override;
  // The one window of the process, or null.
  static CDlgUniteAnalysis*& Instance();

  BOOL OnInitDialog() override;
  void LoadStocks();
  BOOL ReadStockSection(UniteStockEntry* pEntry, LPCSTR pszSection);
  void SaveColumns();
  BOOL LoadColumns();
  void BuildColumns();
  void FillList();
  void FillColumn(int nColumn);
  // The quote request of every entry's three shares; its length (0 when nothing was sent).
  int SendQuoteRequest();
  std::vector<BYTE> BuildQuoteRequest(BYTE cSequence) const;
  void OnQuoteAnswer(CommNotify* pNotify);
  void ApplyQuotes(const BYTE* pAnswer, int nLength);
  void SortByColumn(int nColumn);
  // A column command: 11271 deletes the current column, the others put a column of that id in
  // its place (or append one when there is no current column).
  void RunColumnCommand(UINT nId);
  void ShowRowOfLine(int nLine);
  void FreeAll();

  CPtrArray m_entries, m_columns, m_rows;
  int m_nCurrentColumn = 0;
  CString m_strStockFile, m_strColumnFile;
  BYTE m_cSortColumn = 0xFF;
  int m_nSortDirection = 0;
  CColorListCtrl m_list;
  SHORT m_nRequestSeq = 0;
  // Whether the stock file was found at the last load (its message comes once per load).
  BOOL m_bStockFileMissing = FALSE;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  void BuildRows(int nCells);
  void SetColumns(const std::vector<UniteColumn>& columns);
  void ShowColumnMenu(CPoint ptScreen);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// At shut-down: the window's rows, entries and columns freed, the window destroyed and deleted.
void ReleaseUniteAnalysisWindow();
