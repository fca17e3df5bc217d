// The hot-block market 0x1400 built from the block files and extended by new user blocks,
// and the merge of a newly arrived system catalogue with the user catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "BlockTestUtil.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "tests/datastore/FileSizeLimit.h"

namespace {

using blocktest::Blk;
using blocktest::Names;
using blocktest::SystemCatalogue;
using blocktest::UserCatalogue;
namespace fs = std::filesystem;

// Sets a file's modification time to a local date at noon.
void SetDate(const std::string& path, int year, int month, int day) {
  struct tm local {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = 12;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(mktime(&local));
  fs::last_write_time(path, fs::file_time_type::clock::now() + (when - std::chrono::system_clock::now()));
}

class HotBlocks : public blocktest::BlockFolderTest {
 protected:
  void SetUp() override {
    BlockFolderTest::SetUp();
    for (const char* name : {"a", "c", "b"}) WriteFile(Blk(name), "");
    WriteFile(SystemCatalogue(), "[s]\r\na=\r\n");
    SetDate(SystemCatalogue(), 2026, 3, 4);
  }
  static MarketInfo* Market() { return GetMarketInfo(0x1400); }
  // "code name" of every security of the market.
  static std::vector<std::string> Entries() {
    std::vector<std::string> out;
    for (int i = 0; i < Market()->GetStockCount(); ++i) {
      const StockRecord* r = Market()->GetStockAt(i);
      out.push_back(std::string(r->GetCode()) + " " + std::string(r->GetName()));
    }
    return out;
  }
  const std::string own = Gbk("自选板块");
  const std::string mine = Gbk("自定义板块");
};

TEST_F(HotBlocks, AForcedBuildEntersTheOwnBlockAndTheBlockFiles) {
  ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BK0001 " + own, "BK0002 a", "BK0003 b", "BK0004 c"}));
  MarketInfo* market = Market();
  EXPECT_EQ(DWORD(market->m_dwDate), 20260304u);
  EXPECT_EQ(int(market->m_nSubTypeCount), 1);
  EXPECT_EQ(int(market->m_SubTypes[0].m_wType), 0x1401);
  EXPECT_EQ(int(market->m_SubTypes[0].m_nStockCount), 4);
  EXPECT_EQ(int(market->m_SubTypes[0].m_nFirstIndex), 0);
  EXPECT_EQ(std::string(market->m_SubTypes[0].m_szName), Gbk("热门板块报价表"));
  EXPECT_EQ(int(market->GetStockAt(2)->m_Key.m_wMarketType), 0x1401);
  EXPECT_EQ(market->FindStockIndex("bk0003", 0, FIND_BY_CODE), 2);
  EXPECT_EQ(market->FindStockIndex("B", 0, FIND_BY_NAME), 2);
  // The own block's key is written to the user catalogue when missing.
  CString value;
  EXPECT_TRUE(ReadIniString(mine.c_str(), own.c_str(), value, UserCatalogue().c_str()));
  EXPECT_EQ(std::string(value), "-");
}

TEST_F(HotBlocks, AnUnforcedRunOnlyAddsNewUserBlocks) {
  ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  WriteFile(UserCatalogue(), "[" + mine + "]\r\n" + own + "=-\r\nA=\r\nnew=\r\n");
  EXPECT_TRUE(GetPublicData()->LoadBlocks(FALSE));
  EXPECT_EQ(Entries().size(), 5u);
  EXPECT_EQ(Entries().back(), "BK0005 new");
  EXPECT_EQ(int(Market()->m_SubTypes[0].m_nStockCount), 5);
  EXPECT_FALSE(GetPublicData()->LoadBlocks(FALSE));  // nothing new
  EXPECT_EQ(Entries().size(), 5u);

  // A changed system catalogue rebuilds the market from the block files.
  SetDate(SystemCatalogue(), 2026, 3, 5);
  EXPECT_TRUE(GetPublicData()->LoadBlocks(FALSE));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BK0001 " + own, "BK0002 a", "BK0003 b", "BK0004 c"}));
  EXPECT_EQ(DWORD(Market()->m_dwDate), 20260305u);
}

TEST_F(HotBlocks, LongNamesAreCutTo32BytesWithoutSplittingACharacter) {
  const std::string latin = "abcdefghijklmnopqrstuvwxyz0123456";  // 33 characters
  const std::string chinese = "一二三四五六七八九十甲乙丙丁戊己庚";  // 17 characters, 34 bytes
  for (const char* name : {"a", "b", "c"}) fs::remove(Blk(name));
  WriteFile(Blk(latin), "");
  WriteFile(Blk(chinese), "");
  ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BK0001 " + own, "BK0002 " + latin.substr(0, 32),
                                                 "BK0003 " + Gbk(chinese).substr(0, 32)}));
  // The cut names are known: an unforced run does not enter them again.
  WriteFile(UserCatalogue(), "[" + mine + "]\r\n" + latin + "=\r\n" + Gbk(chinese) + "=\r\n");
  EXPECT_FALSE(GetPublicData()->LoadBlocks(FALSE));
}

