// A selection by a finance field in the program, with the figures quelbo-sim sends at the
// start-up transfer: the program's data services hand the job what the table holds.
#include <algorithm>
#include <cstring>
#include <map>

#include "BatchFixture.h"
#include "core/tables/FinanceData.h"
#include "formula/batch/JobDataServices.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"

namespace {

// The finance records of the simulator's transfer (0x0801): key, then the table's record.
std::map<std::string, std::pair<StockKey, FinanceRecord>> AskFinance(int port) {
  std::map<std::string, std::pair<StockKey, FinanceRecord>> out;
  SimClient client(port);
  ByteBuffer answer;
  if (!client.Login("u", "p") || !client.ReadInflated(answer, 10000)) return out;
  ByteBuffer request(284, 0);
  request[0] = 0x01;
  request[1] = 0x08;  // 0x0801; a date of 0 is older than the simulator's
  if (!client.Send(request, false) || !client.ReadInflated(answer, 20000) || answer.size() < 20) return out;
  SHORT count;
  std::memcpy(&count, answer.data() + 16, 2);
  for (int i = 0; i < count && 20 + 168 * size_t(i + 1) <= answer.size(); ++i) {
    const BYTE* r = answer.data() + 20 + 168 * size_t(i);
    StockKey key;
    FinanceRecord record;
    std::memcpy(&key, r, sizeof key);
    std::memcpy(&record, r + sizeof key, sizeof record);
    out[key.GetCode().GetString()] = {key, record};
  }
  return out;
}

TEST_F(BatchTest, AFinanceFieldSelectsWhatTheSimulatorSent) {
  SimProcess sim({"--user", "u:p"});
  ASSERT_GT(sim.Port(), 0);
  const auto finance = AskFinance(sim.Port());
  // Five Shanghai A shares of the simulator become the five securities of the test market,
  // with the figures the transfer brought into the table.
  std::vector<std::pair<StockKey, FinanceRecord>> shares;
  for (const auto& [code, entry] : finance)
    if (entry.first.m_wMarketType == 0x1101 && shares.size() < 5) shares.push_back(entry);
  ASSERT_EQ(5u, shares.size());
  for (int i = 0; i < 5; ++i) {
    market->GetStockAt(i)->m_Key = shares[size_t(i)].first;
    SetFinanceData(&shares[size_t(i)].first, shares[size_t(i)].second);
  }
  // Total shares (11153) above the median of the five.
  std::vector<float> totals;
  for (const auto& s : shares) totals.push_back(s.second.m_fValues[2]);
  std::vector<float> sorted = totals;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_LT(sorted[1], sorted[3]) << "the simulator's capitals differ";
  CString median;
  median.Format("%.3f", double(sorted[2]));

  InstallJobDataServices();
  const std::vector<Notice> notices = RunFieldSelection("11153", median);  // total shares
  ASSERT_EQ(6u, notices.size());
  int selected = 0, above = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(totals[size_t(i)] > sorted[2], notices[size_t(i)].hit) << i << " " << totals[size_t(i)];
    selected += notices[size_t(i)].hit;
    above += totals[size_t(i)] > sorted[2];
  }
  EXPECT_GT(selected, 0);
  EXPECT_EQ(above, selected);
  FreeFinanceData(FALSE);
}

}  // namespace
