// The grid's selection (the selected-cells map and the modes that fill it), the local row sort
// with its comparison, the two searches, the numeric sort cache, and the clipboard: copy, cut
// and paste, the focus record as a data source, and the text save and paste of cells.
#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "core/securities/StockRecord.h"
#include "core/tables/FinanceData.h"
#include "grid/GridTextFiles.h"
#include "grid/KPGridCtrl.h"

namespace {

// The chart library's no-value text.
constexpr char kSelectNoValueText[] = " \xA3\xAD";  // " －": a cell without a value
// The name of the private clipboard format of an 8-byte security key.
constexpr char kStockKeyFormat[] = "Quelbo StockKey";
constexpr double kMissingValue = -2147483648.0;

HGLOBAL CopyToGlobal(const void* data, size_t size) {
  HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, size);
  if (!h) return nullptr;
  void* p = ::GlobalLock(h);
  if (!p) {
    ::GlobalFree(h);
    return nullptr;
  }
  std::memcpy(p, data, size);
  ::GlobalUnlock(h);
  return h;
}

// A row's key in the local sort: its number or its text, and where the row was.
struct GridNumberKey {
  double number;
  int index;
};
// A text key carries its first sixteen bytes as two big-endian words, zero after its end, so
// that most comparisons read no cell.
struct GridTextKey {
  uint64_t head[2];
  LPCSTR text;
  int index;
};

GridTextKey MakeTextKey(LPCSTR text, int index) {
  GridTextKey key{{0, 0}, text, index};
  for (int k = 0; k < 16 && text[k]; ++k) key.head[k / 8] |= uint64_t(BYTE(text[k])) << (56 - 8 * (k % 8));
  return key;
}

// strcmp's order of two text keys, as its sign.
int CompareTextKeys(const GridTextKey& a, const GridTextKey& b) {
  if (a.head[0] != b.head[0]) return a.head[0] < b.head[0] ? -1 : 1;
  if (a.head[1] != b.head[1]) return a.head[1] < b.head[1] ? -1 : 1;
  // The same sixteen bytes: texts that ended within them are equal, longer ones go on.
  if ((a.head[1] & 0xFF) == 0) return 0;
  const int r = strcmp(a.text + 16, b.text + 16);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

// The classic middle-pivot quicksort of the grid's rows, whose exchanges decide where rows of
// equal keys end: `advance(a, pivot)` moves the left scan on, `retreat(a, pivot)` the right
// one, and `unequal` lets an exchange of equal keys be skipped.
template <class Key, class Advance, class Retreat, class Unequal>
void ClassicQuicksort(std::vector<Key>& items, Advance advance, Retreat retreat, Unequal unequal) {
  struct Frame {
    int lo, hi;
  };
  std::vector<Frame> stack{{0, int(items.size()) - 1}};
  Key* at = items.data();
  while (!stack.empty()) {
    const Frame f = stack.back();
    stack.pop_back();
    const Key pivot = at[(f.lo + f.hi) / 2];
    int i = f.lo, j = f.hi;
    do {
      while (i < f.hi && advance(at[i], pivot)) ++i;
      while (j > f.lo && retreat(at[j], pivot)) --j;
      if (i <= j) {
        if (unequal(at[j], at[i])) std::swap(at[i], at[j]);
        ++i;
        --j;
      }
    } while (i <= j);
    if (i < f.hi) stack.push_back({i, f.hi});
    if (f.lo < j) stack.push_back({f.lo, j});
  }
}

// The number atof reads in a cell's text. Plain decimals of up to fifteen digits ("-12.34",
// "+5", "7.") are read here: their digits and their power of ten are exact doubles, so one
// division gives the correctly rounded value, as atof does. Every other text (exponents,
// hexadecimal, infinities, longer numbers) goes to atof.
double ReadCellNumber(LPCSTR text) {
  static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  if (!text) return 0;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  uint64_t digits = 0;
  int count = 0, decimals = 0;
  for (; *p >= '0' && *p <= '9'; ++p, ++count) digits = digits * 10 + uint64_t(*p - '0');
  if (*p == '.')
    for (++p; *p >= '0' && *p <= '9'; ++p, ++count, ++decimals) digits = digits * 10 + uint64_t(*p - '0');
  if (count == 0 || count > 15 || *p == 'e' || *p == 'E' || *p == 'x' || *p == 'X') return atof(text);
  const double value = double(digits) / kPowers[decimals];
  return negative ? -value : value;
}

}  // namespace

