#include "views/pages/ViewMulti.h"

#include "app/mainframe/MainFrame.h"
#include "app/res/resource.h"
#include "chartlib/display/PublicData.h"
#include "core/connections/QevComm.h"
#include "core/tables/ExRightsData.h"
#include "core/connections/PacketSequence.h"
#include "core/securities/StockManager.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/RequestGathering.h"
#include "core/securities/StockRecord.h"
#include "core/securities/PageParams.h"
#include "frames/KPChildFrame.h"
#include "views/tabs/STSplitterWnd.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/IntradayFigures.h"
#include "charts/techchart/FigurePainter.h"
#include "core/base/DateHelpers.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "formula/values/FontItem.h"

#include <algorithm>
#include <cstring>

IMPLEMENT_DYNCREATE(CViewMulti, CViewCutPage)

namespace {
constexpr UINT_PTR kRefreshTimer = 0x5205;
constexpr UINT kRefreshMs = 5000;
constexpr UINT kFirstListId = 300;
const char kRankingTitle[] = "\xD7\xDB\xBA\xCF\xC5\xC5\xC3\xFB";  // 综合排名
const char kStocksTitle[] = "\xB6\xE0\xB9\xC9\xC6\xB1\xD7\xE9\xBA\xCF";  // 多股票组合
const char kDaysTitle[] = "\xB6\xE0\xB7\xD6\xCA\xB1\xD7\xE9\xBA\xCF";  // 多分时组合
const char kDaysBand[] = "--\xB6\xE0\xC8\xD5\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6\xCD\xBC";  // --多日分时走势图
constexpr short kBandFont = 2004;   // 名称标题文本
constexpr short kBandColour = 8;    // 图元内顶部标题文本
constexpr DWORD kPastDayStyle = 0x800000;  // an intraday chart of one past day
const char kRepeatedTitle[] = "\xB6\xE0\xCD\xBC\xD7\xE9\xBA\xCF";  // 多图组合
const char kPeriodsTitle[] = "\xB6\xE0\xD6\xDC\xC6\xDA\xD7\xE9\xBA\xCF";  // 多周期组合
const UINT s_nMsgMultiParent = ::RegisterWindowMessage("QEV_PARENT_MSG");

// The key record a pane hands its multi-chart view.
#pragma pack(push, 1)
struct PaneKeyRecord {
  INT32 reserved;
  INT32 message;
  INT32 key;
  INT16 repeat;
  INT16 flags;
};
#pragma pack(pop)
static_assert(sizeof(PaneKeyRecord) == 16);

// The styles whose panes are chart pages.
BOOL IsChartGridStyle(WORD wStyle) {
  return wStyle == MULTI_STYLE_STOCKS || wStyle == MULTI_STYLE_DAYS || wStyle == MULTI_STYLE_PERIODS ||
         wStyle == MULTI_STYLE_REPEATED;
}
// The saved page of a grid of days: the multi-day page type with the number of days.
constexpr int kSavedDaysType = 115;
constexpr UINT kFirstDaysCommand = 29937;  // 最近2日
constexpr int kMaxDays = 12;
constexpr DWORD kPanState = 0x8000;  // a K-line page shifting its bars takes Escape itself
BOOL IsPagingKey(UINT nChar) { return nChar == VK_PRIOR || nChar == VK_NEXT || nChar == VK_HOME || nChar == VK_END; }
// F5 and F8 change the chart of every pane of a multi-stock page at once.
BOOL IsChartKey(UINT nChar) { return nChar == VK_F5 || nChar == VK_F8; }
}  // namespace

BEGIN_MESSAGE_MAP(CViewMulti, CViewCutPage)
  ON_REGISTERED_MESSAGE(s_nMsgMultiParent, OnParentMessage)
END_MESSAGE_MAP()

void CViewMulti::OnInitialUpdate() {
  CViewCutPage::OnInitialUpdate();
  if (m_wMultiStyle == MULTI_STYLE_RANKING && !m_Ranking.GetList(0)) CreateUnitGrid(26227, &m_PageParams);
}

