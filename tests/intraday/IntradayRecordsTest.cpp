// The intraday wire records: the bytes of the requests the page sends, and the readers'
// checks of announced counts against the bytes that arrived.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "charts/intraday/IntradayRecords.h"
#include "platform/platform.h"

namespace {

// Checks the wire layout of the intraday records at fixed byte offsets. Requests are built by the
// writers and picked apart with At; answers and pushes are laid out by hand with Put and handed to
// the readers, which must accept a record that fits its counts and refuse one that falls short.
// Both helpers copy through memcpy, so a field may sit at an unaligned offset. The last tests
// cover padding of short quote records and release of day buffers.
template <class T>
T At(const std::vector<BYTE>& b, size_t at) {
  T v;
  std::memcpy(&v, b.data() + at, sizeof v);
  return v;
}

// The buffer is not grown: the caller must size it so that at + sizeof v stays inside. Spelling
// out T at the call fixes the field's width on the wire.
template <class T>
void Put(std::vector<BYTE>& b, size_t at, T v) {
  std::memcpy(b.data() + at, &v, sizeof v);
}

// Starts from a zeroed key, because the tests compare all 8 bytes and must not depend on any that
// Set leaves alone.
StockKey Key(WORD type, const char* code) {
  StockKey k{};
  k.Set(type, code);
  return k;
}

TEST(IntradayRecordsTest, RequestsCarryTheirSizesCountsAndKeys) {
  const StockKey key = Key(0x1201, "000002");
  std::vector<BYTE> r;
  WriteTrendRequest(r, TREND_DAY, 77, key, 9);
  ASSERT_EQ(28u, r.size());
  EXPECT_EQ(TREND_DAY, At<WORD>(r, 0));
  EXPECT_EQ(9, r[2]);
  EXPECT_EQ(77, At<INT32>(r, 4));
  EXPECT_EQ(0, std::memcmp(&key, r.data() + 8, 8));
  EXPECT_EQ(1, At<SHORT>(r, 16));
  EXPECT_EQ(0, std::memcmp(&key, r.data() + 20, 8));

  // The same vector is reused, so the exact size also shows that the writer sets the length
  // itself.
  WriteHistoryDayRequest(r, TREND_HISTORY, 1, key, 0, 20240305);
  ASSERT_EQ(36u, r.size());
  EXPECT_EQ(2, At<SHORT>(r, 16));
  EXPECT_EQ(20240305, At<INT32>(r, 28));
  EXPECT_EQ(0, At<INT32>(r, 32));

  // The count stays 2 although the record is 4 bytes longer than the history request, so it cannot
  // be worked out from the size alone.
  WriteMultiDayRequest(r, TREND_INDEX_HISTORY, 1, key, 0, -2);
  ASSERT_EQ(40u, r.size());
  EXPECT_EQ(2, At<SHORT>(r, 16));
  EXPECT_EQ(-2, At<INT32>(r, 28));
}

TEST(IntradayRecordsTest, LineFieldRequestSizeFollowsTheFieldCount) {
  const StockKey key = Key(0x1101, "510050");
  // The field count and numbers take 2 + 2n bytes, rounded up to 8-byte entries after the key's
  // own entry. Four fields need 10 bytes, hence two entries: count 3, size 20 + 3 * 8 = 44.
  struct Case {
    WORD type;
    std::vector<SHORT> fields;
    size_t size;
    SHORT count;
  } cases[] = {
      {TREND_LINE_FIELDS, {1, 0}, 36, 2},          // an empty line map still asks price and volume
      {TREND_ETF_FIELDS, {22, 23, 24, 25}, 44, 3},  // the four fixed ETF fields
      {TREND_LINE_FIELDS, {1, 0, 2, 3, 26}, 44, 3},
  };
  for (const Case& c : cases) {
    std::vector<BYTE> r;
    WriteLineFieldRequest(r, c.type, 5, key, 1, c.fields.data(), (int)c.fields.size());
    ASSERT_EQ(c.size, r.size()) << c.fields.size();
    EXPECT_EQ(c.count, At<SHORT>(r, 16));
    EXPECT_EQ((SHORT)c.fields.size(), At<SHORT>(r, 28));
    for (size_t i = 0; i < c.fields.size(); ++i) EXPECT_EQ(c.fields[i], At<SHORT>(r, 30 + 2 * i));
    // The rounding's spare bytes must go out as zeros; with two fields these are bytes 34 and 35.
    for (size_t i = 30 + 2 * c.fields.size(); i < r.size(); ++i) EXPECT_EQ(0, r[i]) << i;
  }
}

// Nothing in the record announces extraBytes; only its length reveals the gap before the minutes.
std::vector<BYTE> MinuteAnswer(int count, int extraBytes) {
  std::vector<BYTE> b(156 + extraBytes + 8 * count, 0);
  Put<WORD>(b, 0, TREND_DAY);
  Put<SHORT>(b, 16, (SHORT)count);
  for (int i = 0; i < count; ++i) {
    Put<INT32>(b, 156 + extraBytes + 8 * i, 1000 + i);
    Put<DWORD>(b, 156 + extraBytes + 8 * i + 4, 10u * (i + 1));
  }
  return b;
}

TEST(IntradayRecordsTest, TrendAnswerSkipsFurtherEntriesBeforeTheMinutes) {
  struct Case {
    int extra;
    int firstAt;
  } cases[] = {{0, 156}, {16, 172}, {8, 164}};
  // With 16 extra bytes the record has 196; taking the three minutes' 24 off the end gives 172.
  for (const Case& c : cases) {
    std::vector<BYTE> b = MinuteAnswer(3, c.extra);
    TrendAnswerView v;
    ASSERT_TRUE(ReadTrendAnswer(b.data(), (int)b.size(), v)) << c.extra;
    EXPECT_EQ(3, v.count);
    EXPECT_EQ(c.firstAt, reinterpret_cast<const BYTE*>(v.entries) - b.data());
    EXPECT_EQ(1000, v.entries[0].price);
    EXPECT_EQ(30u, v.entries[2].volume);
  }
}

TEST(IntradayRecordsTest, ReadersRefuseRecordsShorterThanTheirCounts) {
  std::vector<BYTE> trend = MinuteAnswer(3, 0);
  TrendAnswerView tv;
  EXPECT_FALSE(ReadTrendAnswer(trend.data(), (int)trend.size() - 1, tv));
  // 19 bytes still hold the count at +16 but not the whole 20-byte head.
  EXPECT_FALSE(ReadTrendAnswer(trend.data(), 19, tv));
  Put<SHORT>(trend, 16, -1);
  EXPECT_FALSE(ReadTrendAnswer(trend.data(), (int)trend.size(), tv));

  // Room for two entries: a count of 3 would need 44 bytes, not 36.
  std::vector<BYTE> force(20 + 8 * 2, 0);
  Put<SHORT>(force, 16, 3);
  CountedView<ForceEntry> fv;
  EXPECT_FALSE(ReadForceAnswer(force.data(), (int)force.size(), fv));
  Put<SHORT>(force, 16, 2);
  EXPECT_TRUE(ReadForceAnswer(force.data(), (int)force.size(), fv));

  std::vector<BYTE> ticks(156 + 24, 0);
  Put<INT32>(ticks, 152, 2);
  TickAnswerView kv;
  EXPECT_FALSE(ReadTickAnswer(ticks.data(), (int)ticks.size(), kv));
  Put<INT32>(ticks, 152, 1);
  EXPECT_TRUE(ReadTickAnswer(ticks.data(), (int)ticks.size(), kv));

  std::vector<BYTE> day(140 + 20, 0);
  Put<SHORT>(day, 136, 2);
  HistoryAnswerView hv;
  EXPECT_FALSE(ReadHistoryAnswer(day.data(), (int)day.size(), hv));
  Put<SHORT>(day, 136, -5);  // a negative count reads as no points
  ASSERT_TRUE(ReadHistoryAnswer(day.data(), (int)day.size(), hv));
  EXPECT_EQ(0, hv.count);

  // Two field numbers and 2 * 3 values need 22 + 4 + 24 = 50 bytes; this is one short until the
  // push_back below.
  std::vector<BYTE> fields(22 + 4 + 4 * 2 * 3 - 1, 0);
  Put<INT32>(fields, 16, 3);
  Put<SHORT>(fields, 20, 2);
  LineFieldAnswerView lv;
  EXPECT_FALSE(ReadLineFieldAnswer(fields.data(), (int)fields.size(), lv));
  fields.push_back(0);
  Put<SHORT>(fields, 22, 12);
  Put<SHORT>(fields, 24, 26);
  // Values run field by field, so the index is 1 * 3 + 1 = 4.
  Put<INT32>(fields, 26 + 4 * 4, 4242);  // field 1, point 1
  ASSERT_TRUE(ReadLineFieldAnswer(fields.data(), (int)fields.size(), lv));
  EXPECT_EQ(26, lv.FieldNumber(1));
  EXPECT_EQ(4242, lv.Value(1, 1));
}

TEST(IntradayRecordsTest, TickPushBlockMustLieInsideThePush) {
  // The block's count is at 28 and its entries start at 32, which puts the second tick's price at
  // 60.
  std::vector<BYTE> b(20 + 12 + 24 * 2, 0);
  Put<WORD>(b, 0, PUSH_TICKS);
  Put<INT32>(b, 16, 1);
  Put<INT32>(b, 28, 2);
  Put<INT32>(b, 32 + 24 + 4, 1234);
  CountedView<TrendTickEntry> v;
  ASSERT_TRUE(ReadTickPushBlock(b.data(), (int)b.size(), 0, v));
  EXPECT_EQ(2, v.count);
  EXPECT_EQ(1234, v.entries[1].price);
  EXPECT_FALSE(ReadTickPushBlock(b.data(), (int)b.size() - 1, 0, v));
  // Block offsets count from the end of the 20-byte push header: 20 + 52 + 12 = 84, past the 80
  // bytes.
  EXPECT_FALSE(ReadTickPushBlock(b.data(), (int)b.size(), 52, v));  // the block's head would end past the push
  EXPECT_FALSE(ReadTickPushBlock(b.data(), (int)b.size(), -1, v));
}

TEST(IntradayRecordsTest, QuotePushImageReadsZeroBeyondAShortRecord) {
  // Filled with 0xFF so that copied bytes differ from the zeros expected past byte 56.
  std::vector<BYTE> forex(32 + 24, 0xFF);
  QuotePushImage image;
  CopyQuotePushRecord(forex.data(), (int)forex.size(), 32 + 24, image);
  EXPECT_EQ(56, image.size);
  EXPECT_EQ(-1, image.Price());  // +44 lies inside
  EXPECT_EQ(0, image.AskVolumeSum());
}

TEST(IntradayRecordsTest, DayRecordFreesItsBuffersByNumber) {
  DayRecord r = DayRecord::Make();
  EXPECT_EQ(241, r.header.pointCount);
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
  ASSERT_NE(nullptr, ::GlobalLock(h));
  r.buffers[2] = RegisterDayBuffer(h);
  EXPECT_EQ(h, FindDayBuffer(r.buffers[2]));
  // Kept aside because FreeBuffers zeroes the slot, and the old number must no longer find a
  // buffer.
  const DWORD n = r.buffers[2];
  r.FreeBuffers();
  EXPECT_EQ(0u, r.buffers[2]);
  EXPECT_EQ(nullptr, FindDayBuffer(n));
}

}  // namespace
