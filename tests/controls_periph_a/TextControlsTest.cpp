// The coloured text control with its character filter, the link static (shell call, blink
// phases) and the text progress bar (nothing for an empty range, the two-colour text, redraw
// only when the bar's width changes, the caption as window text).
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "controls/buttons/LinkStatic.h"
#include "controls/periphery/Text.h"
#include "controls/periphery/TextProgress.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Pumps no messages, so a test reads only what has been painted up to that moment.
COLORREF Pixel(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

// A framework parent, which hands the colour messages back to its controls.
class TextControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0, nullptr, GetSysColorBrush(COLOR_3DFACE)), "host",
                              WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr));
    parent = host.m_hWnd;
    PumpUntilIdle();
  }
  void TearDown() override {
    // Destroying the host takes its child windows with it, so the tests need not destroy the
    // controls they put there.
    host.DestroyWindow();
    ResetAll();
  }
  CWnd host;
  HWND parent = nullptr;
};

// Digits pass, lower-case letters become upper case, anything else is refused.
class DigitsAndUpper : public CTextCharFilter {
 public:
  // Zero is the refusal, any other value lets the key through. For example 'a' gives 97 - 97 + 65
  // = 65, which is 'A'.
  UINT MapChar(UINT c) override {
    if (c >= '0' && c <= '9') return c;
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    return 0;
  }
};

TEST_F(TextControlsTest, TextFilterRefusesWithABeepAndPassesTheTypedCharacter) {
  CText text;
  ASSERT_TRUE(text.SubclassWindow(MakeChild("Edit", "", WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 200, 24, parent, 5)));
  text.SetCharFilter(new DigitsAndUpper);
  // The cases build on each other, as neither the text nor the sound record is cleared between
  // them: '#' brings the beeps to 1 and the space to 2. The text after 'a' is "7a" and not "7A",
  // because the filter's answer only decides whether the key passes; the character typed is what
  // goes in.
  struct Case {
    UINT ch;
    const char* after;
    size_t beeps;
  } cases[] = {{'7', "7", 0}, {'a', "7a", 0}, {'#', "7a", 1}, {' ', "7a", 2}};
  QClearSoundRecord();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ch);
    text.SendMessage(WM_CHAR, c.ch, 1);
    EXPECT_EQ(TextOf(text.m_hWnd), c.after);
    size_t beeps = 0;
    // Only beeps with flags 0 count; other recorded sounds are passed over.
    for (const QSoundEvent& e : QSoundRecord())
      if (e.action == QSoundEvent::Beep && e.flags == 0) ++beeps;
    EXPECT_EQ(beeps, c.beeps);
  }
  // With the filter taken off, the '#' refused above now goes in.
  text.SetCharFilter(nullptr);
  text.SendMessage(WM_CHAR, '#', 1);
  EXPECT_EQ(TextOf(text.m_hWnd), "7a#");
}

TEST_F(TextControlsTest, TextColoursShowAtOnce) {
  CText text;
  ASSERT_TRUE(text.SubclassWindow(MakeChild("Edit", "", WS_VISIBLE, 10, 10, 200, 24, parent, 5)));
  PumpUntilIdle();
  // The edit is empty, so a point this far right shows plain background.
  EXPECT_EQ(Pixel(text.m_hWnd, 150, 12), GetSysColor(COLOR_WINDOW));
  // Each setter answers the colour it replaces, which before the first call is the system colour.
  EXPECT_EQ(text.SetBkColor(RGB(0, 0, 128)), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(text.SetTextColor(RGB(255, 255, 0)), GetSysColor(COLOR_WINDOWTEXT));
  // No pumping: the colours are painted by the setters themselves.
  EXPECT_EQ(Pixel(text.m_hWnd, 150, 12), RGB(0, 0, 128));
  // Asks the parent as the edit would when painting. The parent hands the message back to the
  // control, which sets both colours in the context and answers with its own brush.
  HDC dc = GetDC(parent);
  HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                                                        reinterpret_cast<LPARAM>(text.m_hWnd)));
  EXPECT_EQ(brush, text.m_brBk.GetSafeHandle());
  EXPECT_EQ(GetTextColor(dc), RGB(255, 255, 0));
  EXPECT_EQ(GetBkColor(dc), RGB(0, 0, 128));
  ReleaseDC(parent, dc);
}

