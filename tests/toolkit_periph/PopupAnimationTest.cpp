// The opening animation: the frame formulas on synthetic screen and content pixels, and a menu
// opened over a coloured window with the fake clock, frame by frame.
#include <gtest/gtest.h>

#include "TkTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/win/TimerClock.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupAnimation.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// The two colours differ in all three channels, so a result taken from the wrong source can't pass
// unnoticed.
constexpr DWORD kContent = 0x00C08040, kScreen = 0x00204060;

// Content, screen and result buffers of one size, stored row by row from the top. The result
// starts in a third colour that is neither content nor screen, so pixels a formula didn't write
// can be recognised.
struct Pixels {
  Pixels(int cx, int cy, DWORD content, DWORD screen)
      : cx(cx), cy(cy), content(size_t(cx) * cy, content), screen(size_t(cx) * cy, screen),
        work(size_t(cx) * cy, 0x00FF00FF) {}
  DWORD Work(int x, int y) const { return work[size_t(y) * cx + x]; }
  int cx, cy;
  std::vector<DWORD> content, screen, work;
};

}  // namespace

TEST(PopupAnimation, FadeMixesEachChannelByThePercent) {
  // The percent is the content's share. The two products are added before the one division, which
  // drops the fraction: green is (128 * 40 + 64 * 60) / 100 = 89.6, kept as 89, and red is (7680 +
  // 1920) / 100 = 96, where dividing each part first would give 76 + 19 = 95.
  const struct {
    DWORD content, screen, at40;
  } cases[] = {
      {0x00FFFFFF, 0x00000000, 0x00666666},  // 255 * 40 / 100 = 102
      {0x00000000, 0x00FFFFFF, 0x00999999},  // 255 * 60 / 100 = 153
      {0x00C08040, 0x00204060, 0x00605953},  // red 96, green 89, blue 83
      {0x00010203, 0x00010203, 0x00010203},
  };
  for (const auto& c : cases) {
    DWORD work = 0;
    TkAnimation::Fade(&work, &c.content, &c.screen, 1, 40);
    EXPECT_EQ(work, c.at40) << std::hex << c.content << " over " << c.screen;
  }
}

