// "Compile Data" at the page frame: progress of jobs driven by a worker thread's synchronous
// notices, block statistics, the selection jobs' starts, and the alarm hits with their sound.
#include <cstdlib>
#include <cstring>

#include "CommandTestUtil.h"
#include "blocks/StockRange.h"
#include <filesystem>
#include "datastore/download/InstallProgress.h"
#include "formula/batch/CalcJobs.h"
#include "formula/batch/CalcWorker.h"
#include "core/base/ComponentRecords.h"
#include "formula/batch/ConditionItem.h"
#include "formula/batch/DnoExchCalc.h"
#include "formula/batch/SelectJobRecord.h"
#include "platform/sys/shell/Sound.h"
#include "reports/analysis/GridSelectResult.h"
#include "tests/NoNewThreads.h"
#include "tests/core/Installation.h"
#include "tests/platform_net/PumpUntil.h"
#include "tools/common/DlgCalcProgress.h"
#include "tools/common/DlgDateRange.h"

namespace cmdtest {
namespace {

// Runs the thread's messages until the job's worker has ended (its last notices reach the
// frame through them).
bool PumpUntilJobIdle() {
  return PumpUntil([] { return GetJobState() == WorkerIdle; });
}

// A window that keeps the "Compile Data" it gets and answers with a set value.
class NoticeWindow : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> got;
  LRESULT answer = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == g_nMsgCompileData) {
      got.push_back({wParam, lParam});
      return answer;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A page frame with the program's own "Compile Data" that keeps the requests it sends.
class JobFrame : public CKPChildFrame {
 public:
  std::vector<std::vector<BYTE>> sent;
  void SendRequest(const void* p, int n, int, int) override {
    const auto* b = static_cast<const BYTE*>(p);
    sent.emplace_back(b, b + n);
  }
};

class CompileDataTest : public CommandProgram {
 protected:
  void SetUp() override {
    CommandProgram::SetUp();
    CloseCompileData();
    jobFrame = new JobFrame;
    ASSERT_TRUE(jobFrame->Create(nullptr, "Jobs", WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), main));
    frames.push_back(jobFrame);
    QClearSoundRecord();
  }
  void TearDown() override {
    EXPECT_TRUE(PumpUntilJobIdle());
    CloseCompileData();
    GetCalcJobContext() = CalcJobContext();
    for (NoticeWindow* w : windows)
      if (::IsWindow(w->GetSafeHwnd())) w->DestroyWindow();
    for (NoticeWindow* w : windows) delete w;
    CommandProgram::TearDown();
  }
  LRESULT Job(WPARAM code, LPARAM data) { return jobFrame->SendMessage(g_nMsgCompileData, code, data); }
  // A tech-sort job and an interval ranking's range, kept by its dialog until a job has ended.
  void PresetTechSortJob() {
    job.flags = JobTechSort;
    job.ranges = &ranges;
    entry.text = "600000";
    entry.value = 0x1101;
    preset.RemoveAll();
    preset.Add(&entry);
    CDlgDateRange::SetRange(preset);
  }
  CPtrArray ranges;
  SelectJobRecord job;
  StringIntPair entry;
  CPtrArray preset;
  NoticeWindow* NewNoticeWindow() {
    auto* w = new NoticeWindow;
    EXPECT_TRUE(w->Create(nullptr, "", WS_CHILD, CRect(0, 0, 10, 10), main, 77 + UINT(windows.size())));
    windows.push_back(w);
    return w;
  }
  static CString LastLine(CDlgCalcProgress* p) {
    return p && p->Lines().GetSize() ? p->Lines()[p->Lines().GetSize() - 1] : CString();
  }

  JobFrame* jobFrame = nullptr;
  std::vector<NoticeWindow*> windows;
};

TEST_F(CompileDataTest, ThePageFrameAnswersTheSharedBlockAsTheMainFrameDoes) {
  EXPECT_EQ(Job(0, 0), reinterpret_cast<LRESULT>(GetPublicData()->GetSharedBlock()));
}

// The formula component's system test asks one security's lines of a trading system by its
// name among the program's formulas: a request without a record or naming no formula of the
// program answers so, and nothing is computed.
TEST_F(CompileDataTest, ASystemTestOfAFormulaTheProgramLacksAnswersSo) {
  EXPECT_EQ(Job(29876, 0), 101);
  StockKey key{};
  key.Set(0x1101, "600000");
  SystemTestRequest request;
  request.formulaName = "NO SUCH SYSTEM";
  request.params.stock = &key;
  EXPECT_EQ(Job(29876, reinterpret_cast<LPARAM>(&request)), 102);
  EXPECT_EQ(request.params.firstRecord, nullptr);
}

// The formula component's job runs on the worker thread: its counts show in the job's window,
// the worker's end closes the window, and a failed job frees the interval ranking's range.
TEST_F(CompileDataTest, AFormulaJobShowsItsCountsAndEndsWithItsWindow) {
  PresetTechSortJob();
  ASSERT_NE(IntervalSortRange(), nullptr);
  ASSERT_EQ(Job(16, reinterpret_cast<LPARAM>(&job)), 1);
  ASSERT_NE(JobProgressWindow(), nullptr);
  // The worker's notices wait for this thread's messages: the window is still there.
  const INT32 counts[2] = {3, 4};
  Job(17, reinterpret_cast<LPARAM>(counts));
  EXPECT_EQ(LastLine(JobProgressWindow()), "\xBD\xF8\xD0\xD0\xD6\xD0: 3 / 4");  // 进行中: 3 / 4
  EXPECT_FLOAT_EQ(JobProgressWindow()->GetProgress(), 0.75f);
  ASSERT_TRUE(PumpUntilJobIdle());
  ASSERT_TRUE(PumpUntil([] { return JobProgressWindow() == nullptr; })) << "the worker's end closes the job's window";
  Job(18, 0);
  EXPECT_EQ(IntervalSortRange(), nullptr) << "18 frees the shared range";

  // Without a job record nothing shows.
  EXPECT_EQ(Job(16, 0), 0);
  EXPECT_EQ(JobProgressWindow(), nullptr);
}

// A job whose worker cannot start shows no window and frees the interval ranking's range at
// once. Each answer of the child process that is wrong sets a bit of its exit code.
TEST_F(CompileDataTest, AJobWithoutAThreadEndsAtOnce) {
  PresetTechSortJob();
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto child = [&] {
    if (!ForbidNewThreads()) std::_Exit(100);
    int wrong = 0;
    if (Job(16, reinterpret_cast<LPARAM>(&job)) != 0) wrong |= 1;
    if (JobProgressWindow() != nullptr) wrong |= 2;
    if (IntervalSortRange() != nullptr) wrong |= 4;
    std::_Exit(wrong);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
  CDlgDateRange::ClearRangeState();
}

TEST_F(CompileDataTest, SelectionAndQuoteUpdateNeedARangeAndOnlyTheQuietStartHasNoWindow) {
  AddTwoTestMarkets();
  StringIntPair entry;
  entry.text = "600000";
  entry.value = kRangeSecurity;
  CPtrArray ranges;
  SelectJobRecord job;
  job.flags = JobSingleCondition;
  job.ranges = &ranges;
  // An empty range: the box, nothing started or sent.
  boxes.Next(IDOK).Next(IDOK);
  EXPECT_EQ(Job(29865, reinterpret_cast<LPARAM>(&job)), 0);
  EXPECT_EQ(Job(29867, reinterpret_cast<LPARAM>(&job)), 0);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_NE(boxes.Texts()[0].find("\xB2\xBB\xC4\xDC\xD1\xA1\xB9\xC9"), std::string::npos);  // 不能选股
  EXPECT_NE(boxes.Texts()[1].find("\xB8\xFC\xD0\xC2\xD0\xD0\xC7\xE9"), std::string::npos);  // 更新行情
  EXPECT_EQ(GetJobState(), WorkerIdle);
  EXPECT_TRUE(jobFrame->sent.empty());

  ranges.Add(&entry);
  EXPECT_EQ(Job(29867, reinterpret_cast<LPARAM>(&job)), 1);
  ASSERT_EQ(jobFrame->sent.size(), 1u);
  EXPECT_EQ(jobFrame->sent[0][0] | jobFrame->sent[0][1] << 8, 0x0201);
  EXPECT_EQ(jobFrame->sent[0][16], 1);
  EXPECT_EQ(Job(29864, reinterpret_cast<LPARAM>(&job)), 1);
  EXPECT_EQ(JobProgressWindow(), nullptr);
  ASSERT_TRUE(PumpUntilJobIdle());
  EXPECT_EQ(Job(29865, reinterpret_cast<LPARAM>(&job)), 1);
  EXPECT_NE(JobProgressWindow(), nullptr);
  // The job reads its record and securities until it ends.
  ASSERT_TRUE(PumpUntilJobIdle());
  FreeAllMarketInfos();
}

// Code 37 makes the selection's result grid in the window it names, once, filling the
// selection window; without a selection window it makes none.
TEST_F(CompileDataTest, TheSelectionWindowGetsOneResultGrid) {
  NoticeWindow* host = NewNoticeWindow();
  host->MoveWindow(0, 0, 300, 200);
  EXPECT_EQ(Job(37, reinterpret_cast<LPARAM>(host)), 0);
  EXPECT_EQ(host->GetDlgItem(1001), nullptr) << "no selection window yet";
  SetStockSelectionWindow(host);
  Job(37, reinterpret_cast<LPARAM>(host));
  CWnd* pGrid = host->GetDlgItem(1001);
  ASSERT_NE(pGrid, nullptr);
  EXPECT_NE(dynamic_cast<CGridSelectResult*>(pGrid), nullptr) << "the result grid, which shows the selected securities";
  CRect rcGrid, rcHost;
  pGrid->GetWindowRect(&rcGrid);
  host->GetClientRect(&rcHost);
  EXPECT_EQ(rcGrid.Width(), rcHost.Width());
  Job(37, reinterpret_cast<LPARAM>(host));
  int grids = 0;
  for (CWnd* p = host->GetWindow(GW_CHILD); p; p = p->GetWindow(GW_HWNDNEXT)) grids += p->GetDlgCtrlID() == 1001;
  EXPECT_EQ(grids, 1);
  SetStockSelectionWindow(nullptr);
}

TEST_F(CompileDataTest, GeneralProgressTextsAndFractions) {
  Job(14, reinterpret_cast<LPARAM>("start"));
  ASSERT_NE(GeneralProgressWindow(), nullptr);
  const struct {
    WPARAM code;
    LPARAM value;
    const char* text;
    float fraction;
  } cases[] = {
      {13, 150, "\xB0\xE5\xBF\xE9\xCD\xB3\xBC\xC6...", 0.5f},    // 板块统计...
      {13, 40, "\xB5\xA5\xB9\xC9\xBC\xC6\xCB\xE3...", 0.4f},     // 单股计算...
      {36, 130, "\xB5\xBC\xC8\xEB\xD6\xD0: 100%...", 1.0f},      // 导入中
      {36, -5, "\xB5\xBC\xC8\xEB\xD6\xD0: 0%...", 0.0f},
  };
  for (const auto& c : cases) {
    Job(c.code, c.value);
    EXPECT_EQ(LastLine(GeneralProgressWindow()), c.text) << c.code << " " << c.value;
    EXPECT_FLOAT_EQ(GeneralProgressWindow()->GetProgress(), c.fraction) << c.code << " " << c.value;
  }
  Job(14, 0);
  EXPECT_EQ(GeneralProgressWindow(), nullptr);

  // Without the window the statistics are cancelled.
  NoticeWindow* stats = NewNoticeWindow();
  Job(22, reinterpret_cast<LPARAM>(stats));
  Job(13, 50);
  ASSERT_EQ(stats->got.size(), 1u);
  EXPECT_EQ(stats->got[0].first, 3u);
}

// The block statistics run the securities of the category's blocks on the worker thread: each
// row fills the category and moves the progress, and the worker's closing row only reports
// the end to the statistics window.
TEST_F(CompileDataTest, BlockResultsFromTheWorkerFillTheCategoryUntilItsEnd) {
  AddTwoTestMarkets();
  const CString folder = GetPathOfType(PATH_BLOCK);
  WriteProgramFile(folder + "UsrDefblock.def", "[Pair]\r\nBlockOne=\r\nBlockTwo=\r\n");
  WriteProgramFile(folder + "block.def", "");
  const auto blockFile = [](WORD market, const char* code) {
    std::string bytes(4, '\0');
    const INT32 magic = 888;
    std::memcpy(bytes.data(), &magic, 4);
    StockKey key{};
    key.Set(market, code);
    return bytes.append(reinterpret_cast<const char*>(&key), sizeof key);
  };
  WriteProgramFile(folder + "BlockOne.blk", blockFile(0x1101, "600000"));
  WriteProgramFile(folder + "BlockTwo.blk", blockFile(0x1201, "000001"));
  NoticeWindow* stats = NewNoticeWindow();
  Job(22, reinterpret_cast<LPARAM>(stats));
  Job(10, 0);
  ASSERT_GE(BlockStatisticsCategoryCount(), 2) << "所有板块, then Pair";
  ASSERT_EQ(stats->got.back().first, 0u);
  Job(10, 1);
  EXPECT_EQ(stats->got.back(), (std::pair<WPARAM, LPARAM>{2, 1}));

  stats->got.clear();
  Job(11, 1);
  ASSERT_NE(GeneralProgressWindow(), nullptr) << "准备...";
  ASSERT_TRUE(PumpUntilJobIdle());
  ASSERT_TRUE(PumpUntil([&] { return !stats->got.empty(); }));
  EXPECT_EQ(BlockStatisticsValueCount(1), 2) << "one row for each security";
  EXPECT_EQ(LastLine(GeneralProgressWindow()), "\xB5\xA5\xB9\xC9\xBC\xC6\xCB\xE3...");  // 单股计算...
  EXPECT_FLOAT_EQ(GeneralProgressWindow()->GetProgress(), 0.5f);
  EXPECT_EQ(stats->got, (std::vector<std::pair<WPARAM, LPARAM>>{{1, 1}})) << "the closing row reports the end";
  Job(12, 0);
  EXPECT_EQ(BlockStatisticsCategoryCount(), 0);
  DeleteFile(folder + "BlockOne.blk");
  DeleteFile(folder + "BlockTwo.blk");
  FreeAllMarketInfos();
}

TEST_F(CompileDataTest, AlarmHitsPlayTheSoundOnceUntilStoppedAndComposeTheText) {
  std::filesystem::create_directories(Installation::Path("Setting"));
  std::filesystem::copy_file(QUELBO_SOURCE_DIR "/home/Setting/AlarmSound.wav",
                             Installation::Path("Setting/AlarmSound.wav"),
                             std::filesystem::copy_options::overwrite_existing);
  NoticeWindow* monitor = NewNoticeWindow();
  Job(28, reinterpret_cast<LPARAM>(monitor));
  EXPECT_EQ(Job(27, 0), -1);
  AlertHit hit;
  hit.stamp = 3051405;
  hit.stock.Set(0x1101, "600000");
  hit.text = "MA5>MA10";
  monitor->answer = 2 | 8;
  const auto plays = [] {
    int n = 0;
    for (const QSoundEvent& e : QSoundRecord())
      n += e.action == QSoundEvent::Play && e.name.find("AlarmSound.wav") != std::string::npos;
    return n;
  };
  EXPECT_EQ(Job(27, reinterpret_cast<LPARAM>(&hit)), 8);
  EXPECT_EQ(Job(27, reinterpret_cast<LPARAM>(&hit)), 8);
  EXPECT_EQ(plays(), 1);
  EXPECT_TRUE(IsAlarmSoundPlaying());
  Job(29, 0);
  EXPECT_FALSE(IsAlarmSoundPlaying());
  monitor->answer = 2 | 4;
  EXPECT_EQ(Job(27, reinterpret_cast<LPARAM>(&hit)), 0);
  EXPECT_EQ(plays(), 2);
  EXPECT_TRUE(frametest::PromptShows(
            "\xB9\xC9\xC6\xB1" "600000\xD4\xA4\xBE\xAF\xCC\xE1\xCA\xBE\xD0\xC5\xCF\xA2\xBF\xAA\xCA\xBC\r\n\r\n"
            "\xD4\xA4\xBE\xAF\xCC\xF5\xBC\xFE:MA5>MA10\r\n\xD4\xA4\xBE\xAF\xCA\xB1\xBC\xE4:03-05 14:05\r\n"
            "\xD4\xA4\xBE\xAF\xC3\xE8\xCA\xF6:\xCE\xDE\r\n\r\n\xB9\xC9\xC6\xB1" "600000\xD4\xA4\xBE\xAF\xCC\xE1\xCA\xBE"
            "\xD0\xC5\xCF\xA2\xD6\xD5\xD6\xB9\r\n\r\n"));
}

}  // namespace
}  // namespace cmdtest
