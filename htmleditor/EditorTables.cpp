/*
 * Turns row and column counts, or the settings of the table dialog, into markup pasted at the
 * selection, and changes the table the cursor already stands in. New tables are built as text: the
 * start tag is written first, and TableBodyMarkup adds the rows and the end tag. Existing tables
 * are changed through the DOM wrappers, starting from the element at the selection. Deleting a row
 * and merging cells both finish in RemoveEmptyColumns, which drops leftover columns through
 * DeleteColumn.
 */
#include "htmleditor/EditorTables.h"

#include <cstdlib>
#include <vector>

#include "htmleditor/DomDocument.h"
#include "htmleditor/DomStyle.h"
#include "htmleditor/DomTable.h"
#include "htmleditor/HtmlEditor.h"
#include "htmleditor/HtmlText.h"
#include "htmleditor/HyperDialogs.h"
#include "htmleditor/HyperToolBar.h"

namespace {

// The fixed space gives the cell some content, since a browser collapses an empty paragraph to no
// height.
const char kTableCellMarkup[] = "<TD><P>&nbsp;</P></TD>";

BOOL IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// The decimal value of a dialog text (its leading digits); 0 for none.
UINT DecimalOf(const CString& text) { return UINT(strtoul(text, nullptr, 10)); }

}  // namespace

CString NormalizeHtmlColor(CString text) {
  // Every "#" goes, wherever it stands, so it takes none of the six places: "#12G" becomes "120"
  // and then "#120000", while "red" becomes "#0ed000", since names are not looked up.
  text.Remove('#');
  if (text.IsEmpty()) return "";
  CString digits;
  BOOL bAnyDigit = FALSE;
  for (int i = 0; i < text.GetLength() && i < 6; ++i) {
    const char c = text[i];
    if (IsHexDigit(c)) {
      digits += c;
      bAnyDigit = TRUE;
    } else {
      digits += '0';
    }
  }
  if (!bAnyDigit) return "";
  while (digits.GetLength() < 6) digits += '0';
  return "#" + digits;
}

CString TableSizeDeclaration(const CString& text, LPCSTR property) {
  CString value = text;
  value.MakeLower();
  value.Replace("px", "");
  // Measured after "px" is gone, so "5px" counts as one character and gives no declaration, just
  // as "5" does.
  if (value.GetLength() < 2) return "";
  UINT n = DecimalOf(value);
  CString out;
  if (value.Find('%') >= 0) {
    if (n > 100) n = 100;
    out.Format("%s: %u%%;", property, n);
  } else {
    out.Format("%s: %upx;", property, n);
  }
  return out;
}

CString TableBodyMarkup(UINT rows, UINT columns) {
  CString row = "<TR>";
  for (UINT c = 0; c < columns; ++c) row += kTableCellMarkup;
  row += "</TR>";
  CString out;
  for (UINT r = 0; r < rows; ++r) out += row;
  return out + "</TABLE>";
}

CString TableDialogMarkup(const CHyperTableProperties& dialog, UINT rows, UINT columns) {
  CString out = "<TABLE ";
  const CString size = TableSizeDeclaration(dialog.m_strWidth, "WIDTH") + TableSizeDeclaration(dialog.m_strHeight, "HEIGHT");
  if (!size.IsEmpty()) out += " style=\"" + size + "\"";
  CString piece;
  // An empty text leaves its attribute out, while "0" is written as cellSpacing=0; padding and
  // border follow the same rule.
  if (!dialog.m_strCellSpacing.IsEmpty()) {
    piece.Format(" cellSpacing=%u", DecimalOf(dialog.m_strCellSpacing));
    out += piece;
  }
  if (!dialog.m_strCellPadding.IsEmpty()) {
    piece.Format(" cellPadding=%u", DecimalOf(dialog.m_strCellPadding));
    out += piece;
  }
  static const LPCSTR kRules[] = {" rules=all", " rules=rows", " rules=cols", " rules=none"};
  // The range test guards the array index; a value outside 0 to 3 writes no rules attribute.
  if (dialog.m_nRules >= 0 && dialog.m_nRules <= 3) out += kRules[dialog.m_nRules];
  if (!dialog.m_strBorder.IsEmpty()) {
    piece.Format(" border=%u", DecimalOf(dialog.m_strBorder));
    out += piece;
  }
  const CString borderColor = NormalizeHtmlColor(dialog.m_strBorderColor);
  if (!borderColor.IsEmpty()) out += " borderColor=" + borderColor;
  const CString background = NormalizeHtmlColor(dialog.m_strBackground);
  if (!background.IsEmpty()) out += " bgColor=" + background;
  return out + ">" + TableBodyMarkup(rows, columns);
}

