// The hot-block report: categories and rows, the loading thread's hand-over, the quote
// request and its answer, the job it hands the page frame, the results' file and the
// commands that open a block's leading security.
#include "reports/analysis/GridBlockReport.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "blocks/BlockIncludeDlg.h"
#include "chartlib/data/RequestDispatcher.h"
#include "core/connections/QevComm.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "formula/batch/CalcWorker.h"
#include "core/securities/DragData.h"
#include "chartlib/data/PageFrame.h"
#include "core/base/RegisteredMessages.h"
#include "core/connections/CommDataManager.h"
#include "grid/ColumnCatalogue.h"
#include "tools/common/DlgCalcProgress.h"

namespace {

constexpr char kBlockReportSource[] = "GridBlockReport";
constexpr char kBlockReportTitle[] = "[\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xB7\xD6\xCE\xF6\xB1\xA8\xB1\xED]";  // [热门板块分析报表]
constexpr char kBlockReportAllBlocks[] = "\xC8\xAB\xB2\xBF\xCF\xB5\xCD\xB3\xB0\xE5\xBF\xE9";         // 全部系统板块
constexpr char kBlockReportCaption[] = "\xB1\xA8\xB1\xED\xB7\xD6\xCE\xF6\xCC\xE1\xCA\xBE";           // 报表分析提示
constexpr char kBlockLeaderTitle[] = "\xC1\xEC\xD5\xC7\xB9\xC9\xC6\xB1";                              // 领涨股票
constexpr char kBlockLaggardTitle[] = "\xC1\xEC\xB5\xF8\xB9\xC9\xC6\xB1";                             // 领跌股票
[[maybe_unused]] constexpr WORD kBlockReportMarket = 0x1400;
constexpr WORD kBlockSerialColumn = 10073;
constexpr WORD kBlockNameColumn = 10047;
constexpr WORD kBlockCodeColumn = 10058;
constexpr WORD kBlockQuoteRequest = 0x0202;
constexpr UINT kBlockQuoteTimeout = 30000;
// One entry of the answer as CopyNowData reads it: an 8-byte key at 0, then four 4-byte values at
// 8, 12, 16 and 20, so 8 + 4 * 4 = 24. The size and those offsets must change together.
constexpr size_t kBlockQuoteEntrySize = 24;

// One statistics column. The id ties together the column spec, the block measure and the stored
// row value, so OpenLeader can read a value back by 11371 or 11372. A kind of 0 means that
// MarkColumnKinds makes no entry for the column.
struct BlockColumn {
  int id;
  const char* title;
  const char* formula;
  WORD catalogue;  // the catalogue column whose format and decimals it takes, 0 none
  int kind;
};
// The order here is the order in which DefineColumns adds the specs and measures. Titles double as
// lookup keys for BlockColumnOfTitle and SortByColumn, so they must stay distinct.
const BlockColumn kBlockColumns[] = {
    {11364, "\xD5\xC7\xB7\xF9(%)", "BK_ZHANGDIEFUDU", 10057, 2},          // 涨幅(%)
    {11365, "\xC8\xA8\xD5\xC7\xB7\xF9(%)", "BK_Q_ZHANGDIEFUDU", 10057, 2},  // 权涨幅(%)
    {11366, "\xB3\xC9\xBD\xBB\xC1\xBF", "BK_Vol", 10051, 0},               // 成交量
    {11367, "\xB3\xC9\xBD\xBB\xBD\xF0\xB6\xEE", "BK_Amount", 10067, 0},    // 成交金额
    {11368, "\xB3\xC9\xBD\xBB\xB1\xC8\xC2\xCA(%)", "BK_Deal", 0, 0},       // 成交比率(%)
    {11369, "\xBB\xBB\xCA\xD6\xC2\xCA(%)", "BK_HuanShouLv", 10122, 0},     // 换手率(%)
    {11370, "\xCA\xD0\xD3\xAF\xC2\xCA(%)", "BK_ShiYing", 10124, 0},        // 市盈率(%)
    {11371, kBlockLeaderTitle, "BK_LingZhang", 0, 0},
    {11372, kBlockLaggardTitle, "BK_LingDie", 0, 0},
    {11373, "\xB9\xC9\xC6\xB1\xCA\xFD", "BK_Num", 0, 3},                   // 股票数
};

// Compares the title byte for byte. A null or unknown title gives null, which the callers take as
// the sign to ask the base class.
const BlockColumn* BlockColumnOfTitle(LPCSTR title) {
  for (const BlockColumn& c : kBlockColumns)
    if (title && std::strcmp(c.title, title) == 0) return &c;
  return nullptr;
}

// The decimals of 成交比率 follow those of 换手率.
WORD BlockDigitsColumnOf(const BlockColumn& c) { return c.id == 11368 ? 10122 : c.catalogue; }

// Today (yyyymmdd) and the time (hhmmss) from one reading of the local clock, so that a
// report saved or checked at midnight never pairs one day's date with the other's time.
struct BlockReportClock {
  int today, now;
};
// Packs the clock into two decimal numbers: 5 March 2024, 14:07:09 gives today = 20240305 and now
// = 140709. Numbers of this form compare in time order, but their difference is not a number of
// days or seconds.
BlockReportClock ReadBlockReportClock() {
  SYSTEMTIME st;
  ::GetLocalTime(&st);
  return {st.wYear * 10000 + st.wMonth * 100 + st.wDay, st.wHour * 10000 + st.wMinute * 100 + st.wSecond};
}

BOOL IsBlockReportOnline() { return GetActivePageFrame() && GetConnectedConnectionCount() > 0; }

}  // namespace

