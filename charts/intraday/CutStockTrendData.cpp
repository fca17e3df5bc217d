// The intraday page's requests, and the merge of answers and live pushes into its series.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RealTimeDataSize.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/RequestGathering.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/TrendHelpers.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/files/ExtDataDll.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "platform/platform.h"

using namespace trend;

namespace {

// Copies a finished record into a newly allocated request packet that the caller owns. If no
// packet can be had, it returns null and sets the length to 0, so a non-zero length goes with a
// real packet. The record itself can be reused right after the call.
BYTE* EmitRecord(const std::vector<BYTE>& record, int* pLength) {
  BYTE* p = NewRequestPacket((int)record.size());
  if (p) std::memcpy(p, record.data(), record.size());
  if (pLength) *pLength = p ? (int)record.size() : 0;
  return p;
}

// The two arrays run in parallel: the length at index i belongs to the packet at index i. Both are
// therefore filled together or not at all, and a failed allocation adds nothing. Lengths are
// stored as 16 bits, so a record must stay below 65536 bytes.
void AppendRecord(const std::vector<BYTE>& record, CPtrArray* pPackets, CWordArray* pLengths) {
  if (!pPackets || !pLengths || record.empty()) return;
  int nLength = 0;
  if (BYTE* p = EmitRecord(record, &nLength)) {
    pPackets->Add(p);
    pLengths->Add((WORD)nLength);
  }
}

}  // namespace

WORD CCutStockTrend::MarketType() const { return m_pStock ? m_pStock->m_Key.m_wMarketType : 0; }

// A result of 0 stands for both no security and no known previous close.
INT32 CCutStockTrend::SecurityReference() const { return m_pStock ? m_pStock->m_lPrevClose : 0; }

// ---- Requests ----

