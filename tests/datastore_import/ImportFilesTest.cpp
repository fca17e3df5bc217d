// The .dad and .vkr readers and the .vkr generator, and a generated file installed back.
#include <gtest/gtest.h>

#include <array>
#include <tuple>

#include "ImportTestUtil.h"
#include "StoreTestMarket.h"
#include "core/connections/RequestHeader.h"
#include "datastore/download/InstallDataJob.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/download/VkrFileReader.h"
#include "datastore/download/VkrGenerator.h"

using namespace importtest;

namespace {

// A block of `records` days of bars from `firstDate`.
std::string VkrDays(WORD type, const char* code, int records, INT32 firstDate = 20050301) {
  std::string bars;
  // The dates are simply counted up, so a long block holds numbers that are no calendar days. The
  // first price is 1000 + i, which lets a test recognise each record.
  for (int i = 0; i < records; ++i) bars += VkrBar(DWORD(firstDate + i), 1000 + i, 50 + i);
  return VkrBlock(type, code, bars);
}
// Builds a block with a 32-byte head: the marker -1, a label of 8 characters and 20 zero bytes.
// Each record has 32 bytes as well: the time, six floats and a zero. The default time is 16:00 UTC
// on 28 February 2005, which is midnight on 1 March at UTC+8.
std::string DadBlock(const char* label, const std::vector<std::array<float, 6>>& records, INT32 time = 1109606400) {
  std::string s;
  Put(s, INT32(-1));
  std::string name(label);
  // Fills a short label with spaces and cuts a long one, so the head keeps its size.
  name.resize(8, ' ');
  s += name + std::string(20, '\0');
  for (const auto& r : records) {
    Put(s, time);
    for (float v : r) Put(s, v);
    Put(s, INT32(0));
  }
  return s;
}
// Copies the block into records, so the result no longer depends on the reader's buffer. A null
// block, meaning nothing was found, gives an empty list.
std::vector<KLineRecord> AsRecords(const DataSourceBlock* block) {
  std::vector<KLineRecord> out;
  if (block == nullptr) return out;
  out.resize(size_t(block->m_nLength) / sizeof(KLineRecord));
  memcpy(out.data(), block->m_pData, out.size() * sizeof(KLineRecord));
  return out;
}
// A request that names one security.
struct KeyRequest {
  // Read is given the address of the whole struct, so the key has to stay behind the header.
  // ReadRaw takes the key alone.
  RequestHeader header{};
  StockKey key{};
  KeyRequest(WORD type, const char* code) { key.Set(type, code); }
};

}  // namespace

TEST(VkrFileReader, OpensOnlyVkrFilesWithTheMagic) {
  const std::string dir = Dir("vkropen");
  const std::string good = VkrHead(1100000000) + VkrDays(0x1100, "600000", 2) + VkrEnd();
  std::string wrongMagic = good;
  wrongMagic[3] = 7;
  struct Case {
    const char* name;
    std::string bytes;
    BOOL opens;
  } cases[] = {
      {"a.vkr", good, TRUE},        {"b.VKR", good, TRUE},         {"c.vkr.bak", good, FALSE},
      {"d.vkr", wrongMagic, FALSE}, {"e.vkr", good.substr(0, 15), FALSE}, {"f.dad", good, FALSE},
  };
  // The extension is compared without regard to case and must be the last one, so .vkr.bak is
  // refused. Both a changed magic and a file cut to 15 bytes fail, even with the right name.
  for (const Case& c : cases) {
    Write(dir + "/" + c.name, c.bytes);
    CVkrFileReader reader;
    EXPECT_EQ(c.opens, reader.Open(CString((dir + "/" + c.name).c_str()), 0)) << c.name;
  }
  CVkrFileReader reader;
  EXPECT_FALSE(reader.Open(CString((dir + "/missing.vkr").c_str()), 0));
  EXPECT_TRUE(reader.Open(CString(), 0)) << "an empty path only empties the index";
}

