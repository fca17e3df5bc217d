/*
 * Paints toolbar and menu elements in the classic and the XP style and checks what lands on a
 * canvas. The narrow tests set up one state, paint it and compare chosen pixels with the colours
 * the same paint manager reports, or compare two canvases with each other. The gallery test at the
 * end paints a wide range of elements at fixed places and compares the whole canvas with a stored
 * picture, at screen depths of 32 and 8 bits. Make supplies a manager with its colours loaded,
 * which must happen before anything is painted or looked up.
 */
#include <gtest/gtest.h>

#include <memory>

#include "SkinFixtures.h"
#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/paint/TkGlyph.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"

namespace {

// Returns either style behind the base class, so a test can run the same calls on both. Colours
// are read while this runs; a test that changes the screen depth has to do so before calling it.
std::unique_ptr<CTkPaintManager> Make(bool xp) {
  std::unique_ptr<CTkPaintManager> pm(xp ? new CTkPaintManagerXP : new CTkPaintManager);
  pm->ReloadSystemColors();
  pm->RebuildColorMap();
  return pm;
}

// The tests fill this by position, so the order of the fields matters: {true, true, false, true,
// false} is a flat, hovered, enabled button without focus. Reordering them would silently change
// what the tables mean.
struct ButtonState {
  bool flat, hover, pushed, enabled, focus;
};

// Fills in the arguments these tests keep constant and passes on the state. Buttons that need
// another orientation, the default look or a drop-down arrow build PaintButtonData themselves.
PaintButtonData Button(const CRect& rc, LPCSTR text, CTkCommandIcon* icon, const ButtonState& s,
                       bool transparent = false) {
  return PaintButtonData(nullptr, 0, rc, text, icon, 5, nullptr, 0, true, s.flat, s.hover, s.pushed, false, s.enabled,
                         true, s.focus, false, false, transparent);
}

// Walks the size of a, so both canvases must have the same dimensions.
bool SamePixels(TestCanvas& a, TestCanvas& b) {
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

// A 16x16 icon: magenta (transparent) with a blue square from 4 to 11.
CTkCommandIcon BlueIcon() {
  TestCanvas canvas(16, 16, RGB(255, 0, 255));
  canvas.dc.FillSolidRect(4, 4, 8, 8, RGB(0, 0, 200));
  // The copy belongs to this function and is deleted before the icon is returned, so the icon must
  // not depend on that handle after construction.
  HBITMAP picture = canvas.Copy();
  CTkCommandIcon icon(picture, RGB(255, 0, 255));
  DeleteObject(picture);
  return icon;
}

// The top-left pixel of the blue square, or (-1, -1).
CPoint FindBlue(TestCanvas& c) {
  // Scanning row by row makes the first hit the top-left corner of the square. The colour has to
  // match the one BlueIcon fills with.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (c.Pixel(x, y) == RGB(0, 0, 200)) return CPoint(x, y);
  return CPoint(-1, -1);
}

}  // namespace

// Paints a disabled button once with hover and focus set and once without. Equal canvases show
// that neither flag leaves a trace on a disabled button, in both styles, raised or flat.
TEST(Styles, DisabledButtonsNeverHover) {
  for (bool xp : {false, true}) {
    auto pm = Make(xp);
    for (bool flat : {false, true}) {
      TestCanvas a(40, 22), b(40, 22);
      pm->PaintPushButton(a.dc, Button(CRect(0, 0, 40, 22), "Go", nullptr, {flat, true, false, false, true}));
      pm->PaintPushButton(b.dc, Button(CRect(0, 0, 40, 22), "Go", nullptr, {flat, false, false, false, false}));
      EXPECT_TRUE(SamePixels(a, b)) << (xp ? "xp" : "classic") << (flat ? " flat" : "");
    }
    // Disabled and pushed is still drawn pushed.
    TestCanvas pushed(40, 22), plain(40, 22);
    // The text is empty so that a difference can come only from the frame, the face or their
    // placement.
    pm->PaintPushButton(pushed.dc, Button(CRect(0, 0, 40, 22), "", nullptr, {false, false, true, false, false}));
    pm->PaintPushButton(plain.dc, Button(CRect(0, 0, 40, 22), "", nullptr, {false, false, false, false, false}));
    EXPECT_FALSE(SamePixels(pushed, plain)) << (xp ? "xp" : "classic");
    if (xp) {
      EXPECT_EQ(pushed.Pixel(0, 0), pm->GetColor(TKCLR_XP_SELFRAME));
      // A disabled pushed face takes the hot colour; TKCLR_XP_PUSHED is what the enabled, hovered
      // and pushed button in the next test gets.
      EXPECT_EQ(pushed.Pixel(5, 5), pm->GetColor(TKCLR_FACE_HOT));
    } else {
      // The sunken look has the shadow at the top left and the highlight at the bottom right, here
      // the last pixel (39, 21) of a 40 x 22 button.
      EXPECT_EQ(pushed.Pixel(0, 0), pm->GetColor(TKCLR_SHADOW_HOT));
      EXPECT_EQ(pushed.Pixel(39, 21), pm->GetColor(TKCLR_HILIGHT_HOT));
    }
  }
}

TEST(Styles, ButtonFacesAndFrames) {
  auto classic = Make(false), xp = Make(true);
  // The manager pointers are borrowed from the two owners above, which outlive the loop. The frame
  // and face columns mix toolkit colours with plain system ones such as COLOR_BTNFACE, and
  // GetColor resolves both kinds.
  const struct {
    CTkPaintManager* pm;
    ButtonState state;
    int frame, face;  // logical colours at (0, 0) and (5, 5)
  } cases[] = {
      {classic.get(), {false, false, false, true, false}, TKCLR_HILIGHT, TKCLR_FACE},
      {classic.get(), {true, true, false, true, false}, TKCLR_HILIGHT, TKCLR_FACE_HOT},
      {xp.get(), {true, true, false, true, false}, TKCLR_XP_SELFRAME, TKCLR_FACE_HOT},
      {xp.get(), {true, true, true, true, false}, TKCLR_XP_SELFRAME, TKCLR_XP_PUSHED},
      {xp.get(), {false, false, false, true, false}, COLOR_3DDKSHADOW, COLOR_BTNFACE},
  };
  for (const auto& c : cases) {
    TestCanvas canvas(30, 22);
    c.pm->PaintPushButton(canvas.dc, Button(CRect(0, 0, 30, 22), "", nullptr, c.state));
    EXPECT_EQ(canvas.Pixel(0, 0), c.pm->GetColor(c.frame)) << c.frame;
    EXPECT_EQ(canvas.Pixel(5, 5), c.pm->GetColor(c.face)) << c.face;
  }
  // A flat button at rest shows no frame, and nothing at all when transparent.
  TestCanvas canvas(30, 22, RGB(3, 4, 5));
  // The canvas starts in RGB(3, 4, 5), so an untouched pixel is told apart from one painted in a
  // face colour. The last argument asks for the transparent form.
  xp->PaintPushButton(canvas.dc, Button(CRect(0, 0, 30, 22), "", nullptr, {true, false, false, true, false}, true));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(3, 4, 5));
  EXPECT_EQ(canvas.Pixel(5, 5), RGB(3, 4, 5));
}

