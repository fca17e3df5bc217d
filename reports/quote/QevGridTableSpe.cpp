// The comprehensive ranking lists: the nine categories, the request of all nine, the split of
// the answer, the rows of a category's block, the title cell, the value column's drawing and
// the focus mark that moves from list to list with the arrow keys.
#include "reports/quote/QevGridTableSpe.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "chartlib/data/PageFrame.h"
#include "grid/GridLook.h"
#include "reports/detail/DetailNumbers.h"
#include "reports/tables/RankingMenus.h"
#include "toolkit/menus/popup/TkTrackPopupMenu.h"

namespace {

constexpr int kRankingRowHeight = 21;
constexpr UINT kRankingCellFlags = 17;
// Cells of the focus row.
constexpr UINT kFocusRowCellFlags = 34;
constexpr UINT kTitleFormat = 0x825;

// The bits do not follow the index: entry 3 carries 0x002 and entry 1 carries 0x004, so an answer
// has to be matched by `bit`, never by position. `kind` does equal the index, and it chooses how a
// value is formatted (up to 6) and coloured (up to 5).
RankingCategory g_categories[RANKING_CATEGORY_COUNT] = {
    {"\xBD\xF1\xC8\xD5\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", 0, 0x001, nullptr},              // 今日涨幅排名
    {"\xBF\xEC\xCB\xD9\xD5\xC7\xB7\xF9\xC5\xC5\xC3\xFB", 1, 0x004, nullptr},              // 快速涨幅排名
    {"\xBD\xF1\xC8\xD5\xCE\xAF\xB1\xC8\xC7\xB0\xBC\xB8\xC3\xFB", 2, 0x010, nullptr},      // 今日委比前几名
    {"\xBD\xF1\xC8\xD5\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", 3, 0x002, nullptr},              // 今日跌幅排名
    {"\xBF\xEC\xCB\xD9\xB5\xF8\xB7\xF9\xC5\xC5\xC3\xFB", 4, 0x008, nullptr},              // 快速跌幅排名
    {"\xBD\xF1\xC8\xD5\xCE\xAF\xB1\xC8\xBA\xF3\xBC\xB8\xC3\xFB", 5, 0x020, nullptr},      // 今日委比后几名
    {"\xBD\xF1\xC8\xD5\xD5\xF0\xB7\xF9\xC5\xC5\xC3\xFB", 6, 0x040, nullptr},              // 今日震幅排名
    {"\xBD\xF1\xC8\xD5\xC1\xBF\xB1\xC8\xC5\xC5\xC3\xFB", 7, 0x080, nullptr},              // 今日量比排名
    {"\xBD\xF1\xC8\xD5\xD7\xDC\xBD\xF0\xB6\xEE\xC5\xC5\xC3\xFB", 8, 0x100, nullptr},      // 今日总金额排名
};

// Shared by all lists: whichever list builds a request last sets it, and every fill is capped by
// it.
SHORT g_nRankingRows = 9;

}  // namespace

RankingCategory* GetRankingCategory(int nIndex) {
  return nIndex >= 0 && nIndex < RANKING_CATEGORY_COUNT ? &g_categories[nIndex] : nullptr;
}

SHORT GetRankingRowCount() { return g_nRankingRows; }

