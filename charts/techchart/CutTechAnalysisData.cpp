// The K-line data of the technical-analysis page: its requests, the answers that fill each
// security's raw records, the conversion of the raw records to the page's period, the live
// last bar that follows the quote pushes, and the layout of its bands.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <ctime>
#include <cstring>
#include <iterator>
#include <vector>

#include "chartlib/data/DataProvider.h"
#include "chartlib/data/PageFrame.h"
#include "chartlib/data/ReportRequest.h"
#include "chartlib/data/PacketTests.h"
#include "chartlib/data/RequestDispatcher.h"
#include "chartlib/data/RequestGathering.h"
#include "charts/techchart/CutTechAnalysis.h"
#include "chartlib/panes/DrawPaneSplitter.h"
#include "chartlib/panes/FigureDataRecord.h"
#include "charts/techchart/FigureGroup.h"
#include "chartlib/panes/IndicatorListMap.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/DrawTechKLine.h"
#include "charts/techchart/FigurePainter.h"
#include "charts/techchart/TechAnalysisObj.h"
#include "charts/techchart/TechCalendar.h"
#include "core/connections/QevComm.h"
#include "core/base/Paths.h"
#include "core/connections/PacketSequence.h"
#include "core/connections/RequestHeader.h"
#include "core/info/InfoListEntry.h"
#include "core/info/InfoRequest.h"
#include "core/securities/MarketInfo.h"
#include "core/securities/MarketSubType.h"
#include "core/securities/MarketType.h"
#include "core/securities/StockManager.h"
#include "core/securities/StockRecord.h"
#include "core/tables/ExRightsData.h"
#include "core/tables/RealTimeRecords.h"
#include "core/tables/SmallTables.h"
#include "datastore/files/KLineConverter.h"
#include "datastore/files/SaveAfterCloseData.h"
#include "core/tables/KLineRecord.h"
#include "datastore/files/KLineTime.h"
#include "datastore/local/KLineRequest.h"
#include "formula/values/FormulaLineData.h"
#include "formula/values/KPDataSource.h"
#include "formula/values/NumericValue.h"
#include "platform/platform.h"

namespace {

constexpr int kAnswerRecordSize = 32;
// Painter style of the band that draws the time axis.
constexpr DWORD PAINTER_TIME_AXIS = 0x80000;
// Option bits of the ex-rights adjustment.
constexpr DWORD TECH_EXRIGHTS_ON = 0x40000;
constexpr DWORD TECH_EXRIGHTS_BACKWARD = 0x80000;

INT32 ReadInt(const BYTE* p) {
  INT32 v;
  std::memcpy(&v, p, 4);
  return v;
}

BOOL IsDayBased(int nPeriod, int nMultiUnit) { return (nPeriod >= 6 && nPeriod <= 8) || (nPeriod == 9 && nMultiUnit == 0); }

// The market's first trading minute as hhmm; -1 when the market gives none.
int MarketOpenTime(WORD wType) {
  time_t tOpen = 0;
  if (!GetTimeOfMinuteIndex(tOpen, wType, 0, FALSE) || tOpen <= 0) return -1;
  struct tm local;
  localtime_r(&tOpen, &local);
  return local.tm_hour * 100 + local.tm_min;
}

// A packed minute date at or before the market's first minute belongs to a night session,
// which counts for the next trading day. Answers and live bars go through this one rule, so
// that a live bar and the server's bar of the same minutes carry the same date.
DWORD ToTradingDay(DWORD dwPacked, int nOpen) {
  const int nTime = (int)(dwPacked % 10000);
  return nOpen >= 0 && nTime != 0 && nTime <= nOpen ? NextPackedDay(dwPacked) : dwPacked;
}

// The trading points of a market's day: point 0 is the open, point p > 0 the end of trading
// minute p - 1. A quote of minute n stands at point n + 1, a quote after the last minute at the
// close's point. The raw records' minute bars are counted from the first minute of each session
// (a session's last bar ends with it) and are dated by their end, as the server dates them.
struct LivePoints {
  int point = 0;         // the quote's
  int barStart = 0;      // the start of the bar that holds it
  int barEnd = 0;
  int sessionStart = 0;  // the start of the quote's session
};

BOOL PlaceLiveQuote(WORD wType, int nMinute, int nBarMinutes, LivePoints& out) {
  int nPeriods = 0;
  const TradePeriod* pPeriods = GetTradePeriods(wType, &nPeriods);
  if (!pPeriods || nBarMinutes <= 0) return FALSE;
  int nTotal = 0;
  for (int i = 0; i < nPeriods; ++i) nTotal += std::max(0, pPeriods[i].m_nClose - pPeriods[i].m_nOpen);
  if (nTotal <= 0) return FALSE;
  const int n = std::clamp(nMinute, 0, nTotal - 1);
  out.point = n + 1;
  for (int i = 0, nFrom = 0; i < nPeriods; ++i) {
    const int nLength = std::max(0, pPeriods[i].m_nClose - pPeriods[i].m_nOpen);
    if (n >= nFrom + nLength) {
      nFrom += nLength;
      continue;
    }
    out.sessionStart = nFrom;
    out.barStart = nFrom + (n - nFrom) / nBarMinutes * nBarMinutes;
    out.barEnd = std::min(out.barStart + nBarMinutes, nFrom + nLength);
    return TRUE;
  }
  return FALSE;
}

// The packed time of a trading point, a night session's points on the next trading day; 0
// when the market gives no time for it.
DWORD PointDate(WORD wType, int nPoint) {
  time_t t = 0;
  if (!GetTimeOfMinuteIndex(t, wType, std::max(0, nPoint - 1), FALSE) || t <= 0) return 0;
  if (nPoint > 0) t += 60;
  struct tm local;
  localtime_r(&t, &local);
  const DWORD dwPacked =
      PackKLineMinuteTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min);
  // The open begins the trading day it opens.
  return nPoint > 0 ? ToTradingDay(dwPacked, MarketOpenTime(wType)) : dwPacked;
}

// Whether a quote begins a new raw minute bar, from the open bar's start (the record's), the
// last record's date and the quote's point: a start inside the window of one bar length before
// the quote keeps the quote in the open bar; a quote not after the last record (a late one, or
// the close's) stays there too, as the bar's start moves to the quote's bar; a window past the
// start begins a new bar at the quote's bar. Packed dates compare as the times they are.
BOOL LiveQuoteStartsBar(DWORD& dwStart, DWORD dwLast, DWORD dwQuote, DWORD dwWindow, DWORD dwBarStart) {
  if (dwStart >= dwWindow && dwStart < dwQuote) return FALSE;
  if (dwLast >= dwQuote) {
    dwStart = dwBarStart;
    return FALSE;
  }
  if (dwWindow > dwStart) {
    dwStart = dwBarStart;
    return TRUE;
  }
  return FALSE;
}

// The stamp of the raw second record of a trade: month, day, hour, minute and second of the
// trading minute `nIndex` (its start) and the second within it; 0 without a time.
DWORD RawSecondStamp(WORD wType, int nIndex, int nSecond) {
  time_t t = 0;
  if (!GetTimeOfMinuteIndex(t, wType, nIndex, FALSE) || t <= 0) return 0;
  struct tm local;
  localtime_r(&t, &local);
  return (DWORD)(local.tm_mon + 1) * 100000000u + (DWORD)local.tm_mday * 1000000u +
         (DWORD)(local.tm_hour * 100 + local.tm_min) * 100u + (DWORD)std::clamp(nSecond, 0, 59);
}

// The quote fields of a push or quote-answer entry (a 32-byte code head and the real-time
// block of its market); FALSE when the entry is too short for them.
BOOL ReadLiveQuote(const BYTE* pEntry, int nAvailable, TechLiveQuote& q) {
  if (nAvailable < (int)sizeof(RealTimeCodeHead) + 16) return FALSE;
  StockKey key;
  std::memcpy(&key, pEntry, sizeof key);
  const WORD wType = key.m_wMarketType;
  WORD wMinute;
  std::memcpy(&wMinute, pEntry + 8, 2);
  q.minuteIndex = wMinute;
  q.second = pEntry[10];
  const BYTE* b = pEntry + sizeof(RealTimeCodeHead);
  const int nBlock = nAvailable - (int)sizeof(RealTimeCodeHead);
  q.open = ReadInt(b), q.high = ReadInt(b + 4), q.low = ReadInt(b + 8), q.last = ReadInt(b + 12);
  const WORD wGroup = wType & 0xF000;
  if (wGroup >= 0x8000) return TRUE;  // foreign exchange: prices only
  if (nBlock < 24) return FALSE;
  q.volume = (UINT32)ReadInt(b + 16);
  float f;
  if (wGroup == 0x4000 || wGroup == 0x5000) {
    if (nBlock < 52) return FALSE;
    q.level = ReadInt(b + 20);
    std::memcpy(&f, b + 48, 4);
  } else {
    std::memcpy(&f, b + 20, 4);
  }
  q.amount = f;
  return TRUE;
}

