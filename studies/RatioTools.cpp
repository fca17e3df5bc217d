/*
 * Turns two anchor points and a row of ratios into the lines of the percentage, golden, cycle,
 * Fibonacci, parallel, Gann and speed studies. A positive ratio marks a used slot, any other value
 * an unused one. GetSegment maps a number counted from 1 to a piece of line on the screen and
 * answers an empty segment where there is nothing to draw, which the drawing loops skip. Segments
 * are worked out again at every call from the anchors, which hold times and values, while the
 * extra parallels are set off in pixels. Dragging a handle changes the anchors, a ratio or the
 * pixel offset, and the next drawing follows from that.
 */
#include "platform/platform.h"
#include "studies/RatioTools.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "charts/techchart/FigurePainter.h"
#include "platform/afx/wnd/DC.h"
#include "platform/sys/files/Archive.h"

namespace {
// The view's style bit that hides the ratio labels while a study is dragged.
constexpr DWORD kStyleLabelsHidden = 0x200000;
// The answer for a handle that does not exist or cannot be shown; the parallel line's GetSegment
// tests for it.
constexpr POINT kNoHandle{-1, -1};

// The right and bottom edges count as inside, unlike in CRect::PtInRect.
BOOL InRect(const CRect& rc, int x, int y) { return x >= rc.left && x <= rc.right && y >= rc.top && y <= rc.bottom; }

HCURSOR SizeCursor(LPCSTR pszId) { return ::LoadCursor(nullptr, pszId); }
}  // namespace

// The count is not written to the archive, so loading must ask for as many ratios as were stored.
// An infinite or NaN ratio ends the load with an exception, before it can reach the coordinate
// arithmetic.
void SerializeStudyRatios(CArchive& ar, double* pRatios, int nCount) {
  if (ar.IsStoring()) {
    for (int i = 0; i < nCount; ++i) ar << pRatios[i];
    return;
  }
  for (int i = 0; i < nCount; ++i) {
    ar >> pRatios[i];
    if (!std::isfinite(pRatios[i])) AfxThrowArchiveException(CArchiveException::badSchema);
  }
}

// ---- The ratio base ----

CDrawRatioStudy::CDrawRatioStudy(const RECT& rect, CKPMinuteFigure* pFigure, DWORD dwFlags,
                                 std::initializer_list<double> defaults)
    : CDrawLineStudy(rect, pFigure) {
  // Added to the style the base class has set, not put in its place. Defaults beyond the last slot
  // are dropped.
  m_dwStyle |= dwFlags;
  int i = 0;
  for (double d : defaults)
    if (i < STUDY_RATIO_COUNT) m_Ratios[i++] = d;
}

// Called in the body of a tool's constructor, when the base has already put the default ratios in
// place, so the loaded settings work on top of them.
void CDrawRatioStudy::LoadToolSettings() {
  LoadSettings(GetSection());
  LoadRatios(GetSection(), m_Ratios, STUDY_RATIO_COUNT);
}

// Counts the positive slots wherever they stand. Callers use the count as a bound for slot
// numbers, so the used slots should come first, without gaps.
int CDrawRatioStudy::GetRatioCount() const {
  int n = 0;
  for (double r : m_Ratios)
    if (r > 0) ++n;
  return n;
}

void CDrawRatioStudy::SerializeTail(CArchive& ar) { SerializeStudyRatios(ar, m_Ratios, STUDY_RATIO_COUNT); }

// Without a figure or a view the labels are shown.
BOOL CDrawRatioStudy::LabelsHidden() const {
  CViewObject* pView = m_pFigure ? m_pFigure->GetOwnerView() : nullptr;
  return pView && pView->TestStateFlags(kStyleLabelsHidden) != 0;
}

void CDrawRatioStudy::DrawLabel(CDC* pDC, int x, int y, const CString& strText) {
  // The box ends at y, so the text stands above the line it belongs to; text beyond 60 pixels is
  // clipped.
  CRect rc(x, y - 20, x + 60, y);
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  const COLORREF crOld = pDC->SetTextColor(m_Pen.colour);
  pDC->DrawText(strText, &rc, 0);
  pDC->SetTextColor(crOld);
  pDC->SetBkMode(nOldMode);
}

