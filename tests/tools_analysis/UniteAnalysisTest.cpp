// The linked-share analysis: the column file (wide names, cut files), the companies of the
// stock file, the request of every share, the quote cells, sorting, column commands and the
// column set kept over closing and a new window.
#include <gtest/gtest.h>

#include "AnalysisTestUtil.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/StockManager.h"
#include "frames/commands/MainCommandServices.h"
#include "platform/sys/files/PathMap.h"
#include "tests/tools_common/CommonTestUtil.h"
#include "tools/analysis/DlgUniteAnalysis.h"

using namespace analysistest;

namespace {

TEST(UniteColumns, FileRoundTripWideNamesAndCutFiles) {
  const std::string path = SettingFile("unite-columns-test.def");
  std::vector<UniteColumn> columns = DefaultUniteColumns();
  ASSERT_EQ(12u, columns.size());
  columns.push_back({11230, CString('x', 300)});  // a name of the three-byte length form
  ASSERT_TRUE(WriteUniteColumns(path.c_str(), columns));
  std::vector<UniteColumn> read;
  ASSERT_TRUE(ReadUniteColumns(path.c_str(), read));
  ASSERT_EQ(columns.size(), read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(columns[i].id, read[i].id);
    EXPECT_EQ(columns[i].name, read[i].name);
  }
  // A wide name: FF FE FF, the length in UTF-16 units, then the text.
  std::string wide("\x01\x00\x00\x00\xD1\x2B\xFF\xFE\xFF\x02\x41\x00\xA1\x80", 14);  // 11217: "A股"
  WriteFile(path, wide);
  ASSERT_TRUE(ReadUniteColumns(path.c_str(), read));
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(CString("A\xB9\xC9"), read[0].name);
  // Cut short, empty or missing: nothing read.
  const std::string whole = ReadFile(path);
  WriteFile(path, whole.substr(0, whole.size() - 1));
  EXPECT_FALSE(ReadUniteColumns(path.c_str(), read));
  WriteFile(path, std::string("\0\0\0\0", 4));
  EXPECT_FALSE(ReadUniteColumns(path.c_str(), read));
  EXPECT_FALSE(ReadUniteColumns(SettingFile("no-columns.def").c_str(), read));
}

// The window names its column file in the system's form, as every path of the program: that
// name reaches the file in the settings folder, not a file of that literal name beside the
// program's working folder.
TEST(UniteColumns, APathInTheSystemsFormReachesTheSettingsFile) {
  const std::string path = SettingFile("unite-columns-system.def");
  const CString system = QToSystemPath(path).c_str();
  ASSERT_TRUE(WriteUniteColumns(system, {{11223, CString("A")}}));
  std::vector<UniteColumn> read;
  ASSERT_TRUE(ReadUniteColumns(path.c_str(), read));
  ASSERT_EQ(1u, read.size());
  EXPECT_EQ(11223, read[0].id);
  read.clear();
  ASSERT_TRUE(ReadUniteColumns(system, read));
  EXPECT_EQ(1u, read.size());
}

TEST(UniteColumns, CellsSortAsNumbersWhenBothAreNumbers) {
  EXPECT_LT(CompareUniteCells("9.50%", "10.00%"), 0);
  EXPECT_GT(CompareUniteCells("-1", "-2"), 0);
  EXPECT_EQ(0, CompareUniteCells("2", "2.0"));
  EXPECT_GT(CompareUniteCells("9.50%", ""), 0);  // text against text
  EXPECT_LT(CompareUniteCells("abc", "abd"), 0);
  EXPECT_EQ(CString("A\xB9\xC9\xB4\xFA\xC2\xEB"), UniteColumnText(11223));  // A股代码
  EXPECT_EQ(CString("B\xB9\xC9" "10\xD5\xC7\xB7\xF9"), UniteColumnText(11245));  // B股10涨幅
  EXPECT_EQ(2, UniteShareOfColumn(11264));
  EXPECT_EQ(-1, UniteShareOfColumn(11265));
}

class UniteWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    calctest::AddMarket(0x1100, 100, {"600001", "600002", "600003"});
    calctest::AddMarket(0x2100, 100, {"00011", "00022"});
    for (WORD type : {0x1101, 0x2101}) GetSubTypeInfo(type)->m_nDecimals = 2;
    std::remove(SettingFile("UniteAnalyseColName.def").c_str());
    // Sections 0, 1 and 3: 3 is never read. Section 1 has an H share alone.
    WriteFile(SettingFile("UniteAnalyseStock.ini"),
              "[0]\r\nA-Type=4353\r\nA-Code=600001\r\nH-Type=8449\r\nH-Code=00011\r\n"
              "[1]\r\nH-Type=8449\r\nH-Code= 00022\r\n"
              "[3]\r\nA-Type=4353\r\nA-Code=600003\r\n");
  }
  void TearDown() override { ReleaseUniteAnalysisWindow(); }
  CDlgUniteAnalysis* Open() {
    CMainCommandServices services;
    services.OpenWindow(29809, "CDlgUniteAnalysis", nullptr);
    return CDlgUniteAnalysis::Instance();
  }
  ModalAnswer boxes;
};