IMPLEMENT_DYNCREATE(CGridBlockReport, CGridReportAnalysisBase)

BEGIN_MESSAGE_MAP(CGridBlockReport, CGridReportAnalysisBase)
  ON_WM_TIMER()
  ON_COMMAND_RANGE(CGridBlockReport::CMD_CATEGORY, CGridBlockReport::CMD_CATEGORY, OnMenuCommand)
  ON_COMMAND_RANGE(CGridBlockReport::CMD_OPEN_LEADER, CGridBlockReport::CMD_OPEN_LAGGARD, OnMenuCommand)
END_MESSAGE_MAP()

CGridBlockReport::CGridBlockReport() {
  // The page parameter starts as BLOCK_REPORT, so the first LoadOrRequest tries the stored
  // results; only RECALCULATE goes past them.
  SetTitleName(kBlockReportTitle);
  m_category = kBlockReportAllBlocks;
  m_pageParam = INT32(BLOCK_REPORT);
  m_data.owner = this;
}

CGridBlockReport::~CGridBlockReport() {
  // The timer id is this object's address, the same value that SendRequest and OnCommData pass to
  // SetTimer, so the quote timer must be stopped before the address becomes invalid.
  if (GetSafeHwnd()) KillTimer(reinterpret_cast<UINT_PTR>(this));
  m_data.Clear();
}

CString CGridBlockReport::DefaultFilePath() { return GetPathOfType(PATH_SETTING, 0) + "BlockReport.dat"; }

// ---- Columns ----

void CGridBlockReport::ResetColumnIndex(LPCSTR text) {
  // Replaces the columns that came from the style by the serial and name columns. The replacing
  // flag is up while columns are deleted and added, so a nested call of this method skips the
  // replacement and goes straight to the table's own reset.
  if (m_bColumnsFromStyle && !m_bReplacingColumns) {
    m_bReplacingColumns = TRUE;
    DeleteColumns(0, -1);
    AddCatalogueColumns(kBlockSerialColumn);
    AddCatalogueColumns(kBlockNameColumn);
    m_bReplacingColumns = FALSE;
  }
  CKPGridTable::ResetColumnIndex(text);
}

void CGridBlockReport::DefineColumns() {
  // The specs are held as raw pointers that this method creates, so they are deleted before the
  // list is refilled. The id list and the measures are emptied too, which lets the method run
  // again without doubling columns.
  for (ReportColumnSpec* p : m_columnSpecs) delete p;
  m_columnSpecs.clear();
  m_columnIds.clear();
  m_blockColumns.Clear();
  for (const BlockColumn& c : kBlockColumns) {
    auto* pSpec = new ReportColumnSpec;
    pSpec->id = c.id;
    pSpec->title = c.title;
    pSpec->formulaName = c.formula;
    m_columnSpecs.push_back(pSpec);
    m_columnIds.push_back(c.id);
    // A measure that is not defined leaves its column empty.
    m_blockColumns.AddBlockMeasure(c.id, c.title, c.formula);
  }
}

void CGridBlockReport::MarkColumnKinds() {
  m_columnKinds.clear();
  for (const BlockColumn& c : kBlockColumns)
    if (c.kind) m_columnKinds[c.id] = c.kind;
}

DWORD CGridBlockReport::TitleColumnFlags(LPCSTR title) {
  const BlockColumn* c = BlockColumnOfTitle(title);
  // Titles outside the table go to the base class. A table column takes the format of its
  // catalogue column; without a catalogue column, or when the lookup fails, it gets the default
  // format with fixed extra bits, which differ for the two columns tied to 10057.
  if (!c) return CGridReportAnalysisBase::TitleColumnFlags(title);
  if (c->catalogue)
    if (const CColumnDef* pDef = LookupColumnDef(c->catalogue)) return DWORD(pDef->altFormat);
  return DefaultColumnFormat | (c->catalogue == 10057 ? 0x60800 : 0x10100);
}

int CGridBlockReport::TitleColumnDigits(LPCSTR title) {
  const BlockColumn* c = BlockColumnOfTitle(title);
  // Differs from the flags lookup for column 11368: its catalogue is 0, yet its decimals come from
  // 10122. Columns 11371 to 11373 have no source for decimals and use the base class.
  if (c && BlockDigitsColumnOf(*c))
    if (const CColumnDef* pDef = LookupColumnDef(BlockDigitsColumnOf(*c))) return pDef->digits;
  return CGridReportAnalysisBase::TitleColumnDigits(title);
}

CString CGridBlockReport::BuildRangeText() {
  CString text;
  text.Format("\xB9\xC9\xC6\xB1:%s", m_category.IsEmpty() ? kBlockReportAllBlocks : LPCSTR(m_category));  // 股票:%s
  return text;
}

// ---- Rows ----

