// The rebar in a frame: bands holding a tool bar and a plain window, their rows, headers and
// heights, the frame laying the bar out at the control's height, and a tool bar's click that
// still reaches the frame from inside a band.
#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/ReBar.h"
#include "platform/afx/frames/ToolBar.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr UINT IDR_REBAR_TOOLS = 400;
constexpr UINT ID_REBAR_GO = 0x8001;
constexpr UINT ID_BOX = 0x9100;

class CBandsFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;

 protected:
  afx_msg void OnGo() { commands.push_back(ID_REBAR_GO); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBandsFrame, CFrameWnd)
  ON_COMMAND(ID_REBAR_GO, OnGo)
END_MESSAGE_MAP()

class ReBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CBandsFrame;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Bands", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(80, 60, 680, 460)));
    hframe = frame->m_hWnd;
    ASSERT_TRUE(tools.CreateEx(frame, TBSTYLE_FLAT));
    ASSERT_TRUE(tools.LoadToolBar(IDR_REBAR_TOOLS));
    box = ::CreateWindowEx(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 20, frame->m_hWnd,
                           reinterpret_cast<HMENU>(UINT_PTR(ID_BOX)), nullptr, nullptr);
    ASSERT_TRUE(rebar.Create(frame));
  }
  void TearDown() override {
    if (::IsWindow(hframe)) frame->DestroyWindow();
    PumpUntilIdle();
  }
  CRect Band(UINT i) const {
    CRect rect;
    EXPECT_TRUE(rebar.GetReBarCtrl().GetRect(i, &rect));
    return rect;
  }

  CBandsFrame* frame = nullptr;
  HWND hframe = nullptr;
  CToolBar tools;
  HWND box = nullptr;
  CReBar rebar;
};

TEST_F(ReBar, BandsTakeTheirWindowsInRowsAndTheFrameGivesTheBarItsHeight) {
  EXPECT_EQ(rebar.GetDlgCtrlID(), AFX_IDW_REBAR);
  const CSize toolSize = tools.CalcFixedLayout(FALSE, TRUE);
  ASSERT_TRUE(rebar.AddBar(&tools, "\xb9\xa4\xbe\xdf"));  // 工具
  CWnd boxWnd;
  boxWnd.Attach(box);
  ASSERT_TRUE(rebar.AddBar(&boxWnd, nullptr, nullptr, RBBS_BREAK | RBBS_CHILDEDGE));
  boxWnd.Detach();
  EXPECT_FALSE(rebar.AddBar(nullptr));
  // Adding rows changed the bar's height: the frame lays out again at its next idle time.
  EXPECT_NE(frame->m_nIdleFlags & CFrameWnd::idleLayout, 0u);
  frame->RecalcLayout();
  PumpUntilIdle();

  CReBarCtrl& ctrl = rebar.GetReBarCtrl();
  EXPECT_EQ(ctrl.GetBandCount(), 2u);
  EXPECT_EQ(ctrl.GetRowCount(), 2u);
  // The bands' windows are now the bar's children, placed behind each band's header.
  EXPECT_EQ(tools.GetParent(), &rebar);
  EXPECT_EQ(::GetParent(box), rebar.m_hWnd);
  REBARBANDINFO info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILDSIZE | RBBIM_HEADERSIZE | RBBIM_ID | RBBIM_CHILD;
  ASSERT_TRUE(ctrl.GetBandInfo(0, &info));
  EXPECT_EQ(info.hwndChild, tools.m_hWnd);
  EXPECT_EQ(CSize(int(info.cxMinChild), int(info.cyMinChild)), toolSize);
  EXPECT_EQ(info.wID, UINT(AFX_IDW_TOOLBAR));
  const int header = int(info.cxHeader);
  EXPECT_GT(header, 9) << "the gripper and the text";
  EXPECT_EQ(ctrl.IDToIndex(ID_BOX), 1);
  EXPECT_EQ(ctrl.IDToIndex(0x1234), -1);

  // Rows as high as the tallest band (no RBS_VARHEIGHT), an etched line between them; each
  // last band reaches across.
  CRect client;
  rebar.GetClientRect(&client);
  const int row = std::max(toolSize.cy, 20 + 4);
  EXPECT_EQ(Band(0), CRect(0, 0, client.right, row));
  EXPECT_EQ(Band(1), CRect(0, row + 2, client.right, 2 * row + 2));
  EXPECT_EQ(int(ctrl.GetBarHeight()), 2 * row + 2);
  CRect tool;
  tools.GetWindowRect(&tool);
  rebar.ScreenToClient(&tool);
  EXPECT_EQ(tool.TopLeft(), CPoint(header, (row - toolSize.cy) / 2));
  EXPECT_EQ(tool.Height(), toolSize.cy);

  // The frame gives the bar the whole top edge at the control's height.
  CRect frameClient, bar;
  frame->GetClientRect(&frameClient);
  rebar.GetWindowRect(&bar);
  frame->ScreenToClient(&bar);
  EXPECT_EQ(bar, CRect(0, 0, frameClient.right, 2 * row + 2));

  // A hidden band takes its row with it, and its height: the tool bar's is the tallest left.
  EXPECT_TRUE(ctrl.ShowBand(1, FALSE));
  EXPECT_EQ(ctrl.GetRowCount(), 1u);
  EXPECT_EQ(int(ctrl.GetBarHeight()), toolSize.cy);
  EXPECT_FALSE(::IsWindowVisible(box));
  frame->RecalcLayout();
  rebar.GetWindowRect(&bar);
  EXPECT_EQ(bar.Height(), toolSize.cy);
  EXPECT_FALSE(ctrl.ShowBand(7, TRUE));
}

