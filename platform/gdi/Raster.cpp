// Pixels: paints, ROP2 and ROP3, lines with pen styles, shapes and rectangle fills.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/gdi/RowOps.h"
#include "platform/gdi/Shapes.h"
#include "platform/gdi/SystemColors.h"

namespace gdi {

bool Paint::At(int x, int y, uint32_t& out) const {
  if (kind == Solid) {
    out = color;
    return true;
  }
  if (kind != Tile) return false;
  int tx = (x - orgX) % tile->w, ty = (y - orgY) % tile->h;
  if (tx < 0) tx += tile->w;
  if (ty < 0) ty += tile->h;
  uint32_t p = tile->px[size_t(ty) * tile->w + tx];
  if (tile->mono) {
    if (p & 0xFFFFFF) {
      if (bgTransparent) return false;
      out = bg;
    } else {
      out = fg;
    }
    return true;
  }
  out = p;
  return true;
}

COLORREF PenColor(const Dc& dc, const Pen* pen) {
  const COLORREF c = pen->dcPen ? dc.s.dcPenColor : pen->color;
  // As the printed page does (PenOnPaper): an inverted pen prints its own inverse.
  return dc.paperInk && dc.s.rop2 != R2_NOTCOPYPEN ? InkOnPaper(c) : c;
}

Paint SolidPaint(const Dc& dc, COLORREF color) {
  Paint p;
  p.kind = Paint::Solid;
  p.color = dc.Color(color);
  return p;
}

Paint BrushPaint(const Dc& dc, const Brush* b) {
  Paint p;
  if (!b || b->style == BS_NULL) return p;
  if (b->style == BS_SOLID || !b->pattern) return SolidPaint(dc, b->dcBrush ? dc.s.dcBrushColor : b->color);
  p.kind = Paint::Tile;
  p.tile = b->pattern.get();
  p.orgX = dc.origin.x + dc.s.brushOrg.x;
  p.orgY = dc.origin.y + dc.s.brushOrg.y;
  if (b->style == BS_HATCHED) {
    p.fg = dc.Color(b->color);
    p.bg = dc.Color(dc.s.bkColor);
    p.bgTransparent = dc.s.bkMode == TRANSPARENT;
  } else {
    // Monochrome patterns take the DC's text colour for 0 bits and background for 1 bits.
    p.fg = dc.Color(dc.s.textColor);
    p.bg = dc.Color(dc.s.bkColor);
    if (dc.mono) {  // into a mono DC a mono pattern goes as it is
      p.fg = 0;
      p.bg = 0xFFFFFF;
    }
  }
  return p;
}

// The raster operations work on every bit of the pixel; the caller keeps the bits its
// surface holds (all 32 in a 32-bit DIB section, the colour bits elsewhere).
uint32_t ApplyRop2(int rop2, uint32_t pen, uint32_t dst) {
  switch (rop2) {
    case R2_COPYPEN: return pen;
    case R2_XORPEN: return pen ^ dst;
    case R2_NOTXORPEN: return ~(pen ^ dst);
    case R2_NOT: return ~dst;
    case R2_NOP: return dst;
  }
  // Generic: bit k of (rop2 - 1) is the result for pen bit P and destination bit D
  // with k = 2 * P + D.
  unsigned code = unsigned(rop2 - 1) & 15;
  uint32_t r = 0;
  if (code & 1) r |= ~pen & ~dst;
  if (code & 2) r |= ~pen & dst;
  if (code & 4) r |= pen & ~dst;
  if (code & 8) r |= pen & dst;
  return r;
}

uint32_t ApplyRop3(DWORD rop, uint32_t pat, uint32_t src, uint32_t dst) {
  unsigned code = (rop >> 16) & 0xFF;
  switch (code) {
    case 0xCC: return src;
    case 0xF0: return pat;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    case 0x55: return ~dst;
    case 0x66: return src ^ dst;
    case 0x88: return src & dst;
    case 0xEE: return src | dst;
    case 0x5A: return pat ^ dst;
    case 0x33: return ~src;
  }
  // Bit k of the code is the result for k = 4 * P + 2 * S + D.
  uint32_t r = 0;
  for (int k = 0; k < 8; ++k) {
    if (!(code & (1u << k))) continue;
    uint32_t t = (k & 4) ? pat : ~pat;
    t &= (k & 2) ? src : ~src;
    t &= (k & 1) ? dst : ~dst;
    r |= t;
  }
  return r;
}

namespace {
// The bits a raster operation acts on: all 32 of a 32-bit DIB section (its fourth byte is
// the caller's), the colour bits of every other surface.
uint32_t RopBits(const Dc& dc) {
  const Bitmap* b = dc.s.bitmap;
  return b && b->dibSection && !b->mirror && b->bpp == 32 && !dc.mono ? 0xFFFFFFFFu : 0xFFFFFFu;
}

inline void Blend(uint32_t* d, uint32_t v, int rop2, bool mono, uint32_t bits) {
  uint32_t out = rop2 == R2_COPYPEN ? v : ApplyRop2(rop2, v, *d & bits) & bits;
  if (mono) out = out & 0xFFFFFF ? 0xFFFFFF : 0;  // mono pixels stay 0 or 1
  *d = out;
}
}  // namespace

void FillSurfaceRect(Dc& dc, RECT rc, const Paint& paint, int rop2) {
  if (paint.kind == Paint::None || rop2 == R2_NOP) return;
  if (dc.printer) return PrintFill(dc, CRegion(rc), paint, rop2);
  if (dc.source) {
    RECT box = dc.eff.GetBox();
    if (IntersectRect(&box, &box, &rc)) dc.Prepare(box);
  }
  uint32_t bits = RopBits(dc);
  for (const RECT& c : dc.eff.Rects()) {
    if (c.top >= rc.bottom) break;
    int l = std::max(c.left, rc.left), r = std::min(c.right, rc.right);
    int t = std::max(c.top, rc.top), b = std::min(c.bottom, rc.bottom);
    if (l >= r || t >= b) continue;
    for (int y = t; y < b; ++y) {
      uint32_t* row = dc.PixelAt(0, y);
      if (paint.kind == Paint::Solid && rop2 == R2_COPYPEN) {
        FillRow(row + l, r - l, paint.color);
        continue;
      }
      for (int x = l; x < r; ++x) {
        uint32_t v;
        if (paint.At(x, y, v)) Blend(row + x, v, rop2, dc.mono, bits);
      }
    }
  }
}

void FillRegion(Dc& dc, const CRegion& shape, const Paint& paint, int rop2) {
  if (paint.kind == Paint::None || shape.IsEmpty()) return;
  if (dc.printer) return PrintFill(dc, shape, paint, rop2);
  uint32_t bits = RopBits(dc);
  if (dc.eff.Rects().size() == 1) {
    // A clip of one rectangle (the common case) cuts each rectangle of the shape: the same
    // pixels as the intersected region, without building it.
    const RECT c = dc.eff.Rects()[0];
    RECT box{0, 0, 0, 0};
    bool any = false;
    for (const RECT& r : shape.Rects()) {
      const RECT k{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right),
                   std::min(r.bottom, c.bottom)};
      if (k.left >= k.right || k.top >= k.bottom) continue;
      box = any ? RECT{std::min(box.left, k.left), std::min(box.top, k.top), std::max(box.right, k.right),
                       std::max(box.bottom, k.bottom)}
                : k;
      any = true;
    }
    if (!any) return;
    dc.Prepare(box);
    for (const RECT& r : shape.Rects()) {
      const int x0 = std::max(r.left, c.left), x1 = std::min(r.right, c.right);
      const int y0 = std::max(r.top, c.top), y1 = std::min(r.bottom, c.bottom);
      for (int y = y0; y < y1; ++y) {
        uint32_t* row = dc.PixelAt(0, y);
        for (int x = x0; x < x1; ++x) {
          uint32_t v;
          if (paint.At(x, y, v)) Blend(row + x, v, rop2, dc.mono, bits);
        }
      }
    }
    return;
  }
  CRegion clipped = CRegion::Combined(shape, dc.eff, CRegion::kAnd);
  dc.Prepare(clipped.GetBox());
  for (const RECT& rc : clipped.Rects()) {
    for (int y = rc.top; y < rc.bottom; ++y) {
      uint32_t* row = dc.PixelAt(0, y);
      for (int x = rc.left; x < rc.right; ++x) {
        uint32_t v;
        if (paint.At(x, y, v)) Blend(row + x, v, rop2, dc.mono, bits);
      }
    }
  }
}