BYTE* CCutStockTrend::BuildRequest(const StockRecord* pStock, BYTE cSequence, int* pLength, WORD wAsked,
                                   CPtrArray* pPackets, CWordArray* pLengths) {
  // The length is cleared first, so that every early return leaves the caller with 0.
  if (pLength) *pLength = 0;
  if (!pStock) pStock = m_pStock;
  if (!pStock) return nullptr;
  const StockKey& key = pStock->m_Key;
  const INT32 lMe = (INT32)GetId();
  const WORD wDayType = isIndexTrend ? TREND_INDEX_HISTORY : TREND_HISTORY;
  std::vector<BYTE> record;

  // The branches from here on are tried in order and the first match wins. wAsked has no effect
  // until the switch, which is reached when neither the ETF mode nor one of the four styles
  // applies.
  if (displayMode == TRENDMODE_ETF) {
    if (pPackets) {
      SHORT fixed[4];
      etfLineBuffers.GetFixedFields(fixed, 4);
      WriteLineFieldRequest(record, TREND_ETF_FIELDS, lMe, key, cSequence, fixed, 4);
      AppendRecord(record, pPackets, pLengths);
    }
    // Two leading slots come before the numbers of the lines. With three line buffers the vector
    // has 5 slots; if only two numbers are collected, n is 2 and 4 fields are sent.
    std::vector<SHORT> fields(2 + (size_t)lineBuffers.GetCount());
    fields[0] = 1;
    fields[1] = 0;
    const int n = lineBuffers.CollectFieldNumbers(fields.data() + 2, lineBuffers.GetCount());
    WriteLineFieldRequest(record, TREND_LINE_FIELDS, lMe, key, cSequence, fields.data(), n + 2);
    return EmitRecord(record, pLength);
  }
  if (HasStyle(TRENDSTYLE_TICKS)) {
    WriteTrendRequest(record, TREND_TICKS, lMe, key, cSequence);
    return EmitRecord(record, pLength);
  }
  // A multi-day page needs several packets, so they all go into the arrays and the returned
  // pointer is null. Callers must look at the growth of the arrays, not at the result.
  if (HasStyle(TRENDSTYLE_MULTI_DAY)) {
    if (!pPackets || !pLengths) return nullptr;
    const INT_PTR nBefore = pPackets->GetSize();
    const int nIndexKind = GetIndexKindOfStock(&key);
    isIndexTrend = nIndexKind == 18 || nIndexKind == 27 ? 1 : 0;
    const WORD wType = isIndexTrend ? TREND_INDEX_HISTORY : TREND_HISTORY;
    if (includeToday) {
      WriteMultiDayRequest(record, wType, lMe, key, cSequence, 0);
      AppendRecord(record, pPackets, pLengths);
    }
    // Days already held are not asked for again; a negative offset counts back from today. With 2
    // days held and dayCount 5, i runs from 2 to 4 and the offsets sent are -3, -4 and -5.
    for (int i = (int)days.size(); i < dayCount; ++i) {
      WriteMultiDayRequest(record, wType, lMe, key, cSequence, -(i + 1));
      AppendRecord(record, pPackets, pLengths);
    }
    // Surplus days go from the back, which keeps the index of the others in step with the offsets
    // above. The max with 0 stops a negative dayCount from reaching back() on an empty list.
    while ((int)days.size() > std::max(dayCount, 0)) {
      days.back()->FreeBuffers();
      delete days.back();
      days.pop_back();
    }
    // The length is a sign that something was appended, not the size of a returned packet.
    if (pLength) *pLength = pPackets->GetSize() > nBefore ? (int)sizeof(MultiDayRequest) : 0;
    return nullptr;
  }
  if (HasStyle(TRENDSTYLE_HISTORY)) {
    WriteHistoryDayRequest(record, wDayType, lMe, key, cSequence, 0);
    return EmitRecord(record, pLength);
  }
  if (HasStyle(TRENDSTYLE_HISTORY_DATE)) {
    // Asks again for the date held in dayRecord, which MergeHistoryAnswer rewrites from the
    // answer.
    WriteHistoryDayRequest(record, wDayType, lMe, key, cSequence, dayRecord.header.date);
    return EmitRecord(record, pLength);
  }

  // An explicit type gets just that request. A wAsked of 0, as for the page's own security in
  // BuildPageRequests, falls through to the choice by mode and flags below.
  switch (wAsked) {
    case TREND_DAY:
    case TREND_FORCE:
    case TREND_OPEN_INTEREST:
      WriteTrendRequest(record, wAsked, lMe, key, cSequence);
      return EmitRecord(record, pLength);
    case TREND_MINUTES: {
      const CDrawTStockOverlay* pOverlay = FindOverlayByCode(pStock);
      // An overlay's request carries the overlay's id. Its answer then fails the requester test in
      // OnAnswer and can't be merged into the page's own series.
      WriteTrendRequest(record, TREND_MINUTES, pOverlay ? (INT32)pOverlay->GetId() : lMe, key, cSequence);
      BYTE* pResult = EmitRecord(record, pLength);
      if (displayMode == TRENDMODE_OPEN_INTEREST) {
        WriteTrendRequest(record, TREND_OPEN_INTEREST, lMe, key, cSequence);
        AppendRecord(record, pPackets, pLengths);
      }
      return pResult;
    }
    case TREND_HISTORY:
    case TREND_INDEX_HISTORY:
      // A past day is asked only by history and multi-day pages: nothing to send here.
      return nullptr;
    default:
      break;
  }

  // The info list is asked for until one has arrived: OnAnswer sets infoListReceived. The sequence
  // is noted only if the request was really built.
  if (!infoListReceived && m_pView && m_pView->IsLocked() != 1) {
    if (m_pView->RequestInfoPath(96, pPackets, pLengths, cSequence)) InfoMarkSequence() = cSequence;
  }
  // One main request is returned, and force wins over open interest when both are wanted.
  WORD wType = TREND_DAY;
  if (tradeForceWanted) {
    wType = TREND_FORCE;
    tradeForceRequested = 1;
  } else if (openInterestWanted) {
    wType = TREND_OPEN_INTEREST;
    openInterestRequested = 1;
  }
  // A display mode that needs other data than the main request adds a second packet. In force mode
  // with neither flag set, TREND_FORCE is appended and TREND_DAY is returned; with
  // tradeForceWanted set, the main request already is TREND_FORCE and nothing is added.
  if (displayMode == TRENDMODE_FORCE) {
    if (wType != TREND_FORCE) {
      WriteTrendRequest(record, TREND_FORCE, lMe, key, cSequence);
      AppendRecord(record, pPackets, pLengths);
    }
    tradeForceRequested = 1;
  } else if (displayMode == TRENDMODE_OPEN_INTEREST) {
    if (wType != TREND_OPEN_INTEREST) {
      WriteTrendRequest(record, TREND_OPEN_INTEREST, lMe, key, cSequence);
      AppendRecord(record, pPackets, pLengths);
    }
    openInterestRequested = 1;
  } else if (!tradeForceWanted && !openInterestWanted) {
    // The marks are cleared only when neither kind is shown or wanted, so one that is still in use
    // survives a rebuild.
    tradeForceRequested = openInterestRequested = 0;
  }
  WriteTrendRequest(record, wType, lMe, key, cSequence);
  return EmitRecord(record, pLength);
}

