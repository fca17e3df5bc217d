#include "charts/intraday/CutMajorIndexTrend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/startup/TipDialogText.h"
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
#include "commlib/QevComm.h"
#include "core/base/Paths.h"
#include "core/files/ExtDataDll.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "platform/afx/DC.h"
#include "platform/platform.h"

IMPLEMENT_DYNCREATE(CCutMajorIndexTrend, CCutBase)

namespace {

constexpr char kIxPageName[] = "[\xB4\xF3\xC5\xCC-\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";  // [大盘-分时走势]
constexpr char kIxTrendText[] = "\xB7\xD6\xCA\xB1";                                      // 分时
constexpr char kIxAverageText[] = "\xBE\xF9\xCF\xDF";                                    // 均线
constexpr char kIxLeadText[] = "\xC1\xEC\xCF\xC8";                                       // 领先
constexpr char kIxVolumeText[] = "\xB3\xC9\xBD\xBB\xC1\xBF";                             // 成交量
constexpr char kIxCursorLine[] = "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF";             // 移动光标线
constexpr char kIxInfoTipTitle[] = "\xB4\xF3\xC5\xCC\xD0\xC5\xCF\xA2\xB5\xD8\xC0\xD7";   // 大盘信息地雷
constexpr char kIxInfoPathKey[] = "%s\xB7\xD6\xCA\xB1\xD7\xCA\xD1\xB6\xC2\xB7\xBE\xB6";  // %s分时资讯路径
constexpr char kIxInfoPathFile[] = "infopath.ini";
constexpr char kIxItemLine[] = "%i\xA1\xA2%s";  // %i、%s
constexpr int kIxSlots = 241;
constexpr int kIxShowTipCommand = 30010;
constexpr UINT kIxCmdProviderDetail = 29875;
constexpr int kIxTitleStripHeight = 17;
constexpr int kIxPageCursor = 28550;
constexpr int kIxIndexTipStyle = 1;
constexpr DWORD kIxLeadPainterBit = 0x20000;

BOOL IxKeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

CString IxSigned(INT32 value, INT32 reference, int divisor, int digits) {
  char buffer[64];
  FormatSignedNumber(value, reference, divisor, (short)digits, buffer, sizeof buffer, 0);
  return buffer;
}

const InfoDateGroup* IxGroupOf(const CPtrArray* pGroups, const MinutePoint& point) {
  if (!pGroups || !(point.flags & POINT_HAS_INFO)) return nullptr;
  if (point.extra < 0 || point.extra >= pGroups->GetSize()) return nullptr;
  return static_cast<const InfoDateGroup*>(pGroups->GetAt(point.extra));
}

void IxAppendPacket(BYTE* p, int nLength, CPtrArray& packets, CWordArray& lengths) {
  if (p && nLength > 0) {
    packets.Add(p);
    lengths.Add((WORD)nLength);
  } else if (p) {
    FreeRequestPacket(p);
  }
}

}  // namespace

CCutMajorIndexTrend::CCutMajorIndexTrend() { ResetOwnState(); }

CCutMajorIndexTrend::CCutMajorIndexTrend(const RECT& rect, const StockRecord* pStock, CViewObject* pView)
    : CCutBase(rect, 0, nullptr) {
  m_pView = pView;
  ResetOwnState();
  AddStyle(1);
  if (pView)
    if (const PageParams* pParams = pView->GetPageParams()) leadPage = pParams->type == 18 || pParams->type == 27;
  BuildFigures(pStock, pView);
  m_rcDrawn = m_rcCurrent;
}

CCutMajorIndexTrend::~CCutMajorIndexTrend() {
  // The figures go with the base's children; they need not hear that the buffers go.
  trendFigure = nullptr;
  volumeFigure = nullptr;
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
    twinRecord = *pStock;
    GetTwinIndexKey(&pStock->m_Key, &twinRecord.m_Key);
  } else {
    SetStockRecord(nullptr);
    twinRecord = StockRecord{};
  }
}

void CCutMajorIndexTrend::SetPageType(int nType) {
  leadPage = nType == 18 || nType == 27;
  if (trendFigure) trendFigure->ChangePainterOptions(leadPage ? kIxLeadPainterBit : 0, leadPage ? 0 : kIxLeadPainterBit);
}

