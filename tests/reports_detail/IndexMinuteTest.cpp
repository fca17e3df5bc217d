// The index minute lists: the day's minutes of an answer (every fifth in the five-minute list,
// the last always), empty minutes skipped, the minutes quote pushes add, and the turnover texts.
#include "DetailFixture.h"

#include "core/securities/StockManager.h"
#include "reports/detail/GridMajorIndexDetail.h"

using namespace detailtest;

namespace {

IndexMinuteRecord Minute(INT32 value, UINT32 volume, float turnover, SHORT rising = 300, SHORT falling = 200) {
  return {value, volume, turnover, rising, falling};
}

// A 0x0605 answer of the grid's own request: an i16 count at 16, 16-byte records from 20.
std::vector<BYTE> MinuteAnswer(CKPGridTable* pGrid, const StockKey& key, const std::vector<IndexMinuteRecord>& records) {
  std::vector<BYTE> b = OwnAnswer(pGrid, key, DETAIL_INDEX_MINUTES_REQUEST, 20 + sizeof(IndexMinuteRecord) * records.size());
  const SHORT n = SHORT(records.size());
  std::memcpy(b.data() + 16, &n, 2);
  PutRecords(b, 20, records.data(), records.size());
  return b;
}

// A quote push of the index at a minute: value, cumulative volume and turnover.
std::vector<BYTE> IndexPush(const StockKey& key, WORD minute, INT32 value, UINT32 volume, float turnover) {
  std::vector<BYTE> b = QuotePush(key, minute, 0, value, volume, 0, 0);
  BYTE* e = b.data() + 20;
  std::memcpy(e + 52, &turnover, 4);
  const SHORT rising = 400, falling = 100;
  std::memcpy(e + 56, &rising, 2);
  std::memcpy(e + 58, &falling, 2);
  std::memset(e + 64, 0, 4);
  std::memset(e + 96, 0, 4);
  return b;
}

class IndexMinutes : public DetailPage {
 protected:
  void SetUp() override {
    DetailPage::SetUp();
    if (StockRecord* p = FindStockByCode(&m_index, FALSE)) p->m_lPrevClose = 3000000;
  }
  CGridMajorIndexDetail* MinuteGrid(int nKind) {
    return DetailGrid<CGridMajorIndexDetail>(nKind, 0x1100, "1A0001");
  }
  StockKey m_index = Key(0x1100, "1A0001");
};

TEST_F(IndexMinutes, TheFiveMinuteListKeepsEveryFifthMinuteAndTheLast) {
  CGridMajorIndexDetail* pGrid = MinuteGrid(DETAIL_KIND_INDEX_FIVE_MINUTES);
  ASSERT_TRUE(pGrid);
  EXPECT_TRUE(pGrid->IsFiveMinutes());
  EXPECT_EQ(1, pGrid->GetPaneCount());
  std::vector<IndexMinuteRecord> records;
  for (int i = 0; i < 12; ++i) records.push_back(Minute(3000000 + i, 1000u * (i + 1), 1e6f * (i + 1)));
  Deliver(pGrid, MinuteAnswer(pGrid, m_index, records));
  ASSERT_EQ(4, pGrid->GetItemCount());
  const SHORT minutes[] = {0, 5, 10, 11};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(minutes[i], pGrid->GetItem(i)->minute) << i;
  EXPECT_EQ(5000u, UINT32(pGrid->GetItem(1)->intervalVolume)) << "the interval since the minute taken before";
  // Pushes: minute 13 is not a fifth; minute 15 is; a second push of the minute adds nothing.
  Deliver(pGrid, IndexPush(m_index, 13, 3000020, 14000, 1.4e7f));
  EXPECT_EQ(4, pGrid->GetItemCount());
  Deliver(pGrid, IndexPush(m_index, 15, 3000030, 16000, 1.6e7f));
  ASSERT_EQ(5, pGrid->GetItemCount());
  EXPECT_EQ(4000u, UINT32(pGrid->GetItem(4)->intervalVolume));
  Deliver(pGrid, IndexPush(m_index, 15, 3000031, 16500, 1.65e7f));
  EXPECT_EQ(5, pGrid->GetItemCount());
}

TEST_F(IndexMinutes, AnEmptyMinuteIsSkippedAndTheNextCountsFromTheOneBefore) {
  CGridMajorIndexDetail* pGrid = MinuteGrid(DETAIL_KIND_INDEX_MINUTE);
  ASSERT_TRUE(pGrid);
  EXPECT_FALSE(pGrid->IsFiveMinutes());
  Deliver(pGrid, MinuteAnswer(pGrid, m_index,
                              {Minute(3000000, 1000, 20000.f), Minute(3000100, 0, 0.f), Minute(3000200, 3000, 50000.f)}));
  ASSERT_EQ(2, pGrid->GetItemCount());
  EXPECT_EQ(2, pGrid->GetItem(1)->minute);
  EXPECT_EQ(2000u, UINT32(pGrid->GetItem(1)->intervalVolume));
  EXPECT_FLOAT_EQ(30000.f, float(pGrid->GetItem(1)->intervalTurnover));
  EXPECT_EQ(1000u, UINT32(pGrid->GetItem(0)->intervalVolume)) << "the first minute's interval is its own";
  // Turnover: the cumulative one × 100 / 10000, the interval one / 10000; volumes in hundreds.
  auto cell = [&](int nId) { return std::string(pGrid->GetCellText(2, pGrid->ColumnIndexOfId(nId))); };
  EXPECT_NE(std::string::npos, cell(11046).find("500")) << cell(11046);
  EXPECT_NE(std::string::npos, cell(11047).find("3")) << cell(11047);
  EXPECT_NE(std::string::npos, cell(11048).find("30")) << cell(11048);
  EXPECT_NE(std::string::npos, cell(11049).find("20")) << cell(11049);
}

}  // namespace
