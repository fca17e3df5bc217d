/*
 * Draws the intraday trend of a market index, with its average line and lead bars, and two
 * indicator lines that share one class and differ in a table of texts and flags. SetData keeps
 * pointers into the caller's arrays without copying, so those arrays must stay alive until the
 * next update, and it widens the value range over the changed points. Drawing maps the stored
 * series onto that range between BeginDraw and EndDraw. The trend's range is centred on the
 * reference price, while the indicator lines run from the scanned bottom to the scanned top. An
 * update without points drops the pointers and resets the range.
 */
#include "charts/intraday/IndexFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "chartlib/display/ProfileHelpers.h"
#include "chartlib/objects/TitleTextItem.h"
#include "chartlib/views/ViewObject.h"
#include "charts/intraday/TrendHelpers.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/platform.h"

using trend::ColourOf;

namespace {

constexpr char kIxTrendName[] = "[\xB4\xF3\xC5\xCC-\xB7\xD6\xCA\xB1\xD7\xDF\xCA\xC6]";  // [大盘-分时走势]
constexpr char kIxUpdateError[] = "void CDrawTMajorIndexTrend::OnUpdate(void* pNewData, CKPView* pView)";
constexpr char kIxRecalError[] = "void CDrawTMajorIndexTrend::RecalAxisScalePos()";
// The lead bars: a difference of this many securities is one grid row high.
constexpr INT32 kIxBarSpan = 200;

void IxLogError(const char* pszText) { AppendErrorRecord(pszText, (int)std::strlen(pszText)); }

TitleTextItem IxItem(LPCSTR pszText, double dValue, COLORREF crColour, int nDigits) {
  TitleTextItem item;
  item.m_strText = pszText;
  item.m_dValue = dValue;
  item.m_crColor = crColour;
  item.m_nDigits = (SHORT)nDigits;
  return item;
}

// The closing TRUE leaves a flat range with its grid and frame alone; the ADL table has FALSE
// there and still gets a line.
const CDrawTMajorIndexLine::Texts kIxBbiTexts = {
    "[\xB4\xF3\xC5\xCC-\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA]",           // [大盘-多空指标]
    "\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA\xCF\xDF",                        // 多空指标线
    "\xB6\xE0\xBF\xD5\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE",        // 多空纵坐标文本
    "\xB6\xE0\xBF\xD5\xD6\xB8\xB1\xEA   ",                              // 多空指标
    " \xB6\xE0\xBF\xD5\xA3\xBA",                                        // 多空：
    0x6000,
    TRUE};
const CDrawTMajorIndexLine::Texts kIxAdlTexts = {
    "[\xB4\xF3\xC5\xCC-ADL\xD6\xB8\xB1\xEA]",                           // [大盘-ADL指标]
    "\xA3\xC1\xA3\xC4\xA3\xCC\xD6\xB8\xB1\xEA\xCF\xDF",                 // ＡＤＬ指标线
    "\xA3\xC1\xA3\xC4\xA3\xCC\xD7\xDD\xD7\xF8\xB1\xEA\xCE\xC4\xB1\xBE", // ＡＤＬ纵坐标文本
    "\xA3\xC1\xA3\xC4\xA3\xCC\xD6\xB8\xB1\xEA   ",                      // ＡＤＬ指标
    " \xA3\xC1\xA3\xC4\xA3\xCC\xA3\xBA",                                // ＡＤＬ：
    0x4000,
    FALSE};

}  // namespace

// ---- The index trend ----

IMPLEMENT_DYNCREATE(CDrawTMajorIndexTrend, CDrawTechKLine)

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend() : CDrawTMajorIndexTrend(CRect(), nullptr, 0x40) {}

CDrawTMajorIndexTrend::CDrawTMajorIndexTrend(const RECT& rect, const int creation[4], DWORD dwStyleBits)
    : CIntradayFigure(rect, creation, dwStyleBits | 0x4700) {
  m_nFigureKind = 2;
  m_nDivisor = 1000;
  m_nDecimals = 2;
  if (m_pPainter) {
    // Equal minimum and maximum pin this axis record to a size of 20.
    AxisRecord* pAxes = PainterOf(this)->GetAxisInfo(0);
    pAxes[1].minSize = pAxes[1].maxSize = 20;
  }
  RecalAxisScalePos();
  SetName(kIxTrendName);
}

