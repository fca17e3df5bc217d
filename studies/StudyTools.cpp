/*
 * Builds, draws, hit-tests and drags the line studies placed on a chart. A command number selects
 * both a table row, with a tool's names and starting size, and the class to construct; static
 * initialisation registers both lookups, so the figures reach the tools through two function
 * pointers. The line and arc shapes start from a segment clipped from the time and value anchors,
 * and the arcs' hit tests start from the same segment. A hit test answers with a handle number, -1
 * for the body or 0 for a miss, and the cursor and drag methods take that number back.
 */
#include "platform/platform.h"
#include "studies/StudyTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "platform/afx/wnd/DC.h"
#include "platform/afx/wnd/GdiObjects.h"
#include "platform/sys/files/Archive.h"
#include "studies/RatioTools.h"
#include "studies/RegressionTools.h"

namespace {
// Rows are found by kind, so their order is free, but a kind needs a row here for its names and a
// case in CreateStudyTool for its object. Tools spanned by two points are placed by handle 2,
// their second end; rectangle, text and arrows use handle 5. The arrows' 12 by 18 matches the size
// that CDrawArrow::Draw forces.
const StudyToolInfo kStudyTools[] = {
    {30082, "\xD7\xE8\xCB\xD9\xCF\xDF", "DnoSpeedLine", "\xD7\xE8\xCB\xD9\xCF\xDF", 2, 100, 100},  // 阻速线 / 阻速线
    {30083, "\xC9\xCF\xCF\xC2\xB8\xCA\xCF\xDF", "spline", "\xC9\xCF\xCF\xC2\xB8\xCA\xCF\xDF", 2, 100, 100},  // 上下甘线 / 上下甘线
    {30084, "\xCF\xDF\xB6\xCE", "trendline", "\xCF\xDF\xB6\xCE", 2, 100, 100},  // 线段 / 线段
    {30085, "\xD6\xB1\xCF\xDF", "LongLine", "\xD6\xB1\xCF\xDF", 2, 100, 100},  // 直线 / 直线
    {30086, "\xC6\xBD\xD0\xD0\xCF\xDF", "prline", "\xC6\xBD\xD0\xD0\xCF\xDF", 2, 100, 100},  // 平行线 / 平行线
    {30087, "\xBB\xC6\xBD\xF0\xB7\xD6\xB8\xEE\xCF\xDF", "GoldenLine", "\xBB\xC6\xBD\xF0\xB7\xD6\xB8\xEE\xCF\xDF", 2, 100, 100},  // 黄金分割线 / 黄金分割线
    {30088, "\xB2\xA8\xB6\xCE\xCF\xDF", "bdline", "\xB2\xA8\xB6\xCE\xCF\xDF", 2, 100, 100},  // 波段线 / 波段线
    {30089, "\xB0\xD9\xB7\xD6\xB1\xC8\xCF\xDF", "PercentLine", "\xB0\xD9\xB7\xD6\xB1\xC8\xCF\xDF", 2, 100, 100},  // 百分比线 / 百分比线
    {30090, "\xCF\xDF\xD0\xD4\xBB\xD8\xB9\xE9", "HGLine", "\xCF\xDF\xD0\xD4\xBB\xD8\xB9\xE9", 2, 100, 100},  // 线性回归 / 线性回归
    {30091, "\xCF\xDF\xD0\xD4\xBB\xD8\xB9\xE9\xB4\xF8", "HGDLine", "\xCF\xDF\xD0\xD4\xBB\xD8\xB9\xE9\xB4\xF8", 2, 100, 100},  // 线性回归带 / 线性回归带
    {30092, "\xBB\xD8\xB9\xE9\xCD\xA8\xB5\xC0", "HGChannel", "\xBB\xD8\xB9\xE9\xCD\xA8\xB5\xC0", 2, 100, 100},  // 回归通道 / 回归通道
    {30093, "\xD6\xDC\xC6\xDA\xCF\xDF", "dengbi", "\xD6\xDC\xC6\xDA\xCF\xDF", 2, 100, 100},  // 周期线 / 周期线
    {30094, "\xB7\xD1\xB2\xA8\xC0\xAD\xC6\xF5\xCF\xDF", "FeiBoNaQi", "\xB7\xD1\xB2\xA8\xC0\xAD\xC6\xF5\xCF\xDF", 2, 100, 100},  // 费波拉契线 / 费波拉契线
    {30095, "\xBE\xD8\xD0\xCE", "dwrect", "\xBE\xD8\xD0\xCE", 5, 100, 100},  // 矩形 / 矩形
    {30096, "\xD4\xB2\xBB\xA1", "ArcLine1", "\xD4\xB2\xBB\xA1", 2, 100, 100},  // 圆弧 / 圆弧
    {30097, "\xB0\xEB\xD4\xB2\xBB\xA1", "ArcLine2", "\xD4\xB2\xBB\xA1", 2, 100, 100},  // 半圆弧 / 圆弧
    {30098, "\xCE\xC4\xB1\xBE", "Text", "\xCE\xC4\xB1\xBE", 5, 100, 20},  // 文本 / 文本
    {30099, "\xC9\xCF\xBC\xFD\xCD\xB7", "UpArrow", "\xCF\xF2\xC9\xCF\xBC\xFD\xCD\xB7", 5, 12, 18},  // 上箭头 / 向上箭头
    {30100, "\xCF\xC2\xBC\xFD\xCD\xB7", "DownArrow", "\xCF\xF2\xCF\xC2\xBC\xFD\xCD\xB7", 5, 12, 18},  // 下箭头 / 向下箭头
};
}  // namespace