void CGridBlockReport::EnsureCategoryBlocks(int nIndex) {
  // An index out of range, or a category whose indexes are already there, is left alone. The
  // cached indexes are positions in the block lists, so they hold only as long as those lists do;
  // BLOCK_LISTS_READY replaces both in one step.
  if (nIndex < 0 || size_t(nIndex) >= m_categories.size() || m_categories[size_t(nIndex)].blocks) return;
  auto pBlocks = std::make_unique<CDWordArray>();
  ReadCategoryBlockIndexes(m_categories[size_t(nIndex)].name, *pBlocks);
  m_categories[size_t(nIndex)].blocks = std::move(pBlocks);
}

// Rebuilds the row list from the chosen category: find the category by name ignoring case, get its
// block indexes, then turn each block name into its security record. The base class then gets a
// style whose row count matches that list.
void CGridBlockReport::ApplyStyleInfo(CGridStyleInfo* pInfo) {
  int nCategory = -1;
  for (size_t i = 0; i < m_categories.size() && nCategory < 0; ++i)
    if (m_categories[i].name.CompareNoCase(m_category) == 0) nCategory = int(i);
  m_rowStocks.RemoveAll();
  // The fixed rows occupy the first places as null entries, so a row number of the grid can index
  // the list directly and data starts at m_nFixedRows.
  m_rowStocks.SetSize(m_nFixedRows);
  // The fallback runs only when online and with categories read. Otherwise an unknown category
  // keeps its name and the table simply has no data rows.
  if (nCategory < 0 && IsBlockReportOnline() && m_category.CompareNoCase(kBlockReportAllBlocks) != 0 && !m_categories.empty()) {
    // A saved category that is gone: recalculating would read the same categories again
    // and come back here, so the report falls back to every system block.
    CString line;
    line.Format("block category %s no longer exists: showing all system blocks", LPCSTR(m_category));
    WriteQuelboError(kBlockReportSource, __LINE__, line);
    m_category = kBlockReportAllBlocks;
    SetCaptionItem(10221, BuildRangeText());
    // The category list may lack the all-blocks entry as well; then nCategory stays -1 and no rows
    // are added.
    for (size_t i = 0; i < m_categories.size() && nCategory < 0; ++i)
      if (m_categories[i].name.CompareNoCase(m_category) == 0) nCategory = int(i);
  }
  if (nCategory >= 0) {
    EnsureCategoryBlocks(nCategory);
    const BlockListVector& lists = GetReportBlockLists();
    const CDWordArray& blocks = *m_categories[size_t(nCategory)].blocks;
    for (INT_PTR i = 0; i < blocks.GetSize(); ++i) {
      const size_t nBlock = blocks[i];
      // An index past the end of the lists, or one of an empty slot, is skipped. A block whose
      // name has no record in the special market gets no row either, so the table can have fewer
      // rows than the category has indexes.
      if (nBlock >= lists.size() || !lists[nBlock]) continue;
      if (StockRecord* pStock = FindSpecialMarketStock(lists[nBlock]->name, 2)) m_rowStocks.Add(pStock);
    }
  }
  // Works on a copy, so the caller's style stays unchanged and null is accepted.
  CGridStyleInfo info = pInfo ? *pInfo : CGridStyleInfo();
  info.flags |= 0x200000;
  // The list includes the fixed rows but the count does not: with 1 fixed row and 30 blocks found,
  // the list has 31 entries and rowCount is 30.
  info.rowCount = int(m_rowStocks.GetSize()) - m_nFixedRows;
  CGridReportAnalysisBase::ApplyStyleInfo(&info);
}

void CGridBlockReport::ClearResults(BOOL bClearRows, int nWhich) {
  CGridReportAnalysisBase::ClearResults(bClearRows, nWhich);
  m_data.blocks.clear();
}

// ---- Loading ----

void CGridBlockReport::StartBlockThread() {
  // The flag is shared by the process, so a block job started elsewhere also makes this return
  // without a message. On success the thread's messages continue the run in OnDataBlock.
  if (BlockStatisticsRunningFlag()) return;
  CloseProgress();
  if (!CDlgCalcProgress::Open(&m_pProgress, GetTopLevelParent())) return;
  m_pProgress->m_nPurpose = CDlgCalcProgress::STOP_ASK_BLOCK_JOB;
  m_pProgress->SetStatusText("\xD5\xFD\xD4\xDA\xCB\xA2\xD0\xC2\xB0\xE5\xBF\xE9\xCA\xFD\xBE\xDD...");  // 正在刷新板块数据...
  // A failed start has already cleared the running flag, so only the progress window is left to
  // close here.
  if (!StartBlockLoadingThread(GetSafeHwnd())) {
    CloseProgress();
    AnalysisMessageBox(this, "\xC6\xF4\xB6\xAF\xB8\xFC\xD0\xC2\xB0\xE5\xBF\xE9\xCF\xDF\xB3\xCC\xCA\xA7\xB0\xDC...",  // 启动更新板块线程失败...
                       "\xB0\xE5\xBF\xE9\xB7\xD6\xCE\xF6\xCC\xE1\xCA\xBE", MB_OK | MB_ICONWARNING);        // 板块分析提示
  }
}

// Ends a run from any stage: the window goes and the flag drops, so StartBlockThread can start
// again.
void CGridBlockReport::EndLoading() {
  CloseProgress();
  BlockStatisticsRunningFlag() = 0;
}