// Widens the half range D to the next whole per cent of R and stores it back in D. With R =
// 3000000 and D = 40000 the share is 133 hundredths of a per cent, so k becomes 2 and the half
// range 60000. A D of 60000 gives exactly 200 and stays as it is. A zero R would divide by zero,
// so D is returned unchanged.
double CDrawTMajorIndexTrend::RoundHalfRange(INT32 R, INT32& D) {
  if (R == 0) return D;
  // The products need 64 bits: D * 10000 leaves the 32-bit range once D passes 214748.
  const long long d = D, r = R;
  if ((d * 10000 / r) % 100 == 0) return D;
  const long long k = 1 + d * 100 / r;
  const double dHalf = (double)r * (double)k * 0.01;
  D = trend::ToInt32(dHalf);
  return dHalf;
}

// Standard and MFC exceptions end here as a log record, so the caller doesn't learn that an update
// failed. MFC exceptions arrive by pointer and must be deleted. A throw midway leaves the fields
// set so far in place.
void CDrawTMajorIndexTrend::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  try {
    Update(u, pView);
  } catch (const std::exception&) {
    IxLogError(kIxUpdateError);
  } catch (CException* e) {
    e->Delete();
    IxLogError(kIxUpdateError);
  }
}

void CDrawTMajorIndexTrend::Update(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = std::max(u.pointCount, 0);
  if (u.pointCount <= 0) {
    // With the largest distance back at zero, the next series builds its range afresh instead of
    // inheriting this one.
    m_nLargest = 0;
    m_dStep = 0.0;
    m_pPoints = nullptr;
    m_pAverages = m_pBars = nullptr;
    return;
  }
  m_pPoints = static_cast<const MinutePoint*>(u.series[0]);
  m_pAverages = u.seriesCount >= 2 ? static_cast<const INT32*>(u.series[1]) : nullptr;
  m_pBars = u.seriesCount >= 3 ? static_cast<const INT32*>(u.series[2]) : nullptr;
  const INT32 lPreviousLargest = m_nLargest, lPreviousReference = m_nReference;
  const INT32 R = u.referencePrice;
  m_nReference = R;
  // A falling index widens the range as much as a rising one.
  long long D = 0;
  for (int i = std::max(u.firstChanged, 0); i < u.pointCount; ++i) {
    if (m_pPoints) {
      // Reads the integer at the start of the point. Values of zero or less are skipped, since a
      // zero would count as a move as large as the whole reference.
      const INT32 p = trend::LoadInt(m_pPoints, i * (int)sizeof(MinutePoint));
      if (p > 0) D = std::max(D, std::llabs((long long)p - R));
    }
    if (m_pAverages && m_pAverages[i] > 0) D = std::max(D, std::llabs((long long)m_pAverages[i] - R));
  }
  // The range grows and doesn't shrink between empty updates, which is why scanning from
  // firstChanged is enough. The distance is capped before the cast so that it can't wrap.
  m_nLargest = std::max<INT32>(m_nLargest, (INT32)std::min<long long>(D, 0x7FFFFFFF));
  // The scale still holds, so redrawing the painter's draw rectangle is enough. A new extreme or
  // reference changes the scale and needs the whole figure.
  if (m_nLargest == lPreviousLargest && R == lPreviousReference) {
    m_rcDrawn = m_pPainter ? PainterOf(this)->GetDrawRect() : m_rcCurrent;
    RedrawFigure(pView);
    return;
  }
  m_dHalfRange = RoundHalfRange(R, m_nLargest);
  // The rows share the full range from bottom to top: a half range of 60000 over 4 rows gives a
  // step of 30000.
  if (m_nRows > 0) m_dStep = 2.0 * m_dHalfRange / m_nRows;
  m_rcDrawn = m_rcCurrent;
  RedrawFigure(pView);
}

void CDrawTMajorIndexTrend::RecalAxisScalePos() {
  try {
    CIntradayFigure::RecalAxisScalePos();
    // The half range depends on the data and stays; the step has to follow the current number of
    // rows.
    if (m_nTotalPoints != 0 && m_nRows > 0) m_dStep = 2.0 * m_dHalfRange / m_nRows;
  } catch (const std::exception&) {
    IxLogError(kIxRecalError);
  } catch (CException* e) {
    e->Delete();
    IxLogError(kIxRecalError);
  }
}