const char kStudyTextPrompt[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xCE\xC4\xB1\xBE";  // 请输入文本

// The result points into the static table, so it stays valid for the whole run and must not be
// freed.
const StudyToolInfo* FindStudyTool(int nKind) {
  for (const StudyToolInfo& tool : kStudyTools)
    if (tool.kind == nKind) return &tool;
  return nullptr;
}

// Each successful call allocates a new study. An unknown kind gives null, so the result needs a
// check before use.
CDrawLineStudy* CreateStudyTool(int nKind, const RECT& rect, CKPMinuteFigure* pFigure) {
  switch (nKind) {
    case 30082: return new CDrawSpeedLine(rect, pFigure);
    case 30083: return new CDrawGannLines(rect, pFigure);
    case 30084: return new CDrawTrendLine(rect, pFigure);
    // Segment and long line share one class; the TRUE here opens both ends and switches the
    // settings section.
    case 30085: return new CDrawTrendLine(rect, pFigure, TRUE);
    case 30086: return new CDrawParallelLine(rect, pFigure);
    case 30087: return new CDrawGoldenLine(rect, pFigure);
    case 30088: return new CDrawBandLine(rect, pFigure);
    case 30089: return new CDrawPercentLine(rect, pFigure);
    case 30090: return new CDrawRegressionLine(rect, pFigure);
    case 30091: return new CDrawRegressionBand(rect, pFigure);
    case 30092: return new CDrawRegressionChannel(rect, pFigure);
    case 30093: return new CDrawCycleLine(rect, pFigure);
    case 30094: return new CDrawFibonacciLine(rect, pFigure);
    case 30095: return new CDrawRectangle(rect, pFigure);
    case 30096: return new CDrawArcLine(rect, pFigure);
    case 30097: return new CDrawHalfArc(rect, pFigure);
    case 30098: return new CDrawText(rect, pFigure);
    case 30099:
    case 30100: return new CDrawArrow(rect, pFigure, nKind);
    default: return nullptr;
  }
}

namespace {
// A pointer to CreateStudyTool would not convert to a function type returning the base pointer, so
// this wrapper does the upcast.
CLineStudyBase* MakeStudyTool(int nKind, const RECT& rect, CKPMinuteFigure* pFigure) {
  return CreateStudyTool(nKind, rect, pFigure);
}
}  // namespace

void InstallLineStudyTools() { SetLineStudyTools(&MakeStudyTool, &FindStudyTool); }

// The figures create their studies through the factory as soon as this library is linked in.
[[maybe_unused]] static const bool g_bStudyToolsInstalled = (InstallLineStudyTools(), true);

// ---- Trend line and long line ----

CDrawTrendLine::CDrawTrendLine(const RECT& rect, CKPMinuteFigure* pFigure, BOOL bLong, BOOL bLoadSettings)
    : CDrawLineStudy(rect, pFigure), m_bLong(bLong) {
  if (bLong) m_dwStyle |= STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT;
  // Derived tools pass FALSE and load their own section in their own constructor, because a
  // virtual GetSection called here would still resolve to this class.
  if (bLoadSettings) LoadSettings(bLong ? "LongLine" : "trendline");
}

// m_rcCurrent is read without normalising: left/top is the first end and right/bottom the second,
// even when the line runs leftwards or upwards.
POINT* CDrawTrendLine::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  if (nHandle == 1)
    *pPoint = POINT{m_rcCurrent.left, m_rcCurrent.top};
  else if (nHandle == 2)
    *pPoint = POINT{m_rcCurrent.right, m_rcCurrent.bottom};
  else
    *pPoint = POINT{0, 0};
  return pPoint;
}

