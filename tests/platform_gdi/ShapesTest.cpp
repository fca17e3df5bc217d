#include "GdiFixture.h"
#include "platform/gdi/Shapes.h"

namespace {

using Shapes = GdiCanvas;

TEST_F(Shapes, LineLeavesOutItsEndPoint) {
  struct Case {
    const char* name;
    POINT a, b;
    POINT drawn, skipped;
  } cases[] = {
      {"right", {2, 5}, {10, 5}, {9, 5}, {10, 5}},
      {"left", {10, 5}, {2, 5}, {3, 5}, {2, 5}},
      {"down", {4, 1}, {4, 9}, {4, 8}, {4, 9}},
      {"diagonal", {1, 1}, {6, 6}, {5, 5}, {6, 6}},
  };
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    MoveToEx(dc, c.a.x, c.a.y, nullptr);
    LineTo(dc, c.b.x, c.b.y);
    EXPECT_EQ(At(c.a.x, c.a.y), 0u) << c.name;
    EXPECT_EQ(At(c.drawn.x, c.drawn.y), 0u) << c.name;
    EXPECT_EQ(At(c.skipped.x, c.skipped.y), 0xFFFFFFu) << c.name;
    POINT cur;
    GetCurrentPositionEx(dc, &cur);
    EXPECT_EQ(cur.x, c.b.x) << c.name;
  }
}

TEST_F(Shapes, RectangleAndFillRectEdges) {
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  RECT rc{2, 2, 8, 6};
  FillRect(dc, &rc, red);
  EXPECT_EQ(Row(2, 0, 10), "..######..");
  EXPECT_EQ(Row(5, 0, 10), "..######..");
  EXPECT_EQ(Row(6, 0, 10), "..........");

  Clear(0xFFFFFF);
  HGDIOBJ oldBrush = SelectObject(dc, red);
  Rectangle(dc, 2, 2, 8, 6);  // black frame on [2,8)x[2,6), red inside
  EXPECT_EQ(At(2, 2), 0u);
  EXPECT_EQ(At(7, 5), 0u);
  EXPECT_EQ(At(8, 5), 0xFFFFFFu);
  EXPECT_EQ(At(3, 3), 0xFF0000u);
  EXPECT_EQ(At(6, 4), 0xFF0000u);
  // With no pen the figure shrinks by one pixel on the right and bottom.
  Clear(0xFFFFFF);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Rectangle(dc, 2, 2, 8, 6);
  EXPECT_EQ(Row(2, 0, 10), "..#####...");
  EXPECT_EQ(Row(5, 0, 10), "..........");
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
}

