// The analysis grids on a page view: results and progress from a worker thread, the range
// records, captions, the sort, closing while a job runs, the selection's caption and the
// indicator ranking's runs and commands.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "ReportsFixture.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "formula/evaluation/Expression.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "reports/analysis/GridSelectResult.h"
#include "reports/analysis/GridTechSortResult.h"
#include "frames/commands/FrameCommands.h"
#include "frames/commands/MainCommandServices.h"
#include "tools/common/DlgCalcProgress.h"
#include "tests/ModalAnswer.h"

namespace {

// Drives the analysis grids with the window messages, data records and commands they get in the
// program, then reads back cells, captions and row order. Most tests make a grid on the fixture's
// page view, mark it running by hand and play the calculation's part by sending it notices. The
// range list, job state, job context and job progress window are global, so a test has to set what
// it relies on. Sent notices are handled on the test's own thread, which must keep pumping
// messages while a worker sends. The last test instead opens its grid from the frame's menu
// command.
class AnalysisGrids : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    GetStockRangeList().clear();
  }
  void TearDown() override {
    // The list holds plain pointers to market records, so it is emptied before the base class
    // takes its set-up down.
    GetStockRangeList().clear();
    ReportsPage::TearDown();
  }
  // The qualified ResetGrid call runs the base class's version even where T overrides it.
  // EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function that returns a value.
  template <class T>
  T* NewGrid() {
    auto* pGrid = new T;
    EXPECT_TRUE(pGrid->Create(CRect(0, 0, 600, 400), m_pView, 3001, 0x50810000));
    pGrid->MoveWindow(0, 0, 600, 400);
    pGrid->CGridReportAnalysisBase::ResetGrid();
    return pGrid;
  }
  static StockRecord* Stock(int nIndex) { return GetMarketInfo(0x1100)->GetStockAt(nIndex); }
  // Sends from a worker thread while this thread takes the messages, as the calculation does.
  static void FromWorker(const std::function<void()>& work) {
    bool bDone = false;
    std::thread worker([&] {
      work();
      bDone = true;
    });
    // SendMessage to another thread's window blocks the worker until this thread handles the
    // message, so joining at once would hang both. The loop keeps pumping until the work is done,
    // and only then is join free to wait.
    while (!bDone) {
      PumpUntilIdle(20);
      Sleep(1);
    }
    worker.join();
    // Handles what the notices themselves left in the queue, so the checks after the call see the
    // settled state.
    PumpUntilIdle();
  }
  static CString Caption(LPCSTR utf8) { return CString(G(utf8).c_str()); }
  ModalAnswer m_boxes;  // the boxes shown, each answered OK
  std::vector<std::string> Messages() const { return m_boxes.Texts(); }
};

