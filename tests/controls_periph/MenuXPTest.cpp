// The XP look of pop-up menus: colour arithmetic, preparing, measuring, painting, mnemonics.
#include <gtest/gtest.h>

#include "ControlsTestUtil.h"
#include "controls/bars/MenuXP.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

struct AdjustCase {
  COLORREF in;
  int light, sat;
  COLORREF out;
};

TEST(MenuXP, AdjustColorHlsMatchesHandComputedValues) {
  // A negative lightness scales down, 255 * 0.82 = 209.1, giving 209; a positive one goes that
  // share of the way to white, so red at 0.5 with 50 becomes 0.75, or (255, 127, 127). Fractions
  // are cut, as 127.5 becomes 127, and a pure 255 may come back as 254 even without any change.
  const AdjustCase cases[] = {
      {RGB(255, 255, 255), -18, 0, RGB(209, 209, 209)},  // grey: only the lightness moves down
      {RGB(0, 0, 0), 50, 0, RGB(127, 127, 127)},         // grey: lightness half way up
      {RGB(255, 0, 0), 0, 0, RGB(254, 0, 0)},            // red max, hue 360 kept
      {RGB(0, 255, 0), 0, 0, RGB(0, 254, 0)},            // green max
      {RGB(0, 0, 255), 0, 0, RGB(0, 0, 254)},            // blue max
      {RGB(255, 128, 0), 0, 0, RGB(254, 125, 0)},        // hue above 360 wraps, rising edge
      {RGB(255, 0, 0), 50, 0, RGB(255, 127, 127)},       // lighter red: l > 0.5 branch
      {RGB(255, 0, 0), 0, -100, RGB(127, 127, 127)},     // no saturation left: grey
  };
  for (const AdjustCase& c : cases)
    EXPECT_EQ(AdjustColorHls(c.in, c.light, c.sat), c.out)
        << std::hex << c.in << " " << std::dec << c.light << "," << c.sat;
}

TEST(MenuXP, ItemHeightFollowsTextHeight) {
  // The height is the text height plus 6 but at least 20: 12 would give 18 and is raised, 14 gives
  // exactly 20, and 15 gives 21.
  const int cases[][2] = {{12, 20}, {14, 20}, {15, 21}, {16, 22}};
  for (auto& c : cases) EXPECT_EQ(MenuItemHeightXP(c[0]), c[1]) << c[0];
}

TEST(MenuXP, WindowMark) {
  HWND h = MakeParent();
  EXPECT_FALSE(IsMenuXPWindow(h));
  SetMenuXPWindow(h, TRUE);
  EXPECT_TRUE(IsMenuXPWindow(h));
  SetMenuXPWindow(h, FALSE);
  EXPECT_FALSE(IsMenuXPWindow(h));
  ResetAll();
}

// A plain tool bar control with coloured 16x16 images for commands 101 and 103 (103 has no image).
struct ImageBar {
  HWND hwnd = nullptr;
  HIMAGELIST list = nullptr;
  CWnd wnd;
  // Builds the bar and publishes it through g_pMainToolBar, so that menu items with the same
  // command ids can find their images. An ImageBar must therefore exist before the menu is
  // painted.
  explicit ImageBar(HWND parent) {
    hwnd = MakeChild(TOOLBARCLASSNAME, "", 0, 0, 0, 200, 26, parent, 900);
    // The tool bar has to know the size of TBBUTTON before any buttons are added.
    SendMessage(hwnd, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    list = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 2, 0);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, 32, 16);
    HGDIOBJ old = SelectObject(mem, bmp);
    // Each coloured square leaves a margin of 2 in its 16x16 half; the white around it becomes
    // transparent through the mask.
    RECT all{0, 0, 32, 16}, a{2, 2, 14, 14}, b{18, 2, 30, 14};
    FillRect(mem, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0)), green = CreateSolidBrush(RGB(0, 160, 0));
    FillRect(mem, &a, red);
    FillRect(mem, &b, green);
    // The bitmap must not be selected in a DC while the image list copies it.
    SelectObject(mem, old);
    ImageList_AddMasked(list, bmp, RGB(255, 255, 255));
    DeleteObject(red), DeleteObject(green), DeleteObject(bmp), DeleteDC(mem), ReleaseDC(nullptr, screen);
    SendMessage(hwnd, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(list));
    // The first number is the image index: 101 gets the red square, 104 the green one, and -1
    // leaves 103 without an image.
    TBBUTTON buttons[] = {{0, 101, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0}, {-1, 103, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0},
                          {1, 104, TBSTATE_ENABLED, BTNS_BUTTON, {}, 0, 0}};
    SendMessage(hwnd, TB_ADDBUTTONS, 3, reinterpret_cast<LPARAM>(buttons));
    wnd.Attach(hwnd);
    g_pMainToolBar = &wnd;
  }
  ~ImageBar() {
    // The global points at the member wnd, so it is cleared before that object goes away.
    g_pMainToolBar = nullptr;
    wnd.Detach();
  }
};

