#include <cstdlib>

#include "BatchFixture.h"
#include "DatastoreTestUtil.h"
#include "core/base/Paths.h"
#include "formula/batch/CalcJobs.h"
#include "formula/values/KPDataSource.h"
#include "tests/NoNewThreads.h"

namespace {

bool Ended(const std::vector<Notice>& notices) { return Count(notices, CalcNoticeEnd) > 0; }

}  // namespace

TEST_F(BatchTest, SingleConditionSelectsTheCrossingAndReportsEverySecurity) {
  SelectParamItem cross = Condition("TMA", "A", 4, "B");
  SelectJobRecord job = SingleJob(&cross, JobRegisterStocks);
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(Ended));
  ASSERT_TRUE(WaitIdle());
  const std::vector<Notice> notices = frame->Notices();
  ASSERT_EQ(6u, notices.size());
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(CalcNoticeItem, notices[size_t(i)].command);
    EXPECT_EQ(i, notices[size_t(i)].index);
    EXPECT_EQ(i == 0, notices[size_t(i)].hit) << i;
    EXPECT_EQ(1, notices[size_t(i)].selected) << i;
  }
  EXPECT_EQ(CalcNoticeEnd, notices.back().command);
  // The five securities came in one batch: the job's thread waited for the frame's twice,
  // not once for every security and again for the end.
  EXPECT_EQ(2, frame->sends.load());
  // The selected security's hits stay registered for the window that shows them.
  const auto* hits = LookupStockObject(&market->GetStockAt(0)->m_Key);
  ASSERT_NE(hits, nullptr);
  ASSERT_EQ(1u, hits->size());
  EXPECT_EQ((ConditionHit{20240122, 20}), hits->front());
  EXPECT_EQ(nullptr, LookupStockObject(&market->GetStockAt(1)->m_Key));
  // The charts read copies of them, and the selection's name for their hints.
  std::vector<NoticeItem> items;
  ASSERT_TRUE(CKPDataSource::GetNoticeList(&market->GetStockAt(0)->m_Key, &items));
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ(20240122, items[0].date);
  EXPECT_FALSE(CKPDataSource::GetNoticeList(&market->GetStockAt(1)->m_Key, &items));
  EXPECT_TRUE(items.empty());
  EXPECT_STREQ("TMA", GetLastSelectionName());
}

TEST_F(BatchTest, GroupsOfConditionsCombineByAllOrAny) {
  // The selection is known by its title, else by its formulas' names, each once.
  struct Case {
    BYTE all;
    std::vector<bool> selected;
    const char* title;
    const char* name;
  } cases[] = {{1, {true, false, false, false, false}, "", "TMA\xA1\xA2TCLOSE"},  // TMA、TCLOSE
               {0, {true, true, false, false, false}, "Crossings", "Crossings"}};
  for (const Case& c : cases) {
    frame = std::make_unique<FakeFrame>();
    GetCalcJobContext().target = frame->Handle();
    CSelectResult result;
    result.title = c.title;
    AddGroup(result, {Condition("TMA", "A", 4, "B"), Condition("TCLOSE", "X", 0, "10"), Condition("TMA", "A", 4, "B")},
             c.all);
    SelectJobRecord job = SingleJob(nullptr, 0);
    job.flags = JobConditionGroups;
    job.mainList = &result;
    ASSERT_EQ(1, Start(job));
    ASSERT_TRUE(frame->WaitFor(Ended));
    ASSERT_TRUE(WaitIdle());
    const std::vector<Notice> notices = frame->Notices();
    ASSERT_EQ(6u, notices.size());
    for (int i = 0; i < 5; ++i) EXPECT_EQ(c.selected[size_t(i)], notices[size_t(i)].hit) << int(c.all) << " " << i;
    EXPECT_STREQ(c.name, GetLastSelectionName());
  }
}

TEST_F(BatchTest, DatesOfTheJobLimitTheHits) {
  // Every bar of the mode word counts; the job's dates keep the 5th to the 7th of January.
  SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
  SelectJobRecord job = SingleJob(&above, JobRegisterStocks | JobEveryBar);
  job.startDate = 20240105;
  job.endDate = 20240107;
  UseStocks({1});  // closes 1, 2, 3 ... from the 2nd: above 10 from the 12th on
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(Ended));
  ASSERT_TRUE(WaitIdle());
  EXPECT_FALSE(frame->Notices().front().hit);
  UseStocks({0});  // 20, 19, 18 ... from the 2nd: all three days above 10
  frame = std::make_unique<FakeFrame>();
  GetCalcJobContext().target = frame->Handle();
  ClearStockRegistry(TRUE);
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(Ended));
  ASSERT_TRUE(WaitIdle());
  const auto* hits = LookupStockObject(&market->GetStockAt(0)->m_Key);
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ((std::vector<ConditionHit>{{20240105, 3}, {20240106, 4}, {20240107, 5}}), *hits);
}

TEST_F(BatchTest, StartAnswersForEmptyRangesAndMissingJobs) {
  SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
  SelectJobRecord job = SingleJob(&above, 0);
  GetStockRangeList().clear();
  EXPECT_EQ(-2, Start(job));
  EXPECT_EQ(WorkerIdle, GetJobState());
  job.ranges = nullptr;
  EXPECT_EQ(-1, Start(job));
  GetCalcJobContext().job = nullptr;
  EXPECT_EQ(-1, StartCalcJob());
}

