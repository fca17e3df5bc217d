#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <tuple>
#include <vector>

#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineFileCheck.h"
#include "datastore/files/KLineTime.h"

namespace {

time_t Local(int y, int mo, int d, int h = 0, int mi = 0) {
  struct tm t {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_isdst = 0;
  return mktime(&t);
}

int ThisYear() {
  time_t now = time(nullptr);
  struct tm t {};
  localtime_r(&now, &t);
  return t.tm_year + 1900;
}

}  // namespace

TEST(KLineTime, OneRuleReadsEveryTimeField) {
  const int year = ThisYear();
  struct Case {
    DWORD value;
    bool valid;
    KLineTimeParts parts;
  } cases[] = {
      {1605121035u, true, {2006, 5, 12, 10, 35}},
      {20060512u, true, {2006, 5, 12, 0, 0}},
      {5121035u, true, {year, 5, 12, 10, 35}},
      {3011030u, true, {year, 3, 1, 10, 30}},
      {2201040931u, true, {2012, 1, 4, 9, 31}},    // past 2^31
      {4212312359u, true, {2032, 12, 31, 23, 59}},  // the last packable minute
      {20371231u, true, {2037, 12, 31, 0, 0}},
      {19000101u, true, {1900, 1, 1, 0, 0}},
      {20051301u, false, {}},
      {20050100u, false, {}},
      {1605122435u, false, {}},
      {1605121060u, false, {}},
      {4294967295u, false, {}},
  };
  for (const Case& c : cases) {
    KLineTimeParts p{};
    EXPECT_EQ(SplitKLineTime(c.value, year, p) != FALSE, c.valid) << c.value;
    if (!c.valid) continue;
    EXPECT_EQ(p.m_nYear, c.parts.m_nYear) << c.value;
    EXPECT_EQ(p.m_nMonth, c.parts.m_nMonth) << c.value;
    EXPECT_EQ(p.m_nDay, c.parts.m_nDay) << c.value;
    EXPECT_EQ(p.m_nHour, c.parts.m_nHour) << c.value;
    EXPECT_EQ(p.m_nMinute, c.parts.m_nMinute) << c.value;
  }
}

TEST(KLineTime, PackingRangeAndRoundTrip) {
  struct Case {
    int y, mo, d, h, mi;
    DWORD expected;
  } cases[] = {
      {2012, 1, 4, 9, 31, 2201040931u},  {2011, 12, 30, 15, 0, 2112301500u}, {2032, 12, 31, 23, 59, 4212312359u},
      {1991, 1, 1, 0, 0, 101010000u},    {2033, 1, 1, 9, 30, 0u},            {1990, 6, 1, 9, 30, 0u},
      {2012, 13, 1, 9, 30, 0u},          {2012, 1, 32, 9, 30, 0u},           {2012, 1, 1, 24, 0, 0u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackKLineMinuteTime(c.y, c.mo, c.d, c.h, c.mi), c.expected) << c.y << "-" << c.mo << "-" << c.d;
    if (c.expected == 0) continue;
    EXPECT_EQ(DecodePackedTime(c.expected), Local(c.y, c.mo, c.d, c.h, c.mi));
  }
}

TEST(KLineTime, MinuteTimesAndDatesFrom2012To2037StayInOrder) {
  // Session minutes around every year end: the packed value (unsigned) must grow with the
  // moment it names, and decode back to it.
  std::vector<DWORD> packed;
  std::vector<time_t> moments;
  for (int y = 2011; y <= 2032; ++y) {
    for (auto [mo, d, h, mi] : {std::tuple{1, 4, 9, 31}, {6, 30, 13, 5}, {12, 31, 15, 0}}) {
      packed.push_back(PackKLineMinuteTime(y, mo, d, h, mi));
      moments.push_back(Local(y, mo, d, h, mi));
    }
  }
  for (size_t i = 0; i < packed.size(); ++i) {
    ASSERT_NE(packed[i], 0u);
    EXPECT_EQ(DecodePackedTime(packed[i]), moments[i]) << packed[i];
    if (i > 0) {
      EXPECT_LT(packed[i - 1], packed[i]) << packed[i];
    }
  }
  // Day dates run on to 2037 (and past the 32-bit time_t end) through the same helpers.
  int previous = 0;
  time_t previousTime = 0;
  for (int y = 2012; y <= 2038; ++y) {
    for (int ymd : {y * 10000 + 101, y * 10000 + 229, y * 10000 + 1231}) {
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const time_t t = DateToTime(ymd);
      ASSERT_NE(t, 0) << ymd;
      EXPECT_EQ(TimeToYmd(t), leap || ymd % 10000 != 229 ? ymd : y * 10000 + 301) << ymd;
      EXPECT_EQ(DecodePackedTime(static_cast<DWORD>(ymd)), t) << ymd;
      EXPECT_GT(ymd, previous);
      EXPECT_GT(t, previousTime);
      previous = ymd;
      previousTime = t;
    }
  }
}

TEST(KLineTime, DateHelpers) {
  EXPECT_EQ(DateToTime(20120101), static_cast<time_t>(1325347200));  // midnight in Shanghai
  EXPECT_EQ(DecodePackedTime(20050301u), Local(2005, 3, 1));
  EXPECT_EQ(DecodePackedTime(1503011030u), Local(2005, 3, 1, 10, 30));
  EXPECT_EQ(DecodePackedTime(3011030u), Local(ThisYear(), 3, 1, 10, 30));
  EXPECT_EQ(DecodePackedTime(20051301u), static_cast<time_t>(-1));
  for (int bad : {18991231, 20051301, 20050001, 20050132, 20050100, 0, 100000000})
    EXPECT_EQ(DateToTime(bad), 0) << bad;
  EXPECT_EQ(TimeToYmd(static_cast<INT64>(Local(2037, 12, 31, 23, 59))), 20371231);
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2012, 1, 1), 15340);
  EXPECT_EQ(DaysFromCivil(2037, 12, 31) - DaysFromCivil(2012, 1, 1), static_cast<int>((Local(2037, 12, 31) - Local(2012, 1, 1)) / 86400));
}