int GuiTextHeight() {
  // Measures on a screen DC with the font the expected sizes are based on, and puts the old font
  // back before the DC is released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GuiFont());
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return tm.tmHeight;
}

int GuiTextWidth(const char* s) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GuiFont());
  SIZE sz{};
  GetTextExtentPoint32(dc, s, int(strlen(s)), &sz);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return sz.cx;
}

MENUITEMINFO InfoAt(HMENU m, int pos) {
  MENUITEMINFO mii{};
  mii.cbSize = sizeof mii;
  mii.fMask = MIIM_FTYPE | MIIM_DATA | MIIM_STATE | MIIM_ID;
  // Looks items up by position, since a separator has no useful id and a submenu item isn't named
  // by a command.
  GetMenuItemInfo(m, UINT(pos), TRUE, &mii);
  return mii;
}

TEST(MenuXP, PreparationMakesItemsOwnerDrawnWithTheirSizes) {
  HWND parent = MakeParent();
  CWnd owner;
  owner.Attach(parent);
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 201, "Inner");
  HMENU m = CreatePopupMenu();
  // Must be wider than 255 pixels, to show that only the low byte of the accelerator width
  // survives in the measured size.
  const char* longAccel = "Ctrl+Shift+Alt+Something very long indeed, wider than 255 pixels";
  std::string openText = std::string("&Open\t") + longAccel;
  AppendMenu(m, MF_STRING, 101, openText.c_str());
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);
  AppendMenu(m, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More");
  AppendMenu(m, MF_STRING, 102, "E&xit");

  InitMenuPopupXP(&owner, m, FALSE);
  EXPECT_FALSE(IsMenuOwnerDrawXP(m)) << "a window without the mark keeps the plain look";

  InitMenuPopupXP(&owner, m, TRUE);
  EXPECT_TRUE(IsMenuOwnerDrawXP(m));
  int t = GuiTextHeight();
  int accel = GuiTextWidth(longAccel);
  ASSERT_GT(accel, 255);
  // The labels are measured without their '&', which marks the mnemonic and takes no width.
  int label = std::max({GuiTextWidth("Open"), GuiTextWidth("More"), GuiTextWidth("Exit")});
  // The first round checks a fresh preparation, the second the state after InitMenuPopupXP has met
  // items that are already owner-drawn and could lose their text.
  for (int pass = 0; pass < 2; ++pass) {  // a second preparation keeps the items as they are
    for (int pos : {0, 2, 3}) {
      MENUITEMINFO mii = InfoAt(m, pos);
      EXPECT_TRUE(mii.fType & MFT_OWNERDRAW) << pos;
      // The structure has no menu handle, so besides the id the item data is all that
      // MeasureItemXP gets to work from.
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, mii.wID, 0, 0, mii.dwItemData};
      ASSERT_TRUE(MeasureItemXP(&mis));
      EXPECT_EQ(int(mis.itemHeight), MenuItemHeightXP(t)) << pos;
      // Every item gets the same width, from the widest label and the widest accelerator, so the
      // columns line up. An accelerator of 300 pixels would count as 300 & 0xFF = 44.
      EXPECT_EQ(int(mis.itemWidth), label + (accel & 0xFF) + 42) << pos;
    }
    MENUITEMINFO sep = InfoAt(m, 1);
    // For a separator the item data is its height alone: a text height of 16 gives 16 / 2 + 2 =
    // 10.
    EXPECT_EQ(sep.dwItemData, ULONG_PTR(t / 2 + 2));
    // "E&xit" is at position 3, counting the separator, and that position is the low word of the
    // result.
    EXPECT_EQ(MenuCharXP(m, 'x', MF_POPUP), MAKELRESULT(3, MNC_EXECUTE)) << "text kept after pass " << pass;
    InitMenuPopupXP(&owner, m, TRUE);
  }
  // Another control type must be refused whatever its item data holds.
  MEASUREITEMSTRUCT notMenu{ODT_BUTTON, 1, 1, 0, 0, 0x00100314};
  EXPECT_FALSE(MeasureItemXP(&notMenu));
  // Destroying the menu also destroys the submenu attached to it, so sub needs no call of its own.
  DestroyMenu(m);
  owner.Detach();
  ResetAll();
}