TEST(VkrFileReader, IndexesLongBlocksKeepsTheFirstOfACodeAndStops) {
  const std::string dir = Dir("vkrindex");
  // 1,334 records are 40,020 bytes: more than a 16-bit length can hold.
  const std::string file = dir + "/big.vkr";
  Write(file, VkrHead(1100000000) + VkrDays(0x1100, "600000", 1334) + VkrDays(0x1200, "000001", 3) +
                  VkrDays(0x1200, "000001", 5) + VkrEnd());
  CVkrFileReader reader;
  ASSERT_TRUE(reader.Open(file.c_str(), 0));
  // Three blocks but two codes, as the second block of 000001 is not indexed.
  EXPECT_EQ(2, reader.GetIndexCount());
  // The files hold types 0x1100 and 0x1200 while the requests use 0x1101 and 0x1201, and the
  // blocks must still be found.
  KeyRequest big(0x1101, "600000"), after(0x1201, "000001");
  const auto records = AsRecords(reader.Read(&big, 0));
  ASSERT_EQ(1334u, records.size());
  EXPECT_EQ(20050301u, records[0].m_dwTime);
  // The last record of the long block. A length that was cut short would lose it, and would also
  // misplace the blocks behind it.
  EXPECT_EQ(1000 + 1333, records[1333].m_lOpen);
  EXPECT_EQ(0x7FFFFFFF, records[0].m_lLevel) << "the level is not carried";
  EXPECT_EQ(3u, AsRecords(reader.Read(&after, 0)).size()) << "the first block of a code";
  ASSERT_NE(nullptr, reader.ReadRaw(&after.key));
  // The raw block has the file's own 30-byte records, three of them here, while Read converts them
  // to full bars.
  EXPECT_EQ(90, reader.ReadRaw(&after.key)->m_nLength);

  // The address of a zero is a flag that says stop, unlike the null pointer passed above, which
  // means there is no flag.
  volatile INT32 stop = 0;
  EXPECT_TRUE(reader.Open(file.c_str(), &stop));
  EXPECT_EQ(0, reader.GetIndexCount()) << "a cleared continue flag ends the index at once";
}

TEST(DadFileReader, LabelsPricesAndAmounts) {
  const std::string dir = Dir("dad");
  const std::string file = dir + "/x.DAD";
  // Covers a label with a four-digit code, a lower-case market, a second block for the same code,
  // an unknown market and a good block behind it. The unknown market ends the reading, so SZ000002
  // is never reached.
  Write(file, std::string("DADHEAD!") + DadBlock("SZ0001", {{1, 2, 0.5f, 1.5f, 100, 200}, {1, 2, 0.5f, 1.5f, 100, 200}}) +
                  DadBlock("sh600000", {{10.5f, 11, 10, 10.75f, 5000, 1234567.0f}}) +
                  DadBlock("SH600000", {{99, 99, 99, 99, 9, 9}}) + DadBlock("HK0001", {{1, 1, 1, 1, 1, 1}}) +
                  DadBlock("SZ000002", {{1, 1, 1, 1, 1, 1}}));
  CDadFileReader reader;
  ASSERT_TRUE(reader.Open(file.c_str(), 0));
  EXPECT_EQ(2, reader.GetIndexCount()) << "the HK block ends the index";

  // stock and index have the same code and find the same block. Only the type differs, and it
  // decides how the amount is converted.
  KeyRequest sz(0x1201, "000001"), stock(0x1101, "600000"), index(0x1100, "600000"), late(0x1201, "000002");
  EXPECT_EQ(2u, AsRecords(reader.Read(&sz, 1)).size()) << "SZ0001 is 000001";
  EXPECT_TRUE(AsRecords(reader.Read(&late, 1)).empty());
  const auto records = AsRecords(reader.Read(&stock, 1000));
  // One record, and its price below is 10.5 and not 99, so the first block of the code was kept.
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(20050301u, records[0].m_dwTime);
  // Prices are multiplied by the scale given to Read: 10.5 * 1000 = 10500. Volume and amount are
  // not scaled.
  EXPECT_EQ(10500, records[0].m_lOpen);
  EXPECT_EQ(10750, records[0].m_lClose);
  EXPECT_EQ(5000, records[0].m_lVolume);
  EXPECT_EQ(1234567, records[0].m_lAmount);
  float amount = 1234567.0f;
  INT32 word;
  memcpy(&word, &amount, 4);
  // For an index the four bytes of the float are passed on unchanged, so the expected number is
  // made by copying the bits and not by converting the value.
  EXPECT_EQ(word, AsRecords(reader.Read(&index, 1000))[0].m_lAmount) << "an index's amount is a plain word";
  // 10.5 with a scale of 1 loses its fraction and becomes 10.
  EXPECT_EQ(10, AsRecords(reader.Read(&stock, 0))[0].m_lOpen) << "a scale of 0 counts as 1";

  const DataSourceBlock* raw = reader.ReadRaw(&stock.key);
  ASSERT_NE(nullptr, raw);
  // The raw form is one 30-byte record, with the time already turned into a date and the prices
  // still floats.
  ASSERT_EQ(30, raw->m_nLength);
  INT32 date;
  float open;
  memcpy(&date, raw->m_pData, 4);
  memcpy(&open, static_cast<BYTE*>(raw->m_pData) + 4, 4);
  EXPECT_EQ(20050301, date);
  EXPECT_FLOAT_EQ(10.5f, open);
}

// ---- Generation --------------------------------------------------------------------------

class VkrGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    FreeAllMarketInfos();
    source = Dir("gensource");
    out = TestHome() + "/gen.vkr";
    // Removes the output of an earlier test, so that a file found later must come from the current
    // one.
    std::filesystem::remove(out);
  }
  void TearDown() override { FreeAllMarketInfos(); }
  // Runs the whole generation in the order it needs: paths first, then the scan that collects the
  // source files, then the output. With oneDate set only the first date is used, so the list must
  // not be empty.
  CString Run(const std::vector<int>& dates, int minute, bool oneDate = false) {
    generator.SetPaths(source.c_str(), out.c_str());
    generator.ScanSource(minute);
    return oneDate ? generator.GenerateOneDate(dates[0], minute) : generator.GenerateDates(dates, minute);
  }
  std::string source, out;
  CVkrGenerator generator;
};

TEST_F(VkrGeneratorTest, CollectsDatesFromCountsEndsAndTheData) {
  struct Case {
    int start, value;
    std::vector<int> dates;
  } cases[] = {
      {20050301, 3, {20050301, 20050302, 20050303}},
      {20050227, 20050302, {20050227, 20050228, 20050301, 20050302}},
      {20081230, 3, {20081230, 20081231, 20090101}},
      {20371231, 3, {}},  // not a past date
  };
  // A small second number is a count of days and a large one is the last date. From 27 February
  // 2005 to 2 March makes four days, as 2005 has no 29 February, and three days from 30 December
  // 2008 run into the new year.
  for (const Case& c : cases) {
    std::vector<int> dates;
    generator.CollectDates(c.start, c.value, dates);
    EXPECT_EQ(c.dates, dates) << c.start << " " << c.value;
  }
  Write(source + "/shase/day/600000.day", Records({Bar(20050301, 1, 1), Bar(20050302, 1, 1), Bar(20050301, 2, 2)}));
  generator.SetPaths(source.c_str(), out.c_str());
  generator.ScanSource(0);
  std::vector<int> dates;
  // A second number of 0 takes the dates from the scanned data. They come out sorted and without
  // the repeated 1 March.
  generator.CollectDates(20000101, 0, dates);
  EXPECT_EQ((std::vector<int>{20050301, 20050302}), dates);
}

TEST_F(VkrGeneratorTest, OneDateTakesTheFirstRecordOfTheDayAndNamesBlocksByFileTitle) {
  // Two records fall on 1 March with prices 100 and 200. Only the first may reach the output, and
  // the record of 2 March is not asked for.
  Write(source + "/shase/day/600000.day", Records({Bar(20050301, 100, 1), Bar(20050301, 200, 2), Bar(20050302, 300, 3)}));
  Write(source + "/sznse/day/000001.day", Records({Bar(20050301, 400, 4)}));
  Write(source + "/sznse/day/SZ000002.day", Records({Bar(20050301, 500, 5)}));
  const CString text = Run({20050301}, 0);
  EXPECT_NE(-1, text.Find(out.c_str())) << static_cast<LPCSTR>(text);
  CVkrFileReader reader;
  ASSERT_TRUE(reader.Open(out.c_str(), 0));
  EXPECT_EQ(2, reader.GetIndexCount()) << "a title that is no code names no block";
  KeyRequest sh(0x1101, "600000"), sz(0x1201, "000001");
  const auto records = AsRecords(reader.Read(&sh, 0));
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(100, records[0].m_lOpen);
  EXPECT_EQ(400, AsRecords(reader.Read(&sz, 0))[0].m_lOpen);
}

TEST_F(VkrGeneratorTest, MinuteRecordsAreFoundByTheirDay) {
  const DWORD packed = PackKLineMinuteTime(2005, 3, 1, 9, 35);
  // Three records belong to 1 March, one of them in the short form without a year. The bars of 28
  // February and 2 March must be left out.
  Write(source + "/shase/min/600000.day",
        Records({Bar(PackKLineMinuteTime(2005, 2, 28, 15, 0), 1, 1), Bar(packed, 2, 2), Bar(packed + 5, 3, 3),
                 Bar(3011000, 4, 4) /* MMDDhhmm: 1 March 10:00 */, Bar(PackKLineMinuteTime(2005, 3, 2, 9, 35), 5, 5)}));
  // The data has nothing for 3 March, which must not stop 1 March from being written.
  Run({20050301, 20050303}, 1);
  CVkrFileReader reader;
  ASSERT_TRUE(reader.Open(out.c_str(), 0));
  KeyRequest sh(0x1101, "600000");
  const auto records = AsRecords(reader.Read(&sh, 0));
  ASSERT_EQ(3u, records.size());
  EXPECT_EQ(packed, records[0].m_dwTime);
  // The record in the short form comes last, in the order of the source file.
  EXPECT_EQ(4, records[2].m_lOpen);
}

