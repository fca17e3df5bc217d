/*
 * Exercises the readers of the side files: broker seats, Hong Kong static records, negative-index
 * value tables and memo indexes. Each test writes its input below the installation folder, lets
 * the reader load it and compares what the look-ups give. Some files are overwritten between two
 * loads to tell a kept table from one read again, so the order of writes, loads and look-ups
 * matters. For the binary Hong Kong file, a helper builds a well-formed image whose index and
 * records a test can then damage before writing it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/Folders.h"
#include "core/securities/StockKey.h"
#include "core/info/BrokerTable.h"
#include "core/info/HKStaticData.h"
#include "core/info/MemoIndex.h"
#include "core/info/NegativeIndexTables.h"
#include "tests/core/Installation.h"
#include "InfoTestUtil.h"
#include "tests/core/TestUtil.h"

namespace {

// Each code is read as at most 4 bytes, so a code that fills its field needs no terminating zero.
// A null broker gives an empty list, which turns a failed Find into a mismatch instead of a crash.
std::vector<std::string> Seats(const BrokerInfo* b) {
  std::vector<std::string> v;
  for (int i = 0; b && i < b->m_nCount; ++i) v.emplace_back(b->GetSeatCode(i), strnlen(b->GetSeatCode(i), 4));
  return v;
}

TEST(BrokerSeats, TableFromTheIniFile) {
  Installation::Write("Setting/brokers.ini",
                      "[BROKER]\r\nNUM=6\r\n[DETAIL]\r\n"
                      "NC0=First\r\nNE0=First Ltd\r\nCS0=1000\r\nCE0=1003\r\nCO0=2001,20029\r\nTEL0=555\r\n"
                      "NC1=Bare\r\n"
                      "NC2=Huge\r\nCS2=1\r\nCE2=201\r\n"
                      "NC3=First\r\nCO3=7777\r\n"
                      "NC4=Taker\r\nCO4=2001\r\n"
                      "NC5=Reversed\r\nCS5=10\r\nCE5=8\r\nCO5=3001,3002,3003\r\n");
  CBrokerTable table;
  // Four of the six entries remain: NC2 spans 1 to 201, which is 201 seats, and NC3 repeats the
  // name First.
  EXPECT_EQ(4, table.Load(Sys("Setting/brokers.ini")));
  const BrokerInfo* first = table.Find("First");
  ASSERT_NE(nullptr, first);
  // The range 1000 to 1003 comes first, then the listed codes, with 20029 cut to 2002. Code 2001
  // stays in this record even though looking it up leads to Taker.
  EXPECT_EQ((std::vector<std::string>{"1000", "1001", "1002", "1003", "2001", "2002"}), Seats(first));
  EXPECT_STREQ("555", first->m_szTelephone);
  EXPECT_EQ(first, table.Find("First Ltd"));
  EXPECT_EQ(first, table.Find("1002"));
  // A broker with neither a range nor listed codes still holds one seat, 0000.
  EXPECT_EQ((std::vector<std::string>{"0000"}), Seats(table.Find("Bare")));
  EXPECT_EQ(nullptr, table.Find("Huge"));   // more than 200 seats
  EXPECT_EQ(nullptr, table.Find("7777"));   // a second broker of the same name is dropped
  EXPECT_EQ(table.Find("Taker"), table.Find("2001"));  // a later broker takes the code over
  // A range that ends below its start adds no seats; the record holds the listed codes.
  EXPECT_EQ((std::vector<std::string>{"3001", "3002", "3003"}), Seats(table.Find("Reversed")));
  EXPECT_EQ(nullptr, table.Find(""));

  Installation::Write("Setting/brokers.ini", "[BROKER]\r\n");
  // A fresh table, so the -1 for a file without NUM owes nothing to the brokers loaded above.
  CBrokerTable empty;
  EXPECT_EQ(-1, empty.Load(Sys("Setting/brokers.ini")));
}

// hkstatic.dat with records of the given sizes (value at 124 = 100 * (i + 1)) and index
// entries that the test may bend.
struct HKFile {
  std::string header;
  std::vector<HKStaticIndexEntry> index;
  std::string records;
  // The order is the file layout: 16 header bytes, the index entries, then the records that the
  // entries point to.
  std::string Bytes() const {
    std::string s = header;
    for (const auto& e : index) s.append(reinterpret_cast<const char*>(&e), sizeof e);
    return s + records;
  }
};
HKFile MakeHKFile(const std::vector<std::pair<const char*, int>>& codes) {
  HKFile f;
  f.header = Int(HK_STATIC_MAGIC) + Int(0) + Int(0) + Int((INT32)codes.size());
  // Offsets count from the start of the file, past the header and the whole index. With three
  // codes the first record begins at 16 + 16 * 3 = 64.
  int offset = 16 + 16 * (int)codes.size();
  for (size_t i = 0; i < codes.size(); ++i) {
    HKStaticIndexEntry e{};
    std::memcpy(e.m_key, Key(0x2001, codes[i].first).data(), 8);
    e.m_lOffset = offset;
    e.m_lSize = codes[i].second;
    std::string record(codes[i].second, 'r');
    // The lot size takes bytes 124 to 127, so a record shorter than 128 bytes gets none.
    if (record.size() >= 128) record.replace(124, 4, Int(100 * (INT32)(i + 1)));
    f.records += record;
    offset += codes[i].second;
    f.index.push_back(e);
  }
  return f;
}

TEST(HKStatic, IndexRecordsAndLotSizes) {
  // 00005 is listed twice, at i = 0 with lot size 100 and at i = 2 with 300, so the value found
  // tells which entry was kept.
  HKFile f = MakeHKFile({{"00005", 200}, {"00700", 130}, {"00005", 150}});
  Installation::Write("Setting/hk.dat", f.Bytes());
  HKStaticData data;
  EXPECT_EQ(1, data.Load(Sys("Setting/hk.dat")));
  EXPECT_EQ(2, data.Load(Sys("Setting/hk.dat")));  // loaded once: the number of codes
  StockKey k5, k700, none;
  k5.Set(0x2001, "00005");
  k700.Set(0x2001, "00700");
  none.Set(0x2001, "09999");
  int size = 0;
  ASSERT_NE(nullptr, data.Find(&k5, &size));
  EXPECT_EQ(150, size);  // the later entry of a code wins
  EXPECT_EQ(300, data.GetLotSize(&k5));
  EXPECT_EQ(200, data.GetLotSize(&k700));
  EXPECT_EQ(1, data.GetLotSize(&none));
  // A lot size can be set for a code that has no record in the file; until then the answer is the
  // default of 1.
  data.SetLotSize(&none, 500);
  EXPECT_EQ(500, data.GetLotSize(&none));
  EXPECT_EQ(1, data.GetLotSize(nullptr));
}

TEST(HKStatic, RefusedFilesAndEntriesOutsideTheFile) {
  const std::string log = "Setting/runlog.dat";
  struct Case {
    const char* what;
    std::string bytes;
    const char* line;  // UTF-8, or null when the file loads
  } cases[] = {
      {"magic", Int(1) + std::string(12, '\0'), "非法的港股静态文件"},
      {"header", Int(HK_STATIC_MAGIC), "读港股静态文件头失败"},
      {"count beyond the file", Int(HK_STATIC_MAGIC) + Int(0) + Int(0) + Int(0x7FFFFFF), "非法的港股静态文件"},
      {"negative count", Int(HK_STATIC_MAGIC) + Int(0) + Int(0) + Int(-3), "非法的港股静态文件"},
  };
  for (const Case& c : cases) {
    // The log is emptied for each case because several cases expect the same message, and an
    // earlier one would otherwise satisfy the search. The count 0x7FFFFFF is chosen for its size:
    // 16 + 16 * 0x7FFFFFF is 2147483648, one more than an INT32 holds.
    Installation::Write(log, "");
    Installation::Write("Setting/hk.dat", c.bytes);
    HKStaticData data;
    EXPECT_EQ(-1, data.Load(Sys("Setting/hk.dat"))) << c.what;
    EXPECT_NE(std::string::npos, Installation::Read(log).find(Gbk(c.line))) << c.what;
  }
  HKStaticData missing;
  EXPECT_EQ(-1, missing.Load(Sys("Setting/none.dat")));

  // An entry pointing past the end and a record cut short give nothing for their codes.
  HKFile f = MakeHKFile({{"00001", 140}, {"00002", 140}, {"00003", 140}});
  f.index[0].m_lOffset = 0x7FFFFF00;
  f.index[1].m_lSize = -4;
  // The third record starts at 64 + 2 * 140 = 344 and should end at 484, but the file now stops at
  // 474.
  f.records.resize(f.records.size() - 10);
  Installation::Write("Setting/hk.dat", f.Bytes());
  HKStaticData data;
  // Bad entries do not fail the load: it still returns 1, with nothing indexed.
  ASSERT_EQ(1, data.Load(Sys("Setting/hk.dat")));
  EXPECT_EQ(0, data.GetIndexedCount());
  StockKey k;
  k.Set(0x2001, "00003");
  EXPECT_EQ(nullptr, data.Find(&k));
  EXPECT_EQ(1, data.GetLotSize(&k));
}

TEST(NegativeIndex, MarketKeysAndValueTables) {
  struct KeyCase {
    WORD type;
    const char* key;
  } keys[] = {{0x1101, "1100"}, {0x1100, "1100"}, {0x120F, "1200"}, {0x2001, "2000"}, {0x8001, "FFFF"}, {0xF000, "FFFF"}};
  // The low byte plays no part in these keys: 0x1101 and 0x1100 both give 1100, and 0x120F gives
  // 1200.
  for (const KeyCase& c : keys) EXPECT_EQ(c.key, S(GetNegativeIndexMarketKey(c.type))) << std::hex << c.type;

  Installation::Write("Setting/NegativeIndex.ini", "[SHOWVALUE]\r\n1100=\r\n2000=hk.ini\r\n");
  // Byte 2 separates the name=value parts, and only the first equals sign splits a part, so c
  // holds "3,d=4". The literal is broken before b because b is a hexadecimal digit and would be
  // taken into the \x02 escape.
  Installation::Write("Setting/1100.ini",
                      "[INFO]\r\n600000=a=1\x02" "b=2\x02novalue\x02=x\r\n600036=c=3,d=4\r\n");
  CNegativeIndexTables tables;
  tables.LoadSettings();
  EXPECT_EQ(1, tables.LoadInfo(0x1101, TRUE));
  CString value;
  struct ValueCase {
    const char* name;
    const char* value;
  } values[] = {{"600000-a", "1"}, {"600000-b", "2"}, {"600000-novalue", ""}, {"600000-", ""}, {"600036-c", "3,d=4"}};
  for (const ValueCase& c : values) {
    tables.GetValue(0x1101, c.name, value);
    EXPECT_EQ(c.value, S(value)) << c.name;
  }
  // A second load waits for an unload; then the file is read again.
  Installation::Write("Setting/1100.ini", "[INFO]\r\n600000=a=9\r\n");
  // 0x1102 shares the key 1100 with 0x1101, so this finds the table already loaded and the old
  // value 1 stays.
  EXPECT_EQ(1, tables.LoadInfo(0x1102, TRUE));
  tables.GetValue(0x1101, "600000-a", value);
  EXPECT_EQ("1", S(value));
  // FALSE unloads the table and returns 0. The look-up after it must also clear the caller's
  // string, which still holds "1".
  EXPECT_EQ(0, tables.LoadInfo(0x1101, FALSE));
  tables.GetValue(0x1101, "600000-a", value);
  EXPECT_EQ("", S(value));
  EXPECT_EQ(1, tables.LoadInfo(0x1101, TRUE));
  tables.GetValue(0x1101, "600000-a", value);
  EXPECT_EQ("9", S(value));
  // A listed market without its file and an unlisted market have no table.
  EXPECT_EQ(1, tables.LoadInfo(0x2001, TRUE));
  EXPECT_EQ(1, tables.LoadInfo(0x4001, TRUE));
  // Reading the settings again drops the loaded tables, so a value needs a new LoadInfo first.
  tables.LoadSettings();
  tables.GetValue(0x1101, "600000-a", value);
  EXPECT_EQ("", S(value));
}

TEST(MemoIndex, WholeRecordsOfTheCodesIndex) {
  StockKey key;
  key.Set(0x1101, "600000");
  // A record takes 335 bytes: 700 bytes hold two, and the 30 left over are ignored. Byte 335 is
  // the first of the second record.
  std::string bytes(700, 'a');
  bytes[335] = 'b';
  Installation::Write("Memo/600000/600000.idx", bytes);
  CPtrArray records;
  records.Add(new MemoIndexRecord);  // replaced
  EXPECT_EQ(2, ReadMemoIndex(&key, records));
  EXPECT_EQ('b', static_cast<MemoIndexRecord*>(records[1])->m_bytes[0]);
  StockKey other;
  other.Set(0x1101, "600001");
  // A code without an index file still empties the array, unlike the null key below.
  EXPECT_EQ(0, ReadMemoIndex(&other, records));
  EXPECT_EQ(0, records.GetSize());
  records.Add(new MemoIndexRecord);
  EXPECT_EQ(0, ReadMemoIndex(nullptr, records));
  EXPECT_EQ(1, records.GetSize());  // no key: the array is left alone
  // CPtrArray does not delete what its pointers refer to, so the record left in it is freed here.
  delete static_cast<MemoIndexRecord*>(records[0]);
}

}  // namespace
