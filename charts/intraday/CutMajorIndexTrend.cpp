/*
 * Shows a market index as a trend figure over a volume figure, with an average line and lead bars
 * added on lead pages, and marks the minutes that have news. RequestTypeFor picks the request type
 * and may add a request for the news list. OnAnswer sorts what comes back: news lists go to
 * SetInfoMarks, quote pushes to MergePush, full answers to MergeTrendAnswer or MergeLeadAnswer.
 * The merges write the shared minute buffers and then pass them to both figures. News is tied to
 * the chart through the points themselves, each holding a flag and a group number into infoMarks,
 * which the mouse and key handlers follow back.
 */
#include "charts/intraday/CutMajorIndexTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "controls/dialogs/TipDialogText.h"
#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/info/InfoItemDisplay.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/files/ExtDataDll.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutMajorIndexTrend, CCutIndexPage)

namespace {

constexpr char kIxPageName[] = "[\xB4\xF3\xC5\xCC-\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";  // [大盘-分时走势]
constexpr char kIxAverageText[] = "\xBE\xF9\xCF\xDF";                                    // 均线
constexpr char kIxLeadText[] = "\xC1\xEC\xCF\xC8";                                       // 领先
constexpr char kIxVolumeText[] = "\xB3\xC9\xBD\xBB\xC1\xBF";                             // 成交量
constexpr char kIxInfoTipTitle[] = "\xB4\xF3\xC5\xCC\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";   // 大盘信息地雷
constexpr char kIxInfoPathKey[] = "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s分时资讯路径
constexpr char kIxInfoPathFile[] = "infopath.ini";
constexpr char kIxItemLine[] = "%i\xA1\xA2%s";  // %i、%s
// Every allocation on this page uses this size, so valid minute indices run from 0 to 240 and
// longer answers are cut off in the merges.
constexpr int kIxSlots = 241;
constexpr int kIxShowTipCommand = 30010;
constexpr UINT kIxCmdProviderDetail = 29875;
// Mouse tests for news marks leave out this many pixels at the top of the drawing area.
constexpr int kIxTitleStripHeight = 17;
constexpr DWORD kIxLeadPainterBit = 0x20000;

// GetKeyState sets the top bit of its SHORT result while a key is down, which makes the result
// negative.
BOOL IxKeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

const InfoDateGroup* IxGroupOf(const CPtrArray* pGroups, const MinutePoint& point) {
  // The flag has to be tested first: extra is 0 both for an unmarked minute and for one that
  // belongs to group 0.
  if (!pGroups || !(point.flags & POINT_HAS_INFO)) return nullptr;
  // The number was stored when the minutes were marked, so it is checked against the list as it is
  // now.
  if (point.extra < 0 || point.extra >= pGroups->GetSize()) return nullptr;
  return static_cast<const InfoDateGroup*>(pGroups->GetAt(point.extra));
}

}  // namespace

CCutMajorIndexTrend::CCutMajorIndexTrend() { ResetOwnState(); }

CCutMajorIndexTrend::CCutMajorIndexTrend(const RECT& rect, const StockRecord* pStock, CViewObject* pView)
    : CCutIndexPage(rect) {
  m_pView = pView;
  ResetOwnState();
  AddStyle(1);
  // leadPage must be known before BuildFigures, which passes it on to the painter. Without a view
  // or page parameters it keeps its default.
  if (pView)
    if (const PageParams* pParams = pView->GetPageParams()) leadPage = pParams->type == 18 || pParams->type == 27;
  BuildFigures(pStock, pView);
  m_rcDrawn = m_rcCurrent;
}

CCutMajorIndexTrend::~CCutMajorIndexTrend() {
  // The figures go with the base's children; they need not hear that the buffers go.
  trendFigure = nullptr;
  volumeFigure = nullptr;
  // The page owns the list: first the groups in it are freed, then the array itself.
  if (infoMarks) {
    FreeInfoGroupList(*infoMarks);
    delete infoMarks;
  }
}

