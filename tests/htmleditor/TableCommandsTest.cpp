// Table insertion and the table commands on small documents: the generated markup, the
// colour texts of the dialog, the current cell, merging and deleting rows and columns.
#include <gtest/gtest.h>

#include <string>

#include "BarFixture.h"
#include "EditorFixture.h"
#include "htmleditor/DomTable.h"
#include "htmleditor/EditorTables.h"
#include "htmleditor/HyperDialogs.h"
#include "htmleditor/res/HtmlEditorIds.h"

namespace {

TEST(TableCommands, NormalizeHtmlColor) {
  // Each pair is the input and the expected text. Short input is filled with zeros on the right,
  // so F00 becomes F00000 and not FF0000 as in CSS shorthand. In red the r gives way to 0, e and d
  // stay, and three zeros follow: 0ed000. Longer input is cut to six digits, letter case is kept,
  // and text without any hex digit gives an empty result.
  const char* cases[][2] = {
      {"ff0000", "#ff0000"}, {"#FF0000", "#FF0000"}, {"F00", "#F00000"}, {"xyz", ""},
      {"red", "#0ed000"},    {"", ""},               {"##", ""},         {"12345678", "#123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(NormalizeHtmlColor(c[0])), c[1]) << c[0];
}

TEST(TableCommands, DialogMarkupPiecesInOrder) {
  CHyperTableProperties dialog;
  // Each row is width, height and the expected style text. A bare number becomes pixels, PX comes
  // out as px, 150% is held to 100%, and 9 is dropped altogether. When neither size is usable
  // there is no style attribute at all.
  const char* sizes[][3] = {
      {"80%", "", " style=\"WIDTH: 80%;\""}, {"250", "", " style=\"WIDTH: 250px;\""},
      {"250PX", "", " style=\"WIDTH: 250px;\""}, {"150%", "", " style=\"WIDTH: 100%;\""},
      {"9", "", ""}, {"", "", ""}, {"", "30%", " style=\"HEIGHT: 30%;\""},
      {"50", "40", " style=\"WIDTH: 50px;HEIGHT: 40px;\""},
  };
  for (const auto& s : sizes) {
    dialog.m_strWidth = s[0];
    dialog.m_strHeight = s[1];
    // The expected text starts with TABLE and a space, and the style text brings a space of its
    // own. A styled table thus has two spaces there and an unstyled one has one; the comparison
    // covers the whole string, so this spacing counts.
    EXPECT_EQ(std::string(TableDialogMarkup(dialog, 1, 1)),
              std::string("<TABLE ") + s[2] + "><TR><TD><P>&nbsp;</P></TD></TR></TABLE>")
        << s[0] << " " << s[1];
  }
  dialog.m_strWidth = "80%";
  // The dialog object is reused and still holds the height 40 of the last size case, which would
  // otherwise show up as a HEIGHT in the markup below.
  dialog.m_strHeight.Empty();
  dialog.m_strCellSpacing = "2";
  // Only the leading number counts, so 4x is written as 4.
  dialog.m_strCellPadding = "4x";
  dialog.m_nRules = 2;
  dialog.m_strBorder = "1";
  dialog.m_strBorderColor = "f00";
  // A colour without any hex digit normalises to an empty text, and the attribute is then left
  // out: the expected markup has a border colour but no background.
  dialog.m_strBackground = "xyz";
  EXPECT_EQ(std::string(TableDialogMarkup(dialog, 2, 1)),
            "<TABLE  style=\"WIDTH: 80%;\" cellSpacing=2 cellPadding=4 rules=cols border=1 borderColor=#f00000>"
            "<TR><TD><P>&nbsp;</P></TD></TR><TR><TD><P>&nbsp;</P></TD></TR></TABLE>");
}

TEST(TableCommands, QuickTableAtTheCaret) {
  DomFixture f("<P>ab</P>");
  f.Select("P", "b", true);
  // A count of zero in either direction is refused before the good call is made, so anything a
  // refused call left behind would disturb the cell count checked further down.
  EXPECT_FALSE(f.doc.InsertTable(0, 2));
  EXPECT_FALSE(f.doc.InsertTable(2, 0));
  ASSERT_TRUE(f.doc.InsertTable(2, 2));
  const std::string body = f.Body();
  EXPECT_NE(body.find("<TABLE border=1 cellpadding=3>"), std::string::npos) << body;
  // Indexes start at 0. Two rows of two cells give TR 0 to 1 and TD 0 to 3, so TD 4 has to be
  // missing.
  EXPECT_EQ(f.El("TR", 1).IsValid(), TRUE);
  EXPECT_EQ(f.El("TD", 3).IsValid(), TRUE);
  EXPECT_EQ(f.El("TD", 4).IsValid(), FALSE);
  EXPECT_EQ(std::string(f.El("TD", 3).GetInnerHtml()), "<P>&nbsp;</P>");
}

TEST(TableCommands, KeysInsertATableARowAndAColumn) {
  BarHost h("<P>ab</P>");
  ASSERT_TRUE(h.ready);
  DialogAnswers answers;
  h.Select("P", 0, true);
  EXPECT_TRUE(PressOnServer(h.editor, 'T', true));
  const std::string body = h.Body();
  EXPECT_NE(body.find("<TABLE border=1 cellpadding=3><TBODY><TR><TD><P>&nbsp;</P></TD><TD><P>&nbsp;</P></TD></TR>"),
            std::string::npos)
      << body;
  // The row and column keys work from the cell that holds the cursor, so it is put back into the
  // first cell before each of them.
  h.Select("TD", 0, true);
  EXPECT_TRUE(PressOnServer(h.editor, 'R', true));
  h.Select("TD", 0, true);
  EXPECT_TRUE(PressOnServer(h.editor, 'O', true));
  IHTMLElementCollection* all = nullptr;
  h.Doc().GetElementsByTagName("TABLE", &all);
  CDomTable table(CDomDocument::CollectionItem(all, 0).m_pElement);
  if (all) all->Release();
  // The first row of the new table has two cells. The R key adds one row and the O key one column,
  // which leaves three of each.
  EXPECT_EQ(table.GetRowCount(), 3);
  EXPECT_EQ(table.GetColumnCount(), 3);
  EXPECT_TRUE(answers.boxes.empty());
}

TEST(TableCommands, CurrentCellAndItsMessages) {
  DomFixture f("<P>out</P><TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR></TBODY></TABLE>");
  DialogAnswers answers;
  f.Select("TD", "b", true);
  CDomTableCell cell = f.doc.GetCurrentCell();
  ASSERT_TRUE(cell.IsValid());
  EXPECT_EQ(cell.GetColumnIndex(), 1);
  EXPECT_TRUE(answers.boxes.empty());

  // The two refusals differ: a cursor outside any cell gives one message, a table selected as a
  // whole control gives the other. Each call adds exactly one box, and the comparison below also
  // fixes their order.
  f.Select("P", "out", true);
  EXPECT_FALSE(f.doc.GetCurrentCell().IsValid());
  f.edit->SelectControl(f.Node("TABLE"));
  EXPECT_FALSE(f.doc.GetCurrentCell().IsValid());
  EXPECT_EQ(answers.boxes, (std::vector<std::string>{"Error: Please set the cursor into a table cell!",
                                                     "Error: A selection spanning over multiple cells is not allowed."}));
}

TEST(TableCommands, RowsAndColumnsAtTheCursor) {
  DomFixture f("<TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR></TBODY></TABLE>");
  f.Select("TD", "a", true);
  f.doc.InsertRowAtCursor(TRUE);
  // The cursor is set again so that the column is inserted from cell a, whatever the row insertion
  // did to the selection.
  f.Select("TD", "a", true);
  f.doc.InsertColumnAtCursor(TRUE);
  CDomTable table(f.El("TABLE").m_pElement);
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetColumnCount(), 3);
  // With TRUE the new row goes below and the new column to the right. The first row ends as a,
  // new, b, so a is still the first cell of the table and b has moved to index 2.
  EXPECT_EQ(std::string(CDomTableCell(f.El("TD", 0).m_pElement).GetInnerText()), "a");
  EXPECT_EQ(table.GetRow(0).GetCellByIndex(2).GetInnerText(), CString("b"));
}

TEST(TableCommands, MergeRight) {
  DomFixture f("<TABLE><TBODY><TR><TD><P>a&nbsp;</P></TD><TD><P>&nbsp;b</P></TD></TR></TBODY></TABLE>");
  CDomTableCell last(f.El("TD", 1).m_pElement);
  EXPECT_FALSE(last.MergeRight()) << "no right neighbour";
  CDomTableCell first(f.El("TD", 0).m_pElement);
  ASSERT_TRUE(first.MergeRight());
  EXPECT_FALSE(f.El("TD", 1).IsValid());
  // The two paragraphs become one, and the spaces at the seam, one at the end of a and one at the
  // start of b, shrink to a single one.
  EXPECT_EQ(std::string(first.GetInnerHtml()), "<P>a&nbsp;b</P>");
  // The merged cell first covers 1 + 1 = 2 columns. No cell starts in column 1 any longer, so that
  // column is dropped and the span returns to 1.
  EXPECT_EQ(first.GetColSpan(), 1) << "the column no cell starts in any more is gone";
}

TEST(TableCommands, MergeKeepsTheSpanOverAColumnOtherRowsStartIn) {
  DomFixture f("<TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TBODY></TABLE>");
  CDomTableCell first(f.El("TD", 0).m_pElement);
  ASSERT_TRUE(first.MergeRight());
  // Here d still starts in column 1 of the second row, so the column has to stay and the merged
  // cell keeps its span of 2.
  EXPECT_EQ(first.GetColSpan(), 2);
  // Plain cell text without a paragraph is wrapped in one when merged, and the two parts are
  // joined by a non-breaking space.
  EXPECT_EQ(std::string(first.GetInnerHtml()), "<P>a&nbsp;b</P>");
}

TEST(TableCommands, DeletingColumnsAndRows) {
  {
    DomFixture f("<P>x</P><TABLE><TBODY><TR><TD>a</TD></TR><TR><TD>b</TD></TR></TBODY></TABLE>");
    EXPECT_TRUE(CDomTable(f.El("TABLE").m_pElement).DeleteColumn(0));
    EXPECT_FALSE(f.El("TABLE").IsValid()) << "the only column took the table along";
  }
  {
    DomFixture f("<TABLE><TBODY><TR><TD colSpan=2>ab</TD></TR><TR><TD>c</TD><TD>d</TD></TR></TBODY></TABLE>");
    CDomTable table(f.El("TABLE").m_pElement);
    // Column 1 lies inside the span of ab, so that cell shrinks from 2 to 1 and is not removed. In
    // the second row d starts there and goes, leaving ab and c as TD 0 and TD 1.
    EXPECT_TRUE(table.DeleteColumn(1));
    EXPECT_EQ(CDomTableCell(f.El("TD", 0).m_pElement).GetColSpan(), 1);
    EXPECT_EQ(std::string(f.El("TD", 1).GetInnerText()), "c");
    EXPECT_FALSE(f.El("TD", 2).IsValid());
    EXPECT_FALSE(table.DeleteColumn(5)) << "no row has that column";
  }
  {
    DomFixture f("<TABLE><TBODY><TR><TD>a</TD><TD>b</TD></TR><TR><TD colSpan=2>c</TD></TR></TBODY></TABLE>");
    CDomTable table(f.El("TABLE").m_pElement);
    // Only b started column 1. Once its row is gone no cell starts there, so c loses its span of 2
    // and the table is one column wide.
    table.DeleteRow(0);
    ASSERT_TRUE(f.El("TABLE").IsValid());
    EXPECT_EQ(table.GetRowCount(), 1);
    EXPECT_EQ(table.GetColumnCount(), 1) << "the spanned column is gone with the row that started it";
    table.DeleteRow(0);
    // The document is searched again here; the wrapper still points to an element that is no
    // longer part of the document.
    EXPECT_FALSE(f.El("TABLE").IsValid()) << "the last row took the table along";
  }
}

TEST(TableCommands, TableDialogInsertsOnlyCountsInRange) {
  BarHost h("<P>one</P>");
  ASSERT_TRUE(h.ready);
  DialogAnswers answers;
  struct Case {
    const char *rows, *columns, *width;
    int tables;
  };
  // The first case falls below the accepted range with 0 rows, and the second goes above it with
  // 101 columns. The accepted case has to stay last, because the counts after the loop are read
  // from the document it leaves.
  const Case cases[] = {{"0", "2", "", 0}, {"2", "101", "", 0}, {"2", "3", "50%", 1}};
  bool editable = false;
  std::string shownRows;
  for (const Case& c : cases) {
    // Loading afresh gives every case a document without a table, so the search for a table speaks
    // for that case alone.
    h.Load("<P>one</P>");
    h.Select("P", 0, true);
    // The script runs while the command has the dialog open. It reads the fields before
    // overwriting them, and its return value is the button that ends the dialog.
    answers.script = [&](HWND d) {
      shownRows = DlgText(d, IDC_HYPER_ROWS);
      editable = IsWindowEnabled(GetDlgItem(d, IDC_HYPER_ROWS)) && IsWindowEnabled(GetDlgItem(d, IDC_HYPER_COLUMNS));
      SetDlgItemText(d, IDC_HYPER_ROWS, c.rows);
      SetDlgItemText(d, IDC_HYPER_COLUMNS, c.columns);
      SetDlgItemText(d, IDC_HYPER_WIDTH, c.width);
      return IDOK;
    };
    h.bar.ExecEditorCommand(HYPERCMD_INSERT_TABLE);
    // The box offers 4 rows each time, so the rows typed in an earlier case are not carried over.
    EXPECT_EQ(shownRows, "4");
    EXPECT_TRUE(editable);
    EXPECT_EQ(h.Body().find("<TABLE") != std::string::npos, c.tables > 0) << c.rows << "x" << c.columns;
  }
  IHTMLElementCollection* all = nullptr;
  h.Doc().GetElementsByTagName("TABLE", &all);
  CDomTable table(CDomDocument::CollectionItem(all, 0).m_pElement);
  // The table wrapper is made first, since the collection is needed to find the element. The null
  // check guards only the release.
  if (all) all->Release();
  EXPECT_EQ(table.GetRowCount(), 2);
  EXPECT_EQ(table.GetColumnCount(), 3);
  EXPECT_TRUE(answers.boxes.empty());
}

TEST(TableCommands, TablePropertiesShowAndWriteBack) {
  BarHost h("<P>out</P><TABLE border=2 style=\"WIDTH: 300px\"><TBODY><TR><TD>a</TD><TD>b</TD></TR></TBODY></TABLE>");
  ASSERT_TRUE(h.ready);
  DialogAnswers answers;
  h.Select("P", 0, true);
  // With the cursor outside a table the command ends in a message. No script is set yet, as no
  // dialog is expected to open.
  h.bar.ExecEditorCommand(HYPERCMD_TABLE_PROPERTIES);
  EXPECT_EQ(answers.boxes, std::vector<std::string>{"Error: Please set the cursor into a table!"});

  std::string rows, columns, width, border;
  // Starts as the opposite of what is expected, so the check below can pass only if the script
  // really ran.
  bool editable = true;
  answers.script = [&](HWND d) {
    rows = DlgText(d, IDC_HYPER_ROWS);
    columns = DlgText(d, IDC_HYPER_COLUMNS);
    width = DlgText(d, IDC_HYPER_WIDTH);
    border = DlgText(d, IDC_HYPER_BORDER);
    editable = IsWindowEnabled(GetDlgItem(d, IDC_HYPER_ROWS));
    SetDlgItemText(d, IDC_HYPER_WIDTH, "80%");
    SetDlgItemText(d, IDC_HYPER_HEIGHT, "120");
    SendDlgItemMessage(d, IDC_HYPER_RULES, CB_SETCURSEL, 1, 0);
    return IDOK;
  };
  // The cursor is in the second cell, not on the table itself, so the command has to find the
  // table around it.
  h.Select("TD", 1, true);
  h.bar.ExecEditorCommand(HYPERCMD_TABLE_PROPERTIES);
  EXPECT_EQ(rows, "1");
  EXPECT_EQ(columns, "2");
  // The style holds 300px, but the dialog shows the number without its unit. On the way back the
  // bare 120 is written as 120px, while 80% keeps its sign.
  EXPECT_EQ(width, "300");
  EXPECT_EQ(border, "1") << "the clean-up gave the table its thin border";
  EXPECT_FALSE(editable);
  const std::string body = h.Body();
  EXPECT_NE(body.find("80%"), std::string::npos) << body;
  EXPECT_NE(body.find("120px"), std::string::npos) << body;
  EXPECT_NE(body.find("rules=rows"), std::string::npos) << body;
}

}  // namespace
