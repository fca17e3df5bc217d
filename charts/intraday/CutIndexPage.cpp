/*
 * Runs an intraday page for one security: it requests minute data, merges prices and volumes into
 * the page's minute buffers, and drives one cursor over the stacked figures. Requests leave as a
 * single batch, joined by those of the view's intraday manager, and the free functions here check
 * and read what comes back. Mouse and key handlers turn their input into a minute index and pass
 * it to SetCursorIndex, which keeps the figures, the XOR line and the value texts in step. The
 * filled count bounds what the mouse and the keys can reach. The repaint with the focus mark is
 * shared with the stock trend page.
 */
#include "charts/intraday/CutIndexPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/display/NumberFormat.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/CutStockTrend.h"
#include "charts/intraday/IntradayRecords.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/StockManager.h"
#include "platform/afx/wnd/DC.h"
#include "platform/platform.h"

namespace {

constexpr char kIpTrendText[] = "\xB7\xD6\xCA\xB1";                        // 分时
constexpr char kIpCursorLine[] = "\xD2\xC6\xB6\xAF\xB9\xE2\xB1\xEA\xCF\xDF";  // 移动光标线
constexpr int kIpPageCursor = 28550;
constexpr int kIpIndexTipStyle = 1;

// GetKeyState sets the high bit of its SHORT while the key is down, so a held key reads as
// negative.
BOOL IpKeyHeld(int nKey) { return ::GetKeyState(nKey) < 0; }

CString IpSigned(INT32 value, INT32 reference, int divisor, int digits) {
  char buffer[64];
  FormatSignedNumber(value, reference, divisor, (short)digits, buffer, sizeof buffer, 0);
  return buffer;
}

}  // namespace

void RepaintWithFocusMark(CCutBase* pPage, CIntradayFigure* pTrend, CViewObject* pView, WPARAM a, LPARAM b) {
  // The qualified call bypasses virtual dispatch. The pages' UpdateData overrides call this
  // function, so a plain pPage->UpdateData would recurse without end.
  pPage->CCutBase::UpdateData(pView, a, b);
  CFigurePainter* pPainter = pTrend ? PainterOf(pTrend) : nullptr;
  if (!pPainter || !pView) return;
  if (pView->IsEmbeddedView() && pView->IsFocusView()) {
    const CRect title = pPainter->GetTitleBandRect();
    // The mark reaches from one pixel left of the title band to the end of the title text, not
    // across the whole band.
    pPainter->SetMarkRect(title.left - 1, title.top, pTrend->GetTitleEnd(), title.bottom, pTrend, 0);
  } else {
    pPainter->ClearMarkRect();
  }
}

// Returns a pointer into the notice's own data, not a copy, so it is usable only as long as that
// data is. wType is written on success only, while nLength may already be set when the packet is
// refused. The size check comes first, so the two type bytes are there to be read.
const BYTE* AcceptedPacket(const CommNotify* pNotice, int& nLength, WORD& wType) {
  if (!pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data) return nullptr;
  const BYTE* p = pNotice->data;
  nLength = (int)pNotice->done;
  if (nLength < (int)sizeof(RequestHeader) || !IsCurrentPacket(p)) return nullptr;
  std::memcpy(&wType, p, 2);
  return p;
}

// The caller must pass at least two bytes, since the type is read before any length check; a
// packet from AcceptedPacket meets this. FALSE means that answer must not be used. A truncated
// answer still returns TRUE, and its count then covers just the minutes taken.
BOOL ReadIndexAnswerLogged(const BYTE* p, int nLength, LPCSTR pszSource, IndexAnswerView& answer) {
  WORD wType;
  std::memcpy(&wType, p, 2);
  if (!ReadIndexAnswer(p, nLength, answer)) {
    CString text;
    text.Format("index answer 0x%04X of %d bytes is shorter than its head; dropped", wType, nLength);
    WriteChartLibError(pszSource, __LINE__, text);
    return FALSE;
  }
  if (answer.truncated) {
    CString text;
    text.Format("index answer 0x%04X of %d bytes holds fewer minutes than it announces; %d taken", wType, nLength,
                answer.count);
    WriteChartLibError(pszSource, __LINE__, text);
  }
  return TRUE;
}

