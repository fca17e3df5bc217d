// Toolkit popups: the animation type rules and steps, the answers that keep the activation
// with the opener, the screen beneath a popup before it paints, and the menu tip's balloon,
// its placement against the work area and its one-second delay.
#include <gtest/gtest.h>

#include "TkTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/popup/TkPopupMenuTipWnd.h"

namespace {

// A popup that fills itself with one colour and can be given an animation type through the hook.
class CTestPopup : public CTkPopupBaseWnd {
 public:
  // Answer handed out through the hook; a test sets it before InitAnimationType or StartAnimation
  // to choose the type.
  int m_nQueried = 4;
  bool m_bDisplayOnly = false;
  void OnQueryAnimationType(int& nType) override { nType = m_nQueried; }
  bool IsDisplayOnly() const override { return m_bDisplayOnly; }
  void DoPaint(CDC& dc, bool) override {
    CRect rc;
    GetClientRect(&rc);
    // Solid blue is what the first-frame test looks for, both in the content bits and on the
    // screen after the animation.
    dc.FillSolidRect(&rc, RGB(0, 0, 255));
  }
  bool Make(const CRect& rc) {
    // Without WS_VISIBLE the window starts hidden, so a test can start the animation first and
    // then show it with SW_SHOWNA.
    return CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0), "", WS_POPUP, rc.left, rc.top, rc.Width(), rc.Height(),
                    nullptr, nullptr) != FALSE;
  }
};

// Fills the client area with plain red, so a pixel that shows what lies under a popup can be told
// from the popup's own colours.
LRESULT CALLBACK RedProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hWnd, &ps);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT rc;
    GetClientRect(hWnd, &rc);
    FillRect(dc, &rc, red);
    DeleteObject(red);
    EndPaint(hWnd, &ps);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

HWND MakeRedWindow(const CRect& rc) {
  // The static initialiser registers the class on the first call and not again, since a second
  // registration of the same name would fail. The zeroed class has no background brush, which
  // leaves the colour to RedProc.
  static ATOM atom = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = RedProc;
    wc.lpszClassName = "TkRedUnderlay";
    return RegisterClass(&wc);
  }();
  (void)atom;
  HWND h = CreateWindow("TkRedUnderlay", "", WS_POPUP | WS_VISIBLE, rc.left, rc.top, rc.Width(), rc.Height(), nullptr,
                        nullptr, nullptr, nullptr);
  // Lets the window handle its WM_PAINT before returning, so the red is on the screen when a popup
  // is placed over it.
  PumpUntilIdle(1000);
  return h;
}

}  // namespace

// Types out of range (11, -3) become none and count as finished at once. At 8 bits fade and
// circles fall back to none as well, while -1 and -2 are kept at either depth and still have steps
// to run.
TEST(PopupBase, AnimationTypeRules) {
  struct Case {
    int bits;  // the screen's depth
    int queried, type;
    bool finished;
  };
  const Case cases[] = {
      {32, 11, TKANIM_NONE, true},  {32, -3, TKANIM_NONE, true},
      {32, 0, TKANIM_NONE, true},   {32, TKANIM_FADE, TKANIM_FADE, false},
      {32, -1, -1, false},          {32, -2, -2, false},
      {8, TKANIM_FADE, TKANIM_NONE, true}, {8, TKANIM_CIRCLES, TKANIM_NONE, true},
      {8, -1, -1, false},           {8, -2, -2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.queried);
    // Has to stand before InitAnimationType, whose choice depends on the screen's depth.
    ScreenDepth screen(c.bits);
    CTestPopup popup;
    popup.m_nQueried = c.queried;
    // A leftover progress of 40 makes the later check for 0 prove that InitAnimationType resets
    // it.
    popup.m_nPercent = 40;
    popup.InitAnimationType();
    EXPECT_EQ(popup.m_nAnimation, c.type);
    EXPECT_EQ(popup.IsAnimationFinished(), c.finished);
    EXPECT_EQ(popup.m_nPercent, 0);
  }
  // One draw could hit the range by luck, so it is repeated fifty times with a new popup each
  // time.
  for (int i = 0; i < 50; ++i) {  // random: any kind but none and random itself
    CTestPopup popup;
    popup.m_nQueried = TKANIM_RANDOM;
    popup.InitAnimationType();
    EXPECT_GE(popup.m_nAnimation, 2);
    EXPECT_LE(popup.m_nAnimation, 10);
  }
}