// What the page's period asks of its raw records: base records per bar, their data type and
// the multi-period's unit; valid FALSE for a period without settings.
struct PagePeriod {
  BOOL valid = FALSE;
  int units = 1;
  WORD dataType = 0;
  int multiUnit = 0;
  BOOL grouped = FALSE;  // several base records to a bar
};

PagePeriod ReadPagePeriod(int nPeriod) {
  PagePeriod p;
  CString strCaption;
  p.valid = GetPeriodInfo(nPeriod, &p.units, &p.dataType, &strCaption, &p.multiUnit);
  p.grouped = p.valid && p.units > 1;
  return p;
}

// Raw records as the page shows them in its period: day-based records adjusted for ex-rights
// as the chart's options ask (in place), then grouped into the period's bars. The bars are
// the records themselves, or the thread's converter buffer (valid until its next conversion)
// with *pbGrouped set; a conversion that fails leaves the records.
KLineRecord* ToPeriodBars(KLineRecord* pRecords, int nCount, const StockKey& key, int nPeriod, const PagePeriod& period,
                          int* pnBars, BOOL* pbGrouped) {
  *pnBars = nCount;
  *pbGrouped = FALSE;
  if (!pRecords || nCount <= 0) return pRecords;
  const DWORD dwOptions = TechChartOptions();
  if ((dwOptions & TECH_EXRIGHTS_ON) && IsDayBased(nPeriod, period.multiUnit))
    ApplyExRightsToRecords(pRecords, nCount, &key, (dwOptions & TECH_EXRIGHTS_BACKWARD) ? EXRIGHT_BACKWARD : EXRIGHT_FORWARD);
  if (!period.grouped) return pRecords;
  KLineRequestPart part{};
  part.m_nPeriod = (SHORT)period.units;
  part.m_wDataType = period.dataType;
  part.m_Key = key;
  KLineBuffer* pBuffer = ConvertKLineRecords(pRecords, nCount, &part, 0, 0);
  if (!pBuffer || !pBuffer->m_pData || pBuffer->m_nCount <= 0) return pRecords;
  *pnBars = pBuffer->m_nCount;
  *pbGrouped = TRUE;
  return pBuffer->m_pData;
}

}  // namespace

int KLineRequestCount(int nBars, int nUnits) {
  if (nBars < 30) nBars = 80;
  const long long n = (long long)nBars * std::max(1, nUnits);
  return n > 0x7FFF ? 32000 : (int)n;
}

int MergeIntoRuns(KLineRecord* p, int nCount) {
  if (!p || nCount <= 0) return 0;
  int nOut = 0;
  int nLastDirection = 0;
  INT32 lPreviousClose = 0;
  for (int i = 0; i < nCount; ++i) {
    const KLineRecord r = p[i];
    int nDirection = 0;
    if (i > 0 && r.m_lClose != 0) nDirection = r.m_lClose > lPreviousClose ? 1 : r.m_lClose < lPreviousClose ? -1 : 0;
    lPreviousClose = r.m_lClose;
    // A turn of direction closes the run before the record; the first record opens one.
    if (i == 0 || (nDirection != 0 && nDirection != nLastDirection)) {
      p[nOut++] = r;
    } else {
      KLineRecord& run = p[nOut - 1];
      run.m_dwTime = r.m_dwTime;
      run.m_lHigh = std::max(run.m_lHigh, r.m_lHigh);
      run.m_lLow = std::min(run.m_lLow, r.m_lLow);
      run.m_lClose = r.m_lClose;
      run.m_lAmount += r.m_lAmount;
      run.m_lVolume += r.m_lVolume;
    }
    if (nDirection != 0) nLastDirection = nDirection;
  }
  return nOut;
}

// ---- Layout ----

int CCutTechAnalysis::SetRect(const RECT* pRect, CViewObject* pView) {
  const int nPreviousHeight = m_rcCurrent.Height();
  CCutBase::SetRect(pRect, pView);
  if (pRect) Layout(*pRect, pView ? pView : m_pView, nPreviousHeight);
  return 1;
}

void CCutTechAnalysis::Layout(const RECT& rect, CViewObject* pView, int nPreviousHeight) {
  if (LayoutMaximised(rect, pView)) {
    // One band over the page: the heights it leaves behind are no shares to keep.
    m_nLaidOutBands = 0;
    return;
  }
  const int n = GetGroupCount();
  if (n == 0) return;
  const int nTop = rect.top, nHeight = rect.bottom - rect.top;
  // The bands' heights as they are now (the splitters move the figures, not their groups).
  std::vector<int> previous;
  if (nPreviousHeight >= 1 && n >= 2 && n == m_nLaidOutBands) {
    for (int i = 0; i < n; ++i) {
      CKPBase* pFirst = GetGroup(i)->FirstMember();
      CRect rc(0, 0, 0, 0);
      if (pFirst) pFirst->GetRect(&rc);
      if (rc.Height() <= 0) break;
      previous.push_back(rc.Height());
    }
    // Heights that do not add up to the page's are not the bands the user left.
    long long nSum = 0;
    for (int h : previous) nSum += h;
    if (nSum > nPreviousHeight) previous.clear();
  }
  m_nLaidOutBands = n;
  std::vector<CRect> bands((size_t)n);
  if ((int)previous.size() == n) {
    int y = nTop;
    for (int i = 0; i < n; ++i) {
      const int nStart = i == 0 ? nTop : y + 1;
      const int nEnd = i == n - 1 ? rect.bottom
                                  : std::min<int>(rect.bottom, nStart + (int)((long long)previous[(size_t)i] * nHeight /
                                                                              nPreviousHeight));
      bands[(size_t)i] = CRect(rect.left, nStart, rect.right, std::max(nStart, nEnd));
      y = bands[(size_t)i].bottom;
    }
  } else if (n == 1) {
    bands[0] = CRect(rect);
  } else if (n == 2) {
    const int nSplit = nTop + nHeight / 8 * 5;
    bands[0] = CRect(rect.left, nTop, rect.right, nSplit);
    bands[1] = CRect(rect.left, nSplit + 1, rect.right, rect.bottom);
  } else {
    const int k = n == 3 ? nHeight / 9 : nHeight / (n + 4);
    int y = nTop + (n == 3 ? 6 * k : 5 * k);
    bands[0] = CRect(rect.left, nTop, rect.right, y);
    for (int i = 1; i < n; ++i) {
      const int nStart = y + 1;
      y = i == n - 1 ? rect.bottom : nStart + (n == 3 ? k + k / 4 : k);
      bands[(size_t)i] = CRect(rect.left, nStart, rect.right, y);
    }
  }
  for (int i = 0; i < n; ++i) {
    CFigureGroup* pGroup = GetGroup(i);
    const BOOL bAxis = i == n - 1;
    for (INT_PTR j = 0; j < m_FigureList.GetSize(); ++j) {
      auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[j]);
      if (!pGroup->ContainsMember(pFigure->GetId())) continue;
      PainterOf(pFigure)->SetFlags(bAxis ? PAINTER_TIME_AXIS : 0, bAxis ? 0 : PAINTER_TIME_AXIS);
    }
    pGroup->RequestLayout(bands[(size_t)i]);
    // The splitter under a band joins it with the band below.
    if (i + 1 < n && i < GetSplitterCount()) {
      auto* pSplitter = static_cast<CDrawPaneSplitter*>(m_Splitters[i]);
      pSplitter->ResetLinks();
      CFigureGroup* pBelow = GetGroup(i + 1);
      for (INT_PTR j = 0; j < m_FigureList.GetSize(); ++j) {
        auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[j]);
        if (pGroup->ContainsMember(pFigure->GetId())) pSplitter->AddFirstLinkEx(pFigure->GetId());
        if (pBelow->ContainsMember(pFigure->GetId())) pSplitter->AddSecondLinkEx(pFigure->GetId());
      }
      CRect rcBar(rect.left, bands[(size_t)i].bottom, rect.right, bands[(size_t)i].bottom + 5);
      pSplitter->SetRect(&rcBar, nullptr);
    }
  }
  if (pView) pView->RedrawObject(this);
  // The first layout tells how many bars to ask for.
  if (!m_bRequestsBuilt && m_pView && m_pView->GetDataProvider() && ShownBarsForRequest() > 0) {
    m_bRequestsBuilt = TRUE;
    RequestAll(-1);
  }
}