void CCutMajorIndexTrend::BuildFigures(const StockRecord* pStock, CViewObject* pView) {
  TakeRecord(pStock);
  const CRect rcEmpty;
  const int creation[4] = {0, 0, 0, 0};
  trendFigure = new CDrawTMajorIndexTrend(rcEmpty, creation, 0x40);
  trendFigure->SetParent(this);
  if (CFigurePainter* pPainter = trendFigure->GetPainter()) pPainter->SetFigureList(&m_Children, nullptr);
  scaleLevel = trendFigure->GetScaleLevel();
  AddFigureObject(trendFigure);
  trendFigure->SetOwner(pView);
  volumeFigure = new CDrawTVolume(rcEmpty, creation, 0x88080);
  volumeFigure->SetParent(this);
  AddFigureObject(volumeFigure);
  volumeFigure->SetOwner(pView);
  m_pView = pView;
  SetPageType(leadPage ? 18 : 0);
  if (pView && pStock) pView->SetCurrentStock(m_pStock);

  splitter = new CDrawPaneSplitter(rcEmpty, pView, this);
  splitter->SetValuePair(2, 2);
  splitter->AddFirstLinkEx(trendFigure->GetId());
  splitter->AddSecondLinkEx(volumeFigure->GetId());
  splitter->Refresh();
  splitter->SetFixedId(0x10000, 1);
  AddFigureObject(splitter);

  if (!pStock || !TakeMarket(pStock)) return;
  AllocateMinuteBuffers(kIxSlots);
  referencePrice = pStock->m_lPrevClose;
  trendFigure->SetFigureAuxValue(referencePrice);
}

BOOL CCutMajorIndexTrend::TakeMarket(const StockRecord* pStock) {
  const MarketInfo* pMarket = GetMarketInfoOfType((WORD)(pStock->m_Key.m_wMarketType & 0x1300));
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
  if (leadBars) leadBars.Allocate(n);
  if (averageLine) averageLine.Allocate(n);
  slotCount = n;
  if (trendFigure) trendFigure->SetTotalPoints(n);
  if (volumeFigure) volumeFigure->SetTotalPoints(n);
}

int CCutMajorIndexTrend::ChangeStock(const StockRecord* pStock) {
  if (!pStock || !trendFigure) return 0;
  TakeRecord(pStock);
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
    const void* trendSeries[1] = {points.Get()};
    const void* volumeSeries[2] = {volumes.Get(), points.Get()};
    trendFigure->OnUpdate(IndexUpdate(0, 0, referencePrice, referencePrice, referencePrice, 1, trendSeries), m_pView);
    volumeFigure->UpdateSeries(IndexUpdate(0, 0, referencePrice, referencePrice, referencePrice, 2, volumeSeries),
                               m_pView);
    m_rcDrawn = m_rcCurrent;
    if (m_pView) m_pView->RedrawObject(this);
  }
  infoMarksLoaded = FALSE;
  SetInfoMarks(nullptr);
  return 1;
}

// ---- Layout ----

