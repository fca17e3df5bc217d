// The lower right pane: its tables, layout and requests. Answers, mouse, keys and the
// change of security are in CutRBottomInput.cpp.
#include "platform/platform.h"
#include "charts/panels/manager/CutRBottom.h"

#include <algorithm>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/RequestGathering.h"
#include "chartlib/display/ChartDC.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/quotes/DrawRStockInfo.h"
#include "charts/panels/tables/PanelRecords.h"
#include "charts/panels/manager/PanelTables.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

IMPLEMENT_DYNCREATE(CCutRBottom, CCutBase)

namespace {

// "[个股-右小图基本信息]"
const char kPaneName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xBB\xF9\xB1\xBE\xD0\xC5\xCF\xA2]";
const char kTrendName[] = "[\xC9\xCC\xC6\xB7-\xD3\xD2\xD0\xA1\xCD\xBC\xCA\xC6]";       // [商品-右小图势]
const char kIndexTrendPaneName[] = "[\xB8\xF6\xB9\xC9-\xD3\xD2\xD0\xA1\xCD\xBC\xD6\xB8]";  // [个股-右小图指]

constexpr DWORD kViewStyleSpecial = 2;
constexpr DWORD kViewStyleExpanded = 0x800000;
[[maybe_unused]] constexpr DWORD kViewStyleLocked = 0x1000000;
constexpr DWORD kViewStyleNoPanel = 0x2000000;

BOOL IsFuturesGroup(WORD w) { return GetMarketGroup(w) == 0x4000 || GetMarketGroup(w) == 0x5000; }


}  // namespace

CCutRBottom::CCutRBottom() {
  SetName(kPaneName);
  StockRecord zero;
  SetStockRecord(&zero);
}

CCutRBottom::CCutRBottom(const RECT& rect, const StockRecord* pStock, CViewObject* pView) {
  m_rcCurrent = rect;
  SetOwner(pView);
  StockRecord zero;
  SetStockRecord(&zero);
  SetName(kPaneName);
  if (pStock) {
    SetStockRecord(pStock);
  } else {
    // "出错了"
    WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "CutRBottom", 230, "\xB3\xF6\xB4\xED\xC1\xCB"));
  }
}

CCutRBottom::~CCutRBottom() = default;

void CCutRBottom::Serialize(CArchive&) {}
void CCutRBottom::SetMark(const void*) {}

BOOL CCutRBottom::IsEmbedded() const { return m_pView && m_pView->IsEmbeddedView(); }

BOOL CCutRBottom::IsExpanded(int nCommand) const { return GetDisplayOptionState((UINT)nCommand, m_pView) != 0; }

void CCutRBottom::ToggleExpanded(int nCommand) {
  if (m_pView && m_pView->TestHostStyle(kViewStyleExpanded)) return;
  SetDisplayOption((UINT)nCommand, IsExpanded(nCommand) ? 0 : 1, m_pView);
}

PanelCommandBlock CCutRBottom::CommandBlock() const {
  PanelCommandBlock block;
  block.stock = m_pStock;
  block.web = m_hWeb;
  return block;
}

// ---- Building ----

void CCutRBottom::AddTable(CDrawRTable* pTable) {
  // The table builders keep one order: make the table, add it here, build its rows where it has
  // that step, then let Finish give it the security and enter it in m_SubPanes.
  AddFigureObject(pTable);
  pTable->SetOwner(m_pView);
}

void CCutRBottom::AddPane(CCutStockTrend* pPane) {
  AddOwnObject(pPane);
  pPane->SetOwner(m_pView);
  // ShowSubPanes hides what it finds in this list, so a pane missing from it would stay visible
  // after a switch of command.
  m_SubPanes.Add(pPane);
  if (m_pView) pPane->AttachToView(m_pView, 0);
}

namespace {
// The set-up common to every table: the pane's security, the list of sub-panes, the view.
template <class T>
T* Finish(T* pTable, CCutRBottom& pane, CPtrArray& subPanes, CViewObject* pView, const StockRecord* pStock) {
  pTable->SetStockList(pStock, 1, pView);
  subPanes.Add(pTable);
  if (pView) pView->AddObject(pTable);
  (void)pane;
  return pTable;
}
}  // namespace

// Made at the first call and kept. Unlike the builders that check for an embedded view, this one
// does not refuse, so callers use the result without a test.
CDrawRStockTitle* CCutRBottom::TitleTable() {
  if (m_pTitle) return m_pTitle;
  m_pTitle = new CDrawRStockTitle(CRect());
  AddTable(m_pTitle);
  m_pTitle->InitLayout(m_pView);
  return Finish(m_pTitle, *this, m_SubPanes, m_pView, m_pStock);
}

