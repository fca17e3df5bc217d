// Building a security's price series from its K-line records: every type under whole,
// single and prepared builds, against the conversion rules written out one record at a
// time; single builds that wait for their first reading; lengths that change from one
// security to the next.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formula/values/AllocHooks.h"
#include "formula/values/KPDataSource.h"
#include "formula/evaluation/WideInstructions.h"

namespace {

constexpr INT32 kRecordNoField = 0x7FFFFFFF;

// Records with every kind of field value: missing in each field in turn, zero, negative,
// the extremes, levels below one and minute times past 2^31. Odd counts leave a last
// record outside the pairs.
std::vector<KLineRecord> AwkwardRecords(int count, INT32 shift) {
  static const INT32 samples[] = {12345, kRecordNoField, 0, -1, INT32(0x80000000), 0x7FFFFFFE, 999, 1, -70000, 3000};
  constexpr int kSamples = int(sizeof samples / sizeof samples[0]);
  std::vector<KLineRecord> recs(size_t(count), KLineRecord{});
  for (int i = 0; i < count; ++i) {
    KLineRecord& r = recs[size_t(i)];
    // Every third record moved by the shift (wrapping), the marker left as it is.
    auto at = [&](int k) {
      const INT32 v = samples[(i + k) % kSamples];
      return v == kRecordNoField || i % 3 ? v : INT32(uint32_t(v) + uint32_t(shift));
    };
    r.m_dwTime = i % 7 == 3 ? DWORD(kRecordNoField) : i % 5 == 4 ? 0xF0000000u + DWORD(i) : 20240102u + DWORD(i);
    r.m_lOpen = at(0);
    r.m_lHigh = at(1);
    r.m_lLow = at(2);
    r.m_lClose = at(3);
    r.m_lAmount = at(4);
    r.m_lVolume = at(5);
    r.m_lLevel = at(6);
  }
  return recs;
}

struct SeriesUnits {
  double volume, amount, price, level;
};

// The value of one field as the rules say, one record at a time.
double RuleValue(const KLineRecord& r, int type, const SeriesUnits& u, bool whole) {
  const auto divided = [](INT32 raw, double unit) {
    if (raw == kRecordNoField) return MissingValue;
    return double(raw) / (unit == 0 ? 1.0 : unit);
  };
  switch (type) {
    case SeriesOpen: return divided(r.m_lOpen, u.price);
    case SeriesHigh: return divided(r.m_lHigh, u.price);
    case SeriesLow: return divided(r.m_lLow, u.price);
    case SeriesClose: return divided(r.m_lClose, u.price);
    case SeriesAmount: return divided(r.m_lAmount, u.amount);
    case SeriesDate: return double(r.m_dwTime);
    case SeriesVolume: {
      if (!whole) return divided(r.m_lVolume, u.volume);
      if (r.m_lVolume == kRecordNoField) return MissingValue;
      // Unsigned shares in whole units; no unit below one, every quotient 0 beyond 2^32.
      const uint64_t unit = u.volume >= 1 ? (u.volume >= 0x1p32 ? uint64_t(1) << 33 : uint64_t(u.volume)) : 1;
      return double(uint64_t(DWORD(r.m_lVolume)) / unit);
    }
    default:
      if (whole && r.m_lLevel < 1) return MissingValue;
      return divided(r.m_lLevel, u.level);
  }
}

bool SameValueBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Compares every series of the types in mask with the rules, position by position.
void ExpectBuiltSeries(const CKPDataSource& s, const std::vector<KLineRecord>& recs, int count, const SeriesUnits& u,
                  bool whole, unsigned mask, const char* what) {
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    if (!(mask & (1u << t))) continue;
    ASSERT_EQ(count, s.GetSeriesCount(t)) << what << " type " << t;
    const SeriesValue* v = s.GetSeries(t);
    ASSERT_NE(nullptr, v) << what << " type " << t;
    for (int i = 0; i < count; ++i) {
      const double want = RuleValue(recs[size_t(i)], t, u, whole);
      EXPECT_TRUE(SameValueBits(want, v[i].value)) << what << " type " << t << " at " << i << ": " << v[i].value
                                              << " instead of " << want;
      EXPECT_EQ(nullptr, v[i].extra);
    }
  }
}

class SeriesBuildTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallDefaultAllocHooks(); }
};

TEST_F(SeriesBuildTest, EveryTypeFollowsItsRulesUnderEveryBuild) {
  const SeriesUnits cases[] = {
      {1, 1, 1000, 1000},            // the usual units
      {100, 10000, 1, 1},            // units of one: the numbers themselves
      {3e9, 3, 3, 0.5},              // odd units, a volume unit near the top of a volume
      {2.5, 1e300, 1e300, 1e-300},   // huge and tiny units
      {0.5, -7, -7, -1000},          // a volume unit below one, negative units
      {1e12, 1, 100, 1000},          // a volume unit beyond every volume: all 0
      {-5, 1, 100, 1000},            // a negative volume unit: nothing divided
      {7, 0.37, 65536, 0x1p-499},    // a whole odd unit, a power of two, a tiny level unit
  };
  const auto recs = AwkwardRecords(41, 0);
  // The series a formula reads together are converted in one pass; 43 records leave three
  // outside the groups of four.
  const auto recs43 = AwkwardRecords(43, 5);
  const unsigned together[] = {1u << SeriesClose | 1u << SeriesVolume,
                               1u << SeriesHigh | 1u << SeriesLow | 1u << SeriesClose,
                               1u << SeriesVolume | 1u << SeriesDate | 1u << SeriesLevel};
  for (const auto& u : cases) {
    CKPDataSource whole;
    whole.levelUnit.value = u.level;
    whole.BuildSeries(recs.data(), 41, u.volume, u.amount, 0, u.price, 2, SeriesAll, false);
    ExpectBuiltSeries(whole, recs, 41, u, true, 0x1FE, "whole");

    CKPDataSource prepared;
    prepared.levelUnit.value = u.level;
    prepared.PrepareSeries(recs.data(), 41, u.volume, u.amount, 0, u.price, 2);
    ExpectBuiltSeries(prepared, recs, 41, u, true, 0x1FE, "prepared");

    CKPDataSource single;
    single.levelUnit.value = u.level;
    for (int t = SeriesOpen; t <= SeriesLevel; ++t)
      single.BuildSeries(recs.data(), 41, u.volume, u.amount, 0, u.price, 2, t, false);
    ExpectBuiltSeries(single, recs, 41, u, false, 0x1FE, "single");

    for (const unsigned types : together) {
      CKPDataSource built;
      built.levelUnit.value = u.level;
      for (int t = SeriesOpen; t <= SeriesLevel; ++t)
        if (types & (1u << t)) built.BuildSeries(recs43.data(), 43, u.volume, u.amount, 0, u.price, 2, t, false);
      ExpectBuiltSeries(built, recs43, 43, u, false, types, "single builds read together");

      // Read after the preparation before: converted together at the first reading.
      CKPDataSource read;
      read.levelUnit.value = u.level;
      read.PrepareSeries(recs.data(), 41, u.volume, u.amount, 0, u.price, 2);
      ExpectBuiltSeries(read, recs, 41, u, true, types, "prepared");
      read.PrepareSeries(recs43.data(), 43, 0, 0, -1, 0, -1);
      ExpectBuiltSeries(read, recs43, 43, u, true, types, "prepared and read together");
    }
  }
}

