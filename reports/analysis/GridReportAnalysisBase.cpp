// The analysis grid base: the job description, the progress and results of the batch
// calculation, the values per security, the captions of the page and the settings commands.
#include "reports/analysis/GridReportAnalysisBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstddef>
#include <set>
#include <cstring>
#include <memory>

#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/batch/SelectResult.h"
#include "formula/compiler/ExprNode.h"
#include "formula/evaluation/Expression.h"
#include "formula/evaluation/FormulaRegistry.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/PageView.h"
#include "core/base/RegisteredMessages.h"
#include "chartlib/views/ShellCommands.h"
#include "tools/common/DlgCalcProgress.h"
#include "tools/common/DlgSelDatetime.h"

namespace {

// Sent straight to this window, so a number from the WM_USER range is enough. It must not clash
// with another WM_USER message the grid handles.
constexpr UINT kAnalysisCommandMessage = WM_USER + 10;
// Windows hands out the number at run time, the same one to everyone registering this text in the
// session. That is why it cannot be a constexpr and is mapped with ON_REGISTERED_MESSAGE.
const UINT s_nMsgDragData = ::RegisterWindowMessage("Compile Drag Data");
constexpr WPARAM kDragFormula = 4099;
// The serial and marker columns hold no sortable value: a click on their header does nothing and
// SortByColumn returns at once for them. The code and name columns do not come from a result
// either, so the sorting code treats them apart.
constexpr WORD kSerialColumn = 10073;  // 序
constexpr WORD kMarkerColumn = 10075;  // 雷
constexpr WORD kCodeColumn = 10058;
constexpr WORD kNameColumn = 10047;
// A bit of a column's altFormat. SortByColumn then ranks by size without the sign: in descending
// order -7 comes before 5.
constexpr DWORD kAbsoluteSort = 0x800000;

// "对不起，只有在停止当前运行的计算才可更改设置！"
constexpr char kBusyText[] =
    "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xD6\xBB\xD3\xD0\xD4\xDA\xCD\xA3\xD6\xB9\xB5\xB1\xC7\xB0\xD4\xCB\xD0\xD0\xB5\xC4"
    "\xBC\xC6\xCB\xE3\xB2\xC5\xBF\xC9\xB8\xFC\xB8\xC4\xC9\xE8\xD6\xC3\xA3\xA1";
constexpr char kBusyCaption[] = "\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCC\xE1\xCA\xBE";  // 报表分析提示
constexpr char kStocksPrefix[] = "\xB9\xC9\xC6\xB1:";                              // 股票:
constexpr char kTimePrefix[] = "\xCA\xB1\xBC\xE4\xA3\xBA";                         // 时间：

// The catalogue columns behind the titles of the six price columns.
struct TitleColumn {
  const char* title;
  WORD id;
};
// The order is fixed by two users. kFormulaOfTitle is read with the same index, and
// MarkColumnKinds takes the first four entries as prices. A new price title therefore needs a
// place among the first, a matching formula and a changed limit there.
const TitleColumn kTitleColumns[] = {
    {"\xBF\xAA\xC5\xCC\xBC\xDB", 10048},  // 开盘价
    {"\xCA\xD5\xC5\xCC\xBC\xDB", 10059},  // 收盘价
    {"\xD7\xEE\xB5\xCD\xBC\xDB", 10054},  // 最低价
    {"\xD7\xEE\xB8\xDF\xBC\xDB", 10053},  // 最高价
    {"\xB3\xC9\xBD\xBB\xC1\xBF", 10051},  // 成交量
    {"\xB3\xC9\xBD\xBB\xB6\xEE", 10067},  // 成交额
};
// Parallel to kTitleColumns: entry i is the formula behind title i, as paired in DefineColumns.
const char* const kFormulaOfTitle[] = {"OPEN", "CLOSE", "LOW", "HIGH", "VOL", "AMOUNT"};
constexpr char kAmountTitle[] = "\xB3\xC9\xBD\xBB\xB6\xEE";  // 成交额

// Finds the catalogue column by the trimmed title, byte for byte. Any title outside the six gives
// null, and the callers have their own defaults for that.
CColumnDef* TitleColumnDef(LPCSTR title) {
  CString text = title ? title : "";
  text.Trim();
  for (const TitleColumn& c : kTitleColumns)
    if (text == c.title) return LookupColumnDef(c.id);
  return nullptr;
}

CString SubTypeName(WORD wType) {
  const MarketSubType* pSub = GetSubTypeInfo(wType);
  if (!pSub) return CString();
  // The buffer is one byte longer than the field and zeroed, so a name that fills the whole field
  // still ends with a terminator.
  char szName[sizeof pSub->m_szName + 1] = {};
  std::memcpy(szName, pSub->m_szName, sizeof pSub->m_szName);
  CString name(szName);
  name.Trim();
  return name;
}

}  // namespace

// ---- The records of the jobs ----

BOOL ReadAnalysisProgress(WORD wJobFlags, LPARAM lParam, AnalysisProgress* pOut) {
  // The job flags decide which record lParam points to, so they must be those of the job that sent
  // the notice. With other flags the memory would be read as the wrong structure.
  if (!lParam || !pOut) return FALSE;
  *pOut = AnalysisProgress();
  // Collects plain pointers and leaves the ownership with the sender's unique_ptrs. The results
  // have to be used before the sender drops its sets. Empty slots are skipped, so the collected
  // pointers need no test for null.
  auto addResults = [pOut](const std::vector<std::unique_ptr<FormulaResultSet>>* pSets) {
    if (pSets)
      for (const auto& set : *pSets)
        if (set) pOut->results.push_back(set.get());
  };
  if (wJobFlags & JobTechSort) {
    const auto* p = reinterpret_cast<const TechSortProgress*>(lParam);
    // This record carries no total, so it is the size of the shared range list that
    // ExpandRangeList fills. The index counts from 0: index 0 of 50 securities shows as 1 of 50.
    pOut->total = int(GetStockRangeList().size());
    pOut->done = p->index + 1;
    pOut->stock = p->stock;
    addResults(p->resultSets);
    return TRUE;
  }
  // A condition selection: a result only for a security the conditions selected.
  const auto* p = reinterpret_cast<const SelectionProgress*>(lParam);
  pOut->total = p->count;
  pOut->done = p->index + 1;
  // A rejected security still moves the count on, but the stock stays null. ANALYSIS_PROGRESS
  // takes that as the sign to store no row.
  if (p->selectedCount) {
    pOut->stock = p->stock;
    addResults(p->resultSets);
  }
  return TRUE;
}

// Keeps the ids from first up to but not including last: with 100 and 103 the columns 100, 101 and
// 102 are taken. The specs are appended, so the returned size also counts whatever the vector held
// before.
int ReadAnnouncedColumns(LPARAM lParam, std::vector<ReportColumnSpec>& specs) {
  const auto* pNotice = reinterpret_cast<const ResultIdNotice*>(lParam);
  if (!pNotice || !pNotice->set) return 0;
  for (const auto& [id, name] : pNotice->set->names) {
    if (id < pNotice->first || id >= pNotice->last) continue;
    ReportColumnSpec spec;
    spec.id = id;
    spec.title = name;
    specs.push_back(spec);
  }
  return int(specs.size());
}