// Walks the category bits from low to high, the order in which the blocks lie behind the 24 header
// bytes. A missing or short answer and a negative entry count give 0 and leave the lists
// untouched.
int DistributeRankingAnswer(const BYTE* pData, int nLength) {
  if (!pData || nLength < 24) return 0;
  WORD wMask;
  SHORT nEntries;
  std::memcpy(&wMask, pData + 16, 2);
  std::memcpy(&nEntries, pData + 18, 2);
  if (nEntries < 0) return 0;
  // The distance between blocks comes from the announced count, not from the entries that arrived.
  // With 9 entries a block takes 144 bytes, so the first starts at 24 and the second at 168. If
  // only 208 bytes came, the second list gets (208 - 168) / 16 = 2 entries.
  const int nBlockBytes = int(sizeof(RankingEntry)) * nEntries;
  int nFilled = 0;
  int at = 24;
  for (int bit = 0; bit < RANKING_CATEGORY_COUNT; ++bit) {
    const WORD wBit = WORD(1u << bit);
    if (!(wMask & wBit)) continue;
    // A list cut short by the bytes that came keeps the entries present.
    const int nPresent = std::clamp((nLength - at) / int(sizeof(RankingEntry)), 0, int(nEntries));
    // The vector starts zeroed and is never shorter than 40 bytes, so a category without entries
    // still gets a complete header and empties its list.
    std::vector<BYTE> block(size_t(std::max(40, 24 + nPresent * int(sizeof(RankingEntry)))), 0);
    std::memcpy(block.data(), pData, size_t(std::min(nLength, 24)));
    // The copied header still holds the mask of all categories and the announced count. Both are
    // replaced, because FillFromRankingBlock accepts a block only when this field equals its own
    // category's bit.
    std::memcpy(block.data() + 16, &wBit, 2);
    const SHORT nCount = SHORT(nPresent);
    std::memcpy(block.data() + 18, &nCount, 2);
    if (nPresent > 0) std::memcpy(block.data() + 24, pData + at, size_t(nPresent) * sizeof(RankingEntry));
    for (RankingCategory& c : g_categories)
      if (c.bit == wBit && c.grid) {
        c.grid->FillFromRankingBlock(block.data(), int(block.size()), c.kind);
        ++nFilled;
      }
    at += nBlockBytes;
    // Categories whose blocks would start past the end are not handed on; their lists keep the
    // rows they had.
    if (at >= nLength) break;
  }
  return nFilled;
}

IMPLEMENT_DYNCREATE(CQevGridTableSpe, CKPGridTable)

BEGIN_MESSAGE_MAP(CQevGridTableSpe, CKPGridTable)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
END_MESSAGE_MAP()

CQevGridTableSpe::CQevGridTableSpe() {
  CNamedObject::SetName("[\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB\xB1\xA8\xB1\xED]");  // [综合排名报表]
}

CQevGridTableSpe::~CQevGridTableSpe() {
  // The category may have been bound to another list since, and that binding must survive this
  // list's destruction.
  if (m_pCategory && m_pCategory->grid == this) m_pCategory->grid = nullptr;
}

int CQevGridTableSpe::OnCreateStub(LPCREATESTRUCT lpCreateStruct) {
  if (CKPGridTable::OnCreate(lpCreateStruct) == -1) return -1;
  SetDefaultRowHeightValue(kRankingRowHeight);
  return 0;
}

// Releases the old category before taking the new one, so no category keeps pointing at a list
// that has left it. Null only unbinds; BuildRowRequests and FillFromRankingBlock then do nothing.
void CQevGridTableSpe::SetCategory(RankingCategory* pCategory) {
  if (m_pCategory && m_pCategory->grid == this) m_pCategory->grid = nullptr;
  m_pCategory = pCategory;
  if (pCategory) pCategory->grid = this;
}

void CQevGridTableSpe::ResetColumnIndex(LPCSTR text) {
  // The deletion indexes what is left through this operation: that call only indexes.
  if (m_bReplacingColumns) return CKPGridTable::ResetColumnIndex(text);
  m_bReplacingColumns = TRUE;
  DeleteColumns(0, -1);
  m_bReplacingColumns = FALSE;
  // The order of these three calls matters: DrawCell recognises the value column by its index, 2,
  // not by its id.
  AddCatalogueColumns(10047);
  AddCatalogueColumns(10049);
  AddCatalogueColumns(WORD(m_nValueColumn));
  CKPGridTable::ResetColumnIndex(text);
}

// Gives 9 when the window, its parent or its grandparent does not exist, or when not even one row
// would fit.
int CQevGridTableSpe::RowsPerCategory() {
  CWnd* pParent = ::IsWindow(m_hWnd) ? GetParent() : nullptr;
  if (!pParent || !pParent->GetParent()) return 9;
  CRect rc;
  GetClientRect(&rc);
  const int nHeight = std::max(1, GetDefaultRowHeight(-1));
  // One row's height is set aside, and the half pixel makes an exact fit count as too small. With
  // rows of 21 pixels, a height of 210 gives 209.5 / 21 - 1 = 8.98, so 8 rows, while 211 gives 9.
  const int n = int((rc.Height() - 0.5) / nHeight - 1);
  return n > 0 ? n : 9;
}

