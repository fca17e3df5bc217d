// The outlook bar: geometry and hit tests by how many headers show, opening folders by the
// header click (released over another header), the glyph and the menu commands, notices to
// the owner, items and the scroll arrows.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "controls/RulCoolOutBarCtrl.h"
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
  bar.m_nAnimationTickCount = 1;
  bar.SetSelFolder(2);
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

}  // namespace