// A rebuild over the same number of records writes the numbers of the series it reuses and
// nothing else: an extension on any position stays, in the loops that convert four records
// at a time as in the others.
TEST_F(SeriesBuildTest, RebuildsKeepEveryPositionsExtension) {
  const auto first = AwkwardRecords(11, 0), second = AwkwardRecords(11, 9);
  const SeriesUnits u{1, 1, 1000, 1000};
  const bool useWide = UseWideInstructions();
  CKPDataSource s;
  auto build = [&s](const std::vector<KLineRecord>& recs) {
    for (int t : {SeriesClose, SeriesVolume}) s.BuildSeries(recs.data(), 11, 1, 1, 0, 1000, 2, t, false);
  };
  build(first);
  std::vector<SeriesValueExtra*> extras;
  for (int t : {SeriesClose, SeriesVolume})
    for (int i = 0; i < 11; ++i) {
      SeriesValue& v = s.GetSeries(t)[i];
      v.extra = static_cast<SeriesValueExtra*>(HookAlloc(0, 3));
      ASSERT_NE(nullptr, v.extra);
      extras.push_back(v.extra);
    }
  build(second);
  size_t k = 0;
  for (int t : {SeriesClose, SeriesVolume})
    for (int i = 0; i < 11; ++i, ++k) {
      const SeriesValue& v = s.GetSeries(t)[i];
      EXPECT_EQ(extras[k], v.extra) << "type " << t << " at " << i << " wide " << useWide;
      EXPECT_TRUE(SameValueBits(RuleValue(second[size_t(i)], t, u, false), v.value))
          << "type " << t << " at " << i << " wide " << useWide;
    }
}

// Prices spread over the whole 32-bit range, and every price up to 20,000, give exactly
// their quotients by the usual and some odd units, in the plain and the wider loops alike
// (the wider loop divides through the unit's reciprocal where the processor allows).
TEST_F(SeriesBuildTest, DividedPricesAreTheExactQuotients) {
  std::vector<KLineRecord> recs;
  auto add = [&recs](INT32 price) {
    KLineRecord r{};
    r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = r.m_lLevel = price;
    recs.push_back(r);
  };
  for (INT32 p = -1000; p <= 20000; ++p) add(p);
  for (int64_t p = INT32_MIN; p < INT32_MAX - 2; p += 262139) add(INT32(p));
  for (INT32 p : {INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, kRecordNoField, 999999999, -999999999}) add(p);
  const int n = int(recs.size());
  // The first position of a series whose value is not the rule's, or -1.
  auto firstWrong = [&](const CKPDataSource& s, int type, double unit, bool whole) {
    const SeriesValue* v = s.GetSeries(type);
    if (!v || s.GetSeriesCount(type) != n) return 0;
    for (int i = 0; i < n; ++i)
      if (!SameValueBits(RuleValue(recs[size_t(i)], type, {1, 1, unit, unit}, whole), v[i].value)) return i;
    return -1;
  };
  const bool useWide = UseWideInstructions();
  for (double unit : {10.0, 100.0, 1000.0, 10000.0, 3.0, 7.0, 0.37, 1e9, 1e-5, 0x1p-30, 0x1p50}) {
    // A close converted alone, one converted with high and low, a whole build's levels.
    CKPDataSource single, together, whole;
    single.BuildSeries(recs.data(), n, 1, 1, 0, unit, 2, SeriesClose, false);
    for (int type : {SeriesHigh, SeriesLow, SeriesClose})
      together.BuildSeries(recs.data(), n, 1, 1, 0, unit, 2, type, false);
    whole.levelUnit.value = unit;
    whole.BuildSeries(recs.data(), n, 1, 1, 0, unit, 2, SeriesAll, false);
    EXPECT_EQ(-1, firstWrong(single, SeriesClose, unit, false)) << "alone, unit " << unit << " wide " << useWide;
    EXPECT_EQ(-1, firstWrong(together, SeriesClose, unit, false)) << "together, unit " << unit << " wide " << useWide;
    EXPECT_EQ(-1, firstWrong(whole, SeriesLevel, unit, true)) << "levels, unit " << unit << " wide " << useWide;
  }
}