int CViewMulti::CreateUnitGrid(UINT nCommand, const PageParams* pParams) {
  if (nCommand == 29856 || nCommand == 29857) return SetUpChartPanes(nCommand, pParams ? pParams : &m_PageParams, nullptr);
  if (nCommand != ID_RANK_SHSZ && nCommand != 26227 && nCommand != 27331) return CViewCutPage::CreateUnitGrid(nCommand, pParams);
  PageParams pp{};
  if (pParams) pp = *pParams;
  if (pp.stock.m_wMarketType == 0) pp.stock.m_wMarketType = 0x1100;
  m_PageParams = pp;
  // The page becomes the ranking lists: a chart grid of its own shown in it before goes.
  if (!m_Panes.empty()) DropChartGrid();
  m_wMultiStyle = MULTI_STYLE_RANKING;
  if (!m_Ranking.Create(this, &pp, kFirstListId)) return 0;
  CRect client;
  GetClientRect(&client);
  m_Ranking.Layout(client);
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->SetWindowText(RankingTitle());
  if (GetPageFrame() && GetPageFrame() == GetActiveChildFrame()) SetActivePageTitle("", FALSE);
  RequestRanking();
  SetTimer(kRefreshTimer, kRefreshMs, nullptr);
  return 1;
}

CString CViewMulti::RankingTitle() const {
  const WORD wType = m_PageParams.stock.m_wMarketType;
  CString name;
  if (wType == 0x1141) {
    name = "A\xB9\xC9";  // A股
  } else if (MarketInfo* pInfo = GetMarketInfo(WORD(wType & 0xFFF0))) {
    const int nSub = wType & 0xF;
    name = (nSub > 0 && nSub < pInfo->m_nSubTypeCount) ? CString(pInfo->m_szDisplayNames[nSub], 20)
                                                       : CString(pInfo->m_szName, sizeof pInfo->m_szName);
    name = CString(LPCSTR(name));
  }
  return name + kRankingTitle;
}

CString CViewMulti::GetTitle() {
  if (m_wMultiStyle == MULTI_STYLE_RANKING && m_Ranking.GetList(0)) return RankingTitle();
  // A chart grid is titled by its kind of page, and so is each of its panes: whichever of
  // them has the focus, the page is the grid.
  if (CViewMulti* pOwner = GetOwnerMulti()) return pOwner->GetTitle();
  if (!m_Panes.empty() && m_wMultiStyle == MULTI_STYLE_STOCKS) return kStocksTitle;
  if (!m_Panes.empty() && m_wMultiStyle == MULTI_STYLE_PERIODS) return kPeriodsTitle;
  if (!m_Panes.empty() && m_wMultiStyle == MULTI_STYLE_DAYS) return kDaysTitle;
  if (!m_Panes.empty() && m_wMultiStyle == MULTI_STYLE_REPEATED) return kRepeatedTitle;
  return CViewCutPage::GetTitle();
}

CString CViewMulti::GetContentName() {
  if (m_wMultiStyle == MULTI_STYLE_RANKING && m_Ranking.GetList(0)) return RankingTitle();
  return CViewCutPage::GetContentName();
}

BOOL CViewMulti::RequestRanking() {
  CKPChildFrame* pFrame = GetPageFrame();
  if (!pFrame || !m_Ranking.GetList(0)) return FALSE;
  int nLength = 0;
  BYTE* p = m_Ranking.BuildRequest(NextPacketSequence(1), &nLength);
  if (!p) return FALSE;
  pFrame->SendRequestRouted(p, nLength, 2, 0);
  FreeRequestPacket(p);
  return TRUE;
}

