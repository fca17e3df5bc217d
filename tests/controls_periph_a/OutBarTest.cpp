// The outlook bar: geometry and hit tests by how many headers show, opening folders by the
// header click (released over another header), the glyph and the menu commands, notices to
// the owner, items and the scroll arrows.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "PixelAt.h"
#include "controls/lists/RulCoolOutBarCtrl.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class COwnerWnd : public CWnd {
 public:
  std::vector<std::pair<WPARAM, LPARAM>> notices;
  std::vector<UINT> commands;
  LRESULT renameAnswer = 0;
  std::string renameText;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 1) notices.emplace_back(wParam, lParam);
    if (message == WM_USER + 1 && (wParam == 2 || wParam == 3)) {
      renameText = reinterpret_cast<CRulCoolOutBarCtrl::OUTBAR_INFO*>(lParam)->cText;
      return renameAnswer;
    }
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

constexpr int kWidth = 150, kHeight = 300;

class OutBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE)), "owner",
                               WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 400, nullptr, nullptr));
    // A bar without the static edge's border, so that client and window coincide in size.
    ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(10, 10, 10 + kWidth, 10 + kHeight), &owner, 5, 0x1FC));
    bar.ModifyStyleEx(WS_EX_STATICEDGE, 0, SWP_FRAMECHANGED);
    bar.MoveWindow(10, 10, kWidth, kHeight);
    PumpUntilIdle();
  }
  void TearDown() override {
    owner.DestroyWindow();
    ResetAll();
  }
  void AddThree() {
    for (const char* name : {"A", "B", "C"}) bar.AddFolder(name, 0);
    bar.Invalidate();
    PumpUntilIdle();
  }
  int Hit(int x, int y) {
    int index;
    int code = bar.HitTestEx(CPoint(x, y), index);
    return code < 0 ? -1 : code * 10 + index;  // code and index in one number
  }
  // Press at one client point and release at another.
  void Drag(CPoint from, CPoint to) {
    CPoint a = from, b = to;
    bar.ClientToScreen(&a);
    bar.ClientToScreen(&b);
    InjectMouse(a.x, a.y, WM_MOUSEMOVE);
    InjectMouse(a.x, a.y, WM_LBUTTONDOWN);
    InjectMouse(b.x, b.y, WM_MOUSEMOVE);
    InjectMouse(b.x, b.y, WM_LBUTTONUP);
    PumpUntilIdle();
  }
  COwnerWnd owner;
  CRulCoolOutBarCtrl bar;
};

TEST_F(OutBarTest, WithoutFoldersOnlyTheBackgroundAndNoHits) {
  bar.m_crBackGroundColor = RGB(0, 0, 128);
  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  CRect inside;
  bar.GetInsideRect(inside);
  EXPECT_EQ(inside, CRect(0, 0, kWidth, kHeight));
  for (CPoint p : {CPoint(1, 1), CPoint(75, 150), CPoint(140, 10)}) {
    EXPECT_EQ(Hit(p.x, p.y), -1);
    HDC dc = ::GetDC(bar.m_hWnd);
    EXPECT_EQ(GetPixel(dc, p.x, p.y), RGB(0, 0, 128));
    ::ReleaseDC(bar.m_hWnd, dc);
  }
}

