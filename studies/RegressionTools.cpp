/*
 * Fits a least-squares line to the closes of the bars between a study's two anchors, then draws,
 * hit-places and stores it, alone or with parallels through the extreme highs and lows. Dragging a
 * handle moves the anchors and calls the virtual Recalculate, which runs Fit and copies the result
 * into m_Fitted. Painting and the handles work from such stored lines, so they do not refit. The
 * band's Recalculate also derives the two outer lines, and the channel reuses it with other flags
 * for those lines.
 */
#include "platform/platform.h"
#include "studies/RegressionTools.h"

#include <algorithm>
#include <cmath>

#include "chartlib/panes/KPMinuteFigure.h"
#include "chartlib/views/ViewObject.h"
#include "core/tables/KLineRecord.h"
#include "platform/afx/wnd/DC.h"
#include "platform/sys/files/Archive.h"

namespace {
// The order time 1, value 1, time 2, value 2 is the stored layout, so both branches must keep it.
// Reading assigns the line only after all four numbers pass the finite test, so a damaged archive
// throws with the line untouched.
void SerializeLine(CArchive& ar, LineStudyAnchors& line) {
  if (ar.IsStoring()) {
    ar << line.time1 << line.value1 << line.time2 << line.value2;
    return;
  }
  // The record is packed: its fields are read through aligned locals.
  double d[4];
  for (double& v : d) {
    ar >> v;
    if (!std::isfinite(v)) AfxThrowArchiveException(CArchiveException::badSchema);
  }
  line.time1 = d[0];
  line.value1 = d[1];
  line.time2 = d[2];
  line.value2 = d[3];
}

void SerializeValue(CArchive& ar, double& d) {
  if (ar.IsStoring()) {
    ar << d;
    return;
  }
  ar >> d;
  if (!std::isfinite(d)) AfxThrowArchiveException(CArchiveException::badSchema);
}

LineStudyAnchors Shifted(const LineStudyAnchors& line, double d) {
  LineStudyAnchors out = line;
  out.value1 += d;
  out.value2 += d;
  return out;
}
}  // namespace

// ---- Regression line ----