// Gathers the page's own request, then the indicator panel's, then those of the overlays. The
// result is the growth of the packet array, which also counts what the multi-day branch of
// BuildRequest appended by itself. The caller owns the packets.
int CCutStockTrend::BuildPageRequests(BYTE cSequence, CPtrArray& packets, CWordArray& lengths, CPtrArray& stocks) {
  if (!m_pView || !m_pStock) return 0;
  const INT_PTR nBefore = packets.GetSize();
  // The page's own security is subscribed with the batch, so that the quote pushes name it.
  // The batch may wait for its timer beyond the page: it names the security list's records,
  // not the page's own copies.
  auto listed = [](const StockRecord* pStock) { return pStock ? FindStockByCode(&pStock->m_Key, FALSE) : nullptr; };
  if (StockRecord* pListed = listed(m_pStock)) stocks.Add(pListed);
  // Takes over the packet: it goes into the arrays with its length, or is freed when the length is
  // 0. A null pointer is ignored, as a multi-day build returns one.
  auto add = [&](BYTE* p, int nLength) {
    if (p && nLength > 0) {
      packets.Add(p);
      lengths.Add((WORD)nLength);
    } else if (p) {
      FreeRequestPacket(p);
    }
  };
  int nLength = 0;
  BYTE* pOwn = BuildRequest(m_pStock, cSequence, &nLength, 0, &packets, &lengths);
  const BOOL bBuilt = pOwn && nLength > 0;
  add(pOwn, nLength);
  // A page of a past day asks for its own series alone, without panel or overlay requests, and
  // reports 0 when that one could not be built.
  if (HasStyle(TRENDSTYLE_HISTORY) && !HasStyle(TRENDSTYLE_HISTORY_DATE | TRENDSTYLE_TICKS)) {
    if (!bBuilt) return 0;
  } else {
    if (CKPBase* pPanel = m_pView->GetIntradayManager()) {
      SHORT nCount = 0;
      pPanel->BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, 0, 0);
    }
    // For these two styles BuildRequest returns before it looks at wAsked. An overlay would get a
    // tick or past-day request under the page's own id instead of its minutes.
    if (!HasStyle(TRENDSTYLE_TICKS | TRENDSTYLE_HISTORY_DATE))
      for (CDrawTStockOverlay* pOverlay : overlayOrder) {
        StockRecord* pStock = pOverlay->GetStockRecord();
        if (!pStock) continue;
        // The length is read once the record is built: as arguments of one call, the two
        // would be taken in no set order.
        int n = 0;
        BYTE* pMinutes = BuildRequest(pStock, cSequence, &n, TREND_MINUTES, &packets, &lengths);
        add(pMinutes, n);
        if (StockRecord* pListed = listed(pStock)) stocks.Add(pListed);
      }
  }
  return (int)(packets.GetSize() - nBefore);
}

void CCutStockTrend::RequestData() {
  if (!m_pView || !m_pStock || !GetDataProvider(m_pView)) return;
  // The whole batch shares one sequence number.
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets;
  CWordArray lengths;
  CPtrArray stocks;
  if (BuildPageRequests(cSequence, packets, lengths, stocks) == 0) return;
  const int nKind = HasStyle(TRENDSTYLE_MULTI_DAY) && overlayOrder.empty() ? 2 : 1;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, nKind);
}

// Called when requests are gathered from several objects. The result and *pCount tell the packets
// added, so they are 0 when only securities are handed over.
int CCutStockTrend::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                 CPtrArray* pStocks, int nFlags, LPARAM) {
  if (pCount) *pCount = 0;
  CPtrArray packets, stocks;
  CWordArray lengths;
  int nAdded = 0;
  // The page sends its requests itself whenever its security or kind changes: a gathering
  // gets them for a refresh only, and otherwise the securities whose pushes it must keep.
  if ((nFlags & REQUEST_GATHER_REFRESH) && pPackets && pLengths) {
    nAdded = BuildPageRequests((BYTE)nSequence, packets, lengths, stocks);
    // The local arrays hold bare pointers; appending them passes the packets on to the gathering.
    pPackets->Append(packets);
    pLengths->Append(lengths);
  } else if (m_pStock) {
    if (StockRecord* pListed = FindStockByCode(&m_pStock->m_Key, FALSE)) stocks.Add(pListed);
    for (CDrawTStockOverlay* pOverlay : overlayOrder)
      if (StockRecord* pStock = pOverlay->GetStockRecord())
        if (StockRecord* pListed = FindStockByCode(&pStock->m_Key, FALSE)) stocks.Add(pListed);
  }
  // Securities the gathering already lists are not added twice, for instance when an overlay shows
  // the same one as another object.
  if (pStocks) AppendUniqueStocks(&stocks, pStocks);
  if (pCount) *pCount = (SHORT)nAdded;
  return nAdded;
}

// ---- Series ----

void CCutStockTrend::TellFiguresSize() {
  // The days of a multi-day page divide the time axis.
  const int nDayPoints = HasStyle(TRENDSTYLE_MULTI_DAY) ? pointsPerDay : 0;
  for (int i = 0; i < 6; ++i)
    if (CIntradayFigure* pFigure = GetFigure(i)) {
      // 0 tells the figure that the axis is not divided into days.
      pFigure->SetDayPoints(nDayPoints);
      pFigure->SetTotalPoints(minuteCount);
    }
}

