// The gradient style: the plain colour set and the themed one from the task-band theme of the
// tests' visual-styles library, against their formulas; the three gradient bitmaps; the fallback at 256 colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ThemeLibraryPresent.h"
#include "TkTestUtil.h"
#include "platform/platform.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"

namespace {

// A bitmap pixel holds red in bits 16 to 23, a COLORREF in the lowest byte, so red and blue change
// places: 0x00FF0000 becomes RGB(255, 0, 0).
COLORREF ColorOf(DWORD pixel) { return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF); }

// A task-band theme: the seven properties answer these colours.
const COLORREF kTaskband[7] = {RGB(200, 220, 250), RGB(1, 2, 3), RGB(90, 130, 200), RGB(4, 5, 6),
                               RGB(7, 8, 9),       RGB(60, 110, 210), RGB(250, 200, 120)};

// Shifts lightness and saturation and leaves the hue alone. The expected colours use the manager's
// own arithmetic, so the tests check which formula belongs to which number, not the conversion
// itself.
COLORREF HLS(COLORREF c, double l, double s = 0) { return CTkPaintManager::HlsAdjust(c, 0, l, s); }

class Office2003 : public testing::Test {
 protected:
  // The selected paint manager is shared by the whole process, so each test gives it back. The
  // cast picks the overload that takes a manager and not a runtime class.
  void TearDown() override {
    TkPaintManagerHolder().SelectPaintManager(static_cast<CTkPaintManager*>(nullptr));
  }
  // Selects the style by its class and returns the current manager. The static_cast is right only
  // because the line before it has just installed that class.
  CTkPaintManagerOffice2003& Install() {
    TkPaintManagerHolder().SelectPaintManager(RUNTIME_CLASS(CTkPaintManagerOffice2003));
    return *static_cast<CTkPaintManagerOffice2003*>(ToolkitAutoPtrGet());
  }
};

}  // namespace

// Without a theme the colours come from the system colours. Checks the numbers first, then the
// pixels of the frame bitmap at a few points and of both bar bitmaps in full.
TEST_F(Office2003, PlainSetAndItsBitmaps) {
  CTkPaintManagerOffice2003& pm = Install();
  const COLORREF window = GetSysColor(COLOR_WINDOW), face = GetSysColor(COLOR_BTNFACE),
                 shadow = GetSysColor(COLOR_BTNSHADOW);
  EXPECT_EQ(pm.GetColor(3000), window);
  EXPECT_EQ(pm.GetColor(3001), face);
  EXPECT_EQ(pm.GetColor(3025), window);
  EXPECT_EQ(pm.GetColor(3013), GetSysColor(COLOR_3DDKSHADOW));
  EXPECT_EQ(pm.GetColor(3011), HLS(face, -0.2));
  EXPECT_EQ(pm.GetColor(3005), HLS(shadow, -0.1));
  EXPECT_EQ(pm.GetColor(3007), pm.GetColor(3006));
  EXPECT_EQ(pm.GetColor(2001), HLS(pm.GetColor(3017), 0.3));
  // There is no shadow colour in the plain set. In the themed set the same call answers a colour
  // number.
  EXPECT_EQ(pm.GetShadowColor(), -1);
  EXPECT_EQ(pm.GetColor(COLOR_BTNFACE), face);
  EXPECT_EQ(pm.GetThemeAccentColor(), COLORREF(-1));
  EXPECT_TRUE(pm.IsBarBackgroundPainted(nullptr, 0));

  // The frame gradient runs from the face colour at the top left towards the window colour
  // at the right, and much more slowly downwards.
  ASSERT_TRUE(pm.HasGradientBitmaps());
  // The bitmaps are 256 pixels wide and stored row by row, so pixel (x, y) is at y * 256 + x.
  const DWORD* frame = pm.GetGradientBits(CTkPaintManagerOffice2003::frame);
  EXPECT_EQ(ColorOf(frame[0]), face);
  struct Point {
    int x, y;
  };
  for (Point p : {Point{255, 0}, Point{0, 255}, Point{100, 200}}) {
    // u is the share of the face colour. At (255, 0) it is about 0.18, so nearly the window
    // colour, but at (0, 255) still about 0.90, because y counts only an eighth.
    const double u = 1 - std::sqrt(p.x * p.x + p.y * p.y / 64.0) / std::sqrt(95846.4);
    // The cast drops the fraction, and the bitmap must round the same way for the colours to be
    // equal.
    auto expect = [&](int from, int to) { return int(from + (to - from) * u); };
    EXPECT_EQ(ColorOf(frame[p.y * 256 + p.x]), RGB(expect(GetRValue(window), GetRValue(face)),
                                                   expect(GetGValue(window), GetGValue(face)),
                                                   expect(GetBValue(window), GetBValue(face))))
        << p.x << "," << p.y;
  }

  // Plain bar bitmaps: at the top left (rho 0, t 1) the pixel is C0; C1 - (C1 - C0) x v elsewhere.
  const DWORD* horz = pm.GetGradientBits(CTkPaintManagerOffice2003::barHorz);
  EXPECT_EQ(ColorOf(horz[0]), window);
  const DWORD* vert = pm.GetGradientBits(CTkPaintManagerOffice2003::barVert);
  EXPECT_EQ(ColorOf(vert[0]), window);
  // Each is the formula's bitmap for its direction, every pixel of it.
  std::vector<DWORD> expected(256 * 256);
  for (int which : {CTkPaintManagerOffice2003::barHorz, CTkPaintManagerOffice2003::barVert}) {
    CTkPaintManagerOffice2003::FillPlainBarPixels(expected.data(), window, face,
                                                  which == CTkPaintManagerOffice2003::barVert);
    const DWORD* bits = pm.GetGradientBits(which);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bits)) << which;
  }
}