CDrawRegressionLine::CDrawRegressionLine(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawLineStudy(rect, pFigure) {
  LoadSettings("HGLine");
  // Until the first successful fit the drawn line is simply the one between the anchors.
  m_Fitted = m_Anchors;
}

CLineSegment CDrawRegressionLine::LineSegment(const LineStudyAnchors& line, DWORD dwFlags) {
  // A line of one point (a band never fitted) has no direction to draw.
  if (line.time1 == line.time2 && line.value1 == line.value2) return CLineSegment();
  return ClipSegment(line.time1, line.value1, line.time2, line.value2, dwFlags);
}

CLineSegment CDrawRegressionLine::GetSegment(int) { return LineSegment(m_Fitted, 0); }

void CDrawRegressionLine::DrawShape(CDC* pDC) {
  const CLineSegment seg = GetSegment(1);
  if (seg.IsEmpty()) return;
  pDC->MoveTo(seg.x1, seg.y1);
  pDC->LineTo(seg.x2, seg.y2);
}

POINT* CDrawRegressionLine::GetHandlePoint(POINT* pPoint, int nHandle) {
  if (!pPoint) return pPoint;
  if (nHandle != 1 && nHandle != 2) {
    *pPoint = POINT{0, 0};
    return pPoint;
  }
  // The handles sit at the ends of the fitted line.
  const CLineSegment seg = GetSegment(1);
  if (!seg.IsEmpty())
    *pPoint = nHandle == 1 ? seg.Start() : seg.End();
  else
    *pPoint = nHandle == 1 ? POINT{m_rcCurrent.left, m_rcCurrent.top} : POINT{m_rcCurrent.right, m_rcCurrent.bottom};
  return pPoint;
}

HCURSOR CDrawRegressionLine::GetHandleCursor(int nHandle) {
  if (nHandle == 1 || nHandle == 2) return ::LoadCursor(nullptr, IDC_SIZENWSE);
  if (nHandle < 0) return ::LoadCursor(nullptr, IDC_SIZEALL);
  return nullptr;
}

// Does not refit; the fitted line changes only through Recalculate.
int CDrawRegressionLine::SetRect(const RECT* pRect, CViewObject* pView) {
  return SetRectKeepingBounds(pRect, pView, FALSE);
}

// Handles 1 and 2 move one point and a negative handle the whole study; others are ignored. The
// anchors must move before Recalculate, which reads the span from them.
void CDrawRegressionLine::MoveHandleTo(int nHandle, int x, int y, CViewObject* pView) {
  if (!m_pFigure || !(nHandle == 1 || nHandle == 2 || nHandle < 0)) return;
  MoveLineHandle(nHandle, x, y, pView);
  Recalculate();
  if (pView) pView->RedrawObject(nullptr);
}

// Works on x counted from the first bar, so A is the line's value at that bar. Closes 10, 12, 14
// give sx 3, sy 36, sxy 40, sxx 5 and d 6, hence B = (120 - 108) / 6 = 2 and A = 12 - 1 * 2 = 10.
// On success the anchor values are overwritten too; on FALSE the outputs stay unset.
BOOL CDrawRegressionLine::Fit(int* pFirst, int* pCount, double* pA, double* pB) {
  if (!m_pFigure) return FALSE;
  int nBars = 0;
  const KLineRecord* pBars = m_pFigure->LockKLineData(&nBars);
  BOOL bFitted = FALSE;
  if (pBars && nBars > 0) {
    const int i1 = std::max(0, (int)std::clamp(m_Anchors.time1, -2.0e9, 2.0e9));
    const int i2 = (int)std::clamp(m_Anchors.time2, -2.0e9, 2.0e9);
    if (i2 < 0 || i2 <= i1) {
      // A span that does not run forward collapses onto point 1.
      m_Anchors.time2 = m_Anchors.time1;
    } else {
      // Only existing bars count: with 10 bars, a span from 7 to 12 fits the three bars 7 to 9.
      const int m = std::max(0, std::min(i2, nBars - 1) - i1 + 1);
      double sx = 0, sy = 0, sxy = 0, sxx = 0;
      for (int x = 0; x < m; ++x) {
        const double y = pBars[i1 + x].m_lClose;
        sx += x;
        sy += y;
        sxy += x * y;
        sxx += (double)x * x;
      }
      const double d = m * sxx - sx * sx;
      // One bar gives d = 0, as does none, so the division needs at least two.
      if (m > 0 && d != 0) {
        *pB = (m * sxy - sx * sy) / d;
        *pA = sy / m - (sx / m) * *pB;
        *pFirst = i1;
        *pCount = m;
        m_Anchors.value1 = *pA;
        // Uses the full span, not the bars fitted, so a second point past the last bar gets the
        // line's extrapolated value.
        m_Anchors.value2 = *pA + (i2 - i1) * *pB;
        bFitted = TRUE;
      }
    }
  }
  m_pFigure->UnlockKLineData();
  return bFitted;
}

void CDrawRegressionLine::Recalculate() {
  int i1 = 0, m = 0;
  double a = 0, b = 0;
  // A failed fit leaves the previous fitted line in place.
  if (Fit(&i1, &m, &a, &b)) m_Fitted = m_Anchors;
}

void CDrawRegressionLine::SerializeTail(CArchive& ar) { SerializeLine(ar, m_Fitted); }

// ---- Regression band and channel ----

CDrawRegressionBand::CDrawRegressionBand(const RECT& rect, CKPMinuteFigure* pFigure) : CDrawRegressionLine(rect, pFigure) {
  m_UpperLine = LineStudyAnchors();
  m_LowerLine = LineStudyAnchors();
  LoadSettings("HGDLine");
}

// Fitted values 10, 12, 14 with highs 11, 15, 14 and lows 9, 11, 10 give deviations 3 and 4: the
// upper line runs 13 to 17, the lower 6 to 10. The anchors then become 13 and 10, the band's
// opposite corners. Repeating this does not widen the band, since Fit rewrites both anchor values
// first.
void CDrawRegressionBand::Recalculate() {
  int i1 = 0, m = 0;
  double a = 0, b = 0;
  if (!Fit(&i1, &m, &a, &b)) return;
  double dUpper = 0, dLower = 0;
  if (m_pFigure) {
    int nBars = 0;
    const KLineRecord* pBars = m_pFigure->LockKLineData(&nBars);
    // Fit has already released the bars, so they are locked again and the index is checked against
    // the new count.
    for (int x = 0; pBars && x < m && i1 + x < nBars; ++x) {
      const double r = a + x * b;
      dUpper = std::max(dUpper, pBars[i1 + x].m_lHigh - r);
      dLower = std::max(dLower, r - pBars[i1 + x].m_lLow);
    }
    m_pFigure->UnlockKLineData();
  }
  m_dUpper = dUpper;
  m_dLower = dLower;
  // Must precede the change of the anchor values below, which then no longer lie on the fitted
  // line.
  m_Fitted = m_Anchors;
  m_UpperLine = Shifted(m_Fitted, dUpper);
  m_LowerLine = Shifted(m_Fitted, -dLower);
  // The study's rectangle spans the band.
  m_Anchors.value1 = m_UpperLine.value1;
  m_Anchors.value2 = m_LowerLine.value2;
  RectFromAnchors();
}

CLineSegment CDrawRegressionBand::GetSegment(int i) {
  switch (i) {
    case 1: return LineSegment(m_Fitted, 0);
    case 2: return LineSegment(m_UpperLine, OuterFlags());
    case 3: return LineSegment(m_LowerLine, OuterFlags());
    default: return CLineSegment();
  }
}

void CDrawRegressionBand::DrawShape(CDC* pDC) {
  for (int i = 1; i <= 3; ++i) {
    const CLineSegment seg = GetSegment(i);
    if (seg.IsEmpty()) return;
    pDC->MoveTo(seg.x1, seg.y1);
    pDC->LineTo(seg.x2, seg.y2);
  }
}

// The base's fitted line comes first, then the deviations and the outer lines; reading relies on
// this same order.
void CDrawRegressionBand::SerializeTail(CArchive& ar) {
  CDrawRegressionLine::SerializeTail(ar);
  SerializeValue(ar, m_dUpper);
  SerializeValue(ar, m_dLower);
  SerializeLine(ar, m_UpperLine);
  SerializeLine(ar, m_LowerLine);
}

CDrawRegressionChannel::CDrawRegressionChannel(const RECT& rect, CKPMinuteFigure* pFigure)
    : CDrawRegressionBand(rect, pFigure) {
  m_dwStyle |= STUDY_OPEN_RIGHT;
  LoadSettings("HGChannel");
}