// A negative number means the body was hit, so the cursor shows a move of the whole line; 0 gives
// no cursor.
HCURSOR CDrawTrendLine::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return ::LoadCursor(nullptr, IDC_SIZENWSE);
  if (nHandle < 0) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return nullptr;
}

void CDrawTrendLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) { MoveLineHandle(nHandle, x, y, pView); }

// The index is ignored, as a line has one segment. It is computed from the anchors rather than
// from m_rcCurrent, with the open-end flags in m_dwStyle passed along.
CLineSegment CDrawTrendLine::GetSegment(int) {
  const LineStudyAnchors& a = m_Anchors;
  return ClipSegment(a.time1, a.value1, a.time2, a.value2, m_dwStyle);
}

void CDrawTrendLine::DrawShape(CDC* pDC) {
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return;
  pDC->MoveTo(seg.x1, seg.y1);
  pDC->LineTo(seg.x2, seg.y2);
}

// ---- Rectangle ----

CDrawRectangle::CDrawRectangle(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawLineStudy(rect, pFigure) {
  // Inside the constructor GetSection resolves to this class's own override, which is the section
  // wanted here.
  LoadSettings(GetSection());
}

HCURSOR CDrawRectangle::GetHandleCursor(int nHandle) {
  if (nHandle < 0) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return CDrawLineStudy::GetHandleCursor(nHandle);
}

// Negative numbers move the whole box and 1 to 8 go to the base's resizing; 0 and anything above 8
// are ignored.
void CDrawRectangle::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (nHandle < 0)
    MoveLineHandle(nHandle, x, y, pView);
  else if (nHandle >= 1 && nHandle <= 8)
    CDrawLineStudy::MoveHandleTo(nHandle, x, y, pView);
}

void CDrawRectangle::DrawShape(CDC* pDC) {
  for (int i : {1, 3, 5, 7}) {
    const CLineSegment seg = GetSegment(i);
    // An empty side skips only itself, so the other sides are still drawn.
    if (seg.IsEmpty()) continue;
    pDC->MoveTo(seg.x1, seg.y1);
    pDC->LineTo(seg.x2, seg.y2);
  }
}

// ---- Arc ----