// One slot more than the trading minutes, for the close: 240 minutes give 241 slots. An unknown
// type, or one without trading minutes, also gets 241, so the result is at least 2.
int IndexSlotCount(WORD wType) {
  const MarketSubType* pSub = GetSubTypeInfo(wType);
  return pSub && pSub->m_nTradeMinutes > 0 ? pSub->m_nTradeMinutes + 1 : 241;
}

// ---- Repaint and cursor line ----

// The intraday page of a security repaints as the index pages do.
void CCutStockTrend::UpdateData(CViewObject* pView, WPARAM a, LPARAM b) {
  RepaintWithFocusMark(this, priceFigure, pView, a, b);
}

IMPLEMENT_DYNAMIC(CCutIndexPage, CCutBase)

void CCutIndexPage::UpdateData(CViewObject* pView, WPARAM a, LPARAM b) {
  RepaintWithFocusMark(this, trendFigure, pView, a, b);
}

// Draws in XOR mode, so a second call with the same cursor and layout removes the line. Callers
// must therefore erase before they change cursor, m_nCursorMode or the shown range. It draws
// nothing while the cursor is hidden or its minute has no x position.
void CCutIndexPage::DrawCursorLine(CDC* pDC) {
  CIntradayFigure* pLowest = LowestFigure();
  if (!pDC || !m_nCursorMode || cursor < 0 || !trendFigure || !pLowest) return;
  const CFigurePainter* pTop = PainterOf(trendFigure);
  const CFigurePainter* pBottom = PainterOf(pLowest);
  // The line starts one pixel below the trend figure's top margin and ends at the lowest figure's
  // bottom margin: with a page top of 100 and a margin of 20 it starts at 121.
  const int nTop = m_rcCurrent.top + (pTop ? pTop->GetMargins()[1] : 0) + 1;
  const int nBottom = m_rcCurrent.bottom - (pBottom ? pBottom->GetMargins()[3] : 0);
  const double x = trendFigure->GetPointX(cursor);
  if (x < 0) return;
  const ColorItem* pPen = FindPainterColour(kIpCursorLine);
  CPen pen(pPen ? pPen->penStyle : PS_SOLID, pPen ? pPen->penWidth : 1, pPen ? pPen->colour : (COLORREF)0x808080);
  CPen* pOldPen = pDC->SelectObject(&pen);
  const int nOldRop = pDC->SetROP2(R2_XORPEN);
  pDC->MoveTo((int)x, nTop);
  pDC->LineTo((int)x, nBottom);
  // The old pen goes back before the local CPen is destroyed, because a GDI pen must not be
  // deleted while it is selected.
  pDC->SetROP2(nOldRop);
  pDC->SelectObject(pOldPen);
}

// ---- Layout ----

int CCutIndexPage::SetRect(const RECT* pRect, CViewObject* pView) {
  // Copied before the base call, so that the comparison below uses the previous rectangle even if
  // the base stores the new one. An equal or null rectangle causes no new layout.
  const CRect rcOld = m_rcCurrent;
  CKPDrawObj::SetRect(pRect, pView);
  if (pRect && !rcOld.EqualRect(pRect)) LayoutChildren(*pRect, pView, FALSE);
  return 1;
}

void CCutIndexPage::SetAxisOption(int nValue) {
  // Repeating the current value does nothing, except for -1, which always goes through.
  if ((nValue == m_nAxisOption && m_nAxisOption != -1) || !trendFigure) return;
  m_nAxisOption = nValue;
  if (nValue)
    trendFigure->ChangePainterOptions(0x20020, 0);
  else
    trendFigure->ChangePainterOptions(0, 0x20020);
  LayoutChildren(m_rcCurrent, m_pView, TRUE);
}

// ---- Title ----

void CCutIndexPage::AddTitleItem(CArray<TitleTextItem, TitleTextItem&>& items, LPCSTR pszText, COLORREF crColour) {
  TitleTextItem item;
  item.m_strText = pszText;
  item.m_crColor = crColour;
  // The array's argument type is a non-const reference, so Add needs a named item rather than a
  // temporary.
  items.Add(item);
}

