/*
 * Implements the linking of two page views, a home page of four panes, a compare page and a
 * detail-list page. The home view builds a 2 by 2 splitter, passes received data to its panes, and
 * uses two one-second timers: the first refreshes the pages, the second pushes the upper table's
 * row to the lower one once data has come. Block panes register with the frame and gather request
 * packets for it. The detail view keeps its table, its own parameters and its title on the same
 * security.
 */
#include "views/pages/ViewSmall.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "app/startup/app/PageTemplateMap.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/objects/KPBase.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "core/connections/QevComm.h"
#include "core/connections/PacketSequence.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/securities/DragData.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridTable.h"
#include "reports/tables/TableBaseWnd.h"
#include "reports/tables/TableBaseWndDetail.h"
#include "views/tabs/STSplitterWnd.h"
#include "views/tabs/SuperTitle.h"
#include "views/tabs/TabRight.h"

IMPLEMENT_DYNCREATE(CFLHomeView, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewBlockPage, CViewCutPage)
IMPLEMENT_DYNCREATE(CViewCompare, CViewQuote)
IMPLEMENT_DYNCREATE(CViewDetail, CViewCutPage)

namespace {
constexpr UINT kHotspotSplitterId = 59648;
constexpr DWORD kStyleOwnDataBox = 2;
}  // namespace

// ---- Page-view helpers ----

CViewCutPage* CViewCutPage::SetLinkedView(CViewCutPage* pView) {
  // The partner is unchanged, so nothing needs unlinking; the back pointer is set again in case it
  // was lost.
  if (pView == m_pLinkedView) {
    if (pView) pView->m_pLinkedView = this;
    return pView;
  }
  // The former partner must not keep pointing here: unlinking clears both sides.
  if (m_pLinkedView && m_pLinkedView->m_pLinkedView == this) m_pLinkedView->m_pLinkedView = nullptr;
  m_pLinkedView = pView;
  if (pView) {
    // The new partner's old partner is released too. With A-B and C-D linked, linking A to C
    // clears the pointers in B and D and leaves A-C. A null pView just unlinks.
    if (pView->m_pLinkedView && pView->m_pLinkedView != this && pView->m_pLinkedView->m_pLinkedView == pView)
      pView->m_pLinkedView->m_pLinkedView = nullptr;
    pView->m_pLinkedView = this;
  }
  return pView;
}

CCutPageBox* CViewCutPage::GetDataBox() {
  // A locked view uses its own box; another takes the box of its frame, and gets null when it has
  // no frame.
  if (IsLocked()) return m_pDataBox;
  CKPChildFrame* pFrame = GetParentChildFrame();
  return pFrame ? pFrame->GetPageBox() : nullptr;
}

// ---- CFLHomeView ----

CViewCutPage* CFLHomeView::GetPaneView(int row, int col) const {
  // Null before the splitter exists, after its window is gone, or when the pane is not a page
  // view.
  if (!m_pSplitter || !IsLiveWnd(m_pSplitter)) return nullptr;
  return dynamic_cast<CViewCutPage*>(m_pSplitter->GetPane(row, col));
}

