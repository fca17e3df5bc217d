// Shapes as pixel sets: the rows that ellipses, rounded rectangles, polygons, chords and
// pies cover, shared by the fills and by region creation. Pixel (x, y) belongs to a shape
// when its centre (x + 0.5, y + 0.5) lies inside the shape's outline, which gives the
// right and bottom edges that fills leave out.
#pragma once

#include "platform/gdi/Region.h"
#include "platform/base/WinTypes.h"

namespace gdi {

// Shapes are only made inside `limit`: drawing passes its clip box (with a margin for
// the pen), so absurd coordinates cost no more than the visible part.
constexpr RECT kNoLimit{-(1 << 16), -(1 << 16), 1 << 16, 1 << 16};

CRegion RoundRectShape(const RECT& rc, int ellipseW, int ellipseH, const RECT& limit = kNoLimit);
CRegion EllipseShape(const RECT& rc, const RECT& limit = kNoLimit);
// Points of several closed polygons; mode is ALTERNATE or WINDING.
CRegion PolygonShape(const POINT* pts, const int* counts, int polys, int mode, const RECT& limit = kNoLimit);
// The part of the ellipse in rc between the radials through (xs, ys) and (xe, ye),
// counter-clockwise on screen unless `clockwise`. A pie keeps the sector; a chord keeps
// the part cut off by the line between the two arc ends.
CRegion PieShape(const RECT& rc, POINT start, POINT end, bool clockwise, const RECT& limit = kNoLimit);
CRegion ChordShape(const RECT& rc, POINT start, POINT end, bool clockwise, const RECT& limit = kNoLimit);
// Pixels of the ellipse's edge (one pixel thick, `width` thick for wider pens) on the arc.
CRegion ArcShape(const RECT& rc, POINT start, POINT end, bool clockwise, int width, const RECT& limit = kNoLimit);
// The pixels of s whose four neighbours all lie in s.
CRegion Erode(const CRegion& s);
// The outer ring of s, `width` pixels thick.
CRegion Outline(const CRegion& s, int width);
// The ends of an arc on the ellipse in rc, where the radials through start and end meet it.
void ArcEnds(const RECT& rc, POINT start, POINT end, POINT& a, POINT& b);

}  // namespace gdi