// ---- The sort cache ----

void CGridSortCache::Reset() {
  delete[] entries;
  entries = nullptr;
  count = 0;
  dropped = 0;
  last = -1;
}

void CGridSortCache::Build(CPtrArray* pSource, int nColumnId, int nDrop) {
  Reset();
  source = pSource;
  columnId = nColumnId;
  if (!pSource) return;
  while (dropped < nDrop && pSource->GetSize() > 0) {
    pSource->RemoveAt(0);
    ++dropped;
  }
  count = int(pSource->GetSize());
  entries = count ? new Entry[count] : nullptr;
  for (int i = 0; i < count; ++i) {
    auto* pRecord = static_cast<StockRecord*>(pSource->GetAt(i));
    entries[i].record = pRecord;
    if (!pRecord) {
      entries[i].value = kMissingValue;
      continue;
    }
    const FinanceRecord* pFinance = GetFinanceData(&pRecord->m_Key);
    double value = pFinance ? GetFinanceValue(pFinance, nColumnId) : 0.0;
    if (value == kMissingValue || value == FINANCE_INVALID_VALUE) value = 0.0;
    entries[i].value = value;
  }
}

double CGridSortCache::GetSortValue(int index, const void* record) const {
  if (index < 0 || index >= count || !entries) return 0.0;
  if (record && entries[index].record != record) return 0.0;
  return entries[index].value;
}

// ---- Selection ----

CGridCellRange CKPGridCtrl::GetSelectedCellRange() {
  CGridCellRange range(m_nRows, m_nCols, -1, -1);
  POSITION pos = m_SelectedCellMap.GetStartPosition();
  while (pos) {
    DWORD key = 0;
    CGridCellPos cell;
    m_SelectedCellMap.GetNextAssoc(pos, key, cell);
    range.minRow = std::min(range.minRow, cell.row);
    range.minCol = std::min(range.minCol, cell.col);
    range.maxRow = std::max(range.maxRow, cell.row);
    range.maxCol = std::max(range.maxCol, cell.col);
  }
  return range;
}

BOOL CKPGridCtrl::IsCellSelected(int nRow, int nCol) const {
  CGridCellPos cell;
  return m_SelectedCellMap.Lookup(CGridCellPos(nRow, nCol).Key(), cell);
}

void CKPGridCtrl::SetSelectedRange(int r1, int c1, int r2, int c2, BOOL bDrawNow) {
  if (!(m_dwStyle & GS_SELECTABLE)) return;
  CDC* pDC = bDrawNow ? GetGridDC() : nullptr;
  const CGridCellRange range(r1, c1, r2, c2);
  const bool valid = range.IsValid(m_nRows, m_nCols);
  auto redraw = [&](const CGridCellPos& cell) {
    if (pDC) RedrawCell(cell.row, cell.col, pDC);
    else InvalidateCell(cell);
  };
  POSITION pos = m_SelectedCellMap.GetStartPosition();
  while (pos) {
    DWORD key = 0;
    CGridCellPos cell;
    m_SelectedCellMap.GetNextAssoc(pos, key, cell);
    if (CGridCell* pCell = GetCell(cell.row, cell.col)) pCell->state &= ~(GVIS_SELECTED | GVIS_SELLOOK);
    if (!valid || !range.Contains(cell.row, cell.col)) redraw(cell);
  }
  m_SelectedCellMap.RemoveAll();
  // Cells selected before the current drag step stay selected.
  pos = m_PrevSelectedCellMap.GetStartPosition();
  while (pos) {
    DWORD key = 0;
    CGridCellPos cell;
    m_PrevSelectedCellMap.GetNextAssoc(pos, key, cell);
    CGridCell* pCell = GetCell(cell.row, cell.col);
    if (!pCell) continue;
    pCell->state |= GVIS_SELECTED;
    m_SelectedCellMap.SetAt(key, cell);
    redraw(cell);
  }
  if (valid) {
    for (int r = r1; r <= r2; ++r)
      for (int c = c1; c <= c2; ++c) {
        CGridCell* pCell = GetCell(r, c);
        if (!pCell) continue;
        const CGridCellPos cell(r, c);
        m_SelectedCellMap.SetAt(cell.Key(), cell);
        if (pCell->state & GVIS_SELECTED) continue;
        pCell->state |= GVIS_SELECTED;
        redraw(cell);
      }
  }
  if (pDC) ReleaseGridDC(pDC);
}

