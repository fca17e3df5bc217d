// The report table on a live grid window: columns from the catalogue and their places, style
// records, the width pass, column sets, grid-line commands, signed cell values, the local
// sort, the row list, and the text files written from its cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GridTableTestUtil.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "core/securities/StockRecord.h"
#include "grid/ColumnCatalogue.h"
#include "grid/ColumnSets.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridTable.h"
#include "platform/win/TimerClock.h"
#include "platform/dialogs/FileDialogApi.h"
#include "tests/ModalAnswer.h"

namespace {

// A quote table: its grid lines under the quote report's setting, changes painted and counted.
class CTestTable : public CKPGridTable {
 public:
  // The fixture's unique_ptr deletes the table after its window is gone, so the window must not
  // delete the object as well.
  CTestTable() { m_bAutoDelete = 0; }
  // The same key the grid-line setting is saved under, so a line command on this table changes
  // that entry.
  int GetGridLineSettingKey() override { return 26188; }
  BOOL IsQuoteReportGrid() override { return TRUE; }
  // Only the position is kept, enough to count how often a change led to a paint.
  void PaintChangedCell(int nRow, int nCol, LPCSTR, LPARAM) override { painted.emplace_back(nRow, nCol); }
  std::vector<std::pair<int, int>> painted;
};

class ReportTableTest : public testing::Test {
 protected:
  void SetUp() override {
    BuildColumnCatalogue();
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0,
                                800, 400, nullptr, nullptr));
    table = std::make_unique<CTestTable>();
    ASSERT_NE(table->Create(CRect(0, 0, 800, 400), &parent, 0), 0);
    // Runs the messages left over from creating the windows, so a test starts with an empty queue.
    Pump();
  }
  // The child window goes before its parent, and each window before the object it belongs to. The
  // IsWindow checks allow for a window that is already gone.
  void TearDown() override {
    if (::IsWindow(table->m_hWnd)) table->DestroyWindow();
    table.reset();
    if (::IsWindow(parent.m_hWnd)) parent.DestroyWindow();
    Pump();
  }
  // The table with these columns, one header row and the given number of data rows.
  void ShowColumns(std::initializer_list<WORD> ids, int rows = 3) {
    // The column records must exist before the style record is applied, because the rebuild makes
    // the grid's columns from them.
    for (WORD id : ids) table->AddCatalogueColumns(id);
    CGridStyleInfo info;
    info.flags = GSI_REBUILD_COLUMNS;
    // The row count includes the header: three data rows make 4, and the data rows are 1 to 3.
    info.rowCount = rows + 1;
    info.fixedRowCount = 1;
    table->ApplyStyleInfo(&info);
  }
  // Reads the record list rather than the grid's cells, so it also works before a style record has
  // been applied.
  std::vector<WORD> ColumnIds() {
    std::vector<WORD> ids;
    for (int c = 0; c < table->GetColumnRecordCount(); ++c) ids.push_back(table->GetColumnDefAt(c)->id);
    return ids;
  }
  std::string Text(int row, int col) { return (LPCSTR)table->GetCellText(row, col); }

  CWnd parent;
  std::unique_ptr<CTestTable> table;
};

TEST_F(ReportTableTest, LeadingColumnsTakeTheirPlaces) {
  table->AddCatalogueColumns(10049);
  table->AddCatalogueColumns(10047);
  table->AddCatalogueColumns(10058);  // the code goes before the name
  EXPECT_EQ(ColumnIds(), (std::vector<WORD>{10058, 10047, 10049}));
  // The code and the name column are the ones counted as fixed; the price column is not.
  EXPECT_EQ(table->GetFixedColumnCount(), 2);
  table->AddCatalogueColumns(10058);  // shown already: nothing changes
  table->AddCatalogueColumns(10100);  // no such column
  EXPECT_EQ(table->GetColumnRecordCount(), 3);
  EXPECT_EQ(table->GetFixedColumnCount(), 2);

  // With -1 for both arguments the list is emptied, so the next columns are placed from scratch.
  table->DeleteColumns(-1, -1);
  table->AddCatalogueColumns(10058);
  table->AddCatalogueColumns(10073);
  table->AddCatalogueColumns(10047);  // the name goes after the code
  // 10073 goes ahead of the code although it was added later, and the name then follows the code.
  EXPECT_EQ(ColumnIds(), (std::vector<WORD>{10073, 10058, 10047}));
  // The price columns compare absolute values.
  table->AddCatalogueColumns(10048);
  EXPECT_TRUE(*table->FindColumnById(10048, nullptr)->flags & 0x800000);
}

