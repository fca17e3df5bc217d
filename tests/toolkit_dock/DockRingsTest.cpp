// Dock bars and rings over a headless frame with toolkit docking: the slot arrays after docking,
// undocking and compaction, and the collected layout requests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "tests/toolkit_docking/DockTestSupport.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"

namespace {

class CCountingFrame : public CFrameWnd {
 public:
  int nRecalcs = 0;
  void RecalcLayout(BOOL bNotify = TRUE) override {
    ++nRecalcs;
    CFrameWnd::RecalcLayout(bNotify);
  }
};

// A tool bar that keeps its row to itself.
class CFixedRowBar : public CTkControlBar {
 public:
  bool IsLayoutSizeFixed() const override { return true; }
};

// A bar that asks for the layout the way tool bars do, when it is sized.
class CAskingBar : public CTkControlBar {
 public:
  void Ask() { FindLayoutCollector(m_pDockSite)->RequestFrameLayout(); }
};

class DockRingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CCountingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(EnableFrameDocking(frame));
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    PumpUntilIdle();
    for (CTkControlBar* bar : bars) delete bar;
  }
  template <class Bar = CTkControlBar>
  Bar* NewBar(UINT nID, bool bFixed) {
    auto* pBar = new Bar;
    bars.push_back(pBar);
    if (bFixed) pBar->m_nBarFlags |= CTkControlBar::barFixedSize;
    EXPECT_TRUE(pBar->Create("bar", frame, nID));
    pBar->EnableDocking(CBRS_ALIGN_ANY);
    return pBar;
  }
  CTkDockBar* Side(UINT nID) { return static_cast<CTkDockBar*>(frame->GetControlBar(nID)); }
  static std::string Slots(CDockBar* pDock) { return DockSlotsText(pDock); }
  int RingCount() {
    int n = 0;
    for (CTkDockBar* p = Side(AFX_IDW_DOCKBAR_LEFT); p; p = p->m_pInnerRing) ++n;
    return n;
  }

  CCountingFrame* frame = nullptr;
  std::vector<CTkControlBar*> bars;
};

const UINT kSides[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT, AFX_IDW_DOCKBAR_RIGHT};

}  // namespace

TEST_F(DockRingsTest, DockingIntoAnInnerRingCreatesEveryRingOnEverySideAndUndockingRemovesThem) {
  CTkControlBar* bar = NewBar(0x7100, false);
  CTkDockBar* ring2 = Side(AFX_IDW_DOCKBAR_LEFT)->GetRing(2);
  ASSERT_NE(ring2, nullptr);
  ring2->DockControlBar(bar);
  EXPECT_EQ(Slots(ring2), "|7100|");
  for (UINT nID : kSides) {
    CTkDockBar* p = Side(nID);
    for (int nRing = 0; nRing <= 2; ++nRing, p = p->m_pInnerRing) {
      ASSERT_NE(p, nullptr) << nID << " ring " << nRing;
      EXPECT_EQ(p->m_nRingIndex, nRing);
      EXPECT_EQ(UINT(p->GetDlgCtrlID()), nID);
      EXPECT_EQ(p->m_pInnerRing == nullptr, nRing == 2);
    }
  }
  // Back to the frame's edge: the empty rings go, the resizable bar leaves no placeholder.
  Side(AFX_IDW_DOCKBAR_TOP)->DockControlBar(bar);
  EXPECT_EQ(RingCount(), 3);
  CompactDockBarRings(frame);
  EXPECT_EQ(RingCount(), 1);
  EXPECT_EQ(Side(AFX_IDW_DOCKBAR_TOP)->m_pInnerRing, nullptr);
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7100|");
}

TEST_F(DockRingsTest, CompactionKeepsARingThatHoldsABarAndRenumbersTheRingsInside) {
  CTkControlBar* bar = NewBar(0x7101, false);
  CTkDockBar* left = Side(AFX_IDW_DOCKBAR_LEFT);
  left->GetRing(2)->DockControlBar(bar);
  CompactDockBarRings(frame);
  // Ring 1 is empty and goes; the bar's ring becomes ring 1.
  EXPECT_EQ(RingCount(), 2);
  EXPECT_EQ(left->m_pInnerRing->m_nRingIndex, 1);
  EXPECT_EQ(left->m_pInnerRing->m_pOuterRing, left);
  EXPECT_EQ(Slots(left->m_pInnerRing), "|7101|");
  // Inserting a ring outside a ring that holds bars pushes it inwards.
  left->InsertRingInside();
  EXPECT_EQ(RingCount(), 3);
  EXPECT_EQ(left->GetInnermostRing()->m_nRingIndex, 2);
  EXPECT_EQ(Slots(left->GetInnermostRing()), "|7101|");
  EXPECT_EQ(Side(AFX_IDW_DOCKBAR_RIGHT)->GetInnermostRing()->m_nRingIndex, 2);
}

