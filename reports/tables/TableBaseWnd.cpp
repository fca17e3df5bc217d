/*
 * Hosts the table of a report page: one grid, a tab bar below it, two scroll bars and, when
 * configured, an HTML view beside them. Create loads the tabs and passes the first report to
 * ShowReport, which finds or adds the report's tab, points the grid at it and loads it. Later tab
 * changes come in through OnTabChanged and re-target the same grid, while m_Params follows the
 * report shown. Each tab item carries a pointer to its ReportTabRecord as item data. Most other
 * methods forward to the grid and do nothing without one. Markets not yet known are noted and
 * polled by a timer that reloads the tabs once one arrives.
 */
#include "reports/tables/TableBaseWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "blocks/TabManageSet.h"
#include "grid/KPGridCtrl.h"
#include "platform/platform.h"
#include "grid/GridLook.h"
#include "core/base/Paths.h"
#include "core/securities/StockManager.h"
#include "core/settings/WriteReadStandardConfig.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/views/ShellCommands.h"
#include "chartlib/views/ViewObject.h"
#include "chartlib/views/PageView.h"
#include "core/base/RegisteredMessages.h"
#include "grid/KPGridTable.h"
#include "reports/quote/GridTableReport.h"
#include "reports/quote/ReportSettingsFiles.h"
#include "reports/tables/RankingMenus.h"

IMPLEMENT_DYNCREATE(CTableBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CTableBaseWnd, CWnd)
  QUELBO_ON_WM(WM_CREATE, Create, OnCreateStub)
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_SETCURSOR()
  QUELBO_ON_WM(WM_LBUTTONDOWN, Mouse, OnLButtonDownStub)
  QUELBO_ON_WM(WM_LBUTTONUP, Mouse, OnLButtonUpStub)
  QUELBO_ON_WM(WM_RBUTTONDOWN, Mouse, OnRButtonDownStub)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_DESTROY()
  ON_WM_SETFOCUS()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_TIMER()
  ON_REGISTERED_MESSAGE(g_nMsgTabChangeActive, OnTabChangedStub)
  ON_REGISTERED_MESSAGE(g_nMsgTabRButtonUp, OnTabRightClickStub)
END_MESSAGE_MAP()

namespace {

constexpr int kVertBarWidth = 16;
constexpr DWORD kEmbeddedStyle = 0x1000000;
// "鼠标单击加载报价..."
const char kClickToLoad[] = "\xCA\xF3\xB1\xEA\xB5\xA5\xBB\xF7\xBC\xD3\xD4\xD8\xB1\xA8\xBC\xDB...";
const char kWatchListTab[] = "\xD7\xD4\xD1\xA1\xB0\xE5\xBF\xE9";  // 自选板块
[[maybe_unused]] const char kDefaultHeading[] = "\xC8\xB1\xCA\xA1";                // 缺省

// A CWnd object can outlive its window or never have had one, so both the pointer and the handle
// are tested.
BOOL IsLive(const CWnd* pWnd) { return pWnd && ::IsWindow(pWnd->GetSafeHwnd()); }

BOOL IsQuoteKind(int nKind) {
  return nKind == REPORT_KIND_QUOTE || nKind == REPORT_KIND_QUOTE_B || nKind == REPORT_KIND_QUOTE_C ||
         nKind == REPORT_KIND_RANKING;
}

// The display options a tab's report starts from: its columns built anew, one heading row
// and three leading columns.
CGridStyleInfo TabStyle() {
  CGridStyleInfo style;
  style.flags = GSI_REBUILD_COLUMNS;
  style.rowCount = 1;
  style.columnCount = 1;
  style.fixedRowCount = 1;
  style.fixedColumnCount = 3;
  return style;
}

// The installation's first report (section "启动首页" of FilterMenu.cfg): the market type of
// "报价类别" and the text of its tab, "自选版块"; both empty when either is not named.
struct StartTab {
  WORD wMarket = 0;
  CString text;
};
StartTab ReadStartTab() {
  const CString file = GetFilterMenuCfgPath();
  const char kSection[] = "\xC6\xF4\xB6\xAF\xCA\xD7\xD2\xB3";  // 启动首页
  const CString market = ReadIniStringDefault(kSection, "\xB1\xA8\xBC\xDB\xC0\xE0\xB1\xF0", "", file);  // 报价类别
  const CString text = ReadIniStringDefault(kSection, "\xD7\xD4\xD1\xA1\xB0\xE6\xBF\xE9", "", file);   // 自选版块
  StartTab tab;
  if (market.IsEmpty() || text.IsEmpty()) return tab;
  // The market type is written in hexadecimal: the text 1100 gives 0x1100, not eleven hundred.
  tab.wMarket = WORD(strtoul(market, nullptr, 16));
  tab.text = text;
  return tab;
}

}  // namespace

CTableBaseWnd::CTableBaseWnd() : m_TabBar(0x80000) {
  m_TabBar.m_dwValue |= 0x20308000;
  m_rcSplitter.SetRectEmpty();
}

CTableBaseWnd::~CTableBaseWnd() {
  // Destroying the window runs OnDestroy, which clears the tabs and the web view. The lines after
  // it serve an object whose window was never made, and otherwise find empty lists and null
  // pointers.
  if (GetSafeHwnd()) DestroyWindow();
  ClearTabs(TRUE);
  delete m_pWebView;
  m_pWebView = nullptr;
}

// ---- Creation ----

BOOL CTableBaseWnd::Create(const PageParams* pParams, const RECT& rect, CWnd* pParentView, UINT nID) {
  if (!pParentView || !pParentView->GetSafeHwnd()) return FALSE;
  if (pParams) m_Params = *pParams;
  m_pHostView = pParentView;
  if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, pParentView, nID)) return FALSE;
  m_TabBar.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, CRect(0, 0, 0, 0), this,
                  UINT(-1));
  m_TabBar.AddMarketTabs(m_dwTabBarFlags);
  // The page's own tab entries, when it keeps any, else the report-tab files.
  PageParams params = m_Params;
  // LoadTabs works on a copy, so whatever it writes there changes neither m_Params nor the
  // caller's parameters.
  LoadTabs(pParams ? &params : nullptr, 0, "", nullptr, nullptr);
  // The page view shows the report it made the window for.
  if (pParams) ShowReport(pParams, 0, 0);
  return TRUE;
}

