// Series through the painter: formula output lines in their drawing styles, the integer lines
// and sticks of the intraday figures, and the hit test over a formula line.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "chartlib/panes/KPMinuteFigure.h"
#include "charts/techchart/FigureLinks.h"
#include "charts/techchart/FigurePainter.h"
#include "core/tables/KLineRecord.h"
#include "formula/values/NumericValue.h"
#include "formula/values/SeriesValue.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"

namespace {

// The same number as kMissingInt. A double holds it exactly, so testing a value for it with == is
// reliable.
constexpr double kMissingValue = 2147483647.0;
constexpr INT32 kMissingInt = 0x7FFFFFFF;
// A value far outside the plot's range lies this many pixels off it at most: the line still
// leaves the plot towards it, and the coordinates stay well inside an int.
constexpr int kFarPixels = 1 << 24;

// Reads the k-th x position: entries are 8 bytes apart with a float in the first four, so k = 3
// reads bytes 24 to 27. Copying the bytes avoids any demand on alignment. The caller keeps k
// inside the array.
float XAt(const void* pX, int k) {
  float x;
  std::memcpy(&x, static_cast<const BYTE*>(pX) + 8 * (size_t)k, sizeof x);
  return x;
}

// An x position that a record can be placed at.
bool IsValidX(float x) { return x == x && x > -2147483648.0f && x < 2147483647.0f; }

// The stride is in bytes: 4 walks a plain INT32 array, 10 walks packed records that begin with the
// integer. In 10-byte records item 3 starts at byte 30, which no INT32 access may assume to be
// aligned, hence the copy.
INT32 IntAt(const BYTE* p, int i, int stride) {
  INT32 v;
  std::memcpy(&v, p + (size_t)i * stride, sizeof v);
  return v;
}

// The current pen and brush of a series, switched only when the colour changes.
class SeriesTools {
 public:
  // A brush may be passed to Use only if one was passed here too: the old brush is remembered at
  // this point, and the destructor puts a brush back only when it has one.
  SeriesTools(CDC* pDC, HPEN hPen, HBRUSH hBrush) : m_pDC(pDC) {
    m_hOldPen = pDC->SelectObject(hPen);
    m_hOldBrush = hBrush ? pDC->SelectObject(hBrush) : nullptr;
    m_hPen = hPen;
  }
  // Must run before the series' pens and brushes are deleted, because GDI does not delete an
  // object that is still selected. The drawing methods therefore keep the object in an inner block
  // and delete the handles after it.
  ~SeriesTools() {
    m_pDC->SelectObject(m_hOldPen);
    if (m_hOldBrush) m_pDC->SelectObject(m_hOldBrush);
  }
  SeriesTools(const SeriesTools&) = delete;
  SeriesTools& operator=(const SeriesTools&) = delete;
  // A null handle leaves the selected object in place but is still recorded, so the next real
  // handle is selected again even if it never left the device context.
  void Use(HPEN hPen, HBRUSH hBrush) {
    if (hPen && hPen != m_hPen) m_pDC->SelectObject(hPen);
    if (hBrush && hBrush != m_hBrush) m_pDC->SelectObject(hBrush);
    m_hPen = hPen;
    m_hBrush = hBrush;
  }

 private:
  CDC* m_pDC;
  HGDIOBJ m_hOldPen, m_hOldBrush;
  HPEN m_hPen = nullptr;
  HBRUSH m_hBrush = nullptr;
};

}  // namespace

// ---- Integer series ----