// Paints the same flat icon button at rest and pushed, then measures how far the blue square
// moved. The classic style moves its content by (1, 1) to suggest depth; the XP style shows the
// press by colour and leaves the icon in place.
TEST(Styles, PushedContentMovesOnlyInTheClassicStyle) {
  CTkCommandIcon icon = BlueIcon();
  for (bool xp : {false, true}) {
    auto pm = Make(xp);
    TestCanvas rest(24, 22), pushed(24, 22);
    pm->PaintPushButton(rest.dc, Button(CRect(0, 0, 24, 22), "", &icon, {true, false, false, true, false}));
    pm->PaintPushButton(pushed.dc, Button(CRect(0, 0, 24, 22), "", &icon, {true, false, true, true, false}));
    const CPoint a = FindBlue(pushed), b = FindBlue(rest);
    // Pushed position minus rest position, so a positive value means right and down.
    const CPoint shift(a.x - b.x, a.y - b.y);
    EXPECT_EQ(shift, xp ? CPoint(0, 0) : CPoint(1, 1)) << (xp ? "xp" : "classic");
  }
}

TEST(Styles, HoveredIconIsLiftedOverItsShadow) {
  auto pm = Make(true);
  CTkCommandIcon icon = BlueIcon();
  TestCanvas canvas(24, 22);
  pm->PaintPushButton(canvas.dc, Button(CRect(0, 0, 24, 22), "", &icon, {true, true, false, true, false}));
  // Placed at (4, 3): drawn one pixel up and left of it, its silhouette one pixel down and right.
  const CPoint place(4, 3);
  // The icon is centred: (24 - 16) / 2 = 4 and (22 - 16) / 2 = 3. Its square starts 4 pixels in,
  // so lifted by one it begins at (7, 6) and ends at (14, 13).
  EXPECT_EQ(FindBlue(canvas), place + CPoint(4 - 1, 4 - 1));
  // The shadow square covers (9, 8) to (16, 15), and the lifted square hides most of it. This
  // sample is the shadow's last pixel (16, 15); the next one, (15, 8), lies in the strip that
  // stays visible on the right.
  EXPECT_EQ(canvas.Pixel(place.x + 12, place.y + 12), pm->GetColor(COLOR_3DSHADOW));
  EXPECT_EQ(canvas.Pixel(place.x + 11, place.y + 5), pm->GetColor(COLOR_3DSHADOW));
  // (17, 16) is one step past the shadow's corner, where the hot face must show again.
  EXPECT_EQ(canvas.Pixel(place.x + 13, place.y + 13), pm->GetColor(TKCLR_FACE_HOT));
}