int CCutTechAnalysis::SetPaneCount(int n) {
  if (n == GetGroupCount()) return 1;
  CPtrArray* pOrder = GetIndicatorListMap()->GetOrder();
  if (n < 1 || n > (pOrder ? (int)pOrder->GetSize() : 0)) return 0;
  CDrawTechKLine* pMain = GetMainFigure();
  for (int b = GetGroupCount() - 1; b >= n; --b) {
    CFigureGroup* pGroup = GetGroup(b);
    if (!pGroup || (pMain && pGroup->ContainsMember(pMain->GetId()))) continue;
    std::vector<int> ids;
    for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
      auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
      if (pGroup->ContainsMember(pFigure->GetId())) ids.push_back((int)pFigure->GetId());
    }
    for (int id : ids) DeleteChildFigure(id, 0);
  }
  for (int b = GetGroupCount(); b < n; ++b) {
    CString strName;
    GetIndicatorListName(strName, b - 1);
    if (strName.IsEmpty()) break;
    AddFigure(strName, GetRecord(0), 0, TRUE, TRUE, TRUE, 0)->CalcIndicatorValues();
  }
  if (m_pView) {
    m_pView->RemoveAllObjects();
    AttachToView(m_pView, 1);
  }
  Layout(m_rcCurrent, m_pView);
  return 1;
}

// ---- The time axis ----

void CCutTechAnalysis::Draw(CDC* pDC, int nFlags) {
  CCutBase::Draw(pDC, nFlags);
  DrawTimeAxis(pDC);
  if (!m_pView || !m_pView->TestHostStyle(0x10000)) DrawCrossCursor(pDC);
}

void CCutTechAnalysis::DrawTimeAxis(CDC* pDC) {
  CDrawTechKLine* pMain = GetMainFigure();
  FigureDataRecord* pData = GetRecord(0);
  CFigureGroup* pLast = GetGroup(GetGroupCount() - 1);
  if (!pDC || !pMain || !pData || !pLast) return;
  // The lowest band's first figure carries the strip.
  CDrawTechKLine* pBottom = nullptr;
  for (INT_PTR i = 0; i < m_FigureList.GetSize() && !pBottom; ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pLast->ContainsMember(pFigure->GetId()) && pFigure->IsVisible()) pBottom = pFigure;
  }
  if (!pBottom) return;
  CFigurePainter* pPainter = PainterOf(pBottom);
  const CRect strip = pPainter->GetMarginRect(PAINTER_BOTTOM_MARGIN);
  if (strip.Height() <= 0) return;
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  CFont* pOldFont = pDC->SelectObject(pPainter->GetFont(4));
  const COLORREF crText = pPainter->GetAxisTextColour().colour;
  const COLORREF crOld = pDC->SetTextColor(crText);
  CPen pen(PS_SOLID, 1, crText);
  CPen* pOldPen = pDC->SelectObject(&pen);

  const int nFirst = std::max(0, pMain->GetFirstIndex());
  const int nEnd = std::min(pData->GetCount(), nFirst + pMain->GetShownCount());
  const int nStep = std::max(1, (int)(pDC->GetTextExtent(CString("12345")).cx / std::max(1.0f, pMain->GetBarWidth())));
  const int nMultiUnit = m_nMultiUnit;
  const KLineRecord* pBars = pData->LockKLines();
  const CRect rcPlot = pPainter->GetDrawRect();
  int nLastRight = INT_MIN;
  for (int i = nFirst; pBars && i < nEnd;) {
    CString text;
    const int n = TimeAxisLabel(pBars, nEnd, i, m_nPeriod, &text, nMultiUnit);
    if (n < 0) break;
    const double x = pMain->GetBarX(n);
    if (x < 0) break;
    const int nX = (int)x;
    const int nWidth = pDC->GetTextExtent(text).cx;
    if (nX + 2 + nWidth > rcPlot.right) break;
    if (nLastRight == INT_MIN || nX >= nLastRight + 4) {
      pDC->MoveTo(nX, strip.top);
      pDC->LineTo(nX, strip.top + 5);
      pDC->TextOut(nX + 2, strip.top + 1, text);
      nLastRight = nX + 2 + nWidth;
    }
    i = n + nStep;
  }
  pData->UnlockKLines();

  // The period box in the corner of the value scale's side.
  if (m_cPageMode != 1) {
    const BOOL bLeft = pPainter->GetMargins()[0] > 0;
    CRect box = strip;
    if (bLeft)
      box.right = box.left + pPainter->GetMargins()[0];
    else
      box.left = box.right - pPainter->GetMargins()[2];
    if (box.Width() > 0) {
      pDC->FillSolidRect(&box, RGB(255, 255, 0));
      pDC->SetTextColor(RGB(30, 30, 30));
      pDC->DrawText(PeriodCaption(m_nPeriod), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      pDC->Draw3dRect(&box, RGB(255, 255, 255), RGB(128, 128, 128));
    }
  }
  pDC->SelectObject(pOldPen);
  pDC->SelectObject(pOldFont);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
}

void CCutTechAnalysis::AddDefaultBands(const StockRecord* pStock) {
  FigureDataRecord* pMain = GetRecord(0);
  const WORD wType = pStock ? pStock->m_Key.m_wMarketType : 0;
  const BOOL bForex = wType >= 0x8000 && wType <= 0x8FFF;
  const BOOL bFutures = (wType & 0xF000) == 0x4000;
  const int nPanes = m_nPaneCount >= 1 && m_nPaneCount <= 3 ? m_nPaneCount : 3;
  if (nPanes > 1 && !bForex) AddFigure("VOL", pMain, 0, TRUE, TRUE, FALSE, 0);
  if (nPanes > 2) {
    m_pSelected = AddFigure(bFutures ? "OPI" : "MACD", pMain, 0, TRUE, TRUE, FALSE, 0);
    if (bForex) AddFigure("KDJ", pMain, 0, TRUE, TRUE, FALSE, 0);
  }
  CDrawTechKLine* pAverage = AddFigure("MA", pMain, 0, FALSE, FALSE, FALSE, 0);
  if (CFigureGroup* pFirst = GetGroup(0)) pFirst->AddMember(pAverage->GetId(), FALSE);
  // The net value rides over the K-lines of every page, so that moving to a fund shows it
  // without rebuilding the bands; other securities have none to show.
  CDrawTechKLine* pNetValue = AddFigure(kNetValueIndicator, pMain, 0, FALSE, FALSE, FALSE, 0);
  if (CFigureGroup* pFirst = GetGroup(0)) pFirst->AddMember(pNetValue->GetId(), FALSE);
  ShowNetValueFigure();
}

void CCutTechAnalysis::ShowNetValueFigure() {
  // Only the net value riding over the K-lines follows the security. A band of its own is the
  // reader's choice: hidden, it would leave its band blank and the date axis under the pane above.
  CFigureGroup* pFirst = GetGroup(0);
  if (!pFirst) return;
  const int nShow = IsFundLikeMain() ? 1 : 0;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pFigure->GetIndicator() == kNetValueIndicator && pFirst->ContainsMember(pFigure->GetId()))
      pFigure->Show(nShow, nullptr);
  }
}

int CCutTechAnalysis::AddOverlayIndicators(const CStringArray& names) {
  CFigureGroup* pFirst = GetGroup(0);
  CDrawTechKLine* pTop = GetMainFigure();
  if (!pFirst || !pTop) return 0;
  int nInFirst = 0;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i)
    if (pFirst->ContainsMember(static_cast<CDrawTechKLine*>(m_FigureList[i])->GetId())) ++nInFirst;
  if (nInFirst >= 2) return 0;
  int nAdded = 0;
  for (INT_PTR i = 0; i < names.GetSize(); ++i) {
    const CString& strName = names[i];
    if (strName.IsEmpty() || IsIndicatorShown(strName)) continue;
    CDrawTechKLine* pFigure = AddFigure(strName, GetRecord(0), 0, FALSE, FALSE, FALSE, 0);
    if (!pFigure) continue;
    pFirst->AddMember(pFigure->GetId(), FALSE);
    pFigure->CalcIndicatorValues();
    ++nAdded;
  }
  if (nAdded > 0) Relayout();
  return nAdded > 0 ? 1 : 0;
}

int CCutTechAnalysis::LoadDataFromFormula() {
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain) return 0;
  std::vector<KLineRecord> bars;
  for (INT_PTR i = 0; i < m_FigureList.GetSize() && bars.empty(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    CTechAnalysisObj* pObject = pFigure->GetRecord() == pMain ? pFigure->GetTechObject() : nullptr;
    if (!pObject || pObject->IsKLineObject()) continue;
    // The formula reads the page's security.
    pFigure->PrepareDataSource();
    const FormulaLineData* pLine = pObject->GetLineCount() > 0 ? pObject->GetLine(0) : nullptr;
    if (!pLine || !pLine->values || pLine->count <= 0) continue;
    for (int k = 0; k < pLine->count; ++k) {
      const double v = pLine->values[k].value;
      // A missing value or one no date can stand for makes no bar.
      if (!(v >= 1 && v < 4294967296.0) || v == MissingValue) continue;
      KLineRecord r{};
      r.m_dwTime = (DWORD)v;
      // No prices: the bars stand for the formula's dates only.
      r.m_lOpen = r.m_lHigh = r.m_lLow = r.m_lClose = (INT32)MissingValue;
      bars.push_back(r);
    }
  }
  if (bars.empty()) return 0;
  ShowRecords(pMain, bars.data(), (int)bars.size());
  m_rcDrawn = m_rcCurrent;
  if (m_nScaleLevel >= 0) ShiftZoomLevel(0, m_pView, TRUE);
  return 1;
}

