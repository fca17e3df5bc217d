/*
 * Runs the intraday page of one security: a price figure, a volume figure and, depending on the
 * display mode, a third indicator figure below them. CreateFigures makes the figures for all modes
 * at once, and LayoutChildren then shows, hides and places them, so a mode change creates nothing.
 * The mode is also kept in the low byte of the view's page selector, from which a new page takes
 * it up again. Overlaid securities share the price figure's rectangle, and mouse input goes to the
 * active figure or else to the visible children in turn.
 */
#include "charts/intraday/CutStockTrend.h"

#include <algorithm>

#include "chartlib/data/DataProvider.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/res/resource.h"
#include "core/info/InfoListEntry.h"
#include "formula/values/ColorItem.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutStockTrend, CCutBase)

namespace {

// Object names of the page's figures (GBK).
constexpr char kHistoryTrendName[] = "[\xC0\xFA\xCA\xB7\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";  // [历史分时走势]
// "删除叠加\t(Del键删除所有叠加)"
constexpr char kRemoveOverlayText[] =
    "\xC9\xBE\xB3\xFD\xB5\xFE\xBC\xD3\t(Del\xBC\xFC\xC9\xBE\xB3\xFD\xCB\xF9\xD3\xD0\xB5\xFE\xBC\xD3)";

constexpr DWORD kOptionFigureLayout = 0x800;  // the first option word's figure-layout bit

BOOL FigureLayoutOption() {
  CPublicData* pData = GetPublicData();
  return pData && pData->TestOptionBits(kOptionFigureLayout);
}

// Only the top four bits name the group, so 0x5900 and 0x5001 both count as 0x5000.
BOOL IsFuturesOrOverseas(WORD wType) {
  const WORD wGroup = wType & 0xF000;
  return wGroup == 0x4000 || wGroup == 0x5000;
}

// The height of a figure in a new layout: its share of the union of the figures' current
// rectangles, or the default when it has none.
int ProportionalHeight(const CRect& rcFigure, const CRect& rcUnion, int nHeight, int nDefault, BOOL bKeep) {
  // A figure 200 high in a union of 400 gets 300 of a new height of 600. The test on the union
  // also keeps the division away from zero.
  if (!bKeep || rcFigure.IsRectEmpty() || rcUnion.Height() <= 0) return nDefault;
  return (int)((double)rcFigure.Height() / rcUnion.Height() * nHeight);
}

void PlaceFigure(CKPBase* pFigure, int left, int top, int right, int bottom) {
  CRect rc(left, top, right, bottom);
  pFigure->SetRect(&rc, nullptr);
}

}  // namespace

CCutStockTrend::CCutStockTrend() { ResetState(); }

CCutStockTrend::CCutStockTrend(const RECT& rect, CViewObject* pView, const StockRecord* pStock, DWORD dwStyle)
    : CCutBase(rect, 0, nullptr) {
  m_pView = pView;
  ResetState();
  AddStyle(dwStyle | 1);
  // The style has to be added before this test, and the value has to be set before CreateFigures,
  // which hands it to every figure it makes.
  narrowSplitters = HasStyle(0x204000) ? 1 : 0;
  CreateFigures(pStock, pView);
}

CCutStockTrend::~CCutStockTrend() {
  // The deferred request must not find the page gone.
  if (delayTimer && delayTimerWnd) ::KillTimer(delayTimerWnd, reinterpret_cast<UINT_PTR>(this));
  // The figures go with the base's children; they need not hear that the series go.
  priceFigure = etfFigure = nullptr;
  volumeFigure = nullptr;
  volumeRatioFigure = nullptr;
  buySellForceFigure = nullptr;
  openInterestFigure = nullptr;
  FreeSeries();
  if (infoMarks) {
    FreeInfoGroupList(*infoMarks);
    delete infoMarks;
  }
  // Each day's buffers are released separately before the record itself is deleted.
  for (DayRecord* pDay : days) {
    pDay->FreeBuffers();
    delete pDay;
  }
  days.clear();
  dataSource.PrepareSeries(nullptr, 0, 0, 0, 0, 0, 0);
  dayRecord.FreeBuffers();
  // The figures (overlays among them) go with the base's children.
  overlays.clear();
  overlayOrder.clear();
}

