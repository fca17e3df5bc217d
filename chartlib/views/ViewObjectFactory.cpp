// The page factory of the view object: from a page-parameter record to the page shown.
#include "platform/platform.h"

#include "chartlib/data/DataProvider.h"
#include "chartlib/views/HistoryWindow.h"
#include "chartlib/objects/KPBase.h"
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
  // RunPageFactory looks up no security for these types, so their installers get a null pStock
  // even when the caller sets nStockFlag.
  return (t >= 130 && t <= 153) || (t >= 97 && t <= 104) || t == 80 || t == 114 || t == 256 || t == 272;
}

BOOL IsIntradayType(int t) { return t == 96 || t == 113 || t == 115; }


}  // namespace

short CViewObject::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) {
  return RunPageFactory(pParams, nStockFlag, nRefreshFlag, a, b, 0);
}

short CViewObject::CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                                 int nForceIntraday) {
  return RunPageFactory(pParams, nStockFlag, nRefreshFlag, a, b, nForceIntraday);
}

// Every path returns 0, whether a page was installed or not, so the result says nothing about
// success. BuildPendingPage tests m_pCurrentPage for that reason.
short CViewObject::RunPageFactory(const PageParams* pIn, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b,
                                  int nForceIntraday) {
  if (!pIn) return 0;
  // Work goes on in a copy: the caller's record is const, while the hook below and the type rules
  // further down change type, stock and selector.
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
    // The second search goes by the code text taken from the request, for a key that the exact
    // lookup does not find.
    if (!pStock) pStock = FindStock(strCode, 0, FIND_BY_CODE | FIND_NO_DEFAULT, FALSE);
    // An unknown security ends the change before ClearObjects and before m_PageParams is written
    // here.
    if (!pStock) return 0;
    // From here on the page carries the listed record's own key, which may differ from the
    // requested one when the text search found it.
    params.stock = pStock->m_Key;
    const BOOL bIndex = IsStockIndexType(pStock->m_Key.m_wMarketType);
    const int t = params.type;
    // 36 and 105 are a pair: an index gets 36, anything else 105. A request for 105 with an index
    // thus becomes 36, and InstallByType sets page kind 5 instead of 4.
    if (t == 36 || t == 105) {
      params.type = bIndex ? 36 : 105;
    } else if (IsIntradayType(t)) {
      // State flag 0x10000 lets an index keep the intraday type that was asked for; without it
      // QueryIndexKind chooses.
      if (bIndex && !TestStateFlags(0x10000)) params.type = QueryIndexKind(&pStock->m_Key);
    } else if (t != 114 && t != 116 && t != 272) {
      // Types 16 to 34 are kept for an index. Type 20 stays 20, while type 40 is replaced by what
      // QueryIndexKind returns.
      if (bIndex && (t < 16 || t > 34)) {
        params.type = QueryIndexKind(&pStock->m_Key);
        if (IsIntradayType(params.type)) params.selector |= 0x30;
      }
    }
  }
  // This comes after the index rules so that it overrides whatever type they chose; pStock is
  // kept.
  if (nForceIntraday) params.type = 96;

  // An accepted type replaces the page. A refused one either redoes the analysis page already
  // shown or is stored for later.
  if (AcceptsPageType(params.type)) {
    // The kind goes back to 0 until InstallByType picks one, and the old objects are cleared
    // before the new parameters are stored.
    SetPageKind(0);
    ClearObjects(TRUE);
    m_PageParams = params;
    // A fixed page keeps the new parameters but installs nothing, sends no notice and leaves
    // m_PrevParams alone.
    if (IsPageFixed()) return 0;
    OnPageLayout();
    // With nStockFlag zero nothing is installed, even for a type that shows no security. A caller
    // wanting type 130, for example, must still pass a nonzero flag.
    if (nStockFlag) {
      const int t = params.type;
      if (t == 36 || IsIntradayType(t) || t == 105 || t == 114 || t == 116) GetStockList(-1);
      InstallByType(params, pStock);
    }
    if (nRefreshFlag) m_pDataProvider->OnRefreshRequest(0, 0);
    AfterPageChange();
    NotifyPageChanged(1);
    // Written last, so that during the notices above m_PrevParams still describes the page before
    // this one.
    m_PrevParams = params;
    return 0;
  }
  if (IsTableShown() || m_pCurrentPage) {
    // Kinds 4 and 5 are those InstallByType gives to types 105 and 36. A page of another kind
    // stays as it is.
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
  // Nothing is shown and the type was refused, so the request is kept as type 105, one of the
  // types BuildPendingPage can build later.
  params.type = 105;
  m_PageParams = params;
  return 0;
}