// Appends to the list without clearing it, the name first. The name takes the inverse of the
// background colour so that it stands out, or white when no background colour is found.
void CCutIndexPage::BeginTitle(CArray<TitleTextItem, TitleTextItem&>& items) const {
  const ColorItem* pBackground = FindPainterColour(trend::kBackground);
  AddTitleItem(items, m_pStock ? (LPCSTR)m_pStock->GetName() : "",
               pBackground ? pBackground->GetInverseColor() : 0xFFFFFF);
  AddTitleItem(items, kIpTrendText, trend::ColourOf(trend::kPriceLine, 0xFFFFFF));
}

// ---- Requests ----

BYTE* CCutIndexPage::BuildRequest(const StockRecord** ppStock, BYTE cSequence, int* pLength, CPtrArray* pPackets,
                                  CWordArray* pLengths) {
  // The length is zeroed first, so each early return leaves the caller with null and 0.
  if (pLength) *pLength = 0;
  const StockRecord* pStock = ppStock ? *ppStock : nullptr;
  if (!pStock) {
    pStock = m_pStock;
    if (ppStock) *ppStock = pStock;
  }
  if (!pStock) return nullptr;
  // This call may append packets of its own to the lists, which then stand before the one built
  // here. Type 0 ends the build, but packets already appended stay in the lists.
  const WORD wType = RequestTypeFor(cSequence, pPackets, pLengths);
  if (!wType) return nullptr;
  std::vector<BYTE> record;
  WriteTrendRequest(record, wType, (INT32)GetId(), pStock->m_Key, cSequence);
  // The record is built in a vector and copied into a packet from NewRequestPacket. The caller
  // then owns that packet and must either queue it or release it with FreeRequestPacket.
  BYTE* p = NewRequestPacket((int)record.size());
  if (!p) return nullptr;
  std::memcpy(p, record.data(), record.size());
  if (pLength) *pLength = (int)record.size();
  return p;
}

void CCutIndexPage::RequestData() {
  if (!m_pView || !m_pStock) return;
  // Checked before a sequence number is taken and packets are built, so that nothing is allocated
  // without a provider.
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
  if (pOwn && nLength > 0) {
    // packets and lengths run in parallel: entry i of one describes entry i of the other, so they
    // must grow together.
    packets.Add(pOwn);
    lengths.Add((WORD)nLength);
  } else if (pOwn) {
    FreeRequestPacket(pOwn);
  }
  // The panel adds to the same lists under the same sequence number, so its requests go out in
  // this batch, after the page's.
  if (CKPBase* pPanel = m_pView->GetIntradayManager()) {
    SHORT nCount = 0;
    pPanel->BuildRequest(&packets, cSequence, &nCount, &lengths, &stocks, 0, 0);
  }
  if (packets.GetSize() == 0) return;
  DispatchDataRequests(cSequence, &packets, &lengths, &stocks, 1);
}

// ---- Merging ----

void CCutIndexPage::FillPrice(int i, INT32 lPrice, INT32 lFirstPrice) {
  MinutePoint& point = points[i];
  point.flags = 0;
  point.extra = 0;
  // Reads volumes[i] and, for a quiet minute, points[i - 1], so the volume must be stored first
  // and the minutes filled in ascending order. With price 0 and volume 0, minute 5 takes the price
  // of minute 4; with price 0 and volume 10 it keeps the 0.
  if (lPrice > 0 || volumes[i] > 0) {
    point.price = lPrice;
  } else if (i == 0) {
    point.price = lFirstPrice > 0 ? lFirstPrice : SecurityReference();
  } else {
    // A minute without trades repeats the price before it; its info marks are its own.
    point.price = points[i - 1].price;
  }
}

// With 100 minutes filled, a push for minute 103 copies the price of minute 99 into 100 to 102,
// stores 103, sets filledCount to 104 and returns 100. A push for minute 50 changes that minute
// alone and also returns 100. Comparing the result with filledCount thus tells a caller whether
// minutes were added.
int CCutIndexPage::MergePushMinute(const BYTE* pEntry, int nAvailable, IndexPushFields& e) {
  // Refusing an empty day also guarantees that the gap loop below has a minute before it to copy
  // from.
  if (filledCount == 0 || !points || !ReadIndexPushFields(pEntry, nAvailable, e)) return -1;
  const int m = e.minute;
  if (m >= slotCount) return -1;
  const int nOld = filledCount;
  if (m < filledCount) {
    if (e.value > 0) points[m].price = e.value;
    const INT32 d = MinuteVolume(e.volume, lastCumulative);
    // Added as doubles, because the sum of two INT32 volumes can exceed the INT32 range.
    volumes[m] = trend::ToInt32((double)volumes[m] + d);
    return nOld;
  }
  // The minutes the pushes skipped repeat the price before them, without trades.
  for (int s = filledCount; s < m; ++s) {
    points[s].price = points[s - 1].price;
    points[s].flags = 0;
    points[s].extra = 0;
    volumes[s] = 0;
  }
  points[m].price = e.value > 0 ? e.value : (m > 0 ? points[m - 1].price : SecurityReference());
  points[m].flags = 0;
  points[m].extra = 0;
  volumes[m] = MinuteVolume(e.volume, lastCumulative);
  filledCount = m + 1;
  return nOld;
}