LRESULT CGridBlockReport::OnReportCommand(WPARAM wParam, LPARAM lParam) {
  // The table window starts the report with its command.
  if (wParam == BLOCK_REPORT || wParam == RECALCULATE) return OnDataBlock(wParam, -1);
  return CGridReportAnalysisBase::OnReportCommand(wParam, lParam);
}

// The stages of a run meet here. BLOCK_REPORT or RECALCULATE with a negative lParam starts the
// loading thread; BLOCK_LISTS_READY installs its lists and resets the grid, which shows stored
// results or requests quotes. Once the quotes are in, OnCommData posts BLOCK_REPORT to the page
// frame, and the same kind with a non-negative lParam returns the job here. ANALYSIS_PROGRESS then
// stores one block's results at a time and ANALYSIS_FINISHED saves them.
LRESULT CGridBlockReport::OnDataBlock(WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case ANALYSIS_PROGRESS: {
      const auto* p = reinterpret_cast<const BlockReportProgress*>(lParam);
      if (!p) return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
      // The job's description is the block name set by BuildJobBlocks, and the name leads back to
      // the row's record. A block without a record is passed over with 1, and the next message
      // carries on.
      StockRecord* pStock = p->description ? FindSpecialMarketStock(*p->description, 2) : nullptr;
      CReportValueMap* pMap = pStock ? GetOrCreateRowValues(pStock) : nullptr;
      if (!pMap) return 1;
      AnalysisProgress progress;
      progress.stock = pStock;
      progress.total = int(m_jobBlockList.size());
      // The index counts from 0, so index 9 of 40 blocks is shown as 10 done, a share of 0.25.
      progress.done = p->index + 1;
      if (p->resultSets)
        for (const auto& set : *p->resultSets)
          if (set) progress.results.push_back(set.get());
      StoreResultValues(progress);
      m_data.AddBlockRow(pStock, pMap);
      // The progress window is normally closed by the time the job runs, since OnCommData closes
      // it; the counts then appear in the frame.
      if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) {
        if (progress.total > 0) m_pProgress->SetProgress(float(progress.done) / float(progress.total));
      } else {
        ShowCountsInFrame(progress.done, progress.total);
      }
      return 1;
    }
    case ANALYSIS_FINISHED: {
      const LRESULT r = CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
      // Runs after the base class has finished the analysis. It writes the results to the default
      // file and marks them as loaded, so a later LoadOrRequest can show them without asking the
      // server.
      SaveAs();
      (void)r;
      return 1;
    }
    case BLOCK_LISTS_READY: {
      // The message carries a bare pointer that the thread gave up, so ownership is taken before
      // anything else and the result is freed on every way out.
      std::unique_ptr<BlockLoadResult> pResult(reinterpret_cast<BlockLoadResult*>(lParam));
      if (pResult) {
        // Lists and categories change together. The new categories start without indexes, because
        // indexes made for the old lists would point at other blocks. A null result keeps the old
        // lists and categories.
        ClearBlockLists();
        GetReportBlockLists() = std::move(pResult->lists);
        m_categories.clear();
        for (const CString& name : pResult->categories) m_categories.push_back({name, nullptr});
      }
      // The reading is over, so the flag drops before ResetGrid, which goes on into LoadOrRequest
      // within this same call.
      BlockStatisticsRunningFlag() = 0;
      InvalidateGrid();
      ResetGrid();
      return 1;
    }
    case BLOCK_LOADING_ENDED: {
      // A null lParam is normal here: LoadOrRequest and SendRequest send it to end the loading
      // without a reason, and no message box appears.
      std::unique_ptr<BlockLoadResult> pResult(reinterpret_cast<BlockLoadResult*>(lParam));
      EndLoading();
      if (pResult && !pResult->reason.IsEmpty())
        AnalysisMessageBox(this, pResult->reason, kBlockReportCaption, MB_OK | MB_ICONWARNING);
      // The base class gets 0 instead of lParam, because the result still belongs to pResult and
      // is deleted on return.
      CGridReportAnalysisBase::OnDataBlock(wParam, 0);
      return 0;
    }
    case BLOCK_LOADING_PROGRESS:
      // The progress comes in ten-thousandths: an lParam of 2500 sets the bar to 0.25.
      if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) m_pProgress->SetProgress(float(lParam) / 10000.0f);
      return 1;
    case RECALCULATE:
    case BLOCK_REPORT:
      // The sign of lParam separates the two uses: OnReportCommand passes -1 to start loading,
      // while OnCommData posts 0 to ask for the job. The command is remembered in m_pageParam,
      // where RECALCULATE makes LoadOrRequest skip the stored results.
      if (lParam < 0) {
        m_pageParam = INT32(wParam);
        StartBlockThread();
        return 1;
      }
      SetCaptionItem(10221, BuildRangeText());
      BuildJobBlocks();
      // Keeps the read flag if it was set and drops the other old flags before marking the job as
      // a block report.
      m_job.flags = WORD((m_job.flags & JobReadFlag) | JobBlockReport);
      m_job.ranges = nullptr;
      // The job points into members of this grid, and the address returned is that of a member
      // too. The lists must stay unchanged while the job is in use; another BuildJobBlocks call
      // empties them.
      m_job.mainList = &m_jobBlockList;
      m_job.blockDescriptions = &m_jobDescriptions;
      m_job.startDate = 0;
      m_job.output = m_blockColumns.Output();
      return reinterpret_cast<LRESULT>(&m_job);
    default: return CGridReportAnalysisBase::OnDataBlock(wParam, lParam);
  }
}