int CTableBaseWnd::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // Returning -1 makes Windows give up the creation, and Create then returns FALSE. The scroll
  // bars are made here so that they exist before Create goes on to the tab bar and the first
  // report.
  if (CWnd::OnCreate(lpCreateStruct) == -1) return -1;
  m_HorzBar.Create(WS_CHILD | WS_VISIBLE | SBS_HORZ, CRect(0, 0, 0, 0), this, TABLE_HORZ_BAR_ID);
  m_VertBar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, TABLE_VERT_BAR_ID);
  if (CFont* pFont = gridlook::Font(gridlook::kReportFont)) SendMessage(WM_SETFONT, WPARAM(pFont->GetSafeHandle()), 0);
  return 0;
}

void CTableBaseWnd::OnDestroy() {
  // WM_DESTROY reaches a parent before its children are destroyed, so the grid's window is still
  // there and can be stopped and destroyed in order.
  ClearTabs(TRUE);
  if (IsLive(m_pWebView)) m_pWebView->DestroyWindow();
  delete m_pWebView;
  m_pWebView = nullptr;
  CWnd::OnDestroy();
}

// Frees the tab records together with the tab items that point to them. With bDeleteGrid FALSE the
// grid stays, so that new tabs can be loaded around it; records only borrow the grid and never
// delete it.
void CTableBaseWnd::ClearTabs(BOOL bDeleteGrid) {
  for (INT_PTR i = 0; i < m_TabRecords.GetSize(); ++i) delete static_cast<ReportTabRecord*>(m_TabRecords[i]);
  m_TabRecords.RemoveAll();
  if (IsLive(&m_TabBar)) m_TabBar.DeleteAllItems();
  m_ScratchTab.grid = nullptr;
  if (bDeleteGrid && m_pGrid) {
    CKPGridTable* pGrid = m_pGrid;
    // The member is cleared first, so messages arriving while the grid goes down find no grid
    // through HasGrid.
    m_pGrid = nullptr;
    // A grid whose job is still running is stopped first, so that the job writes no more
    // into it; a window that refuses to go is logged and the grid deleted all the same.
    pGrid->StopBackgroundJob();
    if (IsLive(pGrid)) {
      // A grid that deletes itself with its window is gone once the window is.
      const BOOL bDeletesItself = pGrid->m_bAutoDelete;
      if (pGrid->DestroyWindow()) {
        if (bDeletesItself) pGrid = nullptr;
      } else {
        WriteQuelboError("TableBaseWnd", 961, "\xC9\xBE\xB3\xFD\xB1\xED\xB8\xF1\xB4\xED\xCE\xF3");  // 删除表格错误
      }
    }
    // For a grid that deleted itself the pointer is null by now and the delete does nothing.
    delete pGrid;
  }
  m_TabEntries.RemoveAll();
}

// ---- Forwarding ----

void CTableBaseWnd::SetPageParams(const PageParams* pParams, int nOption, int nReload) {
  if (pParams) ShowReport(pParams, nOption, nReload);
}

PageParams* CTableBaseWnd::GetPageParams() {
  // The grid's parameters win over the stored ones whenever there is a grid. The caller gets a
  // pointer to the member itself, so the next call may change what it points to.
  if (m_pGrid) m_Params = m_pGrid->GetPageParams();
  return &m_Params;
}

// Layout takes its real measure from the client area; the two ones only get past its test for a
// zero size.
void CTableBaseWnd::RelayoutOnSize(const RECT*) { Layout(0, 1, 1); }

void CTableBaseWnd::Repaint(int a, int b, int c, int d) {
  if (HasGrid()) RequestData(a, b, c, d);
  if (GetSafeHwnd()) Invalidate();
}

void CTableBaseWnd::Refresh(int a, int b) {
  if (HasGrid()) m_pGrid->SendMessage(WM_USER + 100, WPARAM(a), LPARAM(b));
}

int CTableBaseWnd::OnDataPacket(WPARAM wValue, LPARAM lRecord) {
  // A value below the first page is no record.
  if (ULONG_PTR(lRecord) < 0x10000) return 0;
  return int(OnCommData(wValue, lRecord));
}

CWnd* CTableBaseWnd::GetTableGrid() { return HasGrid() ? m_pGrid : nullptr; }

void CTableBaseWnd::FillStockList(CPtrArray* pList) {
  if (pList && HasGrid()) m_pGrid->CollectRowStocks(*pList);
}

