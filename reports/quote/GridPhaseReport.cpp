// The interval report: its fourteen formula columns, the job of a ranking command, the
// ranking layout with the ranked column first, and the sort by numbers or texts.
#include "reports/quote/GridPhaseReport.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "core/base/DateHelpers.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "datastore/local/LocalDataReader.h"
#include "formula/batch/SelectResult.h"
#include "core/securities/StockRecord.h"
#include "formula/evaluation/Expression.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "grid/ColumnCatalogue.h"
#include "tools/common/DlgDateRange.h"

namespace {

// The titles are GBK bytes and serve as keys as well as labels: IsPhaseTitle, MarkColumnKinds and
// the column searches all go by the exact text. Changing one byte of a title here also changes
// which format, digits and ranking command its column gets.
constexpr char kPhaseTitle[] = "[\xC7\xF8\xBC\xE4\xB7\xD6\xCE\xF6\xB1\xA8\xB1\xED]";  // [区间分析报表]
constexpr char kPhaseChange[] = "\xD5\xC7\xB5\xF8(%)";                              // 涨跌(%)
constexpr char kPhaseTurnover[] = "\xBB\xBB\xCA\xD6(%)";                            // 换手(%)
constexpr char kPhaseSwing[] = "\xD5\xF0\xB5\xB4\xB7\xF9\xB6\xC8(%)";               // 震荡幅度(%)
constexpr char kPhaseShare[] = "\xCA\xD0\xB3\xA1\xB1\xC8\xC0\xFD(%)";               // 市场比例(%)
constexpr char kPhaseStrength[] = "\xCF\xE0\xB6\xD4\xC7\xBF\xB6\xC8(%)";            // 相对强度(%)
constexpr char kPhaseVolumeRatio[] = "\xC1\xBF\xB1\xC8\xB7\xF9\xB6\xC8";            // 量比幅度
constexpr char kPhaseStartDate[] = "\xBF\xAA\xCA\xBC\xC8\xD5\xC6\xDA";              // 开始日期
constexpr char kPhaseEndDate[] = "\xBD\xE1\xCA\xF8\xC8\xD5\xC6\xDA";                // 结束日期
constexpr char kPhaseVolume[] = "\xB3\xC9\xBD\xBB\xC1\xBF";                         // 成交量
constexpr char kPhaseAmount[] = "\xB3\xC9\xBD\xBB\xB6\xEE";                         // 成交额

// One result column: the title shown and searched for, the name of the formula that fills it, and
// the kind MarkColumnKinds records for it. Kind 0 means that no kind is recorded.
struct PhaseColumn {
  const char* title;
  const char* formula;
  int kind;
};
// The order of this table is the order of the columns: DefineColumns keeps it, and
// SortByLastColumn lays the columns out in it again behind the ranked one.
const PhaseColumn kPhaseColumns[] = {
    {"\xBF\xAA\xC5\xCC\xBC\xDB", "BetweenOpen", 1},    // 开盘价
    {"\xCA\xD5\xC5\xCC\xBC\xDB", "BetweenClose", 1},   // 收盘价
    {"\xD7\xEE\xB5\xCD\xBC\xDB", "BetweenLow", 1},     // 最低价
    {"\xD7\xEE\xB8\xDF\xBC\xDB", "BetweenHigh", 1},    // 最高价
    {kPhaseVolume, "BetweenVol", 0},
    {kPhaseAmount, "BetweenAmount", 0},
    {kPhaseChange, "ZHANGDIEFUDU", 2},
    {kPhaseTurnover, "HUANSHOULV", 2},
    {kPhaseSwing, "ZHENGDANGFUDU", 2},
    {kPhaseShare, "BetweenShiChangBiLi", 0},
    {kPhaseStrength, "QIANGDU", 2},
    {kPhaseVolumeRatio, "LIANGBIFUDU", 2},
    {kPhaseStartDate, "BETWEENBEGINDATE", 2},
    {kPhaseEndDate, "BETWEENENDDATE", 2},
};

// A null title matches nothing, not even another null.
bool IsPhaseTitle(LPCSTR a, LPCSTR b) { return a && b && std::strcmp(a, b) == 0; }

}  // namespace