CDrawRStockInfo* CCutRBottom::StockTable(int nKind) {
  CDrawRStockInfo*& slot = m_pStockInfo[nKind - 1];
  if (slot) return slot;
  // An embedded view gets a new quote table just for the quote command, and kind 1 also for four
  // more. A refusal returns null, which leaves m_pQuote null for the layout and the requests to
  // cope with. A table that already exists is returned above without this test.
  const int c = m_nCommand;
  if (IsEmbedded() && c != PANEL_CMD_QUOTE && !(nKind == 1 && (c == 40012 || c == 40021 || c == 40026 || c == 40027)))
    return nullptr;
  slot = new CDrawRStockInfo(CRect(), nKind);
  AddTable(slot);
  slot->BuildRows(m_pView);
  return Finish(slot, *this, m_SubPanes, m_pView, m_pStock);
}

CDrawRTradeDetail* CCutRBottom::DetailTable(int nWhich) {
  // Modes 0 and 1 have their own slots and other modes share the third. The mode is set once, when
  // the table is made, so a security that needs another mode gets another table.
  const int nSlot = nWhich == 0 ? 0 : nWhich == 1 ? 1 : 2;
  CDrawRTradeDetail*& slot = m_pDetail[nSlot];
  if (slot) return slot;
  const BOOL bEmbeddedRefusal = IsEmbedded() && m_nCommand != PANEL_CMD_DETAIL_ONLY && m_nCommand != PANEL_CMD_FUTURES_DETAIL;
  const WORD wGroup = GetMarketGroup(m_pStock ? m_pStock->m_Key.m_wMarketType : 0);
  // Mode 0 is kept to the groups 0x1000 and 0x2000. Modes 0 and 4 are refused in an embedded view
  // unless a detail-only or futures-detail command is current; mode 1 is built without a test.
  if (nWhich == 0 && ((wGroup != 0x1000 && wGroup != 0x2000) || bEmbeddedRefusal)) return nullptr;
  if (nWhich == 4 && bEmbeddedRefusal) return nullptr;
  slot = new CDrawRTradeDetail(CRect());
  AddTable(slot);
  slot->SetMode(m_pView, nWhich);
  return Finish(slot, *this, m_SubPanes, m_pView, m_pStock);
}

CDrawRFuturesInfo* CCutRBottom::FuturesTable(int nWhich) {
  // This test stands before the slot lookup, so in an embedded view a table made earlier is
  // withheld too while another command is current.
  if (IsEmbedded() && m_nCommand != PANEL_CMD_QUOTE && m_nCommand != 40026) return nullptr;
  CDrawRFuturesInfo*& slot = m_pFuturesInfo[nWhich];
  if (slot) return slot;
  slot = new CDrawRFuturesInfo(CRect());
  AddTable(slot);
  slot->InitLayout(m_pView, m_pStock);
  return Finish(slot, *this, m_SubPanes, m_pView, m_pStock);
}

CDrawRFuturesDetail* CCutRBottom::FuturesDetail() {
  if (!m_pFuturesDetail) {
    if (IsEmbedded() && m_nCommand != PANEL_CMD_FUTURES_DETAIL) return nullptr;
    m_pFuturesDetail = new CDrawRFuturesDetail(CRect());
    AddTable(m_pFuturesDetail);
    Finish(m_pFuturesDetail, *this, m_SubPanes, m_pView, m_pStock);
  }
  // The overseas markets but 0x5900 show three columns of their own.
  static const int kWidths[] = {70, 60, 50, 50, 40};
  // The columns are set on each call and not just at creation, because the table can outlive a
  // change of security and the new market may need the other layout: 0x5200 takes three columns,
  // 0x5900 and 0x4501 the five widths.
  const WORD w = m_pStock ? m_pStock->m_Key.m_wMarketType : 0;
  if (w == 0x5100 || (GetMarketGroup(w) == 0x5000 && w != 0x5900))
    m_pFuturesDetail->SetColumnShares(m_pView, 3, nullptr, 0);
  else
    m_pFuturesDetail->SetColumnShares(m_pView, 2, kWidths, 5);
  return m_pFuturesDetail;
}

CDrawRIndexInfo* CCutRBottom::IndexTable() {
  if (m_pIndexInfo) return m_pIndexInfo;
  if (IsEmbedded() && m_nCommand != PANEL_CMD_QUOTE) return nullptr;
  m_pIndexInfo = new CDrawRIndexInfo(CRect());
  AddTable(m_pIndexInfo);
  m_pIndexInfo->BuildRows(m_pView);
  return Finish(m_pIndexInfo, *this, m_SubPanes, m_pView, m_pStock);
}

