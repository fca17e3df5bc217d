// The built-in symbol face "Marlett": its metrics match its glyphs at every size, and the
// glyphs controls draw (arrows, check mark, caption buttons, size grip) have their shapes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "GdiFixture.h"

namespace {

HFONT Marlett(int height) {
  LOGFONTA lf{};
  lf.lfHeight = height;
  lf.lfCharSet = SYMBOL_CHARSET;
  strcpy(lf.lfFaceName, "Marlett");
  return CreateFontIndirect(&lf);
}

class MarlettTest : public GdiCanvas {
 protected:
  // Draws one character at the top left with the face at `em` pixels.
  void Draw(const char* ch, int em, int x = 0, int y = 0) {
    HFONT f = Marlett(-em);
    HGDIOBJ old = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    TextOut(dc, x, y, ch, static_cast<int>(strlen(ch)));
    SelectObject(dc, old);
    DeleteObject(f);
  }
  // The ink of the em box at (x, y) as text rows.
  std::vector<std::string> Ink(int em, int x = 0, int y = 0) const {
    std::vector<std::string> rows;
    for (int r = y; r < y + em; ++r) rows.push_back(Row(r, x, x + em));
    return rows;
  }
  static RECT Bounds(const std::vector<std::string>& ink) {
    RECT b{1000, 1000, -1, -1};
    for (int y = 0; y < static_cast<int>(ink.size()); ++y)
      for (int x = 0; x < static_cast<int>(ink[y].size()); ++x)
        if (ink[y][x] == '#') b = RECT{std::min<LONG>(b.left, x), std::min<LONG>(b.top, y), std::max<LONG>(b.right, x + 1), std::max<LONG>(b.bottom, y + 1)};
    return b;
  }
};

TEST_F(MarlettTest, MetricsAndExtentsAreTheSquareCell) {
  for (int height : {-8, -12, -16, 16, -31}) {
    int em = std::abs(height);
    HFONT f = Marlett(height);
    HGDIOBJ old = SelectObject(dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetrics(dc, &tm));
    EXPECT_EQ(tm.tmHeight, em) << height;
    EXPECT_EQ(tm.tmAscent, em) << height;
    EXPECT_EQ(tm.tmDescent, 0) << height;
    EXPECT_EQ(tm.tmInternalLeading, 0) << height;
    EXPECT_EQ(tm.tmCharSet, SYMBOL_CHARSET) << height;
    EXPECT_EQ(tm.tmAveCharWidth, em) << height;
    SIZE sz{};
    ASSERT_TRUE(GetTextExtentPoint32(dc, "68o", 3, &sz));
    EXPECT_EQ(sz.cx, 3 * em) << height;
    EXPECT_EQ(sz.cy, em) << height;
    char face[LF_FACESIZE] = {};
    GetTextFace(dc, sizeof face, face);
    EXPECT_STREQ(face, "Marlett");
    SelectObject(dc, old);
    DeleteObject(f);
  }
}

TEST_F(MarlettTest, ArrowsAtSixteenPixels) {
  Make(16, 16);
  Draw("6", 16);
  // A down arrow 7 wide and 4 deep, in the middle of the cell.
  std::vector<std::string> down = Ink(16);
  EXPECT_EQ(down[6], "....#######.....");
  EXPECT_EQ(down[7], ".....#####......");
  EXPECT_EQ(down[8], "......###.......");
  EXPECT_EQ(down[9], ".......#........");
  EXPECT_EQ(down[5], "................");
  EXPECT_EQ(down[10], "................");

  struct Case {
    const char* ch;
    int width, height;  // of the ink
  } cases[] = {{"3", 4, 7}, {"4", 4, 7}, {"5", 7, 4}, {"6", 7, 4}, {"8", 4, 7}, {"t", 5, 3}, {"u", 5, 3}};
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    Draw(c.ch, 16);
    RECT b = Bounds(Ink(16));
    EXPECT_EQ(b.right - b.left, c.width) << c.ch;
    EXPECT_EQ(b.bottom - b.top, c.height) << c.ch;
  }
  // Up and down, left and right are mirror images.
  Clear(0xFFFFFF);
  Draw("5", 16);
  std::vector<std::string> up = Ink(16);
  for (int y = 6; y < 10; ++y) EXPECT_EQ(up[y], down[15 - y]) << y;
}