void PutPixel(Dc& dc, int x, int y, uint32_t color, int rop2) {
  if (!dc.eff.Contains(x, y)) return;
  if (dc.printer) {
    Paint p;
    p.kind = Paint::Solid;
    p.color = color;
    return PrintFill(dc, CRegion(x, y, x + 1, y + 1), p, rop2);
  }
  dc.Prepare({x, y, x + 1, y + 1});
  Blend(dc.PixelAt(x, y), color, rop2, dc.mono, RopBits(dc));
}

const std::vector<int>& DashPattern(int kind) {
  static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
      alternate{1, 1}, solid{};
  switch (kind) {
    case PS_DASH: return dash;
    case PS_DOT: return dot;
    case PS_DASHDOT: return dashDot;
    case PS_DASHDOTDOT: return dashDotDot;
    case PS_ALTERNATE: return alternate;
  }
  return solid;
}

namespace {

// Walks a line's pixels from a to b, leaving out b (Bresenham). Only the steps whose
// major coordinate lies in [lo, hi) of `box` are visited; skip(n) is told how many steps
// were passed over, so dash patterns keep their phase.
template <class Fn, class Skip>
void WalkLine(POINT a, POINT b, const RECT& box, Fn&& fn, Skip&& skip) {
  int64_t dx = std::abs(int64_t(b.x) - a.x), dy = std::abs(int64_t(b.y) - a.y);
  int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  bool xMajor = dx >= dy;
  int64_t n = xMajor ? dx : dy, m = xMajor ? dy : dx;
  int64_t start = xMajor ? a.x : a.y;
  int s = xMajor ? sx : sy;
  int64_t lo = xMajor ? box.left : box.top, hi = xMajor ? box.right : box.bottom;
  // Steps i with start + s * i in [lo, hi).
  int64_t i0 = s > 0 ? lo - start : start - (hi - 1);
  int64_t i1 = s > 0 ? hi - start : start - lo + 1;
  i0 = std::max<int64_t>(0, i0);
  i1 = std::min<int64_t>(n, i1);
  if (i0 >= i1) {
    skip(n);
    return;
  }
  skip(i0);
  // A line lights the same pixels whichever end it starts from: where it passes exactly
  // half-way between two pixels, the one with the smaller minor coordinate (above, or to the
  // left) is taken, so the rounding goes down when the minor coordinate grows and up when it
  // falls.
  bool tiesStep = (xMajor ? sy : sx) < 0;
  for (int64_t i = i0; i < i1; ++i) {
    // Minor steps taken after i major steps: i * m / n rounded to the nearest whole.
    int64_t twice = 2 * i * m;
    int64_t k = tiesStep ? (twice + n) / (2 * n) : (twice <= n ? 0 : (twice - n + 2 * n - 1) / (2 * n));
    int64_t major = start + s * i, minor = (xMajor ? a.y : a.x) + (xMajor ? sy : sx) * k;
    if (xMajor) fn(int(major), int(minor));
    else fn(int(minor), int(major));
  }
  skip(n - i1);
}

// A pen stroke under way: keeps the dash position across the segments of one polyline.
struct Stroke {
  Dc& dc;
  const Pen* pen;
  int width;
  uint32_t color, bk;
  bool opaqueGaps;
  std::vector<int> pattern;
  size_t segment = 0;
  int left = 0;  // pixels left in the current dash segment
  std::map<int, std::vector<int>> wide;  // rows of a wide stroke, painted once at the end

