// The lower right pane: answers, the change of security, mouse, keys and menu commands.
#include "platform/platform.h"

#include <cstring>

#include "chartlib/data/PacketTests.h"
#include "chartlib/views/ViewObject.h"
#include "core/connections/QevComm.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/manager/CutRBottom.h"
#include "charts/panels/manager/CutRIndex.h"
#include "charts/panels/quotes/DrawRPriceVolume.h"
#include "charts/panels/hongkong/DrawRHKList.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/manager/PanelTables.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

// Routes server answers, security changes, mouse, keys and menu commands from the lower right pane
// to its tables and charts. An answer goes to the whole m_SubPanes list, while input goes by
// m_nCommand and the current m_pQuote and m_pTrade, and for most clicks the first taker ends the
// search. ChangeStock stores the new record, lets LayoutChildren pick the tables for its market
// and only then hands them the security. It also clears m_bQuoteAnswered, which OnAnswer sets
// again once the quote table's own request is answered. DeleteContents forgets the pointers here
// and leaves the objects to the base class.
void CCutRBottom::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  // An answer of the quote table's own (its requester value echoed): the pane's requests
  // reached a server, and a gathering need not ask them again.
  if (m_pQuote && pNotice && pNotice->code == COMM_COMPLETE && pNotice->data &&
      pNotice->done >= sizeof(RequestHeader)) {
    RequestHeader header;
    // Copied out because the packet bytes need not be aligned for the structure; the size test
    // above keeps the copy inside the data received.
    std::memcpy(&header, pNotice->data, sizeof header);
    if (header.m_lRequester == (INT32)m_pQuote->GetId()) m_bQuoteAnswered = TRUE;
  }
  // Every table filters for itself; the newest first.
  for (INT_PTR i = m_SubPanes.GetSize() - 1; i >= 0; --i)
    static_cast<CKPBase*>(m_SubPanes[i])->OnAnswer(pNotice, pView ? pView : m_pView);
}

int CCutRBottom::AttachToView(CViewObject* pView, LPARAM lArg) {
  CCutBase::AttachToView(pView, lArg);
  // A null view reaches the base class only; the trend panes keep what they had.
  if (pView) {
    if (m_pTrend) m_pTrend->AttachToView(pView, 0);
    if (m_pIndexTrend) m_pIndexTrend->AttachToView(pView, 0);
  }
  return 1;
}

StockRecord* CCutRBottom::GetStockRecord() {
  // The current figure's security wins, and it need not be the pane's own m_pStock.
  if (m_pCurrentFigure) return m_pCurrentFigure->GetStockRecord();
  return m_pStock;
}

int CCutRBottom::ShowContextMenu(CViewObject* pView, int x, int y) {
  // -1 tells the caller that no figure is current, so no menu was asked for.
  return m_pCurrentFigure ? m_pCurrentFigure->ShowContextMenu(pView, x, y) : -1;
}

void CCutRBottom::DeleteContents() {
  PanelCommandBlock block = CommandBlock();
  block.kind = 1;
  // Must run before m_hWeb is cleared, because the test needs the handle.
  if (m_pView && m_hWeb) m_pView->ExecutePanelCommand(PANEL_CMD_WEB, &block);
  m_hWeb = nullptr;
  // Drops the pointers without deleting anything. Deleting here as well would free the tables
  // twice, since the base call at the end takes the children.
  m_SubPanes.RemoveAll();
  m_pTitle = nullptr;
  std::memset(m_pStockInfo, 0, sizeof m_pStockInfo);
  std::memset(m_pFuturesInfo, 0, sizeof m_pFuturesInfo);
  std::memset(m_pDetail, 0, sizeof m_pDetail);
  m_pIndexInfo = nullptr;
  m_pFuturesDetail = nullptr;
  m_pForexInfo = nullptr;
  m_pTrend = m_pIndexTrend = nullptr;
  m_pCurrentFigure = nullptr;
  m_pQuote = m_pTrade = nullptr;
  ForgetOwnPanes();
  std::memset(m_pHK, 0, sizeof m_pHK);
  // The children (every table and pane) go with the pane container's contents.
  CCutBase::DeleteContents();
}

