// The grid's text files: the tab-separated save, the comma-separated export with its
// overwrite question, and the security list; a failed write keeps the old file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <vector>

#include "GridTableTestUtil.h"
#include "core/securities/StockRecord.h"
#include "grid/GridTextFiles.h"
#include "tests/ModalAnswer.h"

namespace {

// Runs the grid's text writers on a small in-memory table and compares whole files, byte for byte,
// and the message boxes they raise. TextTable hands its rows to the code under test through
// CGridTextSource, and the fixture fills it with GBK text before each test. Files are written,
// read back and placed through GridTableHome. A test that expects a box queues the answer with
// Next before the call, then reads what was shown from Boxes.
class TextTable : public CGridTextSource {
 public:
  // The first row sets the column count and cells are indexed unchecked, so every row needs at
  // least as many cells as the first.
  std::vector<std::vector<std::string>> rows;
  int GetTextRowCount() const override { return (int)rows.size(); }
  int GetTextColumnCount() const override { return rows.empty() ? 0 : (int)rows[0].size(); }
  CString GetTextOfCell(int r, int c) const override { return rows[r][c].c_str(); }
};

class TextFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // The comma inside the last name is plain text to the tab-separated save but makes the export
    // quote that field.
    table.rows = {{"代码", "名称", "现价"}, {"600000", "浦发银行", "+10.50"}, {"000001", "平安,银行", "-9.80"}};
    for (auto& row : table.rows)
      for (auto& cell : row) cell = G(cell);
  }
  static std::string Path(const std::string& name) { return GridTableHome::Path(name); }

  // The boxes shown, as "text|caption|buttons".
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const ModalAnswer::Shown& s : boxes.Boxes()) {
      std::string buttons;
      // The ids are joined without a separator, so a Yes/No box, ids 6 and 7, ends in "67".
      for (int id : s.buttons) buttons += std::to_string(id);
      out.push_back(QGbkToUtf8(s.text.c_str()) + "|" + QGbkToUtf8(s.caption.c_str()) + "|" + buttons);
    }
    return out;
  }

  TextTable table;
  ModalAnswer boxes{0};  // a box a test does not expect fails it
};

TEST_F(TextFilesTest, TabSeparatedSaveEndsEveryCellWithATab) {
  ASSERT_EQ(SaveTabSeparatedFile(table, Path("list.txt").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("list.txt"),
            G("代码\t名称\t现价\t\r\n600000\t浦发银行\t+10.50\t\r\n000001\t平安,银行\t-9.80\t\r\n"));
  TextTable heading;
  heading.rows = {{"a", "b"}};
  EXPECT_EQ(BuildTabSeparatedText(heading), "a\tb\t\r\n");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(TextFilesTest, CommaSeparatedExportQuotesWhatWouldSplitAField) {
  // The new row adds the other cases: a quote is doubled inside a quoted field, a line break stays
  // within quotes, and an empty last cell leaves only the comma before it.
  table.rows.push_back({"x\"y", "two\r\nlines", ""});
  ASSERT_EQ(ExportCommaSeparatedFile(table, Path("list.csv").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("list.csv"),
            G("代码,名称,现价\r\n600000,浦发银行,+10.50\r\n000001,\"平安,银行\",-9.80\r\n\"x\"\"y\",\"two\r\nlines\",\r\n"));
  EXPECT_TRUE(Boxes().empty());  // no file was there
}

TEST_F(TextFilesTest, ExportAsksBeforeReplacingAFile) {
  GridTableHome::Write("old.csv", "old");
  boxes.Next(IDNO);
  EXPECT_EQ(ExportCommaSeparatedFile(table, Path("old.csv").c_str()), 0);
  EXPECT_EQ(GridTableHome::Read("old.csv"), "old");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "文件\"" + Path("old.csv") + "\"已经存在，确定覆盖吗(Y/N)？|提示：|" +
                            std::to_string(IDYES) + std::to_string(IDNO));
  boxes.Next(IDYES);
  EXPECT_EQ(ExportCommaSeparatedFile(table, Path("old.csv").c_str()), 1);
  EXPECT_EQ(GridTableHome::Read("old.csv").substr(0, 4), G("代码"));
}

TEST_F(TextFilesTest, FailuresKeepTheOldFile) {
  // An open that fails (no such folder) gets the file-error box.
  boxes.Next(IDOK);
  EXPECT_EQ(SaveTabSeparatedFile(table, Path("missing/list.txt").c_str()), 0);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_NE(Boxes()[0].find("missing/list.txt"), std::string::npos) << Boxes()[0];
  boxes.Clear();

  // A write that fails half-way (the file-size limit) leaves the old file as it was.
  GridTableHome::Write("keep.txt", "old");
  struct sigaction ignore{}, old_action{};
  // Writing past the limit raises SIGXFSZ, which by default ends the process; once ignored, the
  // write returns an error instead.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &old_action);
  struct rlimit old_limit{};
  getrlimit(RLIMIT_FSIZE, &old_limit);
  struct rlimit limit = old_limit;
  // The heading line alone takes 17 bytes in GBK, so 16 cuts the save inside its first line. Only
  // the soft limit is lowered, which lets it be raised again.
  limit.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &limit);
  boxes.Next(IDOK);
  int result = SaveTabSeparatedFile(table, Path("keep.txt").c_str());
  // The limit holds for the whole process, so it is lifted before any check can write output of
  // its own.
  setrlimit(RLIMIT_FSIZE, &old_limit);
  sigaction(SIGXFSZ, &old_action, nullptr);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(GridTableHome::Read("keep.txt"), "old");
  EXPECT_FALSE(std::filesystem::exists(Path("keep.txt.~tmp")));
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].substr(0, 24), "Unable to save grid list");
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
  // The null entry is neither written nor counted. The market number is printed in decimal: 0x1101
  // gives 4353 and 0x1201 gives 4609.
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(std::string((LPCSTR)text), G("4353 600000 浦发银行\n4609 000001 平安银行\n"));
}

}  // namespace