void CFigurePainter::DrawSticks(const void* pX, const BYTE* pCompare, int nStride, const INT32* pValues, int nCount,
                                INT32 nMax, INT32 nMin, const ColorItem* pRise, const ColorItem* pFall) {
  // A range that is empty or upside down is refused, which also keeps the division by nMax - nMin
  // below away from zero.
  if (!m_dc || !pX || !pValues || nMax <= nMin || nCount <= 0) return;
  HPEN hRise = MakePen(pRise), hFall = MakePen(pFall);
  {
    SeriesTools tools(m_dc, hRise, nullptr);
    for (int i = 0; i < nCount; ++i) {
      const float x = XAt(pX, i);
      if (!IsValidX(x)) continue;
      // The colour follows the compared series, not the height of the stick: equal to or above the
      // item before it counts as rising. The first item has none before it and keeps the pen
      // selected at the start, the rising one; without pCompare every stick does.
      if (i > 0 && pCompare)
        tools.Use(IntAt(pCompare, i, nStride) >= IntAt(pCompare, i - 1, nStride) ? hRise : hFall, nullptr);
      const INT32 v = pValues[i];
      // A value at the bottom of the range has no height, so it gets no stick.
      if (v == nMin) continue;
      CPoint a, b;
      WorldToPixelF(&a, x - m_plot.left, 1.0f);
      // Worked in double, so that v - nMin cannot overflow an INT32. With a height of 200 and a
      // range of 0 to 100, the value 50 gives 100.5 before the conversion to int, and then 1 is
      // taken off.
      const int nTop = SaturatedInt(((double)v - nMin) * m_plot.height / ((double)nMax - nMin) + 0.5, kFarPixels) - 1;
      WorldToPixelF(&b, x - m_plot.left, (float)nTop);
      m_dc->MoveTo(a);
      m_dc->LineTo(b);
    }
  }
  for (HPEN h : {hRise, hFall})
    if (h) ::DeleteObject(h);
}

void CFigurePainter::DrawSticksByRecord(const void* pX, const BYTE* pRecords, const INT32* pValues, int nCount,
                                        INT32 nMax, INT32 nMin, const ColorItem* pRise, const ColorItem* pFall) {
  // The compared integer is the first field of each 10-byte record; the stick heights still come
  // from pValues.
  DrawSticks(pX, pRecords, 10, pValues, nCount, nMax, nMin, pRise, pFall);
}

void CFigurePainter::DrawSticksByValue(const void* pX, const INT32* pCompare, const INT32* pValues, int nCount,
                                       INT32 nMax, INT32 nMin, const ColorItem* pRise, const ColorItem* pFall) {
  // Both series are plain INT32 arrays here, so the compared one advances by 4 bytes.
  DrawSticks(pX, reinterpret_cast<const BYTE*>(pCompare), 4, pValues, nCount, nMax, nMin, pRise, pFall);
}

void CFigurePainter::DrawCentredSticks(const void* pX, const INT32* pValues, int nCount, INT32 nMax,
                                       const ColorItem* pRise, const ColorItem* pFall) {
  // The zero line lies at half the plot's height when there are value divisions, and at the plot's
  // top when there are none.
  const int yMiddle = m_plot.top + (m_valueDivisions ? m_plot.height / 2 : 0);
  DrawZeroLineBars(pX, pValues, nCount, nMax, m_plot.height, yMiddle, pRise, pFall);
}

void CFigurePainter::DrawZeroLineBars(const void* pX, const INT32* pValues, int nCount, INT32 nSpan, int nSpanPixels,
                                      int yZero, const ColorItem* pRise, const ColorItem* pFall) {
  if (!m_dc || !pX || !pValues || nCount <= 0 || nSpan == 0) return;
  HPEN hRise = MakePen(pRise), hFall = MakePen(pFall);
  {
    SeriesTools tools(m_dc, hRise, nullptr);
    for (int i = 0; i < nCount; ++i) {
      const INT32 v = pValues[i];
      const float x = XAt(pX, i);
      // A zero gets no bar, not even a dot on the zero line.
      if (v == kMissingInt || v == 0 || !IsValidX(x)) continue;
      // The length keeps the sign of the value, so one subtraction from yZero sends positive bars
      // up and negative ones down.
      const int len = SaturatedInt((double)nSpanPixels * v / nSpan + 0.5, kFarPixels);
      tools.Use(v > 0 ? hRise : hFall, nullptr);
      // x is taken as a pixel position as it stands, whereas DrawSticks makes it relative to the
      // plot and converts it with WorldToPixelF.
      m_dc->MoveTo((int)x, yZero);
      // LineTo leaves out its end pixel, so the end is set one pixel further from the zero line. A
      // length of 40 covers yZero to yZero - 40, a length of -40 covers yZero to yZero + 40.
      m_dc->LineTo((int)x, v > 0 ? yZero - len - 1 : yZero - len + 1);
    }
  }
  for (HPEN h : {hRise, hFall})
    if (h) ::DeleteObject(h);
}