int AnalysisMessageBox(CWnd* pOwner, LPCSTR text, LPCSTR caption, UINT type) {
  return ::MessageBox(pOwner ? pOwner->GetSafeHwnd() : nullptr, text, caption, type);
}

// The array is made at the first call and lives until the program ends, when its destructor
// deletes the nodes left in it. Anything put in must be a CExprNode made with new, and must be
// taken out if it is deleted elsewhere.
CPtrArray& GetAnalysisNodeArray() {
  struct NodeArray {
    CPtrArray nodes;
    ~NodeArray() {
      for (INT_PTR i = 0; i < nodes.GetSize(); ++i) delete static_cast<CExprNode*>(nodes[i]);
    }
  };
  static NodeArray s_array;
  return s_array.nodes;
}

// ---- The grid ----

IMPLEMENT_DYNCREATE(CGridReportAnalysisBase, CKPGridTable)

BEGIN_MESSAGE_MAP(CGridReportAnalysisBase, CKPGridTable)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateAnalysis)
  ON_MESSAGE(kAnalysisCommandMessage, OnReportCommandMsg)
  ON_REGISTERED_MESSAGE(g_nMsgCompileData, OnDataBlockMsg)
  ON_REGISTERED_MESSAGE(s_nMsgDragData, OnDragDataMsg)
END_MESSAGE_MAP()

CGridReportAnalysisBase::CGridReportAnalysisBase() {
  SetPaged(TRUE);
  m_job.Clear();
  // The job's defaults: no start date, the weekday before the market's date, the two
  // A-share markets.
  m_job.startDate = 0;
  // Without a market record or with a date below 1 the end date stays as Clear left it.
  if (const MarketInfo* pMarket = GetMarketInfo(0x1100); pMarket && int(pMarket->m_dwDate) >= 1)
    m_job.endDate = GetPreviousWorkday(int(pMarket->m_dwDate));
  AddRangeEntry(SubTypeName(0x1101), 0x1101);
  AddRangeEntry(SubTypeName(0x1201), 0x1201);
}

CGridReportAnalysisBase::~CGridReportAnalysisBase() {
  // The worker must have ended before anything below is freed, because it reads the job record,
  // the range and the columns of this grid.
  StopBackgroundJob();
  CloseProgress();
  DeleteRangeList();
  ClearResults(FALSE, -1);
  for (ReportColumnSpec* p : m_columnSpecs) delete p;
  m_columnSpecs.clear();
  ClearTitleItems();
}

// The list owns its entries. Whoever fills it from another list has to add copies, or both would
// delete the same entries.
void CGridReportAnalysisBase::DeleteRangeList() {
  for (INT_PTR i = 0; i < m_rangeList.GetSize(); ++i) delete static_cast<StringIntPair*>(m_rangeList[i]);
  m_rangeList.RemoveAll();
}

// The value is a market type, or -1 for a block, in which case the text is the name
// ExpandRangeList reads the block by.
void CGridReportAnalysisBase::AddRangeEntry(LPCSTR text, INT32 value) {
  auto* p = new StringIntPair;
  p->text = text ? text : "";
  p->value = value;
  m_rangeList.Add(p);
}

// The column specs are made only once the base window exists. The -1 is passed on so that the
// creation of the window fails as a whole.
int CGridReportAnalysisBase::OnCreateAnalysis(LPCREATESTRUCT lpCreateStruct) {
  if (CKPGridTable::OnCreate(lpCreateStruct) == -1) return -1;
  DefineColumns();
  return 0;
}

// Acts only when the running job reports to this very window; a job started by another grid goes
// on undisturbed.
void CGridReportAnalysisBase::StopBackgroundJob() {
  // A job still writing to this grid is told to stop: its notices would find no window.
  if (m_running && GetCalcJobContext().target == GetSafeHwnd()) {
    StopJobWorker();
    GetCalcJobContext().target = nullptr;
    // The worker reads this grid's job record, its range and its columns until it has ended:
    // the grid waits for it (taking what the worker sends meanwhile) before it may go.
    for (int i = 0; i < 500 && GetJobState() != WorkerIdle; ++i) {
      // PeekMessage lets messages sent from another thread be handled, so a worker waiting in
      // SendMessage can get on and end. Posted messages stay in the queue because of PM_NOREMOVE.
      MSG msg;
      ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
      ::Sleep(10);
    }
    if (GetJobState() != WorkerIdle)
      WriteQuelboError("GridReportAnalysisBase", __LINE__, "the calculation did not stop for its report's end");
    // The progress of the job goes with it.
    CloseProgress();
  }
}

// While a job runs, the active page frame is asked first, and the answer 0 keeps the window open.
// Without such a frame nobody is asked and the job is simply stopped.
BOOL CGridReportAnalysisBase::DestroyWindow() {
  if (m_running) {
    CPageFrame* pFrame = GetActivePageFrame();
    if (pFrame && ::IsWindow(pFrame->GetSafeHwnd()) &&
        pFrame->SendMessage(g_nMsgCompileData, ANALYSIS_MAY_CLOSE, 0) == 0)
      return FALSE;
    StopBackgroundJob();
  }
  return CKPGridTable::DestroyWindow();
}

// Makes room for the whole page but fills only the rows that fit the panes. A page is given by its
// first and last index, both included: 1 to 40 with one fixed row gives 41 grid rows.
void CGridReportAnalysisBase::ReloadAllRows(CGridRowPage* pPage) {
  if (!pPage) return;
  if (!SetRowCount(pPage->last - pPage->first + 1 + m_nFixedRows)) {
    WriteQuelboError("GridReportAnalysisBase", __LINE__, "out of memory for the rows of a page");
    return;
  }
  // A grid without a focus yet gets it on the first data cell, so that the loop below has a row to
  // mark.
  if (!m_FocusCell.IsValid()) m_FocusCell = CGridCellPos(m_nFixedRows, m_nFixedCols);
  // Both factors are at least 1, so a row is filled even before the window has a size.
  const int nRowsShown = std::max(1, m_nRowsPerPane) * std::max<int>(1, m_nPaneCount);
  for (int k = 0; k < nRowsShown && m_nFixedRows + k < m_nRows && pPage->first + k <= pPage->last; ++k) {
    const int nRow = m_nFixedRows + k;
    StockRecord* pStock = GetRowStockAt(pPage->first + k);
    for (int c = 0; c < m_nCols; ++c) {
      CGridCell* pCell = GetCell(nRow, c);
      if (!pCell) continue;
      // FillRowValues writes only the columns a security has values for. Without emptying the
      // cells first, the text of the security shown here before would stay visible.
      pCell->state = 0;
      pCell->text.Empty();
      pCell->itemText.Empty();
      FillStaticCell(nRow, c, pCell, pStock, pPage->first + k, 0, nullptr);
      if (nRow == m_FocusCell.row) pCell->state = TABLE_FOCUS_ROW_STATE;
    }
    FillRowValues(pStock, nRow);
  }
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
}