TEST_F(OutBarTest, GeometryAndHitsByHeadersShown) {
  AddThree();
  struct Case {
    const char* name;
    BOOL all;
    int sel;
    CRect inside;
    std::vector<std::pair<CPoint, int>> hits;  // point, code * 10 + index
  } cases[] = {
      {"all headers, first open", TRUE, 0, CRect(0, 21, kWidth, kHeight - 44),
       {{{75, 5}, 0}, {{75, kHeight - 30}, 1}, {{75, kHeight - 5}, 2}, {{kWidth - 15, kHeight - 15}, 42}, {{75, 100}, -1}}},
      {"all headers, middle open", TRUE, 1, CRect(0, 43, kWidth, kHeight - 22),
       {{{75, 5}, 0}, {{75, 30}, 1}, {{75, kHeight - 5}, 2}, {{kWidth - 15, 28}, 41}, {{75, 100}, -1}}},
      {"only the open header", FALSE, 1, CRect(0, 22, kWidth, kHeight),
       {{{75, 5}, 1}, {{kWidth - 15, 8}, 41}, {{75, kHeight - 5}, -1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar.m_bAllHeaders = c.all;
    bar.m_nSelFolder = c.sel;
    CRect inside;
    bar.GetInsideRect(inside);
    EXPECT_EQ(inside, c.inside);
    for (const auto& [p, expected] : c.hits) EXPECT_EQ(Hit(p.x, p.y), expected) << p.x << "," << p.y;
  }
  CRect header;
  bar.m_bAllHeaders = TRUE;
  bar.m_nSelFolder = 0;
  bar.GetFolderRect(1, header);
  EXPECT_EQ(header, CRect(0, kHeight - 44, kWidth, kHeight - 22));
  bar.Invalidate();
  PumpUntilIdle();
  QSaveWindowImage(bar.m_hWnd, OutputPath("controls-outbar-headers.png").c_str());
}

TEST_F(OutBarTest, ReleaseOverAnotherHeaderOpensItAndTellsTheOwner) {
  AddThree();
  bar.m_nAnimationTickCount = -1;  // no sliding
  // Pressed on C, released over B: B opens.
  Drag(CPoint(75, kHeight - 5), CPoint(75, kHeight - 30));
  EXPECT_EQ(bar.GetSelFolder(), 1);
  ASSERT_FALSE(owner.notices.empty());
  EXPECT_EQ(owner.notices.back(), std::make_pair(WPARAM(5), LPARAM(1)));
  // Released off every header: nothing opens.
  owner.notices.clear();
  Drag(CPoint(75, 5), CPoint(75, 100));
  EXPECT_EQ(bar.GetSelFolder(), 1);
  EXPECT_TRUE(owner.notices.empty());
}

TEST_F(OutBarTest, AnimatedChangeEndsOnTheNewFolder) {
  AddThree();
  // The bar's pixels, read before the change's repaint runs: only the animation's own frames
  // can have changed them by then.
  auto pixels = [&] {
    std::vector<COLORREF> out;
    for (int y = 0; y < kHeight; y += 3) out.push_back(PixelAt(bar.m_hWnd, kWidth / 2, y));
    return out;
  };
  bar.m_nAnimationTickCount = -1;  // no animation: nothing drawn before the repaint
  const std::vector<COLORREF> still = pixels();
  bar.SetSelFolder(1);
  EXPECT_EQ(still, pixels());
  PumpUntilIdle();
  const std::vector<COLORREF> before = pixels();
  bar.m_nAnimationTickCount = 1;
  bar.SetSelFolder(2);
  EXPECT_NE(before, pixels()) << "the headers slid before the repaint";
  EXPECT_EQ(bar.GetSelFolder(), 2);
  bar.SetSelFolder(7);  // out of range: ignored
  EXPECT_EQ(bar.GetSelFolder(), 2);
}

TEST_F(OutBarTest, GlyphAndMenuCommands) {
  AddThree();
  bar.m_nAnimationTickCount = -1;
  // The glyph of C: C opens and only its header shows.
  Drag(CPoint(kWidth - 15, kHeight - 15), CPoint(kWidth - 15, kHeight - 15));
  EXPECT_EQ(bar.GetSelFolder(), 2);
  EXPECT_FALSE(bar.m_bAllHeaders);
  // With only the open header, a header click opens nothing new.
  Drag(CPoint(75, 5), CPoint(75, 5));
  EXPECT_EQ(bar.GetSelFolder(), 2);

  bar.m_nLastRightIndex = 2;
  bar.SendMessage(WM_COMMAND, CRulCoolOutBarCtrl::kCmdToggle);  // restore
  EXPECT_TRUE(bar.m_bAllHeaders);
  bar.m_nLastRightIndex = 0;
  bar.SendMessage(WM_COMMAND, CRulCoolOutBarCtrl::kCmdOpen);
  EXPECT_EQ(bar.GetSelFolder(), 0);
  bar.SendMessage(WM_COMMAND, 0xFF15);
  EXPECT_EQ(owner.commands, std::vector<UINT>{0xFF15});
}

TEST_F(OutBarTest, MenuEntriesByHeadersShownAndRightClickedFolder) {
  AddThree();
  struct Case {
    BOOL all;
    int rightClicked;
    bool openGreyed;
    const char* toggle;
  } cases[] = {
      {TRUE, 1, false, "\xD7\xEE\xB4\xF3\xBB\xAF"},  // 最大化
      {TRUE, 0, true, "\xD7\xEE\xB4\xF3\xBB\xAF"},
      {FALSE, 1, true, "\xBB\xB9\xD4\xAD"},  // 还原
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rightClicked);
    bar.m_bAllHeaders = c.all;
    bar.m_nLastRightIndex = c.rightClicked;
    CMenu menu;
    bar.BuildContextMenu(menu);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuItemID(0), static_cast<UINT>(CRulCoolOutBarCtrl::kCmdOpen));
    EXPECT_EQ((menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) != 0, c.openGreyed);
    CString text;
    menu.GetMenuString(1, text, MF_BYPOSITION);
    EXPECT_EQ(std::string(text), c.toggle);
  }
}

TEST_F(OutBarTest, RenameTakesEffectOnlyWhenTheOwnerAccepts) {
  AddThree();
  CEdit editor;
  ASSERT_TRUE(editor.Create(WS_CHILD, CRect(0, 0, 50, 20), &bar, 1));  // its id: the folder
  editor.SetWindowText("Quotes");
  for (LRESULT answer : {LRESULT(0), LRESULT(1)}) {
    owner.renameAnswer = answer;
    EXPECT_EQ(bar.SendMessage(WM_USER + 1, CRulCoolOutBarCtrl::NM_OB_ONGROUPENDEDIT,
                              reinterpret_cast<LPARAM>(&editor)),
              0);
    EXPECT_EQ(owner.renameText, "Quotes");
    EXPECT_EQ(std::string(bar.m_folders[1]->m_strName), answer ? "Quotes" : "B");
  }
}

TEST_F(OutBarTest, ItemClickAndScrollArrows) {
  AddThree();
  for (int i = 0; i < 20; ++i) bar.InsertItem(0, -1, "item", -1);
  bar.SetSmallIconView(TRUE);
  bar.UpdateWindow();
  PumpUntilIdle();
  CRect first;
  bar.GetItemRect(0, 0, first);
  EXPECT_EQ(first.top, 21 + 5);
  EXPECT_EQ(first.left, 5);
  Drag(first.CenterPoint(), first.CenterPoint());
  ASSERT_FALSE(owner.notices.empty());
  EXPECT_EQ(owner.notices.back(), std::make_pair(WPARAM(1), LPARAM(0)));
  EXPECT_EQ(bar.m_nAnimatedItem, 0);

  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(bar.m_bUpArrow);
  ASSERT_TRUE(bar.m_bDownArrow);
  QSaveWindowImage(bar.m_hWnd, OutputPath("controls-outbar-items.png").c_str());
  CPoint down = bar.m_rcDownArrow.CenterPoint();
  Drag(down, down);
  EXPECT_EQ(bar.m_nFirstItem, 1);
  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(bar.m_bUpArrow);
  CPoint up = bar.m_rcUpArrow.CenterPoint();
  Drag(up, up);
  EXPECT_EQ(bar.m_nFirstItem, 0);
}


COLORREF BarPixel(CWnd& w, int x, int y) { return PixelAt(w.m_hWnd, x, y); }

TEST_F(OutBarTest, HeaderHoverOutlineAndItsRemovalOnTimerOne) {
  AddThree();
  CRect header;
  bar.GetFolderRect(1, header);
  CPoint over = header.CenterPoint();
  bar.ClientToScreen(&over);
  InjectMouse(over.x, over.y, WM_MOUSEMOVE);
  PumpUntilIdle();
  EXPECT_EQ(BarPixel(bar, header.left, header.top), bar.m_crHilightBorder);
  EXPECT_EQ(BarPixel(bar, header.right - 1, header.bottom - 1), bar.m_crShadowBorder);
  // The cursor leaves for the owner's area: the next tick of timer 1 takes the outline away.
  CPoint outside(kWidth + 50, 50);
  bar.ClientToScreen(&outside);
  InjectMouse(outside.x, outside.y, WM_MOUSEMOVE);
  PumpUntilIdle();
  bar.SendMessage(WM_TIMER, 1);
  EXPECT_EQ(BarPixel(bar, header.right - 1, header.bottom - 1), bar.m_cr3dFace);
}

TEST_F(OutBarTest, SelectedItemWobblesThroughItsFourPhases) {
  AddThree();
  bar.InsertItem(0, -1, "item", 0);
  const COLORREF icon = RGB(200, 30, 30);
  CImageList list;
  ASSERT_TRUE(list.Create(32, 32, ILC_COLOR24, 1, 1));
  CClientDC screen(&bar);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&screen, 32, 32);
  {
    CDC mem;
    mem.CreateCompatibleDC(&screen);
    CBitmap* old = mem.SelectObject(&bitmap);
    mem.FillSolidRect(0, 0, 32, 32, icon);
    mem.SelectObject(old);
  }
  list.Add(&bitmap, RGB(0, 0, 0));
  bar.SetImageList(&list, 2);
  bar.m_nAnimatedItem = 0;
  CRect rc;
  bar.GetIconRect(0, 0, rc);
  const COLORREF back = bar.m_crBackGroundColor;
  const struct {
    int phaseBefore;
    COLORREF leftOutside, rightInside, bottomOutside;  // left-1, right-1 and bottom, mid-row
  } cases[] = {
      {-1, icon, back, icon},  // phase 0: (-1, +1)
      {0, back, icon, back},   // phase 1: in place
      {1, back, icon, icon},   // phase 2: (+1, +1); the right column is covered too
      {2, back, icon, back},   // phase 3: in place
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phaseBefore);
    bar.m_nSelAnimTiming = c.phaseBefore;
    bar.SendMessage(WM_TIMER, 3);
    EXPECT_EQ(BarPixel(bar, rc.left - 1, rc.top + 10), c.leftOutside);
    EXPECT_EQ(BarPixel(bar, rc.right - 1, rc.top + 10), c.rightInside);
    EXPECT_EQ(BarPixel(bar, rc.left + 10, rc.bottom), c.bottomOutside);
  }
  bar.m_nSelAnimTiming = 10;
  bar.SendMessage(WM_TIMER, 3);
  EXPECT_EQ(bar.m_nSelAnimTiming, -1);
  bar.SetImageList(nullptr, 2);
}

