// The gradient style's drawing around bars, with the plain colour set (no task-band theme):
// what shows behind windows on docked and floating tool bars and on the frame's dock bars,
// rounded bar ends, separators, gripper dots, borders and the flat look at 256 colours.
#include "BarTestSupport.h"
#include "TkTestUtil.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerOffice2003.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {

// The filler the canvases start with. A pixel that still has this colour was not painted, which is
// how the tests tell "left alone" from "drawn".
constexpr COLORREF kCanvas = RGB(255, 0, 255);

// Channels within a few steps: stretching blends neighbouring pixels of the gradient.
bool Near(COLORREF a, COLORREF b, int tolerance = 6) {
  // Each channel is compared on its own: with a tolerance of 6, 100 matches 106 but not 107,
  // however close the other two channels are.
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// The bits are rows of kBitmapSize pixels with red in bits 16 to 23, while a COLORREF has red in
// its lowest byte, so the channels are picked out one by one: 0x00112233 gives RGB(0x11, 0x22,
// 0x33). There is no range check; x and y must lie between 0 and kBitmapSize - 1.
COLORREF BitmapPixel(const CTkPaintManagerOffice2003& pm, int nWhich, int x, int y) {
  const DWORD px = pm.GetGradientBits(nWhich)[y * CTkPaintManagerOffice2003::kBitmapSize + x];
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

}  // namespace

// Makes the gradient paint manager current for each test and builds the bars and plain child
// windows it is asked to paint for. The tests mostly call the paint methods directly on a canvas
// and read pixels back, instead of looking at the screen.
class Office2003DrawingTest : public ControlBarTest {
 protected:
  void SetUp() override {
    ControlBarTest::SetUp();
    TkPaintManagerHolder().SelectPaintManager(RUNTIME_CLASS(CTkPaintManagerOffice2003));
    // The cast holds only because the line before has just selected this very class.
    pm = static_cast<CTkPaintManagerOffice2003*>(ToolkitAutoPtrGet());
    ASSERT_TRUE(pm->HasGradientBitmaps());
    EnableFrameDocking(frame);
  }
  void TearDown() override {
    // The children go before the base class tears down the bars and the frame they stand on. A
    // child whose parent the test has already destroyed has no window left; only its object is
    // then deleted here.
    for (CWnd* child : children) child->DestroyWindow(), delete child;
    ControlBarTest::TearDown();
    // The cast picks the overload that takes a paint manager instead of a runtime class. It comes
    // last, when the windows that could still ask for colours have been torn down.
    TkPaintManagerHolder().SelectPaintManager(static_cast<CTkPaintManager*>(nullptr));
  }
  // Creates a tool bar with three buttons and docks it at the given dock bar; 0 means a floating
  // bar instead. The bar goes into the base fixture's list.
  CTkToolControlBar* ToolBar(UINT nDockBarID) {
    auto* bar = new CTkToolControlBar;
    bars.push_back(bar);
    // The bar is already in the list here, so the first one gets ID 0xE961 and the second 0xE962,
    // and two bars in one test never share an ID.
    EXPECT_TRUE(bar->Create(nullptr, frame, 0xE960 + UINT(bars.size()),
                            WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    const UINT ids[] = {0xE101, 0xE102, 0xE103};
    bar->SetButtons(ids, 3);
    bar->EnableDocking(CBRS_ALIGN_ANY);
    if (nDockBarID)
      frame->DockControlBar(bar, nDockBarID);
    else
      frame->FloatControlBar(bar, CPoint(300, 300));
    // The layout and the pending messages have to be done before a test reads the bar's
    // rectangles.
    frame->RecalcLayout();
    PumpUntilIdle();
    return bar;
  }
  // The child lies at (2, 2) in its parent. The tests count on this offset when they turn a
  // child's coordinates into the bar's.
  CWnd* ChildOf(CWnd* parent) {
    auto* child = new CWnd;
    children.push_back(child);
    EXPECT_TRUE(child->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, 2, 2, 20, 12, parent->m_hWnd,
                                nullptr));
    return child;
  }

  CTkPaintManagerOffice2003* pm = nullptr;
  std::vector<CWnd*> children;
};

TEST_F(Office2003DrawingTest, WindowsOnBarsShowTheGradientOfWhatTheyStandOn) {
  CTkToolControlBar* floating = ToolBar(0);
  ASSERT_TRUE(floating->IsFloating());
  CWnd* onFloating = ChildOf(floating);
  CRect rcBar;
  floating->GetClientRect(&rcBar);
  TestCanvas canvas(200, 200, kCanvas);
  ASSERT_TRUE(pm->PaintDockerBackground(canvas.dc, onFloating, 0));
  // The child's client origin is (2, 2) in the bar: the bar's top row is at y = -2.
  EXPECT_TRUE(Near(canvas.Pixel(5, 0), pm->GetColor(TKCLR_2003_MENUBAR_TOP), 12)) << std::hex << canvas.Pixel(5, 0);
  // The bar's last row is bottom - 1 in its own coordinates and so bottom - 3 in the child's. For
  // a bar 26 high that is row 25, seen from the child as 23.
  EXPECT_TRUE(Near(canvas.Pixel(5, rcBar.bottom - 3), pm->GetColor(TKCLR_2003_MENUBAR_BOTTOM), 12));

  CTkToolControlBar* docked = ToolBar(AFX_IDW_DOCKBAR_TOP);
  CWnd* onDocked = ChildOf(docked);
  canvas.Fill(kCanvas);
  ASSERT_TRUE(pm->PaintDockerBackground(canvas.dc, onDocked, 0));
  // A docked bar shows the bar gradient, not the menu bar colours of the floating one. Row 0 of
  // the child is row 2 of the bar, slightly past the gradient's start, hence the wider tolerance
  // of 12.
  EXPECT_TRUE(Near(canvas.Pixel(5, 0), BitmapPixel(*pm, CTkPaintManagerOffice2003::barHorz, 0, 0), 12));

  // A window outside any frame has nothing behind it to show.
  CWnd plain;
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  EXPECT_FALSE(pm->PaintDockerBackground(canvas.dc, ChildOf(&plain), 0));
  // The window of the child made above goes down with its parent, before the local object leaves
  // its scope; the child object stays in the list for TearDown.
  plain.DestroyWindow();
}

TEST_F(Office2003DrawingTest, OuterDockBarsShowTheFrameGradientFromItsTopLeft) {
  // An empty dock bar takes up no room, so a bar is docked to give it an area that can be painted.
  ToolBar(AFX_IDW_DOCKBAR_TOP);
  CWnd* dock = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  ASSERT_TRUE(dock && dock->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)));
  CRect rc;
  dock->GetClientRect(&rc);
  TestCanvas canvas(rc.Width(), rc.Height(), kCanvas);
  pm->PaintDockBarClientArea(canvas.dc, rc, dock, 0);
  // The dock bar lies at the frame's client top-left: bitmap pixel (0, 0), colour 3001.
  EXPECT_TRUE(Near(canvas.Pixel(0, 0), pm->GetColor(TKCLR_2003_BAR_DARK)));
  // Any other window gets the face colour.
  CWnd* other = ChildOf(frame);
  canvas.Fill(kCanvas);
  pm->PaintDockBarClientArea(canvas.dc, CRect(0, 0, 10, 10), other, 0);
  EXPECT_EQ(canvas.Pixel(3, 3), pm->GetColor(COLOR_BTNFACE));
}