// Assigns starting values and releases nothing. Both constructors run it before any figure exists,
// so the values here are what CreateFigures starts from.
void CCutStockTrend::ResetState() {
  referencePrice = 0;
  lastTotalVolume = totalAmount = 0;
  cursorIndex = -1;
  screenIndex = -1;
  pointsPerDay = 240;
  sharesPerHand = 100;
  amountDivisor = 1000.0f;
  priceDecimals = 2;
  displayMode = TRENDMODE_VOLUME;
  // The full-page toggle returns here when it was never left.
  previousDisplayMode = TRENDMODE_VOLUME;
  historyLinkValue = 0;
  tradeForceRequested = tradeForceWanted = 0;
  openInterestRequested = openInterestWanted = 0;
  dayCount = 2;
  includeToday = 0;
  dayRecord = DayRecord{};
  infoListReceived = infoListChanged = 0;
  historyLinks = nullptr;
  scale = TrendScaleState{};
  selectedOverlay = -1;
  legendRight = 0;
  isIndexTrend = 0;
  delayTimer = 0;
  delayTimerWnd = nullptr;
  m_ptLastMouse = CPoint(-1, -1);
  m_ptCursorLine = CPoint(-1, -1);
  m_nCursorMode = 0;
  // The page shows its cursor with time and value labels.
  SetMarkerFlag(TRUE);
}

