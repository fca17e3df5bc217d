// A region: a set of pixels held as non-overlapping rectangles in y-x banded form.
// Bands are horizontal strips [top, bottom) in which every rectangle shares the same top and
// bottom; rectangles in a band are sorted by left and never touch. Vertically adjacent bands
// with identical spans are merged, so two equal pixel sets always have the same rectangles
// and equality is a plain comparison. Used for update regions of windows, HRGN objects and
// device-context clipping. All edges are exclusive on the right and bottom.
#pragma once

#include <vector>

#include "platform/base/WinTypes.h"

class CRegion {
 public:
  enum Op { kAnd, kOr, kXor, kDiff };

  CRegion() = default;
  explicit CRegion(const RECT& rc) { SetRect(rc); }
  CRegion(int left, int top, int right, int bottom) { SetRect({left, top, right, bottom}); }

  void SetEmpty() { m_rects.clear(); }
  void SetRect(const RECT& rc);
  bool IsEmpty() const { return m_rects.empty(); }
  // Bounding box; an empty region gives {0,0,0,0}.
  RECT GetBox() const;
  const std::vector<RECT>& Rects() const { return m_rects; }

  bool Contains(int x, int y) const;
  // True when any pixel of rc lies in the region.
  bool Intersects(const RECT& rc) const;
  // True when every pixel of rc lies in the region (an empty rc is contained).
  bool ContainsRect(const RECT& rc) const;

  // Moves the region. An edge that would leave int stops at its bound (no surface has
  // those pixels) and the region stays well formed; CanOffset tells beforehand.
  void Offset(int dx, int dy);
  // True when Offset(dx, dy) moves every edge by exactly that much.
  bool CanOffset(int dx, int dy) const;
  void Combine(const CRegion& other, Op op);
  void Union(const CRegion& o) { Combine(o, kOr); }
  void Intersect(const CRegion& o) { Combine(o, kAnd); }
  void Subtract(const CRegion& o) { Combine(o, kDiff); }
  void Xor(const CRegion& o) { Combine(o, kXor); }
  void UnionRect(const RECT& rc) { Union(CRegion(rc)); }
  void IntersectRect(const RECT& rc) { Intersect(CRegion(rc)); }
  void SubtractRect(const RECT& rc) { Subtract(CRegion(rc)); }

  static CRegion Combined(const CRegion& a, const CRegion& b, Op op) {
    CRegion r = a;
    r.Combine(b, op);
    return r;
  }

  // Builds a region from rows of spans: row y (from firstRow) holds pairs [x0, x1) that
  // need not be sorted or disjoint. Shapes (ellipses, polygons) are made this way.
  static CRegion FromRows(int firstRow, const std::vector<std::vector<int>>& rows);
  // The same from flat rows: row i holds the pairs xs[starts[i]] .. xs[starts[i + 1]), in
  // ascending order of their starts (they may touch or overlap). Shapes of thousands of rows
  // are made this way without a vector per row.
  static CRegion FromSortedRows(int firstRow, const std::vector<int>& xs, const std::vector<size_t>& starts);

  // Calls fn(x0, x1) for each span of the region in row y, left to right.
  template <class Fn>
  void ForEachSpan(int y, Fn&& fn) const {
    size_t i = FirstRectAtOrBelow(y);
    while (i < m_rects.size() && m_rects[i].top <= y && m_rects[i].bottom > y) {
      fn(int(m_rects[i].left), int(m_rects[i].right));
      ++i;
    }
  }

  bool operator==(const CRegion& o) const;
  bool operator!=(const CRegion& o) const { return !(*this == o); }

 private:
  size_t FirstRectAtOrBelow(int y) const;  // first rect with bottom > y
  void CombineBands(const CRegion& other, Op op);
  void CombineRect(const RECT& rc, Op op);
  std::vector<RECT> m_rects;
};
