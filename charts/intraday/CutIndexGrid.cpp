/*
 * Shows the intraday trends of several indexes on one page, with a volume figure for each index
 * when asked for. Figures, slots and records share one numbering, so entry i of each belongs to
 * the same index. CreateFigures makes the figures, ResetIndexes sizes the day's buffers, and
 * RequestData then asks for the data. OnAnswer passes a whole day to MergeAnswer and a pushed
 * quote to MergePush; both write the slot's buffers and give the figures pointers into them. The
 * figures must therefore be told before a buffer is replaced. Titles, keys and cursor read the
 * same slots.
 */
#include "charts/intraday/CutIndexGrid.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutIndexPage.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CCutIndexGrid, CCutBase)

namespace {

constexpr char kIgNameText[] = "\xC3\xFB\xB3\xC6\xCE\xC4\xB1\xBE";  // 名称文本
constexpr char kIgLevel[] = "\xC6\xBD\xC5\xCC";                     // 平盘

// GetKeyState sets the high bit of its SHORT result while the key is down, which makes the value
// negative.
BOOL IgKeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

TitleTextItem IgItem(LPCSTR pszText, double dValue, COLORREF crColour, int nDigits, BYTE cFlag) {
  TitleTextItem item;
  item.m_strText = pszText;
  item.m_dValue = dValue;
  item.m_crColor = crColour;
  item.m_nDigits = (SHORT)nDigits;
  item.m_cFlag = cFlag;
  return item;
}

// An empty code marks a slot without an index; requests and pushes pass over it.
BOOL IgHasCode(const StockRecord& record) { return record.m_Key.m_szCode[0] != 0; }

}  // namespace

// The slot count is fixed here and sizes everything later. It must be at least 1, because
// CreateFigures reads trends[0].
CCutIndexGrid::CCutIndexGrid(int nIndexes, BOOL bVolumes) : withVolumes(bVolumes), slots((size_t)nIndexes) {}

CCutIndexGrid::~CCutIndexGrid() {
  // The figures go with the base's children; the slots' buffers go with the slots.
  trends.clear();
  volumeFigures.clear();
}

// ---- Building ----

void CCutIndexGrid::AddFigure(CIntradayFigure* pFigure, CViewObject* pView) {
  AddFigureObject(pFigure);
  pFigure->SetOwner(pView);
}

void CCutIndexGrid::CreateFigures(CViewObject* pView, DWORD dwTopBits, DWORD dwBottomBits, DWORD dwClear,
                                  DWORD dwSet) {
  m_pView = pView;
  const CRect rcEmpty;
  const int creation[4] = {0, 0, 0, 0};
  const int n = (int)slots.size();
  // With count back at 0, ResetIndexes allocates new buffers even if the day's length is the same
  // as before.
  for (IndexSlot& slot : slots) {
    slot.points.Free();
    slot.volumes.Free();
    slot.count = 0;
  }
  for (int i = 0; i < n; ++i) {
    // Without volumes the first half, rounded up, takes the top bits: of five indexes, 0 to 2 get
    // dwTopBits and 3 and 4 get dwBottomBits. With volumes every trend takes the top bits.
    auto* pTrend = new CDrawTMajorIndexTrend(rcEmpty, creation, i < (n + 1) / 2 || withVolumes ? dwTopBits : dwBottomBits);
    // Mind the order: this method receives the bits to clear first, while the painter call is
    // given the bits to set first.
    pTrend->ChangePainterOptions(dwSet, dwClear);
    trends.push_back(pTrend);
    AddFigure(pTrend, pView);
    if (withVolumes) {
      auto* pVolume = new CDrawTVolume(rcEmpty, creation, 0);
      volumeFigures.push_back(pVolume);
      AddFigure(pVolume, pView);
    }
  }
  // The first trend gets the first look at keys in OnKey, and its scale level stands for the whole
  // grid, since StepScaleLevel sets the figures alike.
  captured = trends[0];
  scaleLevel = trends[0]->GetScaleLevel();
}