void CViewMulti::OnSize(UINT nType, int cx, int cy) {
  // The panes of a chart grid keep their shares of the page as it changes size: the
  // splitter alone would keep their widths and heights, and the last column and row would
  // take the whole change (a bar opened beside the page squeezes the last pane to nothing).
  const BOOL bGrid = IsChartGridStyle(m_wMultiStyle) && HasSplitter() && cx > 0 && cy > 0;
  CRect rcOld;
  std::vector<int> cols, rows;
  if (bGrid) {
    m_pSplitter->GetClientRect(&rcOld);
    int nMin = 0;
    cols.assign(size_t(std::max(m_nGridCols, 0)), 0);
    rows.assign(size_t(std::max(m_nGridRows, 0)), 0);
    for (int col = 0; col < m_nGridCols; ++col) m_pSplitter->GetColumnInfo(col, cols[size_t(col)], nMin);
    for (int row = 0; row < m_nGridRows; ++row) m_pSplitter->GetRowInfo(row, rows[size_t(row)], nMin);
  }
  CViewCutPage::OnSize(nType, cx, cy);
  if (!bGrid) {
    if (m_wMultiStyle == MULTI_STYLE_RANKING) m_Ranking.Layout(CRect(0, 0, cx, cy));
    return;
  }
  // A multi-day grid sits under its band.
  const CRect rc(0, m_wMultiStyle == MULTI_STYLE_DAYS ? std::min(cy, m_nTitleHeight) : 0, cx, cy);
  if (rcOld.Width() > 0)
    for (int col = 0; col < m_nGridCols; ++col)
      m_pSplitter->SetColumnInfo(col, int((long long)cols[size_t(col)] * rc.Width() / rcOld.Width()), 0);
  if (rcOld.Height() > 0)
    for (int row = 0; row < m_nGridRows; ++row)
      m_pSplitter->SetRowInfo(row, int((long long)rows[size_t(row)] * rc.Height() / rcOld.Height()), 0);
  m_pSplitter->MoveWindow(&rc);
  m_pSplitter->RecalcLayout();
}

void CViewMulti::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kRefreshTimer) {
    // Only the page a person looks at asks again; the others wait until they are shown. A
    // page behind another one still counts as visible, and each of its requests would take a
    // new sequence number, so that the answer the shown page waits for is no longer taken.
    if (GetPageFrame() && GetPageFrame() == GetActiveChildFrame()) RequestRanking();
    return;
  }
  CViewCutPage::OnTimer(nIDEvent);
}

void CViewMulti::OnDestroy() {
  KillTimer(kRefreshTimer);
  m_Ranking.Destroy();
  ReleaseChartPanes();
  CViewCutPage::OnDestroy();
}

int CViewMulti::OnDataPacket(WPARAM wValue, LPARAM lRecord) {
  if (m_wMultiStyle == MULTI_STYLE_RANKING)
    if (m_Ranking.OnAnswer(reinterpret_cast<const CommNotify*>(lRecord)) > 0) return 1;
  return CViewCutPage::OnDataPacket(wValue, lRecord);
}

// ---- Chart panes ----

CViewCutPage* CViewMulti::GetPane(int nIndex) const {
  return nIndex >= 0 && nIndex < GetPaneCount() ? m_Panes[size_t(nIndex)] : nullptr;
}

StockRecord* CViewMulti::GetPaneStock(int nIndex) const {
  return nIndex >= 0 && nIndex < int(m_PaneStocks.size()) ? m_PaneStocks[size_t(nIndex)] : nullptr;
}

void CViewMulti::DropChartGrid() {
  if (HasSplitter()) {
    m_pSplitter->DestroyWindow();
    delete m_pSplitter;
    m_pSplitter = nullptr;
  }
  ReleaseChartPanes();
  m_pFirstPane = m_pSecondPane = nullptr;
}

void CViewMulti::ReleaseChartPanes() {
  m_Panes.clear();
  m_PaneStocks.clear();
  m_Stocks.RemoveAll();
  m_nFirstIndex = 0;
}

int CViewMulti::SetUpChartPanes(UINT nCommand, const PageParams* pParams, const CPtrArray* pStocks) {
  int nRows = 0, nCols = 0;
  const BOOL bDays = nCommand >= kFirstDaysCommand && nCommand <= kFirstDaysCommand + kMaxDays - 2;
  if (bDays) {
    // "最近2日" (29937) to "最近10日" (29945), then 11 and 12 days.
    nRows = 1;
    nCols = int(nCommand - kFirstDaysCommand) + 2;
  } else if (!GetUnitGridSize(nCommand, nRows, nCols)) {
    return 0;
  }
  const PageParams source = pParams ? *pParams : m_PageParams;
  // The securities: the caller's list, else the security of the page alone.
  CPtrArray stocks;
  if (pStocks) stocks.Copy(*pStocks);
  for (INT_PTR i = stocks.GetSize() - 1; i >= 0; --i)
    if (!stocks[i]) stocks.RemoveAt(i);
  StockRecord* pCurrent = FindStockByCode(&source.stock, FALSE);
  if (stocks.IsEmpty() && pCurrent) stocks.Add(pCurrent);
  if (stocks.IsEmpty()) return 0;

  if (!CreatePaneGrid(nRows, nCols, bDays ? MULTI_STYLE_DAYS : nCommand == 29857 ? MULTI_STYLE_PERIODS : MULTI_STYLE_STOCKS))
    return 0;
  m_SourceParams = source;
  m_Stocks.Copy(stocks);
  m_nFirstIndex = 0;
  for (INT_PTR i = 0; pCurrent && i < m_Stocks.GetSize(); ++i)
    if (m_Stocks[i] == pCurrent) m_nFirstIndex = int(i);
  m_nPeriodStock = m_nFirstIndex;
  ShowPaneGrid();
  return 1;
}

