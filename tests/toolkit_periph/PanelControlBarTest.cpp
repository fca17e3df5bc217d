// The panel bar: its size from the child window and the margins in each docking state, the
// child's place inside the margins and the focus handed to the child.
#include "BarTestSupport.h"
#include "toolkit/menus/toolbars/TkPanelControlBar.h"

class PanelBarTest : public ControlBarTest {
 protected:
  // A panel docked at the top, with a child of the given size (none for 0 x 0).
  CTkPanelControlBar* DockedPanel(CSize child, UINT nDockBarID = AFX_IDW_DOCKBAR_TOP) {
    auto* pBar = new CTkPanelControlBar;
    bars.push_back(pBar);
    EXPECT_TRUE(pBar->Create(nullptr, frame, 0xE950, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_SIZE_DYNAMIC));
    if (child.cx) {
      auto* pChild = new CWnd;
      children.push_back(pChild);
      EXPECT_TRUE(pChild->CreateEx(0, AfxRegisterWndClass(0), "child", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0,
                                   child.cx, child.cy, pBar->m_hWnd, nullptr));
    }
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    EnableFrameDocking(frame);
    frame->DockControlBar(pBar, nDockBarID);
    frame->RecalcLayout();
    PumpUntilIdle();
    return pBar;
  }
  void TearDown() override {
    ControlBarTest::TearDown();
    for (CWnd* pChild : children) delete pChild;
  }
  std::vector<CWnd*> children;
};

TEST_F(PanelBarTest, SizeIsTheChildPlusMarginsAndTheDockedAllowance) {
  const struct {
    CSize child;
    UINT nDockBarID;
    CSize expected;
  } cases[] = {
      {CSize(100, 30), AFX_IDW_DOCKBAR_TOP, CSize(112, 42)},
      {CSize(100, 30), AFX_IDW_DOCKBAR_LEFT, CSize(112, 42)},
      {CSize(0, 0), AFX_IDW_DOCKBAR_TOP, CSize(12, 12)},
  };
  for (const auto& c : cases) {
    CTkPanelControlBar* pBar = DockedPanel(c.child, c.nDockBarID);
    const bool bHorz = c.nDockBarID == AFX_IDW_DOCKBAR_TOP;
    EXPECT_EQ(pBar->CalcFixedLayout(FALSE, bHorz), c.expected) << c.child.cx << " " << c.nDockBarID;
    EXPECT_EQ(bHorz ? pBar->m_sizeHorzDocked : pBar->m_sizeVertDocked, c.expected);
    EXPECT_EQ(pBar->GetMinSize(), CSize(c.expected.cx - 2, c.expected.cy - 2)) << "the content alone";
    pBar->DestroyWindow();
  }
}

TEST_F(PanelBarTest, ChildSitsInsideTheMarginsAndTakesTheFocus) {
  CTkPanelControlBar* pBar = DockedPanel(CSize(100, 30));
  CWnd* pChild = pBar->GetWindow(GW_CHILD);
  ASSERT_NE(pChild, nullptr);
  CRect rcChild;
  pChild->GetWindowRect(&rcChild);
  pBar->ScreenToClient(&rcChild);
  EXPECT_EQ(rcChild, CRect(5, 5, 105, 35));
  pBar->SetFocus();
  PumpUntilIdle();
  EXPECT_EQ(::GetFocus(), pChild->m_hWnd);
}
