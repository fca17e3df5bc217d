/*
 * Feeds made-up price bars to the K-line converter and checks which records each merged bar took
 * in. The source bars encode their index in the prices and carry a fixed volume, so a result shows
 * both where its values came from and how many records it joined. Results live in buffers that the
 * converter owns, so a test checks or copies one before it converts again in the same mode. Tests
 * that change program options, ex-rights data or the market list undo this before they end,
 * because that state is shared by the process.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/tables/ExRightsData.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/ProgramOptions.h"
#include "StoreTestMarket.h"

namespace {

KLineRequestPart Part(SHORT period, WORD dataType, WORD marketType = 0x1101) {
  KLineRequestPart part{};
  part.m_nPeriod = period;
  part.m_wDataType = dataType;
  part.m_Key.Set(marketType, "600000");
  return part;
}

// A bar whose prices tell where it came from: open = 10 * i, high = open + 5, low =
// open - 5, close = open + 1, amount 100, volume 10, level i.
KLineRecord Bar(DWORD time, int i) {
  return KLineRecord{time, 10 * i, 10 * i + 5, 10 * i - 5, 10 * i + 1, 100, 10, i, 0, 0, 0};
}

// 5-minute bars of one trading day: 9:35 ... 11:30, 13:05 ... 15:00 (48 bars).
void AppendFiveMinuteBars(std::vector<KLineRecord>& out, int y, int mo, int d) {
  // Sessions are in minutes from midnight: 570 is 9:30 and 780 is 13:00. A bar is stamped with its
  // end, hence the start at open + 5. The index goes on from what out already holds, so a second
  // day appended to the same vector starts at 48.
  for (int session = 0; session < 2; ++session) {
    const int open = session == 0 ? 570 : 780;
    for (int m = open + 5; m <= open + 120; m += 5)
      out.push_back(Bar(PackKLineMinuteTime(y, mo, d, m / 60, m % 60), static_cast<int>(out.size())));
  }
}

// A null buffer gives an empty list, so a refused conversion shows up as a mismatch instead of a
// crash.
std::vector<DWORD> Times(const KLineBuffer* buf) {
  std::vector<DWORD> t;
  if (buf != nullptr)
    for (int i = 0; i < buf->m_nCount; ++i) t.push_back(buf->m_pData[i].m_dwTime);
  return t;
}

// Counts the source records in each bar. Bar gives every record volume 10 and merging adds volumes
// up, so a bar of volume 30 was made from 3 records. Records with any other volume would break
// this count.
std::vector<int> Sizes(const KLineBuffer* buf) {
  std::vector<int> n;
  if (buf != nullptr)
    for (int i = 0; i < buf->m_nCount; ++i) n.push_back(buf->m_pData[i].m_lVolume / 10);
  return n;
}

DWORD Min(int y, int mo, int d, int h, int mi) { return PackKLineMinuteTime(y, mo, d, h, mi); }

}  // namespace

TEST(KLineConverter, MergedBarTakesFirstLastExtremesAndSums) {
  std::vector<KLineRecord> in = {Bar(Min(2012, 12, 31, 9, 35), 3), Bar(Min(2012, 12, 31, 9, 40), 7),
                                 Bar(Min(2012, 12, 31, 9, 45), 1), Bar(Min(2012, 12, 31, 9, 50), 4)};
  // Only the second and third records carry an extra value, so the merged bar has to pass over the
  // unflagged first one and then keep 111 against the later 222. The reserved 9 on the first
  // record must not reach the merged bar.
  in[1].m_wFlags = 0x81;
  in[1].m_dwExtra = 111;
  in[2].m_wFlags = 0x80;
  in[2].m_dwExtra = 222;
  in[0].m_wReserved = 9;
  KLineRequestPart part = Part(3, KLINE_DATA_MIN5);
  KLineBuffer* out = ConvertKLineRecords(in.data(), 4, &part, 0, 0);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->m_nCount, 2);  // 9:35-9:45 (offsets 5, 10, 15), then 9:50
  // The bar joins indexes 3, 7 and 1: open 10 * 3 from the first, high 10 * 7 + 5 and low 10 * 1 -
  // 5 from whichever record holds the extreme, close 10 * 1 + 1 and level 1 from the last.
  const KLineRecord& b = out->m_pData[0];
  EXPECT_EQ(b.m_dwTime, Min(2012, 12, 31, 9, 45));
  EXPECT_EQ(b.m_lOpen, 30);
  EXPECT_EQ(b.m_lHigh, 75);
  EXPECT_EQ(b.m_lLow, 5);
  EXPECT_EQ(b.m_lClose, 11);
  EXPECT_EQ(b.m_lAmount, 300);
  EXPECT_EQ(b.m_lVolume, 30);
  EXPECT_EQ(b.m_lLevel, 1);
  EXPECT_EQ(b.m_wFlags, 0x81);  // the first record that carries the extra value
  EXPECT_EQ(b.m_dwExtra, 111u);
  EXPECT_EQ(b.m_wReserved, 0);
  EXPECT_EQ(memcmp(&out->m_pData[1], &in[3], sizeof(KLineRecord)), 0);  // a bar of one is a copy

  // A flagged first record keeps its value against later ones.
  in[0].m_wFlags = 0x80;
  in[0].m_dwExtra = 5;
  out = ConvertKLineRecords(in.data(), 4, &part, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->m_pData[0].m_dwExtra, 5u);
  EXPECT_EQ(out->m_pData[0].m_wFlags, 0x80);
}

TEST(KLineConverter, MinuteBarsFollowTheSessionsAndNeverJoinDays) {
  // Two trading days across a year end.
  std::vector<KLineRecord> in;
  AppendFiveMinuteBars(in, 2012, 12, 31);
  AppendFiveMinuteBars(in, 2013, 1, 4);
  in.push_back(Bar(Min(2013, 1, 4, 12, 0), 99));  // outside every session: a bar of its own
  struct Case {
    SHORT period;
    int barsPerDay;
    int perBar;
  } cases[] = {{3, 16, 3}, {6, 8, 6}, {12, 4, 12}, {24, 2, 24}, {4, 12, 4}};
  // The period counts source records of 5 minutes, so period 3 means 15-minute bars and 48 / 3 =
  // 16 of them a day. Each length used divides the 120 minutes of a session, so full bars end
  // exactly at 11:30 and 15:00. The extra bar in the count is the 12:00 record.
  for (const Case& c : cases) {
    KLineRequestPart part = Part(c.period, KLINE_DATA_MIN5);
    KLineBuffer* out = ConvertKLineRecords(in.data(), static_cast<int>(in.size()), &part, 1, 0);
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->m_nCount, 2 * c.barsPerDay + 1) << c.period;
    std::vector<int> sizes = Sizes(out);
    for (int i = 0; i < 2 * c.barsPerDay; ++i) EXPECT_EQ(sizes[static_cast<size_t>(i)], c.perBar) << c.period << " bar " << i;
    EXPECT_EQ(sizes.back(), 1);
    // The first bar of each day ends at its length; the morning ends at 11:30.
    const int len = c.period * 5;
    EXPECT_EQ(out->m_pData[0].m_dwTime, Min(2012, 12, 31, (570 + len) / 60, (570 + len) % 60)) << c.period;
    EXPECT_EQ(out->m_pData[c.barsPerDay - 1].m_dwTime, Min(2012, 12, 31, 15, 0));
    EXPECT_EQ(out->m_pData[c.barsPerDay].m_dwTime, Min(2013, 1, 4, (570 + len) / 60, (570 + len) % 60));
    EXPECT_EQ(out->m_pData[2 * c.barsPerDay - 1].m_dwTime, Min(2013, 1, 4, 15, 0));
  }
  // 15-minute bars: the morning closes at 11:30 and the afternoon opens with 13:15.
  KLineRequestPart part = Part(3, KLINE_DATA_MIN5);
  // A session holds 120 / 15 = 8 bars, so index 7 is the last of the morning and index 8 the first
  // of the afternoon.
  std::vector<DWORD> t = Times(ConvertKLineRecords(in.data(), static_cast<int>(in.size()), &part, 0, 0));
  EXPECT_EQ(t[7], Min(2012, 12, 31, 11, 30));
  EXPECT_EQ(t[8], Min(2012, 12, 31, 13, 15));
}

TEST(KLineConverter, OneMinuteRecordsIntoNMinuteBars) {
  std::vector<KLineRecord> in;
  // Minutes 571 to 600 are 9:31 to 10:00, 30 records in all. With one-minute data period 5 means 5
  // minutes, where the same number on 5-minute data would mean 25: the data type sets the unit.
  for (int m = 571; m <= 600; ++m) in.push_back(Bar(Min(2020, 2, 28, m / 60, m % 60), m));
  KLineRequestPart part = Part(5, KLINE_DATA_MIN1);
  KLineBuffer* out = ConvertKLineRecords(in.data(), static_cast<int>(in.size()), &part, 0, 0);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(Sizes(out), (std::vector<int>{5, 5, 5, 5, 5, 5}));
  EXPECT_EQ(out->m_pData[0].m_dwTime, Min(2020, 2, 28, 9, 35));
}

TEST(KLineConverter, DaysIntoWeeksMonthsAndGroups) {
  std::vector<KLineRecord> days;
  // Mon 2012-12-24 ... Fri 12-28; Mon 12-31, (1 Jan closed) 01-02 ... 01-04;
  // Mon 01-07 ... Sun 01-13 (a whole week of records); Sun 01-20 alone; Mon 01-21;
  // then nothing until January 2014 (a suspended security).
  for (DWORD d : {20121224u, 20121225u, 20121226u, 20121227u, 20121228u, 20121231u, 20130102u, 20130103u,
                  20130104u, 20130107u, 20130108u, 20130109u, 20130110u, 20130111u, 20130112u, 20130113u,
                  20130120u, 20130121u, 20140102u, 20140103u})
    days.push_back(Bar(d, static_cast<int>(days.size())));
  const int n = static_cast<int>(days.size());
  // A merged bar takes the date of its last record. Period 7 follows calendar weeks, so the week
  // of 31 December runs on into January. Period 30 follows months and must compare the year too,
  // or January 2013 would join January 2014. Periods 5 and 9 just count records from the first
  // one, whatever the gaps: the last group of five starts on 2013-01-13 and ends in January 2014.
  struct Case {
    SHORT period;
    std::vector<DWORD> times;
    std::vector<int> sizes;
  } cases[] = {
      {7,
       {20121228u, 20130104u, 20130113u, 20130120u, 20130121u, 20140103u},
       {5, 4, 7, 1, 1, 2}},
      {30, {20121231u, 20130121u, 20140103u}, {6, 12, 2}},
      {5, {20121228u, 20130107u, 20130112u, 20140103u}, {5, 5, 5, 5}},
      {9, {20130104u, 20130121u, 20140103u}, {9, 9, 2}},
  };
  for (const Case& c : cases) {
    KLineRequestPart part = Part(c.period, KLINE_DATA_DAY);
    KLineBuffer* out = ConvertKLineRecords(days.data(), n, &part, 0, 0);
    EXPECT_EQ(Times(out), c.times) << c.period;
    EXPECT_EQ(Sizes(out), c.sizes) << c.period;
  }
  // A month holds no more records than it has days.
  std::vector<KLineRecord> feb;
  // Dates run from 1 to 29 February 2012 and then repeat 1 and 2. All 31 lie in the same month, so
  // only the limit of 29 records for that leap-year February can split them into 29 and 2.
  for (int i = 0; i < 31; ++i) feb.push_back(Bar(20120200u + static_cast<DWORD>(i % 29 + 1), i));
  KLineRequestPart month = Part(30, KLINE_DATA_DAY);
  EXPECT_EQ(Sizes(ConvertKLineRecords(feb.data(), 31, &month, 0, 0)), (std::vector<int>{29, 2}));
}

// Weeks that end in the next month or year, over a leap day, and day numbers past the month's
// end: up to 31 they are read as the days after it, beyond that they are no date and make a
// bar of their own.
TEST(KLineConverter, WeeksOverMonthEndsAndOverflowingDays) {
  struct Case {
    std::vector<DWORD> days;
    std::vector<DWORD> times;
    std::vector<int> sizes;
  } cases[] = {
      {{20120227u, 20120229u, 20120302u, 20120305u}, {20120302u, 20120305u}, {3, 1}},
      {{20130225u, 20130226u, 20130230u, 20130304u}, {20130230u, 20130304u}, {3, 1}},
      {{20130225u, 20130226u, 20130232u, 20130305u}, {20130226u, 20130232u, 20130305u}, {2, 1, 1}},
      {{20131230u, 20140103u, 20140105u, 20140106u}, {20140105u, 20140106u}, {3, 1}},
  };
  KLineRequestPart week = Part(7, KLINE_DATA_DAY);
  for (const Case& c : cases) {
    std::vector<KLineRecord> in;
    for (DWORD d : c.days) in.push_back(Bar(d, static_cast<int>(in.size())));
    KLineBuffer* out = ConvertKLineRecords(in.data(), static_cast<int>(in.size()), &week, 0, 0);
    EXPECT_EQ(Times(out), c.times) << c.days[0];
    EXPECT_EQ(Sizes(out), c.sizes) << c.days[0];
  }
}

TEST(KLineConverter, CopiesRefusalsAndSeparateResults) {
  std::vector<KLineRecord> days = {Bar(20130104u, 1), Bar(20130107u, 2), Bar(20130108u, 3)};
  KLineRequestPart week = Part(7, KLINE_DATA_DAY);
  KLineRequestPart same = Part(1, KLINE_DATA_DAY);

  KLineBuffer* copy = ConvertKLineRecords(days.data(), 3, &same, 0, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->m_nCount, 3);
  EXPECT_EQ(memcmp(copy->m_pData, days.data(), 3 * sizeof(KLineRecord)), 0);

  // With this option set even a weekly request returns the records unmerged, 3 instead of 2 bars.
  // The option word is global, so the bit is cleared before the first assertion that could leave
  // the test early.
  ProgramOptionWord() |= PROGRAM_OPTION_RAW_PERIODS;
  KLineBuffer* raw = ConvertKLineRecords(days.data(), 3, &week, 0, 0);
  ProgramOptionWord() &= ~static_cast<DWORD>(PROGRAM_OPTION_RAW_PERIODS);
  ASSERT_NE(raw, nullptr);
  EXPECT_EQ(raw->m_nCount, 3);

  // Each of these calls has one thing wrong: an unknown mode, no records by count or by pointer,
  // no request, and a data type that is not converted to weeks. A refusal returns null, not an
  // empty buffer.
  EXPECT_EQ(ConvertKLineRecords(days.data(), 3, &week, 3, 0), nullptr);
  EXPECT_EQ(ConvertKLineRecords(days.data(), 0, &week, 0, 0), nullptr);
  EXPECT_EQ(ConvertKLineRecords(nullptr, 3, &week, 0, 0), nullptr);
  EXPECT_EQ(ConvertKLineRecords(days.data(), 3, nullptr, 0, 0), nullptr);
  KLineRequestPart fixed = Part(7, KLINE_DATA_FIXED);
  EXPECT_EQ(ConvertKLineRecords(days.data(), 3, &fixed, 0, 0), nullptr);

  // Mode 1 writes its own buffer: a result of mode 0 survives it.
  KLineBuffer* a = ConvertKLineRecords(days.data(), 3, &week, 0, 0);
  ASSERT_NE(a, nullptr);
  KLineBuffer* b = ConvertKLineRecords(days.data(), 3, &same, 1, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  // 4 January 2013 is a Friday and the 7th and 8th are the next Monday and Tuesday, so the weekly
  // result has two bars.
  EXPECT_EQ(Times(a), (std::vector<DWORD>{20130104u, 20130108u}));
  EXPECT_EQ(b->m_nCount, 3);
}

// A reader puts the records in the converter's own buffer: converting them where they lie, to
// fewer bars or as they are, after results of more and of fewer records, gives what converting
// a separate copy gives.
TEST(KLineConverter, RecordsInTheResultBufferConvertInPlace) {
  std::vector<KLineRecord> days;
  for (DWORD d = 20130101u; days.size() < 40; ++d) {
    // Skipping to the next month after day 28 keeps every date valid without a calendar: 20130129
    // becomes 20130201. The 40 records are 28 in January and 12 in February.
    if (d % 100 > 28) d = (d / 100 + 1) * 100 + 1;
    days.push_back(Bar(d, static_cast<int>(days.size()) + 1));
  }
  // The order of counts makes the buffer serve a smaller request after a larger one and then a
  // larger one again, so leftovers of an earlier result or a wrong reuse of its room would show
  // up.
  for (int count : {40, 12, 40, 3}) {
    for (SHORT period : {1, 7, 30, 5}) {
      SCOPED_TRACE(testing::Message() << count << " records, period " << period);
      KLineRequestPart part = Part(period, KLINE_DATA_DAY);
      std::vector<KLineRecord> copy(days.begin(), days.begin() + count);
      const KLineBuffer* want = ConvertKLineRecords(copy.data(), count, &part, 1, 0);
      ASSERT_NE(want, nullptr);
      // The copy has to be taken here: this result is in the mode 1 buffer, the same one that is
      // about to be filled with source records.
      const std::vector<KLineRecord> expected(want->m_pData, want->m_pData + want->m_nCount);

      KLineRecord* room = KLineConversionRoom(count, 1);
      ASSERT_NE(room, nullptr);
      std::memcpy(static_cast<void*>(room), days.data(), static_cast<size_t>(count) * sizeof(KLineRecord));
      // Source and destination are now the same memory. A conversion that wrote over records
      // before reading them would differ from the expected bars.
      const KLineBuffer* got = ConvertKLineRecords(room, count, &part, 1, 0);
      ASSERT_NE(got, nullptr);
      ASSERT_EQ(got->m_nCount, static_cast<int>(expected.size()));
      EXPECT_EQ(std::memcmp(got->m_pData, expected.data(), expected.size() * sizeof(KLineRecord)), 0);
    }
  }
  EXPECT_EQ(KLineConversionRoom(0, 1), nullptr);
  EXPECT_EQ(KLineConversionRoom(5, 3), nullptr);
}

TEST(KLineConverter, ExRightsAdjustmentOnlyForFlaggedDayRecords) {
  // A ten-for-ten bonus on 2013-01-07: the bar before it halves when adjusted forward.
  FreeExRightData(TRUE);
  // The entries are freed first so that none from elsewhere can affect the prices, then the list
  // is set up again so that the lookup below finds one to add the event to.
  LoadExRightData(nullptr);
  const KLineRequestPart day = Part(1, KLINE_DATA_DAY);
  ExRightList* list = FindExRightList(&day.m_Key);
  ASSERT_NE(list, nullptr);
  // One new share for each share held doubles the share count, so the earlier close of 11 becomes
  // 5.5. The check accepts 5 or 6 and so does not depend on how the half is rounded.
  const float bonus[4] = {1.0f, 0, 0, 0};
  list->push_back(new ExRightEntry(MakeExRightEntry(20130107, bonus)));
  const KLineRequestPart min5 = Part(1, KLINE_DATA_MIN5);
  struct Case {
    const KLineRequestPart* part;
    int flag;
    bool adjusted;
  } cases[] = {{&day, 0, false}, {&min5, 2, false}, {&day, 1, true}};
  for (const Case& c : cases) {
    std::vector<KLineRecord> days = {Bar(20130104u, 1), Bar(20130108u, 2)};
    const KLineBuffer* out = ConvertKLineRecords(days.data(), 2, c.part, 0, c.flag);
    ASSERT_NE(out, nullptr);
    if (c.adjusted) {
      EXPECT_GE(out->m_pData[0].m_lClose, 5);
      EXPECT_LE(out->m_pData[0].m_lClose, 6);
    } else {
      EXPECT_EQ(out->m_pData[0].m_lClose, 11) << "flag " << c.flag;
    }
    EXPECT_EQ(out->m_pData[1].m_lClose, 21) << "the bar after the event stays";
  }
  FreeExRightData(TRUE);
}

TEST(KLineConverter, MinuteOffsetsAlongTheSessions) {
  MarketSubType exchange{}, none{};
  exchange.m_Periods[0] = {570, 690};
  exchange.m_Periods[1] = {780, 900};
  MarketSubType futures{};
  futures.m_Periods[0] = {540, 615};
  futures.m_Periods[1] = {630, 690};
  futures.m_Periods[2] = {810, 900};
  // Offsets count trading minutes only, and both ends of a session belong to it. Breaks add
  // nothing: 11:30 and 13:00 both give 120, and 13:35 on the futures sessions gives 75 + 60 + 5 =
  // 140. A null sub-type falls back to the hours of the exchange sessions above, while one with no
  // periods filled in has no sessions, so every time is outside.
  struct Case {
    const MarketSubType* sub;
    int hhmm;
    int offset;  // -1: outside every session
  } cases[] = {
      {&exchange, 930, 0},   {&exchange, 935, 5},    {&exchange, 1130, 120}, {&exchange, 1300, 120},
      {&exchange, 1305, 125}, {&exchange, 1500, 240}, {&exchange, 1200, -1},  {&exchange, 1501, -1},
      {nullptr, 935, 5},     {nullptr, 1305, 125},   {nullptr, 1500, 240},   {nullptr, 1200, -1},
      {nullptr, 900, -1},    {&futures, 1015, 75},   {&futures, 1035, 80},   {&futures, 1335, 140},
      {&futures, 1020, -1},  {&none, 1305, -1},
  };
  for (const Case& c : cases) {
    // No case expects -7, so a call that reports success without setting the offset fails the
    // comparison.
    int offset = -7;
    const BOOL in = CKLineConverter::GetMinuteOffset(Min(2013, 1, 4, c.hhmm / 100, c.hhmm % 100), c.sub, offset);
    EXPECT_EQ(in != FALSE, c.offset >= 0) << c.hhmm;
    if (c.offset >= 0) {
      EXPECT_EQ(offset, c.offset) << c.hhmm;
    }
  }
}

TEST(KLineConverter, BarsFollowTheMarketsOwnSessions) {
  // A futures market with a morning break: 9:00-10:15, 10:30-11:30, 13:30-15:00.
  AddTestMarket(0x4300, 1, 1, {{540, 615}, {630, 690}, {810, 900}});
  std::vector<KLineRecord> in;
  for (auto [open, close] : {std::pair{540, 615}, {630, 690}, {810, 900}})
    for (int m = open + 5; m <= close; m += 5)
      in.push_back(Bar(Min(2013, 1, 4, m / 60, m % 60), static_cast<int>(in.size())));
  ASSERT_EQ(in.size(), 45u);
  // The request names 0x4301 while the market was added as 0x4300, so the converter has to find
  // the sessions through the security's market. With the default hours the records before 9:30
  // would be outside every session and stand alone.
  KLineRequestPart part = Part(3, KLINE_DATA_MIN5, 0x4301);
  KLineBuffer* out = ConvertKLineRecords(in.data(), 45, &part, 0, 0);
  ASSERT_NE(out, nullptr);
  // The sessions of 75, 60 and 90 minutes hold 5, 4 and 6 bars of 15 minutes. Indexes 4 and 8 are
  // therefore the last bars before each break, and 5 and 9 the first after it.
  EXPECT_EQ(Sizes(out), std::vector<int>(15, 3));
  EXPECT_EQ(out->m_pData[4].m_dwTime, Min(2013, 1, 4, 10, 15));
  EXPECT_EQ(out->m_pData[5].m_dwTime, Min(2013, 1, 4, 10, 45));
  EXPECT_EQ(out->m_pData[8].m_dwTime, Min(2013, 1, 4, 11, 30));
  EXPECT_EQ(out->m_pData[9].m_dwTime, Min(2013, 1, 4, 13, 45));
  RemoveMarketInfo(0x4300);
}