// Leaves the page without series but does not touch minuteCount or filledCount, which the caller
// has to bring in line. The pointers are nulled, so a second call does no harm.
void CCutStockTrend::FreeSeries() {
  // The figures forget the buffers before they go.
  for (int i = 0; i < 6; ++i)
    if (CIntradayFigure* pFigure = GetFigure(i)) pFigure->UpdateSeries(FigureSeriesUpdate{}, nullptr);
  dataSource.PrepareSeries(nullptr, 0, 0, 0, 0, 0, 0);
  if (hMinutePoints) {
    ::GlobalUnlock(hMinutePoints);
    ::GlobalFree(hMinutePoints);
  }
  hMinutePoints = nullptr;
  minutePoints = nullptr;
  for (INT32** pp : {&minuteVolumes, &averagePrices, &volumeRatios, &buyForces, &sellForces, &openInterests}) {
    delete[] *pp;
    *pp = nullptr;
  }
  delete[] minuteBars;
  minuteBars = nullptr;
}

// Gives the page zeroed series of n points, after dropping the old ones. With n of 0 or less there
// are no buffers at all, which is why the merges test minutePoints before writing. Throws if the
// point block can't be allocated or locked.
void CCutStockTrend::AllocateSeries(int n) {
  FreeSeries();
  if (n <= 0) return;
  hMinutePoints = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MinutePoint) * (size_t)n);
  minutePoints = hMinutePoints ? static_cast<MinutePoint*>(::GlobalLock(hMinutePoints)) : nullptr;
  if (!minutePoints) AfxThrowMemoryException();
  for (INT32** pp : {&minuteVolumes, &averagePrices, &volumeRatios, &buyForces, &sellForces, &openInterests})
    *pp = new INT32[n]();
  minuteBars = new KLineRecord[n]();
}

// An equal count keeps the buffers and what they hold, so an answer of the same size is merged in
// place. Any other count empties the series.
void CCutStockTrend::SetMinuteCount(int n) {
  if (n == minuteCount) return;
  ResizeSeries(n);
}

// Drops all points. A count of 0 or less does not shrink the page: it empties the series at the
// size it already has.
void CCutStockTrend::ResizeSeries(int n) {
  filledCount = 0;
  if (n > 0) minuteCount = n;
  AllocateSeries(minuteCount);
  lineBuffers.ResizeAll(minuteCount);
  etfLineBuffers.ResizeAll(minuteCount);
  TellFiguresSize();
}

namespace {
// The series grown by n zero points at nAt (the old points keep their order around the gap).
template <class T>
T* Grown(T* pOld, int nOld, int n, int nAt) {
  // The parentheses zero the new array, so the gap needs no clearing. With nOld 4, n 2 and nAt 1,
  // point 0 stays, 1 and 2 are the gap, and the old points 1 to 3 move to 3 to 5. nAt must lie
  // between 0 and nOld.
  T* pNew = new T[(size_t)(nOld + n)]();
  if (pOld) {
    std::copy(pOld, pOld + nAt, pNew);
    std::copy(pOld + nAt, pOld + nOld, pNew + nAt + n);
  }
  delete[] pOld;
  return pNew;
}

// Grows every series by n points: a gap of zero points at `nPosition` (-1: at the end).
void GrowSeries(CCutStockTrend& page, int n, int nPosition) {
  const int nOld = page.minuteCount;
  const int nNew = nOld + n;
  // A position past the end counts as the end: with 270 points, both -1 and 300 give 270.
  const int nAt = nPosition < 0 || nPosition > nOld ? nOld : nPosition;
  // The figures and the formula source let go of the buffers first.
  for (int i = 0; i < 6; ++i)
    if (CIntradayFigure* pFigure = page.GetFigure(i)) pFigure->UpdateSeries(FigureSeriesUpdate{}, nullptr);
  page.dataSource.PrepareSeries(nullptr, 0, 0, 0, 0, 0, 0);
  // The new block is filled before the old one is freed. If the allocation throws, the page still
  // owns its old points.
  HGLOBAL hNew = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MinutePoint) * (size_t)nNew);
  auto* pPoints = hNew ? static_cast<MinutePoint*>(::GlobalLock(hNew)) : nullptr;
  if (!pPoints) AfxThrowMemoryException();
  if (page.minutePoints) {
    std::copy(page.minutePoints, page.minutePoints + nAt, pPoints);
    std::copy(page.minutePoints + nAt, page.minutePoints + nOld, pPoints + nAt + n);
  }
  if (page.hMinutePoints) {
    ::GlobalUnlock(page.hMinutePoints);
    ::GlobalFree(page.hMinutePoints);
  }
  page.hMinutePoints = hNew;
  page.minutePoints = pPoints;
  for (INT32** pp : {&page.minuteVolumes, &page.averagePrices, &page.volumeRatios, &page.buyForces, &page.sellForces,
                     &page.openInterests})
    *pp = Grown(*pp, nOld, n, nAt);
  page.minuteBars = Grown(page.minuteBars, nOld, n, nAt);
  // Changed only after the copies, which rely on the old count.
  page.minuteCount = nNew;
  page.lineBuffers.ResizeAll(nNew);
  page.etfLineBuffers.ResizeAll(nNew);
}
}  // namespace

