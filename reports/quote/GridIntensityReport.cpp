// The strength report: its interval list and formula columns, the job it hands out, the
// interval dialog, and the sort by the result texts.
#include "reports/quote/GridIntensityReport.h"

#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "grid/ColumnCatalogue.h"
#include "reports/tables/TableParamSetting.h"

namespace {

constexpr char kIntensityTitle[] = "[\xC7\xBF\xC8\xF5\xB7\xD6\xCE\xF6\xB1\xA8\xB1\xED]";  // [强弱分析报表]
// This and the two fragments below must match the titles DefineColumns builds. A title that
// contains none of them loses its catalogue format and decimals and falls back to the base's rule.
constexpr char kIntensityStrength[] = "\xC8\xD5\xC7\xBF\xB6\xC8";                     // 日强度
constexpr char kIntensityChange[] = "\xC8\xD5\xD5\xC7\xB5\xF8";                       // 日涨跌
constexpr char kIntensityTurnover[] = "\xC8\xD5\xBB\xBB\xCA\xD6";                     // 日换手

// The catalogue column whose format and decimals a title takes, 0 for the base's rule.
WORD IntensityTitleColumn(LPCSTR title) {
  const CString text = title ? title : "";
  if (text.Find(kIntensityStrength) >= 0 || text.Find(kIntensityChange) >= 0) return 10057;  // 涨幅%
  if (text.Find(kIntensityTurnover) >= 0) return 10122;                               // 换手率
  return 0;
}

}  // namespace

IMPLEMENT_DYNCREATE(CGridIntensityReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridIntensityReport, CGridReportAnalysisBase)
  ON_COMMAND_RANGE(CGridIntensityReport::CMD_SETTINGS, CGridIntensityReport::CMD_INTERVALS, OnMenuCommand)
END_MESSAGE_MAP()

CGridIntensityReport::CGridIntensityReport() {
  DefaultInterval(-1);
  SetTitleName(kIntensityTitle);
  m_pageParam = REPORT_COMMAND;
}

// Has two uses. Position -1 refills the interval list with 3, 5, 10, 20 and 60; any other position
// leaves the list alone and returns its default, which is 3 for position 0 and for positions past
// 4.
int CGridIntensityReport::DefaultInterval(int nPosition) {
  if (nPosition == -1) {
    m_intervals.RemoveAll();
    for (int n : {3, 5, 10, 20, 60}) m_intervals.Add(DWORD(n));
    return 3;
  }
  switch (nPosition) {
    case 1: return 5;
    case 2: return 10;
    case 3: return 20;
    case 4: return 60;
    default: return 3;
  }
}

void CGridIntensityReport::DefineColumns() {
  // The list owns its specs through plain pointers, so they are deleted before the list is
  // cleared.
  for (ReportColumnSpec* p : m_columnSpecs) delete p;
  m_columnSpecs.clear();
  auto add = [this](const CString& title, LPCSTR formula, int n) {
    auto* pSpec = new ReportColumnSpec;
    pSpec->title = title;
    pSpec->formulaName = formula;
    pSpec->parameter = double(n);
    m_columnSpecs.push_back(pSpec);
  };
  std::vector<int> days;
  for (INT_PTR i = 0; i < m_intervals.GetSize(); ++i) {
    const int n = int(m_intervals[i]);
    // An unusable interval is replaced by the default for its position, so 0 in position 3 becomes
    // 20 days. The stored list is not changed.
    days.push_back(n < 1 ? DefaultInterval(int(i)) : n);
  }
  CString title;
  // All strength columns come first, then the two for the current day, then a change and turnover
  // pair for each interval. Five intervals make 5 + 2 + 10 = 17 columns.
  for (int n : days) {
    // Format turns the doubled percent sign into one; the current-day titles below do not pass
    // through Format and so carry a single one.
    title.Format("%d\xC8\xD5\xC7\xBF\xB6\xC8(%%)", n);  // %d日强度(%%)
    add(title, "QIANGDU", n);
  }
  add("\xB5\xB1\xC8\xD5\xD5\xC7\xB5\xF8(%)", "ZHANGDIEFUDU", 1);  // 当日涨跌(%)
  add("\xB5\xB1\xC8\xD5\xBB\xBB\xCA\xD6(%)", "HUANSHOULV", 1);    // 当日换手(%)
  for (int n : days) {
    title.Format("%d\xC8\xD5\xD5\xC7\xB5\xF8(%%)", n);  // %d日涨跌(%%)
    add(title, "ZHANGDIEFUDU", n);
    title.Format("%d\xC8\xD5\xBB\xBB\xCA\xD6(%%)", n);  // %d日换手(%%)
    add(title, "HUANSHOULV", n);
  }
}