TEST(MenuXP, Mnemonics) {
  // The label under test is the second item, so a match returns position 1 and 0 means no match.
  // Case doesn't matter, and flags of 0 are accepted, while MF_MOUSESELECT alone is not.
  struct Case {
    const char* label;
    UINT ch;
    UINT flags;
    LRESULT result;
  } cases[] = {
      {"&Open", 'o', MF_POPUP, MAKELRESULT(1, MNC_EXECUTE)},
      {"&Open", 'O', 0, MAKELRESULT(1, MNC_EXECUTE)},
      {"A&&B", 'b', MF_POPUP, 0},                          // a doubled '&' is no marker
      {"Save &As\tCtrl+&Q", 'q', MF_POPUP, 0},             // the accelerator part has no mnemonic
      {"&Open", 'o', MF_POPUP | MF_SYSMENU, 0},            // not for the system menu
      {"&Open", 'o', MF_MOUSESELECT, 0},                   // not a pop-up
      {"Open", 'o', MF_POPUP, 0},
  };
  for (const Case& c : cases) {
    HMENU m = CreatePopupMenu();
    AppendMenu(m, MF_STRING, 10, "&Zero");
    AppendMenu(m, MF_STRING, 11, c.label);
    // With TRUE the preparation goes ahead even without an owner window.
    InitMenuPopupXP(nullptr, m, TRUE);
    EXPECT_EQ(MenuCharXP(m, c.ch, c.flags), c.result) << c.label << " " << char(c.ch);
    DestroyMenu(m);
  }
}

// Paints each item of a prepared menu into rows of a window, as the menu window would.
struct Painted {
  HWND hwnd;
  int rowHeight;
  int rowWidth = 260;
  // Turns a point within a row into window coordinates: with rows 22 high, y = 3 in row 2 is read
  // at 2 * 22 + 3 = 47.
  COLORREF At(int row, int x, int y) const { return PixelOf(hwnd, x, row * rowHeight + y); }
};

// Needs one state for each menu item, since the vector is indexed without a check. Rows all have
// the full item height, the separator too, so that At can find a row by multiplication.
Painted PaintRows(HMENU m, const std::vector<UINT>& states) {
  HWND hwnd = MakeParent(300, 400);
  Painted p{hwnd, MenuItemHeightXP(GuiTextHeight())};
  HDC dc = GetDC(hwnd);
  for (int i = 0; i < GetMenuItemCount(m); ++i) {
    MENUITEMINFO mii = InfoAt(m, i);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = mii.wID;
    dis.itemAction = ODA_DRAWENTIRE;
    dis.itemState = states[size_t(i)];
    // For menus the Windows convention is that hwndItem carries the menu handle, which is how the
    // painter reaches the item's text and state.
    dis.hwndItem = reinterpret_cast<HWND>(m);
    dis.hDC = dc;
    dis.rcItem = {0, i * p.rowHeight, p.rowWidth, (i + 1) * p.rowHeight};
    dis.itemData = mii.dwItemData;
    EXPECT_TRUE(DrawMenuItemXP(&dis, nullptr)) << i;
  }
  ReleaseDC(hwnd, dc);
  return p;
}

