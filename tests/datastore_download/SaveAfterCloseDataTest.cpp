#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DatastoreTestUtil.h"
#include "FileSizeLimit.h"
#include "core/base/Paths.h"
#include "core/tables/SmallTables.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "datastore/files/ProgramOptions.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "platform/platform.h"

namespace {

std::string ReadWhole(const CString& path) {
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone | CFile::typeBinary)) return {};
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
  return bytes;
}

// Days one after the other from 2000-01-01 on.
std::vector<KLineRecord> Records(int count, int firstLevel = 1) {
  std::vector<KLineRecord> out;
  int year = 2000, month = 1, day = 1;
  for (int i = 0; i < count; ++i) {
    out.push_back(KLineRecord{static_cast<DWORD>(year * 10000 + month * 100 + day), i, i, i, i, i, i, firstLevel + i,
                              0, 0, 0});
    if (++day > 28) {
      day = 1;
      if (++month > 12) month = 1, ++year;
    }
  }
  return out;
}

KLineRequestPart Part(const char* code, WORD dataType, SHORT period) {
  KLineRequestPart part{};
  part.m_nPeriod = period;
  part.m_wDataType = dataType;
  part.m_Key.Set(0x1101, code);
  return part;
}

CString PathOf(const KLineRequestPart& part) {
  CString path;
  const WORD period = static_cast<WORD>(part.m_nPeriod);
  return GetDataFilePath(path, &part.m_Key, part.m_wDataType, DATA_PATH_NORMAL, CString(), &period);
}

// The run-log lines written while `body` runs.
template <class F>
std::string LoggedBy(F body) {
  const size_t before = ReadWhole(GetRunLogPath()).size();
  body();
  const std::string log = ReadWhole(GetRunLogPath());
  return log.size() > before ? log.substr(before) : std::string();
}

// The option word, and the server's rights for the period multiples that go with it.
struct OptionWord {
  DWORD saved = ProgramOptionWord();
  WORD savedRights = GetServerRightsFlags();
  explicit OptionWord(DWORD value) {
    ProgramOptionWord() = value;
    SetServerRightsFlags(static_cast<WORD>(value & PROGRAM_OPTION_RAW_PERIODS));
  }
  ~OptionWord() {
    ProgramOptionWord() = saved;
    SetServerRightsFlags(savedRights);
  }
};

}  // namespace

TEST(SaveAfterCloseData, StorableTypesAndTheirFiles) {
  TestHome();
  const std::string wrongType = std::string("\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xC0\xE0\xD0\xCD\xB4\xED\xCE\xF3");  // 盘后数据保存:类型错误
  struct Case {
    DWORD options;
    WORD dataType;
    SHORT period;
    bool stored;
  } cases[] = {
      {0, KLINE_DATA_DAY, 7, true},                          // the week file
      {0, KLINE_DATA_DAY, 5, true},                          // the day file
      {0, KLINE_DATA_MIN1, 1, true},
      {0, LOCAL_DATA_TICKS, 1, false},
      {PROGRAM_OPTION_RAW_PERIODS, KLINE_DATA_DAY, 5, false},
      {PROGRAM_OPTION_RAW_PERIODS, LOCAL_DATA_TICKS, 30, true},  // data type unchecked
  };
  const std::vector<KLineRecord> records = Records(4);
  for (const Case& c : cases) {
    OptionWord option(c.options);
    const KLineRequestPart part = Part("600100", c.dataType, c.period);
    const CString path = PathOf(part);
    DeleteFile(path);
    int result = -1;
    const std::string log = LoggedBy([&] { result = SaveAfterCloseData(&part, records.data(), 4); });
    SCOPED_TRACE(static_cast<LPCSTR>(path));
    EXPECT_EQ(result, c.stored ? 1 : 0);
    EXPECT_EQ(GetDataFileLength(path), c.stored ? 160 : 0);
    EXPECT_EQ(log.find(wrongType) != std::string::npos, !c.stored);
  }
  // The week file is a file of its own.
  EXPECT_NE(std::string(PathOf(Part("600100", KLINE_DATA_DAY, 7))).find("week"), std::string::npos);
}

TEST(SaveAfterCloseData, EmptyInputIsRefusedAndLogged) {
  TestHome();
  const KLineRequestPart part = Part("600101", KLINE_DATA_DAY, 1);
  const std::vector<KLineRecord> records = Records(1);
  const std::string empty = std::string("\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCA\xFD\xBE\xDD\xCE\xAA\xBF\xD5");  // 盘后数据保存:数据为空
  EXPECT_NE(LoggedBy([&] { EXPECT_EQ(SaveAfterCloseData(&part, records.data(), 0), 0); }).find(empty),
            std::string::npos);
  EXPECT_NE(LoggedBy([&] { EXPECT_EQ(SaveAfterCloseData(nullptr, records.data(), 1), 0); }).find(empty),
            std::string::npos);
  EXPECT_NE(LoggedBy([&] { EXPECT_EQ(SaveAfterCloseData(&part, nullptr, 1), 0); }).find(empty), std::string::npos);
  EXPECT_EQ(GetDataFileLength(PathOf(part)), 0);
}