TEST_F(Office2003DrawingTest, DockedBarIsRoundedAtItsTrailingEndOnly) {
  CTkToolControlBar* bar = ToolBar(AFX_IDW_DOCKBAR_TOP);
  CRect rcWindow;
  bar->GetWindowRect(&rcWindow);
  // In client coordinates the window's left and top are zero or negative. With a left of -3 the
  // viewport origin becomes 3, so client x 0 is drawn at canvas x 3 and the canvas starts at the
  // window's corner.
  bar->ScreenToClient(&rcWindow);
  // The bar's window rectangle drawn into a canvas of its size, its client origin shifted in.
  TestCanvas canvas(rcWindow.Width(), rcWindow.Height(), kCanvas);
  canvas.dc.SetViewportOrg(-rcWindow.left, -rcWindow.top);
  CRect rcClient;
  bar->GetClientRect(&rcClient);
  pm->PaintControlBarClientArea(canvas.dc, rcClient, bar, 0);
  // The shift was only for the painter; the pixels below are counted from the canvas corner.
  canvas.dc.SetViewportOrg(0, 0);
  const int w = rcWindow.Width(), h = rcWindow.Height();
  EXPECT_NE(canvas.Pixel(w / 2, h / 2), kCanvas);
  // The bar gradient at the leading corners; the frame gradient behind the bar at the trailing ones.
  const int last = CTkPaintManagerOffice2003::kBitmapSize - 1;
  EXPECT_TRUE(Near(canvas.Pixel(0, 0), BitmapPixel(*pm, CTkPaintManagerOffice2003::barHorz, 0, 0), 4));
  // The bar gradient's last column is what a square end would show at the top right. Being more
  // than 8 away from it in some channel means that the corner was cut and something else shows
  // through.
  EXPECT_FALSE(Near(canvas.Pixel(w - 1, 0), BitmapPixel(*pm, CTkPaintManagerOffice2003::barHorz, last, 0), 8));
}