int CViewMulti::SetUpRepeatedPanes(const PageParams& params) {
  int nRows = 0, nCols = 0;
  if (!GetUnitGridSize(TEMPLATE_MULTI_CHART, nRows, nCols) || !CreatePaneGrid(nRows, nCols, MULTI_STYLE_REPEATED))
    return 0;
  m_SourceParams = params;
  m_SourceParams.type = MULTI_REPEATED_PAGE_TYPE;
  m_PageParams = m_SourceParams;
  ShowPaneGrid();
  return 1;
}

short CViewMulti::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  if (pParams && pParams->type == MULTI_REPEATED_PAGE_TYPE && !GetOwnerMulti() && GetSafeHwnd())
    return short(SetUpRepeatedPanes(*pParams));
  return CViewCutPage::CreateCutPage(pParams, nStockFlag, nRefreshFlag, a, b);
}

BOOL CViewMulti::CreatePaneGrid(int nRows, int nCols, WORD wStyle) {
  // The page becomes a grid of panes: a ranking page's lists or another grid go.
  KillTimer(kRefreshTimer);
  m_Ranking.Destroy();
  DropChartGrid();
  auto* pSplitter = new ST_SplitterWnd;
  if (!pSplitter->CreateStatic(this, nRows, nCols, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) {
    delete pSplitter;
    return FALSE;
  }
  pSplitter->SetSplitterMode(SPLITTER_MODE_VIEW, GetSplitterLook().clrBars);
  CCreateContext context;
  context.m_pCurrentDoc = GetDocument();
  for (int row = 0; row < nRows; ++row)
    for (int col = 0; col < nCols; ++col) {
      pSplitter->CreateView(row, col, RUNTIME_CLASS(CViewMulti), CSize(0, 0), &context);
      m_Panes.push_back(DYNAMIC_DOWNCAST(CViewCutPage, pSplitter->GetPane(row, col)));
    }
  m_pSplitter = pSplitter;
  m_wMultiStyle = wStyle;
  m_nGridRows = nRows;
  m_nGridCols = nCols;
  for (CViewCutPage* pPane : m_Panes) {
    if (!pPane) continue;
    if (auto* pMulti = dynamic_cast<CViewMulti*>(pPane)) pMulti->m_wMultiStyle = m_wMultiStyle;
    pPane->OnInitialUpdate();
  }
  CRect rc;
  GetClientRect(&rc);
  if (wStyle == MULTI_STYLE_DAYS) rc.top = std::min(rc.bottom, rc.top + m_nTitleHeight);
  for (int row = 0; row < nRows; ++row) pSplitter->SetRowInfo(row, rc.Height() / nRows, 0);
  for (int col = 0; col < nCols; ++col) pSplitter->SetColumnInfo(col, rc.Width() / nCols, 0);
  pSplitter->MoveWindow(&rc);
  pSplitter->RecalcLayout();
  return TRUE;
}

void CViewMulti::ShowPaneGrid() {
  ShowPanePages();
  if (CKPChildFrame* pFrame = GetPageFrame()) pFrame->SetWindowText(GetTitle());
  if (!m_Panes.empty() && m_Panes[0]) m_Panes[0]->SetFocus();
  // The page may have been another kind of page in the same frame (the ranking lists): the
  // caption names what it shows now.
  if (GetPageFrame() && GetPageFrame() == GetActiveChildFrame()) SetActivePageTitle("", FALSE);
}

void CViewMulti::ShowPanePages() {
  const int nStocks = int(m_Stocks.GetSize());
  m_PaneStocks.assign(m_Panes.size(), nullptr);
  if (m_wMultiStyle == MULTI_STYLE_REPEATED) {
    for (CViewCutPage* pPane : m_Panes) {
      if (!pPane) continue;
      PageParams pp = m_SourceParams;
      pPane->CreateCutPage(&pp, 1, 0, 0, 0);
      pPane->Relayout();
    }
    RequestPanesData();
    return;
  }
  if (nStocks == 0) return;
  // K-line pages keep their period in every pane; any other page shows the intraday chart.
  const int nSourceType = int(m_SourceParams.type & 0xFFFF);
  const BOOL bKLine = nSourceType == 105 || nSourceType == 36;
  int nPeriod = int(m_SourceParams.selector & 0xFF);
  if (nPeriod < 1 || nPeriod > 9) nPeriod = 6;
  for (size_t k = 0; k < m_Panes.size(); ++k) {
    CViewCutPage* pPane = m_Panes[k];
    if (!pPane) continue;
    PageParams pp{};
    StockRecord* pStock = nullptr;
    if (m_wMultiStyle == MULTI_STYLE_STOCKS) {
      // Each security once: panes past the end of a short list stay empty.
      if (int(k) >= nStocks) continue;
      pStock = static_cast<StockRecord*>(m_Stocks[(m_nFirstIndex + int(k)) % nStocks]);
      pp.type = bKLine ? 105 : 96;
      pp.selector = bKLine ? DWORD(0x20000 + nPeriod) : 48;
    } else if (m_wMultiStyle == MULTI_STYLE_DAYS) {
      pStock = static_cast<StockRecord*>(m_Stocks[m_nPeriodStock % nStocks]);
      pp.type = 96;
      pp.selector = 48;
    } else {
      pStock = static_cast<StockRecord*>(m_Stocks[m_nPeriodStock % nStocks]);
      // The intraday chart, then the K-line periods from 2 on.
      pp.type = k == 0 ? 96 : 105;
      pp.selector = k == 0 ? 0x20030u : DWORD(0x10000 + 1 + int(k));
    }
    if (!pStock) continue;
    pp.stock = pStock->m_Key;
    m_PaneStocks[k] = pStock;
    pPane->CreateCutPage(&pp, 1, 0, 0, 0);
    if (m_wMultiStyle == MULTI_STYLE_DAYS) {
      ShowPaneDay(pPane, PaneDayOffset(int(k), m_nGridRows, m_nGridCols));
      SetPaneScales(pPane, m_nGridCols > 0 ? int(k) % m_nGridCols : 0, m_nGridCols);
    }
    pPane->Relayout();
  }
  RequestPanesData();
}

int CViewMulti::PaneDayOffset(int nPane, int nRows, int nCols) {
  if (nCols <= 0) return 0;
  return (nPane / nCols - nRows) * nCols + nPane % nCols + 1;
}

void CViewMulti::ShowPaneDay(CViewCutPage* pPane, int nOffset) {
  // Today's pane stays live; an earlier one shows its past day.
  auto* pTrend = dynamic_cast<CCutStockTrend*>(pPane->GetCurrentPage());
  if (!pTrend) return;
  // A pane keeps its chart for the next security: it is set to its day again.
  pTrend->RemoveStyle(kPastDayStyle);
  if (nOffset >= 0) return;
  const StockRecord* pStock = pPane->GetCurrentStock();
  const MarketInfo* pMarket = pStock ? GetMarketInfoOfType(pStock->m_Key.m_wMarketType) : nullptr;
  const int nToday = pMarket && IsValidDateNumber(int(pMarket->m_dwDate)) ? int(pMarket->m_dwDate) : 0;
  DayHeader day{};
  day.date = TimeToDateNumber(GetRecentWorkdayTime(-nOffset, nToday));
  // The day first: with the style already set the chart would be named by the market's date.
  pTrend->OpenHistoryTrend(&day);
  pTrend->AddStyle(kPastDayStyle);
}

void CViewMulti::SetPaneScales(CViewCutPage* pPane, int nCol, int nCols) {
  auto* pTrend = dynamic_cast<CCutStockTrend*>(pPane->GetCurrentPage());
  if (!pTrend) return;
  constexpr DWORD kLeftScale = 0x10010, kRightScale = 0x40040;
  DWORD dwSet = 0, dwClear = kLeftScale | kRightScale;
  if (nCol == 0) {
    dwSet = kLeftScale;
    dwClear = kRightScale;
  } else if (nCol == nCols - 1) {
    dwSet = kRightScale;
    dwClear = kLeftScale;
  }
  // Where two days meet, the later day's opening time names the border: the earlier pane's
  // closing time would stand right against it.
  if (nCol == nCols - 1)
    dwClear |= PAINTER_NO_LAST_BOTTOM_TICK;
  else
    dwSet |= PAINTER_NO_LAST_BOTTOM_TICK;
  // Every figure the page has made (price, volume and the lower ones; a page makes only
  // those its security needs).
  for (int n = 0; n < 6; ++n)
    if (CIntradayFigure* pFigure = pTrend->GetFigure(n)) pFigure->ChangePainterOptions(dwSet, dwClear);
}

CRect CViewMulti::GetTitleBandRect() {
  if (m_wMultiStyle != MULTI_STYLE_DAYS || !HasSplitter()) return CRect(0, 0, 0, 0);
  CRect rc;
  GetClientRect(&rc);
  rc.bottom = std::min(rc.bottom, rc.top + m_nTitleHeight);
  return rc;
}

void CViewMulti::OnDraw(CDC* pDC) {
  const CRect rcBand = GetTitleBandRect();
  if (rcBand.IsRectEmpty()) {
    CViewCutPage::OnDraw(pDC);
    return;
  }
  CPublicData* pData = GetPublicData();
  pDC->FillSolidRect(&rcBand, pData ? pData->GetColorOf(0, RGB(0, 0, 0)) : RGB(0, 0, 0));
  FontItem* pFont = pData ? pData->FindListEntry(kBandFont) : nullptr;
  CFont* pOld = pFont && pFont->font ? pDC->SelectObject(pFont->font) : nullptr;
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(pData ? pData->GetColorOf(kBandColour, RGB(255, 255, 0)) : RGB(255, 255, 0));
  const CSize extent = pDC->GetTextExtent(kDaysBand, int(std::strlen(kDaysBand)));
  pDC->TextOut(rcBand.left + 4, rcBand.top + std::max(0, (rcBand.Height() - int(extent.cy)) / 2), kDaysBand);
  if (pOld) pDC->SelectObject(pOld);
  m_nTitleWidth = extent.cx;
}

void CViewMulti::RequestPanesData() {
  if (!GetPageFrame()) return;
  CPtrArray packets, stocks;
  CWordArray lengths;
  SHORT nCount = 0;
  // Answers are taken only under the latest sequence: every pane's requests (an intraday
  // pane's own ones too) go in one batch under one number, and the panes' securities stay
  // subscribed for their pushes.
  const BYTE cSequence = NextPacketSequence(1);
  BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, REQUEST_GATHER_REFRESH, 0);
  if (!packets.IsEmpty()) DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
}