void CDrawRatioStudy::DrawSegments(CDC* pDC, int nCount) {
  for (int i = 1; i <= nCount; ++i) {
    const CLineSegment seg = GetSegment(i);
    if (seg.IsEmpty()) continue;
    pDC->MoveTo(seg.x1, seg.y1);
    pDC->LineTo(seg.x2, seg.y2);
  }
}

// ---- Percentage, band and golden lines ----

CDrawLevelLines::CDrawLevelLines(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults,
                                 BOOL bGolden)
    : CDrawRatioStudy(rect, pFigure, STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT, defaults), m_bGolden(bGolden) {}

// Two handles for the end points and one per ratio. The non-golden tools have one more, number 3,
// so their first ratio is moved by handle 4.
int CDrawLevelLines::GetHandleCount() { return GetRatioCount() + (m_bGolden ? 2 : 3); }

POINT* CDrawLevelLines::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  *pPoint = kNoHandle;
  if (!m_pFigure) return pPoint;
  if (nHandle == 1) {
    *pPoint = Point1();
  } else if (nHandle == 2) {
    *pPoint = Point2();
  } else {
    // The slot is tested for its range before it is read, since any handle number may be asked
    // for. From (100, 300) to (200, 100) a ratio of 0.25 puts the handle at (125, 250).
    const int r = nHandle - FirstRatioHandle();
    if (r >= 0 && r < STUDY_RATIO_COUNT && m_Ratios[r] > 0) {
      // Where the level crosses the line from point 1 to point 2.
      const POINT p1 = Point1(), p2 = Point2();
      *pPoint = POINT{(int)(p1.x + (p2.x - p1.x) * m_Ratios[r]), (int)(p1.y + (p2.y - p1.y) * m_Ratios[r])};
    }
  }
  return pPoint;
}

// A negative number stands for the whole line. For the non-golden tools an unused slot has no
// cursor, and the answer is null.
HCURSOR CDrawLevelLines::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return SizeCursor(IDC_SIZENWSE);
  if (nHandle == 3) return SizeCursor(IDC_ARROW);
  if (nHandle < 0) return SizeCursor(IDC_SIZEALL);
  if (m_bGolden) return SizeCursor(IDC_SIZEALL);
  const int r = nHandle - 4;
  if (r >= 0 && r < STUDY_RATIO_COUNT && m_Ratios[r] > 0) return SizeCursor(IDC_SIZENS);
  return nullptr;
}

void CDrawLevelLines::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (!m_pFigure) return;
  if (nHandle == 1 || nHandle == 2 || nHandle < 0) return MoveLineHandle(nHandle, x, y, pView);
  // A golden line moves whole by any other handle.
  if (m_bGolden) return MoveLineHandle(-1, x, y, pView);
  const int r = nHandle - 4;
  if (r < 0 || r >= STUDY_RATIO_COUNT || !(m_Ratios[r] > 0)) return;
  // The ratio is measured on the rectangle, so that is first brought in line with the anchors. Its
  // top belongs to point 1 and may lie below its bottom, which is why the limits are taken with
  // min and max.
  RectFromAnchors();
  const int y1 = m_rcCurrent.top, y2 = m_rcCurrent.bottom;
  // The level stays between the two points.
  if (y1 == y2 || y <= std::min(y1, y2) || y >= std::max(y1, y2)) return;
  // With point 1 at height 300 and point 2 at 100, a drop at 250 gives 50 / 200 = 0.25. The limits
  // above keep the result between 0 and 1, so a drag cannot turn the slot into an unused one.
  m_Ratios[r] = (double)(y1 - y) / (double)(y1 - y2);
  if (pView) pView->RedrawObject(m_pFigure);
}

CLineSegment CDrawLevelLines::GetSegment(int i) {
  // A reference, not a copy: the widening of a single time below stays in the study's anchors.
  LineStudyAnchors& a = m_Anchors;
  // Levels of a single time are one bar wide before their extension.
  if (a.time1 == a.time2) a.time2 += 1;
  // Segments 1 and 2 are the levels of the two anchor values. Ratio slots start at segment 3 for
  // every level tool, even where the matching handle is number 4.
  if (i == 1) return ClipSegment(a.time1, a.value1, a.time2, a.value1, m_dwStyle);
  if (i == 2) return ClipSegment(a.time1, a.value2, a.time2, a.value2, m_dwStyle);
  if (i < 3 || i > 2 + STUDY_RATIO_COUNT || !(m_Ratios[i - 3] > 0)) return CLineSegment();
  // The level is found between the values, not between pixels: values 10 and 20 with ratio 0.375
  // give 13.75.
  const double v = a.value1 + m_Ratios[i - 3] * (a.value2 - a.value1);
  return ClipSegment(a.time1, v, a.time2, v, m_dwStyle);
}

