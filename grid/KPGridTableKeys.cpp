// The report table's keys, mouse, menus, drag and block editing: keys offered to the host
// first, function keys that switch pages, page turning, context menus, dragging a security
// onto the host page, the opening of a row's page and the editing of a watch list.
#include <algorithm>
#include <cstdlib>

#include "chartlib/data/PageFrame.h"
#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/views/PageView.h"
#include "chartlib/views/ShellCommands.h"
#include "chartlib/views/ViewObject.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevTabCtrl.h"
#include "core/base/Paths.h"
#include "core/base/RegisteredMessages.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "grid/GridStockPages.h"
#include "grid/KPGridTable.h"
#include "grid/PacketDelivery.h"
#include "core/base/KeptFile.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"

namespace {

const UINT s_nMsgKeysParent = ::RegisterWindowMessage("QEV_PARENT_MSG");

constexpr UINT kKeysDropMessage = WM_USER + 101;
constexpr int kKeysCorrelationColumn = 11324;
constexpr DWORD kKeysEmbeddedTables = 0x1000000;
constexpr int kKeysDefaultPage = -1;
constexpr int kKeysGeneralMenu = 31906;
constexpr UINT kKeysWatchListCommand = 29997;

BOOL IsLiveKeysWindow(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

// The chart pages that keep their kind when the security changes: the technical-analysis
// (K-line) pages of a stock-group index (36), of a security (105) and its kept variant (117).
BOOL IsKLinePageType(int nType) { return nType == 36 || nType == 105 || nType == 117; }

// The page of a page template, opened (or found) by the shell; null without a shell.
CPageFrame* OpenKeysPage(int nTemplateId) {
  IShellCommands* pShell = GetShellCommands();
  return pShell ? pShell->OpenPageByTemplate(nTemplateId, TRUE) : nullptr;
}

// The window of a page view, or null.
CWnd* KeysPageWindow(IPageView* pView) { return pView ? pView->GetPageWnd() : nullptr; }

// The price columns of a quote (else the current price is taken).
BOOL IsQuotePriceColumn(int nId) {
  switch (nId) {
    case 10048: case 10049: case 10053: case 10054: case 10055: case 10056:
    case 10059: case 10061: case 10063: case 10069:
      return TRUE;
    default:
      return nId >= 10102 && nId <= 10120 && nId % 2 == 0;
  }
}

// No standard page names are installed per market: the default page shows the security.
BOOL GetMarketIntradayPageName(WORD, int, CString& name) {
  name.Empty();
  return FALSE;
}

BOOL OpensStockInCurrentPage() {
  CPublicData* pData = GetPublicData();
  return pData && (pData->m_dwOptionFlags[1] & 1) != 0;
}

CPageFrame* PageFrameOfWindow(CWnd* pWnd) {
  for (; pWnd; pWnd = pWnd->GetParent())
    if (auto* pFrame = DYNAMIC_DOWNCAST(CPageFrame, pWnd)) return pFrame;
  return nullptr;
}

}  // namespace

// ---- Host view ----

// The drop window may be any page view its table window was given; a host is a page view of
// embedded tables.
BOOL CKPGridTable::HasHostView() {
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent()) {
    IPageView* pView = PageViewOf(pWnd);
    if (!pView) continue;
    if (!pView->GetPageObject()->TestHostStyleEx(kKeysEmbeddedTables)) return FALSE;
    m_pDropWnd = pWnd;
    return TRUE;
  }
  return FALSE;
}

IPageView* CKPGridTable::GetHostView() {
  if (IPageView* pView = PageViewOf(m_pDropWnd); pView && IsLiveKeysWindow(m_pDropWnd)) return pView;
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent())
    if (IPageView* pView = PageViewOf(pWnd)) return pView;
  return nullptr;
}

// ---- Keys ----

void CKPGridTable::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) { OnGridKey(nChar, nRepCnt, nFlags); }