TEST(Styles, MenuItemColumns) {
  auto classic = Make(false), xp = Make(true);
  const CRect rc(0, 0, 120, 22);
  // Builds an enabled item without an icon; the three flags are the ones the table varies.
  auto item = [&](bool selected, bool checked, bool rarely) {
    return MenuItemPaintData(nullptr, 0, rc, 24, "Item", "Ctrl+I", nullptr, 0, false, selected, checked, false, false,
                             true, rarely, false, false);
  };
  // Samples at x = 2 fall in the gutter and samples at x = 60 in the text area, with y = 1 close
  // to the top edge. The classic style expects the plain face colour at (60, 1), while the XP
  // style has a menu background of its own there.
  const struct {
    CTkPaintManager* pm;
    bool selected, checked, rarely;
    CPoint at;
    int color;
  } cases[] = {
      {xp.get(), false, false, false, CPoint(2, 10), TKCLR_FACE},              // the gutter
      {xp.get(), false, false, true, CPoint(2, 10), TKCLR_XP_RARE_GUTTER},     // a rarely used item's gutter
      {xp.get(), false, false, false, CPoint(60, 1), TKCLR_XP_MENU},           // the menu background
      {xp.get(), true, false, false, CPoint(0, 0), TKCLR_XP_SELFRAME},         // the selection frame
      {xp.get(), true, false, false, CPoint(60, 1), TKCLR_FACE_HOT},
      {xp.get(), false, true, false, CPoint(2, 1), TKCLR_XP_SELFRAME},         // the check box frame
      {classic.get(), true, false, false, CPoint(60, 1), COLOR_HIGHLIGHT},
      {classic.get(), false, false, false, CPoint(60, 1), TKCLR_FACE},
  };
  for (const auto& c : cases) {
    TestCanvas canvas(120, 22);
    c.pm->PaintMenuItem(canvas.dc, item(c.selected, c.checked, c.rarely));
    EXPECT_EQ(canvas.Pixel(c.at.x, c.at.y), c.pm->GetColor(c.color)) << c.color << " at " << c.at.x << "," << c.at.y;
  }
}