BYTE* CQevGridTableSpe::BuildRowRequests(StockKey* pKey, BYTE cSequence, int* pLength, int, CPtrArray*, CPtrArray*,
                                         CWordArray*) {
  // Cleared first, so that each null return below comes with a length of 0.
  if (pLength) *pLength = 0;
  if (!m_pCategory) return nullptr;
  WORD wMarket = m_pageParams.stock.m_wMarketType ? m_pageParams.stock.m_wMarketType : WORD(m_pageParams.selector);
  if (wMarket & 0x40) wMarket = 0x1301;
  // Stored before the packet is made, since FillFromRankingBlock later cuts the answer to the same
  // number of rows.
  g_nRankingRows = SHORT(RowsPerCategory());
  BYTE* p = NewRequestPacket(RANKING_REQUEST_SIZE);
  if (!p) return nullptr;
  // The fields below leave gaps at bytes 3, 10 to 15, 18 to 19 and 26 to 35; this is what makes
  // them zero.
  std::memset(p, 0, RANKING_REQUEST_SIZE);
  const WORD wType = RANKING_REQUEST;
  const INT32 lRequester = GetRequesterKey();
  const WORD wTwo = 2;
  // The request asks for all nine categories whichever list builds it, so one answer serves the
  // whole page.
  const WORD wAll = RANKING_ALL_CATEGORIES;
  std::memcpy(p, &wType, 2);
  p[2] = cSequence;
  std::memcpy(p + 4, &lRequester, 4);
  std::memcpy(p + 8, &wMarket, 2);
  std::memcpy(p + 16, &wTwo, 2);
  std::memcpy(p + 20, &wMarket, 2);
  std::memcpy(p + 22, &g_nRankingRows, 2);
  std::memcpy(p + 24, &wAll, 2);
  if (pKey) *pKey = StockKey{};
  if (pLength) *pLength = RANKING_REQUEST_SIZE;
  return p;
}

// Starts behind the fixed rows, whose slots hold no ranked security. The stocks are appended, so
// the returned count includes whatever the caller's array already held.
int CQevGridTableSpe::CollectRowStocks(CPtrArray& stocks) {
  for (INT_PTR i = m_nFixedRows; i < m_rowStocks.GetSize(); ++i)
    if (m_rowStocks[i]) stocks.Add(m_rowStocks[i]);
  return int(stocks.GetSize());
}

void CQevGridTableSpe::RefreshAfterAnswer() {
  CGridStyleInfo style;
  style.flags = GSI_LOAD_ROWS;
  style.fixedColumnCount = 1;
  ApplyStyleInfo(&style);
}

int CQevGridTableSpe::ApplyStyleDefault(const PageParams* pParams, int nExtra) {
  if (auto* pList = reinterpret_cast<CPtrArray*>(nExtra))
    SetStocksFromArray(reinterpret_cast<StockRecord* const*>(pList->GetData()), int(pList->GetSize()));
  if (GetStyleFlags() & GS_STRETCH) RefreshVisibleRows();
  return CKPGridTable::ApplyStyleDefault(pParams, nExtra);
}

// ---- Rows ----