// A run starts with a command from 29913 to 29917, which is kept in m_pageParam. ResetGrid empties
// the table and posts that command to the page frame; OnDataBlock answers a zero lParam with the
// job. When the job has ended the market shares are filled in, and SortByLastColumn later moves
// the column named by the command to the front and sorts by it. The command must therefore be
// stored before ResetGrid runs.
IMPLEMENT_DYNCREATE(CGridPhaseReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridPhaseReport, CGridReportAnalysisBase)
  ON_COMMAND_RANGE(CGridPhaseReport::CMD_SETTINGS, CGridPhaseReport::CMD_SETTINGS, OnMenuCommand)
END_MESSAGE_MAP()

CGridPhaseReport::CGridPhaseReport() {
  // The base's end date is the weekday before; this report ends on the market's date.
  if (const MarketInfo* pMarket = GetMarketInfo(0x1100); pMarket && IsValidDateNumber(int(pMarket->m_dwDate)))
    m_job.endDate = int(pMarket->m_dwDate);
  SetTitleName(kPhaseTitle);
  // The start is derived from the end date, so it has to come after the market's date has been
  // taken over.
  m_job.startDate = StartOfInterval(m_job.endDate);
}

// An invalid end date gives 0, which is itself not a usable date.
int CGridPhaseReport::StartOfInterval(int nEndDate) {
  if (!IsValidDateNumber(nEndDate)) return 0;
  // 2592000 seconds are 30 days of 86400: an interval ending on 20240331 starts on 20240301. Going
  // through the time value lets the subtraction cross months and years.
  return TimeToDateNumber(DateNumberToTime(nEndDate) - 2592000);
}

// The report owns its specs, so the old ones are deleted before the list is rebuilt and a repeated
// call leaves no duplicates.
void CGridPhaseReport::DefineColumns() {
  for (ReportColumnSpec* p : m_columnSpecs) delete p;
  m_columnSpecs.clear();
  for (const PhaseColumn& c : kPhaseColumns) {
    auto* pSpec = new ReportColumnSpec;
    pSpec->title = c.title;
    pSpec->formulaName = c.formula;
    pSpec->parameter = 1.0;
    m_columnSpecs.push_back(pSpec);
  }
}

// Kinds are kept by column id but found by title, so the columns must already carry their titles.
// The map is rebuilt from nothing, and columns that are not in the table, such as a user
// formula's, get no entry.
void CGridPhaseReport::MarkColumnKinds() {
  m_columnKinds.clear();
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    const CGridColumn* pColumn = m_columns[i];
    if (!pColumn) continue;
    for (const PhaseColumn& c : kPhaseColumns)
      if (pColumn->title == c.title && c.kind) m_columnKinds[pColumn->id] = c.kind;
  }
}

// Some result columns borrow the format of a catalogue column of similar meaning, others get fixed
// bits on top of the default format. Titles not named here are left to the base class.
DWORD CGridPhaseReport::TitleColumnFlags(LPCSTR title) {
  auto catalogue = [](WORD wId, DWORD dwOr) {
    const CColumnDef* pDef = LookupColumnDef(wId);
    return pDef ? DWORD(pDef->altFormat) : DefaultColumnFormat | dwOr;
  };
  if (IsPhaseTitle(title, kPhaseChange)) return catalogue(10057, 0x60800);
  if (IsPhaseTitle(title, kPhaseTurnover)) return catalogue(10122, 0x10100);
  if (IsPhaseTitle(title, kPhaseShare) || IsPhaseTitle(title, kPhaseStrength)) return DefaultColumnFormat | 0x60100;
  if (IsPhaseTitle(title, kPhaseVolumeRatio)) return catalogue(10060, 0x60100);
  if (IsPhaseTitle(title, kPhaseStartDate) || IsPhaseTitle(title, kPhaseEndDate)) return DefaultColumnFormat | 0x10100;
  return CGridReportAnalysisBase::TitleColumnFlags(title);
}

// Only change, volume and amount take their digits from a catalogue column. If the catalogue lacks
// that column, the base class decides, as it does for the other titles.
int CGridPhaseReport::TitleColumnDigits(LPCSTR title) {
  WORD wId = 0;
  if (IsPhaseTitle(title, kPhaseChange)) wId = 10057;
  else if (IsPhaseTitle(title, kPhaseVolume)) wId = 10051;
  else if (IsPhaseTitle(title, kPhaseAmount)) wId = 10067;
  if (wId)
    if (const CColumnDef* pDef = LookupColumnDef(wId)) return pDef->digits;
  return CGridReportAnalysisBase::TitleColumnDigits(title);
}