// ---- Cursor ----

void CCutIndexPage::SetCursorIndex(int nIndex, int, CViewObject* pView) {
  // Also keeps the XOR line intact: moving to the same minute would only erase and redraw it.
  if (nIndex == cursor) return;
  if (!pView) pView = m_pView;
  std::unique_ptr<CClientDC> dc;
  if (pView)
    if (CWnd* pWnd = pView->GetWindow(); pWnd && pWnd->GetSafeHwnd()) dc = std::make_unique<CClientDC>(pWnd);
  // Must run before the mode, the index and the figures change, since DrawCursorLine works out the
  // old position from them. Any later and it would leave the old line and draw a stray one.
  if (cursor >= 0 && dc) DrawCursorLine(dc.get());  // the old line goes
  if (nIndex < 0) {
    m_nCursorMode = 0;
    if (pView) pView->SetCursorShown(0);
  } else if (m_nCursorMode == 0) {
    m_nCursorMode = 1;
    if (pView) pView->SetCursorShown(1);
  }
  cursor = nIndex;
  // Hiding ends here: the figures are not moved and the value texts keep their last content.
  if (nIndex < 0 || !trendFigure) return;
  if (indicator) indicator->MoveCursor(nIndex, pView, dc.get());
  trendFigure->MoveCursor(nIndex, pView, dc.get());
  volumeFigure->MoveCursor(nIndex, pView, dc.get());
  // Drawn after the figures have moved, because MoveCursor may scroll the shown range and so
  // change the x position of the minute.
  if (dc) DrawCursorLine(dc.get());
  UpdateCursorValues();
}

void CCutIndexPage::UpdateCursorValues() {
  if (cursor < 0 || !m_pStock || !points || cursor >= slotCount) return;
  CString label;
  FormatTimeLabel(cursor, &label, 0);
  // Base 10 is given explicitly, so a leading zero in the label does not make the number octal.
  const long t = std::strtol(label, nullptr, 10);
  const MarketInfo* pMarket = trend::MarketOf(m_pStock->m_Key.m_wMarketType);
  CString time;
  // The label's number is read as month, day, hour and minute. With t = 3150935 and a market date
  // ending in 0315, both sides are 315 and the text is +09:35; on another day it is the full
  // +03150935.
  if (pMarket && (long)(t / 10000) == (long)(pMarket->m_dwDate % 10000))
    time.Format("+%02ld:%02ld", (t / 100) % 100, t % 100);
  else
    time.Format("+%08ld", t);
  // The unit serves as a divisor, so it is kept at 1 or more.
  const int nUnit = std::max(GetPriceUnit(m_pStock), 1);
  const int nDecimals = GetStockPriceDecimals(m_pStock);
  const INT32 R = referencePrice;
  const INT32 lPrice = points[cursor].price;
  cursorTexts.RemoveAll();
  cursorTexts.Add(time);
  cursorTexts.Add(IpSigned(lPrice, R, nUnit, nDecimals));
  // A minute without a price shows a change of 0 rather than the whole reference as a loss.
  cursorTexts.Add(IpSigned(lPrice > 0 ? lPrice - R : 0, 0, nUnit, nDecimals));
  cursorTexts.Add(IpSigned(volumes[cursor], 0, 1, 0));
  SetTip((LPARAM)&cursorTexts, kIpIndexTipStyle, m_pView != nullptr);
}

// ---- Mouse ----