TEST_F(Shapes, FramesFocusAndWidePens) {
  RECT rc{1, 1, 9, 6};
  FrameRect(dc, &rc, HBRUSH(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(Row(1, 0, 10), ".########.");
  EXPECT_EQ(Row(3, 0, 10), ".#......#.");
  EXPECT_EQ(Row(5, 0, 10), ".########.");
  EXPECT_EQ(Row(6, 0, 10), "..........");

  Clear(0xFFFFFF);
  InvertRect(dc, &rc);
  EXPECT_EQ(Row(3, 0, 10), ".########.");
  EXPECT_EQ(Row(6, 0, 10), "..........");

  // The focus rectangle: every other pixel of the frame, inverted, so twice takes it away.
  Clear(0xFFFFFF);
  DrawFocusRect(dc, &rc);
  EXPECT_EQ(Row(1, 0, 10), ".#.#.#.#..");
  EXPECT_EQ(Row(2, 0, 10), "........#.");
  EXPECT_EQ(Row(3, 0, 10), ".#........");
  DrawFocusRect(dc, &rc);
  EXPECT_EQ(Count(0xFFFFFF), width * height);

  // Wide pens: a solid pen straddles the outline, an inside-frame pen stays within the box.
  struct Case {
    int style;
    const char* top;     // row 1
    const char* middle;  // row 5
  } cases[] = {
      {PS_SOLID, ".##############.....", ".###........###....."},
      {PS_INSIDEFRAME, "..############......", "..###......###......"},
  };
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    HPEN pen = CreatePen(c.style, 3, RGB(0, 0, 0));
    HGDIOBJ old = SelectObject(dc, pen);
    Rectangle(dc, 2, 2, 14, 11);
    EXPECT_EQ(Row(c.style == PS_SOLID ? 1 : 2, 0, 20), c.top) << c.style;
    EXPECT_EQ(Row(5, 0, 20), c.middle) << c.style;
    SelectObject(dc, old);
    DeleteObject(pen);
  }
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST_F(Shapes, NotXorPenTwiceRestores) {
  // A pattern under the rubber band, so that inversion is visible on every colour.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) bits[y * width + x] = uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x33;
  std::vector<uint32_t> before(bits, bits + width * height);
  HPEN pen = CreatePen(PS_DOT, 1, RGB(200, 10, 90));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  for (int mode : {R2_NOTXORPEN, R2_XORPEN, R2_NOT}) {
    SetROP2(dc, mode);
    for (int pass = 0; pass < 2; ++pass) {
      Rectangle(dc, 5, 5, 40, 30);
      MoveToEx(dc, 0, 20, nullptr);
      LineTo(dc, 63, 20);
      if (pass == 0) {
        EXPECT_NE(std::vector<uint32_t>(bits, bits + width * height), before) << mode;
      }
    }
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + width * height), before) << mode;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

TEST_F(Shapes, DottedPens) {
  struct Case {
    int style;
    const char* row;
  } cases[] = {
      {PS_DOT, "###...###...###...##"},
      {PS_DASH, "##################......"},
      {PS_DASHDOT, "#########......###......###"},
      {PS_ALTERNATE, "#.#.#.#.#.#.#.#.#.#."},
  };
  SetBkMode(dc, TRANSPARENT);
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    HPEN pen;
    if (c.style == PS_ALTERNATE) {
      LOGBRUSH lb{BS_SOLID, 0, 0};
      pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    } else {
      pen = CreatePen(c.style, 1, 0);
    }
    HGDIOBJ oldPen = SelectObject(dc, pen);
    MoveToEx(dc, 0, 3, nullptr);
    LineTo(dc, 60, 3);
    std::string want = c.row;
    EXPECT_EQ(Row(3, 0, int(want.size())), want) << c.style;
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // A dotted rectangle runs its dots round the frame from the top-right corner, leftwards.
  Clear(0xFFFFFF);
  HPEN dotted = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ oldDotted = SelectObject(dc, dotted);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 2, 2, 14, 10);
  EXPECT_EQ(Row(2, 2, 14), "...###...###");
  EXPECT_EQ(At(2, 3), 0u);  // the dots go on down the left side
  EXPECT_EQ(At(5, 5), 0xFFFFFFu);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldDotted);
  DeleteObject(dotted);
  // Gaps take the background colour in OPAQUE mode.
  Clear(0xFFFFFF);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 0, 255));
  HPEN dot = CreatePen(PS_DOT, 1, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, dot);
  MoveToEx(dc, 0, 3, nullptr);
  LineTo(dc, 12, 3);
  EXPECT_EQ(At(0, 3), 0xFF0000u);
  EXPECT_EQ(At(3, 3), 0x0000FFu);
  SelectObject(dc, oldPen);
  DeleteObject(dot);
}

TEST_F(Shapes, PatBltPatInvertTwiceRestores) {
  HBRUSH hatch = CreateHatchBrush(HS_DIAGCROSS, RGB(0, 128, 255));
  HGDIOBJ oldBrush = SelectObject(dc, hatch);
  PatBlt(dc, 3, 3, 20, 10, PATINVERT);
  EXPECT_NE(Count(0xFFFFFF), width * height);
  EXPECT_EQ(At(2, 3), 0xFFFFFFu);
  EXPECT_EQ(At(23, 3), 0xFFFFFFu);
  PatBlt(dc, 3, 3, 20, 10, PATINVERT);
  EXPECT_EQ(Count(0xFFFFFF), width * height);
  // DSTINVERT, BLACKNESS and WHITENESS need no brush at all.
  PatBlt(dc, 0, 0, 4, 4, DSTINVERT);
  EXPECT_EQ(At(3, 3), 0u);
  PatBlt(dc, 0, 0, 2, 2, WHITENESS);
  EXPECT_EQ(At(1, 1), 0xFFFFFFu);
  PatBlt(dc, 0, 0, 1, 1, BLACKNESS);
  EXPECT_EQ(At(0, 0), 0u);
  SelectObject(dc, oldBrush);
  DeleteObject(hatch);
}