void CDrawTMajorIndexTrend::ShownValueRange(double* pTop, double* pBottom) {
  // Half the rows lie on either side of the reference. With 4 rows, a step of 30000 and a
  // reference of 3000000, the range runs from 2940000 to 3060000.
  const double h = (m_nRows / 2) * m_dStep;
  *pTop = (INT32)(m_nReference + h + 0.5);
  *pBottom = (INT32)(m_nReference - h + 0.5);
}

void CDrawTMajorIndexTrend::DrawSeries(int nFirst, int nCount) {
  double dTop = 0, dBottom = 0;
  ShownValueRange(&dTop, &dBottom);
  const INT32 nTop = (INT32)dTop, nBottom = (INT32)dBottom;
  if (nCount <= 0 || nFirst < 0 || !XTable(nFirst)) return;
  // Points beyond the end of the x table have no position, so the count is cut to what the table
  // covers.
  nCount = std::min(nCount, (int)m_XTable.size() - nFirst);
  if (m_pPoints)
    PainterOf(this)->DrawMarkedLine(0, XTable(nFirst), reinterpret_cast<const BYTE*>(m_pPoints + nFirst), nCount, nTop,
                               nBottom, FindPainterColour(trend::kPriceLine), FALSE);
  if (m_pBars) {
    const PlotRegion& plot = PainterOf(this)->GetPlot();
    // One row's height in pixels goes with kIxBarSpan: a plot 400 high with 8 rows has rows of 50,
    // so a difference of 100 makes a bar of 25. The bars start from the middle of the plot, where
    // the reference lies.
    const int nRowPixels = m_nRows > 0 ? plot.height / m_nRows : plot.height;
    PainterOf(this)->DrawZeroLineBars(XTable(nFirst), m_pBars + nFirst, nCount, kIxBarSpan, nRowPixels,
                                 plot.top + plot.height / 2, FindPainterColour(trend::kRise),
                                 FindPainterColour(trend::kFall));
  }
  // Drawn last so that the average stays visible over the price line and the bars.
  if (m_pAverages)
    PainterOf(this)->DrawIntLine(0, XTable(nFirst), m_pAverages + nFirst, nCount, nTop, nBottom,
                            FindPainterColour(trend::kAverageLine));
}