TEST_F(AnalysisGrids, AJobsResultsArriveFromItsWorkerAndEndSortedByTheLastColumn) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  pGrid->m_job.flags = JobTechSort;
  pGrid->SetRunning();
  // Gives the grid a progress window of its own, whose lines are checked below.
  ASSERT_TRUE(pGrid->OpenProgress());
  // Ten entries but only five different securities, as i % 5 repeats 1 to 5. The total in the
  // progress text is the length of this list, 10, not the number of distinct records.
  for (int i = 0; i < 10; ++i) GetStockRangeList().push_back(Stock(1 + i % 5));
  std::vector<std::unique_ptr<FormulaResultSet>> sets;
  sets.push_back(std::make_unique<FormulaResultSet>());
  FormulaResultSet& set = *sets.front();
  set.AddName(11364, "MA.A");
  set.AddName(11365, "NOTE");
  const HWND hGrid = pGrid->GetSafeHwnd();
  const UINT message = GetCompileDataMessage();
  const double values[] = {5, 20, 10};
  FromWorker([&] {
    // The second number is one past the last id: 11364 up to 11366 covers the two names added
    // above, 11364 and 11365. It is sent before the first item, so the columns are announced
    // before values arrive for them.
    ResultIdNotice notice{11364, 11366, &set};
    ::SendMessage(hGrid, message, CalcNoticeResultIds, reinterpret_cast<LPARAM>(&notice));
    // One result set serves all three securities. That works because SendMessage returns only when
    // the grid has handled the item, so the next ResetValues cannot overtake it. Stocks 1, 2 and 3
    // get 5, 20 and 10 with the texts a, b and a.
    for (int i = 0; i < 3; ++i) {
      set.ResetValues();
      set.SetNumber(11364, values[i]);
      set.SetText(11365, i == 1 ? "b" : "a");
      TechSortProgress progress{i, Stock(1 + i), &sets};
      ::SendMessage(hGrid, message, CalcNoticeItem, reinterpret_cast<LPARAM>(&progress));
    }
    // The same index as the last item but no security: the count stays at 3 and no row may be
    // added for it.
    TechSortProgress empty{2, nullptr, &sets};
    ::SendMessage(hGrid, message, CalcNoticeItem, reinterpret_cast<LPARAM>(&empty));
  });
  ASSERT_TRUE(pGrid->GetProgress());
  ASSERT_GE(pGrid->GetProgress()->Lines().GetSize(), 2);
  const CStringArray& lines = pGrid->GetProgress()->Lines();
  // The index counts from 0 and the text from 1, so index 2 reads 3 / 10. The newest line is at
  // the end, which puts the named line for stock 3 just before it.
  EXPECT_EQ(G("进行中: 3 / 10"), std::string(lines[lines.GetSize() - 1])) << "no result, no name";
  EXPECT_EQ(G("进行中: 3 / 10 ") + std::string(Stock(3)->GetName()), std::string(lines[lines.GetSize() - 2]));
  EXPECT_GE(pGrid->ColumnIndexOfId(11364), 0) << "the announced column";
  EXPECT_EQ(std::string("MA.A"), std::string(GetColumnName(11364)));
  // Row 0 is the heading row, so this reads the column's title and not a value.
  EXPECT_EQ(std::string("NOTE"), std::string(pGrid->GetCellText(0, pGrid->ColumnIndexOfId(11365))));

  // The end notice is sent apart from the items, so the progress lines can be read above while the
  // window still exists.
  FromWorker([&] { ::SendMessage(hGrid, message, CalcNoticeEnd, 0); });
  EXPECT_FALSE(pGrid->IsRunning());
  EXPECT_EQ(nullptr, pGrid->GetProgress());
  ASSERT_EQ(3u, pGrid->m_rowValues.size());
  // The last column is the text column: it sorts by its texts, descending.
  const CPtrArray& rows = pGrid->GetRowStocks();
  // One heading row and three securities; the notice without a security left no row.
  ASSERT_EQ(1 + 3, rows.GetSize());
  // Only the first place is checked, because stocks 1 and 3 both hold the text a and their order
  // is a tie.
  EXPECT_EQ(Stock(2), rows[1]);
  // The direction is set first and then applied by SortByColumn. By number the order is 20, 10, 5,
  // which is stocks 2, 3, 1.
  pGrid->SetSortAscending(FALSE);
  pGrid->SortByColumn(11364);
  EXPECT_EQ(Stock(2), rows[1]);
  EXPECT_EQ(Stock(3), rows[2]);
  EXPECT_EQ(Stock(1), rows[3]);
  const int nCol = pGrid->ColumnIndexOfId(11364);
  EXPECT_EQ(std::string("20.00"), std::string(pGrid->GetCellText(1, nCol)));
  EXPECT_EQ(std::string("5.00"), std::string(pGrid->GetCellText(3, nCol)));
}

