// Rows of resizable bars in a frame-edge dock bar: how they share the row's length and what
// showing and hiding a bar gives back.
#include <gtest/gtest.h>

#include <vector>

#include "DockTestFrame.h"

namespace {

class ResizableRowsTest : public DockFrameTest {
 protected:
  // Resizable bars of the given extents and minimum extents in one row of the top dock bar.
  void MakeRow(std::vector<int> extents, std::vector<int> mins) {
    for (size_t i = 0; i < extents.size(); ++i) {
      auto* bar = new CTkControlBar;
      bars.push_back(bar);
      ASSERT_TRUE(bar->Create("panel", frame, UINT(0x7800 + i)));
      bar->EnableDocking(CBRS_ALIGN_ANY);
      top->DockControlBar(bar);
      top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 1);
      bar->m_nNcExtentX = mins[i];
      bar->m_nBarFlags &= BYTE(~CTkControlBar::barCaptionOnTop);
      bar->m_sizeHorzDocked.cx = extents[i];
    }
    top->m_arrBars.Add(nullptr);
  }
  std::vector<int> LayOut(int nLength) {
    top->m_rectLayout.SetRect(0, 0, nLength, 100);
    for (CTkControlBar* bar : bars) bar->CalcDynamicLayout(-1, LM_HORZ | LM_HORZDOCK);
    std::vector<int> extents;
    for (CTkControlBar* bar : bars) extents.push_back(bar->m_sizeHorzDocked.cx);
    return extents;
  }
};

}  // namespace

TEST_F(ResizableRowsTest, TheBarsOfARowShareItsLength) {
  struct Case {
    const char* what;
    std::vector<int> extents, mins;
    int nLength;
    std::vector<int> after;
  } cases[] = {
      {"alone: the whole row", {200}, {50}, 500, {500}},
      {"alone: never below its minimum", {200}, {600}, 500, {600}},
      {"10 pixels round-robin from the row start", {100, 100, 100}, {50, 50, 50}, 310, {104, 103, 103}},
      {"shrinking stops at the minimum", {200, 200}, {50, 190}, 302, {112, 190}},
      {"all at their minimum with room: the last takes it", {60, 60}, {60, 60}, 202, {60, 142}},
      {"a bar that does not fit wraps", {60, 60}, {60, 60}, 100, {100, 100}},
  };
  for (const Case& c : cases) {
    MakeRow(c.extents, c.mins);
    EXPECT_EQ(LayOut(c.nLength), c.after) << c.what;
    Reset();
  }
}

TEST_F(ResizableRowsTest, NoBarOfARowTooShortGoesBelowItsMinimum) {
  // A tool bar takes 250 of 300 pixels; both resizable bars are at their minimum of 60.
  auto* tool = new CTkControlBar;
  bars.push_back(tool);
  tool->m_nBarFlags |= CTkControlBar::barFixedSize;
  ASSERT_TRUE(tool->Create("tool", frame, 0x7820));
  top->DockControlBar(tool);
  top->m_arrBars.RemoveAt(top->m_arrBars.GetSize() - 1);
  tool->SetWindowPos(nullptr, 0, 0, 250, 26, SWP_NOZORDER);
  MakeRow({60, 60}, {60, 60});
  EXPECT_EQ(LayOut(300), (std::vector<int>{tool->m_sizeHorzDocked.cx, 60, 60}));
}

TEST_F(ResizableRowsTest, AHiddenBarsExtentComesBackPixelByPixelFromItsNeighbours) {
  struct Case {
    std::vector<int> extents, mins, after;
  } cases[] = {
      {{20, 100, 100}, {10, 50, 95}, {85, 95}},   // the third stops at its minimum
      {{120, 100, 100}, {10, 50, 95}, {50, 95}},  // more than they can spare
  };
  for (const Case& c : cases) {
    MakeRow(c.extents, c.mins);
    CTkControlBar* hidden = bars[0];
    hidden->ShowWindow(SW_HIDE);
    EXPECT_EQ(hidden->m_nHiddenExtent, c.extents[0]);
    hidden->ShowWindow(SW_SHOW);
    EXPECT_EQ(hidden->m_nHiddenExtent, 0);
    EXPECT_EQ((std::vector<int>{bars[1]->m_sizeHorzDocked.cx, bars[2]->m_sizeHorzDocked.cx}), c.after);
    Reset();
  }
}

TEST_F(ResizableRowsTest, ExpandingABarTakesWhatTheOthersCanSpareAndRowsMoveWhole) {
  MakeRow({100, 100, 100}, {30, 30, 30});
  bars[1]->ExpandInRow();
  EXPECT_EQ(bars[0]->m_sizeHorzDocked.cx, 30);
  EXPECT_GT(bars[1]->m_sizeHorzDocked.cx, 240);  // and the rest of the row at the layout
  EXPECT_EQ(bars[2]->m_sizeHorzDocked.cx, 30);
  // Three rows a, b c, d: moving the first after the last, then back before the first.
  top->m_arrBars.InsertAt(2, static_cast<void*>(nullptr));
  auto* d = new CTkControlBar;
  bars.push_back(d);
  ASSERT_TRUE(d->Create("d", frame, 0x7810));
  top->DockControlBar(d);
  MoveRowNextTo(bars[0], d);
  EXPECT_EQ(top->FindBar(bars[0]), 6);  // |b c|d|a|
  EXPECT_EQ(top->m_arrBars[7], nullptr);
  MoveRowNextTo(bars[0], bars[1]);
  EXPECT_EQ(top->FindBar(bars[0]), 1);
  EXPECT_EQ(top->FindBar(bars[1]), 3);
}

TEST_F(ResizableRowsTest, ABarAtItsLeastExtentOpensUpWhenItTakesTheFocus) {
  struct Case {
    const char* what;
    std::vector<int> extents;
    bool expands;
  } cases[] = {
      {"at its minimum: takes what the others can spare", {30, 100, 100}, true},
      {"above its minimum: the row stays", {60, 100, 100}, false},
  };
  for (const Case& c : cases) {
    MakeRow(c.extents, {30, 30, 30});
    bars[0]->SendMessage(WM_SETFOCUS, 0, 0);
    if (c.expands) {
      EXPECT_GE(bars[0]->m_sizeHorzDocked.cx, 30 + 70 + 70) << c.what;  // and the rest of the row at the layout
      EXPECT_EQ(bars[1]->m_sizeHorzDocked.cx, 30) << c.what;
      EXPECT_EQ(bars[2]->m_sizeHorzDocked.cx, 30) << c.what;
    } else {
      EXPECT_EQ((std::vector<int>{bars[0]->m_sizeHorzDocked.cx, bars[1]->m_sizeHorzDocked.cx, bars[2]->m_sizeHorzDocked.cx}),
                c.extents)
          << c.what;
    }
    Reset();
  }
}
