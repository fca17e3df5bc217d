/*
 * Shows a market index as stacked intraday figures: the trend on top, the volume below it and, for
 * six page kinds, one indicator at the bottom. BuildFigures creates the figures and ends in
 * ChangeStock, which sizes the minute buffers for the security's market. Data then arrives through
 * OnAnswer: a full answer goes to MergeAnswer and refills the day from minute 0, a quote push goes
 * to MergePush and touches the newest minutes. Both write the shared buffers first and then hand
 * them to the figures through UpdateFigures, so the figures must let go before a buffer is freed.
 */
#include "charts/intraday/CutMajorIndexADLBBI.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutMajorIndexADLBBI, CCutIndexPage)

namespace {

// The texts are GBK bytes written as escapes, so the encoding of the source file cannot change
// what is drawn.
constexpr char kAbPageName[] = "[\xB4\xF3\xC5\xCC-\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";  // [大盘-分时走势]
constexpr char kAbVolumeText[] = "\xB3\xC9\xBD\xBB\xC1\xBF";                             // 成交量
constexpr char kAbForceText[] = "\xC2\xF2\xC2\xF4\xC1\xA6\xB5\xC0";                      // 买卖力道
constexpr char kAbLongShortText[] = "\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA";                  // 多空指标
constexpr char kAbAdlText[] = "ADL \xD6\xB8\xB1\xEA";                                    // ADL 指标
constexpr char kAbLongShortAxis[] = "\xB6\xE0\xBF\xD5\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";  // 多空纵坐标文本
constexpr char kAbAdlAxis[] = "\xA3\xC1\xA3\xC4\xA3\xCC\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE";  // ＡＤＬ纵坐标文本
constexpr DWORD kAbVolumeBits = 0x88080;
// Equals kAbVolumeBits plus 0x20000. BuildFigures moves the base bits from the volume to the
// indicator with these two constants, so they must stay in step.
constexpr DWORD kAbLowestBits = 0xA8080;

// A zero value carries the minute before; minute 0 keeps what the buffer held.
void AbCarry(CGlobalArray<INT32>& buffer, int i, INT32 v) {
  // Values 5, 0, 0, 7 end up as 5, 5, 5, 7. Callers must go upwards through the minutes, because
  // buffer[i - 1] has to hold its final value already.
  if (v != 0)
    buffer[i] = v;
  else if (i > 0)
    buffer[i] = buffer[i - 1];
}

}  // namespace

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI() { ResetState(); }

CCutMajorIndexADLBBI::CCutMajorIndexADLBBI(const RECT& rect, CViewObject* pView, const StockRecord* pStock,
                                           int nPageKind)
    : CCutIndexPage(rect), pageKind(nPageKind) {
  m_pView = pView;
  AddStyle(1);
  // Has to run before BuildFigures, which ends in ChangeStock and fills in the slot count and
  // reference price that a later reset would wipe.
  ResetState();
  BuildFigures(pView, pStock);
}

CCutMajorIndexADLBBI::~CCutMajorIndexADLBBI() {
  // The figures go with the base's children; they need not hear that the buffers go.
  trendFigure = nullptr;
  volumeFigure = nullptr;
  indicator = nullptr;
}

// Leaves pageKind alone, so the value set in the constructor's initializer list survives. A cursor
// of -1 stands for no minute.
void CCutMajorIndexADLBBI::ResetState() {
  captured = nullptr;
  filledCount = 0;
  referencePrice = 0;
  lastCumulative = 0;
  slotCount = 0;
  cursor = -1;
  SetMarkerFlag(TRUE);
  SetName(kAbPageName);
}

CString CCutMajorIndexADLBBI::GetName() const {
  // While a child is captured, the page answers with that child's name instead of its own.
  if (captured) return captured->GetName();
  return CCutIndexPage::GetName();
}

