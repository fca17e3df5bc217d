// The non-client area of a docked resizable bar: its splitter strips by side and the leading
// splitter that resizes it against the bar before it.
#include "DockingFixture.h"

namespace {

class SplittersTest : public DockingTest {};

}  // namespace

TEST_F(SplittersTest, TheStripsLieOnTheSidesTowardsTheNextBarAndTheNextRow) {
  struct Case {
    UINT nSide;
    // Trailing and row splitter, from the window size (W, H) and the splitter sizes (w, h).
    CRect (*trailing)(int W, int H, int w, int h);
    CRect (*row)(int W, int H, int w, int h);
  } cases[] = {
      {AFX_IDW_DOCKBAR_TOP, [](int W, int H, int w, int) { return CRect(W - w, 0, W, H); },
       [](int W, int H, int, int h) { return CRect(0, H - h, W, H); }},
      {AFX_IDW_DOCKBAR_BOTTOM, [](int W, int H, int w, int) { return CRect(W - w, 0, W, H); },
       [](int W, int, int, int h) { return CRect(0, 0, W, h); }},
      {AFX_IDW_DOCKBAR_LEFT, [](int W, int H, int, int h) { return CRect(0, H - h, W, H); },
       [](int W, int H, int w, int h) { return CRect(W - h, 0, W - h + w, H); }},
      {AFX_IDW_DOCKBAR_RIGHT, [](int W, int H, int, int h) { return CRect(0, H - h, W, H); },
       [](int, int H, int w, int) { return CRect(0, 0, w, H); }},
  };
  for (const Case& c : cases) {
    CTkControlBar* bar = Docked(0x7400, c.nSide);
    const CRect rc = WindowRect(bar);
    const int w = bar->m_nSplitterWidth, h = bar->m_nSplitterHeight;
    EXPECT_EQ(bar->m_rcTrailingSplitter, c.trailing(rc.Width(), rc.Height(), w, h)) << c.nSide;
    EXPECT_EQ(bar->m_rcRowSplitter, c.row(rc.Width(), rc.Height(), w, h)) << c.nSide;
    EXPECT_TRUE(bar->m_rcLeadingSplitter.IsRectEmpty()) << c.nSide;
    CRect client;
    bar->GetClientRect(&client);
    EXPECT_LT(client.Height(), rc.Height()) << c.nSide;  // the caption and strips are outside it
    Reset();
  }
}

TEST_F(SplittersTest, TheLeadingSplitterFollowsTheBarBeforeIt) {
  // a | tool | b | c in one row of the top dock bar: b resizes against a.
  CTkControlBar* a = Docked(0x7410, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* tool = Docked(0x7411, AFX_IDW_DOCKBAR_TOP, true);
  CTkControlBar* b = Docked(0x7412, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* c = Docked(0x7413, AFX_IDW_DOCKBAR_TOP);
  JoinRow(tool, a);
  JoinRow(b, tool);
  JoinRow(c, b);
  ASSERT_EQ(Slots(Side(AFX_IDW_DOCKBAR_TOP)), "|7410 7411 7412 7413|");
  ASSERT_FALSE(b->m_rcLeadingSplitter.IsRectEmpty());
  EXPECT_EQ(b->m_rcLeadingSplitter.left, 0);
  EXPECT_EQ(b->m_rcLeadingSplitter.Width(), b->m_nSplitterWidth);
  EXPECT_TRUE(a->m_rcLeadingSplitter.IsRectEmpty());
  struct Case {
    bool aMin, bMin, cMin, expected;
  } cases[] = {
      {false, true, true, true},   // a can give: b's leading splitter works
      {true, false, true, true},   // b itself can shrink
      {true, true, false, false},  // c after b does not count
      {true, true, true, false},
  };
  for (const Case& k : cases) {
    for (CTkControlBar* bar : {a, b, c}) bar->m_sizeHorzDocked.cx = bar->GetMinWidth() + 50;
    if (k.aMin) a->m_sizeHorzDocked.cx = a->GetMinWidth();
    if (k.bMin) b->m_sizeHorzDocked.cx = b->GetMinWidth();
    if (k.cMin) c->m_sizeHorzDocked.cx = c->GetMinWidth();
    EXPECT_EQ(b->CanResizeWithPrevious(), k.expected) << k.aMin << k.bMin << k.cMin;
  }
  for (CTkControlBar* bar : {a, b, c}) bar->m_sizeHorzDocked.cx = bar->GetMinWidth() + 50;
  const CRect rc = WindowRect(b);
  EXPECT_EQ(b->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(rc.left + 1, rc.top + 40)), HTLEFT);
}