int CViewMulti::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                             CPtrArray* pStocks, int nFlags, LPARAM lArg) {
  if (m_Panes.empty() || !HasSplitter())
    return CViewCutPage::BuildRequest(pPackets, nSequence, pCount, pLengths, pStocks, nFlags, lArg);
  // Every pane's requests in one batch.
  int nTotal = 0;
  for (CViewCutPage* pPane : m_Panes) {
    if (!pPane || !::IsWindow(pPane->GetSafeHwnd())) continue;
    SHORT nBuilt = 0;
    pPane->BuildRequest(pPackets, nSequence, &nBuilt, pLengths, pStocks, nFlags, lArg);
    nTotal += nBuilt;
  }
  if (pCount) *pCount = SHORT(nTotal);
  return nTotal;
}

int CViewMulti::OnPaneKey(UINT nChar) {
  const int nStocks = int(m_Stocks.GetSize());
  const int nPanes = GetPaneCount();
  if (nStocks == 0 || nPanes == 0) return 0;
  if (m_wMultiStyle == MULTI_STYLE_PERIODS || m_wMultiStyle == MULTI_STYLE_DAYS) {
    // The previous or next security of the list in every pane.
    if (nChar != VK_PRIOR && nChar != VK_NEXT) return 0;
    m_nPeriodStock = (m_nPeriodStock + (nChar == VK_NEXT ? 1 : nStocks - 1)) % nStocks;
  } else if (m_wMultiStyle == MULTI_STYLE_STOCKS && IsChartKey(nChar)) {
    return ToggleChartOfPanes(nChar);
  } else if (m_wMultiStyle == MULTI_STYLE_STOCKS) {
    switch (nChar) {
      case VK_PRIOR:
      case VK_NEXT:
        // Paging needs more securities than panes.
        if (nStocks <= nPanes) return 1;
        m_nFirstIndex = (m_nFirstIndex + (nChar == VK_NEXT ? nPanes : nStocks - nPanes % nStocks)) % nStocks;
        break;
      case VK_HOME: m_nFirstIndex = 0; break;
      case VK_END: m_nFirstIndex = nStocks > nPanes ? nStocks - nPanes : 0; break;
      default: return 0;
    }
  } else {
    return 0;
  }
  ShowPanePages();
  return 1;
}