TEST_F(Shapes, PolygonFillModes) {
  // A five-pointed star: its middle is inside for WINDING, outside for ALTERNATE.
  POINT star[5] = {{30, 2}, {42, 40}, {10, 16}, {50, 16}, {18, 40}};
  SelectObject(dc, GetStockObject(NULL_PEN));
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  struct Case {
    int mode;
    uint32_t centre;
  } cases[] = {{ALTERNATE, 0xFFFFFF}, {WINDING, 0}};
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    SetPolyFillMode(dc, c.mode);
    Polygon(dc, star, 5);
    EXPECT_EQ(At(30, 22), c.centre) << c.mode;
    EXPECT_EQ(At(30, 6), 0u) << c.mode;  // a point of the star
    EXPECT_EQ(At(5, 5), 0xFFFFFFu) << c.mode;
  }
  // A square polygon fills like a rectangle: right and bottom edges left out.
  Clear(0xFFFFFF);
  POINT sq[4] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
  Polygon(dc, sq, 4);
  EXPECT_EQ(Row(2, 0, 8), "..####..");
  EXPECT_EQ(Row(6, 0, 8), "........");
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST_F(Shapes, EllipseStaysInsideItsBox) {
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, 10, 10, 30, 20);
  // Touches all four sides of [10,30)x[10,20), nothing outside.
  EXPECT_EQ(At(20, 10), 0u);
  EXPECT_EQ(At(20, 19), 0u);
  EXPECT_EQ(At(10, 15), 0u);
  EXPECT_EQ(At(29, 15), 0u);
  EXPECT_EQ(At(10, 10), 0xFFFFFFu);
  for (int x = 0; x < width; ++x) EXPECT_EQ(At(x, 20), 0xFFFFFFu) << x;
  for (int y = 0; y < height; ++y) EXPECT_EQ(At(30, y), 0xFFFFFFu) << y;
  SelectObject(dc, oldBrush);
}

TEST_F(Shapes, ArcDirectionPicksTheSide) {
  // From east to north of a 40x40 box: counter-clockwise is the upper-right quarter,
  // clockwise the other three.
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  const POINT east{40, 20}, north{20, 0};
  const POINT upperRight{30, 10}, upperLeft{10, 10}, lowerLeft{10, 30}, lowerRight{30, 30};
  struct Case {
    int direction;
    bool upperRightIn, othersIn;
  } cases[] = {{AD_COUNTERCLOCKWISE, true, false}, {AD_CLOCKWISE, false, true}};
  for (const Case& c : cases) {
    SetArcDirection(dc, c.direction);
    Clear(0xFFFFFF);
    Pie(dc, 0, 0, 40, 40, east.x, east.y, north.x, north.y);
    EXPECT_EQ(At(upperRight.x, upperRight.y) == 0, c.upperRightIn) << "pie " << c.direction;
    for (POINT p : {upperLeft, lowerLeft, lowerRight})
      EXPECT_EQ(At(p.x, p.y) == 0, c.othersIn) << "pie " << c.direction << " at " << p.x << "," << p.y;
    // The arc alone: ink on the circle only on the chosen side.
    Clear(0xFFFFFF);
    Arc(dc, 0, 0, 40, 40, east.x, east.y, north.x, north.y);
    int inkUpperRight = 0, inkLowerLeft = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) {
        if (At(x, y) != 0) continue;
        if (x > 22 && y < 18) ++inkUpperRight;
        if (x < 18 && y > 22) ++inkLowerLeft;
      }
    EXPECT_EQ(inkUpperRight > 10, c.upperRightIn) << "arc " << c.direction;
    EXPECT_EQ(inkLowerLeft > 10, c.othersIn) << "arc " << c.direction;
  }
  SetArcDirection(dc, AD_COUNTERCLOCKWISE);
  SelectObject(dc, GetStockObject(WHITE_BRUSH));
}

TEST_F(Shapes, ClippingByRegions) {
  HRGN a = CreateRectRgn(0, 0, 20, 20);
  HRGN b = CreateEllipticRgn(10, 10, 30, 30);
  HRGN both = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(CombineRgn(both, a, b, RGN_XOR), COMPLEXREGION);
  SelectClipRgn(dc, both);
  RECT all{0, 0, 64, 48};
  HBRUSH black = HBRUSH(GetStockObject(BLACK_BRUSH));
  FillRect(dc, &all, black);
  EXPECT_EQ(At(2, 2), 0u);         // only in a
  EXPECT_EQ(At(15, 15), 0xFFFFFFu);  // in both: XOR leaves it out
  EXPECT_EQ(At(25, 20), 0u);       // only in b
  EXPECT_EQ(At(40, 40), 0xFFFFFFu);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 30);
  // Clipping works in device units while the window origin moves the drawing.
  Clear(0xFFFFFF);
  SelectClipRgn(dc, nullptr);
  IntersectClipRect(dc, 5, 5, 10, 10);
  SetWindowOrgEx(dc, -5, 0, nullptr);  // logical x 0 lands on device x 5
  RECT r{0, 0, 20, 20};
  FillRect(dc, &r, black);
  EXPECT_EQ(Row(5, 0, 12), ".....#####..");
  EXPECT_EQ(Row(4, 0, 12), "............");
  ExcludeClipRect(dc, 0, 6, 20, 7);  // logical x 0 => device 5: removes device row 6
  Clear(0xFFFFFF);
  FillRect(dc, &r, black);
  EXPECT_EQ(Row(6, 0, 12), "............");
  EXPECT_EQ(Row(7, 0, 12), ".....#####..");
  EXPECT_FALSE(PtVisible(dc, -5, 6));
  EXPECT_TRUE(PtVisible(dc, 0, 7));
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SelectClipRgn(dc, nullptr);
  DeleteObject(a);
  DeleteObject(b);
  DeleteObject(both);
}