int CTableBaseWnd::CollectDataRequests(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                       CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  return GetRowRequests(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
}

void CTableBaseWnd::PassValues(WPARAM wValue, LPARAM lValue) {
  if (HasGrid()) m_pGrid->OnHostCommand(int(wValue), int(lValue), 0);
}

CWnd* CTableBaseWnd::SetHostView(CWnd* pView) {
  // The result is the window's parent before the change, which need not be the former m_pHostView.
  CWnd* pOld = GetParent();
  if (pView && GetSafeHwnd() && pView->GetSafeHwnd() && pView != pOld) SetParent(pView);
  if (pView) m_pHostView = pView;
  // The grid gets a drop window only when the host is a page view; another parent, or null, clears
  // it.
  if (m_pGrid) m_pGrid->m_pDropWnd = PageViewOf(pView) ? pView : nullptr;
  return pOld;
}

void CTableBaseWnd::ApplyViewStyle(int a, int b) {
  if (!HasGrid()) return;
  m_TabBar.RefreshFont();
  Layout(0, 1, 1);
  m_pGrid->SetStyleFlags(a);
  (void)b;
}

LRESULT CTableBaseWnd::OnCommData(WPARAM wParam, LPARAM lParam) {
  return HasGrid() ? m_pGrid->OnCommData(wParam, lParam) : 0;
}

int CTableBaseWnd::RequestData(int a, int b, int c, int d) {
  (void)d;
  if (!HasGrid()) return 0;
  m_pGrid->RequestRowData(a, b, c, 0);
  if (IShellCommands* pShell = GetShellCommands()) pShell->SetActivePageTitle("", FALSE);
  return 1;
}

StockRecord* CTableBaseWnd::GetFocusStock() { return HasGrid() ? m_pGrid->GetFocusStock() : nullptr; }

void CTableBaseWnd::PreparePrintMetrics(CDC* pDC, CPrintInfo* pInfo) {
  if (HasGrid()) m_pGrid->PreparePrintMetrics(pDC, pInfo);
}
void CTableBaseWnd::PrintPage(CDC* pDC, CPrintInfo* pInfo) {
  if (HasGrid()) m_pGrid->PrintPage(pDC, pInfo);
}
void CTableBaseWnd::EndPrinting(CDC* pDC, CPrintInfo* pInfo) {
  if (HasGrid()) m_pGrid->EndPrinting(pDC, pInfo);
}

int CTableBaseWnd::ExportToText() { return HasGrid() ? m_pGrid->ExportToText() : 0; }

int CTableBaseWnd::SaveToTextFile(LPCSTR lpszPath) { return HasGrid() ? m_pGrid->SaveToTextFile(lpszPath, 0) : 0; }

BOOL CTableBaseWnd::HasGrid(CWnd* pWnd) {
  // With an argument that window is tested, without one the grid. A grid object whose window is
  // gone counts as no grid, which is what keeps the forwarding methods from sending to a dead
  // handle.
  if (pWnd) return IsLive(pWnd);
  return m_pGrid && IsLive(m_pGrid);
}

CString CTableBaseWnd::GetTitle() {
  // The title falls back from the grid's tab key to the window text and then to a single space, so
  // the caller never gets an empty one.
  CString title = m_pGrid ? m_pGrid->GetTabKey() : CString();
  if (title.IsEmpty() && GetSafeHwnd()) GetWindowText(title);
  if (title.IsEmpty()) title = " ";
  return title;
}

void CTableBaseWnd::OnRankingCommand(UINT nId) {
  if (HasGrid()) m_pGrid->ApplyRankingCommand(nId);
}

int CTableBaseWnd::ShowDetail(const PageParams*, int, int, int, BOOL) { return 0; }

void CTableBaseWnd::ApplyKindTabs(const PageParams*, int) {}

void CTableBaseWnd::RefreshTabCaption(const PageParams* pp, int nIndex) {
  if (nIndex == -1) nIndex = m_TabBar.GetCurSel();
  if (!pp || nIndex < 0 || nIndex >= m_TabBar.GetItemCount()) return;
  m_TabBar.SetItem(nIndex, TabCaptionOf(pp, nullptr));
}

int CTableBaseWnd::GetRowRequests(CPtrArray* pPackets, int nSequence, SHORT* pSize, CWordArray* pLengths,
                                  CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  (void)lArg;
  if (!HasGrid() || !pPackets || !pLengths) {
    if (pSize) *pSize = 0;
    return 0;
  }
  int nLength = 0;
  BYTE* pFirst = m_pGrid->BuildRowRequests(nullptr, BYTE(nSequence), &nLength, nFlags, pStocks, pPackets, pLengths);
  if (pFirst) {
    // The returned packet goes to the front and its length to the same place in pLengths, because
    // the two arrays are matched by index. It goes ahead of anything already in the caller's
    // arrays.
    pPackets->InsertAt(0, pFirst);
    pLengths->InsertAt(0, WORD(nLength));
  }
  // In spite of its name pSize gets the number of packets, not a length in bytes, and counts those
  // that were in the array before the call.
  if (pSize) *pSize = SHORT(pPackets->GetSize());
  return int(pPackets->GetSize());
}

ReportTabRecord* CTableBaseWnd::GetTabRecord(int nIndex) {
  // -1 stands for the selected tab. With no selection GetCurSel gives -1 again, which the range
  // test below turns into null.
  if (nIndex == -1) nIndex = m_TabBar.GetCurSel();
  if (nIndex < 0 || nIndex >= m_TabBar.GetItemCount()) return nullptr;
  return reinterpret_cast<ReportTabRecord*>(m_TabBar.GetItemData(nIndex));
}

CScrollBar* CTableBaseWnd::GetScrollBar(int nBar, CKPGridCtrl* pGrid) {
  CNotifyScrollBar* pBar = nBar == SB_HORZ ? &m_HorzBar : nBar == SB_VERT ? &m_VertBar : nullptr;
  // Asking for a bar also binds it: its notifications go to the grid that asked last.
  if (pBar && pGrid) pBar->SetNotifyWindow(pGrid->GetSafeHwnd());
  return pBar && pBar->GetSafeHwnd() ? pBar : nullptr;
}

const PageParams* CTableBaseWnd::GetGridStockInfo() { return m_pGrid ? &m_pGrid->GetPageParams() : nullptr; }

int CTableBaseWnd::DeleteSelectedRowsOfTab() {
  ReportTabRecord* pRecord = GetTabRecord(-1);
  const CString text = m_TabBar.GetItemText(m_TabBar.GetCurSel());
  // The tab's text is passed to the grid along with the deletion, so a tab without text deletes
  // nothing.
  if (!pRecord || !pRecord->grid || text.IsEmpty()) return 0;
  CString block = text;
  return pRecord->grid->DeleteSelectedRows(&block);
}

CPageFrame* CTableBaseWnd::GetOwnerFrame() {
  for (CWnd* pWnd = GetParent(); pWnd; pWnd = pWnd->GetParent())
    if (auto* pFrame = DYNAMIC_DOWNCAST(CPageFrame, pWnd)) return pFrame;
  return nullptr;
}

int CTableBaseWnd::NotifyPageFrame(CWnd* pView, int nValue) {
  CPageFrame* pFrame = GetOwnerFrame();
  if (!pFrame) return 0;
  // Without a view given, the parent stands in, but only when it is a page view; otherwise the
  // frame is not called.
  if (!pView) pView = PageViewOf(GetParent()) ? GetParent() : nullptr;
  CDataProvider* pProvider = pFrame;
  return PageViewOf(pView) ? pProvider->OnRefreshRequest(WPARAM(pView), LPARAM(nValue)) : 0;
}

BOOL CTableBaseWnd::IsEmbeddedStyle() {
  auto* pView = PageViewOf(GetParent());
  return pView && pView->GetPageObject()->TestHostStyleEx(kEmbeddedStyle);
}

// ---- Web report ----

BOOL CTableBaseWnd::UseWebReport() {
  // The setting is read only while there is no web view. Once one exists the answer depends on the
  // grid alone, so a changed setting does not take an open view away.
  if (m_pGrid && m_pGrid->HasHostView()) return FALSE;
  if (!m_pWebView &&
      ReadIniIntDefault("\xD1\xA1\xCF\xEE", "\xB1\xA8\xBC\xDB\xCA\xC7\xB7\xF1\xCA\xB9\xD3\xC3\xB3\xAC\xCE\xC4\xB1\xBE", 0,
                        GetFilterMenuCfgPath()) == 0)  // 选项 / 报价是否使用超文本
    return FALSE;
  return m_pGrid && m_pGrid->IsKindOf(RUNTIME_CLASS(CGridTableReport));
}

void CTableBaseWnd::CreateWebView(LPCSTR pszFile) {
  if (m_pWebView) return;
  // The HTML view is the shell's: it is made through the shell's commands.
  if (IShellCommands* pShell = GetShellCommands())
    m_pWebView = pShell->CreateHtmlView(this, TABLE_WEB_VIEW_ID, pszFile);
}

// ---- Layout ----

void CTableBaseWnd::Layout(UINT, int cx, int cy) {
  // The size arguments serve only to skip the call when both are zero, as they are for a minimized
  // window; the actual size is read from the client area.
  if (!IsLive(this) || std::abs(cx) + std::abs(cy) == 0) return;
  CRect client;
  GetClientRect(&client);
  if (UseWebReport()) {
    if (IsLive(m_pWebView))
      m_pWebView->MoveWindow(client.left + (client.right - client.left) / 2, client.top, client.right, client.bottom);
    // The grid, the tabs and the bars get the left half, so a client width of 1000 leaves them
    // 500.
    client.right = (client.right - client.left) / 2;
  }
  LayoutParts(client, FALSE);
  if (auto* pView = PageViewOf(GetParent()))
    if (CWnd* pStrip = pView->GetTitleStrip(); IsLive(pStrip)) pStrip->Invalidate();
  Invalidate();
}

// Places the grid on top and the tab bar, splitter and horizontal bar in one row below it. For a
// client of 800 by 600, a tab height of 20, a bar width of 200 and both bars visible, the grid
// ends at 784 and 580. The horizontal bar starts at 600, and the tab bar ends one splitter width
// before that.
void CTableBaseWnd::LayoutParts(const CRect& client, BOOL bDrag) {
  const BOOL bEmbedded = IsEmbeddedStyle();
  CRect tab(0, 0, 0, 0);
  if (m_bTabBarShown &&
      (bEmbedded || m_TabBar.GetItemCount() + m_TabBar.GetFixedTabCount() >= 1 || (bDrag && bEmbedded)))
    m_TabBar.GetIdealRect(&tab);
  // A hidden tab bar leaves an empty rectangle and so a height of 0: the grid reaches the bottom,
  // and the horizontal bar, which shares this height, shrinks to nothing with it.
  const int tabHeight = tab.Height();
  const BOOL bHorzVisible = IsLive(&m_HorzBar) && (m_HorzBar.GetStyle() & WS_VISIBLE);
  const BOOL bVertVisible = IsLive(&m_VertBar) && (m_VertBar.GetStyle() & WS_VISIBLE);
  int hw = bEmbedded || !bHorzVisible ? 0 : m_nBarWidth;
  // The width the user dragged may be more than a window made narrower since; the member keeps it
  // and only this layout is cut.
  hw = std::min<int>(hw, client.right - client.left);
  const int vw = bEmbedded ? 0 : kVertBarWidth;
  int tabTop = client.bottom - tabHeight;
  if (m_pGrid && IsLive(m_pGrid)) {
    CRect grid(client.left, client.top, client.right - (bVertVisible ? vw : 0), client.bottom - tabHeight);
    m_pGrid->MoveWindow(&grid);
    m_HorzBar.MoveWindow(client.right - hw, grid.bottom, hw, tabHeight);
    if (bHorzVisible && hw > 0)
      m_rcSplitter.SetRect(client.right - hw - TABLE_SPLITTER_WIDTH, grid.bottom - (bDrag ? 2 : 1), client.right - hw,
                           grid.bottom + tabHeight);
    else
      m_rcSplitter.SetRectEmpty();
    // Dragging shares out the bottom row only, so the vertical bar keeps its place meanwhile.
    if (!bDrag) m_VertBar.MoveWindow(grid.right, 0, vw, grid.Height());
    tabTop = grid.bottom;
  }
  if (IsLive(&m_TabBar))
    m_TabBar.MoveWindow(client.left, tabTop, client.right - hw - (bHorzVisible && hw > 0 ? TABLE_SPLITTER_WIDTH : 0) -
                                                 client.left,
                        client.bottom - tabTop);
}

// ---- Splitter ----

void CTableBaseWnd::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_pGrid && !m_rcSplitter.IsRectEmpty() && m_rcSplitter.PtInRect(point)) {
    m_bDragging = 1;
    m_nDragX = point.x;
    m_nDragY = point.y;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the
    // window during the drag.
    SetCapture();
    return;
  }
  if (!m_pGrid) {
    // Without a grid the click opens the tab manager.
    CStringArray entries;
    // The dialog edits a copy, so cancelling leaves m_TabEntries as it was.
    entries.Copy(m_TabEntries);
    if (RunTabManager(entries) == IDOK) {
      if (auto* pView = PageViewOf(GetParent())) {
        LoadTabs(pView->GetPageParams(), 2, "", &entries, pView);
        Layout(0, 1, 1);
      }
    }
    return;
  }
  // Default hands on the message being processed with its original parameters, which is why the
  // arguments are not needed.
  Default();
  (void)nFlags;
}

