#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "platform/gdi/Region.h"

namespace {

// Counts the pixels of a region, one by one, inside a probe box.
int PixelCount(const CRegion& r, const RECT& box) {
  int n = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) n += r.Contains(x, y);
  return n;
}

TEST(Region, RectEdgesAreExclusive) {
  CRegion r(10, 20, 30, 40);
  EXPECT_TRUE(r.Contains(10, 20));
  EXPECT_TRUE(r.Contains(29, 39));
  EXPECT_FALSE(r.Contains(30, 25));
  EXPECT_FALSE(r.Contains(15, 40));
  EXPECT_TRUE(CRegion(5, 5, 5, 9).IsEmpty());
  RECT box = r.GetBox();
  EXPECT_EQ(box.right, 30);
  EXPECT_EQ(box.bottom, 40);
}

TEST(Region, CombineTable) {
  const CRegion a(0, 0, 10, 10), b(5, 5, 15, 15);
  struct Case {
    const char* name;
    CRegion::Op op;
    int pixels;
    POINT in, out;
  } cases[] = {
      {"and", CRegion::kAnd, 25, {5, 5}, {4, 4}},
      {"or", CRegion::kOr, 175, {14, 14}, {14, 0}},
      {"xor", CRegion::kXor, 150, {0, 0}, {7, 7}},
      {"diff", CRegion::kDiff, 75, {9, 0}, {9, 9}},
  };
  for (const Case& c : cases) {
    CRegion r = CRegion::Combined(a, b, c.op);
    EXPECT_EQ(PixelCount(r, {-2, -2, 20, 20}), c.pixels) << c.name;
    EXPECT_TRUE(r.Contains(c.in.x, c.in.y)) << c.name;
    EXPECT_FALSE(r.Contains(c.out.x, c.out.y)) << c.name;
    // Rectangles never overlap: the sum of their areas is the pixel count.
    int area = 0;
    for (const RECT& rc : r.Rects()) area += (rc.right - rc.left) * (rc.bottom - rc.top);
    EXPECT_EQ(area, c.pixels) << c.name;
  }
}

TEST(Region, SamePixelsCompareEqual) {
  // Built in two different orders, the same L shape must compare equal.
  CRegion one(0, 0, 10, 5);
  one.UnionRect({0, 5, 5, 10});
  CRegion two(0, 0, 5, 10);
  two.UnionRect({5, 0, 10, 5});
  EXPECT_EQ(one, two);
  CRegion three = one;
  three.SubtractRect({0, 9, 1, 10});
  EXPECT_NE(one, three);
  // Merging back restores one rectangle.
  CRegion full = one;
  full.UnionRect({5, 5, 10, 10});
  ASSERT_EQ(full.Rects().size(), 1u);
}

TEST(Region, ContainmentAndOffset) {
  CRegion r(0, 0, 10, 10);
  r.SubtractRect({4, 4, 6, 6});
  EXPECT_TRUE(r.Intersects({3, 3, 5, 5}));
  EXPECT_FALSE(r.Intersects({4, 4, 6, 6}));
  EXPECT_FALSE(r.ContainsRect({3, 3, 5, 5}));
  EXPECT_TRUE(r.ContainsRect({0, 0, 4, 10}));
  r.Offset(100, 50);
  EXPECT_TRUE(r.Contains(100, 50));
  EXPECT_FALSE(r.Contains(104, 54));
  RECT box = r.GetBox();
  EXPECT_EQ(box.left, 100);
  EXPECT_EQ(box.bottom, 60);
}

// A move past int's range holds the edges at its bounds and keeps the region in its
// banded form: what falls off is gone, and bands left equal merge.
TEST(Region, OffsetPastIntsRangeHoldsTheEdges) {
  const int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  CRegion r(0, 0, 10, 10);
  r.UnionRect({20, 5, 30, 15});
  EXPECT_TRUE(r.CanOffset(kMax - 30, kMin));
  EXPECT_FALSE(r.CanOffset(kMax - 15, 0));
  r.Offset(kMax - 15, 0);
  EXPECT_EQ(r, CRegion(kMax - 15, 0, kMax - 5, 10));
  r.Offset(0, kMin);
  EXPECT_EQ(r, CRegion(kMax - 15, kMin, kMax - 5, kMin + 10));
  r.Offset(kMin, kMin);
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Region, FromRowsMergesOverlaps) {
  CRegion r = CRegion::FromRows(3, {{0, 4, 2, 6}, {}, {1, 2}});
  EXPECT_EQ(PixelCount(r, {0, 0, 10, 10}), 7);
  EXPECT_TRUE(r.Contains(5, 3));
  EXPECT_FALSE(r.Contains(1, 4));
  EXPECT_TRUE(r.Contains(1, 5));
}

