// CGridReportAnalysisBase: the report table of the batch analysis jobs (stock selection,
// indicator ranking, block statistics and the other analysis reports). It prepares the job
// (range of securities, dates, output columns) that the batch calculation runs, takes the
// progress and one result per security through "Compile Data", keeps the values per security
// as texts with units, fills the visible rows from them, sorts by any value column and shows
// the range, period and status captions of its page.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "core/base/ComponentRecords.h"
#include "formula/batch/SelectJobRecord.h"
#include "grid/KPGridTable.h"
#include "reports/quote/ReportCellValue.h"
#include "reports/quote/ReportFormulaColumns.h"

class CDlgCalcProgress;
class FormulaResultSet;
class SelectParamItem;

// An entry of the stock range (StringIntPair): a market (value = market type, text = its
// sub-type name) or a block (value -1, text = the block name).

// An output column of a report: id (-1 in the grid's own list), title, formula name.
struct ReportColumnSpec {
  INT32 id = -1;
  CString title;
  CString formulaName;
  double parameter = 1.0;  // the formula's first parameter
};

// What a "Compile Data" 4 or 30 of the batch calculation carries, read from the record the
// job sent: the jobs send their own progress records (by job kind), this is their one
// reading.
struct AnalysisProgress {
  int total = 0;
  int done = 0;
  StockRecord* stock = nullptr;  // the security just computed, null when there is no result
  std::vector<const FormulaResultSet*> results;
};
// The progress of wParam 4 for a job of these flags; FALSE for a null record.
BOOL ReadAnalysisProgress(WORD wJobFlags, LPARAM lParam, AnalysisProgress* pOut);
// The output columns announced with wParam 30.
int ReadAnnouncedColumns(LPARAM lParam, std::vector<ReportColumnSpec>& specs);

// "Compile Data" values between the analysis grids, their page frame and the calculation.
enum : WPARAM {
  ANALYSIS_SET_RANGE = 1,
  ANALYSIS_STORE_BLOCK = 2,
  ANALYSIS_GET_RANGE = 3,
  ANALYSIS_PROGRESS = 4,
  ANALYSIS_PROGRESS_BATCH = 48,
  ANALYSIS_FINISHED = 5,
  ANALYSIS_RESET = 12,
  ANALYSIS_COLUMNS = 30,
  ANALYSIS_MAY_CLOSE = 72,
};

class CGridReportAnalysisBase : public CKPGridTable {
  DECLARE_DYNCREATE(CGridReportAnalysisBase)
 public:
  CGridReportAnalysisBase();
  ~CGridReportAnalysisBase() override;

  // ---- Overrides ----
  BOOL DestroyWindow() override;
  void ReloadAllRows(CGridRowPage* pPage) override;
  void OnFixedRowClick(const CGridCellPos& cell, int nAscending) override;
  int GetGridLineSettingKey() override { return 26189; }
  CString GetGridTitle() override { return CString(); }
  BOOL ClearSort(int nReason = 0) override;
  void RequestRowData(int a, int b, int c, int d) override;
  int GetGridKindFlag() override { return 0; }
  // The table rebuilds its column index through ResetColumnIndex after every column edit: only
  // a display-option record that rebuilds the columns sets the report's own columns again.
  void ResetColumnIndex(LPCSTR text) override;
  void ApplyStyleInfo(CGridStyleInfo* pInfo) override;
  // The report's columns (序, 雷, 代码, 名称 here).
  virtual void RebuildColumns(LPCSTR text);
  void SetPageParams(const PageParams* pParams) override;
  void StopBackgroundJob() override;

  // ---- New virtual operations ----
  virtual LRESULT OnDataBlock(WPARAM wParam, LPARAM lParam);
  virtual void ClearRunning() { m_running = 0; }
  virtual void DefineColumns();
  virtual void StoreResultValues(const AnalysisProgress& result);
  virtual void ApplyColumnTitles(const std::vector<ReportColumnSpec>* pSpecs);
  virtual CString BuildRangeText();
  virtual void ResetGrid();
  virtual void ChooseRange();
  virtual void ChangeSettings();
  virtual void ChooseIndicator(UINT nCommand);
  virtual void OnExtraCommand(UINT, LPARAM) {}
  virtual void OpenSelection(UINT, LPARAM) { OpenFormulaWindow(29864); }
  virtual void ChooseCategory(UINT, LPARAM) {}
  virtual LRESULT OnReportCommand(WPARAM wParam, LPARAM lParam);
  virtual void SetCaptionItem(UINT nItem, LPCSTR text);
  virtual void SetRangeList(const CPtrArray* pList, BOOL bCopy);
  virtual void ShowTimeCaption();
  virtual void ClearStatusCaption() { SetCaptionItem(10225, ""); }
  virtual void ClearResults(BOOL bClearRows, int nWhich);
  virtual void FillRowValues(StockRecord* pKey, int nRow);
  virtual void SortByColumn(int nColumnId);
  virtual double GetValueForSort(const CReportValueMap* pMap, int nColumnId) { return ValueForSort(pMap, nColumnId); }
  virtual CString GetValueText(const CReportValueMap* pMap, int nColumnId);
  virtual void SortByLastColumn();
  virtual int OnAnalysisCommand(LPARAM lArgument, UINT nCommand);
  virtual int FindColumnId(LPCSTR title);
  virtual int GetColumnKind(int nColumnId);
  virtual void MarkColumnKinds();
  virtual DWORD TitleColumnFlags(LPCSTR title);
  virtual int TitleColumnDigits(LPCSTR title);

