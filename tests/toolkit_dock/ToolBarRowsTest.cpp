// The frame-edge dock bar's rows of tool bars: squeezing before wrapping, failed squeezes, and
// the remembered places that come back when there is room.
#include <gtest/gtest.h>

#include <vector>

#include "DockTestFrame.h"

namespace {

// A tool bar of a given wanted length and minimum length that remembers its place.
class CRowToolBar : public CTkControlBar {
 public:
  CRowToolBar(int nWanted, int nMin) : nWanted(nWanted), nMin(nMin) { m_nBarFlags |= barFixedSize; }
  CSize CalcDynamicLayout(int, DWORD) override { return CSize(nWanted, 26); }
  CSize GetMinSize() const override { return CSize(nMin, 10); }
  void* GetDockRecord() const override { return const_cast<CTkDockRecord*>(&record); }
  bool CanShrinkInRow() const override { return true; }
  int nWanted, nMin;
  CTkDockRecord record;
};

class ToolBarRowsTest : public DockFrameTest {
 protected:
  // Three tool bars in one row of the top dock bar, remembered at the given leads.
  void MakeRow(std::vector<int> wanted, std::vector<int> mins, std::vector<int> leads) {
    for (size_t i = 0; i < wanted.size(); ++i) {
      auto* bar = new CRowToolBar(wanted[i], mins[i]);
      bars.push_back(bar);
      ASSERT_TRUE(bar->Create("tool", frame, UINT(0x7600 + i)));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      CRect rc(leads[i], 0, leads[i] + wanted[i], 26);
      bar->record = {uint32_t(i + 1), {rc.left, rc.top, rc.right, rc.bottom}, wanted[i], 0, 0};
      top->DockControlBar(bar);
      top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 1);  // one row for all
    }
    top->m_arrBars.Add(nullptr);
  }
  // Lays the dock bar out in a width; the bars' rectangles (dock bar client coordinates).
  std::vector<CRect> Layout(int nWidth) {
    top->m_rectLayout.SetRect(0, 0, nWidth, 200);
    sizeLast = top->CalcFixedLayout(TRUE, TRUE);
    std::vector<CRect> rects;
    for (CTkControlBar* bar : bars) {
      CRect rc;
      bar->GetWindowRect(&rc);
      top->ScreenToClient(&rc);
      rects.push_back(rc);
    }
    return rects;
  }
  int Rows() const { return sizeLast.cy / 26; }  // the rows the dock bar asks room for

  CSize sizeLast;
};

}  // namespace

TEST_F(ToolBarRowsTest, ARowThatIsTooLongShrinksFromItsLastBarBeforeItWraps) {
  struct Case {
    std::vector<int> mins;
    std::vector<CRect> rects;
    int rows;
  } cases[] = {
      {{100, 100, 100}, {{0, 0, 200, 26}, {200, 0, 400, 26}, {400, 0, 600, 26}}, 1},
      {{100, 100, 290}, {{0, 0, 200, 26}, {200, 0, 310, 26}, {310, 0, 600, 26}}, 1},
      {{250, 250, 250}, {{0, 0, 200, 26}, {200, 0, 400, 26}, {0, 26, 300, 52}}, 2},
  };
  for (const Case& c : cases) {
    MakeRow({200, 200, 300}, c.mins, {0, 200, 400});
    EXPECT_EQ(Layout(600), c.rects) << c.mins[2];
    EXPECT_EQ(Rows(), c.rows) << c.mins[2];
    Reset();
  }
}

TEST_F(ToolBarRowsTest, AFailedSqueezeLeavesThePlacementsAsTheyWere) {
  MakeRow({200, 200, 300}, {150, 150, 150}, {0, 200, 400});
  std::vector<CTkDockOuterBar::RowItem> items;
  for (CTkControlBar* bar : bars) {
    items.push_back(top->MakeItem(bar, CSize(600, 200)));
    items.back().rcPlace = CRect(CPoint(LONG(items.size() - 1) * 200, 0), CSize(200, 26));
  }
  items[2].rcPlace.right += 100;
  std::vector<CRect> before;
  for (auto& item : items) before.push_back(item.rcPlace);
  bool bChanged = false;
  EXPECT_FALSE(top->SqueezeItems(items, 0, 2, 400, true, &bChanged));
  for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].rcPlace, before[i]);
  EXPECT_FALSE(bChanged);
  // The same stretch fits into 600 and then lies packed: the row counts as changed.
  EXPECT_TRUE(top->SqueezeItems(items, 0, 2, 600, true, &bChanged));
  EXPECT_EQ(items[1].rcPlace, CRect(200, 0, 400, 26));
  EXPECT_EQ(items[2].rcPlace, CRect(400, 0, 600, 26));
  EXPECT_TRUE(bChanged);
}