int CCutMajorIndexTrend::SetRect(const RECT* pRect, CViewObject* pView) {
  const CRect rcOld = m_rcCurrent;
  CKPDrawObj::SetRect(pRect, pView);
  if (pRect && !rcOld.EqualRect(pRect)) LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

void CCutMajorIndexTrend::LayoutChildren(const RECT& rect, CViewObject* pView, BOOL bKeepShare) {
  if (!pView) pView = m_pView;
  if (!trendFigure || !volumeFigure) {
    PlaceTip(0, rect.left, rect.top, rect.right, rect.bottom);
    return;
  }
  const CRect r(rect);
  const int H = r.Height();
  CRect T, V, U;
  trendFigure->GetRect(&T);
  volumeFigure->GetRect(&V);
  U.UnionRect(&T, &V);
  int nTrend = (H / 3) * 2;
  if (!T.IsRectEmpty() && bKeepShare && U.Height() > 0) nTrend = (int)((double)T.Height() / U.Height() * H);
  CRect rcTrend(r.left, r.top, r.right, r.top + nTrend);
  trendFigure->SetRect(&rcTrend, nullptr);
  CRect rcVolume(r.left, rcTrend.bottom, r.right, r.bottom);
  volumeFigure->SetRect(&rcVolume, nullptr);
  if (CKPBase* pSplitter = FindChildById(0x10000)) {
    CRect rcBand(r.left, rcTrend.bottom, r.right, rcTrend.bottom + 5);
    pSplitter->SetRect(&rcBand, nullptr);
    pSplitter->Refresh();
  }
  const int* margins = trendFigure->GetPainter() ? trendFigure->GetPainter()->GetMargins() : nullptr;
  PlaceTip(0, 0, r.top + (margins ? margins[1] : 0), r.right, r.bottom);
  m_rcDrawn = m_rcCurrent;
  if (pView) pView->RedrawObject(this);
}

void CCutMajorIndexTrend::SetAxisOption(int nValue) {
  if (leadPage || (nValue == m_nAxisOption && m_nAxisOption != -1) || !trendFigure) return;
  m_nAxisOption = nValue;
  if (nValue)
    trendFigure->ChangePainterOptions(0x20020, 0);
  else
    trendFigure->ChangePainterOptions(0, 0x20020);
  LayoutChildren(m_rcCurrent, m_pView, TRUE);
}

void CCutMajorIndexTrend::SetCursorMode(int nValue) {
  if (nValue) {
    m_nCursorMode = nValue;
    return;
  }
  m_nCursorMode = 0;
  PlaceTip(0, 0, 0, 0, 0);
}

// ---- Requests ----

BYTE* CCutMajorIndexTrend::BuildRequest(const StockRecord** ppStock, BYTE cSequence, int* pLength,
                                        CPtrArray* pPackets, CWordArray* pLengths) {
  if (pLength) *pLength = 0;
  const StockRecord* pStock = ppStock ? *ppStock : nullptr;
  if (!pStock) {
    pStock = m_pStock;
    if (ppStock) *ppStock = pStock;
  }
  if (!pStock) return nullptr;
  if (!infoMarksLoaded && pPackets && pLengths && m_pView && m_pView->IsLocked() != 1) {
    if (m_pView->RequestInfoPath(96, pPackets, pLengths, cSequence)) trend::InfoMarkSequence() = cSequence;
  }
  std::vector<BYTE> record;
  WriteTrendRequest(record, leadPage ? INDEX_LEAD : INDEX_TREND, (INT32)GetId(), pStock->m_Key, cSequence);
  BYTE* p = NewRequestPacket((int)record.size());
  if (!p) return nullptr;
  std::memcpy(p, record.data(), record.size());
  if (pLength) *pLength = (int)record.size();
  return p;
}

void CCutMajorIndexTrend::RequestData() {
  if (!m_pView || !m_pStock) return;
  if (!GetDataProvider(m_pView)) return;
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets;
  CWordArray lengths;
  CPtrArray stocks;
  // The index is subscribed with the batch, so that the quote pushes name it; the batch names
  // the security list's record, which outlives the page.
  if (StockRecord* pListed = FindStockByCode(&m_pStock->m_Key, FALSE)) stocks.Add(pListed);
  int nLength = 0;
  const StockRecord* pStock = m_pStock;
  BYTE* pOwn = BuildRequest(&pStock, cSequence, &nLength, &packets, &lengths);
  IxAppendPacket(pOwn, nLength, packets, lengths);
  if (CKPBase* pPanel = m_pView->GetIntradayManager()) {
    SHORT nCount = 0;
    pPanel->BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, 0, 0);
  }
  if (packets.GetSize() == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
}

// ---- Answers ----

void CCutMajorIndexTrend::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !trendFigure) return;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  if (!p || nLength < (int)sizeof(RequestHeader) || !IsCurrentPacket(p)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  StockKey key;
  std::memcpy(&key, p + 8, sizeof key);

  if ((wType == 0x0501 || wType == INFO_REQ_LIST) && m_pStock &&
      (IsSameStockKey(&key, &twinRecord.m_Key) || IsSameStockKey(&key, &m_pStock->m_Key))) {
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
  if (lRequester != (INT32)GetId() || !IsAnswerForObject(p, nLength, nullptr)) return;
  IndexAnswerView answer;
  if (!ReadIndexAnswer(p, nLength, answer)) {
    CString text;
    text.Format("index answer 0x%04X of %d bytes is shorter than its head; dropped", wType, nLength);
    WriteChartLibError("CutMajorIndexTrend", __LINE__, text);
    return;
  }
  if (answer.truncated) {
    CString text;
    text.Format("index answer 0x%04X of %d bytes holds fewer minutes than it announces; %d taken", wType, nLength,
                answer.count);
    WriteChartLibError("CutMajorIndexTrend", __LINE__, text);
  }
  if (!pView) pView = m_pView;
  if (wType == INDEX_LEAD)
    MergeLeadAnswer(answer);
  else
    MergeTrendAnswer(answer);
}

void CCutMajorIndexTrend::FillPrice(int i, INT32 lPrice, INT32 lFirstPrice) {
  MinutePoint& point = points[i];
  point.flags = 0;
  point.extra = 0;
  if (lPrice > 0 || volumes[i] > 0) {
    point.price = lPrice;
  } else if (i == 0) {
    point.price = lFirstPrice > 0 ? lFirstPrice : SecurityReference();
  } else {
    // A minute without trades repeats the price before it; its info marks are its own.
    point.price = points[i - 1].price;
  }
}

void CCutMajorIndexTrend::MergeTrendAnswer(const IndexAnswerView& answer) {
  if (!points) return;
  const int n = std::min(answer.count, slotCount);
  filledCount = n;
  lastCumulative = 0;
  for (int i = 0; i < n; ++i) {
    const IndexTrendEntry e = answer.Entry<IndexTrendEntry>(i);
    volumes[i] = e.volume != 0 ? MinuteVolume(e.volume, lastCumulative) : 0;
    FillPrice(i, e.value, answer.FirstPrice());
  }
  referencePrice = SecurityReference();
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
    if (e.average != 0 || i == 0) nLead = e.average;
    averageLine[i] = trend::ToInt32((nLead * 0.0001 + 1.0) * R);
    leadBars[i] = e.countA - e.countB;
  }
  referencePrice = twinRecord.m_lPrevClose;
  MarkInfoMinutes();
  const void* trendSeries[3] = {points.Get(), averageLine.Get(), leadBars.Get()};
  const void* volumeSeries[2] = {volumes.Get(), points.Get()};
  trendFigure->OnUpdate(IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 3, trendSeries), m_pView);
  volumeFigure->UpdateSeries(
      IndexUpdate(n, 0, referencePrice, answer.DayHigh(), answer.DayLow(), 2, volumeSeries), m_pView);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutMajorIndexTrend::MergePush(const BYTE* pEntry, int nAvailable) {
  if (filledCount == 0 || !points) return;
  IndexPushFields e;
  if (!ReadIndexPushFields(pEntry, nAvailable, e)) return;
  const int m = e.minute;
  if (m >= slotCount) return;
  const int nOld = filledCount;
  const INT32 R = referencePrice;
  const INT32 lAverage = trend::ToInt32((e.average * 0.0001 + 1.0) * R);
  if (m < filledCount) {
    if (e.value > 0) points[m].price = e.value;
    const INT32 d = MinuteVolume(e.volume, lastCumulative);
    volumes[m] = trend::ToInt32((double)volumes[m] + d);
    if (leadBars) leadBars[m] = e.countA - e.countB;
    if (averageLine && e.average != 0) averageLine[m] = lAverage;
  } else {
    // The minutes the pushes skipped repeat the price before them, without trades.
    for (int s = filledCount; s < m; ++s) {
      points[s].price = points[s - 1].price;
      points[s].flags = 0;
      points[s].extra = 0;
      volumes[s] = 0;
      if (leadBars) leadBars[s] = 0;
      if (averageLine) averageLine[s] = averageLine[s - 1];
    }
    points[m].price = e.value > 0 ? e.value : (m > 0 ? points[m - 1].price : SecurityReference());
    points[m].flags = 0;
    points[m].extra = 0;
    volumes[m] = MinuteVolume(e.volume, lastCumulative);
    if (leadBars) leadBars[m] = e.countA - e.countB;
    if (averageLine) averageLine[m] = e.average != 0 ? lAverage : (m > 0 ? averageLine[m - 1] : R);
    filledCount = m + 1;
    // A minute that carries info marks shows them again.
    if (infoMarks) MarkInfoMinutes();
  }
  referencePrice = SecurityReference();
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
  if (infoMarks && infoMarks != pGroups) {
    FreeInfoGroupList(*infoMarks);
    delete infoMarks;
  }
  infoMarks = pGroups;
  if (pGroups) MarkInfoMinutes();
}