// The base class may use up the click first. After that the column and direction are set before
// SortByColumn runs, since it reads the direction from the grid.
void CGridReportAnalysisBase::OnFixedRowClick(const CGridCellPos& cell, int nAscending) {
  if (PreFixedRowClick(cell)) return;
  CGridColumn* pClicked = GetColumnDefAt(cell.col);
  if (pClicked && (pClicked->id == kSerialColumn || pClicked->id == kMarkerColumn)) return;
  CWaitCursor wait;
  SetSortFromClick(cell, nAscending);
  CGridColumn* pColumn = GetColumnDefAt(GetSortColumn());
  if (pColumn) SortByColumn(pColumn->id);
}

// An nAscending of -1 means that the caller names no direction. A given direction is set as it is,
// even on the sorted column: 0 sorts descending, any other value but -1 ascending.
void CGridReportAnalysisBase::SetSortFromClick(const CGridCellPos& cell, int nAscending) {
  // A click on the sorted column turns the direction; another column starts descending.
  if (nAscending == -1 && cell.col == GetSortColumn()) {
    SetSortAscending(!GetSortAscending());
  } else {
    SetSortColumn(cell.col);
    SetSortAscending(nAscending != -1 && nAscending != 0);
  }
  if (IsLive()) InvalidateGrid();
}

// Refuses for every argument and leaves the sort column and direction as they are.
BOOL CGridReportAnalysisBase::ClearSort(int) { return FALSE; }

// While the sort is out of date, a page in sort order is asked for instead of the plain rows,
// which would be in the old order.
void CGridReportAnalysisBase::RequestRowData(int a, int b, int c, int d) {
  if (GetSortColumn() >= 0 && IsSortStale()) {
    RequestSortPage(GetSortColumn(), -1, 0);
    return;
  }
  CKPGridTable::RequestRowData(a, b, c, d);
}

// The flag is up only while the base class applies the style. It tells ResetColumnIndex whether
// the style asked for new columns or the index is being reset for some other reason.
void CGridReportAnalysisBase::ApplyStyleInfo(CGridStyleInfo* pInfo) {
  m_bColumnsFromStyle = pInfo && (pInfo->flags & GSI_REBUILD_COLUMNS);
  CKPGridTable::ApplyStyleInfo(pInfo);
  m_bColumnsFromStyle = FALSE;
}

void CGridReportAnalysisBase::ResetColumnIndex(LPCSTR text) {
  // The columns may be about to change, so the remembered turnover column is forgotten and
  // searched again at the next result.
  m_nAmountColumnId = kAmountColumnUnknown;
  if (!m_bColumnsFromStyle || m_bReplacingColumns) {
    CKPGridTable::ResetColumnIndex(text);
    return;
  }
  // Guards against a loop: should deleting or adding columns lead back into ResetColumnIndex, that
  // inner call goes straight to the base class.
  m_bReplacingColumns = TRUE;
  RebuildColumns(text);
  m_bReplacingColumns = FALSE;
  CKPGridTable::ResetColumnIndex(text);
}

// Brings the grid back to the four catalogue columns in this order. Result columns are gone
// afterwards and return with ApplyColumnTitles.
void CGridReportAnalysisBase::RebuildColumns(LPCSTR) {
  DeleteColumns(0, -1);
  for (WORD wId : {kSerialColumn, kMarkerColumn, kCodeColumn, kNameColumn}) AddCatalogueColumns(wId);
}

void CGridReportAnalysisBase::SetPageParams(const PageParams* pParams) {
  CKPGridTable::SetPageParams(pParams);
  // Copies raw bytes from 8 bytes after the start of the parameters. This ties m_pageParam to the
  // layout of PageParams: a field moved or resized there changes what arrives here.
  if (pParams) std::memcpy(&m_pageParam, reinterpret_cast<const BYTE*>(pParams) + 8, sizeof m_pageParam);
}

// ---- Jobs ----

LRESULT CGridReportAnalysisBase::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  if (wParam == reinterpret_cast<WPARAM>(this)) {
    const auto* pp = reinterpret_cast<const PageParams*>(lParam);
    if (!pp) return 0;
    // Only the third hex digit counts: 0x310 gives 0x300. Class 0x100 names a market type, 0x200
    // and 0x300 name a block. Other classes keep the range and just empty the grid.
    const int nClass = pp->selector & 0xF00;
    if (nClass == 0x100) {
      DeleteRangeList();
      const WORD wType = pp->stock.m_wMarketType;
      // With bit 0x40 the type stands for the same sub-type in both markets, and the low digit is
      // its number: 0x1142 becomes the two entries 0x1102 and 0x1202.
      if (wType & 0x40) {
        const WORD wIndex = wType & 0xF;
        AddRangeEntry(SubTypeName(WORD(0x1100 + wIndex)), 0x1100 + wIndex);
        AddRangeEntry(SubTypeName(WORD(0x1200 + wIndex)), 0x1200 + wIndex);
      } else {
        AddRangeEntry(SubTypeName(wType), wType);
      }
    } else if (nClass == 0x200 || nClass == 0x300) {
      // The name is checked before the old range is deleted, so a message without a name changes
      // nothing.
      const CString name = pp->GetName();
      if (name.IsEmpty()) return 0;
      DeleteRangeList();
      AddRangeEntry(name, -1);
    }
    // FALSE because only the caption is to be renewed. With TRUE the list would get copies of its
    // own entries and every range would stand in it twice.
    SetRangeList(&m_rangeList, FALSE);
    ResetGrid();
    return 1;
  }
  switch (wParam) {
    case ANALYSIS_SET_RANGE: {
      const auto* pList = reinterpret_cast<const CPtrArray*>(lParam);
      if (!pList) return 0;
      // The copies are made before the old entries are deleted. The sender may therefore pass the
      // very list it got through ANALYSIS_GET_RANGE.
      CPtrArray copies;
      for (INT_PTR i = 0; i < pList->GetSize(); ++i)
        if (const auto* p = static_cast<const StringIntPair*>(pList->GetAt(i))) copies.Add(new StringIntPair(*p));
      DeleteRangeList();
      m_rangeList.Append(copies);
      return 1;
    }
    case ANALYSIS_STORE_BLOCK: {
      const auto* pName = reinterpret_cast<const CString*>(lParam);
      if (!pName || pName->IsEmpty()) return 1;
      // The block file is replaced only if the grid has securities; an empty grid leaves it as it
      // is. The answer is 1 either way.
      CPtrArray stocks;
      if (CollectRowStocks(stocks) > 0 && stocks.GetSize() > 0)
        if (CPublicData* pData = GetPublicData()) pData->ReplaceBlockFile(*pName, &stocks);
      return 1;
    }
    // Hands out the grid's own list, not a copy. Its entries are valid only until the next change
    // of the range, and the receiver must not delete them.
    case ANALYSIS_GET_RANGE: return reinterpret_cast<LRESULT>(&m_rangeList);
    case ANALYSIS_PROGRESS: {
      AnalysisProgress progress;
      if (!ReadAnalysisProgress(m_job.flags, lParam, &progress)) return 1;
      if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) {
        CString text;
        // "进行中: %i / %i %s"
        if (progress.stock)
          text.Format("\xBD\xF8\xD0\xD0\xD6\xD0: %i / %i %s", progress.done, progress.total,
                      LPCSTR(progress.stock->GetName()));
        else
          text.Format("\xBD\xF8\xD0\xD0\xD6\xD0: %i / %i", progress.done, progress.total);
        m_pProgress->SetStatusText(text);
        // A fraction from 0 to 1: 25 of 100 gives 0.25. A total of 0 gives 0 and avoids the
        // division.
        m_pProgress->SetProgress(progress.total > 0 ? float(progress.done) / float(progress.total) : 0.0f);
      } else {
        ShowCountsInFrame(progress.done, progress.total);
      }
      if (progress.stock) StoreResultValues(progress);
      return 1;
    }
    case ANALYSIS_PROGRESS_BATCH:
      // Every item handed to the lambda takes the path of a single ANALYSIS_PROGRESS notice, so
      // batches and single notices are shown and stored alike.
      return DeliverSelectionBatch(lParam, [this](LPARAM lItem) { OnDataBlock(ANALYSIS_PROGRESS, lItem); });
    case ANALYSIS_FINISHED: {
      CGridStyleInfo info;
      info.flags = 0x200000;
      // One row for each security with a value map. The count is set before SortByLastColumn puts
      // the securities in order and fills the rows.
      info.rowCount = int(m_rowValues.size());
      ApplyStyleInfo(&info);
      // The end is reported where the progress was shown: in the dialog, or else in the parent
      // frame, which got its counts with message 17.
      if (m_pProgress)
        CloseProgress();
      else if (CWnd* pFrame = GetParentFrame())
        pFrame->SendMessage(GetCompileDataMessage(), 18, 0);  // the frame's window of the job
      ClearStatusCaption();
      SortByLastColumn();
      ClearRunning();
      return 1;
    }
    case ANALYSIS_RESET: ResetGrid(); return 1;
    case ANALYSIS_COLUMNS: {
      std::vector<ReportColumnSpec> specs;
      ReadAnnouncedColumns(lParam, specs);
      // The address is never null, so even an empty announcement does not fall back to the grid's
      // own specs. The columns and their kinds must be set before the values come, since
      // StoreResultValues picks the format by kind.
      ApplyColumnTitles(&specs);
      return 1;
    }
    default: return 0;
  }
}

