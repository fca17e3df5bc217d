// The main window's status bar and its status window: the bar the frame gets, the dialog
// bars' commands and sizing, the breadth states, and what the strip paints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include "ShellFixture.h"
#include "core/base/RegisteredMessages.h"
#include "tests/core/TestUtil.h"
#include "app/bars/DialogBarBaseEx.h"
#include "app/bars/DialogBarMap.h"
#include "app/bars/DlgToolBarMain.h"
#include "app/bars/DlgToolBarRight.h"
#include "app/bars/DlgToolBarStatus.h"
#include "app/mainframe/MainFrmTopTitle.h"
#include "app/mainframe/RelayToolBarCtrl.h"
#include "app/views/IndexTicker.h"
#include "app/views/StatusWnd.h"
#include "controls/bars/QevMenu.h"
#include "core/base/Paths.h"
#include "core/securities/StockKey.h"
#include "frames/DataSideServices.h"
#include "info/service/HtmlInfoDlg.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "views/info/ViewInfo.h"
#include "reports/tables/QevCoolTab.h"

namespace {

// The window's pixels as it paints them now.
class WindowPixels {
 public:
  // The repaint runs synchronously, so the pixels are current when the constructor returns. The
  // device context covers the client area, so the coordinates given to At count from the client's
  // top left corner.
  explicit WindowPixels(CWnd* pWnd) {
    pWnd->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    m_hWnd = pWnd->GetSafeHwnd();
    m_hdc = ::GetDC(m_hWnd);
  }
  // Used as a temporary, WindowPixels(p).At(x, y), the object gives its device context back at the
  // end of the full expression. A named object holds it until its scope ends.
  ~WindowPixels() { ::ReleaseDC(m_hWnd, m_hdc); }
  COLORREF At(int x, int y) const { return ::GetPixel(m_hdc, x, y); }

 private:
  HWND m_hWnd;
  HDC m_hdc;
};

TEST(BreadthState, ComparesForceAndTheTwoLastWords) {
  // The first two numbers choose the family of states. With 600 over 400, the third state depends
  // on 400 against its previous value: 300 gives 1, 400 gives 3, 500 gives 2. With 300 under 700,
  // the next pair decides instead: 20 against 10 gives 5, against 20 gives 6, against 30 gives 4.
  // For equal counts the table has one row, where neither value has changed, and it gives 3.
  struct Case {
    int w24, w26, w28, prev26, prev28, state;
  } cases[] = {
      {600, 400, 0, 300, 0, 1}, {600, 400, 0, 400, 0, 3}, {600, 400, 0, 500, 0, 2}, {400, 400, 9, 400, 9, 3},
      {300, 700, 20, 0, 10, 5}, {300, 700, 20, 0, 20, 6}, {300, 700, 20, 0, 30, 4},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.state, CompareBreadthState(c.w24, c.w26, c.w28, c.prev26, c.prev28))
        << c.w24 << " " << c.w26 << " " << c.w28;
}

TEST(RealTimeDataSize, LengthOfTheQuoteBlockByMarket) {
  // The expected size is the 100 passed in plus a length chosen by the market type, so 0x1110
  // gives 180 and 0x1101 gives 212. The sum form keeps the two parts visible. A type without a
  // quote block, 0x3000, gives 0 and not the bare 100.
  struct Case {
    WORD type;
    int size;
  } cases[] = {{0x1110, 100 + 80}, {0x1101, 100 + 112}, {0x110E, 100 + 80}, {0x1000, 100 + 112}, {0x2101, 100 + 108},
               {0x4101, 100 + 96}, {0x5101, 100 + 96},  {0x8100, 100 + 24}, {0x3000, 0}};
  for (const Case& c : cases) {
    StockKey key{};
    key.Set(c.type, "X");
    EXPECT_EQ(c.size, GetRealTimeDataSize(&key, 100)) << std::hex << c.type;
  }
  // A null key is a valid argument and counts as having no block at all, so the 100 is dropped
  // here too.
  EXPECT_EQ(0, GetRealTimeDataSize(nullptr, 100));
}

class StatusBarTest : public ShellTest {
 protected:
  // The cast gives null both when the frame has no such bar and when the entry is of another
  // class, so tests that use the bar's members assert on the result first.
  CDlgToolBarStatus* StatusBar() { return dynamic_cast<CDlgToolBarStatus*>(GetMainFrameDialogBar(BAR_STATUS)); }
};

TEST_F(StatusBarTest, MainFrameGetsTheStatusBarWithItsWindow) {
  CMainFrame* pFrame = MakeMainFrame();
  CDlgToolBarStatus* pBar = StatusBar();
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(pBar->GetParent(), pFrame);
  EXPECT_EQ(UINT(pBar->GetDlgCtrlID()), kDialogBarId);
  EXPECT_EQ(pFrame->m_listControlBars.Find(pBar), nullptr) << "the map is its registry";
  ASSERT_NE(g_pStatusWnd, nullptr);
  EXPECT_EQ(g_pStatusWnd, pBar->m_pStatusWnd);
  EXPECT_EQ(g_pStatusWnd->GetDlgCtrlID(), 1001);
  EXPECT_EQ(GetDataSideServices().GetStatusWindow(), g_pStatusWnd);
  CRect bar, client;
  pBar->GetWindowRect(&bar);
  // GetWindowRect answers in screen coordinates. The bar has to be brought into the frame's client
  // coordinates before its bottom can be compared with the client rectangle's.
  pFrame->ScreenToClient(&bar);
  pFrame->GetClientRect(&client);
  EXPECT_EQ(20, bar.Height());
  EXPECT_EQ(client.bottom, bar.bottom);
  EXPECT_EQ(BARDOCK_BOTTOM, pBar->m_nDockFlags & BARDOCK_SIDES);

  // A second set-up finds the same bar; the window goes with the frame.
  EXPECT_EQ(CKPChildFrame::CreateStatusBar(pFrame), g_pStatusWnd);
  // The two globals are checked only after the message queue has run dry, so clean-up that is
  // posted rather than done inside DestroyWindow has taken place as well.
  pFrame->DestroyWindow();
  PumpUntilIdle();
  EXPECT_EQ(g_pStatusWnd, nullptr);
  EXPECT_EQ(g_pIndexTickerConfig, nullptr);
}

TEST_F(StatusBarTest, StaleEntryIsRebuilt) {
  CMainFrame* pFrame = MakeMainFrame();
  CWnd* pOld = GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_STATUS2);
  ASSERT_NE(pOld, nullptr);
  EXPECT_EQ(pOld, GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_STATUS2));
  // Only the window is destroyed here; the entry is not taken out of the map with RemoveDialogBar.
  // The next request must therefore notice that the entry's window is dead and make a new one,
  // which is why the test looks at the window handle and not just at the pointer.
  pOld->DestroyWindow();
  CWnd* pNew = GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_STATUS2);
  ASSERT_NE(pNew, nullptr);
  EXPECT_TRUE(::IsWindow(pNew->GetSafeHwnd()));
  // A request without a map, or with an id that is no bar type (0x3000), must answer null and
  // create nothing.
  EXPECT_EQ(nullptr, GetOrCreateDialogBar(nullptr, pFrame, nullptr, BAR_STATUS));
  EXPECT_EQ(nullptr, GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, 0x3000));
}