TEST_F(Office2003DrawingTest, SeparatorsBordersAndGripperDots) {
  CTkToolControlBar* bar = ToolBar(AFX_IDW_DOCKBAR_TOP);
  TestCanvas canvas(60, 40, kCanvas);
  const COLORREF dark = pm->GetColor(TKCLR_2003_SEPARATOR_DARK), light = pm->GetColor(TKCLR_2003_MENUBAR_TOP);
  // With both flags set the line is vertical and the ground is left as it is. The middle is (10 +
  // 18) / 2 = 14: the dark line lies just before it at 13 and the light one on it.
  pm->PaintBarSeparator(canvas.dc, CRect(10, 0, 18, 30), true, true, bar, 0);  // middle 14
  EXPECT_EQ(canvas.Pixel(13, 10), dark);
  EXPECT_EQ(canvas.Pixel(14, 10), light);
  EXPECT_EQ(canvas.Pixel(13, 2), kCanvas) << "starts 3 below the top";
  EXPECT_EQ(canvas.Pixel(12, 10), kCanvas) << "transparent: no fill";
  // With both flags off the line is horizontal, at rows 33 and 34 around the middle (30 + 38) / 2
  // = 34, and the rest of the rectangle is filled with the face colour.
  pm->PaintBarSeparator(canvas.dc, CRect(30, 30, 60, 38), false, false, bar, 0);  // middle 34
  EXPECT_EQ(canvas.Pixel(40, 33), dark);
  EXPECT_EQ(canvas.Pixel(40, 34), light);
  EXPECT_EQ(canvas.Pixel(40, 31), pm->GetColor(TKCLR_FACE));

  canvas.Fill(kCanvas);
  pm->PaintControlBarBorders(canvas.dc, BarBordersPaintData(bar, 0, 2, 0, CRect(5, 5, 40, 30)));
  EXPECT_EQ(canvas.Pixel(5, 15), pm->GetColor(TKCLR_2003_BORDER));
  // Right and bottom are exclusive, so the lowest row of a rectangle ending at 30 is 29.
  EXPECT_EQ(canvas.Pixel(20, 29), pm->GetColor(TKCLR_2003_BORDER));

  // A horizontal bar's plain gripper: 2 x 2 dots in 3003 over their 3002 shadows.
  CRect rcClient, rcWindow;
  bar->GetClientRect(&rcClient);
  // The gripper is drawn in window coordinates, so the client rectangle goes there by way of the
  // screen. A client origin at (103, 202) in a window at (100, 200) ends up as (3, 2).
  bar->ClientToScreen(&rcClient);
  bar->GetWindowRect(&rcWindow);
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  TestCanvas window(rcWindow.Width(), rcWindow.Height(), kCanvas);
  GripperPaintData gripper(bar, 0, CRect(0, 0, 6, rcWindow.Height()), CRect(), false, false, true, false, nullptr);
  pm->PaintGripper(window.dc, gripper);
  // The dots keep 4 pixels away from the client's top and bottom and repeat every 4. For a client
  // from 2 to 28 this gives bottom 24 and count (24 - 6) / 4 = 4, the remainder dropped.
  const int bottom = rcClient.bottom - 4, count = (bottom - (rcClient.top + 4)) / 4;
  ASSERT_GT(count, 0);
  // x is 3 for the 6 wide gripper. The rows are counted up from the bottom, so what doesn't fill a
  // whole step is left at the top: with bottom 24 and 4 dots the first is at 8, not 6.
  const int x = (6 - 2) / 2 + 1, y = bottom - 4 * count;
  EXPECT_EQ(window.Pixel(x, y), pm->GetColor(TKCLR_2003_GRIPPER_DARK));
  EXPECT_EQ(window.Pixel(x + 1, y + 1), pm->GetColor(TKCLR_2003_GRIPPER_DARK));
  // The shadow is the same dot moved by one pixel both ways. The dark dot covers most of it, and
  // this corner is where the light colour remains visible.
  EXPECT_EQ(window.Pixel(x + 2, y + 2), pm->GetColor(TKCLR_2003_GRIPPER_LIGHT));
  EXPECT_EQ(window.Pixel(x, y + 4), pm->GetColor(TKCLR_2003_GRIPPER_DARK)) << "pitch 4";
}