void CFLHomeView::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  // The splitter is built once; a second initial update stops here.
  if (m_pSplitter) return;
  auto* pSplitter = new ST_SplitterWnd;
  pSplitter->SetSplitterMode(SPLITTER_MODE_FRAME, GetSplitterLook().clrBars, 0xFFFFFF);
  CCreateContext context{};
  context.m_pCurrentDoc = GetDocument();
  // The chain stops at the first step that fails, so the branch below may meet a splitter with
  // some panes or with no window.
  const BOOL bMade = pSplitter->CreateStatic(this, 2, 2, 0x50000000, kHotspotSplitterId) &&
                     pSplitter->CreateView(0, 0, RUNTIME_CLASS(CViewBlockPage), CSize(300, 300), &context) &&
                     pSplitter->CreateView(1, 0, RUNTIME_CLASS(CViewBlockPage), CSize(300, 300), &context) &&
                     pSplitter->CreateView(0, 1, RUNTIME_CLASS(CViewBlockPage), CSize(100, 300), &context) &&
                     pSplitter->CreateView(1, 1, RUNTIME_CLASS(CViewBlockPage), CSize(100, 300), &context);
  if (!bMade) {
    WriteQuelboError("ViewSmall", __LINE__, "\xB0\xE5\xBF\xE9\xC8\xC8\xB5\xE3\xD2\xB3\xC3\xE6\xB4\xB4\xBD\xA8\xCA\xA7\xB0\xDC");  // 板块热点页面创建失败
    if (IsLiveWnd(pSplitter)) pSplitter->DestroyWindow();
    delete pSplitter;
    return;
  }
  // GetPaneView reads this member, so it must be set before the panes are used below.
  m_pSplitter = pSplitter;
  CRect client;
  GetClientRect(&client);
  pSplitter->MoveWindow(&client);
  pSplitter->RecalcLayout();
  // The panes are started by hand here. CViewBlockPage checks whether it is already registered, so
  // a further call does not enter it in the frame's list twice.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      if (CViewCutPage* pPane = GetPaneView(r, c)) pPane->OnInitialUpdate();

  // The flag is set for the build and cleared straight after it, so it does not stay on the pane.
  // The result is null when the build produced no table.
  auto buildIn = [](CViewCutPage* pPane, const PageParams& pp) {
    pPane->SetStateFlags(kStyleOwnDataBox, TRUE);
    pPane->CViewObject::CreateCutPage(&pp, 1, 1, 0, 0);
    pPane->ClearStateFlags(kStyleOwnDataBox, TRUE);
    CTableBaseWnd* pTable = pPane->GetTableWnd();
    if (pTable) {
      pTable->m_bTabBarShown = 0;
      pTable->SetPageParams(&pp, 0, 1);
    }
    return pTable;
  };
  PageParams top{};
  top.type = 272;
  top.selector = 0x140;
  top.stock.m_wMarketType = 0x120E;
  CTableBaseWnd* pTopTable = buildIn(GetPaneView(0, 0), top);
  CKPGridTable* pTopGrid = pTopTable ? pTopTable->GetGrid() : nullptr;
  // The lower table is built when the upper one has a grid, since it takes its starting code from
  // that grid's focused row.
  if (pTopGrid) {
    PageParams below{};
    below.type = 272;
    below.selector = 0x200;
    if (StockRecord* pStock = pTopGrid->GetFocusStock()) {
      const CString strCode = pStock->GetCode();
      // Copies at most six characters. The structure starts zero-filled, so a shorter code is
      // followed by zeros; with no focused row the name stays empty.
      std::memcpy(below.name, LPCSTR(strCode), std::min<size_t>(6, size_t(strCode.GetLength())));
    }
    CViewCutPage* pBelow = GetPaneView(1, 0);
    buildIn(pBelow, below);
    // The top grid shows its current row in the table below.
    pTopGrid->m_linkedObject = static_cast<CViewObject*>(pBelow);
  }
  // Fills the right column, kind 18 above and 27 below. When no index record is found, the page is
  // still created, with an empty key.
  for (const auto& [row, kind] : {std::pair{0, 18}, std::pair{1, 27}}) {
    PageParams pp{};
    pp.type = kind;
    if (StockRecord* pIndex = GetIndexStockOfKind(kind)) pp.stock = pIndex->m_Key;
    GetPaneView(row, 1)->CViewObject::CreateCutPage(&pp, 1, 1, 0, 0);
  }
  // Starts the first step of the delayed refresh, which OnTimer finishes.
  SetTimer(IdentityTimer(), 1000, nullptr);
}