void CCutMajorIndexADLBBI::Serialize(CArchive& ar) {
  CCutIndexPage::Serialize(ar);
  if (ar.IsStoring()) {
    ar << (INT32)pageKind;
    return;
  }
  INT32 nKind = 0;
  ar >> nKind;
  // The kind must be in place before BuildFigures runs, because its switch picks the indicator and
  // the request type from it.
  pageKind = nKind;
  // A page read from a document has its kind and security but no figures yet.
  if (!trendFigure) {
    const StockRecord* pStock = m_pStock;
    // BuildFigures gets a copy because ChangeStock passes the record on to SetStockRecord, which
    // replaces the page's own record; the source must not be the thing being replaced.
    StockRecord copy{};
    if (pStock) copy = *pStock;
    BuildFigures(m_pView, pStock ? &copy : nullptr);
  }
}

// ---- Building ----

void CCutMajorIndexADLBBI::AddFigure(CIntradayFigure* pFigure, CViewObject* pView, BOOL bParent) {
  // The trend figure comes with bParent FALSE, as BuildFigures has already set its parent before
  // reading its scale level.
  if (bParent) pFigure->SetParent(this);
  // paneFigures is the list the painters see, while AddFigureObject makes the figure a child of
  // the page. Splitters get the second step alone and so stay out of the painters' list.
  paneFigures.Add(pFigure);
  AddFigureObject(pFigure);
  pFigure->SetOwner(pView);
}

CDrawPaneSplitter* CCutMajorIndexADLBBI::AddSplitter(CViewObject* pView, CKPBase* pUpper, CKPBase* pLower,
                                                      DWORD dwId) {
  auto* pSplitter = new CDrawPaneSplitter(CRect(), pView, this);
  pSplitter->SetValuePair(2, 2);
  pSplitter->AddFirstLinkEx(pUpper->GetId());
  pSplitter->AddSecondLinkEx(pLower->GetId());
  pSplitter->Refresh();
  // LayoutChildren finds the splitters again by these fixed ids, 0x10000 for the upper and 0x10001
  // for the lower, so the ids must match its loop.
  pSplitter->SetFixedId(dwId, 1);
  AddFigureObject(pSplitter);
  return pSplitter;
}

// The figures start with empty rectangles and get their place from LayoutChildren. The switch sets
// two pointers to the same object: the typed one decides which data is kept, and indicator serves
// the code that treats all kinds alike, such as layout.
void CCutMajorIndexADLBBI::BuildFigures(CViewObject* pView, const StockRecord* pStock) {
  const CRect rcEmpty;
  const int creation[4] = {0, 0, 0, 0};
  m_pView = pView;
  trendFigure = new CDrawTMajorIndexTrend(rcEmpty, creation, 0x40);
  trendFigure->SetParent(this);
  scaleLevel = trendFigure->GetScaleLevel();
  AddFigure(trendFigure, pView, FALSE);
  volumeFigure = new CDrawTVolume(rcEmpty, creation, kAbVolumeBits);
  AddFigure(volumeFigure, pView, TRUE);
  switch (pageKind) {
    case 21:
    case 30:
      indicator = adlFigure = new CDrawTMajorIndexADL(rcEmpty, creation);
      requestType = INDEX_ADL;
      break;
    case 22:
    case 31:
      indicator = longShortFigure = new CDrawTMajorIndexBBI(rcEmpty, creation);
      requestType = INDEX_LONG_SHORT;
      break;
    case 23:
    case 32:
      indicator = forceFigure = new CDrawTBuySellForce(rcEmpty, creation);
      requestType = INDEX_FORCE;
      break;
    // Without an indicator there are no splitters either, and the volume figure keeps the painter
    // bits of the lowest figure.
    default: requestType = 0; break;
  }
  // The painters see the page's figures (not its splitters) as their siblings.
  if (CFigurePainter* pPainter = PainterOf(trendFigure)) pPainter->SetFigureList(&paneFigures, nullptr);
  if (indicator) {
    AddFigure(indicator, pView, TRUE);
    // The time axis goes under the lowest figure.
    volumeFigure->ChangePainterOptions(0, kAbVolumeBits);
    indicator->ChangePainterOptions(kAbLowestBits, 0);
    AddSplitter(pView, trendFigure, volumeFigure, 0x10000);
    AddSplitter(pView, volumeFigure, indicator, 0x10001);
  }
  // Comes last because it sets formats and point totals on the figures, which must exist by then.
  // A null security makes it return at once and leaves the page without buffers.
  ChangeStock(pStock);
}

