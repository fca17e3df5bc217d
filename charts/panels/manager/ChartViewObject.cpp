/*
 * Installs the pages of a chart view and fits the right-hand column beside them. An installer
 * usually looks first in the view's own slot and then in the shared one, reuses a page of the
 * right class or makes one in the own slot, and hands it to TakeInstalledPage. The intraday and
 * major-index installers then call ShowRightColumn and ask for data last. ShowRightColumn records
 * in m_bRightColumn whether the column applies, and PlaceRightColumn reads that flag when it cuts
 * the column out of the page's rectangle.
 */
#include "charts/panels/manager/ChartViewObject.h"

#include "chartlib/views/HistoryWindow.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutMajorIndexTrend.h"
#include "charts/intraday/CutMulIndex.h"
#include "charts/intraday/CutSHSZIndex.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/DrawCursorLabel.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "charts/panels/quotes/DrawRBasicInfo.h"
#include "charts/panels/tables/DrawRCursorValues.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "charts/techchart/FigurePainter.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"

namespace {

// "日线初始指标组合"
constexpr const char* kInitialIndicatorGroup =
    "\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF";

}  // namespace

void InstallChartParts() {
  InstallFigurePainter();
  InstallCursorLabels();
  InstallCursorValues();
}

int CChartViewObject::InstallTechAnalysis(StockRecord* pStock, int nArg) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_TECH_ANALYSIS];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_TECH_ANALYSIS];
  // The low byte of the selector is the period and the third byte the bands: 0x00030005 means
  // period 5 with three bands.
  const int nPeriod = m_PageParams.selector & 0xFF;
  if (auto* pTech = dynamic_cast<CCutTechAnalysis*>(pPage)) {
    pTech->AttachToView(this, 1);
    pTech->SetPeriod(nPeriod, pStock, this, 1);
  } else {
    CStringArray group;
    const BOOL bGroup = ReadIndicatorGroup(kInitialIndicatorGroup, kInitialIndicatorGroup, &group) > 0;
    // The bands asked for are the selector's third byte: the K-line command asks for 3, the
    // locked views and the multi-chart panes for fewer (1: the K-lines alone, 2: with volume).
    auto* pNew = new CCutTechAnalysis(this, pStock, bGroup ? &group : nullptr, nPeriod,
                                      (m_PageParams.selector >> 16) & 0xFF, m_PageParams.type == 36 ? 5 : 4, nArg);
    // Without a saved group the constructor got no band list, so the default bands are added here;
    // with one they are left out.
    if (!bGroup) pNew->AddDefaultBands(pStock);
    pPage = pNew;
    m_OwnPages[VIEWPAGE_TECH_ANALYSIS] = pPage;
  }
  return TakeInstalledPage(pPage);
}

int CChartViewObject::InstallStockTrend(StockRecord* pStock, int) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_STOCK_TREND];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_STOCK_TREND];
  const int nMode = m_PageParams.selector & 0xFF;
  // The top four bits give the market group: 0x4501 yields 0x4000 and so mode 51 whatever the
  // selector says. Without a security the group is 0 and the selector's mode stands.
  const WORD wGroup = pStock ? (WORD)(pStock->m_Key.m_wMarketType & 0xF000) : 0;
  const int nShown = wGroup == 0x4000 || wGroup == 0x5000 ? 51 : nMode;
  if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pPage)) {
    pTrend->SetOwner(this);
    pTrend->SetTrendMode(nShown, 0);
    pTrend->ChangeStock(pStock);
    pTrend->infoListReceived = 0;
  } else {
    auto* pNew = new CCutStockTrend(CRect(), this, pStock, 0x3000);
    pNew->SetTrendMode(nShown, 0);
    m_OwnPages[VIEWPAGE_STOCK_TREND] = pPage = pNew;
  }
  const int nInstalled = TakeInstalledPage(pPage);
  ShowRightColumn(pStock);
  // The page asks for its day with the column's quotes as soon as it shows a security.
  if (auto* pTrend = dynamic_cast<CCutStockTrend*>(pPage)) pTrend->RequestData();
  return nInstalled;
}