TEST(PopupBase, AnimationStepsUntilFinishedThenTheDefaultTypeAgain) {
  struct Case {
    int type;
    int ticks;  // steps until finished
  };
  for (const Case& c : {Case{TKANIM_GROW, 6}, Case{TKANIM_CONTENT_EXPAND, 6}, Case{TKANIM_CONTENT_DISPLAY, 1}}) {
    SCOPED_TRACE(c.type);
    CTestPopup popup;
    popup.m_nQueried = c.type;
    popup.InitAnimationType();
    int ticks = 0;
    // The limit of 20 turns an animation that does not end into a wrong count instead of a hang.
    while (!popup.IsAnimationFinished() && ticks < 20) {
      popup.AnimationStep();
      ++ticks;
    }
    EXPECT_EQ(ticks, c.ticks);
    // The last step puts the global default back, so a type obtained from the hook holds for one
    // run.
    EXPECT_EQ(popup.m_nAnimation, TkPopupGlobalSettings().nDefaultAnimation);
  }
}

TEST(PopupBase, NeverTakesTheActivation) {
  CTestPopup popup;
  ASSERT_TRUE(popup.Make(CRect(100, 100, 300, 200)));
  popup.ShowWindow(SW_SHOWNA);
  // The popup has no child yet, so the click neither activates it nor reaches it as a button
  // message.
  EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATEANDEAT);

  // An in-place edit under the cursor takes the activation; elsewhere the click is eaten.
  HWND edit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, popup.m_hWnd, nullptr, nullptr, nullptr);
  // The popup's corner is at (100, 100), so the edit covers x 110 to 190 and y 110 to 130 on the
  // screen. (120, 120) is inside it, while (250, 180) is on the popup but outside the edit. The
  // message carries no position, which is why the cursor is moved.
  SetCursorPos(120, 120);
  EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_ACTIVATE);
  SetCursorPos(250, 180);
  EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATEANDEAT);
  ::DestroyWindow(edit);

  // A display-only popup still refuses the activation but does not eat the click.
  popup.m_bDisplayOnly = true;
  EXPECT_EQ(popup.SendMessage(WM_MOUSEACTIVATE, 0, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
  EXPECT_TRUE(popup.DestroyWindow());
  // DestroyWindow must report success for a stale handle too. The member is cleared afterwards so
  // that the popup does not go out of scope holding the made-up value.
  popup.m_hWnd = reinterpret_cast<HWND>(0x4444);  // a handle that is no window any more
  EXPECT_TRUE(popup.DestroyWindow());
  popup.m_hWnd = nullptr;
}

TEST(PopupBase, FirstFrameShowsThePopupOverWhatLiesBeneathIt) {
  QScopedFakeClock clock;
  // The red window must have painted before the popup starts, because the snapshot is taken from
  // what is on the screen.
  HWND under = MakeRedWindow(CRect(50, 50, 350, 250));
  CTestPopup popup;
  popup.m_nQueried = TKANIM_FADE;
  ASSERT_TRUE(popup.Make(CRect(100, 100, 200, 160)));
  popup.StartAnimation();
  EXPECT_FALSE(popup.IsAnimationFinished());
  popup.ShowWindow(SW_SHOWNA);
  popup.UpdateWindow();
  ASSERT_TRUE(popup.m_pSnapshotBits);
  // Row 10, column 10 of a popup 100 pixels wide. The mask drops the top byte. These bits keep red
  // in the high byte, the reverse of RGB(), so red is 0xFF0000 here and blue is 0x0000FF.
  EXPECT_EQ(popup.m_pSnapshotBits[10 * 100 + 10] & 0xFFFFFF, 0xFF0000u);  // red, as 0x00RRGGBB
  EXPECT_EQ(popup.m_pContentBits[10 * 100 + 10] & 0xFFFFFF, 0x0000FFu);
  EXPECT_NE(GetActiveWindow(), popup.m_hWnd);

  // The check comes before each advance, so the fade must still be running after five ticks (150
  // ms) and be finished after the sixth (180 ms).
  for (int tick = 0; tick < 6; ++tick) {
    EXPECT_FALSE(popup.IsAnimationFinished());
    clock.Advance(30);
    PumpUntilIdle(1000);
  }
  EXPECT_TRUE(popup.IsAnimationFinished());
  // The snapshot is given up once the animation has ended.
  EXPECT_EQ(popup.m_pSnapshotBits, nullptr);
  HDC dc = GetWindowDC(popup.m_hWnd);
  // The centre of the 100 by 60 popup, now in its own blue with nothing of the red mixed in.
  EXPECT_EQ(GetPixel(dc, 50, 30), RGB(0, 0, 255));
  ReleaseDC(popup.m_hWnd, dc);
  popup.DestroyWindow();
  DestroyWindow(under);
}

// ---- The menu tip ----

namespace {

// Items placed relative to this rectangle stay at its edges wherever the work area begins.
CRect WorkArea() {
  CRect rc;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &rc, 0);
  return rc;
}

}  // namespace