// Fills three parallel containers: m_jobBlocks owns the blocks, m_jobBlockList points at them and
// m_jobDescriptions names them. Empty list slots are skipped in all three, so the same index means
// the same block. Member keys are copied, so the job's blocks do not refer to the loaded lists.
void CGridBlockReport::BuildJobBlocks() {
  m_jobBlocks.clear();
  m_jobBlockList.clear();
  m_jobDescriptions.clear();
  for (const auto& pList : GetReportBlockLists()) {
    if (!pList) continue;
    auto pBlock = std::make_unique<ReportBlock>();
    pBlock->name = pList->name;
    for (INT_PTR i = 0; i < pList->stocks.GetSize(); ++i)
      if (const auto* p = static_cast<const StockRecord*>(pList->stocks[i])) pBlock->stocks.push_back(p->m_Key);
    // The bare pointer is taken before the move empties pBlock. It stays valid as the vector
    // grows, because only the owning pointers move and not the blocks.
    m_jobBlockList.push_back(pBlock.get());
    m_jobDescriptions.push_back(pList->name);
    m_jobBlocks.push_back(std::move(pBlock));
  }
}

void CGridBlockReport::ResetGrid() {
  SetCaptionItem(10221, BuildRangeText());
  const bool bProgress = m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd());
  if (bProgress) {
    m_pProgress->SetStatusText("\xD5\xFD\xD4\xDA\xB3\xF5\xCA\xBC\xBB\xAF\xB1\xED\xB8\xF1...");  // 正在初始化表格...
    m_pProgress->SetProgress(0.8667f);
  }
  DeleteDataRows();
  if (bProgress) m_pProgress->SetProgress(0.8833f);
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  // Calls the base version directly: this step rebuilds columns, while the row list of this class
  // is filled later by its own ApplyStyleInfo, called from show in LoadOrRequest.
  CGridReportAnalysisBase::ApplyStyleInfo(&info);
  // The window is tested again instead of using bProgress, since it may have gone while the
  // columns were rebuilt.
  if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) m_pProgress->SetProgress(0.9f);
  ApplyColumnTitles(nullptr);
  MarkColumnKinds();
  LoadOrRequest();
}

// Decides between stored results and a new request. RECALCULATE requests when online and otherwise
// warns and shows what is there. An ordinary report shows results that are still valid, requests
// new ones when online, and offline shows even outdated ones. It returns 0 when no request went
// out.
int CGridBlockReport::LoadOrRequest() {
  const BOOL bOnline = IsBlockReportOnline();
  const BlockReportClock clock = ReadBlockReportClock();
  const int nToday = clock.today, nNow = clock.now;
  auto show = [this] {
    // SendMessage returns after the message is handled, so the loading has ended before the rows
    // are filled.
    SendMessage(g_nMsgCompileData, BLOCK_LOADING_ENDED, 0);
    CGridStyleInfo info;
    ApplyStyleInfo(&info);
    // Stored values show in the rows of their blocks.
    ReloadAllRows(GetCurrentPage());
    return 0;
  };
  bool bRequest = false;
  if (m_pageParam == INT32(RECALCULATE)) {
    if (!bOnline) {
      // "对不起，只有在线的情况下才能运行此功能！"
      AnalysisMessageBox(this,
                         "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xD6\xBB\xD3\xD0\xD4\xDA\xCF\xDF\xB5\xC4\xC7\xE9\xBF\xF6\xCF\xC2"
                         "\xB2\xC5\xC4\xDC\xD4\xCB\xD0\xD0\xB4\xCB\xB9\xA6\xC4\xDC\xA3\xA1",
                         kBlockReportCaption, MB_OK | MB_ICONWARNING);
      return show();
    }
    bRequest = true;
  } else {
    // OpenFrom sets m_loaded once the file is read, even if its results then prove outdated. The
    // next line repeats the check without reading the file, which covers results already in
    // memory.
    if (!m_loaded && OpenFrom() && m_data.IsValid(nToday, nNow)) return show();
    if (m_loaded && m_data.IsValid(nToday, nNow)) return show();
    bRequest = bOnline;
  }
  if (!bRequest) return show();
  // A recalculation counts once: with the parameter back at BLOCK_REPORT, the next reset, for
  // example after a change of category, may use stored results again.
  m_pageParam = INT32(BLOCK_REPORT);
  std::vector<StockRecord*>* pMembers = GetExclusiveStock();
  if (!GetActivePageFrame() || !pMembers) {
    SendMessage(g_nMsgCompileData, BLOCK_LOADING_ENDED, 0);
    return 0;
  }
  CPtrArray stocks;
  for (StockRecord* p : *pMembers) stocks.Add(p);
  // Set before sending, because SendRequest clears it when no request can be built, and OnCommData
  // ignores a complete answer that finds it cleared.
  m_awaitingQuotes = 1;
  return SendRequest(&stocks);
}