// The splitter is given ids, not pointers, so the figures on both sides must already carry the ids
// they will keep.
CKPBase* CCutIndexGrid::AddSplitter(CKPDrawObj* pSplitter, std::initializer_list<CKPBase*> first,
                                    std::initializer_list<CKPBase*> second, DWORD dwId, BOOL bFixed) {
  pSplitter->SetValuePair(2, 2);
  for (CKPBase* p : first) {
    pSplitter->AddFirstLink(p->GetId());
    pSplitter->AddFirstLinkEx(p->GetId());
  }
  for (CKPBase* p : second) {
    pSplitter->AddSecondLink(p->GetId());
    pSplitter->AddSecondLinkEx(p->GetId());
  }
  pSplitter->Refresh();
  pSplitter->SetFixedId(dwId, bFixed);
  AddFigureObject(pSplitter);
  return pSplitter;
}

// Builds a new list on each call, trends first and then volumes, for steps that treat both kinds
// alike.
std::vector<CIntradayFigure*> CCutIndexGrid::AllFigures() const {
  std::vector<CIntradayFigure*> all(trends.begin(), trends.end());
  all.insert(all.end(), volumeFigures.begin(), volumeFigures.end());
  return all;
}

int CCutIndexGrid::SetRect(const RECT* pRect, CViewObject* pView) {
  CKPDrawObj::SetRect(pRect, pView);
  // A null rectangle goes to the base alone, and the children are not laid out again.
  if (pRect) LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

void CCutIndexGrid::Serialize(CArchive& ar) {
  CCutBase::Serialize(ar);
  if (ar.IsStoring()) {
    // No count is written, and loading reads slots.size() records, so a grid without records
    // writes that many blank ones to keep the archive in step. The conditional yields a temporary
    // copy, so records itself is not touched.
    for (StockRecord& record : records.empty() ? std::vector<StockRecord>(slots.size()) : records)
      record.Serialize(ar);
    return;
  }
  // Reading into a separate vector leaves records as they were if the archive throws halfway.
  std::vector<StockRecord> loaded(slots.size());
  for (StockRecord& record : loaded) record.Serialize(ar);
  // A page read from a document is set up as a new one: its figures, its records, its days.
  if (trends.empty()) BuildFigures(m_pView);
  records = std::move(loaded);
  // RequestData does nothing until this is set.
  recordsReady = TRUE;
  ResetIndexes();
}

// ---- Set-up ----

void CCutIndexGrid::ResetIndexes() {
  // The loop below reads records[i] and trends[i] by slot number, so both must hold at least
  // slots.size() entries by then.
  if (!CanReset() || trends.empty()) return;
  for (size_t i = 0; i < slots.size(); ++i) {
    IndexSlot& slot = slots[i];
    const StockRecord& record = records[i];
    CDrawTMajorIndexTrend* pTrend = trends[i];
    slot.reference = record.m_lPrevClose;
    pTrend->SetValueFormat(std::max(GetPriceUnit(&record), 1), GetStockPriceDecimals(&record));
    const MarketSubType* pSub = IgHasCode(record) ? GetSubTypeInfo(record.m_Key.m_wMarketType) : nullptr;
    if (!pSub) break;  // this index and every later one stay as they were
    // One point more than the trading minutes: 240 minutes give 241 points. A negative count is
    // taken as 0 and still gives one point.
    const int n = std::max<int>(pSub->m_nTradeMinutes, 0) + 1;
    // A filled count of 0 makes MergePush ignore pushes and TitleValues return FALSE until
    // MergeAnswer has brought the day.
    slot.filled = 0;
    slot.lastCumulative = 0;
    CDrawTVolume* pVolume = GetVolumeFigure((int)i);
    // The figures let go of the old buffers before they go.
    pTrend->OnUpdate(FigureSeriesUpdate{}, m_pView);
    if (pVolume) pVolume->UpdateSeries(FigureSeriesUpdate{}, m_pView);
    pTrend->SetTotalPoints(n);
    if (pVolume) pVolume->SetTotalPoints(n);
    // A day of the same length reuses the buffers. Old values may remain in them, but they lie
    // beyond the filled count of 0.
    if (n != slot.count) {
      slot.points.Allocate(n);
      if (withVolumes) slot.volumes.Allocate(n);
      slot.count = n;
    }
    const void* trendSeries[1] = {slot.points.Get()};
    // No points yet: the previous close stands in for the day's high and low as well as the
    // reference.
    pTrend->OnUpdate(IndexUpdate(0, 0, slot.reference, slot.reference, slot.reference, 1, trendSeries), m_pView);
    pTrend->SetFigureAuxValue(slot.reference);
    if (pVolume) {
      // Volumes come first and prices second; MergeAnswer and MergePush pass the two series in the
      // same order.
      const void* volumeSeries[2] = {slot.volumes.Get(), slot.points.Get()};
      pVolume->UpdateSeries(IndexUpdate(0, 0, slot.reference, slot.reference, slot.reference, 2, volumeSeries),
                            m_pView);
    }
  }
}

// ---- Requests ----

int CCutIndexGrid::BuildRequests(CPtrArray* pPackets, CWordArray* pLengths, CPtrArray* pStocks, BYTE cSequence) {
  int nAdded = 0;
  for (size_t i = 0; i < records.size() && i < trends.size(); ++i) {
    StockRecord& record = records[i];
    if (!IgHasCode(record)) continue;  // a short market list leaves the slot empty
    std::vector<BYTE> request;
    // The trend figure's id travels with the request as the requester, and FindAnswerSlot uses it
    // to find the way back.
    WriteTrendRequest(request, INDEX_TREND, (INT32)trends[i]->GetId(), record.m_Key, cSequence);
    BYTE* p = NewRequestPacket((int)request.size());
    if (!p) continue;
    std::memcpy(p, request.data(), request.size());
    // Packet, length and stock are added together, after the last point where an index can be
    // skipped, so the three arrays stay parallel.
    pPackets->Add(p);
    pLengths->Add((WORD)request.size());
    // The listed record outlives the page; the push subscription names it.
    StockRecord* pListed = FindStockByCode(&record.m_Key, FALSE);
    // The fallback points into this grid's own vector, so it holds only as long as records is not
    // replaced.
    pStocks->Add(pListed ? pListed : &record);
    ++nAdded;
  }
  return nAdded;
}

void CCutIndexGrid::RequestData() {
  if (!m_pView || !recordsReady) return;
  // A page read before it had a view sets its days up now, so that the answers find room.
  if (!records.empty() && IgHasCode(records[0]) && slots[0].count == 0) ResetIndexes();
  // One sequence number covers the whole batch, one packet for each index with a code.
  const BYTE cSequence = NextPacketSequence(1);
  CPtrArray packets;
  CWordArray lengths;
  CPtrArray stocks;
  if (BuildRequests(&packets, &lengths, &stocks, cSequence) == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
}

// ---- Answers ----

int CCutIndexGrid::FindAnswerSlot(INT32 lRequester, const StockKey& key) const {
  // Both the figure's id and the key must match. An answer for an index that this slot has since
  // exchanged for another finds no slot and is dropped.
  for (size_t i = 0; i < trends.size() && i < records.size(); ++i)
    if ((INT32)trends[i]->GetId() == lRequester && IsSameStockKey(&records[i].m_Key, &key)) return (int)i;
  return -1;
}

void CCutIndexGrid::OnAnswer(const CommNotify* pNotice, CViewObject* pView) {
  int nLength = 0;
  WORD wType = 0;
  const BYTE* p = AcceptedPacket(pNotice, nLength, wType);
  if (!p) return;
  if (!pView) pView = m_pView;
  if (wType == PUSH_QUOTES) {
    // One push can carry several of the indexes, so each slot searches the whole packet for its
    // own entry.
    for (size_t i = 0; i < records.size(); ++i) {
      if (!IgHasCode(records[i])) continue;
      int nSize = 0;
      const BYTE* pEntry = trend::FindQuoteRecord(p, nLength, records[i].m_Key, &nSize);
      // The length passed is what remains from the entry to the packet's end: in a packet of 200
      // bytes with the entry at offset 60 it is 140. ReadIndexPushFields gets it as its limit.
      if (pEntry) MergePush((int)i, pEntry, (int)(p + nLength - pEntry));
    }
  } else if (wType == INDEX_TREND) {
    INT32 lRequester;
    StockKey key;
    // Copied byte by byte, because fields inside a packet need not be aligned for direct access.
    std::memcpy(&lRequester, p + 4, 4);
    std::memcpy(&key, p + 8, sizeof key);
    const int i = FindAnswerSlot(lRequester, key);
    IndexAnswerView answer;
    if (i >= 0 && ReadIndexAnswerLogged(p, nLength, "CutIndexGrid", answer)) MergeAnswer(i, answer);
  }
  // Reached for every accepted packet, also when no slot took anything from it.
  Repaint(pView);
}

void CCutIndexGrid::Repaint(CViewObject* pView) { CCutBase::UpdateData(pView, 0, 0); }

void CCutIndexGrid::MergeAnswer(int i, const IndexAnswerView& answer) {
  IndexSlot& slot = slots[i];
  if (!slot.points) return;
  // Bounded by both sides: an answer longer than the day is cut to the buffer, and a shorter one
  // fills what it has. An empty answer leaves filled at 0, so pushes stay ignored.
  const int n = std::min(answer.count, slot.count);
  slot.filled = n;
  // The answer is replayed from minute 0, so the total from which minute volumes are derived
  // starts again too.
  slot.lastCumulative = 0;
  CDrawTVolume* pVolume = GetVolumeFigure(i);
  if (pVolume) {
    SHORT nPerHand = answer.head ? answer.head->sharesPerHand : 0;
    pVolume->SetValueFormat(std::max(GetSharesPerHand(&records[i].m_Key, nPerHand), 1), 0);
  }
  for (int m = 0; m < n; ++m) {
    const IndexTrendEntry e = answer.Entry<IndexTrendEntry>(m);
    INT32 lVolume = 0;
    if (slot.volumes) {
      // A zero volume does not go through MinuteVolume, so it counts as a minute without trade and
      // leaves lastCumulative alone.
      lVolume = e.volume != 0 ? MinuteVolume(e.volume, slot.lastCumulative) : 0;
      slot.volumes[m] = lVolume;
    }
    MinutePoint& point = slot.points[m];
    point.flags = 0;
    // A minute with neither value nor volume repeats the one before, so the line does not drop to
    // zero. Without volumes, values 3000, 0, 3010 become 3000, 3000, 3010; an empty minute 0 takes
    // the previous close.
    if (e.value != 0 || lVolume != 0)
      point.price = e.value;
    else if (m == 0)
      point.price = records[i].m_lPrevClose;
    else
      point = slot.points[m - 1];
  }
  const void* trendSeries[1] = {slot.points.Get()};
  trends[i]->OnUpdate(IndexUpdate(n, 0, slot.reference, answer.DayHigh(), answer.DayLow(), 1, trendSeries), m_pView);
  if (pVolume) {
    const void* volumeSeries[2] = {slot.volumes.Get(), slot.points.Get()};
    pVolume->UpdateSeries(IndexUpdate(n, 0, slot.reference, answer.DayHigh(), answer.DayLow(), 2, volumeSeries),
                          m_pView);
  }
}

void CCutIndexGrid::MergePush(int i, const BYTE* pEntry, int nAvailable) {
  IndexSlot& slot = slots[i];
  // A push needs a day to join. At least one filled point also guarantees that the gap loop below
  // can read points[s - 1].
  if (!slot.points || slot.filled == 0) return;
  IndexPushFields e;
  if (!ReadIndexPushFields(pEntry, nAvailable, e)) return;
  const int m = e.minute;
  if (m >= slot.count) return;
  const int nOld = slot.filled;
  // The minute already has a point: its price is replaced and its volume added to, so 500 there
  // and 200 from this push make 700. The sum is formed in double so that it cannot overflow an
  // INT32 before conversion.
  if (m < nOld) {
    slot.points[m].price = e.value;
    if (slot.volumes)
      slot.volumes[m] = trend::ToInt32((double)slot.volumes[m] + MinuteVolume(e.volume, slot.lastCumulative));
  } else {
    // Skipped minutes repeat the last known point with no volume. With 10 points filled and a push
    // for minute 13, points 10 to 12 copy point 9, point 13 takes the new price, and filled
    // becomes 14.
    for (int s = nOld; s < m; ++s) {
      slot.points[s] = slot.points[s - 1];
      if (slot.volumes) slot.volumes[s] = 0;
    }
    slot.points[m].price = e.value;
    if (slot.volumes) slot.volumes[m] = MinuteVolume(e.volume, slot.lastCumulative);
    slot.filled = m + 1;
  }
  const void* trendSeries[1] = {slot.points.Get()};
  // Index nOld - 1 is the last point filled before this push, the one that another push in the
  // same minute rewrites.
  trends[i]->OnUpdate(IndexUpdate(slot.filled, nOld - 1, slot.reference, e.dayHigh, e.dayLow, 1, trendSeries),
                      m_pView);
  if (CDrawTVolume* pVolume = GetVolumeFigure(i)) {
    const void* volumeSeries[2] = {slot.volumes.Get(), slot.points.Get()};
    pVolume->UpdateSeries(IndexUpdate(slot.filled, nOld - 1, slot.reference, e.dayHigh, e.dayLow, 2, volumeSeries),
                          m_pView);
  }
}

// ---- Title rows ----

BOOL CCutIndexGrid::TitleValues(int i, double* pLast, double* pChange, int* pDecimals, int* pDirection) const {
  // On FALSE the outputs are left untouched. The change carries no sign; the direction does. With
  // a unit of 100, a last value of 299000 against a reference of 300000 gives 2990, 10 and -1.
  const IndexSlot& slot = slots[i];
  if (!slot.points || slot.filled <= 0 || records.empty()) return FALSE;
  const INT32 last = slot.points[slot.filled - 1].price;
  const INT32 R = slot.reference;
  // The index's own price unit and decimals, not a fixed thousandth.
  const double dUnit = std::max(GetPriceUnit(&records[i]), 1);
  *pLast = last / dUnit;
  *pChange = std::fabs((double)last - R) / dUnit;
  *pDecimals = GetStockPriceDecimals(&records[i]);
  *pDirection = last < R ? -1 : last > R ? 1 : 0;
  return TRUE;
}

void CCutIndexGrid::Draw(CDC* pDC, int) {
  if (!pDC) return;
  for (size_t i = 0; i < trends.size(); ++i) {
    double dLast = 0, dChange = 0;
    int nDecimals = 2, nDirection = 0;
    // An index without data gets no title row, while the others are still drawn.
    if (!TitleValues((int)i, &dLast, &dChange, &nDecimals, &nDirection)) continue;
    CFigurePainter* pPainter = PainterOf(trends[i]);
    if (!pPainter) continue;
    const COLORREF crChange = nDirection < 0   ? trend::ColourOf(trend::kFall, 0xFF00)
                              : nDirection > 0 ? trend::ColourOf(trend::kRise, 0xFF)
                                               : trend::ColourOf(kIgLevel, 0xFFFFFF);
    const TitleTextItem name = IgItem(records[i].GetName(), 0.0, trend::ColourOf(kIgNameText, 0xFFFF), 0, 0);
    const TitleTextItem last = IgItem("", dLast, crChange, nDecimals, 0);
    const TitleTextItem change = IgItem("", dChange, crChange, nDecimals, 1);
    pPainter->BeginDraw(pDC);
    pPainter->DrawTitleItems(&name, &last, &change, nullptr);
    pPainter->EndDraw(pDC);
  }
}

// ---- Keys and cursor ----

void CCutIndexGrid::StepScaleLevel(int nStep) {
  // An unset level of -1 goes to 0 whichever way the step points. Otherwise the step must stay
  // within 0 to 7: Up at level 7 would give 8 and is ignored.
  const int nLevel = scaleLevel == -1 ? 0 : scaleLevel + nStep;
  if (nLevel < 0 || nLevel > 7 || nLevel == scaleLevel) return;
  scaleLevel = nLevel;
  for (CIntradayFigure* pFigure : AllFigures()) pFigure->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  // The whole rectangle is set as the drawn area before the redraw, because a new scale changes
  // every figure.
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutIndexGrid::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == VK_UP) StepScaleLevel(1);
  if (nChar == VK_DOWN) StepScaleLevel(-1);
  // Returns 0 even when the level changed.
  return 0;
}

int CCutIndexGrid::OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  if (!pView) pView = m_pView;
  // The captured figure sees the key first, and a nonzero answer from it ends the handling here.
  if (auto* pCaptured = dynamic_cast<CKPDrawObj*>(captured))
    if (int n = pCaptured->OnKey(nChar, nRepCnt, nFlags, lArg)) return n;
  if (trends.empty()) return 0;
  CDrawTMajorIndexTrend* pFirst = trends[0];
  const BOOL bCtrl = IgKeyHeld(VK_CONTROL);
  const int F = pFirst->GetFirstShown();
  const int W = pFirst->GetShownCount();
  const int L = pView ? pView->GetVisibleLimit(pFirst->GetTotalPoints(), F, W) : F + W;
  // The first index stands for the grid: its filled points limit the cursor, just as its trend
  // supplies the visible range.
  const int N = slots[0].filled;
  int nIndex = cursor;
  int nResult = 1;
  switch (nChar) {
    case VK_ESCAPE:
      nIndex = -1;
      nResult = 0;  // the cursor goes, and the key goes on to the view
      break;
    // End stops at the last visible or last filled point, whichever comes first: with L 100 and N
    // 60 it goes to 59. With Ctrl, visibility does not count.
    case VK_END: nIndex = bCtrl ? N - 1 : std::min(L - 1, N - 1); break;
    case VK_HOME: nIndex = bCtrl ? 0 : F; break;
    case VK_LEFT:
      // Ctrl moves by a quarter of the shown width, 30 points when 120 are shown. A move from 10
      // would give -20: if the view starts at point 0 the key is refused and the cursor stays,
      // otherwise it goes to 0.
      nIndex = bCtrl ? cursor - W / 4 : cursor - 1;
      if (nIndex < 0) {
        if (F == 0) return 0;
        nIndex = 0;
      }
      break;
    // At the last filled point the index does not change, so SetCursorIndex returns at once, yet
    // the key still counts as handled.
    case VK_RIGHT: nIndex = std::min(bCtrl ? cursor + W / 4 : cursor + 1, N - 1); break;
    default: return 0;
  }
  SetCursorIndex(nIndex, -1, pView);
  // Moving the cursor can scroll the trend. A changed first point means that the whole grid must
  // be redrawn, not just the cursor.
  if (pFirst->GetFirstShown() != F) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
  return nResult;
}

void CCutIndexGrid::SetCursorIndex(int nIndex, int, CViewObject* pView) {
  if (nIndex == cursor) return;
  cursor = nIndex;
  // A negative index is stored, but the figures are not moved to it.
  if (nIndex < 0) return;
  if (!pView) pView = m_pView;
  // Without a live window this stays null, and the figures are moved with no device context.
  // Otherwise it is released when the function returns.
  std::unique_ptr<CClientDC> dc;
  if (pView)
    if (CWnd* pWnd = pView->GetWindow(); pWnd && pWnd->GetSafeHwnd()) dc = std::make_unique<CClientDC>(pWnd);
  // Trends and volumes get the same index, which keeps their cursors on the same minute.
  for (CIntradayFigure* pFigure : AllFigures()) pFigure->MoveCursor(nIndex, pView, dc.get());
}