void CFLHomeView::BroadcastData(WPARAM, LPARAM lRecord) {
  const auto* pNotify = reinterpret_cast<const CommNotify*>(lRecord);
  // Notices other than a completed one with data are dropped, as are those that arrive before the
  // splitter or the frame exists.
  if (!m_pSplitter || !GetParentChildFrame() || !pNotify || pNotify->code != COMM_COMPLETE || !pNotify->data) return;
  // An exception from one pane ends the round for the panes after it, but it is logged and does
  // not leave this handler.
  try {
    for (int r = 0; r < m_pSplitter->GetRowCount(); ++r)
      for (int c = 0; c < m_pSplitter->GetColumnCount(); ++c)
        if (CViewCutPage* pPane = GetPaneView(r, c)) pPane->OnDataPacket(0, lRecord);
  } catch (...) {
    WriteQuelboError("ViewSmall", __LINE__, "\xCA\xFD\xBE\xDD\xB7\xD6\xB7\xA2\xB3\xF6\xB4\xED");  // 数据分发出错
  }
  // State 2 means the refresh has been asked for. The first completed data after it starts the
  // second timer, and state 3 keeps later packets from starting it again.
  if (m_nRefreshState == 2) {
    m_nRefreshState = 3;
    SetTimer(IdentityTimer() + 1, 1000, nullptr);
  }
}

void CFLHomeView::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == IdentityTimer()) {
    // Both timers are killed on their first tick, which makes them one-shot.
    KillTimer(nIDEvent);
    if (CKPChildFrame* pFrame = GetParentChildFrame()) {
      pFrame->RefreshPageViews();
      // Reached when there is a frame; without one the state does not become 2 here and the second
      // timer is not started by the data that follows.
      m_nRefreshState = 2;
    }
    return;
  }
  if (nIDEvent == IdentityTimer() + 1) {
    KillTimer(nIDEvent);
    CViewCutPage* pTop = GetPaneView(0, 0);
    CTableBaseWnd* pTable = pTop ? pTop->GetTableWnd() : nullptr;
    // Done after data has arrived, so that the grid can have a row to pass to the linked table.
    if (CKPGridTable* pGrid = pTable ? pTable->GetGrid() : nullptr) pGrid->PushFocusToLinked(1);
    return;
  }
  CViewCutPage::OnTimer(nIDEvent);
}

int CFLHomeView::BroadcastStockToGroup(int, StockRecord*, int) { return 0; }

// ---- CViewBlockPage ----

void CViewBlockPage::OnInitialUpdate() {
  SetViewScrollSizes(0, 0, 1);
  CKPChildFrame* pFrame = GetParentChildFrame();
  CPtrArray* pViews = pFrame ? pFrame->GetFrameViews() : nullptr;
  if (!pFrame) return;
  // A view already in the frame's list is not added again, so this method may run more than once.
  if (pViews)
    for (INT_PTR i = 0; i < pViews->GetSize(); ++i)
      if (pViews->GetAt(i) == this) return;
  pFrame->AddFrameView(this);
}

void CViewBlockPage::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A repeat count of 4096 with zero flags marks a key sent by code, not typed. The SendMessage
  // below makes that form: lParam 0x1000 has low word 4096 and high word 0.
  if (nRepCnt != 4096 || nFlags != 0) {
    CKPBaseView::OnKeyDown(nChar, nRepCnt, nFlags);
    return;
  }
  CKPChildFrame* pDefault = OpenPageByTemplate(-1, TRUE);
  if (!pDefault) pDefault = OpenPageByTemplate(-1, TRUE);
  CViewCutPage* pPage = pDefault ? pDefault->GetCurrentCutPage() : nullptr;
  // The test against this keeps the key from being sent back here and opening pages in a loop.
  if (pPage && pPage != this) pPage->SendMessage(WM_KEYDOWN, nChar, 0x1000);
}