// For the ranking commands lParam selects the step: 0 asks for the job, -1 restarts the table, -2
// ranks the finished rows, and any other value is taken as a pointer to an IntervalSortRequest.
// The special values must be tested before the cast.
LRESULT CGridPhaseReport::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  // The shares need every security's turnover: they are filled once the job has ended, before
  // the rows are ranked.
  if (wParam == ANALYSIS_FINISHED) FillMarketShares();
  // The finish notice is passed on to the base class here too, after the shares have been written.
  if (wParam < 29913 || wParam > 29917) return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  if (lParam == 0) {
    // The frame asks for the job of the command.
    SetRangeList(&m_rangeList, FALSE);
    ShowTimeCaption();
    ClearStatusCaption();
    SetRunning();
    ExpandRangeList(m_rangeList);
    // The job points to the member list instead of holding a copy, so the list must stay as it is
    // while the job is in use.
    m_job.ranges = &m_rangeList;
    m_job.output = BuildFormulaOutput();
    // Of the earlier flags only JobReadFlag, the choice made in the settings record, survives into
    // the new job.
    m_job.flags = WORD((m_job.flags & JobReadFlag) | 0x480);
    return reinterpret_cast<LRESULT>(&m_job);
  }
  if (lParam == -1) {
    ResetGrid();
    return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  }
  if (lParam == -2) {
    // The command is stored first because SortByLastColumn reads it from m_pageParam.
    m_pageParam = INT32(wParam);
    SortByLastColumn();
    return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  }
  // A settings record of the interval ranking dialog.
  const auto* pRequest = reinterpret_cast<const IntervalSortRequest*>(lParam);
  m_pageParam = pRequest->nCommand;
  int nEnd = pRequest->nEndDate;
  // An end date of -1 stands for the market's current date. If the result is no valid date, the
  // job keeps the end date it had.
  if (nEnd == -1)
    if (const MarketInfo* pMarket = GetMarketInfo(0x1100)) nEnd = int(pMarket->m_dwDate);
  if (IsValidDateNumber(nEnd)) m_job.endDate = nEnd;
  // The end date is settled first, since a missing or invalid start is counted back from it.
  m_job.startDate = IsValidDateNumber(pRequest->nStartDate) ? pRequest->nStartDate : StartOfInterval(m_job.endDate);
  // The old range goes before the entries of the request are added; otherwise the new selection
  // would be appended to the previous one. Null entries are skipped.
  DeleteRangeList();
  if (pRequest->pRange)
    for (INT_PTR i = 0; i < pRequest->pRange->GetSize(); ++i)
      if (const auto* p = static_cast<const StringIntPair*>(pRequest->pRange->GetAt(i))) AddRangeEntry(p->text, p->value);
  m_job.flags = WORD(pRequest->nPrecise ? (m_job.flags | JobReadFlag) : (m_job.flags & ~JobReadFlag));
  // At most one user formula is kept, so RankedTitle can rely on the front entry being the one of
  // this request.
  ClearTitleItems();
  if (pRequest->pFormula) AddTitleItem(pRequest->pFormula->name, pRequest->pFormula->type);
  ResetGrid();
  return 1;
}

// Rows and results are dropped before the message is posted, so that a new run starts from an
// empty table. The message is posted, not sent: the caller finishes its own work before the frame
// handles it. Without an active frame nothing is requested.
void CGridPhaseReport::ResetGrid() {
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
  if (CPageFrame* pFrame = GetActivePageFrame()) {
    pFrame->RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ERASE | RDW_INVALIDATE);
    pFrame->PostMessage(g_nMsgCompileData, WPARAM(m_pageParam), 0);
  }
}

LRESULT CGridPhaseReport::OnReportCommand(WPARAM wParam, LPARAM lParam) {
  // The table window starts the report with its command.
  if (wParam >= 29913 && wParam <= 29917) {
    m_pageParam = INT32(wParam);
    return OnDataBlock(wParam, -1);
  }
  return CGridReportAnalysisBase::OnReportCommand(wParam, lParam);
}

