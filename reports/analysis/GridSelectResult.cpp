// The stock-selection result: the run's job record, the rows of the selected securities with
// their quotes, the caption with the count and ratio, and the result as a block.
#include "reports/analysis/GridSelectResult.h"

#include <algorithm>

#include "blocks/DlgAddToBlock.h"
#include "formula/batch/CalcWorker.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/DataWindowRegistry.h"
#include "core/tables/RealTimeRecords.h"
#include "grid/ColumnSets.h"

namespace {

// Turns one selection run into a table of securities. OnDataBlock takes commands 29864 to 29868,
// clears the previous rows and values, takes over the run's range, condition and result list, and
// returns the address of the grid's own job record. The caption relates the securities held in
// m_rowValues to the size of the process-wide stock range, and ClearRunning ends the run by
// requesting row data and storing the result under a name if one was set. Sorting is done by
// requesting a ranked page for the grid's own list, not by reordering rows here.
const WORD kDefaultColumns[] = {10073, 10075, 10058, 10047, 10048, 10049, 10050, 10051, 10052, 10053,
                                10054, 10055, 10056, 10057, 10067, 10122, 10070, 10059, 10060};

// The null for any other command makes ClearStatusCaption leave the caption as it is. Each format
// takes the count, the percentage and then the percent sign itself as a string.
LPCSTR CaptionFormat(INT32 nCommand) {
  switch (nCommand) {
    // "条件选股,共选中 %i 个，选中率 %i%s。 " and its siblings.
    case 29864: return "\xCC\xF5\xBC\xFE\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%s\xA1\xA3 ";
    case 29865: return "\xB6\xA8\xD6\xC6\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%s\xA1\xA3 ";
    case 29866: return "\xD6\xB8\xB1\xEA\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%s\xA1\xA3 ";
    case 29867: return "\xD6\xC7\xC4\xDC\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%s\xA1\xA3 ";
    case 29868: return "\xB2\xE5\xBC\xFE\xD1\xA1\xB9\xC9,\xB9\xB2\xD1\xA1\xD6\xD0 %i \xB8\xF6\xA3\xAC\xD1\xA1\xD6\xD0\xC2\xCA %i%s\xA1\xA3 ";
    default: return nullptr;
  }
}

}  // namespace

CGridSelectResult::CGridSelectResult() = default;

// The grid may have been a data window of its host: no answer may reach it once it is gone.
CGridSelectResult::~CGridSelectResult() { UnregisterDataWindow(this); }

void CGridSelectResult::OnFixedRowClick(const CGridCellPos& cell, int nAscending) {
  if (PreFixedRowClick(cell)) return;
  CWaitCursor wait;
  SetSortFromClick(cell, nAscending);
  // SetSortFromClick has to run first, because the request reads the sort column it has just set.
  RequestSortPage(GetSortColumn(), -1, TRUE);
}

void CGridSelectResult::OnPageTurned(WPARAM, LPARAM) {
  // The ranking is requested again only while a sort column is set and its order is stale;
  // otherwise plain row data is enough.
  if (GetSortColumn() >= 0 && IsSortStale())
    RequestSortPage(GetSortColumn(), -1, TRUE);
  else
    CKPGridTable::RequestRowData(-1, -1, 1, 0);
}

BOOL CGridSelectResult::GetSortRequestKind(PageParams*, int, int* pCount, WORD* pKind) {
  // m_rowStocks also counts the fixed rows, so 21 entries with one fixed row give 20 to rank. The
  // lower limit of 0 covers a list shorter than the fixed rows.
  const int nListed = std::max<int>(0, int(m_rowStocks.GetSize()) - m_nFixedRows);
  if (pKind) *pKind = SORT_KIND_LIST;
  if (pCount) *pCount = nListed;
  return nListed > 0;
}

