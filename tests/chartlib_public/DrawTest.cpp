/*
 * Draws arrow markers, gradients, bars, value texts and list images on a small bitmap in memory
 * and compares the pixels with the expected ones. The fixture attaches a framework DC to the raw
 * DC of the canvas, and must let go of it before the canvas is replaced or torn down. The drawing
 * calls take colours in GDI order while the canvas holds them the other way round, so expected
 * colours pass through a conversion first. The text tests compare whole pictures too: one call is
 * drawn, its pixels are copied, and another way of drawing must match them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chartlib/display/DrawHelpers.h"
#include "chartlib/display/PublicData.h"
#include "core/base/GlobalGdi.h"
#include "platform/platform.h"
#include "tests/platform_gdi/GdiFixture.h"

namespace {

// A canvas with a framework DC over it; pictures go to $QUELBO_SNAPSHOT_DIR when it is set.
class Drawing : public GdiCanvas {
 protected:
  // Text inherits this, so it runs for both suites; the value texts need the catalogue because
  // they take their colours from it by id.
  static void SetUpTestSuite() { GetPublicData()->LoadOptionCatalogue(); }
  void SetUp() override {
    GdiCanvas::SetUp();
    cdc.Attach(dc);
  }
  void TearDown() override {
    // The base class owns the DC; if it stayed attached, the CDC destructor would delete it as
    // well.
    cdc.Detach();
    GdiCanvas::TearDown();
  }
  void Remake(int w, int h) {
    cdc.Detach();
    Make(w, h);
    cdc.Attach(dc);
  }
  void Snapshot(const char* name) const {
    if (const char* dir = getenv("QUELBO_SNAPSHOT_DIR"))
      QSaveBitmapPng(bitmap, (std::string(dir) + "/" + name + ".png").c_str());
  }
  // Both ends x1 and y1 are exclusive, so 0 to 14 gives 14 rows of 14.
  std::vector<std::string> Picture(int x0, int y0, int x1, int y1) const {
    std::vector<std::string> rows;
    for (int y = y0; y < y1; ++y) rows.push_back(Row(y, x0, x1));
    return rows;
  }
  CDC cdc;
  CPublicData& data = *GetPublicData();
};

TEST_F(Drawing, ArrowMarkers) {
  Remake(15, 15);
  struct Case {
    int shape;
    BOOL up;
    std::vector<std::string> picture;
  };
  // The strings are the rows from top to bottom, two on each source line. The marker starts at (1,
  // 1), which leaves an empty border that would show anything drawn too far up or left.
  const Case cases[] = {
      {0, TRUE,
       {"..............", "..............",
        "....##........", "....###.......",
        "...####.......", "...#####......",
        "..######......", "..#######.....",
        ".########.....", ".#########....",
        "..............", "..............",
        "..............", ".............."}},
      {0, FALSE,
       {"..............", "..............",
        "..............", ".#########....",
        "..#######.....", "..#######.....",
        "...#####......", "...#####......",
        "....###.......", "....###.......",
        ".....#........", "..............",
        "..............", ".............."}},
      {1, TRUE,
       {"..............", "......#.......",
        ".....###......", "....#####.....",
        "...#######....", "..#########...",
        ".###########..", ".....####.....",
        ".....####.....", ".....####.....",
        ".....####.....", "..............",
        "..............", ".............."}},
      {1, FALSE,
       {"..............", ".....####.....",
        ".....####.....", ".....####.....",
        ".....####.....", "..#########...",
        "...#######....", "....#####.....",
        ".....###......", "......#.......",
        "..............", "..............",
        "..............", ".............."}},
      {2, TRUE,
       {"..............", ".#............",
        ".##...........", ".###..........",
        ".####.........", ".###.#........",
        ".##.#.........", ".#.#..........",
        "..#...........", "..............",
        "..............", "..............",
        "..............", ".............."}},
      {3, TRUE,
       {"..............", "......#.......",
        ".....###......", "....#####.....",
        "...#######....", "..#########...",
        ".###########..", "....######....",
        "....######....", "....######....",
        "....######....", "....######....",
        "....######....", ".............."}},
      {3, FALSE,
       {"..............", "....######....",
        "....######....", "....######....",
        "....######....", "....######....",
        "....######....", ".###########..",
        "..#########...", "...#######....",
        "....#####.....", ".....###......",
        "......#.......", ".............."}},
      {4, TRUE,
       {"..............", "..............",
        "......###.....", "...#######....",
        "...#######....", "...#######....",
        "...#######....", "...#######....",
        "...#######....", "...#######....",
        "..............", "..............",
        "..............", ".............."}},
  };
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    DrawArrowMarker(&cdc, 1, 1, RGB(255, 0, 0), MakeMarkerShape(c.shape, c.up));
    const std::string name = "marker" + std::to_string(c.shape) + (c.up ? "up" : "down");
    Snapshot(name.c_str());
    EXPECT_EQ(Picture(0, 0, 14, 14), c.picture) << name;
    // The picture leaves out row and column 14 of the 15 x 15 canvas; this count covers them too,
    // for colours other than red and white.
    EXPECT_EQ(Count(0xFF0000) + Count(0xFFFFFF), 15 * 15) << name;  // one colour only
  }
  for (DWORD nothing : {MakeMarkerShape(4, FALSE), MakeMarkerShape(5, TRUE)}) {
    Clear(0xFFFFFF);
    DrawArrowMarker(&cdc, 1, 1, RGB(255, 0, 0), nothing);
    EXPECT_EQ(Count(0xFFFFFF), 15 * 15);
  }
}

// Pixels of the canvas are 0xRRGGBB; colours are 0xBBGGRR.
uint32_t Pixel(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

TEST_F(Drawing, GradientLines) {
  const COLORREF start = RGB(0, 0, 0), end = RGB(200, 100, 40);
  // The end colour is passed before the start colour. Of the four rows, row k is k/4 of the way:
  // row 3 is (150, 75, 30), so the end colour itself is never reached.
  DrawGradientRect(&cdc, 2, 1, 8, 5, 0, end, start);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(At(2, 1 + k), Pixel(RGB(50 * k, 25 * k, 10 * k))) << k;
    EXPECT_EQ(At(7, 1 + k), At(2, 1 + k));
  }
  EXPECT_EQ(At(8, 1), 0xFFFFFFu);
  EXPECT_EQ(At(2, 5), 0xFFFFFFu);

  Clear(0xFFFFFF);
  DrawGradientRect(&cdc, 0, 0, 4, 6, 1, end, start);  // columns
  EXPECT_EQ(At(0, 5), 0u);
  EXPECT_EQ(At(3, 0), Pixel(RGB(150, 75, 30)));
  EXPECT_EQ(At(4, 0), 0xFFFFFFu);

  Clear(0xFFFFFF);
  DrawGradientRect(&cdc, 0, 3, 10, 3, 0, end, start);  // no height
  DrawGradientRect(&cdc, 0, 0, 10, 5, 2, end, start);  // no such direction
  EXPECT_EQ(Count(0xFFFFFF), width * height);
  DrawGradientRect(&cdc, 0, 3, 10, 4, 0, end, RGB(9, 8, 7));  // one line: the start colour
  EXPECT_EQ(At(5, 3), Pixel(RGB(9, 8, 7)));
}

TEST_F(Drawing, GradientBands) {
  // Here the start colour comes first. The result is the number of bands, one per pixel along the
  // run: 4 across for TRUE, 10 down for FALSE.
  EXPECT_EQ(DrawGradientBars(&cdc, CRect(2, 1, 6, 5), RGB(100, 0, 0), RGB(0, 0, 100), TRUE), 4);
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(At(2 + k, 1), Pixel(RGB(100 - 25 * k, 0, 25 * k))) << k;
    EXPECT_EQ(At(2 + k, 4), At(2 + k, 1));
  }
  EXPECT_EQ(At(6, 1), 0xFFFFFFu);
  EXPECT_EQ(DrawGradientBars(&cdc, CRect(10, 0, 12, 10), RGB(0, 0, 0), RGB(250, 250, 250), FALSE), 10);
  EXPECT_EQ(At(11, 9), Pixel(RGB(225, 225, 225)));

  Clear(0xFFFFFF);
  // Black is used for both ends so that a single pixel drawn would lower the count of white ones.
  EXPECT_LE(DrawGradientBars(&cdc, CRect(-2, 0, 6, 5), 0, 0, TRUE), 0);  // starts left of the DC
  EXPECT_LE(DrawGradientBars(&cdc, CRect(6, 0, 2, 5), 0, 0, TRUE), 0);   // no length
  EXPECT_LE(DrawGradientBars(&cdc, CRect(2, 3, 6, 3), 0, 0, TRUE), 0);
  EXPECT_EQ(Count(0xFFFFFF), width * height);
}

TEST_F(Drawing, ThreeDimensionalBar) {
  const COLORREF colour = RGB(200, 100, 60);
  // The front is 20 pixels wide, and its last column has 1/20 of the colour left: 200/20 = 10,
  // 100/20 = 5, 60/20 = 3. On the faces 200 (0xC8) becomes 0xC0, or 192.
  data.DrawShadedBar(&cdc, 10, 20, 30, 44, 1, colour, RGB(0, 0, 0));
  Snapshot("bar3d");
  // The front runs from the colour to black across; the faces are the colour with the low
  // four bits of each component cleared, five pixels deep (a quarter of the width).
  EXPECT_EQ(At(10, 30), Pixel(colour));
  EXPECT_EQ(At(29, 30), Pixel(RGB(10, 5, 3)));
  EXPECT_EQ(At(20, 17), Pixel(RGB(192, 96, 48)));
  EXPECT_EQ(At(32, 30), Pixel(RGB(192, 96, 48)));
  // These points lie just outside: the top face reaches up 5 pixels from row 20, to row 15, and
  // the side face 5 from column 30.
  EXPECT_EQ(At(20, 14), 0xFFFFFFu);
  EXPECT_EQ(At(36, 30), 0xFFFFFFu);
  EXPECT_EQ(At(20, 44), 0xFFFFFFu);

  Clear(0xFFFFFF);
  // Down ten rows the top one is the second colour, and the last has a tenth of it left: 250/10 =
  // 25.
  data.DrawShadedBar(&cdc, 0, 0, 5, 10, 0, RGB(0, 0, 0), RGB(250, 0, 0));  // flat: second colour on top
  EXPECT_EQ(At(2, 0), Pixel(RGB(250, 0, 0)));
  EXPECT_EQ(At(2, 9), Pixel(RGB(25, 0, 0)));
}

class Text : public Drawing {
 protected:
  void SetUp() override {
    Drawing::SetUp();
    Remake(120, 24);
    font.Attach(CreateFontByStyle("Arial", 16, 0));
    small.Attach(CreateFontByStyle("Arial", 10, 0));
    old = cdc.SelectObject(&font);
    cdc.SetBkMode(TRANSPARENT);
    cdc.SetTextColor(RGB(0, 0, 0));
  }
  void TearDown() override {
    // The old font goes back first, since a font should not be deleted while it is selected into a
    // DC.
    cdc.SelectObject(old);
    Drawing::TearDown();
  }
  // The lowest row with ink in the columns [x0, x1), or -1.
  int InkTop(int x0, int x1) const {
    // Scans downwards from y = 0, so the result is the smallest y with ink. Ink is anything not
    // white, so this needs a canvas cleared to white.
    for (int y = 0; y < height; ++y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != 0xFFFFFF) return y;
    return -1;
  }
  int InkBottom(int x0, int x1) const {
    for (int y = height - 1; y >= 0; --y)
      for (int x = x0; x < x1; ++x)
        if (At(x, y) != 0xFFFFFF) return y;
    return -1;
  }
  std::vector<uint32_t> Pixels() const { return std::vector<uint32_t>(bits, bits + width * height); }
  CFont font, small;
  CFont* old = nullptr;
};

TEST_F(Text, DecimalsInTheSmallFont) {
  const CRect box(0, 0, 120, 24);
  // Each part is measured in the font it is drawn with: "12" and "%" in the large one, "34" in the
  // small one. The point adds no width, since it is not drawn.
  const int whole = cdc.GetTextExtent("12", 2).cx, percent = cdc.GetTextExtent("%", 1).cx;
  cdc.SelectObject(&small);
  const int decimals = cdc.GetTextExtent("34", 2).cx;
  cdc.SelectObject(&font);

  const int start = data.DrawAlignedText(&cdc, "12.34%", -1, box, DT_RIGHT | DT_SINGLELINE, &small, FALSE);
  Snapshot("aligned_small");
  EXPECT_EQ(start, 120 - whole - decimals - percent);
  EXPECT_EQ(InkTop(0, start), -1);
  // The digits after the point are shorter than those before it, and the point is not drawn.
  const int integerHeight = InkBottom(start, start + whole) - InkTop(start, start + whole);
  const int decimalHeight =
      InkBottom(start + whole, start + whole + decimals) - InkTop(start + whole, start + whole + decimals);
  EXPECT_LT(decimalHeight, integerHeight);
  EXPECT_GT(decimalHeight, 0);
  EXPECT_EQ(cdc.GetCurrentFont()->GetSafeHandle(), font.GetSafeHandle());  // the font is restored
  const std::vector<uint32_t> small_ = Pixels();

  // TextOut gives the same picture.
  Clear(0xFFFFFF);
  EXPECT_EQ(data.DrawAlignedText(&cdc, "12.34%", -1, box, DT_RIGHT | DT_SINGLELINE, &small, TRUE), start);
  EXPECT_EQ(Pixels(), small_);

  // Without the small font, or without single-line drawing, the text is drawn as it is.
  Clear(0xFFFFFF);
  CRect plain(box);
  cdc.DrawText("12.34%", -1, &plain, DT_RIGHT | DT_SINGLELINE);
  const std::vector<uint32_t> whole_ = Pixels();
  Snapshot("aligned_plain");
  for (auto [smallFont, format] : {std::pair<CFont*, UINT>{nullptr, DT_RIGHT | DT_SINGLELINE},
                                   std::pair<CFont*, UINT>{&small, DT_RIGHT}}) {
    Clear(0xFFFFFF);
    EXPECT_EQ(data.DrawAlignedText(&cdc, "12.34%", -1, box, format, smallFont, FALSE),
              120 - cdc.GetTextExtent("12.34%", 6).cx);
    EXPECT_EQ(Pixels(), whole_);
  }
}

TEST_F(Text, ValueTextsTakeTheirColourAndArrowFromTheSign) {
  Clear(0);
  const uint32_t fall = Pixel(data.GetColorOf(10, 0)), rise = Pixel(data.GetColorOf(9, 0)),
                 level = Pixel(data.GetColorOf(11, 0));
  // Passed as a colour, -1 means that none is given, so the sign decides for the text.
  const COLORREF any = COLORREF(-1);
  // The minus sign is replaced by the arrow, so only "1.23" is drawn and its width returned; the
  // arrow is not counted.
  int drawn = data.DrawValueText(&cdc, "-1.23", 40, 4, any, TRUE, TRUE, FALSE, FALSE, 0, 0, 0, any);
  Snapshot("value_fall");
  EXPECT_EQ(drawn, cdc.GetTextExtent("1.23", 4).cx);
  const std::vector<uint32_t> fallen = Pixels();
  EXPECT_GT(Count(fall), 0);
  EXPECT_EQ(Count(level) + Count(rise), 0);
  EXPECT_NE(InkTop(30, 39), -1);                        // the arrow, left of the text
  // The same picture as the marker and the digits alone.
  Clear(0);
  cdc.SetTextColor(data.GetColorOf(10, 0));
  cdc.TextOut(40, 4, "1.23", 4);
  // The arrow sits 10 pixels left of the text, and (text height - 10) / 2 centres it vertically on
  // the line.
  DrawArrowMarker(&cdc, 30, 4 + (cdc.GetTextExtent("1", 1).cy - 10) / 2, data.GetColorOf(10, 0),
                  MakeMarkerShape(0, FALSE));
  EXPECT_EQ(Pixels(), fallen);
  cdc.SetTextColor(RGB(0, 0, 0));

  // No sign: the level colour, no arrow, the whole text with or without keeping signs.
  for (BOOL keep : {FALSE, TRUE}) {
    Clear(0);
    EXPECT_EQ(data.DrawValueText(&cdc, "1.23", 40, 4, any, TRUE, TRUE, keep, FALSE, 0, 0, 0, any), drawn);
    EXPECT_GT(Count(level), 0);
    EXPECT_EQ(Count(fall) + Count(rise), 0);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 40; ++x) ASSERT_EQ(At(x, y), 0u) << x << "," << y;
  }

  // A rise kept with its sign, right-aligned at 100 and clipped to a rectangle with a
  // background two pixels short of its top and bottom.
  Clear(0);
  // The text ends at x = 100 and starts at 100 - drawn. The background runs from 2 + 2 = 4 up to,
  // but not including, 22 - 2 = 20, so rows 3 and 20 stay black. Columns from 96 on are clipped.
  drawn = data.DrawValueText(&cdc, "+5", 100, 2, any, FALSE, TRUE, TRUE, TRUE, 96, 22,
                             DT_LEFT | DT_SINGLELINE, RGB(0, 0, 255));
  Snapshot("value_rise");
  EXPECT_EQ(drawn, cdc.GetTextExtent("+5", 2).cx);
  EXPECT_GT(Count(rise), 0);
  EXPECT_EQ(At(100 - drawn, 4), 0x0000FFu);
  EXPECT_EQ(At(100 - drawn, 3), 0u);
  EXPECT_EQ(At(100 - drawn, 20), 0u);
  for (int y = 0; y < height; ++y) EXPECT_EQ(At(96, y), 0u);  // clipped at the right edge

  // Only measured, and an empty text.
  Clear(0);
  // The second of the four flags decides whether the text is drawn; the width comes back either
  // way.
  EXPECT_EQ(data.DrawValueText(&cdc, "-7", 40, 4, any, TRUE, FALSE, FALSE, FALSE, 0, 0, 0, any),
            cdc.GetTextExtent("7", 1).cx);
  EXPECT_EQ(data.DrawValueText(&cdc, "", 40, 4, any, TRUE, TRUE, FALSE, FALSE, 0, 0, 0, any), 0);
  EXPECT_GT(Count(fall), 0);  // the arrow is drawn even when the text is not
  EXPECT_EQ(cdc.GetTextColor(), RGB(0, 0, 0));
}

TEST_F(Drawing, ListImageWithADottedFrame) {
  Clear(0x808080);
  CImageList images;
  ASSERT_TRUE(images.Create(8, 8, ILC_COLOR32, 1, 0));
  CBitmap picture;
  picture.Attach(CreateBitmap(8, 8, 1, 32, std::vector<uint32_t>(64, 0xFF0000).data()));
  ASSERT_EQ(images.Add(&picture, (CBitmap*)nullptr), 0);
  DrawListImage(&images, &cdc, 0, 10, 5, 2, CRect());
  Snapshot("list_image");
  EXPECT_EQ(At(10, 5), 0xFF0000u);
  EXPECT_EQ(At(17, 12), 0xFF0000u);
  // The frame: 11 x 13 from one pixel left of the image, dotted in the inverse of the
  // background colour (black, so white).
  int dots = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The canvas is grey and the image red, so white pixels can come only from the frame.
      if (At(x, y) != 0xFFFFFF) continue;
      ++dots;
      EXPECT_TRUE(((x == 9 || x == 19) && y >= 5 && y <= 17) || ((y == 5 || y == 17) && x >= 9 && x <= 19))
          << x << "," << y;
    }
  // An 11 x 13 frame has 2 * 11 + 2 * 13 - 4 = 44 edge pixels. The loose limits tell a dotted line
  // from a solid one without fixing its pattern.
  EXPECT_GT(dots, 10);
  EXPECT_LT(dots, 30);  // of the 44 pixels of the frame's edge
}

TEST(UnderlineFont, TwoUnitsSmallerAndUnderlined) {
  CPublicData data;
  // A positive lfHeight is a cell height, a negative one a character height. Either way its size
  // shrinks by two, 20 to 18 and -14 to -12. When the face is replaced the sign flips as well: 18
  // gives -16 and -14 gives 12.
  const struct {
    const char* face;
    int height;
    const char* expectedFace;
    int expectedHeight;
  } cases[] = {
      {"System", 18, "\xCB\xCE\xCC\xE5", -16},  // the system face becomes 宋体 at a character height
      {"", -14, "\xCB\xCE\xCC\xE5", 12},
      {"Arial", -14, "Arial", -12},
      {"Arial", 20, "Arial", 18},
  };
  for (const auto& c : cases) {
    LOGFONTA in{};
    in.lfHeight = c.height;
    strcpy(in.lfFaceName, c.face);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&in));
    CFont* underlined = data.GetUnderlineFont(font);
    ASSERT_NE(underlined, nullptr) << c.face;
    LOGFONTA out{};
    ASSERT_TRUE(underlined->GetLogFont(&out));
    EXPECT_EQ(std::string(out.lfFaceName), c.expectedFace);
    EXPECT_EQ(out.lfHeight, c.expectedHeight) << c.face << " " << c.height;
    EXPECT_TRUE(out.lfUnderline);
  }
  EXPECT_EQ(data.GetUnderlineFont(nullptr), nullptr);
}

}  // namespace