BOOL CDomDocument::InsertTable(UINT rows, UINT columns) {
  if (rows == 0 || columns == 0) return FALSE;
  return PasteHtml("<TABLE border=1 cellpadding=3>" + TableBodyMarkup(rows, columns));
}

void CHyperToolBar::InsertTableDialog() {
  if (!m_pEditor) return;
  CHyperTableProperties dialog(this);
  dialog.m_bInsertMode = 1;
  if (dialog.DoModal() != IDOK) return;
  // atoi gives 0 for a text without leading digits, so such an entry fails the lower bound below.
  const int rows = atoi(dialog.m_strRows);
  const int columns = atoi(dialog.m_strColumns);
  // Counts out of range insert nothing, without a word.
  if (rows < 1 || rows > 100 || columns < 1 || columns > 100) return;
  m_pEditor->GetDocument().PasteHtml(TableDialogMarkup(dialog, UINT(rows), UINT(columns)));
}

// ---- The table at the selection ----

CDomTableCell CDomDocument::GetCurrentCell() {
  CWnd* pOwner = m_pOwner ? m_pOwner->m_pParentWnd : nullptr;
  HWND hOwner = pOwner ? pOwner->GetSafeHwnd() : nullptr;
  CDomElement selected = GetSelectedElement(TRUE);
  const CString tag = selected.GetTagName();
  // One of these tags as the selected element means that the selection reaches beyond a single
  // cell, so there is no current cell to work on.
  if (tag == "TR" || tag == "TBODY" || tag == "TABLE") {
    ::MessageBox(hOwner, "A selection spanning over multiple cells is not allowed.", "Error", MB_ICONERROR);
    return CDomTableCell();
  }
  CDomTableCell cell(selected.FindParent("TD").m_pElement);
  if (!cell.IsValid()) {
    ::MessageBox(hOwner, "Please set the cursor into a table cell!", "Error", MB_ICONERROR);
    return CDomTableCell();
  }
  return cell;
}

void CDomDocument::InsertColumnAtCursor(BOOL right) {
  CDomTableCell cell = GetCurrentCell();
  if (!cell.IsValid()) return;
  // Inserting to the right has to skip all columns the cell covers: a cell at column 2 with span 3
  // inserts at 5, to the left at 2.
  cell.GetTable().InsertColumn(cell.GetColumnIndex() + (right ? cell.GetColSpan() : 0));
}

void CDomDocument::InsertRowAtCursor(BOOL below) {
  CDomTableCell cell = GetCurrentCell();
  if (!cell.IsValid()) return;
  cell.GetTable().InsertRow(cell.GetRowIndex() + (below ? 1 : 0), -1);
}

// Walks the cells from the left, with start as the first column each one covers. With spans 1, 3,
// 1 and column 2, the second cell covers 1 to 3 and shrinks to span 2; column 4 reaches the third
// cell, which is removed. A column beyond the last cell gives FALSE.
BOOL CDomTableRow::DeleteColumn(int column) {
  int start = 0;
  CDomTableCell cell = GetCellByIndex(0);
  while (cell.IsValid()) {
    const int span = cell.GetColSpan();
    if (span == 1 && start == column) {
      // Fetched while the cell is still in the tree, because a removed cell no longer leads to its
      // table.
      CDomTable table = cell.GetTable();
      const BOOL removed = cell.RemoveNode();
      if (GetCellCount() == 0) table.RemoveNode();
      return removed;
    }
    if (span > 1 && start <= column && column < start + span) {
      cell.SetColSpan(span - 1);
      return cell.GetColSpan() == span - 1;
    }
    start += span;
    cell = CDomTableCell(cell.NextElement().m_pElement);
  }
  return FALSE;
}

BOOL CDomTable::DeleteColumn(int column) {
  // The table may go with its last column: the rows are taken before any is changed.
  std::vector<CDomTableRow> rows;
  for (CDomTableRow row = GetRow(0); row.IsValid(); row = GetRow(int(rows.size()))) rows.push_back(row);
  // A failing row does not stop the loop: the other rows are still asked to drop the column, and
  // the result is FALSE.
  BOOL all = TRUE;
  for (CDomTableRow& row : rows)
    if (!row.DeleteColumn(column)) all = FALSE;
  return all;
}