CDrawRForexInfo* CCutRBottom::ForexTable() {
  if (m_pForexInfo) return m_pForexInfo;
  if (IsEmbedded() && m_nCommand != 40026 && m_nCommand != 40027) return nullptr;
  m_pForexInfo = new CDrawRForexInfo(CRect());
  AddTable(m_pForexInfo);
  m_pForexInfo->InitLayout(m_pView);
  return Finish(m_pForexInfo, *this, m_SubPanes, m_pView, m_pStock);
}

CCutStockTrend* CCutRBottom::TrendPane() {
  if (m_pTrend) return m_pTrend;
  // Today's trend of the security; the intraday page reads 0x4000 as a past day, so the
  // pane keeps the factory's style and is only marked.
  m_pTrend = new CCutStockTrend(CRect(), m_pView, m_pStock, TRENDSTYLE_FACTORY);
  m_pTrend->SetName(kTrendName);
  m_pTrend->AddStyle(KPSTYLE_UNMARKED);
  m_pTrend->SetMark(nullptr);
  AddPane(m_pTrend);
  return m_pTrend;
}

CCutStockTrend* CCutRBottom::IndexTrendPane() {
  if (m_pIndexTrend) return m_pIndexTrend;
  // The exchange's main index: Shanghai's for the 0x110x types, else Shenzhen's.
  const WORD w = m_pStock ? m_pStock->m_Key.m_wMarketType : 0;
  const StockRecord* pIndex = GetIndexStockOfKind(w >= 0x1100 && w <= 0x110F ? 17 : 26);
  if (!pIndex) pIndex = m_pStock;
  m_pIndexTrend = new CCutStockTrend(CRect(), m_pView, pIndex, TRENDSTYLE_FACTORY | TRENDSTYLE_NO_MENU);
  m_pIndexTrend->SetName(kIndexTrendPaneName);
  m_pIndexTrend->AddStyle(KPSTYLE_UNMARKED);
  AddPane(m_pIndexTrend);
  return m_pIndexTrend;
}

// Points m_pQuote and m_pTrade at the tables that fit the security's market and the current
// command, making them if needed. Layout and requests both call it before they read the two, so
// neither depends on the other having run. Either pointer can end up null where a builder refuses.
void CCutRBottom::ChooseTables() {
  if (!m_pStock) return;
  if (m_nCommand == PANEL_CMD_TITLE_ONLY || m_nCommand == PANEL_CMD_WEB) {
    m_pQuote = m_pTrade = nullptr;
    return;
  }
  const WORD w = m_pStock->m_Key.m_wMarketType;
  const WORD g = GetMarketGroup(w);
  if (IsFuturesGroup(w)) {
    // SwitchCommand picks the slot for 40026 by the same rule; the two must agree, or one security
    // would get two futures tables.
    m_pQuote = FuturesTable(w == 0x4501 || w == 0x4401 ? 1 : w == 0x5900 ? 2 : 0);
    m_pTrade = FuturesDetail();
  } else if (g >= 0x8000) {
    m_pQuote = ForexTable();
    m_pTrade = DetailTable(4);
  } else if (g == 0x2000) {
    // The text quote in the layouts of display flags 0x84 in a special view, else the Hong
    // Kong stock quote (slots 8, 7 and 11 of CutRBottomHK.cpp).
    if (TestPanelDisplayFlags(0x84) && m_pView && m_pView->TestHostStyle(kViewStyleSpecial))
      m_pQuote = HKTable((w & 0xF) == 3 ? 8 : 7);
    else
      m_pQuote = HKTable(11);
    m_pTrade = DetailTable(0);
  } else if (g == 0x1000) {
    // The low four bits are the kind within the market. For 0x1203 they are 3, which gives
    // StockTable(2), while the range test below gives its detail table mode 1.
    const int nSub = w & 0xF;
    if (nSub == 3)
      m_pQuote = StockTable(2);
    else if (nSub == 4 || nSub == 8)
      m_pQuote = StockTable(3);
    else if (IsStockIndexType(w))
      m_pQuote = IndexTable();
    else
      m_pQuote = StockTable(1);
    m_pTrade = DetailTable(w >= 0x1200 && w <= 0x120F ? 1 : 0);
  }
}