std::vector<StockRecord*>* CGridBlockReport::GetExclusiveStock() {
  CPtrArray ranges;
  const BlockListVector& lists = GetReportBlockLists();
  std::vector<StockRecord*>& range = GetStockRangeList();
  range.clear();
  // A security may belong to several blocks. The set detects repeats while the list keeps the
  // order of first appearance: blocks {A, B} and {B, C} give A, B, C.
  std::set<StockRecord*> seen;
  for (size_t i = 0; i < lists.size(); ++i) {
    // This stage covers 0.9 to 0.95 of the bar: block 10 of 40 sets 0.9 + 0.05 * 0.25 = 0.9125.
    if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd()))
      m_pProgress->SetProgress(float(0.9 + 0.05 * double(i) / double(lists.size())));
    if (!lists[i]) continue;
    for (INT_PTR k = 0; k < lists[i]->stocks.GetSize(); ++k)
      if (auto* p = static_cast<StockRecord*>(lists[i]->stocks[k]); p && seen.insert(p).second) range.push_back(p);
  }
  return &range;
}

// ---- The quote request ----

BYTE* CGridBlockReport::GetRequestData(CPtrArray* pStocks, BYTE cSequence, int* pLength) {
  if (pLength) *pLength = 0;
  // SendRequest raises the flag just around its call; a call at another time gets null and a
  // length of 0.
  if (!m_buildingRequest) return nullptr;
  CPtrArray own;
  if (!pStocks || pStocks->GetSize() == 0) {
    std::vector<StockRecord*>* pMembers = GetExclusiveStock();
    if (!pMembers) return nullptr;
    for (StockRecord* p : *pMembers) own.Add(p);
    pStocks = &own;
  }
  // The count field at 16 holds n + 2 in 16 bits, so n stops at 0xFFFD, where the field reaches
  // 0xFFFF. Securities beyond that are left out of the request.
  const int n = int(std::min<INT_PTR>(pStocks->GetSize(), 0xFFFD));
  // A 20-byte header and n + 2 units of 8 bytes: 3 securities need 20 + 8 * 5 = 60 bytes. Their
  // keys start at 32 and end before 56, inside the packet.
  const int nLength = 20 + 8 * (n + 2);
  BYTE* p = NewRequestPacket(nLength);
  if (!p) {
    WriteQuelboError(kBlockReportSource, 1753, "CGridBlockReport::GetRequestData() -- malloc momery fail...");
    return nullptr;
  }
  auto put16 = [p](int at, WORD v) { std::memcpy(p + at, &v, 2); };
  auto put32 = [p](int at, INT32 v) { std::memcpy(p + at, &v, 4); };
  put16(0, kBlockQuoteRequest);
  p[2] = cSequence;
  // The answer carries this key at the same offset 4, and OnCommData uses it with the type at 0 to
  // recognise replies to this grid.
  put32(4, GetRequesterKey());
  if (n > 0)
    if (const auto* pFirst = static_cast<const StockRecord*>(pStocks->GetAt(0))) std::memcpy(p + 8, &pFirst->m_Key, 8);
  put16(16, WORD(n + 2));
  put32(20, 57);
  put16(28, 0x0800);
  put16(30, WORD(n));
  for (int i = 0; i < n; ++i)
    if (const auto* pStock = static_cast<const StockRecord*>(pStocks->GetAt(i))) std::memcpy(p + 32 + 8 * i, &pStock->m_Key, 8);
  if (pLength) *pLength = nLength;
  return p;
}

int CGridBlockReport::SendRequest(CPtrArray* pStocks) {
  const BYTE cSequence = NextPacketSequence(1);
  m_buildingRequest = 1;
  int nLength = 0;
  BYTE* pRequest = GetRequestData(pStocks, cSequence, &nLength);
  // Keeps the two lowest bits of the byte and replaces the rest by 4: a value of 1 becomes 5.
  if (pRequest) pRequest[3] = BYTE((pRequest[3] & 3) | 4);
  m_buildingRequest = 0;
  if (!pRequest || nLength <= 0) {
    // Nothing was sent, so no answer can come: the report ends now rather than after a
    // 30 s wait that would blame the network.
    FreeRequestPacket(pRequest);
    m_awaitingQuotes = 0;
    WriteQuelboError(kBlockReportSource, __LINE__, "\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xD0\xD0\xC7\xE9\xC7\xEB\xC7\xF3\xCE\xDE\xB7\xA8\xC9\xFA\xB3\xC9");  // 热门板块行情请求无法生成
    SendMessage(g_nMsgCompileData, BLOCK_LOADING_ENDED, 0);
    return 0;
  }
  if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd()))
    m_pProgress->SetStatusText("\xD5\xFD\xD4\xDA\xCB\xA2\xD0\xC2\xD0\xD0\xC7\xE9\xCA\xFD\xBE\xDD...");  // 正在刷新行情数据...
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendRequest(pRequest, nLength, 0, 1);
  FreeRequestPacket(pRequest);
  // Starts the wait for the first piece of the answer. OnCommData stops or restarts this timer,
  // and OnTimer ends the wait when nothing comes.
  SetTimer(reinterpret_cast<UINT_PTR>(this), kBlockQuoteTimeout, nullptr);
  return 1;
}