TEST_F(HotBlocks, WithoutASystemCatalogueTheMarketIsKept) {
  fs::remove(SystemCatalogue());
  ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  EXPECT_EQ(DWORD(Market()->m_dwDate), 0u);
  WriteFile(Blk("d"), "");
  EXPECT_TRUE(GetPublicData()->LoadBlocks(FALSE));
  EXPECT_EQ(Entries().size(), 4u);
}

TEST_F(HotBlocks, WithoutTheBlockMarketNothingIsBuilt) {
  RemoveMarketInfo(0x1400);
  EXPECT_FALSE(GetPublicData()->LoadBlocks(TRUE));
  // The securities market of the same group is left alone.
  EXPECT_EQ(GetMarketInfo(0x1100)->GetStockCount(), 3);
}

TEST_F(HotBlocks, AtMost10000BlocksGetACode) {
  std::string catalogue = "[" + mine + "]\r\n";
  for (int i = 0; i < 10001; ++i) catalogue += "u" + std::to_string(i) + "=\r\n";
  WriteFile(UserCatalogue(), catalogue);
  const std::string log = QMapPath(GetRunLogPath());
  fs::remove(log);
  ASSERT_TRUE(GetPublicData()->AddNewBlocks(Market()));
  ASSERT_EQ(Market()->GetStockCount(), 10000);
  EXPECT_EQ(std::string(Market()->GetStockAt(9998)->GetCode()), "BK9999");
  EXPECT_EQ(std::string(Market()->GetStockAt(9999)->GetCode()), "BK0000");
  EXPECT_EQ(Market()->FindStockIndex("BK0001", 0, FIND_BY_CODE), 0);
  EXPECT_NE(ReadFile(log).find(Gbk("未列入")), std::string::npos);
  EXPECT_FALSE(GetPublicData()->AddNewBlocks(Market()));  // full
}

class CatalogueMerge : public blocktest::BlockFolderTest {
 protected:
  std::string Arrived() const { return SystemCatalogue() + ".def"; }
  std::string Info() const { return blocktest::BlockFolder() + "UsrblockInfo.dat"; }
  const std::string mine = Gbk("自定义板块");
};