void CCutMajorIndexADLBBI::AllocateMinuteBuffers(int n) {
  filledCount = 0;
  // A count of zero or less keeps the earlier slotCount, so the buffers are then made again in the
  // same size.
  if (n > 0) slotCount = n;
  // The figures let go of the old buffers first.
  UpdateFigures(0, 0, referencePrice, referencePrice);
  points.Allocate(slotCount);
  volumes.Allocate(slotCount);
  // All four are freed and just the set of the present indicator is allocated again. The merges
  // rely on this: a buffer that is not null shows that its indicator is on the page.
  adlValues.Free();
  longShortValues.Free();
  buyForce.Free();
  sellForce.Free();
  if (longShortFigure) {
    longShortValues.Allocate(slotCount);
  } else if (adlFigure) {
    adlValues.Allocate(slotCount);
  } else if (forceFigure) {
    buyForce.Allocate(slotCount);
    sellForce.Allocate(slotCount);
  }
  if (indicator) indicator->SetTotalPoints(slotCount);
  trendFigure->SetTotalPoints(slotCount);
  volumeFigure->SetTotalPoints(slotCount);
}

// Takes over another security and empties the page for it. The result is 0 on every path, so it
// tells the caller nothing about success.
int CCutMajorIndexADLBBI::ChangeStock(const StockRecord* pStock) {
  if (!pStock || !trendFigure) return 0;
  SetStockRecord(pStock);
  const int nDecimals = GetStockPriceDecimals(m_pStock);
  referencePrice = m_pStock->m_lPrevClose;
  if (m_pView) {
    m_pView->SetCurrentStock(m_pStock);
    m_pView->SetCurrentRecord(m_pStock);
  }
  trendFigure->SetValueFormat(std::max(GetPriceUnit(m_pStock), 1), nDecimals);
  volumeFigure->SetValueFormat(1, 0);
  const WORD wType = m_pStock->m_Key.m_wMarketType;
  // With an unknown market the record and the trend's format have already changed, but the buffers
  // and their contents stay as they were.
  if (!GetMarketInfoOfType(wType)) return 0;
  AllocateMinuteBuffers(IndexSlotCount(wType));
  m_nCursorMode = 0;
  cursor = -1;
  lastCumulative = 0;
  filledCount = 0;
  if (adlFigure) adlFigure->SetValueFormat(1, 0);
  if (longShortFigure) longShortFigure->SetValueFormat(1, 0);
  if (forceFigure) forceFigure->SetValueFormat(100, 0);
  // Zero points with high and low both at the reference price: this hands the figures the new
  // buffers before any data has arrived.
  UpdateFigures(0, 0, referencePrice, referencePrice);
  trendFigure->SetFigureAuxValue(referencePrice);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
  return 0;
}

// Every figure gets the same count, first changed minute, reference, high and low, and differs
// just in its series. The reference is read from the member, so callers set referencePrice before
// they call.
void CCutMajorIndexADLBBI::UpdateFigures(int nCount, int nFirst, INT32 lHigh, INT32 lLow) {
  if (!trendFigure) return;
  const void* trendSeries[1] = {points.Get()};
  // The volume figure takes the price points as its second series.
  const void* volumeSeries[2] = {volumes.Get(), points.Get()};
  trendFigure->OnUpdate(IndexUpdate(nCount, nFirst, referencePrice, lHigh, lLow, 1, trendSeries), m_pView);
  volumeFigure->UpdateSeries(IndexUpdate(nCount, nFirst, referencePrice, lHigh, lLow, 2, volumeSeries), m_pView);
  if (adlFigure) {
    const void* series[1] = {adlValues.Get()};
    adlFigure->UpdateSeries(IndexUpdate(nCount, nFirst, referencePrice, lHigh, lLow, 1, series), m_pView);
  } else if (longShortFigure) {
    const void* series[1] = {longShortValues.Get()};
    longShortFigure->UpdateSeries(IndexUpdate(nCount, nFirst, referencePrice, lHigh, lLow, 1, series), m_pView);
  } else if (forceFigure) {
    const void* series[2] = {buyForce.Get(), sellForce.Get()};
    forceFigure->UpdateSeries(IndexUpdate(nCount, nFirst, referencePrice, lHigh, lLow, 2, series), m_pView);
  }
}

// ---- Layout ----