// Grows the series once the free room has shrunk to nMargin points or fewer. With minuteCount 300
// and a margin of 10, 289 filled points change nothing and 290 make it grow. filledCount is not
// altered.
void CCutStockTrend::InsertPoints(int n, int nMargin, int nPosition) {
  if (n <= 0 || filledCount + nMargin < minuteCount) return;
  GrowSeries(*this, n, nPosition);
  TellFiguresSize();
  if (m_pView) m_pView->RedrawObject(this);
}

// Rebuilds the bars from nStart up to but not including nEnd, then hands the formula source the
// series from 0 to nEnd. The bars before nStart must therefore already be right.
void CCutStockTrend::SyncMinuteBars(int nEnd, int nStart) {
  if (!minutePoints || !minuteBars) return;
  nEnd = std::min(nEnd, minuteCount);
  for (int i = std::max(nStart, 0); i < nEnd; ++i) {
    CString text;
    FormatTimeLabel(i, &text, 0);
    KLineRecord& bar = minuteBars[i];
    // strtoul stops at the first character that is not a digit, so the bar's time is the leading
    // number of the label.
    bar.m_dwTime = (DWORD)strtoul((LPCSTR)text, nullptr, 10);
    // A minute has a single price here, so open, high, low and close are the same.
    bar.m_lOpen = bar.m_lHigh = bar.m_lLow = bar.m_lClose = minutePoints[i].price;
    bar.m_lVolume = minuteVolumes[i];
  }
  dataSource.PrepareSeries(minuteBars, nEnd, sharesPerHand, (int)amountDivisor, 0, 0, priceDecimals);
}

INT32 CCutStockTrend::VolumeRatioAt(int i, double dTotal) const {
  const DWORD dwAverage = m_pStock ? m_pStock->m_dwAvgVolume : 0;
  if (dwAverage == 0) return 0;
  // Compares the volume so far with the share of the average day that should have passed by point
  // i, times 100. With minuteCount 241, i 59, a total of 300000 and an average of 1000000, this
  // gives 240 * 300000 * 100 / (60 * 1000000) = 120.
  return ToInt32(((minuteCount - 1) * dTotal * 100.0) / ((i + 1) * (double)dwAverage));
}

// ---- Answers ----

void CCutStockTrend::ReportShortAnswer(WORD wType, int nLength) {
  CString text;
  text.Format("intraday answer 0x%04X of %d bytes is shorter than it announces; dropped", wType, nLength);
  WriteChartLibError("CutStockTrend", __LINE__, text);
}

void CCutStockTrend::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  // A page made by class and not yet set up has no figures and no series to merge into.
  if (!pNotice || pNotice->code != COMM_COMPLETE || !GetChartLibraryState() || !priceFigure) return;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  // The length is tested first, so that the packet check and the reads below find a whole header.
  if (!p || nLength < (int)sizeof(RequestHeader) || !IsCurrentPacket(p)) return;
  if (!pView) pView = m_pView;
  WORD wType;
  std::memcpy(&wType, p, 2);

  // On success the group list is handed to SetInfoMarks and not freed here. If the packet can't be
  // read as an info list, the list is freed and the packet goes on to the other handlers.
  if ((wType == 0x0501 || wType == INFO_REQ_LIST) && IsAnswerForObject(p, nLength, nullptr)) {
    auto* pGroups = new CPtrArray;
    if (GetInfoTypePath(96, pNotice, nullptr, pGroups)) {
      infoListReceived = infoListChanged = 1;
      SetInfoMarks(pGroups);
      return;
    }
    FreeInfoGroupList(*pGroups);
    delete pGroups;
  }
  // Overlays come first, as their answers carry their own ids. Pushes are also taken out before
  // the requester id is read, since they are not matched by it.
  if (OnOverlayData(pNotice, pView)) return;
  if (wType == PUSH_TICKS) return OnTickPush(p, nLength);
  if (wType == PUSH_QUOTES) return OnQuotePush(p, nLength);

  INT32 lRequester;
  std::memcpy(&lRequester, p + 4, 4);
  const BOOL bMine = lRequester == (INT32)GetId();
  switch (wType) {
    case TREND_TICKS:
    case TREND_MINUTES:
      if (bMine && IsAnswerForObject(p, nLength, nullptr)) MergePoints(wType, p, nLength);
      break;
    case TREND_DAY:
      // A stock index on a history or multi-day page does not take this list; TREND_INDEX_DAY is
      // the one that is merged there.
      if (bMine && IsAnswerForObject(p, nLength, nullptr) &&
          !(HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_MULTI_DAY) && IsStockIndexType(MarketType())))
        MergePoints(wType, p, nLength);
      break;
    case TREND_LINE_FIELDS:
    case TREND_ETF_FIELDS:
      if (bMine && IsAnswerForObject(p, nLength, nullptr)) OnLineFieldAnswer(wType, p, nLength);
      break;
    case TREND_FORCE:
      if (bMine && IsAnswerForObject(p, nLength, nullptr)) OnForceAnswer(p, nLength);
      break;
    case TREND_OPEN_INTEREST:
      if (bMine && IsAnswerForObject(p, nLength, nullptr)) OnOpenInterestAnswer(p, nLength);
      break;
    case TREND_HISTORY:
    case TREND_INDEX_HISTORY:
      if (bMine && IsAnswerForObject(p, nLength, nullptr) &&
          HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_MULTI_DAY | TRENDSTYLE_HISTORY_DATE))
        MergePoints(wType, p, nLength);
      break;
    case TREND_INDEX_DAY:
      // Unlike the other answers, this one is taken whatever its requester id, as long as it fits
      // the object and the style.
      if (IsAnswerForObject(p, nLength, nullptr) && HasStyle(TRENDSTYLE_HISTORY | TRENDSTYLE_MULTI_DAY | TRENDSTYLE_NO_MENU))
        MergePoints(wType, p, nLength);
      break;
    default:
      break;
  }
}