  Stroke(Dc& d, const Pen* p) : dc(d), pen(p) {
    width = std::max(1, dc.ScaleLenX(p->width));
    if ((p->style & PS_TYPE_MASK) != PS_GEOMETRIC && p->Kind() != PS_INSIDEFRAME && p->width <= 1) width = 1;
    color = dc.Color(PenColor(dc, p));
    bk = dc.Color(dc.s.bkColor);
    opaqueGaps = dc.s.bkMode == OPAQUE;
    if (p->Kind() == PS_USERSTYLE && !p->user.empty()) {
      for (DWORD v : p->user) pattern.push_back(int(std::max<DWORD>(1, v)));
      if (pattern.size() % 2) pattern.insert(pattern.end(), pattern.begin(), pattern.end());
    } else if (width == 1) {
      pattern = DashPattern(p->Kind());
    }
    if (!pattern.empty()) left = pattern[0];
  }

  void Pixel(int x, int y) {
    if (width > 1) {
      // A round nib: rows of a disc of the pen's width centred on the pixel.
      int r = width / 2;
      for (int dy = -r; dy < width - r; ++dy) {
        double yy = dy + 0.5 - width / 2.0;
        double half = std::sqrt(std::max(0.0, (width / 2.0) * (width / 2.0) - yy * yy));
        int x0 = x + int(std::lround(-half + 0.5 - 1e-9)) , x1 = x + int(std::lround(half + 0.5 - 1e-9));
        if (width <= 3) x0 = x - r, x1 = x - r + width;
        if (x0 < x1) {
          auto& row = wide[y + dy];
          row.push_back(x0);
          row.push_back(x1);
        }
      }
      return;
    }
    if (pattern.empty()) {
      PutPixel(dc, x, y, color, dc.s.rop2);
      return;
    }
    bool on = segment % 2 == 0;
    if (on) PutPixel(dc, x, y, color, dc.s.rop2);
    else if (opaqueGaps) PutPixel(dc, x, y, bk, dc.s.rop2);
    if (--left <= 0) {
      segment = (segment + 1) % pattern.size();
      left = pattern[segment];
    }
  }

