// Drawing results Windows documents for 32-bit DIB sections: raster operations on all 32
// bits, the smallest rectangle, the dash phase of dotted frames, ties of diagonal lines,
// the hatch patterns, and what GetObject, FillRect, GetClipRgn and CreatePolyPolygonRgn
// answer at their edges.
#include <functional>
#include <string>
#include <vector>

#include "GdiFixture.h"

namespace {

// Draws one line with the DC's pen, from (x0, y0) to (x1, y1), the last pixel left out.
std::function<void(HDC)> LineFromTo(int x0, int y0, int x1, int y1) {
  // The coordinates are captured by value because the line is drawn later, after this function has
  // returned.
  return [=](HDC dc) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
  };
}

class Conform : public GdiCanvas {
 protected:
  // The top-left w x h pixels as rows: '.' white, '#' anything else.
  std::vector<std::string> Rows(int w, int h) const {
    std::vector<std::string> out;
    for (int y = 0; y < h; ++y) out.push_back(Row(y, 0, w));
    return out;
  }
};

TEST_F(Conform, RasterOperationsTakeAll32Bits) {
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  // The before value goes straight into the first pixel and after is compared with the whole word,
  // because At() would mask off the fourth byte.
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    uint32_t before, after;
  } cases[] = {
      {"DSTINVERT", [](HDC dc) { PatBlt(dc, 0, 0, 1, 1, DSTINVERT); }, 0x12345678u, 0xEDCBA987u},
      {"BLACKNESS", [](HDC dc) { PatBlt(dc, 0, 0, 1, 1, BLACKNESS); }, 0x12345678u, 0x00000000u},
      {"WHITENESS", [](HDC dc) { PatBlt(dc, 0, 0, 1, 1, WHITENESS); }, 0x12345678u, 0xFFFFFFFFu},
      {"PATINVERT keeps the fourth byte",
       [&](HDC dc) {
         // The brush colour has a zero fourth byte, so XOR leaves 0x12 there, while 0x345678 ^
         // 0xFFFFFF gives 0xCBA987.
         SelectObject(dc, white);
         PatBlt(dc, 0, 0, 1, 1, PATINVERT);
       },
       0x12345678u, 0x12CBA987u},
      {"PATCOPY writes it as zero",
       [&](HDC dc) {
         SelectObject(dc, white);
         PatBlt(dc, 0, 0, 1, 1, PATCOPY);
       },
       0x12345678u, 0x00FFFFFFu},
      {"R2_NOT pen", [](HDC dc) {
         SetROP2(dc, R2_NOT);
         // LineTo leaves out its end point, so a line to x 1 touches only pixel 0.
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 1, 0);
       },
       0x80000001u, 0x7FFFFFFEu},
      {"R2_NOTXORPEN with a black pen", [](HDC dc) {
         // The result is NOT (destination XOR pen). The default black pen is 0, so this simply
         // inverts the destination.
         SetROP2(dc, R2_NOTXORPEN);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 1, 0);
       },
       0x0F00FF00u, 0xF0FF00FFu},
      {"R2_XORPEN with a white pen keeps the fourth byte", [](HDC dc) {
         SelectObject(dc, GetStockObject(WHITE_PEN));
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 0, 0, nullptr);
         LineTo(dc, 1, 0);
       },
       0x44000000u, 0x44FFFFFFu},
  };
  for (const auto& c : cases) {
    // Cases change the brush, pen and drawing mode. Restoring the DC gives the next one the
    // defaults again, which the black pen case relies on.
    SaveDC(dc);
    bits[0] = c.before;
    c.draw(dc);
    EXPECT_EQ(bits[0], c.after) << c.name;
    RestoreDC(dc, -1);
  }
  // A source with its own fourth byte: SRCINVERT works on all of it.
  HDC src = CreateCompatibleDC(dc);
  BITMAPINFO bmi{};
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 1, -1, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* p = nullptr;
  HBITMAP sb = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
  HGDIOBJ old = SelectObject(src, sb);
  *static_cast<uint32_t*>(p) = 0xFF00FF00u;
  bits[0] = 0x0F0F0F0Fu;
  // 0x0F0F0F0F ^ 0xFF00FF00 is 0xF00FF00F, so the top byte is combined like the others.
  BitBlt(dc, 0, 0, 1, 1, src, 0, 0, SRCINVERT);
  EXPECT_EQ(bits[0], 0xF00FF00Fu);
  SelectObject(src, old);
  DeleteObject(sb);
  DeleteDC(src);
}

