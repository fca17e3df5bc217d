/*
 * Works out which pixels a shape covers, row by row, and hands the rows to CRegion. Ellipses and
 * rounded rectangles pass through RoundRectRows, which gives at most one span a row; arcs and
 * simple outlines shrink those rows with ErodedRows and take the difference with RingSpans. Pies
 * and chords start from the finished ellipse region and test its pixels through FilterShape, while
 * polygons are scanned from their edges. Angles share one convention, counter-clockwise on screen
 * from the positive x axis, set by ScreenAngle and MakeRange. Nothing is kept between calls.
 */
#include "platform/gdi/Shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Counter-clockwise angle on screen (y grows downwards) of (x, y) seen from (cx, cy).
double ScreenAngle(double x, double y, double cx, double cy) {
  // The y difference is reversed because rows grow downwards. A point straight above the centre
  // gives pi/2; one straight below gives -pi/2, which the next line turns into 3pi/2, so results
  // start at 0 and run up to a full turn.
  double a = std::atan2(cy - y, x - cx);
  return a < 0 ? a + 2 * kPi : a;
}

struct ArcRange {
  double from, span;  // counter-clockwise start and extent
  bool full;
  bool Has(double a) const {
    if (full) return true;
    // The distance from the start is brought into one turn before the comparison, so ranges that
    // cross angle 0 work: with from = 3pi/2 and span = pi, the angle pi/4 gives -5pi/4, then
    // 3pi/4, and is inside.
    double d = a - from;
    while (d < 0) d += 2 * kPi;
    while (d >= 2 * kPi) d -= 2 * kPi;
    return d <= span;
  }
};

ArcRange MakeRange(double cx, double cy, POINT s, POINT e, bool clockwise) {
  double a1 = ScreenAngle(s.x, s.y, cx, cy), a2 = ScreenAngle(e.x, e.y, cx, cy);
  // Going clockwise from start to end sweeps the same angles as going counter-clockwise from end
  // to start, so a swap is enough and later code knows one direction only.
  if (clockwise) std::swap(a1, a2);
  double span = a2 - a1;
  while (span < 0) span += 2 * kPi;
  // Both radials in the same direction mean the whole ellipse, not an empty arc.
  bool full = std::fabs(span) < 1e-9;
  return {a1, full ? 2 * kPi : span, full};
}
}  // namespace

namespace {

// One span or none per row: [left, right) of rows top, top + 1, ...; an empty row has
// left == right. Ellipses, rounded rectangles and their rings are made as such rows.
struct SpanRows {
  // Index 0 of both vectors is the row `top`; the two always need the same length, since size()
  // looks at left alone.
  int top = 0;
  std::vector<int> left, right;
  size_t size() const { return left.size(); }
  bool Empty(size_t y) const { return left[y] >= right[y]; }
};

// The rows of a rounded rectangle inside `limit`; false when none.
bool RoundRectRows(const RECT& rc, int ellipseW, int ellipseH, const RECT& limit, SpanRows& out) {
  int l = std::min(rc.left, rc.right), r = std::max(rc.left, rc.right);
  int t = std::min(rc.top, rc.bottom), b = std::max(rc.top, rc.bottom);
  if (l >= r || t >= b) return false;
  // The corner ellipse can't be larger than the box, so each radius is at most half a side. The
  // sums are done in double because the difference of two extreme ints would overflow.
  double rx = std::min<double>(std::abs(double(ellipseW)), double(r) - l) / 2.0;
  double ry = std::min<double>(std::abs(double(ellipseH)), double(b) - t) / 2.0;
  int y0 = std::max<int>(t, limit.top), y1 = std::min<int>(b, limit.bottom);
  if (y0 >= y1) return false;
  out.top = y0;
  // Rows start as 0, 0, which reads as empty, so a row that the loop skips needs no further care.
  out.left.assign(size_t(y1 - y0), 0);
  out.right.assign(size_t(y1 - y0), 0);
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5, dy = 0;
    // dy is how far the row's centre reaches into the top or bottom corner zone. It stays 0 in the
    // straight middle part, where the row has the full width.
    if (yc < t + ry) dy = t + ry - yc;
    else if (yc > b - ry) dy = yc - (b - ry);
    double half = rx;
    if (ry > 0 && dy > 0) {
      double q = 1.0 - (dy / ry) * (dy / ry);
      if (q < 0) continue;
      half = rx * std::sqrt(q);
    }
    // Bounding the ends to just outside the limit keeps the conversions to int in range; the exact
    // cut to box and limit follows below.
    double left = std::max(l + rx - half, double(limit.left) - 1), right = std::min(r - rx + half, double(limit.right) + 1);
    // Keeps pixels whose centres lie between the ends, with a hair of tolerance for centres on the
    // edge. For a circle in {0, 0, 4, 4}, row 0 has half = 1.32, so the ends are 0.68 and 3.32 and
    // the span is [1, 3); row 1 gives [0, 4).
    int x0 = int(std::ceil(left - 0.5 - 1e-9)), x1 = int(std::floor(right - 0.5 + 1e-9)) + 1;
    x0 = std::max<int>({x0, l, limit.left});
    x1 = std::min<int>({x1, r, limit.right});
    if (x0 < x1) out.left[size_t(y - y0)] = x0, out.right[size_t(y - y0)] = x1;
  }
  return true;
}

