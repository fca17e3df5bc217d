// The status bar: parts and their texts, drawing types, simple mode, owner-drawn parts,
// its place in the parent and the size grip.
#include <gtest/gtest.h>

#include "BarTestUtil.h"

using namespace bartest;

namespace {

// The fixture gives a test a fresh resizable parent and a size-grip status bar with control id 5,
// then the test drives the bar with window messages and checks the answers, the geometry and what
// Log() recorded at the parent. SetUp gives up early if the bar could not be made, since the
// helpers all send to it. State builds up within a test, so the order of messages matters there.
// The wrapper test at the end works without the fixture and has to make and reset its own windows.
class StatusBarTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent(400, 300, WS_OVERLAPPEDWINDOW);
    // Position and size are zero because the bar finds its own place and height. The text is two
    // characters of two bytes each, which is why the tests expect a length of 4.
    bar = MakeControl(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, parent, 5, "\xBE\xCD\xD0\xF7");  // 就绪
    ASSERT_NE(bar, nullptr);
  }
  void TearDown() override { ResetAll(); }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(bar, m, w, l); }
  LPARAM Text(const char* s) { return reinterpret_cast<LPARAM>(s); }
  std::string Get(int part) {
    // SB_GETTEXT is told no buffer size, so a text read through here must stay under 256 bytes.
    // The zero fill makes an unanswered read come back empty.
    char buf[256] = {};
    Send(SB_GETTEXT, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  HWND parent = nullptr, bar = nullptr;
};

TEST_F(StatusBarTest, PartsAndTextsAnswerAsDocumented) {
  int rights[3] = {100, 200, -1};
  // The array really has 300 entries, so the refusal can only come from the count and not from a
  // short array.
  int tooMany[300] = {};
  // The rows build on each other: part texts 1 and 2 need the three parts set before them.
  // SB_SETTEXT takes the part number and the drawing type in one value, and SB_GETTEXTLENGTH
  // answers both again, the length in the low word and the type in the high word, so four raised
  // bytes give MAKELONG(4, SBT_POPOUT).
  cctest::ExpectAnswers(bar, {
      {"a new bar has one part", SB_GETPARTS, 0, 0, 1},
      {"the window text is part 0", SB_GETTEXTLENGTH, 0, 0, MAKELONG(4, 0)},
      {"no parts", SB_SETPARTS, 0, reinterpret_cast<LPARAM>(rights), FALSE},
      {"more parts than a bar holds", SB_SETPARTS, 300, reinterpret_cast<LPARAM>(tooMany), FALSE},
      {"no array", SB_SETPARTS, 2, 0, FALSE},
      {"three parts", SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights), TRUE},
      {"count without an array", SB_GETPARTS, 0, 0, 3},
      {"text of a part past the end", SB_SETTEXT, 3, Text("x"), FALSE},
      {"raised text", SB_SETTEXT, 1 | SBT_POPOUT, Text("\xD6\xA4\xC8\xAF"), TRUE},  // 证券
      {"its length and type", SB_GETTEXTLENGTH, 1, 0, MAKELONG(4, SBT_POPOUT)},
      {"length of a part past the end", SB_GETTEXTLENGTH, 7, 0, 0},
      {"text of a part past the end", SB_GETTEXT, 7, 0, 0},
      {"flat text", SB_SETTEXT, 2 | SBT_NOBORDERS, Text("12:00"), TRUE},
      {"owner-drawn part keeps the owner's value", SB_SETTEXT, 0 | SBT_OWNERDRAW, 0x12345678, TRUE},
      {"and answers it", SB_GETTEXT, 0, 0, 0x12345678},
      {"rect of a part past the end", SB_GETRECT, 3, 0, FALSE},
      {"first background colour", SB_SETBKCOLOR, 0, RGB(0, 0, 128), static_cast<LRESULT>(CLR_DEFAULT)},
      {"second background colour", SB_SETBKCOLOR, 0, RGB(255, 255, 0), RGB(0, 0, 128)},
  });

  int got[2] = {};
  // With room for two edges out of three, the bar fills the two and still answers the full count
  // of 3.
  EXPECT_EQ(Send(SB_GETPARTS, 2, reinterpret_cast<LPARAM>(got)), 3);
  EXPECT_EQ(got[0], 100);
  EXPECT_EQ(got[1], 200);
  EXPECT_EQ(Get(1), "\xD6\xA4\xC8\xAF");
  EXPECT_EQ(Get(2), "12:00");
  // Starting from -1 makes the checks below fail if the bar leaves the values unwritten.
  int borders[3] = {-1, -1, -1};
  EXPECT_TRUE(Send(SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders)));
  EXPECT_GE(borders[1], 0);
  EXPECT_GE(borders[2], 0);

  RECT r0{}, r1{}, r2{};
  ASSERT_TRUE(Send(SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r0)));
  ASSERT_TRUE(Send(SB_GETRECT, 1, reinterpret_cast<LPARAM>(&r1)));
  ASSERT_TRUE(Send(SB_GETRECT, 2, reinterpret_cast<LPARAM>(&r2)));
  EXPECT_EQ(r0.left, 0);
  EXPECT_EQ(r0.right, 100);
  // Parts may have a gap between them, so a left edge only has to be at or past the previous right
  // edge, while the right edges must be exactly those set.
  EXPECT_GE(r1.left, 100);
  EXPECT_EQ(r1.right, 200);
  EXPECT_EQ(r2.right, ClientRectOf(bar).right);  // -1 runs to the end
  HICON icon = LoadIcon(nullptr, IDI_APPLICATION);
  // There are three parts, 0 to 2, so part 5 does not exist.
  EXPECT_FALSE(Send(SB_SETICON, 5, reinterpret_cast<LPARAM>(icon)));
  EXPECT_TRUE(Send(SB_SETICON, 2, reinterpret_cast<LPARAM>(icon)));
  EXPECT_EQ(reinterpret_cast<HICON>(Send(SB_GETICON, 2)), icon);
  // Fewer parts drop the texts of the parts that went.
  EXPECT_TRUE(Send(SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights)));
  EXPECT_EQ(Send(SB_GETTEXTLENGTH, 2), 0);
}

