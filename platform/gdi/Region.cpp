#include "platform/gdi/Region.h"

#include <algorithm>
#include <limits>

namespace {

// Spans of one band: flat pairs [x0, x1), sorted and disjoint.
using Spans = std::vector<int>;

bool InOp(bool a, bool b, CRegion::Op op) {
  switch (op) {
    case CRegion::kAnd: return a && b;
    case CRegion::kOr: return a || b;
    case CRegion::kXor: return a != b;
    case CRegion::kDiff: return a && !b;
  }
  return false;
}

// Combines two sorted disjoint span lists with a boolean operation.
Spans CombineSpans(const Spans& a, const Spans& b, CRegion::Op op) {
  std::vector<int> xs;
  xs.reserve(a.size() + b.size());
  xs.insert(xs.end(), a.begin(), a.end());
  xs.insert(xs.end(), b.begin(), b.end());
  std::sort(xs.begin(), xs.end());
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  Spans out;
  size_t ia = 0, ib = 0;
  for (size_t k = 0; k + 1 < xs.size(); ++k) {
    int x = xs[k];
    while (ia < a.size() && a[ia + 1] <= x) ia += 2;
    while (ib < b.size() && b[ib + 1] <= x) ib += 2;
    bool inA = ia < a.size() && a[ia] <= x;
    bool inB = ib < b.size() && b[ib] <= x;
    if (!InOp(inA, inB, op)) continue;
    if (!out.empty() && out.back() == x)
      out.back() = xs[k + 1];
    else {
      out.push_back(x);
      out.push_back(xs[k + 1]);
    }
  }
  return out;
}

struct Band {
  int top, bottom;
  Spans spans;
};

// Appends a band, merging it into the previous one when they touch with the same spans.
void PushBand(std::vector<Band>& bands, int top, int bottom, Spans&& spans) {
  if (spans.empty() || top >= bottom) return;
  if (!bands.empty() && bands.back().bottom == top && bands.back().spans == spans) {
    bands.back().bottom = bottom;
    return;
  }
  bands.push_back({top, bottom, std::move(spans)});
}

std::vector<RECT> BandsToRects(const std::vector<Band>& bands) {
  std::vector<RECT> rects;
  for (const Band& b : bands)
    for (size_t i = 0; i < b.spans.size(); i += 2)
      rects.push_back({b.spans[i], b.top, b.spans[i + 1], b.bottom});
  return rects;
}

// Spans of the rects that cover row y, given that rects are banded and y lies on or
// inside a band boundary of this region.
Spans SpansAt(const std::vector<RECT>& rects, size_t& cursor, int y) {
  while (cursor < rects.size() && rects[cursor].bottom <= y) ++cursor;
  Spans s;
  for (size_t i = cursor; i < rects.size() && rects[i].top <= y; ++i)
    if (rects[i].bottom > y) {
      s.push_back(rects[i].left);
      s.push_back(rects[i].right);
    }
  return s;
}

}  // namespace

void CRegion::SetRect(const RECT& rc) {
  m_rects.clear();
  if (rc.left < rc.right && rc.top < rc.bottom) m_rects.push_back(rc);
}

RECT CRegion::GetBox() const {
  if (m_rects.empty()) return {0, 0, 0, 0};
  RECT box = m_rects.front();
  for (const RECT& r : m_rects) {
    box.left = std::min(box.left, r.left);
    box.right = std::max(box.right, r.right);
  }
  box.bottom = m_rects.back().bottom;
  return box;
}

size_t CRegion::FirstRectAtOrBelow(int y) const {
  auto it = std::upper_bound(m_rects.begin(), m_rects.end(), y,
                             [](int v, const RECT& r) { return v < r.bottom; });
  return size_t(it - m_rects.begin());
}

bool CRegion::Contains(int x, int y) const {
  bool found = false;
  ForEachSpan(y, [&](int x0, int x1) {
    if (x >= x0 && x < x1) found = true;
  });
  return found;
}

bool CRegion::Intersects(const RECT& rc) const {
  if (rc.left >= rc.right || rc.top >= rc.bottom) return false;
  for (size_t i = FirstRectAtOrBelow(rc.top); i < m_rects.size() && m_rects[i].top < rc.bottom; ++i) {
    const RECT& r = m_rects[i];
    if (r.left < rc.right && r.right > rc.left) return true;
  }
  return false;
}

bool CRegion::ContainsRect(const RECT& rc) const {
  if (rc.left >= rc.right || rc.top >= rc.bottom) return true;
  CRegion inside(rc);
  inside.Subtract(*this);
  return inside.IsEmpty();
}

bool CRegion::CanOffset(int dx, int dy) const {
  if (m_rects.empty()) return true;
  const RECT box = GetBox();
  auto fits = [](long long v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  };
  return fits(static_cast<long long>(box.left) + dx) && fits(static_cast<long long>(box.right) + dx) &&
         fits(static_cast<long long>(box.top) + dy) && fits(static_cast<long long>(box.bottom) + dy);
}