CRegion RegionOfRows(const SpanRows& rows) {
  std::vector<int> xs;
  std::vector<size_t> starts;
  xs.reserve(2 * rows.size());
  starts.reserve(rows.size() + 1);
  for (size_t y = 0; y < rows.size(); ++y) {
    // One offset is stored for each row, empty or not, and one more after the loop: row i ends
    // where row i + 1 starts, so the last row needs that closing entry.
    starts.push_back(xs.size());
    if (!rows.Empty(y)) xs.insert(xs.end(), {rows.left[y], rows.right[y]});
  }
  starts.push_back(xs.size());
  return CRegion::FromSortedRows(rows.top, xs, starts);
}

// What `width` erosions leave of one-span rows: an erosion keeps of a row what it and the
// rows above and below hold, one pixel in from its ends.
SpanRows ErodedRows(const SpanRows& rows, int width) {
  const size_t n = rows.size();
  SpanRows in = rows, next;
  next.top = rows.top;
  next.left.assign(n, 0);
  next.right.assign(n, 0);
  for (int i = 0; i < width; ++i) {
    bool any = false;
    for (size_t y = 0; y < n; ++y) {
      next.left[y] = next.right[y] = 0;
      // The first and last rows lack a neighbour and so become empty in the first pass; testing
      // them first also keeps y - 1 and y + 1 inside the vectors.
      if (y == 0 || y + 1 == n || in.Empty(y) || in.Empty(y - 1) || in.Empty(y + 1)) continue;
      // With the row [0, 10), [2, 8) above and [0, 10) below, l = max(1, 2, 0) = 2 and r = min(9,
      // 8, 10) = 8.
      const int l = std::max({in.left[y] + 1, in.left[y - 1], in.left[y + 1]});
      const int r = std::min({in.right[y] - 1, in.right[y - 1], in.right[y + 1]});
      if (l >= r) continue;
      next.left[y] = l, next.right[y] = r;
      any = true;
    }
    // The two buffers trade places instead of being copied. The old values left in next do no
    // harm, as each pass resets every row before use.
    std::swap(in, next);
    // Once all rows are empty further passes change nothing, so a huge width ends early.
    if (!any) break;
  }
  return in;
}

// The ring between one-span rows and what the erosions left of them: up to two spans a row,
// handed to add(y, x0, x1) left to right.
template <class Add>
void RingSpans(const SpanRows& rows, const SpanRows& inner, Add&& add) {
  // Relies on inner having the same top and number of rows as rows, and on each inner span lying
  // within the outer one, as ErodedRows gives them. Rows without spans cause no call, so receivers
  // must fill in those rows themselves.
  for (size_t y = 0; y < rows.size(); ++y) {
    if (rows.Empty(y)) continue;
    const int yy = rows.top + int(y);
    if (inner.Empty(y)) {
      add(yy, rows.left[y], rows.right[y]);
    } else {
      if (rows.left[y] < inner.left[y]) add(yy, rows.left[y], inner.left[y]);
      if (inner.right[y] < rows.right[y]) add(yy, inner.right[y], rows.right[y]);
    }
  }
}

}  // namespace