void CQevGridTableSpe::FillFromRankingBlock(const BYTE* pBlock, int nLength, UINT32 nKind) {
  if (!m_pCategory || !pBlock || nLength < 24) return;
  WORD wBit;
  SHORT nEntries;
  std::memcpy(&wBit, pBlock + 16, 2);
  std::memcpy(&nEntries, pBlock + 18, 2);
  // A block for another category is turned away before any row is touched.
  if (wBit != m_pCategory->bit) return;
  // The old rows go before the entries are counted, so an empty block leaves the list empty
  // instead of showing the previous ranking.
  ResetRows();
  if (m_nRows > m_nFixedRows) SetRowCount(m_nFixedRows);
  // The smallest of the announced entries, the rows asked for and the entries the bytes can hold.
  // A block of 168 bytes announcing 9 holds (168 - 24) / 16 = 9, but if 8 rows were asked for, 8
  // are read.
  const int n = std::min<int>({nEntries, g_nRankingRows, (nLength - 24) / int(sizeof(RankingEntry))});
  if (n < 1) return;
  std::vector<RankingEntry> entries;
  for (int i = 0; i < n; ++i) {
    RankingEntry e;
    std::memcpy(&e, pBlock + 24 + i * int(sizeof e), sizeof e);
    if (e.marketType == 0) continue;
    // The six code bytes carry no terminator of their own; the seventh, left zero, ends the
    // string.
    char code[7] = {};
    std::memcpy(code, e.code, 6);
    StockRecord* pStock = FindStock(code, e.marketType, 1, FALSE);
    if (!pStock) continue;
    // Stock and entry are added together, so entries[i] belongs to the stock at m_nFixedRows + i.
    // If the second of three entries has no stock, the third moves up into the second row.
    AddStock(pStock);
    entries.push_back(e);
  }
  if (entries.empty()) return;
  RefreshAfterAnswerIfAllowed();
  const int nNameColumn = ColumnIndexOfId(10047);
  CPageFrame* pFrame = GetActivePageFrame();
  // Only the list that is the frame's focus view gets a mark, and only if it has none, so a refill
  // does not move the user's mark.
  if (pFrame && pFrame->GetFocusView() == this && !m_FocusCell.IsValid())
    m_FocusCell = CGridCellPos(m_nFixedRows, std::max(nNameColumn, m_nFixedCols));
  const int nScale = GetChartLibraryState() ? 1 : 10000;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int nRow = m_nFixedRows + int(i);
    auto* pStock = static_cast<StockRecord*>(m_rowStocks[nRow]);
    if (nRow >= m_nRows) SetRowCount(nRow + 1);
    for (int c = 0; c < m_nCols; ++c)
      if (CGridCell* pCell = GetCell(nRow, c)) {
        // Fills the whole row first; the price and value texts are written over it further down,
        // so this order must stay.
        FillStaticCell(nRow, c, pCell, pStock, -1, 0, nullptr);
        if (nRow == m_FocusCell.row) pCell->state = kFocusRowCellFlags;
      }
    const RankingEntry& e = entries[i];
    const int nUnit = std::max(1, GetPriceUnit(&pStock->m_Key));
    const short nDecimals = short(GetPriceDecimals(&pStock->m_Key));
    char text[48];
    // A price of zero is shown as the previous close.
    FormatDetailPrice(e.price ? e.price : pStock->m_lPrevClose, pStock->m_lPrevClose, nUnit, nDecimals, text,
                      sizeof text);
    SetCellText(nRow, 10049, text, kRankingCellFlags, 0);
    // Changes, imbalances and ranges are percentages of two decimals whatever the price's; the
    // server's value scaled as a double may lie past an int and never wraps.
    if (nKind <= 6)
      FormatNumberText(double(e.value) * nScale, 0, 100, 2, text, sizeof text, 4);
    else
      FormatSignedNumber(e.value, 0, 100, 2, text, sizeof text, 0);
    SetCellText(nRow, WORD(m_nValueColumn), text, kRankingCellFlags, 0);
  }
  ResetScrollBars();
  // Has to follow the loop, since the widths depend on the texts just set.
  RecalcColumnWidths();
  if (IsLive()) InvalidateGrid();
}

// ---- Drawing ----

BOOL CQevGridTableSpe::DrawCell(CDC* pDC, int nRow, int nCol, int left, int top, int right, int bottom, double xScale,
                                double yScale, BOOL bEraseBk, DWORD lineState, CGridColumn* pColumn, DWORD* pFormat,
                                CFont* pFont, CFont* pUnderlineFont, CGridChangeRecord* pChange) {
  if (!pDC || nRow < m_nFixedRows) return FALSE;
  // The value column of the lists of percentages is drawn in the colour of the value's sign, not
  // in its column's: changes and imbalances show that sign too, as the report's 涨幅% and 委比
  // do; ranges and ratios show the bare number.
  if (nCol == 2 && m_pCategory && m_pCategory->bit != RANKING_TURNOVER_BIT)
    pColumn = m_pCategory->kind <= 5 ? &m_SignedValueColumn : nullptr;
  // Kinds 0 to 5 arrive here with the signed record, 6 and 7 with no column record, and turnover
  // with the column the caller passed.
  return CKPGridTable::DrawCell(pDC, nRow, nCol, left, top, right, bottom, xScale, yScale, bEraseBk, lineState,
                                pColumn, pFormat, pFont, pUnderlineFont, pChange);
}

int CQevGridTableSpe::DrawPlaceholder(CDC* pDC, int left, int top, int right, int bottom, CFont* pFont) {
  if (!m_pCategory || !pDC) return 0;
  // The previous font, text colour and background mode are all put back below, because the device
  // context belongs to the caller. Without a font nothing was selected, so nothing is restored.
  CFont* pOld = pFont ? pDC->SelectObject(pFont) : nullptr;
  const COLORREF old = pDC->SetTextColor(gridlook::Colour(gridlook::kHeaderText, 0xE5E5E5));
  const int nMode = pDC->SetBkMode(TRANSPARENT);
  CRect rc(left, top, right, bottom);
  pDC->DrawText(m_pCategory->title, &rc, kTitleFormat);
  pDC->SetBkMode(nMode);
  pDC->SetTextColor(old);
  if (pOld) pDC->SelectObject(pOld);
  return 0;
}

