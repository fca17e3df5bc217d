// Region objects (HRGN) and the fills that take a region.
#include <algorithm>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/Shapes.h"

using namespace gdi;

namespace {
Rgn* RgnOf(HRGN h) { return As<Rgn>(h, OBJ_REGION); }
// The complexity code that CombineRgn, OffsetRgn and GetRgnBox return. The banded form is unique,
// so one rectangle means the pixel set really is a rectangle; an L shape needs two bands and gives
// COMPLEXREGION.
int Kind(const CRegion& r) {
  if (r.IsEmpty()) return NULLREGION;
  return r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
// Takes the region by value so that a temporary is moved, not copied, into the heap object. The
// object is then handed to Register, whose result becomes the HRGN.
HRGN NewRgn(CRegion r) {
  auto* g = new Rgn;
  g->r = std::move(r);
  return HRGN(Register(g));
}
// Puts the edges in ascending order, so callers may give corners either way round: (10, 0, 0, 5)
// becomes {0, 0, 10, 5}.
RECT Norm(int l, int t, int r, int b) { return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)}; }
// Region in surface coordinates of the DC for a region given in logical coordinates.
CRegion ToSurface(const Dc* dc, const CRegion& r) {
  CRegion out = r;
  // Without scaling the mapping is a pure shift, so the surface position of logical (0, 0) is the
  // offset for the whole region and its rectangles keep their form.
  if (!dc->Scaled()) {
    POINT o = dc->ToSurface(0, 0);
    out.Offset(o.x, o.y);
    return out;
  }
  out.SetEmpty();
  // Under scaling each rectangle is mapped alone and added by union, which builds the banded form
  // afresh instead of assuming that it survives the mapping.
  for (const RECT& rc : r.Rects()) out.UnionRect(dc->RectToSurface(rc));
  return out;
}
}  // namespace

// Gives a pointer into the object itself, not a copy: it shows later changes to the region and
// must not be used after the object is gone.
const CRegion* QRegionOf(HRGN h) {
  Rgn* g = RgnOf(h);
  return g ? &g->r : nullptr;
}
HRGN QCreateRgnFrom(const CRegion& region) { return NewRgn(region); }
BOOL QSetRgn(HRGN h, const CRegion& region) {
  Rgn* g = RgnOf(h);
  if (!g) return FALSE;
  g->r = region;
  return TRUE;
}

HRGN CreateRectRgn(int l, int t, int r, int b) { return NewRgn(CRegion(Norm(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* rc) {
  return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return NewRgn(RoundRectShape(Norm(l, t, r, b), w, h));
}
HRGN CreateEllipticRgn(int l, int t, int r, int b) { return NewRgn(EllipseShape(Norm(l, t, r, b))); }
HRGN CreateEllipticRgnIndirect(const RECT* rc) {
  return rc ? CreateEllipticRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr;
}
HRGN CreatePolygonRgn(const POINT* pts, int count, int mode) {
  if (!pts || count < 2) return nullptr;
  // The single count is passed as an array of one, so both polygon calls share the same coordinate
  // checks.
  return CreatePolyPolygonRgn(pts, &count, 1, mode);
}
HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polys, int mode) {
  if (!pts || !counts || polys <= 0) return nullptr;
  // Coordinates live in 28 signed bits; a point beyond them (or a bad count) makes no region.
  constexpr LONG kMaxCoord = (1 << 27) - 1;
  // The polygons' points follow one another in a single array, so p runs on across polygons. All
  // of them are checked before any shape is built.
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    if (counts[k] < 0) return nullptr;
    for (int i = 0; i < counts[k]; ++i, ++p)
      if (p->x < -kMaxCoord || p->x > kMaxCoord || p->y < -kMaxCoord || p->y > kMaxCoord) return nullptr;
  }
  return NewRgn(PolygonShape(pts, counts, polys, mode));
}

// dst must already be a region object, and its old contents are replaced. It may also be either
// source: when it is src2, the result is built in a separate region first and assigned afterwards.
int CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
  Rgn *d = RgnOf(dst), *a = RgnOf(src1);
  if (!d || !a) return ERROR;
  if (mode == RGN_COPY) {
    d->r = a->r;
    return Kind(d->r);
  }
  // Looked up only after RGN_COPY has returned, so a copy works without a valid src2.
  Rgn* b = RgnOf(src2);
  if (!b) return ERROR;
  CRegion::Op op;
  switch (mode) {
    case RGN_AND: op = CRegion::kAnd; break;
    case RGN_OR: op = CRegion::kOr; break;
    case RGN_XOR: op = CRegion::kXor; break;
    case RGN_DIFF: op = CRegion::kDiff; break;
    // An unknown mode leaves dst untouched.
    default: return ERROR;
  }
  // A region combined into itself (a paint taking out part after part) changes in place:
  // no copy of its rectangles each time.
  if (d == a && b != d) d->r.Combine(b->r, op);
  else d->r = CRegion::Combined(a->r, b->r, op);
  return Kind(d->r);
}