int CViewBlockPage::BroadcastStockToGroup(int nCode, StockRecord*, int nFlag) {
  CKPChildFrame* pFrame = GetParentChildFrame();
  CPtrArray* pViews = pFrame ? GetFrameViewList() : nullptr;
  if (!pViews) return 0;
  // The packets gathered below share this one sequence number, under which they are dispatched
  // together.
  const int nSequence = NextPacketSequence(1);
  CPtrArray packets;
  CWordArray lengths;
  CPtrArray stocks;
  auto collect = [&](CViewCutPage* pView) {
    SHORT nCount = 0;
    const INT_PTR nBefore = packets.GetSize();
    pView->BuildRequest(&packets, nSequence, &nCount, &lengths, &stocks, 0, 0);
    // A view that reports no requests has its packets taken back: with three packets before and
    // two added, the two are freed and the packet list returns to three. The lengths are cut to
    // match, because they run parallel to the packets.
    if (nCount <= 0) {
      for (INT_PTR i = packets.GetSize() - 1; i >= nBefore; --i) FreeRequestPacket(packets[i]);
      packets.SetSize(nBefore);
      lengths.SetSize(std::min(lengths.GetSize(), nBefore));
    }
  };
  // Code 13 asks the frame's views, 41 asks this view, and 34 does both; another code gathers
  // nothing.
  if (nCode == 13 || nCode == 34)
    for (INT_PTR i = 0; i < pViews->GetSize(); ++i)
      if (auto* pView = static_cast<CViewCutPage*>(pViews->GetAt(i)); pView && IsLiveWnd(pView)) collect(pView);
  if (nCode == 34 || nCode == 41) collect(this);
  if (packets.GetSize() > 0 && nFlag) {
    DispatchDataRequests(nSequence, &packets, &lengths, &stocks, 0x201);
  } else {
    // Packets that are not dispatched belong to this method and must be freed here, or they would
    // leak. This happens when nFlag is zero.
    for (INT_PTR i = 0; i < packets.GetSize(); ++i) FreeRequestPacket(packets[i]);
  }
  // The result is the number of views in the list, not of packets, and it is the same whether or
  // not something was sent.
  return int(pViews->GetSize());
}

// ---- CViewCompare ----

short CViewCompare::CreateCutPage(const PageParams* pParams, int, int, LPARAM, LPARAM) {
  // The security is all that is taken from the caller. The type follows from its market, and the
  // selector stays, whose low byte InstallTechAnalysis uses as the period.
  if (pParams) m_PageParams.stock = pParams->stock;
  m_PageParams.type = IsStockGroupIndexType(m_PageParams.stock.m_wMarketType) ? 36 : 105;
  CPtrArray saved;
  if (CPtrArray* pList = CViewObject::GetStockList(0)) saved.Copy(*pList);
  // The page is built from a local copy, which keeps its input fixed if m_PageParams changes
  // during the build.
  const PageParams own = m_PageParams;
  CViewObject::CreateCutPage(&own, 1, 1, 0, 0);
  if (CKPBase* pPage = GetCurrentPage()) pPage->SetName("[\xCD\xBC\xD0\xCE\xB7\xD6\xCE\xF6]");  // [图形分析]
  Layout(CRect(0, 0, 0, 0), -1);
  if (saved.GetSize() > 0) SetStockList(&saved, &m_PageParams);
  if (CDataProvider* pProvider = GetDataProvider()) pProvider->OnRefreshRequest(1, 0);
  return 0;
}

int CViewCompare::InstallTechAnalysis(StockRecord* pStock, int nArg) {
  const int nPeriod = m_PageParams.selector & 0xFF;
  // A zero market type means no security was chosen for comparison, and the page then gets null.
  const StockRecord* pCompared = m_Compared.m_wMarketType ? FindStockByCode(&m_Compared, FALSE) : nullptr;
  auto* pPage = dynamic_cast<CCutTechAnalysis*>(GetOwnPage(VIEWPAGE_TECH_ANALYSIS));
  // A chart page that was not made for comparison is left to the base; it is not turned into a
  // compare page.
  if (pPage && !pPage->IsComparePage()) return CViewQuote::InstallTechAnalysis(pStock, nArg);
  // An existing compare page is reused and given its period before the compared security;
  // otherwise a new one is made and stored in the view's page slot.
  if (pPage) {
    pPage->AttachToView(this, 1);
    pPage->SetPeriod(nPeriod, pStock, this, 1);
    pPage->SetComparedSecurity(pCompared);
  } else {
    pPage = new CCutTechAnalysis(this, pStock, nPeriod, pCompared);
    SetOwnPage(VIEWPAGE_TECH_ANALYSIS, pPage);
  }
  return TakeInstalledPage(pPage);
}