namespace {

// The key of a market type's market's first security, of that very type when the market lists
// one; FALSE while the market has not come or lists nothing.
BOOL FirstListedKeyOfType(WORD wType, StockKey& key) {
  // The lock lasts until the function returns, so the scan and the copy of the key both happen
  // under it, and the caller receives a key rather than a record pointer.
  CStockListLock lock;
  const MarketInfo* pMarket = GetMarketInfoOfType(wType);
  if (!pMarket || pMarket->m_dwDate == 0 || pMarket->GetStockCount() <= 0) return FALSE;
  // The first entry is the fallback. With listed types 1, 2, 2 and wType 2, the loop moves pFirst
  // to the second entry and stops.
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
  // Returning 0 once something is shown makes repeated calls harmless to the current page.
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
    // The substitute is stored in the view's own parameters, so a later call finds it directly if
    // no page comes of this one.
    m_PageParams.stock = first;
  }
  const PageParams params = m_PageParams;
  CreateCutPage(&params, 1, 1, 0, 0);
  return m_pCurrentPage != nullptr;
}

// The page kind, where one is set, is set before the installer or hook runs. pStock is null for
// the types that UsesNoSecurity names.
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
      // Types 24 and 33 share one installer; the second argument, 0 or 1, tells them apart.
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
      // The low byte of the selector decides. With 'J' no kind is set here, so the 0 from
      // RunPageFactory stands unless the hook changes it.
      if ((params.selector & 0xFF) == 'J') {
        FactoryHook(9, pStock);
      } else {
        SetPageKind(2);
        FactoryHook(2, pStock);
      }
      return;
    case 256: FactoryHook(11, pStock); return;
    case 80: {
      // The result of hook 12 is used as a CWnd pointer, so an override must return a window or 0
      // for that number.
      auto* pWnd = reinterpret_cast<CWnd*>(FactoryHook(12, pStock));
      if (pWnd && params.selector != 104 && params.selector != 28490) pWnd->Invalidate(TRUE);
      return;
    }
    default: return;  // 112, 288 and unknown types install nothing
  }
}

// An installer hands its finished page over here. The page is attached and made current before the
// notice goes out, so listeners already find it in m_pCurrentPage. A null page changes nothing and
// returns 0.
int CViewObject::TakeInstalledPage(CKPBase* pPage) {
  if (!pPage) return 0;
  pPage->AttachToView(this, 1);
  m_pCurrentPage = pPage;
  NotifyPageInstalled(pPage, pPage->GetStockRecord());
  return 1;
}

// The view object alone installs no chart page: the program's page views are chart view
// objects (charts/panels/manager/ChartViewObject.h), which install the chart pages, and the
// studies' page view objects add the star field and the Gann pages.
int CViewObject::InstallTechAnalysis(StockRecord*, int) { return 0; }
int CViewObject::InstallStockTrend(StockRecord*, int) { return 0; }
int CViewObject::InstallMajorIndexTrend(StockRecord*, int) { return 0; }
int CViewObject::InstallMajorIndexADLBBI(StockRecord*, int) { return 0; }
int CViewObject::InstallMulIndex(StockRecord*, int) { return 0; }
int CViewObject::InstallSHSZIndex(StockRecord*, int) { return 0; }
int CViewObject::InstallRMainManager(StockRecord*, int) { return 0; }
int CViewObject::InstallRBasicInfo(StockRecord*, int) { return 0; }
int CViewObject::InstallStarField(StockRecord*, int) { return 0; }
int CViewObject::InstallGannAnalysis(StockRecord*, int) { return 0; }
// The base form clears the flag whatever security it is given.
void CViewObject::ShowRightColumn(StockRecord*) { m_bRightColumn = 0; }
void CViewObject::PlaceRightColumn(RECT&) {}
