// The page factory of the view object: from a page-parameter record to the page shown.
#include "platform/platform.h"

#include <new>

#include "chartlib/data/DataProvider.h"
#include "chartlib/views/HistoryWindow.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "studies/CutGannAnalysis.h"
#include "studies/StarField.h"
#include "charts/intraday/CutMajorIndexADLBBI.h"
#include "charts/intraday/CutMajorIndexTrend.h"
#include "charts/intraday/CutMulIndex.h"
#include "charts/intraday/CutSHSZIndex.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/panels/manager/CutRMainManager.h"
#include "charts/panels/quotes/DrawRBasicInfo.h"
#include "chartlib/views/ViewObject.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/base/Paths.h"
#include "core/securities/StockListLock.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/afx/wnd/Wnd.h"

namespace {

// Page types that show no security.
BOOL UsesNoSecurity(int t) {
  return (t >= 130 && t <= 153) || (t >= 97 && t <= 104) || t == 80 || t == 114 || t == 256 || t == 272;
}

BOOL IsIntradayType(int t) { return t == 96 || t == 113 || t == 115; }

// "日线初始指标组合"
constexpr const char* kInitialIndicatorGroup =
    "\xC8\xD5\xCF\xDF\xB3\xF5\xCA\xBC\xD6\xB8\xB1\xEA\xD7\xE9\xBA\xCF";

}  // namespace

short CViewObject::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  return RunPageFactory(pParams, nStockFlag, nRefreshFlag, a, b, 0);
}

short CViewObject::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                                 int nForceIntraday) {
  return RunPageFactory(pParams, nStockFlag, nRefreshFlag, a, b, nForceIntraday);
}