TEST_F(StatusBarTest, SimpleModeShowsItsOwnTextAndTellsTheParent) {
  Send(SB_SETTEXT, 0, Text("parts"));
  Send(SB_SIMPLE, TRUE);
  EXPECT_TRUE(Send(SB_ISSIMPLE));
  Send(SB_SIMPLE, TRUE);  // no change: no second notice
  EXPECT_EQ(Log().Codes(WM_NOTIFY), (std::vector<int>{static_cast<int>(SBN_SIMPLEMODECHANGE)}));
  EXPECT_TRUE(Send(SB_SETTEXT, SB_SIMPLEID, Text("simple")));
  EXPECT_EQ(Get(SB_SIMPLEID), "simple");
  EXPECT_EQ(Get(0), "parts");
  RECT r{};
  EXPECT_TRUE(Send(SB_GETRECT, 0, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(r.right, ClientRectOf(bar).right);
  Send(SB_SIMPLE, FALSE);
  EXPECT_FALSE(Send(SB_ISSIMPLE));
  // The log was not cleared, so this counts the notice for switching on plus the one for switching
  // off.
  EXPECT_EQ(Log().Codes(WM_NOTIFY).size(), 2u);
}

TEST_F(StatusBarTest, WindowTextIsThePartZeroText) {
  char buf[64] = {};
  EXPECT_EQ(GetWindowText(bar, buf, sizeof buf), 4);
  EXPECT_STREQ(buf, "\xBE\xCD\xD0\xF7");
  SetWindowText(bar, "ok");
  EXPECT_EQ(Get(0), "ok");
  // The link works the other way too: setting part 0 changes what GetWindowText returns.
  Send(SB_SETTEXT, 0, Text("part"));
  GetWindowText(bar, buf, sizeof buf);
  EXPECT_STREQ(buf, "part");
}

TEST_F(StatusBarTest, SitsAlongTheParentsBottomAndFollowsItsSize) {
  // Measured before any WM_SIZE is sent by the test, so the bar must already have placed itself
  // when it was created.
  RECT pc = ClientRectOf(parent), r = RectInParent(bar);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, pc.right);
  EXPECT_EQ(r.bottom, pc.bottom);
  int height = r.bottom - r.top;
  EXPECT_GE(height, 18);
  EXPECT_LE(height, 30);
  SetWindowPos(parent, nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
  // The parent forwards WM_SIZE, as programs do.
  Send(WM_SIZE, 0, 0);
  pc = ClientRectOf(parent);
  r = RectInParent(bar);
  EXPECT_EQ(r.right, pc.right);
  EXPECT_EQ(r.bottom, pc.bottom);
  // The new minimum is applied at the next WM_SIZE. The borders come on top of it, hence a window
  // taller than 40 and not equal to it.
  Send(SB_SETMINHEIGHT, 40);
  Send(WM_SIZE, 0, 0);
  EXPECT_GT(RectInParent(bar).bottom - RectInParent(bar).top, 40);

  HWND top = MakeControl(STATUSCLASSNAME, CCS_TOP, 0, 0, 0, 0, parent, 6);
  EXPECT_EQ(RectInParent(top).top, 0);
  EXPECT_EQ(RectInParent(top).right, pc.right);
}

TEST_F(StatusBarTest, GripSizesAResizableParentOnly) {
  RECT rc = ClientRectOf(bar);
  // WM_NCHITTEST takes screen coordinates, and three pixels in from the corner is well inside the
  // grip.
  POINT corner = Screen(bar, rc.right - 3, rc.bottom - 3);
  EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTBOTTOMRIGHT);
  POINT middle = Screen(bar, rc.right / 2, rc.bottom / 2);
  EXPECT_EQ(Send(WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)), HTCLIENT);

  // The same style and the same corner on this parent answer HTCLIENT: the grip depends on the
  // parent's frame as well as on SBARS_SIZEGRIP.
  HWND fixed = MakeParent(300, 200);
  HWND other = MakeControl(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, fixed, 5);
  rc = ClientRectOf(other);
  corner = Screen(other, rc.right - 3, rc.bottom - 3);
  EXPECT_EQ(SendMessage(other, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)), HTCLIENT);
}