void CKPGridCtrl::ClearSelection(BOOL bDrawNow) {
  POSITION pos = m_SelectedCellMap.GetStartPosition();
  while (pos) {
    DWORD key = 0;
    CGridCellPos cell;
    m_SelectedCellMap.GetNextAssoc(pos, key, cell);
    if (CGridCell* pCell = GetCell(cell.row, cell.col)) pCell->state &= ~(GVIS_SELECTED | GVIS_SELLOOK);
    if (bDrawNow) RedrawCell(cell.row, cell.col);
    else InvalidateCell(cell);
  }
  m_SelectedCellMap.RemoveAll();
  m_PrevSelectedCellMap.RemoveAll();
}

void CKPGridCtrl::SelectAll() {
  if (!(m_dwStyle & GS_SELECTABLE)) return;
  SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1, FALSE);
}

void CKPGridCtrl::SelectColumns(const CGridCellPos& cell) {
  if (!(m_dwStyle & GS_SELECTABLE) || cell.col < m_nFixedCols || !IsValid(cell)) return;
  SetSelectedRange(m_nFixedRows, std::min(m_SelectionStart.col, cell.col), m_nRows - 1,
                   std::max(m_SelectionStart.col, cell.col), FALSE);
}

void CKPGridCtrl::SelectRows(const CGridCellPos& cell) {
  if (!(m_dwStyle & GS_SELECTABLE) || cell.row < m_nFixedRows || !IsValid(cell)) return;
  SetSelectedRange(std::min(m_SelectionStart.row, cell.row), m_nFixedCols, std::max(m_SelectionStart.row, cell.row),
                   m_nCols - 1, FALSE);
}

void CKPGridCtrl::SelectBlock(const CGridCellPos& cell) {
  if (!(m_dwStyle & GS_SELECTABLE) || cell.row < m_nFixedRows || cell.col < m_nFixedCols) return;
  SetSelectedRange(std::min(m_SelectionStart.row, cell.row), std::min(m_SelectionStart.col, cell.col),
                   std::max(m_SelectionStart.row, cell.row), std::max(m_SelectionStart.col, cell.col), FALSE);
}

void CKPGridCtrl::SelectByMode(const CGridCellPos& cell) {
  switch (m_nMouseMode) {
    case GMM_SELECT_ALL: SelectAll(); break;
    case GMM_SELECT_COLUMNS: SelectColumns(cell); break;
    case GMM_SELECT_ROWS: SelectRows(cell); break;
    case GMM_SELECT_BLOCK: SelectBlock(cell); break;
    default: break;
  }
}

void CKPGridCtrl::SelectCellAt(const CGridCellPos& cell) {
  if (!IsValid(cell)) return;
  m_nMouseMode = cell.row < m_nFixedRows ? GMM_SELECT_ALL : GMM_SELECT_ROWS;
  SelectByMode(cell);
}

CGridCellPos CKPGridCtrl::SetFocusCell(int nRow, int nCol) {
  const CGridCellPos previous = m_FocusCell;
  m_FocusCell = CGridCellPos(nRow, nCol);
  return previous;
}

BOOL CKPGridCtrl::IsCellEditable(int nRow, int nCol) {
  if (!(m_dwStyle & GS_EDITABLE)) return FALSE;
  CGridCell* pCell = GetCell(nRow, nCol);
  return !pCell || !(pCell->state & GVIS_READONLY);
}

void CKPGridCtrl::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  const CGridCellRange range = GetSelectedCellRange();
  pCmdUI->Enable(range.IsValid(m_nRows, m_nCols));
}

void CKPGridCtrl::OnUpdateEditCut(CCmdUI* pCmdUI) {
  const CGridCellRange range = GetSelectedCellRange();
  pCmdUI->Enable((m_dwStyle & GS_EDITABLE) && range.IsValid(m_nRows, m_nCols));
}

void CKPGridCtrl::OnUpdateEditPaste(CCmdUI* pCmdUI) {
  pCmdUI->Enable(IsValid(m_FocusCell) && IsCellEditable(m_FocusCell.row, m_FocusCell.col) &&
                 ::IsClipboardFormatAvailable(CF_TEXT));
}

void CKPGridCtrl::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable((m_dwStyle & GS_SELECTABLE) != 0); }

// ---- Clipboard ----