void CKPGridTable::OnGridKey(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // 1. Hosts that take keys of their own see them first; they may rewrite the key. The shell's
  // splitter and the right-hand panels are known by their class names.
  CWnd* pParent = GetParent();
  if (pParent && (TkIsKindOfClassNamed(pParent, "CKPSplitterWnd") || pParent->IsKindOf(RUNTIME_CLASS(CQevTabCtrl)) ||
                  pParent->IsKindOf(RUNTIME_CLASS(CQevBaseDialog)) || TkIsKindOfClassNamed(pParent, "CDefRightBase"))) {
    INT32 record[7] = {};
    record[2] = WM_KEYDOWN;
    record[3] = INT32(nChar);
    if (pParent->SendMessage(s_nMsgKeysParent, WPARAM(this), LPARAM(record)) != 0) return;
    nChar = UINT(record[3]);
  }
  // 2. The grid's own keys.
  CKPGridCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
  // 3. The page keys.
  switch (nChar) {
    case VK_RETURN:
    case VK_F5:
      SendMessage(WM_LBUTTONDBLCLK, VK_RETURN, 0);
      break;
    case VK_SUBTRACT:
    case 189:  // the minus key of the main keyboard
      StartAutoScroll(m_autoScrollMode == -1 ? 3 : -1);
      break;
    case VK_F3:
    case VK_F4:
      if (CPageFrame* pFrame = OpenKeysPage(kKeysDefaultPage))
        if (CView* pView = pFrame->GetActiveView()) pView->SendMessage(WM_KEYDOWN, nChar, 0);
      break;
    case VK_F6:
      if (CPageFrame* pFrame = OpenKeysPage(26201))
        if (IPageView* pView = pFrame->GetCurrentPageView()) pView->RefreshView(CPoint(0, 0));
      break;
    case VK_F12:
      if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_COMMAND, 28912, 0);
      break;
    case VK_INSERT:
      // As the row's menu offers it ("加入到自选板块\tIns"): the row's security joins the watch
      // list, or leaves it when it is there already.
      if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_COMMAND, kKeysWatchListCommand, 0);
      break;
    default:
      break;
  }
}

void CKPGridTable::OnGridSysKey(UINT nChar) {
  if (nChar == VK_F10)
    if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_COMMAND, 30014, 0);
}

void CKPGridTable::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) { ForwardCharToFrame(nChar, nRepCnt, nFlags); }

void CKPGridTable::ForwardCharToFrame(UINT nChar, UINT, UINT) {
  if (CPageFrame* pFrame = GetActivePageFrame()) pFrame->SendMessage(WM_CHAR, nChar, LPARAM(0xFFFF0000));
}

// ---- Mouse and menus ----

void CKPGridTable::OnRButtonUp(UINT nFlags, CPoint point) {
  (void)nFlags;
  if (IPageView* pHost = GetHostView()) SetFrameFocusView(pHost->GetPageWnd());
  const CGridCellPos cell = CellFromPoint(point.x, point.y);
  if (cell.row >= 0 && cell.row < m_nFixedRows) {
    m_nContextColumn = cell.col;
    CPoint screen = point;
    ClientToScreen(&screen);
    HeaderContextMenu(GetItemText(cell.row, cell.col), screen.x, screen.y);
    return;
  }
  if (HasHostView() || (PageViewOf(m_pDropWnd) && IsLiveKeysWindow(m_pDropWnd))) {
    IPageView* pView = PageViewOf(m_pDropWnd);
    CPoint screen;
    ::GetCursorPos(&screen);
    m_nLastContextMenu = m_nRows > m_nFixedRows ? 0 : kKeysGeneralMenu;
    pView->OnContextMenuAt(screen);
    return;
  }
  ContextMenu(point);
}

void CKPGridTable::ContextMenuAtCursor(CWnd*, CPoint) {
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  OnRButtonUp(0, point);
}

void CKPGridTable::ContextMenu(CPoint point) {
  if (TkIsKindOfClassNamed(this, "CGridTableDetailBase")) return;
  CWnd* pParent = GetParent();
  CWnd* pGrand = pParent ? pParent->GetParent() : nullptr;
  IPageView* pView = PageViewOf(pGrand);
  if (pParent && TkIsKindOfClassNamed(pParent, "CDefRightBase") && pView && pView->IsActiveUnit()) {
    ClientToScreen(&point);
    pView->OnContextMenuAt(point);
    return;
  }
  // A grid of a page's table window: the page's own context menu.
  if (IPageView* pPage = GetHostView()) {
    ClientToScreen(&point);
    pPage->OnContextMenuAt(point);
  }
}