TEST_F(DockRingsTest, BarsOfFixedLayoutSizeKeepTheirRowToThemselves) {
  CTkDockBar* top = Side(AFX_IDW_DOCKBAR_TOP);
  CTkDockBar* bottom = Side(AFX_IDW_DOCKBAR_BOTTOM);
  CTkControlBar* a = NewBar(0x7201, true);
  CTkControlBar* b = NewBar(0x7202, true);
  CTkControlBar* menu = NewBar<CFixedRowBar>(0x7200, true);
  bottom->DockControlBar(menu);
  top->DockControlBar(a);
  frame->RecalcLayout();
  CRect ra;
  a->GetWindowRect(&ra);
  CRect rb(ra.right, ra.top, ra.right + 40, ra.bottom);
  top->DockControlBar(b, &rb);
  frame->RecalcLayout();
  ASSERT_EQ(Slots(top), "|7201 7202|");
  a->GetWindowRect(&ra);
  b->GetWindowRect(&rb);
  // The menu bar dropped into the row "a b": it always ends in a row of its own.
  struct Case {
    int x;  // the middle of the dropped rectangle
    const char* slots;
  } cases[] = {
      {ra.left - 20, "|7200|7201 7202|"},          // first in the row
      {ra.right - 1, "|7200|7201 7202|"},          // between the two
      {rb.right + 60, "|7201 7202|7200|"},         // last in the row
  };
  for (const Case& c : cases) {
    CRect rc(c.x - 10, ra.top, c.x + 10, ra.bottom);
    top->DockControlBar(menu, &rc);
    EXPECT_EQ(Slots(top), c.slots) << c.x;
    bottom->DockControlBar(menu);
    EXPECT_EQ(Slots(top), "|7201 7202|");
    frame->RecalcLayout();
  }
  // A tool bar dropped right beside the menu bar is parted from it by a row break.
  top->DockControlBar(menu);
  frame->RecalcLayout();
  CRect rm;
  menu->GetWindowRect(&rm);
  CTkControlBar* tool = NewBar(0x7203, true);
  CRect rt(rm.right - 5, rm.top, rm.right + 35, rm.bottom);
  top->DockControlBar(tool, &rt);
  EXPECT_EQ(Slots(top), "|7201 7202|7200|7203|");
}