// Zooms, closing and sides on a bar docked at the bottom of the frame.
TEST_F(StatusBarTest, BarCommandsSetTheExtent) {
  CMainFrame* pFrame = MakeMainFrame();
  CDlgToolBarStatus* pBar = StatusBar();
  ASSERT_NE(pBar, nullptr);
  CRect client;
  pFrame->GetClientRect(&client);
  pBar->OnBarCommand(BARCMD_ZOOM50);
  // For a bar docked at the bottom the extent is its height, so the 50 per cent zoom is half the
  // frame's client height in whole pixels. The same integer division is used here to agree on odd
  // heights.
  EXPECT_EQ(client.Height() / 2, pBar->GetExtent());
  EXPECT_EQ(UINT(MF_CHECKED), pBar->GetBarMenuItemState(BARCMD_ZOOM50));
  EXPECT_EQ(0u, pBar->GetBarMenuItemState(BARCMD_ZOOM30));
  pBar->OnBarCommand(BARCMD_ZOOM50);
  EXPECT_EQ(client.Height() / 2, pBar->GetExtent()) << "again: no change";
  pBar->OnBarCommand(BARCMD_CLOSE);
  EXPECT_EQ(0, pBar->GetExtent()) << "a bar the user cannot size closes to nothing";
  EXPECT_FALSE(pBar->IsOpened());
  // The argument 5 opens the bar at its normal 20 pixels, although the extent just before was 0.
  // The size to open to must therefore survive both the zoom and the closing.
  pBar->ShowBar(5);
  EXPECT_EQ(20, pBar->GetExtent());
  EXPECT_TRUE(pBar->IsOpened());
  EXPECT_EQ(UINT(MF_CHECKED), pBar->GetBarMenuItemState(BARCMD_BOTTOM));
  EXPECT_EQ(0u, pBar->GetBarMenuItemState(BARCMD_TOP));

  // A sizable bar closes to the one-pixel strip it can be dragged open from.
  pBar->m_nDockFlags |= BARDOCK_SIZABLE;
  // The argument -1 toggles: the first call closes the open bar to 1 pixel, the second opens it to
  // 20 again. The flag is set by hand because this bar is not sizable by itself, as the closing to
  // 0 above shows.
  pBar->ShowBar(-1);
  EXPECT_EQ(1, pBar->GetExtent());
  pBar->ShowBar(-1);
  EXPECT_EQ(20, pBar->GetExtent());
}

