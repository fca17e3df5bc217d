// The program's data services answer a job from the figures taken when the job started,
// and the thread that owns the tables from the tables themselves.
#include <thread>

#include "BatchFixture.h"
#include "core/securities/StockManager.h"
#include "core/tables/FinanceData.h"
#include "formula/batch/JobDataServices.h"
#include "formula/values/KPDataSource.h"

namespace {

// Total shares (field 11153) of the five securities: 0, 10, 20, 30 and 40.
void SetTotalShares(const StockKey& key, float shares) {
  FinanceRecord record{};
  record.m_nFlag = 1;
  record.m_fValues[3 - 1] = shares;
  SetFinanceData(&key, record);
}

TEST_F(BatchTest, TheProgramsServicesAnswerAJobFromTheFiguresOfItsStart) {
  InstallJobDataServices();
  ASSERT_TRUE(JobDataServicesInstalled());
  for (int i = 0; i < 5; ++i) SetTotalShares(market->GetStockAt(i)->m_Key, float(10 * i));

  const std::vector<Notice> notices = RunFieldSelection("11153", "15");  // total shares
  ASSERT_EQ(6u, notices.size());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(i >= 2, notices[size_t(i)].hit) << i;

  // Figures that change after the start reach the user-interface thread, not the job's.
  const StockKey key = market->GetStockAt(4)->m_Key;
  SetTotalShares(key, 99);
  auto shares = [&](LRESULT answer) {
    return answer ? reinterpret_cast<const FinanceRecord*>(answer)->m_fValues[2] : -1.0f;
  };
  float onJobThread = 0;
  LRESULT unitOnJobThread = 0, otherOnJobThread = 1;
  std::thread([&] {
    onJobThread = shares(JobDataService(CKPDataSource::ServiceFinance, reinterpret_cast<LPARAM>(&key)));
    unitOnJobThread = JobDataService(CKPDataSource::ServicePriceUnit, reinterpret_cast<LPARAM>(&key));
    StockKey unknown = key;
    unknown.Set(0x1100, "699999");
    otherOnJobThread = JobDataService(CKPDataSource::ServiceFinance, reinterpret_cast<LPARAM>(&unknown));
  }).join();
  EXPECT_EQ(40.0f, onJobThread);
  EXPECT_EQ(99.0f, shares(JobDataService(CKPDataSource::ServiceFinance, reinterpret_cast<LPARAM>(&key))));
  EXPECT_EQ(GetPriceUnit(&key), unitOnJobThread);
  EXPECT_EQ(0, otherOnJobThread);
  FreeFinanceData(FALSE);
}

}  // namespace