void CTableBaseWnd::OnLButtonUp(UINT, CPoint) {
  if (m_bDragging) {
    m_bDragging = 0;
    ReleaseCapture();
    return;
  }
  Default();
}

void CTableBaseWnd::OnRButtonDown(UINT, CPoint) { Default(); }

void CTableBaseWnd::OnMouseMove(UINT, CPoint point) {
  if (m_bDragging) DragSplitterTo(point);
}

void CTableBaseWnd::DragSplitterTo(CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The bar is fixed at the right edge, so a move to the left widens it: from x 600 to 580 adds
  // 20.
  m_nBarWidth += m_nDragX - point.x;
  CRect ideal;
  m_TabBar.GetIdealRect(&ideal);
  // The width stays between twice the tab height and the client width less 50: 40 to 750 for a
  // height of 20 and a width of 800. The upper limit comes last and wins when the window is too
  // narrow for both.
  m_nBarWidth = std::max<int>(2 * ideal.Height(), m_nBarWidth);
  m_nBarWidth = std::min<int>(m_nBarWidth, client.Width() - 50);
  // The start point moves along with the pointer, so the next call adds only the new distance and
  // not the whole way again.
  m_nDragX = point.x;
  m_nDragY = point.y;
  LayoutParts(client, TRUE);
  UpdateWindow();
  Invalidate();
}