  void Segment(POINT a, POINT b) {
    RECT box = dc.eff.GetBox();
    InflateBox(box, width + 1);
    WalkLine(a, b, box, [&](int x, int y) { Pixel(x, y); }, [&](int64_t steps) { Skip(steps); });
  }

  static void InflateBox(RECT& r, int by) {
    r.left -= by, r.top -= by, r.right += by, r.bottom += by;
  }

  // Moves the dash pattern on by `steps` pixels that lie outside the clip.
  void Skip(int64_t steps) {
    if (pattern.empty() || steps <= 0) return;
    int64_t period = 0;
    for (int v : pattern) period += v;
    steps %= period;
    while (steps > 0) {
      if (steps < left) {
        left -= int(steps);
        return;
      }
      steps -= left;
      segment = (segment + 1) % pattern.size();
      left = pattern[segment];
    }
  }

  void Finish() {
    if (wide.empty()) return;
    int first = wide.begin()->first, last = wide.rbegin()->first;
    std::vector<std::vector<int>> rows(size_t(last - first + 1));
    for (auto& [y, spans] : wide) rows[size_t(y - first)] = std::move(spans);
    wide.clear();
    Paint p;
    p.kind = Paint::Solid;
    p.color = color;
    FillRegion(dc, CRegion::FromRows(first, rows), p, dc.s.rop2);
  }
};

bool PenVisible(const Pen* p) { return p && p->Kind() != PS_NULL; }

// Where shapes need to be made: the clip box with room for the pen and its erosion.
RECT ShapeLimit(const Dc& dc) {
  RECT r = dc.eff.GetBox();
  int m = (dc.s.pen ? std::min(dc.ScaleLenX(dc.s.pen->width), 1 << 12) : 1) + 2;
  return {r.left - m, r.top - m, r.right + m, r.bottom + m};
}

// Draws connected segments through logical points.
void StrokePolyline(Dc& dc, const POINT* pts, int n, bool close) {
  if (!PenVisible(dc.s.pen) || n < 2) return;
  if (dc.printer) {
    std::vector<POINT> dev(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) dev[size_t(i)] = dc.ToSurface(pts[i].x, pts[i].y);
    return PrintStroke(dc, dev.data(), n, close);
  }
  Stroke st(dc, dc.s.pen);
  for (int i = 0; i + 1 < n; ++i) st.Segment(dc.ToSurface(pts[i].x, pts[i].y), dc.ToSurface(pts[i + 1].x, pts[i + 1].y));
  if (close) st.Segment(dc.ToSurface(pts[n - 1].x, pts[n - 1].y), dc.ToSurface(pts[0].x, pts[0].y));
  st.Finish();
}

// Paints a closed shape: brush inside, pen ring of the pen's width along the edge.
void PaintShape(Dc& dc, const CRegion& shape) {
  const Pen* pen = dc.s.pen;
  Paint brush = BrushPaint(dc, dc.s.brush);
  if (!PenVisible(pen)) {
    FillRegion(dc, shape, brush, dc.s.rop2);
    return;
  }
  int w = std::max(1, dc.ScaleLenX(pen->width));
  CRegion ring = Outline(shape, w);
  CRegion inside = CRegion::Combined(shape, ring, CRegion::kDiff);
  FillRegion(dc, inside, brush, dc.s.rop2);
  int kind = pen->Kind();
  if (w == 1 && kind >= PS_DASH && kind <= PS_ALTERNATE && kind != PS_NULL && kind != PS_INSIDEFRAME) {
    // Styled outlines are drawn pixel by pixel in the ring's reading order.
    Stroke st(dc, pen);
    for (const RECT& r : ring.Rects())
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) st.Pixel(x, y);
    return;
  }
  FillRegion(dc, ring, SolidPaint(dc, PenColor(dc, pen)), dc.s.rop2);
}