void CDrawLevelLines::DrawShape(CDC* pDC) {
  const BOOL bLabels = !LabelsHidden();
  // The handle count serves as the segment count. For the non-golden tools it reaches one slot
  // past the packed ratios, where GetSegment answers an empty segment.
  const int nCount = GetHandleCount();
  for (int i = 1; i <= nCount; ++i) {
    const CLineSegment seg = GetSegment(i);
    if (seg.IsEmpty()) continue;
    pDC->MoveTo(seg.x1, seg.y1);
    pDC->LineTo(seg.x2, seg.y2);
    // The two anchor levels carry no label. A ratio of 0.618 reads "0.618" on a golden line, and
    // 0.125 reads "12.50%" on the others.
    if (!bLabels || i < 3) continue;
    CString text;
    if (m_bGolden)
      text.Format("%.3f", m_Ratios[i - 3]);
    else
      text.Format("%.2f%%", m_Ratios[i - 3] * 100);
    DrawLabel(pDC, std::min(seg.x1, seg.x2), seg.y1, text);
  }
}

CDrawPercentLine::CDrawPercentLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawPercentLine(rect, pFigure, {0.125, 0.25, 0.33, 0.375, 0.5, 0.625, 0.667, 0.75, 0.875}) {
  LoadToolSettings();
}

// Sets the defaults without loading settings, so that a derived tool such as the band line can
// pass its own ratios and load once, in its own constructor.
CDrawPercentLine::CDrawPercentLine(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults)
    : CDrawLevelLines(rect, pFigure, defaults, FALSE) {}

CDrawBandLine::CDrawBandLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawPercentLine(rect, pFigure, {0.25, 0.33, 0.5}) {
  LoadToolSettings();
}

CDrawGoldenLine::CDrawGoldenLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawLevelLines(rect, pFigure, {0.236, 0.382, 0.5, 0.618, 1.618, 2.618}, TRUE) {
  LoadToolSettings();
}

// ---- Cycle and Fibonacci lines ----

CDrawCycleLine::CDrawCycleLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawCycleLine(rect, pFigure, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}) {
  LoadToolSettings();
}

CDrawCycleLine::CDrawCycleLine(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults)
    : CDrawRatioStudy(rect, pFigure, STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT, defaults) {}

POINT* CDrawCycleLine::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  *pPoint = nHandle == 1 ? Point1() : nHandle == 2 ? Point2() : kNoHandle;
  return pPoint;
}

HCURSOR CDrawCycleLine::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return SizeCursor(IDC_SIZENWSE);
  if (nHandle < 0) return SizeCursor(IDC_SIZEALL);
  return SizeCursor(IDC_SIZENS);
}

// Only the two points and the whole line can be moved; the ratios have no handles here.
void CDrawCycleLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (m_pFigure && (nHandle == 1 || nHandle == 2 || nHandle < 0)) MoveLineHandle(nHandle, x, y, pView);
}

// Segments 1 and 2 stand at the anchor times and segment 3 takes slot 1, because slot 0 is passed
// over: its default ratio of 1 would repeat the second time. With times 10 and 15 and a ratio of 2
// in slot 1, segment 3 stands at 20.
CLineSegment CDrawCycleLine::GetSegment(int i) {
  const LineStudyAnchors& a = m_Anchors;
  double t;
  if (i == 1)
    t = a.time1;
  else if (i == 2)
    t = a.time2;
  else if (i >= 3 && i - 2 < STUDY_RATIO_COUNT && m_Ratios[i - 2] > 0)
    t = a.time1 + (a.time2 - a.time1) * m_Ratios[i - 2];
  else
    return CLineSegment();
  return ClipSegment(t, a.value1, t, a.value2, m_dwStyle);
}

void CDrawCycleLine::DrawVerticals(CDC* pDC) {
  const int nCount = GetRatioCount();
  for (int i = 1; i <= nCount; ++i) {
    const CLineSegment seg = GetSegment(i);
    if (seg.IsEmpty()) continue;
    pDC->MoveTo(seg.x1, seg.y1);
    // The x of the first end serves for both, which keeps the line upright.
    pDC->LineTo(seg.x1, seg.y2);
  }
}