void CCutMajorIndexTrend::ResetOwnState() {
  cursor = -1;
  lastCumulative = 0;
  captured = nullptr;
  infoMarksLoaded = FALSE;
  SetMarkerFlag(TRUE);
  SetName(kIxPageName);
}

void CCutMajorIndexTrend::TakeRecord(const StockRecord* pStock) {
  if (pStock) {
    SetStockRecord(pStock);
    // The twin begins as a full copy and then gets its own key, so its other fields, the previous
    // close among them, are at first those of pStock.
    twinRecord = *pStock;
    GetTwinIndexKey(&pStock->m_Key, &twinRecord.m_Key);
  } else {
    SetStockRecord(nullptr);
    twinRecord = StockRecord{};
  }
}

void CCutMajorIndexTrend::SetPageType(int nType) {
  // Can be called before the figures exist; the flag is then kept and reaches the painter when
  // BuildFigures calls this again.
  leadPage = nType == 18 || nType == 27;
  if (trendFigure) trendFigure->ChangePainterOptions(leadPage ? kIxLeadPainterBit : 0, leadPage ? 0 : kIxLeadPainterBit);
}

// Adds both figures to the painters' list and to the page's children, then joins them with a
// splitter. The splitter needs the ids of both figures, so it is made last.
void CCutMajorIndexTrend::BuildFigures(const StockRecord* pStock, CViewObject* pView) {
  TakeRecord(pStock);
  const CRect rcEmpty;
  const int creation[4] = {0, 0, 0, 0};
  trendFigure = new CDrawTMajorIndexTrend(rcEmpty, creation, 0x40);
  trendFigure->SetParent(this);
  // The painter gets the address of the list, not its contents, so the volume figure may be added
  // to it afterwards.
  if (CFigurePainter* pPainter = PainterOf(trendFigure)) pPainter->SetFigureList(&paneFigures, nullptr);
  scaleLevel = trendFigure->GetScaleLevel();
  AddFigureObject(trendFigure);
  trendFigure->SetOwner(pView);
  paneFigures.Add(trendFigure);
  volumeFigure = new CDrawTVolume(rcEmpty, creation, 0x88080);
  paneFigures.Add(volumeFigure);
  volumeFigure->SetParent(this);
  AddFigureObject(volumeFigure);
  volumeFigure->SetOwner(pView);
  m_pView = pView;
  // Turns the flag back into a type for SetPageType: 18 stands for either lead type, and 0 for any
  // other page.
  SetPageType(leadPage ? 18 : 0);
  if (pView && pStock) pView->SetCurrentStock(m_pStock);

  splitter = new CDrawPaneSplitter(rcEmpty, pView, this);
  splitter->SetValuePair(2, 2);
  splitter->AddFirstLinkEx(trendFigure->GetId());
  splitter->AddSecondLinkEx(volumeFigure->GetId());
  splitter->Refresh();
  splitter->SetFixedId(0x10000, 1);
  AddFigureObject(splitter);

  // Without a security or a usable market date no buffers are made here. The answer merges return
  // early while points is null, and a later ChangeStock can still allocate them.
  if (!pStock || !TakeMarket(pStock)) return;
  AllocateMinuteBuffers(kIxSlots);
  referencePrice = pStock->m_lPrevClose;
  trendFigure->SetFigureAuxValue(referencePrice);
}

BOOL CCutMajorIndexTrend::TakeMarket(const StockRecord* pStock) {
  // The mask drops all other bits of the market type before the lookup, so variants that differ
  // just in those bits share one market entry.
  const MarketInfo* pMarket = GetMarketInfoOfType((WORD)(pStock->m_Key.m_wMarketType & 0x1300));
  // The date is compared as a signed number, so zero and values with the top bit set both count as
  // having no date.
  if (!pMarket || (INT32)pMarket->m_dwDate <= 0) return FALSE;
  trendFigure->SetValueFormat(std::max(GetPriceUnit(pStock), 1), GetStockPriceDecimals(pStock));
  volumeFigure->SetValueFormat(1, 0);
  return TRUE;
}