// A -1 from the base class ends the handling, so the settings are not opened in that case.
int CGridPhaseReport::OnAnalysisCommand(LPARAM lArgument, UINT nCommand) {
  if (CGridReportAnalysisBase::OnAnalysisCommand(lArgument, nCommand) == -1) return -1;
  if (nCommand == CMD_SETTINGS) ChangeSettings();
  return 1;
}

// Counts only the unbroken run at the left edge. The first column with another id, or a null
// entry, ends the count even if a leading column follows later.
int CGridPhaseReport::LeadingColumnCount() const {
  int n = 0;
  while (n < m_columns.GetSize() && m_columns[n] &&
         (m_columns[n]->id == 10073 || m_columns[n]->id == 10075 || m_columns[n]->id == 10058 || m_columns[n]->id == 10047))
    ++n;
  return n;
}

// An empty string means that there is nothing to rank by, and SortByLastColumn then leaves the
// layout untouched.
CString CGridPhaseReport::RankedTitle(UINT nCommand) const {
  switch (nCommand) {
    case 29913: return kPhaseChange;
    case 29914: return kPhaseTurnover;
    case 29915: return kPhaseVolumeRatio;
    case 29916: return kPhaseSwing;
    case 29917: {
      if (m_titleList.empty() || !m_titleList.front()) return CString();
      // The indicator's first output line, "NAME.LINE".
      CString name = m_titleList.front()->name;
      // The column titles are compared with the name in capitals and a dot after it: a formula
      // "abc" finds "ABC.X" but not "ABCD.X". Only a match at position 0 counts.
      name.MakeUpper();
      for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
        if (m_columns[i] && m_columns[i]->title.Find(name + ".") == 0) return m_columns[i]->title;
      return CString();
    }
    default: return CString();
  }
}

// Works in three steps: note the ids and titles to show, delete the columns behind the leading
// ones, insert them again in the new order. Both early returns come before any column is deleted,
// so a failed lookup leaves the table whole.
void CGridPhaseReport::SortByLastColumn() {
  const CString ranked = RankedTitle(UINT(m_pageParam));
  if (ranked.IsEmpty()) return;
  const int nRankedId = FindColumnId(ranked);
  if (nRankedId < 0) return;
  // The report's own leading columns (序, 雷, 代码, 名称) stay; the result columns behind them
  // are laid out again. The indicator columns of a user formula are set aside and put back
  // behind the specs.
  const int nKeep = LeadingColumnCount();
  // Ids and titles are copied here because the columns they come from are deleted below. For
  // commands other than 29917 the list stays empty.
  std::vector<std::pair<int, CString>> indicators;
  for (INT_PTR i = nKeep; m_pageParam == 29917 && i < m_columns.GetSize(); ++i) {
    const CGridColumn* pColumn = m_columns[i];
    if (!pColumn) continue;
    bool bSpec = false;
    for (const ReportColumnSpec* pSpec : m_columnSpecs) bSpec = bSpec || pSpec->title == pColumn->title;
    if (!bSpec) indicators.emplace_back(pColumn->id, pColumn->title);
  }
  std::vector<std::pair<int, CString>> order;
  // A title without a column id is left out of the layout.
  auto addSpec = [&](const CString& title) {
    const int nId = FindColumnId(title);
    if (nId >= 0) order.emplace_back(nId, title);
  };
  if (m_pageParam == 29917) {
    order.emplace_back(nRankedId, ranked);
    // The ranked indicator column already stands first, so it is removed here; otherwise it would
    // be inserted twice.
    indicators.erase(std::remove_if(indicators.begin(), indicators.end(),
                                    [&](const auto& e) { return e.first == nRankedId; }),
                     indicators.end());
  } else {
    addSpec(ranked);
  }
  for (const ReportColumnSpec* pSpec : m_columnSpecs)
    if (pSpec->title != ranked) addSpec(pSpec->title);
  for (const auto& e : indicators) order.push_back(e);
  if (m_columns.GetSize() > nKeep) DeleteColumns(nKeep, -1);
  for (const auto& [nId, title] : order) {
    InsertColumnWithItem(nId, -1, TRUE);
    int nIndex = -1;
    if (CGridColumn* pColumn = FindColumnById(nId, &nIndex)) {
      pColumn->title = title;
      if (CGridCell* pHeader = GetCell(0, nIndex)) pHeader->text = title;
    }
    // The definition is brought into line with the title before SetColumnWidthFromId is called,
    // which takes only the id.
    if (CColumnDef* pDef = LookupColumnDef(WORD(nId))) {
      pDef->name = title;
      pDef->altFormat = int(TitleColumnFlags(title) & ~0x400000u);
      pDef->digits = TitleColumnDigits(title);
      // The width is the title's length in bytes plus 4, capped at 127, the largest value a signed
      // char holds: "涨跌(%)" has 7 bytes and gets 11.
      pDef->width = (signed char)std::min(title.GetLength() + 4, 127);
    }
    SetColumnWidthFromId(nId);
  }
  CKPGridTable::ResetColumnIndex(nullptr);
  // SetSortColumn takes a position and SortByColumn an id. The position is looked up only now,
  // because the new layout has moved the column.
  SetSortColumn(ColumnIndexOfId(nRankedId));
  SortByColumn(nRankedId);
}