void CRegion::Offset(int dx, int dy) {
  if (CanOffset(dx, dy)) {
    for (RECT& r : m_rects) {
      r.left += dx;
      r.right += dx;
      r.top += dy;
      r.bottom += dy;
    }
    return;
  }
  // Edges held at int's bounds can make rectangles empty or bands equal: built again.
  auto held = [](LONG v, int d) {
    return LONG(std::clamp<long long>(static_cast<long long>(v) + d, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max()));
  };
  CRegion moved;
  for (const RECT& r : m_rects)
    moved.UnionRect(RECT{held(r.left, dx), held(r.top, dy), held(r.right, dx), held(r.bottom, dy)});
  m_rects = std::move(moved.m_rects);
}

void CRegion::Combine(const CRegion& other, Op op) {
  // Quick answers that keep the common cases cheap.
  if (op == kAnd && (IsEmpty() || other.IsEmpty())) {
    m_rects.clear();
    return;
  }
  if ((op == kOr || op == kXor) && IsEmpty()) {
    m_rects = other.m_rects;
    return;
  }
  if ((op == kOr || op == kXor || op == kDiff) && other.IsEmpty()) return;

  // One rectangle (a cell invalidated, a child's area taken out) changes only the bands that
  // share its rows: the bands above and below are kept as they are.
  if (other.m_rects.size() == 1) {
    CombineRect(other.m_rects.front(), op);
    return;
  }
  CombineBands(other, op);
}

// Combines one rectangle into the bands its rows cross. The bands it touches are rebuilt after
// the region's own rectangles, together with the band just above and just below them, so the
// pieces at both seams are joined to their neighbours when they touch with the same spans; the
// rebuilt bands then take their place. Nothing is allocated while the vector has room.
void CRegion::CombineRect(const RECT& rect, Op op) {
  const RECT rc = rect;  // the rectangle may be one of the region's own, which move
  const size_t n = m_rects.size();
  const size_t first = FirstRectAtOrBelow(rc.top);
  size_t last = first;
  while (last < n && m_rects[last].top < rc.bottom) ++last;
  // The window: for an intersection only the touched bands (nothing else stays), otherwise one
  // band more on each side.
  size_t begin = first, end = last;
  if (op != kAnd) {
    if (begin > 0) {
      const LONG top = m_rects[begin - 1].top;
      while (begin > 0 && m_rects[begin - 1].top == top) --begin;
    }
    if (end < n) {
      const LONG top = m_rects[end].top;
      while (end < n && m_rects[end].top == top) ++end;
    }
  }

  std::vector<RECT>& out = m_rects;  // written from n on
  size_t bandBegin = n;  // first rect of the last band written
  int bandBottom = std::numeric_limits<int>::min();
  // Ends the band written from `start` on: dropped when empty, joined to the band above when
  // they touch with the same spans.
  auto closeBand = [&](size_t start, int top, int bottom) {
    const size_t count = out.size() - start;
    if (count == 0) return;
    if (bandBottom == top && start - bandBegin == count) {
      bool same = true;
      for (size_t k = 0; same && k < count; ++k)
        same = out[bandBegin + k].left == out[start + k].left && out[bandBegin + k].right == out[start + k].right;
      if (same) {
        for (size_t k = bandBegin; k < start; ++k) out[k].bottom = bottom;
        out.resize(start);
        bandBottom = bottom;
        return;
      }
    }
    bandBegin = start;
    bandBottom = bottom;
  };
  // A band of rows [top, bottom) whose spans are those of rects [i, j) as they are.
  auto copyBand = [&](size_t i, size_t j, int top, int bottom) {
    if (top >= bottom || op == kAnd) return;
    const size_t start = out.size();
    for (size_t k = i; k < j; ++k) out.push_back({m_rects[k].left, top, m_rects[k].right, bottom});
    closeBand(start, top, bottom);
  };
  // A band of rows [top, bottom) whose spans are those of rects [i, j) combined with the
  // rectangle's [left, right): one sweep over both lists' edges, in order.
  auto combineBand = [&](size_t i, size_t j, int top, int bottom) {
    if (top >= bottom) return;
    const size_t start = out.size();
    const size_t edges = 2 * (j - i);
    auto edgeA = [&](size_t e) { return int(e % 2 ? m_rects[i + e / 2].right : m_rects[i + e / 2].left); };
    auto edgeB = [&](size_t e) { return int(e == 0 ? rc.left : rc.right); };
    size_t ea = 0, eb = 0;
    bool inA = false, inB = false, in = false;
    int from = 0;
    while (ea < edges || eb < 2) {
      const int x = ea < edges && (eb == 2 || edgeA(ea) <= edgeB(eb)) ? edgeA(ea) : edgeB(eb);
      while (ea < edges && edgeA(ea) == x) inA = !inA, ++ea;
      while (eb < 2 && edgeB(eb) == x) inB = !inB, ++eb;
      const bool now = InOp(inA, inB, op);
      if (now && !in) from = x;
      if (!now && in) out.push_back({from, top, x, bottom});
      in = now;
    }
    closeBand(start, top, bottom);
  };

  int above = std::numeric_limits<int>::min();  // bottom of the last band read
  for (size_t i = begin; i < end;) {
    size_t j = i;
    const int top = int(m_rects[i].top), bottom = int(m_rects[i].bottom);
    while (j < end && m_rects[j].top == top) ++j;
    combineBand(j, j, std::max(above, int(rc.top)), std::min(top, int(rc.bottom)));  // the gap above it
    copyBand(i, j, top, std::min(bottom, int(rc.top)));
    combineBand(i, j, std::max(top, int(rc.top)), std::min(bottom, int(rc.bottom)));
    copyBand(i, j, std::max(top, int(rc.bottom)), bottom);
    above = bottom;
    i = j;
  }
  combineBand(end, end, std::max(above, int(rc.top)), int(rc.bottom));

  if (op == kAnd) {
    m_rects.erase(m_rects.begin(), m_rects.begin() + long(n));
    return;
  }
  // The rebuilt bands go where the old ones were.
  std::rotate(m_rects.begin() + long(end), m_rects.begin() + long(n), m_rects.end());
  m_rects.erase(m_rects.begin() + long(begin), m_rects.begin() + long(end));
}