void CCutMajorIndexTrend::AllocateMinuteBuffers(int n) {
  filledCount = 0;
  // The figures let go of the old buffers first.
  if (trendFigure) trendFigure->OnUpdate(FigureSeriesUpdate{}, nullptr);
  if (volumeFigure) volumeFigure->UpdateSeries(FigureSeriesUpdate{}, nullptr);
  points.Allocate(n);
  volumes.Allocate(n);
  // These two exist after the first lead answer, so an ordinary trend page does not spend memory
  // on them. Once made, they must follow the new size.
  if (leadBars) leadBars.Allocate(n);
  if (averageLine) averageLine.Allocate(n);
  slotCount = n;
  if (trendFigure) trendFigure->SetTotalPoints(n);
  if (volumeFigure) volumeFigure->SetTotalPoints(n);
}

// Returns 1 as soon as the security is taken over, even if its market gives no date and the old
// buffers stay. Just a null security or missing figures give 0.
int CCutMajorIndexTrend::ChangeStock(const StockRecord* pStock) {
  if (!pStock || !trendFigure) return 0;
  TakeRecord(pStock);
  // The view's page parameters may have changed along with the security, so the lead setting is
  // read again before data is asked for.
  if (m_pView)
    if (const PageParams* pParams = m_pView->GetPageParams()) SetPageType(pParams->type);
  if (m_pView) {
    m_pView->SetCurrentStock(m_pStock);
    m_pView->SetCurrentRecord(m_pStock);
  }
  if (TakeMarket(pStock)) {
    AllocateMinuteBuffers(kIxSlots);
    referencePrice = pStock->m_lPrevClose;
    trendFigure->SetFigureAuxValue(referencePrice);
    points.Clear();
    volumes.Clear();
    lastCumulative = 0;
    cursor = -1;
    // The buffers have just been allocated anew, so the figures need the new pointers even though
    // there are no points to draw yet.
    const void* trendSeries[1] = {points.Get()};
    const void* volumeSeries[2] = {volumes.Get(), points.Get()};
    trendFigure->OnUpdate(IndexUpdate(0, 0, referencePrice, referencePrice, referencePrice, 1, trendSeries), m_pView);
    volumeFigure->UpdateSeries(IndexUpdate(0, 0, referencePrice, referencePrice, referencePrice, 2, volumeSeries),
                               m_pView);
    m_rcDrawn = m_rcCurrent;
    if (m_pView) m_pView->RedrawObject(this);
  }
  // Lets RequestTypeFor ask for the new security's news. Flags left in the points do no harm once
  // the list is gone, because IxGroupOf returns null without one.
  infoMarksLoaded = FALSE;
  SetInfoMarks(nullptr);
  return 1;
}

// ---- Layout ----