short CViewObject::RunPageFactory(const PageParams* pIn, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                                  int nForceIntraday) {
  if (!pIn) return 0;
  PageParams params = *pIn;
  OnBeforePageChange(&params, nRefreshFlag, a, b);
  if (!IsViewKind(2)) {
    ForwardPageReset(0);
    HideHistoryMainWnd();
  }
  if (!m_pDataProvider) return 0;

  StockRecord* pStock = nullptr;
  if (nStockFlag && !UsesNoSecurity(params.type)) {
    const CString strCode = StockCodeText(params.stock);
    pStock = FindStockByCode(&params.stock, FALSE);
    if (!pStock) pStock = FindStock(strCode, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    if (!pStock) return 0;
    params.stock = pStock->m_Key;
    const BOOL bIndex = IsStockIndexType(pStock->m_Key.m_wMarketType);
    const int t = params.type;
    if (t == 36 || t == 105) {
      params.type = bIndex ? 36 : 105;
    } else if (IsIntradayType(t)) {
      if (bIndex && !TestStateFlags(0x10000)) params.type = QueryIndexKind(&pStock->m_Key);
    } else if (t != 114 && t != 116 && t != 272) {
      if (bIndex && (t < 16 || t > 34)) {
        params.type = QueryIndexKind(&pStock->m_Key);
        if (IsIntradayType(params.type)) params.selector |= 0x30;
      }
    }
  }
  if (nForceIntraday) params.type = 96;

  if (AcceptsPageType(params.type)) {
    SetPageKind(0);
    ClearObjects(TRUE);
    m_PageParams = params;
    if (IsPageFixed()) return 0;
    OnPageLayout();
    if (nStockFlag) {
      const int t = params.type;
      if (t == 36 || IsIntradayType(t) || t == 105 || t == 114 || t == 116) GetStockList(-1);
      InstallByType(params, pStock);
    }
    if (nRefreshFlag) m_pDataProvider->OnRefreshRequest(0, 0);
    AfterPageChange();
    NotifyPageChanged(1);
    m_PrevParams = params;
    return 0;
  }
  if (IsTableShown() || m_pCurrentPage) {
    const int nKind = GetPageKind(nullptr);
    if (nKind == 4 || nKind == 5) {
      // The objects shown belong to the pages the view keeps: they are let go, not deleted.
      ClearObjects(TRUE);
      m_PageParams = params;
      GetStockList(-1);
      InstallTechAnalysis(pStock, 0);
    }
    return 0;
  }
  params.type = 105;
  m_PageParams = params;
  return 0;
}

namespace {

// The key of a market type's market's first security, of that very type when the market lists
// one; FALSE while the market has not come or lists nothing.
BOOL FirstListedKeyOfType(WORD wType, StockKey& key) {
  CStockListLock lock;
  const MarketInfo* pMarket = GetMarketInfoOfType(wType);
  if (!pMarket || pMarket->m_dwDate == 0 || pMarket->GetStockCount() <= 0) return FALSE;
  const StockRecord* pFirst = pMarket->GetStockAt(0);
  for (int i = 0; i < pMarket->GetStockCount(); ++i)
    if (const StockRecord* p = pMarket->GetStockAt(i); p && p->m_Key.m_wMarketType == wType) {
      pFirst = p;
      break;
    }
  if (!pFirst) return FALSE;
  key = pFirst->m_Key;
  return TRUE;
}

}  // namespace

int CViewObject::BuildPendingPage() {
  if (m_pCurrentPage || IsTableShown()) return 0;
  const int t = m_PageParams.type;
  if (t != 105 && t != 36 && !IsIntradayType(t)) return 0;
  if (m_PageParams.stock.IsEmpty()) return 0;
  if (!FindStockByCode(&m_PageParams.stock, FALSE)) {
    // The security's market has come without it (the program's default security, which this
    // provider does not list): the market's first security of that kind is shown instead of a
    // page that waits for ever.
    StockKey first;
    if (!FirstListedKeyOfType(m_PageParams.stock.m_wMarketType, first)) return 0;
    m_PageParams.stock = first;
  }
  const PageParams params = m_PageParams;
  CreateCutPage(&params, 1, 1, 0, 0);
  return m_pCurrentPage != nullptr;
}

void CViewObject::InstallByType(const PageParams& params, StockRecord* pStock) {
  const int t = params.type;
  switch (t) {
    case 16: case 17: case 19: case 20: case 25: case 26: case 28: case 29: case 40:
      SetPageKind(6);
      InstallMajorIndexTrend(pStock, 0);
      return;
    case 18: case 27:
      SetPageKind(9);
      InstallMajorIndexTrend(pStock, 0);
      return;
    case 21: case 22: case 23: case 30: case 31: case 32:
      SetPageKind(7);
      InstallMajorIndexADLBBI(pStock, 0);
      return;
    case 24: case 33:
      SetPageKind(8);
      InstallMulIndex(pStock, t == 24 ? 0 : 1);
      return;
    case 34:
      SetPageKind(8);
      InstallSHSZIndex(pStock, 0);
      return;
    case 36: case 105:
      SetPageKind(t == 36 ? 5 : 4);
      InstallTechAnalysis(pStock, 0);
      return;
    case 96: case 113: case 115:
      SetPageKind(3);
      InstallStockTrend(pStock, 0);
      return;
    case 97: case 98: case 99: case 101: case 102: case 103: case 104:
      SetPageKind(1);
      FactoryHook(3, pStock);
      return;
    case 114:
      SetPageKind(15);
      InstallStarField(pStock, 0);
      return;
    case 116:
      SetPageKind(17);
      InstallGannAnalysis(pStock, 0);
      return;
    case 130: SetPageKind(1); FactoryHook(1, pStock); return;
    case 131: SetPageKind(1); FactoryHook(5, pStock); return;
    case 132: SetPageKind(1); InstallRBasicInfo(pStock, 0); return;
    case 134: case 135: case 136: case 137: case 144: SetPageKind(1); FactoryHook(4, pStock); return;
    case 153: SetPageKind(1); FactoryHook(7, pStock); return;
    case 272:
      if ((params.selector & 0xFF) == 'J') {
        FactoryHook(9, pStock);
      } else {
        SetPageKind(2);
        FactoryHook(2, pStock);
      }
      return;
    case 256: FactoryHook(11, pStock); return;
    case 80: {
      auto* pWnd = reinterpret_cast<CWnd*>(FactoryHook(12, pStock));
      if (pWnd && params.selector != 104 && params.selector != 28490) pWnd->Invalidate(TRUE);
      return;
    }
    default: return;  // 112, 288 and unknown types install nothing
  }
}

int CViewObject::TakeInstalledPage(CKPBase* pPage) {
  if (!pPage) return 0;
  pPage->AttachToView(this, 1);
  m_pCurrentPage = pPage;
  NotifyPageInstalled(pPage, pPage->GetStockRecord());
  return 1;
}

int CViewObject::InstallTechAnalysis(StockRecord* pStock, int nArg) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_TECH_ANALYSIS];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_TECH_ANALYSIS];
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
    if (!bGroup) pNew->AddDefaultBands(pStock);
    pPage = pNew;
    m_OwnPages[VIEWPAGE_TECH_ANALYSIS] = pPage;
  }
  return TakeInstalledPage(pPage);
}

int CViewObject::InstallStockTrend(StockRecord* pStock, int) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_STOCK_TREND];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_STOCK_TREND];
  const int nMode = m_PageParams.selector & 0xFF;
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
constexpr int kRightColumnMinPage = 2 * kRightColumnWidth;
}  // namespace

