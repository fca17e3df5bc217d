/*
 * Checks the download protocol from raw bytes up to the stored K-line files. The request tests
 * read single fields of a built record by offset, and the answer tests feed built answers to the
 * readers, whole and cut short. The save tests chain these steps: an answer is built, read back,
 * handed to SaveDownloadedKLines, and the resulting file is reloaded and compared by its times.
 * The two tests that touch files use different stock codes, so neither depends on what the other
 * leaves behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DatastoreTestUtil.h"
#include "DownloadTestServer.h"
#include "datastore/download/DataDownloadProtocol.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "datastore/local/KLineRequest.h"
#include "datastore/files/KLineTime.h"
#include "datastore/files/LocalDataPath.h"
#include "datastore/local/LocalDataReader.h"
#include "platform/platform.h"

namespace {

// Time and level are what vary between bars. The level serves as a tag for where a record came
// from, so a test can tell a received bar from a stored one of the same time.
KLineRecord Bar(DWORD time, int level) { return KLineRecord{time, 1, 2, 0, 1, 10, 1, level, 0, 0, 0}; }

std::vector<DWORD> Times(const std::vector<KLineRecord>& v) {
  std::vector<DWORD> out;
  for (const KLineRecord& r : v) out.push_back(r.m_dwTime);
  return out;
}

// Copies the value out because fields may sit at unaligned offsets, such as a DWORD at 22. There
// is no bounds check, so assert the size of the bytes before calling this.
template <class T>
T At(const std::vector<BYTE>& bytes, size_t offset) {
  T value;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

DWORD Minute(int y, int mo, int d, int h, int mi) { return PackKLineMinuteTime(y, mo, d, h, mi); }

// Loads a stored file through the same path rule as WriteRawFile. A missing file, an empty one and
// one that ReadKLineRecords rejects all come back as an empty list, so compare with expected times
// rather than with emptiness.
std::vector<KLineRecord> FileRecords(const StockKey& key, WORD period) {
  CString path;
  GetDataFilePath(path, &key, period, DATA_PATH_SUBFOLDER, CString(), nullptr);
  CFile* file = OpenDataFile(path, TRUE);
  if (file == nullptr) return {};
  std::vector<BYTE> bytes(static_cast<size_t>(file->GetLength()));
  file->Read(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
  // The division drops an incomplete record at the end: 161 bytes give 4 records of 40.
  std::vector<KLineRecord> out(bytes.size() / KLINE_RECORD_SIZE);
  if (ReadKLineRecords(bytes.data(), bytes.size(), out.data(), static_cast<int>(out.size())) < 0) out.clear();
  return out;
}

// Puts arbitrary bytes where the stored file belongs, to stage damage. It has to return void
// because ASSERT_NE returns from the enclosing function; a failure here leaves this helper but
// does not stop the calling test.
void WriteRawFile(const StockKey& key, WORD period, const std::vector<BYTE>& bytes) {
  CString path;
  GetDataFilePath(path, &key, period, DATA_PATH_SUBFOLDER, CString(), nullptr);
  CFile* file = OpenDataFile(path, FALSE);
  ASSERT_NE(file, nullptr);
  if (!bytes.empty()) file->Write(bytes.data(), static_cast<UINT>(bytes.size()));
  file->Close();
  delete file;
}

std::vector<BYTE> RecordBytes(const std::vector<KLineRecord>& records) {
  std::vector<BYTE> bytes(records.size() * KLINE_RECORD_SIZE);
  WriteKLineRecords(records.data(), static_cast<int>(records.size()), bytes.data(), bytes.size());
  return bytes;
}

}  // namespace

TEST(DataDownloadProtocol, RequestBytes) {
  // The market list: 62 bytes, count 5, operation 128, nothing else.
  const std::vector<BYTE> list = BuildMarketListRequest(0x11223344);
  ASSERT_EQ(list.size(), 62u);
  EXPECT_EQ(At<WORD>(list, 0), 0x0403);
  EXPECT_EQ(At<INT32>(list, 4), 0x11223344);
  EXPECT_EQ(At<SHORT>(list, 16), 5);
  EXPECT_EQ(At<WORD>(list, 20), 128);
  for (size_t i = 22; i < 62; ++i) EXPECT_EQ(list[i], 0) << i;

  // A market and a security over a 2024 minute range (past 2^31).
  DownloadRequestSpec spec;
  spec.m_lRequester = 7;
  spec.m_wOperation = DOWNLOAD_OP_KLINES;
  spec.m_dwPeriod = KLINE_DATA_MIN1;
  spec.m_dwStart = Minute(2024, 3, 1, 0, 0);
  // Adding 2400 to midnight makes the end 24:00 of the same day, so 3403050000 becomes 3403052400
  // and the whole last day is in the range.
  spec.m_dwEnd = Minute(2024, 3, 5, 0, 0) + 2400;
  spec.m_lPassword = 1234;
  spec.m_cFlags = DOWNLOAD_FLAGS_NO_TODAY | DOWNLOAD_FLAGS_ALWAYS;
  // A key without a code stands for the market itself, so its six code bytes are expected to be
  // zero.
  spec.m_Keys = {Key(0x1100, nullptr), Key(0x1201, "000001")};
  const std::vector<BYTE> req = BuildDownloadRequest(spec);
  ASSERT_EQ(req.size(), 62u + 16u);
  // This is the count, not the requester, which happens to be 7 as well: 5 as in the market list
  // plus one for each of the two keys. The size follows from it, 22 + 7 * 8 = 78.
  EXPECT_EQ(At<SHORT>(req, 16), 7);
  EXPECT_EQ(At<WORD>(req, 20), 1);
  EXPECT_EQ(At<DWORD>(req, 22), 0xC0u);
  EXPECT_EQ(At<DWORD>(req, 26), 3403010000u);
  EXPECT_EQ(At<DWORD>(req, 30), 3403052400u);
  EXPECT_EQ(At<INT32>(req, 34), 1234);
  EXPECT_EQ(req[38], 3);
  EXPECT_EQ(At<DWORD>(req, 42), 2u);
  EXPECT_EQ(At<WORD>(req, 46), 0x1100);
  for (size_t i = 48; i < 54; ++i) EXPECT_EQ(req[i], 0) << i;
  EXPECT_EQ(At<WORD>(req, 54), 0x1201);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&req[56]), 6), "000001");
  // The keys take 8 bytes each from offset 46 and end at 62, while the record runs on to 78; that
  // tail must be zero.
  for (size_t i = 62; i < 78; ++i) EXPECT_EQ(req[i], 0) << i;

  // The simulator reads it back; a count past the record is refused.
  DownloadRequestSpec back;
  ASSERT_TRUE(ReadDownloadRequest(req.data(), req.size(), back));
  EXPECT_EQ(back.m_Keys.size(), 2u);
  EXPECT_EQ(back.m_dwEnd, spec.m_dwEnd);
  // With 70 bytes both keys are still present, but a count of 7 calls for 78, so the request is
  // refused.
  EXPECT_FALSE(ReadDownloadRequest(req.data(), req.size() - 8, back));
}

TEST(DataDownloadProtocol, AnswersAreReadWithinWhatArrived) {
  const StockKey key = Key(0x1101, "600000");
  const std::vector<KLineRecord> bars = {Bar(20240102, 1), Bar(20240103, 2)};
  const std::vector<BYTE> answer =
      BuildDownloadAnswer(9, DOWNLOAD_ANSWER_MERGE, &key, KLINE_DATA_DAY, bars.data(), 2);
  EXPECT_EQ(GetDownloadSubCode(answer.data(), answer.size()), DOWNLOAD_ANSWER_MERGE);
  DownloadKLineAnswer read;
  ASSERT_TRUE(ReadDownloadKLineAnswer(answer.data(), answer.size(), read));
  EXPECT_EQ(read.m_Key, key);
  EXPECT_EQ(read.m_wPeriod, KLINE_DATA_DAY);
  // Two records of 40 bytes each.
  EXPECT_EQ(read.m_dwLength, 80u);
  // One missing byte refuses the whole answer, unlike the market list below, which is read as far
  // as its entries are complete.
  EXPECT_FALSE(ReadDownloadKLineAnswer(answer.data(), answer.size() - 1, read));

  DownloadMarketEntry sh{0x1100, "SH"}, sz{0x1200, "SZ"};
  const std::vector<BYTE> list = BuildMarketListAnswer(9, {sh, sz});
  // A head of 26 bytes and two entries of 66.
  ASSERT_EQ(list.size(), 26u + 132u);
  std::vector<DownloadMarketEntry> entries;
  ASSERT_TRUE(ReadDownloadMarketList(list.data(), list.size(), entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[1].m_wMarketType, 0x1200);
  EXPECT_STREQ(entries[1].m_szName, "SZ");
  // A list cut short keeps only its whole entries.
  ASSERT_TRUE(ReadDownloadMarketList(list.data(), list.size() - 1, entries));
  EXPECT_EQ(entries.size(), 1u);

  const std::vector<BYTE> notice = BuildServerNotice("hello");
  EXPECT_EQ(ReadServerNoticeText(notice.data(), notice.size()), "hello");
  // A notice cut to 19 bytes reads as an empty text.
  EXPECT_EQ(ReadServerNoticeText(notice.data(), 19), "");
}

// The packed form is (year - 1990), month, day, hour and minute as decimal digit pairs: 2005-03-04
// 09:30 gives 15 03 04 09 30. From 2012 on the value exceeds 2^31, so it must stay unsigned.
TEST(DataDownloadProtocol, PackMinuteTime) {
  struct Case {
    int year, month, day, hour, minute;
    DWORD expected;
  } cases[] = {
      {1999, 12, 31, 23, 59, 912312359u},
      {2005, 3, 4, 9, 30, 1503040930u},
      {2024, 7, 15, 14, 55, 3407151455u},
  };
  for (const Case& c : cases) {
    struct tm t {};
    // struct tm counts years from 1900 and months from 0.
    t.tm_year = c.year - 1900;
    t.tm_mon = c.month - 1;
    t.tm_mday = c.day;
    t.tm_hour = c.hour;
    t.tm_min = c.minute;
    EXPECT_EQ(PackMinuteTime(&t), c.expected) << c.year;
  }
  EXPECT_EQ(PackMinuteTime(nullptr), 0u);
}

TEST(DataDownloadProtocol, MergeKLineRecords) {
  // The 2011 time packs to 2101040931, below 2^31, and the 2024 times lie above it. A signed
  // comparison would sort 2024 before 2011, which the case with both halves would show.
  const DWORD a = Minute(2024, 1, 2, 9, 31), b = Minute(2024, 1, 2, 9, 32), c = Minute(2024, 1, 2, 9, 33),
              d = Minute(2024, 1, 2, 9, 34), e = Minute(2024, 1, 2, 9, 35), early = Minute(2011, 1, 4, 9, 31);
  // A received block replaces everything between its first and last time, not just equal times:
  // {b, d} over a to e also removes c. An empty side or a block out of order is refused.
  struct Case {
    const char* name;
    std::vector<DWORD> old, received;
    bool ok;
    std::vector<DWORD> expected;
  } cases[] = {
      {"block before the file", {c, d}, {a, b}, true, {a, b, c, d}},
      {"block after the file", {a, b}, {d, e}, true, {a, b, d, e}},
      {"between two old records", {a, e}, {b, c}, true, {a, b, c, e}},
      {"replaces what it covers", {a, b, c, d, e}, {b, d}, true, {a, b, d, e}},
      {"fewer old inside than received", {a, c, e}, {b, c, d}, true, {a, b, c, d, e}},
      {"signed and unsigned halves", {early, a}, {b}, true, {early, a, b}},
      {"unsorted block", {a, e}, {c, b}, false, {}},
      {"block end before its start", {a}, {d, b, c}, false, {}},
      {"empty block", {a}, {}, false, {}},
      {"empty file", {}, {a}, false, {}},
  };
  for (const Case& k : cases) {
    // The output starts with one marker record, so a refused merge can be seen to have left it
    // untouched.
    std::vector<KLineRecord> old, received, out = {Bar(1, 0)};
    for (DWORD t : k.old) old.push_back(Bar(t, 0));
    for (DWORD t : k.received) received.push_back(Bar(t, 1));
    const bool ok = MergeKLineRecords(out, old.empty() ? nullptr : old.data(), static_cast<int>(old.size()),
                                      received.empty() ? nullptr : received.data(),
                                      static_cast<int>(received.size()));
    EXPECT_EQ(ok, k.ok) << k.name;
    if (ok) EXPECT_EQ(Times(out), k.expected) << k.name;
    else EXPECT_EQ(out.size(), 1u) << k.name;
  }
}

TEST(DataDownloadProtocol, SavedFilesReplaceMergeAndKeepOldDataOnBadBlocks) {
  TestHome();
  const StockKey key = Key(0x1101, "600200");
  // Sends bars through the full path of an answer and reports whether SaveDownloadedKLines
  // returned a non-empty string, which is how it signals that something was stored.
  auto save = [&](std::vector<KLineRecord> bars, BOOL merge, WORD period = KLINE_DATA_MIN1) {
    const std::vector<BYTE> answer = BuildDownloadAnswer(1, merge ? DOWNLOAD_ANSWER_MERGE : DOWNLOAD_ANSWER_REPLACE,
                                                         &key, period, bars.data(), static_cast<int>(bars.size()));
    DownloadKLineAnswer read;
    EXPECT_TRUE(ReadDownloadKLineAnswer(answer.data(), answer.size(), read));
    return !SaveDownloadedKLines(read, merge).IsEmpty();
  };
  const DWORD a = Minute(2024, 5, 6, 9, 31), b = Minute(2024, 5, 6, 9, 32), c = Minute(2024, 5, 6, 9, 33);

  // A merge into a missing file creates it; a later merge combines.
  ASSERT_TRUE(save({Bar(a, 1), Bar(c, 1)}, TRUE));
  ASSERT_TRUE(save({Bar(b, 2)}, TRUE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{a, b, c}));
  // An unsorted block leaves the file as it was.
  EXPECT_FALSE(save({Bar(c, 3), Bar(a, 3)}, TRUE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{a, b, c}));
  // Other periods are skipped.
  EXPECT_FALSE(save({Bar(a, 3)}, FALSE, 0x0305));
  // Replace takes the whole file.
  ASSERT_TRUE(save({Bar(b, 4)}, FALSE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{b}));

  // A damaged file keeps its readable records in a merge: a broken last record and a record
  // of an impossible time go, the days the block does not cover stay.
  KLineRecord wrecked = Bar(b, 0);
  // Read as a packed time this is 4022250974, which means month 22 and minute 74.
  wrecked.m_dwTime = 0xEFBEADDE;
  std::vector<BYTE> damaged = RecordBytes({Bar(a, 0), wrecked, Bar(b, 0), Bar(c, 0)});
  // One stray byte after four whole records leaves a fifth that is incomplete.
  damaged.push_back(0x55);
  WriteRawFile(key, KLINE_DATA_MIN1, damaged);
  ASSERT_TRUE(save({Bar(c, 5)}, TRUE));
  std::vector<KLineRecord> after = FileRecords(key, KLINE_DATA_MIN1);
  EXPECT_EQ(Times(after), (std::vector<DWORD>{a, b, c}));
  // The stored bar of this minute had level 0, so 5 shows that the received one took its place.
  EXPECT_EQ(after.back().m_lLevel, 5);
  // Received records of an impossible time are not written; a block of nothing else is skipped.
  ASSERT_TRUE(save({Bar(a, 6), wrecked}, FALSE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{a}));
  EXPECT_FALSE(save({wrecked}, TRUE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{a}));
  // A file with nothing readable is set aside, and the block takes its place.
  WriteRawFile(key, KLINE_DATA_MIN1, RecordBytes({wrecked, wrecked}));
  ASSERT_TRUE(save({Bar(b, 7)}, TRUE));
  EXPECT_EQ(Times(FileRecords(key, KLINE_DATA_MIN1)), (std::vector<DWORD>{b}));
  CString path;
  GetDataFilePath(path, &key, KLINE_DATA_MIN1, DATA_PATH_SUBFOLDER, CString(), nullptr);
  // Both unreadable records, 2 * 40 bytes, are still there under the new name.
  EXPECT_EQ(GetDataFileLength(path + ".bad"), 80);
}

TEST(DataDownloadProtocol, MergesOfOneFileFromManyThreadsLoseNothing) {
  TestHome();
  const StockKey key = Key(0x1101, "600201");
  // Each thread merges its own days; the file's lock keeps every merge whole.
  constexpr int kThreads = 8, kDays = 20;
  std::vector<std::thread> threads;
  // The thread number is captured by value because the loop changes it; the key can be a reference
  // because all threads are joined before it goes out of scope.
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&key, t] {
      std::vector<KLineRecord> bars;
      // Thread t fills month t + 1 with days 1 to 20, so thread 0 writes 20000101 to 20000120. The
      // ranges must not overlap, since a merge replaces whatever its range covers.
      for (int d = 0; d < kDays; ++d) bars.push_back(Bar(static_cast<DWORD>(20000000 + (t + 1) * 100 + d + 1), t));
      const std::vector<BYTE> answer = BuildDownloadAnswer(1, DOWNLOAD_ANSWER_MERGE, &key, KLINE_DATA_DAY, bars.data(),
                                                           static_cast<int>(bars.size()));
      DownloadKLineAnswer read;
      ReadDownloadKLineAnswer(answer.data(), answer.size(), read);
      SaveDownloadedKLines(read, TRUE);
    });
  for (std::thread& t : threads) t.join();
  const std::vector<KLineRecord> stored = FileRecords(key, KLINE_DATA_DAY);
  // If two merges started from the same old contents, the later write would drop the other's 20
  // days and the total would fall below 160.
  ASSERT_EQ(stored.size(), static_cast<size_t>(kThreads * kDays));
  // Strictly rising times rule out duplicates and show that the order in which threads finish does
  // not matter.
  for (size_t i = 1; i < stored.size(); ++i) EXPECT_LT(stored[i - 1].m_dwTime, stored[i].m_dwTime);
}