CDrawArcLine::CDrawArcLine(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawTrendLine(rect, pFigure, FALSE, FALSE) {
  LoadSettings(GetSection());
}

void CDrawArcLine::DrawShape(CDC* pDC) {
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return;
  const int x1 = seg.x1, y1 = seg.y1, x2 = seg.x2, y2 = seg.y2;
  // The ellipse is centred at (x2, y1), with half axes |x2 - x1| and |y2 - y1|. Points (10, 50)
  // and (40, 20) give x from 10 to 70 and y from 80 to 20, which NormalizeRect turns into 20 to
  // 80; the upper half then runs from (70, 50) over (40, 20) to (10, 50).
  CRect box(x1, 2 * y1 - y2, 2 * x2 - x1, y2);
  box.NormalizeRect();
  const POINT left{std::min(x1, 2 * x2 - x1), y1}, right{std::max(x1, 2 * x2 - x1), y1};
  // Arcs run counter-clockwise: from the right end over the top, from the left end under.
  if (y2 < y1)
    pDC->Arc(&box, right, left);
  else
    pDC->Arc(&box, left, right);
}

int CDrawArcLine::HitTest(int x, int y, CViewObject* pView, int, LPARAM) {
  // Handles are tried before the curve, so an end point lying on the arc can still be grabbed.
  if (const int nHandle = HitHandle(x, y, pView)) return nHandle;
  m_ptLast = POINT{x, y};
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return 0;
  // The fourth-power products below outgrow 32 bits quickly: sides of 1000 already give 10^12.
  const INT64 dx = seg.x2 - seg.x1, dy = seg.y2 - seg.y1;
  const INT64 ex = x - seg.x2, ey = y - seg.y1;
  // This is the ellipse equation multiplied through by dx² · dy², which avoids division and a zero
  // divisor; v equals r exactly on the curve. With dx = dy = 100, r is 10^8 and the tolerance
  // accepts distances of about 95 to 105 from the centre.
  const INT64 v = ex * ex * dy * dy + ey * ey * dx * dx;
  const INT64 r = dx * dx * dy * dy;
  return (v > r - 10000000 && v < r + 10000000) ? -1 : 0;
}

// ---- Half arc ----

CDrawHalfArc::CDrawHalfArc(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawTrendLine(rect, pFigure, FALSE, FALSE) {
  LoadSettings(GetSection());
  // The count must match the size of m_Ratios, here and in SerializeTail.
  LoadRatios(GetSection(), m_Ratios, 12);
}

int CDrawHalfArc::GetHandleCount() {
  int n = 0;
  for (double r : m_Ratios)
    if (r > 0) ++n;
  // Three more than the number of positive ratios: the five default ratios give 8.
  return n + 3;
}

POINT* CDrawHalfArc::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  // Only the two line ends have a real position; the remaining handles report (-1, -1) instead of
  // the line's (0, 0).
  if (nHandle == 1 || nHandle == 2) return CDrawTrendLine::GetHandlePoint(pPoint, nHandle);
  *pPoint = POINT{-1, -1};
  return pPoint;
}

void CDrawHalfArc::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  CDrawTrendLine::MoveHandleTo(nHandle, x, y, pView);
  // Measured after the base has handled the drag. Drawing computes its own length; this value is
  // what SerializeTail stores.
  m_dLastLength = std::hypot((double)m_rcCurrent.Width(), (double)m_rcCurrent.Height());
}

CLineSegment CDrawHalfArc::GetSegment(int i) {
  if (i != 1 && i != 2) return CLineSegment();
  return CDrawTrendLine::GetSegment(i);
}

void CDrawHalfArc::DrawShape(CDC* pDC) {
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return;
  const int x1 = seg.x1, y1 = seg.y1;
  pDC->MoveTo(x1, y1);
  pDC->LineTo(seg.x2, seg.y2);
  // The length is cut to whole pixels before scaling: offsets of 30 and 40 give 50, so ratio 0.5
  // draws radius 25 and 0.666666 draws 33.
  const double L = (double)(INT64)std::hypot((double)(seg.x2 - x1), (double)(seg.y2 - y1));
  for (double r : m_Ratios) {
    if (!(r > 0)) continue;
    // The cap is applied while the value is still a double, so the conversion to int cannot
    // overflow on a huge ratio.
    const int f = (int)std::min(L * r, 40000.0);
    const CRect box(x1 - f, y1 - f, x1 + f, y1 + f);
    // The half facing point 2 is drawn; equal heights count as below.
    if (seg.y2 < y1)
      pDC->Arc(&box, POINT{x1 + f, y1}, POINT{x1 - f, y1});
    else
      pDC->Arc(&box, POINT{x1 - f, y1}, POINT{x1 + f, y1});
  }
}

int CDrawHalfArc::HitTest(int x, int y, CViewObject* pView, int, LPARAM) {
  if (const int nHandle = HitHandle(x, y, pView)) return nHandle;
  m_ptLast = POINT{x, y};
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return 0;
  if (seg.Contains(POINT{x, y})) return -1;
  // Casting the first factor makes each product a double, so long distances do not overflow int.
  const double L2 = (double)(seg.x2 - seg.x1) * (seg.x2 - seg.x1) + (double)(seg.y2 - seg.y1) * (seg.y2 - seg.y1);
  const double d2 = (double)(x - seg.x1) * (x - seg.x1) + (double)(y - seg.y1) * (y - seg.y1);
  // Only the first five circles can be hit.
  for (int i = 0; i < 5; ++i) {
    const double r = m_Ratios[i];
    if (!(r > 0)) continue;
    const double c = L2 * r * r;
    // Squared distances are compared, which saves the root. With length 50 and ratio 0.5, c is 625
    // and the band 425 to 825 accepts distances of about 20.6 to 28.7.
    if (d2 > c - 200 && d2 < c + 200) return -1;
  }
  return 0;
}