TEST_F(Conform, RectanglesDashesLinesAndHatches) {
  struct Case {
    const char* name;
    std::function<void(HDC)> draw;
    int w, h;  // the part of the canvas compared
    std::vector<std::string> want;
  };
  // The dotted case captures this handle by reference, so the pen must live until the loop is
  // done.
  HPEN dot = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
  // On the half slope from (0, 0) to (4, 2), x 1 falls at y 0.5 and x 3 at y 1.5. Both ties go up,
  // to rows 0 and 1. Drawn back, the line picks the same rows, but now (4, 2) is lit and (0, 0) is
  // the end point left out.
  const Case cases[] = {
      {"1x1 rectangle: nothing", [](HDC dc) { Rectangle(dc, 1, 1, 2, 2); }, 3, 3, {"...", "...", "..."}},
      {"2x2 rectangle: its four pixels", [](HDC dc) { Rectangle(dc, 1, 1, 3, 3); }, 4, 4,
       {"....", ".##.", ".##.", "...."}},
      {"dotted frame starts at the top-right corner and runs counter-clockwise",
       [&](HDC dc) {
         SelectObject(dc, dot);
         SelectObject(dc, GetStockObject(NULL_BRUSH));
         // Transparent mode leaves the gaps white. The pattern is three pixels on, three off, and
         // carries on round the corners: counting from (29, 0) as step 0, the corner (0, 0) is
         // step 29, and 29 % 6 = 5 is a gap, so (0, 1) at step 30 starts a new dash.
         SetBkMode(dc, TRANSPARENT);
         Rectangle(dc, 0, 0, 30, 10);
       },
       30, 10,
       {"...###...###...###...###...###", "#.............................", "#............................#",
        "#............................#", ".............................#", "..............................",
        "..............................", "#.............................", "#............................#",
        "#...###...###...###...###...##"}},
      {"half slope right and down: ties go up", LineFromTo(0, 0, 4, 2), 5, 3, {"##...", "..##.", "....."}},
      {"the same line drawn back lights the same pixels", LineFromTo(4, 2, 0, 0), 5, 3, {".#...", "..##.", "....#"}},
      {"half slope right and up", LineFromTo(0, 2, 4, 0), 5, 3, {"...#.", ".##..", "#...."}},
      {"half slope left and down", LineFromTo(4, 0, 0, 2), 5, 3, {"...##", ".##..", "....."}},
      {"steep: ties go left", LineFromTo(0, 0, 2, 4), 3, 5, {"#..", "#..", ".#.", ".#.", "..."}},
      {"steep, drawn back", LineFromTo(2, 4, 0, 0), 3, 5, {"...", "#..", ".#.", ".#.", "..#"}},
  };
  for (const auto& c : cases) {
    Clear(0xFFFFFF);
    SaveDC(dc);
    c.draw(dc);
    // This also takes the dotted pen out of the DC, so that it can be deleted after the loop.
    RestoreDC(dc, -1);
    EXPECT_EQ(Rows(c.w, c.h), c.want) << c.name;
  }
  DeleteObject(dot);

  struct Hatch {
    int style;
    std::vector<std::string> want;
  } hatches[] = {
      {HS_HORIZONTAL, {"........", "........", "........", "########", "........", "........", "........", "........"}},
      {HS_VERTICAL, {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
      {HS_CROSS, {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
  };
  for (const auto& h : hatches) {
    Clear(0xFFFFFF);
    HBRUSH b = CreateHatchBrush(h.style, RGB(0, 0, 0));
    // The rectangle is one 8x8 pattern cell placed at the origin, so the rows show the hatch
    // unshifted: the horizontal line in row 3, the vertical one in column 4, and the cross as both
    // together.
    RECT r{0, 0, 8, 8};
    FillRect(dc, &r, b);
    DeleteObject(b);
    EXPECT_EQ(Rows(8, 8), h.want) << "hatch " << h.style;
  }
}

TEST_F(Conform, ObjectAndClipAnswers) {
  // GetObject of a BI_BITFIELDS section tells its masks.
  struct {
    // BITMAPINFO itself has room for just one colour entry after the header, so this struct
    // supplies space for all three masks.
    BITMAPINFOHEADER h;
    DWORD masks[3];
  } info{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 32, BI_BITFIELDS, 0, 0, 0, 0, 0}, {0xFF0000, 0xFF00, 0xFF}};
  void* p = nullptr;
  HBITMAP fields = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &p, nullptr, 0);
  ASSERT_TRUE(fields);
  DIBSECTION ds{};
  // The masks are found only in the full DIBSECTION, so its whole size is asked for and must be
  // returned.
  EXPECT_EQ(GetObject(fields, sizeof ds, &ds), int(sizeof ds));
  EXPECT_EQ(ds.dsBmih.biCompression, DWORD(BI_BITFIELDS));
  EXPECT_EQ(ds.dsBitfields[0], 0xFF0000u);
  EXPECT_EQ(ds.dsBitfields[1], 0xFF00u);
  EXPECT_EQ(ds.dsBitfields[2], 0xFFu);
  DeleteObject(fields);
  DIBSECTION plain{};
  GetObject(bitmap, sizeof plain, &plain);
  EXPECT_EQ(plain.dsBmih.biCompression, DWORD(BI_RGB));
  // The fixture's own section is plain BI_RGB and reports no masks.
  EXPECT_EQ(plain.dsBitfields[0], 0u);

  // FillRect with no brush fails and draws nothing.
  RECT all{0, 0, width, height};
  EXPECT_EQ(FillRect(dc, &all, nullptr), 0);
  EXPECT_EQ(Count(0xFFFFFF), width * height);

  // GetClipRgn: 0 and the region untouched without a clip region, 1 with one.
  HRGN out = CreateRectRgn(1, 2, 3, 4);
  // The region starts with a recognisable box, so any write to it would show in the checks below.
  EXPECT_EQ(GetClipRgn(dc, out), 0);
  RECT box;
  GetRgnBox(out, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.bottom, 4);
  HRGN clip = CreateRectRgn(5, 5, 10, 10);
  SelectClipRgn(dc, clip);
  EXPECT_EQ(GetClipRgn(dc, out), 1);
  GetRgnBox(out, &box);
  EXPECT_EQ(box.left, 5);
  // A null region removes the clipping, which brings back the answer 0.
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(GetClipRgn(dc, out), 0);
  DeleteObject(clip);
  // OffsetRgn past int's range fails and keeps the region; within it, it moves.
  SetRectRgn(out, 1, 2, 3, 4);
  // The right edge would become 3 + 0x7FFFFFFF, which does not fit an int.
  EXPECT_EQ(OffsetRgn(out, 0x7FFFFFFF, 0), ERROR);
  GetRgnBox(out, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.bottom, 4);
  // The largest move that fits: right becomes 3 + (0x7FFFFFFF - 3) = 0x7FFFFFFF, while top goes
  // from 2 to -2 and bottom from 4 to 0.
  EXPECT_EQ(OffsetRgn(out, 0x7FFFFFFF - 3, -4), SIMPLEREGION);
  GetRgnBox(out, &box);
  EXPECT_EQ(box.right, 0x7FFFFFFF);
  EXPECT_EQ(box.bottom, 0);
  // The offset is the smallest int, and adding it to the top at -2 would run below the range. The
  // box must stay where the last successful move put it.
  EXPECT_EQ(OffsetRgn(out, 0, -0x7FFFFFFF - 1), ERROR);
  GetRgnBox(out, &box);
  EXPECT_EQ(box.top, -2);
  DeleteObject(out);

  // Polygons beyond the coordinate range make no region.
  struct Poly {
    const char* name;
    std::vector<POINT> pts;
    // The limit lies at 2^27: a coordinate of 134217727 is one below it and accepted, 134217728 is
    // refused.
    bool made;
  } polys[] = {
      {"in range", {{0, 0}, {10, 0}, {0, 10}}, true},
      {"at the limit", {{-134217727, 0}, {134217727, 0}, {0, 10}}, true},
      {"past it", {{0, 0}, {134217728, 0}, {0, 10}}, false},
      {"near the int limit", {{0, 0}, {0x7FFFFFFF, 5}, {-0x7FFFFFFF, 10}}, false},
  };
  for (const auto& pl : polys) {
    INT n = INT(pl.pts.size());
    HRGN r = CreatePolyPolygonRgn(pl.pts.data(), &n, 1, ALTERNATE);
    EXPECT_EQ(r != nullptr, pl.made) << pl.name;
    // Refused polygons give null, so there is a region to delete only in the other cases.
    if (r) DeleteObject(r);
  }
  // A negative point count must give no region, even though the points themselves are valid.
  INT bad = -3;
  POINT three[3] = {{0, 0}, {1, 0}, {0, 1}};
  EXPECT_EQ(CreatePolyPolygonRgn(three, &bad, 1, ALTERNATE), nullptr);
}

}  // namespace