// The drag loop follows posted mouse messages; Escape applies the offset as a release does,
// and an extent never goes below 1.
TEST_F(StatusBarTest, DragSizingFollowsTheMouse) {
  CMainFrame* pFrame = MakeMainFrame();
  CDlgToolBarStatus* pBar = StatusBar();
  ASSERT_NE(pBar, nullptr);
  pBar->m_nDockFlags |= BARDOCK_SIZABLE;
  CRect bar;
  pBar->GetWindowRect(&bar);
  // The drag starts one pixel below the bar's top edge. The point is taken once, before the loop,
  // and stays the reference for each step even though the bar's edge moves between steps.
  const CPoint start(bar.left + 50, bar.top + 1);
  // Each step starts from the extent the one before left, and moving up makes the bar larger: 20 +
  // 30 = 50, then 50 - 10 = 40, then 40 - 500, which is held at 1. The order of the rows therefore
  // matters.
  struct Step {
    int dy;
    UINT endMessage;
    WPARAM endKey;
    int expected;
  } steps[] = {{-30, WM_LBUTTONUP, 0, 50}, {+10, WM_KEYDOWN, VK_ESCAPE, 40}, {+500, WM_LBUTTONUP, 0, 1}};
  for (const Step& s : steps) {
    ::SetCursorPos(start.x, start.y + s.dy);
    // The messages must be queued before TrackSizing is called, because it runs its own message
    // loop and comes back only when it meets the end message. The move carries no position (its
    // parameter is 0), so the offset has to come from the cursor set just before.
    pBar->PostMessage(WM_MOUSEMOVE, 0, 0);
    pBar->PostMessage(WM_KEYDOWN, 'A', 0);  // swallowed
    pBar->PostMessage(s.endMessage, s.endKey, 0);
    pBar->TrackSizing(start);
    EXPECT_EQ(s.expected, pBar->GetExtent()) << s.dy;
    // After a drag both remembered sizes agree, so the dragged size replaces the default as well.
    // The mouse capture must be gone too, or later mouse input would still go to the bar.
    EXPECT_EQ(pBar->m_sizeDefault, pBar->m_sizePrev);
    EXPECT_EQ(nullptr, ::GetCapture());
  }
  (void)pFrame;
}

// Keys typed on a bar go to the active page's view, but for Up and Down.
TEST_F(StatusBarTest, KeysOnTheBarReachThePageView) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  // The page may not have a current view yet, in which case its active view is the one that should
  // receive the keys.
  auto* pView = dynamic_cast<CKeyRecordingView*>(pPage->GetCurrentView() ? pPage->GetCurrentView()
                                                                         : pPage->GetActiveView());
  ASSERT_NE(pView, nullptr);
  CDlgToolBarStatus* pBar = StatusBar();
  for (UINT key : {UINT('6'), UINT(VK_UP), UINT(VK_DOWN), UINT(VK_RETURN)}) {
    MSG msg{};
    msg.hwnd = pBar->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    // The message is handed directly to the bar's pre-translation, without passing through the
    // queue. A true result means the key was consumed, which is expected for '6' and Return; for
    // Up and Down the result is false and normal handling goes on.
    const BOOL bTaken = pBar->PreTranslateMessage(&msg);
    EXPECT_EQ(key != VK_UP && key != VK_DOWN, bTaken) << key;
  }
  // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so the
  // comma in the list would otherwise split the macro's argument.
  EXPECT_EQ((std::vector<UINT>{'6', VK_RETURN}), pView->m_keys);
}

TEST_F(StatusBarTest, ClockBoxShowsTheConnectionActivity) {
  MakeMainFrame();
  ASSERT_NE(g_pStatusWnd, nullptr);
  // The clock text is cleared so that the sampled points show the box's background and not a
  // stroke of a digit.
  g_pStatusWnd->m_strClock.Empty();
  const CRect clock = g_pStatusWnd->m_rcClock;
  ASSERT_FALSE(clock.IsRectEmpty());
  const CPoint inside(clock.left + clock.Width() / 2, clock.top + 8);
  g_pStatusWnd->SetConnectionActivity(-1.0f);
  EXPECT_EQ(RGB(0x81, 0x81, 0x81), WindowPixels(g_pStatusWnd).At(inside.x, inside.y)) << "disconnected: grey";
  g_pStatusWnd->SetConnectionActivity(0.0f);
  EXPECT_EQ(RGB(255, 255, 255), WindowPixels(g_pStatusWnd).At(inside.x, inside.y)) << "request sent: white";
  g_pStatusWnd->SetConnectionActivity(0.5f);
  // One object serves both samples, so they come from the same painting. At 0.5 the left part of
  // the box is grey and the right part white; the points lie 3 and 4 pixels inside the ends to
  // keep clear of the border.
  WindowPixels half(g_pStatusWnd);
  EXPECT_EQ(RGB(0x81, 0x81, 0x81), half.At(clock.left + 3, inside.y));
  EXPECT_EQ(RGB(255, 255, 255), half.At(clock.right - 4, inside.y));
}

// The breadth of the two indices from a push: bars of rising (red), level (white) and
// falling (green) shares, and the states under them.
TEST_F(StatusBarTest, MarketBreadthFromThePush) {
  MakeMainFrame();
  ASSERT_NE(g_pStatusWnd, nullptr);
  // Only a push naming both indices counts; the security list has neither here.
  BYTE answer[20 + 64] = {};
  answer[16] = 2;
  g_pStatusWnd->UpdateMarketBreadth(answer, sizeof answer);
  EXPECT_EQ(3, g_pStatusWnd->GetBreadth(0).nStates[7]);

  // With no constituents the bar is all green.
  PumpUntilIdle();
  WindowPixels empty(g_pStatusWnd);
  // The x position is counted back from the left edge of the icons, 129 pixels, so the samples
  // follow the layout when the window's width changes. The offset 3 hits the edge, while 5 and 66
  // hit bar areas.
  const int x = g_pStatusWnd->m_rcIcons.left - 129, y = g_pStatusWnd->m_rcBreadth.top;
  EXPECT_EQ(RGB(0, 255, 0), empty.At(x + 5, y + 2));
  EXPECT_EQ(RGB(0, 255, 0), empty.At(x + 66, y + 2));
  EXPECT_EQ(RGB(0, 0, 0), empty.At(x + 3, y + 2)) << "the black edge";
}