TEST(SaveAfterCloseData, ReplacesTheWholeFileAndKeepsTheNewestRecords) {
  TestHome();
  const KLineRequestPart part = Part("600102", KLINE_DATA_DAY, 1);
  const std::vector<KLineRecord> many = Records(500);
  ASSERT_EQ(SaveAfterCloseData(&part, many.data(), 500), 1);
  EXPECT_EQ(GetDataFileLength(PathOf(part)), 500 * 40);
  const std::vector<KLineRecord> three = Records(3, 900);
  ASSERT_EQ(SaveAfterCloseData(&part, three.data(), 3), 1);
  const std::string bytes = ReadWhole(PathOf(part));
  ASSERT_EQ(bytes.size(), 120u);
  KLineRecord first{};
  ReadKLineRecord(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), first);
  EXPECT_EQ(first.m_lLevel, 900);

  const std::vector<KLineRecord> tooMany = Records(AFTER_CLOSE_MAX_RECORDS + 5);
  ASSERT_EQ(SaveAfterCloseData(&part, tooMany.data(), static_cast<int>(tooMany.size())), 1);
  const std::string cut = ReadWhole(PathOf(part));
  ASSERT_EQ(cut.size(), AFTER_CLOSE_MAX_RECORDS * 40u);
  ReadKLineRecord(reinterpret_cast<const BYTE*>(cut.data()), cut.size(), first);
  EXPECT_EQ(first.m_lLevel, 6);  // the five oldest went
}

TEST(SaveAfterCloseData, AFailedWriteKeepsTheOldFile) {
  TestHome();
  const KLineRequestPart part = Part("600103", KLINE_DATA_DAY, 1);
  const std::vector<KLineRecord> old = Records(50);
  ASSERT_EQ(SaveAfterCloseData(&part, old.data(), 50), 1);
  const std::string before = ReadWhole(PathOf(part));
  // A file-size limit below the new file makes its write fail half-way.
  const std::vector<KLineRecord> bigger = Records(100, 500);
  int result;
  {
    // The limit holds for the run log too: it starts empty, so that the line fits.
    ::DeleteFile(GetRunLogPath());
    const ScopedFileSizeLimit limit(1000);
    result = SaveAfterCloseData(&part, bigger.data(), 100);
  }
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ReadWhole(PathOf(part)), before);
  EXPECT_NE(ReadWhole(GetRunLogPath()).find(std::string("\xC5\xCC\xBA\xF3\xCA\xFD\xBE\xDD\xB1\xA3\xB4\xE6:\xCE\xC4\xBC\xFE\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA")), std::string::npos);  // 盘后数据保存:文件不能打开
}

TEST(SaveAfterCloseData, RecordsThatCannotBeRightAreNotWritten) {
  TestHome();
  const KLineRequestPart part = Part("600104", KLINE_DATA_DAY, 1);
  std::vector<KLineRecord> records = Records(6, 100);
  records[1].m_dwTime = 0xEFBEADDE;  // no valid time
  records[2].m_dwTime = 20231341;    // month 13
  records[3].m_lHigh = records[3].m_lLow - 1;
  records[3].m_lLow += 5;            // low above high
  records[4].m_lClose = -3;          // close below the low
  const std::string log = LoggedBy([&] { EXPECT_EQ(SaveAfterCloseData(&part, records.data(), 6), 1); });
  const std::string bytes = ReadWhole(PathOf(part));
  ASSERT_EQ(bytes.size(), 80u);
  KLineRecord kept[2];
  ASSERT_EQ(ReadKLineRecords(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), kept, 2), 2);
  EXPECT_EQ(kept[0].m_lLevel, 100);
  EXPECT_EQ(kept[1].m_lLevel, 105);
  EXPECT_NE(log.find("600104.day: 4 of the 6"), std::string::npos) << log;

  // Nothing sound to write: refused, and the file stays as it was.
  std::vector<KLineRecord> wrecked(3, records[1]);
  EXPECT_EQ(SaveAfterCloseData(&part, wrecked.data(), 3), 0);
  EXPECT_EQ(ReadWhole(PathOf(part)), bytes);
}

// A chart page that did not read the file holds a screen's worth of the server's newest days:
// written over the file, they replace the file's days of their range only, and the years only
// the file held stay.
TEST(SaveAfterCloseData, APagesDaysOverTheFileKeepTheFilesOtherDays) {
  TestHome();
  const KLineRequestPart part = Part("600103", KLINE_DATA_DAY, 1);
  const std::vector<KLineRecord> file = Records(300);  // levels 1..300
  ASSERT_EQ(SaveAfterCloseData(&part, file.data(), 300), 1);
  // The page's days: the file's last 50 with new levels, and 10 days after them.
  std::vector<KLineRecord> page = Records(310, 1000);
  page.erase(page.begin(), page.begin() + 250);
  ASSERT_EQ(SaveKLinesOverFile(&part, page.data(), static_cast<int>(page.size())), 1);
  const std::string bytes = ReadWhole(PathOf(part));
  ASSERT_EQ(bytes.size(), 310u * 40);
  auto at = [&](size_t i) {
    KLineRecord r{};
    ReadKLineRecord(reinterpret_cast<const BYTE*>(bytes.data()) + i * 40, 40, r);
    return r;
  };
  EXPECT_EQ(at(0).m_lLevel, 1);       // the file's first day stays
  EXPECT_EQ(at(249).m_lLevel, 250);   // the file's last day before the page's
  EXPECT_EQ(at(250).m_lLevel, 1250);  // the page's record of a day both hold
  EXPECT_EQ(at(309).m_lLevel, 1309);  // the page's newest day
  for (size_t i = 1; i < 310; ++i) ASSERT_LT(at(i - 1).m_dwTime, at(i).m_dwTime) << i;

  // With no file yet, the page's days are the file.
  const KLineRequestPart fresh = Part("600104", KLINE_DATA_DAY, 1);
  DeleteFile(PathOf(fresh));
  ASSERT_EQ(SaveKLinesOverFile(&fresh, page.data(), static_cast<int>(page.size())), 1);
  EXPECT_EQ(GetDataFileLength(PathOf(fresh)), static_cast<LONGLONG>(page.size()) * 40);
}