// A folder's child window that paints itself one colour, into whatever context it is given.
class CColourChild : public CWnd {
 public:
  explicit CColourChild(COLORREF c) : colour(c) {}
  COLORREF colour;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message == WM_ERASEBKGND || message == WM_PAINT) && wParam) {
      CRect rc;
      GetClientRect(&rc);
      CDC::FromHandle(reinterpret_cast<HDC>(wParam))->FillSolidRect(&rc, colour);
      return 1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

TEST_F(OutBarTest, SlideShowsBothFoldersChildWindowsBesideTheMovingHeaders) {
  CColourChild red(RGB(255, 0, 0)), green(RGB(0, 255, 0)), blue(RGB(0, 0, 255));
  CColourChild* children[] = {&red, &green, &blue};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(children[i]->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD, CRect(0, 0, 10, 10), &bar, 100 + i));
    bar.AddFolderBar(names[i], children[i], 0, nullptr);
  }
  bar.SetSelFolder(0);
  PumpUntilIdle();
  bar.m_nAnimationTickCount = 0;
  const int H = bar.m_nFolderHeight;
  // Opening C from A: headers B and C rise from the bottom (y 256) towards their place under A's
  // header (y 21) in steps of one header; the last frame has them at 36 (the 235-pixel travel is
  // no multiple of 22), A's child above them and C's below, moving up with them.
  const struct {
    int from, to;
    int groupTop;  // of the moving headers in the last frame
    int headerY;   // a row inside one of the moving headers, clear of the newly shown child
  } cases[] = {
      {0, 2, 21 + 235 % H, 21 + 235 % H + H / 2},
      // Back to A: the same headers sink; A's child is revealed above, C's pushed down below.
      {2, 0, 256 - 235 % H, 256 - 235 % H + H + H / 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    ASSERT_EQ(bar.GetSelFolder(), c.from);
    bar.SetSelFolder(c.to);  // the window still holds the slide's last frame: nothing pumped yet
    EXPECT_EQ(BarPixel(bar, kWidth / 2, c.groupTop - 2), RGB(255, 0, 0));
    EXPECT_EQ(BarPixel(bar, kWidth / 2, c.groupTop + 2 * H + 2), RGB(0, 0, 255));
    const COLORREF header = BarPixel(bar, kWidth / 2, c.headerY);
    EXPECT_NE(header, RGB(255, 0, 0));
    EXPECT_NE(header, RGB(0, 0, 255));
    EXPECT_FALSE(children[c.from]->IsWindowVisible());
    EXPECT_TRUE(children[c.to]->IsWindowVisible());
    PumpUntilIdle();
  }
  EXPECT_FALSE(green.IsWindowVisible());
}

// A folder's child that shows itself (the formula component makes its window visible) stays
// hidden while another folder is open: only the open folder's child shows. (Opening the third
// folder from the first left the second's window over it.)
TEST_F(OutBarTest, OnlyTheOpenFoldersChildShows) {
  CColourChild red(RGB(255, 0, 0)), green(RGB(0, 255, 0)), blue(RGB(0, 0, 255));
  CColourChild* children[] = {&red, &green, &blue};
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(children[i]->CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | (i == 1 ? WS_VISIBLE : 0),
                                      CRect(0, 0, 10, 10), &bar, 100 + i));
    bar.AddFolderBar(names[i], children[i], 0, nullptr);
  }
  bar.m_nAnimationTickCount = 0;
  for (int open : {0, 2, 0}) {
    bar.SetSelFolder(open);
    PumpUntilIdle();
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(children[i]->IsWindowVisible() != FALSE, i == open) << i << " with " << open << " open";
  }
}

}  // namespace