void CDrawCycleLine::DrawShape(CDC* pDC) {
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  DrawVerticals(pDC);
  // Only the second vertical is labelled, with the distance between the anchor times. The absolute
  // value keeps the label positive when point 2 lies before point 1.
  const CLineSegment seg = GetSegment(2);
  if (!seg.IsEmpty()) {
    CString text;
    text.Format("%i", (int)std::fabs(m_Anchors.time2 - m_Anchors.time1));
    DrawLabel(pDC, seg.x1, std::max(seg.y1, seg.y2), text);
  }
  pDC->SetBkMode(nOldMode);
}

CDrawFibonacciLine::CDrawFibonacciLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawCycleLine(rect, pFigure, {1, 2, 3, 5, 8, 13, 21, 34, 55, 89, 144, 233}) {
  LoadToolSettings();
}

// With the anchor times one bar apart, a ratio is simply a number of bars after point 1: the ratio
// 8 stands 8 bars away.
void CDrawFibonacciLine::Draw(CDC* pDC, int nFlags) {
  // The unit of the lines is one bar, whatever point 2 was given.
  m_Anchors.time2 = m_Anchors.time1 + 1;
  CDrawCycleLine::Draw(pDC, nFlags);
}

void CDrawFibonacciLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (!m_pFigure) return;
  if (nHandle < 0) return MoveLineHandle(nHandle, x, y, pView);
  if (nHandle != 1 && nHandle != 2) return;
  // Only the value of the point follows the mouse; the times stay one bar apart.
  if (pView) pView->RedrawObject(m_pFigure);
  // The time under the mouse is discarded and only its value is kept. The redraw before the change
  // is for the old position, the one at the end for the new.
  const double v = m_pFigure->ScreenToStudy(x, y).value;
  if (nHandle == 1)
    m_Anchors.value1 = v;
  else
    m_Anchors.value2 = v;
  m_Anchors.time2 = m_Anchors.time1 + 1;
  RectFromAnchors();
  if (pView) pView->RedrawObject(m_pFigure);
}

void CDrawFibonacciLine::DrawShape(CDC* pDC) {
  const int nOldMode = pDC->SetBkMode(TRANSPARENT);
  DrawVerticals(pDC);
  const int nCount = GetRatioCount();
  // The first two lines and the twelfth carry no label.
  for (int i = 3; i <= std::min(nCount, 11); ++i) {
    // Segment i shows the ratio in slot i - 2, so with the default ratios segment 3 is labelled 2
    // and segment 11 is labelled 89.
    const CLineSegment seg = GetSegment(i);
    if (seg.IsEmpty()) continue;
    CString text;
    text.Format("%i", (int)m_Ratios[i - 2]);
    DrawLabel(pDC, seg.x1, std::max(seg.y1, seg.y2), text);
  }
  pDC->SetBkMode(nOldMode);
}

// ---- Parallel line ----

CDrawParallelLine::CDrawParallelLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawRatioStudy(rect, pFigure, STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT, {}) {
  LoadToolSettings();
}

// Prefers the painter's drawing rectangle; the figure's own area stands in when there is no
// painter or its rectangle is empty.
CRect CDrawParallelLine::GetPaintArea() const {
  if (m_pFigure && PainterOf(m_pFigure)) {
    const CRect rc = PainterOf(m_pFigure)->GetDrawRect();
    if (!rc.IsRectEmpty()) return rc;
  }
  return GetArea();
}

// Handle 3 sits at the pixel offset itself, and handles from 4 on at the offset times their ratio.
// With a level main line at height 100, an offset of 40 and a ratio of 0.5, the handle is 20
// pixels below point 1, at height 120.
POINT* CDrawParallelLine::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  *pPoint = kNoHandle;
  if (!m_pFigure) return pPoint;
  const POINT p1 = Point1(), p2 = Point2();
  if (nHandle == 1 || nHandle == 2) {
    *pPoint = nHandle == 1 ? p1 : p2;
    return pPoint;
  }
  double d;
  if (nHandle == 3)
    d = m_nPixelOffset;
  else if (nHandle >= 4 && nHandle < 4 + STUDY_RATIO_COUNT && m_Ratios[nHandle - 4] > 0)
    d = m_nPixelOffset * m_Ratios[nHandle - 4];
  else
    return pPoint;
  // On the perpendicular through point 1, on the side the offset's sign gives.
  const CStraightLine perpendicular = CStraightLine(p1.x, p1.y, p2.x, p2.y).PerpendicularThrough(p1);
  // PointAtDistance and SignedDistance agree on the sign, so a handle appears on the side to which
  // it was dragged.
  const POINT pt = perpendicular.PointAtDistance(p1, d);
  // A point outside the area leaves the "no handle" answer in place, and GetSegment then draws no
  // parallel for it.
  if (InRect(GetArea(), pt.x, pt.y)) *pPoint = pt;
  return pPoint;
}

