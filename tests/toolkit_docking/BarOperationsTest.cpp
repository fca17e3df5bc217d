// A bar's docking operations called by the program: floating, docking into a side or ring,
// joining another bar in a container, the double-click toggle and show/hide by command.
#include "DockingFixture.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDynControlBar.h"

namespace {

class BarOperationsTest : public DockingTest {};

}  // namespace

TEST_F(BarOperationsTest, FloatAndDockRoundTrips) {
  CTkControlBar* bar = Docked(0x7100, AFX_IDW_DOCKBAR_TOP);
  ASSERT_TRUE(bar->FloatAt(300, 200, CBRS_ALIGN_TOP));
  CTkMiniDockFrameWnd* mini = FloatingFrameOf(bar);
  ASSERT_NE(mini, nullptr);
  EXPECT_TRUE(bar->IsFloating());
  EXPECT_EQ(WindowRect(mini).TopLeft(), CPoint(300, 200));
  EXPECT_EQ(bar->m_ptFloatPosition, CPoint(300, 200));
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|");  // no placeholder of a resizable bar is left

  // Alone in its floating frame: only that frame moves.
  const HWND hMini = mini->m_hWnd;
  ASSERT_TRUE(bar->FloatAt(340, 250, CBRS_ALIGN_TOP));
  EXPECT_EQ(FloatingFrameOf(bar)->m_hWnd, hMini);
  EXPECT_EQ(WindowRect(mini).TopLeft(), CPoint(340, 250));

  // Back into the left side in a row of its own; the floating frame goes.
  ASSERT_TRUE(bar->DockInto(AFX_IDW_DOCKBAR_LEFT, 0));
  PumpUntilIdle();
  EXPECT_TRUE(bar->IsDockedAtLeft());
  EXPECT_FALSE(::IsWindow(hMini) && ::IsWindowVisible(hMini));
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_LEFT)), "|7100|");

  // Into ring 1 of the bottom side.
  ASSERT_TRUE(bar->DockInto(AFX_IDW_DOCKBAR_BOTTOM, 1));
  EXPECT_EQ(bar->m_pDockBar, Side(AFX_IDW_DOCKBAR_BOTTOM)->GetRing(1));
  // A dock bar id the frame does not have is refused.
  EXPECT_FALSE(bar->DockInto(0x1234, 0));
  EXPECT_EQ(bar->m_pDockBar, Side(AFX_IDW_DOCKBAR_BOTTOM)->GetRing(1));
}

TEST_F(BarOperationsTest, ADynamicSizeBarAskedToFloatAlongASideFloatsWithTopAlignment) {
  CTkControlBar* bar = Docked(0x7101, AFX_IDW_DOCKBAR_LEFT);
  ASSERT_TRUE(bar->GetBarStyle() & CBRS_SIZE_DYNAMIC);
  ASSERT_TRUE(bar->FloatAt(200, 200, CBRS_ALIGN_LEFT));
  ASSERT_NE(bar->m_pDockBar, nullptr);
  EXPECT_EQ(bar->m_pDockBar->GetBarStyle() & CBRS_ALIGN_ANY, DWORD(CBRS_ALIGN_TOP));
}