BOOL CTableBaseWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // WM_SETCURSOR brings no coordinates, so the pointer's position is asked for and brought into
  // client coordinates, in which m_rcSplitter is kept.
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  if (!m_rcSplitter.IsRectEmpty() && m_rcSplitter.PtInRect(point)) {
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

// ---- Paint ----

BOOL CTableBaseWnd::OnEraseBkgnd(CDC*) { return TRUE; }

void CTableBaseWnd::OnPaint() {
  CPaintDC dc(this);
  if (!m_rcSplitter.IsRectEmpty()) {
    CRect rect = m_rcSplitter;
    dc.FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_3DDKSHADOW), ::GetSysColor(COLOR_BTNSHADOW));
    rect.DeflateRect(1, 1);
    dc.Draw3dRect(&rect, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));
  }
  // A grid paints its own area. Below this line only the hint of an empty window is drawn, whose
  // click OnLButtonDown answers with the tab manager.
  if (m_pGrid) return;
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, gridlook::Colour(gridlook::kBackground, RGB(0, 0, 0)));
  client.top += 18;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(255, 0, 0));
  CFont* pOld = dc.SelectObject(GetFont() ? GetFont() : CFont::FromHandle(HFONT(::GetStockObject(DEFAULT_GUI_FONT))));
  dc.DrawText(kClickToLoad, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // The old font goes back before dc ends, so the shared font is not left selected in a device
  // context being released.
  dc.SelectObject(pOld);
}

// ---- Keys, focus and scrolling ----

void CTableBaseWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (HasGrid()) m_pGrid->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
}

void CTableBaseWnd::OnSetFocus(CWnd*) {
  // This window keeps no focus of its own while a grid lives, so keys go straight to the grid;
  // OnKeyDown forwards those that still arrive here.
  if (HasGrid()) m_pGrid->SetFocus();
}

void CTableBaseWnd::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (HasGrid()) m_pGrid->SendMessage(WM_HSCROLL, MAKEWPARAM(nSBCode, nPos), LPARAM(pScrollBar));
}

void CTableBaseWnd::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  if (HasGrid()) m_pGrid->VScroll(nSBCode, nPos, pScrollBar);
}

// ---- Grid and report ----

CKPGridTable* CTableBaseWnd::CreateGridForTab(LPCSTR name, const PageParams* pp, ReportTabRecord* pRecord, int nId,
                                              int, int, LPCSTR) {
  if (!pp) return nullptr;
  CGridStyleInfo style = TabStyle();
  // Points a grid at the report. The parameters and the key go in before ReportTabHeadings is
  // asked, so that the heading is the new report's; it then goes into the record, for later use by
  // OnTabChanged, and into the style that rebuilds the columns.
  auto applyRecord = [&](CKPGridTable* pGrid) {
    pGrid->SetPageParams(pp);
    pGrid->SetTabKey(name);
    CString heading;
    pGrid->ReportTabHeadings(heading, nullptr);
    if (pRecord) {
      pRecord->SetHeading(heading);
      pRecord->report = *pp;
    }
    style.text = heading;
    pGrid->ApplyStyleInfo(&style);
  };
  if (m_pGrid && pRecord && pRecord->report.type == pp->type) {
    applyRecord(m_pGrid);
    return m_pGrid;
  }
  if (m_pGrid) {
    // Once the window has a grid every report is shown in it.
    applyRecord(m_pGrid);
    return m_pGrid;
  }
  // The kind matters only for the first grid: a window that has none makes one for the quote and
  // ranking kinds and stays empty for others. An existing grid takes any kind, by the branch
  // above.
  if (!IsQuoteKind(pp->type)) return nullptr;
  auto* pGrid = new CGridTableReport;
  if (!pGrid->Create(CRect(0, 0, 0, 0), this, UINT(nId), 0x50810000)) {
    delete pGrid;
    return nullptr;
  }
  m_pGrid = pGrid;
  applyRecord(pGrid);
  return pGrid;
}