void CCutStockTrend::CreateFigures(const StockRecord* pStock, CViewObject* pView) {
  if (!pView) return;
  PageParams* pParams = pView->GetPageParams();
  // The low byte of the selector is the display mode; the bits above it belong to others and are
  // preserved wherever the mode is written.
  int nMode = pParams ? (pParams->selector & 0xFF) : TRENDMODE_VOLUME;
  if (HasStyle(TRENDSTYLE_HISTORY)) {
    nMode = TRENDMODE_VOLUME;
  } else if (pStock && IsFuturesOrOverseas(pStock->m_Key.m_wMarketType)) {
    nMode = TRENDMODE_OPEN_INTEREST;
    // The forced mode is written back so that the view's parameters agree with what the page
    // shows.
    if (pParams) pParams->selector = (pParams->selector & ~0xFF) | TRENDMODE_OPEN_INTEREST;
  }
  // A selector outside the known range, such as one left by another kind of page, falls back to
  // price over volume.
  if (nMode < TRENDMODE_FORCE || nMode > TRENDMODE_ETF) nMode = TRENDMODE_VOLUME;
  displayMode = nMode;

  const CRect rcEmpty;
  const int creation[4] = {0, 0, narrowSplitters, 0};
  priceFigure = new CDrawTStockTrend(rcEmpty, creation, 0);
  volumeFigure = new CDrawTVolume(rcEmpty, creation, 0x88080);
  volumeRatioFigure = new CDrawTVolumeRatio(rcEmpty, creation);
  openInterestFigure = new CDrawTOpenInterest(rcEmpty, creation);
  etfFigure = new CDrawTStockTrend(rcEmpty, creation, 0);
  buySellForceFigure = new CDrawTBuySellForce(rcEmpty, creation);
  // The figures name themselves; a history page's price figure says so.
  if (pView->IsPageKind(2)) priceFigure->SetName(kHistoryTrendName);
  // The figures become children of the page, and the base deletes them with the other children;
  // the named pointers only refer to them.
  for (CIntradayFigure* pFigure : {(CIntradayFigure*)priceFigure, (CIntradayFigure*)volumeFigure,
                                   (CIntradayFigure*)volumeRatioFigure, (CIntradayFigure*)openInterestFigure,
                                   (CIntradayFigure*)etfFigure, (CIntradayFigure*)buySellForceFigure}) {
    AddFigureObject(pFigure);
    pFigure->SetOwner(pView);
  }

  const BOOL bLayoutOption = FigureLayoutOption();
  if (HasStyle(TRENDSTYLE_HISTORY))
    priceFigure->ChangePainterOptions(0x2020040, 0x10010);
  else if (HasStyle(TRENDSTYLE_MULTI_DAY))
    priceFigure->ChangePainterOptions(0x20000, 0x50000);
  else
    // The day's page draws its title strip at the top of the price figure: the figure keeps
    // a top margin for it, as the history and multi-day pages do, so that neither the strip
    // nor the top price label stands half above the page.
    priceFigure->ChangePainterOptions(0x40 | PAINTER_TOP_MARGIN, 0);
  // This comes after the style branch because it must have the last word: a multi-day page has
  // just dropped 0x40000 as part of 0x50000, and 0x2060040 puts it back.
  if (bLayoutOption) priceFigure->ChangePainterOptions(0x2060040, 0x14010);
  if (CFigurePainter* pPainter = PainterOf(priceFigure)) pPainter->SetFigureList(&m_Children, nullptr);
  topFigure = priceFigure;
  // Both figures point at the page's one scale state, so a change of scale.mode reaches them
  // together.
  priceFigure->SetScaleState(&scale);
  etfFigure->SetScaleState(&scale);
  screenIndex = priceFigure->GetScreenIndex();

  if (HasStyle(TRENDSTYLE_HISTORY))
    volumeFigure->ChangePainterOptions(0, 0x10010);
  else if (HasStyle(TRENDSTYLE_MULTI_DAY))
    volumeFigure->ChangePainterOptions(0, 0x50000);
  if (bLayoutOption) volumeFigure->ChangePainterOptions(0, 0x10010);
  bottomFigure = volumeFigure;

  // The second splitter gets no neighbours here, since its lower one depends on the mode;
  // LayoutChildren links it once a third figure is shown.
  splitterA = new CDrawPaneSplitter(rcEmpty, pView, this);
  splitterB = new CDrawPaneSplitter(rcEmpty, pView, this);
  splitterA->SetValuePair(2, 2);
  splitterB->SetValuePair(2, 2);
  splitterA->AddFirstLinkEx(priceFigure->GetId());
  splitterA->AddSecondLinkEx(volumeFigure->GetId());
  splitterA->SetFixedId(0x10000, 0);
  splitterB->SetFixedId(0x10001, 0);
  AddFigureObject(splitterA);
  AddFigureObject(splitterB);

  if (ChangeStock(pStock) == 0 && pStock && !m_pStock) {
    // Without a data provider the page still names its security and sizes its day.
    SetStockRecord(pStock);
    priceFigure->SetStockRecord(pStock);
    etfFigure->SetStockRecord(pStock);
    const int nPoints = GetTradeMinuteCount(pStock->m_Key.m_wMarketType);
    // A market that reports no trading minutes gets 241 points, so the series are not sized to
    // zero.
    pointsPerDay = nPoints > 0 ? nPoints : 241;
    ResizeSeries(pointsPerDay);
  }
}

// Null covers two cases, price over volume and price alone, so LayoutChildren has to test for the
// price-only mode before it looks at this answer.
CIntradayFigure* CCutStockTrend::ThirdFigure() const {
  switch (displayMode) {
    case TRENDMODE_FORCE: return buySellForceFigure;
    case TRENDMODE_RATIO: return volumeRatioFigure;
    case TRENDMODE_OPEN_INTEREST: return openInterestFigure;
    case TRENDMODE_ETF: return etfFigure;
    default: return nullptr;
  }
}

CIntradayFigure* CCutStockTrend::GetFigure(int n) const {
  switch (n) {
    case 0: return priceFigure;
    case 1: return volumeFigure;
    case 2: return volumeRatioFigure;
    case 3: return openInterestFigure;
    case 4: return etfFigure;
    case 5: return buySellForceFigure;
    default: return nullptr;
  }
}