TEST_F(AnalysisGrids, AJobThePageFrameStartedShowsItsCountsAndEndInTheFramesWindow) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  pGrid->m_job.flags = JobTechSort;
  pGrid->SetRunning();
  ASSERT_EQ(nullptr, pGrid->GetProgress()) << "the frame started it: the window is the frame's";
  // Open is given the address of the global window pointer, the same one that the checks read and
  // that must be null again after the end notice.
  CDlgCalcProgress::Open(&JobProgressWindow(), m_pFrame);
  ASSERT_TRUE(JobProgressWindow());
  for (int i = 0; i < 4; ++i) GetStockRangeList().push_back(Stock(1 + i));
  std::vector<std::unique_ptr<FormulaResultSet>> sets;
  sets.push_back(std::make_unique<FormulaResultSet>());
  const HWND hGrid = pGrid->GetSafeHwnd();
  const UINT message = GetCompileDataMessage();
  FromWorker([&] {
    // The set has no names or values, so the line shows the count alone although a security is
    // given.
    TechSortProgress progress{0, Stock(1), &sets};
    ::SendMessage(hGrid, message, CalcNoticeItem, reinterpret_cast<LPARAM>(&progress));
  });
  ASSERT_TRUE(JobProgressWindow());
  const CStringArray& lines = JobProgressWindow()->Lines();
  ASSERT_GT(lines.GetSize(), 0);
  EXPECT_EQ(G("进行中: 1 / 4"), std::string(lines[lines.GetSize() - 1]));
  // Index 0 is the first of four, so the bar stands at 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(0.25f, JobProgressWindow()->GetProgress());
  FromWorker([&] { ::SendMessage(hGrid, message, CalcNoticeEnd, 0); });
  EXPECT_EQ(nullptr, JobProgressWindow()) << "the end closes the frame's window";
  EXPECT_FALSE(pGrid->IsRunning());
}

TEST_F(AnalysisGrids, ASecurityStoredTwiceIsOneRowAndMissingValuesAreSkipped) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  // The second call must hand back the same map, and the row list then holds the heading and one
  // security.
  CReportValueMap* pFirst = pGrid->GetOrCreateRowValues(Stock(1));
  EXPECT_EQ(pFirst, pGrid->GetOrCreateRowValues(Stock(1)));
  EXPECT_EQ(1 + 1, pGrid->GetRowStocks().GetSize());
  FormulaResultSet set;
  set.AddName(11364, "X");
  set.SetNumber(11364, 7);
  AnalysisProgress result;
  result.stock = Stock(1);
  result.results.push_back(&set);
  pGrid->StoreResultValues(result);
  set.ResetValues();  // missing now: the stored text stays
  pGrid->StoreResultValues(result);
  EXPECT_EQ(std::string("7.00"), std::string(pGrid->GetValueText(pFirst, 11364)));
}

TEST_F(AnalysisGrids, RangeRecordsChooseMarketsOrABlock) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  // Reads the grid's range entries as plain numbers, in list order, so each step below can compare
  // the whole list at once.
  auto values = [&] {
    std::vector<INT32> v;
    for (INT_PTR i = 0; i < pGrid->m_rangeList.GetSize(); ++i)
      v.push_back(static_cast<StringIntPair*>(pGrid->m_rangeList[i])->value);
    return v;
  };
  EXPECT_EQ((std::vector<INT32>{0x1101, 0x1201}), values()) << "the defaults";
  const WPARAM self = reinterpret_cast<WPARAM>(pGrid);
  // The one value 0x1140 turns into two entries, 0x1100 and 0x1200, and replaces the defaults
  // instead of adding to them.
  PageParams both = Report(0x86, 0x100, 0x1140);
  EXPECT_EQ(1, pGrid->OnDataBlock(self, reinterpret_cast<LPARAM>(&both)));
  EXPECT_EQ((std::vector<INT32>{0x1100, 0x1200}), values());
  PageParams one = Report(0x86, 0x100, 0x1101);
  EXPECT_EQ(1, pGrid->OnDataBlock(self, reinterpret_cast<LPARAM>(&one)));
  EXPECT_EQ((std::vector<INT32>{0x1101}), values());
  EXPECT_EQ(G("股票:上证A股"), std::string(pGrid->GetCaptionItem(10221)));
  // A record that names neither a market nor a block is refused with 0, and the range from the
  // step before stays.
  PageParams unnamed = Report(0x86, 0x200, 0);
  EXPECT_EQ(0, pGrid->OnDataBlock(self, reinterpret_cast<LPARAM>(&unnamed)));
  EXPECT_EQ((std::vector<INT32>{0x1101}), values());
  // A block becomes a single entry with the value -1, where a market entry has its market number.
  PageParams block = Report(0x86, 0x300, 0, "自选股");
  EXPECT_EQ(1, pGrid->OnDataBlock(self, reinterpret_cast<LPARAM>(&block)));
  EXPECT_EQ((std::vector<INT32>{-1}), values());
  EXPECT_EQ(0, pGrid->OnDataBlock(self, 0));
  // The answer is the address of the grid's own list, not a copy.
  EXPECT_EQ(reinterpret_cast<LRESULT>(&pGrid->m_rangeList), pGrid->OnDataBlock(ANALYSIS_GET_RANGE, 0));
}

