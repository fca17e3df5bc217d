/*
 * Writes small block files byte by byte and checks the keys and stock records read from them, the
 * conversion of an earlier format, and two separate helpers for trade texts and a settings path. A
 * block file opens with an integer, 888 for the present format or 165 for the earlier one,
 * followed by 8-byte keys or 12-byte entries. The fixture's tests share the process-wide market
 * list, which starts empty, so a test that expects records or a conversion must call FillList
 * first. Reading bare keys does not need the list.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/base/Folders.h"
#include "core/securities/StockManager.h"
#include "core/info/BlockFileReader.h"
#include "InfoTestUtil.h"
#include "tests/core/TestUtil.h"

namespace {

void WriteSys(const CString& path, const std::string& bytes) {
  CFile f(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
  f.Write(bytes.data(), (UINT)bytes.size());
}
// The text for a file that cannot be opened keeps it distinct from an empty file, which gives "".
std::string ReadSys(const CString& path) {
  CFile f;
  if (!f.Open(path, CFile::modeRead | CFile::typeBinary)) return "(missing)";
  std::string s((size_t)f.GetLength(), '\0');
  f.Read(s.data(), (UINT)s.size());
  return s;
}

// An entry of the earlier format: the code at bytes 2 to 7 of 12.
std::string OldEntry(const char* code) { return "??" + std::string(code, 6) + "????"; }

class BlockFiles : public testing::Test {
 protected:
  // A copy kept by an earlier run would spoil the later checks on whether the conversion left one.
  void SetUp() override {
    FreeAllMarketInfos();
    ::DeleteFile(GetBlockFilePath("old") + ".old");
  }
  void TearDown() override { FreeAllMarketInfos(); }
  static void FillList() {
    auto* m = new MarketInfo(0x1100);
    m->m_nSubTypeCount = 1;
    m->m_SubTypes[0].m_wType = 0x1101;
    m->m_SubTypes[0].m_nStockCount = 2;
    // The array gets its size first, since the loop below fills the records in place through
    // GetStockAt.
    m->ResizeStockArray(2);
    const char* codes[] = {"600000", "600036"};
    for (int i = 0; i < 2; ++i) {
      m->GetStockAt(i)->m_Key.Set(0x1101, codes[i]);
      m->AddStockToIndexes(codes[i], codes[i], "", i);
    }
    ASSERT_TRUE(AddMarketInfo(m));
  }
};

TEST_F(BlockFiles, KeysOfBlockFiles) {
  const std::string three = Key(0x1101, "600000") + Key(0x1101, "600036") + Key(0x1201, "000001");
  struct Case {
    std::string bytes;
    int count;
  } cases[] = {
      {Int(888), 0},
      {Int(888) + three + "12345", 3},  // trailing bytes that make no key are ignored
      {Int(889) + three, 0},
      {"abc", 0},
  };
  for (const Case& c : cases) {
    WriteSys(GetBlockFilePath("b"), c.bytes);
    CByteArray keys;
    EXPECT_EQ(c.count, ReadBlockKeys(keys, "b")) << c.bytes.size();
    EXPECT_EQ(c.count * 8, keys.GetSize());
    if (c.count) {
      EXPECT_EQ(three, std::string(reinterpret_cast<const char*>(keys.GetData()), 24));
    }
  }
  CByteArray keys;
  EXPECT_EQ(0, ReadBlockKeys(keys, "missing"));
  EXPECT_EQ(0, ReadBlockKeys(keys, ""));
}

// Records come in the file's order, not the list's: 600036 is first although it stands second in
// the list. 999999 is not in the list and is left out, so three keys give two records.
TEST_F(BlockFiles, StocksOfABlockAreTheListedMembers) {
  FillList();
  WriteSys(GetBlockFilePath("b"), Int(888) + Key(0x1101, "600036") + Key(0x1101, "999999") + Key(0x1101, "600000"));
  CPtrArray records;
  EXPECT_EQ(2, ReadBlockStocks(&records, "b"));
  ASSERT_EQ(2, records.GetSize());
  EXPECT_EQ("600036", std::string(static_cast<StockRecord*>(records[0])->GetCode()));
  // Without an array to fill, the call still returns the count.
  EXPECT_EQ(2, ReadBlockStocks(nullptr, "b"));
  WriteSys(GetBlockFilePath("b"), Int(888));
  EXPECT_EQ(0, ReadBlockStocks(nullptr, "b"));
}

TEST_F(BlockFiles, EarlierFormatIsConvertedOnlyWithAFilledList) {
  const std::string old = Int(165) + OldEntry("600000") + OldEntry("123456") + OldEntry("600036");
  const CString path = GetBlockFilePath("old");
  WriteSys(path, old);
  // Before the list is filled every code would be dropped: the file stays as it is.
  EXPECT_EQ(0, ReadBlockStocks(nullptr, "old"));
  EXPECT_EQ(old, ReadSys(path));

  FillList();
  CPtrArray records;
  EXPECT_EQ(2, ReadBlockStocks(&records, "old"));
  EXPECT_EQ(Int(888) + Key(0x1101, "600000") + Key(0x1101, "600036"), ReadSys(path));
  EXPECT_EQ(old, ReadSys(path + ".old"));  // a code was dropped: the old file is kept
  EXPECT_FALSE(PathExists(path + ".new"));

  // A copy that cannot be kept (".old" is a folder here) leaves the original as it was.
  WriteSys(path, old);
  ::DeleteFile(path + ".old");
  ASSERT_TRUE(::CreateDirectory(path + ".old", nullptr));
  EXPECT_EQ(0, ReadBlockStocks(nullptr, "old"));
  EXPECT_EQ(old, ReadSys(path));
  EXPECT_FALSE(PathExists(path + ".new"));
  ::RemoveDirectory(path + ".old");

  // The only code here is in the list, so the conversion loses nothing and keeps no copy.
  const std::string known = Int(165) + OldEntry("600036");
  ::DeleteFile(path + ".old");
  WriteSys(path, known);
  EXPECT_EQ(1, ReadBlockStocks(nullptr, "old"));
  EXPECT_FALSE(PathExists(path + ".old"));
}

TEST(BlockHelpers, OpenCloseTextAndAdvanceFile) {
  struct Case {
    int volume, change;
    BOOL buyer;
    const char* text;
  } cases[] = {{10, -10, FALSE, "双平仓"}, {10, 10, FALSE, "双开仓"}, {10, 0, TRUE, "换手"},
               {10, 4, TRUE, "多开仓"},    {10, 4, FALSE, "空开仓"}, {10, -4, TRUE, "空平仓"},
               {10, -4, FALSE, "多平仓"}};
  // A change equal to the whole volume means both sides opened, and its negative that both closed;
  // zero is a change of hands. In between, the sign tells opening from closing and the buyer flag
  // picks the side.
  for (const Case& c : cases)
    EXPECT_EQ(Gbk(c.text), GetOpenCloseText(c.volume, c.change, c.buyer)) << c.volume << "," << c.change;
  EXPECT_EQ(std::string(GetAppDirectory() + "Setting\\AdvanceFile.cfg"), std::string(GetAdvanceFilePath()));
}

}  // namespace