TEST(KLineRecord, FieldsAreLittleEndian32BitAndLengthsChecked) {
  KLineRecord rec{2201040931u, -1, 2, 3, 4, 0x7FFFFFFF, 6, 7, 0x80, 0, 0xDEADBEEF};
  BYTE bytes[80] = {};
  ASSERT_EQ(WriteKLineRecord(rec, bytes, 39), 0u);
  ASSERT_EQ(WriteKLineRecord(rec, bytes, sizeof bytes), 40u);
  const BYTE head[] = {0x23, 0x38, 0x31, 0x83, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(memcmp(bytes, head, sizeof head), 0);
  EXPECT_EQ(bytes[32], 0x80);
  EXPECT_EQ(bytes[36], 0xEF);
  EXPECT_EQ(bytes[39], 0xDE);
  KLineRecord back{};
  EXPECT_FALSE(ReadKLineRecord(bytes, 39, back));
  ASSERT_TRUE(ReadKLineRecord(bytes, 40, back));
  EXPECT_EQ(memcmp(&back, &rec, sizeof rec), 0);

  KLineRecord two[2] = {rec, rec};
  EXPECT_EQ(WriteKLineRecords(two, 2, bytes, 79), 0u);
  EXPECT_EQ(WriteKLineRecords(two, 2, bytes, 80), 80u);
  KLineRecord out[2];
  EXPECT_EQ(ReadKLineRecords(bytes, 79, out, 2), -1);  // not a whole number of records
  EXPECT_EQ(ReadKLineRecords(bytes, 80, out, 1), 1);
  EXPECT_EQ(ReadKLineRecords(bytes, 80, out, 2), 2);
  EXPECT_EQ(ReadKLineRecords(bytes, 0, out, 2), 0);
}

// A record's time is sound exactly when the time rule reads it and its year is at most 2100,
// whichever form it has: checked against the rule itself around every edge of the day form
// (years 1899 to 1900 and 2100 to 2101, month and day 0, 12/13 and 31/32) and of the others.
TEST(KLineRecordCheck, TimeIsSoundExactlyWhenTheTimeRuleReadsIt) {
  auto ruleSays = [](DWORD value) {
    KLineTimeParts parts{};
    return SplitKLineTime(value, 2000, parts) && parts.m_nYear <= 2100;
  };
  std::vector<DWORD> values;
  for (DWORD year : {1899u, 1900u, 1901u, 2024u, 2099u, 2100u, 2101u, 9999u})
    for (DWORD month : {0u, 1u, 2u, 12u, 13u, 99u})
      for (DWORD day : {0u, 1u, 30u, 31u, 32u, 99u}) values.push_back(year * 10000u + month * 100u + day);
  for (DWORD v : {0u, 1u, 1010000u, 12312359u, 18999999u, 19000000u, 21009999u, 21010000u, 99999999u, 100000000u,
                  1605121035u, 1605122460u, 4294967295u})
    values.push_back(v);
  for (const DWORD value : values) {
    KLineRecord r{};
    r.m_dwTime = value;
    EXPECT_EQ(IsSoundKLineRecord(r) != FALSE, ruleSays(value)) << value;
  }
}

// The records kept of a file are exactly its sound ones, in their order, whatever shortcut the
// check takes for the common bar: each case follows sound bars of January (the month the
// shortcut then holds to) and comes before another, with days of that month, of the next one and
// impossible ones, and prices at the edges of the 32-bit range, prices of 0, bars without a
// range, a low above the high and prices outside the bar's.
TEST(KLineRecordCheck, KeptRecordsAreTheSoundOnesInOrder) {
  constexpr INT32 kMin = INT32_MIN, kMax = INT32_MAX;
  // open, high, low, close
  const INT32 prices[][4] = {
      {1050, 1100, 1000, 1080},  {0, 1100, 1000, 0},        {0, 0, 0, 0},             {1200, 0, 0, 900},
      {1000, 1000, 1000, 1000},  {999, 1100, 1000, 1050},   {1050, 1100, 1000, 1101}, {1050, 1000, 1100, 1050},
      {1100, 1000, 1100, 1100},  {kMax, kMin, kMax, kMax},  {-1, 1100, 1000, 1050},   {kMin, kMax, kMin, kMax},
      {kMax, kMax, kMin, 0},     {kMin, kMax, kMin + 1, 5}, {5, kMax - 1, kMin, kMax}, {-5, -1, -10, -7},
      {1, -1, -10, -7},          {-10, kMax, -10, kMax},
  };
  const DWORD times[] = {20240129, 20240131, 20240132, 20240201, 20240100, 20241301, 20231231, 0};
  auto bar = [](DWORD time, const INT32 (&p)[4], INT32 tag) {
    KLineRecord r{};
    r.m_dwTime = time;
    r.m_lOpen = p[0];
    r.m_lHigh = p[1];
    r.m_lLow = p[2];
    r.m_lClose = p[3];
    r.m_lVolume = tag;  // tells the records apart
    return r;
  };
  for (const DWORD time : times)
    for (const auto& p : prices) {
      std::vector<KLineRecord> records = {bar(20240102, prices[0], 0), bar(20240103, prices[0], 1), bar(time, p, 2),
                                          bar(20240305, prices[0], 3)};
      std::vector<INT32> sound;
      for (const KLineRecord& r : records)
        if (IsSoundKLineRecord(r)) sound.push_back(r.m_lVolume);
      const int kept = KeepSoundKLineRecords(records.data(), static_cast<int>(records.size()));
      std::vector<INT32> got;
      for (int i = 0; i < kept; ++i) got.push_back(records[static_cast<size_t>(i)].m_lVolume);
      EXPECT_EQ(got, sound) << time << " " << p[0] << " " << p[1] << " " << p[2] << " " << p[3];
    }
}