TEST_F(BarOperationsTest, JoiningAnotherBarSplitsTheBarsPlaceInTwo) {
  struct Case {
    UINT nSide;
    bool bOtherFirst;
    bool bStacked;  // the halves lie one above the other
  } cases[] = {
      {AFX_IDW_DOCKBAR_LEFT, true, false},
      {AFX_IDW_DOCKBAR_RIGHT, false, false},
      {AFX_IDW_DOCKBAR_TOP, true, true},
      {AFX_IDW_DOCKBAR_BOTTOM, false, true},
  };
  for (const Case& c : cases) {
    CTkControlBar* bar = Docked(0x7110, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* other = Docked(0x7111, AFX_IDW_DOCKBAR_BOTTOM);
    const CRect rc = WindowRect(bar);
    ASSERT_TRUE(bar->DockIntoDynamicBar(other, c.nSide)) << c.nSide;
    CDockBar* inner = bar->m_pDockBar;
    ASSERT_TRUE(inner && inner->IsKindOf(RUNTIME_CLASS(CTkDockDynBar)));
    EXPECT_EQ(other->m_pDockBar, inner);
    EXPECT_EQ(Slots(inner), c.bOtherFirst ? "|7111 7110|" : "|7110 7111|") << c.nSide;
    auto* container = static_cast<CTkDockDynBar*>(inner)->GetContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_GT(Side(AFX_IDW_DOCKBAR_TOP)->FindBar(container), 0);  // in the bar's place
    EXPECT_LT(Side(AFX_IDW_DOCKBAR_TOP)->FindBar(bar), 0);
    const CSize half = c.bStacked ? CSize(rc.Width(), rc.Height() / 2) : CSize(rc.Width() / 2, rc.Height());
    EXPECT_EQ(bar->m_sizeHorzDocked, half) << c.nSide;
    EXPECT_EQ(other->m_sizeVertDocked, half) << c.nSide;
    EXPECT_EQ(container->m_sizeFloating, rc.Size());
    Reset();
  }
}

TEST_F(BarOperationsTest, DoubleClickTogglingFloatsADockedBarAtItsLastFloatingPlace) {
  CTkControlBar* bar = Docked(0x7120, AFX_IDW_DOCKBAR_RIGHT);
  bar->m_ptFloatPosition = CPoint(120, 130);
  ASSERT_TRUE(bar->ToggleDocking());
  ASSERT_TRUE(bar->IsFloating());
  EXPECT_EQ(WindowRect(FloatingFrameOf(bar)).TopLeft(), CPoint(120, 130));
  // A floating bar leaves the toggle to its floating frame.
  EXPECT_FALSE(bar->ToggleDocking());
  EXPECT_TRUE(bar->IsFloating());
}

TEST_F(BarOperationsTest, ShowAndHideByCommandFindsBarsNeverFloatingDockBars) {
  EXPECT_FALSE(CTkControlBar::ToggleBarByCommand(frame, 0x7FFF, false));
  // A floating bar's dock bar carries the floating id that a hidden tool bar shares.
  CTkControlBar* floating = Docked(0x7130, AFX_IDW_DOCKBAR_TOP);
  floating->FloatAt(400, 300, CBRS_ALIGN_TOP);
  CTkControlBar* tool = Docked(AFX_IDW_DOCKBAR_FLOAT, AFX_IDW_DOCKBAR_TOP, true);
  frame->ShowControlBar(tool, FALSE, FALSE);
  ASSERT_FALSE(tool->IsWindowVisible());
  CWnd* mini = FloatingFrameOf(floating);
  ASSERT_TRUE(CTkControlBar::ToggleBarByCommand(frame, AFX_IDW_DOCKBAR_FLOAT, false));
  EXPECT_TRUE(tool->IsWindowVisible());
  EXPECT_TRUE(mini->IsWindowVisible());
  EXPECT_TRUE(floating->IsWindowVisible());
}

TEST_F(BarOperationsTest, AShowHideCommandIsCheckedWhileTheBarIsVisible) {
  struct CheckUI : CCmdUI {
    int nCheck = -1;
    BOOL bEnabled = FALSE;
    void Enable(BOOL b) override { bEnabled = b; }
    void SetCheck(int n) override { nCheck = n; }
  };
  CTkControlBar* panel = Docked(0x7140, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* tool = Docked(0x7141, AFX_IDW_DOCKBAR_TOP, true);
  CheckUI a, b, c;
  panel->UpdateVisibilityCmdUI(&a, false);
  EXPECT_TRUE(a.bEnabled);
  EXPECT_EQ(a.nCheck, -1);  // a resizable bar's check only when asked for always
  panel->UpdateVisibilityCmdUI(&b, true);
  EXPECT_EQ(b.nCheck, 1);
  frame->ShowControlBar(tool, FALSE, FALSE);
  tool->UpdateVisibilityCmdUI(&c, false);
  EXPECT_EQ(c.nCheck, 0);
}

TEST_F(BarOperationsTest, AnOwnRowFillerStandsAloneAndTakesTheRow) {
  CTkControlBar* a = Docked(0x7150, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* b = Docked(0x7151, AFX_IDW_DOCKBAR_TOP);
  JoinRow(b, a);
  ASSERT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7150 7151|");
  b->MakeOwnRowFiller();
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7150|7151|");
}

TEST_F(BarOperationsTest, DockingBesideAnotherBarFollowsTheSideOfTheBarsDockBar) {
  struct Case {
    bool bCross, bNear;
    const char* top;  // the top dock bar afterwards; null: a container holds both
  } cases[] = {
      {false, false, "|7161|7160|"},  // above the other bar's row
      {false, true, "|7160|7161|"},   // below it
      {true, true, nullptr},          // beside it, in one container
  };
  for (const Case& c : cases) {
    CTkControlBar* other = Docked(0x7160, AFX_IDW_DOCKBAR_TOP);
    CTkControlBar* bar = Docked(0x7161, AFX_IDW_DOCKBAR_TOP);
    ASSERT_TRUE(bar->DockAtSide(other, c.bCross, c.bNear));
    if (c.top) {
      EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), c.top) << c.bCross << c.bNear;
    } else {
      ASSERT_TRUE(bar->m_pDockBar && bar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar)));
      EXPECT_EQ(Slots(bar->m_pDockBar), "|7161 7160|");  // the bar at the left of the other
    }
    Reset();
  }
}