CLIPFORMAT CKPGridCtrl::GetStockKeyClipFormat() {
  static const CLIPFORMAT s_format = CLIPFORMAT(::RegisterClipboardFormat(kStockKeyFormat));
  return s_format;
}

COleDataSource* CKPGridCtrl::CopyToDataSource() {
  StockRecord* pRecord = GetFocusStock();
  if (!pRecord) return nullptr;
  // Text readers get the code as terminated text; the program's own readers take the whole
  // 8-byte key from the private format.
  const CString code = pRecord->GetCode();
  HGLOBAL hText = CopyToGlobal(static_cast<LPCSTR>(code), size_t(code.GetLength()) + 1);
  HGLOBAL hKey = CopyToGlobal(&pRecord->m_Key, sizeof(StockKey));
  if (!hText || !hKey) {
    if (hText) ::GlobalFree(hText);
    if (hKey) ::GlobalFree(hKey);
    return nullptr;
  }
  auto* pSource = new COleDataSource;
  pSource->CacheGlobalData(CF_TEXT, hText);
  pSource->CacheGlobalData(GetStockKeyClipFormat(), hKey);
  return pSource;
}

void CKPGridCtrl::CopySelection() {
  std::unique_ptr<COleDataSource> pSource(CopyToDataSource());
  if (!pSource || !::OpenClipboard(m_hWnd)) return;
  ::EmptyClipboard();
  COleDataObject object;
  object.Attach(pSource.get());
  for (CLIPFORMAT format : {CLIPFORMAT(CF_TEXT), GetStockKeyClipFormat()}) {
    if (HGLOBAL h = object.GetGlobalData(format)) ::SetClipboardData(format, h);
  }
  ::CloseClipboard();
}

void CKPGridCtrl::CutSelection() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  CopySelection();
  InvalidateChangedCells();
}

void CKPGridCtrl::PasteAtFocus() {
  if (!(m_dwStyle & GS_EDITABLE)) return;
  CGridCellPos target = m_FocusCell;
  if (!IsValid(target)) GetTopLeftNonFixedCell(&target);
  if (!IsValid(target) || !::IsClipboardFormatAvailable(CF_TEXT)) return;
  if (!::OpenClipboard(m_hWnd)) return;
  HANDLE hText = ::GetClipboardData(CF_TEXT);
  COleDataSource source;
  if (hText) {
    const SIZE_T size = ::GlobalSize(hText);
    const void* p = ::GlobalLock(hText);
    if (p && size) source.CacheGlobalData(CF_TEXT, CopyToGlobal(p, size));
    if (p) ::GlobalUnlock(hText);
  }
  ::CloseClipboard();
  COleDataObject object;
  object.Attach(&source);
  PasteData(target.row, target.col, &object);
}

BOOL CKPGridCtrl::PasteData(int nRow, int nCol, COleDataObject* pDataObject) {
  if (!IsValid(nRow, nCol) || !IsCellEditable(nRow, nCol) || !pDataObject ||
      !pDataObject->IsDataAvailable(CF_TEXT))
    return FALSE;
  HGLOBAL h = pDataObject->GetGlobalData(CF_TEXT);
  if (!h) return FALSE;
  CString text;
  if (const char* p = static_cast<const char*>(::GlobalLock(h))) {
    text = CString(p, int(strnlen(p, ::GlobalSize(h))));
    ::GlobalUnlock(h);
  }
  ::GlobalFree(h);
  int row = nRow;
  int start = 0;
  while (start <= text.GetLength()) {
    int end = text.Find('\n', start);
    const bool more = end >= 0;
    CString line = more ? text.Mid(start, end - start) : text.Mid(start);
    if (line.IsEmpty() && more && end + 1 < text.GetLength()) line = " ";
    int field = 0;
    int i = 0;
    while (i < line.GetLength()) {
      while (i < line.GetLength() && strchr("\t,\r\n", line[i])) ++i;
      if (i >= line.GetLength()) break;
      int j = i;
      while (j < line.GetLength() && !strchr("\t,\r\n", line[j])) ++j;
      CString value = line.Mid(i, j - i);
      value.Trim();
      const int col = nCol + field;
      if (IsValid(row, col)) {
        SetItemText(row, col, value, 4, 0);
        m_dwStyle |= GS_MODIFIED;
        if (CGridCell* pCell = GetCell(row, col)) pCell->state &= ~GVIS_SELECTED;
      }
      ++field;
      i = j;
    }
    if (line == " " && IsValid(row, nCol)) {
      SetItemText(row, nCol, "", 4, 0);
      m_dwStyle |= GS_MODIFIED;
    }
    if (!more) break;
    start = end + 1;
    ++row;
  }
  InvalidateGrid();
  return TRUE;
}

