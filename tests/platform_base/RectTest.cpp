/*
 * Checks the rectangle functions and the CRect, CPoint and CSize classes. Rectangles are mostly
 * compared as text made by Str, so a failure prints all four coordinates. The set operations run
 * from one table through a function pointer. The moves are applied one after another to the same
 * rectangle, so each expected value there depends on the calls above it.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"

static std::string Str(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

TEST(CRect, SetOperations) {
  struct Case {
    const char* name;
    CRect a, b;
    BOOL ok;
    CRect want;
    // IntersectRect, UnionRect and SubtractRect share this signature, so one loop can run them
    // all.
    BOOL (*op)(LPRECT, const RECT*, const RECT*);
  };
  // Subtraction shrinks the first rectangle only when the second covers it from side to side.
  // {-5,-5,4,20} spans the full height of {0,0,10,10} and leaves 4 to 10, while the hole {3,3,6,6}
  // leaves the rectangle whole because the rest is not a rectangle.
  const Case cases[] = {
      {"intersect overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, TRUE, {5, 5, 10, 10}, IntersectRect},
      {"intersect touching edges", {0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, IntersectRect},
      {"intersect with empty", {0, 0, 10, 10}, {2, 2, 2, 8}, FALSE, {0, 0, 0, 0}, IntersectRect},
      {"union", {0, 0, 5, 5}, {10, 10, 20, 15}, TRUE, {0, 0, 20, 15}, UnionRect},
      {"union ignores empty", {3, 3, 3, 9}, {10, 10, 20, 15}, TRUE, {10, 10, 20, 15}, UnionRect},
      {"union of empties", {3, 3, 3, 9}, {1, 1, 0, 0}, FALSE, {0, 0, 0, 0}, UnionRect},
      {"subtract left strip", {0, 0, 10, 10}, {-5, -5, 4, 20}, TRUE, {4, 0, 10, 10}, SubtractRect},
      {"subtract right strip", {0, 0, 10, 10}, {6, 0, 10, 10}, TRUE, {0, 0, 6, 10}, SubtractRect},
      {"subtract top strip", {0, 0, 10, 10}, {0, 0, 10, 3}, TRUE, {0, 3, 10, 10}, SubtractRect},
      {"subtract bottom strip", {0, 0, 10, 10}, {-1, 7, 11, 12}, TRUE, {0, 0, 10, 7}, SubtractRect},
      {"subtract middle hole", {0, 0, 10, 10}, {3, 3, 6, 6}, TRUE, {0, 0, 10, 10}, SubtractRect},
      {"subtract all", {0, 0, 10, 10}, {-1, -1, 11, 11}, FALSE, {0, 0, 0, 0}, SubtractRect},
      {"subtract disjoint", {0, 0, 10, 10}, {20, 20, 30, 30}, TRUE, {0, 0, 10, 10}, SubtractRect},
  };
  for (const auto& c : cases) {
    // Starting from -1 shows that a FALSE result still writes the output: those rows expect
    // 0,0,0,0.
    CRect out(-1, -1, -1, -1);
    EXPECT_EQ(c.op(&out, &c.a, &c.b), c.ok) << c.name;
    EXPECT_EQ(Str(out), Str(c.want)) << c.name;
  }
  EXPECT_EQ(Str(CRect(0, 0, 10, 10) & CRect(5, 5, 20, 20)), "5,5,10,10");
  EXPECT_EQ(Str(CRect(0, 0, 1, 1) | CRect(5, 5, 6, 6)), "0,0,6,6");
}

TEST(CRect, EdgesAndEmptiness) {
  const CRect r(10, 20, 30, 40);
  // The left and top edges belong to the rectangle, the right and bottom edges do not: (29,39) is
  // inside, x = 30 or y = 40 is outside.
  struct Case {
    POINT pt;
    BOOL in;
  } cases[] = {{{10, 20}, TRUE}, {{29, 39}, TRUE}, {{30, 25}, FALSE}, {{15, 40}, FALSE}, {{9, 25}, FALSE}};
  for (const auto& c : cases) EXPECT_EQ(r.PtInRect(c.pt), c.in) << c.pt.x << "," << c.pt.y;

  EXPECT_FALSE(r.IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 5, 10).IsRectEmpty());
  EXPECT_TRUE(CRect(5, 5, 4, 10).IsRectEmpty());
  EXPECT_TRUE(CRect(3, 3, 3, 3).IsRectEmpty());
  // Null means that all four coordinates are zero, which is stricter than empty.
  EXPECT_FALSE(CRect(3, 3, 3, 3).IsRectNull());
  EXPECT_TRUE(CRect().IsRectNull());

  CRect n(30, 40, 10, 20);
  EXPECT_TRUE(n.IsRectEmpty());
  // Swaps each reversed pair: 30,40,10,20 becomes 10,20,30,40.
  n.NormalizeRect();
  EXPECT_EQ(n, r);

  EXPECT_EQ(r.Width(), 20);
  EXPECT_EQ(r.Height(), 20);
  EXPECT_EQ(r.Size(), CSize(20, 20));
  EXPECT_EQ(r.TopLeft(), CPoint(10, 20));
  EXPECT_EQ(r.BottomRight(), CPoint(30, 40));
  EXPECT_EQ(r.CenterPoint(), CPoint(20, 30));
  CRect m = r;
  // TopLeft gives a reference into the rectangle, so this moves one corner and leaves the other at
  // 30,40.
  m.TopLeft() = CPoint(0, 0);
  EXPECT_EQ(Str(m), "0,0,30,40");
}

TEST(CRect, Moves) {
  CRect r(10, 10, 20, 20);
  r.InflateRect(2, 3);
  EXPECT_EQ(Str(r), "8,7,22,23");
  r.DeflateRect(2, 3);
  EXPECT_EQ(Str(r), "10,10,20,20");
  // The four amounts go to left, top, right and bottom: 10-1, 10-2, 20+3, 20+4.
  r.InflateRect(1, 2, 3, 4);
  EXPECT_EQ(Str(r), "9,8,23,24");
  r.DeflateRect(CRect(1, 2, 3, 4));
  EXPECT_EQ(Str(r), "10,10,20,20");
  r.OffsetRect(5, -5);
  EXPECT_EQ(Str(r), "15,5,25,15");
  EXPECT_EQ(Str(r + CPoint(1, 1)), "16,6,26,16");
  EXPECT_EQ(Str(r - CSize(5, 5)), "10,0,20,10");
  r.MoveToXY(0, 0);
  EXPECT_EQ(Str(r), "0,0,10,10");

  CPoint p(3, 4);
  p += CSize(1, 1);
  EXPECT_EQ(p, CPoint(4, 5));
  EXPECT_EQ(p - CPoint(1, 2), CSize(3, 3));
  EXPECT_EQ(p + CSize(1, 0), CPoint(5, 5));
  EXPECT_EQ(-p, CPoint(-4, -5));
  // Each 16-bit half is read as signed, so the low word 0xFFFD comes back as -3 and not 65533.
  EXPECT_EQ(CPoint((DWORD)MAKELONG(-3, 7)), CPoint(-3, 7));
  EXPECT_EQ(CSize(2, 3) + CSize(1, 1), CSize(3, 4));

  RECT raw;
  SetRect(&raw, 1, 2, 3, 4);
  OffsetRect(&raw, 1, 1);
  InflateRect(&raw, 1, 1);
  // 1,2,3,4 moves to 2,3,4,5, then grows by one on each side.
  EXPECT_EQ(Str(raw), "1,2,5,6");
  // They only add: past int's range the sum wraps in 32 bits.
  OffsetRect(&raw, 0x7FFFFFFF, 0);
  // Left is 1 + 2147483647, one past the largest int, and right is 5 + 2147483647, which wraps to
  // -2147483644.
  EXPECT_EQ(Str(raw), "-2147483648,2,-2147483644,6");
  // The smallest int is written as a subtraction because the literal 0x80000000 would be unsigned.
  // Taking it from left gives 0; adding it to right wraps to 4.
  InflateRect(&raw, -0x7FFFFFFF - 1, 0);
  EXPECT_EQ(Str(raw), "0,2,4,6");
  RECT copy;
  CopyRect(&copy, &raw);
  EXPECT_TRUE(EqualRect(&copy, &raw));
  SetRectEmpty(&copy);
  EXPECT_TRUE(IsRectEmpty(&copy));
}