// ---- Requests ----

int CCutTechAnalysis::BuildPageRequests(BYTE cSequence, CPtrArray& packets, CWordArray& lengths, CPtrArray& stocks) {
  if (m_cPageMode == 1 || !m_pView) return 0;
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain || pMain->GetKey().m_wMarketType == 0) return 0;
  const INT_PTR nBefore = packets.GetSize();
  for (int i = 0; i < GetRecordCount(); ++i) {
    FigureDataRecord* pRecord = GetRecord(i);
    int nSize = 0;
    BYTE* pPacket = BuildKLineRequest(pRecord->GetKey(), cSequence, i == 0, &nSize);
    if (!pPacket) continue;
    packets.Add(pPacket);
    lengths.Add((WORD)nSize);
    pRecord->SetRequested(TRUE);
    // The quote pushes name the listed records of the page's securities.
    if (StockRecord* pListed = FindStockByCode(&pRecord->GetKey(), FALSE); pListed && !IsStockInList(pListed, &stocks))
      stocks.Add(pListed);
  }
  if (packets.GetSize() == nBefore) return 0;
  // The day bars carry the marks of the security's after-hours info, asked for once.
  if (m_nPeriod == 6 && !m_bInfoMarksLoaded && m_pView->IsLocked() != 1)
    m_pView->RequestInfoPath(105, &packets, &lengths, cSequence);
  m_bRequestsBuilt = TRUE;
  m_bRequestsUnanswered = TRUE;
  return (int)(packets.GetSize() - nBefore);
}

void CCutTechAnalysis::RequestAll(int nSequence) {
  const BYTE cSequence = nSequence < 0 ? NextPacketSequence(1) : (BYTE)nSequence;
  CPtrArray packets, stocks;
  CWordArray lengths;
  if (BuildPageRequests(cSequence, packets, lengths, stocks) == 0) return;
  // The quotes of the page's securities prime the live bar's cumulative values.
  if (!stocks.IsEmpty()) {
    int nLength = 0;
    if (BYTE* pReport = BuildReportRequest(&stocks, cSequence, &nLength, (INT32)GetId(), nullptr)) {
      packets.Add(pReport);
      lengths.Add((WORD)nLength);
    }
  }
  DispatchDataRequests(cSequence, &packets, &lengths, stocks.IsEmpty() ? nullptr : &stocks, 1);
}

int CCutTechAnalysis::BuildRequest(CPtrArray* pPackets, int nSequence, SHORT* pCount, CWordArray* pLengths,
                                   CPtrArray* pStocks, int nFlags, LPARAM) {
  if (pCount) *pCount = 0;
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain || m_cPageMode == 1) return 0;
  const BOOL bRefresh = (nFlags & REQUEST_GATHER_REFRESH) != 0;
  // Requests that reached a server are not asked again: the answers would count the same
  // records twice. Before the first layout the page does not know how many bars to ask for.
  const BOOL bAsk = pPackets && pLengths &&
                    (bRefresh || m_bRequestsUnanswered || (!m_bRequestsBuilt && ShownBarsForRequest() > 0));
  CPtrArray stocks;
  int nAdded = 0;
  if (bAsk) {
    const INT_PTR nFirst = pPackets->GetSize();
    // A refresh asks for the newest records again, as many base records as the page holds
    // (at least a screenful): the answer's count then stands for what the page holds.
    const int nHeld = bRefresh ? std::min(pMain->GetRawCount(), 32000) : 0;
    if (bRefresh) {
      m_nReceivedCount = 0;
      m_bMoreRequested = FALSE;
    }
    nAdded = BuildPageRequests((BYTE)nSequence, *pPackets, *pLengths, stocks);
    if (nHeld > (int)m_wRequestCount) {
      m_wRequestCount = (WORD)nHeld;
      for (INT_PTR i = nFirst; i < pPackets->GetSize(); ++i) {
        auto* pPacket = static_cast<BYTE*>(pPackets->GetAt(i));
        LocalKLineRequest request;
        const size_t nSize = i < pLengths->GetSize() ? pLengths->GetAt(i) : 0;
        if (!ReadLocalKLineRequest(pPacket, nSize, request) || request.m_Header.m_wType != REQ_LOCAL_KLINE) continue;
        request.m_KLine.m_wCount = m_wRequestCount;
        WriteLocalKLineRequest(request, pPacket, nSize);
      }
    }
  } else {
    for (int i = 0; i < GetRecordCount(); ++i)
      if (StockRecord* pListed = FindStockByCode(&GetRecord(i)->GetKey(), FALSE); pListed && !IsStockInList(pListed, &stocks))
        stocks.Add(pListed);
  }
  if (pStocks) AppendUniqueStocks(&stocks, pStocks);
  if (pCount) *pCount = (SHORT)nAdded;
  return nAdded;
}

void CCutTechAnalysis::Reload() {
  if (m_cPageMode == 1) return;
  m_nReceivedCount = 0;
  m_wRequestCount = 0;
  m_bMoreRequested = FALSE;
  RequestAll(-1);
}

int CCutTechAnalysis::RequestFormulaBars() {
  FigureDataRecord* pMain = GetRecord(0);
  if (m_cPageMode != 1 || !pMain || !m_pView) return 0;
  const BYTE cSequence = NextPacketSequence(1);
  int nSize = 0;
  BYTE* pPacket = BuildKLineRequest(pMain->GetKey(), cSequence, TRUE, &nSize);
  if (!pPacket) return 0;
  CPtrArray packets;
  CWordArray lengths;
  packets.Add(pPacket);
  lengths.Add((WORD)nSize);
  pMain->SetRequested(TRUE);
  m_bFormulaBarsPending = TRUE;
  // The page shows no live quotes: its security needs no subscription.
  DispatchDataRequests(cSequence, &packets, &lengths, nullptr, DISPATCH_AT_ONCE | DISPATCH_NO_SUBSCRIPTION);
  return 1;
}

int CCutTechAnalysis::MoreHistoryCount() {
  if (m_bMoreRequested || m_nReceivedCount == -1) return 0;
  int nUnits = 1;
  switch (m_nPeriod) {
    case 3: nUnits = 3; break;
    case 4: nUnits = 6; break;
    case 5: nUnits = 12; break;
    case 7: nUnits = 5; break;
    case 8: nUnits = 30; break;
    case 10: nUnits = 36; break;
    case 9: {
      int nMulti = 1, nKind = 0;
      WORD wType = 0;
      CString strCaption;
      if (GetPeriodInfo(9, &nMulti, &wType, &strCaption, &nKind)) nUnits = std::max(1, nMulti);
      break;
    }
    default: break;
  }
  long long n = std::max<long long>((long long)nUnits * 100, m_nReceivedCount / 2);
  m_bMoreRequested = TRUE;
  return n >= 32768 ? 32000 : (int)n;
}

int CCutTechAnalysis::RequestMoreHistory() {
  const int nCount = MoreHistoryCount();
  if (nCount <= 0) return 0;
  m_wRequestCount = (WORD)nCount;
  FigureDataRecord* pMain = GetRecord(0);
  int nSize = 0;
  BYTE* pPacket = pMain ? BuildKLineRequest(pMain->GetKey(), GetPacketSequence(), TRUE, &nSize) : nullptr;
  if (!pPacket) return 0;
  CPtrArray packets;
  CWordArray lengths;
  packets.Add(pPacket);
  lengths.Add((WORD)nSize);
  DispatchDataRequests(GetPacketSequence(), &packets, &lengths, nullptr, DISPATCH_AT_ONCE | DISPATCH_NO_SUBSCRIPTION);
  return 1;
}