TEST_F(CatalogueMerge, ANewSystemCatalogueIsMergedOnce) {
  WriteFile(SystemCatalogue(), "[A]\r\nx=\r\n");
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\n");
  WriteFile(Info(), "old");
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(ReadFile(Arrived()), "[A]\r\nx=\r\n");
  EXPECT_EQ(Names(nullptr, SystemCatalogue()), (std::vector<std::string>{"A", mine}));
  EXPECT_EQ(Names("A", SystemCatalogue()), std::vector<std::string>{"x"});
  EXPECT_EQ(Names(mine.c_str(), SystemCatalogue()), std::vector<std::string>{"m"});
  EXPECT_EQ(ReadFile(Info()), "");

  // The next start finds nothing new.
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\nn=\r\n");
  WriteFile(Info(), "kept");
  const std::string merged = ReadFile(SystemCatalogue());
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(ReadFile(SystemCatalogue()), merged);
  EXPECT_EQ(ReadFile(Info()), "kept");

  // A catalogue from the server replaces the old one, the user's categories merged in again.
  WriteFile(SystemCatalogue(), "[B]\r\ny=\r\n");
  SetDate(SystemCatalogue(), 2027, 1, 2);
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(ReadFile(Arrived()), "[B]\r\ny=\r\n");
  EXPECT_EQ(Names(nullptr, SystemCatalogue()), (std::vector<std::string>{"B", mine}));
  EXPECT_EQ(Names(mine.c_str(), SystemCatalogue()), (std::vector<std::string>{"m", "n"}));
}

// A first start has no catalogue yet: nothing arrived, no error line, and the next start
// finds nothing new.
TEST_F(CatalogueMerge, AFirstStartWithoutACatalogueIsQuiet) {
  fs::remove(SystemCatalogue());
  fs::remove(Arrived());
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\n");
  const std::string log = QMapPath(GetRunLogPath());
  fs::remove(log);
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(ReadFile(log).find("block.def.def"), std::string::npos) << ReadFile(log);
  EXPECT_EQ(Names(mine.c_str(), SystemCatalogue()), std::vector<std::string>{"m"});
  WriteFile(Info(), "kept");
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(ReadFile(Info()), "kept") << "merged only once";
}

// A catalogue that arrives damaged (cut to nothing by a stop, or overwritten with other bytes)
// never replaces the copy of the last good one: the system's categories come from the copy,
// the damaged file is kept as ".bad" and the run log says so.
TEST_F(CatalogueMerge, ADamagedCatalogueIsRebuiltFromTheLastGoodCopy) {
  std::string industries;
  for (int i = 1; i <= 30; ++i) industries += "ind" + std::to_string(i) + "=\r\n";
  const std::string good = "[" + Gbk("行业板块") + "]\r\n" + industries;
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\n");
  const std::string damages[] = {std::string(), std::string("\xDE\xAD\xBE\xEF\x00\x01[x]\r\ny=\r\n", 16),
                                 "no category here\r\n"};
  for (const std::string& damaged : damages) {
    WriteFile(SystemCatalogue(), good);
    SetDate(SystemCatalogue(), 2026, 5, 6);
    ASSERT_TRUE(GetPublicData()->MergeBlockDefinitions());
    ASSERT_EQ(ReadFile(Arrived()), good);
    const std::string log = QMapPath(GetRunLogPath());
    fs::remove(log);
    WriteFile(SystemCatalogue(), damaged);
    SetDate(SystemCatalogue(), 2026, 5, 7);
    EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
    EXPECT_EQ(ReadFile(Arrived()), good) << "the good copy stays";
    EXPECT_EQ(ReadFile(SystemCatalogue() + ".bad"), damaged);
    EXPECT_EQ(Names(Gbk("行业板块").c_str(), SystemCatalogue()).size(), 30u);
    EXPECT_EQ(Names(mine.c_str(), SystemCatalogue()), std::vector<std::string>{"m"});
    EXPECT_NE(ReadFile(log).find("block.def: damaged"), std::string::npos) << ReadFile(log);
    // Merged once: the next start finds nothing new.
    const std::string merged = ReadFile(SystemCatalogue());
    WriteFile(Info(), "kept");
    EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
    EXPECT_EQ(ReadFile(Info()), "kept");
    EXPECT_EQ(ReadFile(SystemCatalogue()), merged);
  }
}