int OffsetRgn(HRGN h, int dx, int dy) {
  Rgn* g = RgnOf(h);
  if (!g) return ERROR;
  // A move past int's range fails and leaves the region as it was.
  if (!g->r.CanOffset(dx, dy)) return ERROR;
  g->r.Offset(dx, dy);
  return Kind(g->r);
}
// Replaces the contents of an existing object, so the handle stays the same.
BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  Rgn* g = RgnOf(h);
  if (!g) return FALSE;
  g->r.SetRect(Norm(l, t, r, b));
  return TRUE;
}
BOOL PtInRegion(HRGN h, int x, int y) {
  Rgn* g = RgnOf(h);
  return g && g->r.Contains(x, y);
}
BOOL RectInRegion(HRGN h, const RECT* rc) {
  Rgn* g = RgnOf(h);
  return g && rc && g->r.Intersects(Norm(rc->left, rc->top, rc->right, rc->bottom));
}
BOOL EqualRgn(HRGN a, HRGN b) {
  Rgn *x = RgnOf(a), *y = RgnOf(b);
  if (!x || !y) return ERROR;
  return x->r == y->r;
}
int GetRgnBox(HRGN h, LPRECT rc) {
  Rgn* g = RgnOf(h);
  if (!g || !rc) return ERROR;
  *rc = g->r.GetBox();
  return Kind(g->r);
}

BOOL FillRgn(HDC hdc, HRGN h, HBRUSH hbr) {
  GDI_DRAW(dc, hdc);
  Rgn* g = RgnOf(h);
  Brush* br = As<Brush>(hbr, OBJ_BRUSH);
  if (!dc || !g || !br) return FALSE;
  // Drawn with R2_COPYPEN whatever raster operation the DC has selected; PaintRgn is the call that
  // follows the DC's own brush and rop2.
  FillRegion(*dc, ToSurface(dc, g->r), BrushPaint(*dc, br), R2_COPYPEN);
  return TRUE;
}

BOOL PaintRgn(HDC hdc, HRGN h) {
  GDI_DRAW(dc, hdc);
  Rgn* g = RgnOf(h);
  if (!dc || !g) return FALSE;
  FillRegion(*dc, ToSurface(dc, g->r), BrushPaint(*dc, dc->s.brush), dc->s.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC hdc, HRGN h) {
  GDI_DRAW(dc, hdc);
  Rgn* g = RgnOf(h);
  if (!dc || !g) return FALSE;
  // R2_NOT works on the destination pixels alone, so the colour 0 given here has no effect on the
  // result.
  FillRegion(*dc, ToSurface(dc, g->r), SolidPaint(*dc, 0), R2_NOT);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN h, HBRUSH hbr, int w, int hh) {
  GDI_DRAW(dc, hdc);
  Rgn* g = RgnOf(h);
  Brush* br = As<Brush>(hbr, OBJ_BRUSH);
  // The sizes must be positive: the loops below step by w and hh, and a step of zero would never
  // end.
  if (!dc || !g || !br || w <= 0 || hh <= 0) return FALSE;
  // The frame is the region less itself shrunk by w horizontally and h vertically.
  CRegion inner = g->r;
  // Visits the shifts -w, 0 and w; the middle one changes nothing. For a region [0, 10) wide and w
  // = 2 the shifted copies are [-2, 8) and [2, 12), which leaves [2, 8) as the inner part.
  for (int dx = -w; dx <= w; dx += w) {
    CRegion m = g->r;
    m.Offset(dx, 0);
    inner.Intersect(m);
  }
  for (int dy = -hh; dy <= hh; dy += hh) {
    CRegion m = g->r;
    m.Offset(0, dy);
    inner.Intersect(m);
  }
  CRegion frame = CRegion::Combined(g->r, inner, CRegion::kDiff);
  // The frame is worked out in logical units and mapped afterwards, so its thickness scales with
  // the DC.
  FillRegion(*dc, ToSurface(dc, frame), BrushPaint(*dc, br), R2_COPYPEN);
  return TRUE;
}