int CKPGridCtrl::SaveToTextFile(LPCSTR lpszFileName, int nMode) {
  if (nMode == 2) {
    if (PaintOffscreen(lpszFileName)) return 0;
    AfxMessageBox("\xB1\xA3\xB4\xE6\xCA\xA7\xB0\xDC");  // 保存失败
    return -1;
  }
  // Written beside the target, which it replaces only once whole: a failed save keeps the old file.
  return SaveTabSeparatedFile(CGridCellTexts(this), lpszFileName);
}

// ---- Sorting ----

int CKPGridCtrl::CompareCells(LPCSTR a, LPCSTR b) {
  if (!(m_dwCompareFlags & 0x60000)) {
    const int r = strcmp(a ? a : "", b ? b : "");
    return r < 0 ? -1 : r > 0 ? 1 : 0;
  }
  double x = atof(a ? a : ""), y = atof(b ? b : "");
  if (m_dwCompareFlags & 0x800000) {
    x = std::abs(x);
    y = std::abs(y);
  }
  if (x == y) return 0;
  return x > y ? -1 : 1;
}

// Whether CompareCells is the base one, so that the sort may compare keys read once. Only
// GCC can name the function a virtual call reaches; other compilers (the clang build of the
// fuzz targets) take the general path, which calls CompareCells for every comparison.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
bool CKPGridCtrl::UsesBaseCompare() {
  using Fn = int (*)(CKPGridCtrl*, LPCSTR, LPCSTR);
  return reinterpret_cast<Fn>(this->*(&CKPGridCtrl::CompareCells)) == reinterpret_cast<Fn>(&CKPGridCtrl::CompareCells);
}
bool CKPGridCtrl::UsesBaseCellText() {
  using Fn = CString (*)(CKPGridCtrl*, int, int);
  return reinterpret_cast<Fn>(this->*(&CKPGridCtrl::GetCellText)) == reinterpret_cast<Fn>(&CKPGridCtrl::GetCellText);
}
#pragma GCC diagnostic pop
#else
bool CKPGridCtrl::UsesBaseCompare() { return false; }
bool CKPGridCtrl::UsesBaseCellText() { return false; }
#endif

