/*
 * Checks how logical coordinates turn into device pixels and back, and how 24-bit DIB rows are
 * laid out in memory. The mapping test runs a table of modes, origins and extents through one
 * shared DC, then puts the DC back to plain pixels before it draws. The DIB test sends a small
 * bitmap through GetDIBits and SetDIBits and compares pixels at both ends.
 */
#include "GdiFixture.h"

namespace {

using Mapping = GdiCanvas;

TEST_F(Mapping, LogicalToDevice) {
  struct Case {
    const char* name;
    int mode;
    POINT winOrg, vpOrg;
    SIZE winExt, vpExt;  // used by the anisotropic mode only
    POINT logical, device;
  } cases[] = {
      {"text", MM_TEXT, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {10, 20}, {10, 20}},
      {"text with origins", MM_TEXT, {5, 5}, {100, 50}, {1, 1}, {1, 1}, {10, 20}, {105, 65}},
      {"tenths of a millimetre, y up", MM_LOMETRIC, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {254, -254}, {96, 96}},
      {"hundredths of an inch", MM_LOENGLISH, {0, 0}, {0, 0}, {1, 1}, {1, 1}, {100, 200}, {96, -192}},
      {"anisotropic", MM_ANISOTROPIC, {0, 0}, {10, 10}, {100, 100}, {200, -50}, {50, 40}, {110, -10}},
  };
  // At 96 pixels per inch, 254 tenths of a millimetre are one inch, so 96 pixels; y points up, so
  // -254 also gives +96. In the anisotropic case x is 50 * 200 / 100 + 10 = 110 and y is 40 * -50
  // / 100 + 10 = -10.
  for (const Case& c : cases) {
    SetMapMode(dc, c.mode);
    if (c.mode == MM_ANISOTROPIC) {
      SetWindowExtEx(dc, c.winExt.cx, c.winExt.cy, nullptr);
      SetViewportExtEx(dc, c.vpExt.cx, c.vpExt.cy, nullptr);
    }
    // Both origins are set for each case, zeros included, because the DC would otherwise keep
    // those of the case before.
    SetWindowOrgEx(dc, c.winOrg.x, c.winOrg.y, nullptr);
    SetViewportOrgEx(dc, c.vpOrg.x, c.vpOrg.y, nullptr);
    POINT p = c.logical;
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p.x, c.device.x) << c.name;
    EXPECT_EQ(p.y, c.device.y) << c.name;
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(p.x, c.logical.x) << c.name;
    EXPECT_EQ(p.y, c.logical.y) << c.name;
  }
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  SetViewportOrgEx(dc, 0, 0, nullptr);
  // Drawing follows the viewport origin.
  OffsetViewportOrgEx(dc, 3, 4, nullptr);
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(At(3, 4), 0xFF0000u);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32);
}

TEST(Dib, GetAndSetBitsBottomUp) {
  HBITMAP bm = CreateBitmap(3, 2, 1, 32, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  SetPixel(dc, 0, 0, RGB(1, 2, 3));  // top-left
  SetPixel(dc, 2, 1, RGB(4, 5, 6));  // bottom-right
  // GetDIBits requires that the bitmap is not selected into a DC.
  SelectObject(dc, old);
  BITMAPINFO bmi{};
  // A positive height asks for bottom-up rows.
  bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  unsigned char bits[2 * 12] = {};  // rows of 9 bytes padded to 12
  ASSERT_EQ(GetDIBits(dc, bm, 0, 2, bits, &bmi, DIB_RGB_COLORS), 2);
  // Bottom-up: the first stored row is the bottom one; bytes are blue, green, red.
  EXPECT_EQ(bits[6], 6);
  EXPECT_EQ(bits[8], 4);
  EXPECT_EQ(bits[12], 3);
  EXPECT_EQ(bits[14], 1);
  // Writing the same bits into a fresh bitmap gives the same picture.
  HBITMAP copy = CreateBitmap(3, 2, 1, 32, nullptr);
  ASSERT_EQ(SetDIBits(dc, copy, 0, 2, bits, &bmi, DIB_RGB_COLORS), 2);
  old = SelectObject(dc, copy);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 2, 1), RGB(4, 5, 6));
  // This pixel was never drawn, so its black comes from the first bitmap as it was created without
  // bits.
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bm);
  DeleteObject(copy);
}

}  // namespace