int CTableBaseWnd::ShowReport(const PageParams* pp, int nOption, int bReloadOnMarketChange) {
  if (!pp) return 0;
  // A market group alone (the market commands) stands for the group's first tab.
  PageParams firstTab;
  if (ReportClassOf(*pp) == REPORT_CLASS_LIST && pp->stock.m_wMarketType != 0 &&
      (pp->stock.m_wMarketType & 0x0FFF) == 0) {
    // The low twelve bits are zero, as in 0x1000, so no single market is named. LoadTabs gets a
    // copy it can write to, and the rest of the method works with that copy. The tabs are fresh
    // then, so the reload in step 1 is turned off.
    firstTab = *pp;
    LoadTabs(&firstTab, 1, "", nullptr, nullptr);
    pp = &firstTab;
    bReloadOnMarketChange = FALSE;
  }
  m_Params = *pp;
  // The test on the low twelve bits passes over a bare group. A market without information is
  // noted here so that the timer can load the page again when it arrives.
  if (ReportClassOf(*pp) == REPORT_CLASS_LIST && (pp->stock.m_wMarketType & 0x0FFF) &&
      !GetMarketInfoOfType(pp->stock.m_wMarketType))
    NoteMissingMarket(pp->stock.m_wMarketType);
  // 1. A report of another market group brings that group's tabs.
  if (!IsEmbeddedStyle() && m_pGrid && bReloadOnMarketChange &&
      (pp->stock.m_wMarketType & 0xF000) != (m_pGrid->GetPageParams().stock.m_wMarketType & 0xF000) &&
      !IsBlockReport(*pp)) {
    // The grid still holds the report shown before, so the test compares old and new group by the
    // top four bits: from 0x1100 to 0x1140 the tabs stay, from 0x1100 to 0x5110 they are loaded
    // anew. Block reports keep the tabs in place.
    PageParams copy = *pp;
    LoadTabs(&copy, 0, "", nullptr, nullptr);
  }
  // 2. The caption of the report's tab. A market that has not arrived yet has no name of its
  // own: the installation's first market goes by the tab the installation names for it, so
  // that the first page is that market from the start (its rows come with the market).
  const StartTab start = ReadStartTab();
  CString name;
  CString caption = TabCaptionOf(pp, &name);
  // The installation's name is taken only while the market is unknown and TabCaptionOf has no
  // caption; once the market has arrived its own caption is used.
  if (caption.IsEmpty() && ReportClassOf(*pp) == REPORT_CLASS_LIST && !start.text.IsEmpty() &&
      start.wMarket == pp->stock.m_wMarketType && !GetMarketInfoOfType(pp->stock.m_wMarketType))
    caption = name = start.text;
  if (caption.IsEmpty()) {
    const int nSel = m_TabBar.GetCurSel();
    caption = nSel >= 0 ? m_TabBar.GetItemText(nSel) : CString(kWatchListTab);
  }
  // 3. Its tab, and the grid re-targeted to it.
  int nIndex = -1;
  if (ReportTabRecord* pRecord = FindOrAddTab(caption, pp, &nIndex)) {
    // Every record is given the window's one grid, or null when the kind makes none.
    pRecord->grid = CreateGridForTab(name, pp, pRecord, -1, -1, -1, caption);
    pRecord->SetCaption(caption);
    SetWindowText(caption);
    ApplyKindTabs(pp, 1);
    // With the present parent nothing is moved; the call sets the host again and the drop window
    // of a grid that may have just been made.
    SetHostView(GetParent());
  }
  // 4.
  if (nIndex != -1 && pp->type != REPORT_KIND_MARKET) m_TabBar.SetItem(nIndex, caption);
  // 5. The grid loads the report.
  if (m_pGrid) {
    const int r = m_pGrid->ApplyStyleDefault(pp, nOption);
    if (r != 0 && r != 3) m_pGrid->ResetScrollBars();
  }
  // 6. The web report beside it.
  if (UseWebReport())
    CreateWebView(ReadIniStringDefault("\xD1\xA1\xCF\xEE", "\xB1\xA8\xBC\xDBhtm", "report.htm",  // 选项 / 报价htm
                                       GetFilterMenuCfgPath()));
  // 7. The start tab of the installation's first page. Only the market's list stands for it: a
  // block or other report keeps the market of the page it was opened from and shows itself.
  if (!start.text.IsEmpty() && start.wMarket == pp->stock.m_wMarketType && ReportClassOf(*pp) == REPORT_CLASS_LIST) {
    for (int i = 0; i < m_TabBar.GetItemCount(); ++i) {
      if (m_TabBar.GetItemText(i) != start.text) continue;
      m_TabBar.SetCurSel(i, TRUE);
      // The posted message is handled after this method has returned, so the notice it points to
      // must be a member; a local one would be gone by then.
      m_StartNotice = {-1, this};
      PostMessage(g_nMsgTabChangeActive, WPARAM(i), LPARAM(&m_StartNotice));
      break;
    }
  }
  // 8. The forex report always opens on its first tab (a block opened from it shows the block).
  if (m_TabBar.GetItemCount() > 0 && pp->stock.m_wMarketType == 0x8100 && !IsBlockReport(*pp)) {
    // This may follow the start tab's selection and replaces it. OnTabChanged ignores the posted
    // index and reads the current selection, so if both steps have posted, both messages act on
    // the first tab.
    m_TabBar.SetCurSel(0, TRUE);
    m_StartNotice = {-1, this};
    PostMessage(g_nMsgTabChangeActive, 0, LPARAM(&m_StartNotice));
  }
  Layout(0, 1, 1);
  return m_pGrid ? 1 : 0;
}