// A new rectangle goes back to the default heights, because the layout is asked not to keep the
// old shares. With a null rectangle only the base acts.
int CCutStockTrend::SetRect(const RECT* pRect, CViewObject* pView) {
  CKPDrawObj::SetRect(pRect, pView);
  if (pRect) LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

// Places the figures in one of three forms: price alone, price over volume, or price, volume and
// an indicator. With bKeep the heights follow the old shares, as after a dragged splitter;
// otherwise fixed fractions apply. Overlays and splitters are moved last because they follow the
// figures' new rectangles.
void CCutStockTrend::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeep) {
  if (!priceFigure) return;
  if (!pView) pView = m_pView;
  const CRect r(rect);
  const int nHeight = r.bottom - r.top;
  // Undoes what an earlier mode may have left: volume hidden by the price-only form, and the bits
  // that form gives to the price figure.
  volumeFigure->Show(TRUE, nullptr);
  priceFigure->ChangePainterOptions(0, 0x88080);
  CIntradayFigure* indicators[4] = {volumeRatioFigure, buySellForceFigure, openInterestFigure, etfFigure};
  CIntradayFigure* pThird = ThirdFigure();
  CRect rcPrice, rcVolume;
  // The old rectangles must be read before any figure is placed, since the kept shares are worked
  // out from them.
  priceFigure->GetRect(&rcPrice);
  volumeFigure->GetRect(&rcVolume);

  if (displayMode == TRENDMODE_PRICE_ONLY) {
    PlaceFigure(priceFigure, r.left, r.top, r.right, r.bottom);
    volumeFigure->Show(FALSE, nullptr);
    for (CIntradayFigure* p : indicators) p->Show(FALSE, nullptr);
    bottomFigure = priceFigure;
    if (FigureLayoutOption())
      priceFigure->ChangePainterOptions(0x2000000, 0);
    else
      priceFigure->ChangePainterOptions(0, 0x2000000);
    // The bits taken off at the start go back on here because price is now the lowest figure on
    // the page.
    priceFigure->ChangePainterOptions(0x88080, 0);
  } else if (!pThird) {
    CRect rcUnion;
    rcUnion.UnionRect(&rcPrice, &rcVolume);
    const int nThird = nHeight / 3;
    // By default a height of 301 gives price 200 rows; volume starts one row lower, at 201, and
    // takes what remains down to the bottom.
    const int nPrice = ProportionalHeight(rcPrice, rcUnion, nHeight, nThird * 2, bKeep);
    PlaceFigure(priceFigure, r.left, r.top, r.right, r.top + nPrice);
    PlaceFigure(volumeFigure, r.left, r.top + nPrice + 1, r.right, r.bottom);
    for (CIntradayFigure* p : indicators) {
      p->Show(FALSE, nullptr);
      p->ChangePainterOptions(0, 0x88080);
    }
    bottomFigure = volumeFigure;
    if (HasStyle(TRENDSTYLE_HISTORY) || FigureLayoutOption())
      priceFigure->ChangePainterOptions(0x2000000, 0);
    else
      priceFigure->ChangePainterOptions(0, 0x2000000);
    if (HasStyle(TRENDSTYLE_HISTORY)) {
      volumeFigure->ChangePainterOptions(0, 0x88080);
      volumeFigure->ChangePainterOptions(0x2000000, 0);
    } else {
      volumeFigure->ChangePainterOptions(0x88080, 0);
    }
  } else {
    // Volume is not joined in explicitly: it lies between price and the indicator, so a union of
    // those two already spans it.
    CRect rcUnion = rcPrice;
    for (CIntradayFigure* p : indicators) {
      CRect rc;
      p->GetRect(&rc);
      if (!rc.IsRectEmpty()) rcUnion.UnionRect(&rcUnion, &rc);
    }
    // A height of 403 splits by default into 201 for price and 100 for volume, and the indicator
    // takes the remaining 102.
    const int nPrice = ProportionalHeight(rcPrice, rcUnion, nHeight, nHeight / 2, bKeep);
    const int nVolume = ProportionalHeight(rcVolume, rcUnion, nHeight, nHeight / 4, bKeep);
    PlaceFigure(priceFigure, r.left, r.top, r.right, r.top + nPrice);
    PlaceFigure(volumeFigure, r.left, r.top + nPrice, r.right, r.top + nPrice + nVolume);
    PlaceFigure(pThird, r.left, r.top + nPrice + nVolume, r.right, r.bottom);
    for (CIntradayFigure* p : indicators) p->Show(p == pThird, nullptr);
    bottomFigure = pThird;
    // The two masks differ only in 0x20000, which is left alone for the force figure on a history
    // page.
    const DWORD m = displayMode == TRENDMODE_FORCE && HasStyle(TRENDSTYLE_HISTORY) ? 0x88080 : 0xA8080;
    priceFigure->ChangePainterOptions(0x200000, 0);
    volumeFigure->ChangePainterOptions(0, m);
    // A second call is needed because the mask just removed from volume may contain 0x20000, which
    // volume must carry in this form.
    volumeFigure->ChangePainterOptions(0x20000, 0);
    for (CIntradayFigure* p : indicators) {
      if (p != pThird)
        p->ChangePainterOptions(0, m);
      else if (displayMode == TRENDMODE_ETF)
        p->ChangePainterOptions(0x10880C0, m);
      else
        p->ChangePainterOptions(m, 0);
    }
  }

  // Read again after placing, so that the overlays and splitter bands below follow the new
  // positions. An overlay needs exactly the price figure's rectangle to line up with it.
  priceFigure->GetRect(&rcPrice);
  volumeFigure->GetRect(&rcVolume);
  for (CDrawTStockOverlay* pOverlay : overlayOrder) pOverlay->SetRect(&rcPrice, nullptr);
  if (splitterA) {
    // The splitter between price and volume has no neighbours while the open interest is
    // shown; it takes them again when the page leaves that mode.
    if (displayMode == TRENDMODE_OPEN_INTEREST) {
      splitterA->ResetLinks();
    } else {
      // The test keeps repeated layouts from linking the same neighbours twice.
      if (!splitterA->HasLinks()) {
        splitterA->AddFirstLinkEx(priceFigure->GetId());
        splitterA->AddSecondLinkEx(volumeFigure->GetId());
      }
      CRect rcBand(r.left, rcPrice.bottom, r.right - narrowSplitters, rcPrice.bottom + 5);
      splitterA->SetRect(&rcBand, nullptr);
    }
  }
  if (splitterB) {
    // Links are dropped on every layout because the lower neighbour changes with the mode, and a
    // link to the former indicator must not remain.
    splitterB->ResetLinks();
    if (pThird && displayMode != TRENDMODE_OPEN_INTEREST) {
      splitterB->AddFirstLinkEx(volumeFigure->GetId());
      splitterB->AddSecondLinkEx(pThird->GetId());
      CRect rcBand(r.left, rcVolume.bottom, r.right - narrowSplitters, rcVolume.bottom + 5);
      splitterB->SetRect(&rcBand, nullptr);
    }
  }
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
}