TEST_F(TextControlsTest, LinkOpensItsTargetOrItsOwnText) {
  std::vector<QShellRequest> requests;
  // The runner writes into the local vector by reference, so the previous runner has to be put
  // back before that vector goes away.
  QShellRunner previous = QSetShellRunner([&](const QShellRequest& r) {
    requests.push_back(r);
    return INT_PTR(42);
  });
  // The window text is the same in both cases: an empty URL falls back to it, a set one wins over
  // it.
  struct Case {
    const char* url;
    const char* opened;
  } cases[] = {{"", "http://www.example.com/"}, {"http://quotes.example.com/a", "http://quotes.example.com/a"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    CLinkStatic link;
    ASSERT_TRUE(link.SubclassWindow(
        MakeChild("Static", "http://www.example.com/", WS_VISIBLE | SS_NOTIFY, 10, 10, 200, 20, parent, 6)));
    link.SetUrl(c.url);
    requests.clear();
    ClickAt(link.m_hWnd, 5, 5);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, c.opened);
    EXPECT_EQ(requests[0].verb, "open");
    EXPECT_EQ(requests[0].showCommand, SW_SHOWNORMAL);
    // The next round puts its child at the same place with the same id, so this one has to go
    // first.
    link.DestroyWindow();
  }
  QSetShellRunner(previous);
}

TEST_F(TextControlsTest, LinkSwitchesNotifyStyleAndBlinksOnTheOwnersTimer) {
  CLinkStatic link;
  ASSERT_TRUE(link.SubclassWindow(MakeChild("Static", "old", WS_VISIBLE, 10, 10, 200, 20, parent, 6)));
  link.EnableLink(TRUE);
  EXPECT_TRUE(link.GetStyle() & SS_NOTIFY);
  link.EnableLink(FALSE);
  EXPECT_FALSE(link.GetStyle() & SS_NOTIFY);

  link.m_strBlinkText = "new";
  link.m_nBlinkMode = CLinkStatic::BlinkText;
  // The ticks are sent by hand, so no real timer is waited for. The first one already replaces
  // "old" with the blink text, the second empties it and the third brings it back.
  const char* texts[] = {"new", "", "new"};
  for (const char* t : texts) {
    link.SendMessage(WM_TIMER, 1);
    EXPECT_EQ(TextOf(link.m_hWnd), t);
  }

  // Background blinking: the alternate brush on phase 0, the plain one on phase 1.
  link.SetBkColor(RGB(200, 0, 0));
  // The brush object must let go of its old handle before it can take a newly created one.
  link.m_brAltBk.DeleteObject();
  link.m_brAltBk.CreateSolidBrush(RGB(0, 200, 0));
  link.m_nBlinkMode = CLinkStatic::BlinkBackground;
  link.SetWindowText("blink");
  // The expected colour follows the phase the control reports, so the loop does not depend on
  // where the text ticks above left it.
  for (int i = 0; i < 2; ++i) {
    link.SendMessage(WM_TIMER, 1);
    HDC dc = GetDC(parent);
    HBRUSH brush = reinterpret_cast<HBRUSH>(::SendMessage(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                          reinterpret_cast<LPARAM>(link.m_hWnd)));
    ReleaseDC(parent, dc);
    EXPECT_EQ(brush, (link.m_nBlinkPhase == 0 ? link.m_brAltBk : link.m_brBk).GetSafeHandle());
    EXPECT_EQ(Pixel(link.m_hWnd, 190, 15), link.m_nBlinkPhase == 0 ? RGB(0, 200, 0) : RGB(200, 0, 0));
  }
}

class TextProgressTest : public TextControlsTest {
 protected:
  void SetUp() override {
    TextControlsTest::SetUp();
    ASSERT_TRUE(bar.SubclassWindow(MakeChild("msctls_progress32", "", WS_VISIBLE, 10, 10, 200, 20, parent, 7)));
    // Four different colours, so that a pixel's colour alone tells bar, background and the two
    // kinds of text apart.
    bar.m_clrBar = RGB(0, 0, 255);
    bar.m_clrBk = RGB(255, 255, 255);
    bar.m_clrTextOnBar = RGB(255, 255, 0);
    bar.m_clrTextOnBk = RGB(255, 0, 0);
    PumpUntilIdle();
  }
  // Counts of the two text colours left and right of the middle.
  struct Split {
    int onBarLeft = 0, onBkLeft = 0, onBarRight = 0, onBkRight = 0;
  };
  // Looks at all 200 x 20 pixels and counts exact matches only; x 99 still belongs to the left
  // half, x 100 to the right. A half-filled bar ends just there.
  Split TextColours() {
    Split s;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 200; ++x) {
        COLORREF c = Pixel(bar.m_hWnd, x, y);
        if (c == bar.m_clrTextOnBar) ++(x < 100 ? s.onBarLeft : s.onBarRight);
        if (c == bar.m_clrTextOnBk) ++(x < 100 ? s.onBkLeft : s.onBkRight);
      }
    return s;
  }
  CTextProgress bar;
};