namespace {
// The width of the right-hand column and the narrowest page that keeps one.
constexpr int kRightColumnWidth = 240;
// At the limit of 480 the column takes 240 and leaves the page 240; a narrower rectangle goes to
// the page whole.
constexpr int kRightColumnMinPage = 2 * kRightColumnWidth;
}  // namespace

void CChartViewObject::ShowRightColumn(StockRecord* pStock) {
  // Cleared first, so that each early return below leaves the view without a column.
  m_bRightColumn = 0;
  if (!pStock || !IsViewKind(1) || IsLocked()) return;
  const int nMode = GetModeOfPage(m_PageParams.type);
  auto* pPanel = dynamic_cast<CCutRMainManager*>(m_SinglePages[VIEWPAGE_RMAIN_MANAGER]);
  if (!pPanel) {
    if (m_SinglePages[VIEWPAGE_RMAIN_MANAGER]) return;
    m_SinglePages[VIEWPAGE_RMAIN_MANAGER] = pPanel = new CCutRMainManager(nMode, pStock, this);
  } else {
    // An index page and a security's page show different panels in the one column (the
    // mode first, so that the security goes to the panel shown); the switch empties the
    // view's lists, so the page is attached again.
    if (nMode != pPanel->GetMode() &&
        (CCutRMainManager::IsIndexMode(nMode) || CCutRMainManager::IsIndexMode(pPanel->GetMode()))) {
      pPanel->SetMode(nMode);
      if (m_pCurrentPage) m_pCurrentPage->AttachToView(this, 1);
    }
    if (pPanel->CompareStockKey(pStock) != 0) pPanel->ChangeStock(pStock);
  }
  pPanel->AttachToView(this, 0);
  m_bRightColumn = 1;
}

void CChartViewObject::PlaceRightColumn(RECT& rect) {
  CKPBase* pPanel = m_SinglePages[VIEWPAGE_RMAIN_MANAGER];
  if (!m_bRightColumn || !pPanel) return;
  // The flag may still be set from an earlier page; testing the class keeps the full width for
  // pages that have no column, such as the K-line page.
  if (!dynamic_cast<CCutStockTrend*>(m_pCurrentPage) && !dynamic_cast<CCutMajorIndexTrend*>(m_pCurrentPage) &&
      !dynamic_cast<CCutMajorIndexADLBBI*>(m_pCurrentPage))
    return;
  if (rect.right - rect.left < kRightColumnMinPage) return;
  CRect column(rect.right - kRightColumnWidth, rect.top, rect.right, rect.bottom);
  // The caller's rectangle is cut in place: 0 to 1000 becomes 0 to 760, with the column at 760 to
  // 1000.
  rect.right = column.left;
  pPanel->SetRect(&column, this);
}

int CChartViewObject::InstallMajorIndexTrend(StockRecord* pStock, int) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_INDEX_TREND];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_INDEX_TREND];
  auto* pTrend = dynamic_cast<CCutMajorIndexTrend*>(pPage);
  if (pTrend) {
    pTrend->SetOwner(this);
    pTrend->ChangeStock(pStock);
  } else {
    m_OwnPages[VIEWPAGE_INDEX_TREND] = pPage = pTrend = new CCutMajorIndexTrend(CRect(), pStock, this);
  }
  const int nInstalled = TakeInstalledPage(pPage);
  ShowRightColumn(pStock);
  pTrend->RequestData();
  return nInstalled;
}