TEST_F(StatusBarTest, OwnerDrawnPartsAreDrawnByTheParent) {
  int rights[2] = {120, -1};
  Send(SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights));
  // For an owner-drawn part the last argument is a plain value, not a text pointer. The bar hands
  // it back as itemData.
  Send(SB_SETTEXT, 1 | SBT_OWNERDRAW, 77);
  InvalidateRect(bar, nullptr, TRUE);
  PumpUntilIdle();
  ASSERT_FALSE(Log().draws.empty());
  const DRAWITEMSTRUCT& d = Log().draws.back();
  EXPECT_EQ(d.CtlID, 5u);
  EXPECT_EQ(d.itemID, 1u);
  EXPECT_EQ(d.itemData, 77u);
  EXPECT_EQ(d.hwndItem, bar);
  EXPECT_GE(d.rcItem.left, 120);
  // The middle pixel must have the colour the parent paints, which shows that its drawing reached
  // the bar's own window.
  EXPECT_EQ(PixelOf(bar, (d.rcItem.left + d.rcItem.right) / 2, (d.rcItem.top + d.rcItem.bottom) / 2), RGB(0, 128, 0));
}

TEST(StatusBarWrapper, SetsAndReadsParts) {
  HWND parent = MakeParent();
  CStatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), CWnd::FromHandle(parent), 9));
  int rights[2] = {150, -1};
  EXPECT_TRUE(bar.SetParts(2, rights));
  EXPECT_TRUE(bar.SetText("\xD0\xD0\xC7\xE9", 1, SBT_POPOUT));  // 行情
  int type = 0;
  EXPECT_EQ(bar.GetText(1, &type), CString("\xD0\xD0\xC7\xE9"));
  EXPECT_EQ(type, SBT_POPOUT);
  EXPECT_EQ(bar.GetTextLength(1), 4);
  int h = 0, v = 0, gap = 0;
  EXPECT_TRUE(bar.GetBorders(h, v, gap));
  EXPECT_EQ(bar.SetBkColor(RGB(1, 2, 3)), CLR_DEFAULT);
  // There is no TearDown here, so the test resets by itself, while the wrapper object is still in
  // scope.
  ResetAll();
}

}  // namespace