// A process that may start no further thread: every kind of job answers 0, so that the frame
// reports the failure instead of waiting for an end, and the alert monitor answers -1. Each
// answer of the child process that is wrong sets a bit of its exit code.
TEST_F(BatchTest, WithoutAThreadEveryJobAnswersThatItDidNotStart) {
  SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
  SelectJobRecord job = SingleJob(&above, 0);
  UseStocks({0});
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto child = [&] {
    if (!ForbidNewThreads()) std::_Exit(100);
    int wrong = 0, bit = 0;
    for (WORD flags : {WORD(JobSingleCondition), WORD(JobIntelligent), WORD(JobBlockReport), WORD(JobIndicatorTable),
                       WORD(JobTechSort)}) {
      job.flags = flags;
      if (Start(job) != 0 || GetJobState() != WorkerIdle) wrong |= 1 << bit;
      ++bit;
    }
    if (StartAlertWorker() != -1 || GetAlertState() != WorkerIdle) wrong |= 1 << bit;
    std::_Exit(wrong);
  };
  EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
}

TEST_F(BatchTest, SelectionWithoutConditionsOnlyEnds) {
  SelectJobRecord job = SingleJob(nullptr, 0);
  job.flags = 0;
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(Ended));
  ASSERT_TRUE(WaitIdle());
  const std::vector<Notice> notices = frame->Notices();
  ASSERT_EQ(1u, notices.size());
  EXPECT_EQ(CalcNoticeEnd, notices[0].command);
}

TEST_F(BatchTest, SecondStartWaitsForTheStopToBeAcknowledged) {
  // The frame holds the first job inside its first progress notice until the stop has
  // been asked for; then it lets go at once, or only after the second start answered.
  // The second start's answer.
  const auto secondStart = [&](bool acknowledged) {
    frame = std::make_unique<FakeFrame>();
    GetCalcJobContext().target = frame->Handle();
    std::atomic<bool> held{false}, release{false};
    frame->hook = [&](WPARAM w, LPARAM) -> LRESULT {
      if (w == CalcNoticeItem && !held) {
        held = true;
        while (GetJobState() != WorkerStopRequested) std::this_thread::yield();
        while (!acknowledged && !release) std::this_thread::yield();
      }
      return 1;
    };
    SelectParamItem above = Condition("TCLOSE", "X", 0, "10");
    SelectJobRecord first = SingleJob(&above, 0);
    const int started = Start(first);
    EXPECT_EQ(1, started);
    if (started != 1) return 0;
    while (!held) std::this_thread::yield();
    SelectJobRecord second = first;
    const int answer = Start(second);
    release = true;
    EXPECT_TRUE(WaitIdle());
    StopJobWorker();
    EXPECT_TRUE(WaitIdle());
    frame->hook = nullptr;
    return answer;
  };
  EXPECT_EQ(-1, secondStart(false)) << "a stop not acknowledged refuses the second start";
  // The grace for the acknowledgment is 100 ms of wall time: a loaded machine may not run the
  // released job within it, and then the refusal is right. A prompt acknowledgment is asked for
  // again until the job ran in time, a bounded number of times.
  int answer = -1;
  for (int attempt = 0; attempt < 10 && answer != 1; ++attempt) answer = secondStart(true);
  EXPECT_EQ(1, answer) << "a stop acknowledged within the grace lets the second start begin";
}

TEST_F(BatchTest, IntelligentSelectionTakesPrecedenceAndWritesItsFile) {
  const CString path = GetPathOfType(PATH_SETTING) + "IntelligentSelect.ini";
  DeleteFile(path);
  const size_t logged = ReadRunLog().size();
  SelectParamItem cross = Condition("TMA", "A", 4, "B");
  SelectJobRecord job = SingleJob(&cross, JobIntelligent | JobBlockReport);
  // An earlier selection's lists go, those of securities selected again as well.
  RegisterStockObject(&market->GetStockAt(0)->m_Key, new std::vector<ConditionHit>{{20231229, 1}});
  RegisterStockObject(&market->GetStockAt(1)->m_Key, new std::vector<ConditionHit>{{20231229, 1}});
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(Ended));
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(5, Count(frame->Notices(), CalcNoticeItem));
  const auto* hits = LookupStockObject(&market->GetStockAt(0)->m_Key);
  ASSERT_NE(hits, nullptr);
  EXPECT_EQ((std::vector<ConditionHit>{{20240122, 20}}), *hits);
  EXPECT_EQ(nullptr, LookupStockObject(&market->GetStockAt(1)->m_Key));
  auto value = [&](const char* key) {
    char buffer[16];
    GetPrivateProfileString("TMA", key, "?", buffer, sizeof buffer, path);
    return std::string(buffer);
  };
  EXPECT_EQ("", value("600000"));
  EXPECT_EQ("?", value("600001"));
  // The sign bit is tested first: no block report ran.
  EXPECT_EQ(std::string::npos, ReadRunLog().find(Gbk("开始计算"), logged));
}