void CCutMajorIndexTrend::MarkInfoMinutes() {
  if (!points) return;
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
        int nMinute = m_pStock ? GetMinuteIndexOfTime(wType, (int)(pItem->m_dwId / 100)) : 0;
        if (nMinute < 0) nMinute = 0;
        if (nMinute >= slotCount) continue;
        points[nMinute].flags |= POINT_HAS_INFO;
        points[nMinute].extra = (INT32)g;  // the group's number in the list
      }
    }
  }
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutMajorIndexTrend::FindMarkedMinute(int c) const {
  if (!points || !infoMarks) return -1;
  auto marked = [&](int i) {
    if (i < 0 || i >= filledCount) return false;
    const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[i]);
    return pGroup && pGroup->m_list.GetSize() > 0;
  };
  if (marked(c)) return c;
  for (int i = std::max(c - 3, 0); i < std::min(c + 3, filledCount); ++i)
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
    if (!pItem || GetMinuteIndexOfTime(wType, (int)(pItem->m_dwId / 100)) != nMinute) continue;
    CString line;
    line.Format(kIxItemLine, ++nNumber, (LPCSTR)pItem->GetTitle());
    line.Trim();
    text += line;
    if (j + 1 < nItems) text += "\r\n";
  }
  return text;
}

int CCutMajorIndexTrend::ShowInfoMarkTip(UINT, int x, int y) {
  if (!m_pView || !m_pStock || !trendFigure || !points) return 0;
  CFigurePainter* pPainter = trendFigure->GetPainter();
  if (!pPainter) return 0;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kIxTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return 0;
  const int c = trendFigure->HitTest(x, y, m_pView, 0, 0) - 1;
  const CString text = InfoMarkText(FindMarkedMinute(c));
  if (text.IsEmpty()) return 0;
  TipDialogText tip;
  tip.strKey = kIxInfoTipTitle;
  tip.strMessage = text;
  return (int)m_pView->ExecutePanelCommand(kIxShowTipCommand, &tip);
}

