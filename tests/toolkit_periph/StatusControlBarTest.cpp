// The toolkit's status bar in a frame docked on all four sides: the face colour handed to the
// control, the size grip, the once-per-frame change notifications and the bars menu.
#include "BarTestSupport.h"
#include "platform/afx/AfxRes.h"
#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "toolkit/bars/controlbar/TkStatusControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// Records each SB_SETBKCOLOR before passing it on, so the bar behaves as usual while a test can
// check how often a colour was handed over and in what order.
class CCountingStatusBar : public CTkStatusControlBar {
 public:
  std::vector<COLORREF> backgrounds;  // every SB_SETBKCOLOR the control received

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == SB_SETBKCOLOR) backgrounds.push_back(COLORREF(lParam));
    return CTkStatusControlBar::WindowProc(message, wParam, lParam);
  }
};

// Counts the notification and still runs the base handler, so the manager under test keeps its
// normal behaviour.
class CCountingPaintManager : public CTkPaintManagerXP {
 public:
  int nSysColorChanges = 0;
  void OnSysColorChange() override {
    ++nSysColorChanges;
    CTkPaintManagerXP::OnSysColorChange();
  }
};

// Pixels of a colour in a window's rectangle (client coordinates).
int CountPixels(CWnd* pWnd, const CRect& rc, COLORREF color) {
  CRect rcClient;
  pWnd->GetClientRect(&rcClient);
  // The canvas covers the whole client area, not just rc, so client coordinates can index its
  // pixels directly.
  TestCanvas canvas(rcClient.Width(), rcClient.Height());
  HDC dc = ::GetDC(pWnd->m_hWnd);
  ::BitBlt(canvas.dc.m_hDC, 0, 0, canvas.width, canvas.height, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(pWnd->m_hWnd, dc);
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) n += canvas.Pixel(x, y) == color;
  return n;
}

}  // namespace

class StatusControlBarTest : public ControlBarTest {
 protected:
  void SetUp() override {
    ControlBarTest::SetUp();
    EnableFrameDocking(frame);
    static const UINT indicators[] = {ID_SEPARATOR};
    ASSERT_TRUE(status.Create(frame));
    ASSERT_TRUE(status.SetIndicators(indicators, 1));
    frame->RecalcLayout();
    // The first paint happens by here; the face colour test relies on one colour having been
    // recorded before it repaints anything itself.
    PumpUntilIdle();
  }
  void TearDown() override {
    // Ends a menu that the right-click test leaves open, and lets the pending messages run before
    // the base class tears down.
    CancelPopupMenuTracking();
    PumpUntilIdle();
    ControlBarTest::TearDown();
    TkPaintManagerHolder().SelectPaintManager();
  }
  void Repaint() {
    // Invalidate alone would leave the paint waiting in the queue; UpdateWindow sends it at once,
    // so callers can check the result on the next line.
    status.Invalidate();
    status.UpdateWindow();
  }
  CRect GripRect() {
    CRect rc;
    status.GetClientRect(&rc);
    // Takes a strip one scroll bar wide at the right end, over the full client height, as the
    // place to look for the grip.
    rc.left = rc.right - ::GetSystemMetrics(SM_CXVSCROLL);
    return rc;
  }

  CCountingStatusBar status;
};

TEST_F(StatusControlBarTest, FaceColourReachesTheControlOncePerChange) {
  const COLORREF first = ToolkitAutoPtrGet()->GetColor(TKCLR_FACE);
  ASSERT_EQ(status.backgrounds, std::vector<COLORREF>{first});
  Repaint();
  status.SendMessage(WM_NCPAINT);
  EXPECT_EQ(status.backgrounds.size(), 1u);

  // Another style with another face colour: the next paint hands it over, once.
  TkPaintManagerHolder().SelectPaintManager(new CTkPaintManager);
  const COLORREF second = ToolkitAutoPtrGet()->GetColor(TKCLR_FACE);
  // With equal colours the list below could not show whether the second one was handed over.
  ASSERT_NE(first, second);
  Repaint();
  Repaint();
  EXPECT_EQ(status.backgrounds, (std::vector<COLORREF>{first, second}));
}

TEST_F(StatusControlBarTest, SizeGripOnlyWhileTheFrameIsNotMaximised) {
  const COLORREF glyph = ToolkitAutoPtrGet()->GetColor(TKCLR_TEXT);
  Repaint();
  // The grip is recognised by its pixels in the text colour; the strip must have none once the
  // frame is maximised.
  EXPECT_GT(CountPixels(&status, GripRect(), glyph), 4);
  frame->ShowWindow(SW_SHOWMAXIMIZED);
  PumpUntilIdle();
  Repaint();
  EXPECT_EQ(CountPixels(&status, GripRect(), glyph), 0);
}

TEST_F(StatusControlBarTest, ColourChangeBroadcastReachesTheManagerOnce) {
  auto* pm = new CCountingPaintManager;
  TkPaintManagerHolder().SelectPaintManager(pm);
  // The message goes to descendants at every depth, so several bars can receive it, yet the
  // manager may be told just once.
  frame->SendMessageToDescendants(WM_SYSCOLORCHANGE, 0, 0, TRUE, TRUE);
  EXPECT_EQ(pm->nSysColorChanges, 1);
}

TEST_F(StatusControlBarTest, RightClickOffersTheBarsMenuOutsideContextHelp) {
  DockedBar(0xE900, "Panel", AFX_IDW_DOCKBAR_LEFT);
  CRect rc;
  // WM_CONTEXTMENU carries screen coordinates, hence the window rectangle and not the client one.
  status.GetWindowRect(&rc);
  frame->m_bHelpMode = TRUE;
  status.SendMessage(WM_CONTEXTMENU, WPARAM(status.m_hWnd), MAKELPARAM(rc.left + 10, rc.top + 5));
  EXPECT_FALSE(IsPopupMenuTracking());
  frame->m_bHelpMode = FALSE;
  // Drops what was logged so far, so that the front entry checked below belongs to the second
  // click.
  frame->log.clear();
  status.SendMessage(WM_CONTEXTMENU, WPARAM(status.m_hWnd), MAKELPARAM(rc.left + 10, rc.top + 5));
  ASSERT_TRUE(IsPopupMenuTracking());
  EXPECT_EQ(frame->log.front(), "construct 3 phase 0");
  CTkPopupMenuWnd* menu = TkPopupMenuTrackingState().m_pTopMenu;
  ASSERT_NE(menu, nullptr);
  EXPECT_NE(menu->FindItemByText("Panel"), -1);
  EXPECT_TRUE(menu->GetTrackFlags() & PMTF_OWNERDRAW);
}