void CGridSelectResult::RebuildColumns(LPCSTR text) {
  DeleteColumns(0, -1);
  CString set = text ? text : "";
  // An empty name goes through ReportTabHeadings first; whatever set holds afterwards is recorded
  // and loaded.
  if (set.IsEmpty()) ReportTabHeadings(set, nullptr);
  m_columnSetArg = set;
  std::vector<WORD> ids;
  if (!set.IsEmpty() && set != kDefaultColumnSet) {
    CWordArray setIds;
    if (LoadColumnSet(set, setIds))
      for (INT_PTR i = 0; i < setIds.GetSize(); ++i) ids.push_back(setIds[i]);
  }
  // Reached with no ids for an empty name, the default set, a set that fails to load and a set
  // that loads empty. All of them get the built-in columns, and the default becomes the saved
  // heading.
  if (ids.empty()) {
    SaveTabHeading(kDefaultColumnSet);
    ids.assign(std::begin(kDefaultColumns), std::end(kDefaultColumns));
  }
  for (WORD wId : ids) AddCatalogueColumns(wId);
}

LRESULT CGridSelectResult::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  if (wParam < 29864 || wParam > 29868) return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  // Returns before anything is cleared, so a negative argument keeps the rows on screen and yields
  // no job.
  if (lParam < 0) return 0;
  // The caption names the command the run came with.
  m_pageParam = INT32(wParam);
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
  if (const auto* pRecord = reinterpret_cast<const SelectJobRecord*>(lParam)) {
    m_job.flags = pRecord->flags;
    const auto* pRanges = static_cast<const CPtrArray*>(pRecord->ranges);
    // The record returned below points at m_rangeList itself. If it comes back as input, deleting
    // the old entries would destroy the very list about to be copied, so that case only applies
    // the existing range.
    if (pRanges && pRanges->GetSize() > 0 && pRanges != &m_rangeList) {
      SetRangeList(pRanges, FALSE);
      DeleteRangeList();
      SetRangeList(pRanges, TRUE);
    } else {
      SetRangeList(&m_rangeList, FALSE);
    }
    if (pRecord->condition) m_condition.CopyFrom(pRecord->condition);
    if (pRecord->mainList && pRecord->mainList != &m_result)
      m_result.CopyFrom(static_cast<const CSelectResult*>(pRecord->mainList));
    m_job.endDate = pRecord->endDate;
    m_job.startDate = pRecord->startDate;
  } else {
    SetRangeList(&m_rangeList, FALSE);
  }
  ShowTimeCaption();
  ClearStatusCaption();
  // The job points at this grid's members instead of the caller's lists, so the returned record is
  // usable only while the grid exists.
  m_job.ranges = &m_rangeList;
  m_job.condition = &m_condition;
  m_job.mainList = &m_result;
  m_job.output = nullptr;
  return reinterpret_cast<LRESULT>(&m_job);
}

void CGridSelectResult::ClearRunning() {
  CKPGridTable::RequestRowData(-1, -1, 1, 0);
  if (!m_selectionName.IsEmpty()) {
    // SendMessage returns after the block command has been handled, so the name can be emptied
    // next. That keeps a later run without a name from being stored under this one.
    SendMessage(g_nMsgCompileData, ANALYSIS_STORE_BLOCK, reinterpret_cast<LPARAM>(&m_selectionName));
    m_selectionName.Empty();
  }
  m_running = 0;
}

void CGridSelectResult::ResetGrid() {
  // Clears nothing itself: it only sends 29864 without a record to the active page frame, and does
  // nothing when there is none.
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(g_nMsgCompileData, 29864, 0);
}

void CGridSelectResult::ClearStatusCaption() {
  const LPCSTR pszFormat = CaptionFormat(m_pageParam);
  if (!pszFormat) return;
  const int nSelected = int(m_rowValues.size());
  const int nRange = int(GetStockRangeList().size());
  CString text;
  // The ratio is a whole percentage rounded down: 150 selected out of 4000 gives 15000 / 4000 = 3.
  // The product is taken in 64 bits, and an empty range shows 0 instead of dividing by zero.
  text.Format(pszFormat, nSelected, nRange > 0 ? int(INT64(nSelected) * 100 / nRange) : 0, "%");
  SetCaptionItem(10225, text);
}

void CGridSelectResult::SaveToBlock() {
  CDlgAddToBlock dialog(0xF300F3, this);
  dialog.DoModal();
}