void CQevGridTableSpe::GetVisibleRowsRect(CGridCellRange* pRange, CRect* pRect) {
  // The base call supplies the first row and column and the rectangle; only the last row and the
  // last column are worked out again here.
  CKPGridTable::GetVisibleRowsRect(pRange, pRect);
  if (!pRange) return;
  CRect rc;
  GetGridClientRect(&rc);
  // A last row counts when four pixels of it show.
  int y = GetFixedRowHeight();
  // With a fixed height of 21 and rows of 21 pixels, the fourth row starts at 84. It counts when
  // the bottom is at 88 or more, and not at 87.
  int nLast = m_nFixedRows - 1;
  for (int r = pRange->minRow; r < m_nRows; ++r) {
    const int h = GetRowHeight(r);
    if (y + std::min(h, 4) > rc.bottom) break;
    nLast = r;
    y += h;
  }
  // When not even the first row shows, the base class's last row stays.
  if (nLast >= pRange->minRow) pRange->maxRow = nLast;
  // The last column is the last whose right edge fits.
  int x = GetFixedColumnWidth();
  // Starting from the first column keeps one column in the range even when it is wider than the
  // window.
  int nLastCol = pRange->minCol;
  for (int c = pRange->minCol; c < m_nCols; ++c) {
    x += GetColumnWidth(c);
    if (x > rc.right) break;
    nLastCol = c;
  }
  pRange->maxCol = std::min(nLastCol, m_nCols - 1);
}

// ---- Keys, mouse and menu ----

void CQevGridTableSpe::OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_F5) {
    // F5 acts as a double click on the list; VK_F5 in place of the mouse flags lets the handler
    // tell the two apart.
    SendMessage(WM_LBUTTONDBLCLK, VK_F5, 0);
    return;
  }
  CKPGridTable::OnGridKey(nChar, nRepCnt, nFlags);
}

void CQevGridTableSpe::OnLButtonDown(UINT nFlags, CPoint point) {
  CKPGridTable::OnLButtonDown(nFlags, point);
  CPageFrame* pFrame = GetActivePageFrame();
  if (!pFrame) return;
  // The previous view must be read before SetFocusView replaces it, or MoveFocusMark would be
  // given this list and do nothing.
  CWnd* pPrevious = pFrame->GetFocusView();
  pFrame->SetFocusView(this);
  MoveFocusMark(pPrevious, 0);
}

BOOL CQevGridTableSpe::MoveFocusMark(CWnd* pPrevious, UINT nKey) {
  // A null or a window that is not a grid becomes null here and ends in FALSE, as does a list
  // without a focus cell.
  auto* pFrom = dynamic_cast<CKPGridTable*>(pPrevious);
  if (!GetActivePageFrame() || !pFrom || pFrom == this || !::IsWindow(m_hWnd) || !::IsWindow(pFrom->m_hWnd))
    return FALSE;
  const CGridCellPos from = pFrom->GetFocusCell();
  if (!from.IsValid()) return FALSE;
  const int nFromData = pFrom->GetRowCount() - pFrom->GetFixedRowCount();
  // While the other list has rows, an arrow key leaves it only from its edge row, so inside the
  // list the mark moves row by row. An empty list has no edge and is left at once.
  if (nFromData > 0) {
    if (nKey == VK_DOWN && from.row != pFrom->GetRowCount() - pFrom->GetFixedRowCount()) return FALSE;
    if (nKey == VK_UP && from.row != pFrom->GetFixedRowCount()) return FALSE;
  }
  // The position was saved in `from`, because the old row still has to be redrawn after the mark
  // is cleared.
  pFrom->SetFocusCell(-1, -1);
  pFrom->RedrawRow(from.row);
  // With key 0 this list's focus cell is left as it is; only the other list loses its mark.
  if (nKey) {
    const int nData = m_nRows - m_nFixedRows;
    int nRow;
    if (nKey == VK_DOWN) nRow = m_nFixedRows;
    else if (nKey == VK_UP) nRow = m_nRows - m_nFixedRows;
    else nRow = (from.row < m_nRows || nData <= 0) ? from.row : m_nRows - m_nFixedRows;
    SetFocusCell(nRow, from.col);
    if (!IsCellVisible(nRow, from.col)) ScrollToCell(nRow, from.col);
    RedrawRow(nRow);
  }
  if (pFrom->IsLive()) pFrom->InvalidateGrid();
  if (IsLive()) InvalidateGrid();
  SetFocus();
  return TRUE;
}