TEST(Styles, GripperAndGlyphs) {
  auto classic = Make(false);
  TestCanvas canvas(14, 40);
  // The empty second rectangle and empty text describe a gripper without a caption. The third flag
  // is true here and for the other upright grippers in this file.
  GripperPaintData gripper(nullptr, 0, CRect(0, 0, 14, 40), CRect(0, 0, 0, 0), false, false, true, false, "");
  classic->PaintGripper(canvas.dc, gripper);
  // Two etched lines, three pixels apart.
  EXPECT_EQ(canvas.Pixel(4, 10), classic->GetColor(TKCLR_HILIGHT));
  EXPECT_EQ(canvas.Pixel(6, 10), classic->GetColor(TKCLR_SHADOW));
  EXPECT_EQ(canvas.Pixel(7, 10), classic->GetColor(TKCLR_HILIGHT));
  EXPECT_EQ(canvas.Pixel(9, 10), classic->GetColor(TKCLR_SHADOW));
  // Past the second line the canvas is still white: the classic gripper does not fill its
  // background.
  EXPECT_EQ(canvas.Pixel(11, 10), RGB(255, 255, 255));

  // The flat style's dotted gripper: every second row of a 3-pixel strip, at both depths.
  for (int depth : {32, 8}) {
    // Comes before Make so that the manager loads its colours with this depth in force.
    ScreenDepth screen(depth);
    auto xp = Make(true);
    TestCanvas strip(14, 40);
    // At 8 bits the gaps come out in the DC's text colour, so the test sets that colour itself
    // instead of leaning on a default.
    strip.dc.SetTextColor(RGB(0, 0, 0));
    strip.dc.SetBkColor(RGB(255, 255, 255));
    GripperPaintData plain(nullptr, 0, CRect(0, 0, 14, 40), CRect(0, 0, 0, 0), false, false, true, false, "");
    xp->PaintGripper(strip.dc, plain);
    const COLORREF face = GetSysColor(COLOR_BTNFACE), shadow = GetSysColor(COLOR_3DSHADOW);
    // Above 8 bits a dot is one part shadow to two parts face, per channel with integer division:
    // a shadow of 160 on a face of 220 gives (160 + 440) / 3 = 200. At 8 bits there is no blend
    // and the dot is the face colour itself.
    const COLORREF dot = depth > 8 ? RGB((GetRValue(shadow) + 2 * GetRValue(face)) / 3,
                                         (GetGValue(shadow) + 2 * GetGValue(face)) / 3,
                                         (GetBValue(shadow) + 2 * GetBValue(face)) / 3)
                                   : xp->GetColor(TKCLR_FACE);  // set bits: the background the fill left
    const COLORREF gap = depth > 8 ? xp->GetColor(TKCLR_FACE) : RGB(0, 0, 0);  // clear bits: the text colour
    // Two rows are left free at either end of the 40, and dots sit on the even rows, starting at
    // row 2.
    for (int y = 2; y < 38; ++y) EXPECT_EQ(strip.Pixel(7, y), y % 2 == 0 ? dot : gap) << depth << " row " << y;
    // Columns 5 and 9 border the strip, which occupies 6 to 8 around the sampled column 7.
    EXPECT_EQ(strip.Pixel(5, 10), xp->GetColor(TKCLR_FACE)) << depth;
    EXPECT_EQ(strip.Pixel(9, 10), xp->GetColor(TKCLR_FACE)) << depth;
  }

  // Commands other than the five system ones draw nothing.
  for (bool xp : {false, true}) {
    auto pm = Make(xp);
    TestCanvas blank(20, 20);
    pm->PaintSysCommandGlyph(blank.dc, SC_MOVE, CRect(0, 0, 20, 20), false, false, true);
    TestCanvas white(20, 20);
    EXPECT_TRUE(SamePixels(blank, white));
  }
}