HCURSOR CDrawParallelLine::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return SizeCursor(IDC_SIZENWSE);
  if (nHandle < 0) return SizeCursor(IDC_SIZEALL);
  return SizeCursor(IDC_SIZENS);
}

void CDrawParallelLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (!m_pFigure || !InRect(GetArea(), x, y)) return;
  if (nHandle == 1 || nHandle == 2 || nHandle < 0) return MoveLineHandle(nHandle, x, y, pView);
  const POINT p1 = Point1(), p2 = Point2();
  const double d = CStraightLine(p1.x, p1.y, p2.x, p2.y).SignedDistance(POINT{x, y});
  if (nHandle == 3) {
    // The offset is kept in whole pixels. Parallels with a ratio move along with it, as their
    // distance is a multiple of it.
    m_nPixelOffset = (INT32)d;
  } else if (nHandle >= 4 && nHandle < 4 + STUDY_RATIO_COUNT && m_Ratios[nHandle - 4] > 0) {
    // A ratio cannot be expressed against an offset of 0, and the division below would fail. With
    // an offset of 40, a drop 60 pixels away on the same side gives 1.5.
    if (m_nPixelOffset == 0) return;
    m_Ratios[nHandle - 4] = d / m_nPixelOffset;
  } else {
    return;
  }
  if (pView) pView->RedrawObject(nullptr);
}

int CDrawParallelLine::SetRect(const RECT* pRect, CViewObject* pView) {
  // The parallels span the drawing area: the whole view is repainted.
  return SetRectKeepingBounds(pRect, pView, TRUE);
}

// Segments 1 and 2 are both the main line, which keeps segment and handle numbers the same from 3
// on. The other parallels pass through their handle's point with the main line's slope.
CLineSegment CDrawParallelLine::GetSegment(int i) {
  const LineStudyAnchors& a = m_Anchors;
  if (i == 1 || i == 2) return ClipSegment(a.time1, a.value1, a.time2, a.value2, m_dwStyle);
  if (i < 3) return CLineSegment();
  POINT pt;
  GetHandlePoint(&pt, i);
  if (pt.x == -1 && pt.y == -1) return CLineSegment();
  const POINT p1 = Point1(), p2 = Point2();
  const CStraightLine main(p1.x, p1.y, p2.x, p2.y);
  const CStraightLine parallel = main.IsVertical() ? CStraightLine(pt.x, pt.y, VERTICAL_SLOPE)
                                                   : CStraightLine(pt.x, pt.y, main.GetSlope());
  POINT cut[2];
  // Fewer than two points means that the line misses the area or only touches a corner.
  if (parallel.ClipToRect(GetPaintArea(), cut) < 2) return CLineSegment();
  return CLineSegment(cut[0], cut[1]);
}

// The offset follows the ratios in the archive, and loading depends on the same order.
void CDrawParallelLine::SerializeTail(CArchive& ar) {
  SerializeStudyRatios(ar, m_Ratios, STUDY_RATIO_COUNT);
  if (ar.IsStoring())
    ar << m_nPixelOffset;
  else
    ar >> m_nPixelOffset;
}

// ---- Gann lines ----

CDrawGannLines::CDrawGannLines(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawGannLines(rect, pFigure, {0.125, 0.25, 0.333, 0.5}) {
  LoadToolSettings();
}

CDrawGannLines::CDrawGannLines(const RECT& rect, CKPMinuteFigure* pFigure, std::initializer_list<double> defaults)
    : CDrawRatioStudy(rect, pFigure, STUDY_OPEN_RIGHT, defaults) {}

POINT* CDrawGannLines::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  *pPoint = nHandle == 1 ? Point1() : nHandle == 2 ? Point2() : kNoHandle;
  return pPoint;
}