// Without results there is nothing to sort, and column 10073 is not sortable. Columns 10047 and
// 10058 and the two dates pass TRUE to the row sort, the others FALSE.
void CGridPhaseReport::SortByColumn(int nColumnId) {
  if (m_rowValues.empty() || nColumnId == 10073) return;
  int nIndex = -1;
  const CGridColumn* pColumn = FindColumnById(nColumnId, &nIndex);
  const CString title = pColumn ? pColumn->title : CString();
  SortRowListByColumn(nColumnId, nColumnId == 10047 || nColumnId == 10058 || title == kPhaseStartDate || title == kPhaseEndDate);
}

// Needs the amount column's values, so it can run only after the formulas have filled them. With
// an amount of 5 and an exchange total of 200 in the same unit, the share is 2.5.
void CGridPhaseReport::FillMarketShares() {
  const int nAmountId = FindColumnId(kPhaseAmount);
  const int nShareId = FindColumnId(kPhaseShare);
  if (nAmountId < 0 || nShareId < 0) return;
  // A security's share is its part of the interval turnover of its whole exchange: the
  // turnover of the exchange's composite index over the same days (no formula of one security
  // can see the others). An exchange without the index's local K-lines gives no shares.
  std::map<WORD, double> totals;
  for (const auto& [pStock, pMap] : m_rowValues) {
    if (!pStock || !pMap) continue;
    const WORD wExchange = WORD(pStock->m_Key.m_wMarketType & 0xFF00);
    if (totals.count(wExchange)) continue;
    // A total of 0 is stored too, so an exchange without data is looked up once and not again for
    // each of its securities.
    totals[wExchange] = ExchangeTurnover(wExchange, m_job.startDate, m_job.endDate);
  }
  for (const auto& [pStock, pMap] : m_rowValues) {
    if (!pStock || !pMap) continue;
    const auto it = totals.find(WORD(pStock->m_Key.m_wMarketType & 0xFF00));
    const double amount = pMap->Find(UINT(nAmountId)) ? ValueForSort(pMap, UINT(nAmountId)) : 0;
    // Without a positive total and a positive amount the share is not written at all. This also
    // keeps the division from meeting a zero.
    if (it == totals.end() || !(it->second > 0) || !(amount > 0)) continue;
    SetNumberValue(pMap, UINT(nShareId), amount * 100.0 / it->second);
  }
}

// Both end days count. An exchange other than these two, a missing index or missing lines give 0,
// which the caller takes as "no share".
double CGridPhaseReport::ExchangeTurnover(WORD wExchange, int nStartDate, int nEndDate) {
  // 上证指数 for Shanghai, 深证综指 for Shenzhen: the indexes of every listed share.
  const int nKind = wExchange == 0x1100 ? 17 : wExchange == 0x1200 ? 25 : -1;
  const StockRecord* pIndex = nKind < 0 ? nullptr : GetIndexStockOfKind(nKind);
  if (!pIndex) return 0;
  const KLineBuffer* pLines = RequestLocalKLineData(&pIndex->m_Key);
  if (!pLines || !pLines->m_pData) return 0;
  double total = 0;
  for (int i = 0; i < pLines->m_nCount; ++i) {
    const KLineRecord& r = pLines->m_pData[i];
    // A day line's time is compared as a date number, the same form as the job's dates. Days
    // without a positive amount add nothing.
    if (int(r.m_dwTime) >= nStartDate && int(r.m_dwTime) <= nEndDate && r.m_lAmount > 0) total += r.m_lAmount;
  }
  return total;
}