// The shapes build their regions from flat rows in order of their starts: the same region as
// from rows of pairs, touching and overlapping pairs and empty rows included.
TEST(Region, FromSortedRowsMatchesFromRows) {
  std::mt19937 random(3);
  for (int round = 0; round < 200; ++round) {
    std::vector<std::vector<int>> rows(size_t(random() % 12));
    std::vector<int> xs;
    std::vector<size_t> starts;
    for (auto& row : rows) {
      starts.push_back(xs.size());
      int x = int(random() % 6) - 3;
      for (int k = int(random() % 4); k > 0; --k) {
        // Starts ascend; a pair may overlap or touch the one before, or be empty.
        const int a = x + int(random() % 4), b = a + int(random() % 5);
        row.insert(row.end(), {a, b});
        xs.insert(xs.end(), {a, b});
        x = a;
      }
    }
    starts.push_back(xs.size());
    EXPECT_EQ(CRegion::FromRows(-2, rows), CRegion::FromSortedRows(-2, xs, starts)) << "round " << round;
  }
}


// A rectangle combined into a region of many bands gives the same pixels, in the same one
// banded form, as the region built from those pixels row by row.
TEST(Region, RectIntoManyBandsMatchesPixels) {
  std::mt19937 random(5);
  const CRegion::Op ops[] = {CRegion::kAnd, CRegion::kOr, CRegion::kXor, CRegion::kDiff};
  for (int round = 0; round < 300; ++round) {
    CRegion region;
    for (int k = 0; k < 6 + int(random() % 20); ++k) {
      const int x = int(random() % 30), y = int(random() % 30);
      region.UnionRect({x, y, x + 1 + int(random() % 8), y + 1 + int(random() % 6)});
    }
    const int x = int(random() % 34) - 2, y = int(random() % 34) - 2;
    const RECT rc{x, y, x + 1 + int(random() % 12), y + 1 + int(random() % 12)};
    const CRegion::Op op = ops[round % 4];
    CRegion combined = region;
    combined.Combine(CRegion(rc), op);
    std::vector<std::vector<int>> rows(52);
    for (int py = 0; py < 52; ++py)
      for (int px = -4; px < 50; ++px) {
        const bool inRect = px >= rc.left && px < rc.right && py - 4 >= rc.top && py - 4 < rc.bottom;
        const bool a = region.Contains(px, py - 4);
        const bool in = op == CRegion::kAnd ? a && inRect
                        : op == CRegion::kOr ? a || inRect
                        : op == CRegion::kXor ? a != inRect
                                              : a && !inRect;
        if (in) rows[size_t(py)].insert(rows[size_t(py)].end(), {px, px + 1});
      }
    EXPECT_EQ(combined, CRegion::FromRows(-4, rows)) << "round " << round << " op " << op;
  }
}

// Cells gathered one at a time, and pieces taken out again, give the same rectangles as the
// whole-region operation gives for each step (the region as the second operand takes that path).
TEST(Region, RectAtATimeMatchesWholeRegionCombine) {
  std::mt19937 random(11);
  for (int round = 0; round < 40; ++round) {
    CRegion stepwise, whole;
    for (int k = 0; k < 150; ++k) {
      const bool grid = round % 2 == 0;  // report cells, or rectangles of any size anywhere
      const int x = grid ? int(random() % 12) * 20 : int(random() % 200) - 20;
      const int y = grid ? int(random() % 20) * 10 : int(random() % 200) - 20;
      const RECT rc = grid ? RECT{x, y, x + 18, y + 10}
                           : RECT{x, y, x + 1 + int(random() % 40), y + 1 + int(random() % 30)};
      const bool take = k % 5 == 4;
      if (take) {
        stepwise.SubtractRect(rc);
        CRegion left = whole;
        left.Xor(CRegion::Combined(CRegion(rc), whole, CRegion::kAnd));
        whole = left;
      } else {
        stepwise.UnionRect(rc);
        whole = CRegion::Combined(CRegion(rc), whole, CRegion::kOr);
      }
      ASSERT_EQ(stepwise, whole) << "round " << round << " step " << k;
    }
  }
}

// A region of one rectangle combined with itself.
TEST(Region, OneRectangleCombinedWithItself) {
  for (CRegion::Op op : {CRegion::kAnd, CRegion::kOr, CRegion::kXor, CRegion::kDiff}) {
    CRegion r(2, 3, 40, 50);
    r.Combine(r, op);
    EXPECT_EQ(r, op == CRegion::kAnd || op == CRegion::kOr ? CRegion(2, 3, 40, 50) : CRegion()) << op;
  }
}

}  // namespace
