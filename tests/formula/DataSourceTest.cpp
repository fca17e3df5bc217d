// The data source: series from K-line records, units, incremental builds, finance
// values and the overlay of an index.
#include "EngineFixture.h"

#include <cstring>

namespace {

TEST_F(EngineTest, SeriesFromRecords) {
  std::vector<KLineRecord> recs(3);
  for (int i = 0; i < 3; ++i) {
    recs[size_t(i)] = KLineRecord{};
    recs[size_t(i)].m_dwTime = 20240102 + DWORD(i);
    recs[size_t(i)].m_lOpen = 12345;
    recs[size_t(i)].m_lClose = 12000 + i;
    recs[size_t(i)].m_lVolume = -1;  // 0xFFFFFFFF as an unsigned volume
    recs[size_t(i)].m_lLevel = i == 0 ? 0 : 2500;
  }
  recs[1].m_lClose = 0x7FFFFFFF;
  CKPDataSource s;
  EXPECT_EQ(1, s.BuildSeries(recs.data(), 3, 100, 0, -1, 1000, 2, SeriesAll, false));
  EXPECT_DOUBLE_EQ(12.345, s.GetSeries(SeriesOpen)[0].value);
  EXPECT_EQ(MissingValue, s.GetSeries(SeriesClose)[1].value) << "only the close is missing";
  EXPECT_DOUBLE_EQ(12.345, s.GetSeries(SeriesOpen)[1].value);
  EXPECT_EQ(MissingValue, s.GetSeries(SeriesLevel)[0].value) << "a level below 1 is missing";
  EXPECT_DOUBLE_EQ(2.5, s.GetSeries(SeriesLevel)[1].value);
  EXPECT_DOUBLE_EQ(double(0xFFFFFFFFu / 100), s.GetSeries(SeriesVolume)[0].value) << "unsigned, truncating";
  EXPECT_DOUBLE_EQ(20240104, s.GetSeries(SeriesDate)[2].value);
  EXPECT_EQ(2, s.priceDecimals);

  // A second build with keep converts only the new records.
  recs.resize(5);
  recs[3] = recs[2];
  recs[4] = recs[2];
  recs[0].m_lOpen = 99999;  // changed, but not converted again
  EXPECT_EQ(1, s.BuildSeries(recs.data(), 5, 0, 0, -1, 0, -1, SeriesAll, true));
  EXPECT_DOUBLE_EQ(12.345, s.GetSeries(SeriesOpen)[0].value);
  EXPECT_DOUBLE_EQ(12.345, s.GetSeries(SeriesOpen)[4].value);
  EXPECT_EQ(5, s.GetSeriesCount(SeriesOpen));
  EXPECT_EQ(5, s.convertedCount);

  s.ClearCache();
  EXPECT_EQ(nullptr, s.GetSeries(SeriesOpen));
}

// Prepared records are converted when a series is first read, with the conversions of a
// whole build, and a later preparation or keeping build never shows an earlier security's
// values.
TEST_F(EngineTest, PreparedSeriesConvertWhenRead) {
  auto records = [](int count, INT32 close) {
    std::vector<KLineRecord> recs(size_t(count), KLineRecord{});
    for (int i = 0; i < count; ++i) {
      recs[size_t(i)].m_dwTime = 20240102 + DWORD(i);
      recs[size_t(i)].m_lClose = close + i;
      recs[size_t(i)].m_lVolume = -1;
      recs[size_t(i)].m_lLevel = i == 0 ? 0 : 2500;
    }
    return recs;
  };
  const auto first = records(3, 12000), second = records(4, 20000);
  CKPDataSource s;
  EXPECT_EQ(1, s.PrepareSeries(first.data(), 3, 100, 0, -1, 1000, 2));
  s.volumeUnit.value = 7;  // a unit set after the preparation does not reach its series
  EXPECT_EQ(3, s.GetSeriesCount(SeriesClose));
  EXPECT_DOUBLE_EQ(12.002, s.GetSeries(SeriesClose)[2].value);
  EXPECT_EQ(MissingValue, s.GetSeries(SeriesLevel)[0].value) << "a level below 1 is missing";
  EXPECT_DOUBLE_EQ(double(0xFFFFFFFFu / 100), s.GetSeries(SeriesVolume)[0].value) << "unsigned, truncating";

  // Close was read for the first security, open never: both show the second one.
  s.PrepareSeries(second.data(), 4, 0, 0, -1, 0, -1);
  EXPECT_EQ(4, s.GetSeriesCount(SeriesClose));
  EXPECT_DOUBLE_EQ(20.003, s.GetSeries(SeriesClose)[3].value);
  EXPECT_DOUBLE_EQ(0.0, s.GetSeries(SeriesOpen)[3].value);

  // Keeping what was converted keeps nothing of a series never read.
  s.PrepareSeries(first.data(), 3, 0, 0, -1, 0, -1);
  EXPECT_EQ(1, s.BuildSeries(second.data(), 4, 0, 0, -1, 0, -1, SeriesClose, true));
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ((20000 + i) / 1000.0, s.GetSeries(SeriesClose)[i].value) << i;
}

// Series built one type at a time, over securities of other lengths: each series takes
// the length of its own build, whatever length another series was built with before.
TEST_F(EngineTest, SeriesBuiltOneByOneTakeTheirOwnLength) {
  std::vector<KLineRecord> recs(40, KLineRecord{});
  for (int i = 0; i < 40; ++i) {
    recs[size_t(i)].m_dwTime = 20240102 + DWORD(i);
    recs[size_t(i)].m_lClose = 10000 + i;
    recs[size_t(i)].m_lVolume = 100 + i;
  }
  CKPDataSource s;
  for (int count : {10, 40, 25, 40}) {
    // The close and the volume as a caller that knows its formula builds them; the
    // volume is left out once, so that its series keeps an older length.
    s.BuildSeries(recs.data(), count, 1, 1, 0, 1000, 2, SeriesClose, false);
    if (count != 25) s.BuildSeries(recs.data(), count, 1, 1, 0, 1000, 2, SeriesVolume, false);
    ASSERT_EQ(count, s.GetSeriesCount(SeriesClose)) << count;
    EXPECT_DOUBLE_EQ(10 + (count - 1) / 1000.0, s.GetSeries(SeriesClose)[count - 1].value) << count;
    if (count == 25) continue;
    ASSERT_EQ(count, s.GetSeriesCount(SeriesVolume)) << count;
    EXPECT_DOUBLE_EQ(100 + count - 1, s.GetSeries(SeriesVolume)[count - 1].value) << count;
  }
}

LRESULT FinanceService(WPARAM command, LPARAM) {
  static BYTE record[160];
  if (command != CKPDataSource::ServiceFinance) return 0;
  std::memset(record, 0, sizeof(record));
  const DWORD flag = 1;
  std::memcpy(record, &flag, 4);
  const float bShares = 3, aShares = 7;
  std::memcpy(record + 4 + 4 * 4, &bShares, 4);  // 11155
  std::memcpy(record + 4 + 6 * 4, &aShares, 4);  // 11157
  return reinterpret_cast<LRESULT>(record);
}

TEST_F(EngineTest, TradableShares) {
  CKPDataSource none;
  none.request.key.Set(0x1101, "600000");
  EXPECT_EQ(LowerMarker, none.GetTradableShares()) << "no finance answer: not multiplied";
  SetDataServiceProc(FinanceService);
  struct Case {
    WORD market;
    double want;
  } cases[] = {{0x1100, 0.0}, {0x1102, 300.0}, {0x1101, 700.0}, {0x110E, 0.0}};
  for (const auto& c : cases) {
    CKPDataSource s;
    s.request.key.Set(c.market, "600000");
    EXPECT_DOUBLE_EQ(c.want, s.GetTradableShares()) << std::hex << c.market;
  }
  SetDataServiceProc(nullptr);
}

TEST_F(EngineTest, IndexOverlayFollowsTheExchange) {
  CKPDataSource main;
  main.request.key.Set(0x1201, "000001");
  CKPDataSource overlay;
  overlay.request.key.Set(0x1100, "1A0001");
  overlay.SetMainSource(&main);
  EXPECT_STREQ("2A01", StockCodeText(overlay.request.key).Left(4));
  main.request.key.Set(0x1101, "600000");
  overlay.SetMainSource(&main);
  EXPECT_STREQ("1A0001", StockCodeText(overlay.request.key));
  EXPECT_EQ(-1, overlay.AlignToMain(nullptr)) << "the main source has no bars";
}

TEST_F(EngineTest, CarriedValues) {
  CKPDataSource s;
  const BYTE block[] = {1, 2, 3};
  s.SetRawBlock(7, block, 3);
  ASSERT_NE(nullptr, s.GetRawBlock(7));
  EXPECT_EQ(3u, s.GetRawBlock(7)->size());
  s.SetRawBlock(0, nullptr, 0);
  EXPECT_EQ(nullptr, s.GetRawBlock(7));
  s.rawBuffer = static_cast<BYTE*>(AllocByKind(16, 0));
  s.rawSize = 16;
  s.FreeRawBuffer();
  EXPECT_EQ(0, s.rawSize);
  DataSourceUseGuard guard(&s, 5);
  EXPECT_EQ(5, s.useMark);
  EXPECT_EQ(&s, guard.Release());
  EXPECT_EQ(0, s.useMark);
}

}  // namespace