  // ---- Helpers ----
  void SetRunning() {
    m_running = 1;
    m_nFramePercentShown = -1;
  }
  BOOL IsRunning() const { return m_running != 0; }
  // Opens the formula component's window of a command (selections 29864-29867, indicators
  // 29870 and 29871) with this grid as the receiver of the choice.
  void OpenFormulaWindow(UINT nId);
  // Appends the formula as a title item unless one of its name is there.
  void AddTitleItem(const CString& strName, int nType);
  void ClearTitleItems();
  CReportValueMap* GetOrCreateRowValues(StockRecord* pKey);
  CReportValueMap* FindRowValues(StockRecord* pKey) const;
  INT32 GetReportCommand() const { return m_pageParam; }
  void SetReportCommand(INT32 n) { m_pageParam = n; }
  const SelectJobRecord& GetJob() const { return m_job; }
  SelectJobRecord& Job() { return m_job; }
  // The texts of the title strip's items, as last set.
  CString GetCaptionItem(UINT nItem) const;
  // The analysis title (the chart objects' name interface).
  void SetTitleName(LPCSTR text) { m_titleName = text ? text : ""; }
  CString GetTitleName() const { return m_titleName; }
  // Expands the range into the process-wide stock range (markets' sub-types, blocks by name).
  static int ExpandRangeList(const CPtrArray& ranges);
  // Hands the job to the batch calculation, with this grid as the receiver of its notices.
  int StartJob();
  // The job's output built from the column specs: one catalogue formula per column.
  JobOutput* BuildFormulaOutput();
  // Sorts the row list between two indexes by the value texts of a column, "0" for a
  // security without a value, compared as the grid compares cells.
  void SortRowsByValueText(int nColumnId, BOOL bAscending, int nFirst, int nLast);
  // Sorts the rows behind the fixed rows by a column in the grid's direction, as texts (the
  // name for 名称, the code for 代码, else the value text, 64 characters) or by
  // GetValueForSort; a row without values gets an empty map. Then the page is drawn again.
  void SortRowListByColumn(int nColumnId, BOOL bTexts);

  // ---- Members, in order ----
  CPtrArray m_rangeList;  // StringIntPair*, owned
  SelectJobRecord m_job;
  std::vector<ReportColumnSpec*> m_columnSpecs;
  JobOutput m_columnSpecPair;
  std::map<StockRecord*, CReportValueMap*> m_rowValues;
  INT32 m_pageParam = -1;
  std::map<int, int> m_columnKinds;
  std::vector<SelectParamItem*> m_titleList;
  int m_running = 0;

 protected:
  afx_msg int OnCreateAnalysis(LPCREATESTRUCT lpCreateStruct);
  afx_msg LRESULT OnReportCommandMsg(WPARAM wParam, LPARAM lParam) { return OnReportCommand(wParam, lParam); }
  afx_msg LRESULT OnDataBlockMsg(WPARAM wParam, LPARAM lParam) { return OnDataBlock(wParam, lParam); }
  afx_msg LRESULT OnDragDataMsg(WPARAM wParam, LPARAM lParam);
  // The sort column and direction a heading click asks for (-1: turn the direction of the
  // sorted column), then the grid is drawn again.
  void SetSortFromClick(const CGridCellPos& cell, int nAscending);
  void DeleteRangeList();
  void AddRangeEntry(LPCSTR text, INT32 value);
  void CloseProgress();
  // A job that the page frame started shows its counts in the frame's progress window, each
  // time its percentage moves (a job reports every security; the window need not paint each).
  void ShowCountsInFrame(int nDone, int nTotal);
  int m_nFramePercentShown = -1;
 public:
  // The data rows go, the heading row stays; the grid's default look (one heading row, three
  // fixed columns).
  void DeleteDataRows();
  void ApplyDefaultStyle();
  // The progress window of the running job (made when the job starts).
  CDlgCalcProgress* OpenProgress();
  CDlgCalcProgress* GetProgress() const { return m_pProgress; }

 protected:
  // The command a formula chosen in the component's window answers (29870 or 29871).
  UINT m_nChooserCommand = 0;
  CString m_titleName;
  std::map<UINT, CString> m_captionItems;
  BOOL m_bColumnsFromStyle = FALSE;
  BOOL m_bReplacingColumns = FALSE;
  CDlgCalcProgress* m_pProgress = nullptr;
  ReportFormulaColumns m_formulaColumns;
  // The id of the column titled 成交额 (-1 none), found again after the columns change.
  static constexpr int kAmountColumnUnknown = -2;
  int m_nAmountColumnId = kAmountColumnUnknown;
  DECLARE_MESSAGE_MAP()
};

// The message boxes of the analysis grids; the button pressed.
int AnalysisMessageBox(CWnd* pOwner, LPCSTR text, LPCSTR caption, UINT type);

// The process-wide list of formula nodes the interval and intensity reports hand to the
// calculation; created at start, emptied with its nodes at exit.
CPtrArray& GetAnalysisNodeArray();