BOOL CKPGridCtrl::SortRows(int nCol, BOOL bAscending, int nFirst, int nLast) {
  if (nCol >= m_nCols || nCol < 0) return FALSE;
  if (nFirst < 0) nFirst = m_nFixedRows;
  if (nLast == -1) nLast = m_nRows - 1;
  if (nFirst >= nLast) return FALSE;
  // Each row's key is read once and the rows are sorted as items of key and row: the exchanges
  // are those of the classic middle-pivot quicksort, so rows with equal texts end where it
  // leaves them. The items lie together, so a comparison reads no row of the grid.
  const int n = nLast - nFirst + 1;
  // With the base comparison the numbers are read once too, and then the texts need not stay.
  const bool base = UsesBaseCompare();
  const bool numeric = base && (m_dwCompareFlags & 0x60000);
  // With the base text of a cell, the keys are read in the cells themselves, without a copy.
  const bool cellTexts = UsesBaseCellText() && !m_bVirtualRows;
  auto prefetchAhead = [&](int i) { PrefetchCellsAhead(nFirst + i, nCol, nLast); };
  // The cell's own text of row `row`'s key where it may be read there, else null.
  auto cellText = [&](int row) -> LPCSTR {
    if (cellTexts && row >= m_nFixedRows)
      if (const CGridCell* pCell = GetCell(row, nCol)) return pCell->text;
    return nullptr;
  };
  std::vector<int> order(static_cast<size_t>(n));
  if (numeric) {
    std::vector<GridNumberKey> items(static_cast<size_t>(n));
    const bool magnitude = (m_dwCompareFlags & 0x800000) != 0;
    CString held;
    for (int i = 0; i < n; ++i) {
      prefetchAhead(i);
      LPCSTR text = cellText(nFirst + i);
      if (!text) text = held = GetCellText(nFirst + i, nCol);
      const double v = ReadCellNumber(text);
      items[size_t(i)] = {magnitude ? std::abs(v) : v, i};
    }
    // The comparison returns -1 for the larger number and 0 only for equal ones; every other
    // pair (a NaN among them) counts as 1, and a descending sort turns it round.
    auto larger = [](const GridNumberKey& a, const GridNumberKey& b) { return a.number > b.number; };
    auto smallerOrNaN = [](const GridNumberKey& a, const GridNumberKey& b) { return !(a.number >= b.number); };
    auto unequal = [](const GridNumberKey& a, const GridNumberKey& b) { return a.number != b.number; };
    if (bAscending)
      ClassicQuicksort(items, smallerOrNaN, larger, unequal);
    else
      ClassicQuicksort(items, larger, smallerOrNaN, unequal);
    for (int i = 0; i < n; ++i) order[size_t(i)] = items[size_t(i)].index;
  } else {
    // The texts are copied where the cells may not be read, and where CompareCells is another
    // class's (it may change cells).
    const bool copy = !cellTexts || !base;
    std::deque<CString> texts;
    std::vector<GridTextKey> items(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      prefetchAhead(i);
      LPCSTR text = copy ? nullptr : cellText(nFirst + i);
      if (!text) text = texts.emplace_back(GetCellText(nFirst + i, nCol));
      items[size_t(i)] = MakeTextKey(text, i);
    }
    if (base) {
      auto after = [](const GridTextKey& a, const GridTextKey& b) { return CompareTextKeys(a, b) > 0; };
      auto before = [](const GridTextKey& a, const GridTextKey& b) { return CompareTextKeys(a, b) < 0; };
      auto unequal = [](const GridTextKey& a, const GridTextKey& b) { return CompareTextKeys(a, b) != 0; };
      if (bAscending)
        ClassicQuicksort(items, after, before, unequal);
      else
        ClassicQuicksort(items, before, after, unequal);
    } else {
      auto compare = [this, bAscending](const GridTextKey& a, const GridTextKey& b) {
        const int r = CompareCells(a.text, b.text);
        return bAscending ? r : r < 0 ? 1 : r > 0 ? -1 : 0;
      };
      ClassicQuicksort(
          items, [&](const GridTextKey& a, const GridTextKey& b) { return compare(a, b) > 0; },
          [&](const GridTextKey& a, const GridTextKey& b) { return compare(a, b) < 0; },
          [&](const GridTextKey& a, const GridTextKey& b) { return compare(a, b) != 0; });
    }
    for (int i = 0; i < n; ++i) order[size_t(i)] = items[size_t(i)].index;
  }
  // The rows and their heights take the order.
  std::vector<CObject*> rows(static_cast<size_t>(n));
  std::vector<UINT> heights(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    heights[size_t(i)] = m_arRowHeights[nFirst + order[size_t(i)]];
    if (!m_bVirtualRows) rows[size_t(i)] = m_RowData[nFirst + order[size_t(i)]];
  }
  for (int i = 0; i < n; ++i) {
    m_arRowHeights[nFirst + i] = heights[size_t(i)];
    if (!m_bVirtualRows) m_RowData[nFirst + i] = rows[size_t(i)];
  }
  return TRUE;
}

BOOL CKPGridCtrl::ClearSort(int) {
  if (m_nSortColumn == -1) return FALSE;
  m_nSortColumn = -1;
  m_SortCache.Reset();
  InvalidateGrid();
  return TRUE;
}

BOOL CKPGridCtrl::IsSortStale() {
  if (m_nSortColumn == -1) return FALSE;
  CGridColumn* pColumn = GetColumnDefAt(m_nSortColumn);
  return pColumn && int(pColumn->id) != m_SortCache.columnId;
}

BOOL CKPGridCtrl::CanSortColumn(int, int nCol) {
  auto* pColumn = reinterpret_cast<CGridColumn*>(GetItemData(0, nCol));
  if (!pColumn) return TRUE;
  return pColumn->id != 10073 && pColumn->id != 10075 && pColumn->id != 10076;
}

void CKPGridCtrl::FindFirstRowMatching(CGridCellPos* pPos, int nCol) {
  int row = m_nFixedRows;
  for (; row < m_nRows; ++row) {
    const CString text = GetCellText(row, nCol);
    if (!text.IsEmpty() && text == kSelectNoValueText) break;
  }
  if (pPos) *pPos = CGridCellPos(row, nCol);
}