void CCutMajorIndexTrend::OnInfoMarksData(const CommNotify* pNotice) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data || pNotice->done < sizeof(RequestHeader)) return;
  const BYTE* p = pNotice->data;
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (p[2] != trend::InfoMarkSequence() || (wType & 0x0F0F) != 0x0103) return;
  if (CPtrArray* pGroups = trend::ReadInfoLibraryMarks(p, (int)pNotice->done)) SetInfoMarks(pGroups);
}

// ---- Drawing ----

int CCutMajorIndexTrend::DrawTitle(void* pPainterArg) {
  auto* pPainter = static_cast<CFigurePainter*>(pPainterArg);
  if (!m_pStock || !pPainter) return 0;
  CArray<TitleTextItem, TitleTextItem&> items;
  auto add = [&](LPCSTR pszText, COLORREF cr) {
    TitleTextItem item;
    item.m_strText = pszText;
    item.m_crColor = cr;
    items.Add(item);
  };
  const ColorItem* pBackground = FindPainterColour(trend::kBackground);
  add(m_pStock->GetName(), pBackground ? pBackground->GetInverseColor() : 0xFFFFFF);
  add(kIxTrendText, trend::ColourOf(trend::kPriceLine, 0xFFFFFF));
  if (leadPage) {
    add(kIxAverageText, trend::ColourOf(trend::kAverageLine, 0xFFFF));
    add(kIxLeadText, trend::ColourOf(trend::kRise, 0x0000FF));
  }
  add(kIxVolumeText, trend::ColourOf(trend::kVolumeAxis, 0xCCCC));
  return pPainter->DrawTitleText(&items);
}

void CCutMajorIndexTrend::Draw(CDC* pDC, int) { DrawCursorLine(pDC); }

void CCutMajorIndexTrend::DrawCursorLine(CDC* pDC) {
  if (!pDC || !m_nCursorMode || cursor < 0 || !trendFigure || !volumeFigure) return;
  const CFigurePainter* pTop = trendFigure->GetPainter();
  const CFigurePainter* pBottom = volumeFigure->GetPainter();
  const int nTop = m_rcCurrent.top + (pTop ? pTop->GetMargins()[1] : 0) + 1;
  const int nBottom = m_rcCurrent.bottom - (pBottom ? pBottom->GetMargins()[3] : 0);
  const double x = volumeFigure->GetPointX(cursor);
  if (x < 0) return;
  const ColorItem* pPen = FindPainterColour(kIxCursorLine);
  CPen pen(pPen ? pPen->penStyle : PS_SOLID, pPen ? pPen->penWidth : 1, pPen ? pPen->colour : (COLORREF)0x808080);
  CPen* pOldPen = pDC->SelectObject(&pen);
  const int nOldRop = pDC->SetROP2(R2_XORPEN);
  pDC->MoveTo((int)x, nTop);
  pDC->LineTo((int)x, nBottom);
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOldPen);
}