// An integer line; a missing value breaks it. The continuation of style 0x20000000 ends at the
// plot's right edge (world x is counted from the plot's left).
void CFigurePainter::DrawIntSeries(DWORD dwStyle, const void* pX, const BYTE* pValues, int nStride, int nCount,
                                   INT32 nMax, INT32 nMin, const ColorItem* pItem, BOOL bMarked, BOOL bSpaced) {
  // Only an empty range is refused. With nMax below nMin the divisor turns negative and the line
  // is drawn mirrored, unlike in DrawSticks, which draws nothing then.
  if (!m_dc || !pX || !pValues || nCount < 1 || nMax == nMin) return;
  HPEN hPen = MakePen(pItem);
  HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
  // True while the device context's current position is the last point of an unbroken run, so that
  // the next point can be joined with LineTo alone.
  bool bRun = false;
  int nLastOffset = 0;
  bool bAny = false;
  int nMarkedX = -1000000;
  for (int i = 0; i < nCount; ++i) {
    const INT32 v = IntAt(pValues, i, nStride);
    const float x = XAt(pX, i);
    if (v == kMissingInt) {
      bRun = false;
      continue;
    }
    // A bad x position skips the point without ending the run: the next good point is joined
    // straight to the last one drawn.
    if (!IsValidX(x)) continue;
    const int nOffset = SaturatedInt(((double)v - nMin) * m_plot.height / ((double)nMax - nMin), kFarPixels);
    CPoint pt;
    WorldToPixelF(&pt, x - m_plot.left, (float)nOffset);
    if (!bRun) {
      m_dc->MoveTo(pt);
      bRun = true;
    } else {
      m_dc->LineTo(pt);
      // The flag is the low bit of the byte after the integer in the previous record, but the icon
      // goes to the x of the present point, at the top of the plot. The stride must therefore
      // exceed 4 whenever bMarked is set; DrawMarkedLine, with 10, is the caller that sets it.
      if (bMarked && i > 0 && (pValues[(size_t)(i - 1) * nStride + 4] & 1)) {
        DrawMarkerAt(x - m_plot.left, m_plot.top, MARKER_ICON, 10);
        // The next segment starts from the current position, so it is put back on the point
        // whatever the marker drawing did to it.
        m_dc->MoveTo(pt);
      }
      if (bSpaced) {
        DrawSpacedMarker((int)(x - m_plot.left), nOffset, &nMarkedX, m_plot.width / 10);
        m_dc->MoveTo(pt);
      }
    }
    nLastOffset = nOffset;
    bAny = true;
  }
  // Extends the line level from its last point. If the series ends in missing values the run is
  // broken and nothing is added.
  if ((dwStyle & 0x20000000) && bAny && bRun) {
    CPoint pt;
    WorldToPixelF(&pt, (float)m_plot.width, (float)nLastOffset);
    m_dc->LineTo(pt);
  }
  if (hPen) {
    m_dc->SelectObject(hOld);
    ::DeleteObject(hPen);
  }
}

void CFigurePainter::DrawIntLine(DWORD dwStyle, const void* pX, const INT32* pValues, int nCount, INT32 nMax,
                                 INT32 nMin, const ColorItem* pItem) {
  DrawIntSeries(dwStyle, pX, reinterpret_cast<const BYTE*>(pValues), 4, nCount, nMax, nMin, pItem, FALSE, FALSE);
}

void CFigurePainter::DrawMarkedLine(DWORD dwStyle, const void* pX, const BYTE* pRecords, int nCount, INT32 nMax,
                                    INT32 nMin, const ColorItem* pItem, BOOL bSpaced) {
  DrawIntSeries(dwStyle, pX, pRecords, 10, nCount, nMax, nMin, pItem, TRUE, bSpaced);
}

// ---- Formula output lines ----

