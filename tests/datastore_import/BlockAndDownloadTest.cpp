// The system block conversion and the installation of downloaded files.
#include <gtest/gtest.h>

#include <thread>

#include "FileSizeLimit.h"
#include "ImportTestUtil.h"
#include "StoreTestMarket.h"
#include "core/connections/CommDataManager.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/FinanceData.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "core/info/InfoRequest.h"
#include "datastore/download/BlockConvertWorker.h"
#include "datastore/download/InstallDownloadedFile.h"
#include "datastore/local/LocalAnswerStore.h"

using namespace importtest;

namespace {

// Builds a data file of 12-byte entries: an 8-byte key and a zero 32-bit number. Entry i has the
// code 600000 + i, so a key found in a block file tells which entry it came from.
std::string Entries(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) {
    StockKey key;
    key.Set(0x1101, std::to_string(600000 + i).c_str());
    Put(s, key);
    Put(s, INT32(0));
  }
  return s;
}
// A block file starts with a 4-byte number, and 8-byte keys follow without gaps, so key 2 starts
// at byte 20.
std::string KeyAt(const std::string& blk, int index) { return blk.substr(4 + 8 * size_t(index), 8); }

// A 0x0505 answer that carries a file.
std::string FileAnswer(const std::string& path, const std::string& bytes, WORD type = 0x0505) {
  // The head is 420 bytes: the type at 0, the version record at 16, the path at 224 and the length
  // of the contents at 416. At most 191 bytes of the path are copied, so byte 415 stays zero and
  // ends the string.
  std::string a(420, '\0');
  memcpy(&a[0], &type, 2);
  a[16] = 0x12;  // the version record
  memcpy(&a[224], path.data(), std::min<size_t>(path.size(), 191));
  const INT32 length = INT32(bytes.size());
  memcpy(&a[416], &length, 4);
  return a + bytes;
}
BOOL Install(const std::string& answer) {
  return InstallDownloadedFile(reinterpret_cast<const BYTE*>(answer.data()), int(answer.size()));
}
std::string Setting(const std::string& name) { return TestHome() + "/Setting/" + name; }

}  // namespace

TEST(BlockConvertWorker, BlocksFromTheDefinitionAndTheEntries) {
  const std::string dir = Dir("blocks");
  const std::string out = dir + "/Block/";
  // A pair gives the first entry and the number of entries: 10,3 takes entries 10 to 12. The other
  // lines are edge cases: three numbers instead of two, a range that runs over the end, a range
  // wholly behind it, and two names that cannot be used as file names.
  Write(dir + "/sysblock.ini",
        "[cat]\r\nA\"B=10,3\r\nthree=1,2,3\r\nbeyond=98,5\r\nfar=200,2\r\nx\\y=0,1\r\nup..=0,1\r\n[empty]\r\n");
  Write(dir + "/sysblock.dat", Entries(100));
  BlockConvertArgs args;
  args.m_strDefinition = (dir + "/sysblock.ini").c_str();
  args.m_strData = (dir + "/sysblock.dat").c_str();
  args.m_strBlockFolder = out.c_str();
  ASSERT_EQ(1u, BlockConvertWorker(&args));
  EXPECT_EQ(1, args.m_nStarted);

  const std::string ab = Read(out + "A'B.blk");
  // The leading number and three keys of 8 bytes. The quote in the name has become an apostrophe,
  // as a quote is not allowed in a Windows file name.
  ASSERT_EQ(4u + 24, ab.size());
  EXPECT_EQ(888, *reinterpret_cast<const INT32*>(ab.data()));
  // Entry 10 starts at byte 120 of the data file, and its first 8 bytes are the key.
  EXPECT_EQ(Entries(100).substr(12 * 10, 8), KeyAt(ab, 0));
  EXPECT_EQ(Entries(100).substr(12 * 12, 8), KeyAt(ab, 2));
  // A definition with three numbers still gets a file, but not even the leading number is written
  // to it.
  EXPECT_EQ(0u, std::filesystem::file_size(out + "three.blk"));
  EXPECT_EQ(4u + 16, std::filesystem::file_size(out + "beyond.blk")) << "only entries of the list";
  // No entry lies at 200, so only the leading number is written. The block beyond above keeps
  // entries 98 and 99, which is 16 bytes of keys.
  EXPECT_EQ(4u, std::filesystem::file_size(out + "far.blk"));
  EXPECT_FALSE(std::filesystem::exists(out + "up...blk"));
  // The count also proves that the name with a backslash produced nothing, under whatever name it
  // might have been written.
  EXPECT_EQ(5, std::distance(std::filesystem::directory_iterator(out), {})) << "block.def and four blocks";
  CString value;
  // The copied definition uses the same changed name as the block file, so one can be found from
  // the other. The old spelling must be gone.
  EXPECT_TRUE(ReadIniString("cat", "A'B", value, (out + "block.def").c_str()));
  EXPECT_EQ("10,3", std::string(value));
  EXPECT_FALSE(ReadIniString("cat", "A\"B", value, (out + "block.def").c_str()));

  // A data file that is no whole number of entries converts nothing after the copy.
  std::filesystem::remove_all(out);
  // 25 bytes are two entries of 12 and one byte over.
  Write(dir + "/sysblock.dat", std::string(25, 'x'));
  EXPECT_EQ(0u, BlockConvertWorker(&args));
  EXPECT_TRUE(std::filesystem::exists(out + "block.def"));
  EXPECT_FALSE(std::filesystem::exists(out + "A'B.blk"));
}