int CCutRBottom::ChangeStock(const StockRecord* pRecord) {
  if (!pRecord) return 0;
  // The key alone is not enough: the same security with a new name, previous close or average
  // volume counts as changed, so that the tables receive the new figures.
  const BOOL bSame = m_pStock && IsSameStockKey(&m_pStock->m_Key, &pRecord->m_Key) &&
                     std::memcmp(m_pStock->m_szName, pRecord->m_szName, sizeof pRecord->m_szName) == 0 &&
                     m_pStock->m_lPrevClose == pRecord->m_lPrevClose &&
                     m_pStock->m_dwAvgVolume == pRecord->m_dwAvgVolume;
  // A history page goes through the whole change even for an identical record.
  if (bSame && !(m_pView && m_pView->PageHasStyle(RTS_HISTORY))) return 0;
  // Stored before the layout, which chooses the tables for the pane's security.
  SetStockRecord(pRecord);
  m_bQuoteAnswered = FALSE;
  // The layout chooses the tables of the new market.
  LayoutChildren(m_rcCurrent, m_pView, FALSE);
  if (m_nCommand == PANEL_CMD_INDEX_TREND) {
    const WORD w = pRecord->m_Key.m_wMarketType;
    // Types 0x1100 to 0x110F take index kind 17 and the rest kind 26: 0x1105 gives 17, 0x1110
    // gives 26.
    if (const StockRecord* pIndex = GetIndexStockOfKind(w >= 0x1100 && w <= 0x110F ? 17 : 26))
      IndexTrendPane()->ChangeStock(pIndex);
  }
  // Read after the layout, since that may have put another table into m_pQuote or m_pTrade.
  if (m_pQuote) m_pQuote->SetStockList(pRecord, 1, m_pView);
  if (m_pTrade) m_pTrade->SetStockList(pRecord, 1, m_pView);
  if (m_pTrend) m_pTrend->ChangeStock(pRecord);
  ChangeOwnPanes(pRecord);
  // Only slots already built are updated, and slot 11 is left out.
  if (IsSameMarket(pRecord->m_Key.m_wMarketType, 0x2000))
    for (int i = 0; i < (int)std::size(m_pHK); ++i)
      if (m_pHK[i] && i != 11) m_pHK[i]->SetStockList(pRecord, 1, m_pView);
  PanelCommandBlock block = CommandBlock();
  if (m_pView) m_pView->ExecutePanelCommand(m_nCommand, &block);
  // An embedded view gets a title only under the title-only command.
  if (!m_pView || !m_pView->IsEmbeddedView() || m_nCommand == PANEL_CMD_TITLE_ONLY)
    TitleTable()->SetStockList(pRecord, 1, m_pView);
  return 0;
}

// ---- Mouse and keys ----

int CCutRBottom::OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) {
  // The title and the Hong Kong tables receive the current command in place of the mouse flags.
  if (m_pTitle && m_pTitle->OnLButtonDown((UINT)m_nCommand, x, y, lExtra)) return 1;
  // Only a positive result ends the search here; zero or a negative one passes the click on to the
  // quote table.
  if (m_nCommand >= 40012 && m_nCommand <= 40019)
    if (CDrawRTable* pTable = HKCommandTable(m_nCommand); pTable && pTable->OnLButtonDown((UINT)m_nCommand, x, y, lExtra) > 0)
      return 1;
  if (m_pQuote && m_pQuote->OnLButtonDown(nFlags, x, y, lExtra)) return 1;
  if (m_pTrade && m_pTrade->OnLButtonDown(nFlags, x, y, lExtra)) return 1;
  // A click on the volume-by-price chart selects the bar under it.
  if (m_pPriceVolume && m_nCommand == PANEL_CMD_PRICE_VOLUME) m_pPriceVolume->HitTest(x, y, m_pView, 1, 0);
  return 0;
}

int CCutRBottom::OnLButtonUp(UINT, int x, int y, LPARAM lExtra) {
  CDrawRHKBrokerQueue* pQueue = HKBrokerTable(m_nCommand);
  return pQueue ? pQueue->OnLButtonUp((UINT)m_nCommand, x, y, lExtra) : 0;
}

CPtrArray* CCutRBottom::GetInfoMarks() const {
  if (m_nCommand == PANEL_CMD_TREND && m_pTrend) return m_pTrend->GetInfoMarks();
  if (m_nCommand == PANEL_CMD_INDEX_TREND && m_pIndexTrend) return m_pIndexTrend->GetInfoMarks();
  return nullptr;
}

int CCutRBottom::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  // A broker tip whose button went up unseen is closed with the first move without it.
  for (int i = 2; i <= 5; ++i)
    if (auto* pQueue = static_cast<CDrawRHKBrokerQueue*>(m_pHK[i]); pQueue && pQueue->HoldsCapture() && !(nFlags & MK_LBUTTON))
      pQueue->OnLButtonUp(nFlags, x, y, lExtra);
  // Both tables are called before the results are joined, so the trade table sees the move even
  // when the quote table has handled it.
  const int a = m_pQuote ? m_pQuote->OnMouseMove(nFlags, x, y, lExtra) : 0;
  const int b = m_pTrade ? m_pTrade->OnMouseMove(nFlags, x, y, lExtra) : 0;
  return a || b ? 1 : 0;
}

int CCutRBottom::PrepareContextMenu(CMenu* pMenu, int x, int y, UINT nFlags, LPARAM lExtra) {
  return m_pQuote && m_pQuote->PrepareContextMenu(pMenu, x, y, nFlags, lExtra) ? 1 : 0;
}

