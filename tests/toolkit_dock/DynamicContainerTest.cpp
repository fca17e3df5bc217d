// Dynamic containers: their minimum size, how their rows fill them and how they dissolve.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DockTestFrame.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDynControlBar.h"

namespace {

// Each test starts with an empty container docked at the top of the frame and writes its rows
// straight into the inner dock bar's slots.
class DynamicContainerTest : public DockFrameTest {
 protected:
  void SetUp() override {
    DockFrameTest::SetUp();
    container = new CTkDynControlBar;
    ASSERT_TRUE(container->Create("box", frame, AFX_IDW_DOCKBAR_TOP));
    container->EnableDocking(CBRS_ALIGN_ANY);
    top->DockControlBar(container);
    inner = container->m_pInnerDockBar;
    ASSERT_NE(inner, nullptr);
  }
  // Bars of minimum 30 x 20 in the container's rows as given (null: a row break).
  void Fill(std::vector<int> rowSizes, CSize size = CSize(100, 50)) {
    // The slots are filled without DockControlBar, so a bar's parent, its m_pDockBar and its slot
    // have to be set together here. {2, 2} appends bar, bar, null, bar, bar, null.
    for (int nRow : rowSizes) {
      for (int i = 0; i < nRow; ++i) {
        auto* bar = new CTkControlBar;
        bars.push_back(bar);
        // The bar is already in the list, so the IDs start at 0x7901.
        ASSERT_TRUE(bar->Create("panel", frame, UINT(0x7900 + bars.size())));
        bar->m_nBarFlags &= BYTE(~CTkControlBar::barCaptionOnTop);
        bar->m_nNcExtentX = 30;
        bar->m_nNcExtentY = 20;
        bar->m_sizeHorzDocked = size;
        bar->SetParent(inner);
        bar->m_pDockBar = inner;
        inner->m_arrBars.Add(bar);
      }
      inner->m_arrBars.Add(nullptr);
    }
  }

  CTkDynControlBar* container = nullptr;
  CTkDockDynBar* inner = nullptr;
};

}  // namespace

TEST_F(DynamicContainerTest, TheMinimumSizeIsThatOfItsRowsAtTheirMinimums) {
  Fill({2, 2});
  // Two minimums of 30 side by side and two rows of 20; the docked size of 100 x 50 plays no part.
  EXPECT_EQ(container->CalcInnerSize(), CSize(60, 40));
  EXPECT_EQ(container->GetMinFloatingSize(), CSize(60, 40));
}

TEST_F(DynamicContainerTest, RowsGrowAndShrinkOnePixelPerRowAndPass) {
  struct Case {
    std::vector<int> rows;
    CSize client;
    std::vector<int> thicknesses;
    std::vector<int> lengths;  // of the first row's bars
  } cases[] = {
      {{1, 1, 1}, {100, 155}, {52, 52, 51}, {100}},  // 5 pixels over three rows
      {{2}, {40, 50}, {50}, {30, 30}},               // shrinking stops at the minimums
  };
  for (const Case& c : cases) {
    Fill(c.rows);
    CTkDockDynBar::Rows rows = inner->BuildRows();
    // Three rows of 50 in a height of 155: a first pass makes each 51, and the 2 pixels left go to
    // the first two rows. Two bars of 100 in a width of 40 stop at 30 each, though together they
    // still exceed it.
    inner->FitRows(rows, c.client.cx, c.client.cy);
    std::vector<int> thick, lengths;
    for (auto& row : rows.rows) thick.push_back(static_cast<CTkControlBar*>(row.bars[0])->m_sizeHorzDocked.cy);
    for (CControlBar* bar : rows.rows[0].bars) lengths.push_back(static_cast<CTkControlBar*>(bar)->m_sizeHorzDocked.cx);
    EXPECT_EQ(thick, c.thicknesses);
    EXPECT_EQ(lengths, c.lengths);
    // Runs the overridden SetUp too, so the next case gets a new container instead of adding to
    // these rows.
    Reset();
  }
}

TEST_F(DynamicContainerTest, AContainerDissolvesWhenOneBarOrNoneIsLeft) {
  // One bar left: it takes the container's slot and size.
  Fill({1});
  // Unlike the bar's own 100 x 50, so the size checked below can only come from the container.
  container->SetWindowPos(nullptr, 0, 0, 240, 90, SWP_NOZORDER | SWP_NOMOVE);
  inner->OptimizeLayout();
  EXPECT_EQ(bars[0]->m_pDockBar, top);
  // Slot 0 is the row break that starts the array.
  EXPECT_EQ(top->FindBar(bars[0]), 1);
  EXPECT_EQ(bars[0]->m_sizeHorzDocked, CSize(240, 90));
  EXPECT_EQ(bars[0]->GetParent(), top);
}

TEST_F(DynamicContainerTest, AContainerLeftWithPlaceholdersOnlyIsDestroyedAndTwoBarsKeepIt) {
  Fill({1, 1});
  HWND hContainer = container->m_hWnd;
  inner->OptimizeLayout();
  EXPECT_TRUE(::IsWindow(hContainer));  // two bars: it stays
  inner->m_arrBars.RemoveAll();
  inner->m_arrBars.Add(nullptr);
  // A placeholder is a bar's ID stored in place of its pointer, here that of the first bar.
  inner->m_arrBars.Add(reinterpret_cast<void*>(UINT_PTR(0x7901)));
  inner->m_arrBars.Add(nullptr);
  // Destroying a window destroys its children, so the bars move to the frame before the container
  // goes.
  for (CTkControlBar* bar : bars) bar->m_pDockBar = nullptr, bar->SetParent(frame);
  inner->OptimizeLayout();
  EXPECT_FALSE(::IsWindow(hContainer));
  EXPECT_EQ(top->FindBar(reinterpret_cast<CControlBar*>(container)), -1);
}