// The archive is read by position, so ratios and then length must keep this order in both
// directions.
void CDrawHalfArc::SerializeTail(CArchive& ar) {
  SerializeStudyRatios(ar, m_Ratios, 12);
  if (ar.IsStoring())
    ar << m_dLastLength;
  else
    ar >> m_dLastLength;
}

// ---- Arrows ----

CDrawArrow::CDrawArrow(const RECT& rect, CKPMinuteFigure* pFigure, int nKind)
    : CDrawLineStudy(rect, pFigure), m_bUp(nKind == 30099) {
  // The text note, built on the arrow, reads its own section.
  if (nKind == 30099 || nKind == 30100) LoadSettings(m_bUp ? "UpArrow" : "DownArrow");
}

void CDrawArrow::Draw(CDC* pDC, int) {
  if (!pDC || !m_pFigure) return;
  RectFromAnchors();
  const int x1 = m_rcCurrent.left, y1 = m_rcCurrent.top;
  // Only the top-left corner from the anchors counts; the size is reset on every draw, so dragging
  // cannot stretch the arrow.
  m_rcCurrent.SetRect(x1, y1, x1 + 12, y1 + 18);
  CRect rcClip;
  pDC->GetClipBox(&rcClip);
  if (!IntersectsRect(&rcClip)) return;
  // Polygon joins the last point to the first, which closes the shaft's end.
  static const POINT kUp[7] = {{4, 10}, {4, 6}, {0, 6}, {6, 0}, {12, 6}, {8, 6}, {8, 10}};
  static const POINT kDown[7] = {{8, 0}, {8, 4}, {11, 4}, {6, 9}, {1, 4}, {4, 4}, {4, 0}};
  const POINT* pShape = m_bUp ? kUp : kDown;
  // Centres the shape roughly in the 18 high box: the up arrow covers y 4 to 14, the down arrow 2
  // to 11.
  const int dy = m_bUp ? 4 : 2;
  POINT pts[7];
  for (int i = 0; i < 7; ++i) pts[i] = POINT{pShape[i].x + x1, pShape[i].y + y1 + dy};
  CPen pen(m_Pen.style, m_Pen.width, m_Pen.colour);
  CBrush brush(m_Pen.colour);
  CPen* pOldPen = pDC->SelectObject(&pen);
  CBrush* pOldBrush = pDC->SelectObject(&brush);
  const int nOldMode = pDC->SetPolyFillMode(ALTERNATE);
  pDC->Polygon(pts, 7);
  // The old objects go back before the local pen and brush are destroyed, since GDI objects must
  // not be deleted while selected.
  pDC->SetPolyFillMode(nOldMode);
  pDC->SelectObject(pOldBrush);
  pDC->SelectObject(pOldPen);
  if (m_pFigure->IsActiveStudy(this)) DrawHandles(pDC, 1, &rcClip);
}

HCURSOR CDrawArrow::GetHandleCursor(int nHandle) {
  if (nHandle < 0 || (nHandle >= 1 && nHandle <= 8)) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return nullptr;
}

void CDrawArrow::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (nHandle == 0 || nHandle > 8) return;
  // Any handle moves the whole note; the first drag event only takes its reference point.
  if (m_ptLast.x == -1 && m_ptLast.y == -1) {
    m_ptLast = POINT{x, y};
    return;
  }
  MoveLineHandle(-1, x, y, pView);
}

int CDrawArrow::HitTest(int x, int y, CViewObject* pView, int nButtonDown, LPARAM lKeyFlags) {
  if (pView && pView->GetLastMouseMessage() == WM_LBUTTONUP) pView->RedrawObject(m_pFigure);
  // A copy is normalised because PtInRect rejects every point of a reversed rectangle, while
  // m_rcCurrent must keep its corners.
  CRect rc = m_rcCurrent;
  rc.NormalizeRect();
  // Unlike the arcs, the body wins over the handles here. PtInRect leaves out the right and bottom
  // edges, so points there go on to the base test.
  if (rc.PtInRect(CPoint(x, y))) {
    m_ptLast = POINT{x, y};
    return -1;
  }
  const int n = CDrawLineStudy::HitTest(x, y, pView, nButtonDown, lKeyFlags);
  if (n > 0) m_ptLast = POINT{-1, -1};
  return n;
}