// By default the balloon lies above and to the left of the item with its tail at the lower right.
// Lack of room on the left and lack of room above each flip it on their own, so the corner case
// flips both.
TEST(MenuTip, BalloonFlipsAgainstTheWorkArea) {
  const CRect work = WorkArea();
  struct Case {
    const char* name;
    CRect item;
    bool left, top;
  };
  const Case cases[] = {
      {"middle", CRect(600, 500, 720, 520), false, false},
      {"left edge", CRect(work.left + 2, 500, work.left + 122, 520), true, false},
      {"top edge", CRect(600, work.top + 2, 720, work.top + 22), false, true},
      {"top-left corner", CRect(work.left + 2, work.top + 2, work.left + 122, work.top + 22), true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTkPopupMenuTipWnd tip;
    // The blanks at both ends are there to be trimmed; the stored text is compared without them
    // below.
    tip.SetText("  \xB4\xF2\xBF\xAA\xD2\xBB\xB8\xF6\xB1\xA3\xB4\xE6\xB9\xFD\xB5\xC4\xD2\xB3\xC3\xE6  ");  //   打开一个保存过的页面  
    ASSERT_TRUE(tip.Show(nullptr, c.item));
    EXPECT_EQ(tip.IsTailOnLeft(), c.left);
    EXPECT_EQ(tip.IsTailOnTop(), c.top);
    const CSize body = tip.GetBodySize();
    EXPECT_GT(body.cx, 16 + 5 + 24);
    CRect rc;
    tip.GetWindowRect(&rc);
    // The tail adds a strip 25 pixels high to the body, below it or above it.
    EXPECT_EQ(rc.Size(), CSize(body.cx, body.cy + 25));
    // In the middle case the track point is (606, 506), which puts the window's right edge at 618
    // and its bottom at 516, over the item's corner. At the left edge the body's width cancels out
    // and the window starts 102 pixels right of the item's left side; at the top edge it starts
    // level with the item's top.
    int trackX = c.item.left + 6, trackY = c.item.top + 6;
    if (c.left) trackX += c.item.Width() + body.cx - 36;
    if (c.top) trackY += c.item.Height() + body.cy + 25 - 36;
    EXPECT_EQ(rc.TopLeft(), CPoint(trackX - body.cx + 12, trackY - (body.cy + 25) + 10));
    // Near the tail's tip, 10 pixels beyond the body, the window has pixels on the tail's side only.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, and answers ERROR for a window
    // without one, so this also proves that the balloon is shaped.
    ASSERT_NE(GetWindowRgn(tip.m_hWnd, region), ERROR);
    // With the tail on top the body begins at row 25, so row 15 is 10 pixels above it; otherwise
    // the row is 10 below the body. The second point is the first one mirrored across the body's
    // width.
    const int nearTipX = c.left ? 12 + 2 : body.cx - 12 - 2;
    const int nearTipY = c.top ? 25 - 10 : body.cy + 10;
    EXPECT_TRUE(PtInRegion(region, nearTipX, nearTipY));
    EXPECT_FALSE(PtInRegion(region, body.cx - nearTipX, nearTipY));
    DeleteObject(region);
    EXPECT_EQ(std::string(static_cast<LPCSTR>(tip.m_strText)), "\xB4\xF2\xBF\xAA\xD2\xBB\xB8\xF6\xB1\xA3\xB4\xE6\xB9\xFD\xB5\xC4\xD2\xB3\xC3\xE6");  // 打开一个保存过的页面
    tip.DestroyWindow();
  }
}

TEST(MenuTip, ShowsOneSecondAfterTheItemBecameCurrentAndNeverForAnItemLeftBefore) {
  QScopedFakeClock clock;
  HWND under = MakeRedWindow(CRect(400, 300, 900, 700));
  CTkPopupMenuTipWnd tip;
  tip.SetText("\xB5\xDA\xD2\xBB\xCF\xEE");  // 第一项
  ASSERT_TRUE(tip.Show(nullptr, CRect(600, 500, 720, 520)));
  // The first tip would be due at 1000 ms. The second Show comes at 600, so at 1200 nothing may be
  // visible, which proves that the first wait was dropped, and the new tip appears at 1600.
  clock.Advance(600);
  PumpUntilIdle(1000);
  EXPECT_FALSE(tip.IsWindowVisible());

  // Another item becomes current: the first tip never appears; the new one a second later.
  tip.SetText("\xB5\xDA\xB6\xFE\xCF\xEE");  // 第二项
  ASSERT_TRUE(tip.Show(nullptr, CRect(600, 540, 720, 560)));
  clock.Advance(600);
  PumpUntilIdle(1000);
  EXPECT_FALSE(tip.IsWindowVisible());
  clock.Advance(400);
  PumpUntilIdle(1000);
  ASSERT_TRUE(tip.IsWindowVisible());
  CRect rc;
  tip.GetWindowRect(&rc);
  // The bottom edge is 16 pixels below the item's top, at 556. The first item would have given
  // 516, so this tells which item the tip belongs to.
  EXPECT_EQ(rc.top, 540 + 6 - (tip.GetBodySize().cy + 25) + 10);
  EXPECT_NE(GetActiveWindow(), tip.m_hWnd);

  // On the screen: the balloon in the info colours, and beside its rounded corner and its
  // tail the window beneath it.
  HDC screen = GetDC(nullptr);
  // Row 5 is inside the body because the tail hangs below it in this position.
  EXPECT_EQ(GetPixel(screen, rc.left + tip.GetBodySize().cx / 2, rc.top + 5),
            ToolkitAutoPtrGet()->GetColor(COLOR_INFOBK));
  // The corner pixel is cut off by the rounding, and the lower left lies beside the tail, which is
  // on the right. Both are red because the red window reaches under the whole balloon.
  EXPECT_EQ(GetPixel(screen, rc.left, rc.top), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(screen, rc.left + 2, rc.bottom - 2), RGB(255, 0, 0));
  ReleaseDC(nullptr, screen);

  tip.Hide();
  EXPECT_FALSE(tip.IsWindowVisible());
  // Hiding also forgets the item's rectangle.
  EXPECT_TRUE(tip.m_rcExclude.IsRectEmpty());
  tip.Show(nullptr, CRect(600, 500, 720, 520));
  tip.Hide();  // hidden before its second: it stays hidden
  // Twice the delay, so a wait that survived Hide would have shown the tip by now.
  clock.Advance(2000);
  PumpUntilIdle(1000);
  EXPECT_FALSE(tip.IsWindowVisible());
  tip.DestroyWindow();
  DestroyWindow(under);
}
