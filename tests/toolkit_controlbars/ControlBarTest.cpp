/*
 * Tests a control bar's life in and out of a frame: where it says it is docked, how it is
 * registered, which text and sizes it starts with, and how it treats its frame, its dialog or its
 * child window. Most tests are tables of cases run against bars that the fixture makes and later
 * deletes. Bars created by hand must be added to the fixture's list or deleted by the test itself.
 * Several tests set styles or flags directly on the bar in order to reach one branch without
 * building the whole window arrangement.
 */
#include <algorithm>

#include "BarTestSupport.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// The registry covers the whole program, so other bars may be in it. The result keeps the
// registry's order, not that of `mine`, which is what lets a comparison of the two prove the
// order.
std::vector<CTkControlBar*> RegisteredAmong(const std::vector<CTkControlBar*>& mine) {
  std::vector<CTkControlBar*> out;
  for (CTkControlBar* bar : CTkControlBar::GetAllBars())
    if (std::find(mine.begin(), mine.end(), bar) != mine.end()) out.push_back(bar);
  return out;
}

}  // namespace

TEST_F(ControlBarTest, DockingQueriesFollowTheDockBarWithADockSiteAndTheStyleWithout) {
  const struct {
    UINT dockBar;
    bool bottom, left, right, horz, vert;
  } docked[] = {
      {AFX_IDW_DOCKBAR_TOP, false, false, false, true, false},
      {AFX_IDW_DOCKBAR_BOTTOM, true, false, false, true, false},
      {AFX_IDW_DOCKBAR_LEFT, false, true, false, false, true},
      {AFX_IDW_DOCKBAR_RIGHT, false, false, true, false, true},
  };
  for (const auto& c : docked) {
    SCOPED_TRACE(c.dockBar);
    // The distance from the top dock bar's id gives each bar an id of its own, starting with
    // 0x7000 for the top.
    CTkControlBar* bar = DockedBar(0x7000 + c.dockBar - AFX_IDW_DOCKBAR_TOP, "bar", c.dockBar);
    EXPECT_EQ(bar->GetDockBarId(), c.dockBar);
    EXPECT_EQ(bar->IsDockedAtBottom(), c.bottom);
    EXPECT_EQ(bar->IsDockedAtLeft(), c.left);
    EXPECT_EQ(bar->IsDockedAtRight(), c.right);
    EXPECT_EQ(bar->IsDockedHorizontally(), c.horz);
    EXPECT_EQ(bar->IsDockedVertically(), c.vert);
    EXPECT_TRUE(bar->IsDocked());
    EXPECT_FALSE(bar->IsFloating());
    EXPECT_EQ(bar->GetDockingFrame(), frame);
  }

  // Floated: the floating dock bar's id, in a toolkit floating frame, still docking in the frame.
  CTkControlBar* floating = bars.front();
  frame->FloatControlBar(floating, CPoint(300, 300));
  EXPECT_EQ(floating->GetDockBarId(), UINT(AFX_IDW_DOCKBAR_FLOAT));
  EXPECT_TRUE(floating->IsFloating());
  EXPECT_FALSE(floating->IsDocked());
  EXPECT_TRUE(floating->GetParentFrame()->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd)));
  EXPECT_EQ(floating->GetDockingFrame(), frame);

  // Without a dock site the alignment and border bits answer; such a bar counts as docked.
  const struct {
    DWORD style;
    bool bottom, left, right, horz, vert;
  } styled[] = {
      {CBRS_ALIGN_BOTTOM, true, false, false, true, false},
      {CBRS_BORDER_TOP, true, false, false, true, false},
      {CBRS_ALIGN_LEFT, false, true, false, false, true},
      {CBRS_BORDER_LEFT, false, false, true, false, true},
      {CBRS_ALIGN_TOP, false, false, false, true, false},
      {0, false, false, false, false, false},
  };
  // This bar never gets a window, so the style field alone decides the answers.
  CTkControlBar loose;
  for (const auto& c : styled) {
    SCOPED_TRACE(c.style);
    loose.m_dwStyle = c.style;
    EXPECT_EQ(loose.IsDockedAtBottom(), c.bottom);
    EXPECT_EQ(loose.IsDockedAtLeft(), c.left);
    EXPECT_EQ(loose.IsDockedAtRight(), c.right);
    EXPECT_EQ(loose.IsDockedHorizontally(), c.horz);
    EXPECT_EQ(loose.IsDockedVertically(), c.vert);
    EXPECT_TRUE(loose.IsDocked());
    EXPECT_FALSE(loose.IsFloating());
  }
}