LRESULT CGridBlockReport::OnCommData(WPARAM wParam, LPARAM lParam) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lParam);
  // The type and requester are read from the first 8 bytes, so notices without data or shorter
  // than 16 bytes go to the base class before anything is read.
  if (!pNotify || !pNotify->data || pNotify->done < 16) return CGridReportAnalysisBase::OnCommData(wParam, lParam);
  WORD wType = 0;
  INT32 lRequester = 0;
  std::memcpy(&wType, pNotify->data, 2);
  std::memcpy(&lRequester, pNotify->data + 4, 4);
  if (wType != kBlockQuoteRequest || lRequester != GetRequesterKey()) return CGridReportAnalysisBase::OnCommData(wParam, lParam);
  // The answer fills the last twentieth of the bar: 50 of 100 bytes gives 0.95 + 0.025 = 0.975.
  if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd()) && pNotify->total > 0)
    m_pProgress->SetProgress(float(0.95 + 0.05 * double(pNotify->done) / double(pNotify->total)));
  // A matching piece stops the timer, and an incomplete answer starts it anew. The 30 seconds
  // therefore limit the silence between pieces, not the whole transfer.
  KillTimer(reinterpret_cast<UINT_PTR>(this));
  if (pNotify->code != COMM_COMPLETE) {
    SetTimer(reinterpret_cast<UINT_PTR>(this), kBlockQuoteTimeout, nullptr);
    return 0;
  }
  CloseProgress();
  // After a timeout OnTimer has cleared the mark, so a late answer does not start the statistics.
  if (!m_awaitingQuotes) return 0;
  m_awaitingQuotes = 0;
  // The quotes go into the shared map before the job is asked for, since the statistics work on
  // them. The old results are cleared first as well; the request to the frame is posted, so this
  // handler returns before it is processed.
  CopyNowData(pNotify->data, int(pNotify->done));
  ClearResults(TRUE, -1);
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->PostMessage(g_nMsgCompileData, BLOCK_REPORT, 0);
  SetRunning();
  return 1;
}

void CGridBlockReport::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == reinterpret_cast<UINT_PTR>(this)) {
    // A window timer repeats until it is killed, so it is stopped before the message box, during
    // which further timer messages could arrive.
    KillTimer(nIDEvent);
    // Without a progress window the wait ends with no message; the awaiting mark is cleared either
    // way.
    if (m_pProgress && ::IsWindow(m_pProgress->GetSafeHwnd())) {
      CloseProgress();
      AnalysisMessageBox(this,
                         IsBlockReportOnline() ? "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xCD\xF8\xC2\xE7\xB5\xC8\xB4\xFD\xB3\xAC\xCA\xB1\xA1\xA3"
                                      "\xC7\xEB\xBC\xEC\xB2\xE9\xCD\xF8\xC2\xE7\xC1\xAC\xBD\xD3\xD7\xB4\xCC\xAC\xA3\xA1"
                                    : "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xB5\xC4\xC1\xAC\xBD\xD3"
                                      "\xB6\xCF\xBF\xAA\xA1\xA3\xC7\xEB\xC1\xAC\xBD\xD3\xB3\xC9\xB9\xA6\xBA\xF3\xD4\xD9\xCA\xB9"
                                      "\xD3\xC3\xB1\xBE\xB9\xA6\xC4\xDC\xA3\xA1",
                         kBlockReportCaption, MB_OK | MB_ICONWARNING);
    }
    m_awaitingQuotes = 0;
  }
  CKPGridTable::OnTimer(nIDEvent);
}

int CGridBlockReport::CopyNowData(const BYTE* pAnswer, int nLength) {
  // Clearing first means that a null or short answer leaves an empty map and not the quotes of an
  // earlier one.
  ClearQuoteMap();
  if (!pAnswer || nLength < 28) return 0;
  UINT32 nBytes = 0;
  std::memcpy(&nBytes, pAnswer + 24, 4);
  // Only whole entries that the record holds: a remainder is ignored.
  const size_t nHeld = size_t(nLength) - 28;
  // The byte count at 24 is limited to what was received. If it says 120 but 80 bytes follow the
  // 28-byte header, min(120, 80) / 24 gives 3 entries and the last 8 bytes are ignored.
  const size_t nCount = std::min<size_t>(nBytes, nHeld) / kBlockQuoteEntrySize;
  CString log;
  CurrentQuoteMap& quotes = GetCurrentQuoteMap();
  for (size_t i = 0; i < nCount; ++i) {
    const BYTE* e = pAnswer + 28 + i * kBlockQuoteEntrySize;
    CurrentQuote q;
    std::memcpy(&q.key, e, 8);
    std::memcpy(&q.open, e + 8, 4);
    std::memcpy(&q.latest, e + 12, 4);
    std::memcpy(&q.volume, e + 16, 4);
    std::memcpy(&q.amount, e + 20, 4);
    // The code in the key is copied as 6 characters; the seventh byte stays 0 and ends the string,
    // whatever follows the code in the key.
    char szCode[7] = {};
    std::memcpy(szCode, q.key.m_szCode, 6);
    CString line;
    // "代码:%s \t最新价: %d \t开盘价: %d \t金额: %.3f \t总手: %d\r\n"
    line.Format("\xB4\xFA\xC2\xEB:%s \t\xD7\xEE\xD0\xC2\xBC\xDB: %d \t\xBF\xAA\xC5\xCC\xBC\xDB: %d \t\xBD\xF0\xB6\xEE: %.3f "
                "\t\xD7\xDC\xCA\xD6: %d\r\n",
                szCode, q.latest, q.open, double(q.amount), int(q.volume));
    log += line;
    // The map is keyed by the code alone, so a later entry with the same code replaces the earlier
    // one.
    quotes[szCode] = q;
  }
  CFile file;
  // The file is created anew, so it lists the latest answer only. A failure here or in the write
  // below is logged and does not affect the quotes, which are already in the map.
  if (!file.Open(GetPathOfType(PATH_SETTING, 0) + "TextHq.dat", CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary)) {
    WriteQuelboError(kBlockReportSource, 529, "\xB4\xF2\xBF\xAA\xC8\xC8\xC3\xC5\xB0\xE5\xBF\xE9\xD0\xD0\xC7\xE9\xC8\xD5\xD6\xBE\xCE\xC4\xBC\xFE\xB4\xED\xCE\xF3");  // 打开热门板块行情日志文件错误
    return int(nCount);
  }
  try {
    file.Write(LPCSTR(log), UINT(log.GetLength()));
    file.Close();
  } catch (CException* e) {
    e->Delete();
    // Abort closes the file without throwing, unlike Close, so the handler itself cannot raise a
    // second file exception.
    file.Abort();
    WriteQuelboError(kBlockReportSource, 558, "CGridBlockReport::CopyNowData() other Exception: TextHq.dat not written");
  }
  return int(nCount);
}