int CViewMulti::ToggleChartOfPanes(UINT nChar) {
  BOOL bChanged = FALSE;
  for (CViewCutPage* pPane : m_Panes) {
    if (!pPane || !::IsWindow(pPane->GetSafeHwnd())) continue;
    const int nResult = nChar == VK_F5 ? pPane->ToggleChartKind(0) : pPane->MakeTechPageParamsNext(0, 0, 0);
    if (nResult != 1) continue;
    const PageParams params = *pPane->GetPageParams();
    pPane->CreateCutPage(&params, 1, 1, 0, 0);
    pPane->Layout(CRect(0, 0, 0, 0), -1);
    if (!bChanged) {
      // Paging on shows the new kind of chart too.
      m_SourceParams.type = params.type;
      m_SourceParams.selector = params.selector;
    }
    bChanged = TRUE;
  }
  if (bChanged) RequestPanesData();
  return 1;
}

void CViewMulti::Serialize(CArchive& ar) {
  // Earlier files hold the page view's part only.
  if (PageFormatVersion < PAGE_FORMAT_UNIT_CONTENT) {
    CViewCutPage::Serialize(ar);
    return;
  }
  const BOOL bCharts = IsChartGridStyle(m_wMultiStyle);
  if (ar.IsStoring()) {
    // A chart grid is rebuilt from the page it was opened from.
    const PageParams own = m_PageParams;
    if (bCharts) m_PageParams = m_SourceParams;
    if (m_wMultiStyle == MULTI_STYLE_DAYS) {
      m_PageParams.type = kSavedDaysType;
      m_PageParams.selector = m_nGridCols;
    }
    CViewCutPage::Serialize(ar);
    m_PageParams = own;
    ar << DWORD(m_wMultiStyle);
    if (m_wMultiStyle == MULTI_STYLE_STOCKS) {
      StockRecord saved;
      if (StockRecord* pStock = FindStockByCode(&m_SourceParams.stock, FALSE)) saved = *pStock;
      else saved.m_Key = m_SourceParams.stock;
      saved.Serialize(ar);
    }
    return;
  }
  CViewCutPage::Serialize(ar);
  DWORD dwStyle = 0;
  ar >> dwStyle;
  StockRecord saved;
  if (dwStyle == MULTI_STYLE_STOCKS) saved.Serialize(ar);
  switch (dwStyle) {
    case MULTI_STYLE_RANKING:
      CreateUnitGrid(27331, &m_PageParams);
      break;
    case MULTI_STYLE_STOCKS:
      if (saved.GetCode() != "000000") {
        PageParams params = m_PageParams;
        params.stock = saved.m_Key;
        CreateUnitGrid(29856, &params);
      }
      break;
    case MULTI_STYLE_PERIODS:
      CreateUnitGrid(29857, &m_PageParams);
      break;
    case MULTI_STYLE_DAYS: {
      // The days of the saved security's intraday chart; a count out of the commands' range
      // (a damaged file) gives the fewest days.
      int nDays = m_PageParams.type == kSavedDaysType ? int(m_PageParams.selector) : 0;
      if (nDays < 2 || nDays > kMaxDays) {
        WriteQuelboError(__FILE__, __LINE__, "multi-day page: the saved number of days is out of range, two days shown");
        nDays = 2;
      }
      PageParams params = m_PageParams;
      params.type = 96;
      params.selector = 48;
      if (!SetUpChartPanes(kFirstDaysCommand + UINT(nDays - 2), &params, nullptr)) m_wMultiStyle = WORD(dwStyle);
      break;
    }
    case MULTI_STYLE_REPEATED:
      if (!SetUpRepeatedPanes(m_PageParams)) m_wMultiStyle = WORD(dwStyle);
      break;
    default:
      m_wMultiStyle = WORD(dwStyle);
      break;
  }
}