// Shows the report of the selected tab in the existing grid. lParam points to a notice that begins
// with an int code, and the codes in TAB_NOTICE_NO_CHANGE end the call; a null lParam counts as a
// change.
LRESULT CTableBaseWnd::OnTabChanged(WPARAM, LPARAM lParam) {
  if (lParam) {
    const int code = *reinterpret_cast<const int*>(lParam);
    for (int skip : TAB_NOTICE_NO_CHANGE)
      if (code == skip) return 0;
  }
  if (!GetActivePageFrame()) return 0;
  const int nSel = m_TabBar.GetCurSel();
  if (nSel < 0) return 0;
  const CString text = m_TabBar.GetItemText(nSel);
  ReportTabRecord* pRecord = GetTabRecord(nSel);
  if (!pRecord) return 0;
  // A menu tab has no report to show itself; its menu decides, and the grid stays as it is until
  // an item is chosen.
  if (pRecord->IsMenuTab()) return OpenMenuTab(pRecord, nSel);
  if (HasGrid()) m_pGrid->SetFocus();
  pRecord->SetCaption(text);
  // A block is known by its name, so the tab's present text is written into the parameters before
  // the grid gets them.
  if (IsBlockReport(pRecord->report)) pRecord->report.SetName(text);
  if (!m_pGrid) {
    // The first report needs a grid made for it, which ShowReport does along with the rest of its
    // steps.
    ShowReport(&pRecord->report, 0, 0);
    Layout(0, 1, 1);
    return 0;
  }
  m_pGrid->SetPageParams(&pRecord->report);
  FillParamsMarketList(pRecord->report);
  // The market list inside the parameters has just been rewritten, so the grid is given them once
  // more before the columns and rows are built.
  m_pGrid->SetPageParams(&pRecord->report);
  m_pGrid->SetTabKey(text);
  // The tab's columns are built anew, and its rows with them: the same parameters over the
  // rows of the tab before would keep that tab's securities.
  CGridStyleInfo style = TabStyle();
  CString heading;
  // The heading kept in the record stands in when the grid names none for this report.
  if (!m_pGrid->ReportTabHeadings(heading, nullptr) || heading.IsEmpty()) heading = pRecord->heading;
  style.text = heading;
  m_pGrid->ApplyStyleInfo(&style);
  const int r = m_pGrid->ApplyStyleDefault(&pRecord->report, 0);
  if (r != 0 && r != 3) m_pGrid->ResetScrollBars();
  m_Params = pRecord->report;
  // The data is requested last, when the parameters, columns and m_Params all belong to the new
  // tab.
  RequestData(-1, -1, 0, 0);
  return 0;
}

void CTableBaseWnd::FillParamsMarketList(PageParams& pp) {
  WORD* list = ReportMarketList(pp);
  const WORD wType = pp.stock.m_wMarketType;
  // For 0x5110 the twelve entries run in steps of 0x10 from 0x5110 to 0x51C0, and for 0x5210 from
  // 0x5210 to 0x52C0. Any other type clears all twelve, so no list of an earlier market stays
  // behind.
  for (int i = 0; i < 12; ++i) list[i] = (wType == 0x5110 || wType == 0x5210) ? WORD(wType + 0x10 * i) : 0;
}

BOOL CTableBaseWnd::SelectRightClickedTab(WPARAM wParam, LPARAM lParam) {
  // The record behind lParam begins with the tab selected before the click; without a record -1 is
  // assumed.
  const int previous = lParam ? *reinterpret_cast<const int*>(lParam) : -1;
  if (int(wParam) == -7 && previous == -7) return FALSE;
  m_TabBar.SetCurSel(int(wParam), TRUE);
  // The report is loaded only when the tab really changed. A right click on the current tab still
  // returns TRUE, so its menu opens without a reload.
  if (int(wParam) != previous) OnTabChanged(wParam, lParam);
  return TRUE;
}

LRESULT CTableBaseWnd::OnTabRightClick(WPARAM wParam, LPARAM lParam) {
  if (!SelectRightClickedTab(wParam, lParam)) return 0;
  // The clicked tab, now current, offers its neighbours: the other classes of its market, or
  // the other blocks of its kind. The page frame carries out the choice.
  ReportTabRecord* pRecord = GetTabRecord(m_TabBar.GetCurSel());
  CPageFrame* pFrame = GetOwnerFrame();
  if (!pRecord || pRecord->IsMenuTab() || !pFrame) return 0;
  const PageParams& report = pRecord->report;
  const int nClass = ReportClassOf(report);
  CWordArray markets;
  if (nClass == REPORT_CLASS_LIST && report.stock.m_wMarketType != 0)
    markets.Add(report.stock.m_wMarketType);
  else if (!IsBlockReport(report))
    return 0;
  CPoint point;
  ::GetCursorPos(&point);
  // For a list report the class goes in as 0, which leaves out the block part; for a block report
  // the market list is empty and only the block part appears.
  TrackMarketTabMenu(IsBlockReport(report) ? nClass : 0, pFrame, point, pFrame, markets, nullptr, nullptr);
  return 0;
}

// ---- Saved state ----

void CTableBaseWnd::Serialize(CArchive& ar) {
  try {
    if (ar.IsStoring()) {
      const UINT32 nCount = UINT32(m_TabBar.GetItemCount());
      ar << nCount;
      for (int i = 0; i < int(nCount); ++i) {
        CString text = m_TabBar.GetItemText(i).Left(128);
        ar << text;
        ReportTabRecord* pRecord = GetTabRecord(i);
        // A tab without a record still writes a set of blank parameters, because the reader
        // expects one after every text.
        PageParams pp = pRecord ? pRecord->report : PageParams{};
        pp.Serialize(ar);
      }
      return;
    }
    UINT32 nCount = 0;
    ar >> nCount;
    for (UINT32 i = 0; i < nCount; ++i) {
      CString text;
      ar >> text;
      PageParams pp{};
      pp.Serialize(ar);
      // Entries beyond the current tabs are read to keep the archive in step, not applied.
      if (int(i) >= m_TabBar.GetItemCount()) continue;
      m_TabBar.SetItem(int(i), text);
      ReportTabRecord* pRecord = GetTabRecord(int(i));
      if (pRecord && pRecord->grid) {
        // The record and the grid are changed together; a record without a grid keeps its own
        // report and takes only the stored text.
        pRecord->report = pp;
        pRecord->grid->SetPageParams(&pp);
      }
    }
  } catch (CException* e) {
    // A broken archive fails the page load: the error goes up after its line.
    WriteQuelboError("TableBaseWnd", 1100, "\xB1\xEA\xC7\xA9\xD7\xB4\xCC\xAC\xB6\xC1\xC8\xA1\xB4\xED\xCE\xF3");  // 标签状态读取错误
    throw;
  }
}