LRESULT CGridReportAnalysisBase::OnDragDataMsg(WPARAM wParam, LPARAM lParam) {
  // The formula chosen in the component's window for the command that opened it.
  if (wParam != kDragFormula || !m_nChooserCommand) return 0;
  const UINT nCommand = m_nChooserCommand;
  // The command is taken once. It is cleared before the formula is handled, so a second formula
  // without a new command is ignored.
  m_nChooserCommand = 0;
  if (OnDataBlock(nCommand, lParam) == 0) return 0;
  StartJob();
  return 1;
}

// Returns 1 when the job runs, -1 when the worker is still busy with another one, and otherwise
// what StartCalcJob reports.
int CGridReportAnalysisBase::StartJob() {
  CalcJobContext& context = GetCalcJobContext();
  if (GetJobState() != WorkerIdle) {
    ClearRunning();
    return -1;
  }
  if (!context.formulas) context.formulas = GetFormulaCatalogue();
  context.target = GetSafeHwnd();
  // The worker gets the address of the member, not a copy. The grid must outlive the job, which
  // StopBackgroundJob sees to.
  context.job = &m_job;
  // Opened before the start, so that the first notice finds the dialog and does not go to the
  // frame instead.
  OpenProgress();
  const int nStarted = StartCalcJob();
  if (nStarted != 1) {
    CloseProgress();
    ClearRunning();
  }
  return nStarted;
}

// Uses a dialog that is already open again. The result may be null, and the progress then goes to
// the frame through ShowCountsInFrame.
CDlgCalcProgress* CGridReportAnalysisBase::OpenProgress() {
  if (!m_pProgress) CDlgCalcProgress::Open(&m_pProgress, GetTopLevelParent());
  if (m_pProgress) m_pProgress->m_nPurpose = CDlgCalcProgress::STOP_CALC_WORKER;
  return m_pProgress;
}

void CGridReportAnalysisBase::ShowCountsInFrame(int nDone, int nTotal) {
  // Widened to 64 bits because nDone * 100 would overflow an int from about 21.5 million on.
  const int nPercent = nTotal > 0 ? int(INT64(nDone) * 100 / nTotal) : 0;
  // Sends one message per percent: of 1000 securities, 120 to 129 are all 12 percent and only the
  // first of them is sent. The last count goes out even if its percentage was already shown.
  if (nPercent == m_nFramePercentShown && nDone != nTotal) return;
  m_nFramePercentShown = nPercent;
  // The array may live on the stack because SendMessage returns only after the frame has handled
  // it.
  const INT32 counts[2] = {nDone, nTotal};
  if (CWnd* pFrame = GetParentFrame()) pFrame->SendMessage(GetCompileDataMessage(), 17, reinterpret_cast<LPARAM>(counts));
}

// May be called at any time and more than once: the window is destroyed only if it still exists,
// and the pointer is cleared in any case.
void CGridReportAnalysisBase::CloseProgress() {
  if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) m_pProgress->DestroyWindow();
  m_pProgress = nullptr;
}

void CGridReportAnalysisBase::DefineColumns() {
  for (ReportColumnSpec* p : m_columnSpecs) delete p;
  m_columnSpecs.clear();
  for (size_t i = 0; i < std::size(kTitleColumns); ++i) {
    auto* pSpec = new ReportColumnSpec;
    // No column belongs to the spec yet. ApplyColumnTitles passes over negative ids, and
    // FindColumnId gives the same -1 for such a spec as for an unknown title.
    pSpec->id = -1;
    pSpec->title = kTitleColumns[i].title;
    pSpec->formulaName = kFormulaOfTitle[i];
    m_columnSpecs.push_back(pSpec);
  }
}