int CCutMajorIndexADLBBI::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!pView) pView = m_pView;
  if (!trendFigure) {
    PlaceTip(0, rect.left, rect.top, rect.right, rect.bottom);
    return 1;
  }
  const CRect r(rect);
  const int H = r.Height();
  CIntradayFigure* pLowest = LowestFigure();
  CRect T, V, B, U;
  trendFigure->GetRect(&T);
  volumeFigure->GetRect(&V);
  pLowest->GetRect(&B);
  // The trend is the top figure and pLowest the bottom one, so their union also spans a volume
  // figure between them.
  U.UnionRect(&T, &B);
  const double dOld = U.Height();
  // Keeps a figure's part of the old height when asked to: 200 of 400 pixels become 300 when H is
  // 600. Without a usable old layout the default applies, so an H of 400 gives the trend 200 and
  // the volume 100.
  auto share = [&](const CRect& old, int nDefault) {
    if (!bKeepShare || old.IsRectEmpty() || dOld <= 0) return nDefault;
    return (int)(old.Height() / dOld * H);
  };
  const int nTrend = share(T, H / 2);
  CRect rcTrend(r.left, r.top, r.right, r.top + nTrend);
  trendFigure->SetRect(&rcTrend, nullptr);
  if (indicator) {
    const int nVolume = share(V, H / 4);
    CRect rcVolume(r.left, rcTrend.bottom, r.right, rcTrend.bottom + nVolume);
    volumeFigure->SetRect(&rcVolume, nullptr);
    // The last figure takes whatever is left down to r.bottom, so rounding in the shares above
    // leaves no gap.
    CRect rcIndicator(r.left, rcVolume.bottom, r.right, r.bottom);
    indicator->SetRect(&rcIndicator, nullptr);
    // Each splitter is a band 5 pixels high that begins at the lower edge of its upper figure and
    // lies over the top of the next one.
    const int bands[2] = {rcTrend.bottom, rcVolume.bottom};
    for (int k = 0; k < 2; ++k)
      if (CKPBase* pSplitter = FindChildById(0x10000 + k)) {
        CRect rcBand(r.left, bands[k], r.right, bands[k] + 5);
        pSplitter->SetRect(&rcBand, nullptr);
        pSplitter->Refresh();
      }
  } else {
    CRect rcVolume(r.left, rcTrend.bottom, r.right, r.bottom);
    volumeFigure->SetRect(&rcVolume, nullptr);
  }
  const int* margins = PainterOf(trendFigure) ? PainterOf(trendFigure)->GetMargins() : nullptr;
  PlaceTip(0, 0, r.top + (margins ? margins[1] : 0), r.right, r.bottom);
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
  return 1;
}

// ---- Answers ----

void CCutMajorIndexADLBBI::OnAnswer(const CommNotify* pNotice, CViewObject*) {
  int nLength = 0;
  WORD wType = 0;
  const BYTE* p = AcceptedPacket(pNotice, nLength, wType);
  if (!p || !trendFigure || !m_pStock) return;
  if (wType == PUSH_QUOTES) {
    int nSize = 0;
    const BYTE* pEntry = trend::FindQuoteRecord(p, nLength, m_pStock->m_Key, &nSize);
    // The second argument is the number of bytes from the entry to the end of the packet, the
    // limit for reading it.
    if (pEntry) MergePush(pEntry, (int)(p + nLength - pEntry));
    return;
  }
  // The range test depends on the request types being consecutive, with INDEX_TREND lowest and
  // INDEX_FORCE highest.
  if (wType < INDEX_TREND || wType > INDEX_FORCE) return;
  INT32 lRequester;
  // Bytes 4 to 7 name the object that asked. They are copied out because a packet pointer need not
  // be aligned for an INT32.
  std::memcpy(&lRequester, p + 4, 4);
  if (lRequester != (INT32)GetId() || !IsAnswerForObject(p, nLength, nullptr)) return;
  IndexAnswerView answer;
  if (ReadIndexAnswerLogged(p, nLength, "CutMajorIndexADLBBI", answer)) MergeAnswer(answer);
}

