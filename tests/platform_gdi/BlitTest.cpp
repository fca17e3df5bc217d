/*
 * Checks the GDI block-copy calls, together with gradient and flood fills, by reading single
 * pixels after drawing. The fixture first makes a white canvas with its DC, then adds a second
 * memory DC holding a small picture of eight colours as the source. Tests put a known background
 * on the canvas, draw from that source, and compare pixels as 0xRRGGBB, both inside the drawn area
 * and just outside it.
 */
#include "GdiFixture.h"

namespace {

class Blits : public GdiCanvas {
 protected:
  // A 4x2 source: red green blue white / black yellow cyan magenta.
  void SetUp() override {
    // The base must run first, since the source DC and bitmap are made compatible with its dc.
    GdiCanvas::SetUp();
    src = CreateCompatibleDC(dc);
    srcBitmap = CreateCompatibleBitmap(dc, 4, 2);
    oldSrc = SelectObject(src, srcBitmap);
    const COLORREF colours[8] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255),
                                 RGB(0, 0, 0),   RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255)};
    for (int i = 0; i < 8; ++i) SetPixel(src, i % 4, i / 4, colours[i]);
  }
  void TearDown() override {
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(src, oldSrc);
    DeleteDC(src);
    DeleteObject(srcBitmap);
    GdiCanvas::TearDown();
  }
  HDC src = nullptr;
  HBITMAP srcBitmap = nullptr;
  HGDIOBJ oldSrc = nullptr;
};

TEST_F(Blits, RasterOperations) {
  struct Case {
    const char* name;
    DWORD rop;
    // The source pixel is 0xFF0000. SRCERASE, for example, is source AND NOT destination: NOT
    // 0x00FF00 is 0xFF00FF, and with red that leaves 0xFF0000.
    uint32_t dest, want;  // destination before, at the red source pixel
  } cases[] = {
      {"SRCCOPY", SRCCOPY, 0x123456, 0xFF0000},
      {"SRCPAINT", SRCPAINT, 0x0000FF, 0xFF00FF},
      {"SRCAND", SRCAND, 0xF0F0F0, 0xF00000},
      {"SRCINVERT", SRCINVERT, 0xFFFFFF, 0x00FFFF},
      {"SRCERASE", SRCERASE, 0x00FF00, 0xFF0000},
      {"NOTSRCCOPY", NOTSRCCOPY, 0x123456, 0x00FFFF},
      {"MERGEPAINT", MERGEPAINT, 0x000000, 0x00FFFF},
      {"DSTINVERT", DSTINVERT, 0x123456, 0xEDCBA9},
      {"BLACKNESS", BLACKNESS, 0x123456, 0x000000},
      {"WHITENESS", WHITENESS, 0x123456, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    Clear(c.dest);
    BitBlt(dc, 10, 10, 4, 2, src, 0, 0, c.rop);
    EXPECT_EQ(At(10, 10), c.want) << c.name;
    // The copy covers x 10 to 13, so x 14 must keep the background.
    EXPECT_EQ(At(14, 10), c.dest) << c.name;
  }
  // Copies within one surface read the old pixels even when they overlap.
  Clear(0xFFFFFF);
  for (int x = 0; x < 8; ++x) bits[x] = uint32_t(x);
  // Pixels 0 to 5 move to 2 to 7. A plain left-to-right copy would read x 2 after overwriting it
  // and give 0 at x 4 instead of 2.
  BitBlt(dc, 2, 0, 6, 1, dc, 0, 0, SRCCOPY);
  for (int x = 2; x < 8; ++x) EXPECT_EQ(At(x, 0), uint32_t(x - 2)) << x;
}

TEST_F(Blits, StretchAndMirror) {
  StretchBlt(dc, 0, 0, 8, 4, src, 0, 0, 4, 2, SRCCOPY);  // twice the size
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  EXPECT_EQ(At(2, 0), 0x00FF00u);
  EXPECT_EQ(At(7, 3), 0xFF00FFu);
  Clear(0xFFFFFF);
  StretchBlt(dc, 4, 0, -4, 1, src, 0, 0, 4, 1, SRCCOPY);  // mirrored: [0,4) reversed
  EXPECT_EQ(At(0, 0), 0xFFFFFFu);
  EXPECT_EQ(At(3, 0), 0xFF0000u);
  EXPECT_EQ(At(4, 0), 0xFFFFFFu);
}

TEST_F(Blits, TransparentAlphaAndGradient) {
  Clear(0x808080);
  TransparentBlt(dc, 0, 0, 4, 2, src, 0, 0, 4, 2, RGB(0, 255, 0));
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 0), 0x808080u);  // the key colour lets the background through
  Clear(0x000000);
  // With the format field 0, only the constant 128 counts: 255 * 128 / 255 is 128, or 0x80.
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(dc, 0, 0, 4, 2, src, 0, 0, 4, 2, half);
  EXPECT_EQ(At(3, 0), 0x808080u);  // white at half strength over black
  // Vertex colours have 16 bits a channel, so 0xFF00 is full red.
  TRIVERTEX v[2] = {{0, 0, 0, 0, 0, 0}, {10, 1, 0xFF00, 0, 0, 0}};
  GRADIENT_RECT g{0, 1};
  GradientFill(dc, v, 2, &g, 1, GRADIENT_FILL_RECT_H);
  EXPECT_EQ(At(0, 0), 0x000000u);
  EXPECT_EQ(At(9, 0), 0xFF0000u);
  EXPECT_GT(At(5, 0) >> 16, 0x60u);
  EXPECT_LT(At(5, 0) >> 16, 0xA0u);
}

TEST_F(Blits, MaskBltAndFloodFill) {
  // Mask bit 1 takes the source, 0 keeps the destination.
  const unsigned char maskRows[4] = {0xA0, 0, 0xA0, 0};
  // 0xA0 is 1010 in its top four bits, so columns 0 and 2 take the source. Rows are padded to two
  // bytes.
  HBITMAP mask = CreateBitmap(4, 2, 1, 1, maskRows);
  Clear(0x333333);
  MaskBlt(dc, 0, 0, 4, 2, src, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
  EXPECT_EQ(At(0, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 0), 0x333333u);
  EXPECT_EQ(At(2, 0), 0x0000FFu);
  DeleteObject(mask);
  // A flood fill stops at the border colour.
  Clear(0xFFFFFF);
  // Without a brush Rectangle draws only its black outline, leaving a white inside to fill.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 5, 5, 20, 15);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(dc, red);
  EXPECT_TRUE(FloodFill(dc, 10, 10, RGB(0, 0, 0)));
  EXPECT_EQ(At(10, 10), 0xFF0000u);
  EXPECT_EQ(At(6, 6), 0xFF0000u);
  EXPECT_EQ(At(5, 5), 0x000000u);
  EXPECT_EQ(At(3, 3), 0xFFFFFFu);
  SelectObject(dc, oldBrush);
  DeleteObject(red);
}

}  // namespace