int CCutMajorIndexTrend::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!pView) pView = m_pView;
  if (!trendFigure || !volumeFigure) {
    PlaceTip(0, rect.left, rect.top, rect.right, rect.bottom);
    return 1;
  }
  const CRect r(rect);
  const int H = r.Height();
  CRect T, V, U;
  trendFigure->GetRect(&T);
  volumeFigure->GetRect(&V);
  U.UnionRect(&T, &V);
  // The division comes first, so an H of 400 gives 133 * 2 = 266 to the trend and the remaining
  // 134 to the volume. With bKeepShare, a trend that had 300 of 400 pixels gets 450 of 600.
  int nTrend = (H / 3) * 2;
  if (!T.IsRectEmpty() && bKeepShare && U.Height() > 0) nTrend = (int)((double)T.Height() / U.Height() * H);
  CRect rcTrend(r.left, r.top, r.right, r.top + nTrend);
  trendFigure->SetRect(&rcTrend, nullptr);
  CRect rcVolume(r.left, rcTrend.bottom, r.right, r.bottom);
  volumeFigure->SetRect(&rcVolume, nullptr);
  if (CKPBase* pSplitter = FindChildById(0x10000)) {
    // The band lies over the top 5 pixels of the volume figure and takes no height from the
    // layout.
    CRect rcBand(r.left, rcTrend.bottom, r.right, rcTrend.bottom + 5);
    pSplitter->SetRect(&rcBand, nullptr);
    pSplitter->Refresh();
  }
  // The tip starts below the painter's top margin, or at the top of the page if there is no
  // painter or it gives no margins.
  const int* margins = PainterOf(trendFigure) ? PainterOf(trendFigure)->GetMargins() : nullptr;
  PlaceTip(0, 0, r.top + (margins ? margins[1] : 0), r.right, r.bottom);
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
  return 1;
}

void CCutMajorIndexTrend::SetAxisOption(int nValue) {
  // A lead page ignores the option and keeps the axis it has.
  if (!leadPage) CCutIndexPage::SetAxisOption(nValue);
}

void CCutMajorIndexTrend::SetCursorMode(int nValue) {
  if (nValue) {
    m_nCursorMode = nValue;
    return;
  }
  m_nCursorMode = 0;
  // Switching the mode off shrinks the tip to an empty rectangle.
  PlaceTip(0, 0, 0, 0, 0);
}

// ---- Requests ----

WORD CCutMajorIndexTrend::RequestTypeFor(BYTE cSequence, CPtrArray* pPackets, CWordArray* pLengths) {
  // Besides choosing the type, this adds a news request to the same batch until a list has been
  // loaded. The sequence is remembered so that OnInfoMarksData can recognise the reply.
  if (!infoMarksLoaded && pPackets && pLengths && m_pView && m_pView->IsLocked() != 1) {
    if (m_pView->RequestInfoPath(96, pPackets, pLengths, cSequence)) trend::InfoMarkSequence() = cSequence;
  }
  return leadPage ? INDEX_LEAD : INDEX_TREND;
}

// ---- Answers ----

void CCutMajorIndexTrend::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  WORD wType = 0;
  const BYTE* p = AcceptedPacket(pNotice, nLength, wType);
  if (!p || !trendFigure) return;
  StockKey key;
  // The security key starts at byte 8, behind the requester's id at byte 4. Both are copied out
  // because packet data need not be aligned.
  std::memcpy(&key, p + 8, sizeof key);

  // News is accepted under the page's own key as well as its twin's.
  if ((wType == 0x0501 || wType == INFO_REQ_LIST) && m_pStock &&
      (IsSameStockKey(&key, &twinRecord.m_Key) || IsSameStockKey(&key, &m_pStock->m_Key))) {
    // On success the list passes to SetInfoMarks, which then owns it. On failure it is freed here,
    // and the packet goes on to the type tests below.
    auto* pGroups = new CPtrArray;
    if (GetInfoTypePath(96, pNotice, nullptr, pGroups)) {
      infoMarksLoaded = TRUE;
      SetInfoMarks(pGroups);
      return;
    }
    FreeInfoGroupList(*pGroups);
    delete pGroups;
  }
  if (wType == PUSH_QUOTES) {
    if (!m_pStock) return;
    int nSize = 0;
    const BYTE* pEntry = trend::FindQuoteRecord(p, nLength, m_pStock->m_Key, &nSize);
    if (pEntry) MergePush(pEntry, (int)(p + nLength - pEntry));
    return;
  }
  if (wType != INDEX_TREND && wType != INDEX_LEAD) return;
  INT32 lRequester;
  std::memcpy(&lRequester, p + 4, 4);
  // Answers to other objects can arrive here too, so the id in the packet must be this page's own.
  if (lRequester != (INT32)GetId() || !IsAnswerForObject(p, nLength, nullptr)) return;
  IndexAnswerView answer;
  if (!ReadIndexAnswerLogged(p, nLength, "CutMajorIndexTrend", answer)) return;
  if (!pView) pView = m_pView;
  if (wType == INDEX_LEAD)
    MergeLeadAnswer(answer);
  else
    MergeTrendAnswer(answer);
}