TEST_F(ReportTableTest, InsertedColumnsTakeTheirRecord) {
  ShowColumns({10058, 10047}, 2);
  table->SetItemText(1, 1, "x");
  // The same record is used for both calls below, so the refused insertion must leave it intact.
  // After the accepted one the table owns it, and the test does not delete it.
  auto* price = new CGridColumn(10049);
  EXPECT_EQ(table->InsertColumn(price, 5, TRUE, 0, nullptr, 0), -1);  // beyond the columns
  // An index of -1 appends: with columns 0 and 1 present the new one becomes 2.
  ASSERT_EQ(table->InsertColumn(price, -1, TRUE, 0, nullptr, 0), 2);
  EXPECT_EQ(table->GetColumnCount(), 3);
  EXPECT_EQ(table->GetColumnDefAt(2), price);
  EXPECT_EQ(table->FindColumnByData(reinterpret_cast<DWORD_PTR>(price)), 2);
  EXPECT_EQ(table->ColumnIndexOfId(10049), 2);
  // The heading cell is filled from the record's title, while the data cells of the new column
  // start empty.
  EXPECT_EQ(table->GetCell(0, 2)->text, price->title);
  EXPECT_EQ(Text(1, 2), "");
  // A record shown already: the new column copies its cells.
  ASSERT_EQ(table->InsertColumn(table->GetColumnDefAt(1), 0, FALSE, 0, nullptr, 0), 0);
  EXPECT_EQ(table->GetColumnCount(), 4);
  EXPECT_EQ(table->GetColumnDefAt(0)->id, 10047);
  // The "x" was set in column 1; the copy inserted at 0 carries it along.
  EXPECT_EQ(table->GetCell(1, 0)->text, "x");
}

TEST_F(ReportTableTest, ColumnRecordsFollowTheCatalogue) {
  CGridColumn name(10047);
  EXPECT_EQ(name.definition, LookupColumnDef(10047));
  // The record points at the catalogue's own words instead of copying them, so changing a
  // definition reaches the columns that show it.
  EXPECT_EQ(name.flags, &LookupColumnDef(10047)->format);
  EXPECT_EQ(name.alignment, &LookupColumnDef(10047)->align);
  // Zero means that neither word belongs to the record; the loose record below owns both and has
  // 3.
  EXPECT_EQ(name.owned, 0);
  EXPECT_EQ(name.data, &name);
  // An id without a definition owns its words: the base, the value kind and 0x75; 21.
  CGridColumn loose(11171);
  EXPECT_EQ(loose.owned, 3);
  EXPECT_EQ(*loose.flags, 0x20000u | 0x100 | 0x75);
  EXPECT_EQ(*loose.alignment, 21u);
  EXPECT_EQ(QGbkToUtf8((LPCSTR)loose.title), "无");
}

TEST_F(ReportTableTest, StyleRecordBuildsTheColumnsAndHeaderRows) {
  table->AddCatalogueColumns(10058);
  table->AddCatalogueColumns(10047);
  table->AddCatalogueColumns(10049);
  CGridStyleInfo info;
  info.flags = GSI_REBUILD_COLUMNS;
  info.rowCount = 5;
  info.fixedRowCount = 2;
  table->ApplyStyleInfo(&info);
  // The call writes the number of columns it built back into the style record.
  EXPECT_EQ(info.columnCount, 3);
  EXPECT_EQ(table->GetColumnCount(), 3);
  EXPECT_EQ(table->GetFixedRowCount(), 2);
  EXPECT_EQ(table->GetFixedColumnCount(), 2);
  // Each header row names the column records in order, the second as well as the first.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      // Header cells keep the address of their column record as item data, which is how a heading
      // leads back to its column.
      EXPECT_EQ(table->GetCell(r, c)->data, reinterpret_cast<DWORD_PTR>(table->GetColumnDefAt(c))) << r << "," << c;
      EXPECT_EQ(table->GetCell(r, c)->text, table->GetColumnDefAt(c)->title) << r << "," << c;
    }
  EXPECT_EQ(QGbkToUtf8(Text(0, 1)), "名称");
  EXPECT_EQ(table->ColumnIndexOfId(10049), 2);
  EXPECT_EQ(table->ColumnIndexOfId(10050), -1);
}