int CChartViewObject::InstallMajorIndexADLBBI(StockRecord* pStock, int) {
  // The page is made anew for each type; a page shared from another view stays that view's.
  if (CKPBase* pOld = m_OwnPages[VIEWPAGE_INDEX_ADLBBI]) {
    // The old page leaves the view's objects and the current-page pointer before it is deleted, so
    // that neither refers to freed memory.
    RemoveObject(pOld);
    if (m_pCurrentPage == pOld) m_pCurrentPage = nullptr;
    delete pOld;
  }
  m_SharedPages[VIEWPAGE_INDEX_ADLBBI] = nullptr;
  auto* pPage = new CCutMajorIndexADLBBI(CRect(), this, pStock, (int)(WORD)(m_PageParams.type & 0xFFFF));
  m_OwnPages[VIEWPAGE_INDEX_ADLBBI] = pPage;
  const int nInstalled = TakeInstalledPage(pPage);
  ShowRightColumn(pStock);
  pPage->RequestData();
  return nInstalled;
}

int CChartViewObject::InstallMulIndex(StockRecord* pStock, int nMember) {
  // nMember picks the slot, so each of the two members keeps its own page for reuse.
  const ViewPagePair nPair = nMember ? VIEWPAGE_MULTI_INDEX_B : VIEWPAGE_MULTI_INDEX_A;
  CKPBase* pPage = m_OwnPages[nPair];
  if (!pPage) pPage = m_SharedPages[nPair];
  auto* pMul = dynamic_cast<CCutMulIndex*>(pPage);
  if (pMul)
    pMul->ChangeStock(pStock);
  else
    m_OwnPages[nPair] = pPage = pMul = new CCutMulIndex(CRect(), pStock, this);
  const int nInstalled = TakeInstalledPage(pPage);
  pMul->RequestData();
  return nInstalled;
}

int CChartViewObject::InstallSHSZIndex(StockRecord* pStock, int) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_SHSZ_INDEX];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_SHSZ_INDEX];
  auto* pPair = dynamic_cast<CCutSHSZIndex*>(pPage);
  // pStock matters just when the page is made; a reused page is not given it here.
  if (!pPair) m_OwnPages[VIEWPAGE_SHSZ_INDEX] = pPage = pPair = new CCutSHSZIndex(CRect(), pStock, this);
  const int nInstalled = TakeInstalledPage(pPage);
  pPair->RequestData();
  return nInstalled;
}

int CChartViewObject::InstallRMainManager(StockRecord* pStock, int) {
  if (!pStock) pStock = FindStockByCode(&m_PageParams.stock, FALSE);
  // The key found is written back to the page parameters, even when the test below then returns
  // without installing.
  if (pStock) m_PageParams.stock = pStock->m_Key;
  CKPBase* pPage = m_SinglePages[VIEWPAGE_RMAIN_MANAGER];
  // An existing manager is installed again just where the host has this extended style; a view
  // without a manager goes on regardless of it.
  if (pPage && !TestHostStyleEx(0x1000000)) return 0;
  FactoryHook(10, pStock);
  if (!pPage) m_SinglePages[VIEWPAGE_RMAIN_MANAGER] = pPage = new CCutRMainManager(GetPageKind(&m_PageParams), pStock, this);
  SetPageKind(10);
  return TakeInstalledPage(pPage);
}

int CChartViewObject::InstallRBasicInfo(StockRecord*, int) {
  CKPBase* pPage = m_SinglePages[VIEWPAGE_RBASIC_INFO];
  if (IsViewKind(1)) {
    // In a view of kind 1 a page kept in the history entry for the same parameters wins over the
    // one in the slot; without one the slot's page, or a new one, serves.
    PageHistoryEntry* pEntry = FindHistoryEntry(&m_History, 0, &m_PageParams);
    if (pEntry && dynamic_cast<CDrawRBasicInfo*>(pEntry->page)) pPage = pEntry->page;
  }
  if (!pPage) m_SinglePages[VIEWPAGE_RBASIC_INFO] = pPage = new CDrawRBasicInfo;
  return TakeInstalledPage(pPage);
}