// The whole operation over every band of both regions.
void CRegion::CombineBands(const CRegion& other, Op op) {
  std::vector<int> ys;
  for (const RECT& r : m_rects) ys.push_back(r.top), ys.push_back(r.bottom);
  for (const RECT& r : other.m_rects) ys.push_back(r.top), ys.push_back(r.bottom);
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

  std::vector<Band> bands;
  size_t ca = 0, cb = 0;
  for (size_t k = 0; k + 1 < ys.size(); ++k) {
    Spans a = SpansAt(m_rects, ca, ys[k]);
    Spans b = SpansAt(other.m_rects, cb, ys[k]);
    PushBand(bands, ys[k], ys[k + 1], CombineSpans(a, b, op));
  }
  m_rects = BandsToRects(bands);
}

CRegion CRegion::FromRows(int firstRow, const std::vector<std::vector<int>>& rows) {
  std::vector<Band> bands;
  for (size_t i = 0; i < rows.size(); ++i) {
    // Normalise: sort the pairs and merge overlapping or touching ones.
    std::vector<std::pair<int, int>> pairs;
    for (size_t k = 0; k + 1 < rows[i].size(); k += 2)
      if (rows[i][k] < rows[i][k + 1]) pairs.emplace_back(rows[i][k], rows[i][k + 1]);
    std::sort(pairs.begin(), pairs.end());
    Spans s;
    for (auto& p : pairs) {
      if (!s.empty() && p.first <= s.back())
        s.back() = std::max(s.back(), p.second);
      else {
        s.push_back(p.first);
        s.push_back(p.second);
      }
    }
    int y = firstRow + int(i);
    PushBand(bands, y, y + 1, std::move(s));
  }
  CRegion r;
  r.m_rects = BandsToRects(bands);
  return r;
}

CRegion CRegion::FromSortedRows(int firstRow, const std::vector<int>& xs, const std::vector<size_t>& starts) {
  CRegion region;
  std::vector<RECT>& out = region.m_rects;
  std::vector<int> row;  // the row's pairs, joined
  size_t bandBegin = 0;
  int bandBottom = std::numeric_limits<int>::min();
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    const int y = firstRow + int(i);
    row.clear();
    for (size_t k = starts[i]; k + 1 < starts[i + 1]; k += 2) {
      const int a = xs[k], b = xs[k + 1];
      if (a >= b) continue;
      if (!row.empty() && a <= row.back())
        row.back() = std::max(row.back(), b);
      else
        row.insert(row.end(), {a, b});
    }
    if (row.empty()) continue;
    // The band above with the same spans grows by this row.
    if (bandBottom == y && out.size() - bandBegin == row.size() / 2) {
      bool same = true;
      for (size_t j = 0; same && j < row.size() / 2; ++j)
        same = out[bandBegin + j].left == row[2 * j] && out[bandBegin + j].right == row[2 * j + 1];
      if (same) {
        for (size_t j = bandBegin; j < out.size(); ++j) out[j].bottom = y + 1;
        bandBottom = y + 1;
        continue;
      }
    }
    bandBegin = out.size();
    for (size_t j = 0; j < row.size(); j += 2) out.push_back({row[j], y, row[j + 1], y + 1});
    bandBottom = y + 1;
  }
  return region;
}

bool CRegion::operator==(const CRegion& o) const {
  if (m_rects.size() != o.m_rects.size()) return false;
  for (size_t i = 0; i < m_rects.size(); ++i) {
    const RECT &a = m_rects[i], &b = o.m_rects[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}
