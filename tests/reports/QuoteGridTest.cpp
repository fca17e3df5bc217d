// The quote report grid: hidden codes, column titles of TableColMap.cfg, the default and
// named column sets, rankings by key and by header click, and the reload rule.
#include "ReportsFixture.h"

namespace {

// Opens quote reports on a small set of securities and checks how settings files, keys and header
// clicks shape the grid. SetUp removes the filter and column files, so a test starts from the
// defaults and writes just the entries it needs. NewGrid then builds the table and hands out its
// grid, and the tests call the grid directly and read back its rows, titles and sort state.
class QuoteGrid : public ReportsPage {
 protected:
  void SetUp() override {
    ReportsPage::SetUp();
    RemoveSetting("FilterMenu.cfg");
    RemoveSetting("TableColMap.cfg");
    RemoveSetting("TableColGroup.cfg");
    WriteSetting("ReportTab.ini", "[1000]\nA=82;100;1101\n");
  }
  CGridTableReport* NewGrid(const PageParams& pp) {
    CTableBaseWnd* pTable = NewTable(&pp);
    return DYNAMIC_DOWNCAST(CGridTableReport, pTable->GetGrid());
  }
  static std::vector<std::string> RowCodes(CKPGridTable* pGrid) {
    std::vector<std::string> codes;
    for (INT_PTR i = 1; i < pGrid->GetRowStocks().GetSize(); ++i)
      if (auto* p = static_cast<StockRecord*>(pGrid->GetRowStocks()[i])) codes.push_back(std::string(p->m_Key.GetCode()));
    return codes;
  }
};

TEST_F(QuoteGrid, HiddenCodePrefixesLeaveTheirSecuritiesOut) {
  struct Case {
    const char* entry;
    // The key is the market and the value a list of code prefixes. For 1101, "600" takes out
    // 600000, 600001 and 600519, while "603,6010" takes out 603000 and 601000. An empty list or
    // another market's entry hides nothing.
    std::vector<std::string> rows;
  } cases[] = {
      {"1101=600", {"601000", "603000"}},
      {"1101=", {"600000", "600001", "601000", "603000", "600519"}},
      {"1102=600", {"600000", "600001", "601000", "603000", "600519"}},
      {"1101=603,6010", {"600000", "600001", "600519"}},
  };
  for (const Case& c : cases) {
    WriteSetting("FilterMenu.cfg", std::string("[DelCode]\n") + c.entry + "\n");
    // A new grid for each case, made after the file is written, so its rows are loaded under that
    // filter.
    CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
    ASSERT_TRUE(pGrid);
    EXPECT_EQ(c.rows, RowCodes(pGrid)) << c.entry;
  }
}

TEST_F(QuoteGrid, TheSameReportIsNotReloadedButBlocksAre) {
  CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  PageParams same = pGrid->GetPageParams();
  ASSERT_GT(pGrid->GetRowCount(), pGrid->GetFixedRowCount());
  // 3 is the answer for a report that is already loaded and is left alone.
  EXPECT_EQ(3, pGrid->ApplyStyleDefault(&same, 0));
  PageParams block = Report(0x82, 0x300, 0, "Nothing");
  pGrid->ApplyStyleDefault(&block, 0);
  // The same block is applied twice in a row, and even the second time must not answer 3.
  EXPECT_NE(3, pGrid->ApplyStyleDefault(&block, 0));
}

TEST_F(QuoteGrid, ColumnTitlesComeFromTheMatchingTableColMapSection) {
  struct Case {
    const char* section;
    // A star stands for one character and the lengths must agree: "110*" and "*101" fit 1101,
    // while "*1101" is one too long. A comma separates alternatives.
    bool matches;
  } cases[] = {{"101*", false}, {"110*", true}, {"*1101", false}, {"*101", true}, {"2200,1101", true}, {"1201", false}};
  CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  for (const Case& c : cases) {
    WriteSetting("TableColMap.cfg", std::string("[") + c.section + "]\n10049=Last\n10050=\n");
    PageParams pp = Report(0x82, 0x100, 0x1101);
    // Loading must also drop the titles of the pass before: "*1101" expects no title right after
    // "110*" has set one.
    pGrid->LoadColumnTitles(&pp);
    CString title;
    EXPECT_EQ(c.matches, bool(pGrid->m_HeaderTexts.Lookup(10049, title))) << c.section;
    EXPECT_FALSE(pGrid->m_HeaderTexts.Lookup(10050, title)) << c.section;  // empty titles are not taken
  }
  // A block's own section wins over a family section.
  WriteSetting("TableColMap.cfg", "[MYBL***]\n10049=Family\n[MYBLOCK]\n10049=Own\n");
  // Both sections fit the seven letters of "MyBlock", whatever their case. The exact name wins
  // although it comes second in the file.
  PageParams block = Report(0x82, 0x300, 0, "MyBlock");
  pGrid->LoadColumnTitles(&block);
  CString title;
  ASSERT_TRUE(pGrid->m_HeaderTexts.Lookup(10049, title));
  EXPECT_EQ(CString("Own"), title);
}

TEST_F(QuoteGrid, AMissingColumnSetGivesTheDefaultColumns) {
  CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  // The name of the chosen column set is saved in the profile under this key.
  pGrid->SetTabKey("T1");
  pGrid->ResetColumnIndex("NoSuchSet");
  ASSERT_EQ(19, pGrid->GetColumnRecordCount());
  for (int i = 0; i < 19; ++i) EXPECT_TRUE(pGrid->FindColumnById(kDefaultReportColumns[i], nullptr)) << i;
  // The default set's name is what gets saved, not the unknown name that was asked for.
  EXPECT_EQ(G("缺省"), std::string(LPCSTR(AfxGetApp()->GetProfileString(G("报表TAB对应的抬头").c_str(), "T1"))));
  // A named set gives its columns.
  WriteSetting("TableColGroup.cfg", "[Two]\n0=10058\n1=10049\n");
  pGrid->ResetColumnIndex("Two");
  EXPECT_EQ(2, pGrid->GetColumnRecordCount());
}

TEST_F(QuoteGrid, RankingKeysWalkTheRankingCycle) {
  CGridTableReport* pGrid = NewGrid(Report(0x110, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(10057, pGrid->GetSortKind());  // a ranking report starts on the rise ranking
  struct Case {
    int from;
    UINT key;
    // Multiply steps forward, from 10057 to 10071 to 10067, and divide steps back. 191 is the
    // slash of the main keyboard on a US layout and steps back as well, from 10057 to 10070.
    int to;
  } cases[] = {{10071, VK_DIVIDE, 10057}, {10071, VK_MULTIPLY, 10067}, {10057, 191, 10070}, {10057, VK_MULTIPLY, 10071}};
  for (const Case& c : cases) {
    pGrid->m_sortKind = c.from;
    pGrid->OnGridKey(c.key, 1, 0);
    EXPECT_EQ(c.to, pGrid->GetSortKind()) << c.from << " " << c.key;
    // After a ranking key the sort column is the first one behind the fixed columns.
    EXPECT_EQ(pGrid->GetFixedColumnCount(), pGrid->GetSortColumn());
  }
  // Without a ranking the keys do nothing of the kind.
  pGrid->m_sortKind = -1;
  EXPECT_EQ(-1, pGrid->NextRankingColumn(TRUE));
}

TEST_F(QuoteGrid, HeaderClicksSortOnTheServer) {
  CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  // Looked up by id, because a column's position depends on the column set in use.
  const int nCol = pGrid->ColumnIndexOfId(10057);
  ASSERT_GE(nCol, 0);
  // With -1 the grid picks the direction itself: the first click on a column gives 1 and the next
  // on the same column turns it to 0.
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), -1);
  EXPECT_EQ(nCol, pGrid->GetSortColumn());
  EXPECT_EQ(1, pGrid->m_bySortDirection);
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), -1);
  EXPECT_EQ(0, pGrid->m_bySortDirection);
  pGrid->OnFixedRowClick(CGridCellPos(0, nCol), 1);
  EXPECT_EQ(1, pGrid->m_bySortDirection);
}

TEST_F(QuoteGrid, MarketTitles) {
  CGridTableReport* pGrid = NewGrid(Report(0x82, 0x100, 0x1101));
  ASSERT_TRUE(pGrid);
  EXPECT_EQ(G("上海Ａ股报价表"), std::string(LPCSTR(pGrid->GetGridTitle())));
  EXPECT_EQ(26188, pGrid->GetGridLineSettingKey());
}

}  // namespace