// Switches the form of the page and lays it out at default heights. The mode is stored in the
// selector as well: with displayMode 5, a selector of 0x1203 becomes 0x1205. A request for the ETF
// mode is turned into the volume mode.
void CCutStockTrend::SetTrendMode(int nMode, int nRequestAgain) {
  if (!m_pView) return;
  displayMode = nMode == TRENDMODE_ETF ? TRENDMODE_VOLUME : nMode;
  if (PageParams* pParams = m_pView->GetPageParams()) pParams->selector = (pParams->selector & ~0xFF) | (displayMode & 0xFF);
  CRect rc;
  // If the view cannot give its client area, its own rectangle serves, and if that is empty too,
  // the window's client rectangle.
  if (!m_pView->GetClientArea(&rc)) {
    rc = m_pView->GetViewRect();
    if (rc.IsRectEmpty() && m_pView->GetSafeHwnd()) ::GetClientRect(m_pView->GetSafeHwnd(), &rc);
  }
  SetRect(&rc, m_pView);
  // The figure that has just appeared is brought to the minute where the page's cursor stands.
  if (displayMode == TRENDMODE_RATIO) volumeRatioFigure->MoveCursor(cursorIndex, m_pView);
  if (displayMode == TRENDMODE_FORCE) {
    buySellForceFigure->MoveCursor(cursorIndex, m_pView);
    if (nRequestAgain) RequestData();
  } else {
    // Outside the force mode its data is no longer wanted, whichever other mode was chosen.
    tradeForceWanted = 0;
  }
}