// The popup returned belongs to `menu`, so the caller must keep `menu` alive for as long as the
// popup is used.
CMenu* CQevGridTableSpe::BuildContextMenu(CMenu& menu) {
  static const char kAddToBlock[] = "\xBC\xD3\xC8\xEB\xB5\xBD\xB0\xE5\xBF\xE9";  // 加入到板块
  if (!menu.LoadMenu(ID_RANKING_MENU)) {
    // Without the menu resource the block choices still show.
    CMenu popup, blocks;
    if (!menu.CreateMenu() || !popup.CreatePopupMenu() || !blocks.CreatePopupMenu()) return nullptr;
    // Detach hands each handle to the menu it is attached to; otherwise the local objects would
    // destroy the menus on leaving the block.
    popup.AppendMenu(MF_POPUP, UINT_PTR(blocks.Detach()), kAddToBlock);
    menu.AppendMenu(MF_POPUP, UINT_PTR(popup.Detach()), "");
  }
  CMenu* pPopup = menu.GetSubMenu(0);
  if (!pPopup) return nullptr;
  for (UINT i = 0; i < pPopup->GetMenuItemCount(); ++i) {
    CString text;
    pPopup->GetMenuString(i, text, MF_BYPOSITION);
    CMenu* pBlocks = pPopup->GetSubMenu(int(i));
    if (!pBlocks || text != kAddToBlock) continue;
    CStringArray names;
    if (CPublicData* pData = GetPublicData()) pData->GetBlockList(BLOCK_LIST_SYSTEM, &names, nullptr, "");
    // The limit keeps the commands within 26258 to 26500, the range OnCommand takes for block
    // choices.
    const int n = std::min(int(names.GetSize()), RANKING_BLOCK_LIMIT);
    for (int k = 0; k < n; ++k)
      pBlocks->InsertMenu(UINT(k), MF_BYPOSITION | MF_STRING, ID_RANKING_BLOCK_FIRST + UINT(k), names[k]);
    // The separator is added only when there are both blocks above it and the sub-menu's own items
    // below it.
    if (n > 0 && pBlocks->GetMenuItemCount() > UINT(n)) pBlocks->InsertMenu(UINT(n), MF_BYPOSITION | MF_SEPARATOR);
    break;
  }
  return pPopup;
}

BOOL CQevGridTableSpe::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT nID = LOWORD(wParam);
  if (nID >= ID_RANKING_BLOCK_FIRST && nID < ID_RANKING_BLOCK_FIRST + UINT(RANKING_BLOCK_LIMIT)) {
    // The same list the menu was filled from.
    CStringArray names;
    CPublicData* pData = GetPublicData();
    if (pData) pData->GetBlockList(BLOCK_LIST_SYSTEM, &names, nullptr, "");
    const INT_PTR k = INT_PTR(nID - ID_RANKING_BLOCK_FIRST);
    // Without public data the name list is empty and the index test fails, so pData is not used
    // when null. The test also covers a block list that has become shorter since the menu was
    // shown.
    if (StockRecord* pStock = GetFocusStock(); pStock && k < names.GetSize())
      pData->SaveBlockFile(names[k], BLOCK_ADD_RECORD, pStock, "", FALSE);
    return TRUE;
  }
  // The frame offers a command to its views first: a command that comes back here stops.
  static bool s_bForwarding = false;
  CWnd* pFrame = GetParentFrame();
  if (s_bForwarding || !pFrame) return CKPGridTable::OnCommand(wParam, lParam);
  // The flag is static, hence shared by all nine lists: a command the frame passes to a different
  // list stops there too.
  s_bForwarding = true;
  pFrame->SendMessage(WM_COMMAND, wParam, 0);
  s_bForwarding = false;
  return TRUE;
}

void CQevGridTableSpe::ContextMenu(CPoint) {
  CMenu menu;
  CMenu* pPopup = BuildContextMenu(menu);
  if (!pPopup) return;
  // The position passed in is ignored; the popup opens at the cursor, in screen coordinates.
  CPoint point;
  ::GetCursorPos(&point);
  TrackToolkitPopupMenu(this, pPopup->GetSafeHmenu(), point.x, point.y, 0x801);
}