void CCutMajorIndexTrend::MergeTrendAnswer(const IndexAnswerView& answer) {
  if (!points) return;
  const int n = std::min(answer.count, slotCount);
  filledCount = n;
  // Entries are read from minute 0 on, so the total that MinuteVolume works with must start at
  // zero as well.
  lastCumulative = 0;
  for (int i = 0; i < n; ++i) {
    const IndexTrendEntry e = answer.Entry<IndexTrendEntry>(i);
    volumes[i] = e.volume != 0 ? MinuteVolume(e.volume, lastCumulative) : 0;
    FillPrice(i, e.value, answer.FirstPrice());
  }
  referencePrice = SecurityReference();
  // Has to come after the loop and before the updates, so that the figures receive points that
  // already carry their flags.
  MarkInfoMinutes();
  const void* trendSeries[1] = {points.Get()};
  const void* volumeSeries[2] = {volumes.Get(), points.Get()};
  trendFigure->OnUpdate(IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 1, trendSeries), m_pView);
  volumeFigure->UpdateSeries(
      IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 2, volumeSeries), m_pView);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutMajorIndexTrend::MergeLeadAnswer(const IndexAnswerView& answer) {
  if (!points) return;
  // First use creates the two buffers at the current slot count; later answers clear and refill
  // them, so no minute keeps a value from an earlier answer.
  if (!leadBars) leadBars.Allocate(slotCount);
  if (!averageLine) averageLine.Allocate(slotCount);
  leadBars.Clear();
  averageLine.Clear();
  const int n = std::min(answer.count, slotCount);
  filledCount = n;
  lastCumulative = 0;
  const INT32 R = SecurityReference();
  SHORT nLead = 0;  // a zero lead value carries the one before; the answer stays as it came
  for (int i = 0; i < n; ++i) {
    const IndexLeadEntry e = answer.Entry<IndexLeadEntry>(i);
    volumes[i] = e.volume != 0 ? MinuteVolume(e.volume, lastCumulative) : 0;
    FillPrice(i, e.value, answer.FirstPrice());
    // Averages of 12, 0, 0, 15 are used as 12, 12, 12, 15. The first entry is taken even if it is
    // zero, which puts the line on R.
    if (e.average != 0 || i == 0) nLead = e.average;
    // The entry's average counts ten-thousandths above or below R: with R at 300000, a value of 25
    // gives 1.0025 * 300000 = 300750.
    averageLine[i] = trend::ToInt32((nLead * 0.0001 + 1.0) * R);
    leadBars[i] = e.countA - e.countB;
  }
  referencePrice = twinRecord.m_lPrevClose;
  MarkInfoMinutes();
  // The order of the series is fixed: price points, average line, lead bars. MergePush passes them
  // in the same order.
  const void* trendSeries[3] = {points.Get(), averageLine.Get(), leadBars.Get()};
  const void* volumeSeries[2] = {volumes.Get(), points.Get()};
  trendFigure->OnUpdate(IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 3, trendSeries), m_pView);
  volumeFigure->UpdateSeries(
      IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 2, volumeSeries), m_pView);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutMajorIndexTrend::MergePush(const BYTE* pEntry, int nAvailable) {
  IndexPushFields e;
  const int nOld = MergePushMinute(pEntry, nAvailable, e);
  // A negative result means that the push was not merged, so buffers and figures stay as they are.
  if (nOld < 0) return;
  const int m = e.minute;
  const INT32 R = referencePrice;
  const INT32 lAverage = trend::ToInt32((e.average * 0.0001 + 1.0) * R);
  // With nOld at 30 and a push for minute 32, minutes 30 and 31 get empty bars and repeat the
  // average of minute 29.
  for (int s = nOld; s < m; ++s) {
    if (leadBars) leadBars[s] = 0;
    if (averageLine) averageLine[s] = averageLine[s - 1];
  }
  if (leadBars) leadBars[m] = e.countA - e.countB;
  if (averageLine) {
    // A minute already shown keeps its average if the push brings zero. A new minute has nothing
    // to keep, so it copies the one before it, or R at minute 0.
    if (m < nOld) {
      if (e.average != 0) averageLine[m] = lAverage;
    } else {
      averageLine[m] = e.average != 0 ? lAverage : (m > 0 ? averageLine[m - 1] : R);
    }
  }
  // A minute that carries info marks shows them again.
  if (m >= nOld && infoMarks) MarkInfoMinutes();
  referencePrice = SecurityReference();
  // The extra series count just on a lead page that has its buffers. Both tests matter: the
  // buffers outlive a switch to another page type, and a lead page has none before its first
  // answer.
  const int nSeries = leadPage && averageLine ? 3 : 1;
  const void* trendSeries[3] = {points.Get(), averageLine.Get(), leadBars.Get()};
  const void* volumeSeries[2] = {volumes.Get(), points.Get()};
  trendFigure->OnUpdate(IndexUpdate(filledCount, nOld - 1, referencePrice, e.dayHigh, e.dayLow, nSeries, trendSeries),
                        m_pView);
  volumeFigure->UpdateSeries(IndexUpdate(filledCount, nOld - 1, referencePrice, e.dayHigh, e.dayLow, 2, volumeSeries),
                             m_pView);
}