TEST_F(AnalysisGrids, TimeCaptionWithAndWithoutAStartDate) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  pGrid->m_job.endDate = 20240105;
  // A start date of 0 means there is none, and the caption then shows the end date alone.
  pGrid->m_job.startDate = 0;
  pGrid->ShowTimeCaption();
  EXPECT_EQ(G("时间：2024年01月05日"), std::string(pGrid->GetCaptionItem(10223)));
  pGrid->m_job.startDate = 20231201;
  pGrid->ShowTimeCaption();
  // The two dates are written differently: the start without leading zeros (12月1日), the end with
  // them (01月05日).
  EXPECT_EQ(G("时间：从2023年12月1日 到 2024年01月05日"), std::string(pGrid->GetCaptionItem(10223)));
}

TEST_F(AnalysisGrids, ClosingWhileAJobRunsCancelsTheJobThroughThePageFrame) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  const HWND hGrid = pGrid->GetSafeHwnd();
  // Only the grid's running mark is set and no thread is started, so this covers the closing path
  // without a worker to wait for.
  pGrid->SetRunning();
  EXPECT_TRUE(pGrid->DestroyWindow()) << "the page frame cancels the job and lets the grid go";
  EXPECT_FALSE(::IsWindow(hGrid));
}

// A grid that goes while its worker runs (another report takes its page) stops the worker and
// waits for it to end, as the worker reads the grid's job until then; the job's progress window
// goes with it, not left on screen with its last count.
TEST_F(AnalysisGrids, AGridThatGoesWhileItsWorkerRunsWaitsForItsEndAndClosesItsProgress) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  pGrid->SetRunning();
  ASSERT_TRUE(pGrid->OpenProgress());
  const HWND hProgress = pGrid->GetProgress()->GetSafeHwnd();
  GetCalcJobContext().target = pGrid->GetSafeHwnd();
  std::atomic<int>& state = GetJobState();
  // The state must read running before the thread starts, or its loop would end at once and the
  // test would prove nothing.
  state = WorkerRunning;
  std::atomic<bool> ended{false};
  // A worker that runs until it is asked to stop, then ends the security it was at.
  std::thread worker([&] {
    while (state == WorkerRunning) Sleep(1);
    // Leaves a gap between the request to stop and the end. A StopBackgroundJob that returned
    // without waiting would find ended still false. The flag is set before the state goes idle, so
    // whoever sees idle also sees the flag.
    Sleep(300);
    ended = true;
    state = WorkerIdle;
  });
  pGrid->StopBackgroundJob();
  // Taken before the join, since after it the flag is true in any case.
  const bool bEnded = ended;
  worker.join();
  EXPECT_TRUE(bEnded) << "the grid let go of its job before the worker ended";
  EXPECT_FALSE(::IsWindow(hProgress)) << "the progress window stays";
  EXPECT_EQ(nullptr, pGrid->GetProgress());
  // The running mark goes first, so that DestroyWindow is a plain close and not one during a job.
  pGrid->ClearRunning();
  pGrid->DestroyWindow();
}

TEST_F(AnalysisGrids, TheSerialAndMarkerHeadingsDoNotSort) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  pGrid->GetOrCreateRowValues(Stock(1));
  CGridStyleInfo rows;
  rows.flags = 0x200000;
  rows.rowCount = 1;
  pGrid->ApplyStyleInfo(&rows);
  // Starts from no sort column, so that any sort a click causes would show.
  pGrid->SetSortColumn(-1);
  for (WORD wId : {10073, 10075}) {
    pGrid->OnFixedRowClick(CGridCellPos(0, pGrid->ColumnIndexOfId(wId)), -1);
    EXPECT_EQ(-1, pGrid->GetSortColumn()) << wId;
  }
  // The control case: a click on another heading does sort, so the -1 above is not just a click
  // that missed.
  pGrid->OnFixedRowClick(CGridCellPos(0, pGrid->ColumnIndexOfId(10058)), -1);
  EXPECT_EQ(pGrid->ColumnIndexOfId(10058), pGrid->GetSortColumn());
}

