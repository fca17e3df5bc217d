/*
 * Calculates with lines in screen pixels, each kept as one point, a slope and a vertical flag.
 * Since y grows downward on the screen, a positive slope falls to the right. The slope of a
 * vertical line is only a marker, so the vertical case is settled before the slope enters a
 * formula. A segment adds two ends to such a line and asks the line for distances.
 */
#include "platform/platform.h"
#include "studies/LineGeometry.h"

#include <algorithm>
#include <cmath>

CStraightLine::CStraightLine(int x1, int y1, int x2, int y2) : m_x0(x1), m_y0(y1) {
  if (x1 == x2) {
    m_bVertical = 1;
    m_dSlope = VERTICAL_SLOPE;
  } else {
    m_dSlope = (double)(y2 - y1) / (double)(x2 - x1);
  }
}

CStraightLine::CStraightLine(int x, int y, double dSlope) : m_x0(x), m_y0(y), m_dSlope(dSlope) {
  m_bVertical = dSlope == VERTICAL_SLOPE ? 1 : 0;
}

CStraightLine CStraightLine::FromAngle(int x, int y, double dRadians) { return CStraightLine(x, y, std::tan(dRadians)); }

// The result is cut toward zero: through (10, 20) with slope 2, height 25 gives 12.5 and so x 12.
// pX may be null when only the answer matters.
BOOL CStraightLine::XAtY(int y, int* pX) const {
  if (m_bVertical) {
    if (pX) *pX = m_x0;
    return TRUE;
  }
  if (m_dSlope == 0) return FALSE;
  if (pX) *pX = (int)((y - m_y0) / m_dSlope + m_x0);
  return TRUE;
}

BOOL CStraightLine::Intersect(const CStraightLine& other, POINT* pPoint) const {
  POINT pt{0, 0};
  if (m_bVertical && other.m_bVertical) return FALSE;
  if (m_bVertical || other.m_bVertical) {
    const CStraightLine& v = m_bVertical ? *this : other;
    const CStraightLine& s = m_bVertical ? other : *this;
    pt.x = v.m_x0;
    pt.y = (int)(s.m_dSlope * (pt.x - s.m_x0) + s.m_y0);
  } else {
    const double a = m_dSlope, b = other.m_dSlope;
    if (a == b) return FALSE;
    // Setting both line equations equal and solving for x. Slope 1 through (0, 0) and slope -1
    // through (10, 0) give 10 / 2 = 5. y is then taken from the uncut x, so the cut to whole
    // pixels happens once.
    const double x = (a * m_x0 - b * other.m_x0 + other.m_y0 - m_y0) / (a - b);
    pt.x = (int)x;
    pt.y = (int)(a * (x - m_x0) + m_y0);
  }
  if (pPoint) *pPoint = pt;
  return TRUE;
}

// pPoints needs room for two points. In the rectangle (0, 0)-(100, 50) a line through (0, 0) with
// slope 1 gives (0, 0) from the left edge, the same point again from the top edge, which is
// dropped, and (50, 50) from the bottom edge.
int CStraightLine::ClipToRect(const RECT& rect, POINT* pPoints) const {
  int n = 0;
  auto add = [&](double x, double y) {
    if (n >= 2) return;
    const POINT pt{(int)x, (int)y};
    // A line through a corner meets two edges there: the corner counts once.
    if (n == 1 && pt.x == pPoints[0].x && pt.y == pPoints[0].y) return;
    pPoints[n++] = pt;
  };
  if (m_bVertical) {
    if (m_x0 >= rect.left && m_x0 <= rect.right) {
      add(m_x0, rect.top);
      add(m_x0, rect.bottom);
    }
    return n;
  }
  if (m_dSlope == 0) {
    if (m_y0 >= rect.top && m_y0 <= rect.bottom) {
      add(rect.left, m_y0);
      add(rect.right, m_y0);
    }
    return n;
  }
  const double a = m_dSlope;
  const double yLeft = a * (rect.left - m_x0) + m_y0;
  if (yLeft >= rect.top && yLeft <= rect.bottom) add(rect.left, yLeft);
  const double xTop = (rect.top - m_y0) / a + m_x0;
  if (xTop >= rect.left && xTop <= rect.right) add(xTop, rect.top);
  const double yRight = a * (rect.right - m_x0) + m_y0;
  if (yRight >= rect.top && yRight <= rect.bottom) add(rect.right, yRight);
  const double xBottom = (rect.bottom - m_y0) / a + m_x0;
  // The left test is strict because the left edge has already answered for the bottom left corner.
  if (xBottom > rect.left && xBottom <= rect.right) add(xBottom, rect.bottom);
  return n;
}

double CStraightLine::SignedDistance(POINT pt) const {
  if (m_bVertical) return pt.x - m_x0;
  if (m_dSlope == 0) return pt.y - m_y0;
  // The foot of the perpendicular, kept in fractions so that a hit test is exact.
  const double a = m_dSlope, b = -1.0 / a;
  // The foot is where the line meets its perpendicular of slope b through pt. For slope 1 through
  // (0, 0) and the point (10, 0) it is (5, 5), and the distance is about +7.07, as the point lies
  // to the right of the foot.
  const double fx = (a * m_x0 - b * pt.x + pt.y - m_y0) / (a - b);
  const double fy = a * (fx - m_x0) + m_y0;
  const double d = std::hypot(pt.x - fx, pt.y - fy);
  return pt.x < fx ? -d : d;
}

CStraightLine CStraightLine::PerpendicularThrough(POINT pt) const {
  if (m_bVertical) return CStraightLine(pt.x, pt.y, 0.0);
  if (m_dSlope == 0) return CStraightLine(pt.x, pt.y, VERTICAL_SLOPE);
  return CStraightLine(pt.x, pt.y, -1.0 / m_dSlope);
}

POINT CStraightLine::PointAtDistance(POINT from, double d) const {
  const POINT start = std::fabs(SignedDistance(from)) < 3 ? from : POINT{m_x0, m_y0};
  if (m_bVertical) return {start.x, start.y + (int)d};
  // e is the x part of the step and slope * e its y part. With slope 0.75 and d 10, e is 8 and the
  // y part 6.
  double e = std::sqrt(d * d / (m_dSlope * m_dSlope + 1));
  if (d < 0) e = -e;
  return {start.x + (int)(e + 0.5), start.y + (int)(m_dSlope * e + 0.5)};
}

void CLineSegment::Set(POINT a, POINT b) {
  x1 = a.x;
  y1 = a.y;
  x2 = b.x;
  y2 = b.y;
  line = CStraightLine(a.x, a.y, b.x, b.y);
}

// One range is enough because a level segment has a y range of a single pixel: demanding both
// would refuse a point 2 pixels above its middle.
BOOL CLineSegment::Contains(POINT pt) const {
  const BOOL bInX = pt.x >= std::min(x1, x2) && pt.x <= std::max(x1, x2);
  const BOOL bInY = pt.y >= std::min(y1, y2) && pt.y <= std::max(y1, y2);
  if (!bInX && !bInY) return FALSE;
  return std::fabs(line.SignedDistance(pt)) < 3;
}
