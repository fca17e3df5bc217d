// The up-down control: ranges and positions, its buddy edit, the notifications of a click
// (refusable), wrapping, inverted ranges, held buttons with acceleration and arrow keys.
#include <gtest/gtest.h>

#include "TreeTabHarness.h"
#include "platform/win/TimerClock.h"

namespace {

using namespace tth;

// Drives up-down controls with messages, clicks and keys, then checks the position, the buddy's
// text and what the parent was told. SetUp makes a new top window, Make puts a control in it, and
// ClickButton aims at one half of whatever size that control has. P() is the parent's side:
// onNotify decides the answer to a notification, and log keeps what arrived, in order. A test that
// counts messages therefore has to clear the log before the step it is interested in.
class UpDownTest : public ::testing::Test {
 protected:
  void SetUp() override { top = MakeTop(); }
  void TearDown() override { ResetAll(); }
  HWND Make(DWORD style, int w = 16, int h = 30) { return Child(UPDOWN_CLASS, style, 200, 20, w, h, top, 7); }
  static int Pos(HWND ud) { return static_cast<int>(SendMessage(ud, UDM_GETPOS32, 0, 0)); }
  // Clicks the upper (or, for UDS_HORZ, right) button, or the other one.
  static void ClickButton(HWND ud, bool up) {
    // Aims at the middle of one half along the control's long axis. With a 16 by 30 client area,
    // up clicks (8, 7) and down (8, 22); a horizontal 30 by 16 one gets x = 22 for up and x = 7
    // for down.
    RECT rc;
    GetClientRect(ud, &rc);
    bool horz = GetWindowLong(ud, GWL_STYLE) & UDS_HORZ;
    int x = horz ? (up ? rc.right * 3 / 4 : rc.right / 4) : rc.right / 2;
    int y = horz ? rc.bottom / 2 : (up ? rc.bottom / 4 : rc.bottom * 3 / 4);
    Click(ud, x, y);
  }
  HWND top = nullptr;
};

TEST_F(UpDownTest, MessagesAnswerAsDocumented) {
  HWND ud = Make(0);
  // The default range runs from 100 down to 0.
  EXPECT_EQ(SendMessage(ud, UDM_GETRANGE, 0, 0), MAKELONG(0, 100));
  UDACCEL one{0, 3};
  // The rows share one control and depend on their order. Setting a position answers the previous
  // one, so 500 answers 30 and is stored as 50, which the next set then answers. A refused base
  // answers 0 and leaves 16 in place.
  cctest::ExpectAnswers(ud, {
      {"16-bit range", UDM_SETRANGE, 0, MAKELONG(50, static_cast<WORD>(-20)), 0},
      {"its read-back", UDM_GETRANGE, 0, 0, MAKELONG(50, static_cast<WORD>(-20))},
      {"position inside", UDM_SETPOS, 0, 30, 0},
      {"clamped above", UDM_SETPOS, 0, 500, 30},
      {"now at the top", UDM_GETPOS, 0, 0, 50},
      {"clamped below, 32-bit", UDM_SETPOS32, 0, -1000, 50},
      {"read as 32 bits", UDM_GETPOS32, 0, 0, -20},
      {"base 16", UDM_SETBASE, 16, 0, 10},
      {"base 8 is refused", UDM_SETBASE, 8, 0, 0},
      {"base kept", UDM_GETBASE, 0, 0, 16},
      {"no accelerators", UDM_SETACCEL, 0, reinterpret_cast<LPARAM>(&one), FALSE},
      {"null accelerators", UDM_SETACCEL, 1, 0, FALSE},
      {"one accelerator", UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&one), TRUE},
      {"count of accelerators", UDM_GETACCEL, 0, 0, 1},
      {"no buddy", UDM_GETBUDDY, 0, 0, 0},
      {"a bad buddy is none", UDM_SETBUDDY, reinterpret_cast<WPARAM>(HWND(0x1234)), 0, 0},
  });