void CCutStockTrend::MergePoints(WORD wType, const BYTE* p, int nLength) {
  switch (wType) {
    case TREND_DAY:
    case TREND_MINUTES: {
      TrendAnswerView answer;
      if (!ReadTrendAnswer(p, nLength, answer)) return ReportShortAnswer(wType, nLength);
      return MergeTrendAnswer(wType, answer);
    }
    case TREND_TICKS: {
      if (!HasStyle(TRENDSTYLE_TICKS)) return;
      TickAnswerView answer;
      if (!ReadTickAnswer(p, nLength, answer)) return ReportShortAnswer(wType, nLength);
      // SetMinuteCount(0) would empty a filled series, so an answer without ticks leaves the page
      // as it is.
      if (answer.count > 0) MergeTickAnswer(answer);
      return;
    }
    case TREND_HISTORY:
    case TREND_INDEX_HISTORY: {
      HistoryAnswerView answer;
      if (!ReadHistoryAnswer(p, nLength, answer)) return ReportShortAnswer(wType, nLength);
      // A multi-day page keeps the answer as one of its days instead of writing it into the minute
      // series.
      if (HasStyle(TRENDSTYLE_MULTI_DAY)) {
        StoreDayRecord(answer);
        UpdateFiguresAfterMerge(dayRecord.header.quote);
        return;
      }
      return MergeHistoryAnswer(wType, answer);
    }
    case TREND_INDEX_DAY: {
      CountedView<TrendEntry> answer;
      if (!ReadIndexDayAnswer(p, nLength, answer)) return ReportShortAnswer(wType, nLength);
      return MergeIndexDay(answer);
    }
    default:
      return;
  }
}

namespace {

// One point's inputs of the list merge.
struct MergeInput {
  INT32 price;
  // Either a running total or the volume of the point alone, depending on the VolumeRule and the
  // market.
  DWORD volume;
  float ratio;      // history days of an index: the average as a ratio to the previous close
  INT32 tickTime;
};

// The records are packed: their fields are read where they stand.
MergeInput MinuteInput(const TrendEntry& e) { return MergeInput{e.price, e.volume, 0, 0}; }

// How an answer's volumes become per-point volumes.
enum class VolumeRule { DayAnswer, HistoryAnswer, Cumulative };

}  // namespace

