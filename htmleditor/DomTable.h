// Tables, rows and cells of the edited document, with the logical column model that every
// table command shares: a cell's column is the sum of the colSpans of the cells before it in
// its row. Rows are taken as the table's rows collection gives them; row spans are not
// modelled (the cell grid refuses them, the other operations ignore them).
#pragma once

#include <vector>

#include "htmleditor/DomElement.h"

class CDomTableRow;
class CDomTableCell;

class CDomTable : public CDomElement {
 public:
  enum { RULES_ALL = 0, RULES_ROWS = 1, RULES_COLS = 2, RULES_NONE = 3 };

  CDomTable() = default;
  explicit CDomTable(IHTMLElement* element);
  CDomTable(const CDomTable& other);
  CDomTable& operator=(const CDomTable& other);
  ~CDomTable() override;
  BOOL IsValid() const override { return m_pTable != nullptr; }

  int GetRowCount() const;
  int GetColumnCount() const;  // the colSpans of row 0
  CDomTableRow GetRow(int index) const;
  CDomTableCell GetCellAt(int row, int column, BOOL allowSpanned) const;
  // rows × columns entries, row-major: a cell's colSpan where it starts, 0 in the columns it
  // spans further. FALSE without rows or columns, and, with an error box, when a cell spans
  // rows or a row's width differs from row 0's.
  BOOL GetCellGrid(int& rows, int& columns, std::vector<int>& grid) const;
  // A row of `cellCount` new cells at `index`; a negative count takes the column count.
  CDomTableRow InsertRow(int index, int cellCount);
  // A new cell at `column` in every row (or the cell covering it widened); FALSE when a row
  // took none.
  BOOL InsertColumn(int column);

  BOOL SetRules(int index);  // RULES_; other indexes change nothing
  int GetRules() const;
  HRESULT SetBorderColor(LPCSTR text);
  HRESULT SetBorder(LPCSTR text);
  HRESULT SetCellSpacing(LPCSTR text);
  HRESULT SetCellPadding(LPCSTR text);
  void SetBgColor(LPCSTR text);
  CString GetBgColor() const;
  CString GetBorderColor() const;  // upper case
  CString GetBorder() const;       // "0" when not set
  CString GetCellSpacing() const;  // "2" when not set
  CString GetCellPadding() const;  // "1" when not set

  // The table commands (EditorTables.cpp). Deleting a column narrows a cell spanning it and
  // removes a cell one column wide; the result is TRUE only when every row gave up the column.
  BOOL DeleteColumn(int column);
  // Without rows left the whole table goes; otherwise the columns no cell starts in any more.
  void DeleteRow(int row);
  void RemoveEmptyColumns();

  IHTMLTable* m_pTable = nullptr;
  // Owner of the table's error boxes; null: the thread's main window.
  CWnd* m_pOwnerWnd = nullptr;
};

class CDomTableRow : public CDomElement {
 public:
  CDomTableRow() = default;
  explicit CDomTableRow(IHTMLElement* element);
  CDomTableRow(const CDomTableRow& other);
  CDomTableRow& operator=(const CDomTableRow& other);
  ~CDomTableRow() override;
  BOOL IsValid() const override { return m_pRow != nullptr; }

  int GetCellCount() const;
  CDomTableCell GetCellByIndex(int index) const;
  // The cell that starts at `column`; with allowSpanned the one whose span covers it (or the
  // row's last cell when the column lies beyond the row).
  CDomTableCell GetCellAtColumn(int column, BOOL allowSpanned) const;
  CDomTableCell InsertCell(int index);
  // A new cell starting at `column`, or the cell whose span covers it one column wider.
  CDomTableCell InsertCellAtColumn(int column);

  // Removes the row's part of a column; a row left without cells takes its table along.
  BOOL DeleteColumn(int column);

  IHTMLTableRow* m_pRow = nullptr;
};

class CDomTableCell : public CDomElement {
 public:
  CDomTableCell() = default;
  explicit CDomTableCell(IHTMLElement* element);
  CDomTableCell(const CDomTableCell& other);
  CDomTableCell& operator=(const CDomTableCell& other);
  ~CDomTableCell() override;
  BOOL IsValid() const override { return m_pCell != nullptr; }

  int GetColSpan() const;  // 1 when it cannot be read
  int GetRowSpan() const;  // 1 when it cannot be read
  void SetColSpan(int span);
  int GetColumnIndex() const;
  CDomTableRow GetRow() const;
  CDomTable GetTable() const;
  int GetRowIndex() const;  // -1 outside a row
  BOOL SetCellText(LPCSTR text);
  void SetBgColor(LPCSTR text);
  // A new cell right after this one: this cell's span is halved between the two, a cell one
  // column wide widens the cell covering its column in every other row.
  void Split();

  // Joins the right neighbour's text and columns into this cell; FALSE without a neighbour.
  BOOL MergeRight();

  IHTMLTableCell* m_pCell = nullptr;
};

// Gives the table holding `element` collapsed black one-pixel borders on white, through its
// properties and the style attribute of its start tag.
BOOL MakeBordersCollapsed(const CDomElement& element);