TEST_F(AnalysisGrids, SelectionCaptionCountsTheSelectedShareOfTheRange) {
  // Made without NewGrid because this grid is created under its own control id,
  // kSelectResultGridId, instead of 3001.
  auto* pGrid = new CGridSelectResult;
  ASSERT_TRUE(pGrid->Create(CRect(0, 0, 600, 400), m_pView, kSelectResultGridId, 0x50810000));
  // The test owns these records and the grid's rows refer to them, so the grid is destroyed at the
  // end while they still exist. The unique_ptrs keep each address fixed as the vector grows.
  std::vector<std::unique_ptr<StockRecord>> stocks;
  for (int i = 0; i < 25; ++i) {
    stocks.push_back(std::make_unique<StockRecord>());
    pGrid->GetOrCreateRowValues(stocks.back().get());
  }
  pGrid->SetReportCommand(29864);
  pGrid->ClearStatusCaption();
  EXPECT_EQ(G("条件选股,共选中 25 个，选中率 0%。 "), std::string(pGrid->GetCaptionItem(10225))) << "an empty range";
  // Null entries are enough here, as the share needs only the length of the range: 25 of 1000 is
  // 2.5 percent, shown as 2.
  GetStockRangeList().assign(1000, nullptr);
  pGrid->ClearStatusCaption();
  EXPECT_EQ(G("条件选股,共选中 25 个，选中率 2%。 "), std::string(pGrid->GetCaptionItem(10225)));
  // A run without a record keeps the range and names its command in the caption.
  const INT_PTR nRanges = pGrid->m_rangeList.GetSize();
  // The return value is the address of the grid's job, which points at the grid's own range and
  // result lists. The caption now counts 0, so starting the run dropped the 25 rows.
  const LRESULT job = pGrid->OnDataBlock(29866, 0);
  EXPECT_EQ(reinterpret_cast<LRESULT>(&pGrid->Job()), job);
  EXPECT_EQ(nRanges, pGrid->m_rangeList.GetSize());
  EXPECT_EQ(&pGrid->m_rangeList, pGrid->Job().ranges);
  EXPECT_EQ(&pGrid->m_result, pGrid->Job().mainList);
  EXPECT_EQ(G("指标选股,共选中 0 个，选中率 0%。 "), std::string(pGrid->GetCaptionItem(10225)));
  // A record argument of -1 starts nothing and returns 0, unlike the 0 above, which runs with what
  // the grid has.
  EXPECT_EQ(0, pGrid->OnDataBlock(29864, -1));
  // A run with a record takes its range, condition and dates.
  CPtrArray ranges;
  StringIntPair entry{"B", 0x1201};
  ranges.Add(&entry);
  SelectParamItem condition;
  condition.name = "KDJ";
  SelectJobRecord record;
  record.flags = JobSingleCondition;
  record.ranges = &ranges;
  record.condition = &condition;
  record.endDate = 20240105;
  pGrid->OnDataBlock(29864, reinterpret_cast<LPARAM>(&record));
  ASSERT_EQ(1, pGrid->m_rangeList.GetSize());
  EXPECT_EQ(0x1201, static_cast<StringIntPair*>(pGrid->m_rangeList[0])->value);
  EXPECT_EQ(std::string("KDJ"), std::string(pGrid->m_condition.name));
  EXPECT_EQ(20240105, pGrid->Job().endDate);
  // The end of a run without a name stores no block; with one the name is used once.
  pGrid->ClearRunning();
  pGrid->SetSelectionName("X");
  pGrid->ClearRunning();
  EXPECT_TRUE(pGrid->GetSelectionName().IsEmpty());
  pGrid->DestroyWindow();
}