// Ticker 2 off hides tickers 3 and 4 too; ticker 1 off hides all.
TEST_F(StatusBarTest, SwitchedOffTickerHidesTheOnesAfterIt) {
  MakeMainFrame();
  ASSERT_NE(g_pIndexTickerConfig, nullptr);
  ResetTickerFields(0);
  // Each field gets the same short text, so any ticker that is drawn takes up width and moves the
  // end position measured below.
  for (int i = 0; i < TICKER_FIELDS; ++i) GetTickerFields()[i]->strText = " X";
  CClientDC dc(g_pStatusWnd);
  // Draws with the four given switches and returns where the drawing stopped: DrawIndexTickers
  // moves the rectangle's left side past what it has drawn. The rectangle is made anew for each
  // call, starting at 100, so the results can be compared with each other.
  auto end = [&](BYTE a, BYTE b, BYTE c, BYTE d) {
    const BYTE flags[4] = {a, b, c, d};
    std::memcpy(g_pIndexTickerConfig->m_bShow, flags, 4);
    CRect r(100, 0, 2000, 20);
    g_pStatusWnd->DrawIndexTickers(&dc, r, TRUE);
    return r.left;
  };
  // In the first call tickers 3 and 4 are switched on behind a ticker 2 that is off. It must end
  // at the same place as the call with only ticker 1 on, which is compared further down.
  const int one = end(1, 0, 1, 1), two = end(1, 1, 0, 0), four = end(1, 1, 1, 1);
  EXPECT_GT(one, 100);
  EXPECT_GT(two, one);
  EXPECT_GT(four, two);
  EXPECT_EQ(one, end(1, 0, 0, 0));
  // With ticker 1 off the left side comes back as 0, not as the 100 it started with, so this case
  // can be told from one that merely drew nothing.
  EXPECT_EQ(0, end(0, 1, 1, 1));
}

TEST_F(StatusBarTest, NameHitTestByTicker) {
  MakeMainFrame();
  CStatusWnd* p = g_pStatusWnd;
  ASSERT_NE(p, nullptr);
  ResetTickerFields(0);
  const CRect& K = p->m_rcTickers;
  const int y = K.top + 5;
  // The top pixel row of the ticker area does not count as a hit, while 5 pixels further down the
  // same kind of point does.
  EXPECT_EQ(-1, p->HitTestTickerName(CPoint(K.left + 2, K.top)));
  if (K.left > 0) {
    // A point left of the ticker area answers 3, the last ticker. This can only be tried when
    // there is room to the left of the area.
    EXPECT_EQ(3, p->HitTestTickerName(CPoint(0, y)));
  }
  EXPECT_EQ(0, p->HitTestTickerName(CPoint(K.left + 1, y)));
  // The end position stored for ticker 0 is where the name of ticker 1 begins. With it set to 200
  // pixels from the left, a point at 201 hits name 1, and a point at 150 lies in ticker 0 but past
  // its name, so it hits nothing.
  g_nTickerX[0] = SHORT(K.left + 200);
  EXPECT_EQ(1, p->HitTestTickerName(CPoint(K.left + 201, y)));
  EXPECT_EQ(-1, p->HitTestTickerName(CPoint(K.left + 150, y)));
}

// The connection menu: its chosen command is carried out, settings go to the page frame.
class CMenuAnsweringStatusWnd : public CStatusWnd {
 public:
  // Stands in for the pop-up so that the test does not wait for a user: it records the first
  // submenu's command ids and the title of the menu's first item, then returns m_answer as the
  // chosen command.
  UINT TrackConnectionMenu(HMENU hMenu, CPoint) override {
    HMENU hSub = ::GetSubMenu(hMenu, 0);
    for (int i = 0; hSub && i < ::GetMenuItemCount(hSub); ++i) m_ids.push_back(::GetMenuItemID(hSub, i));
    char title[8] = "";
    ::GetMenuString(hMenu, 0, title, sizeof title, MF_BYPOSITION);
    m_title = title;
    return m_answer;
  }
  std::vector<UINT> m_ids;
  CString m_title;
  UINT m_answer = 110;
};