void CFigurePainter::DrawFormulaLine(DWORD dwStyle, const void* pX, int, int nXCount, const SeriesValue* pValues,
                                     int nFirst, int nCount, int nBarWidth, const ColorItem* pLine,
                                     const ColorItem* pRiseLine, const ColorItem* pFallLine,
                                     const ColorItem* pRiseFill, const ColorItem* pFallFill, int nLineIndex,
                                     const SHORT* pSideBySide, int nRecordOffset) {
  // Both nCount and nXCount limit the loop below, so the value and x arrays may differ in length.
  if (!m_dc || !pX || !pValues || (dwStyle & 0x10000) || nCount < 1 || nXCount < 1 || nFirst < 0 ||
      nFirst >= nCount)
    return;
  if (dwStyle & 0x100) {
    // Values that carry drawing items: each item draws itself with the line's pen.
    HPEN hItemPen = MakePen(pLine);
    HGDIOBJ hOld = hItemPen ? m_dc->SelectObject(hItemPen) : nullptr;
    DrawItemSeries(pX, nXCount, pValues, nFirst, nCount, nBarWidth, pLine);
    if (hItemPen) {
      m_dc->SelectObject(hOld);
      ::DeleteObject(hItemPen);
    }
    return;
  }
  HPEN hLine = MakePen(pLine), hRise = MakePen(pRiseLine), hFall = MakePen(pFallLine);
  HBRUSH hRiseBrush = ::CreateSolidBrush(pRiseFill ? pRiseFill->colour : 0);
  HBRUSH hFallBrush = ::CreateSolidBrush(pFallFill ? pFallFill->colour : 0);
  const bool bSigned = (dwStyle & (0x4 | 0x2)) != 0;
  const int nShift = pSideBySide && nLineIndex > 0 ? nLineIndex * pSideBySide[1] : 0;
  const int nZero = ValueToOffset(0.0);
  int nMarkedX = -1000000;
  // A plain line of a solid one-pixel pen goes out as polylines, one per unbroken run: the
  // same pixels as its segments drawn one by one. Other pens (dashes run on over a polyline)
  // and a line marked as selected (its marks lie between the segments) draw segment by
  // segment.
  const bool bPlain = !(dwStyle & (0x1 | 0x4 | 0x2 | 0x8 | 0x10 | 0x20 | 0x40 | 0x200 | 0x8000));
  const bool bRuns = bPlain && IsThinSolidPen(pLine) && m_hitKind != nLineIndex;
  // Bars of thin solid pens on a screen are filled and edged with rectangles: the pixels a
  // rectangle figure gives them, without building its shape.
  const bool bThinBars = bSigned && IsThinSolidPen(pRiseLine) && IsThinSolidPen(pFallLine) && !m_dc->IsPrinting() &&
                         m_dc->GetMapMode() == MM_TEXT && m_dc->GetROP2() == R2_COPYPEN;
  HBRUSH hRiseEdge = bThinBars ? ::CreateSolidBrush(pRiseLine->colour) : nullptr;
  HBRUSH hFallEdge = bThinBars ? ::CreateSolidBrush(pFallLine->colour) : nullptr;
  // Corners may come in any order. As with Rectangle, the right and bottom edges are exclusive:
  // from (10, 20) to (14, 25) the fill covers x 11 to 12 and y 21 to 23, and the edge takes rows
  // 20 and 24 and columns 10 and 13. Parts left without area in narrow or flat bars are skipped.
  auto edgedBar = [&](int x0, int y0, int x1, int y1, HBRUSH hFill, HBRUSH hEdge) {
    const int l = std::min(x0, x1), r = std::max(x0, x1), t = std::min(y0, y1), b = std::max(y0, y1);
    if (r - l <= 1 && b - t <= 1) return;  // a one-pixel figure draws nothing
    const HDC hdc = m_dc->GetSafeHdc();
    const RECT parts[5] = {{l + 1, t + 1, r - 1, b - 1}, {l, t, r, t + 1}, {l, b - 1, r, b}, {l, t + 1, l + 1, b - 1},
                           {r - 1, t + 1, r, b - 1}};
    for (int k = 0; k < 5; ++k)
      if (parts[k].left < parts[k].right && parts[k].top < parts[k].bottom) ::FillRect(hdc, &parts[k], k ? hEdge : hFill);
  };
  std::vector<POINT> run;
  // A single point draws nothing. Polyline does not move the current position, so MoveTo leaves it
  // where separate LineTo calls would have.
  auto flush = [&] {
    if (run.size() >= 2) {
      m_dc->Polyline(run.data(), (int)run.size());
      m_dc->MoveTo(run.back());
    }
    run.clear();
  };
  {
    SeriesTools tools(m_dc, bSigned ? hRise : hLine, bSigned ? hRiseBrush : nullptr);
    // -1 says that no point comes before in the run; ptLast has a meaning only when nLast is
    // something else.
    int nLast = -1;
    CPoint ptLast;
    CRect rcPrevious(-1, -1, -1, -1);
    for (int i = nFirst; i < nCount && i < nXCount; ++i) {
      const double v = pValues[i].value;
      if (v == kMissingValue) {
        nLast = -1;
        if (bRuns) flush();
        continue;
      }
      const float x = XAt(pX, i);
      if (!IsValidX(x)) continue;
      const int nOffset = ValueToOffset(v);
      const float wx = x - m_plot.left;
      // The rectangle is in plot offsets, where the larger value is the top. With zero at 50, a
      // value at 80 gives top 80 and bottom 51. A width of 5 at wx 20 covers 18 up to 23, because
      // the halving is in integers.
      CRect bar((int)(wx - nBarWidth / 2) + nShift, std::max(nOffset, nZero), 0, std::min(nOffset, nZero));
      bar.right = bar.left + nBarWidth;
      bar.bottom += 1;
      CPoint pt;
      WorldToPixelF(&pt, wx, (float)nOffset);
      // On a crowded plot neighbours can fall on the same pixels. An equal rectangle means the
      // same offset at the same whole x, so drawing it again is skipped, but the point still
      // becomes the start of the next segment.
      if (bar == rcPrevious && !(dwStyle & 0x100)) {
        nLast = nOffset;
        ptLast = pt;
        if (bRuns) {
          // The next segment starts here, none ends here.
          flush();
          run.push_back(pt);
        }
        continue;
      }
      rcPrevious = bar;
      CPoint a, b;
      WorldToPixelF(&a, (float)bar.left, (float)bar.top);
      WorldToPixelF(&b, (float)bar.right, (float)bar.bottom);
      if (bSigned) {
        bool bRise;
        // With 0x2 the sign of the value picks the colour, zero counting as rising. With 0x4
        // alone, or with both styles and a negative value, the record decides: under both, 3 is
        // rising by its sign while -3 asks IsRisingAt. nRecordOffset turns the series index into a
        // record index.
        if ((dwStyle & 0x2) && !((dwStyle & 0x4) && v < 0))
          bRise = v >= 0;
        else
          bRise = IsRisingAt(nRecordOffset + i);
        tools.Use(bRise ? hRise : hFall, bRise ? hRiseBrush : hFallBrush);
        // Style 0x2 on its own draws thin sticks, unless the line's pen style is -100, which gives
        // it full bars like 0x4.
        if ((dwStyle & 0x4) || (pLine && pLine->penStyle == -100)) {
          // Happens when the value lies one offset above or below zero: 51 against a zero of 50
          // gives top 51 and bottom 50 + 1. A rectangle without height would show nothing, so a
          // level line stands in for it.
          if (a.y == b.y) {
            m_dc->MoveTo(a.x, a.y - 1);
            m_dc->LineTo(b.x, a.y - 1);
          } else if (bThinBars) {
            edgedBar(a.x, a.y, b.x, b.y, bRise ? hRiseBrush : hFallBrush, bRise ? hRiseEdge : hFallEdge);
          } else {
            m_dc->Rectangle(a.x, a.y, b.x, b.y);
          }
        } else {
          m_dc->MoveTo(pt.x, a.y);
          m_dc->LineTo(pt.x, b.y - 1);
        }
      } else if (dwStyle & 0x200) {
        if (a.y == b.y) {
          m_dc->MoveTo(a.x, a.y - 1);
          m_dc->LineTo(b.x, a.y - 1);
        } else {
          GetPublicData()->DrawShadedBar(m_dc, a.x, a.y, b.x, b.y, 1, pLine ? pLine->colour : 0, 0);
        }
      } else if (dwStyle & 0x8) {
        m_dc->MoveTo(pt.x, a.y);
        m_dc->LineTo(pt.x, b.y);
        // Besides its stick to the zero line, each point is joined to the one before, unless a
        // missing value lies between.
        if (nLast != -1 && i > 0) {
          m_dc->MoveTo(ptLast);
          m_dc->LineTo(pt);
        }
        nLast = nOffset;
      } else if (dwStyle & 0x1) {
        CPoint zero;
        WorldToPixelF(&zero, wx, (float)nZero);
        m_dc->MoveTo(pt.x, zero.y);
        m_dc->LineTo(pt);
      } else if (dwStyle & (0x10 | 0x20 | 0x40)) {
        // Every point carries its mark, the last one included.
        if (dwStyle & 0x10)
          DrawMarker(pt.x, pt.y, MARKER_PLUS, 4);
        else if (dwStyle & 0x20)
          DrawMarker(pt.x, pt.y, MARKER_CIRCLE, nBarWidth);
        else
          DrawMarker(pt.x, pt.y, MARKER_FILLED_CIRCLE, 1);
        nLast = nOffset;
      } else if (dwStyle & 0x8000) {
        if (nLast != -1 && i > 0) {
          // Two points at the same height enclose no area to shade, so a level line is drawn
          // instead.
          if (ptLast.y == pt.y) {
            m_dc->MoveTo(ptLast.x, pt.y - 1);
            m_dc->LineTo(pt.x, pt.y - 1);
          } else {
            CRect band(ptLast, pt);
            // The line may rise or fall from point to point, so the corners are put in order
            // before they are passed on as left, top, right and bottom.
            band.NormalizeRect();
            GetPublicData()->DrawShadedBar(m_dc, band.left, band.top, band.right, band.bottom, 1,
                                           pLine ? pLine->colour : 0, 0);
          }
        }
        nLast = nOffset;
      } else if (bRuns) {
        if (nLast == -1) flush();
        run.push_back(pt);
        nLast = nOffset;
      } else {
        if (nLast != -1 && i > 0) {
          // Each segment sets its own start, since the marks of a selected line are drawn in
          // between and may move the current position.
          m_dc->MoveTo(ptLast);
          m_dc->LineTo(pt);
        }
        nLast = nOffset;
      }
      ptLast = pt;
      // m_hitKind is set by HitTestFormulaLine; the line with that index gets its marks here,
      // spaced by a tenth of the plot's width.
      if (m_hitKind == nLineIndex) DrawSpacedMarker(bar.left, nOffset, &nMarkedX, m_plot.width / 10);
    }
    // The last run has no missing value after it to send it out, and it must be drawn while the
    // pen is still selected.
    if (bRuns) flush();
    if (dwStyle & 0x1000) {
      // The zero line ends at the plot's right edge: world x counts from the plot's left.
      tools.Use(hLine, nullptr);
      CPoint a, b;
      WorldToPixelF(&a, 0.0f, (float)nZero);
      WorldToPixelF(&b, (float)m_plot.width, (float)nZero);
      m_dc->MoveTo(a);
      m_dc->LineTo(b);
    }
  }
  for (HGDIOBJ h : {(HGDIOBJ)hLine, (HGDIOBJ)hRise, (HGDIOBJ)hFall, (HGDIOBJ)hRiseBrush, (HGDIOBJ)hFallBrush,
                    (HGDIOBJ)hRiseEdge, (HGDIOBJ)hFallEdge})
    if (h) ::DeleteObject(h);
}