// Adds or renames the columns of the given specs, or of the grid's own when the pointer is null.
// Title, header cell and catalogue entry are changed together, because drawing, sorting and
// GetColumnKind each read a different one of them.
void CGridReportAnalysisBase::ApplyColumnTitles(const std::vector<ReportColumnSpec>* pSpecs) {
  m_nAmountColumnId = kAmountColumnUnknown;
  std::vector<ReportColumnSpec> own;
  if (!pSpecs)
    for (const ReportColumnSpec* p : m_columnSpecs) own.push_back(*p);
  for (const ReportColumnSpec& spec : pSpecs ? *pSpecs : own) {
    if (spec.id < 0) continue;
    InsertColumnWithItem(spec.id, -1, TRUE);
    if (!spec.title.IsEmpty()) {
      const int nDigits = TitleColumnDigits(spec.title);
      int nIndex = -1;
      if (CGridColumn* pColumn = FindColumnById(spec.id, &nIndex)) {
        pColumn->title = spec.title;
        if (CGridCell* pHeader = GetCell(0, nIndex)) pHeader->text = spec.title;
        // A formula column is drawn in the colour its title's catalogue column keeps under
        // that column's digits value, not in the colour of its own (formula) id.
        CPublicData* pData = GetPublicData();
        // The column keeps the address of the colour, not its value, so the item has to live as
        // long as the column uses it. Titles outside the six have -1 digits and keep their own
        // colour.
        if (ColorItem* pItem = pData && nDigits >= 0 ? pData->FindFieldEntry(short(nDigits)) : nullptr)
          pColumn->textColour = &pItem->colour;
      }
      if (CColumnDef* pDef = LookupColumnDef(WORD(spec.id))) {
        pDef->name = spec.title;
        // For the six known titles the kAbsoluteSort bit stays in, and SortByColumn finds it here
        // later.
        pDef->altFormat = int(TitleColumnFlags(spec.title) & ~0x400000u);
        pDef->digits = nDigits;
        // The width is kept in a signed char, hence the limit of 127. The length counts bytes: a
        // title of three Chinese characters has 6 and gets a width of 7, one of 200 bytes gets
        // 127.
        pDef->width = (signed char)std::min(spec.title.GetLength() + 1, 127);
      }
    }
    SetColumnWidthFromId(spec.id);
  }
  // The kinds are marked only for announced columns, after all of them are in place, because
  // MarkColumnKinds goes through the columns of the grid.
  if (pSpecs) MarkColumnKinds();
  if (IsLive()) InvalidateGrid();
}

// Joins the names after the prefix with commas and no blanks, the same form SetRangeList puts into
// the caption.
CString CGridReportAnalysisBase::BuildRangeText() {
  CString text = kStocksPrefix;
  for (INT_PTR i = 0; i < m_rangeList.GetSize(); ++i) {
    if (i) text += ",";
    text += static_cast<StringIntPair*>(m_rangeList[i])->text;
  }
  return text;
}

void CGridReportAnalysisBase::DeleteDataRows() {
  if (m_nRows > m_nFixedRows) SetRowCount(m_nFixedRows);
}

void CGridReportAnalysisBase::ApplyDefaultStyle() {
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 1;
  info.columnCount = 1;
  info.fixedRowCount = 1;
  info.fixedColumnCount = 3;
  ApplyStyleInfo(&info);
}

// Removes the rows, the values and the result columns, in this order. The range, the dates and the
// indicator titles stay, so the same job can be started again.
void CGridReportAnalysisBase::ResetGrid() {
  DeleteDataRows();
  ClearResults(TRUE, -1);
  ApplyDefaultStyle();
}

void CGridReportAnalysisBase::ChooseRange() {
  // The choose-range dialog is the settings dialog's range part: it reads the range with 3
  // and hands the chosen one back with 1.
  ChangeSettings();
}

// The dialog works on a copy of the dates and the flag, so cancelling leaves the job's record as
// it was. After OK the grid is emptied, since its results belong to the old settings.
void CGridReportAnalysisBase::ChangeSettings() {
  AnalysisSettingsRecord settings{};
  // The flag travels in a single byte, so JobReadFlag has to lie within the low eight bits.
  settings.cFlags0 = BYTE(m_job.flags & JobReadFlag);
  settings.nCalcDate = m_job.endDate;
  settings.nStartDate = m_job.startDate;
  CDlgSelDatetime dialog(this, &settings, &m_rangeList);
  if (dialog.DoModal() != IDOK) return;
  m_job.endDate = settings.nCalcDate;
  // A start date of 0 means that the job has none. The dialog's date is taken only if one was in
  // use, so a job without a start does not gain one here.
  if (m_job.startDate) m_job.startDate = settings.nStartDate;
  // Replaces this one bit and keeps the job's other flags, among them the one that tells
  // ReadAnalysisProgress which record it gets.
  m_job.flags = WORD((m_job.flags & ~JobReadFlag) | (settings.cFlags0 & JobReadFlag));
  ShowTimeCaption();
  SetRangeList(&m_rangeList, FALSE);
  ResetGrid();
}

// Command 10224 adds an indicator to those present and the other one chooses it anew; the two
// window ids differ in type and prompt.
void CGridReportAnalysisBase::ChooseIndicator(UINT nCommand) { OpenFormulaWindow(nCommand == 10224 ? 29871 : 29870); }

// Ids without a case of their own go to OpenFormulaWindow, which ignores those it does not know.
// The result is 0 in every case.
LRESULT CGridReportAnalysisBase::OnReportCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nId = UINT(wParam);
  switch (nId) {
    case 10095: ChooseCategory(nId, lParam); break;
    case 10220: ChooseRange(); break;
    case 10222: ChangeSettings(); break;
    case 10224:
    case 10228: ChooseIndicator(nId); break;
    case 10229: OnExtraCommand(nId, lParam); break;
    case 10237: OpenSelection(nId, lParam); break;
    default: OpenFormulaWindow(nId); break;
  }
  return 0;
}

void CGridReportAnalysisBase::OpenFormulaWindow(UINT nId) {
  DWORD dwType = 0;
  LPCSTR pszPrompt = nullptr;
  switch (nId) {
    case 29864: dwType = 0x900; break;
    case 29865: dwType = 0x910; break;
    case 29866: dwType = 0x920; break;
    case 29867: dwType = 0x930; break;
    case 29870: dwType = 0x721; pszPrompt = "\xC7\xEB\xD1\xA1\xD4\xF1\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA"; break;  // 请选择技术指标
    case 29871:
      dwType = 0x731;
      pszPrompt = "\xC7\xEB\xD1\xA1\xD4\xF1\xCC\xED\xBC\xD3\xBC\xBC\xCA\xF5\xD6\xB8\xB1\xEA";  // 请选择添加技术指标
      break;
    default: return;
  }
  // Remembered before the window opens, so OnDragDataMsg accepts a formula even if it arrives
  // during the call below. An unknown id has already returned and leaves a waiting command alone.
  m_nChooserCommand = nId;
  if (IShellCommands* pShell = GetShellCommands()) pShell->OpenFormulaWindow(dwType, pszPrompt, this, 0);
}

void CGridReportAnalysisBase::SetCaptionItem(UINT nItem, LPCSTR text) {
  // The text is kept first, whether or not a page with a title strip exists at the moment.
  // GetCaptionItem can give it back later.
  m_captionItems[nItem] = text ? text : "";
  CPageFrame* pFrame = GetActivePageFrame();
  IPageView* pPage = pFrame ? pFrame->GetCurrentPageView() : nullptr;
  CWnd* pStrip = pPage ? pPage->GetTitleStrip() : nullptr;
  if (pStrip && ::IsWindow(pStrip->GetSafeHwnd()))
    if (CWnd* pItem = pStrip->GetDlgItem(int(nItem))) pItem->SetWindowText(text ? text : "");
}

CString CGridReportAnalysisBase::GetCaptionItem(UINT nItem) const {
  auto it = m_captionItems.find(nItem);
  return it == m_captionItems.end() ? CString() : it->second;
}