namespace {

// Keeps what the next quote of the record's security compares with; bVolumes for the
// cumulative volume and amount too. A day's high and low stay unknown while either is 0
// (no trade of the day yet).
void RememberQuote(FigureQuoteCache& cache, const TechLiveQuote& q, DWORD dwBar, BOOL bVolumes) {
  if (bVolumes) {
    cache.valid = TRUE;
    cache.volume = q.volume;
    cache.amount = q.amount;
  }
  const BOOL bKnown = q.high > 0 && q.low > 0;
  cache.dayHigh = bKnown ? q.high : 0;
  cache.dayLow = bKnown ? q.low : 0;
  cache.dayDate = q.date;
  cache.barTime = dwBar;
}

// A day's high above the previous quote's, or a low below it, was traded between the two
// quotes: within the bar when that bar was open already at the previous quote. A high that
// fell or a low that rose is the server's new day, which carries nothing over.
void TakeDayMoves(const FigureQuoteCache& cache, const TechLiveQuote& q, KLineRecord& bar) {
  if (cache.dayHigh <= 0 || cache.dayLow <= 0 || q.high <= 0 || q.low <= 0) return;
  if (cache.dayDate != q.date || cache.barTime == 0 || cache.barTime != bar.m_dwTime) return;
  if (q.high < cache.dayHigh || q.low > cache.dayLow) return;
  if (q.high > cache.dayHigh) bar.m_lHigh = std::max(bar.m_lHigh, q.high);
  if (q.low < cache.dayLow) bar.m_lLow = std::min(bar.m_lLow, q.low);
}

}  // namespace

// ---- Answers ----

BOOL CCutTechAnalysis::IsLocalStoreAnswer(const CommNotify* pNotice) const {
  // The page's frame tells the local store's answers from a server's; any frame knows them.
  CDataProvider* pProvider = m_pView ? m_pView->GetDataProvider() : nullptr;
  CPageFrame* pFrame = dynamic_cast<CPageFrame*>(pProvider);
  if (!pFrame) pFrame = GetActivePageFrame();
  return pNotice && pFrame && pFrame->IsLocalAnswer(pNotice);
}

FigureDataRecord* CCutTechAnalysis::RecordOfKey(const StockKey& key) const {
  for (int i = 0; i < GetRecordCount(); ++i)
    if (IsSameStockKey(&GetRecord(i)->GetKey(), &key)) return GetRecord(i);
  return nullptr;
}

void CCutTechAnalysis::OnAnswer(const CommNotify* pNotice, CViewObject*) {
  if ((m_cPageMode == 1 && !m_bFormulaBarsPending) || !pNotice || pNotice->code != COMM_COMPLETE || !pNotice->data)
    return;
  const BYTE* p = pNotice->data;
  const int nLength = (int)pNotice->done;
  if (nLength < (int)sizeof(RequestHeader)) return;
  WORD wType;
  std::memcpy(&wType, p, 2);
  // A formula page takes the bars it asked for only: its formula's data replaces them.
  if (m_cPageMode == 1 && wType != TECH_ANS_KLINE_OLD && wType != TECH_ANS_KLINE && wType != TECH_ANS_KLINE_TOTAL)
    return;
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain) return;

  if (wType == TECH_PUSH_QUOTES || wType == TECH_ANS_QUOTES) {
    // The live last bar; none for 180-minute bars and an inverted rate.
    if (m_nPeriod == 10 || m_bInverse) return;
    const BYTE* pEntry = nullptr;
    const int nIndex = FindQuoteEntryByKey(p, nLength, &pMain->GetKey(), &pEntry);
    if (nIndex < 0 || !pEntry) return;
    TechLiveQuote quote;
    if (!ReadLiveQuote(pEntry, (int)(p + nLength - pEntry), quote)) return;
    const WORD wMarket = pMain->GetKey().m_wMarketType;
    const MarketInfo* pMarket = GetMarketInfoOfType(wMarket);
    quote.date = pMarket ? pMarket->m_dwDate : 0;
    quote.sharesPerHand = wMarket >= 0x8000 ? 1 : std::max(1, GetSharesPerHand(&pMain->GetKey(), 0));
    quote.amountMultiplier = IsStockIndexType(wMarket) ? 100 : 1;
    if (wType == TECH_ANS_QUOTES) {
      // A quote answer only primes the cumulative values and the day's high and low, for the
      // open bar: the last one held.
      DWORD dwLast = 0;
      if (const int nRaw = pMain->GetRawCount(); nRaw > 0) {
        if (const KLineRecord* pRaw = pMain->LockRawKLines()) dwLast = pRaw[nRaw - 1].m_dwTime;
        pMain->UnlockRawKLines();
      }
      RememberQuote(pMain->m_Quote, quote, dwLast, TRUE);
      return;
    }
    UpdateLastBar(pMain, quote);
    return;
  }

  if (wType == INFO_REQ_SECRET_LIST || wType == INFO_REQ_LIST) {
    TakeInfoAnswer(pNotice);
    return;
  }
  INT32 lRequester;
  std::memcpy(&lRequester, p + 4, 4);
  if (lRequester != (INT32)GetId()) return;
  StockKey key;
  std::memcpy(&key, p + 8, sizeof key);
  if (!RecordOfKey(key)) return;
  // An answer of the page's own: its requests reached a server.
  m_bRequestsUnanswered = FALSE;
  switch (wType) {
    case TECH_ANS_NO_OLDER:
      m_nReceivedCount = -1;
      m_bMoreRequested = FALSE;
      return;
    case TECH_ANS_RECEIVED:
      m_nReceivedCount = ReadInt(p + 16);
      return;
    case TECH_ANS_KLINE_OLD:
    case TECH_ANS_KLINE:
    case TECH_ANS_KLINE_TOTAL:
      if (TakeKLinePacket(p, nLength, IsLocalStoreAnswer(pNotice)) && m_cPageMode == 1 && m_bFormulaBarsPending) {
        m_bFormulaBarsPending = FALSE;
        LoadDataFromFormula();
      }
      return;
    case TECH_ANS_INFO_BLOCK:
      TakeInfoBlock(p, nLength);
      return;
    default:
      return;
  }
}

int CCutTechAnalysis::TakeInfoAnswer(const CommNotify* pNotice) {
  FigureDataRecord* pMain = GetRecord(0);
  if (!pMain || !pNotice || !pNotice->data || pNotice->done < sizeof(RequestHeader)) return 0;
  StockKey key;
  std::memcpy(&key, pNotice->data + 8, sizeof key);
  if (!IsSameStockKey(&key, &pMain->GetKey())) return 0;
  CPtrArray groups;
  if (!GetInfoTypePath(105, pNotice, nullptr, &groups)) {
    FreeInfoGroupList(groups);
    return 0;
  }
  TakeInfoMarks(groups);
  m_bInfoMarksLoaded = TRUE;
  RecalculateData(pMain);
  RedrawOn(m_pView);
  return 1;
}

int CCutTechAnalysis::TakeInfoBlock(const BYTE* p, int nLength) {
  constexpr int kFirst = 24;
  if (!p || nLength < kFirst) return 0;
  WORD wKind;
  std::memcpy(&wKind, p + 16, 2);
  if (wKind < 1 || wKind > 99) return 0;
  const INT32 nBlock = ReadInt(p + 20);
  if (nBlock < 0 || nBlock > nLength - kFirst) {
    CString text;
    text.Format("info block of kind %u announces %d bytes and holds %d: dropped", (unsigned)wKind, nBlock,
                nLength - kFirst);
    WriteChartLibError("CutTechAnalysisData", __LINE__, text);
    return 0;
  }
  FigureDataRecord* pMain = GetRecord(0);
  int nTaken = 0;
  for (INT_PTR i = 0; i < m_FigureList.GetSize(); ++i) {
    auto* pFigure = static_cast<CDrawTechKLine*>(m_FigureList[i]);
    if (pFigure->GetRecord() != pMain) continue;
    CKPDataSource* pSource = pFigure->PrepareDataSource();
    if (!pSource) continue;
    pSource->SetRawBlock(wKind, p + kFirst, nBlock);
    pFigure->CalcIndicatorValues();
    ++nTaken;
  }
  if (nTaken > 0) RedrawOn(m_pView);
  return nTaken > 0 ? 1 : 0;
}

