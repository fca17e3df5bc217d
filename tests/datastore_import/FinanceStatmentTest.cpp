// Finance statements: the packed file's checks, the per-security files and a stopped install.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportTestUtil.h"
#include "core/connections/CommDataManager.h"
#include "core/base/Paths.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "datastore/files/FinanceStatmentFile.h"

using namespace importtest;

namespace {

// Builds a record with the same number in all its values. Exactly six bytes of the code are copied
// without a null, so shorter codes must not be passed.
StatementRecord Statement(const char* code, DWORD key, INT32 stamp, float value = 1.0f) {
  StatementRecord r{};
  memcpy(r.m_szCode, code, 6);
  r.m_dwReportKey = key;
  r.m_nStamp = stamp;
  // The values start at byte 14, after 6 bytes of code and two 4-byte numbers. That is no multiple
  // of four, so they are copied as bytes instead of written through a float pointer.
  for (int i = 0; i < STATEMENT_VALUE_COUNT; ++i) memcpy(reinterpret_cast<BYTE*>(r.m_fValues) + 4 * i, &value, 4);
  return r;
}
// The head is four 32-bit numbers, 16 bytes in all, with the type first and the version third. The
// records follow directly.
std::string Packed(INT32 type, INT32 version, const std::vector<StatementRecord>& records) {
  std::string s;
  for (INT32 v : {type, 0, version, 0}) Put(s, v);
  for (const StatementRecord& r : records) Put(s, r);
  return s;
}
std::string FinanceFolder() { return TestHome() + "/FinancialData"; }
int LastUpdated() {
  int value = -1;
  ReadIniInt("LastUpdated", "hisfinance.dat", value, GetProgramProfileFile());
  return value;
}

}  // namespace

TEST(FinanceStatmentFile, PackedFileTypeVersionAndSize) {
  const std::string dir = Dir("statements");
  struct Case {
    INT32 type, version;
    size_t bytes;  // cut to this size; 0 keeps it whole
    const char* expect;
  } cases[] = {
      {20040401, 1, 0, "成功安装了1个数据"},
      {1, 2, 0, "成功安装了1个数据"},
      {1, 1, 0, "文件类型:1 版本:1"},
      {20040401, 2, 16 + 485, "试图安装没有数据的文件"},
  };
  // Type 20040401 is accepted with version 1, and type 1 with version 2 but not with version 1.
  // The last case has a valid head, but the 485 bytes behind it are less than one record, so it
  // counts as a file without data.
  for (const Case& c : cases) {
    std::string bytes = Packed(c.type, c.version, {Statement("600000", 20050331, 7)});
    if (c.bytes) bytes.resize(c.bytes);
    Write(dir + "/hisfinance.dat", bytes);
    CFinanceStatmentFile file;
    CString text;
    file.InstallPackedFile(text, (dir + "/hisfinance.dat").c_str(), nullptr, nullptr);
    // The message is in GBK while the expected text is in the encoding of this source, so it is
    // converted first. Find returns -1 if the text is not there.
    EXPECT_NE(-1, text.Find(Gbk(c.expect).c_str())) << c.type << "/" << c.version << ": " << static_cast<LPCSTR>(text);
  }
  CFinanceStatmentFile file;
  CString text;
  file.InstallPackedFile(text, (dir + "/none.dat").c_str(), nullptr, nullptr);
  EXPECT_NE(-1, text.Find(Gbk("无法打开指定的文件").c_str()));
}

TEST(FinanceStatmentFile, CodesThatNamePathsAndManyCodes) {
  // A code names its file: one that climbs out of the folder writes nothing.
  const std::string dir = Dir("statementcodes");
  std::vector<StatementRecord> records{Statement("..\\..\\", 1, 1), Statement("../../", 1, 1),
                                       Statement("60:000", 1, 1)};
  // More securities than files kept open at once all get their statements.
  for (int i = 0; i < 300; ++i) records.push_back(Statement(std::to_string(600000 + i).c_str(), 20050331, 1));
  Write(dir + "/hisfinance.dat", Packed(20040401, 2, records));
  // A desktop's usual limit of open files is far below the number of securities.
  rlimit was{};
  getrlimit(RLIMIT_NOFILE, &was);
  rlimit low = was;
  // The minimum keeps a limit that is already lower, so the call never tries to raise it. With at
  // most 200 open files, 300 securities cannot all stay open.
  low.rlim_cur = std::min<rlim_t>(was.rlim_cur, 200);
  setrlimit(RLIMIT_NOFILE, &low);
  CFinanceStatmentFile file;
  CString text;
  file.InstallPackedFile(text, (dir + "/hisfinance.dat").c_str(), nullptr, nullptr);
  // Restored before the checks, so that the rest of the process does not run with the low limit.
  setrlimit(RLIMIT_NOFILE, &was);
  // From the statement folder, two steps up lead to the parent of the home folder, where a file
  // named only by its extension would appear. The next check covers one step up.
  EXPECT_FALSE(std::filesystem::exists(TestHome() + "/../.dat"));
  EXPECT_FALSE(std::filesystem::exists(TestHome() + "/.dat"));
  // The first, a middle and the last code, so that files handled before and after the limit is
  // reached are both covered.
  for (int code : {600000, 600150, 600299})
    EXPECT_EQ(std::uintmax_t(STATEMENT_RECORD_SIZE), std::filesystem::file_size(FinanceFolder() + "/" + std::to_string(code) + ".dat"))
        << code;
}