// Null clears the choice. The key is read in InstallTechAnalysis, so a chart already on screen is
// not changed by this call.
void CViewCompare::SetComparedStock(const StockKey* pKey) { m_Compared = pKey ? *pKey : StockKey{}; }

// ---- CViewDetail ----

BEGIN_MESSAGE_MAP(CViewDetail, CViewCutPage)
  ON_WM_SETFOCUS()
END_MESSAGE_MAP()

void CViewDetail::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  SetViewScrollSizes(100, 100, 1);
  // A table made earlier is kept, and the defaults below are skipped.
  if (GetTableWnd()) return;
  PageParams pp = m_PageParams;
  // Types 97 to 104 are accepted as they are; another, such as 105, falls back to the tick list.
  if (pp.type < 97 || pp.type > 104) pp.type = DETAIL_KIND_TICKS;
  if (pp.stock.IsEmpty())
    if (StockRecord* pStock = GetDefaultStock()) pp.stock = pStock->m_Key;
  CTableBaseWndDetail::SwitchDetailKind(&pp, 0);
  ShowDetailTable(&pp);
}

int CViewDetail::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  // The base must create the window first, because the title bar is attached to it. Returning -1
  // makes window creation fail.
  if (CViewCutPage::OnCreate(lpCreateStruct) == -1) return -1;
  CSuperTitle::MakeTitleBar(this, DLG_DETAIL_TITLE);
  return 0;
}

void CViewDetail::OnPrepareDC(CDC*, CPrintInfo*) {}

void CViewDetail::UpdateTitleBar() {
  CTableBaseWnd* pTable = GetTableWnd();
  const PageParams* pp = pTable ? pTable->GetPageParams() : nullptr;
  // Without a table or its parameters the title keeps its former text.
  if (pp) CSuperTitle::SetViewTitle(this, pTable->GetTitle(), &pp->stock);
}

int CViewDetail::ShowDetailTable(const PageParams* pParams) {
  const int nShown = CViewCutPage::ShowDetailTable(pParams);
  // The title is taken from the table, so it is updated after the base has shown the new one.
  UpdateTitleBar();
  if (CTableBaseWnd* pTable = GetTableWnd()) {
    pTable->RequestData(-1, -1, 0, 0);
    // Focus moves to the grid when the view itself holds it; focus in another window is not taken
    // away.
    if (CWnd* pGrid = pTable->GetTableGrid(); pGrid && GetFocus() == this) pGrid->SetFocus();
  }
  return nShown;
}

BOOL CViewDetail::SwitchKind(const PageParams* pParams, UINT nKey) {
  CTableBaseWnd* pTable = GetTableWnd();
  // Without parameters the table's current ones are used, or the view's own when there is no
  // table.
  if (!pParams) pParams = pTable ? pTable->GetPageParams() : &m_PageParams;
  // The switch works on a copy, so a refused key leaves the table's and the view's parameters as
  // they were.
  PageParams params = *pParams;
  if (!CTableBaseWndDetail::SwitchDetailKind(&params, nKey)) return FALSE;
  m_PageParams = params;
  ShowDetailTable(&params);
  return TRUE;
}

void CViewDetail::SetPageParams(const PageParams* pParams) {
  CViewObject::SetPageParams(pParams);
  // The view's own parameters are stored by the call above even when there is no table window yet
  // to receive them.
  if (CTableBaseWnd* pTable = m_pTableWnd; pParams && IsLiveWnd(pTable)) pTable->SetPageParams(pParams, 0, 1);
}