// The one merge of a list of points: per-point volumes by the answer's rule, prices with
// their fallbacks, the running average and the volume ratio. `lReference` is the answer's
// reference value, `lPrevClose` the day's previous close (history answers).
template <class Source>
static void MergeList(CCutStockTrend& page, WORD wAnswer, VolumeRule rule, int nCount, Source source,
                      INT32 lReference, INT32 lPrevClose, StockRecord* pStock) {
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  const BOOL bForex = IsForex(wType);
  const BOOL bHK = IsHongKong(wType);
  const BOOL bShSz = Group(wType) == 0x1000;
  const BOOL bTicks = page.HasStyle(TRENDSTYLE_TICKS) != 0;
  // Both are references to page members and keep their values after the merge. The caller must
  // zero them first: with an old total left in T, the volumes of a repeated answer would not
  // exceed it and would come out as 0.
  double& T = page.lastTotalVolume;
  double& amount = page.totalAmount;
  // Taken before the loop, so a previous close filled in below does not change it.
  const INT32 lRefOrRecord = lReference > 0 ? lReference : (pStock ? pStock->m_lPrevClose : 0);
  for (int i = 0; i < nCount && i < page.minuteCount; ++i) {
    const MergeInput in = source(i);
    MinutePoint& point = page.minutePoints[i];
    point.flags = 0;
    const double v = in.volume;
    double d = 0;
    if (rule == VolumeRule::DayAnswer || rule == VolumeRule::HistoryAnswer) {
      if (v == 0) {
        d = 0;
      } else if (bForex) {
        // Forex volumes stand for the point alone and T stays as it was, so the average below
        // falls back on the reference.
        d = v;
      } else if (bHK) {
        // Hong Kong volumes are per point here and T sums them up: 50 and then 30 give T = 80.
        d = v;
        T += v;
      } else if (rule == VolumeRule::DayAnswer && bShSz) {
        // The input is a running total. If it falls, say from 600 to 500, the point gets 0 and T
        // stays at 600, so the next rise is counted from the highest total.
        const double diff = std::trunc(v - T);
        if (diff >= 0) {
          d = diff;
          T = v;
        }
      } else if (v > T) {
        d = v - T;
        T = v;
      }
    } else if (v > T) {
      d = v - T;
      T = v;
    }
    page.minuteVolumes[i] = ToInt32(d);
    // No price and no volume means no trade. For forex in day and history answers, the missing
    // price alone is enough, as volume there says nothing about a trade.
    const BOOL bPriceless = in.price <= 0 && (d == 0 || ((rule != VolumeRule::Cumulative) && bForex));
    if (bPriceless) {
      if (i == 0) {
        point.price = lRefOrRecord;
        point.extra = 0;
      } else {
        // A minute without trade repeats the last price; its info mark is the minute's own.
        point.price = page.minutePoints[i - 1].price;
        point.extra = bTicks ? page.minutePoints[i - 1].extra : 0;
      }
    } else {
      point.price = in.price;
      point.extra = 0;
      // A security without a previous close gets the first positive price of the day. The test
      // then fails for later points, so it is set once.
      if (wAnswer == TREND_DAY && pStock && pStock->m_lPrevClose <= 0) pStock->m_lPrevClose = in.price;
    }
    amount += d * point.price;
    INT32 lAverage;
    // Before the first volume there is nothing to weigh, and the average line follows the price.
    if (wAnswer == TREND_DAY && bShSz && T == 0 && in.price > 0) {
      lAverage = in.price;
    } else if (rule == VolumeRule::HistoryAnswer && page.isIndexTrend) {
      // The ratio counts ten-thousandths: 25 with a previous close of 10000 gives 1.0025 * 10000 =
      // 10025.
      lAverage = ToInt32((in.ratio * 0.0001 + 1.0) * lPrevClose);
    } else if (T <= 0 || bForex) {
      // Also keeps the division below from running with a total of 0.
      lAverage = rule == VolumeRule::HistoryAnswer ? (lReference > 0 ? lReference : lPrevClose) : lRefOrRecord;
    } else {
      // Average price weighted by volume, rounded by the added half. 100 at 1000 and 300 at 1020
      // make 406000 / 400 = 1015.
      lAverage = ToInt32(amount / T + 0.5);
    }
    page.averagePrices[i] = lAverage;
    page.volumeRatios[i] = page.VolumeRatioAt(i, T);
    // Must come after the price branches, which set extra as well: on a tick page the tick's own
    // time replaces it.
    if (bTicks) point.extra = in.tickTime;
  }
}