// The box a closed figure covers on the surface: an empty pen shrinks it by one pixel
// on the right and bottom; a wide pen not marked inside-frame spreads half outside.
RECT FigureBox(const Dc& dc, int l, int t, int r, int b) {
  RECT rc = dc.RectToSurface({l, t, r, b});
  const Pen* pen = dc.s.pen;
  if (!PenVisible(pen)) {
    rc.right -= 1;
    rc.bottom -= 1;
  } else {
    int w = dc.ScaleLenX(pen->width);
    if (w > 1 && pen->Kind() != PS_INSIDEFRAME) {
      int grow = (w - 1) / 2;
      rc.left -= grow;
      rc.top -= grow;
      rc.right += w / 2;
      rc.bottom += w / 2;
    }
  }
  return rc;
}

}  // namespace
}  // namespace gdi

using namespace gdi;

#define DC_OR(ret) GDI_DRAW_OR(ret)

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old) {
  DC_OR(FALSE);
  if (old) *old = dc->s.cur;
  dc->s.cur = {x, y};
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC hdc, LPPOINT pos) {
  GDI_DC_OR(FALSE);
  if (pos) *pos = dc->s.cur;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
  DC_OR(FALSE);
  POINT pts[2] = {dc->s.cur, {x, y}};
  StrokePolyline(*dc, pts, 2, false);
  dc->s.cur = {x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count) {
  DC_OR(FALSE);
  if (!pts || count < 2) return FALSE;
  StrokePolyline(*dc, pts, count, false);
  return TRUE;
}

BOOL PolylineTo(HDC hdc, const POINT* pts, DWORD count) {
  DC_OR(FALSE);
  if (!pts || count == 0) return FALSE;
  std::vector<POINT> all;
  all.push_back(dc->s.cur);
  all.insert(all.end(), pts, pts + count);
  StrokePolyline(*dc, all.data(), int(all.size()), false);
  dc->s.cur = pts[count - 1];
  return TRUE;
}

BOOL PolyPolyline(HDC hdc, const POINT* pts, const DWORD* counts, DWORD polys) {
  DC_OR(FALSE);
  if (!pts || !counts) return FALSE;
  for (DWORD i = 0; i < polys; ++i) {
    StrokePolyline(*dc, pts, int(counts[i]), false);
    pts += counts[i];
  }
  return TRUE;
}

BOOL Rectangle(HDC hdc, int l, int t, int r, int b) {
  DC_OR(FALSE);
  // A rectangle one pixel wide and high leaves nothing for the pen or the brush.
  RECT device = dc->RectToSurface({l, t, r, b});
  if (device.right - device.left <= 1 && device.bottom - device.top <= 1) return TRUE;
  RECT rc = FigureBox(*dc, l, t, r, b);
  const Pen* pen = dc->s.pen;
  int kind = PenVisible(pen) ? pen->Kind() : PS_NULL;
  bool styled = kind == PS_DASH || kind == PS_DOT || kind == PS_DASHDOT || kind == PS_DASHDOTDOT ||
                kind == PS_ALTERNATE || kind == PS_USERSTYLE;
  if (!styled || rc.right - rc.left < 2 || rc.bottom - rc.top < 2) {
    PaintShape(*dc, CRegion(rc));
    return TRUE;
  }
  // A dotted frame is the rectangle's closed figure: from the top-right corner round
  // counter-clockwise (top, left side, bottom, right side), the other way round under
  // AD_CLOCKWISE; the dash pattern runs on from side to side.
  FillRegion(*dc, CRegion(rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1), BrushPaint(*dc, dc->s.brush),
             dc->s.rop2);
  Stroke st(*dc, pen);
  POINT c[4] = {{rc.right - 1, rc.top}, {rc.left, rc.top}, {rc.left, rc.bottom - 1}, {rc.right - 1, rc.bottom - 1}};
  if (dc->s.arcDir == AD_CLOCKWISE) std::reverse(c, c + 4);
  for (int i = 0; i < 4; ++i) st.Segment(c[i], c[(i + 1) % 4]);
  st.Finish();
  return TRUE;
}

BOOL RoundRect(HDC hdc, int l, int t, int r, int b, int w, int h) {
  DC_OR(FALSE);
  RECT rc = FigureBox(*dc, l, t, r, b);
  PaintShape(*dc, RoundRectShape(rc, dc->ScaleLenX(w), dc->ScaleLenY(h), ShapeLimit(*dc)));
  return TRUE;
}

BOOL Ellipse(HDC hdc, int l, int t, int r, int b) {
  DC_OR(FALSE);
  if (dc->printer) {
    PrintEllipse(*dc, FigureBox(*dc, l, t, r, b));
    return TRUE;
  }
  PaintShape(*dc, EllipseShape(FigureBox(*dc, l, t, r, b), ShapeLimit(*dc)));
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count) {
  DC_OR(FALSE);
  if (!pts || count < 2) return FALSE;
  return PolyPolygon(hdc, pts, &count, 1);
}

BOOL PolyPolygon(HDC hdc, const POINT* pts, const INT* counts, int polys) {
  DC_OR(FALSE);
  if (!pts || !counts || polys <= 0) return FALSE;
  int total = 0;
  for (int i = 0; i < polys; ++i) total += counts[i];
  std::vector<POINT> dev(static_cast<size_t>(total));
  for (int i = 0; i < total; ++i) dev[size_t(i)] = dc->ToSurface(pts[i].x, pts[i].y);
  if (dc->printer)
    PrintPolygonFill(*dc, dev.data(), counts, polys);
  else
    FillRegion(*dc, PolygonShape(dev.data(), counts, polys, dc->s.polyFill, ShapeLimit(*dc)),
               BrushPaint(*dc, dc->s.brush), dc->s.rop2);
  const POINT* p = pts;
  for (int i = 0; i < polys; ++i) {
    StrokePolyline(*dc, p, counts[i], true);
    p += counts[i];
  }
  return TRUE;
}

namespace {
struct ArcArgs {
  RECT box;
  POINT s, e;
  bool cw;
};
ArcArgs MakeArc(const Dc& dc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  ArcArgs a;
  a.box = FigureBox(dc, l, t, r, b);
  a.s = dc.ToSurface(xs, ys);
  a.e = dc.ToSurface(xe, ye);
  // An upward y axis (metric modes) mirrors the sense of rotation.
  bool flipped = (dc.s.mapMode != MM_TEXT) && ((dc.s.vpExt.cy < 0) != (dc.s.winExt.cy < 0));
  a.cw = (dc.s.arcDir == AD_CLOCKWISE) != flipped;
  return a;
}
}  // namespace

BOOL Arc(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC_OR(FALSE);
  if (!PenVisible(dc->s.pen)) return TRUE;
  ArcArgs a = MakeArc(*dc, l, t, r, b, xs, ys, xe, ye);
  int w = std::max(1, dc->ScaleLenX(dc->s.pen->width));
  FillRegion(*dc, ArcShape(a.box, a.s, a.e, a.cw, w, ShapeLimit(*dc)), SolidPaint(*dc, PenColor(*dc, dc->s.pen)),
             dc->s.rop2);
  return TRUE;
}

BOOL ArcTo(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC_OR(FALSE);
  ArcArgs a = MakeArc(*dc, l, t, r, b, xs, ys, xe, ye);
  POINT from, to;
  ArcEnds(a.box, a.s, a.e, from, to);
  POINT lf = dc->ToLogical(from.x - dc->origin.x, from.y - dc->origin.y);
  LineTo(hdc, lf.x, lf.y);
  Arc(hdc, l, t, r, b, xs, ys, xe, ye);
  dc->s.cur = dc->ToLogical(to.x - dc->origin.x, to.y - dc->origin.y);
  return TRUE;
}

BOOL Chord(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC_OR(FALSE);
  ArcArgs a = MakeArc(*dc, l, t, r, b, xs, ys, xe, ye);
  PaintShape(*dc, ChordShape(a.box, a.s, a.e, a.cw, ShapeLimit(*dc)));
  return TRUE;
}

BOOL Pie(HDC hdc, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  DC_OR(FALSE);
  ArcArgs a = MakeArc(*dc, l, t, r, b, xs, ys, xe, ye);
  PaintShape(*dc, PieShape(a.box, a.s, a.e, a.cw, ShapeLimit(*dc)));
  return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  DC_OR(CLR_INVALID);
  POINT p = dc->ToSurface(x, y);
  if (!dc->eff.Contains(p.x, p.y)) return CLR_INVALID;
  uint32_t v = dc->Color(color);
  if (dc->printer) {
    PutPixel(*dc, p.x, p.y, v, R2_COPYPEN);  // a dot on the page
    return Ref(v);
  }
  dc->Prepare({p.x, p.y, p.x + 1, p.y + 1});
  *dc->PixelAt(p.x, p.y) = v;
  return Ref(v);
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  GDI_DC_OR(CLR_INVALID);  // reads only
  POINT p = dc->ToSurface(x, y);
  if (!dc->eff.Contains(p.x, p.y)) return CLR_INVALID;
  dc->Prepare({p.x, p.y, p.x + 1, p.y + 1});
  return Ref(*dc->PixelAt(p.x, p.y) & 0xFFFFFF);
}

BOOL ExtFloodFill(HDC hdc, int x, int y, COLORREF color, UINT type) {
  DC_OR(FALSE);
  POINT p = dc->ToSurface(x, y);
  if (!dc->eff.Contains(p.x, p.y)) return FALSE;
  dc->Prepare(dc->eff.GetBox());
  uint32_t c = dc->Color(color);
  auto fillable = [&](int px, int py) {
    uint32_t v = *dc->PixelAt(px, py) & 0xFFFFFF;
    return type == FLOODFILLSURFACE ? v == c : v != c;
  };
  if (!fillable(p.x, p.y)) return FALSE;
  RECT box = dc->eff.GetBox();
  int w = box.right - box.left, h = box.bottom - box.top;
  std::vector<uint8_t> seen(size_t(w) * h, 0);
  std::vector<std::vector<int>> rows(static_cast<size_t>(h));
  std::vector<POINT> stack{p};
  while (!stack.empty()) {
    POINT q = stack.back();
    stack.pop_back();
    if (seen[size_t(q.y - box.top) * w + (q.x - box.left)]) continue;
    // Extend a horizontal run, then look at the rows above and below it.
    int x0 = q.x, x1 = q.x;
    while (x0 - 1 >= box.left && dc->eff.Contains(x0 - 1, q.y) && fillable(x0 - 1, q.y)) --x0;
    while (x1 + 1 < box.right && dc->eff.Contains(x1 + 1, q.y) && fillable(x1 + 1, q.y)) ++x1;
    for (int i = x0; i <= x1; ++i) seen[size_t(q.y - box.top) * w + (i - box.left)] = 1;
    rows[size_t(q.y - box.top)].insert(rows[size_t(q.y - box.top)].end(), {x0, x1 + 1});
    for (int ny : {q.y - 1, q.y + 1}) {
      if (ny < box.top || ny >= box.bottom) continue;
      for (int i = x0; i <= x1; ++i)
        if (!seen[size_t(ny - box.top) * w + (i - box.left)] && dc->eff.Contains(i, ny) && fillable(i, ny))
          stack.push_back({i, ny});
    }
  }
  FillRegion(*dc, CRegion::FromRows(box.top, rows), BrushPaint(*dc, dc->s.brush), dc->s.rop2);
  return TRUE;
}

BOOL FloodFill(HDC hdc, int x, int y, COLORREF color) { return ExtFloodFill(hdc, x, y, color, FLOODFILLBORDER); }

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  DC_OR(0);
  if (!rc) return 0;
  // A brush handle may also be a system colour index plus one.
  Brush* br = As<Brush>(hbr, OBJ_BRUSH);
  Paint paint;
  if (br) paint = BrushPaint(*dc, br);
  else if (uintptr_t(hbr) > 0 && uintptr_t(hbr) <= 31) {
    paint = SolidPaint(*dc, GetSysColor(int(uintptr_t(hbr)) - 1));
  } else {
    return 0;
  }
  FillSurfaceRect(*dc, dc->RectToSurface(*rc), paint, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbr) {
  DC_OR(0);
  Brush* br = As<Brush>(hbr, OBJ_BRUSH);
  if (!rc || !br) return 0;
  RECT r = dc->RectToSurface(*rc);
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  Paint p = BrushPaint(*dc, br);
  FillSurfaceRect(*dc, {r.left, r.top, r.right, r.top + 1}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, {r.left, r.bottom - 1, r.right, r.bottom}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, {r.left, r.top + 1, r.left + 1, r.bottom - 1}, p, R2_COPYPEN);
  FillSurfaceRect(*dc, {r.right - 1, r.top + 1, r.right, r.bottom - 1}, p, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC hdc, const RECT* rc) {
  DC_OR(FALSE);
  if (!rc) return FALSE;
  FillSurfaceRect(*dc, dc->RectToSurface(*rc), SolidPaint(*dc, 0), R2_NOT);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc) {
  DC_OR(FALSE);
  if (!rc) return FALSE;
  RECT r = dc->RectToSurface(*rc);
  if (r.left >= r.right || r.top >= r.bottom) return FALSE;
  // Every other pixel of the frame is inverted, so a second call takes it away.
  auto dot = [&](int x, int y) {
    if (((x - r.left) + (y - r.top)) % 2 == 0) PutPixel(*dc, x, y, 0xFFFFFF, R2_XORPEN);
  };
  for (int x = r.left; x < r.right; ++x) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 1; y < r.bottom - 1; ++y) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
  return TRUE;
}
