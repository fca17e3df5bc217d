// A picture of what the layer draws: Chinese and Western text in several faces and
// sizes, a dotted grid and an XOR cross-hair. It is written as a PNG next to the build
// for a person to look at; the test checks a few pixels of it.
#include <cstring>
#include <string>

#include "GdiFixture.h"

namespace {

struct FaceRow {
  const char* face;
  int height;
  int weight;
  const char* text;
};

using Picture = GdiCanvas;

TEST_F(Picture, TextGridAndCrossHair) {
  Make(480, 320);
  Clear(0xFFFFFF);
  // Dotted grid every 40 pixels.
  HPEN grid = CreatePen(PS_DOT, 1, RGB(160, 160, 160));
  HGDIOBJ oldPen = SelectObject(dc, grid);
  SetBkMode(dc, TRANSPARENT);
  for (int x = 0; x < width; x += 40) {
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, height);
  }
  for (int y = 0; y < height; y += 40) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, width, y);
  }
  SelectObject(dc, oldPen);
  DeleteObject(grid);

  const FaceRow rows[] = {
      {"\xCB\xCE\xCC\xE5", -12, FW_NORMAL, "\xCB\xCE\xCC\xE5 12: \xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD 3012.45 +1.23%"},
      {"\xCB\xCE\xCC\xE5", -16, FW_NORMAL, "\xCB\xCE\xCC\xE5 16: \xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8 10234.5"},
      {"\xBA\xDA\xCC\xE5", -14, FW_BOLD, "\xBA\xDA\xCC\xE5 14 bold: \xD5\xC7\xB5\xF8 ABC"},
      {"\xBF\xAC\xCC\xE5", -20, FW_NORMAL, "\xBF\xAC\xCC\xE5 20: \xD0\xD0\xC7\xE9\xB7\xD6\xCE\xF6"},
      {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", -18, FW_NORMAL, "\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA 18: \xD7\xCA\xD1\xB6"},
      {"Arial", -12, FW_NORMAL, "Arial 12: The quick brown fox 0123456789"},
      {"Arial", -16, FW_BOLD, "Arial 16 bold: Volume 1,234,567"},
      {"Times New Roman", -16, FW_NORMAL, "Times New Roman 16: Close High Low"},
      {"Courier New", -13, FW_NORMAL, "Courier New 13: 600519 1702.00"},
      {"Tahoma", -11, FW_NORMAL, "Tahoma 11: Options  Help  \xB0\xEF\xD6\xFA"},
  };
  int y = 4;
  for (const FaceRow& r : rows) {
    HFONT f = CreateFont(r.height, 0, 0, 0, r.weight, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, r.face);
    HGDIOBJ oldFont = SelectObject(dc, f);
    TextOut(dc, 8, y, r.text, int(std::strlen(r.text)));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    y += tm.tmHeight + 4;
    SelectObject(dc, oldFont);
    DeleteObject(f);
  }
  // Rotated caption on the right edge.
  HFONT up = CreateFont(-14, 0, 900, 900, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");
  HGDIOBJ oldFont = SelectObject(dc, up);
  SetTextColor(dc, RGB(0, 0, 192));
  TextOut(dc, 456, 300, "\xB3\xC9\xBD\xBB\xC1\xBF Volume", 14);
  SelectObject(dc, oldFont);
  DeleteObject(up);

  // XOR cross-hair through (300, 220).
  HPEN cross = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  oldPen = SelectObject(dc, cross);
  SetROP2(dc, R2_XORPEN);
  MoveToEx(dc, 0, 220, nullptr);
  LineTo(dc, width, 220);
  MoveToEx(dc, 300, 0, nullptr);
  LineTo(dc, 300, height);
  SetROP2(dc, R2_COPYPEN);
  SelectObject(dc, oldPen);
  DeleteObject(cross);

  QSurface s{bits, width, height, width};
  std::string path = std::string(QUELBO_BINARY_DIR) + "/platform_gdi_picture.png";
  ASSERT_TRUE(QSavePng(s, path.c_str()));

  // The cross-hair inverts white to black and a dark pixel to a light one.
  EXPECT_EQ(At(20, 220), 0u);
  EXPECT_EQ(At(300, 310), 0u);
  // The grid's dots: on at its start, off in its first gap.
  EXPECT_EQ(At(40, 300), 0xA0A0A0u);
  EXPECT_EQ(At(40, 303), 0xFFFFFFu);
  // Text put dark pixels in its first row's band and none far right of it.
  int dark = 0;
  for (int yy = 4; yy < 16; ++yy)
    for (int xx = 8; xx < 200; ++xx) dark += At(xx, yy) == 0;
  EXPECT_GT(dark, 100);
  for (int yy = 4; yy < 16; ++yy) EXPECT_EQ(At(430, yy), 0xFFFFFFu);
  // The rotated caption reads upwards from (456, 300), its cell right of x 456.
  int blue = 0;
  for (int yy = 180; yy < 300; ++yy)
    for (int xx = 456; xx < 472; ++xx) blue += (At(xx, yy) & 0xFF) > 150 && (At(xx, yy) >> 16) < 100;
  EXPECT_GT(blue, 20);
}

}  // namespace
