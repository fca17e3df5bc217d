// Line geometry and the base study: cutting lines to the drawing area, hit tolerance, keys.
#include <cmath>

#include "StudyTestUtil.h"
#include "platform/win/Input.h"

using namespace studytest;

namespace {

// The lines run on past their two points. The count is of distinct border points, and fractions
// are cut off: the steep line has slope 10 and meets the top at 47.5 and the bottom at 52.5, which
// gives 47 and 52.
TEST(LineGeometryTest, ClipToRect) {
  const CRect rc(0, 0, 100, 50);
  struct Case {
    const char* name;
    CStraightLine line;
    int count;
    POINT a, b;
  } cases[] = {
      {"horizontal", CStraightLine(10, 20, 30, 20), 2, {0, 20}, {100, 20}},
      {"vertical", CStraightLine(30, 5, 30, 9), 2, {30, 0}, {30, 50}},
      {"diagonal: left, then bottom", CStraightLine(0, 10, 10, 15), 2, {0, 10}, {80, 50}},
      {"through opposite corners counts each corner once", CStraightLine(0, 0, 100, 50), 2, {0, 0}, {100, 50}},
      {"touching a corner only", CStraightLine(0, 0, 10, -10), 1, {0, 0}, {0, 0}},
      {"outside", CStraightLine(0, 60, 10, 60), 0, {0, 0}, {0, 0}},
      {"steep: top, then bottom", CStraightLine(50, 25, 51, 35), 2, {47, 0}, {52, 50}},
  };
  for (const Case& c : cases) {
    POINT pts[2] = {};
    ASSERT_EQ(c.count, c.line.ClipToRect(rc, pts)) << c.name;
    if (c.count < 1) continue;
    EXPECT_EQ(c.a.x, pts[0].x) << c.name;
    EXPECT_EQ(c.a.y, pts[0].y) << c.name;
    if (c.count < 2) continue;
    EXPECT_EQ(c.b.x, pts[1].x) << c.name;
    EXPECT_EQ(c.b.y, pts[1].y) << c.name;
  }
}

TEST(LineGeometryTest, IntersectionAndDistances) {
  POINT pt{};
  EXPECT_FALSE(CStraightLine(0, 0, 10, 5).Intersect(CStraightLine(0, 7, 10, 12), &pt)) << "parallel";
  EXPECT_FALSE(CStraightLine(3, 0, 3, 9).Intersect(CStraightLine(5, 0, 5, 9), &pt)) << "two vertical";
  ASSERT_TRUE(CStraightLine(0, 0, 10, 10).Intersect(CStraightLine(0, 10, 10, 0), &pt));
  EXPECT_EQ(5, pt.x);
  EXPECT_EQ(5, pt.y);
  ASSERT_TRUE(CStraightLine(4, 0, 4, 9).Intersect(CStraightLine(0, 1, 10, 21), &pt));
  EXPECT_EQ(4, pt.x);
  EXPECT_EQ(9, pt.y);
  const CStraightLine diagonal(0, 0, 10, 10);
  // The sign tells the side: with y growing downwards, points above the diagonal are positive and
  // those below negative. The size is 4 / sqrt(2) = sqrt(8).
  EXPECT_NEAR(std::sqrt(8.0), diagonal.SignedDistance({4, 0}), 1e-9);
  EXPECT_NEAR(-std::sqrt(8.0), diagonal.SignedDistance({0, 4}), 1e-9);
  EXPECT_TRUE(CStraightLine(0, 0, 10, 0).PerpendicularThrough({3, 4}).IsVertical());
  // A distance of sqrt(200) along the diagonal is 10 in x and 10 in y, so (2,2) moves to (12,12).
  const POINT ahead = diagonal.PointAtDistance({2, 2}, std::sqrt(200.0));
  EXPECT_EQ(12, ahead.x);
  EXPECT_EQ(12, ahead.y);
}

// A trend line between two screen points of the fixture figure.
CDrawLineStudy* AddLine(BarFigure& figure, POINT a, POINT b, DWORD dwOpen = 0) {
  auto* study = static_cast<CDrawLineStudy*>(figure.CreateLineStudy(30084, CRect(a.x, a.y, b.x, b.y)));
  study->SetStyleBits(study->GetStyleBits() | dwOpen);
  study->RectFromAnchors();
  figure.AddStudy(study);
  return study;
}

// The sloped cases fall 60 pixels over 160, or 0.375 a pixel. The left border is met at 100 - 60 *
// 0.375 = 77.5, cut to 77, and the bottom at x = 60 + 100 / 0.375 = 326.
TEST(LineGeometryTest, ClipSegmentToTheDrawingArea) {
  BarFigure figure;
  ASSERT_EQ(CRect(0, 0, 402, 200), figure.GetStudyArea());
  struct Case {
    const char* name;
    POINT p1, p2;
    DWORD open;
    POINT s, e;  // both 0: empty
  } cases[] = {
      {"inside", {60, 100}, {220, 160}, 0, {60, 100}, {220, 160}},
      {"left end open runs from the border", {60, 100}, {220, 160}, STUDY_OPEN_LEFT, {0, 77}, {220, 160}},
      {"right end open runs to the border", {60, 100}, {220, 160}, STUDY_OPEN_RIGHT, {60, 100}, {326, 200}},
      {"both open span the area", {60, 100}, {220, 160}, STUDY_OPEN_LEFT | STUDY_OPEN_RIGHT, {0, 77}, {326, 200}},
      {"crossing with both ends outside shows its visible part", {-80, 100}, {620, 100}, 0, {0, 100}, {402, 100}},
      {"a closed end outside is cut at the border", {60, 100}, {620, 100}, 0, {60, 100}, {402, 100}},
      {"beyond the area on one side", {520, 100}, {620, 100}, 0, {0, 0}, {0, 0}},
      {"before the area, right end open, still shows", {-80, 100}, {-40, 100}, STUDY_OPEN_RIGHT, {0, 100}, {402, 100}},
  };
  for (const Case& c : cases) {
    CDrawLineStudy* study = AddLine(figure, c.p1, c.p2, c.open);
    const CLineSegment seg = study->GetSegment(1);
    EXPECT_EQ(c.s.x, seg.x1) << c.name;
    EXPECT_EQ(c.s.y, seg.y1) << c.name;
    EXPECT_EQ(c.e.x, seg.x2) << c.name;
    EXPECT_EQ(c.e.y, seg.y2) << c.name;
  }
}

// HitTest returns -1 for the line itself, 1 or 2 for an end point and 0 for a miss. The steep line
// passes x = 320 at y = 100, so 322 is about 1.9 pixels away at right angles and hits, while 324
// is about 3.9 away.
TEST(LineGeometryTest, HitsWithinTwoPixels) {
  BarFigure figure;
  StudyView view;
  CDrawLineStudy* flat = AddLine(figure, {60, 100}, {220, 100});
  CDrawLineStudy* steep = AddLine(figure, {300, 20}, {340, 180});
  struct Case {
    CDrawLineStudy* study;
    POINT pt;
    int hit;
  } cases[] = {
      {flat, {100, 102}, -1}, {flat, {100, 97}, 0}, {flat, {100, 103}, 0}, {flat, {230, 104}, 0},
      {flat, {60, 100}, 1},   {flat, {221, 99}, 2},  {steep, {322, 100}, -1}, {steep, {324, 100}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, c.study->HitTest(c.pt.x, c.pt.y, &view, 1, 0)) << c.pt.x << "," << c.pt.y;
  // A crossing segment with both ends outside is hit where it shows.
  CDrawLineStudy* crossing = AddLine(figure, {-80, 60}, {620, 60});
  EXPECT_EQ(-1, crossing->HitTest(200, 61, &view, 1, 0));
  // A hidden study neither draws nor meets an area.
  crossing->SetStyleBits(crossing->GetStyleBits() | STUDY_STYLE_HIDDEN);
  const CRect all(0, 0, 402, 200);
  EXPECT_FALSE(crossing->IntersectsRect(&all));
}

// Changes the calling thread's key table and keeps the other keys as they were; 0x80 is the bit
// for a key held down. Ctrl must be released again, or later keys in the test would count as Ctrl
// combinations.
void SetControl(bool bDown) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = bDown ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

TEST(LineGeometryTest, KeysMoveTheStudyAndChangeTheStep) {
  BarFigure figure;
  StudyView view;
  CDrawLineStudy* study = AddLine(figure, {60, 100}, {220, 160});
  EXPECT_EQ(1, study->OnKey(VK_RIGHT, 1, 0, (LPARAM)&view));
  EXPECT_EQ(CRect(64, 100, 224, 160), study->GetCurrentRect());
  SetControl(true);
  EXPECT_EQ(1, study->OnKey(VK_RIGHT, 1, 0, (LPARAM)&view));
  SetControl(false);
  EXPECT_EQ(CRect(64, 100, 228, 160), study->GetCurrentRect()) << "Ctrl moves point 2 only";
  // Anchors hold whole bar positions, although the rectangle now runs from 64 to 228 in pixels.
  EXPECT_DOUBLE_EQ(2, study->Anchors().time1);
  EXPECT_DOUBLE_EQ(10, study->Anchors().time2);
  EXPECT_DOUBLE_EQ(ValueAt(160), study->Anchors().value2);
  // Forty presses are more than enough to reach the limit from the starting step of 4. The codes
  // 187 and 189 are plus and minus on the main keyboard, 107 and 109 on the number pad. At a limit
  // the key still returns 1, as handled.
  for (int i = 0; i < 40; ++i) study->OnKey(187, 1, 0, (LPARAM)&view);
  EXPECT_EQ(30, study->GetStep());
  EXPECT_EQ(1, study->OnKey(107, 1, 0, (LPARAM)&view));
  EXPECT_EQ(30, study->GetStep()) << "plus at 30";
  for (int i = 0; i < 40; ++i) study->OnKey(189, 1, 0, (LPARAM)&view);
  EXPECT_EQ(1, study->OnKey(109, 1, 0, (LPARAM)&view));
  EXPECT_EQ(4, study->GetStep()) << "minus at 4";
  EXPECT_EQ(0, study->OnKey('A', 1, 0, (LPARAM)&view));
}

}  // namespace