int CCutTechAnalysis::TakeKLinePacket(const BYTE* p, int nLength, BOOL bLocal) {
  if (!p || nLength < 20) return 0;
  WORD wType;
  std::memcpy(&wType, p, 2);
  const BOOL bTotal = wType == TECH_ANS_KLINE_TOTAL;
  const int nFirst = bTotal ? 24 : 20;
  if (nLength < nFirst) return 0;
  INT32 nCount = ReadInt(p + 16);
  const INT32 nRoom = (nLength - nFirst) / kAnswerRecordSize;
  if (nCount < 0 || nCount > nRoom) {
    CString text;
    text.Format("K-line answer 0x%04X announces %d records and holds %d: the records present are taken", wType,
                nCount, nRoom);
    WriteChartLibError("CutTechAnalysisData", __LINE__, text);
    nCount = std::max(0, std::min(nCount, nRoom));
  }
  StockKey key;
  std::memcpy(&key, p + 8, sizeof key);
  FigureDataRecord* pRecord = RecordOfKey(key);
  if (!pRecord) return 0;
  if (!bLocal && pRecord == GetRecord(0)) {
    m_bMoreRequested = FALSE;
    // The records from where the request started: an answer that comes twice counts once.
    m_nReceivedCount = bTotal ? ReadInt(p + 20) : std::max(m_nReceivedCount, m_nRequestedFrom + nCount);
  }
  int nUnits = 1, nMulti = 0;
  WORD wDataType = 0;
  CString strCaption;
  GetPeriodInfo(m_nPeriod, &nUnits, &wDataType, &strCaption, &nMulti);
  if (bLocal && !IsAllowedCycleValue(nUnits) && m_nPeriod >= 3 && m_nPeriod <= 5) return 0;

  // The answer's fields over records otherwise zero, each written once.
  std::vector<KLineRecord> records;
  records.reserve((size_t)nCount);
  for (int i = 0; i < nCount; ++i) {
    KLineRecord& r = records.emplace_back();
    std::memcpy(&r, p + nFirst + i * kAnswerRecordSize, kAnswerRecordSize);
    if (bLocal) r.m_wFlags |= TECH_FLAG_LOCAL;
  }
  const WORD wMarket = key.m_wMarketType;
  // Second records come stamped with month, day and time of day; the minute rules below would
  // read their minutes and seconds as a time of day.
  if (!bLocal && !records.empty() && wDataType != PERIOD_BASE_SECOND) {
    const BOOL bMinutes = records[0].m_dwTime > 100000000u;
    if (bMinutes) {
      const int nOpen = MarketOpenTime(wMarket);
      for (KLineRecord& r : records) r.m_dwTime = ToTradingDay(r.m_dwTime, nOpen);
    } else {
      if ((wMarket & 0xFF00) == 0x5900)
        for (KLineRecord& r : records) r.m_dwTime = (DWORD)NextCalendarDay((int)r.m_dwTime);
      const size_t n = records.size();
      const KLineRecord& last = records[n - 1];
      const int nDate = (int)last.m_dwTime;
      const int nWeekday = WeekdayOf(nDate / 10000, nDate / 100 % 100, nDate % 100);
      if (n >= 2 && records[n - 2].m_dwTime == last.m_dwTime)
        records.pop_back();
      else if (nWeekday >= 5)
        records.pop_back();
      else if ((wMarket & 0xFF00) == 0x5900 && nWeekday == 0 && last.m_lVolume == 0)
        records.pop_back();
    }
  }
  // The raw last bar gives way to the answer's bar of its date, not to a later one only.
  if (!records.empty() && pRecord->GetRawCount() > 0) {
    KLineRecord* pRaw = pRecord->LockRawKLines();
    const DWORD dwLast = pRaw ? pRaw[pRecord->GetRawCount() - 1].m_dwTime : 0;
    pRecord->UnlockRawKLines();
    const BOOL bHeld = std::any_of(records.begin(), records.end(), [&](const KLineRecord& r) { return r.m_dwTime == dwLast; });
    // Straight from the held block: the new one is filled before the old one goes.
    if (pRaw && dwLast < records.back().m_dwTime && bHeld)
      pRecord->SetRawKLines(pRaw, pRecord->GetRawCount() - 1);
  }
  MergeRecords(pRecord, records.data(), (int)records.size(), TRUE);
  // The next quote takes the open bar's start from the records as they now are.
  pRecord->m_dwLiveBarStart = 0;
  // The server's records go to the local store as the base records they are (never under the
  // period's grouping, which would give a 5-minute file the name of a 15-minute one), over the
  // file's own days: a page that did not read the file (自动从本地盘读取数据 off) holds only a
  // screen's worth of them, and the years only the file held must stay.
  if (!bLocal && GetLocalDataObject() && pRecord->GetRawCount() > 1 && wDataType != KLINE_DATA_FIXED) {
    KLineRequestPart part{};
    part.m_nPeriod = 1;
    part.m_wDataType = wDataType;
    part.m_Key = key;
    if (const KLineRecord* pRaw = pRecord->LockRawKLines()) {
      // The local store's mark is the page's own: the file keeps the records as they were.
      std::vector<KLineRecord> kept(pRaw, pRaw + pRecord->GetRawCount());
      pRecord->UnlockRawKLines();
      for (KLineRecord& r : kept) r.m_wFlags &= (WORD)~TECH_FLAG_LOCAL;
      SaveKLinesOverFile(&part, kept.data(), (int)kept.size());
    }
  }
  return 1;
}

namespace {

// The records of a merge, kept by the thread from one load to the next: a fresh array of
// years of bars would be handed back to the system and faulted in again at every load. A
// merge reached while another is under way (through a notice it sends) takes an array of
// its own; an array grown past some megabytes is not kept.
class MergeScratch {
 public:
  MergeScratch() : m_bKept(!t_busy) {
    t_busy = true;
    Records().clear();
  }
  ~MergeScratch() {
    if (!m_bKept) return;
    t_busy = false;
    if (t_records.capacity() > kMaxKept) std::vector<KLineRecord>().swap(t_records);
  }
  MergeScratch(const MergeScratch&) = delete;
  MergeScratch& operator=(const MergeScratch&) = delete;
  std::vector<KLineRecord>& Records() { return m_bKept ? t_records : m_own; }

 private:
  static constexpr size_t kMaxKept = 1 << 18;
  static thread_local std::vector<KLineRecord> t_records;
  static thread_local bool t_busy;
  const bool m_bKept;
  std::vector<KLineRecord> m_own;
};

thread_local std::vector<KLineRecord> MergeScratch::t_records;
thread_local bool MergeScratch::t_busy = false;

// How records stand for a merge: in date order (no date before the one ahead of it), or
// clean as well (each date once and every bar with its prices, which the merge keeps as they
// are). Dates compare as the unsigned values they are.
enum MergeOrder { MERGE_UNORDERED, MERGE_ORDERED, MERGE_CLEAN };

MergeOrder MergeOrderOf(const KLineRecord* p, int n) {
  if (!p || n <= 0) return MERGE_CLEAN;
  // One pass without a branch per record: the lowest price, and whether any date fails to
  // pass the one ahead of it; only then a second pass tells a date that went back.
  INT32 lLowest = std::min({p[0].m_lOpen, p[0].m_lHigh, p[0].m_lLow, p[0].m_lClose});
  bool bNotAfter = false;
  for (int i = 1; i < n; ++i) {
    const KLineRecord& r = p[i];
    bNotAfter |= r.m_dwTime <= p[i - 1].m_dwTime;
    lLowest = std::min({lLowest, r.m_lOpen, r.m_lHigh, r.m_lLow, r.m_lClose});
  }
  if (bNotAfter)
    for (int i = 1; i < n; ++i)
      if (p[i].m_dwTime < p[i - 1].m_dwTime) return MERGE_UNORDERED;
  return bNotAfter || lLowest <= 0 ? MERGE_ORDERED : MERGE_CLEAN;
}

}  // namespace

int CCutTechAnalysis::MergeRecords(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount,
                                   BOOL bFollowLast) {
  if (!pRecord || !pRecords || nCount <= 0) return 0;
  // Records for a record that holds none, as a file or a server gives them (each date once,
  // in order, with its prices), are what the merge would make of them: kept and shown
  // straight from the caller's array.
  const MergeOrder order = MergeOrderOf(pRecords, nCount);
  if (pRecord->GetRawCount() == 0 && order == MERGE_CLEAN) {
    if (!pRecord->SetRawKLines(pRecords, nCount)) return 0;
    ShowRawRecords(pRecord, pRecords, nCount, bFollowLast, FALSE);
    return 1;
  }
  MergeScratch scratch;
  std::vector<KLineRecord>& all = scratch.Records();
  // The held records and the new ones in date order, a date's held records before its new
  // ones: two runs in order are merged in one pass, others sorted (a merge sort keeps a
  // date's records in their order). Packed minute dates pass 2^31: the field is compared as
  // the unsigned value it is.
  const auto byTime = [](const KLineRecord& a, const KLineRecord& b) { return a.m_dwTime < b.m_dwTime; };
  const int nRaw = pRecord->GetRawCount();
  const KLineRecord* pRaw = nRaw > 0 ? pRecord->LockRawKLines() : nullptr;
  const int nHeld = pRaw ? nRaw : 0;
  all.reserve((size_t)nHeld + (size_t)nCount);
  if (order != MERGE_UNORDERED && MergeOrderOf(pRaw, nHeld) != MERGE_UNORDERED) {
    std::merge(pRaw, pRaw + nHeld, pRecords, pRecords + nCount, std::back_inserter(all), byTime);
  } else {
    all.insert(all.end(), pRaw, pRaw + nHeld);
    all.insert(all.end(), pRecords, pRecords + nCount);
    std::stable_sort(all.begin(), all.end(), byTime);
  }
  if (pRaw) pRecord->UnlockRawKLines();
  // Bars without prices go and a date's later record takes its place, in place: the records
  // kept are never ahead of the one read.
  size_t nKept = 0;
  for (size_t i = 0; i < all.size(); ++i) {
    const KLineRecord& r = all[i];
    if (r.m_lOpen <= 0 || r.m_lHigh <= 0 || r.m_lLow <= 0 || r.m_lClose <= 0) continue;
    if (nKept > 0 && all[nKept - 1].m_dwTime == r.m_dwTime) {
      if (!(r.m_wFlags & TECH_FLAG_LOCAL)) all[nKept - 1] = r;
      continue;
    }
    if (nKept != i) all[nKept] = r;
    ++nKept;
  }
  if (!pRecord->SetRawKLines(all.data(), (int)nKept)) return 0;
  // The merged records are the raw array as stored: shown from here without another copy.
  all.resize(nKept);
  RecalculateData(pRecord, all, bFollowLast);
  return 1;
}