TEST_F(ReBar, AToolBarInABandStillSendsItsCommandsToTheFrame) {
  ASSERT_TRUE(rebar.AddBar(&tools));
  frame->RecalcLayout();
  PumpUntilIdle();
  tools.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  CRect rect;
  tools.GetItemRect(0, &rect);
  tools.ClientToScreen(&rect);
  CPoint pt = rect.CenterPoint();
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  PumpUntilIdle();
  EXPECT_EQ(frame->commands, std::vector<UINT>{ID_REBAR_GO});
}

// A band's background bitmap shows behind its child area, tiled from the band's corner, or
// with RBBS_FIXEDBMP from the bar's, so that one picture runs on across the bands.
TEST_F(ReBar, BackgroundBitmapsAreTiledBehindTheBandsChildArea) {
  constexpr int kW = 7, kH = 5;  // sizes that no band edge falls on a multiple of
  const COLORREF mark = RGB(200, 0, 0), fill = RGB(0, 150, 0);
  HDC screen = ::GetDC(nullptr);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kW, kH);
  ::ReleaseDC(nullptr, screen);
  {
    HDC mem = ::CreateCompatibleDC(nullptr);
    HGDIOBJ old = ::SelectObject(mem, bitmap);
    RECT all{0, 0, kW, kH};
    HBRUSH brush = ::CreateSolidBrush(fill);
    ::FillRect(mem, &all, brush);
    ::DeleteObject(brush);
    ::SetPixel(mem, 0, 0, mark);  // each tile's corner
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
  }
  ::DestroyWindow(box);

  for (UINT fixed : {0u, UINT(RBBS_FIXEDBMP)}) {
    SCOPED_TRACE(fixed);
    CReBarCtrl& ctrl = rebar.GetReBarCtrl();
    while (ctrl.GetBandCount() > 0) ctrl.DeleteBand(0);
    for (UINT style : {UINT(RBBS_GRIPPERALWAYS), UINT(RBBS_NOGRIPPER)}) {
      REBARBANDINFO info{};
      info.cbSize = sizeof info;
      info.fMask = RBBIM_STYLE | RBBIM_BACKGROUND | RBBIM_CHILDSIZE | RBBIM_SIZE;
      info.fStyle = style | fixed;
      info.hbmBack = bitmap;
      info.cyMinChild = 20;
      info.cx = 60;
      ASSERT_TRUE(ctrl.InsertBand(UINT(-1), &info));
    }
    frame->RecalcLayout();
    PumpUntilIdle();
    rebar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    REBARBANDINFO back{};
    back.cbSize = sizeof back;
    back.fMask = RBBIM_BACKGROUND;
    ASSERT_TRUE(ctrl.GetBandInfo(0, &back));
    EXPECT_EQ(back.hbmBack, bitmap);

    const CRect first = Band(0), second = Band(1);
    ASSERT_EQ(first.left, 0);
    ASSERT_NE(second.left % kW, 0);
    const int header = 9;  // the gripper: the bitmap starts after it
    HDC dc = ::GetDC(rebar.m_hWnd);
    struct Probe {
      const CRect& band;
      int dx, dy;
    } probes[] = {
        {first, 2 * kW, 0},          {first, 2 * kW, kH},  {first, 2 * kW + 1, 0},
        {first, 3 * kW, 2 * kH + 1}, {second, 0, 0},       {second, 1, kH},
        {second, kW - second.left % kW, 0},                {second, 2 * kW, 3 * kH},
    };
    for (const Probe& p : probes) {
      const int x = p.band.left + p.dx, y = p.band.top + p.dy;
      const int ox = fixed ? 0 : p.band.left;
      const bool corner = (x - ox) % kW == 0 && y % kH == 0;
      EXPECT_EQ(::GetPixel(dc, x, y), corner ? mark : fill) << x << "," << y;
    }
    // The gripper's header keeps the bar's face.
    EXPECT_EQ(::GetPixel(dc, 1, 1), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(::GetPixel(dc, header - 1, 1), ::GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(::GetPixel(dc, header, 1), fill);
    ::ReleaseDC(rebar.m_hWnd, dc);
  }
  rebar.DestroyWindow();
  ::DeleteObject(bitmap);
}

}  // namespace