TEST_F(TextProgressTest, EmptyRangePaintsNothing) {
  // Paint the control black behind its back: an empty range must leave that untouched.
  HDC dc = GetDC(bar.m_hWnd);
  RECT all{0, 0, 200, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(bar.m_hWnd, dc);
  bar.SetRange(0, 0);
  // Forces the paint to run now, so that black pixels afterwards mean it drew nothing and not that
  // it was still pending.
  bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(Pixel(bar.m_hWnd, 5, 5), RGB(0, 0, 0));
  EXPECT_EQ(Pixel(bar.m_hWnd, 195, 15), RGB(0, 0, 0));
}

TEST_F(TextProgressTest, HalfWayShowsFiftyPercentInTwoColours) {
  bar.SetRange(0, 100);
  // SetPos answers the position before the call.
  EXPECT_EQ(bar.SetPos(50), 0);
  // 50 of 100 on a control 200 pixels wide gives 200 * 50 / 100 = 100.
  EXPECT_EQ(bar.m_nBarWidth, 100);
  QSaveWindowImage(bar.m_hWnd, OutputPath("controls-text-progress-50.png").c_str());
  EXPECT_EQ(Pixel(bar.m_hWnd, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(Pixel(bar.m_hWnd, 197, 17), RGB(255, 255, 255));
  Split s = TextColours();
  EXPECT_GT(s.onBarLeft, 0);
  EXPECT_GT(s.onBkRight, 0);
  EXPECT_EQ(s.onBarRight, 0);
  EXPECT_EQ(s.onBkLeft, 0);

  // A caption replaces the percentage; hiding the text leaves the bar alone.
  bar.SetWindowText("x");
  CString caption;
  bar.GetWindowText(caption);
  EXPECT_EQ(caption, "x");
  bar.ShowText(FALSE);
  PumpUntilIdle();
  s = TextColours();
  // These are the two counts that were above zero while the text showed.
  EXPECT_EQ(s.onBarLeft + s.onBkRight, 0);
}

TEST_F(TextProgressTest, RedrawsOnlyWhenTheBarWidthChanges) {
  bar.SetRange(0, 1000);
  // 1000 positions share 200 pixels, five to a pixel, and fractions are dropped: 500, 501 and 504
  // all give 100, while 505 gives 101. Each case is compared with the width left by the one
  // before, so their order matters.
  struct Case {
    int pos;
    bool redrawn;
  } cases[] = {{500, true}, {501, false}, {504, false}, {505, true}, {505, false}, {0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    // Mark the bar: a redraw paints over the mark.
    HDC dc = GetDC(bar.m_hWnd);
    SetPixel(dc, 0, 0, RGB(0, 128, 0));
    ReleaseDC(bar.m_hWnd, dc);
    bar.SetPos(c.pos);
    EXPECT_EQ(Pixel(bar.m_hWnd, 0, 0) != RGB(0, 128, 0), c.redrawn);
  }
  // A new size forgets the drawn width.
  bar.MoveWindow(10, 10, 300, 20);
  // No drawn bar can be -1 wide, so this stands for no known width; one measured on 200 pixels
  // says nothing about 300.
  EXPECT_EQ(bar.m_nBarWidth, -1);
}

TEST_F(TextProgressTest, GetTextAnswersTheShorterOfBufferAndCaption) {
  bar.SetWindowText("abcdef");
  // Filled with letters, so that the string can end after "abc" only if the control writes the
  // terminator itself.
  char buffer[8] = "zzzzzzz";
  // The answer is the smaller of buffer size and caption length: of 4 and 6 it is 4, though only
  // three letters and the terminator fit. Below, of 8 and 6, it is 6.
  EXPECT_EQ(bar.SendMessage(WM_GETTEXT, 4, reinterpret_cast<LPARAM>(buffer)), 4);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(bar.SendMessage(WM_GETTEXT, 8, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_STREQ(buffer, "abcdef");
}

}  // namespace