// Judges the type passed in, but the page's own security can veto the answer: on a page for 0x5901
// even a type of 0x8100 gives FALSE. Without an own security only the group counts, 0x5000 or
// anything from 0x8000 up.
BOOL CCutStockTrend::IsOverseasOrForexOf(WORD wMarketType) const {
  const WORD wGroup = wMarketType & 0xF000;
  const StockRecord* pOwn = m_pStock;
  const BOOL bOwn5900 = pOwn && (pOwn->m_Key.m_wMarketType & 0xFF00) == 0x5900;
  return (wGroup == 0x5000 || wGroup >= 0x8000) && !bOwn5900;
}

void CCutStockTrend::GetSeriesScales(int* pA, int* pB) const {
  // The divisor is kept as a float and loses any fraction here; a null pointer skips that value.
  if (pA) *pA = (int)amountDivisor;
  if (pB) *pB = priceDecimals;
}

// ---- Overlays ----

CDrawTStockOverlay* CCutStockTrend::FindOverlayByCode(const StockRecord* pRecord) const {
  if (!pRecord) return nullptr;
  // The map is keyed by the security's code, while RemoveOverlays erases by the overlay's object
  // name, so an overlay has to be named by that code.
  auto it = overlays.find(std::string((LPCSTR)pRecord->GetCode()));
  return it == overlays.end() ? nullptr : it->second;
}

// nValue is overloaded: -1 removes all overlays, 1 the selected ones, and any other value is taken
// as a record pointer, compared by address and not by code.
void CCutStockTrend::RemoveOverlays(INT_PTR nValue, BOOL bRefresh) {
  std::vector<CDrawTStockOverlay*> keep;
  for (CDrawTStockOverlay* pOverlay : overlayOrder) {
    const BOOL bRemove = nValue == -1 || (nValue == 1 && pOverlay->IsSelected()) ||
                         (nValue != 1 && (const StockRecord*)nValue == pOverlay->GetStockRecord());
    if (!bRemove) {
      keep.push_back(pOverlay);
      continue;
    }
    // The page deletes the overlay itself, so it leaves the map and the child list first;
    // otherwise a dangling pointer would remain in them.
    overlays.erase(std::string((LPCSTR)pOverlay->GetName()));
    ReleaseChild(pOverlay);
    delete pOverlay;
  }
  overlayOrder = keep;
  // Numbers follow the position in the order list: when 1 of 0, 1 and 2 goes, the former 2 becomes
  // 1.
  for (size_t i = 0; i < overlayOrder.size(); ++i) {
    overlayOrder[i]->SetSelected(-1);
    overlayOrder[i]->SetNumber((int)i);
  }
  scale.mode = TRENDSCALE_PRICE;
  if (m_pView) {
    AttachToView(m_pView, 1);
    m_pView->SetSelection(nullptr);
  }
  // Tick and multi-day pages do not ask for data again here, whatever the caller passes.
  if (bRefresh && !HasStyle(TRENDSTYLE_TICKS | TRENDSTYLE_MULTI_DAY)) RequestData();
}

// ---- Menus and mouse ----

void CCutStockTrend::UpdateMenu(CMenu* pMenu) {
  if (!pMenu) return;
  // The open-interest item stays only for the 0x4000 group, or while the page has no security yet.
  if (m_pStock && (m_pStock->m_Key.m_wMarketType & 0xF000) != 0x4000)
    pMenu->DeleteMenu(ID_TREND_OPEN_INTEREST, MF_BYCOMMAND);
  UINT nChecked = 0;
  switch (displayMode) {
    case TRENDMODE_VOLUME: nChecked = ID_TREND_VOLUME; break;
    case TRENDMODE_FORCE: nChecked = ID_TREND_FORCE; break;
    case TRENDMODE_RATIO: nChecked = ID_TREND_RATIO; break;
    case TRENDMODE_OPEN_INTEREST: nChecked = ID_TREND_OPEN_INTEREST; break;
    default: break;
  }
  // One item by item: the range may have lost its last item above.
  for (UINT id : {ID_TREND_VOLUME, ID_TREND_RATIO, ID_TREND_FORCE, ID_TREND_OPEN_INTEREST})
    pMenu->CheckMenuItem(id, MF_BYCOMMAND | (id == nChecked ? MF_CHECKED : MF_UNCHECKED));
  if (HasStyle(TRENDSTYLE_MULTI_DAY))
    pMenu->CheckMenuRadioItem(29858, 29947, dayCount == 0 ? 29858 : 29936 + dayCount, MF_BYCOMMAND);
}