// Renews the caption from pList, and with bCopy also appends copies to the grid's range. It does
// not replace the range: a caller who wants that has to empty it first. A null list leaves just
// the prefix in the caption.
void CGridReportAnalysisBase::SetRangeList(const CPtrArray* pList, BOOL bCopy) {
  CString text = kStocksPrefix;
  CPtrArray copies;
  for (INT_PTR i = 0; pList && i < pList->GetSize(); ++i) {
    const auto* p = static_cast<const StringIntPair*>(pList->GetAt(i));
    if (!p) continue;
    if (i) text += ",";
    text += p->text;
    if (bCopy) copies.Add(new StringIntPair(*p));
  }
  m_rangeList.Append(copies);
  SetCaptionItem(10221, text);
}

// Dates are numbers built as year * 10000 + month * 100 + day, so dividing by 100 and taking the
// remainder of 100 gives the month. An invalid end date leaves the old caption standing.
void CGridReportAnalysisBase::ShowTimeCaption() {
  const int nEnd = m_job.endDate;
  if (!IsValidDateNumber(nEnd)) return;
  CString prefix = kTimePrefix;
  if (m_job.startDate) {
    const int nStart = m_job.startDate;
    // "时间：从%d年%d月%d日 到 "
    prefix.Format("\xCA\xB1\xBC\xE4\xA3\xBA\xB4\xD3%d\xC4\xEA%d\xD4\xC2%d\xC8\xD5 \xB5\xBD ", nStart / 10000,
                  nStart / 100 % 100, nStart % 100);
  }
  CString text;
  text.Format("%s%04d\xC4\xEA%02d\xD4\xC2%02d\xC8\xD5", LPCSTR(prefix), nEnd / 10000, nEnd / 100 % 100, nEnd % 100);
  SetCaptionItem(10223, text);
}

// The values go only with -1; any other nWhich leaves them. The maps belong to the grid and are
// deleted, while the securities used as keys do not and are left alone.
void CGridReportAnalysisBase::ClearResults(BOOL bClearRows, int nWhich) {
  m_nAmountColumnId = kAmountColumnUnknown;
  if (nWhich == -1) {
    for (auto& [key, pMap] : m_rowValues) delete pMap;
    m_rowValues.clear();
  }
  if (bClearRows) m_rowStocks.RemoveAll();
}

// ---- Values ----

CReportValueMap* CGridReportAnalysisBase::FindRowValues(StockRecord* pKey) const {
  auto it = m_rowValues.find(pKey);
  return it == m_rowValues.end() ? nullptr : it->second;
}

CReportValueMap* CGridReportAnalysisBase::GetOrCreateRowValues(StockRecord* pKey) {
  // One search of the map finds the security or makes its place.
  auto [it, bNew] = m_rowValues.try_emplace(pKey, nullptr);
  if (!bNew && it->second) return it->second;
  // Only a new security becomes a row: a second result of the same one shows in its row.
  auto* pMap = new CReportValueMap;
  it->second = pMap;
  // The first slots stand for the fixed rows and hold null, so an index in this list is also a row
  // number. With one fixed row the first security gets index 1.
  if (m_rowStocks.GetSize() == 0) m_rowStocks.SetSize(m_nFixedRows);
  m_rowStocks.Add(pKey);
  return pMap;
}

// The kind decides how StoreResultValues writes a number: 0 as a plain number, 1 as a price
// compared with the previous close, 2 as text with a unit, 3 as a whole number. Marked columns
// come first; otherwise an indicator title found anywhere in the column's name gives 2.
int CGridReportAnalysisBase::GetColumnKind(int nColumnId) {
  if (auto it = m_columnKinds.find(nColumnId); it != m_columnKinds.end()) return it->second;
  // Without indicator titles there is nothing to find in the column's name: the catalogue
  // search would be the costliest step of storing a job's every value.
  if (m_titleList.empty()) return 0;
  const CColumnDef* pDef = LookupColumnDef(WORD(nColumnId));
  if (!pDef) return 0;
  for (const SelectParamItem* pItem : m_titleList)
    if (pItem && !pItem->name.IsEmpty() && pDef->name.Find(pItem->name) >= 0) return 2;
  return 0;
}

// Merges one notice into the security's map. A further result for the same security adds its
// columns to the existing row. Plain numbers are stored as such, the other kinds as finished text
// with their unit.
void CGridReportAnalysisBase::StoreResultValues(const AnalysisProgress& result) {
  StockRecord* pStock = result.stock;
  if (!pStock) return;
  CReportValueMap* pMap = GetOrCreateRowValues(pStock);
  if (!pMap) return;
  // Space is reserved only for a new map, in one step for the columns of all results together.
  if (pMap->GetCount() == 0) {
    size_t nValues = 0;
    for (const FormulaResultSet* pSet : result.results) nValues += pSet ? pSet->names.size() : 0;
    pMap->Reserve(int(nValues));
  }
  // The turnover column is looked up once for the results of a job, not for every security.
  if (m_nAmountColumnId == kAmountColumnUnknown) m_nAmountColumnId = FindColumnId(kAmountTitle);
  const int nAmountId = m_nAmountColumnId;
  // The kind of a column is the same for every value of the call. A result has a handful of
  // columns: they are remembered without an allocation per security.
  constexpr size_t kKnownKinds = 32;
  std::pair<int, int> kinds[kKnownKinds];
  size_t nKinds = 0;
  // The first 32 columns are remembered. Any beyond that still get the right kind, only searched
  // for each time.
  auto kindOf = [&](int nId) {
    for (size_t k = 0; k < nKinds; ++k)
      if (kinds[k].first == nId) return kinds[k].second;
    const int nKind = GetColumnKind(nId);
    if (nKinds < kKnownKinds) kinds[nKinds++] = {nId, nKind};
    return nKind;
  };
  for (const FormulaResultSet* pSet : result.results) {
    for (const auto& [id, name] : pSet->names) {
      if (const SeriesValue* pNumber = pSet->GetNumber(id)) {
        double value = pNumber->value;
        // Both marks for a missing value are passed over. The map gets no entry, and the cell
        // stays empty instead of showing the mark as a number.
        if (value == kReportMissingValue || value == MissingValue) continue;
        // The factor is at least 1, so a unit of 0 does not wipe out the turnover. With a unit of
        // 100 a value of 5 becomes 500.
        if (int(id) == nAmountId) value *= std::max(1, GetPriceUnit(pStock));
        const int nKind = kindOf(id);
        if (nKind == 0) {
          SetNumberValue(pMap, id, value);
          continue;
        }
        char szText[64] = {};
        LPCSTR pszUnit = "";
        if (nKind == 3) {
          FormatSignedNumber(int(value), 0, 1, 0, szText, sizeof szText, 0);
        } else {
          const double scale = UnitScaleOf(value, &pszUnit);
          int nReference = 0;
          if (nKind == 1) {
            const int r = pStock->m_lPrevClose;
            // Brings the previous close to the same hundredths as the value. At scale 1, a close
            // of 12340 becomes 1234, matching a price of 12.34. The comparisons are exact, so a
            // new scale in UnitScaleOf needs its own divisor here.
            nReference = scale == 1e-8 ? r / 1000000000 : scale == 0.0001 ? r / 100000 : scale == 0.001 ? r / 10000 : r / 10;
          }
          // The value is passed as a whole number of hundredths: 123456 at scale 0.0001 is 12.3456
          // and goes in as 1234. The cast cuts off the rest without rounding.
          FormatSignedNumber(int(value * scale * 100), nReference, 100, 2, szText, sizeof szText, 0);
        }
        SetValue(pMap, id, szText, pszUnit, 0);
      } else if (const CString* pText = pSet->GetText(id)) {
        SetValue(pMap, id, *pText, "", 1);
      }
    }
  }
}

