// Straight lines and segments in screen pixels, the geometry every line-study tool draws and
// hit-tests with.
#pragma once

#include "platform/platform.h"

// The slope of a vertical line.
constexpr double VERTICAL_SLOPE = 1.7976931348623157e308;

class CStraightLine {
 public:
  CStraightLine() = default;
  // Through two points; vertical when both share their x.
  CStraightLine(int x1, int y1, int x2, int y2);
  // Through a point with a slope; VERTICAL_SLOPE makes it vertical.
  CStraightLine(int x, int y, double dSlope);
  // Through a point at an angle in radians.
  static CStraightLine FromAngle(int x, int y, double dRadians);

  BOOL IsVertical() const { return m_bVertical != 0; }
  double GetSlope() const { return m_dSlope; }
  POINT GetOrigin() const { return {m_x0, m_y0}; }
  // The x on the line at a height; FALSE for a horizontal line.
  BOOL XAtY(int y, int* pX) const;
  // FALSE for parallel lines (two vertical ones included).
  BOOL Intersect(const CStraightLine& other, POINT* pPoint) const;
  // Up to two points where the line meets the rectangle's edges (left, top, right, bottom
  // in that order); answers how many.
  int ClipToRect(const RECT& rect, POINT* pPoints) const;
  // Signed distance of a point: negative on the left of the line's perpendicular foot.
  double SignedDistance(POINT pt) const;
  CStraightLine PerpendicularThrough(POINT pt) const;
  // The point at a distance along the line, from the given point when it lies within 3
  // pixels of the line, else from the line's own point.
  POINT PointAtDistance(POINT from, double d) const;

 private:
  int m_x0 = 0;
  int m_y0 = 0;
  double m_dSlope = 0;
  int m_bVertical = 0;
};

class CLineSegment {
 public:
  CLineSegment() = default;
  CLineSegment(POINT a, POINT b) { Set(a, b); }
  void Set(POINT a, POINT b);
  void Clear() { *this = CLineSegment(); }
  // All four end coordinates 0.
  BOOL IsEmpty() const { return x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0; }
  // Within the segment's x or y range and closer than 3 pixels to its line.
  BOOL Contains(POINT pt) const;
  POINT Start() const { return {x1, y1}; }
  POINT End() const { return {x2, y2}; }
  const CStraightLine& Line() const { return line; }

  CStraightLine line;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