TEST_F(DockRingsTest, RemovingBarsFollowsThePlaceholderModes) {
  CTkDockBar* top = Side(AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* tool = NewBar(0x7300, true);
  CTkControlBar* panel = NewBar(0x7301, false);
  top->DockControlBar(tool);
  top->DockControlBar(panel);
  ASSERT_EQ(Slots(top), "|7300|7301|");
  struct Case {
    CTkControlBar* bar;
    int nMode;
    const char* after;
  } cases[] = {
      {tool, 1, "|#7300|7301|"},   // a tool bar keeps its place
      {panel, 1, "|#7300|"},        // a resizable bar never does
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(top->RemoveControlBar(c.bar, -1, c.nMode));
    EXPECT_EQ(Slots(top), c.after);
  }
  // Docking it again anywhere removes the placeholder it left.
  Side(AFX_IDW_DOCKBAR_LEFT)->DockControlBar(tool);
  EXPECT_EQ(Slots(top), "|");
  EXPECT_EQ(Slots(Side(AFX_IDW_DOCKBAR_LEFT)), "|7300|");
}

TEST_F(DockRingsTest, TheLastVisibleBarLeavingAFloatingFrameHidesItWhileAHiddenBarStaysInIt) {
  CTkControlBar* shown = NewBar(0x7400, true);
  CTkControlBar* hidden = NewBar(0x7401, true);
  Side(AFX_IDW_DOCKBAR_TOP)->DockControlBar(shown);
  frame->FloatControlBar(shown, CPoint(300, 300));
  auto* floating = static_cast<CDockBar*>(shown->m_pDockBar);
  ASSERT_TRUE(floating->m_bFloating);
  floating->DockControlBar(hidden);
  frame->ShowControlBar(hidden, FALSE, FALSE);
  CFrameWnd* mini = static_cast<CFrameWnd*>(floating->GetParentFrame());
  HWND hMini = mini->m_hWnd;
  Side(AFX_IDW_DOCKBAR_TOP)->DockControlBar(shown);
  EXPECT_TRUE(::IsWindow(hMini));
  EXPECT_FALSE(::IsWindowVisible(hMini));
}

TEST_F(DockRingsTest, ManyLayoutRequestsInOneMessageGiveOneRecalculation) {
  auto* asking = NewBar<CAskingBar>(0x7500, true);
  Side(AFX_IDW_DOCKBAR_TOP)->DockControlBar(asking);
  PumpUntilIdle();
  QScopedFakeClock clock;
  frame->m_bInRecalcLayout = TRUE;  // as inside the frame's own layout
  frame->nRecalcs = 0;
  for (int i = 0; i < 5; ++i) asking->Ask();
  EXPECT_EQ(frame->nRecalcs, 0);
  PumpUntilIdle();
  EXPECT_EQ(frame->nRecalcs, 0);  // the timer retries while the frame is busy
  frame->m_bInRecalcLayout = FALSE;
  clock.Advance(10);  // the shortest timer period
  PumpUntilIdle();
  EXPECT_EQ(frame->nRecalcs, 1);
  // Outside a layout the request is carried out at once.
  asking->Ask();
  EXPECT_EQ(frame->nRecalcs, 2);
}

TEST_F(DockRingsTest, BarsGetRowsOfTheirOwnBesideANeighbourOrAtAnEnd) {
  CTkDockBar* left = Side(AFX_IDW_DOCKBAR_LEFT);
  CTkDockBar* right = Side(AFX_IDW_DOCKBAR_RIGHT);
  CTkControlBar* a = NewBar(0xa, false);
  CTkControlBar* b = NewBar(0xb, false);
  CTkControlBar* c = NewBar(0xc, false);
  CTkControlBar* d = NewBar(0xd, false);
  // Puts the bars into the dock bar's slots as given (null: a row break), d on the right side.
  auto place = [&](CTkDockBar* pDock, std::vector<CControlBar*> slots) {
    for (CTkControlBar* bar : {a, b, c, d})
      if (bar->m_pDockBar) {
        static_cast<CTkDockBar*>(bar->m_pDockBar)->RemoveControlBar(bar, -1, 0, false);
        bar->m_pDockBar = nullptr;
      }
    right->DockControlBar(d);
    pDock->m_arrBars.RemoveAll();
    pDock->m_arrBars.Add(nullptr);
    for (CControlBar* bar : slots) {
      pDock->m_arrBars.Add(bar);
      if (!bar) continue;
      bar->SetParent(pDock);
      bar->m_pDockBar = pDock;
    }
  };
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* left;
  } cases[] = {
      {"before b's row", [&] { left->DockBarBesideRow(d, b, true); }, "|d|a b|c|"},
      {"after c's row", [&] { left->DockBarBesideRow(d, c, false); }, "|a b|c|d|"},
      {"a bar of the dock bar before its own row", [&] { left->DockBarBesideRow(c, c, true); }, "|a b|c|"},
      {"a bar of the dock bar after another row", [&] { left->DockBarBesideRow(a, c, false); }, "|b|c|a|"},
      {"own last row", [&] { left->DockBarInOwnRow(d, true); }, "|a b|c|d|"},
      {"own row leaving its old one", [&] { left->DockBarInOwnRow(c, false); }, "|a b|c|"},
      {"own row out of a shared one", [&] { left->DockBarInOwnRow(b, false); }, "|a|c|b|"},
  };
  for (const Case& k : cases) {
    place(left, {a, b, nullptr, c, nullptr});
    k.act();
    EXPECT_EQ(Slots(left), k.left) << k.what;
    EXPECT_EQ(d->m_pDockBar == right, std::string(k.left).find('d') == std::string::npos) << k.what;
  }
  // The right side's first row: a bar moved there starts the slots, with a break after it.
  place(left, {a, b, nullptr});
  right->DockBarInOwnRow(a, true);
  EXPECT_EQ(Slots(right), "|a|d|");
  EXPECT_EQ(a->m_pDockContext->m_uMRUDockID, UINT(AFX_IDW_DOCKBAR_RIGHT));
  EXPECT_EQ(Slots(left), "|b|");
}