// A change of security can change the quote table's class. The former table keeps its rectangle,
// so it has to be hidden or it would show through where the new one is placed.
void CCutRBottom::HideQuoteTables(CKPBase* pKeep) {
  CDrawRTable* tables[] = {m_pStockInfo[0], m_pStockInfo[1], m_pStockInfo[2], m_pFuturesInfo[0],
                           m_pFuturesInfo[1], m_pFuturesInfo[2], m_pIndexInfo,     m_pForexInfo,
                           m_pHK[11],         m_pHK[8]};
  for (CDrawRTable* p : tables)
    if (p && p != pKeep) p->Show(FALSE, m_pView);
}

// Makes the visible set match the command: the given quote table and sub-pane, the current figure
// and, outside an embedded view, the title are shown and the rest of m_SubPanes hidden. A null
// pQuote is how a caller hides the quote table under a grown pane. The view is told of its own
// areas and windows afterwards.
void CCutRBottom::ShowSubPanes(CKPBase* pQuote, CKPBase* pSubPane, CViewObject* pView, int nCommand,
                               const RECT& rect) {
  for (INT_PTR i = 0; i < m_SubPanes.GetSize(); ++i) {
    auto* p = static_cast<CKPBase*>(m_SubPanes[i]);
    const BOOL bShow = p == pQuote || p == pSubPane || p == m_pCurrentFigure ||
                       (p == m_pTitle && pView && !pView->IsEmbeddedView());
    p->Show(bShow, pView);
  }
  if (!pView) return;
  if (nCommand == PANEL_CMD_DETAIL)
    pView->ExecutePanelCommand(PANEL_CMD_AUX_WINDOW, const_cast<RECT*>(&rect));
  else
    pView->SetExtraArea(nCommand == 40005, &rect);
  PanelCommandBlock web = CommandBlock();
  web.kind = nCommand == PANEL_CMD_WEB ? 3 : 4;
  pView->ExecutePanelCommand(PANEL_CMD_WEB, &web);
  // Of these seven commands the current one gets a block and the others null. The block points at
  // rect, which belongs to the caller, so the view must not keep the pointer after the call.
  for (int c = 40029; c <= 40035; ++c) {
    if (c == nCommand) {
      PanelCommandBlock block = CommandBlock();
      block.rectOrSequence = &rect;
      pView->ExecutePanelCommand(c, &block);
    } else {
      pView->ExecutePanelCommand(c, nullptr);
    }
  }
}

int CCutRBottom::SetRect(const RECT* pRect, CViewObject* pView) {
  if (!pRect) return 0;
  CKPDrawObj::SetRect(pRect, pView);
  LayoutChildren(*pRect, pView, TRUE);
  return 1;
}