TEST_F(ReportTableTest, LongListsLoadThirtyRowsAtOnceAndTheRestASecondLater) {
  // Must be in place before the rows are loaded, so that the timer for the remaining rows runs on
  // the fake time.
  QScopedFakeClock clock;
  // Zero data rows leave just the header, so the rows counted below come from the load alone.
  ShowColumns({10058, 10047, 10049}, 0);
  std::vector<StockRecord> stocks(45);
  for (int i = 0; i < 45; ++i) stocks[i].m_Key.Set(0x1101, std::to_string(600000 + i).c_str());
  table->SetStocks(stocks.data(), 45);
  ASSERT_EQ(table->GetRowStocks().GetSize(), 46);  // one empty entry for the header row
  CGridStyleInfo info;
  info.flags = GSI_LOAD_ROWS;
  table->ApplyStyleInfo(&info);
  // The header plus the first 30 of 45 securities; the other 15 wait for the timer.
  EXPECT_EQ(table->GetRowCount(), 1 + 30);
  EXPECT_TRUE(table->HasDeferredLoad());
  // One millisecond short of the second: pumping messages must not load anything yet.
  clock.Advance(999);
  Pump();
  EXPECT_EQ(table->GetRowCount(), 31);
  clock.Advance(1);
  Pump();
  EXPECT_EQ(table->GetRowCount(), 1 + 45);
  EXPECT_FALSE(table->HasDeferredLoad());
}

TEST_F(ReportTableTest, WidthPassSharesTheSpareCharacters) {
  ShowColumns({10058, 10047, 10048, 10049, 10050});
  // Pending widths of 4, 5, 6, 7 and 8 characters: the code column always ends nine wide.
  int pending[] = {4, 5, 6, 7, 8};
  // A pending width is the number of characters a column's texts have asked for since the last
  // width pass.
  for (int c = 0; c < 5; ++c) table->GetColumnDefAt(c)->pendingWidth = pending[c];
  CDC* pDC = table->GetGridDC();
  // Widths are counted in digits of the data row font. The old font is selected again before the
  // device context is released, since a font should not stay selected there.
  CFont* pOld = pDC->SelectObject(table->GetRowFont(2));
  int cx = pDC->GetTextExtent("0", 1).cx;
  pDC->SelectObject(pOld);
  table->ReleaseGridDC(pDC);
  ASSERT_GT(cx, 0);
  // A client area three characters wider than the sum.
  table->MoveWindow(0, 0, (30 + 3) * cx + cx + cx / 2, 200);
  // The pending widths add up to 4 + 5 + 6 + 7 + 8 = 30, so three characters are spare. The code
  // column takes none of them; the next three columns grow by one each, from 5, 6 and 7 to 6, 7
  // and 8, and the last stays at 8.
  table->RecalcColumnWidths();
  // The result is stored in the catalogue definition, not in the table's record, so it applies
  // wherever the column is shown.
  EXPECT_EQ(LookupColumnDef(10058)->width, 9);
  EXPECT_EQ(LookupColumnDef(10047)->width, 6);
  EXPECT_EQ(LookupColumnDef(10048)->width, 7);
  EXPECT_EQ(LookupColumnDef(10049)->width, 8);
  EXPECT_EQ(LookupColumnDef(10050)->width, 8);  // the spare ran out
  // The pass uses up the pending widths, which is why they are set again before the next one.
  for (int c = 0; c < 5; ++c) EXPECT_EQ(table->GetColumnDefAt(c)->pendingWidth, 0);

  // A grid narrower than the columns adds nothing.
  for (int c = 0; c < 5; ++c) table->GetColumnDefAt(c)->pendingWidth = pending[c];
  table->MoveWindow(0, 0, 5 * cx, 200);
  table->RecalcColumnWidths();
  // The columns get exactly their pending widths: a lack of room does not shrink them.
  EXPECT_EQ(LookupColumnDef(10047)->width, 5);
  EXPECT_EQ(LookupColumnDef(10050)->width, 8);
}

