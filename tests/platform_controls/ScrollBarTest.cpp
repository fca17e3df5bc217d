// The scroll bar control: what a press on each part tells the parent, dragging the thumb,
// and the range, page and position it keeps.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

TEST(ScrollBarTest, PartsPressedTellTheParent) {
  HWND parent = MakeParent();
  HWND bar = MakeChild(WC_SCROLLBAR, "", SBS_VERT, 10, 10, 17, 200, parent, 70);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SendMessage(bar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  Log().Clear();

  struct Case {
    const char* name;
    int y;
    int code;
  };
  const Case cases[] = {{"up arrow", 5, SB_LINEUP}, {"down arrow", 195, SB_LINEDOWN}, {"track below thumb", 150, SB_PAGEDOWN}};
  for (const Case& c : cases) {
    Log().Clear();
    ClickAt(bar, 8, c.y);
    ASSERT_EQ(Log().scrolls.size(), 2u) << c.name;
    EXPECT_EQ(Log().scrolls[0].code, c.code) << c.name;
    EXPECT_EQ(Log().scrolls[0].message, static_cast<UINT>(WM_VSCROLL));
    EXPECT_EQ(Log().scrolls[0].bar, bar);
    EXPECT_EQ(Log().scrolls[1].code, SB_ENDSCROLL) << c.name;
  }
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 0);  // the parent moves it, not the bar

  // Dragging the thumb reports track positions, then the final position.
  Log().Clear();
  MouseDown(bar, 8, 25);
  MoveTo(bar, 8, 100);
  MoveTo(bar, 8, 400);
  MouseUp(bar, 8, 400);
  ASSERT_GE(Log().scrolls.size(), 3u);
  EXPECT_EQ(Log().scrolls.front().code, SB_THUMBTRACK);
  const ScrollRecord& last = Log().scrolls[Log().scrolls.size() - 2];
  EXPECT_EQ(last.code, SB_THUMBPOSITION);
  EXPECT_EQ(last.pos, 90);  // as far as the page lets it go
  EXPECT_EQ(Log().scrolls.back().code, SB_ENDSCROLL);

  // The position is kept within the range less the page.
  EXPECT_EQ(SendMessage(bar, SBM_SETPOS, 500, TRUE), 0);
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 90);
  int lo = 0, hi = 0;
  SendMessage(bar, SBM_SETRANGE, 10, 20);
  SendMessage(bar, SBM_GETRANGE, reinterpret_cast<WPARAM>(&lo), reinterpret_cast<LPARAM>(&hi));
  EXPECT_EQ(std::make_pair(lo, hi), std::make_pair(10, 20));
  EXPECT_EQ(SendMessage(bar, SBM_GETPOS, 0, 0), 11);

  // Disabled, it takes no presses.
  Log().Clear();
  EnableWindow(bar, FALSE);
  ClickAt(bar, 8, 5);
  EXPECT_TRUE(Log().scrolls.empty());
  ResetAll();
}

}  // namespace
