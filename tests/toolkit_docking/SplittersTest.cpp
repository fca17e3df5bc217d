// The non-client area of a docked resizable bar: its splitter strips by side and the leading
// splitter that resizes it against the bar before it; its painting through the current style.
#include "DockingFixture.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"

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

namespace {

// A style that records what the bars ask of it and paints each part in a colour of its own.
struct NcPaintLog {
  std::vector<DockingFramePaintData> frames;
  std::vector<GripperPaintData> grippers;
};
NcPaintLog g_ncLog;
const COLORREF kFrameColor = RGB(1, 2, 3), kCaptionColor = RGB(4, 5, 6);

class CProbePaintManager : public CTkPaintManagerXP {
 public:
  void PaintDockingFrame(CDC& dc, const DockingFramePaintData& data) override {
    g_ncLog.frames.push_back(data);
    const int nSaved = dc.SaveDC();
    dc.ExcludeClipRect(&data.m_rectInner);
    dc.FillSolidRect(&data.m_rectOuter, kFrameColor);
    dc.RestoreDC(nSaved);
  }
  void PaintGripper(CDC& dc, GripperPaintData& data) override {
    g_ncLog.grippers.push_back(data);
    dc.FillSolidRect(&data.m_rect, kCaptionColor);
  }
};

COLORREF WindowPixel(CWnd* pWnd, CPoint ptWindow) {
  HDC hdc = ::GetWindowDC(pWnd->m_hWnd);
  const COLORREF c = ::GetPixel(hdc, ptWindow.x, ptWindow.y);
  ::ReleaseDC(pWnd->m_hWnd, hdc);
  return c;
}

}  // namespace

TEST_F(SplittersTest, TheNonClientAreaIsPaintedByTheCurrentStyleWithTheRecordsOfTheBarsKind) {
  TkPaintManagerHolder().SelectPaintManager(new CProbePaintManager);
  CTkControlBar* panel = Docked(0x7401, AFX_IDW_DOCKBAR_TOP);
  CTkControlBar* fixed = Docked(0x7402, AFX_IDW_DOCKBAR_TOP, true);
  g_ncLog = {};
  panel->SendMessage(WM_NCPAINT);
  ASSERT_EQ(g_ncLog.frames.size(), 1u);
  const DockingFramePaintData& frameOfPanel = g_ncLog.frames[0];
  EXPECT_EQ(frameOfPanel.m_pOwner, panel);
  EXPECT_FALSE(frameOfPanel.m_bFloating);
  EXPECT_TRUE(frameOfPanel.m_bFlat);
  EXPECT_TRUE(frameOfPanel.m_bNoPattern);
  ASSERT_EQ(g_ncLog.grippers.size(), 1u);
  const GripperPaintData& caption = g_ncLog.grippers[0];
  EXPECT_EQ(caption.m_rect, panel->m_rcCaption);
  EXPECT_TRUE(caption.m_bCaption);
  EXPECT_FALSE(caption.m_bHorizontalBar);  // the caption is kept on top
  EXPECT_EQ(caption.m_text, "panel");
  // The text keeps 2 pixels off the caption's ends and stops short of the caption buttons.
  EXPECT_EQ(caption.m_textRect.left, panel->m_rcCaption.left + 2);
  EXPECT_EQ(caption.m_textRect.top, panel->m_rcCaption.top);
  ASSERT_FALSE(panel->m_ncButtons.empty());
  EXPECT_LT(caption.m_textRect.right, panel->m_ncButtons.front()->m_rect.left);

  // What the style painted is on the window, around the client area and not over it.
  const CRect rc = WindowRect(panel);
  EXPECT_EQ(WindowPixel(panel, panel->m_rcCaption.CenterPoint()), kCaptionColor);
  EXPECT_EQ(WindowPixel(panel, CPoint(rc.Width() / 2, panel->m_rcRowSplitter.CenterPoint().y)), kFrameColor);
  CRect client;
  panel->GetClientRect(&client);
  panel->ClientToScreen(&client);
  client.OffsetRect(-rc.TopLeft());
  EXPECT_NE(WindowPixel(panel, client.CenterPoint()), kFrameColor);

  // A fixed-size bar: a plain frame with its pattern, and a plain gripper at its left end in
  // place of a caption.
  g_ncLog = {};
  fixed->SendMessage(WM_NCPAINT);
  ASSERT_EQ(g_ncLog.frames.size(), 1u);
  EXPECT_FALSE(g_ncLog.frames[0].m_bFlat);
  EXPECT_FALSE(g_ncLog.frames[0].m_bNoPattern);
  ASSERT_EQ(g_ncLog.grippers.size(), 1u);
  const GripperPaintData& gripper = g_ncLog.grippers[0];
  EXPECT_FALSE(gripper.m_bCaption);
  EXPECT_TRUE(gripper.m_bHorizontalBar);
  EXPECT_EQ(gripper.m_rect, fixed->m_rcCaption);
  EXPECT_EQ(gripper.m_rect.left, 0);
  EXPECT_EQ(gripper.m_rect.Width(), ToolkitAutoPtrGet()->GetFixedBarGripperExtent(fixed));
  TkPaintManagerHolder().SelectPaintManager();
  g_ncLog = {};
}