TEST_F(ControlBarTest, TheRegistryKeepsConstructionOrderWhenBarsGo) {
  std::vector<CTkControlBar*> mine;
  for (int i = 0; i < 4; ++i) mine.push_back(new CTkControlBar);
  EXPECT_EQ(RegisteredAmong(mine), mine);
  // The first deletion takes a bar from the middle, where a registry that filled the gap with its
  // last entry would lose the order.
  delete mine[1];
  mine.erase(mine.begin() + 1);
  EXPECT_EQ(RegisteredAmong(mine), mine);
  // After the erase `mine` has three entries, so index 2 is the last: of the original bars 0 to 3,
  // numbers 0 and 2 remain.
  delete mine[2];
  mine.pop_back();
  EXPECT_EQ(RegisteredAmong(mine), mine);
  for (CTkControlBar* bar : mine) delete bar;
  // The pointers in `mine` no longer lead to bars; they are compared as addresses and not
  // followed.
  EXPECT_TRUE(RegisteredAmong(mine).empty());
}

TEST_F(ControlBarTest, NewBarsStartWithTheirMetricsAndSizes) {
  CTkControlBar bar;
  const int caption = ::GetSystemMetrics(SM_CYSMCAPTION);
  // The whole byte is compared, so a changed default in any one flag shows up here.
  EXPECT_EQ(bar.m_nBarFlags, 0x53);
  EXPECT_EQ(bar.m_nCaptionExtent, caption + 1);
  // The splitter follows the system's frame height but is capped at 4 pixels.
  EXPECT_EQ(bar.m_nSplitterHeight, std::min(::GetSystemMetrics(SM_CYFRAME), 4));
  // The caption extent, caption + 1, plus the splitter height.
  EXPECT_EQ(bar.m_nNcExtentY, caption + bar.m_nSplitterHeight + 1);
  EXPECT_EQ(bar.m_nTrackFlags, CTkControlBar::trackChildFills);
  EXPECT_EQ(bar.m_sizeHorzDocked, CSize(200, 150));
  // A horizontal row's height below the minimum width is raised, and kept.
  bar.m_sizeHorzDocked.cy = 2;
  EXPECT_EQ(bar.GetSizeForOrientation(true).cy, bar.GetMinWidth());
  EXPECT_EQ(bar.m_sizeHorzDocked.cy, bar.GetMinWidth());
}