TEST_F(UniteWindowTest, CompaniesOfTheStockFileAndTheirRequest) {
  CDlgUniteAnalysis* w = Open();
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(2, w->m_entries.GetSize());
  auto* h = static_cast<UniteStockEntry*>(w->m_entries[1]);
  EXPECT_EQ(nullptr, h->share[0]);
  ASSERT_NE(nullptr, h->share[2]);
  EXPECT_EQ(12, w->m_columns.GetSize());
  ASSERT_EQ(2, w->m_list.GetItemCount());
  EXPECT_EQ(CString("N600001"), w->m_list.GetItemText(0, 0));
  EXPECT_EQ(CString(), w->m_list.GetItemText(1, 0)) << "no A share";
  EXPECT_EQ(CString("N00022"), w->m_list.GetItemText(1, 6));
  const Bytes r = w->BuildQuoteRequest(9);
  ASSERT_EQ(20u + 24 * 2 + 8, r.size());
  EXPECT_EQ(6, r[16]);
  EXPECT_EQ(0, std::memcmp(&r[20], "\x01\x11" "600001", 8));
  EXPECT_EQ(Bytes(8, 0), Bytes(r.begin() + 28, r.begin() + 36)) << "no B share: a zero key";
  EXPECT_EQ(0, std::memcmp(&r[36], "\x01\x21" "00011", 7));
  EXPECT_EQ(Bytes(16, 0), Bytes(r.begin() + 44, r.begin() + 60));
  EXPECT_EQ(Bytes(8, 0), Bytes(r.end() - 8, r.end()));
  EXPECT_TRUE(boxes.Texts().empty());
}

TEST_F(UniteWindowTest, QuotesFillPricesAndRatios) {
  CDlgUniteAnalysis* w = Open();
  ASSERT_NE(nullptr, w);
  const StockKey a = calctest::Key(0x1101, "600001"), h = calctest::Key(0x2101, "00011");
  w->ApplyQuotes(QuoteAnswer(0, {{a, 1200}, {h, 800}}).data(), int(QuoteAnswer(0, {{a, 1200}, {h, 800}}).size()));
  EXPECT_EQ(CString("12.00"), w->m_list.GetItemText(0, 1));  // A股价
  EXPECT_EQ(CString("8.00"), w->m_list.GetItemText(0, 7));   // H股价
  EXPECT_EQ(CString("1.500"), w->m_list.GetItemText(0, 10));  // A/H
  EXPECT_EQ(CString(), w->m_list.GetItemText(0, 9)) << "no B share: no A/B ratio";
}

TEST_F(UniteWindowTest, ColumnCommandsSortingAndTheColumnSetKept) {
  CDlgUniteAnalysis* w = Open();
  ASSERT_NE(nullptr, w);
  // Delete every column, then append one: every row shows again.
  for (int i = 0; i < 12; ++i) {
    w->SendMessage(g_nMsgCompileData, 10, 0);
    w->SendMessage(WM_COMMAND, UNITE_DELETE_COLUMN, 0);
  }
  EXPECT_EQ(0, w->m_columns.GetSize());
  EXPECT_EQ(0, w->m_list.GetItemCount());
  w->SendMessage(WM_COMMAND, UNITE_DELETE_COLUMN, 0);  // nothing to delete
  w->SendMessage(WM_COMMAND, 11223, 0);                 // A股代码, appended
  w->SendMessage(g_nMsgCompileData, 10, 1);             // past the last column: appends
  w->SendMessage(WM_COMMAND, 11227, 0);                 // A股流通盘: no text of its own
  ASSERT_EQ(2, w->m_list.GetItemCount());
  EXPECT_EQ(CString("600001"), w->m_list.GetItemText(0, 0));
  EXPECT_EQ(CString(), w->m_list.GetItemText(1, 0));
  EXPECT_EQ(CString("0"), w->m_list.GetItemText(1, 1));
  // Numbers sort as numbers: 9.50% stands below 10.00% when descending.
  static_cast<UniteRow*>(w->m_rows[0])->cells[1] = "9.50%";
  static_cast<UniteRow*>(w->m_rows[1])->cells[1] = "10.00%";
  w->FillList();
  w->SortByColumn(1);
  EXPECT_EQ(CString("10.00%"), w->m_list.GetItemText(0, 1));
  EXPECT_EQ(0, static_cast<UniteRow*>(w->m_rows[1])->line);
  w->SortByColumn(1);
  EXPECT_EQ(CString("9.50%"), w->m_list.GetItemText(0, 1));
  // Closing keeps the window and writes the set; a new window reads it back.
  w->SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(w, CDlgUniteAnalysis::Instance());
  EXPECT_FALSE(w->IsWindowVisible());
  ReleaseUniteAnalysisWindow();
  w = Open();
  ASSERT_NE(nullptr, w);
  ASSERT_EQ(2, w->m_columns.GetSize());
  EXPECT_EQ(11227, static_cast<UniteColumn*>(w->m_columns[1])->id);
}

TEST_F(UniteWindowTest, MissingStockFileAndUnknownCodes) {
  std::remove(SettingFile("UniteAnalyseStock.ini").c_str());
  CDlgUniteAnalysis* w = Open();
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(1u, boxes.Texts().size());
  EXPECT_EQ(0, w->m_entries.GetSize());
  EXPECT_EQ(20u + 8, w->BuildQuoteRequest(1).size());
  ReleaseUniteAnalysisWindow();
  // A code the list lacks leaves its share empty; "A-Type" without "A-Code" ends the file.
  WriteFile(SettingFile("UniteAnalyseStock.ini"),
            "[0]\r\nA-Type=4353\r\nA-Code=699999\r\nH-Type=8449\r\nH-Code=00011\r\n[1]\r\nA-Type=4353\r\n"
            "[2]\r\nA-Type=4353\r\nA-Code=600001\r\n");
  w = Open();
  ASSERT_EQ(1, w->m_entries.GetSize());
  auto* e = static_cast<UniteStockEntry*>(w->m_entries[0]);
  EXPECT_EQ(nullptr, e->share[0]);
  EXPECT_NE(nullptr, e->share[2]);
}

}  // namespace