TEST_F(StatusBarTest, ConnectionIconOpensTheConnectionMenu) {
  MakeMainFrame();
  CRecordingPageFrame* pPage = OpenPage("page");
  CMenuAnsweringStatusWnd status;
  // A second status window is made on the real bar, with its own id 2002, because the one the
  // frame created does not have the overridden menu method.
  ASSERT_TRUE(status.Create(StatusBar(), 2002, CRect(0, 0, 800, 26)));
  // The icon rectangle has to be laid out before it is used to aim the click. The reference below
  // is bound to the member itself.
  status.LayoutFields();
  const CRect& ic = status.m_rcIcons;
  status.SendMessage(WM_LBUTTONDOWN, 0, MAKELPARAM(ic.left + 5, ic.top + 5));
  EXPECT_EQ(CString("__"), status.m_title);
  ASSERT_GE(status.m_ids.size(), 2u);
  EXPECT_EQ(110u, status.m_ids[status.m_ids.size() - 2]);
  EXPECT_EQ(200u, status.m_ids.back());
  (void)pPage;
  status.DestroyWindow();
}

TEST(CopyMenuItems, CopiesItemsAndLeavesFuturesOut) {
  CQevMenu source;
  source.CreatePopupMenu();
  source.AppendMenu(MF_STRING, 1, "A");
  source.AppendMenu(MF_SEPARATOR);
  source.AppendMenu(MF_STRING, 2, "\xb9\xfa\xc4\xda\xc6\xda\xbb\xf5");  // 国内期货
  CMenu sub;
  sub.CreatePopupMenu();
  sub.AppendMenu(MF_STRING, 3, "B");
  // Detach gives the handle up to the source menu. If the local object kept it, both would destroy
  // the same submenu at the end of the test.
  source.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "S");
  for (BOOL keep : {FALSE, TRUE}) {
    CMenu target;
    target.CreatePopupMenu();
    // Collects the menu objects made for copied submenus, since these must stay alive as long as
    // the target uses them. The source has one submenu, so one entry is expected whichever way the
    // futures item is treated.
    CPtrArray owners;
    CopyMenuItems(&owners, &target, &source, -1, keep);
    // The source has four items: A, a separator, the futures item and the submenu. Without the
    // futures item three remain and the submenu moves from position 3 to 2, which the position
    // checks below allow for.
    EXPECT_EQ(keep ? 4u : 3u, target.GetMenuItemCount()) << keep;
    EXPECT_EQ(1u, target.GetMenuItemID(0));
    EXPECT_EQ(0u, target.GetMenuItemID(1));
    ASSERT_NE(target.GetSubMenu(keep ? 3 : 2), nullptr);
    EXPECT_EQ(3u, target.GetSubMenu(keep ? 3 : 2)->GetMenuItemID(0));
    EXPECT_EQ(1, owners.GetSize());
    CMenu empty;
    empty.CreatePopupMenu();
    // Copying from an empty menu adds no owners, so only the freeing shows. The first call used
    // mode -1 as well and still ended with one owner, so the old entries are freed before the new
    // ones are added.
    CopyMenuItems(&owners, &empty, &empty, -1, keep);
    EXPECT_EQ(0, owners.GetSize()) << "mode -1 frees the owned menus";
  }
}

}  // namespace