TEST_F(ReportTableTest, ColumnSetsRebuildTheColumns) {
  GridTableHome::Write("Setting/TableColGroup.cfg", G("[精简]\r\n0=10058\r\n1=10047\r\n2=10057\r\n"));
  // A set a subclass builds from its name: here the ids of the template.
  struct CSetTable : CTestTable {
    void ResetColumnIndex(LPCSTR text) override {
      CWordArray ids;
      // The template is read only while the table has no column records, so a reset of a filled
      // table adds nothing.
      if (m_columns.GetSize() == 0 && LoadColumnSet(text, ids))
        for (INT_PTR i = 0; i < ids.GetSize(); ++i) AddCatalogueColumns(ids[i]);
      // The base class runs last, so it works on the records just added.
      CKPGridTable::ResetColumnIndex(text);
    }
  };
  auto* sets = new CSetTable;
  ASSERT_NE(sets->Create(CRect(0, 0, 400, 200), &parent, 0), 0);
  // An unknown name returns 0 and leaves the table without columns.
  EXPECT_EQ(sets->SelectColumnSet(G("没有").c_str()), 0);
  EXPECT_EQ(sets->GetColumnRecordCount(), 0);
  EXPECT_EQ(sets->SelectColumnSet(G("精简").c_str()), 1);
  EXPECT_EQ(QGbkToUtf8((LPCSTR)sets->GetColumnSetName()), "精简");
  EXPECT_EQ(sets->GetColumnCount(), 3);
  EXPECT_EQ(sets->ColumnIndexOfId(10057), 2);
  CString caption;
  sets->ColumnListCaption(caption, G("精简").c_str());
  // Exactly three columns, so no dots follow; those appear only when a set has more.
  EXPECT_EQ(QGbkToUtf8((LPCSTR)caption), "代码,名称,涨幅%");
  // This table is held by a plain pointer and, like the fixture's, does not delete itself, so the
  // test destroys the window and then deletes the object.
  sets->DestroyWindow();
  delete sets;
  GridTableHome::Remove("Setting/TableColGroup.cfg");
}

TEST_F(ReportTableTest, GridLineCommandIsSavedAndReadBack) {
  // Chooses the colour template whose section the choice is written to.
  AfxGetApp()->WriteProfileString("system", "ColorTempl.cfg", G("方案一").c_str());
  table->GridLineMenu(27435);
  EXPECT_EQ(table->GetStyleFlags() & GS_ANY_LINES, GS_LINES_HORZ);
  EXPECT_EQ(table->GetGridLineStyle(), 2u);
  table->GridLineMenu(27438);
  // The mask leaves out the other style bits, so only the line-related ones are compared.
  EXPECT_EQ(table->GetStyleFlags() & (GS_ANY_LINES | GS_MULTI_PANE | GS_NO_OUTER_LINE), 0x4001u);
  EXPECT_EQ(table->GetGridLineStyle(), 1u);
  std::string file = GridTableHome::Read("Setting/ColorTempl.cfg");
  EXPECT_NE(file.find(G("[方案一]")), std::string::npos);
  // The stored text is that of the second command, the last choice made.
  EXPECT_NE(file.find(G("=8;4033;2;4,无表格线")), std::string::npos) << QGbkToUtf8(file);
  AfxGetApp()->WriteProfileString("system", "ColorTempl.cfg", nullptr);
}

TEST_F(ReportTableTest, AlignmentCommandsChangeTheCatalogueWord) {
  ShowColumns({10058, 10049});
  CColumnDef* price = LookupColumnDef(10049);
  // The commands change the shared catalogue word, and building the catalogue again does not reset
  // it, so the old value is put back at the end.
  DWORD saved = price->align;
  // The alignment commands act on the context column; index 1 is the price, after the code at 0.
  table->SetContextColumn(1);
  table->GridLineMenu(27439);
  // DT_LEFT is 0, so left alignment can only be seen as both other bits being clear.
  EXPECT_EQ(price->align & (DT_CENTER | DT_RIGHT), 0u);
  table->GridLineMenu(27441);
  // The new alignment replaces the old one: exactly one of the two bits may be set.
  EXPECT_EQ(price->align & (DT_CENTER | DT_RIGHT), (DWORD)DT_CENTER);
  table->GridLineMenu(27440);
  EXPECT_EQ(price->align & (DT_CENTER | DT_RIGHT), (DWORD)DT_RIGHT);
  price->align = saved;
}