void CKPGridTable::OnMouseMove(UINT nFlags, CPoint point) {
  const CGridCellPos cell = CellFromPoint(point.x, point.y);
  if (cell.row >= 0 && cell.row < m_nFixedRows && cell.col >= 0) {
    CGridColumn* pColumn = GetColumnDefAt(cell.col);
    if (pColumn && pColumn->id == kKeysCorrelationColumn) {
      ::SetCursor(::LoadCursor(nullptr, IDC_HAND));
      CPoint screen = point;
      ClientToScreen(&screen);
      ShowTipDialog(screen.x, screen.y, "\xCC\xE1\xCA\xBE",  // 提示
                    "\xCF\xE0\xB9\xD8\xCF\xB5\xCA\xFD\xCA\xC7\xBC\xDB\xB8\xF1\xD7\xDF\xCA\xC6\xD6\xAE\xBC\xE4\xCF\xE0"
                    "\xB9\xD8\xB3\xCC\xB6\xC8\xB5\xC4\xD6\xB8\xB1\xEA\xA3\xAC\xC8\xA1\xD6\xB5\xB7\xB6\xCE\xA7\xCE\xAA"
                    "-1\xD6\xC1" "1\xD6\xAE\xBC\xE4\xA3\xAC\r\n\xB8\xC3\xD6\xB8\xB1\xEA\xBD\xD3\xBD\xFC" "1\xB1\xED\xCA"
                    "\xBE\xBC\xDB\xB8\xF1\xCD\xAC\xCF\xF2\xB1\xE4\xB6\xAF\xA3\xAC\xB7\xB4\xD6\xAE\xBD\xD3\xBD\xFC-1\xB1"
                    "\xED\xCA\xBE\xB7\xB4\xCF\xF2\xB1\xE4\xB6\xAF\xA1\xA3",
                    0, FALSE);
    }
  }
  CKPGridCtrl::OnMouseMove(nFlags, point);
}

// ---- Drag ----