// Splits the pane into T, the title strip, and W, the area left for the sub-pane, then places what
// the current command shows. It runs on a new rectangle and again after a change of command; until
// a command is set (-1) nothing is placed.
void CCutRBottom::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL) {
  if (m_nCommand == -1) return;
  if (!pView) pView = m_pView;
  ChooseTables();
  const CRect R = rect;
  if (m_nCommand == PANEL_CMD_TITLE_ONLY) {
    TitleTable()->SetRect(&R, pView);
    return;
  }
  if (pView) HideQuoteTables(m_pQuote);
  CRect T(R.left, R.top, R.right, R.top);
  CRect W = R;
  // A missing view counts as embedded: there is no title strip, and W is the whole pane less one
  // pixel on each side.
  const BOOL bEmbedded = !pView || pView->IsEmbeddedView();
  if (!bEmbedded) {
    CDrawRStockTitle* pTitle = TitleTable();
    CRect rcTitle;
    pTitle->GetRect(&rcTitle);
    // The strip does not shrink below the height the title already has; a title with an empty
    // rectangle takes GetTitleHeight.
    const int nTitle = std::max(rcTitle.Height(), pTitle->GetTitleHeight());
    T = CRect(R.left, R.top, R.right, R.top + nTitle);
    pTitle->SetRect(&T, pView);
    if (m_pQuote) {
      CRect q(R.left, T.bottom, R.right, T.bottom + CRect(m_pQuote->GetFittedRect()).Height());
      if (pView->TestHostStyle(kViewStyleExpanded)) q.bottom = R.bottom;
      m_pQuote->SetRect(&q, pView);
      // Read back because the table may settle on another height than it was offered, and W must
      // begin where it really ends. With R from 0 to 500, a title of 20 and a table of 300, W runs
      // from 320 to 499.
      m_pQuote->GetRect(&q);
      W = CRect(R.left, q.bottom, R.right, R.bottom - 1);
    }
  } else {
    if (m_pQuote && m_pQuote->IsVisible()) m_pQuote->SetRect(&R, pView);
    W = R;
    W.DeflateRect(1, 1);
  }
  // In a pane too low for title and quote W comes out negative, so it is closed to an empty
  // rectangle at its bottom or right edge.
  if (W.Height() <= 0) W.top = W.bottom;
  if (W.Width() <= 0) W.left = W.right;

  const int c = m_nCommand;
  // A grown sub-pane starts under the title and so covers the quote table; otherwise it keeps to
  // W. The flag returned with the rectangle lets the caller pass a null quote table to
  // ShowSubPanes. A history table, the stored option or a special view is enough to grow.
  auto expanded = [&](CKPBase* pSub, int nCommand, BOOL bLeftStep) {
    CRect r = W;
    const BOOL bGrow = (pSub && pSub->HasStyle(RTS_HISTORY)) || IsExpanded(nCommand) ||
                       (pView && pView->TestHostStyle(kViewStyleSpecial));
    if (bGrow) {
      r.top = T.bottom + 1;
      if (bLeftStep) r.left += 1;
    }
    r.bottom -= 3;
    return std::make_pair(r, bGrow);
  };
  switch (c) {
    case PANEL_CMD_QUOTE: case 40026: case 40027: case 40029: case 40039:
      ShowSubPanes(m_pQuote, nullptr, pView, PANEL_CMD_QUOTE, W);
      if (pView) pView->RedrawObject(this);
      return;
    case PANEL_CMD_DETAIL:
    case PANEL_CMD_DETAIL_ONLY:
    case PANEL_CMD_FUTURES_DETAIL: {
      if (!m_pTrade) {
        ShowSubPanes(m_pQuote, nullptr, pView, c, W);
        return;
      }
      CRect r;
      BOOL bGrow;
      if (c == PANEL_CMD_DETAIL_ONLY) {
        r = CRect(W.left, T.bottom, W.right, W.bottom - 3);
        bGrow = TRUE;
      } else {
        std::tie(r, bGrow) = expanded(m_pTrade, PANEL_CMD_DETAIL, FALSE);
        if (c == PANEL_CMD_FUTURES_DETAIL) bGrow = IsExpanded(PANEL_CMD_DETAIL);
      }
      m_pTrade->SetRect(&r, pView);
      ShowSubPanes(bGrow ? nullptr : m_pQuote, m_pTrade, pView, c, r);
      return;
    }
    case PANEL_CMD_TREND:
    case PANEL_CMD_INDEX_TREND: {
      CCutStockTrend* pPane = c == PANEL_CMD_TREND ? TrendPane() : IndexTrendPane();
      auto [r, bGrow] = expanded(nullptr, c, TRUE);
      if (pView && pView->TestHostStyle(kViewStyleExpanded)) bGrow = TRUE;
      pPane->SetRect(&r, pView);
      ShowSubPanes(bGrow ? nullptr : m_pQuote, pPane, pView, c, r);
      return;
    }
    case 40033:
      // Gets the pane's full rectangle, title strip included, with the quote table hidden.
      ShowSubPanes(nullptr, nullptr, pView, c, R);
      return;
    case 40030: case 40031: case 40032: case 40034: case 40035: {
      // No figure of the pane is placed for these commands: the rectangle goes to the view through
      // ShowSubPanes.
      CRect r = W;
      const BOOL bGrow = IsExpanded(c) || (pView && pView->TestHostStyle(kViewStyleSpecial));
      if (bGrow) r = CRect(W.left, T.bottom + 2, W.right, W.bottom - 3);
      ShowSubPanes(bGrow ? nullptr : m_pQuote, nullptr, pView, c, r);
      return;
    }
    case 40005:
      ShowSubPanes(nullptr, nullptr, pView, c, CRect(0, T.bottom, 0, 20));
      return;
    case PANEL_CMD_PRICE_VOLUME: case PANEL_CMD_COST: case PANEL_CMD_PRICE_STAT: case PANEL_CMD_POSITION:
    case PANEL_CMD_KLINE:
      LayoutOwnPane(c, W, pView);
      return;
    case 40012: case 40013: case 40014: case 40015: case 40016: case 40017: case 40018: case 40019: case 40020:
    case 40021: case 40022: case 40023:
      LayoutHKCommandTable(c, W, pView);
      return;
    default:
      return;
  }
}

// ---- Commands ----