TEST_F(ReportTableTest, SignedValuesAndTheirTexts) {
  char text[64];
  // The sign tells how the value compares with the reference, not whether it is negative. 1234
  // over 100 is 12.34 and lies above 1200, so it gets a plus; 1100 lies below and becomes -11.00;
  // equal values get a space. Flag 4 adds a percent sign, and flag 8 turns the placeholder for
  // zero into a blank.
  const struct {
    int value, reference, divisor;
    short digits;
    BYTE flags;
    std::string expected;
  } kCases[] = {
      {1234, 1200, 100, 2, 0, "+12.34"},
      {1234, 1200, 100, 2, 4, "+12.34%"},
      {1100, 1200, 100, 2, 0, "-11.00"},
      {0, 1200, 100, 2, 0, PLACEHOLDER_TEXT},
      {0, 1200, 100, 2, 8, " "},
      {600000, 600000, 1, -6, 0, " 600000"},
      {1234, 1200, 0, 0, 0, "+1234"},  // a divisor of 0 counts as 1
      {1234, 1200, -1, 2, 0, PLACEHOLDER_TEXT},
  };
  for (const auto& c : kCases) {
    CKPGridTable::FormatSignedNumber(c.value, c.reference, c.divisor, c.digits, text, sizeof(text), c.flags);
    EXPECT_EQ(std::string(text), c.expected) << c.value << "/" << c.divisor << "/" << (int)c.flags;
  }
}

TEST_F(ReportTableTest, SettersWriteChangedTextsOnly) {
  ShowColumns({10058, 10047, 10049, 10050});
  // The id 10049 is resolved to column index 2, the position the text and the recorded paint refer
  // to.
  EXPECT_EQ(table->SetCellValue(1, 10049, 1234, 1200, 100, 2, CELL_BY_ID | CELL_PAINT_CHANGE, 0), 1);
  EXPECT_EQ(Text(1, 2), "+12.34");
  // An unchanged text still returns 1, so the result does not tell whether anything was painted.
  EXPECT_EQ(table->SetCellValue(1, 10049, 1234, 1200, 100, 2, CELL_BY_ID | CELL_PAINT_CHANGE, 0), 1);
  EXPECT_EQ(table->painted, (std::vector<std::pair<int, int>>{{1, 2}}));  // the same value paints once
  // A column id the table does not show writes nothing.
  EXPECT_EQ(table->SetCellValue(1, 10057, 1, 0, 1, 0, CELL_BY_ID, 0), 0);
  // Without the id flag the 9 is an index, and it lies beyond the four columns.
  EXPECT_EQ(table->SetCellValue(1, 9, 1, 0, 1, 0, 0, 0), 0);
  // Flag 8 makes the column argument an index even with flag 1.
  EXPECT_EQ(table->SetCellValue(2, 3, -5, 0, 1, 0, CELL_BY_ID | CELL_BY_INDEX, 0), 1);
  // -5 is below the reference 0, so the minus comes from the comparison and is written once.
  EXPECT_EQ(Text(2, 3), "-5");

  // Texts grow their column's pending width, headings count.
  EXPECT_EQ(table->SetCellText(1, 1, "ab<sub>cdef</sub>", CELL_GROWS_WIDTH, 0), 1);
  // The string has 17 characters with its tags but shows only six, so the markup is not measured
  // as text.
  EXPECT_EQ(table->GetColumnDefAt(1)->pendingWidth, 7);
  double value = 12.5;
  // The value is passed by address. 12.5 is above the reference 10 and is written with one
  // decimal, hence the plus.
  EXPECT_EQ(table->SetCellValueText(3, 2, &value, 10, 1, 1, 0, 0), 1);
  EXPECT_EQ(Text(3, 2), "+12.5");
  // A missing row gives -1, unlike the 0 for a missing column.
  EXPECT_EQ(table->SetCellText(9, 1, "x", 0, 0), -1);  // no such row
}