// ---- Info marks ----

void CCutMajorIndexTrend::SetInfoMarks(CPtrArray* pGroups) {
  // Takes ownership of pGroups and frees the former list. Passing the present list again is
  // allowed and must not free it, hence the comparison.
  if (infoMarks && infoMarks != pGroups) {
    FreeInfoGroupList(*infoMarks);
    delete infoMarks;
  }
  infoMarks = pGroups;
  // Makes the next mouse move over a mark count as a new one, so its tip shows the new list's
  // text.
  hoveredMark = -1;
  if (pGroups) MarkInfoMinutes();
}

void CCutMajorIndexTrend::MarkInfoMinutes() {
  if (!points) return;
  // Clears all slots and not just the filled ones, because news can be marked on minutes that have
  // no price yet.
  for (int i = 0; i < slotCount; ++i) {
    points[i].flags &= (WORD)~POINT_HAS_INFO;
    points[i].extra = 0;
  }
  if (infoMarks) {
    const WORD wType = m_pStock ? m_pStock->m_Key.m_wMarketType : 0;
    for (INT_PTR g = 0; g < infoMarks->GetSize(); ++g) {
      const auto* pGroup = static_cast<const InfoDateGroup*>(infoMarks->GetAt(g));
      for (INT_PTR j = 0; pGroup && j < pGroup->m_list.GetSize(); ++j) {
        const auto* pItem = static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(j));
        if (!pItem) continue;
        // Dividing by 100 drops the last two digits, so 93015 becomes 930. InfoMarkText has to
        // convert in the same way, or it would not find the items marked here.
        int nMinute = m_pStock ? GetMinuteIndexOfTime(wType, (int)(pItem->m_dwId / 100)) : 0;
        // Times before the first minute are put on minute 0, while those past the last slot are
        // skipped.
        if (nMinute < 0) nMinute = 0;
        if (nMinute >= slotCount) continue;
        points[nMinute].flags |= POINT_HAS_INFO;
        // A minute holds one group number, so when two groups share a minute, the later one in the
        // list wins.
        points[nMinute].extra = (INT32)g;  // the group's number in the list
      }
    }
  }
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutMajorIndexTrend::FindMarkedMinute(int c) const {
  if (!points || !infoMarks) return -1;
  auto marked = [&](int i) {
    // Marks beyond the filled minutes do not count, as there is nothing drawn there to point at.
    if (i < 0 || i >= filledCount) return false;
    const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[i]);
    return pGroup && pGroup->m_list.GetSize() > 0;
  };
  if (marked(c)) return c;
  // Three minutes either side, as on the intraday page of a security.
  for (int i = std::max(c - 3, 0); i <= std::min(c + 3, filledCount - 1); ++i)
    if (marked(i)) return i;
  return -1;
}

