/*
 * Checks how a stock key, data type, mode and period become a path under the data root, and which
 * folders appear on disk as a side effect. Expected paths are spelled as the path functions return
 * them, in GBK with backslashes after the root, while the folder checks use UTF-8 names with
 * slashes, so a folder is tested in both spellings. The fixture supplies the home and data root.
 * The folder checks look at real directories, so a check that a folder is missing has to run
 * before the call that makes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "DatastoreTestUtil.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/LocalDataPath.h"

namespace {

StockKey PathKey(WORD type, const char* code) {
  StockKey key;
  key.Set(type, code);
  return key;
}

// Takes the UTF-8 spelling with slashes; a string returned by the path functions would not name
// the same folder here. A missing folder gives false and does not throw.
bool IsFolderOnDisk(const std::string& utf8) { return std::filesystem::is_directory(utf8); }

}  // namespace

TEST(LocalDataPath, RootsComeFromTheProfileAndAreMade) {
  // The root ends in a backslash, so callers can append a relative path directly.
  EXPECT_EQ(std::string(GetDataRootPath()), TestHome() + "/" + Gbk("行情数据") + "\\");
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "qsinfo"));
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "OTHER"));
  // The empty intraday entry falls back to the installation's folder.
  const std::string intraday = GetIntradayDataPath().str();
  // 9 is the length of the expected ending, so only the tail is compared and the part before it
  // may vary; the 5 used for the info path below works the same way.
  EXPECT_EQ(intraday.substr(intraday.size() - 9), "LOND\\dat\\");
  EXPECT_TRUE(IsFolderOnDisk(TestHome() + "/LOND/dat"));
  const std::string info = GetInfoDataPath().str();
  EXPECT_EQ(info.substr(info.size() - 5), "wsat\\");
  EXPECT_TRUE(IsFolderOnDisk(TestHome() + "/InfoData/wsat"));
}

TEST(LocalDataPath, PathOfEveryDataTypeAndPeriod) {
  // 0x1201 and 0x1200 are expected to share one market folder, while 0x5001 has no named folder
  // and gets its type in hex, "5001".
  const StockKey sh = PathKey(0x1101, "600000"), sz = PathKey(0x1201, "000001"), szIndex = PathKey(0x1200, "2A01"),
                 overseas = PathKey(0x5001, "DJI");
  const std::string shFolder = Gbk("国内股票-上证证券") + "\\", szFolder = Gbk("国内股票-深证证券") + "\\";
  // A period without a folder of its own falls back to the base file: period 3 on day data stays
  // in day, and period 4 on 5-minute data stays in min. The text lists sit directly in the root,
  // so the key plays no part there and may be null. The unlisted type 0x0777 gives the bare code
  // with neither subfolder nor extension.
  struct Case {
    const StockKey* key;
    WORD type;
    int mode;
    int period;  // 0: none
    std::string expected;  // after the data root
  } cases[] = {
      {&sh, KLINE_DATA_DAY, 0, 0, shFolder + "day\\600000.day"},
      {&sh, KLINE_DATA_DAY, 0, 1, shFolder + "day\\600000.day"},
      {&sh, KLINE_DATA_DAY, 0, 7, shFolder + "week\\600000.week"},
      {&sh, KLINE_DATA_DAY, 0, 30, shFolder + "month\\600000.month"},
      {&sh, KLINE_DATA_DAY, 0, 90, shFolder + "season\\600000.season"},
      {&sh, KLINE_DATA_DAY, 0, 360, shFolder + "year\\600000.year"},
      {&sh, KLINE_DATA_DAY, 0, 3, shFolder + "day\\600000.day"},
      {&sh, KLINE_DATA_MIN5, 0, 0, shFolder + "min\\600000.nmn"},
      {&sh, KLINE_DATA_MIN5, 0, 3, shFolder + "min15\\600000.15"},
      {&sh, KLINE_DATA_MIN5, 0, 4, shFolder + "min\\600000.nmn"},
      {&sh, KLINE_DATA_MIN5, 0, 6, shFolder + "min30\\600000.30"},
      {&sh, KLINE_DATA_MIN5, 0, 12, shFolder + "min60\\600000.60"},
      {&sh, KLINE_DATA_MIN5, 0, 24, shFolder + "min120\\600000.120"},
      {&sh, KLINE_DATA_MIN1, 0, 0, shFolder + "min1\\600000.nmn"},
      {&sh, LOCAL_DATA_ANSWERS, 0, 0, shFolder + "OTHER\\"},
      {&sh, LOCAL_DATA_MASS, 0, 0, shFolder + "OTHER\\"},
      {&sh, LOCAL_DATA_TREND, 0, 0, shFolder + "tend\\600000.ten"},
      {&sh, LOCAL_DATA_TREND2, 0, 0, shFolder + "tend\\600000.ten"},
      {&sh, LOCAL_DATA_TICKS, 0, 0, shFolder + "TICK\\600000.tik"},
      {&sh, LOCAL_DATA_BSO, 0, 0, shFolder + "tend\\600000.bso"},
      {&sh, LOCAL_DATA_FINANCE, 0, 0, shFolder + "FINANCE\\600000.fin"},
      {&sh, LOCAL_DATA_BASE, 0, 0, shFolder + "BASE\\600000.txt"},
      {&sh, LOCAL_DATA_NOTICE, 0, 0, "notice.txt"},
      {&sh, LOCAL_DATA_SH_NEW, 0, 0, "shNew.txt"},
      {nullptr, LOCAL_DATA_SZ_NEW, 0, 0, "szNew.txt"},
      {&sh, LOCAL_DATA_QL_NEW, 0, 0, "qlNew.txt"},
      {&sh, LOCAL_DATA_QS_NEW, 0, 0, "qsNew.txt"},
      {&sh, LOCAL_DATA_QT_NEW, 0, 0, "qtNew.txt"},
      {&sh, 0x0777, 0, 0, shFolder + "600000"},
      {&sz, KLINE_DATA_DAY, 1, 0, szFolder + "day\\0001.day"},
      {&sz, KLINE_DATA_DAY, 0, 0, szFolder + "day\\000001.day"},
      {&sh, KLINE_DATA_DAY, 1, 0, shFolder + "day\\600000.day"},
      {&szIndex, KLINE_DATA_DAY, 0, 0, szFolder + "day\\2A01.day"},
      {&overseas, KLINE_DATA_DAY, 0, 0, "5001\\day\\DJI.day"},
  };
  const std::string root = GetDataRootPath().str();
  for (const Case& c : cases) {
    const WORD period = static_cast<WORD>(c.period);
    CString path;
    // Period 0 in the table is passed as a null pointer, which is a different input from a pointer
    // to 1, though both must lead to the day file.
    CString& result = GetDataFilePath(path, c.key, c.type, c.mode, CString(), c.period ? &period : nullptr);
    EXPECT_EQ(&result, &path);
    EXPECT_EQ(path.str(), root + c.expected) << std::hex << c.type << " period " << std::dec << c.period;
  }
  // The folders were made on the way, under their UTF-8 names.
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "国内股票-上证证券/week"));
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "国内股票-上证证券/min120"));
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "国内股票-深证证券/day"));
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "5001/day"));
}

TEST(LocalDataPath, AReadOnlyPathIsTheSamePathAndMakesNoFolder) {
  // No other test in this file uses 0x5002, so its folder can only come from the calls below. The
  // read-only call has to come first, as the later normal call creates the folder.
  const StockKey other = PathKey(0x5002, "ABC"), sz = PathKey(0x1201, "000001");
  const std::string root = GetDataRootPath().str();
  CString path;
  GetDataFilePath(path, &other, KLINE_DATA_DAY, DATA_PATH_NORMAL | DATA_PATH_READ_ONLY, CString(), nullptr);
  EXPECT_EQ(path.str(), root + "5002\\day\\ABC.day");
  EXPECT_FALSE(IsFolderOnDisk(TestDataRoot() + "5002/day"));
  // Both flags act together: the short form drops the first two digits, 000001 to 0001, and
  // read-only leaves the path text unchanged.
  GetDataFilePath(path, &sz, KLINE_DATA_DAY, DATA_PATH_SHORT_SZ | DATA_PATH_READ_ONLY, CString(), nullptr);
  EXPECT_EQ(path.str(), root + Gbk("国内股票-深证证券") + "\\day\\0001.day");
  // The same path for writing makes its folder.
  GetDataFilePath(path, &other, KLINE_DATA_DAY, DATA_PATH_NORMAL, CString(), nullptr);
  EXPECT_EQ(path.str(), root + "5002\\day\\ABC.day");
  EXPECT_TRUE(IsFolderOnDisk(TestDataRoot() + "5002/day"));
}

TEST(LocalDataPath, GivenFolderReplacesTheStore) {
  const StockKey sh = PathKey(0x1101, "600000");
  const CString folder = CString((TestHome() + "/" + Gbk("导入") + "/").c_str());
  CString path;
  // With a folder given, neither the market folder nor "day" is added in normal mode; only the
  // subfolder mode below puts "day" in between and creates it.
  GetDataFilePath(path, &sh, KLINE_DATA_DAY, DATA_PATH_NORMAL, folder, nullptr);
  EXPECT_EQ(path.str(), folder.str() + "600000.day");
  EXPECT_FALSE(IsFolderOnDisk(TestHome() + "/导入/day"));
  GetDataFilePath(path, &sh, KLINE_DATA_DAY, DATA_PATH_SUBFOLDER, folder, nullptr);
  EXPECT_EQ(path.str(), folder.str() + "day\\600000.day");
  EXPECT_TRUE(IsFolderOnDisk(TestHome() + "/导入/day"));
  // Without a key: the folder alone (the caller appends the name).
  GetDataFilePath(path, nullptr, KLINE_DATA_DAY, DATA_PATH_NORMAL, folder, nullptr);
  EXPECT_EQ(path.str(), folder.str());
  // This type adds "OTHER" under the store, but with a given folder the result is that folder
  // alone, even though a key is passed.
  GetDataFilePath(path, &sh, LOCAL_DATA_ANSWERS, DATA_PATH_NORMAL, folder, nullptr);
  EXPECT_EQ(path.str(), folder.str());
}
