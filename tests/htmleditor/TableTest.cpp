// The table model on small documents: logical columns, the cell grid and its refusals, the
// insert and split primitives, the property defaults and the collapsed borders.
#include <gtest/gtest.h>

#include "EditorFixture.h"
#include "htmleditor/DomTable.h"

namespace {

// Takes the table by its position among all TABLE elements, counted from 0. A wrong index or kind
// shows up as an invalid table.
CDomTable TableOf(DomFixture& f, long i = 0) { return CDomTable(f.El("TABLE", i).m_pElement); }

// Writes one digit per cell, so 31 means two cells, the first covering three columns and the
// second one. The digits add up to the logical columns of the row. A span of 10 or more would make
// the text ambiguous.
std::string Spans(const CDomTableRow& row) {
  std::string out;
  for (int i = 0; i < row.GetCellCount(); ++i) out += std::to_string(row.GetCellByIndex(i).GetColSpan());
  return out;
}

TEST(DomTable, KindsAndCounts) {
  DomFixture f("<body><table><tr><td colspan=2>a</td><td>b</td></tr><tr><td>c</td><td>d</td><td>e</td></tr>"
               "</table><p>x</p></body>");
  CDomTable t = TableOf(f);
  ASSERT_TRUE(t.IsValid());
  EXPECT_EQ(t.GetRowCount(), 2);
  // Columns are counted by span: the first row has two cells, but 2 + 1 = 3 columns.
  EXPECT_EQ(t.GetColumnCount(), 3);
  EXPECT_FALSE(t.GetRow(2).IsValid());
  EXPECT_FALSE(CDomTable(f.El("P").m_pElement).IsValid());  // an element, not a table
  // The qualified call skips the table's own check and asks the base class only. The element is
  // there, but it is of the wrong kind, which is why the plain IsValid fails.
  EXPECT_TRUE(CDomTable(f.El("P").m_pElement).CDomElement::IsValid());
  CDomTableCell e = t.GetCellAt(1, 2, FALSE);
  EXPECT_EQ(std::string(e.GetInnerHtml()), "e");
  EXPECT_EQ(e.GetColumnIndex(), 2);
  EXPECT_EQ(e.GetRowIndex(), 1);
  // The cell b has index 1 in its row but column 2, because a covers columns 0 and 1.
  EXPECT_EQ(t.GetCellAt(0, 2, FALSE).GetColumnIndex(), 2);  // after a cell of span 2
  EXPECT_EQ(e.GetTable().m_pElement, t.m_pElement);
  // An empty wrapper answers with zero or an invalid cell, so callers can chain calls without
  // testing every step.
  EXPECT_EQ(CDomTable().GetRowCount(), 0);
  EXPECT_FALSE(CDomTable().GetCellAt(0, 0, TRUE).IsValid());
}

TEST(DomTable, CellAtColumnAndInsertingThere) {
  DomFixture f("<body><table><tr><td colspan=2>a</td><td>b</td></tr></table></body>");
  CDomTableRow row = TableOf(f).GetRow(0);
  // With FALSE a cell has to start in the column asked for. Column 1 is only covered by a, so
  // nothing is found; with TRUE the covering cell is returned.
  EXPECT_FALSE(row.GetCellAtColumn(1, FALSE).IsValid());
  EXPECT_EQ(std::string(row.GetCellAtColumn(1, TRUE).GetInnerHtml()), "a");
  EXPECT_EQ(std::string(row.GetCellAtColumn(7, TRUE).GetInnerHtml()), "b");  // beyond the row: the last
  EXPECT_FALSE(row.GetCellAtColumn(7, FALSE).IsValid());

  // No new cell is made when the column falls inside a span. The covering cell grows from 2 to 3
  // and is returned itself, which moves the start of b from column 2 to column 3.
  CDomTableCell widened = row.InsertCellAtColumn(1);  // inside a's span
  EXPECT_EQ(std::string(widened.GetInnerHtml()), "a");
  EXPECT_EQ(Spans(row), "31");
  // Column 3 is now exactly where b starts, so a real cell is put in front of it and b becomes the
  // third cell of the row.
  CDomTableCell before = row.InsertCellAtColumn(3);  // where b starts
  EXPECT_EQ(std::string(before.GetInnerHtml()), "<P>&nbsp;</P>");
  EXPECT_EQ(std::string(row.GetCellByIndex(2).GetInnerHtml()), "b");
  // The row now spans 3 + 1 + 1 = 5 columns, 0 to 4. Column 9 lies beyond it, so the cell is
  // simply appended as column 5 and the gap is not filled.
  CDomTableCell atEnd = row.InsertCellAtColumn(9);
  EXPECT_EQ(atEnd.GetColumnIndex(), 5);
}

TEST(DomTable, RowsAndColumnsAreInserted) {
  DomFixture f("<body><table><tr><td colspan=3>a</td><td>b</td></tr><tr><td>c</td></tr></table></body>");
  CDomTable t = TableOf(f);
  // A cell count of -1 means as many cells as the table has columns, here 3 + 1 = 4, all of span
  // 1.
  CDomTableRow row = t.InsertRow(0, -1);
  ASSERT_TRUE(row.IsValid());
  EXPECT_EQ(t.GetRowCount(), 3);
  ASSERT_EQ(row.GetCellCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(row.GetCellByIndex(i).GetInnerHtml()), "<P>&nbsp;</P>");
  // A row index of -1 appends at the end, so the two older rows keep their indexes 1 and 2 for the
  // checks below.
  EXPECT_EQ(t.InsertRow(-1, 2).GetCellCount(), 2);

  // Column 2 falls inside a's span in the old first row and after c's row end.
  EXPECT_TRUE(t.InsertColumn(2));
  // Each row reacts in its own way to column 2. The new row gets a fifth cell, a widens from 3 to
  // 4, and the row of c gets one cell at its end. That row has two columns afterwards, so short
  // rows are not filled up to the column.
  EXPECT_EQ(Spans(t.GetRow(0)), "11111");
  EXPECT_EQ(Spans(t.GetRow(1)), "41");
  EXPECT_EQ(Spans(t.GetRow(2)), "11");
  EXPECT_FALSE(CDomTable().InsertRow(0, 1).IsValid());
}

TEST(DomTable, SplitHalvesOrWidensTheColumn) {
  DomFixture f("<body><table><tr><td colspan=5>wide</td></tr></table>"
               "<table><tr><td>a</td><td>b</td></tr><tr><td colspan=2>c</td></tr><tr><td>d</td><td>e</td></tr>"
               "</table></body>");
  CDomTable wide = TableOf(f, 0);
  wide.GetCellAt(0, 0, FALSE).Split();
  // The span is halved with the smaller part first: 5 becomes 2 and 3. The original cell stays on
  // the left and keeps the content.
  EXPECT_EQ(Spans(wide.GetRow(0)), "23");
  EXPECT_EQ(std::string(wide.GetRow(0).GetCellByIndex(0).GetInnerHtml()), "wide");

  CDomTable t = TableOf(f, 1);
  // A cell of span 1 cannot be halved, so its column is doubled instead. The first row gains a
  // cell, while the cells of the other rows that cover column 0 grow by one: c from 2 to 3 and d
  // from 1 to 2. The table goes from two columns to three.
  t.GetCellAt(0, 0, FALSE).Split();
  EXPECT_EQ(Spans(t.GetRow(0)), "111");
  EXPECT_EQ(Spans(t.GetRow(1)), "3");   // c covers column 0
  EXPECT_EQ(Spans(t.GetRow(2)), "21");  // d is column 0
  EXPECT_EQ(t.GetColumnCount(), 3);
}

TEST(DomTable, CellGrid) {
  struct Case {
    const char* rows;
    bool ok;
    // Row by row, one entry for each logical column: the span where a cell starts and 0 where it
    // is only covered. A row with a cell of span 2 and one of span 1 reads 2, 0, 1.
    std::vector<int> grid;
    const char* box;
  } cases[] = {
      {"<tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td></tr>", true, {1, 1, 1, 1, 1, 1}, ""},
      {"<tr><td>1</td><td>2</td><td>3</td></tr><tr><td colspan=2>4</td><td>6</td></tr>", true, {1, 1, 1, 2, 0, 1}, ""},
      {"<tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td><td>6</td><td>7</td></tr>"
       "<tr><td>8</td><td>9</td><td>0</td></tr>",
       false, {}, "Error: All rows must contain the same amount of columns!"},
      {"<tr><td>1</td><td>2</td><td>3</td></tr><tr><td>4</td><td>5</td></tr>", false, {},
       "Error: All rows must contain the same amount of columns!"},
      {"<tr><td rowspan=2>1</td><td>2</td></tr><tr><td>4</td><td>5</td></tr>", false, {},
       "Error: Cells which span over multiple rows are NOT supported !"},
  };
  for (const Case& c : cases) {
    DomFixture f(std::string("<body><table>") + c.rows + "</table></body>");
    CDomTable t = TableOf(f);
    int rows = -1, columns = -1;
    // Filled with a value no case expects, so a refused grid has to be emptied by the call and not
    // merely left alone. The row count is treated differently and keeps its -1 on failure.
    std::vector<int> grid{9};
    BOOL ok;
    {
      // The catcher lives only for the call, yet the boxes are read after the scope. They are kept
      // in a list that outlasts the catcher and starts empty for the next one; the count of one
      // box per case relies on that.
      BoxCatcher boxes;
      ok = t.GetCellGrid(rows, columns, grid);
    }
    EXPECT_EQ(bool(ok), c.ok) << c.rows;
    EXPECT_EQ(grid, c.grid) << c.rows;
    if (c.ok) {
      EXPECT_EQ(rows, 2);
      EXPECT_EQ(columns, 3);
      EXPECT_TRUE(BoxCatcher::Boxes().empty());
    } else {
      EXPECT_EQ(rows, -1);
      // A refusal brings up one message only, even when the rows after the bad one would differ
      // from it as well.
      ASSERT_EQ(BoxCatcher::Boxes().size(), 1u) << c.rows;
      EXPECT_EQ(BoxCatcher::Boxes()[0], c.box);
    }
  }
  DomFixture empty("<body><table></table></body>");
  int rows = 0, columns = 0;
  std::vector<int> grid;
  BoxCatcher boxes;
  // A table without rows is refused too, but without a message.
  EXPECT_FALSE(TableOf(empty).GetCellGrid(rows, columns, grid));
  EXPECT_TRUE(BoxCatcher::Boxes().empty());  // nothing to complain about
}

TEST(DomTable, PropertiesAndTheirDefaults) {
  DomFixture f("<body><table><tr><td>a</td></tr></table></body>");
  CDomTable t = TableOf(f);
  // None of these attributes is in the markup, so the getters supply the defaults themselves.
  EXPECT_EQ(std::string(t.GetBorder()), "0");
  EXPECT_EQ(std::string(t.GetCellSpacing()), "2");
  EXPECT_EQ(std::string(t.GetCellPadding()), "1");
  EXPECT_EQ(t.GetRules(), CDomTable::RULES_ALL);
  EXPECT_TRUE(SUCCEEDED(t.SetBorderColor("#00ff00")));
  // The colour is set in lower case and read back in upper case, so compare colours in the form
  // the getter returns.
  EXPECT_EQ(std::string(t.GetBorderColor()), "#00FF00");
  EXPECT_TRUE(SUCCEEDED(t.SetBorder("3")));
  EXPECT_TRUE(SUCCEEDED(t.SetCellSpacing("4")));
  t.SetBgColor("#123456");
  EXPECT_EQ(std::string(t.GetBorder()), "3");
  EXPECT_EQ(std::string(t.GetCellSpacing()), "4");
  EXPECT_EQ(std::string(t.GetBgColor()), "#123456");
  // RULES_ALL comes last on purpose: the attribute check after the loop expects the refused value
  // 4 to leave this one in place.
  const int rules[] = {CDomTable::RULES_ROWS, CDomTable::RULES_COLS, CDomTable::RULES_NONE, CDomTable::RULES_ALL};
  for (int r : rules) {
    EXPECT_TRUE(t.SetRules(r));
    EXPECT_EQ(t.GetRules(), r);
  }
  EXPECT_FALSE(t.SetRules(4));
  EXPECT_EQ(std::string(t.GetAttribute("rules")), "all");
  // Written past SetRules and in upper case, to show that the reader ignores letter case.
  f.El("TABLE").SetAttribute("rules", "COLS");
  EXPECT_EQ(t.GetRules(), CDomTable::RULES_COLS);
}

TEST(DomTable, BordersCollapseThroughTheStyleAttributeOnly) {
  // An existing border-collapse is replaced where it stands, and otherwise the declaration is
  // added at the end after a semicolon. The case with a > inside a quoted title makes sure that
  // the tag is not cut off at that character.
  struct Case {
    const char* table;
    const char* style;  // the style attribute afterwards
    const char* width;  // the width attribute afterwards
  } cases[] = {
      {"<table>", "border-collapse: collapse", ""},
      {"<table style=\"COLOR: red\">", "COLOR: red; border-collapse: collapse", ""},
      {"<table style=\"BORDER-COLLAPSE: separate; COLOR: red\">", "border-collapse: collapse; COLOR: red", ""},
      {"<table style=\"COLOR: red; border-collapse: separate\">", "COLOR: red; border-collapse: collapse", ""},
      // A quoted width before the style keeps its value.
      {"<table width=\"100%\" style=\"COLOR: red\">", "COLOR: red; border-collapse: collapse", "100%"},
      {"<table width=\"100%\">", "border-collapse: collapse", "100%"},
      {"<table title='a > b' width=\"50%\">", "border-collapse: collapse", "50%"},
      {"<table style=bogus>", "bogus; border-collapse: collapse", ""},  // an unquoted value
  };
  for (const Case& c : cases) {
    DomFixture f(std::string("<body>") + c.table + "<tr><td><p>x</p></td></tr></table></body>");
    ASSERT_TRUE(MakeBordersCollapsed(f.El("P"))) << c.table;  // from inside the table
    // The table is looked up only after the call, so the checks see the element the document holds
    // now.
    CDomElement table = f.El("TABLE");
    EXPECT_EQ(std::string(table.GetAttribute("style")), c.style) << c.table << " -> " << f.Body();
    EXPECT_EQ(std::string(table.GetAttribute("width")), c.width) << c.table;
    CDomTable t(table.m_pElement);
    // Beside the style the call also sets border, colours, spacing, padding and rules. The
    // attributes already present, such as the width, and the content of the cells have to come
    // through unchanged.
    EXPECT_EQ(std::string(t.GetBorder()), "1");
    EXPECT_EQ(std::string(t.GetBorderColor()), "#000000");
    EXPECT_EQ(std::string(t.GetBgColor()), "#FFFFFF");
    EXPECT_EQ(std::string(t.GetCellSpacing()), "1");
    EXPECT_EQ(std::string(t.GetCellPadding()), "1");
    EXPECT_EQ(t.GetRules(), CDomTable::RULES_ALL);
    EXPECT_EQ(std::string(f.El("P").GetInnerHtml()), "x");
  }
  // Without a table around the element there is nothing to change, and the call returns false.
  DomFixture none("<body><p>x</p></body>");
  EXPECT_FALSE(MakeBordersCollapsed(none.El("P")));
}

}  // namespace