TEST(PopupAnimation, BoxesShowTheScreenOnRowsAndFillCellsFromTheLeft) {
  // Four cells of 32 x 32. A position in a cell counts as a percentage, column 10 as 10 * 100 / 32
  // = 31, and rows count down from 100. A row whose number is below P shows the screen throughout;
  // in the others the columns below P show the content.
  Pixels px(64, 64, kContent, kScreen);
  TkAnimation::Boxes(px.work.data(), px.content.data(), px.screen.data(), px.cx, px.cy, 50);
  const struct {
    int x, y;
    DWORD expected;
  } cases[] = {
      {10, 5, kContent},   // row 5: 100 - 15 = 85 is not below 50; column 10: 31 < 50
      {20, 5, kScreen},    // column 20: 62
      {42, 37, kContent},  // the next cell: column 10, row 5 again
      {10, 20, kScreen},   // row 20: 100 - 62 = 38 < 50, the whole row from the screen
      {0, 0, kContent},
  };
  for (const auto& c : cases) EXPECT_EQ(px.Work(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST(PopupAnimation, CirclesAndHolesAroundTheCellCentres) {
  // Circles at 0 and holes at 100 are refused: the call returns false and writes nothing, so a
  // caller can't count on the result buffer in these two cases.
  for (const auto& [percent, holes] : {std::pair{0, false}, std::pair{100, true}}) {
    Pixels px(64, 64, kContent, kScreen);
    EXPECT_FALSE(TkAnimation::Circles(px.work.data(), px.content.data(), px.screen.data(), 64, 64, percent, holes));
    EXPECT_EQ(px.work, std::vector<DWORD>(px.work.size(), 0x00FF00FF)) << "left as it was";
  }
  // P = 50: radius 8 round (16, 16) of each cell.
  const struct {
    // The distance test is strict. (16, 8) is exactly 8 from the centre (16, 16) and so counts as
    // outside, which means screen for circles and content for holes. (48, 16) is the centre of the
    // next cell.
    bool holes;
    int x, y;
    DWORD expected;
  } cases[] = {
      {false, 16, 16, kContent}, {false, 48, 16, kContent}, {false, 16, 8, kScreen},  // d = 8 is not < 8
      {false, 0, 0, kScreen},    {true, 16, 16, kScreen},   {true, 16, 8, kContent},
  };
  for (const auto& c : cases) {
    Pixels px(64, 64, kContent, kScreen);
    ASSERT_TRUE(TkAnimation::Circles(px.work.data(), px.content.data(), px.screen.data(), 64, 64, 50, c.holes));
    EXPECT_EQ(px.Work(c.x, c.y), c.expected) << c.holes << " " << c.x << "," << c.y;
  }
}

TEST(PopupAnimation, NoiseTurnsThePixelsItsRandomSourcePicks) {
  Pixels px(50, 40, kContent, kScreen);
  // Noise gets no screen buffer and writes only the pixels it picks, so the others keep what was
  // there before; the result therefore has to start as the screen.
  px.work = px.screen;
  // Two generators with the same seed: one is used up by Noise, the other replays its numbers. The
  // comparison holds only while Noise draws exactly one number per pixel, in buffer order.
  std::minstd_rand random(7), same(7);
  TkAnimation::Noise(px.work.data(), px.content.data(), px.work.size(), 20, random);
  size_t turned = 0;
  for (size_t i = 0; i < px.work.size(); ++i) {
    const bool bTurn = 11u < unsigned(same()) % 20u;  // Δ / 2 + 1 with Δ = 20
    ASSERT_EQ(px.work[i], bTurn ? kContent : kScreen) << i;
    turned += bTurn;
  }
  // The remainders 12 to 19 turn a pixel, 8 out of 20 or 40 percent. Of the 2000 pixels about 800
  // should turn, and the bounds are 500 and 1000.
  EXPECT_GT(turned, px.work.size() / 4);
  EXPECT_LT(turned, px.work.size() / 2);
  // No step, no change (and no division by zero).
  const std::vector<DWORD> before = px.work;
  TkAnimation::Noise(px.work.data(), px.content.data(), px.work.size(), 0, random);
  EXPECT_EQ(px.work, before);
}

TEST(PopupAnimation, ExpandingMenuGrowsTheFormerlyHiddenBands) {
  const CRect area(0, 0, 120, 100);
  // The flag marks the items that were hidden before the menu expanded. Only their bands grow; the
  // others keep their height and just move.
  const std::vector<TkAnimation::ExpandItem> items = {
      {CRect(3, 3, 117, 23), false}, {CRect(3, 23, 117, 43), true}, {CRect(3, 43, 117, 63), true},
      {CRect(3, 63, 117, 97), false}};
  const struct {
    int percent;
    bool bottom;
    // At 40 percent a hidden item of 20 shows 20 * 40 / 100 = 8 rows, so the tops are 0, 23, 31
    // and 39. The first band starts at the area's top and the last runs to its bottom, 100 - 63 =
    // 37, so the menu's edges move along. The bands then end at 76, and the bottom variant shifts
    // them all by 24 to end at 100.
    std::vector<std::pair<int, int>> dst;  // top, height
  } cases[] = {
      {40, false, {{0, 23}, {23, 8}, {31, 8}, {39, 37}}},
      {100, false, {{0, 23}, {23, 20}, {43, 20}, {63, 37}}},
      {0, false, {{0, 23}, {23, 0}, {23, 0}, {23, 37}}},
      {40, true, {{24, 23}, {47, 8}, {55, 8}, {63, 37}}},  // ends at the content bottom
  };
  for (const auto& c : cases) {
    const auto bands = TkAnimation::ExpandBands(items, area, c.percent, c.bottom);
    ASSERT_EQ(bands.size(), c.dst.size());
    for (size_t k = 0; k < bands.size(); ++k) {
      EXPECT_EQ(std::make_pair(bands[k].nDstTop, bands[k].nDstHeight), c.dst[k]) << c.percent << " band " << k;
      // The source is the finished menu, so the source tops don't depend on the percent. The first
      // band reads from 0 instead of its item's top, 3, to take in the edge above it.
      EXPECT_EQ(bands[k].nSrcTop, k == 0 ? 0 : items[k].rcItem.top);
    }
  }
}

// ---- A menu opened with the fake clock ----

namespace {

// Paints the window in one known colour, so whatever the menu's snapshot takes from the screen can
// be checked exactly.
LRESULT CALLBACK BlueProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also marks the window as painted; without it WM_PAINT would keep coming and the
    // pump would not become idle.
    HDC dc = BeginPaint(hWnd, &ps);
    RECT rc;
    GetClientRect(hWnd, &rc);
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 200));
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
    EndPaint(hWnd, &ps);
    return 0;
  }
  return DefWindowProc(hWnd, message, wParam, lParam);
}

class PopupOpeningTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = BlueProc;
    wc.lpszClassName = "TkPeriphBlue";
    RegisterClass(&wc);
    under = CreateWindowEx(0, "TkPeriphBlue", "", WS_POPUP | WS_VISIBLE, 0, 0, 600, 500, nullptr, nullptr, nullptr,
                           nullptr);
    TkCmdManager()->CreateProfile("animtest", under);
    saved = TkPopupGlobalSettings().nDefaultAnimation;
    PumpUntilIdle();
  }
  void TearDown() override {
    // The menu has to go first: it was opened with the window below as its owner, and with the
    // animation setting that is put back here.
    CancelPopupMenuTracking();
    PumpUntilIdle();
    TkPopupGlobalSettings().nDefaultAnimation = saved;
    DestroyWindow(under);
    TkCmdManager()->RemoveAll();
    TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
  }
  CTkPopupMenuWnd* Open(int nAnimation, DWORD flags = 0, const RECT* exclude = nullptr) {
    // The animation is chosen through the global default, which has to be set before the menu is
    // tracked.
    TkPopupGlobalSettings().nDefaultAnimation = nAnimation;
    auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
    menu->CreatePopupMenu(under);
    for (int k = 0; k < 5; ++k) menu->InsertSpecItem(5000 + k, -1, "An item of the menu");
    EXPECT_TRUE(menu->TrackPopupMenu(flags, 100, 100, exclude));
    // After this the menu is on the screen with its first frame; no time has passed, so P is still
    // 0.
    PumpUntilIdle();
    return menu;
  }
  // One animation step of 20 percent: the clock moves first, then the pump lets the due timer and
  // the painting run.
  void Tick() {
    clock.Advance(30);
    PumpUntilIdle();
  }
  COLORREF WindowPixel(CTkPopupMenuWnd* menu, int x, int y) {
    HDC dc = ::GetDC(menu->m_hWnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(menu->m_hWnd, dc);
    return c;
  }

  // As a member the fake clock is in place before SetUp runs and stays until after TearDown, so no
  // timer of the menu sees real time.
  QScopedFakeClock clock{5000};
  HWND under = nullptr;
  int saved = 0;
};

COLORREF FromPixel(DWORD px) { return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF); }

}  // namespace

TEST_F(PopupOpeningTest, FadeFramesMixTheScreenAndTheMenuUntilTheSixthTick) {
  CTkPopupMenuWnd* menu = Open(TKANIM_FADE);
  ASSERT_EQ(menu->m_nAnimation, TKANIM_FADE);
  ASSERT_TRUE(menu->m_pContentBits);
  CRect rc;
  menu->GetClientRect(&rc);
  const CPoint pt(rc.Width() / 2, 8);
  // With a height of 100, the row 8 from the top is stored as row 100 - 1 - 8 = 91.
  const size_t index = size_t(rc.Height() - 1 - pt.y) * size_t(rc.Width()) + size_t(pt.x);  // bottom-up rows
  // Both pixels are copied now, as the content buffer is gone once the animation ends and the last
  // check still needs its colour.
  const DWORD content = menu->m_pContentBits[index], screen = menu->m_pSnapshotBits[index];
  EXPECT_EQ(FromPixel(screen), RGB(0, 0, 200));
  EXPECT_EQ(WindowPixel(menu, pt.x, pt.y), RGB(0, 0, 200)) << "P = 0 shows the screen";
  Tick();
  Tick();
  // The expected colour comes from Fade itself, whose formula has its own test above. What is
  // checked here is that two ticks mean 40 percent and that the right two buffers are mixed.
  DWORD expected = 0;
  TkAnimation::Fade(&expected, &content, &screen, 1, 40);
  EXPECT_EQ(WindowPixel(menu, pt.x, pt.y), FromPixel(expected));
  TestCanvas canvas(rc.Width(), rc.Height());
  HDC dc = ::GetDC(menu->m_hWnd);
  ::BitBlt(canvas.dc.m_hDC, 0, 0, canvas.width, canvas.height, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(menu->m_hWnd, dc);
  EXPECT_EQ(CheckSnapshot(canvas, "popup_fade_40.png"), "");
  for (int tick = 3; tick <= 5; ++tick) {
    Tick();
    EXPECT_FALSE(menu->IsAnimationFinished()) << tick;
  }
  // Not the fifth but the sixth tick ends the animation, which releases the content buffer and
  // leaves the finished menu in the window.
  Tick();
  EXPECT_TRUE(menu->IsAnimationFinished());
  EXPECT_EQ(menu->m_pContentBits, nullptr);
  EXPECT_EQ(menu->m_nAnimation, TKANIM_FADE) << "back to the default";
  EXPECT_EQ(WindowPixel(menu, pt.x, pt.y), FromPixel(content));
}

TEST_F(PopupOpeningTest, EveryKindEndsWithTheFinishedMenu) {
  for (int kind : {TKANIM_SLIDE_DIAGONAL, TKANIM_SLIDE_DOWN, TKANIM_GROW, TKANIM_UNROLL, TKANIM_NOISE, TKANIM_BOXES,
                   TKANIM_CIRCLES, TKANIM_HOLES}) {
    CTkPopupMenuWnd* menu = Open(kind);
    EXPECT_EQ(menu->m_nAnimation, kind);
    CRect rc = menu->GetContentArea();
    for (int tick = 0; tick < 6; ++tick) Tick();
    ASSERT_TRUE(menu->IsAnimationFinished()) << kind;
    // Inside the menu's border: the menu's fill, not the screen beneath.
    EXPECT_NE(WindowPixel(menu, rc.right - 4, rc.CenterPoint().y), RGB(0, 0, 200)) << kind;
    // Ending the tracking deletes the menu, so menu is not to be used after this and the next
    // round opens a new one.
    CancelPopupMenuTracking();
    PumpUntilIdle();
  }
}