TEST(InstallDownloadedFile, FoldersRecordsAndRefusedPaths) {
  struct Case {
    const char* path;
    const char* landsAt;  // below the installation, or null
  } cases[] = {
      {"Setting\\news.cfg", "Setting/news.cfg"},
      {"tool.exe", "DownloadDataTemp/tool.exe"},
      {"WELCOME.HTM", nullptr},
      {"..\\evil.cfg", nullptr},
      {"C:\\evil.cfg", nullptr},
      {"\\evil.cfg", nullptr},
  };
  // A path with backslashes is followed below the installation, and a bare program name goes to
  // the temporary download folder. The page name and the paths with a parent folder, a drive or a
  // leading backslash are refused.
  for (const Case& c : cases) {
    const BOOL installed = Install(FileAnswer(c.path, "data"));
    EXPECT_EQ(c.landsAt != nullptr, installed) << c.path;
    if (c.landsAt) {
      EXPECT_EQ("data", Read(TestHome() + "/" + c.landsAt)) << c.path;
    }
  }
  EXPECT_FALSE(std::filesystem::exists(TestHome() + "/evil.cfg"));
  EXPECT_FALSE(std::filesystem::exists(Setting("WELCOME.HTM")));
  BYTE stamp[16] = {};
  // The stamp is looked up by folder and file name. FileAnswer put 0x12 at the start of the
  // version record, so that is the first byte to come back.
  ReadDownloadStamp(stamp, GetPathOfType(PATH_SETTING), "news.cfg", DOWNLOAD_STAMP_FILE);
  EXPECT_EQ(0x12, stamp[0]) << "the version record is kept in DownLoadCfg.cfg";

  // A stated length beyond the answer writes nothing.
  std::string shortAnswer = FileAnswer("short.cfg", "abcd");
  // The head still states four bytes, but only three follow it.
  shortAnswer.resize(shortAnswer.size() - 1);
  EXPECT_FALSE(Install(shortAnswer));
  EXPECT_FALSE(std::filesystem::exists(Setting("short.cfg")));

  // A help file is opened after it was written.
  std::vector<std::string> opened;
  // The runner takes the place of the real shell call, so no program starts and the target can be
  // checked. It returns 42 because the Windows shell call reports success with values above 32.
  QSetShellRunner([&opened](const QShellRequest& r) {
    opened.push_back(r.target);
    return INT_PTR(42);
  });
  EXPECT_TRUE(Install(FileAnswer("help.chm", "chm")));
  // Reset before the assertions, as one that fails leaves the test at once and the runner holds a
  // reference to the local vector.
  QSetShellRunner(nullptr);
  ASSERT_EQ(1u, opened.size());
  EXPECT_NE(std::string::npos, opened[0].find("Setting/help.chm"));

  // The store hands 0x0505 answers here.
  const std::string viaStore = FileAnswer("stored.ini", "[a]\r\n");
  StoreReceivedAnswer(viaStore.data(), int(viaStore.size()), 0);
  EXPECT_EQ("[a]\r\n", Read(Setting("stored.ini")));
}

// A settings file that cannot be written in full leaves the one the user had, and no
// temporary file.
TEST(InstallDownloadedFile, AFailedWriteKeepsTheOldFile) {
  ASSERT_TRUE(Install(FileAnswer("kept.cfg", "old settings")));
  {
    // The limit holds only inside these braces. 5,000 bytes do not fit into 1,000, so the write
    // fails part of the way, and the install further down works again.
    const ScopedFileSizeLimit limit(1000);
    EXPECT_FALSE(Install(FileAnswer("kept.cfg", std::string(5000, 'n'))));
  }
  EXPECT_EQ("old settings", Read(Setting("kept.cfg")));
  EXPECT_FALSE(std::filesystem::exists(Setting("kept.cfg.new")));
  EXPECT_TRUE(Install(FileAnswer("kept.cfg", "new settings")));
  EXPECT_EQ("new settings", Read(Setting("kept.cfg")));
}