CViewMulti* CViewMulti::ChartPageOf(CWnd* pView) {
  auto* pMulti = DYNAMIC_DOWNCAST(CViewMulti, pView);
  if (!pMulti) return nullptr;
  if (CViewMulti* pOwner = pMulti->GetOwnerMulti()) pMulti = pOwner;
  const WORD wStyle = pMulti->m_wMultiStyle;
  return IsChartGridStyle(wStyle) ? pMulti : nullptr;
}

void CViewMulti::ApplyExRights(UINT nID) {
  if (nID != 29925 && nID != 29926 && nID != 29928) return;
  constexpr DWORD kExRightsBits = 0x40000 | 0x80000;
  const CPublicData* pData = GetPublicData();
  const BOOL bForwardOn = pData && (pData->m_dwOptionFlags[0] & kExRightsBits) == 0x40000;
  const BYTE bValid = nID == 29928 || (nID == 29925 && bForwardOn) ? 0 : 1;
  for (int i = 0; i < GetPaneCount(); ++i) {
    CViewCutPage* pPane = GetPane(i);
    const StockRecord* pStock = GetPaneStock(i);
    if (!pPane || !pStock) continue;
    ApplyExRightsToView(dynamic_cast<CExRightsView*>(pPane), &pStock->m_Key, bValid);
    if (::IsWindow(pPane->GetSafeHwnd())) pPane->Invalidate(FALSE);
  }
}

