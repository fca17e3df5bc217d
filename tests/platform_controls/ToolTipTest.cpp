// Tooltips on a fake clock: shown after the initial delay for a rectangle tool and a window
// tool, texts from the tool and from the owner, hidden by the auto-pop delay, a click or
// leaving; tracking tips; multi-line tips.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

class ToolTipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent(400, 300);
    button = MakeChild(WC_BUTTON, "B", BS_PUSHBUTTON, 250, 20, 80, 24, parent, 5);
    tip = CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, parent, nullptr, nullptr,
                         nullptr);
    ASSERT_NE(tip, nullptr);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_SUBCLASS;
    ti.hwnd = parent;
    ti.uId = 1;
    ti.rect = RECT{10, 10, 110, 60};
    ti.lpszText = const_cast<LPSTR>("\xCC\xE1\xCA\xBE");  // 提示
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
    TOOLINFO bt{};
    bt.cbSize = sizeof bt;
    bt.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    bt.hwnd = parent;
    bt.uId = reinterpret_cast<UINT_PTR>(button);
    bt.lpszText = LPSTR_TEXTCALLBACK;
    ASSERT_TRUE(SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&bt)));
    EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
    // The owner answers the callback tool's text.
    Log().watch = WM_NOTIFY;
    Log().onWatch = [](UINT, WPARAM, LPARAM lParam) -> LRESULT {
      auto* nm = reinterpret_cast<NMHDR*>(lParam);
      if (nm->code == TTN_GETDISPINFO) strcpy(reinterpret_cast<NMTTDISPINFO*>(nm)->szText, "from owner");
      return 0;
    };
    PumpUntilIdle();
    Log().Clear();
  }
  void TearDown() override { ResetAll(); }
  void Wait(DWORD ms) {
    for (DWORD t = 0; t < ms; t += 50) {
      clock.Advance(50);
      PumpUntilIdle();
    }
  }
  std::vector<int> TipCodes() const {
    std::vector<int> out;
    for (const Notice& n : Log().notices)
      if (n.message == WM_NOTIFY && n.from == tip) out.push_back(n.code);
    return out;
  }
  QScopedFakeClock clock;
  HWND parent = nullptr, button = nullptr, tip = nullptr;
};

TEST_F(ToolTipTest, RectangleToolShowsAfterTheDelayAndPops) {
  MoveTo(parent, 50, 30);
  Wait(400);
  EXPECT_FALSE(IsWindowVisible(tip));
  Wait(200);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(TipCodes(), (std::vector<int>{static_cast<int>(TTN_SHOW)}));
  // Below the mouse.
  POINT cursor;
  GetCursorPos(&cursor);
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_GT(r.top, cursor.y);
  EXPECT_LT(r.top, cursor.y + 40);
  TOOLINFO cur{};
  cur.cbSize = sizeof cur;
  char text[80] = {};
  cur.lpszText = text;
  ASSERT_TRUE(SendMessage(tip, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&cur)));
  EXPECT_EQ(cur.uId, 1u);
  EXPECT_STREQ(text, "\xCC\xE1\xCA\xBE");
  std::string path = OutputPath("tooltip.png");
  QSaveWindowImage(nullptr, path.c_str());

  Wait(5000);  // the auto-pop delay: ten times the initial one
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(TipCodes(), (std::vector<int>{static_cast<int>(TTN_SHOW), static_cast<int>(TTN_POP)}));
}

TEST_F(ToolTipTest, WindowToolWithOwnerTextHidesOnClickAndLeave) {
  MoveTo(button, 10, 10);
  Wait(600);
  ASSERT_TRUE(IsWindowVisible(tip));
  std::vector<int> codes = TipCodes();
  EXPECT_EQ(codes.front(), static_cast<int>(TTN_GETDISPINFO));
  LRESULT size = SendMessage(tip, TTM_GETBUBBLESIZE, 0, [&] {
    static TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.hwnd = parent;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    return reinterpret_cast<LPARAM>(&ti);
  }());
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(LOWORD(size), r.right - r.left);

  MouseDown(button, 10, 10);
  EXPECT_FALSE(IsWindowVisible(tip));
  MouseUp(button, 10, 10);
  Wait(1000);
  EXPECT_FALSE(IsWindowVisible(tip));  // not again until the mouse leaves the tool

  // Leaving to the rectangle tool: after a pause, its own tip.
  MoveTo(parent, 300, 200);
  Wait(300);
  MoveTo(parent, 60, 20);
  Wait(600);
  EXPECT_TRUE(IsWindowVisible(tip));
  // Out of every tool: gone within a moment, even without a relayed move.
  SetCursorPos(10, 10);
  Wait(200);
  EXPECT_FALSE(IsWindowVisible(tip));

  // Inactive tips never show.
  SendMessage(tip, TTM_ACTIVATE, FALSE, 0);
  MoveTo(parent, 50, 30);
  Wait(1000);
  EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(ToolTipTest, TrackingAndMultiLineTips) {
  TOOLINFO tt{};
  tt.cbSize = sizeof tt;
  tt.uFlags = TTF_TRACK | TTF_ABSOLUTE;
  tt.hwnd = parent;
  tt.uId = 9;
  tt.lpszText = const_cast<LPSTR>("tracking");
  SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&tt));
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(300, 320));
  SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&tt));
  PumpUntilIdle();
  ASSERT_TRUE(IsWindowVisible(tip));
  RECT r;
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 320);
  SendMessage(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(310, 330));
  GetWindowRect(tip, &r);
  EXPECT_EQ(r.left, 310);
  Wait(8000);
  EXPECT_TRUE(IsWindowVisible(tip));  // tracking tips stay until told
  SendMessage(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&tt));
  EXPECT_FALSE(IsWindowVisible(tip));

  // A maximum width wraps long texts onto several lines.
  tt.lpszText = const_cast<LPSTR>("a rather long tooltip text that wraps");
  SendMessage(tip, TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&tt));
  LRESULT one = SendMessage(tip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tt));
  SendMessage(tip, TTM_SETMAXTIPWIDTH, 0, 80);
  LRESULT wrapped = SendMessage(tip, TTM_GETBUBBLESIZE, 0, reinterpret_cast<LPARAM>(&tt));
  EXPECT_GT(HIWORD(wrapped), HIWORD(one));
  EXPECT_LT(LOWORD(wrapped), LOWORD(one));

  // Delays: automatic sets all three from one value.
  SendMessage(tip, TTM_SETDELAYTIME, TTDT_AUTOMATIC, 200);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 200);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 2000);
  EXPECT_EQ(SendMessage(tip, TTM_GETDELAYTIME, TTDT_RESHOW, 0), 40);
  SendMessage(tip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&tt));
  EXPECT_EQ(SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 2);
}

}  // namespace
