// The grid's text files: the tab-separated save, the comma-separated export with its
// overwrite question, and the security list; a failed write keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "GridTableTestUtil.h"
#include "core/securities/StockRecord.h"
#include "grid/GridTextFiles.h"

namespace {

class TextTable : public CGridTextSource {
 public:
  std::vector<std::vector<std::string>> rows;
  int GetTextRowCount() const override { return (int)rows.size(); }
  int GetTextColumnCount() const override { return rows.empty() ? 0 : (int)rows[0].size(); }
  CString GetTextOfCell(int r, int c) const override { return rows[r][c].c_str(); }
};

class TextFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_box = g_fnGridTextMessageBox;
    saved_error = g_fnGridFileErrorBox;
    g_fnGridTextMessageBox = [this](LPCSTR text, LPCSTR caption, UINT type) {
      boxes.push_back(QGbkToUtf8(text) + "|" + (caption ? QGbkToUtf8(caption) : "") + "|" + std::to_string(type));
      return answer;
    };
    g_fnGridFileErrorBox = [this](CFileException& e) { file_errors.push_back(e.m_cause); };
    table.rows = {{"代码", "名称", "现价"}, {"600000", "浦发银行", "+10.50"}, {"000001", "平安,银行", "-9.80"}};
    for (auto& row : table.rows)
      for (auto& cell : row) cell = G(cell);
  }
  void TearDown() override {
    g_fnGridTextMessageBox = saved_box;
    g_fnGridFileErrorBox = saved_error;
  }
  static std::string Path(const std::string& name) { return GridTableHome::Path(name); }

  TextTable table;
  int answer = IDYES;
  std::vector<std::string> boxes;
  std::vector<int> file_errors;
  std::function<int(LPCSTR, LPCSTR, UINT)> saved_box;
  std::function<void(CFileException&)> saved_error;
};

TEST_F(TextFilesTest, TabSeparatedSaveEndsEveryCellWithATab) {
  ASSERT_EQ(SaveTabSeparatedFile(table, Path("list.txt").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("list.txt"),
            G("代码\t名称\t现价\t\r\n600000\t浦发银行\t+10.50\t\r\n000001\t平安,银行\t-9.80\t\r\n"));
  TextTable heading;
  heading.rows = {{"a", "b"}};
  EXPECT_EQ(BuildTabSeparatedText(heading), "a\tb\t\r\n");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(TextFilesTest, CommaSeparatedExportQuotesWhatWouldSplitAField) {
  table.rows.push_back({"x\"y", "two\r\nlines", ""});
  ASSERT_EQ(ExportCommaSeparatedFile(table, Path("list.csv").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("list.csv"),
            G("代码,名称,现价\r\n600000,浦发银行,+10.50\r\n000001,\"平安,银行\",-9.80\r\n\"x\"\"y\",\"two\r\nlines\",\r\n"));
  EXPECT_TRUE(boxes.empty());  // no file was there
}

TEST_F(TextFilesTest, ExportAsksBeforeReplacingAFile) {
  GridTableHome::Write("old.csv", "old");
  answer = IDNO;
  EXPECT_EQ(ExportCommaSeparatedFile(table, Path("old.csv").c_str()), 0);
  EXPECT_EQ(GridTableHome::Read("old.csv"), "old");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "文件\"" + Path("old.csv") + "\"已经存在，确定覆盖吗(Y/N)？|提示：|" +
                          std::to_string(MB_YESNO | MB_ICONQUESTION));
  answer = IDYES;
  EXPECT_EQ(ExportCommaSeparatedFile(table, Path("old.csv").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("old.csv").substr(0, 4), G("代码"));
}

TEST_F(TextFilesTest, FailuresKeepTheOldFile) {
  // An open that fails (no such folder) gets the file-error box.
  EXPECT_EQ(SaveTabSeparatedFile(table, Path("missing/list.txt").c_str()), 0);
  ASSERT_EQ(file_errors.size(), 1u);
  EXPECT_NE(file_errors[0], CFileException::none);

  // A write that fails half-way (the file-size limit) leaves the old file as it was.
  GridTableHome::Write("keep.txt", "old");
  struct sigaction ignore{}, old_action{};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  limit.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &limit);
  int result = SaveTabSeparatedFile(table, Path("keep.txt").c_str());
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GridTableHome::Read("keep.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(Path("keep.txt.~tmp")));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 24), "Unable to save grid list");
}

TEST_F(TextFilesTest, SecurityListSkipsAbsentRecords) {
  StockRecord a, b;
  a.m_Key.Set(0x1101, "600000");
  memcpy(a.m_szName, G("浦发银行").c_str(), 8);
  b.m_Key.Set(0x1201, "000001");
  memcpy(b.m_szName, G("平安银行").c_str(), 8);
  const StockRecord* records[] = {&a, nullptr, &b};
  int lines = 0;
  CString text = BuildSecurityListText(records, 3, &lines);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(std::string((LPCSTR)text), G("4353 600000 浦发银行\n4609 000001 平安银行\n"));
}

}  // namespace