void CGridIntensityReport::ResetGrid() {
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    pFrame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    // The message is posted, not sent, so this method returns before it is handled. Without an
    // active page frame no compile is requested.
    pFrame->PostMessage(g_nMsgCompileData, REPORT_COMMAND, 0);
  }
}

// For the report's own command, -1 empties the table and asks for a new run, other negative values
// are just acknowledged, and 0 or more prepares the job and returns its address.
LRESULT CGridIntensityReport::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  if (wParam != REPORT_COMMAND) return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  if (lParam == -1) {
    ResetGrid();
    return 1;
  }
  if (lParam < 0) return 1;
  SetRunning();
  ExpandRangeList(m_rangeList);
  SetRangeList(&m_rangeList, FALSE);
  ShowTimeCaption();
  // Keeps the read flag if it was set, adds the sort flag and drops all others left from an
  // earlier run.
  m_job.flags = WORD((m_job.flags & JobReadFlag) | JobTechSort);
  m_job.ranges = &m_rangeList;
  m_job.output = BuildFormulaOutput();
  // The job and the range list it points to are members of this report, so the returned address
  // must not be used once the report is gone.
  return reinterpret_cast<LRESULT>(&m_job);
}

LRESULT CGridIntensityReport::OnReportCommand(WPARAM wParam, LPARAM lParam) {
  // The table window starts the report with its command.
  if (wParam == REPORT_COMMAND) return OnDataBlock(REPORT_COMMAND, -1);
  return CGridReportAnalysisBase::OnReportCommand(wParam, lParam);
}

int CGridIntensityReport::OnAnalysisCommand(LPARAM lArgument, UINT nCommand) {
  // The base sees each command first, and its -1 ends the handling here.
  if (CGridReportAnalysisBase::OnAnalysisCommand(lArgument, nCommand) == -1) return -1;
  if (nCommand == CMD_INTERVALS) {
    CTableParamSetting dialog(this, &m_intervals);
    if (dialog.DoModal() == IDOK) {
      // The dialog was given the interval list itself, so the columns are rebuilt from it before
      // ResetGrid requests the next run. After a cancel neither happens.
      DefineColumns();
      ResetGrid();
    }
  } else if (nCommand == CMD_SETTINGS) {
    ChangeSettings();
  }
  return 1;
}

BOOL CGridIntensityReport::CanSortColumn(int, int nCol) { return nCol != 0; }

BOOL CGridIntensityReport::SortRows(int nCol, BOOL bAscending, int nFirst, int nLast) {
  if (nCol < 0 || nCol >= m_nCols) return FALSE;
  const CGridColumn* pColumn = GetColumnDefAt(nCol);
  if (!pColumn) return FALSE;
  // A negative start means the first row below the fixed ones, and an end of -1 means the last
  // row. With one fixed row and two entries in m_rowStocks both become 1, and FALSE reports that
  // there was nothing to sort.
  if (nFirst < 0) nFirst = m_nFixedRows;
  if (nLast == -1) nLast = int(m_rowStocks.GetSize()) - 1;
  if (nFirst >= nLast) return FALSE;
  SortRowsByValueText(pColumn->id, bAscending, nFirst, nLast);
  return TRUE;
}

void CGridIntensityReport::SortByColumn(int nColumnId) {
  const int nCol = ColumnIndexOfId(nColumnId);
  // Covers an unknown column, the first column, which CanSortColumn also refuses, and a table that
  // has no results yet.
  if (nCol <= 0 || m_rowValues.empty()) return;
  if (SortRows(nCol, GetSortAscending())) ReloadAllRows(GetCurrentPage());
}

// Takes the format of the catalogue column that the title maps to; the constants below serve only
// when the catalogue lacks that column.
DWORD CGridIntensityReport::TitleColumnFlags(LPCSTR title) {
  const WORD wId = IntensityTitleColumn(title);
  if (!wId) return CGridReportAnalysisBase::TitleColumnFlags(title);
  if (const CColumnDef* pDef = LookupColumnDef(wId)) return DWORD(pDef->altFormat);
  return DefaultColumnFormat | (wId == 10057 ? 0x60800 : 0x10100);
}

int CGridIntensityReport::TitleColumnDigits(LPCSTR title) {
  const WORD wId = IntensityTitleColumn(title);
  if (!wId) return CGridReportAnalysisBase::TitleColumnDigits(title);
  const CColumnDef* pDef = LookupColumnDef(wId);
  // Unlike the flags, the decimals have no constants of their own: without a catalogue entry the
  // base's rule applies.
  return pDef ? pDef->digits : CGridReportAnalysisBase::TitleColumnDigits(title);
}