void CTableBaseWnd::SerializeGrid(CArchive& ar) {
  // Page formats below 4 have no grid part. The test covers both directions, so nothing is written
  // that a reader of that format would not expect.
  if (PageFormatVersion < 4) return;
  if (ar.IsStoring()) {
    // A byte ahead of the data says whether a grid follows, so the reader knows if there is
    // anything to take.
    const BYTE bHas = m_pGrid ? 1 : 0;
    ar << bHas;
    if (m_pGrid) m_pGrid->Serialize(ar);
    return;
  }
  BYTE bHas = 0;
  ar >> bHas;
  if (!bHas) return;
  if (m_pGrid) {
    m_pGrid->Serialize(ar);
  } else {
    // The stored grid is read into a throwaway object when this window has none, which brings the
    // archive to the data behind it.
    CKPGridTable scratch;
    scratch.Serialize(ar);
  }
}

// ---- Menu tabs and the tab manager ----

LRESULT CTableBaseWnd::OpenMenuTab(ReportTabRecord* pRecord, int nIndex) {
  if (!pRecord || pRecord->subRecords.GetSize() == 0) return 0;
  CMenu menu;
  if (!menu.CreatePopupMenu()) return 0;
  for (INT_PTR i = 0; i < pRecord->subRecords.GetSize(); ++i)
    menu.AppendMenu(MF_STRING, UINT(i + 1), static_cast<ReportTabRecord*>(pRecord->subRecords[i])->caption);
  CRect rect;
  m_TabBar.GetWindowRect(&rect);
  const UINT nChoice =
      UINT(menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN | TPM_BOTTOMALIGN, rect.left, rect.top, this));
  // TrackPopupMenu with TPM_RETURNCMD gives 0 when the menu is closed without a choice. The items
  // are therefore numbered from 1, and choice 3 means subRecords[2].
  if (nChoice == 0 || nChoice > UINT(pRecord->subRecords.GetSize())) return 0;
  auto* pItem = static_cast<ReportTabRecord*>(pRecord->subRecords[nChoice - 1]);
  // The parameters are copied, so putting the caption in as the block's name does not change the
  // item's record.
  PageParams pp = pItem->report;
  if (IsBlockReport(pp)) pp.SetName(pItem->caption);
  ShowReport(&pp, 0, 0);
  RequestData(-1, -1, 0, 0);
  (void)nIndex;
  return 0;
}

INT_PTR RunTabManager(CStringArray& entries) {
  // The window's own tab list, edited in the tab-bar definition dialog.
  CMekTabManageSet dialog(AfxGetMainWnd());
  dialog.m_nMode = 1;
  dialog.m_arrTabs.Copy(entries);
  const INT_PTR nResult = dialog.DoModal();
  // The caller's list changes only on IDOK, so after a cancel it can be used as before.
  if (nResult == IDOK) entries.Copy(dialog.m_arrTabs);
  return nResult;
}

INT_PTR RunMarketTabManager(CString& category) {
  CMekTabManageSet dialog(AfxGetMainWnd());
  dialog.m_nMode = 0;
  dialog.m_strCategory = category;
  const INT_PTR nResult = dialog.DoModal();
  // The category comes back from the dialog only on IDOK; otherwise the caller keeps the one it
  // passed in.
  if (nResult == IDOK) category = dialog.m_strCategory;
  return nResult;
}

void CTableBaseWnd::ReloadTabs() {
  // Both values are copied because ShowReport assigns m_Params from the very parameters it is
  // given, and LoadTabs may write through its pointer.
  PageParams pp = m_Params;
  const CString section = m_strTabSection;
  LoadTabs(&pp, 0, section, nullptr, nullptr);
  ShowReport(&pp, 0, 0);
  Layout(0, 1, 1);
}

// ---- Markets that arrive after the tabs ----

void CTableBaseWnd::NoteMissingMarket(WORD wMarket) {
  // The low four bits are dropped, so 0x1101 and 0x1102 are noted once as 0x1100. A market already
  // noted returns early and leaves the running timer alone.
  wMarket &= 0xFFF0;
  for (INT_PTR i = 0; i < m_MissingMarkets.GetSize(); ++i)
    if (m_MissingMarkets[i] == wMarket) return;
  m_MissingMarkets.Add(wMarket);
  // A second market sets the same timer id, which replaces the running timer and does not add
  // another.
  if (GetSafeHwnd()) SetTimer(TABLE_TIMER_MARKETS, 1000, nullptr);
}

void CTableBaseWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TABLE_TIMER_MARKETS) ReloadForArrivedMarkets();
}

void CTableBaseWnd::ReloadForArrivedMarkets() {
  BOOL bArrived = FALSE;
  // One arrived market is enough to reload; the search stops at the first.
  for (INT_PTR i = 0; i < m_MissingMarkets.GetSize() && !bArrived; ++i)
    bArrived = GetMarketInfoOfType(m_MissingMarkets[i]) != nullptr;
  if (!bArrived) return;
  // The list and the timer are cleared before the reload. ShowReport may note its market again and
  // start the timer anew, and clearing afterwards would undo that.
  m_MissingMarkets.RemoveAll();
  if (GetSafeHwnd()) KillTimer(TABLE_TIMER_MARKETS);
  PageParams pp = m_Params;
  LoadTabs(&pp, 0, "", nullptr, nullptr);
  ShowReport(&pp, 0, 0);
  RequestData(-1, -1, 0, 0);
}
