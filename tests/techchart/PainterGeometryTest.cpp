// The painter's geometry, grid, frame, markers, small texts, face images, bitmap files, mark
// rectangle and hit tests.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "PainterTestUtil.h"

using namespace paintertest;

namespace {

// A figure over (0, 0, w, h) whose painter has the given style, all margins as given.
struct Laid {
  // The figure is built first, then the style and margins are set, and only then is the painter
  // laid out, so that its draw rectangle is computed from both. The parameters run left, right,
  // top, bottom, while SetMargins takes left, top, right, bottom.
  Laid(int w, int h, DWORD style, int left = 0, int right = 0, int top = 0, int bottom = 0)
      : figure(CRect(0, 0, w, h)), painter(*PainterOf(figure)) {
    LoadCatalogue();
    painter.SetStyle(style);
    painter.SetMargins(left, top, right, bottom);
    figure.LayOutPainter(CRect(0, 0, w, h));
  }
  Figure figure;
  // Refers to the painter that belongs to figure, so figure must stay declared above it: members
  // are initialised in the order of their declaration.
  CFigurePainter& painter;
};

TEST(PainterGeometry, StartsWithTheFigureDefaults) {
  LoadCatalogue();
  CKPMinuteFigure figure(CRect(0, 0, 400, 200));
  CFigurePainter& p = *PainterOf(figure);
  EXPECT_EQ(0x50010u, p.GetStyle());
  EXPECT_EQ(0xFFFF, p.GetHitKind());
  // The margins come back as left, top, right, bottom. In a figure 400 wide they leave a plot from
  // 66 to 400 - 50 = 350, over the full height.
  const int* m = p.GetMargins();
  EXPECT_EQ((std::vector<int>{66, 0, 50, 0}), std::vector<int>(m, m + 4));
  EXPECT_EQ(CRect(66, 0, 350, 200), p.GetDrawRect());
  EXPECT_EQ(nullptr, p.GetAxisInfo(4));
  // 0x101 must give the very same record as axis 1, not an equal copy, whereas 4 has no record at
  // all.
  ASSERT_NE(nullptr, p.GetAxisInfo(0x101));
  EXPECT_EQ(p.GetAxisInfo(1), p.GetAxisInfo(0x101));
  EXPECT_EQ(20, p.GetAxisInfo(1)->size);
  EXPECT_EQ(30, p.GetAxisInfo(1)->maxSize);
  EXPECT_EQ(45, p.GetAxisInfo(0)->minSize);
  EXPECT_EQ(23, p.GetAxisInfo(3)->size);
  // The painter holds the named items of the display settings.
  EXPECT_EQ(NamedColour("\xCD\xBC\xD0\xCE\xB1\xDF\xBF\xF2\xCF\xDF"), p.GetBorderColour().colour);
}

TEST(PainterGeometry, MapsValuesToOffsetsByScaleKind) {
  Laid l(300, 100, 0);
  struct Case {
    int kind;
    double min, max, value;
    // Pixels from the low end of the range in a plot 100 high, with the fraction cut off. Kind 4
    // works on logarithms: 100 between 10 and 1000 is 2 between 1 and 3, so 50. An empty range
    // counts as 1 wide, so 10.4 over 10..10 gives 40. With -1..20 the logarithm is given up and 0
    // maps to 100 * 1 / 21 = 4.76, so 4.
    int offset;
  } cases[] = {
      {0, 10, 20, 15, 50},     {0, 10, 20, 10, 0},     {0, 10, 20, 20, 100}, {0, 10, 10, 10.4, 40},
      {4, 10, 1000, 100, 50},  {5, 1, std::exp(2.0), std::exp(1.0), 50},
      // No logarithm of 0 or below: such values map linearly and stay finite.
      {4, -1, 20, 0, 4},       {4, 0, 0, 0, 0},        {5, -1, 1, -1, 0},
  };
  for (const Case& c : cases) {
    l.painter.SetScaleKind(c.kind);
    l.painter.SetValueRange(c.min, c.max, -1, -1, -1, -1, -1);
    EXPECT_EQ(c.offset, l.painter.ValueToOffset(c.value)) << c.kind << " " << c.min << ".." << c.max << " " << c.value;
  }
}

TEST(PainterGeometry, RangeSettersKeepTheirSentinels) {
  Laid l(300, 100, 0);
  CFigurePainter& p = l.painter;
  // Sets every parameter once; the two calls after it bring a new range and only sentinels for the
  // rest. They differ in the fourth argument, -1 against 2147483647, and the label read afterwards
  // must still use the divisor 100 and two decimals given here.
  p.SetValueRange(1, 2, 0.5, 7, 100, 2, 3);
  p.SetValueRange(3, 4, -1.0, -1.0, -1, -1, -1);
  p.SetValueRange(3, 4, -1.0, 2147483647.0, -1, -1, -1);
  CString label;
  // The step, reference, divisor and decimals stayed: the label of the top row is 4 / 100.
  EXPECT_EQ(1, p.GetValueLabelAt(&label, 0, CPoint(10, 0)));
  EXPECT_STREQ("0.04", label);
  EXPECT_EQ(3.0, p.GetValueMin());
}

TEST(PainterGeometry, WorldPointsClampToThePlot) {
  Laid l(300, 100, 0x10000 | 0x40000, 20, 30);
  CPoint pt;
  // World x counts from the left margin, so 10 becomes 20 + 10 = 30. World y counts upwards from
  // the bottom, so 50 in a height of 100 is row 50. Values outside the plot stop at rows 1 and 99
  // and do not run past its edge.
  l.painter.WorldToPixel(&pt, 10, 50);
  EXPECT_EQ(CPoint(30, 50), pt);
  l.painter.WorldToPixel(&pt, 10, 500);
  EXPECT_EQ(1, pt.y);
  l.painter.WorldToPixel(&pt, 10, -5);
  EXPECT_EQ(99, pt.y);
  float x, y;
  // The way back undoes both steps: 30 - 20 = 10 and 100 - 50 = 50.
  l.painter.PixelToWorld(CPoint(30, 50), &x, &y);
  EXPECT_FLOAT_EQ(10, x);
  EXPECT_FLOAT_EQ(50, y);
}

TEST(PainterGrid, DottedLinesStepAlongTheirAxis) {
  Canvas c(64, 48);
  Laid l(64, 48, 0);
  ColorItem red(RGB(255, 0, 0), 0, 1);
  l.painter.BeginDraw(&c.cdc);
  // From 10 to 20 in steps of 3 the dots fall on 10, 13, 16 and 19. The count of four red pixels
  // on the whole canvas also proves that the upward line below added none.
  l.painter.DrawDottedLine(10, 5, 20, 5, 3, &red);
  l.painter.DrawDottedLine(40, 10, 40, 5, 1, &red);  // upwards: nothing
  l.painter.EndDraw(&c.cdc);
  EXPECT_EQ("#..#..#..#..", c.Row(5, 10, 22, 0xFFFFFF));
  EXPECT_EQ(4, c.Count(0xFF0000));
}

TEST(PainterGrid, VerticalLinesAndTheEighthMiddleLine) {
  Canvas c(300, 100);
  Laid l(300, 100, PAINTER_DOTTED_EVEN_LINES);
  // Without value divisions no horizontal line crosses rows 40 to 42, where the vertical lines are
  // counted.
  l.painter.SetValueDivisions(0);
  l.painter.BeginDraw(&c.cdc);
  l.painter.DrawGrid();
  l.painter.EndDraw(&c.cdc);
  const uint32_t grid = NamedPx("\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xCA\xFA\xCF\xDF");
  const uint32_t middle = NamedPx("\xB7\xD6\xCA\xB1\xCD\xBC, \xD6\xD0\xBC\xE4\xBA\xE1\xCF\xDF");
  int lines = 0;
  // A line dotted at step 3 has a dot in one of three successive rows, whichever row it starts on,
  // so looking at three rows finds each line once per column it covers. The nine lines stand 30
  // pixels apart, and the eighth, at 240, is the one in the middle colour.
  for (int x = 0; x < 300; ++x) lines += c.At(x, 40) != 0xFFFFFF || c.At(x, 41) != 0xFFFFFF || c.At(x, 42) != 0xFFFFFF;
  EXPECT_EQ(9 + 1, lines);  // the middle line is two pixels wide
  EXPECT_EQ(middle, c.At(240, 50));
  EXPECT_EQ(middle, c.At(240, 51));
  EXPECT_EQ(grid, c.At(30, 1));
  EXPECT_EQ(0xFFFFFFu, c.At(30, 2));  // step 3
  EXPECT_EQ(grid, c.At(60, 2));       // the even lines dot every pixel
  EXPECT_EQ(grid, c.At(60, 3));
}

TEST(PainterGrid, GoldenSectionLevelsAndTheZeroLine) {
  Canvas c(300, 101);
  Laid l(300, 100, PAINTER_CENTRED);
  l.figure.SetFigureStyle(1);  // solid horizontal grid
  // Switches the vertical lines off, so that column 150 shows horizontal lines alone.
  l.painter.SetBottomDivisions(0);
  l.painter.SetScaleKind(SCALE_GOLDEN);
  l.painter.SetValueRange(0, 100, -1, -1, -1, -1, -1);
  l.painter.BeginDraw(&c.cdc);
  l.painter.DrawGrid();
  l.painter.EndDraw(&c.cdc);
  const uint32_t grid = NamedPx("\xB7\xD6\xCA\xB1\xCD\xBC\xA3\xAC\xCD\xF8\xB8\xF1\xBA\xE1\xCF\xDF");
  const uint32_t middle = NamedPx("\xB7\xD6\xCA\xB1\xCD\xBC, \xD6\xD0\xBC\xE4\xBA\xE1\xCF\xDF");
  std::vector<int> rows;
  for (int y = 0; y < 100; ++y)
    if (c.At(150, y) != 0xFFFFFF) rows.push_back(y);
  ASSERT_EQ(6u, rows.size());  // the middle line is two pixels high
  // The golden section levels 0.191, 0.382, 0.5, 0.618 and 0.809 of a plot 100 high, with the
  // fraction cut off: 80.9 is row 80. The sixth row found is the second pixel of the middle line.
  for (int y : {19, 38, 50, 61, 80}) EXPECT_NE(rows.end(), std::find(rows.begin(), rows.end(), y)) << y;
  EXPECT_EQ(grid, c.At(150, 19));
  EXPECT_EQ(middle, c.At(150, 50));
  EXPECT_EQ(0, l.painter.GetScaleLevelCount());

  // The zero line: only where the range holds 0 inside it.
  Canvas z(300, 101);
  Laid m(300, 100, PAINTER_ZERO_LINE);
  m.painter.SetBottomDivisions(0);
  m.painter.SetValueDivisions(0);
  // Over -10..10 the value 0 lies at half height, row 50. Over 0..10 it is the edge of the range
  // and row 50 stands for 5, so that row must stay white.
  for (double lo : {-10.0, 0.0}) {
    // Both passes share the canvas; without this the line drawn in the first pass would still be
    // there in the second.
    z.Clear(0xFFFFFF);
    m.painter.SetValueRange(lo, 10, -1, -1, -1, -1, -1);
    m.painter.BeginDraw(&z.cdc);
    m.painter.DrawGrid();
    m.painter.EndDraw(&z.cdc);
    EXPECT_EQ(lo < 0 ? middle : 0xFFFFFFu, z.At(150, 50)) << lo;
  }
}

TEST(PainterMarkers, InvertingTwiceRestoresAndTrianglesPointDown) {
  Canvas c(200, 200);
  Laid l(200, 200, 0);
  // Colours every other pixel of row 100, so that the comparison after two inversions covers a
  // mixed background and not just plain white.
  for (int x = 0; x < 200; x += 2) c.bits[100 * 200 + x] = 0x123456;
  std::vector<uint32_t> before(c.bits, c.bits + 200 * 200);
  l.painter.BeginDraw(&c.cdc);
  l.painter.DrawMarker(100, 100, MARKER_INVERT, 8);
  EXPECT_EQ(0x000000u, c.At(100, 99));  // white inverted
  l.painter.DrawMarker(100, 100, MARKER_INVERT, 8);
  EXPECT_EQ(before, std::vector<uint32_t>(c.bits, c.bits + 200 * 200));

  c.Clear(0xFFFFFF);
  CBrush brush(RGB(0, 0, 255));
  CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
  CBrush* oldBrush = c.cdc.SelectObject(&brush);
  CPen* oldPen = c.cdc.SelectObject(&pen);
  l.painter.DrawMarker(100, 100, MARKER_DOWN_TRIANGLE, 6);
  // The brush and pen are destroyed before the canvas, and a GDI object must not be deleted while
  // a device context still has it selected, so the old ones go back first.
  c.cdc.SelectObject(oldBrush);
  c.cdc.SelectObject(oldPen);
  l.painter.EndDraw(&c.cdc);
  // For size 6 at (100, 100) the tip is 3 pixels below the point and the base 7 above it, reaching
  // 6 to each side. The last point lies inside and shows that the triangle is filled.
  for (CPoint v : {CPoint(100, 103), CPoint(94, 93), CPoint(106, 93), CPoint(100, 96)})
    EXPECT_EQ(0x0000FFu, c.At(v.x, v.y)) << v.x << "," << v.y;
  EXPECT_EQ(0xFFFFFFu, c.At(100, 105));
  EXPECT_EQ(0xFFFFFFu, c.At(100, 91));
}

TEST(PainterText, FontSizesFormatsAndImagePaths) {
  Laid l(200, 200, 0);
  EXPECT_EQ(200, l.painter.GetMinSide());
  EXPECT_EQ(-15, l.painter.SetFontSize(3));
  EXPECT_EQ(500, CFigurePainter::SharedLogFont().lfWeight);
  Laid big(1000, 1000, 0);
  EXPECT_EQ(-66, big.painter.SetFontSize(0));
  EXPECT_EQ(-66, big.painter.SetFontSize(-3));  // an unknown kind keeps the height
  EXPECT_STREQ("\xCB\xCE\xCC\xE5", CFigurePainter::SharedLogFont().lfFaceName);

  CString text;
  CFigurePainter::FormatFixed(2, text, 3.5);
  EXPECT_STREQ("3.50", text);
  const CString folder = CFigurePainter::GetProgramFolder();
  ASSERT_FALSE(folder.IsEmpty());
  // The folder carries its own trailing backslash, so a relative path can be appended directly.
  // The second argument of GetImagePath picks the numbered directory under Face.
  EXPECT_EQ('\\', folder[folder.GetLength() - 1]);
  EXPECT_STREQ(folder + "Face\\2\\images\\1.bmp", CFigurePainter::GetImagePath("1.bmp", 2));
}

// ---- Bitmap files ----

std::vector<BYTE> Bmp(int headerSize, int bits, int width, int height, DWORD usedColours, int tableEntries) {
  // Bitmap rows are padded to whole groups of 4 bytes: 5 pixels of 24 bits are 120 bits, which
  // take 16 bytes.
  const int stride = ((width * bits + 31) / 32) * 4;
  const int table = tableEntries * 4;
  const int offset = 14 + headerSize + table;
  std::vector<BYTE> b(offset + stride * height, 0);
  auto put32 = [&](size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, (DWORD)b.size());
  put32(10, offset);
  put32(14, headerSize);
  put32(18, width);
  put32(22, height);
  b[26] = 1;
  b[28] = BYTE(bits);
  // The colour count in the header is given apart from the number of table entries written, so
  // that a case can claim more colours than its file holds.
  put32(14 + 32, usedColours);
  for (int i = 0; i < tableEntries; ++i) put32(14 + headerSize + 4 * i, i == 1 ? 0x0000FF : 0xFFFFFF);  // 1 = red
  // At 4 bits a byte holds two pixels, so 0x11 gives both of them entry 1, the one table entry
  // that is not white. This makes the picture visible on a white canvas.
  for (size_t i = offset; i < b.size(); ++i) b[i] = bits == 4 ? 0x11 : 0x40;
  return b;
}

std::string WriteTemp(const std::vector<BYTE>& bytes, const char* name) {
  // Binary mode keeps bytes of value 10 from being expanded on Windows. The stream is a temporary,
  // closed at the end of its statement, so the file is complete when the path is returned.
  const std::string path = std::string(::testing::TempDir()) + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
  return path;
}

TEST(PainterBitmaps, LoadsWhatIsSoundAndRefusesTheRest) {
  struct Case {
    const char* name;
    std::vector<BYTE> bytes;
    int result;
  };
  std::vector<BYTE> shortFile = Bmp(40, 4, 4, 4, 0, 16);
  // Ten bytes are fewer than the 14 of the file header alone.
  shortFile.resize(10);
  std::vector<BYTE> noMagic = Bmp(40, 4, 4, 4, 0, 16);
  noMagic[0] = 'X';
  std::vector<BYTE> cutBits = Bmp(40, 24, 16, 16, 0, 0);
  // The headers still describe 16 rows of 48 bytes, but the last 20 bytes of pixels are gone.
  cutBits.resize(cutBits.size() - 20);
  std::vector<BYTE> strangeHeader = Bmp(40, 4, 4, 4, 0, 16);
  // Byte 14 is the low byte of the info header's size, which now reads 52 while the data is still
  // laid out for 40.
  strangeHeader[14] = 52;
  const Case cases[] = {
      {"four.bmp", Bmp(40, 4, 4, 4, 0, 16), 1},
      {"v5.bmp", Bmp(124, 24, 5, 3, 0, 0), 1},
      {"short.bmp", shortFile, 0},
      {"magic.bmp", noMagic, 0},
      {"colours.bmp", Bmp(40, 8, 4, 4, 5000, 16), 0},
      {"cut.bmp", cutBits, 0},
      {"header.bmp", strangeHeader, 0},
  };
  for (const Case& c : cases) {
    CBitmap bitmap;
    EXPECT_EQ(c.result, CFigurePainter::LoadBitmapFile(&bitmap, WriteTemp(c.bytes, c.name).c_str(), nullptr)) << c.name;
    if (!c.result) continue;
    BITMAP bm{};
    bitmap.GetObject(sizeof bm, &bm);
    EXPECT_EQ(c.bytes[18], bm.bmWidth) << c.name;
  }
  EXPECT_EQ(0, CFigurePainter::LoadBitmapFile(nullptr, "/nowhere/none.bmp", nullptr));

  // A loaded picture is drawn centred on x, widened by the mode's high word.
  Canvas canvas(40, 20);
  Laid l(40, 20, 0);
  const std::string path = WriteTemp(Bmp(40, 4, 4, 4, 0, 16), "draw.bmp");
  EXPECT_EQ(1, l.painter.DrawBitmapFile(&canvas.cdc, 20, 5, path.c_str(), 0, 1 | (2 << 16)));
  // Four pixels widened by 2 make 6, which centred on 20 cover columns 17 to 22. The window starts
  // at column 15, hence two white pixels on either side.
  EXPECT_EQ("..######..", canvas.Row(6, 15, 25));
  EXPECT_EQ(0, l.painter.DrawBitmapFile(&canvas.cdc, 20, 5, "missing.bmp", 3, 0));
}

// ---- Hit tests, mark rectangle and title buttons ----

TEST(PainterHitTest, SegmentsPointsAndBands) {
  struct Case {
    CPoint p;
    bool hit;
  } cases[] = {{{50, 17}, true}, {{50, 18}, false}, {{101, 10}, true}, {{102, 10}, false}, {{50, 3}, true}};
  // Along a horizontal segment a point may lie up to 7 pixels above or below, but only 1 pixel
  // beyond the end.
  for (const Case& c : cases)
    EXPECT_EQ(c.hit, (bool)CFigurePainter::NearSegment(CPoint(0, 10), CPoint(100, 10), c.p)) << c.p.x << "," << c.p.y;
  // The ends may come in either order. A vertical segment gets no sideways tolerance: one pixel to
  // the right already misses.
  EXPECT_TRUE(CFigurePainter::NearSegment(CPoint(5, 20), CPoint(5, 0), CPoint(5, 12)));
  EXPECT_FALSE(CFigurePainter::NearSegment(CPoint(5, 20), CPoint(5, 0), CPoint(6, 12)));

  Laid l(300, 100, 0);
  EXPECT_EQ(2, l.painter.HitTestShape(0x20, CPoint(0, 0), CRect(0, 0, 1, 1), 0, 0, 0));
  // Signal bands: flag 0x2 is the 16 pixels under the bar; a hit adds its code.
  FakeSignal signal;
  signal.flags = 0x2;
  l.figure.signal = &signal;
  // In a plot 100 high the world heights 60 and 40 are rows 40 and 60. The band below therefore
  // runs from row 60 to 76, which takes in 70 and leaves out 77.
  const CRect bar(10, 60, 20, 40);  // world: x right, y up
  EXPECT_EQ(1, l.painter.HitTestShape(0x40000, CPoint(15, 70), bar, 0, 0, 0));
  EXPECT_EQ(0x2u | SIGNAL_HIT_BELOW, signal.flags);
  EXPECT_EQ(0, l.painter.HitTestShape(0x40000, CPoint(15, 77), bar, 0, 0, 0));
  // The hit above left its code in the flags, so they are set afresh before the band over the bar
  // is tried.
  signal.flags = 0x4;
  signal.count = 5;
  EXPECT_EQ(1, l.painter.HitTestShape(0x40000 | 0x4000, CPoint(15, 30), bar, 4, 0, 0));
  EXPECT_EQ(0x4u, signal.flags);  // 0x4000 only tests
}

TEST(PainterHitTest, MarkRectangleModes) {
  Laid l(300, 100, 0x50010);
  CFigurePainter& p = l.painter;
  // Mode 1 changes only a mark that is already stored: here there is none and the rectangle stays
  // empty, while the same mode further down replaces the one stored by mode 3.
  p.SetMarkRect(1, 2, 3, 4, nullptr, 1);
  EXPECT_TRUE(p.GetStoredMarkRect().IsRectEmpty());
  p.SetMarkRect(0, 0, 0, 0, nullptr, 3);
  EXPECT_FALSE(p.GetStyle() & PAINTER_MARK_SHOWN);
  p.SetMarkRect(10, 2, 30, 18, nullptr, 3);
  EXPECT_EQ(CRect(10, 2, 30, 18), p.GetStoredMarkRect());
  EXPECT_TRUE(p.GetMarkRect().IsRectEmpty());  // stored, not shown
  p.SetMarkRect(11, 2, 31, 18, nullptr, 1);
  EXPECT_EQ(CRect(11, 2, 31, 18), p.GetStoredMarkRect());

  // Mode 0 shows the mark and takes it from the page's other figures.
  Laid other(300, 100, 0x50010);
  CPtrArray figures;
  figures.Add(&l.figure);
  figures.Add(&other.figure);
  other.painter.SetMarkRect(5, 5, 9, 9, nullptr, 0);
  // The painter needs the page's list before the mode 0 call, since that is how it reaches the
  // other figure whose mark it clears.
  p.SetFigureList(&figures, nullptr);
  CFigurePainter::SharedMarkWidth() = 7;
  p.SetMarkRect(20, 1, 40, 19, &l.figure, 0);
  // While a shared width is set it replaces the width asked for: 20 to 40 becomes 20 to 27.
  EXPECT_EQ(CRect(20, 1, 27, 19), p.GetMarkRect());
  EXPECT_FALSE(other.painter.GetStyle() & PAINTER_MARK_SHOWN);
  EXPECT_TRUE(other.painter.GetStoredMarkRect().IsRectEmpty());
  // The width is static and shared by all painters, so it is put back to keep marks in later tests
  // from becoming 7 wide.
  CFigurePainter::SharedMarkWidth() = 0;
}

TEST(PainterHitTest, TitleButtonsWhereverTheFigureStands) {
  for (int left : {0, 199}) {
    LoadCatalogue();
    Figure figure(CRect(left, 0, left + 300, 100));
    CFigurePainter& p = *PainterOf(figure);
    p.SetStyle(0x10010 | PAINTER_TOP_MARGIN);
    p.SetMargins(66, 20, 0, 0);
    figure.LayOutPainter(CRect(left, 0, left + 300, 100));
    const DWORD buttons = TITLEBUTTON_CLOSE | TITLEBUTTON_NEXT | TITLEBUTTON_ICON_A;
    // The buttons start one pixel inside the figure's own left edge, each 16 wide with no gap, so
    // three of them end at x0 + 47. The figure at 199 catches any position counted from the window
    // instead of the figure.
    const int x0 = left + 1;
    EXPECT_EQ(-1, p.HitTestTitleButtons(x0 - 1, 5, buttons)) << left;
    EXPECT_EQ(0x20, p.HitTestTitleButtons(x0, 5, buttons)) << left;
    EXPECT_EQ(0x20, p.HitTestTitleButtons(x0 + 15, 5, buttons)) << left;
    EXPECT_EQ(0x200, p.HitTestTitleButtons(x0 + 16, 5, buttons)) << left;
    EXPECT_EQ(0x200, p.HitTestTitleButtons(x0 + 31, 5, buttons)) << left;
    EXPECT_EQ(0x40, p.HitTestTitleButtons(x0 + 32, 5, buttons)) << left;
    EXPECT_EQ(0x40, p.HitTestTitleButtons(x0 + 47, 5, buttons)) << left;
    EXPECT_EQ(-1, p.HitTestTitleButtons(x0 + 48, 5, buttons)) << left;
    EXPECT_EQ(x0, p.GetCornerRect(2).left);
  }
}

}  // namespace