TEST_F(ControlBarTest, ABarInADialogKeepsToItself) {
  CWnd host;
  ASSERT_TRUE(host.Create(AfxRegisterWndClass(0), "host", WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, 100));
  // As a dialog template makes it: a window of the bar class, then subclassed by the bar.
  HWND hWnd = ::CreateWindowEx(0, "Tk-ControlBar", "in dialog",
                               WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_TOOLTIPS, 0, 0, 100, 30, host.m_hWnd,
                               reinterpret_cast<HMENU>(200), AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(hWnd, nullptr);
  auto* inDialog = new CTkControlBar;
  // This bar does not go through NewBar, so it is listed here by hand for TearDown to delete.
  bars.push_back(inDialog);
  ASSERT_TRUE(inDialog->SubclassWindow(hWnd));
  EXPECT_TRUE(inDialog->m_nBarFlags & CTkControlBar::barNotDockable);
  // Only the bar style bits are taken over from the window's style; WS_CHILD and WS_VISIBLE do not
  // appear among them.
  EXPECT_EQ(inDialog->m_dwStyle, DWORD(CBRS_ALIGN_TOP | CBRS_TOOLTIPS));

  CTkControlBar* docked = DockedBar(0x7001, "docked", AFX_IDW_DOCKBAR_LEFT);
  MSG msg{};
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_F5;
  const struct {
    CTkControlBar* bar;
    bool forwarded, layoutRequested;
  } cases[] = {{inDialog, false, false}, {docked, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.forwarded);
    frame->log.clear();
    msg.hwnd = c.bar->m_hWnd;
    // The frame's override logs each message offered to it and returns FALSE, so the length of the
    // log tells whether the bar passed the key on.
    c.bar->PreTranslateMessage(&msg);
    EXPECT_EQ(frame->log.size(), c.forwarded ? 1u : 0u);
    // Cleared first, because docking and earlier layout may have left idle flags behind.
    frame->m_nIdleFlags = 0;
    c.bar->RequestParentLayout();
    EXPECT_EQ(frame->m_nIdleFlags, c.layoutRequested ? UINT(CFrameWnd::idleLayout | CFrameWnd::idleNotify) : 0u);
  }
  // Its visibility is its window's.
  EXPECT_TRUE(inDialog->ShowIfAllowed());
  // Hiding the window directly is enough to change the answer; no bar state is set along with it.
  inDialog->ShowWindow(SW_HIDE);
  EXPECT_FALSE(inDialog->ShowIfAllowed());
}

TEST_F(ControlBarTest, WindowTextComesFromTheNameTheCommandOrNothing) {
  CTkCommandItem* cmd = TkCmdManager()->AllocateCommand(kProfile, 0x7100);
  ASSERT_NE(cmd, nullptr);
  // Every ampersand is dropped, the doubled one included, and the text ends at the line break:
  // "&Quotes && list" becomes "Quotes  list" with two spaces.
  cmd->m_strMenuText = "&Quotes && list\nsecond line";
  // A given name wins over the command, although 0x7100 has one, and is cut at its line break too.
  // Id 0 and 0x7101 have no command in this test, so the text stays empty.
  const struct {
    LPCSTR name;
    UINT id;
    const char* text;
  } cases[] = {
      {"Given\nname", 0x7100, "Given"},
      {nullptr, 0, ""},
      {nullptr, 0x7100, "Quotes  list"},
      {nullptr, 0x7101, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CTkControlBar* bar = NewBar(c.id, c.name);
    CString text;
    bar->GetWindowText(text);
    EXPECT_STREQ(text, c.text);
    CString cls;
    ::GetClassName(bar->m_hWnd, cls.GetBuffer(64), 64);
    // The class name was written straight into the buffer, and this makes the string take its
    // length from the closing zero.
    cls.ReleaseBuffer();
    EXPECT_STREQ(cls, "Tk-ControlBar");
    EXPECT_TRUE(bar->GetStyle() & WS_CLIPCHILDREN);
    EXPECT_FALSE(bar->GetStyle() & CBRS_GRIPPER);
  }
}

TEST_F(ControlBarTest, FrameDockingIsSetUpOnceOnFourSides) {
  ASSERT_TRUE(EnableFrameDocking(frame));
  // The four dock bars are remembered so that the second call can be shown to keep the same
  // objects.
  CControlBar* first[4];
  for (int i = 0; i < 4; ++i) {
    first[i] = frame->GetControlBar(g_tkDockSideStyles[i].nDockBarID);
    ASSERT_NE(first[i], nullptr);
    EXPECT_TRUE(first[i]->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)));
    EXPECT_EQ(first[i]->GetBarStyle() & CBRS_ALIGN_ANY, g_tkDockSideStyles[i].dwStyle & CBRS_ALIGN_ANY);
  }
  EXPECT_EQ(frame->m_pFloatingFrameClass, RUNTIME_CLASS(CTkMiniDockFrameWnd));
  ASSERT_TRUE(EnableFrameDocking(frame));
  // The frame's list is counted as well, because a second dock bar with the same id would stay
  // unnoticed in a lookup by id.
  int dockBars = 0;
  for (POSITION pos = frame->m_listControlBars.GetHeadPosition(); pos;) {
    // GetNext moves `pos` on, which is why the loop header has no step of its own.
    auto* bar = static_cast<CControlBar*>(frame->m_listControlBars.GetNext(pos));
    if (bar->IsDockBar()) {
      ++dockBars;
      EXPECT_TRUE(bar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)));
    }
  }
  EXPECT_EQ(dockBars, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(frame->GetControlBar(g_tkDockSideStyles[i].nDockBarID), first[i]);
  // A side that the dock style leaves out is refused.
  EXPECT_FALSE(ReplaceFrameDockBar(AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_TOP, frame));
}

TEST_F(ControlBarTest, CloseLeavesTheBarAndHelpHitTestMapsTheAnswer) {
  struct CHelpBar : CTkControlBar {
    // The test sets this before each message, so the mapping is checked without real help areas.
    int answer = -1;
    int HelpHitTest(CPoint) override { return answer; }
  };
  auto* bar = new CHelpBar;
  NewBar(0x7002, "help", false, bar);
  // Closing marks the bar but does not destroy its window, so the bar can still be used for the
  // cases below.
  bar->SendMessage(WM_CLOSE);
  EXPECT_TRUE(::IsWindow(bar->m_hWnd));
  EXPECT_TRUE(bar->m_nBarFlags & CTkControlBar::barClosing);

  // A hit of 5 becomes 0x10000 + 5. The negative answers have meanings of their own: -3 gives 0,
  // -2 gives -1, and -1 falls back to the bar's own id, 0x50000 + 0x7002.
  const struct {
    int answer;
    LRESULT result;
  } cases[] = {{5, 0x10005}, {-3, 0}, {-2, -1}, {-1, 0x50000 + 0x7002}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    bar->answer = c.answer;
    EXPECT_EQ(bar->SendMessage(WM_HELPHITTEST, 0, MAKELPARAM(1, 1)), c.result);
  }
}