namespace {

// Every element of a style, on one canvas.
void DrawGallery(CTkPaintManager* pm, TestCanvas& c, const char* skinText) {
  CDC& dc = c.dc;
  CTkCommandIcon icon = BlueIcon();
  // Covers raised and flat buttons at rest, hovered and pushed, one disabled, and focus on the
  // last.
  const ButtonState states[] = {{false, false, false, true, false}, {false, true, false, true, false},
                                {false, true, true, true, false},   {false, false, false, false, false},
                                {true, false, false, true, false},  {true, true, false, true, false},
                                {true, true, true, true, true}};
  // Buttons are 56 wide at a pitch of 60, so the seventh spans 364 to 420 and ends exactly at the
  // canvas edge. An eighth state would fall outside the picture.
  int x = 4;
  for (const auto& s : states) {
    pm->PaintPushButton(dc, Button(CRect(x, 4, x + 56, 26), "&Save", nullptr, s));
    pm->PaintPushButton(dc, Button(CRect(x, 30, x + 56, 52), "", &icon, s));
    // An upright button, 22 wide and 56 high. The flag after the second null pointer and zero is
    // false here, where Button passes true for horizontal ones.
    PaintButtonData vertical(nullptr, 0, CRect(x + 18, 56, x + 40, 112), "&Open", nullptr, 5, nullptr, 0, false,
                             s.flat, s.hover, s.pushed, false, s.enabled, true, false, false, false, false);
    pm->PaintPushButton(dc, vertical);
    x += 60;
  }
  // Default, split with the arrow pressed, drop-down, whole-button pressed.
  PaintButtonData def(nullptr, 0, CRect(4, 116, 60, 138), "Default", nullptr, 5, nullptr, 0, true, false, false,
                      false, false, true, true, false, true, false, false);
  pm->PaintPushButton(dc, def);
  PaintButtonData split(nullptr, 0, CRect(64, 116, 124, 138), "Split", nullptr, 5, nullptr, 0, true, true, true, true,
                        false, true, true, false, false, true, false);
  // Split mode is a member set after construction. The drop-down button below leaves it alone,
  // which gives the picture both kinds of arrow button.
  split.m_bSplitMode = true;
  pm->PaintPushButton(dc, split);
  PaintButtonData drop(nullptr, 0, CRect(128, 116, 188, 138), "Drop", &icon, 5, nullptr, 0, true, true, true, false,
                       false, true, true, false, false, true, false);
  pm->PaintPushButton(dc, drop);
  // Copying drop keeps its icon and state, so the two buttons differ only in position and in the
  // modes set here.
  PaintButtonData whole = drop;
  whole.m_rect = CRect(192, 116, 252, 138);
  whole.m_bSplitMode = true;
  whole.m_bWholePressed = true;
  pm->PaintPushButton(dc, whole);
  // Without a skin text this row stays empty. With one, k = 0 is a transparent button at rest, 1
  // is hovered, 2 is pushed and 3 is opaque at rest.
  if (skinText) {
    for (int k = 0; k < 4; ++k)
      pm->PaintPushButton(dc, Button(CRect(256 + k * 28, 116, 280 + k * 28, 138), skinText, nullptr,
                                     {true, k == 1, k == 2, true, false}, k == 0));
  }

  // Menu items.
  const struct {
    const char* text;
    bool popup, selected, checked, radio, enabled, rarely;
    CTkCommandIcon* icon;
  } items[] = {{"&Open", false, false, false, false, true, false, &icon},
               {"&Selected", true, true, false, false, true, false, nullptr},
               {"Checked", false, false, true, false, true, false, nullptr},
               {"Radio", false, true, false, true, true, false, nullptr},
               {"Disabled", false, false, false, false, false, false, &icon},
               {"Rarely used", false, false, false, false, true, true, nullptr},
               {"Also rare", true, false, true, false, true, true, nullptr}};
  // Seven rows of 22 bring y from 144 to 298, and the separator takes it to 306. The positions
  // below are all derived from y, so adding a row moves the rest of the menu down and changes the
  // stored pictures.
  int y = 144;
  for (size_t k = 0; k < sizeof items / sizeof items[0]; ++k) {
    const auto& i = items[k];
    // Rows 5 and 6 are the two neighbouring rarely used items; the last two flags mark the second
    // and the first of that pair.
    MenuItemPaintData d(nullptr, 0, CRect(8, y, 208, y + 22), 24, i.text, "Ctrl+O", i.icon, 0, i.popup, i.selected,
                        i.checked, i.radio, false, i.enabled, i.rarely, k == 6, k == 5);
    // Set on row 1 only. Row 6 is a popup as well but is drawn without the submenu glyph, so both
    // forms appear.
    d.m_bSubmenuGlyph = k == 1;
    pm->PaintMenuItem(dc, d);
    y += 22;
  }
  pm->PaintMenuSeparator(dc, CRect(8, y, 208, y + 8), 24, false);
  y += 8;
  // The trailing rectangle and text give the row an edit field, inset 4 pixels from the top and
  // bottom of the 24-pixel row.
  MenuItemPaintData edit(nullptr, 0, CRect(8, y, 208, y + 24), 24, "Find", "", nullptr, 0, true, true, false, false,
                         false, true, false, false, false, CRect(60, y + 4, 180, y + 20), "text");
  pm->PaintMenuItem(dc, edit);
  pm->PaintMenuExpandButton(dc, CRect(8, y + 26, 208, y + 40), false, 0, nullptr, 0);
  pm->PaintMenuExpandButton(dc, CRect(8, y + 42, 208, y + 56), true, 0, nullptr, 0);
  // With y at 306 the border ends at 366, 4 pixels below the second expand button and well above
  // the tabs, which begin at 420.
  pm->PaintMenuBorder(dc, CRect(4, 140, 212, y + 60), 0, 0);

  // Bars: grippers, captions, separators, chevrons, frames.
  const int bx = 220;
  GripperPaintData g1(nullptr, 0, CRect(bx, 144, bx + 10, 190), CRect(0, 0, 0, 0), false, false, true, false, "");
  pm->PaintGripper(dc, g1);
  GripperPaintData g2(nullptr, 0, CRect(bx + 14, 144, bx + 80, 154), CRect(0, 0, 0, 0), false, false, false, false, "");
  pm->PaintGripper(dc, g2);
  GripperPaintData c1(nullptr, 0, CRect(bx + 14, 158, bx + 140, 176), CRect(bx + 16, 158, bx + 100, 176), true, false,
                      false, true, "Active");
  pm->PaintGripper(dc, c1);
  GripperPaintData c2(nullptr, 0, CRect(bx + 14, 180, bx + 140, 198), CRect(bx + 16, 180, bx + 100, 198), false,
                      false, false, true, "Inactive");
  pm->PaintGripper(dc, c2);
  // The caption running down a side: the rectangle is tall, the upright flag is set and the text
  // area leaves out 6 pixels at the top and 4 at the bottom.
  GripperPaintData c3(nullptr, 0, CRect(bx + 144, 144, bx + 162, 240), CRect(bx + 144, 150, bx + 162, 236), true,
                      false, true, true, "Side");
  pm->PaintGripper(dc, c3);
  pm->PaintBarSeparator(dc, CRect(bx, 200, bx + 8, 222), true, false, nullptr, 0);
  pm->PaintBarSeparator(dc, CRect(bx + 12, 206, bx + 40, 214), false, false, nullptr, 0);
  pm->PaintChevronButton(dc, CRect(bx + 44, 200, bx + 58, 222), true, false, true, false, true, nullptr, 0, false);
  pm->PaintChevronButton(dc, CRect(bx + 62, 200, bx + 76, 222), true, true, false, false, false, nullptr, 0, false);
  pm->PaintChevronButton(dc, CRect(bx + 80, 200, bx + 102, 214), false, false, true, true, true, nullptr, 0, false);
  // The first two buttons carry the close glyph and the last two the pin. They are 15 wide at a
  // pitch of 18, and the state flags differ from button to button.
  for (int k = 0; k < 4; ++k) {
    NcButtonPaintData nc(nullptr, 0, CRect(bx + k * 18, 226, bx + k * 18 + 15, 240),
                         k < 2 ? TKGLYPH_CLOSE : TKGLYPH_PIN, k == 1, k == 2, k != 3, k == 1, k == 1, false);
    pm->PaintNcAreaButton(dc, nc);
  }
  pm->PaintSysCommandGlyph(dc, SC_MINIMIZE, CRect(bx + 76, 226, bx + 90, 240), false, false, true);
  pm->PaintSysCommandGlyph(dc, SC_RESTORE, CRect(bx + 92, 226, bx + 106, 240), true, false, true);
  pm->PaintSysCommandGlyph(dc, SC_CLOSE, CRect(bx + 108, 226, bx + 122, 240), false, false, false);
  // The second rectangle is the inner edge of the frame: 6 pixels in for this one, 4 for the next.
  pm->PaintDockingFrame(dc, DockingFramePaintData(nullptr, 0, CRect(bx, 246, bx + 70, 290),
                                                  CRect(bx + 6, 252, bx + 64, 284), true, false, false));
  pm->PaintDockingFrame(dc, DockingFramePaintData(nullptr, 0, CRect(bx + 74, 246, bx + 144, 290),
                                                  CRect(bx + 78, 250, bx + 140, 286), false, false, false));
  ControlFramePaintData combo(nullptr, 0, CRect(bx, 296, bx + 90, 316), true, false, true);
  pm->PaintComboFrame(dc, combo);
  ControlFramePaintData combo2(nullptr, 0, CRect(bx + 96, 296, bx + 186, 316), false, false, true);
  pm->PaintComboFrame(dc, combo2);
  TextFieldPaintData field(nullptr, 0, DT_SINGLELINE, "600000", CRect(bx, 322, bx + 90, 342),
                           CRect(bx + 2, 324, bx + 70, 340), true, false, false, true);
  pm->PaintToolbarTextField(dc, field);
  ControlFramePaintData frame(nullptr, 0, CRect(bx + 104, 326, bx + 180, 340), false, false, true);
  // Focus is a member set after construction, as with the split mode of buttons.
  frame.m_bFocused = true;
  pm->PaintControlFrame(dc, frame);
  pm->PaintControlBarBorders(dc, BarBordersPaintData(nullptr, 0, 0, CBRS_BORDER_ANY | CBRS_BORDER_3D,
                                                     CRect(bx + 150, 246, bx + 190, 290)));
  pm->PaintDropMarker(dc, CRect(bx + 196, 246, bx + 204, 290), true, true);

  // Tabs.
  pm->PaintTabClientArea(dc, CRect(4, 420, 212, 460), 0, CRect(4, 420, 212, 440), 2, false);
  const char* tabs[] = {"Quotes", "Charts", "News"};
  // Tabs are 62 wide at a pitch of 64, from 8 to 198, inside the client area that ends at 212. The
  // flags vary with k, and only the first tab has an icon.
  for (int k = 0; k < 3; ++k)
    pm->PaintTabItem(dc, CRect(8 + k * 64, 440, 70 + k * 64, 458), true, false, k == 1, k == 0, k == 2, k == 2, true,
                     0, nullptr, tabs[k], k == 0 ? &icon : nullptr);
  pm->PaintTabPaneFrame(dc, CRect(4, 462, 212, 472), 0, 0);
}

}  // namespace