void CViewDetail::ShowStockInTable(const StockKey& key, BOOL bRepaint) {
  CTableBaseWnd* pTable = GetTableWnd();
  if (!pTable) return;
  // Starting from the table's parameters keeps the list's kind and selector and replaces just the
  // security.
  PageParams pp = *pTable->GetPageParams();
  pp.stock = key;
  m_PageParams = pp;
  // The new security must be in the table before RequestData, or the request would still be for
  // the old one. The title follows for the same reason.
  pTable->SetPageParams(&pp, 0, 1);
  pTable->RelayoutOnSize(nullptr);
  pTable->RequestData(-1, -1, 0, 0);
  UpdateTitleBar();
  if (bRepaint) pTable->Repaint(-1, -1, 0, 0);
}

int CViewDetail::ChangeStock(StockRecord* pRecord, DWORD dwFlags, int, CPtrArray*) {
  if (!pRecord || !GetTableWnd()) return 0;
  // The low word of the flags asks for a repaint: 0x00000001 repaints, 0x00010000 does not.
  ShowStockInTable(pRecord->m_Key, (dwFlags & 0xFFFF) != 0);
  return 1;
}

void CViewDetail::OnSetFocus(CWnd*) {
  // The view passes focus on to the grid, so typed keys reach the list directly.
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) pGrid->SetFocus();
}

void CViewDetail::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Handles a key sent by code with repeat count 4096; the entered text is then in the shared drag
  // record.
  if (nRepCnt == 4096 && nFlags == 0) {
    CKPChildFrame* pFrame = GetPageFrame();
    CViewCutPage* pCur = pFrame ? pFrame->GetCurrentCutPage() : this;
    if (!pCur || !pCur->GetPageParams()) return;
    DragData* pDrag = GetSharedDragData();
    const CString strText = pDrag ? pDrag->text : "";
    if (strText.GetLength() == 1 || strText.GetLength() == 2 || nChar == VK_F10) {
      const int n = atoi(strText);
      // Two-character entries 03 to 05 become F3 to F5 for the current page's table: "04" gives
      // VK_F3 + 4 - 3, which is VK_F4. A single "4", or a page without a table, goes to the base
      // instead.
      if (strText.GetLength() == 2 && n >= 3 && n <= 5 && pCur->IsTableShown()) {
        CTableBaseWnd* pTable = pCur->GetTableWnd();
        if (CWnd* pGrid = pTable ? pTable->GetTableGrid() : nullptr) pGrid->SendMessage(WM_KEYDOWN, VK_F3 + UINT(n) - 3, 0x1000);
        return;
      }
      CKPBaseView::OnKeyDown(nChar, nRepCnt, nFlags);
      return;
    }
    // The record's code is tried first, then the text as a code, then as a name or pinyin. Empty
    // text skips both text searches.
    StockRecord* pStock = pDrag ? FindStockByCodeText(&pDrag->stock) : nullptr;
    if (!pStock && !strText.IsEmpty()) pStock = FindStock(strText, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock && !strText.IsEmpty()) pStock = FindStock(strText, 0, FIND_BY_NAME | FIND_BY_PINYIN | FIND_NO_DEFAULT, FALSE);
    if (!pStock || !GetTableWnd()) return;
    ShowStockInTable(pStock->m_Key, TRUE);
    // Linked views are told after this view's own table has changed.
    DeliverStockToLinks(pStock);
    return;
  }
  // F1 and F2 here switch the list; the tab's switch popup sends them too.
  if ((nChar == VK_F1 || nChar == VK_F2) && SwitchKind(nullptr, nChar)) return;
  // Remaining keys go to the grid with their repeat count and flags packed again; the base handles
  // them when there is no grid.
  if (CTableBaseWnd* pTable = GetTableWnd())
    if (CWnd* pGrid = pTable->GetTableGrid()) {
      pGrid->SendMessage(WM_KEYDOWN, nChar, MAKELPARAM(nRepCnt, nFlags));
      return;
    }
  CViewCutPage::OnKeyDown(nChar, nRepCnt, nFlags);
}