CString CCutMajorIndexTrend::InfoMarkText(int nMinute) const {
  CString text;
  if (nMinute < 0 || nMinute >= slotCount || !points) return text;
  const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[nMinute]);
  if (!pGroup) return text;
  const WORD wType = m_pStock ? m_pStock->m_Key.m_wMarketType : 0;
  int nNumber = 0;
  const INT_PTR nItems = pGroup->m_list.GetSize();
  for (INT_PTR j = 0; j < nItems; ++j) {
    const auto* pItem = static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(j));
    // A group can hold items of several minutes, so those belonging to other minutes are left out.
    if (!pItem || GetMinuteIndexOfTime(wType, (int)(pItem->m_dwId / 100)) != nMinute) continue;
    CString line;
    // The number counts the items listed, not their position in the group, so the lines run 1, 2,
    // 3 even when items between them are skipped.
    line.Format(kIxItemLine, ++nNumber, (LPCSTR)pItem->GetTitle());
    line.Trim();
    text += line;
    if (j + 1 < nItems) text += "\r\n";
  }
  return text;
}

int CCutMajorIndexTrend::MarkedMinuteAt(int x, int y) {
  if (!m_pView || !m_pStock || !trendFigure || !points || !infoMarks) return -1;
  CFigurePainter* pPainter = PainterOf(trendFigure);
  if (!pPainter) return -1;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kIxTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return -1;
  // HitTest counts from one here, so a result of 1 becomes minute 0. A result of 0 becomes -1,
  // which can still find a mark on minutes 0 to 2.
  return FindMarkedMinute(trendFigure->HitTest(x, y, m_pView, 0, 0) - 1);
}

int CCutMajorIndexTrend::OnMouseMove(UINT nFlags, int x, int y, LPARAM lExtra) {
  const int m = MarkedMinuteAt(x, y);
  // The tip opens when the pointer reaches a different mark, not on each move over the same one.
  // Leaving a mark stores -1, so coming back shows the tip again.
  if (m != hoveredMark) {
    hoveredMark = m;
    if (m >= 0) ShowInfoMarkTip(nFlags, x, y);
  }
  return CCutIndexPage::OnMouseMove(nFlags, x, y, lExtra);
}

int CCutMajorIndexTrend::ShowInfoMarkTip(UINT, int x, int y) {
  const CString text = InfoMarkText(MarkedMinuteAt(x, y));
  // Also covers a missing view: MarkedMinuteAt then returns -1, which gives an empty text, so
  // m_pView is not used below while null.
  if (text.IsEmpty()) return 0;
  TipDialogText tip;
  tip.strKey = kIxInfoTipTitle;
  tip.strMessage = text;
  // The tip data lives on the stack, so the command must be done with it when the call returns.
  return (int)m_pView->ExecutePanelCommand(kIxShowTipCommand, &tip);
}

