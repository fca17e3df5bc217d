// The table base: hit tests, hover, selection, keys, the wheel, the order hint and the
// real-time quote request.
#include "platform/platform.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/views/ViewObject.h"
#include "charts/panels/tables/DrawRTable.h"
#include "core/connections/QevComm.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "formula/values/FontItem.h"
#include "platform/afx/wnd/DC.h"
#include "platform/win/Input.h"

namespace {

// A device context of the view's window with the table font, for hit tests.
class CHitDC {
 public:
  CHitDC(CViewObject* pView, CFont* pFont) : m_dc(pView ? pView->GetWindow() : nullptr) {
    if (pFont) m_pOld = m_dc.SelectObject(pFont);
  }
  // The old font goes back here because m_dc is destroyed after this body and releases the context
  // then.
  ~CHitDC() {
    if (m_pOld) m_dc.SelectObject(m_pOld);
  }
  CDC* Get() { return &m_dc; }

 private:
  CClientDC m_dc;
  CFont* m_pOld = nullptr;
};

}  // namespace

// Copies the fields to fixed offsets, the last of which ends at byte 52, so pOut must have room
// for 52 bytes. Bytes 0 to 3 stay zero from the memset.
void WriteStockRecord52(const StockRecord& record, BYTE* pOut) {
  std::memset(pOut, 0, 52);
  std::memcpy(pOut + 4, &record.m_Key, 8);
  std::memcpy(pOut + 12, record.m_szName, 16);
  std::memcpy(pOut + 28, record.m_szPinyin, 16);
  std::memcpy(pOut + 44, &record.m_lPrevClose, 4);
  std::memcpy(pOut + 48, &record.m_dwAvgVolume, 4);
}

// The packet is 20 bytes of header and one 8-byte key, 28 in all, and belongs to the caller.
// Without a stock the result is null with length 0, which AppendRequest takes as nothing to add.
BYTE* BuildQuoteRequest(const StockRecord* pStock, DWORD dwRequester, BYTE cSequence, int* pLength) {
  if (pLength) *pLength = 0;
  if (!pStock) return nullptr;
  BYTE* p = NewRequestPacket(28);
  RequestHeader h{};
  h.m_wType = 0x0201;
  h.m_cSequence = cSequence;
  h.m_lRequester = (INT32)dwRequester;
  h.m_Key = pStock->m_Key;
  h.m_nCount = 1;
  WriteRequestHeader(h, p, 28);
  std::memcpy(p + 20, &pStock->m_Key, 8);
  if (pLength) *pLength = 28;
  return p;
}

int CDrawRTable::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                              CPtrArray* pStocks, int, LPARAM) {
  if (pCount) *pCount = 0;
  int nLength = 0;
  BYTE* p = BuildQuoteRequest(GetStockRecord(), GetId(), (BYTE)nSequence, &nLength);
  // A null packet means that there is no stock, so this return also protects the GetStockRecord()
  // dereference below. From here on the packet belongs to pPackets, or AppendRequest has already
  // freed it.
  if (!AppendRequest(p, nLength, pPackets, pLengths)) return 0;
  // The security is subscribed with the batch, so that the quote pushes name it.
  if (pStocks) {
    StockRecord* pListed = FindStockByCode(&GetStockRecord()->m_Key, FALSE);
    if (pListed && !IsStockInList(pListed, pStocks)) pStocks->Add(pListed);
  }
  if (pCount) *pCount = 1;
  return 1;
}

// Returns the first cell in index order whose adjusted text rectangle holds the point, or -1.
// HitTestCell sets both flags, to search from the start cell among value cells; HitTest clears
// both, to search from cell 0 among all kinds.
int CDrawRTable::FindCellAt(int x, int y, CDC* pDC, BOOL bFromStart, BOOL bValuesOnly) const {
  auto* self = const_cast<CDrawRTable*>(this);
  const int nStart = bFromStart ? StartCell() : 0;
  if (nStart < 0) return -1;
  const POINT pt{x, y};
  for (int i = nStart; i < (int)m_CellTexts.size(); ++i) {
    const CPoint cell = CellFromIndex(i);
    if (cell.y >= m_nUsedRowCount) break;
    RECT rc;
    if (!GetCellRect(cell.x, cell.y, &rc)) {
      // From the start cell, a cell without a rectangle ends the walk. From cell 0 it is merely
      // skipped, so that later cells are still tested.
      if (bFromStart) break;
      continue;
    }
    self->AdjustCellTextRect(&rc, i, pDC);
    if (!::PtInRect(&rc, pt)) continue;
    if (bValuesOnly) {
      const RTableItem* pItem = GoverningItem(cell.x, cell.y);
      if (!pItem || !(pItem->flags & RTI_VALUES)) continue;
    }
    return i;
  }
  return -1;
}