// Walks the values as DrawFormulaLine does and returns the index of the first one hit, or -1. A
// hit on a joining segment returns its right-hand point: between items 4 and 5 that is 5.
int CFigurePainter::HitTestFormulaLine(DWORD dwStyle, POINT point, const void* pX, int, int nXCount,
                                       const SeriesValue* pValues, int nFirst, int nCount,
                                       const KLineRecord* pRecords, int nBarWidth, int nLineIndex, int nExtra,
                                       const SHORT* pSideBySide) {
  if (!pX || !pValues || (dwStyle & 0x10000) || nXCount < 1 || nCount < 1 || nFirst < 0 || nFirst > nCount - 1)
    return -1;
  int nPrevious = -1, nPreviousX = 0;
  const int z0 = ValueToOffset(0.0);
  for (int i = nFirst; i < nCount && i < nXCount; ++i) {
    const double v = pValues[i].value;
    if (v == kMissingValue) {
      nPrevious = -1;
      continue;
    }
    const float x = XAt(pX, i);
    if (!IsValidX(x)) continue;
    const int xp = (int)(x - m_plot.left), l = (int)(x - m_plot.left - nBarWidth / 2);
    const int vo = ValueToOffset(v);
    int z = z0;
    int nHit;
    // The target is the record's span from high to low, not the height of the value; the value
    // only says, by not being zero, that there is something to hit at this record.
    if (dwStyle & 0x40000) {
      if (!pRecords) return -1;
      if (v == 0) continue;
      const KLineRecord& r = pRecords[i];
      nHit = HitTestShape(dwStyle, point, CRect(l, ValueToOffset(r.m_lHigh), l + nBarWidth, ValueToOffset(r.m_lLow)),
                          nLineIndex, 0, nExtra);
    } else if (dwStyle & (0x4 | 0x200)) {
      // When zero lies below the value range its offset is negative, and the bar is tested only
      // down to offset 0.
      if (z < 0) z = 0;
      CRect rc(l, vo, l + nBarWidth, z);
      if ((dwStyle & 0x200) && pSideBySide && nLineIndex != 0) rc.OffsetRect(nLineIndex * pSideBySide[1], 0);
      nHit = HitTestShape(dwStyle, point, rc, nLineIndex, 0, 0);
    } else if (dwStyle & (0x2 | 0x1)) {
      nHit = HitTestShape(dwStyle, point, CRect(xp, vo, xp, z), nLineIndex, 0, 0);
    } else if (dwStyle & 0x8) {
      nHit = HitTestShape(dwStyle, point, CRect(xp, vo, xp, z), nLineIndex, 0, 0);
      if (nHit == 0 && nPrevious != -1)
        nHit = HitTestShape(0, point, CRect(nPreviousX, nPrevious, xp, vo), nLineIndex, 0, 0);
      nPrevious = vo;
    } else {
      nHit = 0;
      if (dwStyle & (0x10 | 0x20 | 0x40)) return -1;  // points are never hit
      if (nPrevious != -1) nHit = HitTestShape(dwStyle, point, CRect(nPreviousX, nPrevious, xp, vo), nLineIndex, 0, 0);
      nPrevious = vo;
    }
    nPreviousX = xp;
    // A result of 2 ends the whole search without a hit, while 0 goes on to the next value.
    if (nHit == 2) return -1;
    if (nHit == 1) {
      // Remembering the line is what makes DrawFormulaLine mark it. With 0x4000 the index is still
      // returned, but the selection stays as it was.
      if (!(dwStyle & 0x4000)) m_hitKind = (WORD)nLineIndex;
      return i;
    }
  }
  return -1;
}