void CCutMajorIndexADLBBI::MergeAnswer(const IndexAnswerView& answer) {
  // Entries beyond the allocated slots are dropped, so the loop cannot write past the buffers.
  const int n = std::min(answer.count, slotCount);
  filledCount = n;
  // The answer starts again at minute 0, so the total kept from earlier data must not be taken off
  // its first volume. A zero volume bypasses MinuteVolume and leaves the total for the next entry.
  lastCumulative = 0;
  if (!points) return;
  for (int i = 0; i < n; ++i) {
    const IndexTrendEntry e = answer.Entry<IndexTrendEntry>(i);
    volumes[i] = e.volume != 0 ? MinuteVolume(e.volume, lastCumulative) : 0;
    FillPrice(i, e.value, answer.FirstPrice());
    // The type and the buffer must both fit. An answer of another type still fills price and
    // volume, but leaves the indicator's values alone.
    if (answer.type == INDEX_ADL && adlValues) {
      AbCarry(adlValues, i, answer.Entry<IndexAdlEntry>(i).adl);
    } else if (answer.type == INDEX_LONG_SHORT && longShortValues) {
      const IndexLeadEntry x = answer.Entry<IndexLeadEntry>(i);
      // Zero is a real value here and is not carried: counts of 30 and 45 give -15, and equal
      // counts give 0.
      longShortValues[i] = x.countA - x.countB;
    } else if (answer.type == INDEX_FORCE && forceFigure) {
      const IndexForceEntry x = answer.Entry<IndexForceEntry>(i);
      AbCarry(buyForce, i, x.buy);
      AbCarry(sellForce, i, x.sell);
    }
  }
  referencePrice = SecurityReference();
  UpdateFigures(n, 0, answer.DayHigh(), answer.DayLow());
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutMajorIndexADLBBI::MergePush(const BYTE* pEntry, int nAvailable) {
  IndexPushFields e;
  // Suppose nOld is 10. A push for minute 13 fills 10 to 12 in the loop and writes 13 from the
  // entry; a push for minute 9 skips the loop and just rewrites 9.
  const int nOld = MergePushMinute(pEntry, nAvailable, e);
  if (nOld < 0) return;
  const int m = e.minute;
  // The long/short line takes the entry's own counts (it would otherwise dip to 0 until the
  // next answer) and its skipped minutes repeat the value before; the buy and sell force of
  // skipped minutes are 0; the ADL of skipped minutes repeats the value before.
  for (int s = nOld; s < m; ++s) {
    if (longShortValues) longShortValues[s] = longShortValues[s - 1];
    if (forceFigure) buyForce[s] = sellForce[s] = 0;
    if (adlValues) adlValues[s] = adlValues[s - 1];
  }
  if (longShortValues) longShortValues[m] = e.countA - e.countB;
  if (forceFigure) {
    buyForce[m] = e.buy;
    sellForce[m] = e.sell;
  }
  // The entry's value is stored as it comes, even a zero, unlike in MergeAnswer, where AbCarry
  // replaces zeros.
  if (adlValues) adlValues[m] = e.adl;
  // The update starts one minute before the old end, because the push may have rewritten that
  // minute.
  UpdateFigures(filledCount, nOld - 1, e.dayHigh, e.dayLow);
}

// ---- Title, mouse and keys ----

int CCutMajorIndexADLBBI::DrawTitle(void* pPainterArg) {
  auto* pPainter = static_cast<CFigurePainter*>(pPainterArg);
  if (!m_pStock || !pPainter) return 0;
  CArray<TitleTextItem, TitleTextItem&> items;
  BeginTitle(items);
  // Each name is drawn in the colour of the matching axis text, so the title also serves as a
  // legend.
  AddTitleItem(items, kAbVolumeText, trend::ColourOf(trend::kVolumeAxis));
  if (forceFigure)
    AddTitleItem(items, kAbForceText, trend::ColourOf(trend::kForceAxis));
  else if (longShortFigure)
    AddTitleItem(items, kAbLongShortText, trend::ColourOf(kAbLongShortAxis));
  else if (adlFigure)
    AddTitleItem(items, kAbAdlText, trend::ColourOf(kAbAdlAxis));
  return pPainter->DrawTitleText(&items);
}

int CCutMajorIndexADLBBI::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_UP) StepScaleLevel(1);
  if (nChar == VK_DOWN) StepScaleLevel(-1);
  return 0;
}
