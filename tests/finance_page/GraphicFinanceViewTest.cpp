// The finance chart page: one report per year, the layout of the fields, the answer filter
// and the request against quelbo-sim.
#include <gtest/gtest.h>

#include "platform/platform.h"

#include <cstring>
#include <vector>

#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "views/finance/GraphicFinanceView.h"
#include "tests/sim/SimClient.h"
#include "tests/sim/SimProcess.h"
#include "sim/SimMarketDay.h"

namespace {

FinanceReportRecord Report(INT32 date, int field, float value) {
  FinanceReportRecord r{};
  r.date = date;
  r.values[field - 1] = value;
  return r;
}

TEST(GraphicFinanceViewTest, OneReportPerYear) {
  std::vector<FinanceReportRecord> in;
  for (INT32 d : {20041231, 20050331, 20050630, 20051231, 20060331}) in.push_back(Report(d, 1, 1));
  std::vector<INT32> kept;
  for (const FinanceReportRecord& r : KeepOneReportPerYear(in)) kept.push_back(r.date);
  EXPECT_EQ((std::vector<INT32>{20041231, 20051231, 20060331}), kept);
}

TEST(GraphicFinanceViewTest, LayoutOfTheFields) {
  const CRect client(0, 0, 584, 430);
  // At the bottom the first figure shows position 18, the two below it are emptied.
  std::vector<FinanceCell> cells = ComputeFinanceLayout(client, 40, 3, 1, 18, 3);
  ASSERT_EQ(3u, cells.size());
  EXPECT_EQ(18, cells[0].position);
  EXPECT_EQ(17, GetFinanceViewField(18) - 1) << "长期负债";
  EXPECT_EQ(19, cells[1].position);
  EXPECT_EQ(20, cells[2].position);
  EXPECT_EQ(CRect(0, 40, 584, 169), cells[0].rect);
  EXPECT_EQ(cells[0].rect.bottom, cells[1].rect.top) << "the next row starts at the bottom line";
  // A client as high as the title strip lays out nothing.
  EXPECT_TRUE(ComputeFinanceLayout(CRect(0, 0, 584, 40), 40, 3, 1, 0, 3).empty());
}

// An answer of the finance request as the page frame hands it on.
CommNotify Notice(const std::vector<BYTE>& bytes) {
  CommNotify n{};
  n.code = COMM_COMPLETE;
  n.data = bytes.data();
  n.done = n.total = (DWORD)bytes.size();
  return n;
}

TEST(GraphicFinanceViewTest, AnswerFromTheSimulatorFillsTheFigures) {
  SimProcess sim{{"--init-date", "20261211"}};
  ASSERT_GT(sim.Port(), 0);
  SimClient client{sim.Port()};
  ASSERT_TRUE(client.Login("quelbo", "quelbo"));
  ByteBuffer r;
  ASSERT_TRUE(client.Read(r));  // the login answer

  // 600000 when the universe lists it, else its first Shanghai share.
  CSimMarket model{1, 20261211};
  StockKey key{};
  for (const StockKey& k : model.Universe().AllKeys())
    if (k.m_wMarketType == 0x1101 && (key.IsEmpty() || SimCodeOfKey(k) == "600000")) key = k;
  ASSERT_FALSE(key.IsEmpty());
  const BYTE sequence = NextPacketSequence(1);
  const std::vector<BYTE> request = BuildFinanceRequest(key, sequence, 42);
  ASSERT_EQ(28u, request.size());
  EXPECT_EQ(0, std::memcmp(request.data() + 20, &key, 8));
  ASSERT_TRUE(client.Send(ByteBuffer(request.begin(), request.end())));
  bool answered = false;
  for (int i = 0; i < 20 && !answered; ++i) {
    ASSERT_TRUE(client.ReadInflated(r));
    answered = r.size() >= 2 && (r[0] | r[1] << 8) == 0x0802;
  }
  ASSERT_TRUE(answered);
  SHORT count = 0;
  std::memcpy(&count, r.data() + 16, 2);
  ASSERT_EQ(20, count) << "four quarters over five years";
  ASSERT_EQ(20u + 160u * 20, r.size());

  CKPGraphicFinanceView view;
  const std::vector<BYTE> answer(r.begin(), r.end());
  const CommNotify notice = Notice(answer);
  ASSERT_EQ(1, view.TakeAnswer(&notice));
  ASSERT_EQ(5u, view.GetRecords().size()) << "one report per year";
  for (const FinanceReportRecord& rep : view.GetRecords()) EXPECT_EQ(1231, rep.date % 10000);

  // An answer to an older request is dropped.
  std::vector<BYTE> stale = answer;
  stale[2] = BYTE(sequence - 1);
  view.EmptyRecords();
  const CommNotify old = Notice(stale);
  EXPECT_EQ(0, view.TakeAnswer(&old));
  EXPECT_TRUE(view.GetRecords().empty());
}

}  // namespace