// ---- Icons at value points ----

void CFigurePainter::DrawIconsAt(const CFigureIconItem* const* ppItems, int nFirst, int nCount, const ColorItem* pItem) {
  CImageList* pImages = GetPublicData()->m_pPictureList;
  if (!m_dc || !ppItems || nCount < 1 || nFirst < 0) return;
  HPEN hPen = MakePen(pItem);
  HGDIOBJ hOld = hPen ? m_dc->SelectObject(hPen) : nullptr;
  // A range too small to divide by counts as 1.
  auto range = [](double r) { return r > -0.000005 && r < 0.00005 ? 1.0 : r; };
  const double dH = range(m_hMax - m_hMin), dV = range(m_valueMax - m_valueMin);
  const PlotRegion& p = m_plot;
  for (int i = nFirst; i < nCount && pImages; ++i) {
    const CFigureIconItem* pIcon = ppItems[i];
    // An icon needs both coordinates: value is the horizontal one, and extra holds the vertical
    // one.
    if (!pIcon || pIcon->point.value == kMissingValue || !pIcon->point.extra) continue;
    // The scale leaves 8 pixels free at each side. With left 100 and width 216, a value halfway
    // through the range gives 100 + 8 + 100 = 208, and the image is placed 8 pixels before that,
    // at 200. Values outside the range are held at the plot's edge.
    const int x = std::max(p.left, p.left + 8 + (int)((pIcon->point.value - m_hMin) / dH * (p.width - 16)));
    // Counted upwards from the bottom, because pixel y grows downwards while values grow upwards.
    const int y = std::max(p.top, p.bottom - 8 - (int)((pIcon->point.extra->number - m_valueMin) / dV * (p.height - 16)));
    DrawListImage(pImages, m_dc, pIcon->GetIconIndex(), std::min(x, p.right) - 8, std::min(y, p.bottom) - 8, 1, CRect());
  }
  if (hPen) {
    m_dc->SelectObject(hOld);
    ::DeleteObject(hPen);
  }
}