TEST_F(ToolBarRowsTest, NarrowingAndWideningTheFrameRestoresTheRememberedPlaces) {
  MakeRow({200, 200, 300}, {100, 100, 100}, {0, 300, 1000});
  const std::vector<CRect> wide{{0, 0, 200, 26}, {300, 0, 500, 26}, {1000, 0, 1300, 26}};
  EXPECT_EQ(Layout(1600), wide);
  EXPECT_EQ(Layout(600), (std::vector<CRect>{{0, 0, 200, 26}, {200, 0, 400, 26}, {400, 0, 600, 26}}));
  EXPECT_EQ(Layout(1600), wide);
  EXPECT_EQ(Rows(), 1);
}

TEST_F(ToolBarRowsTest, SlidingAToolBarForwardInAPackedRowGivesUpLengthInsteadOfMoving) {
  struct Case {
    int nWidth;
    int nPref;
    bool bChanged;
    int nLead;  // where the bar then is
  } cases[] = {
      {600, 195, true, 200},    // packed: 5 pixels shorter, in place
      {1000, 200, false, 205},  // room enough: it moves
  };
  for (const Case& c : cases) {
    MakeRow({200, 200, 250}, {100, 100, 100}, {0, 200, 400});
    Layout(c.nWidth);
    auto* second = static_cast<CRowToolBar*>(bars[1]);
    bool bChanged = false;
    top->SlideBarInRow(second, 5, &bChanged);
    EXPECT_EQ(second->record.nPrefHorz, c.nPref) << c.nWidth;
    EXPECT_EQ(bChanged, c.bChanged) << c.nWidth;
    CRect rc;
    second->GetWindowRect(&rc);
    top->ScreenToClient(&rc);
    EXPECT_EQ(rc.left, c.nLead) << c.nWidth;
    Reset();
  }
}

TEST_F(ToolBarRowsTest, ABarMovedIntoAnotherRowGoesBeforeOrAfterTheBarItLandsOn) {
  MakeRow({200, 200}, {50, 50}, {0, 200});
  auto* lone = new CRowToolBar(100, 50);
  bars.push_back(lone);
  ASSERT_TRUE(lone->Create("lone", frame, 0x7700));
  top->DockControlBar(lone);
  Layout(1000);
  top->SetWindowPos(nullptr, 0, 0, 1000, 60, SWP_NOZORDER | SWP_NOMOVE);
  const std::vector<CControlBar*> row{bars[0], bars[1]};
  CRect rc;
  lone->GetWindowRect(&rc);
  top->ScreenToClient(&rc);
  ASSERT_EQ(rc.left, 0);
  struct Case {
    int nDelta;
    int nIndexAfter;  // the slot it ends in
    int nLead;
  } cases[] = {
      {50, 1, 0},      // first half of the first bar: before it, pulled back to its lead
      {150, 2, 150},   // second half: after it
      {700, 3, 700},   // beyond the last bar: after it
      {-30, 1, 0},     // before the row's start
  };
  for (const Case& c : cases) {
    // Back to a row of its own at the start of the row.
    top->m_arrBars.RemoveAt(top->FindBar(lone));
    top->m_arrBars.InsertAt(top->m_arrBars.GetSize(), lone);
    top->m_arrBars.Add(nullptr);
    lone->SetWindowPos(nullptr, 0, 26, 100, 26, SWP_NOZORDER);
    EXPECT_TRUE(top->MoveBarWithinRow(lone, row, c.nDelta));
    EXPECT_EQ(top->FindBar(lone), c.nIndexAfter) << c.nDelta;
    lone->GetWindowRect(&rc);
    top->ScreenToClient(&rc);
    EXPECT_EQ(rc.left, c.nLead) << c.nDelta;
    EXPECT_EQ(rc.top, 0) << c.nDelta;
  }
}