TEST(InstallDownloadedFile, SystemBlockPairStartsTheConversion) {
  // Arrivals are remembered across installs in the process. Forgetting them makes sure that the
  // first file below counts as one file alone.
  ForgetSystemBlockArrivals();
  const std::string block = TestHome() + "/Block/";
  std::filesystem::remove_all(block);
  EXPECT_TRUE(Install(FileAnswer("sysblock.dat", Entries(5))));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(block + "block.def")) << "one file alone starts nothing";
  // The name in capitals still counts as the second half of the pair.
  EXPECT_TRUE(Install(FileAnswer("SYSBLOCK.INI", "[cat]\r\nfive=0,5\r\n")));
  // The conversion runs beside the test, so the file is polled for up to two seconds.
  for (int i = 0; i < 200 && !std::filesystem::exists(block + "five.blk"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // A file can exist before all of it is written. This second wait of up to half a second is for
  // the full 44 bytes: the leading number and five keys of 8 bytes.
  for (int i = 0; i < 50 && std::filesystem::file_size(block + "five.blk") < 44; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(4u + 40, std::filesystem::file_size(block + "five.blk"));
  EXPECT_TRUE(std::filesystem::exists(block + "block.def"));
}

TEST(InstallDownloadedFile, ExRightsAndFinanceIntoMemory) {
  FreeAllMarketInfos();
  // The date given to this market is the one expected below as the day of the last update.
  AddTestMarket(0x1100, 2, 600000, {}, 20240105);
  // The tables exist from the program's start-up on.
  LoadExRightData("");
  LoadCurrentFinance("");
  std::string data;
  StockKey key;
  key.Set(0x1101, "600000");
  Put(data, key);
  // The date is packed as the year from bit 20, the month from bit 16 and the day from bit 11, and
  // is stored unpacked as 20060512.
  const DWORD packed = (2006u << 20) | (5u << 16) | (12u << 11);
  Put(data, packed);
  for (float v : {0.1f, 0.2f, 5.0f, 0.3f}) Put(data, v);
  // A value of -1 in place of a date ends the list of one security.
  Put(data, INT32(-1));
  // The second security's list is cut inside a record.
  StockKey other;
  other.Set(0x1101, "600001");
  Put(data, other);
  Put(data, packed);
  // A whole record has 20 bytes: the date and four floats. Only 10 are present here, and the
  // install must still succeed and keep the complete list before it.
  data += std::string(6, '\0');
  EXPECT_TRUE(Install(FileAnswer("exright.dat", data)));
  const ExRightList* list = FindExRightList(&key);
  ASSERT_NE(nullptr, list);
  ASSERT_EQ(1u, list->size());
  const ExRightEntry entry = *(*list)[0];
  const INT32 date = entry.m_nDate;
  const float factor = entry.m_fFactor, cash = entry.m_fCash;
  EXPECT_EQ(20060512, date);
  // The factor is 1 + 0.1 + 0.2. The cash part below is 5.0 * 0.2 - 0.3 = 0.7.
  EXPECT_FLOAT_EQ(1.3f, factor);
  EXPECT_FLOAT_EQ(5.0f * 0.2f - 0.3f, cash);
  EXPECT_EQ(20240105, ReadIniIntDefault("LastUpdated", "exright.dat", 0, GetProgramProfileFile()));
  EXPECT_FALSE(std::filesystem::exists(Setting("exright.dat"))) << "kept in memory, not as a file";

  std::string finance(16, '\0');
  // Two records with the same key, after a head of 16 bytes. Their values start at 7 and at 8, so
  // the first value tells which record was kept.
  for (float first : {7.0f, 8.0f}) {
    Put(finance, key);
    Put(finance, INT32(0));
    for (int i = 0; i < 39; ++i) Put(finance, first + float(i));
  }
  EXPECT_TRUE(InstallFinanceOrExRights(reinterpret_cast<const BYTE*>(finance.data()), int(finance.size()), "curfinance.fin"));
  ASSERT_NE(nullptr, GetFinanceData(&key));
  const float first = GetFinanceData(&key)->m_fValues[0];
  EXPECT_FLOAT_EQ(7.0f, first) << "the first record of a code stays";
  // Market data is global to the process, so it is freed for the tests that follow.
  FreeAllMarketInfos();
}