HCURSOR CDrawGannLines::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return SizeCursor(IDC_SIZENWSE);
  if (nHandle < 0) return SizeCursor(IDC_SIZEALL);
  return SizeCursor(IDC_ARROW);
}

void CDrawGannLines::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (!m_pFigure || !InRect(GetArea(), x, y)) return;
  if (nHandle == 1 || nHandle == 2 || nHandle < 0) MoveLineHandle(nHandle, x, y, pView);
}

// Numbers run in blocks whose limits depend on the count n of ratios. With n = 4 the box is 1-4,
// the levels 5-8, the divisions 9-12, the two fans 13-16 and 17-20, and the diagonal 21. A change
// of the count therefore shifts every number after the levels. Only the fans are given the study's
// style flags; the other pieces pass 0.
CLineSegment CDrawGannLines::GetSegment(int i) {
  const LineStudyAnchors& a = m_Anchors;
  const double t1 = a.time1, v1 = a.value1, t2 = a.time2, v2 = a.value2;
  const int n = GetRatioCount();
  // An index outside the slots reads as 0 instead of running past the array.
  auto ratio = [&](int k) { return k >= 0 && k < STUDY_RATIO_COUNT ? m_Ratios[k] : 0.0; };
  switch (i) {
    case 1: return ClipSegment(t1, v1, t2, v1, 0);
    case 2: return ClipSegment(t2, v1, t2, v2, 0);
    case 3: return ClipSegment(t2, v2, t1, v2, 0);
    case 4: return ClipSegment(t1, v2, t1, v1, 0);
    default: break;
  }
  if (i >= 5 && i <= n + 4) {  // levels
    const double v = v1 + (v2 - v1) * ratio(i - 5);
    return ClipSegment(t1, v, t2, v, 0);
  }
  if (i >= n + 5 && i <= 2 * n + 4) {  // divisions
    // With n = 4, segment 10 uses slot 1; for a ratio of 0.25 there and times 40 to 80 it stands
    // at 50.
    const double t = t1 + (t2 - t1) * ratio(i - n - 5);
    return ClipSegment(t, v1, t, v2, 0);
  }
  if (i >= 2 * n + 5 && i <= 3 * n + 4)  // the fan to point 2's time
    return ClipSegment(t1, v1, t2, v1 + (v2 - v1) * ratio(i - 2 * n - 5), m_dwStyle);
  if (i >= 3 * n + 5 && i <= 4 * n + 4)  // the fan to point 2's value
    return ClipSegment(t1, v1, t1 + (t2 - t1) * ratio(i - 3 * n - 5), v2, m_dwStyle);
  if (i == 4 * n + 5) return ClipSegment(t1, v1, t2, v2, 0);
  return CLineSegment();
}

// ---- Speed line ----

CDrawSpeedLine::CDrawSpeedLine(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawGannLines(rect, pFigure, {0.5, 0.75}) {
  LoadToolSettings();
}

// Handles other than the two points and the whole line get no cursor, where the Gann lines show an
// arrow.
HCURSOR CDrawSpeedLine::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return SizeCursor(IDC_SIZENWSE);
  if (nHandle < 0) return SizeCursor(IDC_SIZEALL);
  return nullptr;
}

// Moves without the area test that the Gann lines apply, so the mouse may be outside the figure's
// area.
void CDrawSpeedLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (m_pFigure && (nHandle == 1 || nHandle == 2 || nHandle < 0)) MoveLineHandle(nHandle, x, y, pView);
}

// Keeps the Gann numbering but fills only the fan to point 2's time and the diagonal. With two
// ratios these are segments 9, 10 and 13, and the numbers between and before them answer empty
// segments. Unlike the Gann diagonal, this one is given the study's style flags.
CLineSegment CDrawSpeedLine::GetSegment(int i) {
  const LineStudyAnchors& a = m_Anchors;
  const int n = GetRatioCount();
  if (i >= 2 * n + 5 && i <= 3 * n + 4) {
    // The range test keeps the slot between 0 and n - 1. With values 10 and 30 and a ratio of
    // 0.75, the line reaches 25 at point 2's time.
    const double r = m_Ratios[i - 2 * n - 5];
    return ClipSegment(a.time1, a.value1, a.time2, a.value1 + (a.value2 - a.value1) * r, m_dwStyle);
  }
  if (i == 4 * n + 5) return ClipSegment(a.time1, a.value1, a.time2, a.value2, m_dwStyle);
  return CLineSegment();
}
