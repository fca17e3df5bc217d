/*
 * Checks a history file that keeps one block of fixed-size records per day behind an index sorted
 * by day. The tests write days filled with recognisable bytes, read them back, and compare the
 * file's size with 24 bytes of header, 250 index entries of 16 bytes and the records. The fixture
 * deletes its file before each test and holds the current file object, so a test calls Open before
 * it writes or reads. Opening again replaces the object, and what is read afterwards comes from
 * the index loaded from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "DatastoreTestUtil.h"
#include "LocalStoreFixture.h"
#include "datastore/files/HisDataBaseFile.h"

namespace {

// Every byte of record i is fill + i, wrapping at 256, so a byte read back tells which record it
// came from: with fill 10, the fourth record is all 13.
std::vector<BYTE> Records(int n, int recordSize, BYTE fill) {
  std::vector<BYTE> r(static_cast<size_t>(n * recordSize));
  for (size_t i = 0; i < r.size(); ++i) r[i] = static_cast<BYTE>(fill + i / recordSize);
  return r;
}

// Counts through 2012 with 28 days to a month, so that every result is a real date and a larger i
// is a later day: Day(27) is 20120128, Day(28) is 20120201 and Day(250) is 20120927. It holds up
// to i = 335; after that the month would pass 12.
int Day(int i) { return 20120000 + (i / 28 + 1) * 100 + i % 28 + 1; }

class HisFile : public testing::Test {
 protected:
  void SetUp() override {
    m_path = TestHome() + "/his.tik";
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }
  // The previous object is destroyed by the assignment, before the new one loads the index.
  CHisDataBaseFile* Open(INT32 kind = HISDB_KIND_TICKS) {
    m_file = std::make_unique<CHisDataBaseFile>(m_path.c_str(), kind);
    EXPECT_TRUE(m_file->LoadIndex());
    return m_file.get();
  }
  // Start -1 with count 0 asks for the whole day. A refused read and a day without records both
  // come back as empty bytes.
  Bytes Read(int selector, int start, int count, int reference) {
    MemBlock out;
    Bytes r;
    if (m_file->ReadDay(&out, nullptr, selector, static_cast<SHORT>(start), static_cast<SHORT>(count), reference))
      r.assign(static_cast<BYTE*>(out.m_pData), static_cast<BYTE*>(out.m_pData) + out.m_nSize);
    out.Free();
    return r;
  }
  std::string m_path;
  std::unique_ptr<CHisDataBaseFile> m_file;
};

}  // namespace

TEST_F(HisFile, OldestDayGivesWayAndIndexStaysSorted) {
  Open();
  // The index holds 250 days, so the 251st write has to drop Day(0), the oldest.
  for (int i = 0; i < 251; ++i) ASSERT_TRUE(m_file->WriteDay(Records(3, 24, BYTE(i)).data(), 3, nullptr, Day(i)));
  EXPECT_EQ(m_file->GetHeader().m_nCount, 250);
  EXPECT_EQ(m_file->GetEntry(0)->m_nKey, Day(1));
  EXPECT_EQ(m_file->GetEntry(249)->m_nKey, Day(250));
  // The replaced day reused the oldest day's block: the file did not grow.
  EXPECT_EQ(std::filesystem::file_size(m_path), 24u + 250 * 16 + 250 * 3 * 24);
  // Loads the index afresh, to show that the replacement reached the disk and not just the object
  // in memory.
  Open();
  EXPECT_EQ(Read(Day(250), -1, 0, 0), Records(3, 24, BYTE(250)));
  EXPECT_TRUE(Read(Day(0), -1, 0, 0).empty());
}

TEST_F(HisFile, GrowingAndShrinkingRewrites) {
  Open();
  for (int i = 0; i < 3; ++i) m_file->WriteDay(Records(10, 24, BYTE(10 * i)).data(), 10, nullptr, Day(i));
  // The first day grows: its block moves to the end, the others move down.
  ASSERT_TRUE(m_file->WriteDay(Records(15, 24, 100).data(), 15, nullptr, Day(0)));
  // 35 records are 15 + 10 + 10: the first day's old block of 10 leaves no gap behind.
  EXPECT_EQ(std::filesystem::file_size(m_path), 24u + 250 * 16 + 35 * 24);
  EXPECT_EQ(Read(Day(0), -1, 0, 0), Records(15, 24, 100));
  EXPECT_EQ(Read(Day(1), -1, 0, 0), Records(10, 24, 10));
  EXPECT_EQ(Read(Day(2), -1, 0, 0), Records(10, 24, 20));
  // A shorter rewrite stays in place and leaves the others alone.
  ASSERT_TRUE(m_file->WriteDay(Records(4, 24, 200).data(), 4, nullptr, Day(1)));
  // The size still counts 35 records, since the shortened day keeps its block of 10 and fills only
  // 4 of it.
  EXPECT_EQ(std::filesystem::file_size(m_path), 24u + 250 * 16 + 35 * 24);
  EXPECT_EQ(Read(Day(1), -1, 0, 0), Records(4, 24, 200));
  EXPECT_EQ(Read(Day(2), -1, 0, 0), Records(10, 24, 20));
}

TEST_F(HisFile, ReplacedDayTooSmallForItsBlockMovesWithoutOverwritingTheNext) {
  Open();
  for (int i = 0; i < 250; ++i) m_file->WriteDay(Records(2, 24, BYTE(i)).data(), 2, nullptr, Day(i));
  // The index is full, so this day takes the place of Day(0), whose block holds 2 records and
  // cannot take 5. Writing 9 next makes the same day outgrow its block once more.
  ASSERT_TRUE(m_file->WriteDay(Records(5, 24, 77).data(), 5, nullptr, Day(250)));
  ASSERT_TRUE(m_file->WriteDay(Records(9, 24, 99).data(), 9, nullptr, Day(250)));
  EXPECT_EQ(Read(Day(250), -1, 0, 0), Records(9, 24, 99));
  // An overrun of either write would show as foreign bytes in one of the 249 untouched days.
  for (int i = 1; i < 250; ++i) ASSERT_EQ(Read(Day(i), -1, 0, 0), Records(2, 24, BYTE(i))) << i;
  EXPECT_EQ(std::filesystem::file_size(m_path), 24u + 250 * 16 + (249 * 2 + 9) * 24);
}

TEST_F(HisFile, SelectorsAndRanges) {
  Open();
  m_file->WriteDay(Records(100, 24, 0).data(), 100, nullptr, 20121228);
  m_file->WriteDay(Records(5, 24, 0).data(), 5, nullptr, 20121231);
  // Selector -1 means the last stored day strictly before the reference: 20130104 finds 20121231
  // with 5 records, while 20121231 itself finds 20121228 with 100. Selector -2 goes one stored day
  // further back and finds none here, 0 takes the reference day, and a date takes exactly that
  // day, so the unstored 20121229 gives nothing.
  struct Case {
    int selector, reference, expectCount;
  } cases[] = {{-1, 20130104, 5}, {-1, 20121231, 100}, {-2, 20121231, 0}, {0, 20121228, 100}, {20121229, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Read(c.selector, -1, 0, c.reference).size(), static_cast<size_t>(c.expectCount) * 24) << c.selector;
  // Start counts back from the newest record: of 100 records the last 10 are skipped and the 20
  // before them returned, so the first is 100 - 10 - 20 = 70.
  const Bytes range = Read(20121228, 10, 20, 0);
  ASSERT_EQ(range.size(), 20u * 24);
  EXPECT_EQ(range.front(), 70);  // records 70-89
  EXPECT_EQ(range.back(), 89);
}

TEST_F(HisFile, FileOfAnotherKindIsEmptiedAndTickKindsLiveApart) {
  Open(HISDB_KIND_TICKS)->WriteDay(Records(3, 24, 1).data(), 3, nullptr, 20121231);
  Open(HISDB_KIND_BSO);
  EXPECT_EQ(m_file->GetHeader().m_nCount, 0);
  // Only the header is left; the space for the index is gone too.
  EXPECT_EQ(std::filesystem::file_size(m_path), 24u);

  const StockKey key = Key(1);
  EXPECT_NE(GetHisDataFilePath(&key, HISDB_KIND_TICKS), GetHisDataFilePath(&key, HISDB_KIND_TICKS16));
  {
    CHisDataBaseFile ticks(GetHisDataFilePath(&key, HISDB_KIND_TICKS), HISDB_KIND_TICKS);
    ASSERT_TRUE(ticks.LoadIndex());
    ticks.WriteDay(Records(2, 24, 1).data(), 2, nullptr, 20121231);
  }
  {
    CHisDataBaseFile small(GetHisDataFilePath(&key, HISDB_KIND_TICKS16), HISDB_KIND_TICKS16);
    ASSERT_TRUE(small.LoadIndex());
    small.WriteDay(Records(2, 16, 1).data(), 2, nullptr, 20121231);
  }
  // Had both kinds shared a path, loading the file as the second kind would have emptied it and
  // this count could not be 1.
  CHisDataBaseFile again(GetHisDataFilePath(&key, HISDB_KIND_TICKS), HISDB_KIND_TICKS);
  ASSERT_TRUE(again.LoadIndex());
  EXPECT_EQ(again.GetHeader().m_nCount, 1);
}
