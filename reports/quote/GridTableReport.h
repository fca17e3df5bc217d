// CGridTableReport: the quote report table, the grid in which users watch the real-time
// quotes of a market, a block or a watch list, sorted locally or ranked on the server. It
// adds to the report table the securities of a report with their hidden codes, the default
// and named column sets, the ranking commands and keys, the market titles, the column titles
// of TableColMap.cfg and the painting of changed values.
#pragma once

#include "grid/KPGridTable.h"
#include "grid/RankingMenuItem.h"

// The profile section of the ranking items.
extern const char kRankingSection[];  // "排名菜单项目"
// The ranking items of the program profile in key order (unreadable records skipped).
int ReadRankingItems(CArray<RankingMenuItem, const RankingMenuItem&>& items, CStringArray* pKeys = nullptr);

// The ids of the default column set, in order.
extern const WORD kDefaultReportColumns[19];
// The fixed ranking cycle of the ranking report (kind 0x110).
extern const WORD kRankingCycle[6];

class CGridTableReport : public CKPGridTable {
  DECLARE_DYNCREATE(CGridTableReport)
 public:
  CGridTableReport();
  ~CGridTableReport() override;

  // ---- Overrides ----
  int ApplyStyleDefault(const PageParams* pParams, int nExtra) override;
  void ResetColumnIndex(LPCSTR text) override;
  CString GetGridTitle() override;
  BOOL IsMarkerCell(CDC* pDC, int nRow, int nCol, const CRect& rect, CGridColumn* pItem, CGridColumn* pColumn) override;
  void OnFixedRowClick(const CGridCellPos& cell, int nAscending) override;
  void RequestRowData(int a, int b, int c, int d) override;
  void OnPageTurned(WPARAM a, LPARAM b) override;
  void RefreshAllCells() override;
  void RefreshAfterAnswer() override;
  void CopyRowStocksFrom(CKPGridTable* pOther, int nUnused) override;
  void OnColumnsMoved() override;
  int GetGridLineSettingKey() override { return 26188; }
  void OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void ApplyRankingCommand(UINT nCommand) override;
  void PaintChangedCell(int nRow, int nCol, LPCSTR text, LPARAM colours) override;
  BOOL IsQuoteReportGrid() override { return TRUE; }

  // ---- Own operations ----
  // The column titles of TableColMap.cfg for a report (before its rows are loaded).
  virtual void LoadColumnTitles(const PageParams* pParams);
  // Rewrites the named set with the present columns, when the set exists.
  void SaveColumnSet(LPCSTR name);
  // The next (bForward) or previous ranking column after the current one; -1 for none.
  int NextRankingColumn(BOOL bForward);
  // Ranks by a column: first data column, redefined columns, the sort page asked for.
  void RankBy(int nColumnId);
  // The hidden-code entries of FilterMenu.cfg ("DelCode", at most ten).
  void LoadHiddenCodes();
  // Whether a security of the market is hidden by a code prefix.
  BOOL IsHiddenCode(WORD wMarketType, LPCSTR code) const;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  DECLARE_MESSAGE_MAP()

 public:
  int m_hiddenMarkets[10] = {};
  CStringArray m_hiddenCodes[10];
  int m_nHiddenEntries = 0;

 private:
  BOOL m_bDefiningColumns = FALSE;
};