// ---- Cursor ----

void CCutMajorIndexTrend::SetCursorIndex(int nIndex, int, CViewObject* pView) {
  if (nIndex == cursor) return;
  if (!pView) pView = m_pView;
  std::unique_ptr<CClientDC> dc;
  if (pView)
    if (CWnd* pWnd = pView->GetWindow(); pWnd && pWnd->GetSafeHwnd()) dc = std::make_unique<CClientDC>(pWnd);
  if (cursor >= 0 && dc) DrawCursorLine(dc.get());  // the old line goes
  if (nIndex < 0) {
    m_nCursorMode = 0;
    if (pView) pView->SetCursorShown(0);
  } else if (m_nCursorMode == 0) {
    m_nCursorMode = 1;
    if (pView) pView->SetCursorShown(1);
  }
  cursor = nIndex;
  if (nIndex < 0) return;
  trendFigure->MoveCursor(nIndex, pView, dc.get());
  volumeFigure->MoveCursor(nIndex, pView, dc.get());
  if (dc) DrawCursorLine(dc.get());
  UpdateCursorValues();
}

void CCutMajorIndexTrend::UpdateCursorValues() {
  if (cursor < 0 || !m_pStock || !points || cursor >= slotCount) return;
  CString label;
  FormatTimeLabel(cursor, &label, 0);
  const long t = std::strtol(label, nullptr, 10);
  const MarketInfo* pMarket = trend::MarketOf(m_pStock->m_Key.m_wMarketType);
  CString time;
  if (pMarket && (long)(t / 10000) == (long)(pMarket->m_dwDate % 10000))
    time.Format("+%02ld:%02ld", (t / 100) % 100, t % 100);
  else
    time.Format("+%08ld", t);
  const int nUnit = std::max(GetPriceUnit(m_pStock), 1);
  const int nDecimals = GetStockPriceDecimals(m_pStock);
  const INT32 R = referencePrice;
  const INT32 lPrice = points[cursor].price;
  cursorTexts.RemoveAll();
  cursorTexts.Add(time);
  cursorTexts.Add(IxSigned(lPrice, R, nUnit, nDecimals));
  cursorTexts.Add(IxSigned(lPrice > 0 ? lPrice - R : 0, 0, nUnit, nDecimals));
  cursorTexts.Add(IxSigned(volumes[cursor], 0, 1, 0));
  SetTip((LPARAM)&cursorTexts, kIxIndexTipStyle, m_pView != nullptr);
}

// ---- Mouse ----

int CCutMajorIndexTrend::HitTest(int x, int y, CViewObject* pView, int nMoveCursor, LPARAM) {
  CKPBase* pChild = ChildAtPoint(CPoint(x, y));
  captured = pChild;
  auto* pFigure = dynamic_cast<CKPDrawObj*>(pChild);
  if (!pFigure) return 0;
  const int r = pFigure->HitTest(x, y, pView, 0, 0);
  if (r > 0 && r <= filledCount && nMoveCursor && r != cursor + 1) SetCursorIndex(r - 1, -1, pView);
  return r;
}

int CCutMajorIndexTrend::TrackMouse(int nCode, int x, int y, UINT, CViewObject* pView) {
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (!pFigure) return 1;
  if (nCode < 0) {
    pFigure->MoveHandleTo(nCode, x, y, pView);
    return 1;
  }
  const int r = pFigure->HitTest(x, y, pView, 1, 0);
  if (r > 0 && r <= filledCount && r != cursor + 1) SetCursorIndex(r - 1, -1, pView);
  return 1;
}

int CCutMajorIndexTrend::EndTrackMouse(int nCode, int x, int y, CViewObject* pView) {
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (nCode >= 0 || !pFigure) return 0;
  pFigure->MoveHandleTo(nCode, x, y, pView);
  return 1;
}

HCURSOR CCutMajorIndexTrend::GetCursor(int nCode) {
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (nCode < 0 && pFigure) return pFigure->GetHandleCursor(nCode);
  return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kIxPageCursor));
}