TEST_F(Office2003DrawingTest, AtTwoHundredFiftySixColoursBarsArePaintedFlat) {
  CTkToolControlBar* bar = ToolBar(AFX_IDW_DOCKBAR_TOP);
  ScreenDepth depth(8);
  // The colours were worked out at the full depth in SetUp, so the map has to be rebuilt after the
  // depth has changed; the border colour then falls back to the system's button shadow.
  pm->RebuildColorMap();
  EXPECT_FALSE(pm->IsBarBackgroundPainted(bar, 0));
  EXPECT_EQ(pm->GetColor(TKCLR_2003_BORDER), pm->GetColor(COLOR_BTNSHADOW));
  CRect rc;
  bar->GetClientRect(&rc);
  TestCanvas canvas(rc.Width(), rc.Height(), kCanvas);
  pm->PaintControlBarClientArea(canvas.dc, rc, bar, 0);
  // These two corners would differ with a gradient or a rounded end. Both having exactly the face
  // colour shows that neither is drawn.
  EXPECT_EQ(canvas.Pixel(rc.Width() - 1, 0), pm->GetColor(TKCLR_FACE));
  EXPECT_EQ(canvas.Pixel(0, rc.Height() - 1), pm->GetColor(TKCLR_FACE));
}

TEST_F(Office2003DrawingTest, ChevronSitsAtTheBarsEndInItsGradient) {
  CTkToolControlBar* bar = ToolBar(AFX_IDW_DOCKBAR_TOP);
  ASSERT_NE(bar->GetExpandButton(), nullptr);
  CRect rc;
  bar->GetClientRect(&rc);
  TestCanvas canvas(rc.Width(), rc.Height(), kCanvas);
  const struct {
    bool hover;
    int y;
    COLORREF expected;
  } cases[] = {
      {false, rc.bottom - 2, pm->GetColor(TKCLR_2003_BAR_SHADOW)},  // below three fifths: the dark end
      {true, 0, pm->GetColor(TKCLR_2003_CHEVRON_HOVER)},            // hovered: from the bar's top
      {true, rc.bottom - 1, pm->GetColor(TKCLR_2003_CHEVRON_HOVER_END)},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh canvas, or the check for untouched pixels would see what the case
    // before it drew.
    canvas.Fill(kCanvas);
    // Drawn where the bar placed it or not: it moves to the bar's far end.
    pm->PaintChevronButton(canvas.dc, CRect(20, 2, 33, rc.bottom - 2), true, false, true, false, c.hover,
                           bar->GetExpandButton(), 0, false);
    EXPECT_TRUE(Near(canvas.Pixel(rc.right - 9, c.y), c.expected, 8))
        << c.hover << " y " << c.y << " " << std::hex << canvas.Pixel(rc.right - 9, c.y);
    // Column 25 lies inside the passed rectangle, 20 to 33, so a chevron drawn where it was asked
    // for would be caught here.
    EXPECT_EQ(canvas.Pixel(25, rc.Height() / 2), kCanvas) << "nothing where it was";
  }
}