namespace {

// The hypertext strip above the status window: FilterMenu.cfg gives its height and address.
class StatusStripTest : public StatusBarTest {
 protected:
  // Call this before MakeMainFrame, so the option is in place when the status bar is built. The
  // temporary stream is closed at the end of the statement, which puts the text on disk before the
  // method returns.
  void WriteOptions(const char* body) {
    std::ofstream(TestHome() + "Setting/FilterMenu.cfg", std::ios::binary | std::ios::trunc) << body;
  }
  // The option file is taken away again after each test of this fixture, so that a later frame
  // does not get a strip by accident.
  void TearDown() override {
    std::remove((TestHome() + "Setting/FilterMenu.cfg").c_str());
    StatusBarTest::TearDown();
  }
};

TEST_F(StatusStripTest, StripHeightComesFromTheOption) {
  // The option's value is the strip's height, added to the bar's usual 20 pixels: 30 gives a bar
  // of 50. A missing option and a value of 0 both mean no strip and a plain bar of 20.
  struct Case {
    const char* options;
    int height;
    bool strip;
  } cases[] = {
      {"", 20, false},
      {"[\xd1\xa1\xcf\xee]\r\n\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5\x5f\xd7\xca\xd1"
       "\xb6\xe4\xaf\xc0\xc0=30\r\n",
       50, true},
      {"[\xd1\xa1\xcf\xee]\r\n\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5\x5f\xd7\xca\xd1"
       "\xb6\xe4\xaf\xc0\xc0=0\r\n",
       20, false},
  };
  for (const Case& c : cases) {
    WriteOptions(c.options);
    CMainFrame* pFrame = MakeMainFrame();
    CDlgToolBarStatus* pBar = StatusBar();
    ASSERT_NE(pBar, nullptr);
    CRect bar, status;
    pBar->GetClientRect(&bar);
    EXPECT_EQ(c.height, bar.Height()) << c.options;
    EXPECT_EQ(c.strip, pBar->m_pStrip != nullptr) << c.options;
    g_pStatusWnd->GetWindowRect(&status);
    pBar->ScreenToClient(&status);
    // The window starts 3 pixels above the lowest 20. In the bar of 50 its top is at 27; in the
    // bar of 20 it is at -3, so it reaches above the bar's client area.
    EXPECT_EQ(bar.bottom - 20 - 3, status.top) << "the status window takes the lowest 20 pixels";
    if (pBar->m_pStrip) {
      CRect strip;
      pBar->m_pStrip->GetWindowRect(&strip);
      EXPECT_EQ(30, strip.Height());
    }
    pBar->ShowHypertextMessage(42);  // nothing without a strip
    pFrame->DestroyWindow();
    // The frame is gone, so the fixture's and the application's pointers to it are cleared before
    // the next round makes another one.
    m_pFrame = nullptr;
    TestApp().m_pMainWnd = nullptr;
    PumpUntilIdle();
  }
}

TEST_F(StatusStripTest, MessageNumberGoesIntoTheAddressOfTheStripsHtmlPane) {
  // The strip is a top title bar in its web-page form; a page name is one of skin folder 1.
  for (const char* url : {"strip.htm?id=%msgid%&x=1", "strip.htm"}) {
    WriteOptions((std::string("[\xd1\xa1\xcf\xee]\r\n"
                              "\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5\x5f"
                              "\xd7\xca\xd1\xb6\xe4\xaf\xc0\xc0=30\r\n"
                              "\xca\xc7\xb7\xf1\xca\xb9\xd3\xc3\xb3\xac\xce\xc4\xb1\xbe\xd7\xb4\xcc\xac\xcc\xf5\x5f"
                              "\xd7\xca\xd1\xb6\xe4\xaf\xc0\xc0_URL=") +
                  url + "\r\n")
                     .c_str());
    CMainFrame* pFrame = MakeMainFrame();
    CDlgToolBarStatus* pBar = StatusBar();
    ASSERT_NE(pBar, nullptr);
    ASSERT_NE(pBar->m_pStrip, nullptr);
    EXPECT_EQ(pBar->m_pStrip->GetDlgCtrlID(), 30884);
    CHtmlInfoDlg* pPane = pBar->m_pStrip->GetWebButton();
    ASSERT_NE(pPane, nullptr);
    // Before any message arrives the address still holds the placeholder as written in the option,
    // with the skin folder put in front of the page name.
    EXPECT_EQ(GetFaceFolder(1) + url, pPane->GetAddress()) << url;
    pBar->ShowHypertextMessage(4711);
    CString expected(url);
    // The first address becomes strip.htm?id=4711&x=1. The second has no placeholder, so the
    // replacement finds nothing and the address is expected to stay as it was.
    expected.Replace("%msgid%", "4711");
    EXPECT_EQ(GetFaceFolder(1) + expected, pPane->GetAddress()) << url;
    pFrame->DestroyWindow();
    m_pFrame = nullptr;
    TestApp().m_pMainWnd = nullptr;
    PumpUntilIdle();
  }
}

}  // namespace

namespace {

// A rotation faster than a second is slowed to two; the file keeps what it was given.
TEST_F(StatusBarTest, FastRotationIsSlowedAtStart) {
  const CString strPath = GetPathOfType(PATH_USER_INDEX_FILE);
  ::DeleteFile(strPath);
  // The old file is deleted first because constructing a configuration reads it, as the check at
  // the end relies on. The 500 is then written to disk, so that the frame's start finds it there.
  IndexTickerConfig config;
  config.m_nRotation = 500;
  ASSERT_TRUE(TickerConfigFile(&config, FALSE));
  CMainFrame* pFrame = MakeMainFrame();
  ASSERT_NE(g_pIndexTickerConfig, nullptr);
  EXPECT_EQ(2000, g_pIndexTickerConfig->m_nRotation);
  pFrame->DestroyWindow();
  m_pFrame = nullptr;
  TestApp().m_pMainWnd = nullptr;
  PumpUntilIdle();
  // Constructed only after the status window is gone, so it picks up what that window wrote: the
  // corrected 2000 has replaced the 500 in the file.
  IndexTickerConfig saved;
  EXPECT_EQ(2000, saved.m_nRotation) << "saved when the status window goes";
  ::DeleteFile(strPath);
}

}  // namespace

namespace {

// The right pane's width per market group, across a restart, and its option bit.
TEST_F(StatusBarTest, RightBarKeepsAWidthPerMarketGroup) {
  CMainFrame* pFrame = MakeMainFrame();
  // Used for the first bar and again after its removal, so both go through the same creation path
  // and the second has to rely on the saved widths.
  auto make = [&] {
    return dynamic_cast<CDlgToolBarRight*>(GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_RIGHT));
  };
  CDlgToolBarRight* pBar = make();
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(UINT(BARDOCK_RIGHT | BARDOCK_SIZABLE), pBar->m_nDockFlags);
  EXPECT_EQ(226, pBar->GetExtent());
  // The types used here fall into groups by their top hexadecimal digit: 0x2101 and 0x2102 share
  // one width, 0x1100, 0x1101 and 0x1201 another.
  pBar->OnMarketChanged(0x2101);  // Hong Kong
  pBar->SetExtent(300);
  pBar->LayoutChildren();
  pBar->OnMarketChanged(0x1101);  // Shanghai
  EXPECT_EQ(300, pBar->GetExtent()) << "a new group starts from the current width";
  pBar->SetExtent(180);
  pBar->LayoutChildren();
  pBar->OnMarketChanged(0x1201);
  EXPECT_EQ(180, pBar->GetExtent()) << "the same group does not resize";
  // Going back to the first group brings back its 300, untouched by the 180 set for the other
  // group in between.
  pBar->OnMarketChanged(0x2102);
  EXPECT_EQ(300, pBar->GetExtent());