void CCutStockTrend::MergeTrendAnswer(WORD wType, const TrendAnswerView& answer) {
  if (!m_pStock) return;
  if (wType == TREND_DAY) {
    // Done before the merge, which reads the previous close as its fallback.
    if (IsFuturesOr5900(MarketType())) m_pStock->m_lPrevClose = LoadInt(answer.head->quote, 40);
    SetMinuteCount(pointsPerDay);
    filledCount = std::min(answer.count, pointsPerDay);
  } else {
    // A minutes answer fits itself to the series that exists, while a day answer sets the size to
    // a full day.
    if (!minutePoints) SetMinuteCount(pointsPerDay);
    filledCount = std::min(answer.count, minuteCount);
  }
  if (!minutePoints) return;
  // Kept because MergeIndexDay and the multi-day path have no quote of their own and show this
  // one.
  std::memcpy(dayRecord.header.quote, answer.head->quote, sizeof dayRecord.header.quote);
  std::memcpy(dayRecord.dayValues, answer.head->dayValues, sizeof dayRecord.dayValues);
  WORD wHand;
  std::memcpy(&wHand, answer.head->quote + 104, 2);
  sharesPerHand = GetSharesPerHand(&m_pStock->m_Key, (SHORT)wHand);
  volumeFigure->SetUnit(sharesPerHand);
  buySellForceFigure->SetUnit(sharesPerHand);
  lastTotalVolume = totalAmount = 0;
  const TrendEntry* pEntries = answer.entries;
  MergeList(*this, wType, wType == TREND_DAY ? VolumeRule::DayAnswer : VolumeRule::Cumulative, filledCount,
            [pEntries](int i) { return MinuteInput(pEntries[i]); },
            LoadInt(answer.head->quote, 0), SecurityReference(), m_pStock);
  UpdateFiguresAfterMerge(answer.head->quote);
  if (wType == TREND_DAY) {
    // The marks go on after the merge, which clears the flags of each point it writes.
    // SyncMinuteBars must then run before CalcOverlaySeries, which works from the source it
    // prepares.
    ApplyInfoMarks();
    SyncMinuteBars(filledCount, 0);
    for (int i = 0; i < 6; ++i)
      if (i != 4) GetFigure(i)->CalcOverlaySeries(&dataSource, m_pView);
  }
  cursorIndex = -1;
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutStockTrend::MergeTickAnswer(const TickAnswerView& answer) {
  // A tick page has one point per tick, so a new count means new buffers.
  SetMinuteCount(answer.count);
  if (!minutePoints) return;
  filledCount = std::min(answer.count, minuteCount);
  lastTotalVolume = totalAmount = 0;
  const TrendTickEntry* pTicks = answer.ticks;
  MergeList(*this, TREND_TICKS, VolumeRule::Cumulative, filledCount,
            [pTicks](int i) { return MergeInput{pTicks[i].price, pTicks[i].volume, 0, (INT32)pTicks[i].time}; },
            LoadInt(answer.head->quote, 0), SecurityReference(), m_pStock);
  UpdateFiguresAfterMerge(answer.head->quote);
  cursorIndex = -1;
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutStockTrend::MergeHistoryAnswer(WORD, const HistoryAnswerView& answer) {
  if (!m_pStock) return;
  const DayHeader& day = answer.head->day;
  // A negative date stands for the market's current day.
  dayRecord.header.date = day.date < 0 ? (INT32)MarketDate(MarketType()) : day.date;
  // The date is packed as year, month, day: 20240315 gives 2024, 3 and 15.
  const int y = dayRecord.header.date / 10000, mo = dayRecord.header.date / 100 % 100, d = dayRecord.header.date % 100;
  // CTime needs a valid date, so out-of-range parts are replaced. These values serve for the
  // weekday; the title prints the parts as they came.
  CTime when(y > 1970 ? y : 1971, mo >= 1 && mo <= 12 ? mo : 1, d >= 1 && d <= 31 ? d : 1, 0, 0, 0);
  titleText.Format("%04d/%02d/%02d %s", y, mo, d, (LPCSTR)FormatWeekdayName(when.GetDayOfWeek()));
  WORD wHand;
  std::memcpy(&wHand, day.quote + 104, 2);
  sharesPerHand = GetSharesPerHand(&m_pStock->m_Key, (SHORT)wHand);
  SetMinuteCount(pointsPerDay);
  filledCount = std::min(answer.count, minuteCount);
  lastTotalVolume = totalAmount = 0;
  const HistoryPoint* pPoints = answer.points;
  // The type passed is TREND_HISTORY for index days too; isIndexTrend picks the way the average is
  // worked out. As it is not TREND_DAY, the security's previous close is not altered.
  MergeList(*this, TREND_HISTORY, VolumeRule::HistoryAnswer, filledCount,
            [pPoints](int i) { return MergeInput{pPoints[i].price, pPoints[i].volume, pPoints[i].average, 0}; },
            LoadInt(day.quote, 0), day.prevClose, m_pStock);
  UpdateFiguresAfterMerge(day.quote);
  if (m_pView) m_pView->RedrawObject(this);
}

void CCutStockTrend::MergeIndexDay(const CountedView<TrendEntry>& answer) {
  SetMinuteCount(pointsPerDay);
  if (!minutePoints) return;
  filledCount = std::min(answer.count, minuteCount);
  lastTotalVolume = totalAmount = 0;
  const TrendEntry* pEntries = answer.entries;
  // The answer brings no reference, so the security's previous close serves as both values.
  MergeList(*this, TREND_INDEX_DAY, VolumeRule::Cumulative, filledCount,
            [pEntries](int i) { return MinuteInput(pEntries[i]); },
            SecurityReference(), SecurityReference(), m_pStock);
  UpdateFiguresAfterMerge(dayRecord.header.quote);
  if (m_pView) m_pView->RedrawObject(this);
}