void CViewMulti::ShowRightColumn(StockRecord* pStock) {
  if (m_wMultiStyle == MULTI_STYLE_DAYS && GetOwnerMulti()) return;
  CViewCutPage::ShowRightColumn(pStock);
}

CViewMulti* CViewMulti::GetOwnerMulti() {
  // The nearest multi-chart view above whose grid holds this view as a pane.
  for (CWnd* pParent = GetParent(); pParent; pParent = pParent->GetParent()) {
    auto* pOwner = DYNAMIC_DOWNCAST(CViewMulti, pParent);
    if (!pOwner || pOwner == this) continue;
    for (CViewCutPage* pPane : pOwner->m_Panes)
      if (pPane == this) return pOwner;
    return nullptr;
  }
  return nullptr;
}

int CViewMulti::OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // A pane hands the paging keys to its multi-chart view.
  // Escape leaves the page, unless it ends a K-line pane's shift of its bars (pan state).
  const BOOL bLeaving = nChar == VK_ESCAPE && !TestStateFlags(kPanState);
  const BOOL bRelayed =
      IsPagingKey(nChar) || bLeaving || (IsChartKey(nChar) && m_wMultiStyle == MULTI_STYLE_STOCKS);
  if (bRelayed && IsChartGridStyle(m_wMultiStyle)) {
    if (CViewMulti* pOwner = GetOwnerMulti()) {
      PaneKeyRecord record{0, WM_KEYDOWN, INT32(nChar), INT16(nRepCnt), INT16(nFlags)};
      if (pOwner->SendMessage(s_nMsgMultiParent, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&record)))
        return 1;
    } else if (!m_Panes.empty() && OnPaneKey(nChar)) {
      // The page frame hands the keys to the multi-chart view itself.
      return 1;
    }
  }
  return CViewCutPage::OnViewKeyDown(nChar, nRepCnt, nFlags);
}

LRESULT CViewMulti::OnParentMessage(WPARAM wParam, LPARAM lParam) {
  const auto* pRecord = reinterpret_cast<const PaneKeyRecord*>(lParam);
  auto* pSender = reinterpret_cast<CWnd*>(wParam);
  if (!pRecord || !pSender || pSender == this || pRecord->message != WM_KEYDOWN) return 0;
  // Only the panes of this page.
  BOOL bOwnPane = FALSE;
  for (CViewCutPage* pPane : m_Panes) bOwnPane |= pPane == pSender;
  if (!bOwnPane) return 0;
  if (pRecord->key == VK_ESCAPE) {
    OnEscapeKey(1);
    return 1;
  }
  return OnPaneKey(UINT(pRecord->key));
}
