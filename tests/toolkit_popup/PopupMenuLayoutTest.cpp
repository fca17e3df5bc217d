// Popup menu placement against the screen's edges, item and button rectangles, hit codes, and
// the painted menu.
#include "PopupTestSupport.h"
#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// A menu of `count` own commands.
CTkPopupMenuWnd* FillMenu(CTkPopupMenuWnd* menu, HWND target, int count) {
  // The ids cycle through eight consecutive commands, so item 8 has the same id as item 0, and a
  // menu of 80 uses each id ten times. Tests on such a menu must tell items apart by index, not by
  // id.
  menu->CreatePopupMenu(target);
  for (int i = 0; i < count; ++i) menu->InsertSpecItem(ID_PM_OPEN + i % 8, -1, "Item");
  return menu;
}

}  // namespace

// Opens one menu per case and compares its window with the rectangle worked out from the screen
// size, the menu's own content size and the current look's border and shadow, so that the same
// cases hold for each look.
TEST_P(PopupMenuLookTest, PlacementNearTheScreenEdges) {
  const CSize screen = QHeadlessScreenSize();
  const int W = screen.cx, H = screen.cy;
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  struct Case {
    const char* name;
    bool subMenu;
    DWORD flags;
    CPoint pt;
    CRect exclude;  // empty: none
    int count;      // own items; 0: the context menu resource
  };
  // The switch below picks its checks by position in this table, so a case added or moved here
  // needs its number changed there too.
  const Case cases[] = {
      {"context menu in the open", false, 0, {100, 100}, {}, 0},
      {"context menu at the bottom-right corner", false, 0, {W - 10, H - 4}, {}, 0},
      {"drop-down that fits below", false, PMTF_ALIGN_BOTTOM, {200, 122}, {200, 100, 260, 122}, 0},
      {"drop-down near the bottom", false, PMTF_ALIGN_BOTTOM, {200, H - 4}, {200, H - 24, 260, H - 4}, 0},
      {"cascade near the bottom", true, 0, {700, H - 60}, {500, H - 60, 700, H - 37}, 0},
      {"cascade near the right edge", true, 0, {W - 20, 100}, {W - 220, 100, W - 20, 123}, 0},
      {"too tall", false, 0, {100, 100}, {}, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* menu = new CTkPopupMenuWnd;
    menus.push_back(menu);
    if (c.count)
      FillMenu(menu, target->m_hWnd, c.count);
    else
      ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
    // A bare parent, never shown: it only makes the menu count as a sub-menu, together with the
    // cleared top-level flag.
    CTkPopupMenuWnd parent;
    if (c.subMenu) {
      menu->m_nMenuFlags &= ~TKPM_TOPLEVEL;
      menu->m_pParentMenu = &parent;
    }
    const CRect* exclude = c.exclude.IsRectEmpty() ? nullptr : &c.exclude;
    ASSERT_TRUE(Show(menu, c.flags, c.pt, exclude));
    CRect rc;
    menu->GetWindowRect(&rc);
    const CSize size = menu->CalcContentSize();
    // What the window has beyond the items on its lower side: the border and the shadow.
    const int extra = menu->GetShadowSize() + pm->GetMenuBorderSize();
    if (c.count) {
      // The menu asked for y = 100 but gets the full screen height from 0 to H and scrolls; its
      // left edge and width stay as asked.
      EXPECT_EQ(rc, CRect(100, 0, 100 + size.cx, H));
      EXPECT_TRUE(menu->GetMenuFlags() & TKPM_SCROLLING);
      // Skips the unlinking at the end of the loop, which is fine as long as a case with its own
      // items is not a sub-menu.
      continue;
    }
    EXPECT_EQ(rc.Size(), size);
    EXPECT_FALSE(menu->GetMenuFlags() & TKPM_SCROLLING);
    // The index comes from the element's address, so c must stay a reference into the table; a
    // copy would give a meaningless difference.
    switch (&c - cases) {
      case 0:
        EXPECT_EQ(rc.TopLeft(), CPoint(100, 100));
        break;
      case 1:
        EXPECT_EQ(rc.BottomRight(), CPoint(W - 10, H - 4));
        break;  // up and to the left
      case 2:
        EXPECT_EQ(rc.TopLeft(), CPoint(200, 122));
        break;
      case 3:
        EXPECT_EQ(rc.left, 200);
        EXPECT_EQ(rc.bottom, H - 24);  // above the button
        // The flipped side is written back to the track flags, replacing the bottom alignment that
        // was asked for.
        EXPECT_EQ(menu->GetTrackFlags() & PMTF_ALIGN_MASK, DWORD(PMTF_ALIGN_TOP));
        break;
      case 4:
        // The item ends at H - 37. Border and shadow reach past that line so that the contents end
        // level with it: with 2 and 4 pixels the window would end at H - 31.
        EXPECT_EQ(rc.bottom, H - 37 + extra);
        break;  // level with the item's bottom
      case 5:
        // The right edge meets the item's left edge at W - 220 instead of the menu starting at W -
        // 20.
        EXPECT_EQ(rc.right, W - 220);
        break;  // flipped to the item's left
    }
    // The menu stays in the fixture's list after this pass, while the parent is a local that ends
    // with it, so the pointer must go first.
    menu->m_pParentMenu = nullptr;
    menu->DestroyWindow();
  }
}

// Checks that rectangles and hit codes agree. Both use the item's index or a negative code for a
// button: -2 scroll up, -3 scroll down, -4 expand; a hit outside gives -1.
TEST_P(PopupMenuLookTest, ItemRectanglesAndHitCodes) {
  CTkPopupMenuWnd* menu = FillMenu(new CTkPopupMenuWnd, target->m_hWnd, 80);
  menus.push_back(menu);
  // Becomes index 80, after the 80 items with indices 0 to 79.
  ASSERT_TRUE(menu->InsertItem(ID_PM_RARE));  // hidden: the expand button shows
  ASSERT_TRUE(Show(menu, 0, {100, 100}));
  ASSERT_TRUE(menu->GetMenuFlags() & TKPM_SCROLLING);
  ASSERT_TRUE(menu->GetMenuFlags() & TKPM_HIDDEN_ITEMS);
  const CRect A = menu->GetContentArea();
  CRect up, down, expand, item0, item1;
  ASSERT_TRUE(menu->GetItemRect(-2, up));
  ASSERT_TRUE(menu->GetItemRect(-3, down));
  ASSERT_TRUE(menu->GetItemRect(-4, expand));
  ASSERT_TRUE(menu->GetItemRect(0, item0));
  ASSERT_TRUE(menu->GetItemRect(1, item1));
  EXPECT_EQ(item1.top, item0.bottom);
  EXPECT_EQ(down.bottom, expand.top);  // the scroll-down button sits on the expand button
  CRect hidden;
  menu->GetItemRect(80, hidden);
  EXPECT_TRUE(hidden.IsRectEmpty());
  // Scroll positions run from this negative minimum up to 0, the unscrolled state.
  EXPECT_GT(menu->GetMinScrollPos(), -A.Height() * 10);
  EXPECT_LT(menu->GetMinScrollPos(), 0);

  // The points were all taken at scroll position 0. A position of minus one item height moves each
  // item up by one place, so the centre of item 1 then hits item 2, while the place of item 0 is
  // covered by the scroll-up button.
  const struct {
    const char* name;
    int scroll;
    CPoint pt;
    int hit;
  } cases[] = {
      {"outside", 0, {A.right + 2, A.top + 5}, -1},
      {"scroll-up at the top shows the item beneath", 0, up.CenterPoint(), 0},
      {"scroll-up once scrolled", -50, up.CenterPoint(), -2},
      {"scroll-down", 0, down.CenterPoint(), -3},
      {"scroll-down at the end shows the item beneath", menu->GetMinScrollPos(), down.CenterPoint(), 79},
      {"expand button", 0, expand.CenterPoint(), -4},
      {"second item", 0, item1.CenterPoint(), 1},
      {"under the scroll-up button", -item0.Height(), item0.CenterPoint(), -2},
      {"third item scrolled by one", -item0.Height(), item1.CenterPoint(), 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    menu->m_nScrollPos = c.scroll;
    EXPECT_EQ(menu->HitTest(c.pt), c.hit);
  }
  // The edit field is compared with item1, which was measured unscrolled.
  menu->m_nScrollPos = 0;

  // The edit field of an in-place edit item and the arrow strip beside it.
  CString value("12");
  CTkPopupMenuItem& edited = menu->GetItem(1);
  // The item now points to a local string, while the menu lives on in the fixture's list; the
  // pointer is cleared again at the end of the test.
  edited.m_pEditValue = &value;
  edited.m_nEditWidth = 40;
  const CRect field = menu->GetEditFieldRect(1);
  EXPECT_EQ(field.right, item1.right - 1);
  EXPECT_EQ(field.Width(), 40);
  // Both flags start as the opposite of what is expected, so the check fails if HitTest leaves
  // either one unwritten.
  bool bInEdit = false, bInArrow = true;
  EXPECT_EQ(menu->HitTest(field.CenterPoint(), &bInEdit, &bInArrow), 1);
  EXPECT_TRUE(bInEdit);
  EXPECT_FALSE(bInArrow);
  // Three pixels left of the field is still the same item, but no longer the edit part.
  EXPECT_EQ(menu->HitTest(CPoint(field.left - 3, field.top + 2), &bInEdit, &bInArrow), 1);
  EXPECT_FALSE(bInEdit);
  edited.m_pEditValue = nullptr;
}

TEST_P(PopupMenuLookTest, TheLeftAreaShiftsEveryItem) {
  CRect without[3], with[3];
  // Width 0 goes first and gives the reference rectangles for the second pass.
  for (int width : {0, 30}) {
    auto* menu = new CTkPopupMenuWnd;
    menus.push_back(menu);
    ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
    menu->SetLeftAreaWidth(width);
    ASSERT_TRUE(Show(menu, 0, {100, 100}));
    // Starts at item 1, because item 0 is a leading separator, which is not displayed.
    for (int i = 0; i < 3; ++i) menu->GetItemRect(i + 1, width ? with[i] : without[i]);
    if (width) {
      // The target painted its band (magenta) between the border and the items.
      TestCanvas canvas(menu->GetContentArea().Width(), menu->GetContentArea().Height());
      CopyWindow(menu->m_hWnd, canvas);
      // Ten pixels left of the item falls inside the band of 30; two pixels inside the item must
      // be free of its colour.
      EXPECT_EQ(canvas.Pixel(with[0].left - 10, with[0].top + 3), RGB(255, 0, 255));
      EXPECT_NE(canvas.Pixel(with[0].left + 2, with[0].top + 3), RGB(255, 0, 255));
    }
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(with[i].left, without[i].left + 30);
    // Left and right move by the same 30, so the items keep their width and the window grows
    // instead.
    EXPECT_EQ(with[i].right, without[i].right + 30);
    EXPECT_EQ(with[i].top, without[i].top);
  }
}

TEST_F(PopupMenuTest, OwnerDrawnItemsAreOfferedToTheTarget) {
  CTkPopupMenuWnd* menu = NewMenu(IDM_POPUP);
  target->nDrawItemAnswer = 1;
  ASSERT_TRUE(Show(menu, PMTF_OWNERDRAW, {100, 100}));
  // Every displayed item but the separators.
  EXPECT_EQ(std::count(target->log.begin(), target->log.end(), "draw item"), 6);
}

TEST_P(PopupMenuLookTest, PaintedMenus) {
  // The menus open over a window of the tool bars' colour, so that their shadows darken known
  // pixels: the button's shadow beside a dropped-down menu is that colour darkened, not black.
  const COLORREF kBar = RGB(213, 209, 202);
  CBrush barBrush(kBar);
  CWnd background;
  ASSERT_TRUE(background.CreateEx(0, AfxRegisterWndClass(0, nullptr, static_cast<HBRUSH>(barBrush.GetSafeHandle())),
                                  "background", WS_POPUP | WS_VISIBLE, CRect(200, 50, 600, 450), target, 0));
  // The background has to be painted before a menu opens over it, since the shadow checks compare
  // with its colour.
  PumpUntilIdle();
  const struct {
    const char* name;
    DWORD flags;
    bool combined;
  } cases[] = {
      {"popup_menu.png", 0, false},
      {"popup_dropdown_combined.png", PMTF_ALIGN_BOTTOM | PMTF_COMBINE, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTkPopupMenuWnd* menu = NewMenu(IDM_POPUP);
    menu->UpdateCmdUI();
    // The highlighted item is held both as a flag on the item and as the menu's index, so the two
    // are set together.
    menu->GetItem(2).m_nFlags |= TKPMI_CURRENT;
    menu->m_nCurIndex = 2;
    const CRect button(300, 100, 360, 122);
    ASSERT_TRUE(Show(menu, c.flags, c.combined ? CPoint(300, 122) : CPoint(300, 100), c.combined ? &button : nullptr));
    EXPECT_EQ(menu->GetCombinedEdge(), c.combined ? 1 : 0);
    CRect rc;
    menu->GetWindowRect(&rc);
    TestCanvas canvas(rc.Width(), rc.Height());
    CopyWindow(menu->m_hWnd, canvas);
    if (c.combined) {
      // Without a shadow there would be no strip beside the button to sample.
      ASSERT_GT(menu->GetShadowSize(), 0);
      // The darkest column of the strip right of the button, halfway down.
      const COLORREF shaded = canvas.Pixel(button.right - rc.left, button.CenterPoint().y - rc.top);
      // Checks each colour channel by itself: with 213 underneath, a value from 106 to 213 passes,
      // which rules out a black shadow.
      for (int shift : {0, 8, 16}) {
        const int under = int((kBar >> shift) & 0xFF), got = int((shaded >> shift) & 0xFF);
        EXPECT_LE(got, under) << shift;
        EXPECT_GE(got, under / 2) << shift;
      }
      // The range above also admits the unchanged colour, so this is what proves that the strip
      // was darkened.
      EXPECT_NE(shaded, kBar);
    }
    EXPECT_EQ(CheckSnapshot(canvas, Picture(c.name).c_str()), "");
    // Closed before the next case opens its menu over the same background.
    menu->DestroyWindow();
  }
  background.DestroyWindow();
}