TEST_F(MarlettTest, EveryControlGlyphHasInkInsideItsCellAtAnySize) {
  Make(64, 64);
  const char* glyphs = "0123456789abhnoprtu";
  for (int em : {8, 12, 16, 21, 32}) {
    for (const char* g = glyphs; *g; ++g) {
      if (*g == '9') continue;  // not one of the face's pictures: nothing drawn
      Clear(0xFFFFFF);
      char one[2] = {*g, 0};
      Draw(one, em, 8, 8);
      // Nothing outside the cell, something inside it.
      int outside = 0;
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
          if (At(x, y) != 0xFFFFFF && (x < 8 || y < 8 || x >= 8 + em || y >= 8 + em)) ++outside;
      EXPECT_EQ(outside, 0) << *g << " at " << em;
      RECT b = Bounds(Ink(em, 8, 8));
      EXPECT_LT(b.left, b.right) << "no ink for " << *g << " at " << em;
    }
  }
  // A character without a picture takes its room and draws nothing.
  Clear(0xFFFFFF);
  Draw("9Z", 16, 8, 8);
  EXPECT_EQ(Count(0xFFFFFF), 64 * 64);
}

TEST_F(MarlettTest, CentredDrawTextPutsTheGlyphInTheMiddle) {
  Make(40, 30);
  HFONT f = Marlett(-12);
  HGDIOBJ old = SelectObject(dc, f);
  SetBkMode(dc, TRANSPARENT);
  RECT rc{0, 0, 40, 30};
  DrawText(dc, "6", 1, &rc, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  SelectObject(dc, old);
  DeleteObject(f);
  std::vector<std::string> ink;
  for (int y = 0; y < 30; ++y) ink.push_back(Row(y, 0, 40));
  RECT b = Bounds(ink);
  // Equal margins left and right, and above and below, within a pixel.
  EXPECT_LE(std::abs((b.left - 0) - (40 - b.right)), 1);
  EXPECT_LE(std::abs((b.top - 0) - (30 - b.bottom)), 1);
}

TEST_F(MarlettTest, PictureOfTheGlyphsAtThreeSizes) {
  // One row per size (8, 12, 16 pixels), each glyph in its own cell; for looking at.
  const char* glyphs = "0123456789abhnoprtu";
  int n = static_cast<int>(strlen(glyphs));
  Make(n * 20 + 4, 3 * 20 + 4);
  int y = 2;
  for (int em : {8, 12, 16}) {
    for (int i = 0; i < n; ++i) {
      char one[2] = {glyphs[i], 0};
      RECT cell{2 + i * 20, y, 2 + i * 20 + 18, y + 18};
      HBRUSH b = CreateSolidBrush(RGB(230, 230, 230));
      FillRect(dc, &cell, b);
      DeleteObject(b);
      Draw(one, em, cell.left + (18 - em) / 2, y + (18 - em) / 2);
    }
    y += 20;
  }
  std::string path = std::string(QUELBO_BINARY_DIR) + "/test-output";
  mkdir(path.c_str(), 0755);
  path += "/marlett_glyphs.png";
  // Four times larger, pixel for pixel, so each glyph can be seen.
  HDC big = CreateCompatibleDC(dc);
  HBITMAP bigBitmap = CreateCompatibleBitmap(dc, width * 4, height * 4);
  HGDIOBJ oldBig = SelectObject(big, bigBitmap);
  StretchBlt(big, 0, 0, width * 4, height * 4, dc, 0, 0, width, height, SRCCOPY);
  SelectObject(big, oldBig);
  EXPECT_TRUE(QSaveBitmapPng(bigBitmap, path.c_str()));
  DeleteObject(bigBitmap);
  DeleteDC(big);
}

}  // namespace
