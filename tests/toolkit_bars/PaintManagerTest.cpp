/*
 * Checks the paint manager holder and the colours, fonts, glyphs and gradients of the manager it
 * holds. Tests reach one shared holder through TkPaintManagerHolder or ToolkitAutoPtrGet, so a
 * test that changes its version, style or theme has to put it back; the colour tests rely on the
 * flat style being installed. Helper objects such as ScreenDepth and ThemeLibraryPresent change
 * the surroundings for the length of a block. The last test compares a whole picture instead of
 * single values.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ThemeLibraryPresent.h"
#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"

namespace {

OSVERSIONINFOA Version(DWORD platform, DWORD major, DWORD minor, DWORD build, const char* csd) {
  OSVERSIONINFOA v{};
  v.dwOSVersionInfoSize = sizeof v;
  v.dwPlatformId = platform;
  v.dwMajorVersion = major;
  v.dwMinorVersion = minor;
  v.dwBuildNumber = build;
  // The buffer holds 128 characters, end mark included, and the copy has no limit, so `csd` must
  // be shorter than that.
  std::strcpy(v.szCSDVersion, csd);
  return v;
}

}  // namespace

TEST(PaintManagerHolder, DetectsTheSystemVersion) {
  // Bit 0x10 is common to the platform 2 rows and another bit names the version: 0x30 for 4.0,
  // 0x50 for 5.0, 0x90 for 5.1. Version 5.2 has no bit or name of its own, so its description
  // starts with a space. The second flags grow instead, 1, 3, 7, as the version rises.
  const struct {
    OSVERSIONINFOA version;
    BYTE osFlags, ntFlags;
    const char* description;
  } cases[] = {
      {Version(1, 4, 0, 950, ""), 0x02, 0, "Windows 95 v.4.0 (build 950) "},
      {Version(1, 4, 10, 2222, "A"), 0x0E, 0, "Windows 98 v.4.10 (build 2222) A"},
      {Version(2, 4, 0, 1381, "Service Pack 6"), 0x30, 0x01, "Windows NT v.4.0 (build 1381) Service Pack 6"},
      {Version(2, 5, 0, 2195, ""), 0x50, 0x03, "Windows 2000 v.5.0 (build 2195) "},
      {Version(2, 5, 1, 2600, "Service Pack 3"), 0x90, 0x07, "Windows XP v.5.1 (build 2600) Service Pack 3"},
      {Version(2, 5, 2, 3790, ""), 0x10, 0x07, " v.5.2 (build 3790) "},
      {Version(0, 3, 10, 0, ""), 0x01, 0, "Win32s v.3.10 (build 0) "},
  };
  CTkPaintManagerHolder& holder = TkPaintManagerHolder();
  const OSVERSIONINFOA saved = holder.m_osVersion;
  for (const auto& c : cases) {
    // All cases run on one holder, so flags left from the previous version would fail the next
    // case.
    holder.DetectWindowsVersion(c.version);
    EXPECT_EQ(holder.m_osFlags, c.osFlags) << c.description;
    EXPECT_EQ(holder.m_ntFlags, c.ntFlags) << c.description;
    EXPECT_STREQ((LPCSTR)holder.m_strOsDescription, c.description);
  }
  // Detecting from the saved data restores the flags and the text for the tests that follow.
  holder.DetectWindowsVersion(saved);
  // What the layer reports.
  EXPECT_EQ(holder.m_osFlags, 0x90);
  EXPECT_STREQ((LPCSTR)holder.m_strOsDescription, "Windows XP v.5.1 (build 2600) Service Pack 3");
}

TEST(PaintManagerHolder, InstallsAndReplacesManagers) {
  CTkPaintManagerHolder& holder = TkPaintManagerHolder();
  ASSERT_TRUE(holder->IsKindOf(RUNTIME_CLASS(CTkPaintManagerXP)));
  CTkPaintManager* current = holder.ToolkitAutoPtrGet();
  // An unchanged font handle shows later that the manager was not rebuilt.
  const HFONT font = current->GetFont(TKFONT_NORMAL);

  // The current one again: nothing is rebuilt.
  EXPECT_TRUE(holder.SelectPaintManager(current));
  // The cast picks the overload taking a class; a bare nullptr would fit both. A null class counts
  // as success and changes nothing.
  EXPECT_TRUE(holder.SelectPaintManager(static_cast<CRuntimeClass*>(nullptr)));
  EXPECT_EQ(holder.ToolkitAutoPtrGet(), current);
  EXPECT_EQ(HFONT(holder->GetFont(TKFONT_NORMAL)), font);

  // A class that is no paint manager leaves the current one alone.
  EXPECT_FALSE(holder.SelectPaintManager(RUNTIME_CLASS(CDC)));
  EXPECT_EQ(holder.ToolkitAutoPtrGet(), current);

  EXPECT_TRUE(holder.SelectPaintManager(RUNTIME_CLASS(CTkPaintManager)));
  EXPECT_EQ(holder->GetRuntimeClass(), RUNTIME_CLASS(CTkPaintManager));
  EXPECT_EQ(holder->GetColor(TKCLR_TEXT_HOT), GetSysColor(COLOR_BTNTEXT));
  EXPECT_EQ(holder->GetMenuBorderSize(), 4);
  // No argument brings back the flat style, which other tests count on.
  EXPECT_TRUE(holder.SelectPaintManager());
  EXPECT_EQ(holder->GetRuntimeClass(), RUNTIME_CLASS(CTkPaintManagerXP));
  EXPECT_EQ(holder->GetColor(TKCLR_TEXT_HOT), RGB(0, 0, 0));
}

// A style chosen first is the only manager made; the flat style is made when a manager is
// asked for before any choice.
TEST(PaintManagerHolder, MakesTheFlatStyleOnlyWhenNoneWasChosen) {
  CTkPaintManagerHolder chosen;
  // The field is read directly, since asking the holder for its manager would create one.
  EXPECT_EQ(chosen.m_pPaintManager, nullptr);
  ASSERT_TRUE(chosen.SelectPaintManager(RUNTIME_CLASS(CTkPaintManager)));
  EXPECT_EQ(chosen->GetRuntimeClass(), RUNTIME_CLASS(CTkPaintManager));

  CTkPaintManagerHolder asked;
  CTkPaintManager* made = asked.ToolkitAutoPtrGet();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CTkPaintManagerXP)));
  EXPECT_EQ(asked.ToolkitAutoPtrGet(), made);  // made once, then kept
  EXPECT_EQ(made->GetColor(TKCLR_TEXT_HOT), RGB(0, 0, 0));
}

TEST(PaintManagerHolder, BindsTheThemeColours) {
  CTkPaintManagerHolder& holder = TkPaintManagerHolder();
  // This platform has no visual-styles library: nothing is bound and only the "allowed" bit
  // stays.
  EXPECT_EQ(holder.m_themeFlags, CTkPaintManagerHolder::themeColorsAllowed);
  EXPECT_EQ(holder->GetThemeAccentColor(), COLORREF(-1));

  // With one, the seven task-band colours are read until one fails.
  TestThemeScript scripted;
  // The index in red shows which read each stored colour came from.
  for (int k = 0; k < 7; ++k) scripted.colors[k] = RGB(k, 100, 200);
  // `failAt` counts from 0, so failing at 3 means four calls, and -1 means no failure. A failed
  // read leaves bit 0x04 out of the flags, 0x0B instead of 0x0F, even when it is the seventh.
  const struct {
    int failAt;
    int calls;
    BYTE flags;
  } cases[] = {{-1, 7, 0x0F}, {0, 1, 0x0B}, {3, 4, 0x0B}, {6, 7, 0x0B}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "failing call " << c.failAt);
    scripted.failAt = c.failAt;
    ThemeLibraryPresent theme(holder, scripted);
    ASSERT_NE(theme.script, nullptr);
    EXPECT_EQ(holder.m_themeFlags, c.flags);
    EXPECT_EQ(theme.script->colorCalls, c.calls);
    EXPECT_EQ(theme.script->opens, 1);
    // The theme is closed again even when a read fails.
    EXPECT_EQ(theme.script->closes, 1);
    EXPECT_TRUE(holder.HasThemeColors() == (c.flags == 0x0F));
    if (c.failAt >= 0) continue;
    // Order matters: results are stored by position, so entry 5 is the answer for property 3821.
    const int expected[7] = {3804, 3805, 3806, 3807, 3808, 3821, 3823};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(theme.script->properties[k], expected[k]);
    EXPECT_EQ(holder.m_taskbandColors[5], RGB(5, 100, 200));
    // All seven read: a second bind does nothing.
    holder.BindThemeApi();
    EXPECT_EQ(theme.script->opens, 1);
  }

  // The library gone, nothing is bound again.
  EXPECT_EQ(holder.m_themeFlags, CTkPaintManagerHolder::themeColorsAllowed);
  EXPECT_EQ(holder.m_hUxTheme, nullptr);
}

TEST(PaintManagerColors, HlsConversion) {
  const COLORREF colors[] = {RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(0, 0, 255), RGB(212, 208, 200),
                             RGB(10, 36, 106), RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 128, 0)};
  // Channels may be off by one after the trip through doubles. Greys have no hue of their own but
  // must still get one in the range from 0 up to, not including, 1.
  for (COLORREF c : colors) {
    double h, l, s;
    CTkPaintManager::RgbToHls(c, h, l, s);
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 1.0);
    const COLORREF back = CTkPaintManager::HlsToRgb(h, l, s);
    EXPECT_NEAR(GetRValue(back), GetRValue(c), 1) << std::hex << c;
    EXPECT_NEAR(GetGValue(back), GetGValue(c), 1) << std::hex << c;
    EXPECT_NEAR(GetBValue(back), GetBValue(c), 1) << std::hex << c;
    EXPECT_EQ(CTkPaintManager::HlsAdjust(c, 0, 1, 0), RGB(255, 255, 255)) << std::hex << c;
    EXPECT_EQ(CTkPaintManager::HlsAdjust(c, 0, -1, 0), RGB(0, 0, 0)) << std::hex << c;
  }
  double h, l, s;
  CTkPaintManager::RgbToHls(RGB(0, 0, 255), h, l, s);
  EXPECT_NEAR(h, 2.0 / 3, 1e-9);
  EXPECT_DOUBLE_EQ(l, 0.5);
  EXPECT_DOUBLE_EQ(s, 1.0);
  // Half way to white.
  EXPECT_EQ(CTkPaintManager::HlsAdjust(RGB(0, 0, 0), 0, 0.5, 0), RGB(127, 127, 127));
}

TEST(PaintManagerColors, FlatColoursAtBothDepths) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  {
    // One manager must answer for both depths: derived colours at 32 bits, plain system colours at
    // 8.
    ScreenDepth depth(32);
    EXPECT_EQ(pm->GetColor(TKCLR_TEXT_HOT), RGB(0, 0, 0));
    EXPECT_EQ(pm->GetColor(TKCLR_FACE), CTkPaintManager::HlsAdjust(face, 0, 0.2, 0));
    EXPECT_EQ(pm->GetColor(TKCLR_XP_BAR), pm->GetColor(TKCLR_FACE));
    EXPECT_EQ(pm->GetColor(TKCLR_XP_FLOAT), pm->GetColor(TKCLR_FACE));
    // Integer arithmetic, channel by channel: 200 gives 200 * 857 / 1000 = 171.
    EXPECT_EQ(pm->GetColor(TKCLR_XP_SEPARATOR),
              RGB(GetRValue(face) * 857 / 1000, GetGValue(face) * 857 / 1000, GetBValue(face) * 857 / 1000));
    EXPECT_EQ(pm->GetColor(TKCLR_XP_FLAT_FLOAT), pm->GetColor(TKCLR_XP_MENU));
    // One shared entry for all eight 3D edge numbers.
    const COLORREF edge = pm->GetColor(TKCLR_LIGHT);
    for (int n = TKCLR_LIGHT; n <= TKCLR_DKSHADOW_HOT; ++n) EXPECT_EQ(pm->GetColor(n), edge) << n;
    EXPECT_EQ(pm->GetColor(TKCLR_TEXT), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(pm->GetColor(TKCLR_XP_SHADOW), GetSysColor(COLOR_3DSHADOW));
  }
  {
    ScreenDepth depth(8);
    EXPECT_EQ(pm->GetColor(TKCLR_TEXT_HOT), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(pm->GetColor(TKCLR_FACE), face);
    EXPECT_EQ(pm->GetColor(TKCLR_XP_MENU), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(pm->GetColor(TKCLR_XP_SELFRAME), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(pm->GetColor(TKCLR_LIGHT), GetSysColor(COLOR_3DSHADOW));
  }
  // Beyond the table, or an unmapped logical number: the button face.
  EXPECT_EQ(pm->GetColor(999), face);
  EXPECT_EQ(pm->GetColor(1500), face);
  EXPECT_EQ(pm->GetColor(-3), face);
  // System brushes are shared handles, so equal handles mean the same brush.
  EXPECT_EQ(pm->GetSysBrush(400), GetSysColorBrush(COLOR_BTNFACE));
}

TEST(PaintManagerColors, ChangeNotificationsDoNotGrowTheTable) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // One change first brings the table to its full size; the fifteen notifications below must then
  // leave it at that size.
  pm->OnSysColorChange();
  const int size = pm->GetColorTableSize();
  EXPECT_GT(size, 50);
  for (int k = 0; k < 5; ++k) {
    TkPaintManagerHolder().OnSysColorChange(nullptr);
    TkPaintManagerHolder().OnSettingChange(nullptr, 0, nullptr);
    TkPaintManagerHolder().OnThemeChanged(nullptr, 0, 0);
  }
  EXPECT_EQ(pm->GetColorTableSize(), size);
  EXPECT_EQ(pm->GetColor(TKCLR_TEXT_HOT), RGB(0, 0, 0));
}

TEST(PaintManagerColors, GradientBands) {
  // Ten bands over ten pixels: band i is one pixel of (255 i / 10).
  TestCanvas canvas(100, 12);
  CTkPaintManager::FillGradient(canvas.dc, CRect(0, 0, 10, 4), RGB(0, 0, 0), RGB(250, 0, 100), false, 10);
  // Each band takes start + (end - start) * i / 10, so the end colour itself is not reached: the
  // last band has red 225, not 250.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(canvas.Pixel(x, 2), RGB(25 * x, 0, 10 * x)) << x;
  EXPECT_EQ(canvas.Pixel(10, 2), RGB(255, 255, 255));
  // Vertical bands run from the bottom up.
  CTkPaintManager::FillGradient(canvas.dc, CRect(20, 0, 22, 10), RGB(0, 0, 0), RGB(0, 200, 0), true, 10);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(canvas.Pixel(21, y), RGB(0, 20 * (9 - y), 0)) << y;
  // Fewer bands than pixels: the last band reaches the far edge.
  CTkPaintManager::FillGradient(canvas.dc, CRect(30, 0, 100, 4), RGB(0, 0, 0), RGB(0, 0, 70), false, 7);
  EXPECT_EQ(canvas.Pixel(30, 1), RGB(0, 0, 0));
  // Seven bands of ten pixels; the last has 70 * 6 / 7 = 60.
  EXPECT_EQ(canvas.Pixel(99, 1), RGB(0, 0, 60));
  {
    ScreenDepth depth(8);
    canvas.Fill(RGB(255, 255, 255));
    // Three pixels have no room for a four-pixel band, so the strip stays as it was; black on
    // white would show.
    CTkPaintManager::FillGradient(canvas.dc, CRect(0, 0, 3, 12), RGB(0, 0, 0), RGB(0, 0, 0), false, 256);
    for (int x = 0; x < 4; ++x) EXPECT_EQ(canvas.Pixel(x, 5), RGB(255, 255, 255)) << x;
    // 40 pixels at 8 bits: bands of at least four pixels.
    CTkPaintManager::FillGradient(canvas.dc, CRect(0, 0, 40, 12), RGB(0, 0, 0), RGB(200, 0, 0), false, 256);
    EXPECT_EQ(canvas.Pixel(1, 5), canvas.Pixel(4, 5));
    EXPECT_EQ(canvas.Pixel(39, 5), RGB(180, 0, 0));
  }
}

TEST(PaintManagerFonts, DerivedFonts) {
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  LOGFONTA normal{};
  pm->GetFont(TKFONT_NORMAL).GetLogFont(&normal);
  EXPECT_STREQ(normal.lfFaceName, "Tahoma");
  // Escapement is in tenths of a degree, so 2700 and 900 are the two vertical directions. Turn and
  // weight vary while the height stays that of the normal font.
  const struct {
    int font, escapement, weight;
  } cases[] = {{TKFONT_NORMAL_VERT, 2700, int(normal.lfWeight)}, {TKFONT_NORMAL_VERT90, 900, int(normal.lfWeight)},
               {TKFONT_BOLD, 0, 900}, {TKFONT_BOLD_VERT, 2700, 900}, {TKFONT_BOLD_VERT90, 900, 900}};
  for (const auto& c : cases) {
    LOGFONTA lf{};
    pm->GetFont(c.font).GetLogFont(&lf);
    EXPECT_EQ(lf.lfEscapement, c.escapement) << c.font;
    EXPECT_EQ(lf.lfWeight, c.weight) << c.font;
    EXPECT_EQ(lf.lfHeight, normal.lfHeight) << c.font;
    // The small copies: no taller than 11 pixels.
    LOGFONTA small{};
    // TKFONT_SMALL is an offset added to the number of a full-size font.
    pm->GetFont(TKFONT_SMALL + c.font).GetLogFont(&small);
    // Negative heights give the character height, so a value below -11 is a taller font: -13
    // becomes -11 and -9 stays.
    EXPECT_EQ(small.lfHeight, normal.lfHeight < -11 ? -11 : normal.lfHeight) << c.font;
    EXPECT_EQ(small.lfEscapement, c.escapement) << c.font;
  }
  LOGFONTA glyph{};
  pm->GetFont(TKFONT_GLYPH).GetLogFont(&glyph);
  EXPECT_STREQ(glyph.lfFaceName, "Marlett");
  EXPECT_EQ(glyph.lfHeight, GetSystemMetrics(SM_CYMENUCHECK) - 1);
  EXPECT_EQ(glyph.lfCharSet, SYMBOL_CHARSET);
  EXPECT_EQ(pm->GetTextHeight(true), pm->GetTextHeight(false));
}

TEST(PaintManagerGlyphs, TurnedCopiesFollowTheRotation) {
  enum Turn { CW, HALF, CCW };
  // Some copies are turned from a copy: 5 is half a turn of 4, which is 2 turned
  // counter-clockwise, so 5 equals 2 turned clockwise.
  const struct {
    int turned, source;
    Turn turn;
  } cases[] = {{3, 2, HALF},   {4, 2, CCW},   {5, 4, HALF},   {11, 10, CW},  {13, 12, HALF}, {14, 12, CCW},
               {15, 14, HALF}, {18, 17, HALF}, {19, 17, CCW}, {29, 28, HALF}, {30, 28, CCW}, {31, 30, HALF},
               {33, 32, CW},   {34, 32, HALF}, {35, 32, CCW}};
  for (const auto& c : cases) {
    const CTkGlyph& t = TkGlyph(c.turned);
    const CTkGlyph& s = TkGlyph(c.source);
    const int w = s.GetWidth(), h = s.GetHeight();
    // A quarter turn swaps the sides. The sizes are asserted first so that pixel reads stay in
    // range.
    ASSERT_EQ(t.GetWidth(), c.turn == HALF ? w : h) << c.turned;
    ASSERT_EQ(t.GetHeight(), c.turn == HALF ? h : w) << c.turned;
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) {
        // GetPixel takes row, then column. In a glyph of 5 rows and 3 columns, pixel (0, 0) goes
        // to (0, 4) clockwise, (4, 2) by half and (2, 0) counter-clockwise.
        const int v = s.GetPixel(i, j);
        const int got = c.turn == CW ? t.GetPixel(j, h - 1 - i) : c.turn == HALF ? t.GetPixel(h - 1 - i, w - 1 - j)
                                                                                  : t.GetPixel(w - 1 - j, i);
        ASSERT_EQ(got, v) << c.turned << " at " << i << "," << j;
      }
  }
  // The arrow up points up: its apex is on the third row.
  EXPECT_EQ(TkGlyph(TKGLYPH_ARROW_UP).GetPixel(2, 4), 1);
  EXPECT_EQ(TkGlyph(TKGLYPH_ARROW_DOWN).GetPixel(6, 4), 1);
  EXPECT_EQ(TkGlyph(TKGLYPH_ARROW_LEFT).GetPixel(4, 2), 1);
  // The vertical chevron parts are 3x5 and 5x8.
  EXPECT_EQ(TkChevronGlyphOf(TKCHEVRON_ARROW_CW).GetWidth(), 3);
  EXPECT_EQ(TkChevronGlyphOf(TKCHEVRON_MARK_CW).GetHeight(), 8);
  EXPECT_EQ(TkGlyph(99).HasPixels(), TkGlyph(0).HasPixels());
}

TEST(PaintManagerGlyphs, PaintsOnlyItsPixelsWhereVisible) {
  TestCanvas canvas(20, 20);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // Pixel values index this array, but value 0 is not painted: (1, 1) stays white and does not
  // turn black.
  const COLORREF colors[2] = {RGB(0, 0, 0), RGB(200, 0, 0)};
  pm->PaintGlyphCentered(canvas.dc, CRect(10, 10, 1, 1), TkGlyph(TKGLYPH_CLOSE), colors);
  // The reversed rectangle is normalised: (1,1)-(10,10) centres the 9x9 cross at (1,1).
  EXPECT_EQ(canvas.Pixel(2, 2), RGB(200, 0, 0));
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(255, 255, 255));
  EXPECT_EQ(canvas.Pixel(5, 5), RGB(200, 0, 0));
  // Clipped away: nothing drawn.
  canvas.dc.IntersectClipRect(0, 0, 5, 5);
  pm->PaintGlyph(canvas.dc, 10, 10, TkGlyph(TKGLYPH_MAXIMIZE), colors);
  canvas.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(canvas.Pixel(10, 10), RGB(255, 255, 255));
}

TEST(PaintManagerGallery, GlyphsAndGradients) {
  TestCanvas canvas(260, 120, RGB(236, 233, 216));
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  ASSERT_TRUE(pm->IsKindOf(RUNTIME_CLASS(CTkPaintManagerXP)));
  const COLORREF colors[2] = {0, pm->GetColor(TKCLR_TEXT)};
  // Glyphs stand in rows of 18, 14 pixels apart, so the last column starts at 4 + 17 * 14 = 242 on
  // the 260 wide canvas.
  for (int k = 0; k < TKGLYPH_COUNT; ++k)
    pm->PaintGlyph(canvas.dc, 4 + (k % 18) * 14, 4 + (k / 18) * 16, TkGlyph(k), colors);
  for (int k = 0; k < TKCHEVRON_COUNT; ++k)
    pm->PaintGlyph(canvas.dc, 4 + k * 18, 38, TkChevronGlyphOf(k), colors);
  CTkPaintManager::FillGradient(canvas.dc, CRect(4, 60, 256, 84), pm->GetColor(TKCLR_XP_MENU),
                                pm->GetColor(TKCLR_XP_SELFRAME), false);
  CTkPaintManager::FillGradient(canvas.dc, CRect(4, 88, 256, 116), pm->GetColor(COLOR_ACTIVECAPTION),
                                pm->GetColor(COLOR_GRADIENTACTIVECAPTION), true);
  // An empty result means the picture matches; a change in order, spacing or colour above alters
  // the picture.
  EXPECT_EQ(CheckSnapshot(canvas, "glyphs_gradients.png"), "");
}