int CCutMajorIndexTrend::OnLButtonDblClk(UINT, int x, int y, LPARAM) {
  if (!trendFigure || !points) return 0;
  CFigurePainter* pPainter = trendFigure->GetPainter();
  if (!pPainter) return 0;
  CRect rcDraw = pPainter->GetDrawRect();
  rcDraw.top += kIxTitleStripHeight;
  if (!rcDraw.PtInRect(CPoint(x, y))) return 0;
  const int m = FindMarkedMinute(cursor);
  if (m < 0) return 0;
  const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[m]);
  if (!pGroup || pGroup->m_list.GetSize() == 0) return 0;
  return ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(0)), kIxInfoPathKey, kIxInfoPathFile) ? 1 : 0;
}

// ---- Keys ----

void CCutMajorIndexTrend::StepScaleLevel(int nStep) {
  const int nLevel = scaleLevel == -1 ? 0 : scaleLevel + nStep;
  if (nLevel < 0 || nLevel > 7 || nLevel == scaleLevel || !trendFigure) return;
  scaleLevel = nLevel;
  trendFigure->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  volumeFigure->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutMajorIndexTrend::OnKeyDown(UINT nChar, UINT, UINT) {
  switch (nChar) {
    case VK_UP: StepScaleLevel(1); return 0;
    case VK_DOWN: StepScaleLevel(-1); return 0;
    case VK_PRIOR:
    case VK_NEXT: {
      if (leadPage || !m_pView || !m_pStock) return 0;
      const StockRecord* pNext = m_pView->NextStock(m_pStock, nChar == VK_NEXT);
      if (!pNext) return 0;
      ChangeStock(pNext);
      RequestData();
      return 1;
    }
    default: return 0;
  }
}

int CCutMajorIndexTrend::OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  if (!pView) pView = m_pView;
  if (auto* pCaptured = dynamic_cast<CKPDrawObj*>(captured))
    if (int n = pCaptured->OnKey(nChar, nRepCnt, nFlags, lArg)) return n;
  if (!trendFigure) return 0;
  const BOOL bShown = m_nCursorMode != 0;
  const BOOL bCtrl = IxKeyHeld(VK_CONTROL);
  const int F = trendFigure->GetFirstShown();
  const int W = trendFigure->GetShownCount();
  const int L = pView ? pView->GetVisibleLimit(trendFigure->GetTotalPoints(), F, W) : F + W;
  const int N = filledCount;
  int nIndex;
  switch (nChar) {
    case VK_RETURN:
      if (IxKeyHeld(VK_SHIFT)) {
        CDataProvider* pProvider = GetDataProvider(pView);
        CWnd* pWnd = pProvider ? pProvider->GetProviderWindow() : nullptr;
        if (pWnd && pWnd->GetSafeHwnd()) pWnd->SendMessage(WM_COMMAND, kIxCmdProviderDetail, 0);
        return 1;
      }
      if (bCtrl) {
        if (infoMarks && cursor >= 0 && cursor < filledCount) {
          const InfoDateGroup* pGroup = IxGroupOf(infoMarks, points[cursor]);
          if (pGroup && pGroup->m_list.GetSize() > 0)
            ShowInfoItem(static_cast<const InfoListEntry*>(pGroup->m_list.GetAt(0)), kIxInfoPathKey, kIxInfoPathFile);
        }
        return 2;
      }
      return 1;
    case VK_ESCAPE:
      if (!bShown) return 0;
      nIndex = -1;
      break;
    case VK_END:
      if (bShown && bCtrl) {
        nIndex = N - 1;
      } else if (bShown) {
        nIndex = std::min(L - 1, N - 1);
      } else {
        if (N <= 0) return 0;
        cursor = -1;
        nIndex = std::min(L - 1, N - 1);
      }
      break;
    case VK_HOME:
      if (bShown) {
        nIndex = bCtrl ? 0 : F;
      } else {
        if (N <= 0) return 0;
        nIndex = F;
      }
      break;
    case VK_LEFT:
      if (!bShown) {
        if (N <= 0) return 0;
        cursor = -1;
        nIndex = std::min(L - 1, N - 1);
        break;
      }
      nIndex = bCtrl ? cursor - W / 4 : cursor - 1;
      if (nIndex < 0) {
        if (F == 0) return 0;
        nIndex = 0;
      }
      break;
    case VK_RIGHT:
      if (!bShown) {
        if (N <= 0) return 0;
        nIndex = F;
        break;
      }
      nIndex = std::min(bCtrl ? cursor + W / 4 : cursor + 1, N - 1);
      break;
    default: return 0;
  }
  SetCursorIndex(nIndex, -1, pView);
  if (trendFigure->GetFirstShown() != F) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
  return 1;
}