TEST_F(AnalysisGrids, IndicatorRunsKeepOneItemPerNameAndRefuseSettingsWhileRunning) {
  auto* pGrid = NewGrid<CGridTechSortResult>();
  CExpression macd;
  macd.name = "MACD";
  macd.type = 1;
  CExpression same;
  // Differs from the first name only in case, which must still count as the same indicator.
  same.name = "macd";
  same.type = 1;
  EXPECT_EQ(0, pGrid->OnDataBlock(29870, 0)) << "no indicator yet";
  ASSERT_EQ(1u, Messages().size());
  EXPECT_EQ(G("请先选择分析指标！"), Messages()[0]);
  EXPECT_NE(0, pGrid->OnDataBlock(29871, reinterpret_cast<LPARAM>(&macd)));
  // The mark is cleared between runs, because a running grid turns some commands away, as the end
  // of this test shows.
  pGrid->ClearRunning();
  EXPECT_NE(0, pGrid->OnDataBlock(29871, reinterpret_cast<LPARAM>(&same)));
  ASSERT_EQ(1u, pGrid->m_titleList.size());
  // The caption keeps the first spelling, so the second run did not replace the item.
  EXPECT_EQ(G("指标:MACD"), std::string(pGrid->GetCaptionItem(10225)));
  pGrid->ClearRunning();
  const LRESULT job = pGrid->OnDataBlock(29870, 0);
  EXPECT_EQ(reinterpret_cast<LRESULT>(&pGrid->Job()), job) << "a run again with the same indicators";
  EXPECT_EQ(1u, pGrid->m_titleList.size());
  EXPECT_TRUE(pGrid->Job().flags & JobTechSort);
  EXPECT_EQ(&pGrid->m_titleList, static_cast<JobOutput*>(pGrid->Job().output)->formulas);
  EXPECT_TRUE(pGrid->IsRunning());
  // Drops the earlier box about the missing indicator, so that the count below is one box for each
  // refused command.
  m_boxes.Clear();
  for (UINT nCommand : {29919u, 29920u, 29921u}) EXPECT_EQ(-1, pGrid->OnAnalysisCommand(0, nCommand));
  ASSERT_EQ(3u, Messages().size());
  EXPECT_EQ(G("对不起，只有在停止当前运行的计算才可更改设置！"), Messages()[0]);
}

}  // namespace

namespace {

// A fixture without a grid of its own, since here the grid has to come from the command.
class AnalysisMenu : public ReportsPage {};

TEST_F(AnalysisMenu, TheIndicatorRankingCommandOpensItsGridInTheAnalysisPage) {
  // The notice before a calculation over history is switched off as a user does with its box.
  WriteSetting("again.ini", "[指标排序报价分析]\r\n33554432=0\r\n");
  // The template has to be registered before the command is sent, as the command opens its page
  // from it.
  AddPageTemplate(26024, RUNTIME_CLASS(CKPChildFrame), RUNTIME_CLASS(CViewCutPage));
  m_pFrame->SendMessage(WM_COMMAND, 29870, 0);
  PumpUntilIdle();
  auto* pFrame = DYNAMIC_DOWNCAST(CKPChildFrame, m_pMain->MDIGetActive());
  ASSERT_TRUE(pFrame);
  ASSERT_NE(m_pFrame, pFrame) << "the analysis page of its own template";
  CViewCutPage* pPage = pFrame->GetCurrentCutPage();
  ASSERT_TRUE(pPage);
  ASSERT_TRUE(pPage->GetTableWnd()) << "the analysis table";
  // The cast gives null for any other kind of grid, and the failure text then names the table's
  // class.
  auto* pGrid = dynamic_cast<CGridTechSortResult*>(pPage->GetTableWnd()->GetTableGrid());
  ASSERT_TRUE(pGrid) << pPage->GetTableWnd()->GetRuntimeClass()->m_lpszClassName;
  EXPECT_EQ(29870, pGrid->GetReportCommand());
  // The report's menu commands reach the grid: while it runs they are refused.
  ModalAnswer boxes;
  pGrid->SetRunning();
  CMainCommandServices().RunPageOperation(pPage, "report command", 29921);
  // Cleared before the checks, so a failing ASSERT cannot leave the grid marked as running during
  // tear-down.
  pGrid->ClearRunning();
  const std::vector<std::string> messages = boxes.Texts();
  ASSERT_EQ(1u, messages.size());
  EXPECT_EQ(G("对不起，只有在停止当前运行的计算才可更改设置！"), messages[0]);
}

}  // namespace