  int lo = 0, hi = 0;
  SendMessage(ud, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000);
  SendMessage(ud, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(lo, -100000);
  EXPECT_EQ(hi, 100000);
  // The answer is -20 because the last position still lies inside the widened range. 70000 does
  // not fit in 16 bits, so it shows that the 32-bit messages cut nothing off.
  EXPECT_EQ(SendMessage(ud, UDM_SETPOS32, 0, 70000), -20);
  EXPECT_EQ(Pos(ud), 70000);
  SendMessage(ud, UDM_GETRANGE32, 0, 0);  // null outputs are ignored
}

TEST_F(UpDownTest, BuddyShowsAndGivesThePosition) {
  // The edit has to exist before the control, since UDS_AUTOBUDDY picks the window that comes just
  // before it in the z-order.
  HWND edit = Child(WC_EDIT, ES_AUTOHSCROLL, 20, 20, 100, 22, top, 6, "", WS_EX_CLIENTEDGE);
  HWND ud = Make(UDS_AUTOBUDDY | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS, 16, 10);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessage(ud, UDM_GETBUDDY, 0, 0)), edit);
  // The control sits at the right end of where the edit was, the edit narrowed beside it.
  RECT e, u;
  GetWindowRect(edit, &e);
  GetWindowRect(ud, &u);
  // The edit was 100 wide and 22 high, and the pair together still takes that space: the control's
  // own height of 10 gives way to the buddy's.
  EXPECT_EQ(u.right - e.left, 100);
  EXPECT_EQ(u.bottom - u.top, 22);
  EXPECT_LE(e.right, u.left + 2);

  SendMessage(ud, UDM_SETRANGE32, 0, 5000);
  SendMessage(ud, UDM_SETPOS32, 0, 1234);
  char text[32];
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "1,234");
  SetWindowLong(ud, GWL_STYLE, GetWindowLong(ud, GWL_STYLE) | UDS_NOTHOUSANDS);
  // The new style shows only once a position is written to the buddy again, hence a fresh value
  // here.
  SendMessage(ud, UDM_SETPOS32, 0, 4321);
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "4321");

  // What the user typed is the position; a text that is no number is an error.
  SetWindowText(edit, "77");
  // The low word is the position; a high word of 0 means the text was read without error.
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS, 0, 0), MAKELONG(77, 0));
  SetWindowText(edit, "abc");
  BOOL error = FALSE;
  // On unreadable text the answer falls back to the last good position, 77, and only the error
  // flag tells the two cases apart.
  EXPECT_EQ(SendMessage(ud, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 77);
  EXPECT_TRUE(error);
  EXPECT_NE(HIWORD(SendMessage(ud, UDM_GETPOS, 0, 0)), 0);

  // Arrow keys in the buddy step the position.
  SetWindowText(edit, "10");
  SetFocus(edit);
  Key(VK_UP);
  Key(VK_UP);
  Key(VK_DOWN);
  // Two steps up and one down from the typed 10 give 11, so stepping starts from the edit's text
  // and not from the earlier 77.
  EXPECT_EQ(Pos(ud), 11);
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "11");
}

TEST_F(UpDownTest, ClickAsksTheParentThenScrolls) {
  HWND ud = Make(0);
  SendMessage(ud, UDM_SETRANGE32, 0, 10);
  SendMessage(ud, UDM_SETPOS32, 0, 5);
  NMUPDOWN seen{};
  P().onNotify = [&](NMHDR* h) -> LRESULT {
    // Copied, because the structure belongs to the sender and is read here only after the click is
    // over.
    if (h->code == UDN_DELTAPOS) seen = *reinterpret_cast<NMUPDOWN*>(h);
    return 0;
  };
  ClickButton(ud, true);
  EXPECT_EQ(Pos(ud), 6);
  // iPos is still the position before the step; iDelta is the change being proposed.
  EXPECT_EQ(seen.iPos, 5);
  EXPECT_EQ(seen.iDelta, 1);
  // Guards the indexing below. The order matters: the question first, then the scroll message with
  // the new position, then the end of scrolling.
  ASSERT_EQ(P().log.size(), 3u);
  EXPECT_EQ(P().log[0].code, static_cast<int>(UDN_DELTAPOS));
  EXPECT_EQ(P().log[1].message, static_cast<UINT>(WM_VSCROLL));
  EXPECT_EQ(P().log[1].code, SB_THUMBPOSITION);
  EXPECT_EQ(P().log[1].pos, 6);
  EXPECT_EQ(P().log[2].code, SB_ENDSCROLL);

  // A refused step moves nothing and reports no position.
  P().log.clear();
  // A nonzero answer to UDN_DELTAPOS refuses the step.
  P().onNotify = [](NMHDR* h) -> LRESULT { return h->code == UDN_DELTAPOS; };
  ClickButton(ud, false);
  EXPECT_EQ(Pos(ud), 6);
  EXPECT_TRUE(P().Of(WM_VSCROLL).size() == 1 && P().Of(WM_VSCROLL)[0].code == SB_ENDSCROLL);

  // The parent may change the step it is asked about.
  P().onNotify = [](NMHDR* h) -> LRESULT {
    // The control reads the structure back after the call, so 6 becomes 9 instead of 7.
    if (h->code == UDN_DELTAPOS) reinterpret_cast<NMUPDOWN*>(h)->iDelta = 3;
    return 0;
  };
  ClickButton(ud, true);
  EXPECT_EQ(Pos(ud), 9);
}