void CCutRBottom::SetPanelMode(int nMode) {
  if (m_pView && (m_pView->IsLocked() || m_pView->TestHostStyle(kViewStyleNoPanel))) return;
  m_nPanelMode = nMode;
  // A pane that has shown nothing yet takes its mode's table now, even where the view's
  // command below finds that command already current.
  const BOOL bUnset = m_nCommand == -1;
  // bUnset keeps what m_nCommand was before this step; without it the test after SendMessage would
  // find the detail command already current and skip the table, the request and the layout.
  if (bUnset) {
    if (nMode == 3 || nMode == 15) m_nCommand = PANEL_CMD_DETAIL;
    if (nMode == 4) m_nCommand = PANEL_CMD_TREND;
  }
  // A history pane records its mode but sends no command or request.
  if (HasStyle(RTS_HISTORY)) return;
  HWND hWnd = m_pView ? m_pView->GetSafeHwnd() : nullptr;
  if (nMode == 3 || nMode == 15 || nMode == 17) {
    // SendMessage returns after the command has been handled, which may have changed m_nCommand;
    // the test below then finds the work done.
    if (hWnd) ::SendMessage(hWnd, WM_COMMAND, PANEL_CMD_DETAIL, 0);
    if (m_nCommand != PANEL_CMD_DETAIL || bUnset) {
      m_pCurrentFigure = nullptr;
      m_nCommand = PANEL_CMD_DETAIL;
      DetailTable(0);
      RequestData();
      PanelCommandBlock block = CommandBlock();
      if (m_pView) m_pView->ExecutePanelCommand(PANEL_CMD_DETAIL, &block);
      LayoutChildren(m_rcCurrent, m_pView, FALSE);
    }
  } else if (nMode == 4) {
    if (hWnd) ::SendMessage(hWnd, WM_COMMAND, PANEL_CMD_TREND, 0);
  }
}

int CCutRBottom::SwitchCommand(int nCommand) {
  if (nCommand == m_nCommand) return 0;
  // Set before the tables are made, because the builders look at m_nCommand to decide whether an
  // embedded view may have the table.
  m_nCommand = nCommand;
  m_pCurrentFigure = nullptr;
  // Stays FALSE for 40018, 40026 and 40027, which make their table without sending a request.
  BOOL bRequest = FALSE;
  switch (nCommand) {
    case PANEL_CMD_QUOTE: case 40031: case 40033: case 40034:
      bRequest = TRUE;
      break;
    case PANEL_CMD_DETAIL: case PANEL_CMD_DETAIL_ONLY:
      DetailTable(0);
      bRequest = TRUE;
      break;
    case PANEL_CMD_TREND:
      TrendPane();
      bRequest = TRUE;
      break;
    case PANEL_CMD_INDEX_TREND:
      m_pCurrentFigure = IndexTrendPane();
      bRequest = TRUE;
      break;
    case PANEL_CMD_FUTURES_DETAIL:
      FuturesDetail();
      bRequest = TRUE;
      break;
    case 40026:
      if (m_pStock) {
        const WORD w = m_pStock->m_Key.m_wMarketType;
        FuturesTable(w == 0x4501 || w == 0x4401 ? 1 : w == 0x5900 ? 2 : 0);
      }
      break;
    case 40027:
      ForexTable();
      break;
    case 40013: case 40014: case 40015: case 40016: case 40017: case 40019: case 40020: case 40022: case 40023:
      HKCommandTable(nCommand);
      bRequest = TRUE;
      break;
    case 40018:
      HKCommandTable(nCommand);
      break;
    default:
      bRequest = BuildOwnPane(nCommand);
      break;
  }
  if (bRequest) RequestData();
  PanelCommandBlock block = CommandBlock();
  if (m_pView) m_pView->ExecutePanelCommand(nCommand, &block);
  // The figure may have been made after the pane was attached, so the pane is detached and
  // attached again for the view to take it in.
  if (m_pCurrentFigure && m_pView) {
    DetachFromView(nullptr, TRUE);
    AttachToView(m_pView, TRUE);
  }
  LayoutChildren(m_rcCurrent, m_pView, FALSE);
  return 0;
}

CKPBase* CCutRBottom::GetFigureForCommand(int nCommand) {
  if (m_nCommand == PANEL_CMD_INDEX_TREND && nCommand == PANEL_CMD_INDEX_TREND) return IndexTrendPane();
  return nullptr;
}

// ---- Requests ----

void CCutRBottom::RequestData() {
  if (m_pView && m_pView->IsLocked()) return;
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets, stocks;
  CWordArray lengths;
  int nLength = 0;
  StockRecord* pStock = nullptr;
  BYTE* p = BuildPaneRequest(&pStock, cSequence, &nLength, PANEL_CMD_QUOTE, 0, &packets, &lengths);
  AppendPanelRequest(p, nLength, &packets, &lengths);
  if (packets.GetSize() == 0) return;
  // While this is FALSE, BuildRequest adds the pane's request to the page's batch even without the
  // refresh flag.
  m_bQuoteAnswered = FALSE;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 0x801);
}