TEST(FinanceStatmentFile, StampsOfOneReportKeyAndNearZeroRecords) {
  std::filesystem::remove_all(FinanceFolder());
  struct Case {
    INT32 first, second, kept;
  } cases[] = {{5, 3, 5}, {3, 5, 5}};
  // Two records with one report key leave a single record, and the higher stamp wins in either
  // order: 5 then 3 and 3 then 5 both keep 5.
  for (const Case& c : cases) {
    std::filesystem::remove(FinanceFolder() + "/600000.dat");
    CFinanceStatmentFile file;
    const StatementRecord records[] = {Statement("600000", 20050331, c.first, 1.0f),
                                       Statement("600000", 20050331, c.second, 2.0f)};
    EXPECT_EQ(1, file.InstallRecords(records, 2, TRUE));
    // Files stay open between calls, so they are closed before the test reads them from disk.
    file.CloseAll();
    const std::string bytes = Read(FinanceFolder() + "/600000.dat");
    ASSERT_EQ(size_t(STATEMENT_RECORD_SIZE), bytes.size()) << c.first << " then " << c.second;
    StatementRecord stored;
    memcpy(&stored, bytes.data(), sizeof stored);
    // Copied to a local first, because the check takes its arguments by reference and this field
    // is not aligned.
    const INT32 stamp = stored.m_nStamp;
    EXPECT_EQ(c.kept, stamp);
  }
  // Another report key is appended; without the append flag the same key is overwritten.
  CFinanceStatmentFile file;
  // The first record has a new report key and is appended. The second goes in without the flag and
  // replaces the stored record of its key, even though its stamp 1 is lower than the stored 5.
  const StatementRecord more[] = {Statement("600000", 20050630, 9), Statement("600000", 20050331, 1, 3.0f)};
  file.InstallRecords(more, 1, TRUE);
  file.InstallRecords(more + 1, 1, FALSE);
  const StatementRecord tiny = Statement("600001", 20050331, 9, 0.0001f);
  file.InstallRecords(&tiny, 1, TRUE);
  file.CloseAll();
  const std::string bytes = Read(FinanceFolder() + "/600000.dat");
  ASSERT_EQ(size_t(2 * STATEMENT_RECORD_SIZE), bytes.size());
  StatementRecord first;
  memcpy(&first, bytes.data(), sizeof first);
  float value;
  // The overwritten record keeps its place at the start of the file, and its first value lies at
  // byte 14.
  memcpy(&value, bytes.data() + 14, 4);
  EXPECT_FLOAT_EQ(3.0f, value);
  EXPECT_EQ(0u, std::filesystem::file_size(FinanceFolder() + "/600001.dat")) << "near-zero values are not written";
  // The highest stamp of the records just installed, not the stamp of the last one written to the
  // first file.
  EXPECT_EQ(9, LastUpdated());
}

TEST(FinanceStatmentFile, AStopKeepsTheOldStatements) {
  const std::string dir = Dir("statements2");
  std::filesystem::remove_all(FinanceFolder());
  Write(FinanceFolder() + "/old.dat", "old");
  WriteIniInt("LastUpdated", "hisfinance.dat", 4, GetProgramProfileFile());
  std::vector<StatementRecord> records;
  // Even numbers go to 000001 and odd ones to 600000, 50 each. The report keys only need to
  // differ, so they are counted up without regard to the calendar. The stamps run from 100 to 199.
  for (int i = 0; i < 100; ++i) records.push_back(Statement(i % 2 ? "600000" : "000001", 20050101 + i, 100 + i));
  Write(dir + "/hisfinance.dat", Packed(20040401, 2, records));

  ProgressSink sink(10);
  CFinanceStatmentFile file;
  CString text;
  // The flag lets the progress receiver stop the install while it runs. After a stop the old
  // folder, the missing new file and the old update number must all be as before.
  file.InstallPackedFile(text, (dir + "/hisfinance.dat").c_str(), sink.GetSafeHwnd(), &sink.flag);
  EXPECT_NE(-1, text.Find(Gbk("没有安装任何数据").c_str())) << static_cast<LPCSTR>(text);
  EXPECT_EQ("old", Read(FinanceFolder() + "/old.dat"));
  EXPECT_FALSE(std::filesystem::exists(FinanceFolder() + "/600000.dat"));
  EXPECT_EQ(4, LastUpdated());

  sink.flag = 1;
  // The same object is used again after the stop, now without a window or flag, and installs
  // everything.
  file.InstallPackedFile(text, (dir + "/hisfinance.dat").c_str(), nullptr, nullptr);
  EXPECT_NE(-1, text.Find(Gbk("成功安装了100个数据").c_str())) << static_cast<LPCSTR>(text);
  EXPECT_FALSE(std::filesystem::exists(FinanceFolder() + "/old.dat")) << "the new folder took the old one's place";
  EXPECT_EQ(size_t(50 * STATEMENT_RECORD_SIZE), std::filesystem::file_size(FinanceFolder() + "/600000.dat"));
  // The highest stamp, 100 + 99. It is written only by the install that ran to its end.
  EXPECT_EQ(199, LastUpdated());
}