TEST_F(ControlBarTest, OneWindowOfAToolkitFrameLetsNotificationsThrough) {
  CTkControlBar* docked = DockedBar(0x7003, "docked", AFX_IDW_DOCKBAR_LEFT);
  CTkControlBar* floating = DockedBar(0x7004, "floating", AFX_IDW_DOCKBAR_RIGHT);
  frame->FloatControlBar(floating, CPoint(200, 200));
  auto* plain = new CFrameWnd;  // deletes itself with its window
  ASSERT_TRUE(plain->Create(nullptr, "plain", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 200)));
  CWnd plainChild;
  ASSERT_TRUE(plainChild.Create(AfxRegisterWndClass(0), "child", WS_CHILD, CRect(0, 0, 10, 10), plain, 1));
  CWnd* top = frame->GetControlBar(AFX_IDW_DOCKBAR_TOP);
  // The top and left dock bars are of the same kind and in the same frame, yet only the top one
  // answers true. A window whose frame has no toolkit docking answers true, and so does null.
  const struct {
    const char* name;
    CWnd* wnd;
    bool through;
  } cases[] = {
      {"top dock bar", top, true},
      {"left dock bar", frame->GetControlBar(AFX_IDW_DOCKBAR_LEFT), false},
      {"docked bar", docked, false},
      {"floating bar", floating, false},
      {"floating frame", floating->GetParentFrame(), false},
      {"the frame", frame, false},
      {"frame without toolkit docking", &plainChild, true},
      {"no window", nullptr, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TkPaintManagerHolder().IsToolkitFrameWindow(c.wnd), c.through);
  }
  // Destroying the frame takes the child's window with it, while the child's object on the stack
  // is still alive.
  plain->DestroyWindow();
}

TEST_F(ControlBarTest, FocusDockSiteKeepsTheFocusInsideTheFrame) {
  CTkControlBar* bar = DockedBar(0x7005, "bar", AFX_IDW_DOCKBAR_LEFT);
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(300, 100, 400, 120), frame, 300));
  edit.SetFocus();
  bar->FocusDockSite();
  // The focus is already on a child of the frame, so it is left where it is.
  EXPECT_EQ(::GetFocus(), edit.m_hWnd);
  ::SetFocus(nullptr);
  // With the focus nowhere, there is nothing inside the frame to keep, and the frame itself
  // receives it.
  bar->FocusDockSite();
  EXPECT_EQ(::GetFocus(), frame->m_hWnd);
}

TEST_F(ControlBarTest, TheFirstChildFillsTheBarInsideAFloatingFramesMargins) {
  const int cxFrame = ::GetSystemMetrics(SM_CXFRAME), cyFrame = ::GetSystemMetrics(SM_CYFRAME);
  // The child is given the full 90 by 60 when docked. In a floating frame the margins come off on
  // all four sides: with margins of 4 it would be (4, 4, 86, 56).
  const struct {
    const char* name;
    bool floating, childFills;
    CRect expected;
  } cases[] = {
      {"docked", false, true, CRect(0, 0, 90, 60)},
      {"floating", true, true, CRect(cxFrame, cyFrame, 90 - cxFrame, 60 - cyFrame)},
      {"tool bar child", false, false, CRect(5, 5, 15, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every round docks another bar under the same id; the test works through the pointer, so the
    // earlier bars do not matter.
    CTkControlBar* bar = DockedBar(0x7050, "bar", AFX_IDW_DOCKBAR_LEFT);
    if (c.floating) frame->FloatControlBar(bar, CPoint(300, 300));
    // Without this flag the child keeps the rectangle it was created with, as the third case
    // expects.
    if (!c.childFills) bar->m_nTrackFlags &= BYTE(~CTkControlBar::trackChildFills);
    CWnd child;
    ASSERT_TRUE(child.Create(AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE, CRect(5, 5, 15, 15), bar, 1));
    // The size is passed in, so the expected rectangles do not depend on the size that docking
    // gave the bar.
    bar->RepositionChild(90, 60, false);
    CRect rc;
    child.GetWindowRect(&rc);
    // The window rectangle is in screen coordinates, and the expected ones are relative to the
    // bar.
    bar->ScreenToClient(&rc);
    EXPECT_EQ(rc, c.expected);
    child.DestroyWindow();
  }
}
