/*
 * Reads and edits HTML tables in terms of logical columns, where a cell covers as many columns as
 * its colspan. The table hands out rows, rows hand out cells, and a cell finds its row and table
 * again by climbing the tree. Column positions are not stored but summed from the spans on each
 * call, so they follow earlier edits. Inserting and splitting either add a cell or widen the one
 * in the way, to keep rows equally wide. The last function gives a table collapsed borders by
 * setting its properties and then rewriting its start tag.
 */
#include "htmleditor/DomTable.h"

#include <cstring>

#include "htmleditor/ComRef.h"
#include "htmleditor/DomDocument.h"
#include "htmleditor/HtmlText.h"
#include "htmleditor/TagFilter.h"

namespace {

// The element at `index` of a collection of rows or cells, as the wrapper kind W.
template <class W>
W TableItem(IHTMLElementCollection* collection, int index) {
  CDomElement el = CDomDocument::CollectionItem(collection, index);
  // W asks the element for its own interface again, so an item of another kind comes back as a
  // wrapper whose IsValid is false.
  return W(el.m_pElement);
}

long CollectionLength(IHTMLElementCollection* collection) {
  long n = 0;
  if (collection && FAILED(collection->get_length(&n))) n = 0;
  return n;
}

// A table property put as a text VARIANT.
HRESULT PutTableText(IHTMLTable* table, HRESULT (IHTMLTable::*put)(VARIANT), LPCSTR text) {
  if (!table) return E_POINTER;
  VARIANT v = domref::TextVariant(text);
  HRESULT hr = (table->*put)(v);
  VariantClear(&v);
  return hr;
}

CString GetTableText(IHTMLTable* table, HRESULT (IHTMLTable::*get)(VARIANT*)) {
  if (!table) return CString();
  VARIANT v;
  // Makes the variant valid for VariantClear even if the getter fails without writing to it.
  v.vt = VT_EMPTY;
  CString out = SUCCEEDED((table->*get)(&v)) ? VariantToText(v) : CString();
  VariantClear(&v);
  return out;
}

// Indexed directly by the RULES_ numbers in SetRules, so the order must follow theirs.
const char* const kTableRules[] = {"all", "rows", "cols", "none"};

}  // namespace