int CCutIndexPage::HitTest(int x, int y, CViewObject* pView, int nMoveCursor, LPARAM) {
  // The figure under the mouse is captured; off every figure the last one stays.
  if (CKPBase* pChild = ChildAtPoint(CPoint(x, y))) captured = pChild;
  // captured outlives this call: TrackMouse, EndTrackMouse, GetCursor and OnKey all act on it. The
  // cast gives null when nothing is captured or the child is no drawing object.
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (!pFigure) return 0;
  const int r = pFigure->HitTest(x, y, pView, 0, 0);
  // A positive hit is the minute index plus one. With 120 minutes filled, hit 120 moves the cursor
  // to 119, while hit 121 is returned but moves nothing.
  if (r > 0 && r <= filledCount && nMoveCursor && r != cursor + 1) SetCursorIndex(r - 1, -1, pView);
  return r;
}

// A negative code is a handle of the captured object and drags it; any other code lets the cursor
// follow the mouse, within the filled minutes.
int CCutIndexPage::TrackMouse(int nCode, int x, int y, UINT, CViewObject* pView) {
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

int CCutIndexPage::EndTrackMouse(int nCode, int x, int y, CViewObject* pView) {
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (nCode >= 0 || !pFigure) return 0;
  pFigure->MoveHandleTo(nCode, x, y, pView);
  return 1;
}

HCURSOR CCutIndexPage::GetCursor(int nCode) {
  auto* pFigure = dynamic_cast<CKPDrawObj*>(captured);
  if (nCode < 0 && pFigure) return pFigure->GetHandleCursor(nCode);
  return ::LoadCursor(AfxGetResourceHandle(), MAKEINTRESOURCE(kIpPageCursor));
}

// ---- Keys ----

void CCutIndexPage::StepScaleLevel(int nStep) {
  // The first step in either direction only leaves the unset state -1 for level 0. After that the
  // level stays within 0 to 7, and a step past either end changes nothing.
  const int nLevel = scaleLevel == -1 ? 0 : scaleLevel + nStep;
  if (nLevel < 0 || nLevel > 7 || nLevel == scaleLevel || !trendFigure) return;
  scaleLevel = nLevel;
  // The figures get the same level together, so that a minute keeps the same x position in each of
  // them.
  trendFigure->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  volumeFigure->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  if (indicator) indicator->SetScaleLevel(nLevel, m_pView, nullptr, -1);
  m_rcDrawn = m_rcCurrent;
  if (m_pView) m_pView->RedrawObject(this);
}

int CCutIndexPage::OnKey(UINT nChar, UINT nRepCnt, UINT nFlags, LPARAM lArg) {
  auto* pView = reinterpret_cast<CViewObject*>(lArg);
  if (!pView) pView = m_pView;
  // The captured object sees the key first, and a nonzero answer from it ends the handling here.
  if (auto* pCaptured = dynamic_cast<CKPDrawObj*>(captured))
    if (int n = pCaptured->OnKey(nChar, nRepCnt, nFlags, lArg)) return n;
  if (!trendFigure) return 0;
  const BOOL bShown = m_nCursorMode != 0;
  const BOOL bCtrl = IpKeyHeld(VK_CONTROL);
  const int F = trendFigure->GetFirstShown();
  const int W = trendFigure->GetShownCount();
  // L is one past the last visible minute, hence the L - 1 below. It is capped with N - 1 because
  // the visible range can reach beyond the filled minutes.
  const int L = pView ? pView->GetVisibleLimit(trendFigure->GetTotalPoints(), F, W) : F + W;
  const int N = filledCount;
  int nIndex;
  switch (nChar) {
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
        // Resetting the index keeps SetCursorIndex from returning early when the target equals a
        // leftover value, so the cursor does appear.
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
      // With Ctrl the step is a quarter of the shown width: at W = 120, cursor 130 goes to 100.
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
      // At the last filled minute the target equals the cursor, so nothing moves, yet the key
      // still counts as handled.
      nIndex = std::min(bCtrl ? cursor + W / 4 : cursor + 1, N - 1);
      break;
    default: return OnOtherKey(nChar, pView);
  }
  SetCursorIndex(nIndex, -1, pView);
  // When the move scrolled the figures, the whole page is redrawn, as the cursor line alone would
  // not show the new range.
  if (trendFigure->GetFirstShown() != F) {
    m_rcDrawn = m_rcCurrent;
    if (pView) pView->RedrawObject(this);
  }
  return 1;
}