int CKPGridTable::TrackDrag(UINT, CPoint point) {
  const CGridCellPos cell = CellFromPoint(point.x, point.y);
  if (cell.row < m_nFixedRows || cell.col < 0 || cell.col >= m_nFixedCols) return 0;
  CRect rect;
  if (!GetCellRect(cell.row, cell.col, &rect)) return 0;
  rect.DeflateRect(2, 2);
  if (!rect.PtInRect(point)) return 0;
  LoadCursors();
  SetCapture();
  if (m_nTimerID) {
    KillTimer(m_nTimerID);
    m_nTimerID = 0;
  }
  CPoint end = point;
  BOOL bDone = FALSE, bCancelled = FALSE;
  CRect client;
  GetClientRect(&client);
  MSG msg;
  while (!bDone && ::GetMessage(&msg, nullptr, 0, 0)) {
    switch (msg.message) {
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) bDone = bCancelled = TRUE;
        break;
      case WM_MOUSEMOVE:
        end = CPoint(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        if (msg.hwnd != m_hWnd) {
          ::MapWindowPoints(msg.hwnd, m_hWnd, &end, 1);
        }
        ::SetCursor(client.PtInRect(end) ? s_hDragInsideCursor : s_hDragOutsideCursor);
        break;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        end = CPoint(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        if (msg.hwnd != m_hWnd) ::MapWindowPoints(msg.hwnd, m_hWnd, &end, 1);
        bDone = TRUE;
        break;
      default:
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
        break;
    }
  }
  ReleaseCapture();
  return DropDragged(point, end, bCancelled);
}

int CKPGridTable::DropDragged(CPoint start, CPoint end, BOOL bCancelled) {
  if (bCancelled || end.x == start.x) return 0;
  StockRecord* pStock = GetFocusStock();
  if (!pStock || !IsLiveKeysWindow(m_pDropWnd)) return 0;
  m_dropRecord = {1, this, pStock};
  m_pDropWnd->SendMessage(kKeysDropMessage, WPARAM(this), LPARAM(&m_dropRecord));
  return 1;
}

StockRecord* CKPGridTable::GetFocusStock() {
  int nRow = m_LeftClickDownCell.row;
  if (nRow < m_nFixedRows || nRow >= m_nRows) nRow = m_FocusCell.row;
  return GetRowStock(nRow);
}

int CKPGridTable::GetCellQuote(int x, int y, CellQuoteRecord* pRecord) {
  if (!pRecord) return 0;
  const CGridCellPos cell = CellFromPoint(x, y);
  if (cell.row < m_nFixedRows || cell.col < 0) return 0;
  int nCol = cell.col;
  CGridColumn* pColumn = GetColumnDefAt(nCol);
  if (!pColumn || !IsQuotePriceColumn(pColumn->id)) nCol = ColumnIndexOfId(10049);
  if (nCol < 0) return 0;
  CString text = GetItemText(cell.row, nCol);
  text.Remove('+');
  text.Trim();
  if (text.IsEmpty()) return 0;
  StockRecord* pStock = GetRowStock(cell.row);
  if (!pStock) return 0;
  memcpy(&pRecord->stock, &pStock->m_Key, sizeof pRecord->stock);
  pRecord->price = atof(text);
  return 1;
}

// ---- Block editing ----

BOOL RewriteBlockSafely(LPCSTR pszBlock, const CPtrArray& stocks) {
  CPublicData* pData = GetPublicData();
  const CString name = CString(pszBlock).Trim();
  if (!pData || name.IsEmpty()) return FALSE;
  CPtrArray list;
  for (INT_PTR i = 0; i < stocks.GetSize(); ++i)
    if (stocks[i]) list.Add(stocks[i]);
  const CString folder = GetPathOfType(PATH_BLOCK, 0);
  const CString scratch = name + "~new";
  BOOL bOk = pData->SaveBlockFile(scratch, BLOCK_CREATE, nullptr, "", FALSE) != 0;
  if (bOk && list.GetSize() > 0) bOk = pData->SaveBlockFile(scratch, BLOCK_ADD_RECORDS, &list, "", FALSE) != 0;
  if (bOk) bOk = CommitKeptFile(folder + scratch + ".blk", folder + name + ".blk");
  if (bOk) return TRUE;
  ::DeleteFile(folder + scratch + ".blk");
  CString line;
  line.Format("\xB0\xE5\xBF\xE9\xD0\xB4\xC8\xEB\xCA\xA7\xB0\xDC: %s", LPCSTR(name));  // 板块写入失败
  WriteQuelboError("KPGridTableKeys", __LINE__, line);
  AfxMessageBox(line + "\xA3\xAC\xB0\xE5\xBF\xE9\xB1\xA3\xB3\xD6\xD4\xAD\xD1\xF9\xA1\xA3",  // ，板块保持原样。
                MB_OK | MB_ICONWARNING);
  return FALSE;
}

int CKPGridTable::RemoveSecurityFromList(BOOL bSave, StockRecord* pStock) {
  if (!pStock) pStock = GetFocusStock();
  for (INT_PTR i = m_rowStocks.GetSize() - 1; i >= m_nFixedRows; --i)
    if (m_rowStocks[i] == pStock) m_rowStocks.RemoveAt(i);
  const CString block = m_pageParams.GetName();
  if (bSave && !block.IsEmpty()) RewriteBlockSafely(block, m_rowStocks);
  CGridStyleInfo info;
  info.flags = GSI_LOAD_ROWS;
  info.rowCount = m_nRows;
  info.fixedRowCount = m_nFixedRows;
  info.fixedColumnCount = m_nFixedCols;
  ApplyStyleInfo(&info);
  RequestRowData(-1, -1, 1, 0);
  return 1;
}

int CKPGridTable::DeleteSelectedRows(CString* pBlockName) {
  CArray<int, int> rows;
  for (int r = m_nFixedRows; r < m_nRows; ++r)
    if (IsCellSelected(r, m_nFixedCols)) rows.Add(r);
  if (rows.GetSize() == 0) return 0;
  CPtrArray remaining;
  for (int r = m_nFixedRows; r < m_nRows; ++r) {
    BOOL bSelected = FALSE;
    for (INT_PTR k = 0; k < rows.GetSize() && !bSelected; ++k) bSelected = rows[k] == r;
    if (!bSelected) remaining.Add(GetRowStock(r));
  }
  const CString block = pBlockName ? *pBlockName : m_pageParams.GetName();
  // The old contents stay until the new ones are complete.
  if (!block.IsEmpty() && !RewriteBlockSafely(block, remaining)) return 0;
  for (INT_PTR k = rows.GetSize() - 1; k >= 0; --k) {
    StockRecord* pStock = GetRowStock(rows[k]);
    DeleteRow(rows[k]);
    for (INT_PTR i = m_rowStocks.GetSize() - 1; i >= m_nFixedRows; --i)
      if (m_rowStocks[i] == pStock) {
        m_rowStocks.RemoveAt(i);
        break;
      }
  }
  ClearSelection();
  InvalidateGrid();
  return 0;
}

int CKPGridTable::MoveRow(int nFrom, int nTo, int) {
  const int nSize = int(m_rowStocks.GetSize());
  if (nFrom == nTo || nFrom < m_nFixedRows || nTo < m_nFixedRows || nFrom >= nSize || nTo > nSize) return 0;
  void* pEntry = m_rowStocks[nFrom];
  m_rowStocks.RemoveAt(nFrom);
  if (nTo > nFrom) --nTo;
  m_rowStocks.InsertAt(nTo, pEntry);
  const int nClass = m_pageParams.selector & 0xF00;
  if ((nClass == 0x200 || nClass == 0x300) && !m_pageParams.GetName().IsEmpty())
    RewriteBlockSafely(m_pageParams.GetName(), m_rowStocks);
  if (IsPaged()) Paginate(nSize - m_nFixedRows, nTo, 0);
  OnPageTurned(0, 0);
  return 1;
}

int CKPGridTable::PushFocusToLinked(BOOL bCheck) {
  auto* pLinked = static_cast<CViewObject*>(m_linkedObject);
  StockRecord* pStock = GetFocusStock();
  if (!pLinked || !pStock) return 0;
  PageParams pp{};
  pp.type = 272;
  pp.selector = 0x200;
  memcpy(pp.name, pStock->GetName(), std::min<size_t>(8, strlen(pStock->GetName())));
  if (bCheck)
    if (PageParams* pOld = pLinked->GetPageParams(); pOld && memcmp(pOld->name, pp.name, 8) == 0) return 0;
  pLinked->SetPageParams(&pp);
  pLinked->RefreshPage(WPARAM(-1), LPARAM(-1));
  return 1;
}

CString CKPGridTable::GetExportFolder() { return GetPathOfType(PATH_SAVE_GRID, 0); }

int CKPGridTable::ExportToText() {
  CString title = GetGridTitle();
  title.Trim();
  if (title.IsEmpty()) title = "Report";
  return ExportToCsv(GetExportFolder() + title + ".TXT");
}

// ---- The page of a security ----

CPageFrame* OpenStockInPage(StockRecord* pStock, CWnd* pFocus, CWnd* pView, UINT nKey) {
  if (!pStock) return nullptr;
  const WORD wType = pStock->m_Key.m_wMarketType;
  // 1. A block opens its block report.
  if ((wType & 0xFFF0) == 0x1400) {
    if (nKey != VK_F5)
      if (CPageFrame* pFrame = GetActivePageFrame()) {
        DragData drag;
        drag.command = 4101;
        drag.SetText(pStock->GetName());
        pFrame->SendMessage(g_nMsgCompileDragData, 4101, LPARAM(&drag));
      }
    return nullptr;
  }
  IPageView* pCut = PageViewOf(pView);
  // 2. A page of embedded tables takes the security itself.
  if (pCut && pCut->GetPageObject()->TestHostStyleEx(kKeysEmbeddedTables)) {
    if (pCut->GetLinkedPageView()) pView->SendMessage(WM_COMMAND, 30013, 0);
    else if (CPageFrame* pFrame = PageFrameOfWindow(pView))
      DeliverPacketToView(KeysPageWindow(pFrame->GetCurrentPageView()), 13, pStock);
    return nullptr;
  }
  auto* pGrid = DYNAMIC_DOWNCAST(CKPGridTable, pFocus);
  // 3. A multi-view page passes it to its views.
  if (pGrid && pCut && nKey != VK_F5 && pGrid->HasHostView()) {
    CPageFrame* pFrame = PageFrameOfWindow(pView);
    CPtrArray* pViews = pFrame ? pFrame->GetFrameViews() : nullptr;
    if (pViews && pViews->GetSize() > 1) {
      BOOL bTaken = FALSE;
      for (INT_PTR i = 0; i < pViews->GetSize(); ++i)
        bTaken |= DeliverPacketToView(static_cast<CWnd*>(pViews->GetAt(i)), 13, pStock) != 0;
      if (bTaken) {
        pFocus->SetFocus();
        return nullptr;
      }
    } else if (OpensStockInCurrentPage()) {
      pView->SendMessage(WM_COMMAND, 30013, 0);
      return nullptr;
    }
  }
  // 4. and 5. The market's intraday page, or the default page.
  CPageFrame* pOpened = nullptr;
  const BOOL bIndex = IsStockIndexType(wType);
  if (!OpensStockInCurrentPage()) {
    CPageFrame* pFrame = pFocus ? PageFrameOfWindow(pFocus) : nullptr;
    if (!pFrame) pFrame = GetActivePageFrame();
    CString name;
    if (!bIndex && pFrame && GetMarketIntradayPageName(wType, 30013, name)) pOpened = pFrame->OpenPageWithStock(name, &pStock->m_Key);
    if (!pOpened) {
      SetPageReadyFlag(0);
      pOpened = OpenKeysPage(kKeysDefaultPage);
      SetPageReadyFlag(1);
    }
  } else {
    pOpened = OpenKeysPage(kKeysDefaultPage);
  }
  if (!pOpened || !pFocus) return pOpened;
  if (IPageView* pPage = pOpened->GetCurrentPageView()) {
    // The page changes to the security: it builds the security's chart page (the intraday page
    // of a stock, the index page of an index), which asks for its data, and steps through the
    // grid's rows from there. The default page is one window that is found again: when it still
    // shows the K-line page of the security before, the row's security comes on its intraday
    // page all the same, as on a page opened new.
    PageParams* pShown = pPage->GetTableWindow() ? nullptr : pPage->GetPageParams();
    const BOOL bWasKLine = pShown && IsKLinePageType(pShown->type);
    if (bWasKLine) pShown->type = 0;
    CPtrArray rows;
    if (pGrid) pGrid->CollectRowStocks(rows);
    const int nChanged = pPage->ChangeStock(pStock, 1, 0, rows.GetSize() ? &rows : nullptr);
    // The K-line page it showed goes with its bars, as the page it was replaced by: the row's
    // K-line page (F5) reads the security's days anew, as on a page opened new.
    if (CViewObject* pObject = pPage->GetPageObject(); bWasKLine && nChanged && pObject)
      if (CKPBase* pOld = pObject->GetOwnPage(VIEWPAGE_TECH_ANALYSIS); pOld && !pObject->IsCurrentPageObject(pOld) &&
                                                                       pObject->GetCurrentPage() != pOld) {
        pObject->RemoveObject(pOld);
        pObject->SetOwnPage(VIEWPAGE_TECH_ANALYSIS, nullptr);
        delete pOld;
      }
    // The main title names the security and its page, as when the page is activated.
    if (IShellCommands* pShell = GetShellCommands()) pShell->SetActivePageTitle("", FALSE);
    if (bIndex) pPage->RefreshView(CPoint(0, 0));
  }
  return pOpened;
}