void CCutMajorIndexTrend::OnInfoMarksData(const CommNotify* pNotice) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || pNotice->done < sizeof(RequestHeader)) return;
  const BYTE* p = pNotice->data;
  WORD wType;
  // The mask ignores the upper half of each byte of the type, so 0x1123 is accepted just like
  // 0x0103.
  std::memcpy(&wType, p, 2);
  // The batch that carried the request may have gone out under a later sequence.
  if ((p[2] != trend::InfoMarkSequence() && !IsCurrentPacket(p)) || (wType & 0x0F0F) != 0x0103) return;
  // If no list can be read from the packet, the present marks stay.
  if (CPtrArray* pGroups = trend::ReadInfoLibraryMarks(p, (int)pNotice->done)) SetInfoMarks(pGroups);
}

// ---- Drawing ----

int CCutMajorIndexTrend::DrawTitle(void* pPainterArg) {
  auto* pPainter = static_cast<CFigurePainter*>(pPainterArg);
  if (!m_pStock || !pPainter) return 0;
  CArray<TitleTextItem, TitleTextItem&> items;
  BeginTitle(items);
  if (leadPage) {
    AddTitleItem(items, kIxAverageText, trend::ColourOf(trend::kAverageLine, 0xFFFF));
    AddTitleItem(items, kIxLeadText, trend::ColourOf(trend::kRise, 0x0000FF));
  }
  AddTitleItem(items, kIxVolumeText, trend::ColourOf(trend::kVolumeAxis, 0xCCCC));
  return pPainter->DrawTitleText(&items);
}

// ---- Mouse and keys ----

int CCutMajorIndexTrend::OnLButtonDblClk(UINT, int x, int y, LPARAM) {
  if (!trendFigure || !points) return 0;
  CFigurePainter* pPainter = PainterOf(trendFigure);
  if (!pPainter) return 0;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kIxTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return 0;
  // The double click has to fall inside the drawing area, but the minute comes from the cursor and
  // not from x and y. A mark up to three minutes away is accepted.
  const int m = FindMarkedMinute(cursor);
  if (m < 0) return 0;
  const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[m]);
  if (!pGroup || pGroup->m_list.GetSize() == 0) return 0;
  return ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(0)), kIxInfoPathKey, kIxInfoPathFile) ? 1 : 0;
}

// ---- Keys ----

int CCutMajorIndexTrend::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_UP: StepScaleLevel(1); return 0;
    case VK_DOWN: StepScaleLevel(-1); return 0;
    case VK_PRIOR:
    case VK_NEXT: {
      // Paging through securities is turned off on a lead page.
      if (leadPage || !m_pView || !m_pStock) return 0;
      const StockRecord* pNext = m_pView->NextStock(m_pStock, nChar == VK_NEXT);
      if (!pNext) return 0;
      ChangeStock(pNext);
      // ChangeStock has dropped the old news and, with a usable market, emptied the chart, so new
      // data must be asked for at once. This is the one path that returns 1.
      RequestData();
      return 1;
    }
    default: return 0;
  }
}

int CCutMajorIndexTrend::OnOtherKey(UINT nChar, CViewObject* pView) {
  if (nChar != VK_RETURN) return 0;
  // Shift is tested before Ctrl, so holding both acts like Shift alone.
  if (IxKeyHeld(VK_SHIFT)) {
    CDataProvider* pProvider = GetDataProvider(pView);
    CWnd* pWnd = pProvider ? pProvider->GetProviderWindow() : nullptr;
    if (pWnd && pWnd->GetSafeHwnd()) pWnd->SendMessage(WM_COMMAND, kIxCmdProviderDetail, 0);
    return 1;
  }
  if (IxKeyHeld(VK_CONTROL)) {
    // Here the cursor must stand exactly on the marked minute, without the three minutes of
    // tolerance a double click has.
    if (infoMarks && cursor >= 0 && cursor < filledCount) {
      const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[cursor]);
      if (pGroup && pGroup->m_list.GetSize() > 0)
        ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(0)), kIxInfoPathKey, kIxInfoPathFile);
    }
    // Ctrl with Enter gives 2 whether or not an item was opened; plain Enter gives 1, and any
    // other key 0.
    return 2;
  }
  return 1;
}
