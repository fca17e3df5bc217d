/*
 * Exercises the in-place sorting of fixed-size records in both directions, the binary search over
 * a sorted range and the comparison of two keys. Rows are built in a vector, and a RecordSortSpec
 * points the functions at that memory with a record size, key offset, key type and index range, so
 * the vector must not reallocate while its spec is in use. Random results are judged with
 * CompareRecordKeys, which has its own test against fixed values, and an id in the record tells
 * where it started.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/tables/KLineRecord.h"
#include "datastore/files/RecordSort.h"

namespace {

// A record with a key of every kind, at odd offsets as in packed tables.
#pragma pack(push, 1)
struct Row {
  // With packing of 1 this single byte shifts text to offset 1, i32 to 7, u32 to 11 and f64 to 23,
  // and makes the record 35 bytes long.
  BYTE tag;
  char text[6];
  INT32 i32;
  DWORD u32;
  SHORT i16;
  WORD u16;
  float f32;
  double f64;
  INT32 id;  // original position
};
#pragma pack(pop)

RecordSortSpec SpecOf(std::vector<Row>& rows, size_t offset, SHORT type) {
  RecordSortSpec spec;
  spec.data = rows.data();
  spec.recordSize = sizeof(Row);
  spec.keyOffset = static_cast<SHORT>(offset);
  spec.keyType = type;
  spec.first = 0;
  // The range is inclusive, so 40 rows give last = 39.
  spec.last = static_cast<INT>(rows.size()) - 1;
  return spec;
}

// The fixed seed makes a failure repeatable. Text bytes fall in 0x41-0x44 or 0xB1-0xB4 and are
// never zero, so no text is cut short and checking neighbours is enough to prove the whole order.
std::vector<Row> RandomRows(int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Row> rows(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    Row& r = rows[static_cast<size_t>(i)];
    memset(&r, 0, sizeof r);
    // Whole 6-byte texts, low and high (GBK lead) bytes; cut texts are compared above.
    for (int k = 0; k < 6; ++k) r.text[k] = static_cast<char>(0x41 + rng() % 4 + (rng() % 5 == 0 ? 0x70 : 0));
    // Only 2000 values are possible, so the 3000-row runs are bound to contain duplicate keys.
    r.i32 = static_cast<INT32>(rng() % 2000) - 1000;
    r.u32 = rng() % 3 == 0 ? 0x80000000u + rng() % 1000 : rng() % 1000;  // above 2^31 too
    r.i16 = static_cast<SHORT>(static_cast<int>(rng() % 2000) - 1000);
    // The high values, 0xFF00 to 0xFFC7, would be negative as SHORT, so a signed comparison would
    // put them before the small ones.
    r.u16 = static_cast<WORD>(rng() % 3 == 0 ? 0xFF00 + rng() % 200 : rng() % 200);
    // Eighths are exact in binary, so no rounding blurs which keys are equal.
    r.f32 = static_cast<float>(static_cast<int>(rng() % 2000) - 1000) / 8.0f;
    r.f64 = static_cast<double>(static_cast<int>(rng() % 2000) - 1000) / 16.0;
    r.id = i;
  }
  return rows;
}

// For a text key the type is its length in bytes, hence the 6 for text; numeric keys use the named
// constants.
struct KeyCase {
  const char* name;
  size_t offset;
  SHORT type;
};

const KeyCase kKeyCases[] = {
    {"text", offsetof(Row, text), 6},         {"int32", offsetof(Row, i32), kKeyInt32},
    {"uint32", offsetof(Row, u32), kKeyUInt32}, {"int32b", offsetof(Row, i32), kKeyInt32B},
    {"uint32b", offsetof(Row, u32), kKeyUInt32B}, {"int16", offsetof(Row, i16), kKeyInt16},
    {"uint16", offsetof(Row, u16), kKeyUInt16}, {"float", offsetof(Row, f32), kKeyFloat},
    {"double", offsetof(Row, f64), kKeyDouble},
};

const BYTE* KeyAt(const std::vector<Row>& rows, size_t i, size_t offset) {
  return reinterpret_cast<const BYTE*>(&rows[i]) + offset;
}

}  // namespace

TEST(RecordSort, CompareKeysByType) {
  // The zero at index 3 ends the comparison with "ABCD" as equal, and x and y are never reached.
  // Such equality is not transitive: "AB" equals both "ABC" and "ABD", which differ from each
  // other.
  const char abc[6] = {'A', 'B', 'C', 0, 'x', 'y'};
  const char abcd[6] = {'A', 'B', 'C', 'D', 0, 0};
  const char zeroFirst[6] = {0, 'B', 0, 0, 0, 0};
  // Here the zero at index 2 must not stop the comparison, because the first byte is zero as well;
  // Q against R at index 3 decides.
  const char zeroFirstQ[6] = {0, 'B', 0, 'Q', 0, 0}, zeroFirstR[6] = {0, 'B', 0, 'R', 0, 0};
  // As signed char 0xB9 would be -71 and sort before 0x41; GBK lead bytes have to come after
  // ASCII.
  const BYTE high[2] = {0xB9, 0xFA}, low[2] = {0x41, 0x42};
  const WORD ffff = 0xFFFF, one = 1;
  const DWORD big = 0x80000001u, small = 5;
  // A NaN gives -1 on either side, even against itself, so swapping the arguments does not flip
  // the sign and NaN keys have no consistent order.
  const float fnan = NAN, f1 = 1.0f;
  const double dnan = NAN, d2 = 2.0, d1 = 1.0;
  struct Case {
    const char* name;
    const void* a;
    const void* b;
    int type;
    int expected;
  } cases[] = {
      {"text cut at zero equals longer", abc, abcd, 6, 0},
      {"text longer vs cut", abcd, abc, 6, 0},
      {"text first byte zero not cut", zeroFirst, abc, 6, -1},
      {"text bytes unsigned", high, low, 2, 1},
      {"text first byte zero compares every byte", zeroFirstQ, zeroFirstR, 6, -1},
      {"uint16 0xFFFF after 1", &ffff, &one, kKeyUInt16, 1},
      {"int16 0xFFFF before 1", &ffff, &one, kKeyInt16, -1},
      {"uint32 above 2^31 after", &big, &small, kKeyUInt32, 1},
      {"int32 above 2^31 before", &big, &small, kKeyInt32, -1},
      {"uint32 -4", &big, &small, kKeyUInt32B, 1},
      {"int32 -3", &big, &small, kKeyInt32B, -1},
      {"float nan is less", &fnan, &f1, kKeyFloat, -1},
      {"float nan both ways", &f1, &fnan, kKeyFloat, -1},
      {"double", &d2, &d1, kKeyDouble, 1},
      {"double nan", &dnan, &dnan, kKeyDouble, -1},
      {"double equal", &d1, &d1, kKeyDouble, 0},
      {"type 0 equal", &big, &small, 0, 0},
      {"type -9 equal", &big, &small, -9, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CompareRecordKeys(c.a, c.b, c.type), c.expected) << c.name;
}

TEST(RecordSort, SortsEveryKeyTypeBothWaysAndFindsEachKey) {
  for (const KeyCase& k : kKeyCases) {
    for (int n : {3, 11, 12, 257, 3000}) {
      for (bool ascending : {true, false}) {
        // The seed leaves out the direction, so both sorts start from the same rows; for n = 12
        // and offset 7 it is 379 each time.
        std::vector<Row> rows = RandomRows(n, static_cast<unsigned>(n * 31 + k.offset));
        const std::vector<Row> original = rows;
        RecordSortSpec spec = SpecOf(rows, k.offset, k.type);
        ascending ? SortRecordsAscending(&spec) : SortRecordsDescending(&spec);
        // Ordered, and a permutation of the input (whole records moved).
        std::vector<int> seen(static_cast<size_t>(n), 0);
        for (size_t i = 0; i < rows.size(); ++i) {
          // Comparing with the original row at this id catches a record whose fields were moved
          // only in part.
          ASSERT_EQ(memcmp(&rows[i], &original[static_cast<size_t>(rows[i].id)], sizeof(Row)), 0);
          ++seen[static_cast<size_t>(rows[i].id)];
          if (i == 0) continue;
          const int c = CompareRecordKeys(KeyAt(rows, i - 1, k.offset), KeyAt(rows, i, k.offset), k.type);
          ASSERT_TRUE(ascending ? c <= 0 : c >= 0) << k.name << " n=" << n << " at " << i;
        }
        // A record copied over another would still pass the byte comparison, but its count would
        // be 2 and the lost one's 0.
        for (int s : seen) ASSERT_EQ(s, 1);
        for (size_t i = 0; i < rows.size(); i += 7) {
          // The direction must match the sort just done. With duplicates the search may land on
          // another row than i, so the keys are compared, not the indexes.
          const int found = BinarySearchRecords(&spec, KeyAt(rows, i, k.offset), ascending);
          ASSERT_GE(found, 0) << k.name;
          EXPECT_EQ(CompareRecordKeys(KeyAt(rows, static_cast<size_t>(found), k.offset), KeyAt(rows, i, k.offset),
                                      k.type), 0);
        }
      }
    }
  }
}

TEST(RecordSort, AdversarialOrdersEndSorted) {
  // Organ-pipe and sawtooth orders push the range stack to its limit; the final pass
  // still has to leave the range exact.
  for (bool ascending : {true, false}) {
    std::vector<Row> rows(6000);
    for (size_t i = 0; i < rows.size(); ++i) {
      memset(&rows[i], 0, sizeof(Row));
      // Magnitudes climb to 3000 and fall back to 1, with even positions negative: 0, 1, -2, 3 and
      // so on. Positions m and 6000 - m have the same parity, so nearly every key occurs twice.
      rows[i].i32 = static_cast<INT32>(i < 3000 ? i : 6000 - i) * (i % 2 ? 1 : -1);
      rows[i].id = static_cast<INT32>(i);
    }
    RecordSortSpec spec = SpecOf(rows, offsetof(Row, i32), kKeyInt32);
    ascending ? SortRecordsAscending(&spec) : SortRecordsDescending(&spec);
    for (size_t i = 1; i < rows.size(); ++i)
      ASSERT_TRUE(ascending ? rows[i - 1].i32 <= rows[i].i32 : rows[i - 1].i32 >= rows[i].i32) << i;
  }
}

TEST(RecordSort, RangesAndDegenerateDescriptors) {
  std::vector<Row> rows = RandomRows(40, 7);
  const std::vector<Row> original = rows;
  // Covers all 40 rows, so a write outside the given range shows too.
  auto unchanged = [&] { return memcmp(rows.data(), original.data(), rows.size() * sizeof(Row)) == 0; };

  RecordSortSpec spec = SpecOf(rows, offsetof(Row, i32), kKeyInt32);
  spec.first = 5;
  spec.last = 5;
  SortRecordsAscending(&spec);
  EXPECT_TRUE(unchanged());
  // With first = 5 and last = 4 the range is empty: the sort moves nothing and the search returns
  // -1, though the key exists in row 5.
  spec.last = 4;
  SortRecordsDescending(&spec);
  EXPECT_TRUE(unchanged());
  EXPECT_EQ(BinarySearchRecords(&spec, &rows[5].i32, TRUE), -1);
  spec = SpecOf(rows, offsetof(Row, i32), kKeyInt32);
  spec.recordSize = 0;
  SortRecordsAscending(&spec);
  spec.recordSize = -4;
  SortRecordsDescending(&spec);
  EXPECT_TRUE(unchanged());
  SortRecordsAscending(nullptr);
  EXPECT_EQ(BinarySearchRecords(nullptr, &rows[0].i32, TRUE), -1);
  spec = SpecOf(rows, offsetof(Row, i32), kKeyInt32);
  EXPECT_EQ(BinarySearchRecords(&spec, nullptr, TRUE), -1);

  // Only the given range moves.
  spec = SpecOf(rows, offsetof(Row, i32), kKeyInt32);
  spec.first = 10;
  spec.last = 29;
  SortRecordsAscending(&spec);
  EXPECT_EQ(memcmp(rows.data(), original.data(), 10 * sizeof(Row)), 0);
  EXPECT_EQ(memcmp(&rows[30], &original[30], 10 * sizeof(Row)), 0);
  // The unary plus makes a temporary copy, since the macro takes its arguments by reference and a
  // reference cannot bind to a packed field.
  for (int i = 11; i <= 29; ++i) EXPECT_LE(+rows[static_cast<size_t>(i - 1)].i32, +rows[static_cast<size_t>(i)].i32);

  // Two records: swapped only when out of order.
  std::vector<Row> two = RandomRows(2, 1);
  two[0].i32 = 1;
  two[1].i32 = 2;
  RecordSortSpec pair = SpecOf(two, offsetof(Row, i32), kKeyInt32);
  // Ids are 0 and 1 from RandomRows, so the first id shows whether the pair was swapped.
  SortRecordsAscending(&pair);
  EXPECT_EQ(+two[0].id, 0);
  SortRecordsDescending(&pair);
  EXPECT_EQ(+two[0].id, 1);

  // Keys that always compare equal: nothing is ordered, the search meets the middle.
  spec = SpecOf(rows, offsetof(Row, i32), 0);
  SortRecordsAscending(&spec);
  // The first probe of 0 to 39 is (0 + 39) / 2 = 19, and it already counts as a match.
  EXPECT_EQ(BinarySearchRecords(&spec, &rows[0].i32, TRUE), 19);
}

TEST(RecordSort, PackedMinuteTimesOrderAsUnsigned) {
  // Minute times from 2011 to 2032 straddle 2^31; day dates run to 2037.
  std::vector<KLineRecord> recs;
  for (DWORD t : {2212311500u, 2101041000u, 4212311459u, 2112300935u, 2201040931u, 3001021300u})
    recs.push_back(KLineRecord{t, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  RecordSortSpec spec;
  spec.data = recs.data();
  spec.recordSize = sizeof(KLineRecord);
  spec.keyOffset = 0;
  // Four of these times lie above 2147483648. Under a signed key type they would be negative and
  // sort ahead of 2101041000.
  spec.keyType = kKeyUInt32;
  spec.first = 0;
  spec.last = static_cast<INT>(recs.size()) - 1;
  SortRecordsAscending(&spec);
  const DWORD expected[] = {2101041000u, 2112300935u, 2201040931u, 2212311500u, 3001021300u, 4212311459u};
  for (size_t i = 0; i < recs.size(); ++i) EXPECT_EQ(recs[i].m_dwTime, expected[i]);
  const DWORD key = 3001021300u;
  EXPECT_EQ(BinarySearchRecords(&spec, &key, TRUE), 4);
}

TEST(RecordSort, NameKeysKeepTheirOrderEqualPrefixesAndEmptyNamesIncluded) {
  // 16-byte GBK names as the security records hold them: zero-padded, not terminated when 16
  // long. A name that ends where a longer one goes on compares equal to it, so where such
  // names end depends on the exchanges of the sort itself: the order below is the one users
  // have always seen, sorted both ways and back.
  struct Name {
    char text[16];
    INT32 id;
  };
  // The ids in the expected orders are positions in this list, so inserting or moving a name
  // changes them all. Names 8 and 9 fill all 16 bytes and differ only in the last.
  const char* const kNames[] = {
      "",
      "\xD6\xD0\xB9\xFA",
      "\xD6\xD0\xB9\xFA\xC6\xBD\xB0\xB2",
      "\xD6\xD0\xB9\xFA\xD2\xF8\xD0\xD0",
      "ABC",
      "ABCD",
      "AB",
      "ST\xD6\xD0",
      "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0",
      "\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD0\xC6\xD6\xB7\xA2\xD2\xF8\xD0\xD1",
      ("\x80" "A"),
      "zz",
      "A\xFF",
      "",
      "\xD6\xD0",
      "ABD",
      "\xC6\xD6\xB7\xA2\xD2\xF8",
      " ",
  };
  std::vector<Name> names;
  for (const char* s : kNames) {
    Name n{};
    // The zeroed record supplies the padding, and a 16-byte name is copied without a terminator.
    memcpy(n.text, s, std::min<size_t>(strlen(s), sizeof n.text));
    n.id = static_cast<INT32>(names.size());
    names.push_back(n);
  }
  // A name whose first byte is zero counts all its bytes.
  names[13].text[3] = 'X';
  RecordSortSpec spec;
  spec.data = names.data();
  spec.recordSize = sizeof(Name);
  spec.keyOffset = 0;
  spec.keyType = sizeof(Name::text);
  spec.first = 0;
  spec.last = static_cast<INT>(names.size()) - 1;
  auto order = [&] {
    std::string ids;
    for (const Name& n : names) ids += std::to_string(n.id) + " ";
    return ids;
  };
  SortRecordsAscending(&spec);
  // Ids 6, 5 and 4 are "AB", "ABCD" and "ABC", which all compare equal, so their order comes from
  // the exchanges alone. Id 0 precedes 13 because byte 3 is zero against 'X'.
  EXPECT_EQ(order(), "0 13 17 6 5 4 15 12 7 11 10 16 8 9 14 2 3 1 ");
  // Starts from the previous result, not from the list, so the three sorts must stay in this
  // sequence. The outcome is the exact mirror of the ascending order.
  SortRecordsDescending(&spec);
  EXPECT_EQ(order(), "1 3 2 14 9 8 16 10 11 7 12 15 4 5 6 17 13 0 ");
  SortRecordsAscending(&spec);
  EXPECT_EQ(order(), "0 13 17 6 5 4 15 12 7 11 10 16 8 9 14 2 3 1 ");
}