// A null map and a column without a value both give an empty text, so callers can pass the result
// of FindRowValues on unchecked.
CString CGridReportAnalysisBase::GetValueText(const CReportValueMap* pMap, int nColumnId) {
  const ReportCellValue* pValue = pMap ? pMap->Find(nColumnId) : nullptr;
  return pValue ? pValue->GetText() : CString();
}

// Writes only what the map holds, addressing the columns by id and not by position. The cells have
// to be emptied beforehand, as ReloadAllRows does.
void CGridReportAnalysisBase::FillRowValues(StockRecord* pKey, int nRow) {
  const CReportValueMap* pMap = pKey ? FindRowValues(pKey) : nullptr;
  if (!pMap) return;
  // No cell is drawn here: the rows are filled a page at a time and the page is invalidated
  // once it is full.
  for (const CReportValueMap::Entry& e : pMap->Entries())
    SetCellText(nRow, int(e.id), e.value.GetText(), CELL_BY_ID | CELL_GROWS_WIDTH, 0);
}

void CGridReportAnalysisBase::SortByColumn(int nColumnId) {
  if (m_rowValues.empty() || nColumnId == kSerialColumn || nColumnId == kMarkerColumn) return;
  if (nColumnId == kNameColumn || nColumnId == kCodeColumn) {
    SetSortColumn(ColumnIndexOfId(nColumnId));
    int nLength = 0;
    CPtrArray requests, stocks;
    CWordArray lengths;
    BYTE* pRequest = BuildRowRequests(nullptr, 0, &nLength, -1, &stocks, &requests, &lengths);
    FreeRequestPacket(pRequest);
    for (INT_PTR i = 0; i < requests.GetSize(); ++i) FreeRequestPacket(static_cast<BYTE*>(requests[i]));
    return;
  }
  const CColumnDef* pDef = LookupColumnDef(WORD(nColumnId));
  // An altFormat of -1 means that no format is set. It has to be ruled out first, since all its
  // bits are set and it would otherwise count as an absolute sort.
  const bool bAbsolute = pDef && pDef->altFormat != -1 && (DWORD(pDef->altFormat) & kAbsoluteSort);
  const bool bAscending = GetSortAscending() != FALSE;
  std::vector<StockRecord*> order;
  order.reserve(m_rowValues.size());
  // A column of texts sorts by its texts; numbers by their values.
  bool bTexts = false;
  // A single text among the values is enough to sort the whole column as texts.
  for (const auto& [key, pMap] : m_rowValues)
    if (const ReportCellValue* p = pMap->Find(nColumnId); p && p->isText) bTexts = true;
  if (bTexts) {
    for (const auto& [key, pMap] : m_rowValues) order.push_back(key);
    std::stable_sort(order.begin(), order.end(), [&](StockRecord* a, StockRecord* b) {
      const int n = GetValueText(m_rowValues[a], nColumnId).Compare(GetValueText(m_rowValues[b], nColumnId));
      return bAscending ? n < 0 : n > 0;
    });
  } else {
    struct Entry {
      StockRecord* key;
      double value;
    };
    std::vector<Entry> entries;
    entries.reserve(m_rowValues.size());
    // The entries come from the map and not from the rows shown, so equal numbers do not keep
    // their earlier order on the screen.
    for (const auto& [key, pMap] : m_rowValues) {
      double value = GetValueForSort(pMap, nColumnId);
      if (bAbsolute) value = std::fabs(value);
      // A value that is no number ranks as 0, so that the order stays well defined.
      if (std::isnan(value)) value = 0;
      entries.push_back({key, value});
    }
    // A typed comparison: the rows of a job are ranked each time it ends and at every click.
    if (bAscending)
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value < b.value; });
    else
      std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.value > b.value; });
    for (const Entry& e : entries) order.push_back(e.key);
  }
  // The null slots of the fixed rows are put back before the securities, so that list index and
  // row number agree again.
  m_rowStocks.RemoveAll();
  m_rowStocks.SetSize(m_nFixedRows);
  for (StockRecord* p : order) m_rowStocks.Add(p);
  ReloadAllRows(GetCurrentPage());
}

// Ranks a finished job by its last column, largest value first. Column and direction are set
// beforehand because SortByColumn only reads the direction.
void CGridReportAnalysisBase::SortByLastColumn() {
  if (m_nCols <= 0) return;
  SetSortColumn(m_nCols - 1);
  SetSortAscending(FALSE);
  if (CGridColumn* pColumn = GetColumnDefAt(m_nCols - 1)) SortByColumn(pColumn->id);
}

// Returns 1 when the command may go on. While a job runs it tells the user that settings cannot be
// changed and returns -1.
int CGridReportAnalysisBase::OnAnalysisCommand(LPARAM, UINT) {
  if (!m_running) return 1;
  AnalysisMessageBox(this, kBusyText, kBusyCaption, MB_OK | MB_ICONWARNING);
  return -1;
}

// The columns of the grid come first, compared without regard to case. The specs follow, compared
// exactly after trimming. The answer -1 means no such column.
int CGridReportAnalysisBase::FindColumnId(LPCSTR title) {
  CString text = title ? title : "";
  text.Trim();
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i)
    if (m_columns[i] && m_columns[i]->title.CompareNoCase(text) == 0) return m_columns[i]->id;
  for (const ReportColumnSpec* pSpec : m_columnSpecs) {
    CString specTitle = pSpec->title;
    specTitle.Trim();
    if (specTitle == text) return pSpec->id;
  }
  return -1;
}

// Marks the open, close, low and high columns as prices; volume and turnover lie beyond the limit
// of 4 and stay plain. The old marks go first, so an id used again for another column does not
// keep its former kind.
void CGridReportAnalysisBase::MarkColumnKinds() {
  m_columnKinds.clear();
  for (INT_PTR i = 0; i < m_columns.GetSize(); ++i) {
    const CGridColumn* pColumn = m_columns[i];
    if (!pColumn) continue;
    for (int k = 0; k < 4; ++k)
      if (pColumn->title == kTitleColumns[k].title) m_columnKinds[pColumn->id] = 1;
  }
}

// A known title gets its catalogue format with the absolute sort added, any other title a general
// format.
DWORD CGridReportAnalysisBase::TitleColumnFlags(LPCSTR title) {
  const CColumnDef* pDef = TitleColumnDef(title);
  if (!pDef) return DefaultColumnFormat | 0x60100;
  return DWORD(pDef->altFormat) | kAbsoluteSort;
}

