// A selection over hundreds of securities gives the same notices, registry and file on one
// thread as on a pool of up to four: the job takes one thread per core it may run on, so the
// test holds the starting thread to one core, then to up to four.
#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>

#include "BatchFixture.h"
#include "StoreTestMarket.h"
#include "core/base/Paths.h"
#include "datastore/files/LocalDataPath.h"
#include "formula/batch/CalcJobs.h"
#include "formula/values/KPDataSource.h"
#include "platform/sys/files/PathMap.h"
#include "tests/core/HeldCores.h"

namespace {

bool JobEnded(const std::vector<Notice>& notices) { return Count(notices, CalcNoticeEnd) > 0; }

constexpr int kPoolStocks = 600;

class PoolTest : public BatchTest {
 protected:
  void SetUp() override {
    BatchTest::SetUp();
    // The base set-up is followed by a market of its own under the same code, so the old one goes
    // first and market is pointed at the new one. The range list is emptied as well, because the
    // loop below appends to it.
    RemoveMarketInfo(0x1100);
    market = AddTestMarket(0x1100, kPoolStocks, 600000);
    GetStockRangeList().clear();
    // A fixed seed gives the same prices on each run. The unsigned arithmetic wraps without harm.
    unsigned seed = 7;
    for (int i = 0; i < kPoolStocks; ++i) {
      const StockKey& key = market->GetStockAt(i)->m_Key;
      std::vector<double> closes;
      double v = 10;
      for (int d = 0; d < 28; ++d) {
        seed = seed * 1103515245u + 12345u;
        // The remainder is 0 to 199, so a step runs from -1.00 to +0.99: a remainder of 150 adds
        // 0.50. The floor of 1.0 keeps the prices positive.
        v = std::max(1.0, v + double(int(seed >> 16) % 200 - 100) / 100);
        closes.push_back(v);
      }
      CString path;
      GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
      // The file is deleted before the choice below, so a security meant to have none cannot read
      // bars left by an earlier run. These are 7, 57 and so on to 557, twelve of the 600.
      DeleteFile(path);
      if (i % 50 != 7) WriteDayFile(key, closes);  // a few have no file
      GetStockRangeList().push_back(market->GetStockAt(i));
    }
  }
  // The results of one run are held as copies, because the next run clears the registry and
  // deletes the file before it starts.
  struct Outcome {
    std::vector<Notice> notices;
    std::vector<std::vector<ConditionHit>> registered;
    std::string file;
  };
  Outcome RunOn(int cores, SelectJobRecord& job) {
    // held lives until the function returns, so the limit on cores covers the start of the job and
    // its whole run.
    HeldCores held(cores);
    EXPECT_TRUE(held.Ok());
    EXPECT_EQ(cores, GetJobThreadCount());
    // A new frame keeps the notices of the two runs apart, and the job's target has to name it
    // before the start.
    frame = std::make_unique<FakeFrame>();
    GetCalcJobContext().target = frame->Handle();
    ClearStockRegistry(TRUE);
    const CString path = GetPathOfType(PATH_SETTING) + "IntelligentSelect.ini";
    DeleteFile(path);
    Outcome out;
    EXPECT_EQ(1, Start(job));
    EXPECT_TRUE(frame->WaitFor(JobEnded));
    // The end notice alone does not show that the worker is idle, so both are awaited before the
    // results are read.
    EXPECT_TRUE(WaitIdle());
    out.notices = frame->Notices();
    for (int i = 0; i < kPoolStocks; ++i) {
      const auto* hits = LookupStockObject(&market->GetStockAt(i)->m_Key);
      // A security without hits adds an empty list, so that entry i still belongs to security i.
      out.registered.push_back(hits ? *hits : std::vector<ConditionHit>());
    }
    std::ifstream in(QMapPath(path), std::ios::binary);
    out.file.assign(std::istreambuf_iterator<char>(in), {});
    return out;
  }
};

TEST_F(PoolTest, OneThreadAndAPoolGiveTheSameNoticesRegistryAndFile) {
  if (HeldCores::Available() < 2) GTEST_SKIP() << "a pool needs two cores";
  // The intelligent selection of a group of two conditions at every bar: hundreds of hits.
  CSelectResult result;
  // The last argument 0 combines the conditions by any, so one that holds is enough.
  AddGroup(result, {Condition("TMA", "A", 4, "B"), Condition("TCLOSE", "X", 0, "12")}, 0);
  SelectJobRecord job = SingleJob(nullptr, 0);
  job.flags = JobIntelligent | JobEveryBar;
  job.mainList = &result;

  const Outcome serial = RunOn(1, job);
  const Outcome pooled = RunOn(std::min(4, HeldCores::Available()), job);

  ASSERT_EQ(size_t(kPoolStocks + 1), serial.notices.size());
  int selected = 0;
  for (int i = 0; i < kPoolStocks; ++i) {
    EXPECT_EQ(i, serial.notices[size_t(i)].index);
    selected += serial.notices[size_t(i)].hit;
    if (i % 50 == 7) {
      EXPECT_FALSE(serial.notices[size_t(i)].hit) << "no file: " << i;
    }
  }
  // Without this lower bound two empty results would compare as equal and prove nothing.
  EXPECT_GT(selected, 200);
  EXPECT_NE(std::string::npos, serial.file.find("[TCLOSE]"));

  ASSERT_EQ(serial.notices.size(), pooled.notices.size());
  for (size_t i = 0; i < serial.notices.size(); ++i) {
    const Notice& a = serial.notices[i];
    const Notice& b = pooled.notices[i];
    EXPECT_TRUE(a.command == b.command && a.index == b.index && a.selected == b.selected && a.hit == b.hit) << i;
  }
  // The lists are compared in the order of the securities and hit by hit, so a pool that mixed up
  // either would show here.
  EXPECT_EQ(serial.registered, pooled.registered);
  EXPECT_EQ(serial.file, pooled.file);
}

TEST_F(PoolTest, AStopEndsThePoolWithoutFurtherNotices) {
  if (HeldCores::Available() < 2) GTEST_SKIP() << "a pool needs two cores";
  HeldCores held(std::min(4, HeldCores::Available()));
  SelectParamItem cross = Condition("TMA", "A", 4, "B");
  SelectJobRecord job = SingleJob(&cross, JobEveryBar);
  std::atomic<int> seen{0};
  frame->hook = [&](WPARAM w, LPARAM) -> LRESULT {
    // The stop is asked for inside the tenth item notice, before the hook returns. Exactly ten are
    // expected below, so results the pool has already worked out must not be sent after it, while
    // the end notice still must.
    if (w == CalcNoticeItem && ++seen == 10) GetJobState() = WorkerStopRequested;
    return 1;
  };
  ASSERT_EQ(1, Start(job));
  ASSERT_TRUE(frame->WaitFor(JobEnded));
  ASSERT_TRUE(WaitIdle());
  const std::vector<Notice> notices = frame->Notices();
  EXPECT_EQ(10, Count(notices, CalcNoticeItem));
  EXPECT_EQ(CalcNoticeEnd, notices.back().command);
}

}  // namespace