int CCutRBottom::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                              CPtrArray* pStocks, int nFlags, LPARAM) {
  if (pCount) *pCount = 0;
  if (!pPackets || !pLengths) return 0;
  // BuildPaneRequest appends packets of its own, so the number is taken as the growth of the
  // array.
  const INT_PTR nBefore = pPackets->GetSize();
  if (!m_bQuoteAnswered || (nFlags & REQUEST_GATHER_REFRESH)) {
    int nLength = 0;
    StockRecord* pStock = nullptr;
    BYTE* p = BuildPaneRequest(&pStock, (BYTE)nSequence, &nLength, PANEL_CMD_QUOTE, 0, pPackets, pLengths);
    AppendPanelRequest(p, nLength, pPackets, pLengths);
  }
  // The quote table's security is subscribed with the page's batch.
  if (pStocks && m_pQuote && m_pQuote->GetStockRecord()) {
    // The list is compared by pointer, so the stock manager's record is looked up and added
    // instead of the table's; otherwise one security could be listed twice.
    StockRecord* pListed = FindStockByCode(&m_pQuote->GetStockRecord()->m_Key, FALSE);
    if (pListed) {
      BOOL bListed = FALSE;
      for (INT_PTR i = 0; i < pStocks->GetSize(); ++i) bListed |= pStocks->GetAt(i) == pListed;
      if (!bListed) pStocks->Add(pListed);
    }
  }
  const int n = (int)(pPackets->GetSize() - nBefore);
  if (pCount) *pCount = (SHORT)n;
  return n;
}

// Requests leave here in two ways: one packet is returned with its length for the caller to
// append, and further ones go straight into pPackets. A null result therefore does not mean that
// nothing is asked.
BYTE* CCutRBottom::BuildPaneRequest(StockRecord** ppStock, BYTE cSequence, int* pLength, int nCommand, LPARAM lExtra,
                                    CPtrArray* pPackets, CWordArray* pLengths) {
  if (pLength) *pLength = 0;
  // A pane made without a security has nothing to ask for.
  if (!m_pStock || m_pStock->m_Key.m_wMarketType == 0) return nullptr;
  if (m_nCommand == -1) return nullptr;
  ChooseTables();
  auto quoteRequest = [&](int* pLen) -> BYTE* {
    if (!m_pQuote) return nullptr;
    if (ppStock) *ppStock = m_pQuote->GetStockRecord();
    // A futures depth market asks for its book with its quote.
    if (auto* pFutures = dynamic_cast<CDrawRFuturesInfo*>(m_pQuote)) pFutures->AppendDepthRequest(cSequence, pPackets, pLengths);
    return BuildQuoteRequest(m_pQuote->GetStockRecord(), m_pQuote->GetId(), cSequence, pLen);
  };
  const int c = m_nCommand;
  // For these commands the quote is the command's own request and is returned below; leaving it
  // out of the batch step keeps it from being asked twice.
  const BOOL bQuoteCommand =
      c == PANEL_CMD_QUOTE || c == 40012 || c == 40021 || (c >= 40026 && c <= 40029) || c == 40039;
  if (nCommand == PANEL_CMD_QUOTE || nCommand == 40012 || nCommand == 40021 || nCommand == 40026 ||
      nCommand == 40027 || nCommand == 40029 || nCommand == 40039) {
    // The quote table's request is always in the batch, before the command's own.
    if (!bQuoteCommand) {
      int n = 0;
      BYTE* p = quoteRequest(&n);
      AppendPanelRequest(p, n, pPackets, pLengths);
    }
  }
  if (bQuoteCommand) return quoteRequest(pLength);
  switch (c) {
    case PANEL_CMD_DETAIL:
    case PANEL_CMD_DETAIL_ONLY:
    case PANEL_CMD_FUTURES_DETAIL:
      return BuildTickRequest(ppStock, cSequence, pLength, pPackets, pLengths);
    case PANEL_CMD_TREND: {
      BYTE* p = m_pTrend ? m_pTrend->BuildRequest(m_pTrend->GetStockRecord(), cSequence, pLength, 0, pPackets,
                                                  pLengths)
                         : nullptr;
      AddQuoteExtras(cSequence, pPackets, pLengths);
      return p;
    }
    case PANEL_CMD_PRICE_VOLUME: case PANEL_CMD_COST: case PANEL_CMD_PRICE_STAT: case PANEL_CMD_POSITION:
    case PANEL_CMD_KLINE: {
      BYTE* p = nullptr;
      BuildOwnPaneRequest(c, ppStock, cSequence, pLength, &p);
      return p;
    }
    case PANEL_CMD_INDEX_TREND:
      if (!m_pIndexTrend) return nullptr;
      if (ppStock) *ppStock = m_pIndexTrend->GetStockRecord();
      return m_pIndexTrend->BuildRequest(m_pIndexTrend->GetStockRecord(), cSequence, pLength, 0, pPackets, pLengths);
    case 40013: case 40014: case 40015: case 40016: case 40017: case 40019: case 40020: case 40022: case 40023: {
      // The table appends its own record; the tables that show quote fields also ask the
      // quote of the security.
      CDrawRTable* pTable = HKCommandTable(c);
      if (!pTable) return nullptr;
      if (ppStock) *ppStock = pTable->GetStockRecord();
      SHORT n = 0;
      pTable->BuildRequest(pPackets, cSequence, &n, pLengths, nullptr, 0, 0);
      if (c != 40014 && c != 40015 && c != 40016 && c != 40017)
        return BuildQuoteRequest(pTable->GetStockRecord(), pTable->GetId(), cSequence, pLength);
      return nullptr;
    }
    case 40031: case 40033: case 40034: {
      StockRecord* pCurrent = m_pStock;
      if (ppStock) *ppStock = m_pStock;
      PanelCommandBlock block = CommandBlock();
      block.kind = c;
      // Here the field holds the address of a record pointer, not the record as CommandBlock sets
      // it, so the view can change the pointer. The sequence goes by address too; it is a local,
      // so the block holds just for the call.
      block.stock = ppStock ? ppStock : &pCurrent;
      int nSequence = cSequence;
      block.rectOrSequence = &nSequence;
      block.length = pLength;
      block.packets = pPackets;
      block.lengths = pLengths;
      block.extra = (INT32)lExtra;
      return m_pView ? reinterpret_cast<BYTE*>(m_pView->ExecutePanelCommand(c, &block)) : nullptr;
    }
    default:
      return nullptr;
  }
}