void CViewObject::ShowRightColumn(StockRecord* pStock) {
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

void CViewObject::PlaceRightColumn(RECT& rect) {
  CKPBase* pPanel = m_SinglePages[VIEWPAGE_RMAIN_MANAGER];
  if (!m_bRightColumn || !pPanel) return;
  if (!dynamic_cast<CCutStockTrend*>(m_pCurrentPage) && !dynamic_cast<CCutMajorIndexTrend*>(m_pCurrentPage) &&
      !dynamic_cast<CCutMajorIndexADLBBI*>(m_pCurrentPage))
    return;
  if (rect.right - rect.left < kRightColumnMinPage) return;
  CRect column(rect.right - kRightColumnWidth, rect.top, rect.right, rect.bottom);
  rect.right = column.left;
  pPanel->SetRect(&column, this);
}

int CViewObject::InstallMajorIndexTrend(StockRecord* pStock, int) {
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

int CViewObject::InstallMajorIndexADLBBI(StockRecord* pStock, int) {
  // The page is made anew for each type; a page shared from another view stays that view's.
  if (CKPBase* pOld = m_OwnPages[VIEWPAGE_INDEX_ADLBBI]) {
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

int CViewObject::InstallMulIndex(StockRecord* pStock, int nMember) {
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

int CViewObject::InstallSHSZIndex(StockRecord* pStock, int) {
  CKPBase* pPage = m_OwnPages[VIEWPAGE_SHSZ_INDEX];
  if (!pPage) pPage = m_SharedPages[VIEWPAGE_SHSZ_INDEX];
  auto* pPair = dynamic_cast<CCutSHSZIndex*>(pPage);
  if (!pPair) m_OwnPages[VIEWPAGE_SHSZ_INDEX] = pPage = pPair = new CCutSHSZIndex(CRect(), pStock, this);
  const int nInstalled = TakeInstalledPage(pPage);
  pPair->RequestData();
  return nInstalled;
}

int CViewObject::InstallRMainManager(StockRecord* pStock, int) {
  if (!pStock) pStock = FindStockByCode(&m_PageParams.stock, FALSE);
  if (pStock) m_PageParams.stock = pStock->m_Key;
  CKPBase* pPage = m_SinglePages[VIEWPAGE_RMAIN_MANAGER];
  if (pPage && !TestHostStyleEx(0x1000000)) return 0;
  FactoryHook(10, pStock);
  if (!pPage) m_SinglePages[VIEWPAGE_RMAIN_MANAGER] = pPage = new CCutRMainManager(GetPageKind(&m_PageParams), pStock, this);
  SetPageKind(10);
  return TakeInstalledPage(pPage);
}

int CViewObject::InstallRBasicInfo(StockRecord*, int) {
  CKPBase* pPage = m_SinglePages[VIEWPAGE_RBASIC_INFO];
  if (IsViewKind(1)) {
    PageHistoryEntry* pEntry = FindHistoryEntry(&m_History, 0, &m_PageParams);
    if (pEntry && dynamic_cast<CDrawRBasicInfo*>(pEntry->page)) pPage = pEntry->page;
  }
  if (!pPage) m_SinglePages[VIEWPAGE_RBASIC_INFO] = pPage = new CDrawRBasicInfo;
  return TakeInstalledPage(pPage);
}

int CViewObject::InstallStarField(StockRecord* pStock, int) {
  auto* pPage = dynamic_cast<CCutStarField*>(m_SinglePages[VIEWPAGE_STAR_FIELD]);
  if (!pPage) m_SinglePages[VIEWPAGE_STAR_FIELD] = pPage = new CCutStarField(this, pStock, 0x3000);
  if (m_PageParams.selector == 0) m_PageParams.selector = 0x8100;
  pPage->SetPageParams(&m_PageParams);
  pPage->SetStockRecord(pStock);
  return TakeInstalledPage(pPage);
}

int CViewObject::InstallGannAnalysis(StockRecord* pStock, int) {
  auto* pPage = dynamic_cast<CCutGannAnalysis*>(m_SinglePages[VIEWPAGE_GANN]);
  if (!pPage) {
    pPage = new (std::nothrow) CCutGannAnalysis(this, pStock);
    if (!pPage) {
      // "无可分配内存"
      WriteRunLog(FormatErrorLine(MODULE_CHARTLIB, "KPViewObj", 1021, "\xCE\xDE\xBF\xC9\xB7\xD6\xC5\xE4\xC4\xDA\xB4\xE6"));
      return 0;
    }
    m_SinglePages[VIEWPAGE_GANN] = pPage;
  }
  pPage->SetPageParams(&m_PageParams);
  pPage->SetStockRecord(pStock);
  pPage->SelectTool(pStock, this);
  return TakeInstalledPage(pPage);
}