// A unit of 0 leaves the stored one in place; with nothing stored the unit is 1.
TEST_F(SeriesBuildTest, ZeroUnitsKeepTheStoredOnes) {
  const auto recs = AwkwardRecords(9, 0);
  CKPDataSource s;
  s.BuildSeries(recs.data(), 9, 100, 10, 0, 1000, 2, SeriesAll, false);
  s.BuildSeries(recs.data(), 9, 0, 0, -1, 0, -1, SeriesAll, false);
  ExpectBuiltSeries(s, recs, 9, {100, 10, 1000, 1000}, true, 0x1FE, "stored units");
  s.volumeUnit.value = s.amountUnit.value = s.priceUnit.value = s.levelUnit.value = 0;
  s.BuildSeries(recs.data(), 9, 0, 0, -1, 0, -1, SeriesAll, false);
  ExpectBuiltSeries(s, recs, 9, {0, 0, 0, 0}, true, 0x1FE, "units of 0");
}

// Single builds wait for their first reading, each with the units and records of its own
// build, whatever later builds change before the series are read.
TEST_F(SeriesBuildTest, WaitingSeriesKeepTheirOwnBuild) {
  const auto a = AwkwardRecords(25, 0), b = AwkwardRecords(40, 7);
  CKPDataSource s;
  s.BuildSeries(a.data(), 25, 1, 1, 0, 1000, 2, SeriesClose, false);
  s.BuildSeries(a.data(), 25, 10, 1, 0, 100, 2, SeriesHigh, false);
  s.BuildSeries(a.data(), 25, 10, 1, 0, 100, 2, SeriesVolume, false);
  EXPECT_EQ(a.data(), s.records);
  EXPECT_EQ(25, s.convertedCount);
  // Another security's close: the waiting high and volume are taken from their records.
  s.BuildSeries(b.data(), 40, 1, 1, 0, 1000, 2, SeriesClose, false);
  ExpectBuiltSeries(s, a, 25, {10, 1, 100, 1000}, false, 1u << SeriesHigh | 1u << SeriesVolume, "earlier records");
  ExpectBuiltSeries(s, b, 40, {1, 1, 1000, 1000}, false, 1u << SeriesClose, "later records");

  // A whole build or a keeping build after single builds sees them converted first.
  s.BuildSeries(a.data(), 25, 1, 1, 0, 1000, 2, SeriesOpen, false);
  s.BuildSeries(b.data(), 40, 0, 0, -1, 0, -1, SeriesOpen, true);
  const SeriesValue* open = s.GetSeries(SeriesOpen);
  ASSERT_EQ(40, s.GetSeriesCount(SeriesOpen));
  for (int i = 0; i < 40; ++i)
    EXPECT_TRUE(SameValueBits(RuleValue(i < 25 ? a[size_t(i)] : b[size_t(i)], SeriesOpen, {1, 1, 1000, 1000}, false),
                         open[i].value))
        << i;

  // Handed out only once read.
  s.BuildSeries(a.data(), 25, 1, 1, 0, 1000, 2, SeriesLow, false);
  const SeriesValue* low = s.GetSeries(SeriesLow);
  EXPECT_TRUE(s.HoldsSeries(low, 25));
  s.BuildSeries(b.data(), 25, 1, 1, 0, 1000, 2, SeriesLow, false);
  EXPECT_FALSE(s.HoldsSeries(low, 25)) << "waiting for its reading";
  EXPECT_EQ(low, s.GetSeries(SeriesLow)) << "the same length reuses the block";
  EXPECT_TRUE(s.HoldsSeries(low, 25));
}