  // Open and closed in the option bit that says the pane shows.
  pBar->ShowBar(0);
  EXPECT_EQ(1, pBar->GetExtent());
  EXPECT_FALSE(GetPublicData()->TestOptionBits(0x80));
  pBar->ShowBar(5);
  EXPECT_TRUE(GetPublicData()->TestOptionBits(0x80));

  // The first group was last at 180. The second was current when the bar was closed and opened
  // again, which set its width to the default, so 226 and no longer 300 is what gets saved for it.
  RemoveDialogBar(&pFrame->m_DialogBars, BAR_RIGHT, TRUE);  // saves the widths
  pBar = make();
  ASSERT_NE(pBar, nullptr);
  pBar->OnMarketChanged(0x1100);
  EXPECT_EQ(180, pBar->GetExtent());
  pBar->OnMarketChanged(0x2000 | 0x101);
  EXPECT_EQ(226, pBar->GetExtent()) << "the last width of Hong Kong was the opened default";
}

// The command strip and the tab bar made by their bar types: the strip's buttons in order,
// their commands reaching the active page frame through the bar; the page tab bar with its tab
// bar at once, the market tabs and 设置 on it.
TEST_F(StatusBarTest, CommandStripAndTabBarByTheirTypes) {
  CMainFrame* pFrame = MakeMainFrame();
  auto* pStrip = dynamic_cast<CDlgToolBarMain*>(GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_TOOLS));
  ASSERT_NE(pStrip, nullptr);
  EXPECT_EQ(UINT(BARDOCK_LEFT), pStrip->m_nDockFlags);
  EXPECT_EQ(30, pStrip->GetExtent());
  CRelayToolBarCtrl* pButtons = pStrip->GetToolBar();
  ASSERT_NE(pButtons, nullptr);
  ASSERT_EQ(11, pButtons->GetButtonCount());
  for (int i = 0; i < 11; ++i) {
    TBBUTTON button{};
    ASSERT_TRUE(pButtons->SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&button)));
    EXPECT_EQ(int(kMainToolBarCommands[i]), button.idCommand) << i;
  }
  CRecordingPageFrame* pPage = OpenPage("page");
  // The command is sent to the bar, not to the page. It appears in the page's record only if the
  // bar passes it on to the active page frame.
  pStrip->SendMessage(WM_COMMAND, 29849, 0);
  EXPECT_EQ(std::vector<UINT>{29849}, pPage->m_commands) << "a button's command as a menu command";

  auto* pTabs = dynamic_cast<CDlgToolBarPage*>(GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_PAGE_TABS));
  ASSERT_NE(pTabs, nullptr);
  EXPECT_EQ(20, pTabs->GetExtent());
  CQevCoolTab* pTabBar = nullptr;
  // The children are searched before GetTabBar is called, since a getter that created the tab bar
  // on demand would hide that it was missing. The later comparison shows that the getter returns
  // this same object.
  for (CWnd* pChild = pTabs->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
    if (auto* pCool = DYNAMIC_DOWNCAST(CQevCoolTab, pChild)) pTabBar = pCool;
  ASSERT_NE(pTabBar, nullptr) << "the tab bar comes with the bar";
  EXPECT_EQ(pTabBar, pTabs->GetTabBar()) << "made once";
  ASSERT_EQ(7, pTabBar->GetFixedTabCount()) << "沪深 港股 期货 外汇 板块 自定 排名";
  EXPECT_STREQ("\xBB\xA6\xC9\xEE", pTabBar->GetFixedTab(0)->text);  // 沪深
  ASSERT_NE(nullptr, pTabBar->GetButton(1208));
  EXPECT_TRUE(pTabBar->GetButton(1208)->IsWindowVisible()) << "设置 for the tab sets";
  // The frame's layout sizes the bar first, and only then can the bar fit the tab bar into itself.
  // The width check needs both, in this order.
  pFrame->RecalcLayout();
  pTabs->LayoutChildren();
  CRect bar, tabs;
  pTabs->GetWindowRect(&bar);
  pTabBar->GetWindowRect(&tabs);
  EXPECT_GT(tabs.Width(), 0) << "the tab bar fills the bar";
  RemoveDialogBar(&pFrame->m_DialogBars, BAR_PAGE_TABS, TRUE);
  RemoveDialogBar(&pFrame->m_DialogBars, BAR_TOOLS, TRUE);
}