// ---- The file ----

BOOL CGridBlockReport::SaveAs(LPCSTR path) {
  // Marks the results in memory as loaded even if writing the file then fails, so LoadOrRequest
  // does not read an older file over them.
  m_loaded = 1;
  const BlockReportClock clock = ReadBlockReportClock();
  return m_data.SaveAs(path ? CString(path) : DefaultFilePath(), clock.today, clock.now);
}

BOOL CGridBlockReport::OpenFrom(LPCSTR path) {
  // The current results go before the file is read, so a failed read leaves the report empty.
  // m_loaded is not touched in that case.
  ClearResults(TRUE, -1);
  if (!m_data.OpenFrom(path ? CString(path) : DefaultFilePath())) return FALSE;
  m_loaded = 1;
  return TRUE;
}

// ---- Sort, keys and commands ----

void CGridBlockReport::SortByColumn(int nColumnId) {
  // Nothing to sort without data rows, and the serial column does not sort the table.
  if (m_rowStocks.GetSize() <= m_nFixedRows || nColumnId == kBlockSerialColumn) return;
  int nIndex = -1;
  const CGridColumn* pColumn = FindColumnById(nColumnId, &nIndex);
  const CString title = pColumn ? pColumn->title : CString();
  // The second argument is true for columns that hold names or codes. The leader and laggard
  // columns are recognised by title; an unknown column has an empty title and matches neither.
  SortRowListByColumn(nColumnId, nColumnId == kBlockNameColumn || nColumnId == kBlockCodeColumn || title == kBlockLeaderTitle ||
                                     title == kBlockLaggardTitle);
}

void CGridBlockReport::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // These keys and Ctrl+P are swallowed, so the base class's handling of them does not run in this
  // report. The high bit of GetKeyState means that Ctrl is down.
  if (nChar == VK_F1 || nChar == VK_F2 || nChar == VK_F5 || nChar == VK_F10) return;
  if (nChar == 'P' && (::GetKeyState(VK_CONTROL) & 0x8000)) return;
  CGridReportAnalysisBase::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CGridBlockReport::ChooseCategory(UINT, LPARAM) {
  CBlockSubTypeSelect dialog(this, "\xB0\xE5\xBF\xE9\xC0\xE0\xD0\xCD\xD1\xA1\xD4\xF1");  // 板块类型选择
  if (dialog.DoModal() != IDOK) return;
  m_category = dialog.selectedCategory;
  // The block lists are not read again: the reset takes the rows for the new category from the
  // lists in memory, and LoadOrRequest decides whether fresh quotes are needed.
  ResetGrid();
}

void CGridBlockReport::OpenLeader(UINT nCommand) {
  StockRecord* pRow = GetRowStockAt(m_FocusCell.row);
  const CReportValueMap* pMap = pRow ? FindRowValues(pRow) : nullptr;
  const CString text = GetValueText(pMap, nCommand == CMD_OPEN_LEADER ? 11371 : 11372);
  if (text.IsEmpty()) return;
  // The measure names the security by its name, else by its code.
  StockRecord* pStock = FindStockAny(text, 0, FIND_BY_CODE | FIND_BY_NAME | FIND_NO_DEFAULT);
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pStock || !pFrame) return;
  // The drag data lives on the stack. SendMessage returns only after the frame has handled it, so
  // the pointer is valid throughout; a posted message would outlive it.
  DragData drag;
  drag.command = 4096;
  drag.SetData(&pStock->m_Key);
  pFrame->SendMessage(g_nMsgCompileDragData, 4096, reinterpret_cast<LPARAM>(&drag));
}

int CGridBlockReport::OnAnalysisCommand(LPARAM lArgument, UINT nCommand) {
  // The two open commands are finished here without the base class. Other commands go to the base
  // first, and its -1 is passed on before the category dialog can open.
  if (nCommand == CMD_OPEN_LEADER || nCommand == CMD_OPEN_LAGGARD) {
    OpenLeader(nCommand);
    return 1;
  }
  if (CGridReportAnalysisBase::OnAnalysisCommand(lArgument, nCommand) == -1) return -1;
  if (nCommand == CMD_CATEGORY) ChooseCategory(nCommand, 0);
  return 1;
}