void CDomTable::RemoveEmptyColumns() {
  int rows = 0, columns = 0;
  std::vector<int> grid;
  if (!GetCellGrid(rows, columns, grid)) return;
  // From right to left, so a deletion shifts only columns already checked, and the indexes into
  // the grid, which is read once, stay valid for the rest.
  for (int c = columns - 1; c >= 0; --c) {
    BOOL empty = TRUE;
    for (int r = 0; r < rows && empty; ++r)
      if (grid[size_t(r * columns + c)] != 0) empty = FALSE;
    if (empty) DeleteColumn(c);
  }
}

void CDomTable::DeleteRow(int row) {
  if (!m_pTable) return;
  m_pTable->deleteRow(row);
  // The removed row may have held the only cells of some column, and a table left without rows is
  // removed itself.
  if (GetRowCount() > 0)
    RemoveEmptyColumns();
  else
    RemoveNode();
}

BOOL CDomTableCell::MergeRight() {
  CDomTableCell right(NextElement().m_pElement);
  if (!right.IsValid()) return FALSE;
  CString a = StripOuterTag(GetInnerHtml(), "P");
  CString b = StripOuterTag(right.GetInnerHtml(), "P");
  a = RemoveAffix(a, "&nbsp;", TRUE);
  b = RemoveAffix(b, "&nbsp;", FALSE);
  SetCellText(a + "&nbsp;" + b);
  // Spans of 2 and 1 give 3, so the row covers as many columns as before; the neighbour's span has
  // to be read before it is removed.
  SetColSpan(GetColSpan() + right.GetColSpan());
  right.RemoveNode();
  GetTable().RemoveEmptyColumns();
  return TRUE;
}

void EditTableProperties(CHyperToolBar* bar, CDomDocument* document) {
  if (!bar || !document) return;
  CDomTable table(document->GetSelectedElement(TRUE).FindParent("TABLE").m_pElement);
  if (!table.IsValid()) {
    ::MessageBox(bar->GetSafeHwnd(), "Please set the cursor into a table!", "Error", MB_ICONERROR);
    return;
  }
  CHtmlEditor* pEditor = bar->GetEditor();
  table.m_pOwnerWnd = pEditor ? pEditor->m_pParentWnd : nullptr;
  CDomStyle style = CDomStyle::OfElement(table);

  CHyperTableProperties dialog(bar);
  dialog.m_strRows.Format("%u", UINT(table.GetRowCount()));
  dialog.m_strColumns.Format("%u", UINT(table.GetColumnCount()));
  dialog.m_nRules = table.GetRules();
  dialog.m_strBackground = table.GetBgColor();
  dialog.m_strBorderColor = table.GetBorderColor();
  dialog.m_strBorder = table.GetBorder();
  dialog.m_strCellSpacing = table.GetCellSpacing();
  dialog.m_strCellPadding = table.GetCellPadding();
  dialog.m_strWidth = style.GetProperty(CDomStyle::PROP_WIDTH);
  dialog.m_strWidth.Replace("px", "");
  dialog.m_strHeight = style.GetProperty(CDomStyle::PROP_HEIGHT);
  dialog.m_strHeight.Replace("px", "");
  // All writes to the table come after this point, so cancelling leaves it as it was.
  if (dialog.DoModal() != IDOK) return;

  table.SetRules(dialog.m_nRules);
  table.SetBgColor(dialog.m_strBackground);
  table.SetBorderColor(dialog.m_strBorderColor);
  table.SetBorder(dialog.m_strBorder);
  table.SetCellSpacing(dialog.m_strCellSpacing);
  table.SetCellPadding(dialog.m_strCellPadding);
  CString width = dialog.m_strWidth, height = dialog.m_strHeight;
  // "250" becomes "250px", "80%" stays as it is, and an empty text is passed on empty.
  if (!width.IsEmpty() && width.Find('%') < 0) width += "px";
  if (!height.IsEmpty() && height.Find('%') < 0) height += "px";
  style.SetProperty(CDomStyle::PROP_WIDTH, width);
  style.SetProperty(CDomStyle::PROP_HEIGHT, height);
}