// Paints the gallery once per style and depth, and once more with skin pictures, and compares each
// canvas with its own reference file. Moving an element or changing a colour in DrawGallery
// therefore affects several stored pictures at once.
TEST(StylesGallery, EveryElementInBothStyles) {
  // Skin pictures for the buttons named "Skin": a rest picture and a hot one.
  WriteFileBytes(SkinImageFile("Skin.bmp"), BmpBytes(24, 24, 22));
  // At 12 x 11 this picture is half the size of the 24 x 22 skin buttons, so it has to be
  // stretched, while the rest picture fits exactly. It also puts an 8-bit file with a colour table
  // through the painter.
  WriteFileBytes(SkinImageFile("Skin2.bmp"), BmpBytes(8, 12, 11));
  const struct {
    bool xp;
    const char* skin;
    int depth;  // the screen's depth
    const char* name;
  } cases[] = {{false, nullptr, 32, "gallery_classic.png"},
               {true, nullptr, 32, "gallery_xp.png"},
               {true, "Skin", 32, "gallery_xp_skins.png"},
               {false, nullptr, 8, "gallery_classic_8bit.png"},
               {true, nullptr, 8, "gallery_xp_8bit.png"}};
  for (const auto& c : cases) {
    // Declared first so that the depth applies while the manager loads its colours and the canvas
    // is made; being destroyed last, it also outlives both.
    ScreenDepth screen(c.depth);
    auto pm = Make(c.xp);
    TestCanvas canvas(420, 480, RGB(236, 233, 216));
    DrawGallery(pm.get(), canvas, c.skin);
    // An empty result means agreement. Otherwise the text tells what went wrong, which includes a
    // missing reference, so a new case fails until a run with the write switch on has stored its
    // picture.
    EXPECT_EQ(CheckSnapshot(canvas, c.name), "");
  }
}