// Prepared series are converted when read, those a formula read of the security before
// together with the first of them; one converted ahead of its reading follows a later
// build's records as if it had waited, and without records nothing is shown at all.
TEST_F(SeriesBuildTest, PreparedSeriesReadTogetherFollowTheirRecords) {
  const auto a = AwkwardRecords(25, 0), b = AwkwardRecords(40, 7), c = AwkwardRecords(10, 3);
  const SeriesUnits u{100, 1, 1000, 1000};
  const unsigned hlc = 1u << SeriesHigh | 1u << SeriesLow | 1u << SeriesClose;
  CKPDataSource s;
  s.PrepareSeries(a.data(), 25, u.volume, u.amount, 0, u.price, 2);
  ExpectBuiltSeries(s, a, 25, u, true, hlc, "first security");
  s.PrepareSeries(b.data(), 40, 0, 0, -1, 0, -1);
  ExpectBuiltSeries(s, b, 40, u, true, 1u << SeriesClose | hlc, "second security");

  s.PrepareSeries(a.data(), 25, 0, 0, -1, 0, -1);
  ExpectBuiltSeries(s, a, 25, u, true, 1u << SeriesClose, "close read first");
  s.BuildSeries(c.data(), 10, 0, 0, -1, 0, -1, SeriesOpen, true);
  ExpectBuiltSeries(s, c, 10, u, true, 1u << SeriesHigh | 1u << SeriesLow, "after a build from other records");
  ExpectBuiltSeries(s, c, 10, u, false, 1u << SeriesOpen, "the build itself");

  s.PrepareSeries(nullptr, 0, 0, 0, -1, 0, -1);
  for (int t = SeriesOpen; t <= SeriesLevel; ++t) {
    EXPECT_EQ(0, s.GetSeriesCount(t)) << t;
    EXPECT_EQ(nullptr, s.GetSeries(t)) << t;
  }
  s.PrepareSeries(a.data(), 25, 0, 0, -1, 0, -1);
  s.BuildSeries(nullptr, 0, 0, 0, -1, 0, -1, SeriesOpen, false);
  EXPECT_EQ(0, s.GetSeriesCount(SeriesClose)) << "no records to convert from";
}

// Securities of other lengths one after another, built whole, single or prepared: every
// series takes the length and values of its own build, and a block of the same length
// keeps its place and the extensions hung on its values.
TEST_F(SeriesBuildTest, LengthsChangeFromOneSecurityToTheNext) {
  std::vector<std::vector<KLineRecord>> securities;
  const int lengths[] = {10, 40, 25, 40, 1, 40, 3};
  for (int n : lengths) securities.push_back(AwkwardRecords(n, INT32(securities.size())));
  const SeriesUnits u{1, 1, 1000, 1000};
  CKPDataSource s;
  for (size_t k = 0; k < securities.size(); ++k) {
    const auto& recs = securities[k];
    const int n = int(recs.size());
    switch (k % 3) {
      case 0: s.BuildSeries(recs.data(), n, 1, 1, 0, 1000, 2, SeriesAll, false); break;
      case 1: s.PrepareSeries(recs.data(), n, 1, 1, 0, 1000, 2); break;
      default:
        for (int t : {SeriesClose, SeriesVolume, SeriesLevel}) s.BuildSeries(recs.data(), n, 1, 1, 0, 1000, 2, t, false);
        break;
    }
    const unsigned read = k % 3 == 2 ? (1u << SeriesClose | 1u << SeriesVolume | 1u << SeriesLevel) : 0x1FEu;
    ExpectBuiltSeries(s, recs, n, u, k % 3 != 2, read, "security");
  }

  // The same length again: the block and its extensions stay.
  const auto& last = securities.back();
  SeriesValue* close = s.GetSeries(SeriesClose);
  close[1].extra = static_cast<SeriesValueExtra*>(HookAlloc(0, 3));
  ASSERT_NE(nullptr, close[1].extra);
  SeriesValueExtra* extra = close[1].extra;
  s.BuildSeries(last.data(), 3, 1, 1, 0, 100, 2, SeriesClose, false);
  EXPECT_EQ(close, s.GetSeries(SeriesClose));
  EXPECT_EQ(extra, close[1].extra);
  EXPECT_TRUE(SameValueBits(RuleValue(last[1], SeriesClose, {1, 1, 100, 1000}, false), close[1].value));
}

}  // namespace