// The info-tab bar by its type: the two fixed info tabs, the user's pages of "InfoTabPage"
// (only kind 3, with the address as the page's parameter), the two fixed tabs of the tab bar,
// clicks on a tab, and the relays to its view.
TEST_F(StatusBarTest, InfoTabBarShowsTheInfoPagesInTabs) {
  CWinApp* pApp = AfxGetApp();
  const char* pszOldProfile = pApp->m_pszProfileName;
  const std::string profile = testing::TempDir() + "infotabs.ini";
  std::remove(profile.c_str());
  // The application's profile is pointed at a private file for this test. The name is a heap copy,
  // released with free at the end, when the old pointer is put back.
  pApp->m_pszProfileName = strdup(profile.c_str());
  ::WritePrivateProfileString("InfoTabPage", "a", Gbk("公告;3;http://127.0.0.1:1/notice.htm").c_str(), profile.c_str());
  ::WritePrivateProfileString("InfoTabPage", "b", Gbk("研究;2;x").c_str(), profile.c_str());
  ::WritePrivateProfileString("InfoTabPage", "c", Gbk("单独").c_str(), profile.c_str());
  ::WritePrivateProfileString("InfoTabPage", "d", Gbk("新闻;3").c_str(), profile.c_str());

  CMainFrame* pFrame = MakeMainFrame();
  auto* pBar = dynamic_cast<CDialogBarBaseEx*>(GetOrCreateDialogBar(&pFrame->m_DialogBars, pFrame, nullptr, BAR_INFO_TABS));
  ASSERT_NE(pBar, nullptr);
  EXPECT_EQ(UINT(BARDOCK_BOTTOM | BARDOCK_SIZABLE), pBar->m_nDockFlags);
  EXPECT_EQ(200, pBar->GetExtent());
  CQevSplitViewInfo* pView = pBar->GetView();
  ASSERT_NE(pView, nullptr);

  // Two fixed tabs come first, then the user's entries in file order. Entry b is left out because
  // its kind is 2, and c because it has no kind. Entry d has kind 3 but no address, so it still
  // gets a tab, with an empty address. That makes four.
  struct Expected {
    const char* title;
    int page;
    const char* address;
  } expected[] = {{"信息地雷", INFOPAGE_F10_LIST, ""},
                  {"分类资料", INFOPAGE_F10, ""},
                  {"公告", INFOPAGE_BROWSER, "http://127.0.0.1:1/notice.htm"},
                  {"新闻", INFOPAGE_BROWSER, ""}};
  ASSERT_EQ(4, pView->GetTabCount());
  CQevCoolTab* pTabs = pView->GetTabBar();
  ASSERT_NE(pTabs, nullptr);
  for (int i = 0; i < 4; ++i) {
    auto* pInfo = dynamic_cast<CViewInfo*>(pView->GetTabView(i));
    ASSERT_NE(pInfo, nullptr) << i;
    EXPECT_EQ(std::string(Gbk(expected[i].title)), std::string(pTabs->GetItemText(i))) << i;
    EXPECT_EQ(80, pInfo->GetPageParams()->type) << i;
    EXPECT_EQ(expected[i].page, pInfo->GetPageParams()->selector) << i;
    EXPECT_EQ(std::string(expected[i].address), std::string(pInfo->m_strHomeAddress)) << i;
  }
  EXPECT_EQ(pView->GetTabView(0), pView->GetActiveView()) << "信息地雷 first";
  EXPECT_EQ(0x1000, pTabs->GetFixedTab(0) ? pTabs->GetFixedTab(0)->key : 0) << "the menu of all tabs";
  EXPECT_EQ(0x4000, pTabs->GetRightTab(0) ? pTabs->GetRightTab(0)->key : 0) << "the bar's menu";

  // A click on a tab shows its page; a hover changes nothing.
  CoolTabNotice hover{COOLTAB_HOVER, pTabs};
  // The message carries the tab's index in its first parameter and the notice in its second. The
  // hover names tab 2 and must leave tab 0 active, so it is the notice's code that decides and not
  // the index.
  pView->SendMessage(g_nMsgTabChangeActive, 2, LPARAM(&hover));
  EXPECT_EQ(pView->GetTabView(0), pView->GetActiveView());
  CoolTabNotice click{COOLTAB_CLICK, pTabs};
  pView->SendMessage(g_nMsgTabChangeActive, 1, LPARAM(&click));
  EXPECT_EQ(pView->GetTabView(1), pView->GetActiveView());
  pView->SendMessage(g_nMsgTabChangeActive, 99, LPARAM(&click));
  EXPECT_EQ(pView->GetTabView(1), pView->GetActiveView()) << "an index past the tabs is ignored";

  // Starting from 7 makes the check meaningful: a 0 afterwards can only have been written by the
  // call.
  WORD wOut = 7;
  EXPECT_EQ(0, pBar->QueryHostedView(0, 0, 0, 0, 0, 0, &wOut)) << "the view's answer";
  EXPECT_EQ(0, wOut) << "the view's answer in the out-value";
  pBar->SetViewSecurity(0, nullptr);  // no security: nothing happens
  EXPECT_EQ(pView->GetTabView(1), pView->GetActiveView());
  RemoveDialogBar(&pFrame->m_DialogBars, BAR_INFO_TABS, TRUE);

  // A bar whose view is gone answers a query with 0 and clears the out-value.
  CDialogBarBaseEx empty;
  wOut = 7;
  EXPECT_EQ(0, empty.QueryHostedView(0, 0, 0, 0, 0, 0, &wOut));
  EXPECT_EQ(0, wOut);
  // With neither a view nor a security the call must simply return.
  empty.SetViewSecurity(0, nullptr);

  free(const_cast<char*>(pApp->m_pszProfileName));
  pApp->m_pszProfileName = pszOldProfile;
  std::remove(profile.c_str());
}

}  // namespace