TEST_F(UpDownTest, EndsWrapOrStopAndRangesMayRunDown) {
  struct Case {
    const char* what;
    DWORD style;
    // lower and upper are passed as they stand, so lower 100 with upper 0 makes an inverted range,
    // where up moves towards 0.
    int lower, upper, start;
    bool up;
    int want;
  };
  const Case cases[] = {
      {"stops at the top", 0, 0, 10, 10, true, 10},
      {"wraps to the bottom", UDS_WRAP, 0, 10, 10, true, 0},
      {"wraps to the top", UDS_WRAP, 0, 10, 0, false, 10},
      {"inverted range: up goes down", 0, 100, 0, 50, true, 49},
      {"inverted range: down goes up", 0, 100, 0, 50, false, 51},
      {"horizontal: right is up", UDS_HORZ, 0, 10, 3, true, 4},
      {"horizontal: left is down", UDS_HORZ, 0, 10, 3, false, 2},
  };
  for (const Case& c : cases) {
    HWND ud = Make(c.style, (c.style & UDS_HORZ) ? 30 : 16, (c.style & UDS_HORZ) ? 16 : 30);
    SendMessage(ud, UDM_SETRANGE32, static_cast<WPARAM>(c.lower), c.upper);
    SendMessage(ud, UDM_SETPOS32, 0, c.start);
    // Drops anything logged during the set-up, so that the check below sees the click alone.
    P().log.clear();
    ClickButton(ud, c.up);
    EXPECT_EQ(Pos(ud), c.want) << c.what;
    UINT msg = (c.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL;
    // Holds for the case that stops at the top too: the parent gets a scroll message even though
    // the position stays at 10.
    EXPECT_FALSE(P().Of(msg).empty()) << c.what;
    // The next case puts its control at the same place with the same id.
    DestroyWindow(ud);
  }
}

TEST_F(UpDownTest, HeldButtonRepeatsFasterAsTheAcceleratorsSay) {
  QScopedFakeClock clock;
  HWND ud = Make(0);
  SendMessage(ud, UDM_SETRANGE32, 0, 1000);
  // Each pair is the seconds held and the step used from then on: 1 at once, 10 after one second.
  UDACCEL accel[] = {{0, 1}, {1, 10}};
  ASSERT_TRUE(SendMessage(ud, UDM_SETACCEL, 2, reinterpret_cast<LPARAM>(accel)));
  UDACCEL back[3] = {};
  // There is room for three, but the answer is the number that are set.
  EXPECT_EQ(SendMessage(ud, UDM_GETACCEL, 3, reinterpret_cast<LPARAM>(back)), 2);
  EXPECT_EQ(back[1].nInc, 10u);

  RECT rc;
  GetClientRect(ud, &rc);
  Down(ud, rc.right / 2, rc.bottom / 4);
  EXPECT_EQ(Pos(ud), 1);  // the press itself
  std::vector<int> seen;
  for (int i = 0; i < 10; ++i) {
    // Held time runs 500, 600 and so on to 1400 ms. The sixth repeat falls at 1000 ms and is the
    // first to step by 10, from 6 to 16.
    clock.Advance(i == 0 ? 500 : 100);  // the first repeat waits longer
    PumpUntilIdle();
    seen.push_back(Pos(ud));
  }
  Up(ud, rc.right / 2, rc.bottom / 4);
  // Steps of 1 in the first second, then of 10.
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 4, 5, 6, 16, 26, 36, 46, 56}));
  // Longer than the first repeat's wait, so a timer that outlived the release would show up as a
  // changed position.
  clock.Advance(1000);
  PumpUntilIdle();
  EXPECT_EQ(Pos(ud), 56);  // released: no more steps
}

TEST_F(UpDownTest, DrawsTwoArrowButtonsWithThePressedOneSunk) {
  HWND ud = Make(0, 16, 30);
  SendMessage(ud, UDM_SETRANGE32, 0, 10);
  SendMessage(ud, UDM_SETPOS32, 0, 5);
  Down(ud, 8, 7);
  // The press has to be painted before pixels are read.
  PumpUntilIdle();
  // A pressed button loses its white top-left highlight.
  EXPECT_NE(Pixel(ud, 1, 1), RGB(255, 255, 255));
  // Row 16 lies in the lower half of the 30 high control, near the top edge of the button that is
  // not pressed, which keeps its highlight.
  EXPECT_EQ(Pixel(ud, 1, 16), GetSysColor(COLOR_3DHILIGHT));
  Up(ud, 8, 7);
}

}  // namespace