CRegion RoundRectShape(const RECT& rc, int ellipseW, int ellipseH, const RECT& limit) {
  SpanRows rows;
  if (!RoundRectRows(rc, ellipseW, ellipseH, limit, rows)) return {};
  return RegionOfRows(rows);
}

CRegion EllipseShape(const RECT& rc, const RECT& limit) {
  double w = std::abs(double(rc.right) - rc.left), h = std::abs(double(rc.bottom) - rc.top);
  // An ellipse is a rounded rectangle whose corner ellipse fills the box. A width of two extreme
  // ints can pass int's range, hence the cap at 2e9 before the conversion.
  return RoundRectShape(rc, int(std::min(w, 2e9)), int(std::min(h, 2e9)), limit);
}

CRegion PolygonShape(const POINT* pts, const int* counts, int polys, int mode, const RECT& limit) {
  // A slanted or upright side, stored with y0 < y1; dir keeps the drawn direction, 1 for down and
  // -1 for up, for the winding count.
  struct Edge {
    double x0, y0, x1, y1;
    int dir;
  };
  std::vector<Edge> edges;
  int minY = 1 << 30, maxY = -(1 << 30);
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    int n = counts[k];
    for (int i = 0; i < n; ++i) {
      // The last point joins back to the first, so each polygon is closed. A count of 0 never
      // reaches the remainder.
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min(minY, int(a.y));
      maxY = std::max(maxY, int(a.y));
      // A level side crosses no row centre, since points have whole coordinates and centres lie at
      // y + 0.5. For the same reason a centre never falls on a corner, and no crossing is counted
      // twice.
      if (a.y == b.y) continue;
      if (a.y < b.y) edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      else edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
    }
    p += n;
  }
  minY = std::max<int>(minY, limit.top);
  maxY = std::min<int>(maxY, limit.bottom);
  if (edges.empty() || minY >= maxY) return {};
  std::vector<std::vector<int>> rows(static_cast<size_t>(maxY - minY));
  std::vector<std::pair<double, int>> xs;
  for (int y = minY; y < maxY; ++y) {
    double yc = y + 0.5;
    xs.clear();
    for (const Edge& e : edges)
      if (yc >= e.y0 && yc < e.y1) xs.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.dir);
    // Crossings must go left to right, because each span below runs from one crossing to the next.
    std::sort(xs.begin(), xs.end());
    auto& row = rows[size_t(y - minY)];
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      // For crossings with directions 1, 1, -1, -1 the winding sums are 1, 2, 1, so WINDING fills
      // all three gaps; otherwise only gaps 0 and 2 are filled and the middle stays open.
      bool inside = mode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      double a = std::clamp(xs[i].first, double(limit.left), double(limit.right));
      double b = std::clamp(xs[i + 1].first, double(limit.left), double(limit.right));
      // Both ends round the same way, so spans that share a crossing meet without gap or overlap.
      // Ends 2.5 and 5.5 give [2, 5): a centre on the left edge belongs, one on the right edge
      // does not.
      int x0 = int(std::ceil(a - 0.5 - 1e-9)), x1 = int(std::ceil(b - 0.5 - 1e-9));
      if (x0 < x1) row.insert(row.end(), {x0, x1});
    }
  }
  return CRegion::FromRows(minY, rows);
}

namespace {
// Asks keep(x, y) about each pixel of s, so the cost grows with the area of the shape and not with
// its outline.
template <class Keep>
CRegion FilterShape(const CRegion& s, Keep keep) {
  RECT box = s.GetBox();
  std::vector<int> xs;
  std::vector<size_t> starts;
  starts.reserve(size_t(std::max(0, int(box.bottom - box.top))) + 1);
  for (int y = box.top; y < box.bottom; ++y) {
    starts.push_back(xs.size());
    s.ForEachSpan(y, [&](int x0, int x1) {
      int start = -1;
      for (int x = x0; x < x1; ++x) {
        bool k = keep(x, y);
        if (k && start < 0) start = x;
        if (!k && start >= 0) xs.insert(xs.end(), {start, x}), start = -1;
      }
      if (start >= 0) xs.insert(xs.end(), {start, x1});
    });
  }
  starts.push_back(xs.size());
  return CRegion::FromSortedRows(box.top, xs, starts);
}
}  // namespace

