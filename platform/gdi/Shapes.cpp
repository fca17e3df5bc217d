#include "platform/gdi/Shapes.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

namespace {
constexpr double kPi = 3.14159265358979323846;

// Counter-clockwise angle on screen (y grows downwards) of (x, y) seen from (cx, cy).
double ScreenAngle(double x, double y, double cx, double cy) {
  double a = std::atan2(cy - y, x - cx);
  return a < 0 ? a + 2 * kPi : a;
}

struct ArcRange {
  double from, span;  // counter-clockwise start and extent
  bool full;
  bool Has(double a) const {
    if (full) return true;
    double d = a - from;
    while (d < 0) d += 2 * kPi;
    while (d >= 2 * kPi) d -= 2 * kPi;
    return d <= span;
  }
};

ArcRange MakeRange(double cx, double cy, POINT s, POINT e, bool clockwise) {
  double a1 = ScreenAngle(s.x, s.y, cx, cy), a2 = ScreenAngle(e.x, e.y, cx, cy);
  if (clockwise) std::swap(a1, a2);
  double span = a2 - a1;
  while (span < 0) span += 2 * kPi;
  bool full = std::fabs(span) < 1e-9;
  return {a1, full ? 2 * kPi : span, full};
}
}  // namespace

CRegion RoundRectShape(const RECT& rc, int ellipseW, int ellipseH, const RECT& limit) {
  int l = std::min(rc.left, rc.right), r = std::max(rc.left, rc.right);
  int t = std::min(rc.top, rc.bottom), b = std::max(rc.top, rc.bottom);
  if (l >= r || t >= b) return {};
  double rx = std::min<double>(std::abs(double(ellipseW)), double(r) - l) / 2.0;
  double ry = std::min<double>(std::abs(double(ellipseH)), double(b) - t) / 2.0;
  int y0 = std::max<int>(t, limit.top), y1 = std::min<int>(b, limit.bottom);
  if (y0 >= y1) return {};
  std::vector<std::vector<int>> rows(static_cast<size_t>(y1 - y0));
  for (int y = y0; y < y1; ++y) {
    double yc = y + 0.5, dy = 0;
    if (yc < t + ry) dy = t + ry - yc;
    else if (yc > b - ry) dy = yc - (b - ry);
    double half = rx;
    if (ry > 0 && dy > 0) {
      double q = 1.0 - (dy / ry) * (dy / ry);
      if (q < 0) continue;
      half = rx * std::sqrt(q);
    }
    double left = std::max(l + rx - half, double(limit.left) - 1), right = std::min(r - rx + half, double(limit.right) + 1);
    int x0 = int(std::ceil(left - 0.5 - 1e-9)), x1 = int(std::floor(right - 0.5 + 1e-9)) + 1;
    x0 = std::max<int>({x0, l, limit.left});
    x1 = std::min<int>({x1, r, limit.right});
    if (x0 < x1) rows[size_t(y - y0)] = {x0, x1};
  }
  return CRegion::FromRows(y0, rows);
}

CRegion EllipseShape(const RECT& rc, const RECT& limit) {
  double w = std::abs(double(rc.right) - rc.left), h = std::abs(double(rc.bottom) - rc.top);
  return RoundRectShape(rc, int(std::min(w, 2e9)), int(std::min(h, 2e9)), limit);
}

CRegion PolygonShape(const POINT* pts, const int* counts, int polys, int mode, const RECT& limit) {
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
      POINT a = p[i], b = p[(i + 1) % n];
      minY = std::min(minY, int(a.y));
      maxY = std::max(maxY, int(a.y));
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
    std::sort(xs.begin(), xs.end());
    auto& row = rows[size_t(y - minY)];
    int wind = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
      wind += xs[i].second;
      bool inside = mode == WINDING ? wind != 0 : (i % 2) == 0;
      if (!inside) continue;
      double a = std::clamp(xs[i].first, double(limit.left), double(limit.right));
      double b = std::clamp(xs[i + 1].first, double(limit.left), double(limit.right));
      int x0 = int(std::ceil(a - 0.5 - 1e-9)), x1 = int(std::ceil(b - 0.5 - 1e-9));
      if (x0 < x1) row.insert(row.end(), {x0, x1});
    }
  }
  return CRegion::FromRows(minY, rows);
}

namespace {
template <class Keep>
CRegion FilterShape(const CRegion& s, Keep keep) {
  RECT box = s.GetBox();
  std::vector<std::vector<int>> rows(size_t(std::max(0, int(box.bottom - box.top))));
  for (int y = box.top; y < box.bottom; ++y) {
    auto& row = rows[size_t(y - box.top)];
    s.ForEachSpan(y, [&](int x0, int x1) {
      int start = -1;
      for (int x = x0; x < x1; ++x) {
        bool k = keep(x, y);
        if (k && start < 0) start = x;
        if (!k && start >= 0) row.insert(row.end(), {start, x}), start = -1;
      }
      if (start >= 0) row.insert(row.end(), {start, x1});
    });
  }
  return CRegion::FromRows(box.top, rows);
}
}  // namespace

CRegion PieShape(const RECT& rc, POINT start, POINT end, bool clockwise, const RECT& limit) {
  CRegion e = EllipseShape(rc, limit);
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  ArcRange range = MakeRange(cx, cy, start, end, clockwise);
  if (range.full) return e;
  return FilterShape(e, [&](int x, int y) {
    double px = x + 0.5, py = y + 0.5;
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
  auto side = [&](double px, double py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
  double want = side(mx, my);
  return FilterShape(e, [&](int x, int y) {
    double s = side(x + 0.5, y + 0.5);
    return want >= 0 ? s >= -1e-9 : s <= 1e-9;
  });
}

CRegion Erode(const CRegion& s) {
  CRegion r = s;
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    CRegion m = s;
    m.Offset(dx, dy);
    r.Intersect(m);
  }
  return r;
}

CRegion Outline(const CRegion& s, int width) {
  CRegion inner = s;
  for (int i = 0; i < width && !inner.IsEmpty(); ++i) inner = Erode(inner);
  CRegion ring = s;
  ring.Subtract(inner);
  return ring;
}

CRegion ArcShape(const RECT& rc, POINT start, POINT end, bool clockwise, int width, const RECT& limit) {
  CRegion ring = Outline(EllipseShape(rc, limit), std::max(1, width));
  double cx = (rc.left + rc.right) / 2.0, cy = (rc.top + rc.bottom) / 2.0;
  ArcRange range = MakeRange(cx, cy, start, end, clockwise);
  if (range.full) return ring;
  return FilterShape(ring, [&](int x, int y) { return range.Has(ScreenAngle(x + 0.5, y + 0.5, cx, cy)); });
}

}  // namespace gdi