int CGridReportAnalysisBase::TitleColumnDigits(LPCSTR title) {
  const CColumnDef* pDef = TitleColumnDef(title);
  return pDef ? pDef->digits : -1;
}

void CGridReportAnalysisBase::AddTitleItem(const CString& strName, int nType) {
  // A name already present, in upper or lower case, is not added again, even with another type:
  // the first entry stays.
  for (const SelectParamItem* pItem : m_titleList)
    if (pItem->name.CompareNoCase(strName) == 0) return;
  auto* pItem = new SelectParamItem;
  pItem->name = strName;
  pItem->formulaType = nType;
  pItem->period = 6;  // day bars
  m_titleList.push_back(pItem);
}

void CGridReportAnalysisBase::ClearTitleItems() {
  for (SelectParamItem* p : m_titleList) delete p;
  m_titleList.clear();
}

// Turns the range entries into securities in the shared list, in the order of the entries. Its
// size is also the total ReadAnalysisProgress reports for a technical sort.
int CGridReportAnalysisBase::ExpandRangeList(const CPtrArray& ranges) {
  std::vector<StockRecord*>& range = GetStockRangeList();
  range.clear();
  std::set<StockRecord*> seen;
  auto add = [&](StockRecord* p) {
    // A security in several ranges is taken once, at its first place. Two blocks of 60 and 40 with
    // 10 in common give 90 entries.
    if (p && seen.insert(p).second) range.push_back(p);
  };
  for (INT_PTR i = 0; i < ranges.GetSize(); ++i) {
    const auto* pEntry = static_cast<const StringIntPair*>(ranges[i]);
    if (!pEntry) continue;
    if (pEntry->value == -1) {
      CPtrArray stocks;
      if (CPublicData* pData = GetPublicData()) pData->ReadBlockFile(&stocks, pEntry->text, FALSE, nullptr, nullptr, nullptr);
      for (INT_PTR k = 0; k < stocks.GetSize(); ++k)
        add(static_cast<StockRecord*>(stocks[k]));
      continue;
    }
    const WORD wType = WORD(pEntry->value);
    MarketInfo* pMarket = GetMarketInfoOfType(wType);
    // An entry without a market is passed over and the remaining ones still count.
    if (!pMarket) continue;
    // The sub-type is a run of places within the market's list: a start of 200 and a count of 50
    // cover 200 to 249.
    const int nFirst = GetSubTypeStartIndex(wType);
    const int nCount = GetSubTypeStockCount(wType);
    for (int k = 0; k < nCount; ++k) add(pMarket->GetStockAt(nFirst + k));
  }
  return int(range.size());
}

// The columns are built afresh on every call, so a changed spec takes effect with the next job and
// no formula is listed twice.
JobOutput* CGridReportAnalysisBase::BuildFormulaOutput() {
  m_formulaColumns.Clear();
  for (const ReportColumnSpec* pSpec : m_columnSpecs)
    if (pSpec) m_formulaColumns.AddFormula(pSpec->id, pSpec->title, pSpec->formulaName, pSpec->parameter);
  return m_formulaColumns.Output();
}

// Sorts the part from nFirst to nLast, both included; a negative bound means the first or last
// data row. Fewer than two rows or a bound past the end change nothing. Only the list is
// reordered, so the caller has to reload the rows.
void CGridReportAnalysisBase::SortRowsByValueText(int nColumnId, BOOL bAscending, int nFirst, int nLast) {
  if (nFirst < 0) nFirst = m_nFixedRows;
  if (nLast < 0) nLast = int(m_rowStocks.GetSize()) - 1;
  if (nFirst >= nLast || nLast >= m_rowStocks.GetSize()) return;
  struct Entry {
    StockRecord* stock;
    double number;
    LPCSTR text;
  };
  // Stands in for a missing value. It is static because the entries hold only a pointer to its
  // text.
  static const CString s_zero("0");
  std::vector<Entry> entries;
  entries.reserve(size_t(nLast - nFirst + 1));
  // A column of numbers compares the numbers of its texts, each read once; a column that
  // holds texts compares them as texts.
  bool bNumeric = true;
  for (int i = nFirst; i <= nLast; ++i) {
    auto* pStock = static_cast<StockRecord*>(m_rowStocks[i]);
    const CReportValueMap* pMap = pStock ? FindRowValues(pStock) : nullptr;
    const ReportCellValue* pValue = pMap ? pMap->Find(nColumnId) : nullptr;
    if (pValue && pValue->isText) bNumeric = false;
    // The number is the shown one: the unit after it does not scale it.
    entries.push_back({pStock, 0.0, pValue ? LPCSTR(pValue->number) : LPCSTR(s_zero)});
  }
  if (bNumeric)
    for (Entry& e : entries) e.number = std::atof(e.text);
  std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (bNumeric) return bAscending ? a.number < b.number : a.number > b.number;
    const int n = std::strcmp(a.text, b.text);
    return bAscending ? n < 0 : n > 0;
  });
  for (int i = nFirst; i <= nLast; ++i) m_rowStocks[i] = entries[size_t(i - nFirst)].stock;
}

// Sorts the securities now in the row list, where SortByColumn takes all those that have values.
// Null entries drop out on the way.
void CGridReportAnalysisBase::SortRowListByColumn(int nColumnId, BOOL bTexts) {
  const bool bAscending = GetSortAscending() != FALSE;
  std::vector<StockRecord*> rows;
  for (INT_PTR i = m_nFixedRows; i < m_rowStocks.GetSize(); ++i)
    if (auto* p = static_cast<StockRecord*>(m_rowStocks[i])) rows.push_back(p);
  auto valuesOf = [this](StockRecord* p) {
    // A security without values gets an empty map here. The grid owns it like the others, and
    // ClearResults deletes it.
    CReportValueMap*& pMap = m_rowValues[p];
    if (!pMap) pMap = new CReportValueMap;
    return pMap;
  };
  if (bTexts) {
    std::vector<std::pair<StockRecord*, CString>> entries;
    for (StockRecord* p : rows)
      entries.emplace_back(p, (nColumnId == kNameColumn   ? p->GetName()
                               : nColumnId == kCodeColumn ? p->GetCode()
                                                          : GetValueText(valuesOf(p), nColumnId)).Left(64));
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      const int n = std::strcmp(a.second, b.second);
      return bAscending ? n < 0 : n > 0;
    });
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = entries[i].first;
  } else {
    std::vector<std::pair<StockRecord*, double>> entries;
    for (StockRecord* p : rows) entries.emplace_back(p, GetValueForSort(valuesOf(p), nColumnId));
    // The sort is stable: rows with equal values keep the order they had, so an earlier sort by
    // another column still shows within them.
    std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
      return bAscending ? a.second < b.second : a.second > b.second;
    });
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = entries[i].first;
  }
  // Cuts the list down to the slots of the fixed rows, which keeps them in place, and then adds
  // the sorted securities behind them.
  m_rowStocks.SetSize(m_nFixedRows);
  for (StockRecord* p : rows) m_rowStocks.Add(p);
  ReloadAllRows(GetCurrentPage());
}