TEST_F(VkrGeneratorTest, NothingFoundStopAndTheDatesOfTheData) {
  // No market folders: no files, no output.
  CString text = Run({20050301, 20050302}, 0);
  EXPECT_NE(-1, text.Find(Gbk("没有找到任何数据").c_str()));
  EXPECT_FALSE(std::filesystem::exists(out));
  // A result of 0 means that the text starts with this mark, where -1 would mean it is missing.
  EXPECT_EQ(0, Run({}, 0).Find("^_^ ")) << "no dates: the text asking for a target";

  Write(source + "/shase/day/600000.day", Records({Bar(20050301, 1, 1)}));
  Write(source + "/shase/day/600001.day", Records({Bar(20050301, 1, 1)}));
  // Two source files give the progress receiver a chance to stop the run before it is complete.
  ProgressSink sink(1);
  generator.SetProgressTarget(sink.GetSafeHwnd(), GetDownloadDataMessage());
  text = Run({20050301}, 0);
  EXPECT_NE(-1, text.Find("O_O")) << static_cast<LPCSTR>(text);
  EXPECT_FALSE(std::filesystem::exists(out)) << "a stopped generation leaves no file";
  // Detached again, so that the run below neither reports to the receiver nor is stopped by it.
  generator.SetProgressTarget(nullptr, 0);

  // One date taken from the data is generated for itself.
  generator.SetPaths(source.c_str(), out.c_str());
  generator.ScanSource(0);
  std::vector<int> dates;
  // The only date in the data is the start date itself, so the list has one entry.
  generator.CollectDates(20050301, 0, dates);
  text = generator.GenerateDates(dates, 0);
  CVkrFileReader reader;
  ASSERT_TRUE(reader.Open(out.c_str(), 0)) << static_cast<LPCSTR>(text);
  KeyRequest sh(0x1101, "600001");
  EXPECT_EQ(20050301u, AsRecords(reader.Read(&sh, 0)).at(0).m_dwTime);
}

// A generated file installed into the store keeps dates, prices and quantities.
TEST_F(VkrGeneratorTest, GeneratedFileInstallsBack) {
  std::vector<KLineRecord> sh, sz;
  // Prices and quantities differ by day and by security, so a swapped record or file would show up
  // below.
  for (int d = 1; d <= 3; ++d) {
    sh.push_back(Bar(DWORD(20050300 + d), 1000 * d, 77 * d));
    sz.push_back(Bar(DWORD(20050300 + d), 2000 * d, 99 * d));
  }
  Write(source + "/shase/day/600000.day", Records(sh));
  Write(source + "/sznse/day/000001.day", Records(sz));
  Run({20050301, 20050302, 20050303}, 0);
  ASSERT_TRUE(std::filesystem::exists(out));

  // Both markets are registered after the generation and before the install that stores their
  // bars.
  AddTestMarket(0x1100, 2, 600000);
  AddTestMarket(0x1200, 1, 1);
  InstallJob job;
  job.m_wFlags = INSTALL_JOB_FILE;
  job.m_strPath = out.c_str();
  EXPECT_EQ(1, InstallDataJob(&job, 0));
  // Each entry pairs the key of a security with the bars that its source file was made from.
  for (auto [type, code, expected] : {std::tuple{WORD(0x1101), "600000", &sh}, std::tuple{WORD(0x1201), "000001", &sz}}) {
    StockKey key;
    key.Set(type, code);
    CString path;
    const WORD period = 1;
    // Asks for the path of the stored day file, so the check reads the store's own file and not
    // the generated one.
    GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), &period);
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeRead | CFile::typeBinary)) << static_cast<LPCSTR>(path);
    std::vector<KLineRecord> stored(size_t(file.GetLength() / sizeof(KLineRecord)));
    file.Read(stored.data(), UINT(stored.size() * sizeof(KLineRecord)));
    // Stops the test if the sizes differ, as the loop uses one index for both lists.
    ASSERT_EQ(expected->size(), stored.size()) << code;
    for (size_t i = 0; i < stored.size(); ++i) {
      EXPECT_EQ((*expected)[i].m_dwTime, stored[i].m_dwTime);
      EXPECT_EQ((*expected)[i].m_lOpen, stored[i].m_lOpen);
      EXPECT_EQ((*expected)[i].m_lHigh, stored[i].m_lHigh);
      EXPECT_EQ((*expected)[i].m_lLow, stored[i].m_lLow);
      EXPECT_EQ((*expected)[i].m_lClose, stored[i].m_lClose);
      EXPECT_EQ((*expected)[i].m_lVolume, stored[i].m_lVolume);
      EXPECT_EQ((*expected)[i].m_lAmount, stored[i].m_lAmount);
    }
  }
}