int CCutRBottom::OnSetCursor(UINT, int x, int y) {
  // Without a visible title there is no link to point at, so the cursor is left to the caller.
  if (!m_pTitle || !m_pTitle->IsVisible()) return 0;
  CRect rc;
  m_pTitle->GetRect(&rc);
  return CCutRIndexPanel::LinkCursorAt(rc, x, y);
}

int CCutRBottom::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  int nResult = 0;
  // The pane's own sub-panes come first; TRUE means the key was theirs, and its result comes back
  // through nResult.
  if (OwnPaneKey(nChar, nRepCnt, nFlags, &nResult)) return nResult;
  switch (m_nCommand) {
    case PANEL_CMD_DETAIL: case PANEL_CMD_DETAIL_ONLY: case PANEL_CMD_FUTURES_DETAIL:
      return m_pTrade ? m_pTrade->OnKeyDown(nChar, nRepCnt, nFlags, m_pView) : 0;
    case PANEL_CMD_TREND:
      return TrendPane()->OnKeyDown(nChar, nRepCnt, nFlags);
    case PANEL_CMD_INDEX_TREND:
      return IndexTrendPane()->OnKeyDown(nChar, nRepCnt, nFlags);
    default:
      return 0;
  }
}

int CCutRBottom::OnMouseWheel(UINT nFlags, short zDelta, int x, int y) {
  if (CKPBase* pOwn = OwnPaneOf(m_nCommand)) return pOwn->OnMouseWheel(nFlags, zDelta, x, y);
  switch (m_nCommand) {
    case PANEL_CMD_DETAIL: case PANEL_CMD_DETAIL_ONLY: case PANEL_CMD_FUTURES_DETAIL:
      return m_pTrade ? m_pTrade->OnMouseWheel(nFlags, zDelta, x, y) : 0;
    // Command 40020 scrolls slot 12 and 40023 slot 10; a slot not yet built answers 0.
    case 40020: case 40023:
      return m_pHK[m_nCommand == 40020 ? 12 : 10] ? m_pHK[m_nCommand == 40020 ? 12 : 10]->OnMouseWheel(nFlags, zDelta, x, y) : 0;
    default:
      return 0;
  }
}

int CCutRBottom::OnLButtonDblClk(UINT nFlags, int x, int y, LPARAM lExtra) {
  const int c = m_nCommand;
  const BOOL bDetail = c == PANEL_CMD_DETAIL || c == PANEL_CMD_DETAIL_ONLY || c == PANEL_CMD_FUTURES_DETAIL;
  if (m_pQuote && m_pQuote->OnLButtonDblClk(nFlags, x, y, lExtra)) return 1;
  if (bDetail && m_pTrade && m_pTrade->OnLButtonDblClk(nFlags, x, y, lExtra)) return 1;
  // A double click in a stock quote table is its own.
  for (CDrawRStockInfo* p : m_pStockInfo) {
    CRect rc;
    // Hidden tables and those in history style do not swallow the click, so it can still reach the
    // sub-pane below.
    if (!p || !p->IsVisible() || p->HasStyle(RTS_HISTORY)) continue;
    p->GetRect(&rc);
    if (rc.PtInRect(CPoint(x, y))) return 1;
  }
  CKPBase* pSub = nullptr;
  if (bDetail)
    pSub = m_pTrade;
  else if (c == PANEL_CMD_TREND)
    pSub = m_pView && m_pView->IsPageKind(2) ? nullptr : TrendPane();
  else if (c == PANEL_CMD_INDEX_TREND)
    pSub = IndexTrendPane();
  // Reached with none when the trade table is missing or the trend lies on a page of kind 2;
  // nothing is toggled then.
  if (pSub) {
    ShowSubPanes(nullptr, pSub, m_pView, c, m_rcCurrent);
    // The three detail commands share one expanded state, kept under 40001: a double click under
    // 40010 toggles 40001. Host style 0x800000 blocks the toggle, but the layout still runs.
    if (!(m_pView && m_pView->TestHostStyle(0x800000))) ToggleExpanded(c == PANEL_CMD_DETAIL_ONLY || c == PANEL_CMD_FUTURES_DETAIL ? PANEL_CMD_DETAIL : c);
    LayoutChildren(m_rcCurrent, m_pView, FALSE);
    return 0;
  }
  if (CDrawRHKBrokerQueue* pQueue = HKBrokerTable(c)) return pQueue->OnLButtonDblClk(nFlags, x, y, lExtra) ? 1 : 0;
  // Each of these six commands keeps an expanded state of its own.
  if (c >= 40030 && c <= 40035) {
    ToggleExpanded(c);
    LayoutChildren(m_rcCurrent, m_pView, FALSE);
  }
  return 0;
}

int CCutRBottom::OnCommand(WPARAM wParam, LPARAM) {
  // The broker-queue menu: the language of the by-name tables, or a switch between names and codes.
  const int nId = (int)LOWORD(wParam);
  return nId >= 29988 && nId <= 29990 ? OnHKLanguageCommand(nId) : 0;
}
