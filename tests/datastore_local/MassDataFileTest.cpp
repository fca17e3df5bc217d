/*
 * Saves mass records through CMassDataFile and reads them back per market, with each record marked
 * by a tag so that a lost, misplaced or stale one shows. The fixture adds a second market to the
 * base store, which lets one save call carry records of two markets.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LocalStoreFixture.h"
#include "datastore/files/MassDataFile.h"
#include "datastore/files/MemBlock.h"
#include "platform/platform.h"

namespace {

MassRecord Record(WORD type, BYTE tag) {
  MassRecord r{};
  r.m_wMarketType = type;
  r.m_dwFirst = tag;
  return r;
}

std::vector<BYTE> Tags(WORD type) {
  MemBlock block;
  std::vector<BYTE> tags;
  if (CMassDataFile::LoadMassData(&block, type))
    for (int i = 0; i < block.m_nSize / MASS_RECORD_SIZE; ++i) tags.push_back(static_cast<BYTE*>(block.m_pData)[24 * i]);
  block.Free();
  return tags;
}

class MassData : public LocalStore {
 protected:
  void SetUp() override {
    LocalStore::SetUp();
    AddTestMarket(0x1200, 2, 1);
  }
  void TearDown() override {
    RemoveMarketInfo(0x1200);
    LocalStore::TearDown();
  }
};

}  // namespace

TEST_F(MassData, PathsOfTheOtherFolder) {
  // The request type decides the form: named by market, named by the type itself, or the bare
  // folder.
  EXPECT_EQ(GetOtherDataPath(0x1101, 0x0205).Right(15), CString("\\OTHER\\1101.GEN"));
  EXPECT_EQ(GetOtherDataPath(0x1101, 0x0901).Right(14), CString("\\OTHER\\901.MSS"));
  EXPECT_EQ(GetOtherDataPath(0x1101, 0x0304).Right(7), CString("\\OTHER\\"));
}

TEST_F(MassData, EachMarketKeepsAllItsRecordsWhateverTheirOrder) {
  // The markets alternate, so a save that rewrote the file at each change of market would keep
  // only tags 3 and 4.
  const MassRecord runs[] = {Record(0x1101, 1), Record(0x1201, 2), Record(0x1101, 3), Record(0x1201, 4)};
  ASSERT_TRUE(CMassDataFile::SaveMassData(runs, 4));
  EXPECT_EQ(Tags(0x1101), (std::vector<BYTE>{1, 3}));
  EXPECT_EQ(Tags(0x1201), (std::vector<BYTE>{2, 4}));
  // A new set of one market replaces that market's file only.
  const MassRecord next[] = {Record(0x1101, 9)};
  ASSERT_TRUE(CMassDataFile::SaveMassData(next, 1));
  EXPECT_EQ(Tags(0x1101), (std::vector<BYTE>{9}));
  EXPECT_EQ(Tags(0x1201), (std::vector<BYTE>{2, 4}));
}

TEST_F(MassData, AFileOfAnEarlierDayOrWithoutRecordsYieldsNothing) {
  const MassRecord one[] = {Record(0x1101, 1)};
  ASSERT_TRUE(CMassDataFile::SaveMassData(one, 1));
  // The file was saved under the fixture's date, 20121231.
  m_pMarket->m_dwDate = 20130104;
  EXPECT_TRUE(Tags(0x1101).empty());
  CFile file;
  ASSERT_TRUE(CMassDataFile::OpenMassDataFile(file, 0x1101, FALSE));
  // Too short for even one 24-byte record: the old one is gone.
  EXPECT_EQ(file.GetLength(), 16u);
  file.Close();
  EXPECT_FALSE(CMassDataFile::OpenMassDataFile(file, 0x3300, FALSE));
}
