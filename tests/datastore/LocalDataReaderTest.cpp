/*
 * Writes K-line files through the store's own path and file functions, reads them back through the
 * reader and the request helper, and checks which records return, how they merge into longer bars
 * and what happens to damaged files. The generated records carry a running number from 1 in
 * m_lLevel, which shows exactly which of them came back. The tests share one home folder, run log
 * and install source setting, so they use separate codes, compare only newly added log text where
 * that matters, and restore the setting after use. The last tests cover the memory blocks on their
 * own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/files/MemBlock.h"
#include "platform/platform.h"

namespace {

StockKey Key(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  return key;
}

// Weekdays from 2012-06-01 (a Friday) on: a file that runs across the year end.
std::vector<KLineRecord> DayRecords(int count) {
  // The number i grows only when a weekday is stored, so levels run 1 to count without gaps over
  // weekends. Prices derive from it: record 3 opens at 300, closes at 310 and ranges from 250 to
  // 350. Volume is 100 a day, which lets merged bars be counted by their volume.
  std::vector<KLineRecord> out;
  int days = DaysFromCivil(2012, 6, 1);
  for (int i = 1; static_cast<int>(out.size()) < count; ++days) {
    // Day 0, 1 January 1970, was a Thursday, so adding 4 makes Sunday 0 and Saturday 6. For 1 June
    // 2012 the day count is 15492, and 15496 % 7 gives 5, a Friday. The second modulo keeps the
    // result in range for negative counts as well.
    const int weekday = ((days + 4) % 7 + 7) % 7;
    if (weekday == 0 || weekday == 6) continue;
    // Civil date of the day count.
    time_t t = static_cast<time_t>(days) * 86400 + 12 * 3600;
    // Noon UTC read back with gmtime_r keeps the local time zone from shifting the date.
    struct tm parts {};
    gmtime_r(&t, &parts);
    const DWORD ymd = static_cast<DWORD>((parts.tm_year + 1900) * 10000 + (parts.tm_mon + 1) * 100 + parts.tm_mday);
    out.push_back(KLineRecord{ymd, 100 * i, 100 * i + 50, 100 * i - 50, 100 * i + 10, 1000, 100, i, 0, 0, 0});
    ++i;
  }
  return out;
}

// 5-minute records of a trading day: 9:35 ... 11:30, 13:05 ... 15:00.
void AppendFiveMinuteDay(std::vector<KLineRecord>& out, int y, int mo, int d) {
  // The starts are minutes after midnight, 9:30 and 13:00. Each half gives 24 records stamped with
  // the end of their five minutes, so a day adds 48.
  for (int open : {570, 780})
    for (int m = open + 5; m <= open + 120; m += 5) {
      // Numbered from the size of the list, so a second day appended to the same vector goes on at
      // 49.
      const int i = static_cast<int>(out.size()) + 1;
      out.push_back(KLineRecord{PackKLineMinuteTime(y, mo, d, m / 60, m % 60), i, i + 2, i - 2, i + 1, 10, 1, i, 0, 0, 0});
    }
}

// Writes records through the store's own path and file functions.
void WriteFile(const StockKey& key, WORD dataType, const std::vector<KLineRecord>& records) {
  CString path;
  GetDataFilePath(path, &key, dataType, DATA_PATH_NORMAL, CString(), nullptr);
  std::vector<BYTE> bytes(records.size() * KLINE_RECORD_SIZE);
  ASSERT_EQ(WriteKLineRecords(records.data(), static_cast<int>(records.size()), bytes.data(), bytes.size()),
            bytes.size());
  // FALSE opens the file for writing. The caller owns the CFile and has to close and delete it
  // before the file is read back.
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr) << static_cast<LPCSTR>(path);
  file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
}

struct Request {
  LocalKLineRequest req;
  Request(const StockKey& key, WORD dataType, int skip, int count, SHORT period = 1) {
    // Runs first, so that the values assigned after it are the ones that remain in the request.
    InitLocalKLineRequest(req, key);
    req.m_KLine.m_wDataType = dataType;
    req.m_KLine.m_wSkip = static_cast<WORD>(skip);
    req.m_KLine.m_wCount = static_cast<WORD>(count);
    req.m_KLine.m_nPeriod = period;
  }
};

// A null buffer gives an empty list, the same as a buffer without records.
std::vector<int> Levels(const KLineBuffer* buf) {
  std::vector<int> v;
  if (buf != nullptr)
    for (int i = 0; i < buf->m_nCount; ++i) v.push_back(buf->m_pData[i].m_lLevel);
  return v;
}

}  // namespace

TEST(LocalDataReader, TailsWithSkipAndCount) {
  const StockKey key = Key(0x1101, "600000");
  WriteFile(key, KLINE_DATA_DAY, DayRecords(250));
  EXPECT_TRUE(std::filesystem::is_regular_file(TestDataRoot() + "国内股票-上证证券/day/600000.day"));
  EXPECT_EQ(GetDataFileLength(CString((TestDataRoot() + "x").c_str())), 0);

  // Mode 0 drops the newest skip records and then takes up to count before them: of 250, skip 10
  // leaves 1 to 240, and count 100 keeps 141 to 240. A count too large is clipped at the first
  // record, and an empty result is a null pointer. Mode 1 gives the whole file whatever skip and
  // count say. Mode 2 also ignores the count, but gives nothing for a skip of 1.
  struct Case {
    int mode, skip, count;
    int first, last;  // 1-based records expected; 0: none
  } cases[] = {
      {0, 10, 100, 141, 240}, {0, 10, 300, 1, 240}, {0, 0, 250, 1, 250}, {0, 0, 1, 250, 250},
      {0, 249, 10, 1, 1},     {0, 250, 10, 0, 0},   {0, 0, 0, 0, 0},     {2, 0, 0, 1, 250},
      {2, 0, 5, 1, 250},      {2, 1, 0, 0, 0},      {1, 10, 5, 1, 250},  {1, 300, 0, 1, 250},
  };
  CLocalDataReader reader;
  for (const Case& c : cases) {
    Request r(key, KLINE_DATA_DAY, c.skip, c.count);
    KLineBuffer* out = reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, c.mode, 0);
    // The read must leave the period in the caller's request as it was.
    EXPECT_EQ(r.req.m_KLine.m_nPeriod, 1);
    if (c.first == 0) {
      EXPECT_EQ(out, nullptr) << c.mode << "/" << c.skip << "/" << c.count;
      continue;
    }
    ASSERT_NE(out, nullptr) << c.mode << "/" << c.skip << "/" << c.count;
    std::vector<int> levels = Levels(out);
    ASSERT_EQ(levels.size(), static_cast<size_t>(c.last - c.first + 1)) << c.mode << "/" << c.skip << "/" << c.count;
    EXPECT_EQ(levels.front(), c.first);
    EXPECT_EQ(levels.back(), c.last);
  }
  // A request without its K-line part is refused.
  Request r(key, KLINE_DATA_DAY, 0, 10);
  // The pointers stay valid here; the header's count alone decides. 2 is refused and -20 is
  // accepted.
  r.req.m_Header.m_nCount = 2;
  EXPECT_EQ(reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, 0, 0), nullptr);
  r.req.m_Header.m_nCount = -20;
  EXPECT_NE(reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, 0, 0), nullptr);
  EXPECT_EQ(reader.ReadKLineData(nullptr, &r.req.m_KLine, 0, 0), nullptr);
  EXPECT_EQ(reader.ReadKLineData(&r.req.m_Header, nullptr, 0, 0), nullptr);
}

TEST(LocalDataReader, DayFileReadBackAsWeeksAndMonthsAcrossTheYearEnd) {
  const StockKey key = Key(0x1101, "600004");
  const std::vector<KLineRecord> days = DayRecords(250);
  WriteFile(key, KLINE_DATA_DAY, days);
  KLineBuffer* all = RequestLocalKLineData(&key);
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->m_nCount, 250);
  // The bytes of the records must match, so unused fields have to survive the trip through the
  // file as well.
  EXPECT_EQ(memcmp(all->m_pData, days.data(), days.size() * sizeof(KLineRecord)), 0);

  KLineRequestPart part{};
  part.m_wDataType = KLINE_DATA_DAY;
  part.m_Key = key;
  part.m_nPeriod = 7;
  KLineBuffer* weeks = ConvertKLineRecords(all->m_pData, all->m_nCount, &part, 0, 0);
  ASSERT_NE(weeks, nullptr);
  EXPECT_EQ(weeks->m_nCount, 51);  // Friday 1 June alone, 49 whole weeks, 13-16 May
  // Without this flag the loop would pass silently if no bar carried the date 20130104.
  bool yearEnd = false;
  for (int i = 0; i < weeks->m_nCount; ++i) {
    const KLineRecord& w = weeks->m_pData[i];
    if (w.m_dwTime != 20130104u) continue;
    yearEnd = true;  // Monday 31 December to Friday 4 January is one week of five
    EXPECT_EQ(w.m_lVolume, 500);
    const KLineRecord& previousWeek = weeks->m_pData[i - 1];
    EXPECT_EQ(previousWeek.m_dwTime, 20121228u);
    // The previous week's level is that of its last day, so the next number is this week's first
    // day. The week to 28 December ends at record 151, so this bar opens with record 152 at 15200
    // and closes with record 156 at 15610.
    EXPECT_EQ(w.m_lOpen, (previousWeek.m_lLevel + 1) * 100);
    EXPECT_EQ(w.m_lClose, w.m_lLevel * 100 + 10);
  }
  EXPECT_TRUE(yearEnd);

  part.m_nPeriod = 30;
  KLineBuffer* months = ConvertKLineRecords(all->m_pData, all->m_nCount, &part, 0, 0);
  ASSERT_NE(months, nullptr);
  std::vector<DWORD> ends;
  std::vector<int> sizes;
  for (int i = 0; i < months->m_nCount; ++i) {
    ends.push_back(months->m_pData[i].m_dwTime);
    // At 100 a day the volume divided by 100 is the number of days merged into the month.
    sizes.push_back(months->m_pData[i].m_lVolume / 100);
  }
  // A month bar is dated by its last record, not by the calendar: June ends on Friday the 29th,
  // and the unfinished May on the 16th. The sizes below add up to the 250 days written, so no day
  // is lost or counted twice.
  EXPECT_EQ(ends, (std::vector<DWORD>{20120629u, 20120731u, 20120831u, 20120928u, 20121031u, 20121130u, 20121231u,
                                      20130131u, 20130228u, 20130329u, 20130430u, 20130516u}));
  EXPECT_EQ(sizes, (std::vector<int>{21, 22, 23, 20, 23, 22, 21, 23, 20, 21, 22, 12}));
}

TEST(LocalDataReader, FiveMinuteFileTailsInto15MinuteBars) {
  const StockKey key = Key(0x1101, "600005");
  std::vector<KLineRecord> records;
  AppendFiveMinuteDay(records, 2012, 12, 31);
  AppendFiveMinuteDay(records, 2013, 1, 4);
  WriteFile(key, KLINE_DATA_MIN5, records);
  EXPECT_TRUE(std::filesystem::is_regular_file(TestDataRoot() + "国内股票-上证证券/min/600005.nmn"));

  CLocalDataReader reader;
  // 48 records are exactly one trading day, so the tail must begin at 9:35 of the second day.
  Request r(key, KLINE_DATA_MIN5, 0, 48);
  KLineBuffer* lastDay = reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, 0, 0);
  ASSERT_NE(lastDay, nullptr);
  ASSERT_EQ(lastDay->m_nCount, 48);
  EXPECT_EQ(lastDay->m_pData[0].m_dwTime, PackKLineMinuteTime(2013, 1, 4, 9, 35));
  // Copied out before the same reader is used again, so the comparison further down does not
  // depend on what the second read does to this buffer.
  std::vector<KLineRecord> copy(lastDay->m_pData, lastDay->m_pData + 48);

  Request all(key, KLINE_DATA_MIN5, 0, 0);
  KLineBuffer* both = reader.ReadKLineData(&all.req.m_Header, &all.req.m_KLine, 2, 0);
  ASSERT_NE(both, nullptr);
  ASSERT_EQ(both->m_nCount, 96);
  KLineRequestPart part = all.req.m_KLine;
  part.m_nPeriod = 3;
  KLineBuffer* bars = ConvertKLineRecords(both->m_pData, both->m_nCount, &part, 1, 0);
  ASSERT_NE(bars, nullptr);
  // Three records make one bar, so 96 give 32, 16 a day.
  ASSERT_EQ(bars->m_nCount, 32);
  // Bars 0 to 7 take the 24 morning records. Bar 8 starts afresh with 13:05, 13:10 and 13:15, so
  // nothing is merged across the midday break. Bar 16 is the first of the second day: it is
  // stamped with its last record, 9:45, and opens with the 9:35 one.
  EXPECT_EQ(bars->m_pData[7].m_dwTime, PackKLineMinuteTime(2012, 12, 31, 11, 30));
  EXPECT_EQ(bars->m_pData[8].m_dwTime, PackKLineMinuteTime(2012, 12, 31, 13, 15));
  EXPECT_EQ(bars->m_pData[15].m_dwTime, PackKLineMinuteTime(2012, 12, 31, 15, 0));
  EXPECT_EQ(bars->m_pData[16].m_dwTime, PackKLineMinuteTime(2013, 1, 4, 9, 45));
  EXPECT_EQ(bars->m_pData[16].m_lOpen, copy[0].m_lOpen);
  for (int i = 0; i < 32; ++i) EXPECT_EQ(bars->m_pData[i].m_lVolume, 3) << i;
}

TEST(LocalDataReader, BrokenFilesAndFuturesMonthFiles) {
  // A file that is not a whole number of records is refused by every reader.
  const StockKey broken = Key(0x1101, "600001");
  CString path;
  GetDataFilePath(path, &broken, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  // 4001 bytes are 100 records and one byte over. Filled with ones, a record's time is 0x01010101,
  // or 16843009, which would be month 30 as a date, so the whole records are unreadable too.
  std::vector<BYTE> bytes(4001, 1);
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr);
  file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
  // Measured before the reads, because a read that finds nothing readable can move the file away.
  EXPECT_EQ(GetDataFileLength(path), 4001);
  CLocalDataReader reader;
  for (int mode : {0, 1, 2}) {
    Request r(broken, KLINE_DATA_DAY, 0, 10);
    EXPECT_EQ(reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, mode, 0), nullptr) << mode;
  }
  // ... and says so in the run log.
  std::ifstream log(TestHome() + "/Setting/runlog.dat", std::ios::binary);
  // The log is searched as raw bytes, so the Chinese message has to be converted to GBK first.
  const std::string logText((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(logText.find(Gbk("K线文件长度不是40的整数倍：")), std::string::npos);
  EXPECT_NE(logText.find("600001.day"), std::string::npos);
  const StockKey missing = Key(0x1101, "699999");
  EXPECT_EQ(RequestLocalKLineData(&missing), nullptr);
  EXPECT_EQ(RequestLocalKLineData(nullptr), nullptr);
  EXPECT_EQ(OpenDataFile(CString(), TRUE), nullptr);

  // A dated futures contract reads the file of its contract month.
  const StockKey month = Key(0x4200, "CU09");
  WriteFile(month, KLINE_DATA_DAY, DayRecords(12));
  EXPECT_TRUE(std::filesystem::is_regular_file(TestDataRoot() + "期货-上海期货/day/CU09.day"));
  StockKey dated{};
  dated.m_wMarketType = 0x4200;
  // The dated code CU0509 must lead to the file CU09: the letters and the month stay, the year 05
  // drops out.
  memcpy(dated.m_szCode, "CU0509", 6);
  KLineBuffer* got = RequestLocalKLineData(&dated);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->m_nCount, 12);
}

std::string RunLog() {
  std::ifstream log(TestHome() + "/Setting/runlog.dat", std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(log)), {});
}

// Gives the file image in memory, so that a test can damage it or append to it before writing.
std::vector<BYTE> BytesOf(const std::vector<KLineRecord>& records) {
  std::vector<BYTE> bytes(records.size() * KLINE_RECORD_SIZE);
  WriteKLineRecords(records.data(), static_cast<int>(records.size()), bytes.data(), bytes.size());
  return bytes;
}

void WriteBytes(const CString& path, const std::vector<BYTE>& bytes) {
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr);
  // An empty list still opens and closes the file but skips the write.
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
}

// Damaged day files: what can be read of them is read, the rest never reaches the caller, the
// run log names the file, and a file of which nothing can be read is set aside.
TEST(LocalDataReader, DamagedFilesGiveTheirReadableRecordsOnly) {
  std::vector<BYTE> random(45 * KLINE_RECORD_SIZE);
  unsigned seed = 12345;
  // A generator with a fixed seed gives the same bytes on each run. Bits 16 to 23 are taken
  // because the low bits of such a generator repeat after short cycles.
  for (BYTE& b : random) b = static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::vector<KLineRecord> good = DayRecords(760);
  std::vector<KLineRecord> oneBad = good;
  // In decimal 4022250974; read as a packed minute time its month would be 22, so the time rule
  // rejects it.
  oneBad[500].m_dwTime = 0xEFBEADDE;
  std::vector<KLineRecord> badPrices = DayRecords(20);
  // One record has its high just below its low, the other a negative open; the remaining 18 stay
  // readable.
  badPrices[3].m_lHigh = badPrices[3].m_lLow - 1;
  badPrices[7].m_lOpen = -1;
  // Days past the 31st, right after a sound day of the same month and at a month's turn.
  std::vector<KLineRecord> badDays = DayRecords(60);
  // Built from the sound record just before: the first becomes 20120732, day 32 of the same month,
  // and the second 20121301, month 13.
  badDays[25].m_dwTime = badDays[24].m_dwTime / 100 * 100 + 32;
  badDays[40].m_dwTime = badDays[39].m_dwTime / 10000 * 10000 + 1300 + 1;
  std::vector<BYTE> cut = BytesOf(DayRecords(380));
  // 17 stray bytes after 380 whole records stand for a write that stopped midway; the whole
  // records must still be returned.
  cut.insert(cut.end(), 17, 0x33);

  // The tail case asks for the last 300 of 760 records, which include the bad one at index 500, so
  // the log counts against the 300 read and not the whole file. Only files with content but no
  // readable record are set aside; the empty file is neither logged nor moved.
  struct Case {
    const char* name;
    const char* code;
    std::vector<BYTE> bytes;
    int mode, count;
    size_t expected;       // records given back
    const char* logged;    // in the run log after the read
    bool setAside;
  } cases[] = {
      {"one record's date overwritten", "600020", BytesOf(oneBad), 2, 0, 759, "1 of its 760", false},
      {"its tail", "600021", BytesOf(oneBad), 0, 300, 299, "1 of its 300", false},
      {"impossible prices", "600022", BytesOf(badPrices), 1, 0, 18, "2 of its 20", false},
      {"impossible days", "600027", BytesOf(badDays), 2, 0, 58, "2 of its 60", false},
      {"a broken last record", "600023", cut, 2, 0, 380, "K线文件长度不是40的整数倍：", false},
      {"random bytes", "600024", random, 2, 0, 0, "without one readable K-line record", true},
      {"shorter than a record", "600025", std::vector<BYTE>(17, 0x20), 2, 0, 0, "17 bytes", true},
      {"empty", "600026", {}, 2, 0, 0, nullptr, false},
  };
  CLocalDataReader reader;
  for (const Case& c : cases) {
    const StockKey key = Key(0x1101, c.code);
    CString path;
    GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
    WriteBytes(path, c.bytes);
    // The log only grows during the run, so text past this size was written by the read below.
    // This also shows that the empty file logs nothing.
    const size_t logged = RunLog().size();
    Request r(key, KLINE_DATA_DAY, 0, c.count);
    const KLineBuffer* out = reader.ReadKLineData(&r.req.m_Header, &r.req.m_KLine, c.mode, 0);
    EXPECT_EQ(out ? static_cast<size_t>(out->m_nCount) : 0u, c.expected) << c.name;
    for (int i = 0; out && i < out->m_nCount; ++i) {
      KLineTimeParts parts{};
      ASSERT_TRUE(SplitKLineTime(out->m_pData[i].m_dwTime, 2024, parts)) << c.name << " " << i;
      ASSERT_LE(out->m_pData[i].m_lLow, out->m_pData[i].m_lHigh) << c.name << " " << i;
    }
    const std::string log = RunLog().substr(logged);
    if (c.logged != nullptr) {
      EXPECT_NE(log.find(Gbk(c.logged)), std::string::npos) << c.name << ": " << log;
      EXPECT_NE(log.find(std::string(c.code) + ".day"), std::string::npos) << c.name << ": " << log;
    } else {
      EXPECT_EQ(log, "") << c.name;
    }
    // Setting aside means the file moves to the same name plus ".bad" with its length unchanged. A
    // missing file has length 0, so the two checks together show where the bytes are.
    EXPECT_EQ(GetDataFileLength(path + ".bad"), c.setAside ? static_cast<LONGLONG>(c.bytes.size()) : 0) << c.name;
    EXPECT_EQ(GetDataFileLength(path), c.setAside ? 0 : static_cast<LONGLONG>(c.bytes.size())) << c.name;
  }
}

TEST(LocalDataReader, DataFolderRemovedWhileRunningIsMadeAgain) {
  const StockKey key = Key(0x1101, "600010");
  WriteFile(key, KLINE_DATA_DAY, DayRecords(5));
  CString path;
  GetDataFilePath(path, &key, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  // QMapPath turns the store's path into the one used on disk, which std::filesystem needs.
  const std::filesystem::path folder = std::filesystem::path(QMapPath(path)).parent_path();
  ASSERT_TRUE(std::filesystem::is_directory(folder));
  // This removes the whole day folder of this market, including files written by other tests, so a
  // test has to write the files it reads.
  std::filesystem::remove_all(folder);
  // Has to create the folder a second time in the same run. Seven records instead of five prove
  // that the new file is the one read.
  WriteFile(key, KLINE_DATA_DAY, DayRecords(7));
  KLineBuffer* got = RequestLocalKLineData(&key);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->m_nCount, 7);
}

TEST(LocalDataReader, WholeFileFromTheStoreOrTheInstallSource) {
  const StockKey key = Key(0x1101, "600006");
  WriteFile(key, KLINE_DATA_DAY, DayRecords(30));
  // The request is one block of bytes, a header followed directly by as many keys as its count
  // says, here one.
  BYTE request[sizeof(RequestHeader) + sizeof(StockKey)] = {};
  RequestHeader header{};
  header.m_wType = KLINE_DATA_DAY;
  header.m_nCount = 1;
  memcpy(request, &header, sizeof header);
  memcpy(request + sizeof header, &key, sizeof key);

  CLocalDataReader reader;
  EXPECT_TRUE(reader.Open(CString("anything"), 0));
  DataSourceBlock* block = reader.Read(request, 1000);
  ASSERT_NE(block, nullptr);
  // The block holds the raw file, 1200 bytes, although 1000 was passed to Read, so that argument
  // does not cap the length.
  EXPECT_EQ(block->m_nLength, 30 * 40);
  KLineRecord first{};
  ASSERT_TRUE(ReadKLineRecord(static_cast<BYTE*>(block->m_pData), 40, first));
  EXPECT_EQ(first.m_dwTime, 20120601u);

  // Installing from a folder of plain files: the same name is taken from there.
  const std::string source = TestHome() + "/" + Gbk("源数据") + "/";
  SetInstallSourceFolder(CString(source.c_str()));
  std::vector<BYTE> two(80, 0);
  {
    std::filesystem::create_directories(TestHome() + "/源数据");
    // The inner scope closes the stream, so the 80 bytes are on disk before Read looks for them.
    // The file sits directly in the folder, without market or day subfolders.
    std::ofstream out(TestHome() + "/源数据/600006.day", std::ios::binary);
    out.write(reinterpret_cast<const char*>(two.data()), 80);
  }
  block = reader.Read(request, 0);
  // The source folder is a setting outside the reader, so it is reset before the ASSERT, which
  // could otherwise leave it in place for later tests.
  SetInstallSourceFolder(CString());
  ASSERT_NE(block, nullptr);
  // 80 bytes instead of 1200 show that the file came from the source folder. They are all zero and
  // are still returned, so this path does not filter records.
  EXPECT_EQ(block->m_nLength, 80);
}

TEST(MemBlock, HeapUpTo20000BytesGlobalMemoryAbove) {
  // 20000 is the last size without a global handle and 20001 the first with one. Size 0 must still
  // give a usable pointer, not null.
  for (int size : {0, 1, 20000, 20001, 100000}) {
    MemBlock block;
    void* p = block.Alloc(size);
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(block.m_pData, p);
    EXPECT_EQ(block.m_nSize, size);
    EXPECT_EQ(block.m_hGlobal != nullptr, size > 20000) << size;
    if (block.m_hGlobal != nullptr) {
      EXPECT_EQ(GlobalSize(block.m_hGlobal), static_cast<SIZE_T>(size));
    }
    // Writes to the full length, so a block that is too short has a chance to show up here.
    memset(p, 0xAB, static_cast<size_t>(size));
    block.Free();
    EXPECT_EQ(block.m_pData, nullptr);
    EXPECT_EQ(block.m_nSize, 0);
    block.Free();  // empty: nothing happens
  }
  MemBlock refused;
  EXPECT_EQ(refused.Alloc(-1), nullptr);
  EXPECT_EQ(refused.m_nSize, 0);
}

TEST(MemBlock, ZeroFilledBufferReplacesAndRefuses) {
  ZeroFilledBuffer buffer;
  BYTE* p = static_cast<BYTE*>(buffer.Allocate(64));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(buffer.m_nSize, 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  // Allocate lets go of the old block before it refuses the new size, so p dangles from here on
  // and must not be read again.
  EXPECT_EQ(buffer.Allocate(0), nullptr);  // the old block is gone too
  EXPECT_EQ(buffer.m_pData, nullptr);
  EXPECT_EQ(buffer.m_nSize, 0);
  EXPECT_EQ(buffer.Allocate(-5), nullptr);
}