// A merge that cannot write the merged catalogue (here: a file-size limit below it) leaves the
// arrived catalogue whole in both files and no part-written file; the next start merges it.
TEST_F(CatalogueMerge, AMergeThatCannotWriteLeavesBothFilesWhole) {
  std::string industries = "[" + Gbk("行业板块") + "]\r\n";
  for (int i = 1; i <= 30; ++i) industries += "ind" + std::to_string(i) + "=\r\n";
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\n");
  WriteFile(SystemCatalogue(), industries);
  SetDate(SystemCatalogue(), 2026, 7, 1);
  fs::remove(QMapPath(GetRunLogPath()));
  {
    const ScopedFileSizeLimit limit(industries.size() + 1);
    EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  }
  EXPECT_EQ(ReadFile(SystemCatalogue()), industries);
  EXPECT_EQ(ReadFile(Arrived()), industries);
  EXPECT_FALSE(fs::exists(SystemCatalogue() + ".new"));
  EXPECT_NE(ReadFile(QMapPath(GetRunLogPath())).find("could not be written"), std::string::npos);
  EXPECT_TRUE(GetPublicData()->MergeBlockDefinitions());
  EXPECT_EQ(Names(Gbk("行业板块").c_str(), SystemCatalogue()).size(), 30u);
  EXPECT_EQ(Names(mine.c_str(), SystemCatalogue()), std::vector<std::string>{"m"});
}

// The merged catalogue is written whole in one piece: the copy holds the arrived catalogue
// before it, and no half-written file is left beside them.
TEST_F(CatalogueMerge, TheMergedCatalogueIsWrittenWholeBesideTheCopy) {
  WriteFile(SystemCatalogue(), "[A]\r\nx=\r\n[" + mine + "]\r\nk=\r\n");
  WriteFile(UserCatalogue(), "[" + mine + "]\r\nm=\r\nK=\r\n[C]\r\nz=\r\n");
  SetDate(SystemCatalogue(), 2026, 6, 1);
  ASSERT_TRUE(GetPublicData()->MergeBlockDefinitions());
  // A category of both files is listed once, each of its names once.
  EXPECT_EQ(ReadFile(SystemCatalogue()), "[A]\r\nx=\r\n[" + mine + "]\r\nk=\r\nm=\r\n[C]\r\nz=\r\n");
  EXPECT_EQ(ReadFile(Arrived()), "[A]\r\nx=\r\n[" + mine + "]\r\nk=\r\n");
  for (const char* left : {".new", ".def.new", ".bad"}) EXPECT_FALSE(fs::exists(SystemCatalogue() + left)) << left;
}

}  // namespace

// Lists that read a record's plain 16-byte name (the keyboard wizard, the market file) see a
// block by its name, not by its code alone: the field holds the name's first 16 bytes without
// a character cut in two.
TEST_F(HotBlocks, ARecordsPlainNameHoldsTheBlocksNameCutTo16Bytes) {
  for (const char* name : {"a", "b", "c"}) fs::remove(Blk(name));
  const struct {
    std::string name, plain;  // UTF-8
  } cases[] = {
      {"abcdefghijklmnopqrstu", "abcdefghijklmnop"},
      {"一二三四五六七八九", "一二三四五六七八"},
      {"x一二三四五六七八", "x一二三四五六七"},
      {"新块", "新块"},
  };
  for (const auto& c : cases) WriteFile(Blk(c.name), "");
  ASSERT_TRUE(GetPublicData()->LoadBlocks(TRUE));
  for (const auto& c : cases) {
    const int i = Market()->FindStockIndex(Gbk(c.name).c_str(), 0, FIND_BY_NAME);
    ASSERT_GE(i, 0) << c.name;
    const StockRecord* r = Market()->GetStockAt(i);
    EXPECT_EQ(std::string(r->m_szName, strnlen(r->m_szName, sizeof(r->m_szName))), Gbk(c.plain)) << c.name;
    EXPECT_EQ(std::string(r->GetName()), Gbk(c.name));
  }
}