// Scripts the seven theme colours, derives two base colours A and B from them, and compares the
// colour numbers and the bar bitmaps with formulas on A and B.
TEST_F(Office2003, ThemedSetFollowsTheTaskBand) {
  TestThemeScript scripted;
  for (int k = 0; k < 7; ++k) scripted.colors[k] = kTaskband[k];
  // Created before the manager, which must find the theme when it is installed. The optional lets
  // the test end the theme early while the manager lives on.
  std::optional<ThemeLibraryPresent> theme(std::in_place, TkPaintManagerHolder(), scripted);
  CTkPaintManagerOffice2003& pm = Install();
  ASSERT_TRUE(TkPaintManagerHolder().HasThemeColors());
  double h, l, s, l1, l2, x, y;
  CTkPaintManager::RgbToHls(kTaskband[5], h, l, s);
  CTkPaintManager::RgbToHls(kTaskband[0], x, l1, y);
  CTkPaintManager::RgbToHls(kTaskband[2], x, l2, y);
  // B takes hue and saturation from colour 5 and the mean lightness of colours 0 and 2: with (250
  // + 200) / 2 = 225 and (200 + 90) / 2 = 145 of 255, that is 185. x and y only catch unused
  // results.
  const COLORREF B = CTkPaintManager::HlsToRgb(h, (l1 + l2) / 2, s), A = kTaskband[6];
  struct Case {
    int number;
    COLORREF color;
  };
  // Even system numbers such as COLOR_BTNFACE follow B here and not GetSysColor. The button text
  // is the exception.
  const Case cases[] = {
      {1000, HLS(B, 0.2)},     {2000, HLS(B, 0.2)},          {1001, HLS(A, 0.6, 0.45)}, {1005, HLS(B, -0.25)},
      {2008, HLS(B, -0.25)},   {1010, GetSysColor(COLOR_BTNTEXT)},
      {2002, RGB(GetRValue(B) * 857 / 1000, GetGValue(B) * 857 / 1000, GetBValue(B) * 857 / 1000)},
      {2003, HLS(A, -0.3, 0.45)}, {2007, HLS(B, -0.68)},     {3000, HLS(B, 0.3)},       {3001, HLS(B, 0, 0.1)},
      {3005, HLS(B, -0.6)},    {3009, HLS(A, -0.3)},         {3023, HLS(A, -0.3, 0.75)}, {3025, HLS(B, 0.77)},
      {COLOR_BTNFACE, B},      {COLOR_BTNSHADOW, HLS(B, -0.45, 0.1)},
  };
  for (const Case& c : cases) EXPECT_EQ(pm.GetColor(c.number), c.color) << c.number;
  // Some colours derive from other entries of the map, so they are checked against the manager's
  // own answers.
  EXPECT_EQ(pm.GetColor(3014), HLS(pm.GetColor(2001), -0.05));
  EXPECT_EQ(pm.GetColor(3016), HLS(pm.GetColor(2000), -0.1));
  EXPECT_EQ(pm.GetShadowColor(), 3005);
  EXPECT_EQ(pm.GetThemeAccentColor(), kTaskband[5]);

  // Horizontal bar: c1 over the top half, then towards c2 (f = -1 in the last row).
  const COLORREF c1 = HLS(pm.GetColor(3000), 0.5, 0.2), c2 = HLS(pm.GetColor(3001), -0.3, -0.2);
  const DWORD* horz = pm.GetGradientBits(CTkPaintManagerOffice2003::barHorz);
  EXPECT_EQ(ColorOf(horz[0]), c1);
  // In row 128 the position t is exactly 0, so this is the last row that is purely c1.
  EXPECT_EQ(ColorOf(horz[128 * 256 + 77]), c1);
  // For row 255, t is -254 / 256 = -0.992 and f is about -0.991, so the last row is almost c2.
  const double t = (256.0 - 2 * 255) / 256, f = 0.2 * (4 * t + t * std::fabs(t));
  auto ch = [f](int a, int b) { return int(a + (b - a) * -f); };
  // The colour depends on the row alone, so the column can be chosen freely.
  EXPECT_EQ(ColorOf(horz[255 * 256 + 3]), RGB(ch(GetRValue(c1), GetRValue(c2)), ch(GetGValue(c1), GetGValue(c2)),
                                              ch(GetBValue(c1), GetBValue(c2))));
  const DWORD* vert = pm.GetGradientBits(CTkPaintManagerOffice2003::barVert);
  // The vertical bitmap is the horizontal one with rows and columns exchanged.
  EXPECT_EQ(vert[9 * 256 + 255], horz[255 * 256 + 9]);

  // Back to the plain set when the theme goes.
  theme.reset();
  // The colour map is rebuilt after the theme has ended, so that it goes back to the system
  // colours.
  pm.RebuildColorMap();
  EXPECT_EQ(pm.GetColor(3000), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(pm.GetColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
}

// Green is 50 at both ends, so the mix must give 50 in each pixel. Rounding that moved it by one
// would show as stripes.
TEST_F(Office2003, AChannelSharedByBothEndsStaysConstant) {
  std::vector<DWORD> bits(256 * 256);
  for (bool vertical : {false, true}) {
    CTkPaintManagerOffice2003::FillThemedBarPixels(bits.data(), RGB(10, 50, 200), RGB(90, 50, 20), vertical);
    for (DWORD p : bits) ASSERT_EQ(GetGValue(ColorOf(p)), 50);
    CTkPaintManagerOffice2003::FillPlainBarPixels(bits.data(), RGB(10, 50, 200), RGB(90, 50, 20), vertical);
    for (DWORD p : bits) ASSERT_EQ(GetGValue(ColorOf(p)), 50);
  }
}

// With 8 bits per pixel the style makes no gradients, and callers learn from the false results
// that they must paint in another way.
TEST_F(Office2003, At256ColoursTheFlatLookRemains) {
  // Set before the manager is installed, so that it builds its colours for this depth.
  ScreenDepth screen(8);
  CTkPaintManagerOffice2003& pm = Install();
  EXPECT_EQ(pm.GetColor(3014), pm.GetColor(COLOR_BTNSHADOW));
  EXPECT_FALSE(pm.IsBarBackgroundPainted(nullptr, 0));
  EXPECT_FALSE(pm.HasGradientBitmaps());
  CDC dc;
  // The DC is valid, so the failure below comes from the missing bitmaps.
  dc.CreateCompatibleDC(nullptr);
  EXPECT_FALSE(pm.StretchGradient(dc, CTkPaintManagerOffice2003::frame, CRect(0, 0, 10, 10)));
  CRect rc(0, 0, 20, 20);
  pm.DeflateToolbarRect(nullptr, rc);
  // The flat look takes one pixel off each side.
  EXPECT_EQ(rc, CRect(1, 1, 19, 19));
}

// Draws the 256 x 256 frame bitmap into a 512 x 128 area, twice as wide and half as high.
TEST_F(Office2003, StretchesTheFrameGradientOverADockArea) {
  CTkPaintManagerOffice2003& pm = Install();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap target;
  // A real 32-bit bitmap is needed, because a new memory DC holds only a single monochrome pixel.
  target.CreateBitmap(512, 128, 1, 32, nullptr);
  CBitmap* old = dc.SelectObject(&target);
  ASSERT_TRUE(pm.StretchGradient(dc, CTkPaintManagerOffice2003::frame, CRect(0, 0, 512, 128)));
  EXPECT_EQ(dc.GetPixel(0, 0), GetSysColor(COLOR_BTNFACE));
  // At the right end the gradient has left the face colour, so it was stretched across the whole
  // width.
  EXPECT_NE(dc.GetPixel(511, 0), GetSysColor(COLOR_BTNFACE));
  // target is destroyed before dc, and a bitmap that is still selected cannot be deleted, so it is
  // taken out first.
  dc.SelectObject(old);
}

// A system colour change reported to the command manager's holder must reach the images in its
// profiles and give them the current paint manager's button-face tint.
TEST_F(Office2003, NotificationsReachTheCommandImagesOnceThroughTheHolder) {
  CTkPaintManagerOffice2003& pm = Install();
  CTkCommandManager* manager = TkCmdManager();
  manager->CreateProfile("notified");
  CTkCommandProfile* profile = manager->GetProfile("notified");
  profile->AllocateCommand(501);
  ASSERT_TRUE(profile->SetCommandIcon(501, LoadIcon(nullptr, IDI_APPLICATION)));
  CTkProfileIcon* icon = profile->GetCommandIcon(501);
  // No tint has been set yet, so the values below can only come from the notification.
  EXPECT_EQ(icon->GetTintColor(), COLORREF(-1));
  CWnd frame;
  TkCommandManagerHolder().OnSysColorChange(&frame);
  EXPECT_EQ(icon->GetTintColor(), pm.GetColor(COLOR_BTNFACE));
  EXPECT_DOUBLE_EQ(icon->GetLightness(), 0.7);
  // This manager is shared with other tests, so the image is removed again. The profile itself
  // stays.
  profile->SetCommandIcon(501, nullptr);
}