void CDrawTMajorIndexTrend::DrawRange(CDC* pDC, int nFirst, int nCount) {
  if (!pDC || !m_bEnabled || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  double dTop = 0, dBottom = 0;
  ShownValueRange(&dTop, &dBottom);
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(dBottom, dTop, m_dStep, m_nReference, m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  DrawSeries(nFirst, nCount);
  // The parent draws its title with this figure's painter, so the call must come before EndDraw.
  m_nTitleWidth = m_pParent ? m_pParent->DrawTitle(PainterOf(this)) : 0;
  PainterOf(this)->EndDraw(pDC);
}

void CDrawTMajorIndexTrend::Draw(CDC* pDC, int) {
  DrawRange(pDC, m_nFirstShown, ShownPoints(m_nPointCount));
  if (pDC && m_pPainter) DrawIndicatorTitle(pDC);
}

void CDrawTMajorIndexTrend::DrawThroughInterface(CDC* pDC, int nStart, int nCount) {
  // A negative start becomes 0 and the count is cut to the points left: 100 points asked from 200
  // out of 240 become 40. A start past the end still draws the grid and frame, because DrawSeries
  // turns away a count below one.
  const int nStartAt = std::max(nStart, 0);
  DrawRange(pDC, nStartAt, std::min(nCount, m_nPointCount - nStartAt));
}

// ---- Long/short and ADL ----

CDrawTMajorIndexLine::CDrawTMajorIndexLine(const RECT& rect, const int creation[4], const Texts& texts)
    : CIntradayIndicator(rect, creation, texts.axisColour), m_Texts(texts) {
  ChangePainterOptions(texts.painterBits, 0);
  m_nDivisor = 1;
  m_nDecimals = 0;
  RecalAxisScalePos();
  SetName(texts.name);
}

void CDrawTMajorIndexLine::SetData(const FigureSeriesUpdate& u, CViewObject* pView) {
  m_nPointCount = std::max(u.pointCount, 0);
  if (u.pointCount <= 0) {
    m_dTop = m_dBottom = m_dStep = 0;
    m_pValues = nullptr;
    m_nCursor = -1;
    return;
  }
  // Every update with points moves the cursor to the newest one, so the title shows the latest
  // value.
  m_nCursor = u.pointCount - 1;
  m_pValues = static_cast<const INT32*>(u.series[0]);
  // The old limits are cut to whole numbers like the scanned values, and must be taken before the
  // scan overwrites them.
  const double dOldTop = (INT32)m_dTop, dOldBottom = (INT32)m_dBottom;
  // The previous top and bottom go into the scan as starting values, so earlier points needn't be
  // read again.
  if (m_pValues)
    m_dTop = CKPMinuteFigure::ScanMaxValue(m_pValues, std::max(u.firstChanged, 0), u.pointCount, (INT32)m_dTop,
                                           &m_dBottom);
  AfterScan(dOldTop, dOldBottom, 0, pView);
}

void CDrawTMajorIndexLine::Draw(CDC* pDC, int) {
  if (!pDC || m_nRows < 1 || m_nTotalPoints < 1 || !m_pPainter) return;
  PainterOf(this)->BeginDraw(pDC);
  PainterOf(this)->SetValueRange(m_dBottom, m_dTop, m_dStep, 0.0, m_nDivisor, m_nDecimals, 0);
  PainterOf(this)->SetValueDivisions(m_nRows);
  PainterOf(this)->DrawGrid();
  PainterOf(this)->DrawFrame(0);
  // This early way out must close the painter's drawing too, and it skips both titles.
  if (m_Texts.frameOnlyWhenFlat && m_dTop == m_dBottom) {
    PainterOf(this)->EndDraw(pDC);
    return;
  }
  const int n = ShownPoints(m_nPointCount);
  if (m_pValues && n > 0 && XTable(m_nFirstShown)) {
    // A flat range still draws its line through the middle.
    const INT32 nTop = m_dTop == m_dBottom ? (INT32)m_dTop + 1 : (INT32)m_dTop;
    // A top and bottom of 37 become 38 and 36, which puts the value halfway and keeps the range
    // from being zero.
    const INT32 nBottom = m_dTop == m_dBottom ? (INT32)m_dBottom - 1 : (INT32)m_dBottom;
    PainterOf(this)->DrawIntLine(0, XTable(m_nFirstShown), m_pValues + m_nFirstShown,
                            std::min(n, (int)m_XTable.size() - m_nFirstShown), nTop, nBottom,
                            FindPainterColour(m_Texts.lineColour));
  }
  PainterOf(this)->EndDraw(pDC);
  // DrawValueTitle opens its own BeginDraw, so the figure's drawing has to be closed first.
  DrawValueTitle(pDC);
  DrawIndicatorTitle(pDC);
}

void CDrawTMajorIndexLine::DrawValueTitle(CDC* pDC) {
  if (!pDC || m_nCursor < 0 || !m_pValues || m_nCursor >= m_nPointCount || !m_pPainter) return;
  EraseTitleIfMoved(pDC);
  const double dDivisor = m_nDivisor > 0 ? m_nDivisor : 1;
  const TitleTextItem name = IxItem(m_Texts.title, 0.0, ColourOf(m_Texts.axisColour, 0xCCCC), 0);
  const TitleTextItem value =
      IxItem(m_Texts.label, m_pValues[m_nCursor] / dDivisor, ColourOf(m_Texts.lineColour, 0xFFFFFF), m_nDecimals);
  PainterOf(this)->BeginDraw(pDC);
  // The null pointer ends the list of items.
  PainterOf(this)->DrawTitleItems(&name, &value, nullptr);
  PainterOf(this)->EndDraw(pDC);
  // Remembers which point's value the title now shows.
  m_nDrawnCursor = m_nCursor;
}

CDrawTMajorIndexBBI::CDrawTMajorIndexBBI(const RECT& rect, const int creation[4])
    : CDrawTMajorIndexLine(rect, creation, kIxBbiTexts) {}

CDrawTMajorIndexADL::CDrawTMajorIndexADL(const RECT& rect, const int creation[4])
    : CDrawTMajorIndexLine(rect, creation, kIxAdlTexts) {}