void CCutTechAnalysis::RecalculateData(FigureDataRecord* pRecord, BOOL bFollowLast) {
  if (!pRecord) return;
  const int nRaw = pRecord->GetRawCount();
  const KLineRecord* pRaw = nRaw > 0 ? pRecord->LockRawKLines() : nullptr;
  ShowRawRecords(pRecord, pRaw, pRaw ? nRaw : 0, bFollowLast, pRaw != nullptr);
}

void CCutTechAnalysis::ShowRawRecords(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount,
                                      BOOL bFollowLast, BOOL bLockedRaw) {
  BOOL bFirstBars = FALSE;
  const int nInPlace = pRecords ? ShowInPlace(pRecord, pRecords, nCount, bFollowLast, &bFirstBars) : -1;
  MergeScratch scratch;
  std::vector<KLineRecord>& raw = scratch.Records();
  if (nInPlace < 0 && pRecords) raw.assign(pRecords, pRecords + nCount);
  // The raw block goes back once read: the panes' work below may replace it.
  if (bLockedRaw) pRecord->UnlockRawKLines();
  if (nInPlace > 0) TakeNewShownBars(pRecord, -1, bFirstBars);
  if (nInPlace < 0) RecalculateData(pRecord, raw, bFollowLast);
}

int CCutTechAnalysis::ShowInPlace(FigureDataRecord* pRecord, const KLineRecord* pRecords, int nCount,
                                  BOOL bFollowLast, BOOL* pbFirstBars) {
  const PagePeriod period = ReadPagePeriod(m_nPeriod);
  const BOOL bFirstBars = pRecord == GetRecord(0) && pRecord->GetCount() == 0 && nCount > 0;
  // Bars built from the records (a longer period, runs) take a working copy; bars compared
  // with those shown (a push) are not written over them before.
  if (period.grouped || m_nDataMode == TECH_DATA_RUNS || !pRecords || nCount <= 0 || !(bFollowLast || bFirstBars))
    return -1;
  m_nMultiUnit = period.valid && m_nPeriod == TECH_PERIOD_MULTI ? period.multiUnit : 0;
  *pbFirstBars = bFirstBars;
  if (!pRecord->SetKLines(pRecords, nCount)) return 0;
  KLineRecord* pShown = pRecord->LockKLines();
  if (!pShown) return 0;
  // Adjusted and marked where they are shown, as the working copy would be.
  int nShown = 0;
  BOOL bGrouped = FALSE;
  ToPeriodBars(pShown, nCount, pRecord->GetKey(), m_nPeriod, period, &nShown, &bGrouped);
  if (pRecord == GetRecord(0)) {
    // The bars of the period are the records: marked whether or not any list has dates, the
    // selection's hits and the memos taken once per computation as for grouped bars.
    TakeNoticeList();
    HasDateMarks();
    ApplyMarks(pShown, nCount);
  }
  pRecord->UnlockKLines();
  return 1;
}

void CCutTechAnalysis::RecalculateData(FigureDataRecord* pRecord, std::vector<KLineRecord>& raw, BOOL bFollowLast) {
  if (!pRecord) return;
  BOOL bFirstBars = FALSE;
  if (const int nInPlace = ShowInPlace(pRecord, raw.data(), (int)raw.size(), bFollowLast, &bFirstBars); nInPlace >= 0) {
    if (nInPlace > 0) TakeNewShownBars(pRecord, -1, bFirstBars);
    return;
  }
  // The caller's array is worked in place: its room stays the caller's.
  std::vector<KLineRecord>& shown = raw;
  const PagePeriod period = ReadPagePeriod(m_nPeriod);
  // Kept for the axis and the cursor, which would otherwise read the period settings at every draw.
  m_nMultiUnit = period.valid && m_nPeriod == TECH_PERIOD_MULTI ? period.multiUnit : 0;
  // The bars of a longer period are shown from the converter's buffer, without another copy,
  // unless the runs mode is to rework them.
  int nShown = 0;
  BOOL bGrouped = FALSE;
  KLineRecord* pShown = ToPeriodBars(shown.data(), (int)shown.size(), pRecord->GetKey(), m_nPeriod, period, &nShown, &bGrouped);
  if (pRecord == GetRecord(0)) {
    // The marks go onto the bars as shown, a converter's bars too: its buffer is the thread's
    // scratch, read here once and copied by the figure. The selection's hits are taken from the
    // jobs' registry once per computation.
    const BOOL bMarks = TakeNoticeList() | HasDateMarks();
    if (bMarks || !bGrouped) ApplyMarks(pShown, nShown);
  }
  if (m_nDataMode == TECH_DATA_RUNS) {
    if (pShown != shown.data()) shown.assign(pShown, pShown + nShown);
    shown.resize((size_t)MergeIntoRuns(shown.data(), (int)shown.size()));
    pShown = shown.data();
    nShown = (int)shown.size();
  }
  ShowRecords(pRecord, pShown, nShown, bFollowLast);
}

int CCutTechAnalysis::RebuildShownTail(FigureDataRecord* pRecord, BOOL& bDatesMoved) {
  bDatesMoved = FALSE;
  const int nRaw = pRecord ? pRecord->GetRawCount() : 0;
  const int nOld = pRecord ? pRecord->GetCount() : 0;
  if (nRaw <= 0 || nOld <= 0 || m_nDataMode == TECH_DATA_RUNS || m_bInverse) return -1;
  const PagePeriod period = ReadPagePeriod(m_nPeriod);
  // The raw records of the last two shown bars and some before: the groups of weeks, months
  // and minutes end where the calendar and the sessions say, so that a tail begun inside a
  // group gives a first bar of part of it, which is dropped. Groups of N days are counted
  // from the first record: their tail starts at a group's first record.
  const BOOL bCounted = period.grouped && period.dataType == PERIOD_BASE_DAY && period.units != 7 && period.units != 30;
  int nFrom = std::max(0, nRaw - 2);
  if (bCounted)
    nFrom = std::max(0, ((nRaw - 1) / period.units - 1) * period.units);
  else if (period.grouped)
    nFrom = std::max(0, nRaw - 2 * period.units - 2);
  std::vector<KLineRecord> tail;
  if (const KLineRecord* pRaw = pRecord->LockRawKLines()) {
    tail.assign(pRaw + nFrom, pRaw + nRaw);
    pRecord->UnlockRawKLines();
  }
  int nBars = 0;
  BOOL bGrouped = FALSE;
  KLineRecord* pBars = ToPeriodBars(tail.data(), (int)tail.size(), pRecord->GetKey(), m_nPeriod, period, &nBars, &bGrouped);
  if (period.grouped && !bGrouped) return -1;
  if (bGrouped && !bCounted && nFrom > 0) ++pBars, --nBars;
  // A tail from the first record is every bar; a shorter one needs a bar before the last to
  // tell where it lies (the last bar's date may move with the push).
  if (nFrom == 0 ? nBars < nOld || nBars > nOld + 1 : nBars < 2) return -1;

  KLineRecord* pShown = pRecord->LockKLines();
  if (!pShown) return -1;
  // Where the tail's first bar lies: over the same bars (an update), or one further (a new bar).
  const DWORD dwFirst = pBars[0].m_dwTime;
  int nAt = nFrom == 0 ? 0 : nOld - nBars;
  if (nFrom > 0 && (nAt < 0 || pShown[nAt].m_dwTime != dwFirst)) {
    ++nAt;
    if (nAt < 0 || pShown[nAt].m_dwTime != dwFirst) nAt = -1;
  }
  // The bars before the last one shown cannot change with a push: any that did tells of bars
  // that do not line up with the tail.
  constexpr size_t kAnswerFields = offsetof(KLineRecord, m_wFlags);
  for (int k = 0; nAt >= 0 && k < nBars && nAt + k < nOld - 1; ++k)
    if (std::memcmp(&pBars[k], &pShown[nAt + k], kAnswerFields) != 0) nAt = -1;
  if (nAt < 0) {
    pRecord->UnlockKLines();
    return -1;
  }
  // The marks as the whole rebuild puts them, with the bar before the tail for the marks of a
  // bar's span.
  std::vector<KLineRecord> marked;
  marked.reserve((size_t)nBars + 1);
  if (nAt > 0) marked.push_back(pShown[nAt - 1]);
  marked.insert(marked.end(), pBars, pBars + nBars);
  if (pRecord == GetRecord(0)) {
    const BOOL bMarks = TakeNoticeList() | HasDateMarks();
    if (bMarks || !bGrouped) ApplyMarks(marked.data(), (int)marked.size());
  }
  const KLineRecord* pNew = marked.data() + (nAt > 0 ? 1 : 0);
  int nFirstChanged = nOld;
  for (int k = 0; k < nBars && nAt + k < nOld; ++k) {
    KLineRecord& old = pShown[nAt + k];
    if (std::memcmp(&old, &pNew[k], sizeof old) == 0) continue;
    nFirstChanged = std::min(nFirstChanged, nAt + k);
    if (old.m_dwTime != pNew[k].m_dwTime) bDatesMoved = TRUE;
    old = pNew[k];
  }
  pRecord->UnlockKLines();
  if (nAt + nBars > nOld) {
    if (!pRecord->AppendKLine(pNew[nBars - 1])) return -1;
    bDatesMoved = TRUE;
  }
  return nFirstChanged;
}