// Returns the cell index plus one, so cell 0 gives 1, and -1 for a miss; 0 is not a result. The
// out parameters are written on a hit only.
int CDrawRTable::HitTestCell(int x, int y, CViewObject* pView, RTableItem** ppItem, CString* pText) {
  if (!m_pFontItem || m_nUsedRowCount <= 0 || StartCell() < 0) return -1;
  CHitDC dc(pView ? pView : m_pView, TableFont());
  const int nIndex = FindCellAt(x, y, dc.Get(), TRUE, TRUE);
  if (nIndex < 0) return -1;
  const CPoint cell = CellFromIndex(nIndex);
  if (ppItem) *ppItem = GoverningItem(cell.x, cell.y);
  if (pText) *pText = m_CellTexts[(size_t)nIndex];
  return nIndex + 1;
}

int CDrawRTable::OnMouseMove(UINT, int x, int y, LPARAM) {
  if (HasStyle(RTS_HISTORY) || !m_pView) return 0;
  POINT pt{x, y};
  m_pView->DPtoLP(&pt);
  const int nHit = HitTestCell(pt.x, pt.y, m_pView, nullptr, nullptr);
  if (nHit > 0) {
    HCURSOR hHand = ::LoadCursor(nullptr, IDC_HAND);
    if (hHand) {
      // The hit is one-based and m_nHoverCell zero-based: hit 3 is stored as 2, and -1 stands for
      // no hover.
      m_nHoverCell = nHit - 1;
      RedrawTable(m_pView);
      ::SetCursor(hHand);
      return 1;
    }
  }
  if (m_nHoverCell != -1) RedrawTable(m_pView);
  m_nHoverCell = -1;
  return 0;
}

int CDrawRTable::PrepareContextMenu(CMenu*, int x, int y, UINT, LPARAM) {
  if (HasStyle(RTS_HISTORY)) return 0;
  if (HitTestCell(x, y, m_pView, nullptr, nullptr) < 0) return 0;
  // The point of the menu is kept in the marked-cell fields as x and y, not as a column and row.
  // OnLButtonDblClk reads it back for the kinds 2 to 5.
  m_nMarkedColumn = x;
  m_nMarkedRow = y;
  return 1;
}

int CDrawRTable::OnLButtonDown(UINT, int, int, LPARAM) { return 0; }

int CDrawRTable::OnLButtonDblClk(UINT nKind, int x, int y, LPARAM) {
  if (HasStyle(RTS_HISTORY)) return 0;
  CDataProvider* pProvider = m_pView ? GetDataProvider(m_pView) : nullptr;
  if (!pProvider) return 0;
  // These kinds ignore the x and y passed in and use the point that PrepareContextMenu stored, so
  // that the hint is for the cell on which the menu was opened.
  if (nKind >= 2 && nKind <= 5) {
    x = m_nMarkedColumn;
    y = m_nMarkedRow;
  }
  CString text;
  if (HitTestCell(x, y, m_pView, nullptr, &text) < 0) return 0;
  PanelOrderHint hint{};
  // Kind 2 gives 0, 3 gives 1 and 4 gives 4; every other kind, not just 5, gives 5.
  hint.kind = nKind == 2 ? 0 : nKind == 3 ? 1 : nKind == 4 ? 4 : 5;
  if (const StockRecord* pStock = GetStockRecord()) WriteStockRecord52(*pStock, hint.stock);
  // The value after the marker; the units that may follow it end the number.
  LPCSTR psz = text;
  // One leading character at most is skipped. "^12.34" becomes 12.34, while " -3.5" still reaches
  // atof with its sign, which fabs then drops.
  if (*psz == '+' || *psz == '-' || *psz == ' ' || *psz == '^' || *psz == '`' || *psz == '~') ++psz;
  hint.price = (float)std::fabs(std::atof(psz));
  hint.reserved = 0;
  // The hint lives on this stack frame, so its address is valid only until the call returns.
  pProvider->OnProviderCommand(ID_PANEL_ORDER_HINT, (LPARAM)&hint);
  return 1;
}

// Selects cells of column 0 only. Returns the index plus one, or 0 for a miss, unlike HitTestCell
// with its -1.
int CDrawRTable::HitTest(int x, int y, CViewObject* pView, int nByIndex, LPARAM) {
  if (!HasStyle(RTS_SELECTABLE)) return 0;
  if (!pView) pView = m_pView;
  CHitDC dc(pView, TableFont());
  const int nIndex = FindCellAt(x, y, dc.Get(), FALSE, FALSE);
  if (nIndex < 0) return 0;
  const CPoint cell = CellFromIndex(nIndex);
  if (cell.x != 0 || cell.y >= m_nUsedRowCount) return 0;
  if (nByIndex) {
    SelectCellByIndex(nIndex, pView);
  } else if (cell.x != m_nMarkedColumn || cell.y != m_nMarkedRow) {
    // Negative marks mean that no cell was marked before, so there is no old cell to redraw.
    if (m_nMarkedColumn >= 0 && m_nMarkedRow >= 0) RedrawCell(m_nMarkedColumn, m_nMarkedRow, pView);
    m_nMarkedColumn = 0;
    m_nMarkedRow = cell.y;
    RedrawCell(0, cell.y, pView);
  }
  return nIndex + 1;
}

int CDrawRTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { return OnKeyDown(nChar, nRepCnt, nFlags, m_pView); }

// Moves the marked row and scrolls it into view. Returns 1 when a new row was set and 0 when the
// key is not handled or has nowhere to go.
int CDrawRTable::OnKeyDown(UINT nChar, UINT, UINT, CViewObject* pView) {
  if (m_CellTexts.empty() || m_nUsedRowCount <= 0 || m_nMarkedColumn < 0 || m_nMarkedRow < 0) return 0;
  RedrawCell(m_nMarkedColumn, m_nMarkedRow, pView);
  const int nRow = m_nMarkedRow;
  int nNew = nRow;
  switch (nChar) {
    case VK_UP:
      if (nRow - 1 < 0) return 0;
      nNew = nRow - 1;
      break;
    case VK_LEFT:
      // With groups of 10 rows, row 13 goes to row 3; from row 3 the result would be -7, so the
      // key is refused.
      if (m_nGroupCount < 2 || nRow - m_nRowsPerGroup < 0) return 0;
      nNew = nRow - m_nRowsPerGroup;
      break;
    case VK_RIGHT:
      if (m_nGroupCount < 2) return 0;
      nNew = nRow + m_nRowsPerGroup;
      // A row past the used ones wraps to the first group.
      if (nNew >= m_nUsedRowCount) nNew %= m_nRowsPerGroup;
      break;
    case VK_DOWN: {
      RECT rc;
      // Asks for the rectangle of the row just past the last used one. If even that lies inside
      // the table's area, every row fits and the key does nothing.
      const BOOL bFits = GetCellRect(m_nMarkedColumn, m_nUsedRowCount, &rc) && rc.bottom <= m_rcCurrent.bottom &&
                         rc.right <= m_rcCurrent.right;
      if (bFits || nRow + 1 >= m_nUsedRowCount) return 0;
      nNew = nRow + 1;
      break;
    }
    default:
      return 0;
  }
  m_nMarkedRow = nNew;
  RECT rc;
  if (GetCellRect(m_nMarkedColumn, nNew, &rc)) m_rcDrawn = rc;
  SetFirstVisibleCell(pView, m_nMarkedColumn, nNew);
  if (CViewObject* p = pView ? pView : m_pView) p->RedrawObject(this);
  return 1;
}

int CDrawRTable::OnMouseWheel(UINT, short zDelta, int x, int y) {
  if (!m_rcCurrent.PtInRect(CPoint(x, y))) return 0;
  // One wheel notch is 120. A delta of 240 gives n = 2 and two VK_UP steps; -120 gives n = -1 and
  // one VK_DOWN. The sign of n lets at most one of the loops run.
  const int n = zDelta / 120;
  for (int i = 0; i < n; ++i) OnKeyDown(VK_UP, 1, 0, m_pView);
  for (int i = 0; i < -n; ++i) OnKeyDown(VK_DOWN, 1, 0, m_pView);
  return 1;
}

HCURSOR CDrawRTable::GetCursor() {
  return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_PANEL_TABLE_CURSOR));
}

BOOL CDrawRTable::IsTableStock(const StockKey* pKey) {
  const StockRecord* pStock = GetStockRecord();
  return pStock && IsSameStockKey(&pStock->m_Key, pKey);
}

// Takes over pRecord whatever happens: it goes into the batch or is freed, so the caller must not
// free it. Both lists grow together, which keeps a packet and its length at the same index.
int CDrawRTable::AppendRequest(BYTE* pRecord, int nLength, CPtrArray* pPackets, CWordArray* pLengths) {
  if (!pRecord) return 0;
  if (!pPackets || !pLengths) {
    FreeRequestPacket(pRecord);
    return 0;
  }
  pPackets->Add(pRecord);
  pLengths->Add((WORD)nLength);
  return 1;
}

// The result points into the notice's own data and is neither copied nor handed over. *pLength is
// written on success only, so callers must test the pointer first.
const BYTE* CDrawRTable::TakenPacket(const CommNotify* pNotice, int* pLength) const {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || m_Stocks.empty()) return nullptr;
  const int nLength = (int)pNotice->done;
  if (nLength < 20 || !IsCurrentPacket(pNotice->data)) return nullptr;
  if (pLength) *pLength = nLength;
  return pNotice->data;
}
