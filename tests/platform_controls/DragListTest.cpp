// Drag lists: the parent is told of a drag from the pressed item to where it was dropped,
// finds the item under the mouse and draws the insertion mark.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

TEST(DragListTest, ParentFollowsTheDragAndDrop) {
  HWND parent = MakeParent();
  HWND lb = MakeChild(WC_LISTBOX, "", LBS_NOTIFY, 60, 10, 150, 150, parent, 80, WS_EX_CLIENTEDGE);
  for (const char* t : {"one", "two", "three", "four"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  ASSERT_TRUE(MakeDragList(lb));
  HWND ext = MakeChild(WC_LISTBOX, "", LBS_EXTENDEDSEL, 250, 10, 100, 100, parent, 81);
  EXPECT_FALSE(MakeDragList(ext));  // single selection only

  static std::vector<std::pair<UINT, int>> seen;  // notification, item under the cursor
  seen.clear();
  Log().watch = RegisterWindowMessage(DRAGLISTMSGSTRING);
  Log().onWatch = [](UINT, WPARAM, LPARAM lParam) -> LRESULT {
    auto* info = reinterpret_cast<DRAGLISTINFO*>(lParam);
    seen.push_back({info->uNotification, LBItemFromPt(info->hWnd, info->ptCursor, FALSE)});
    if (info->uNotification == DL_BEGINDRAG) return TRUE;
    if (info->uNotification == DL_DRAGGING) return DL_MOVECURSOR;
    return 0;
  };
  RECT r0, r2;
  SendMessage(lb, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r0));
  SendMessage(lb, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&r2));
  MouseDown(lb, 20, r0.top + 3);
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);  // the dragged item is the selected one
  MoveTo(lb, 20, r2.top + 3);
  MouseUp(lb, 20, r2.top + 3);
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), std::make_pair(static_cast<UINT>(DL_BEGINDRAG), 0));
  EXPECT_EQ(seen[seen.size() - 2], std::make_pair(static_cast<UINT>(DL_DRAGGING), 2));
  EXPECT_EQ(seen.back(), std::make_pair(static_cast<UINT>(DL_DROPPED), 2));
  EXPECT_EQ(SendMessage(lb, LB_GETCURSEL, 0, 0), 0);  // dragging does not move the selection
  EXPECT_EQ(GetCapture(), nullptr);

  // Esc cancels a drag.
  seen.clear();
  MouseDown(lb, 60, r2.top + 3);  // away from the last click, so not a double click
  Press(VK_ESCAPE);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.front().first, static_cast<UINT>(DL_BEGINDRAG));
  EXPECT_EQ(seen.back().first, static_cast<UINT>(DL_CANCELDRAG));
  MouseUp(lb, 60, r2.top + 3);

  // Outside the list there is no item.
  POINT outside{5, 5};
  ClientToScreen(parent, &outside);
  EXPECT_EQ(LBItemFromPt(lb, outside, FALSE), -1);

  // The insertion mark is drawn left of the list, at the item's top, and taken away again.
  DrawInsert(parent, lb, 2);
  POINT at{0, r2.top};
  MapWindowPoints(lb, parent, &at, 1);
  HDC dc = GetDC(parent);
  RECT wr;
  GetWindowRect(lb, &wr);
  POINT left{wr.left, 0};
  ScreenToClient(parent, &left);
  EXPECT_EQ(GetPixel(dc, left.x - 8, at.y), RGB(0, 0, 0));
  DrawInsert(parent, lb, -1);
  EXPECT_NE(GetPixel(dc, left.x - 8, at.y), RGB(0, 0, 0));
  ReleaseDC(parent, dc);
  ResetAll();
}

}  // namespace