// In most modes this only answers which menu is to be shown, or -1 for none. In the ETF mode it
// runs its own menu of lines and reports it as handled, even when the menu fails to load.
int CCutStockTrend::ShowContextMenu(CViewObject* pView, int x, int y) {
  if (!pView) pView = m_pView;
  if (!pView) return -1;
  if (displayMode != TRENDMODE_ETF) {
    if (const BOOL nSpecial = pView->IsLocked()) {
      if (pView->TestHostStyleEx(0x1000000)) return TREND_MENU_LOCKED;
      return nSpecial == 1 ? TREND_MENU_SPECIAL : TREND_MENU_MARKET;
    }
    return HasStyle(TRENDSTYLE_NO_MENU | TRENDSTYLE_HISTORY) ? -1 : TREND_MENU_MARKET;
  }
  CMenu menu;
  if (!menu.LoadMenu(IDR_TREND_ETF_LINES)) return TREND_MENU_HANDLED;
  CMenu* pLines = menu.GetSubMenu(0);
  if (!pLines) return TREND_MENU_HANDLED;
  SHORT fields[32];
  const SHORT nFields = lineBuffers.CollectFieldNumbers(fields, 32);
  // The menu's command ids are the field numbers themselves, so the fields in use can be checked
  // directly and the choice can be cast back to a field.
  for (int i = 0; i < nFields; ++i) pLines->CheckMenuItem((UINT)fields[i], MF_BYCOMMAND | MF_CHECKED);
  // TPM_RETURNCMD makes the call return the chosen id instead of sending a command; 0 means the
  // menu was dismissed.
  const UINT nChosen = pView->TrackObjectMenu(0, this, TPM_RIGHTBUTTON | TPM_RETURNCMD | TPM_NONOTIFY, pLines,
                                              CPoint(x, y));
  if (nChosen == ID_ETF_RETURN) {
    CDataProvider* pProvider = GetDataProvider(pView);
    CWnd* pFrame = pProvider ? pProvider->GetProviderWindow() : nullptr;
    if (pFrame && pFrame->GetSafeHwnd()) pFrame->SendMessage(WM_COMMAND, ID_ETF_RETURN, 0);
  } else if (nChosen != 0) {
    const SHORT nField = (SHORT)nChosen;
    // Works as a toggle: when there was no such field to remove, it is added with room for the
    // current minutes, and the request below brings its values.
    if (!lineBuffers.RemoveField(nField)) lineBuffers.AddField(nField)->Resize(minuteCount);
    RequestData();
  }
  return TREND_MENU_HANDLED;
}

int CCutStockTrend::PrepareContextMenu(CMenu*, int x, int y, UINT nCode, LPARAM) {
  if (!activeFigure || !m_pStock || !m_pView || HasStyle(0x804000)) return 0;
  // The popup opens at the mouse's screen position, while x and y stay as passed for the legend
  // test further down.
  CPoint ptCursor(x, y);
  if (HWND hWnd = m_pView->GetSafeHwnd()) {
    ::GetCursorPos(&ptCursor);
    (void)hWnd;
  }
  if (nCode == 38) {
    CMenu menu;
    if (!menu.LoadMenu(IDR_RANGE_MENU)) return 0;
    CMenu* pRange = menu.GetSubMenu(0);
    if (!pRange) return 0;
    pRange->DeleteMenu(ID_RANGE_ZOOM, MF_BYCOMMAND);
    pRange->DeleteMenu(ID_RANGE_COPY, MF_BYCOMMAND);
    m_pView->TrackObjectMenu(38, this, 0, pRange, ptCursor);
    return 1;
  }
  if (HasStyle(TRENDSTYLE_MULTI_DAY) || overlayOrder.empty()) return 0;
  int nWidth = 0;
  {
    CWnd* pWnd = m_pView->GetWindow();
    CDC* pDC = pWnd ? pWnd->GetDC() : nullptr;
    if (pDC) {
      // The page's own security name sets the width of each legend box, whatever the overlays are
      // called. Without a window there is no width and so no box to hit.
      nWidth = pDC->GetTextExtent(m_pStock->GetName()).cx;
      pWnd->ReleaseDC(pDC);
    }
  }
  if (nWidth <= 0) return 0;
  // The boxes end at legendRight: with 500, three overlays and a width of 60 they start at 320,
  // and x = 400 falls in the second. Only the top 16 rows of the page count.
  const int nStart = legendRight - (int)overlayOrder.size() * nWidth;
  CRect rcPage;
  GetRect(&rcPage);
  for (size_t i = 0; i < overlayOrder.size(); ++i) {
    const CRect rcBox(nStart + (int)i * nWidth, rcPage.top, nStart + (int)(i + 1) * nWidth, rcPage.top + 16);
    if (!rcBox.PtInRect(CPoint(x, y))) continue;
    CMenu popup;
    if (!popup.CreatePopupMenu()) return 0;
    popup.AppendMenu(MF_STRING, ID_OVERLAY_REMOVE, kRemoveOverlayText);
    m_pView->TrackObjectMenu(0, this, 0, &popup, ptCursor);
    return 1;
  }
  return 0;
}