#define QHTML_TABLE_WRAPPER(Class, Member, Iface)                                      \
  Class::Class(IHTMLElement* element) : CDomElement(element) {                         \
    Member = domref::Query<Iface>(element, IID_##Iface);                               \
  }                                                                                    \
  Class::Class(const Class& other) : CDomElement(other) { domref::Retake(Member, other.Member); } \
  Class::~Class() { domref::Drop(Member); }

// Unlike the constructors and destructors, assignment is written out by class below, because a
// table also has an owner window to carry over.
QHTML_TABLE_WRAPPER(CDomTable, m_pTable, IHTMLTable)
QHTML_TABLE_WRAPPER(CDomTableRow, m_pRow, IHTMLTableRow)
QHTML_TABLE_WRAPPER(CDomTableCell, m_pCell, IHTMLTableCell)
#undef QHTML_TABLE_WRAPPER

CDomTableRow& CDomTableRow::operator=(const CDomTableRow& other) {
  CDomElement::operator=(other);
  domref::Retake(m_pRow, other.m_pRow);
  return *this;
}

CDomTableCell& CDomTableCell::operator=(const CDomTableCell& other) {
  CDomElement::operator=(other);
  domref::Retake(m_pCell, other.m_pCell);
  return *this;
}

// CDomTable

CDomTable& CDomTable::operator=(const CDomTable& other) {
  CDomElement::operator=(other);
  domref::Retake(m_pTable, other.m_pTable);
  // A plain borrowed pointer: the wrapper neither counts nor frees the window.
  m_pOwnerWnd = other.m_pOwnerWnd;
  return *this;
}

int CDomTable::GetRowCount() const {
  if (!m_pTable) return 0;
  IHTMLElementCollection* rows = nullptr;
  if (FAILED(m_pTable->get_rows(&rows))) rows = nullptr;
  int n = int(CollectionLength(rows));
  if (rows) rows->Release();
  return n;
}

// Row 0 alone sets the width of the table: cells with spans 1, 2 and 1 make 4 columns. GetCellGrid
// measures the other rows against this number.
int CDomTable::GetColumnCount() const {
  CDomTableRow first = GetRow(0);
  if (!first.IsValid()) return 0;
  int columns = 0;
  for (int i = 0, n = first.GetCellCount(); i < n; ++i) columns += first.GetCellByIndex(i).GetColSpan();
  return columns;
}

CDomTableRow CDomTable::GetRow(int index) const {
  if (!m_pTable) return CDomTableRow();
  IHTMLElementCollection* rows = nullptr;
  if (FAILED(m_pTable->get_rows(&rows)) || !rows) return CDomTableRow();
  CDomTableRow out = TableItem<CDomTableRow>(rows, index);
  rows->Release();
  return out;
}

CDomTableCell CDomTable::GetCellAt(int row, int column, BOOL allowSpanned) const {
  CDomTableRow r = GetRow(row);
  if (!r.IsValid()) return CDomTableCell();
  return r.GetCellAtColumn(column, allowSpanned);
}

// Fills the grid row by row, each cell's span at the column where the cell starts and 0 at the
// columns it covers: spans 2 and 1 in a three-column table give 2, 0, 1. On failure the grid is
// left empty and `rows` and `columns` keep their old values. A table without rows or columns fails
// silently; the other failures show a message.
BOOL CDomTable::GetCellGrid(int& rows, int& columns, std::vector<int>& grid) const {
  grid.clear();
  int nRows = GetRowCount(), nColumns = GetColumnCount();
  if (nRows == 0 || nColumns == 0) return FALSE;
  std::vector<int> cells(size_t(nRows) * size_t(nColumns), 0);
  LPCSTR error = nullptr;
  for (int i = 0; i < nRows && !error; ++i) {
    CDomTableRow row = GetRow(i);
    int start = 0;
    for (int c = 0, n = row.GetCellCount(); c < n; ++c) {
      CDomTableCell cell = row.GetCellByIndex(c);
      if (cell.GetRowSpan() >= 2) {
        error = "Cells which span over multiple rows are NOT supported !";
        break;
      }
      // A row wider than row 0 must not write into the next row's entries.
      if (start >= nColumns) {
        error = "All rows must contain the same amount of columns!";
        break;
      }
      int span = cell.GetColSpan();
      cells[size_t(i) * size_t(nColumns) + size_t(start)] = span;
      start += span;
    }
    // Catches rows that are too narrow and a last cell that reaches past the edge: spans 2 and 2
    // against 3 columns end at 4. An error already found in the row keeps its own message.
    if (!error && start != nColumns) error = "All rows must contain the same amount of columns!";
  }
  if (error) {
    CWnd* owner = m_pOwnerWnd ? m_pOwnerWnd : AfxGetMainWnd();
    ::MessageBox(owner ? owner->GetSafeHwnd() : nullptr, error, "Error", MB_ICONERROR);
    return FALSE;
  }
  rows = nRows;
  columns = nColumns;
  grid.swap(cells);
  return TRUE;
}

CDomTableRow CDomTable::InsertRow(int index, int cellCount) {
  if (!m_pTable) return CDomTableRow();
  // A negative count means as many cells as the table has columns. It must be worked out before
  // insertRow: a new row at index 0 would itself become row 0, still without cells, and the count
  // would be 0.
  if (cellCount < 0) cellCount = GetColumnCount();
  IDispatch* disp = nullptr;
  if (FAILED(m_pTable->insertRow(index, &disp)) || !disp) {
    if (disp) disp->Release();
    return CDomTableRow();
  }
  IHTMLElement* el = domref::Query<IHTMLElement>(disp, IID_IHTMLElement);
  disp->Release();
  CDomTableRow row(el);
  if (el) el->Release();
  if (!row.IsValid()) return CDomTableRow();
  for (int i = 0; i < cellCount; ++i) row.InsertCell(0);
  return row;
}

// Goes on after a row that fails, so FALSE can mean that some rows have the new column and others
// do not. In a row where a wider cell covers the position, that cell grows instead.
BOOL CDomTable::InsertColumn(int column) {
  BOOL ok = TRUE;
  for (int i = 0;; ++i) {
    CDomTableRow row = GetRow(i);
    if (!row.IsValid()) break;
    if (!row.InsertCellAtColumn(column).IsValid()) ok = FALSE;
  }
  return ok;
}

BOOL CDomTable::SetRules(int index) {
  if (!m_pTable || index < RULES_ALL || index > RULES_NONE) return FALSE;
  BSTR b = AnsiToBstr(kTableRules[index]);
  HRESULT hr = m_pTable->put_rules(b);
  SysFreeString(b);
  return SUCCEEDED(hr);
}

int CDomTable::GetRules() const {
  if (!m_pTable) return RULES_ALL;
  BSTR b = nullptr;
  if (FAILED(m_pTable->get_rules(&b))) b = nullptr;
  CString rules = BstrToAnsi(b);
  SysFreeString(b);
  // A value that is missing or not listed here reads as RULES_ALL.
  if (rules.CompareNoCase("cols") == 0) return RULES_COLS;
  if (rules.CompareNoCase("rows") == 0) return RULES_ROWS;
  if (rules.CompareNoCase("none") == 0) return RULES_NONE;
  return RULES_ALL;
}

HRESULT CDomTable::SetBorderColor(LPCSTR text) { return PutTableText(m_pTable, &IHTMLTable::put_borderColor, text); }
HRESULT CDomTable::SetBorder(LPCSTR text) { return PutTableText(m_pTable, &IHTMLTable::put_border, text); }
HRESULT CDomTable::SetCellSpacing(LPCSTR text) { return PutTableText(m_pTable, &IHTMLTable::put_cellSpacing, text); }
HRESULT CDomTable::SetCellPadding(LPCSTR text) { return PutTableText(m_pTable, &IHTMLTable::put_cellPadding, text); }
void CDomTable::SetBgColor(LPCSTR text) { PutTableText(m_pTable, &IHTMLTable::put_bgColor, text); }

CString CDomTable::GetBgColor() const { return GetTableText(m_pTable, &IHTMLTable::get_bgColor); }

CString CDomTable::GetBorderColor() const {
  CString color = GetTableText(m_pTable, &IHTMLTable::get_borderColor);
  color.MakeUpper();
  return color;
}

namespace {
// Stands in for an attribute the table does not set, so callers get a usable number.
CString OrDefault(CString text, LPCSTR fallback) { return text.IsEmpty() ? CString(fallback) : text; }
}  // namespace

CString CDomTable::GetBorder() const { return OrDefault(GetTableText(m_pTable, &IHTMLTable::get_border), "0"); }
CString CDomTable::GetCellSpacing() const {
  return OrDefault(GetTableText(m_pTable, &IHTMLTable::get_cellSpacing), "2");
}
CString CDomTable::GetCellPadding() const {
  return OrDefault(GetTableText(m_pTable, &IHTMLTable::get_cellPadding), "1");
}

// CDomTableRow

int CDomTableRow::GetCellCount() const {
  if (!m_pRow) return 0;
  IHTMLElementCollection* cells = nullptr;
  if (FAILED(m_pRow->get_cells(&cells))) cells = nullptr;
  int n = int(CollectionLength(cells));
  if (cells) cells->Release();
  return n;
}

CDomTableCell CDomTableRow::GetCellByIndex(int index) const {
  if (!m_pRow) return CDomTableCell();
  IHTMLElementCollection* cells = nullptr;
  if (FAILED(m_pRow->get_cells(&cells)) || !cells) return CDomTableCell();
  CDomTableCell out = TableItem<CDomTableCell>(cells, index);
  cells->Release();
  return out;
}

// Walks the cells, adding up spans until the wanted column is reached. With spans 2 and 1, column
// 2 is the second cell. Column 1 lies inside the first, which is returned only with allowSpanned.
// With that flag, a column past the end of the row gives the last cell.
CDomTableCell CDomTableRow::GetCellAtColumn(int column, BOOL allowSpanned) const {
  int start = 0;
  CDomTableCell previous;
  for (int i = 0, n = GetCellCount(); i < n && start <= column; ++i) {
    CDomTableCell cell = GetCellByIndex(i);
    if (start == column) return cell;
    start += cell.GetColSpan();
    previous = cell;
  }
  return allowSpanned ? previous : CDomTableCell();
}

CDomTableCell CDomTableRow::InsertCell(int index) {
  if (!m_pRow) return CDomTableCell();
  IDispatch* disp = nullptr;
  if (FAILED(m_pRow->insertCell(index, &disp)) || !disp) {
    if (disp) disp->Release();
    return CDomTableCell();
  }
  IHTMLElement* el = domref::Query<IHTMLElement>(disp, IID_IHTMLElement);
  disp->Release();
  CDomTableCell cell(el);
  if (el) el->Release();
  // A new cell starts with a paragraph holding a non-breaking space, so it is not empty.
  cell.SetCellText("&nbsp;");
  return cell;
}

// Keeps the row whole by never cutting a spanning cell. With spans 1, 2 and 1, column 1 inserts
// before the second cell, column 2 falls inside it and widens it to 3, and column 4 appends at the
// end. The result may therefore be an existing cell, not a new one.
CDomTableCell CDomTableRow::InsertCellAtColumn(int column) {
  int start = 0, i = 0;
  for (int n = GetCellCount(); i < n; ++i) {
    CDomTableCell cell = GetCellByIndex(i);
    int span = cell.GetColSpan();
    if (start == column) return InsertCell(i);
    if (start < column && column < start + span) {
      cell.SetColSpan(span + 1);
      return cell;
    }
    start += span;
  }
  return InsertCell(i);
}

// CDomTableCell

int CDomTableCell::GetColSpan() const {
  long span = 1;
  // A span of at least 1 makes the column sums move forward with every cell.
  if (!m_pCell || FAILED(m_pCell->get_colSpan(&span)) || span < 1) span = 1;
  return int(span);
}

int CDomTableCell::GetRowSpan() const {
  long span = 1;
  if (!m_pCell || FAILED(m_pCell->get_rowSpan(&span)) || span < 1) span = 1;
  return int(span);
}

void CDomTableCell::SetColSpan(int span) {
  if (m_pCell) m_pCell->put_colSpan(span);
}

// Adds up the spans of the cells to the left: after cells with spans 2 and 1 the index is 3. Row
// spans reaching down from rows above are not counted.
int CDomTableCell::GetColumnIndex() const {
  int column = 0;
  for (CDomElement sibling = PreviousElement(); sibling.IsValid(); sibling = sibling.PreviousElement()) {
    CDomTableCell cell(sibling.m_pElement);
    if (!cell.IsValid()) break;
    column += cell.GetColSpan();
  }
  return column;
}

CDomTableRow CDomTableCell::GetRow() const { return CDomTableRow(FindParent("TR").m_pElement); }
CDomTable CDomTableCell::GetTable() const { return CDomTable(FindParent("TABLE").m_pElement); }

int CDomTableCell::GetRowIndex() const {
  CDomTableRow row = GetRow();
  long index = -1;
  if (!row.m_pRow || FAILED(row.m_pRow->get_rowIndex(&index))) index = -1;
  return int(index);
}

BOOL CDomTableCell::SetCellText(LPCSTR text) {
  CString html;
  html.Format("<P>%s</P>", text ? text : "");
  return SetInnerHtml(html);
}

void CDomTableCell::SetBgColor(LPCSTR text) {
  if (!m_pCell) return;
  VARIANT v = domref::TextVariant(text);
  m_pCell->put_bgColor(v);
  VariantClear(&v);
}

void CDomTableCell::Split() {
  if (!m_pCell) return;
  int r = GetRowIndex(), c = GetColumnIndex(), s = GetColSpan();
  // Column c + s is where the next cell starts, or the end of the row, so this adds a new cell
  // directly behind this one instead of widening a cell. The position and span are read
  // beforehand, because they describe the row as it was.
  CDomTableCell added = GetRow().InsertCellAtColumn(c + s);
  if (s == 1) {
    // The split column gains a column: the other rows keep their width by widening the cell
    // that covers it.
    CDomTable table = GetTable();
    for (int i = 0, n = table.GetRowCount(); i < n; ++i) {
      if (i == r) continue;
      // The flag matters when column c lies inside a wider cell of that row, which then grows by
      // one. Splitting a cell of a 2 by 2 table leaves three cells in its row and spans of 2 and
      // 1, or 1 and 2, in the other.
      CDomTableCell covering = table.GetCellAt(i, c, TRUE);
      if (covering.IsValid()) covering.SetColSpan(covering.GetColSpan() + 1);
    }
  } else {
    // The two halves add up to the old span, so the other rows need no change: a span of 5 becomes
    // 2 and 3.
    SetColSpan(s / 2);
    added.SetColSpan(s - s / 2);
  }
}

// The borders

namespace {

// The style value with a collapsed border declaration in place of the one it has, or added.
CString CollapsedStyle(const CString& value) {
  CString lower = value;
  lower.MakeLower();
  // Lower-casing keeps the length, so a position found in `lower` also holds in `value`.
  int k = lower.Find("border-collapse");
  if (k < 0) {
    CString trimmed = value;
    // Dropping trailing blanks and semicolons avoids a doubled separator: "color: red;" becomes
    // "color: red; border-collapse: collapse".
    trimmed.TrimRight(" ;");
    return trimmed.IsEmpty() ? CString("border-collapse: collapse") : trimmed + "; border-collapse: collapse";
  }
  int j = lower.Find(';', k);
  if (j < 0) return value.Left(k) + "border-collapse: collapse";
  // The tail starts at the semicolon, so the declarations after the replaced one stay as they
  // were.
  return value.Left(k) + "border-collapse: collapse" + value.Mid(j);
}

}  // namespace

// The properties are set before the markup is read, so the rewritten tag already carries them.
// Putting the outer markup replaces the table, and wrappers the caller holds on it or its cells
// then refer to elements outside the document. If a later step gives FALSE, the properties already
// set remain.
BOOL MakeBordersCollapsed(const CDomElement& element) {
  CDomTable table(element.FindParent("TABLE").m_pElement);
  if (!table.IsValid()) return FALSE;
  table.SetRules(CDomTable::RULES_ALL);
  table.SetBgColor("#FFFFFF");
  table.SetBorderColor("#000000");
  table.SetCellSpacing("1");
  table.SetCellPadding("1");
  table.SetBorder("1");

  // Only the table's own style attribute changes: other attributes keep their values, the
  // declarations their case.
  CString outer = table.GetOuterHtml();
  CString lower = outer;
  lower.MakeLower();
  int tagStart = lower.Find("<table");
  if (tagStart < 0) return FALSE;
  int tagEnd = -1;
  // The attribute positions are offsets into `outer`, so the string must stay unchanged until the
  // new one is assembled. An end still at -1 means that no complete start tag was found.
  std::vector<CTagAttribute> attributes = ParseStartTag(outer, tagStart, tagEnd);
  if (tagEnd < 0) return FALSE;
  const CTagAttribute* style = nullptr;
  for (const CTagAttribute& a : attributes)
    if (!style && a.name.CompareNoCase("style") == 0) style = &a;
  CString rewritten;
  if (!style) {
    int afterName = tagStart + int(strlen("<table"));
    rewritten = outer.Left(afterName) + " style=\"border-collapse: collapse\"" + outer.Mid(afterName);
  } else {
    // For a quoted value the range excludes the quotes, which stay in place around the new text.
    // An unquoted value must gain quotes, because the new declaration contains a blank that would
    // otherwise end it.
    CString collapsed = CollapsedStyle(outer.Mid(style->valueStart, style->valueEnd - style->valueStart));
    if (style->quote)
      rewritten = outer.Left(style->valueStart) + collapsed + outer.Mid(style->valueEnd);
    else  // unquoted, or a bare "style" without any value
      rewritten = outer.Left(style->valueStart) + (style->hasValue ? "" : "=") + "\"" + collapsed + "\"" +
                  outer.Mid(style->valueEnd);
  }
  return table.SetOuterHtml(rewritten);
}