TEST_F(ReportTableTest, RowListAndItsSecurities) {
  ShowColumns({10058, 10047}, 2);
  StockRecord a, b, c;
  a.m_Key.Set(0x1101, "600000");
  b.m_Key.Set(0x1101, "600004");
  c.m_Key.Set(0x1201, "000001");
  PageParams params{};
  params.stock = b.m_Key;
  // The page's security has to be known before the list arrives, since it decides which row is to
  // receive the focus.
  table->SetPageParams(&params);
  StockRecord* list[] = {&a, nullptr, &b, &c};
  table->SetStocksFromArray(list, 4);
  // One empty header entry plus all four list entries. The null keeps its place, so b, third in
  // the list, is found at row 3.
  EXPECT_EQ(table->GetRowStocks().GetSize(), 5);
  EXPECT_EQ(table->GetRowStockAt(0), nullptr);
  EXPECT_EQ(table->GetRowStockAt(3), &b);
  EXPECT_EQ(table->GetPendingFocusRow(), 3);
  EXPECT_EQ(table->GetRowStockAt(9), nullptr);
  table->SetStocksFromArray(nullptr, 4);  // changes nothing
  EXPECT_EQ(table->GetRowStocks().GetSize(), 5);
  CPtrArray collected;
  // Neither the header entry nor the null one is collected, which leaves a, b and c.
  EXPECT_EQ(table->CollectRowStocks(collected), 3);

  // A row's security is the item data of its name column, else of its code column.
  table->GetCell(1, 1)->data = reinterpret_cast<DWORD_PTR>(&a);
  table->GetCell(1, 0)->data = reinterpret_cast<DWORD_PTR>(&c);
  // Both cells carry a security here, and the name column's a wins over the code column's c.
  EXPECT_EQ(table->GetRowStock(1), &a);
  // The header's item data is a column record, so it must not be handed out as a security.
  EXPECT_EQ(table->GetRowStock(0), nullptr);
  EXPECT_EQ(table->GetRowStock(-1), nullptr);
  EXPECT_TRUE(table->IsSamePage(&params));
  params.type = 7;
  EXPECT_FALSE(table->IsSamePage(&params));
}

TEST_F(ReportTableTest, LocalSortKeepsLeadingEntriesAndItsCache) {
  std::vector<StockRecord> stocks(3);
  const char* names[] = {"CC", "AA", "BB"};
  for (int i = 0; i < 3; ++i) {
    stocks[i].m_Key.Set(0x1101, std::to_string(600000 + i).c_str());
    memcpy(stocks[i].m_szName, names[i], 2);
  }
  StockRecord lead1, lead2;
  CPtrArray list;
  list.Add(&lead1);
  list.Add(&lead2);
  for (auto& s : stocks) list.Add(&s);
  int dummySource = 0;
  table->m_pFinanceSource = &dummySource;
  // The first two list entries are kept out of the sort; only indexes 2 to 4 may move.
  table->m_nLeadingEntries = 2;
  // By ascending name the records run AA, BB, CC, that is stocks 1, 2, 0. The list passed in is
  // rearranged in place.
  void* first = table->SortSecurityList(0, -1, &list, 10047, TRUE);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(list.GetSize(), 5);
  EXPECT_EQ(list[0], &lead1);  // the leading entries stay
  EXPECT_EQ(list[1], &lead2);
  EXPECT_EQ(list[2], &stocks[1]);
  EXPECT_EQ(list[3], &stocks[2]);
  EXPECT_EQ(list[4], &stocks[0]);
  // The returned block is the table's cache and is not freed here; writing to it changes what the
  // next call returns.
  auto* keys = static_cast<SecurityTextKey*>(first);
  // The same direction again: the cached records, unsorted.
  std::swap(keys[0], keys[2]);
  EXPECT_EQ(table->SortSecurityList(0, -1, &list, 10047, TRUE), first);
  // The list keeps the order of the first sort; the swap in the cached records does not show in
  // it.
  EXPECT_EQ(list[2], &stocks[1]);
  // The other direction sorts again.
  table->SortSecurityList(0, -1, &list, 10047, FALSE);
  // Descending names run CC, BB, AA, so stock 0 now leads and stock 1 comes last.
  EXPECT_EQ(list[2], &stocks[0]);
  EXPECT_EQ(list[4], &stocks[1]);
  // A finance column keeps them too.
  ASSERT_NE(table->SortSecurityList(0, -1, &list, 11151, TRUE), nullptr);
  ASSERT_EQ(list.GetSize(), 5);
  EXPECT_EQ(list[0], &lead1);
  EXPECT_EQ(list[1], &lead2);
  EXPECT_EQ(table->SortSecurityList(0, -1, nullptr, 10047, TRUE), nullptr);
  // The price column has no local sort, which is reported with null just like a missing list.
  EXPECT_EQ(table->SortSecurityList(0, -1, &list, 10049, TRUE), nullptr);
}