TEST(MenuXP, PaintsItemsInTheFlatLook) {
  HWND parent = MakeParent();
  ImageBar bar(parent);
  HMENU m = CreatePopupMenu();
  AppendMenu(m, MF_STRING, 102, "Plain item\tCtrl+P");                // 0
  AppendMenu(m, MF_STRING, 101, "&Selected with image");              // 1
  AppendMenu(m, MF_STRING | MF_CHECKED, 103, "Checked, no image");    // 2 (image -1 on the bar)
  AppendMenu(m, MF_SEPARATOR, 0, nullptr);                            // 3
  AppendMenu(m, MF_STRING | MF_CHECKED, 105, "Radio");                // 4
  AppendMenu(m, MF_STRING | MF_GRAYED, 104, "Disabled with image");   // 5
  AppendMenu(m, MF_STRING | MF_CHECKED, 106, "Checked, selected");    // 6
  MENUITEMINFO radio{};
  radio.cbSize = sizeof radio;
  radio.fMask = MIIM_FTYPE;
  radio.fType = MFT_RADIOCHECK;
  // The radio type is set before the preparation, because writing fType afterwards would replace
  // the owner-draw flag.
  SetMenuItemInfo(m, 105, FALSE, &radio);
  SetMenuDefaultItem(m, 102, FALSE);
  InitMenuPopupXP(nullptr, m, TRUE);
  // Only the selection is passed in. The checked, radio and greyed rows get 0, so the painter has
  // to read those states from the menu itself.
  Painted p = PaintRows(m, {0, ODS_SELECTED, 0, 0, 0, 0, ODS_SELECTED});
  PumpUntilIdle();
  ASSERT_TRUE(QSaveWindowImage(p.hwnd, OutputPath("menu_xp.png").c_str()));

  COLORREF column = AdjustColorHls(GetSysColor(COLOR_BTNFACE), 20, 0);
  COLORREF body = AdjustColorHls(GetSysColor(COLOR_BTNFACE), 75, 0);
  COLORREF hilite = GetSysColor(COLOR_HIGHLIGHT);
  // Both points are two pixels below the row's top, clear of the text; x = 10 is in the image
  // column and x = 200 far right of it.
  EXPECT_EQ(p.At(0, 10, 2), column);
  EXPECT_EQ(p.At(0, 200, 2), body);
  // The selected item: a highlight frame around the blended fill; its icon lifted at (2, 2).
  EXPECT_EQ(p.At(1, 0, 5), hilite);
  EXPECT_EQ(p.At(1, 100, 2), AdjustColorHls(hilite, 70, -57));
  // The red square covers 2 to 14 within its image, so 8,8 from the image's corner is well inside
  // it.
  EXPECT_EQ(p.At(1, 2 + 8, 2 + 8), RGB(200, 0, 0));
  // The lifted square ends before 2 + 14 = 16 and the shadow, drawn from 4, before 18, so a point
  // at 17 is covered by the shadow alone.
  EXPECT_EQ(p.At(1, 4 + 13, 4 + 13), AdjustColorHls(hilite, 50, -66)) << "the shadow shows below right";
  // The checked item without image: its box, and a dark check mark inside.
  EXPECT_EQ(p.At(2, 1, 1), hilite);
  // The mark's exact shape is left open: one pure black pixel in the inner part of the box is
  // enough.
  bool mark = false;
  for (int x = 5; x < 18; ++x)
    for (int y = 3; y < 16; ++y) mark |= p.At(2, x, y) == RGB(0, 0, 0);
  EXPECT_TRUE(mark);
  EXPECT_EQ(p.At(2, 2, 2), AdjustColorHls(hilite, 70, -57));
  // The separator line at the middle, from 30 in.
  COLORREF line = AdjustColorHls(GetSysColor(COLOR_BTNFACE), -18, 0);
  // The line starts at 30, so x = 40 must show it while x = 25 still has the body colour.
  EXPECT_EQ(p.At(3, 40, p.rowHeight / 2), line);
  EXPECT_EQ(p.At(3, 25, p.rowHeight / 2), body);
  // The radio dot in menu text colour at the box's centre.
  EXPECT_EQ(p.At(4, 12, p.rowHeight / 2), GetSysColor(COLOR_MENUTEXT));
  // The disabled item shows only the grey shadow of its icon, not the icon.
  EXPECT_EQ(p.At(5, 3 + 8, 3 + 8), AdjustColorHls(GetSysColor(COLOR_BTNFACE), -27, 0));
  // A checked selected item's box uses the darker blend.
  EXPECT_EQ(p.At(6, 3, 2), AdjustColorHls(hilite, 50, -50));

  DRAWITEMSTRUCT gone{};
  gone.CtlType = ODT_MENU;
  gone.hwndItem = reinterpret_cast<HWND>(m);
  DestroyMenu(m);
  // A draw request can name a menu that is already gone; it must be turned down, and no DC is
  // given here to paint on.
  EXPECT_FALSE(DrawMenuItemXP(&gone, nullptr));
  gone.CtlType = ODT_BUTTON;
  EXPECT_FALSE(DrawMenuItemXP(&gone, nullptr));
  ResetAll();
}

}  // namespace