namespace {
// Offers a mouse message to one object.
int OfferMouse(CKPBase* pObject, UINT nMessage, UINT nFlags, int x, int y) {
  switch (nMessage) {
    case WM_LBUTTONDOWN: return pObject->OnLButtonDown(nFlags, x, y, 0);
    case WM_LBUTTONDBLCLK: return pObject->OnLButtonDblClk(nFlags, x, y, 0);
    case WM_MOUSEMOVE: return pObject->OnMouseMove(nFlags, x, y, 0);
    default: return 0;
  }
}
}  // namespace

// An active figure takes the mouse alone, and while it is hidden nobody gets the message. Without
// one, the visible children are asked in order until the first answers with something other than
// 0.
int CCutStockTrend::OnMouseButton(UINT nMessage, UINT nFlags, int x, int y) {
  int nAnswer = 0;
  if (activeFigure) {
    if (activeFigure->IsVisible()) nAnswer = OfferMouse(activeFigure, nMessage, nFlags, x, y);
  } else {
    for (INT_PTR i = 0; i < m_Children.GetSize() && !nAnswer; ++i) {
      auto* pChild = static_cast<CKPBase*>(m_Children[i]);
      if (pChild->IsVisible()) nAnswer = OfferMouse(pChild, nMessage, nFlags, x, y);
    }
  }
  // An answer of 2 asks for a right click at the same point; SendMessage returns only after the
  // view has dealt with it.
  if (nAnswer == 2 && m_pView && m_pView->GetSafeHwnd())
    ::SendMessage(m_pView->GetSafeHwnd(), WM_RBUTTONUP, nFlags, MAKELPARAM(x, y));
  return nAnswer;
}

// Follows the same routing as the buttons, without the special meaning of an answer of 2.
int CCutStockTrend::OnMouseWheel(UINT nFlags, short zDelta, int x, int y) {
  if (activeFigure) return activeFigure->IsVisible() ? activeFigure->OnMouseWheel(nFlags, zDelta, x, y) : 0;
  for (INT_PTR i = 0; i < m_Children.GetSize(); ++i) {
    auto* pChild = static_cast<CKPBase*>(m_Children[i]);
    if (pChild->IsVisible())
      if (int n = pChild->OnMouseWheel(nFlags, zDelta, x, y)) return n;
  }
  return 0;
}

HCURSOR CCutStockTrend::GetCursor(int nCode) {
  if (nCode < 0) {
    // The active object need not be a drawing object; if it is not, or there is none, the answer
    // is null.
    auto* pFigure = dynamic_cast<CKPDrawObj*>(activeFigure);
    return pFigure ? pFigure->GetHandleCursor(nCode) : nullptr;
  }
  // Loaded on first use and kept for all pages; a cursor from LoadCursor is shared and must not be
  // destroyed.
  static HCURSOR s_hCursor = ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(IDC_TREND_CURSOR));
  return s_hCursor;
}
