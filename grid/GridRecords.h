// The records of the grid window: a cell position and a range of cells, a cell, a row of cells,
// a row page, the column record of a report grid (which doubles as the item record through
// which cells are read and written) and the numeric sort cache.
#pragma once

#include "platform/platform.h"

class CKPGridCtrl;
class CColumnDef;

// Row and column of a cell; indexes count the fixed rows and columns, -1 means none.
struct CGridCellPos {
  int row = -1;
  int col = -1;

  CGridCellPos() = default;
  CGridCellPos(int r, int c) : row(r), col(c) {}
  bool operator==(const CGridCellPos& o) const { return row == o.row && col == o.col; }
  bool operator!=(const CGridCellPos& o) const { return !(*this == o); }
  // Both parts non-negative.
  bool IsValid() const { return row >= 0 && col >= 0; }
  // The key of the selection maps: column in the high 16 bits, row in the low 16 bits.
  DWORD Key() const { return MAKELONG(WORD(row), WORD(col)); }
  static CGridCellPos FromKey(DWORD key) { return CGridCellPos(LOWORD(key), HIWORD(key)); }
};

// First row, first column, last row, last column (inclusive).
struct CGridCellRange {
  int minRow = -1;
  int minCol = -1;
  int maxRow = -1;
  int maxCol = -1;

  CGridCellRange() = default;
  CGridCellRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}
  bool operator==(const CGridCellRange& o) const {
    return minRow == o.minRow && minCol == o.minCol && maxRow == o.maxRow && maxCol == o.maxCol;
  }
  // All four non-negative, the last row and column inside the counts, last >= first.
  bool IsValid(int nRows, int nCols) const {
    return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && maxRow < nRows && maxCol < nCols &&
           minRow <= maxRow && minCol <= maxCol;
  }
  bool Contains(int r, int c) const { return r >= minRow && r <= maxRow && c >= minCol && c <= maxCol; }
};

// Cell state bits.
enum : UINT {
  GVIS_SELECTED = 0x02,   // selected
  GVIS_BORDER = 0x04,     // drawn with a black border
  GVIS_READONLY = 0x08,   // not cleared or pasted over
  GVIS_SELLOOK = 0x20,    // drawn with the selected look
  GVIS_MARKED = 0x40,     // marked (boxed text)
};

// One cell: its state, the text shown, a second text and the caller's value.
class CGridCell : public CObject {
 public:
  UINT state = 0;
  CString text;
  CString itemText;
  DWORD_PTR data = 0;
};

// The cells of one row, one per column; the row owns them.
class CGridRow : public CObArray {
 public:
  CGridRow() = default;
  ~CGridRow() override;
  CGridRow(const CGridRow&) = delete;
  CGridRow& operator=(const CGridRow&) = delete;
  CGridCell* GetCell(int col) const {
    return col >= 0 && col < GetSize() ? static_cast<CGridCell*>(GetAt(col)) : nullptr;
  }
  // Deletes the cells from the last to the first and empties the array.
  void DeleteCells();
};

// The first and the last list row of a row page (fixed rows keep their indexes).
struct CGridRowPage {
  short first = 0;
  short last = 0;
};

// Item mask bits.
enum : UINT {
  GVIF_TEXT = 0x01,
  GVIF_DATA = 0x04,
  GVIF_STATE = 0x08,
  GVIF_BKCLR = 0x10,
  GVIF_FGCLR = 0x20,
  GVIF_FORMAT = 0x40,
};
// The masks the cell drawing fills items with.
constexpr UINT GRID_ITEM_MASK_DRAW = 123;
constexpr UINT GRID_ITEM_MASK_PLAIN = 121;

// A report grid's column record; as an item record, `flags` points at the mask. A plain
// record without virtual operations. The report table's column code builds records from
// column ids (the constructor from an id and the accessors that consult the catalogue).
class CGridColumn {
 public:
  int row = 0;
  int column = 0;
  DWORD* flags = nullptr;      // display flags word; the mask when used as an item
  UINT state = 0;
  DWORD* alignment = nullptr;  // DrawText alignment flags
  CString title;
  COLORREF* background = nullptr;
  COLORREF* textColour = nullptr;
  void* data = nullptr;        // the item's data; the record itself after construction
  BYTE owned = 0;              // 0x01 the flags word is owned, 0x02 the alignment word
  WORD id = 0;
  CColumnDef* definition = nullptr;
  int pendingWidth = 0;

  // An empty item record.
  CGridColumn() = default;
  // A column record of a catalogue column id.
  explicit CGridColumn(WORD columnId);
  ~CGridColumn();
  CGridColumn(const CGridColumn&) = delete;
  CGridColumn& operator=(const CGridColumn&) = delete;

  CString GetName();
  DWORD* GetFlagsWord();
  DWORD* GetAlignmentWord();
  void SetAlignment(DWORD value, BOOL useCatalogue);

  // The flags word's value, 0 without one.
  DWORD Flags() const { return flags ? *flags : 0; }
  // The alignment word's value, the default format without one.
  DWORD Alignment() const;
};

// What the cell drawing and the column widths read of a column's catalogue definition (the
// report table answers it, from its column catalogue): the group caption and the number of
// columns it spans, the alternative format word (bar modes), the colour the definition names
// and its width in characters.
struct CGridColumnDefInfo {
  CString caption;
  int subColumns = 0;
  DWORD altFormat = 0;
  BOOL hasColour = FALSE;
  COLORREF colour = 0;
  int widthChars = 0;
};

// The flash record of a pushed cell: its text and background colours and its font.
struct CGridChangeRecord {
  COLORREF text = 0;
  COLORREF background = 0;
  CFont* font = nullptr;
};

// The shared words of item records: the default alignment word, and the marker that a colour
// pointer points to when no colour is set.
DWORD* GetGridDefaultAlignmentWord();
COLORREF* GetGridDefaultColourMarker();
inline bool IsGridColourSet(const COLORREF* p) { return p && p != GetGridDefaultColourMarker(); }

// The numeric sort keys of a report's securities for a finance column.
class CGridSortCache {
 public:
  struct Entry {
    void* record;
    double value;
  };

  CGridSortCache() = default;
  ~CGridSortCache() { Reset(); }
  CGridSortCache(const CGridSortCache&) = delete;
  CGridSortCache& operator=(const CGridSortCache&) = delete;

  // Frees the entries; count and dropped count 0, the last value -1.
  void Reset();
  // Builds one entry per record of the source after its first `nDrop` entries, with the
  // finance value of the column id.
  void Build(CPtrArray* pSource, int nColumnId, int nDrop);
  double GetSortValue(int index, const void* record) const;

  int columnId = -1;
  CPtrArray* source = nullptr;
  Entry* entries = nullptr;
  int count = 0;
  CKPGridCtrl* owner = nullptr;
  int dropped = 0;
  int last = -1;
};