// ---- The live last bar ----

int CCutTechAnalysis::UpdateLastBar(FigureDataRecord* pRecord, const TechLiveQuote& q) {
  if (!pRecord || q.last <= 0) return 0;
  const WORD wMarket = pRecord->GetKey().m_wMarketType;
  const BOOL bForex = wMarket >= 0x8000;
  const BOOL bFutures = (wMarket & 0xF000) == 0x4000 || (wMarket & 0xF000) == 0x5000;
  const int nHand = std::max(1, q.sharesPerHand);
  int nUnits = 1, nMulti = 0;
  WORD wDataType = 0;
  CString strCaption;
  GetPeriodInfo(m_nPeriod, &nUnits, &wDataType, &strCaption, &nMulti);
  const BOOL bDays = IsDayBased(m_nPeriod, nMulti);

  const int nRaw = pRecord->GetRawCount();
  KLineRecord last{};
  DWORD dwBeforeLast = 0;
  if (nRaw > 0) {
    KLineRecord* pRaw = pRecord->LockRawKLines();
    if (pRaw) last = pRaw[nRaw - 1];
    if (pRaw && nRaw >= 2) dwBeforeLast = pRaw[nRaw - 2].m_dwTime;
    pRecord->UnlockRawKLines();
  }
  // The raw records are the period's base records (days, 1- or 5-minute bars, seconds), and the
  // period's bars are built from them: the quote belongs to the base record of its day, of its
  // minutes (dated by the bar's end, as the server dates them) or of its second.
  DWORD dwDate = 0;
  BOOL bNew = FALSE;
  BOOL bMinuteBars = FALSE;
  if (bDays) {
    // The server's day records of 0x5900 markets are dated a day after the market's date.
    dwDate = (wMarket & 0xFF00) == 0x5900 ? (DWORD)NextCalendarDay((int)q.date) : q.date;
  } else if (q.minuteIndex >= 0 && wDataType == PERIOD_BASE_SECOND) {
    dwDate = RawSecondStamp(wMarket, q.minuteIndex, q.second);
  } else if (q.minuteIndex >= 0) {
    // The minute bars follow the open bar's start, taken from the records when not yet known:
    // the end of the record before the last. A last record alone tells no start (its own date
    // is its end): the rule then places the quote by the last record's date.
    bMinuteBars = TRUE;
    const int nMinutes = wDataType == PERIOD_BASE_MINUTE ? 1 : 5;
    LivePoints points;
    if (!PlaceLiveQuote(wMarket, q.minuteIndex, nMinutes, points)) return 0;
    const DWORD dwQuote = PointDate(wMarket, points.point);
    const DWORD dwWindow = PointDate(wMarket, std::max(points.point - nMinutes, points.sessionStart));
    const DWORD dwBarStart = PointDate(wMarket, points.barStart);
    const DWORD dwBarEnd = PointDate(wMarket, points.barEnd);
    if (dwQuote == 0 || dwWindow == 0 || dwBarStart == 0 || dwBarEnd == 0) return 0;
    if (nRaw == 0) {
      pRecord->m_dwLiveBarStart = dwBarStart;
      bNew = TRUE;
    } else {
      if (pRecord->m_dwLiveBarStart == 0) pRecord->m_dwLiveBarStart = dwBeforeLast;
      bNew = LiveQuoteStartsBar(pRecord->m_dwLiveBarStart, last.m_dwTime, dwQuote, dwWindow, dwBarStart);
    }
    // A bar held keeps its date; a new one ends after the last record.
    if (bNew && nRaw > 0 && dwBarEnd <= last.m_dwTime) bNew = FALSE;
    dwDate = bNew ? dwBarEnd : last.m_dwTime;
  }
  if (dwDate == 0) return 0;
  if (!bMinuteBars) {
    if (nRaw > 0 && dwDate < last.m_dwTime) return 0;  // older than the bars held
    bNew = nRaw == 0 || dwDate > last.m_dwTime;
  }

  const FigureQuoteCache& cache = pRecord->m_Quote;
  const double dVolumeStep = cache.valid && q.volume >= cache.volume ? double(q.volume - cache.volume) / nHand : 0;
  const double dAmountStep = cache.valid && q.amount >= cache.amount ? (q.amount - cache.amount) : 0;
  KLineRecord bar = bNew ? KLineRecord{} : last;
  bar.m_wFlags = 0;
  bar.m_dwExtra = 0;
  bar.m_dwTime = dwDate;
  bar.m_lClose = q.last;
  if (bDays) {
    // A day bar carries the day's own values; a bar held keeps its open.
    if (bNew) bar.m_lOpen = q.open > 0 ? q.open : q.last;
    bar.m_lHigh = q.high > 0 ? q.high : q.last;
    bar.m_lLow = q.low > 0 ? q.low : q.last;
    if (!bForex) {
      bar.m_lVolume = (INT32)(q.volume / (UINT32)nHand);
      // The amount is a float of the server's record: it may be no number at all or beyond an int.
      bar.m_lAmount = SaturatedInt(bFutures ? q.amount : q.amountMultiplier * q.amount / std::max(1, GetPriceUnit(&pRecord->GetKey())));
    }
  } else {
    if (bNew) {
      bar.m_lOpen = bar.m_lHigh = bar.m_lLow = q.last;
      bar.m_lVolume = 0;
      bar.m_lAmount = 0;
    } else {
      bar.m_lHigh = std::max(bar.m_lHigh, q.last);
      bar.m_lLow = std::min(bar.m_lLow, q.last);
      // A bar the quote opens leaves the day's move to the bars the server sends: it may
      // belong to the bar before.
      TakeDayMoves(cache, q, bar);
    }
    if (!bForex) {
      bar.m_lVolume = SaturatedInt(double(bar.m_lVolume) + dVolumeStep);
      bar.m_lAmount = SaturatedInt(double(bar.m_lAmount) + (bFutures ? dAmountStep : dAmountStep * q.amountMultiplier * 0.001));
    }
  }
  RememberQuote(pRecord->m_Quote, q, dwDate, !bForex);
  if (!bForex) bar.m_lLevel = SaturatedInt(q.level * 10.0);
  if (!bNew && std::memcmp(&bar, &last, sizeof bar) == 0) return 0;
  if (bNew) {
    // A new bar grows the raw array; the bar held is rewritten where it lies.
    if (!pRecord->AppendRawKLine(bar)) return 0;
  } else {
    KLineRecord* pRaw = pRecord->LockRawKLines();
    if (!pRaw) return 0;
    pRaw[nRaw - 1] = bar;
    pRecord->UnlockRawKLines();
  }
  // A quote before the history keeps its bar for the answer to merge with: one bar alone is
  // no chart to show.
  if (nRaw == 0) return 1;
  // The shown bars follow from the changed group on, and the panes take them as a push: their
  // lines from the first changed bar, the reader's window where it is.
  BOOL bDatesMoved = FALSE;
  const int nFirstChanged = pRecord->GetCount() > 0 ? RebuildShownTail(pRecord, bDatesMoved) : -1;
  if (nFirstChanged < 0)
    RecalculateData(pRecord, pRecord->GetCount() == 0);
  else if (nFirstChanged < pRecord->GetCount())
    TakeShownBars(pRecord, nFirstChanged, bDatesMoved, FALSE);
  return 1;
}