CRegion PieShape(const RECT& rc, POINT start, POINT end, bool clockwise, const RECT& limit) {
  CRegion e = EllipseShape(rc, limit);
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  ArcRange range = MakeRange(cx, cy, start, end, clockwise);
  if (range.full) return e;
  return FilterShape(e, [&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
    // A pixel centred on the ellipse's centre has no meaningful angle, so it is always part of the
    // pie. Such a pixel exists only when width and height are both odd.
    if (std::fabs(px - cx) < 0.5 && std::fabs(py - cy) < 0.5) return true;
    return range.Has(ScreenAngle(px, py, cx, cy));
  });
}

void ArcEnds(const RECT& rc, POINT start, POINT end, POINT& a, POINT& b) {
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  double rx = std::abs(rc.right - rc.left) / 2.0, ry = std::abs(rc.bottom - rc.top) / 2.0;
  auto onEllipse = [&](POINT p) -> POINT {
    double ang = ScreenAngle(p.x, p.y, cx, cy);
    double x = cx + rx * std::cos(ang), y = cy - ry * std::sin(ang);
    return {LONG(std::lround(x)), LONG(std::lround(y))};
  };
  a = onEllipse(start);
  b = onEllipse(end);
}

CRegion ChordShape(const RECT& rc, POINT start, POINT end, bool clockwise, const RECT& limit) {
  CRegion e = EllipseShape(rc, limit);
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  ArcRange range = MakeRange(cx, cy, start, end, clockwise);
  if (range.full) return e;
  double rx = std::abs(rc.right - rc.left) / 2.0, ry = std::abs(rc.bottom - rc.top) / 2.0;
  auto at = [&](double ang, double& x, double& y) {
    x = cx + rx * std::cos(ang);
    y = cy - ry * std::sin(ang);
  };
  double ax, ay, bx, by, mx, my;
  at(range.from, ax, ay);
  at(range.from + range.span, bx, by);
  at(range.from + range.span / 2, mx, my);
  // The sign of this cross product tells on which side of the line from a to b a point lies. The
  // arc's middle point sets the side to keep: with a = (10, 5), b = (0, 5) and the middle at (5,
  // 0) it is 50, so the rows above y = 5 stay.
  auto side = [&](double px, double py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
  double want = side(mx, my);
  return FilterShape(e, [&](int x, int y) {
    double s = side(x + 0.5, y + 0.5);
    return want >= 0 ? s >= -1e-9 : s <= 1e-9;
  });
}

// A pixel stays when s and its copies shifted one step each way all hold it. Every copy is made
// from s, not from the shrinking r, so one call takes off a single layer.
CRegion Erode(const CRegion& s) {
  CRegion r = s;
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    CRegion m = s;
    m.Offset(dx, dy);
    r.Intersect(m);
  }
  return r;
}

namespace {
// The rows of a region with at most one span in a row (ellipses and the other convex shapes);
// false when a row has two.
bool SingleSpanRows(const CRegion& s, SpanRows& rows) {
  const std::vector<RECT>& rects = s.Rects();
  if (rects.empty()) return false;
  const RECT box = s.GetBox();
  rows.top = box.top;
  // Rows between bands that hold no rectangle keep 0, 0 and so read as empty.
  rows.left.assign(size_t(box.bottom - box.top), 0);
  rows.right.assign(rows.left.size(), 0);
  for (size_t i = 0; i < rects.size(); ++i) {
    const RECT& r = rects[i];
    // Rectangles are sorted by band and then by left, so two spans in one row show up as
    // neighbours with the same top.
    if (i + 1 < rects.size() && rects[i + 1].top == r.top) return false;
    for (int y = r.top; y < r.bottom; ++y) {
      rows.left[size_t(y - rows.top)] = r.left;
      rows.right[size_t(y - rows.top)] = r.right;
    }
  }
  return true;
}

CRegion RegionOfRing(const SpanRows& rows, int width) {
  const SpanRows inner = ErodedRows(rows, width);
  std::vector<int> xs;
  std::vector<size_t> starts;
  xs.reserve(4 * rows.size());
  starts.reserve(rows.size() + 1);
  // The next row whose offset is still to be stored. It catches up before spans are added, which
  // covers rows that had no call, and a second span in the same row adds no offset. The loop after
  // the call stores the rest and the closing entry.
  int next = rows.top;
  RingSpans(rows, inner, [&](int y, int x0, int x1) {
    while (next <= y) starts.push_back(xs.size()), ++next;
    xs.insert(xs.end(), {x0, x1});
  });
  while (next <= rows.top + int(rows.size())) starts.push_back(xs.size()), ++next;
  return CRegion::FromSortedRows(rows.top, xs, starts);
}
}  // namespace