TEST_F(Office2003DrawingTest, DockingFrameShowsTheFrameGradientAndLeavesTheInsideAlone) {
  CTkToolControlBar* bar = ToolBar(AFX_IDW_DOCKBAR_TOP);
  CRect rcWindow;
  bar->GetWindowRect(&rcWindow);
  // Only the size matters from here on: the rectangle is moved to the origin to match the canvas.
  rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
  TestCanvas canvas(rcWindow.Width(), rcWindow.Height(), kCanvas);
  CRect inner = rcWindow;
  // The frame is the ring of 3 pixels between the two rectangles. (1, 1) lies in it and has to be
  // painted; the centre lies inside the inner one and must stay as it was.
  inner.DeflateRect(3, 3);
  pm->PaintDockingFrame(canvas.dc, DockingFramePaintData(bar, 0, rcWindow, inner, false, true, false));
  EXPECT_NE(canvas.Pixel(1, 1), kCanvas);
  EXPECT_EQ(canvas.Pixel(inner.CenterPoint().x, inner.CenterPoint().y), kCanvas);
  // Floating frames keep the flat style's drawing.
  canvas.Fill(kCanvas);
  pm->PaintDockingFrame(canvas.dc, DockingFramePaintData(bar, 0, rcWindow, inner, true, true, false));
  EXPECT_EQ(canvas.Pixel(0, 0), pm->GetColor(COLOR_3DSHADOW));
}

TEST_F(Office2003DrawingTest, ExpandRowCarriesTheOctagon) {
  TestCanvas canvas(120, 30, kCanvas);
  const CRect row(0, 4, 121, 26);  // odd: the right edge moves in by one
  pm->PaintMenuExpandButton(canvas.dc, row, false, 0, nullptr, 0);
  // The 16 pixel octagon is centred in the row once its width is 120: cx = 52 and cy = 4 + 3 = 7.
  // The two pixels checked are then (60, 8) and (52, 7).
  const int cx = (120 - 16) / 2, cy = 4 + (22 - 16) / 2;
  EXPECT_EQ(canvas.Pixel(cx + 8, cy + 1), pm->GetColor(TKCLR_2003_EXPAND_OCTAGON)) << "inside the octagon";
  EXPECT_NE(canvas.Pixel(cx, cy), pm->GetColor(TKCLR_2003_EXPAND_OCTAGON)) << "its cut corner";
}

TEST_F(Office2003DrawingTest, AreaJoinedToAParentItemIsPlainAndAButtonsAreaHasTheBarLook) {
  auto* menu = new CTkPopupMenuWnd;
  auto* child = new CTkPopupMenuWnd;
  ASSERT_TRUE(menu->CreatePopupMenu(frame->m_hWnd));
  ASSERT_TRUE(menu->InsertPopupItem(child, -1, "More"));
  TestCanvas canvas(100, 60, kCanvas);
  // The area's last column, 29, is also the menu's first, so the two rectangles share the column
  // where they join.
  const CRect area(0, 10, 30, 30), menuRect(29, 0, 100, 60);
  for (bool bFromItem : {true, false}) {
    canvas.Fill(kCanvas);
    // This pointer is all that tells the two cases apart: with PaintParentItem the menu was opened
    // from an item, with null it counts as opened from a button.
    child->m_pfnCombinePainter = bFromItem ? &CTkPopupMenuWnd::PaintParentItem : nullptr;
    // Joined on its left side to the area of the item (or button) that opened it.
    pm->PaintMenuCombinedArea(canvas.dc, area, menuRect, 4, child, 0);
    EXPECT_EQ(canvas.Pixel(0, 20), pm->GetColor(TKCLR_XP_MENU_BORDER)) << bFromItem;
    EXPECT_EQ(canvas.Pixel(10, 10), pm->GetColor(TKCLR_XP_MENU_BORDER)) << bFromItem;
    EXPECT_EQ(canvas.Pixel(10, 20) == pm->GetColor(TKCLR_XP_BAR), bFromItem) << "plain fill only for an item";
    EXPECT_EQ(canvas.Pixel(50, 20), kCanvas) << "the menu itself is left alone";
  }
  child->m_pfnCombinePainter = nullptr;
  // This menu was never tracked, so unlike a tracked one it has to be deleted by the test.
  delete menu;  // deletes its sub-menu
}