TEST_F(Shapes, FarOffCoordinatesDrawOnlyWhatShows) {
  // Lines and shapes reaching far outside the image finish at once and draw their
  // visible part; a dotted line keeps its dots' phase from where it started.
  MoveToEx(dc, -2000000000, 5, nullptr);
  LineTo(dc, 2000000000, 5);
  EXPECT_EQ(Row(5, 0, 64), std::string(64, '#'));
  Clear(0xFFFFFF);
  MoveToEx(dc, -100, -100, nullptr);
  LineTo(dc, 100, 100);
  EXPECT_EQ(At(5, 5), 0u);
  EXPECT_EQ(At(5, 6), 0xFFFFFFu);
  Clear(0xFFFFFF);
  HPEN dot = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ oldPen = SelectObject(dc, dot);
  SetBkMode(dc, TRANSPARENT);
  MoveToEx(dc, -1000, 3, nullptr);
  LineTo(dc, 1000, 3);
  EXPECT_EQ(Row(3, 0, 8), "..###...");
  SelectObject(dc, oldPen);
  DeleteObject(dot);
  Clear(0xFFFFFF);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Ellipse(dc, -1000000000, -1000000000, 1000000000, 1000000000);
  EXPECT_EQ(Count(0), width * height);
  Clear(0xFFFFFF);
  POINT tri[3] = {{-1000000000, -1000000000}, {1000000000, -1000000000}, {0, 1000000000}};
  Polygon(dc, tri, 3);
  EXPECT_EQ(At(0, 0), 0u);
  EXPECT_EQ(At(63, 47), 0u);
  SelectObject(dc, oldBrush);
}

TEST_F(Shapes, SaveAndRestoreDC) {
  int saved = SaveDC(dc);
  SetTextColor(dc, RGB(1, 2, 3));
  IntersectClipRect(dc, 0, 0, 1, 1);
  SaveDC(dc);
  SetTextColor(dc, RGB(4, 5, 6));
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_TRUE(PtVisible(dc, 30, 30));
  EXPECT_FALSE(RestoreDC(dc, -1));
}

TEST_F(Shapes, DeletingASelectedPenIsSafe) {
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  SelectObject(dc, pen);
  EXPECT_TRUE(DeleteObject(pen));
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 5, 0);  // falls back to the stock black pen
  EXPECT_EQ(At(1, 0), 0u);
  EXPECT_FALSE(DeleteObject(pen));
}

// Rings and arcs of ellipses are made row by row and by the pixels' sides of the end radials:
// a ring is what the erosions leave out, an arc the ring's part inside the pie of its ends.
TEST(ShapeRows, RingsAndArcsMatchTheirDefinitions) {
  const RECT boxes[] = {{0, 0, 40, 40}, {3, 5, 60, 22}, {-30, -10, 10, 90}, {-500, -500, 500, 500}};
  const RECT limit{-20, -20, 80, 80};
  const POINT ends[][2] = {{{40, 20}, {0, 20}}, {{20, 0}, {20, 40}}, {{35, 5}, {5, 5}}, {{0, 39}, {40, 0}}, {{7, 20}, {7, 20}}};
  for (const RECT& box : boxes) {
    const CRegion shape = gdi::EllipseShape(box, limit);
    for (int width : {1, 2, 3}) {
      CRegion inner = shape;
      for (int i = 0; i < width && !inner.IsEmpty(); ++i) inner = gdi::Erode(inner);
      const CRegion ring = CRegion::Combined(shape, inner, CRegion::kDiff);
      EXPECT_EQ(ring, gdi::Outline(shape, width)) << box.left << "," << box.top << " width " << width;
      for (const auto& e : ends)
        for (bool clockwise : {false, true})
          EXPECT_EQ(CRegion::Combined(ring, gdi::PieShape(box, e[0], e[1], clockwise, limit), CRegion::kAnd),
                    gdi::ArcShape(box, e[0], e[1], clockwise, width, limit))
              << box.left << "," << box.top << " width " << width << (clockwise ? " clockwise" : "");
    }
  }
}

}  // namespace