TEST_F(ReportTableTest, TextFilesComeFromTheCells) {
  ShowColumns({10058, 10047}, 1);
  table->SetItemText(1, 0, "600000");
  table->SetItemText(1, 1, G("浦发,银行").c_str());
  ASSERT_EQ(table->SaveToTextFile(GridTableHome::Path("t.txt").c_str(), 0), 1);
  // The text file puts a tab after every cell, the last one included, and leaves the comma as it
  // is.
  EXPECT_EQ(GridTableHome::Read("t.txt"), G("代码\t名称\t\r\n600000\t浦发,银行\t\r\n"));
  ASSERT_EQ(table->ExportToCsv(GridTableHome::Path("t.csv").c_str()), 1);
  // Here the comma only separates cells, so a text that contains one is put in quotes to remain a
  // single field.
  EXPECT_EQ(GridTableHome::Read("t.csv"), G("代码,名称\r\n600000,\"浦发,银行\"\r\n"));
}

TEST_F(ReportTableTest, PastedTextFillsRowsFromTheTargetCell) {
  // One header and eight data rows make row 8 the last, and the pastes below end there at the
  // latest.
  ShowColumns({10058, 10047, 10048, 10049}, 8);
  table->AddStyleFlags(GS_EDITABLE);
  auto paste = [&](const char* text, int row, int col) {
    COleDataSource source;
    // CF_TEXT data ends with a null character, so the block needs one byte more than the text's
    // length.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
    memcpy(GlobalLock(h), text, strlen(text) + 1);
    GlobalUnlock(h);
    // The data source takes over the memory block, so it must not be freed here.
    source.CacheGlobalData(CF_TEXT, h);
    COleDataObject object;
    object.Attach(&source);
    return table->PasteData(row, col, &object);
  };
  // A tab moves to the next column and a line break to the next row, starting again in the target
  // column. So "3" lands at row 6, column 2.
  ASSERT_TRUE(paste("1\t2\n3", 5, 2));
  EXPECT_EQ(Text(5, 2), "1");
  EXPECT_EQ(Text(5, 3), "2");
  EXPECT_EQ(Text(6, 2), "3");
  EXPECT_TRUE(table->GetStyleFlags() & GS_MODIFIED);
  // An empty line between two others clears the first cell of its row.
  table->SetItemText(7, 2, "old");
  ASSERT_TRUE(paste("a\n\nb", 6, 2));
  EXPECT_EQ(Text(6, 2), "a");
  EXPECT_EQ(Text(7, 2), "");
  EXPECT_EQ(Text(8, 2), "b");
}

TEST_F(ReportTableTest, SecurityListExport) {
  std::vector<StockRecord> stocks(2);
  stocks[0].m_Key.Set(0x1101, "600000");
  // Four Chinese characters take two bytes each in GBK, hence 8.
  memcpy(stocks[0].m_szName, G("浦发银行").c_str(), 8);
  stocks[1].m_Key.Set(0x1201, "000001");
  table->SetStocks(stocks.data(), 2);
  // The save dialog, answered with a file name typed in.
  ModalAnswer boxes(0);
  // The path is captured by value because the inner function runs later, when the dialog is up and
  // the argument no longer exists.
  auto name = [](const std::string& path) {
    return [path](HWND dialog) { ::SetDlgItemText(dialog, IDC_FILEDLG_NAME, path.c_str()); };
  };
  // The answer is queued before the call, because a modal dialog does not return until it is
  // answered.
  boxes.Next(IDCANCEL);
  EXPECT_EQ(table->ExportSecurityList(), -1);  // cancelled
  boxes.Next(IDOK, nullptr, name(GridTableHome::Path("list.txt")));
  EXPECT_EQ(table->ExportSecurityList(), 2);
  // The market is written in decimal: 0x1101 is 4353 and 0x1201 is 4609. A security without a name
  // still gets the space after its code.
  EXPECT_EQ(GridTableHome::Read("list.txt"), G("4353 600000 浦发银行\n4609 000001 \n"));
  boxes.Clear();
  // The failed export shows a message box, which is answered by this default once the queued file
  // name has been used.
  boxes.SetDefault(IDOK);
  boxes.Next(IDOK, nullptr, name(GridTableHome::Path("no/such/folder/list.txt")));
  // The folder does not exist, so the file cannot be opened. The result is -1 as for a cancelled
  // dialog; the message box is what tells the two apart.
  EXPECT_EQ(table->ExportSecurityList(), -1);
  ASSERT_FALSE(boxes.Texts().empty());
  EXPECT_EQ(QGbkToUtf8(boxes.Texts().back()), "导出板块失败, 请重试!");
}

}  // namespace