CRegion Outline(const CRegion& s, int width) {
  // Row by row where each row is one span, without the region operations (an arc's ellipse
  // spans the whole clip box).
  SpanRows rows;
  if (SingleSpanRows(s, rows)) return RegionOfRing(rows, width);
  CRegion inner = s;
  // The general way, for shapes with several spans in a row: peel one layer at a time and stop
  // once nothing is left.
  for (int i = 0; i < width && !inner.IsEmpty(); ++i) inner = Erode(inner);
  CRegion ring = s;
  ring.Subtract(inner);
  return ring;
}

CRegion ArcShape(const RECT& rc, POINT start, POINT end, bool clockwise, int width, const RECT& limit) {
  // The ellipse's ring is made and cut row by row, and becomes a region once.
  const double w = std::abs(double(rc.right) - rc.left), h = std::abs(double(rc.bottom) - rc.top);
  SpanRows rows;
  if (!RoundRectRows(rc, int(std::min(w, 2e9)), int(std::min(h, 2e9)), limit, rows)) return {};
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  ArcRange range = MakeRange(cx, cy, start, end, clockwise);
  // A width of 0 still draws a ring one pixel thick.
  if (range.full) return RegionOfRing(rows, std::max(1, width));
  // A pixel's sides of the two end radials decide at once; only a pixel next to one of them
  // (or a span within a hair of a half turn) asks for its angle, as every pixel did.
  const double ux = std::cos(range.from), uy = std::sin(range.from);
  const double vx = std::cos(range.from + range.span), vy = std::sin(range.from + range.span);
  // 0 is an exact half turn, 1 less, 2 more, and 3 so close to a half turn that the side tests
  // can't be relied on.
  const int kind = range.span == kPi ? 0 : std::fabs(range.span - kPi) < 1e-9 ? 3 : range.span < kPi ? 1 : 2;
  auto keep = [&](int x, int y) {
    const double px = x + 0.5 - cx, py = cy - (y + 0.5);
    // Grows with the distance from the centre, as the rounding error of the products below does.
    const double margin = 1e-9 * (std::fabs(px) + std::fabs(py));
    // Positive when the pixel lies counter-clockwise of that radial by less than a half turn. For
    // a quarter from 0 to pi/2, the offset (3, 2) gives 2 and -3 and is kept; (-3, 2) gives 2 and
    // 3 and is dropped.
    const double fromStart = ux * py - uy * px, fromEnd = vx * py - vy * px;
    if (kind != 3 && std::fabs(fromStart) > margin && (kind == 0 || std::fabs(fromEnd) > margin)) {
      if (kind == 0) return fromStart > 0;                    // a half turn: the start's left side
      if (kind == 1) return fromStart > 0 && fromEnd < 0;     // less: left of the start, right of the end
      return !(fromEnd > 0 && fromStart < 0);                 // more: all but the wedge past the end
    }
    return range.Has(ScreenAngle(x + 0.5, y + 0.5, cx, cy));
  };
  std::vector<int> xs;
  std::vector<size_t> starts;
  starts.reserve(rows.size() + 1);
  int next = rows.top;
  RingSpans(rows, ErodedRows(rows, std::max(1, width)), [&](int y, int x0, int x1) {
    while (next <= y) starts.push_back(xs.size()), ++next;
    int run = -1;
    for (int x = x0; x < x1; ++x) {
      const bool k = keep(x, y);
      if (k && run < 0) run = x;
      if (!k && run >= 0) xs.insert(xs.end(), {run, x}), run = -1;
    }
    if (run >= 0) xs.insert(xs.end(), {run, x1});
  });
  while (next <= rows.top + int(rows.size())) starts.push_back(xs.size()), ++next;
  return CRegion::FromSortedRows(rows.top, xs, starts);
}

}  // namespace gdi
