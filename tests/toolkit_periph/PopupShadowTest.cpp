// The drop shadow on synthetic white backgrounds: the gradient's strips and corners, the joints
// with the button or item a popup drops from, the halftone shadow of 8-bit screens and the kept
// strips.
#include <gtest/gtest.h>

#include "TkTestUtil.h"
#include "toolkit/menus/popup/TkPopupShadow.h"

namespace {

// White pixels of (w + s) x (h + s), rows from the top, shaded plainly.
struct Shaded {
  Shaded(int w, int h, int s, const CRect& own = CRect(), const CRect& other = CRect())
      : w(w), s(s), bits(size_t(w + s) * size_t(h + s), 0x00FFFFFF) {
    CTkPopupShadow::ShadePixels(bits.data(), w, h, s, 70, 100, COLORREF(-1), own, other);
  }
  // The blue channel, out of 255.
  int At(int x, int y) const { return int(bits[size_t(y) * size_t(w + s) + size_t(x)] & 0xFF); }
  int w, s;
  std::vector<DWORD> bits;
};

}  // namespace

TEST(PopupShadow, GradientStripsAndCornersOfAFreePopup) {
  const int w = 40, h = 30, s = 4;
  const Shaded shade(w, h, s);
  const struct {
    int x, y, value;
    const char* what;
  } cases[] = {
      {20, h, 178, "bottom strip at the edge: 70 %"},
      {20, h + 3, 234, "its outer row: 70 + 3 * 30 / 4 = 92 %"},
      {w, 15, 178, "right strip at the edge"},
      {w + 3, 15, 234, "right strip outside"},
      {2 * s + 1, h, 178, "the bottom strip starts at 2s + 1"},
      {s, h, 255, "left of the bottom-left corner"},
      {w, s, 255, "above the top-right corner"},
      {w, 2 * s, 178, "the top-right corner at its start"},
      {w + 2, h + 2, 232, "bottom-right quarter disc: 70 + sqrt(8) * 30 / 4 = 91 %"},
      {w + 3, h + 3, 255, "outside the disc"},
      {20, 15, 255, "the popup itself"},
  };
  for (const auto& c : cases) EXPECT_EQ(shade.At(c.x, c.y), c.value) << c.what;
}

TEST(PopupShadow, JointsWithTheButtonOrItemThePopupDropsFrom) {
  const int s = 4;
  // Screen rectangles: a button 80 wide over a menu 60 wide with the same left edge; a parent
  // item and the sub-menu beside it.
  const CRect button(100, 100, 180, 122), narrowMenu(100, 122, 160, 200);
  const CRect item(100, 100, 200, 120), subMenu(199, 96, 279, 180);
  const struct {
    CRect own, other;
    int x, y, value;
    const char* what;
  } cases[] = {
      // The menu under the wider button: strips from i + 1, no top-right corner.
      {narrowMenu, button, 1, 78, 178, "bottom strip begins at 1"},
      {narrowMenu, button, 60, 1, 178, "right strip begins at 1"},
      {narrowMenu, button, 61, 8, 196, "no top-right disc: the right strip's own shade"},
      // The button over the narrower menu: its bottom strip only beyond the menu.
      {button, narrowMenu, 50, 22, 255, "over the menu: none"},
      {button, narrowMenu, 70, 22, 178, "beyond the menu"},
      {button, narrowMenu, 7, 23, 255, "no bottom-left corner"},
      // The sub-menu beside its parent item: no bottom-left corner.
      {subMenu, item, 7, 85, 255, "sub-menu: no bottom-left corner"},
      {subMenu, item, 9, 84, 178, "sub-menu: its bottom strip"},
      // The item beside its sub-menu: the right strip leaves a gap below the sub-menu's bottom.
      {item, subMenu, 101, 80, 255, "item (made tall): gap at distance 1"},
      {item, subMenu, 101, 81, 196, "item: after the gap"},
  };
  for (const auto& c : cases) {
    CRect own = c.own;
    if (c.own == item) own.bottom = 100 + 90;  // tall enough to reach below the sub-menu
    const Shaded shade(own.Width(), own.Height(), s, own, c.other);
    EXPECT_EQ(shade.At(c.x, c.y), c.value) << c.what;
  }
}

TEST(PopupShadow, SizeZeroDrawsNothingAndSucceeds) {
  TestCanvas canvas(60, 60, RGB(255, 255, 255));
  CTkPopupShadow shadow;
  EXPECT_TRUE(shadow.Paint(canvas.dc, CRect(10, 10, 40, 40), CRect(), CRect(), 0));
  for (int y = 0; y < 60; y += 3)
    for (int x = 0; x < 60; x += 3) ASSERT_EQ(canvas.Pixel(x, y), RGB(255, 255, 255));
  EXPECT_FALSE(shadow.Restore(canvas.dc));
}

TEST(PopupShadow, EightBitScreensGetADottedShadowAtMostFourWide) {
  ScreenDepth depth(8);
  TestCanvas canvas(80, 80, RGB(255, 255, 255));
  CTkPopupShadow shadow;
  ASSERT_TRUE(shadow.Paint(canvas.dc, CRect(10, 10, 50, 50), CRect(), CRect(), 6));
  int dark = 0, light = 0;
  for (int y = 20; y < 48; ++y)
    for (int x = 50; x < 54; ++x) (canvas.Pixel(x, y) == RGB(0, 0, 0) ? dark : light)++;
  EXPECT_GT(dark, 10);
  EXPECT_GT(light, 10);
  for (int y = 10; y < 60; ++y)
    for (int x = 54; x < 60; ++x) ASSERT_EQ(canvas.Pixel(x, y), RGB(255, 255, 255)) << x << "," << y;
}

TEST(PopupShadow, KeptStripsComeBackOnTheNextPaint) {
  TestCanvas canvas(80, 80, RGB(255, 255, 255));
  CTkPopupShadow shadow;
  const CRect rc(10, 10, 50, 50);
  ASSERT_TRUE(shadow.Paint(canvas.dc, rc, CRect(), CRect(), 4));
  const COLORREF edge = canvas.Pixel(50, 30);
  EXPECT_EQ(edge, RGB(178, 178, 178));
  canvas.Fill(RGB(0, 255, 0));
  ASSERT_TRUE(shadow.Paint(canvas.dc, rc, CRect(), CRect(), 4));
  EXPECT_EQ(canvas.Pixel(50, 30), edge) << "copied back, not shaded again";
  EXPECT_EQ(canvas.Pixel(30, 50), RGB(178, 178, 178));
  shadow.Destroy();
  EXPECT_FALSE(shadow.Restore(canvas.dc));
}