void CCutRBottom::AddQuoteExtras(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths) {
  if (!m_pQuote || !m_pStock || !pPackets || !pLengths) return;
  const WORD w = m_pStock->m_Key.m_wMarketType;
  if (auto* pFutures = dynamic_cast<CDrawRFuturesInfo*>(m_pQuote)) pFutures->AppendDepthRequest(cSequence, pPackets, pLengths);
  (void)w;
}

BYTE* CCutRBottom::BuildTickRequest(StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pPackets,
                                    CWordArray* pLengths) {
  CDrawRTable* pTrade = m_pTrade;
  if (!pTrade) return nullptr;
  StockRecord* pStock = pTrade->GetStockRecord();
  const DWORD dwRequester = pTrade->GetId();
  // On a past-day page the request for that day is the whole of it: the function returns before
  // the push subscription and the quote extras. The date comes from the page's intraday chart and
  // stays 0 if the current page is something else.
  if (m_pView && m_pView->IsPageKind(2)) {
    // A past day: the ticks of the day the page's intraday chart shows.
    if (!pStock) return nullptr;
    pTrade->SetStockList(pStock, 1, m_pView);
    pStock = pTrade->GetStockRecord();
    UINT32 dwDate = 0;
    if (auto* pTrend = dynamic_cast<CCutStockTrend*>(m_pView->GetCurrentPage()))
      dwDate = (UINT32)pTrend->GetDayRecord().header.date;
    return ::BuildTickRequest(TICKS_PAST_DAY, pStock->m_Key, dwRequester, cSequence, pLength, 0, dwDate);
  }
  if (ppStock) *ppStock = pStock;
  const StockKey key = pStock ? pStock->m_Key : StockKey{};
  const int nRows = pTrade->GetRowsPerGroup();
  // Two ticks more than the table's rows, so 20 rows ask for 22; a row count of 1 or less asks for
  // 18.
  BYTE* p = ::BuildTickRequest(TICKS_LATEST, key, dwRequester, cSequence, pLength, (SHORT)(nRows > 1 ? nRows + 2 : 18));
  // Hong Kong ticks also get a push subscription. It is appended here, while the request for the
  // latest ticks is returned for the caller to append.
  if (pStock && IsSameMarket(pStock->m_Key.m_wMarketType, 0x2000) && pPackets && pLengths) {
    int nLength = 0;
    BYTE* s = ::BuildTickRequest(TICK_PUSH, pStock->m_Key, dwRequester, cSequence, &nLength);
    AppendPanelRequest(s, nLength, pPackets, pLengths);
  }
  AddQuoteExtras(cSequence, pPackets, pLengths);
  return p;
}
