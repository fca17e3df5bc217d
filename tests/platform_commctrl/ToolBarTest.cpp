// The tool bar: its messages and their answers (bad indexes, unknown commands, an empty
// bar), layout, clicks, check groups, hot tracking and drop-downs by the mouse, tool-tip
// texts, custom draw, its place in the parent, the customisation dialog and saved layouts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "BarTestUtil.h"

using namespace bartest;

namespace {

// A strip of count 16x15 images, each a solid colour on the grey that is transparent.
HBITMAP Strip(int count) {
  HDC screen = GetDC(nullptr);
  // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and a
  // bitmap compatible with that would have no colours. The caller owns the result and must delete
  // it.
  HBITMAP bmp = CreateCompatibleBitmap(screen, 16 * count, 15);
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT all{0, 0, 16 * count, 15};
  HBRUSH grey = CreateSolidBrush(RGB(192, 192, 192));
  FillRect(dc, &all, grey);
  DeleteObject(grey);
  const COLORREF colours[] = {RGB(200, 0, 0), RGB(0, 160, 0), RGB(0, 0, 200), RGB(200, 160, 0), RGB(128, 0, 128)};
  for (int i = 0; i < count; ++i) {
    // Each block keeps a grey margin of two pixels inside its cell: image 1 runs from x 18 to 30
    // in a cell from 16 to 32.
    RECT r{i * 16 + 2, 2, i * 16 + 14, 13};
    // Five colours are used in turn, so image 5 would look like image 0.
    HBRUSH b = CreateSolidBrush(colours[i % 5]);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  // The bitmap has to be out of the DC before it is handed on, since a bitmap can be selected into
  // only one DC at a time.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return bmp;
}

// Fills one button record; the zero fill covers the reserved bytes. A text of -1 means no string,
// otherwise it is an index into the bar's strings. For a separator the image number is its width,
// with 0 giving the default.
TBBUTTON Btn(int image, int command, BYTE state, BYTE style, INT_PTR text = -1, DWORD_PTR data = 0) {
  TBBUTTON b{};
  b.iBitmap = image;
  b.idCommand = command;
  b.fsState = state;
  b.fsStyle = style;
  b.dwData = data;
  b.iString = text;
  return b;
}

// The usual state of a button that works. Passing 0 instead makes a button disabled.
constexpr BYTE kOn = TBSTATE_ENABLED;

// The fixture puts a flat bar with eight items into a resizable parent and drives it with messages
// and injected mouse input, checking the answers, the item rectangles and the notices that Log()
// recorded. Items are addressed either by index, 0 to 7, or by command, 101 to 106; the separators
// at 1 and 4 have command 0. Make can add further bars with the same items, and they share one
// image strip and one parent, so their notices land in the same log. Tests clear that log whenever
// they want to count from a fresh start.
class ToolBarTest : public testing::Test {
 protected:
  void SetUp() override {
    parent = MakeParent(500, 300, WS_OVERLAPPEDWINDOW);
    bar = Make(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER);
    // Creating the bar may already have sent notices, and the tests should see only those they
    // cause.
    Log().heard.clear();
  }
  void TearDown() override {
    // The windows are reset before the strip their images came from is deleted.
    ResetAll();
    if (strip) DeleteObject(strip);
  }
  HWND Make(DWORD style, int id = 50) {
    HWND h = MakeControl(TOOLBARCLASSNAME, style, 0, 0, 0, 0, parent, id);
    // The bar must know the record size before it is given bitmaps or buttons.
    SendMessage(h, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // Made on the first call and reused by later bars of the same test, so TearDown has just one
    // strip to delete.
    if (!strip) strip = Strip(5);
    // With a null instance the second field is a bitmap handle and not a resource number.
    TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(strip)};
    EXPECT_EQ(SendMessage(h, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&ab)), 0);
    // Commands 102 and 103 stand side by side between two separators and so form one check group,
    // with 103 checked at first. 104 is the disabled button, 105 a lone check button and 106 the
    // drop-down. Many expected numbers in the tests follow from this order.
    TBBUTTON buttons[] = {
        Btn(0, 101, kOn, BTNS_BUTTON, -1, 0xABCD),
        Btn(0, 0, 0, BTNS_SEP),
        Btn(1, 102, kOn, BTNS_CHECKGROUP),
        Btn(2, 103, kOn | TBSTATE_CHECKED, BTNS_CHECKGROUP),
        Btn(8, 0, 0, BTNS_SEP),
        Btn(3, 104, 0, BTNS_BUTTON),
        Btn(1, 105, kOn, BTNS_CHECK),
        Btn(4, 106, kOn, BTNS_DROPDOWN),
    };
    EXPECT_TRUE(SendMessage(h, TB_ADDBUTTONS, 8, reinterpret_cast<LPARAM>(buttons)));
    SendMessage(h, TB_AUTOSIZE, 0, 0);
    PumpUntilIdle();
    return h;
  }
  LRESULT Send(UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(bar, m, w, l); }
  RECT Item(int index) {
    RECT r{};
    Send(TB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  }
  POINT Centre(int index) {
    RECT r = Item(index);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Takes an index, not a command, and asks for the rectangle at the time of the click, so it
  // follows any change of layout.
  void Click(int index) {
    POINT c = Centre(index);
    ClickAt(bar, c.x, c.y);
  }
  HWND parent = nullptr, bar = nullptr;
  HBITMAP strip = nullptr;
};

TEST_F(ToolBarTest, EmptyBarAndBadArgumentsFailClearly) {
  // The two styles keep the bar at the rectangle given here instead of letting it align itself
  // over the fixture's bar.
  HWND empty = MakeControl(TOOLBARCLASSNAME, CCS_NOPARENTALIGN | CCS_NORESIZE, 0, 100, 300, 30, parent, 60);
  auto send = [&](UINT m, WPARAM w = 0, LPARAM l = 0) { return SendMessage(empty, m, w, l); };
  TBBUTTON tb{};
  RECT r{};
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE;
  // A copy that differs only in its size field, so that field alone can be the cause of the
  // refusal.
  TBBUTTONINFO badSize = info;
  badSize.cbSize = 8;
  POINT p{5, 5};
  struct Case {
    const char* name;
    HWND to;
    UINT message;
    WPARAM w;
    LPARAM l;
    LRESULT answer;
  };
  // Failure has two forms. Messages that answer an index, a length or a state use -1, because 0 is
  // a valid answer there; those that answer yes or no use FALSE.
  const Case cases[] = {
      {"no buttons", empty, TB_BUTTONCOUNT, 0, 0, 0},
      {"get button of an empty bar", empty, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&tb), FALSE},
      {"delete from an empty bar", empty, TB_DELETEBUTTON, 0, 0, FALSE},
      {"item rect of an empty bar", empty, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r), FALSE},
      {"no hot item", empty, TB_GETHOTITEM, 0, 0, -1},
      {"hit test of an empty bar", empty, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p), -1},
      {"index past the end", bar, TB_GETBUTTON, 8, reinterpret_cast<LPARAM>(&tb), FALSE},
      {"no record to fill", bar, TB_GETBUTTON, 0, 0, FALSE},
      {"delete past the end", bar, TB_DELETEBUTTON, 99, 0, FALSE},
      {"unknown command to index", bar, TB_COMMANDTOINDEX, 999, 0, -1},
      {"state of an unknown command", bar, TB_GETSTATE, 999, 0, -1},
      {"enable an unknown command", bar, TB_ENABLEBUTTON, 999, TRUE, FALSE},
      {"check an unknown command", bar, TB_CHECKBUTTON, 999, TRUE, FALSE},
      {"an unknown command is not checked", bar, TB_ISBUTTONCHECKED, 999, 0, FALSE},
      {"rect of an unknown command", bar, TB_GETRECT, 999, reinterpret_cast<LPARAM>(&r), FALSE},
      {"info of an unknown command", bar, TB_GETBUTTONINFO, 999, reinterpret_cast<LPARAM>(&info), -1},
      {"info with a wrong record size", bar, TB_GETBUTTONINFO, 101, reinterpret_cast<LPARAM>(&badSize), -1},
      {"set info of an unknown command", bar, TB_SETBUTTONINFO, 999, reinterpret_cast<LPARAM>(&info), FALSE},
      {"text of an unknown command", bar, TB_GETBUTTONTEXT, 999, 0, -1},
      {"add no buttons", bar, TB_ADDBUTTONS, 0, reinterpret_cast<LPARAM>(&tb), FALSE},
      {"add from nowhere", bar, TB_ADDBUTTONS, 1, 0, FALSE},
      {"a bitmap from nowhere", bar, TB_ADDBITMAP, 1, 0, -1},
      {"no strings", bar, TB_ADDSTRING, 0, 0, -1},
      {"move past the end", bar, TB_MOVEBUTTON, 0, 20, FALSE},
      {"zero button size", bar, TB_SETBUTTONSIZE, 0, MAKELPARAM(0, 20), FALSE},
      {"bitmap size once images are in", bar, TB_SETBITMAPSIZE, 0, MAKELPARAM(24, 24), FALSE},
  };
  for (const Case& c : cases) EXPECT_EQ(SendMessage(c.to, c.message, c.w, c.l), c.answer) << c.name;
  // The refused calls must not have had a partial effect: the counts are still 0 and 8.
  EXPECT_EQ(send(TB_BUTTONCOUNT), 0);
  EXPECT_EQ(Send(TB_BUTTONCOUNT), 8);
}

TEST_F(ToolBarTest, ButtonsAreLaidOutLeftToRightAndWrap) {
  // 16x15 images in 24x22 buttons; separators as wide as their image number, 8 by default.
  struct Case {
    int index, left, right;
  };
  // Each left edge is the sum of the widths before it: 24, then 8 for the separator gives 32, two
  // more buttons give 80, the second separator 88. Button 6 takes 112 to 136, so button 7 ends at
  // 160.
  const Case cases[] = {{0, 0, 24}, {1, 24, 32}, {2, 32, 56}, {3, 56, 80}, {4, 80, 88}, {5, 88, 112}, {7, 136, 160}};
  for (const Case& c : cases) {
    RECT r = Item(c.index);
    EXPECT_EQ(r.left, c.left) << c.index;
    EXPECT_EQ(r.right, c.right) << c.index;
    EXPECT_EQ(r.top, 0) << c.index;
    EXPECT_EQ(r.bottom, 22) << c.index;
  }
  EXPECT_EQ(Send(TB_GETBUTTONSIZE), MAKELONG(24, 22));
  SIZE max{};
  EXPECT_TRUE(Send(TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&max)));
  // Six buttons of 24 and two separators of 8: 144 + 16 = 160.
  EXPECT_EQ(max.cx, 160);
  EXPECT_EQ(max.cy, 22);
  EXPECT_EQ(ClientRectOf(bar).bottom, 22);

  // A hidden button takes no room; a wrapped one ends its row.
  EXPECT_TRUE(Send(TB_HIDEBUTTON, 101, TRUE));
  EXPECT_FALSE(Send(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&max)));
  EXPECT_EQ(Item(1).left, 0);
  // TB_SETSTATE replaces the whole state, so 103 also loses its check mark here. The wrap flag
  // belongs to the last button of a row, so item 4 starts the second one.
  EXPECT_TRUE(Send(TB_SETSTATE, 103, kOn | TBSTATE_WRAP));
  EXPECT_EQ(Send(TB_GETROWS), 2);
  EXPECT_EQ(Item(4).top, 22);
  EXPECT_EQ(Item(4).left, 0);
  // The window takes its new height of two rows, 2 * 22 = 44, when it is asked to size itself.
  Send(TB_AUTOSIZE);
  EXPECT_EQ(ClientRectOf(bar).bottom, 44);

  TBBUTTON tb{};
  ASSERT_TRUE(Send(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&tb)));
  EXPECT_EQ(tb.idCommand, 101);
  EXPECT_EQ(tb.dwData, 0xABCDu);
  // The button is hidden but still in the bar: it keeps its index, its data and its other state
  // bits.
  EXPECT_EQ(tb.fsState, kOn | TBSTATE_HIDDEN);
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 106), 7);
  // With button 0 hidden, the first row ends at 8 + 24 + 24 = 56, so x 60 is past it. The
  // separator of the second row covers x 0 to 8 and y 22 to 44, which holds the point 4, 30.
  // Points that are not on a button answer a negative number made from the item's index.
  POINT onButton = Centre(2), onSep{4, 30}, off{60, 5};
  EXPECT_EQ(Send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&onButton)), 2);
  EXPECT_EQ(Send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&onSep)), -4);
  EXPECT_EQ(Send(TB_HITTEST, 0, reinterpret_cast<LPARAM>(&off)), -3);  // beside button 3, the last of its row

  // Inserting and deleting keep the commands in order.
  TBBUTTON extra = Btn(0, 200, kOn, BTNS_BUTTON);
  // The new button takes index 2 and pushes 102 from 2 to 3. Deleting it again sends
  // TBN_DELETINGBUTTON to the parent.
  EXPECT_TRUE(Send(TB_INSERTBUTTON, 2, reinterpret_cast<LPARAM>(&extra)));
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 200), 2);
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 102), 3);
  EXPECT_TRUE(Send(TB_DELETEBUTTON, 2));
  EXPECT_EQ(Send(TB_COMMANDTOINDEX, 200), -1);
  EXPECT_TRUE(Log().HeardCode(TBN_DELETINGBUTTON));
}

TEST_F(ToolBarTest, BitmapsAddAsManyImagesAsAsked) {
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(strip)};
  // The bar already has images 0 to 4. The same strip of five is offered again, but the count
  // asked for decides: two images become 5 and 6, the next call adds 7, and the list ends with 8.
  EXPECT_EQ(Send(TB_ADDBITMAP, 2, reinterpret_cast<LPARAM>(&ab)), 5);  // the first new index
  EXPECT_EQ(Send(TB_ADDBITMAP, 1, reinterpret_cast<LPARAM>(&ab)), 7);
  auto list = reinterpret_cast<HIMAGELIST>(Send(TB_GETIMAGELIST));
  EXPECT_EQ(ImageList_GetImageCount(list), 8);
  // A list of the program's own replaces the bar's, and sets the image size.
  HIMAGELIST own = ImageList_Create(24, 24, ILC_COLOR32 | ILC_MASK, 1, 1);
  EXPECT_EQ(Send(TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(own)), 0);  // the bar's own list is gone
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(Send(TB_GETIMAGELIST)), own);
  // The buttons grow with the images: 24 + 7 wide and 24 + 6 high.
  EXPECT_EQ(Send(TB_GETBUTTONSIZE), MAKELONG(31, 30));
  // The list is taken out of the bar before it is destroyed, so the bar is not left holding a dead
  // handle. The program destroys a list it has set itself.
  EXPECT_EQ(reinterpret_cast<HIMAGELIST>(Send(TB_SETIMAGELIST, 0, 0)), own);
  ImageList_Destroy(own);
}

TEST_F(ToolBarTest, MixedButtonsShowOnlyTheTextsAskedFor) {
  HWND list = MakeControl(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_LIST | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER,
                          0, 100, 400, 30, parent, 80);
  SendMessage(list, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // With this style and TBSTYLE_LIST, a button shows its text only if it has BTNS_SHOWTEXT. Both
  // buttons below have a string, but only the first has that flag.
  SendMessage(list, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_MIXEDBUTTONS);
  // The strings lie one after another, each ended by a zero, and an empty one ends the list; the
  // literal's own closing zero provides that. The answer is the index of the first string added.
  EXPECT_EQ(SendMessage(list, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha\0Beta\0")), 0);
  TBBUTTON buttons[] = {Btn(0, 1, kOn, BTNS_AUTOSIZE | BTNS_SHOWTEXT, 0), Btn(1, 2, kOn, BTNS_AUTOSIZE, 1)};
  SendMessage(list, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
  auto width = [&](int i) {
    RECT r{};
    SendMessage(list, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return r.right - r.left;
  };
  EXPECT_EQ(width(1), 16 + 7);  // the image only
  // The exact text width depends on the font, so the test asks only for at least ten more pixels
  // than the image needs.
  EXPECT_GT(width(0), width(1) + 10);
  // A mask of 0 means that all the extended styles are replaced, so this clears the mixed style
  // and the layout changes at once.
  SendMessage(list, TB_SETEXTENDEDSTYLE, 0, 0);
  EXPECT_GT(width(1), 16 + 7 + 10);  // without mixed buttons every text shows
}

TEST_F(ToolBarTest, StatesByCommand) {
  // The rows run on one bar and add up: 105 is first pressed, then made indeterminate, and its
  // state must show both bits together with enabled. Checking 102 has to release 103 without a
  // message to 103.
  cctest::ExpectAnswers(bar, {
      {"disable", TB_ENABLEBUTTON, 101, FALSE, TRUE},
      {"is enabled", TB_ISBUTTONENABLED, 101, 0, FALSE},
      {"enable", TB_ENABLEBUTTON, 101, TRUE, TRUE},
      {"is enabled again", TB_ISBUTTONENABLED, 101, 0, TRUE},
      {"check a group member", TB_CHECKBUTTON, 102, TRUE, TRUE},
      {"it is checked", TB_ISBUTTONCHECKED, 102, 0, TRUE},
      {"the other member went up", TB_ISBUTTONCHECKED, 103, 0, FALSE},
      {"press", TB_PRESSBUTTON, 105, TRUE, TRUE},
      {"is pressed", TB_ISBUTTONPRESSED, 105, 0, TRUE},
      {"indeterminate", TB_INDETERMINATE, 105, TRUE, TRUE},
      {"is indeterminate", TB_ISBUTTONINDETERMINATE, 105, 0, TRUE},
      {"state", TB_GETSTATE, 105, 0, kOn | TBSTATE_PRESSED | TBSTATE_INDETERMINATE},
      {"hidden", TB_ISBUTTONHIDDEN, 105, 0, FALSE},
  });

  char text[32] = "\xD0\xC2\xBD\xA8";  // 新建
  TBBUTTONINFO set{};
  set.cbSize = sizeof set;
  set.dwMask = TBIF_TEXT | TBIF_IMAGE | TBIF_LPARAM;
  set.pszText = text;
  set.iImage = 3;
  set.lParam = 77;
  EXPECT_TRUE(Send(TB_SETBUTTONINFO, 101, reinterpret_cast<LPARAM>(&set)));
  char back[32] = {};
  TBBUTTONINFO get{};
  get.cbSize = sizeof get;
  // TBIF_BYINDEX turns the first argument of the message into an index, so the 0 below means the
  // first button, and success answers that index. The call before it used the command 101 instead.
  get.dwMask = TBIF_TEXT | TBIF_IMAGE | TBIF_LPARAM | TBIF_COMMAND | TBIF_STYLE | TBIF_SIZE | TBIF_BYINDEX;
  get.pszText = back;
  get.cchText = 3;  // room for one character and the end: cut
  EXPECT_EQ(Send(TB_GETBUTTONINFO, 0, reinterpret_cast<LPARAM>(&get)), 0);
  EXPECT_EQ(get.idCommand, 101);
  EXPECT_EQ(get.iImage, 3);
  EXPECT_EQ(get.lParam, 77u);
  // The style was not in the mask of the set call, so it must be unchanged.
  EXPECT_EQ(get.fsStyle, BTNS_BUTTON);
  EXPECT_GT(get.cx, 0);
  EXPECT_EQ(std::string(back), "\xD0\xC2");
  // All four bytes come back here, so the shorter result above was a cut in the copy and not in
  // the stored text.
  EXPECT_EQ(Send(TB_GETBUTTONTEXT, 101, reinterpret_cast<LPARAM>(back)), 4);
  EXPECT_EQ(Send(TB_GETBITMAP, 101), 3);
}

TEST_F(ToolBarTest, ClicksSendCommandsAndWorkCheckButtons) {
  Click(0);
  EXPECT_EQ(Log().Commands(), std::vector<int>{101});
  EXPECT_TRUE(Log().HeardCode(NM_CLICK));
  Log().heard.clear();

  Click(2);  // the group's other member goes up
  EXPECT_TRUE(Send(TB_ISBUTTONCHECKED, 102));
  EXPECT_FALSE(Send(TB_ISBUTTONCHECKED, 103));
  // The second click changes no state but still sends its command, which is why 102 appears twice
  // in the list below.
  Click(2);  // a checked group member stays checked
  EXPECT_TRUE(Send(TB_ISBUTTONCHECKED, 102));
  Click(6);  // a lone check button toggles
  EXPECT_TRUE(Send(TB_ISBUTTONCHECKED, 105));
  Click(6);
  EXPECT_FALSE(Send(TB_ISBUTTONCHECKED, 105));
  EXPECT_EQ(Log().Commands(), (std::vector<int>{102, 102, 105, 105}));
  Log().heard.clear();

  Click(5);  // disabled
  Click(1);  // a separator
  POINT c = Centre(0);
  MouseDown(bar, c.x, c.y);
  EXPECT_TRUE(Send(TB_ISBUTTONPRESSED, 101) == FALSE);  // held by the mouse, not by TB_PRESSBUTTON
  // The bar is only 22 pixels high, so this point is far outside it. The release must still end
  // the press, and without a command.
  MouseUp(bar, 300, 200);  // released off the button
  EXPECT_TRUE(Log().Commands().empty());
}

TEST_F(ToolBarTest, PressesAreToldAsDragsAndAdjustableBarsMoveButtonsWithShift) {
  Click(0);
  std::vector<int> codes;
  // Only commands and drag notices are kept, since other notices of a click would blur the order
  // being checked: drag begin, drag end, then the command.
  for (const Heard& h : Log().heard)
    if (h.message == WM_COMMAND || h.code == static_cast<int>(TBN_BEGINDRAG) || h.code == static_cast<int>(TBN_ENDDRAG))
      codes.push_back(h.message == WM_COMMAND ? h.id : h.code);
  EXPECT_EQ(codes, (std::vector<int>{static_cast<int>(TBN_BEGINDRAG), static_cast<int>(TBN_ENDDRAG), 101}));

  // This second bar has the same commands as the fixture's, so the log has to be cleared before
  // its moves are counted.
  HWND adj = Make(TBSTYLE_FLAT | CCS_ADJUSTABLE | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 55);
  SetWindowPos(adj, nullptr, 0, 100, 300, 30, SWP_NOZORDER);
  PumpUntilIdle();
  // The handler holds this by reference, so changing the flag later changes the parent's answer
  // without a new handler.
  bool allow = true;
  Log().onNotify = [&](NMHDR* nm) -> LRESULT {
    return (nm->code == TBN_QUERYINSERT || nm->code == TBN_QUERYDELETE) ? allow : 0;
  };
  auto centre = [&](int i) {
    RECT r{};
    SendMessage(adj, TB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  };
  auto shiftDrag = [&](POINT from, POINT to) {
    // Shift has to be down before the button is pressed, because the press decides whether a
    // button is being moved. It is let go only after the drop, which keeps the release part of the
    // move.
    InjectKey(VK_SHIFT, true);
    MouseDown(adj, from.x, from.y);
    MouseUp(adj, to.x, to.y);
    InjectKey(VK_SHIFT, false);
    PumpUntilIdle();
  };
  Log().heard.clear();
  // The button dropped on item 3 ends up at index 3: once 101 is lifted out, the separator, 102
  // and 103 move to 0, 1 and 2.
  shiftDrag(centre(0), centre(3));
  EXPECT_EQ(SendMessage(adj, TB_COMMANDTOINDEX, 101, 0), 3);
  EXPECT_TRUE(Log().Commands().empty());
  EXPECT_TRUE(Log().HeardCode(TBN_TOOLBARCHANGE));
  // Dropping a button outside the bar removes it, so seven items remain and the separator is now
  // the first.
  shiftDrag(centre(3), POINT{150, -60});  // dropped off the bar
  EXPECT_EQ(SendMessage(adj, TB_COMMANDTOINDEX, 101, 0), -1);
  EXPECT_EQ(SendMessage(adj, TB_BUTTONCOUNT, 0, 0), 7);
  allow = false;  // the parent refuses: nothing moves
  shiftDrag(centre(0), centre(4));
  EXPECT_EQ(SendMessage(adj, TB_BUTTONCOUNT, 0, 0), 7);
  // After the removal 102 stands at index 1, behind the separator, and the refused drag must leave
  // it there.
  EXPECT_EQ(SendMessage(adj, TB_COMMANDTOINDEX, 102, 0), 1);

  // A double click beside the buttons opens the customisation dialog.
  bool opened = false;
  // The dialog is modal, so nothing after the double click runs until it closes. The message
  // posted here is handled by the dialog's own message loop, and onApp then finds the dialog by
  // its title and cancels it.
  Log().onNotify = [&](NMHDR* nm) -> LRESULT {
    if (nm->code == TBN_BEGINADJUST) PostMessage(parent, WM_APP, 0, 0);  // runs once the dialog is up
    return nm->code == TBN_QUERYINSERT;
  };
  Log().onApp = [&] {
    HWND dialog = FindWindow(WC_DIALOG, "\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xC0\xB8");
    opened = dialog != nullptr;
    if (dialog) SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  // The seven remaining items end at 5 * 24 + 2 * 8 = 136, so x 280 is on the empty part of the
  // 300 pixel wide bar.
  POINT p = Screen(adj, 280, 10);
  for (int k = 0; k < 2; ++k) {
    InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
    InjectMouse(p.x, p.y, WM_LBUTTONUP);
  }
  PumpUntilIdle();
  EXPECT_TRUE(opened);
  EXPECT_TRUE(Log().HeardCode(TBN_ENDADJUST));
}

TEST_F(ToolBarTest, FlatBarsTrackTheHotButton) {
  MoveTo(bar, Centre(2).x, Centre(2).y);
  EXPECT_EQ(Send(TB_GETHOTITEM), 2);
  EXPECT_TRUE(Log().HeardCode(TBN_HOTITEMCHANGE));
  MoveTo(bar, Centre(5).x, Centre(5).y);  // disabled buttons are never hot
  EXPECT_EQ(Send(TB_GETHOTITEM), -1);
  MoveTo(bar, Centre(0).x, Centre(0).y);
  EXPECT_EQ(Send(TB_GETHOTITEM), 0);
  // The parent may refuse a change.
  Log().onNotify = [](NMHDR* nm) -> LRESULT { return nm->code == TBN_HOTITEMCHANGE ? 1 : 0; };
  MoveTo(bar, Centre(3).x, Centre(3).y);
  // The mouse is over button 3, but the refused change leaves button 0 hot.
  EXPECT_EQ(Send(TB_GETHOTITEM), 0);
  Log().onNotify = nullptr;
  // The answer is the item that was hot before the call.
  EXPECT_EQ(Send(TB_SETHOTITEM, 3), 0);
  EXPECT_EQ(Send(TB_GETHOTITEM), 3);

  HWND raised = Make(CCS_NOPARENTALIGN | CCS_NORESIZE, 51);
  SetWindowPos(raised, nullptr, 0, 100, 300, 30, SWP_NOZORDER);
  // This point is on the first button, so it is the missing flat style that keeps it from becoming
  // hot.
  MoveTo(raised, 12, 10);
  EXPECT_EQ(SendMessage(raised, TB_GETHOTITEM, 0, 0), -1);  // only flat bars have hot items
}

TEST_F(ToolBarTest, DropDownButtonsAskTheParent) {
  Click(7);  // without split arrows the whole button drops down
  EXPECT_TRUE(Log().Commands().empty());
  ASSERT_TRUE(Log().HeardCode(TBN_DROPDOWN));
  for (const Heard& h : Log().heard)
    if (h.code == static_cast<int>(TBN_DROPDOWN)) {
      // The notice names the button by its command, not by its index 7.
      EXPECT_EQ(h.value, 106);
    }

  // The answer is the earlier extended style, which was still 0.
  EXPECT_EQ(Send(TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS), 0);
  RECT r = Item(7);
  // The arrow gets 14 pixels of its own beside the face, so the button now covers 136 to 174. The
  // clicks below at 144 and 170 fall on the face and on the arrow.
  EXPECT_EQ(r.right - r.left, 24 + 14);
  Log().heard.clear();
  ClickAt(bar, r.left + 8, 10);  // the face is a push button
  EXPECT_EQ(Log().Commands(), std::vector<int>{106});
  EXPECT_FALSE(Log().HeardCode(TBN_DROPDOWN));
  Log().heard.clear();
  ClickAt(bar, r.right - 4, 10);  // the arrow drops down
  EXPECT_TRUE(Log().HeardCode(TBN_DROPDOWN));
  EXPECT_TRUE(Log().Commands().empty());
  // The parent may have the arrow work as a press as well.
  Log().heard.clear();
  Log().onNotify = [](NMHDR* nm) -> LRESULT { return nm->code == TBN_DROPDOWN ? TBDDRET_TREATPRESSED : 0; };
  ClickAt(bar, r.right - 4, 10);
  // The notice is still sent to the parent; its answer adds the command of an ordinary press.
  EXPECT_EQ(Log().Commands(), std::vector<int>{106});
}

TEST_F(ToolBarTest, TipTextsComeFromTheParentOrTheButton) {
  HWND tips = reinterpret_cast<HWND>(Send(TB_GETTOOLTIPS));
  ASSERT_TRUE(IsWindow(tips));
  EXPECT_EQ(SendMessage(tips, TTM_GETTOOLCOUNT, 0, 0), 6);  // one per button, separators left out

  Log().onNotify = [](NMHDR* nm) -> LRESULT {
    if (nm->code == TTN_NEEDTEXTA && nm->idFrom == 101) strcpy(reinterpret_cast<NMTTDISPINFO*>(nm)->szText, "\xD0\xC2\xBD\xA8");
    return 0;
  };
  // Plays the part of the tip window: it sends the bar the request a tip would send, and the bar
  // passes it on to the parent. The text pointer starts at the record's own empty buffer, so a
  // request nobody answers gives an empty string.
  auto ask = [&](UINT_PTR command) {
    NMTTDISPINFO di{};
    di.hdr = NMHDR{tips, command, TTN_NEEDTEXTA};
    di.lpszText = di.szText;
    Send(WM_NOTIFY, command, reinterpret_cast<LPARAM>(&di));
    return std::string(di.lpszText ? di.lpszText : "");
  };
  EXPECT_EQ(ask(101), "\xD0\xC2\xBD\xA8");
  ASSERT_TRUE(Log().HeardCode(TTN_NEEDTEXTA));
  // The bar passes the request on with its sender and id as they were, so the parent sees the tip
  // window and the command.
  EXPECT_EQ(Log().heard.back().id, 101);
  EXPECT_EQ(Log().heard.back().from, tips);
  EXPECT_EQ(ask(102), "");  // the parent said nothing and the button has no text
  char text[] = "Check";
  TBBUTTONINFO info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_TEXT;
  info.pszText = text;
  Send(TB_SETBUTTONINFO, 102, reinterpret_cast<LPARAM>(&info));
  // The parent is silent about 102 again, so the bar falls back on the button's own text.
  EXPECT_EQ(ask(102), "Check");
}

TEST_F(ToolBarTest, HoveringShowsTheParentsTipText) {
  // Set up before the mouse moves, so that the hover delay runs on this clock and the test need
  // not wait in real time.
  QScopedFakeClock clock;
  Log().onNotify = [](NMHDR* nm) -> LRESULT {
    if (nm->code == TTN_NEEDTEXTA) strcpy(reinterpret_cast<NMTTDISPINFO*>(nm)->szText, "\xB4\xF2\xBF\xAA");  // 打开
    return 0;
  };
  HWND tips = reinterpret_cast<HWND>(Send(TB_GETTOOLTIPS));
  MoveTo(bar, Centre(2).x, Centre(2).y);
  // Time moves in steps of 50 with the messages handled after each one, so the timers can act. The
  // loop stops when the tip shows, or after 1000 if it does not.
  for (int t = 0; t < 1000 && !IsWindowVisible(tips); t += 50) {
    clock.Advance(50);
    PumpUntilIdle();
  }
  ASSERT_TRUE(IsWindowVisible(tips));
  TOOLINFO cur{};
  cur.cbSize = sizeof cur;
  ASSERT_TRUE(SendMessage(tips, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&cur)));
  // The tip knows its tool by the button's command and the bar's window.
  EXPECT_EQ(cur.uId, 102u);
  EXPECT_EQ(cur.hwnd, bar);
  ASSERT_TRUE(Log().HeardCode(TTN_NEEDTEXTA));
  ClickAt(bar, Centre(2).x, Centre(2).y);  // a click hides the tip
  EXPECT_FALSE(IsWindowVisible(tips));
}

TEST_F(ToolBarTest, CustomDrawReachesEveryButton) {
  std::vector<std::pair<DWORD_PTR, UINT>> items;
  Log().onNotify = [&](NMHDR* nm) -> LRESULT {
    if (nm->code != NM_CUSTOMDRAW) return 0;
    auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(nm);
    // Without this answer to the first stage the bar would not report the single buttons at all.
    if (cd->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
    if (cd->nmcd.dwDrawStage == CDDS_ITEMPREPAINT) items.emplace_back(cd->nmcd.dwItemSpec, cd->nmcd.uItemState);
    return CDRF_DODEFAULT;
  };
  InvalidateRect(bar, nullptr, TRUE);
  PumpUntilIdle();
  // Separators are not reported, so the six entries are the commands 101 to 106 in order, and
  // entry 2 is 103 although its index in the bar is 3.
  ASSERT_EQ(items.size(), 6u);
  EXPECT_EQ(items[0].first, 101u);
  EXPECT_EQ(items[2], std::make_pair(DWORD_PTR{103}, static_cast<UINT>(CDIS_CHECKED)));
  EXPECT_EQ(items[3], std::make_pair(DWORD_PTR{104}, static_cast<UINT>(CDIS_DISABLED)));
}

TEST_F(ToolBarTest, SitsAlongTheParentsEdge) {
  RECT pc = ClientRectOf(parent), r = RectInParent(bar);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, pc.right);
  SetWindowPos(parent, nullptr, 0, 0, 600, 350, SWP_NOMOVE | SWP_NOZORDER);
  Send(WM_SIZE, 0, 0);  // forwarded by the parent
  EXPECT_EQ(RectInParent(bar).right, ClientRectOf(parent).right);

  HWND bottom = Make(CCS_BOTTOM | CCS_NODIVIDER, 52);
  r = RectInParent(bottom);
  EXPECT_EQ(r.bottom, ClientRectOf(parent).bottom);
  EXPECT_EQ(r.bottom - r.top, 22);
  // A divider line takes two pixels above the buttons.
  HWND divided = Make(0, 53);
  EXPECT_EQ(ClientRectOf(divided).bottom, 24);

  // A wrapping bar grows a row when it gets too narrow.
  HWND wrapping = Make(TBSTYLE_WRAPABLE | CCS_NOPARENTALIGN | CCS_NODIVIDER | CCS_NORESIZE, 54);
  // The items need 160 pixels in one row and the bar has only 100, so they must break into at
  // least two.
  SetWindowPos(wrapping, nullptr, 0, 150, 100, 60, SWP_NOZORDER);
  EXPECT_GE(SendMessage(wrapping, TB_GETROWS, 0, 0), 2);
}

// Runs the tool bar fixture with a registry kept in a temporary directory, so saved layouts start
// out empty and do not touch the user's own. The directory and the environment variable must be
// set, and the registry reloaded, before the base class makes its bar. On the way down the bar
// goes first and the directory last.
class ToolBarSaved : public ToolBarTest {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it must be writable and not a pointer to a
    // literal.
    char tmpl[] = "/tmp/bars-home-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    home = tmpl;
    setenv("QUELBO_HOME", home.c_str(), 1);
    QRegistryReload();
    ToolBarTest::SetUp();
  }
  void TearDown() override {
    ToolBarTest::TearDown();
    QRegistryReload();
    unsetenv("QUELBO_HOME");
    std::filesystem::remove_all(home);
  }
  // Reads the layout as a list of commands, in which a separator shows as 0. Comparing two such
  // lists finds moved, missing and added buttons at once.
  std::vector<int> Commands() {
    std::vector<int> out;
    for (int i = 0; i < Send(TB_BUTTONCOUNT); ++i) {
      TBBUTTON tb{};
      Send(TB_GETBUTTON, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&tb));
      out.push_back(tb.idCommand);
    }
    return out;
  }
  TBSAVEPARAMS where{HKEY_CURRENT_USER, "Software\\Quelbo\\Bars", "Main Tool Bar"};
  std::string home;
};

TEST_F(ToolBarSaved, SaveAndRestoreRoundTrip) {
  EXPECT_FALSE(Send(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&where)));  // nothing saved yet
  EXPECT_FALSE(Send(TB_SAVERESTORE, TRUE, 0));
  std::vector<int> before = Commands();
  ASSERT_TRUE(Send(TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&where)));
  // Three different changes follow: a button removed, an item moved and a state altered. The
  // restore has to undo all of them.
  Send(TB_DELETEBUTTON, 0);
  Send(TB_MOVEBUTTON, 0, 5);
  Send(TB_CHECKBUTTON, 105, TRUE);
  EXPECT_NE(Commands(), before);
  ASSERT_TRUE(Send(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&where)));
  EXPECT_EQ(Commands(), before);
  EXPECT_FALSE(Send(TB_ISBUTTONCHECKED, 105));
  // The deleted button's data came back from what the parent offers.
  Log().onNotify = [](NMHDR* nm) -> LRESULT {
    if (nm->code != TBN_GETBUTTONINFO) return 0;
    auto* tb = reinterpret_cast<NMTOOLBAR*>(nm);
    if (tb->iItem > 0) return FALSE;
    tb->tbButton = Btn(0, 101, kOn, BTNS_BUTTON, -1, 0x5555);
    strcpy(tb->pszText, "\xD0\xC2\xBD\xA8");
    return TRUE;
  };
  Send(TB_DELETEBUTTON, 0);
  ASSERT_TRUE(Send(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&where)));
  TBBUTTON tb{};
  Send(TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&tb));
  EXPECT_EQ(tb.idCommand, 101);
  EXPECT_EQ(tb.dwData, 0x5555u);
  char text[16] = {};
  Send(TB_GETBUTTONTEXT, 101, reinterpret_cast<LPARAM>(text));
  EXPECT_STREQ(text, "\xD0\xC2\xBD\xA8");

  // A damaged value is refused and leaves the bar alone.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, where.pszSubKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const BYTE junk[] = {'T', 'B', 'S', 'V', 200, 0, 0, 0, 1, 2, 3};
  RegSetValueEx(key, where.pszValueName, 0, REG_BINARY, junk, sizeof junk);
  RegCloseKey(key);
  // The bar is changed first, so that it differs from what was saved before. If the restore did
  // anything in spite of the refusal, the list of commands would show it.
  Send(TB_DELETEBUTTON, 0);
  std::vector<int> now = Commands();
  EXPECT_FALSE(Send(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&where)));
  EXPECT_EQ(Commands(), now);
}

TEST_F(ToolBarSaved, CustomizeDialogAsksBeforeEachChange) {
  // The parent offers its commands 101..106 and 300, and allows inserting but not deleting 102.
  Log().onNotify = [](NMHDR* nm) -> LRESULT {
    auto* tb = reinterpret_cast<NMTOOLBAR*>(nm);
    switch (nm->code) {
      case TBN_GETBUTTONINFO: {
        const int commands[] = {101, 102, 103, 104, 105, 106, 300};
        // The bar asks for item after item, and FALSE past the last of the seven ends the list.
        if (tb->iItem < 0 || tb->iItem >= 7) return FALSE;
        tb->tbButton = Btn(tb->iItem % 5, commands[tb->iItem], kOn, BTNS_BUTTON);
        snprintf(tb->pszText, static_cast<size_t>(tb->cchText), "cmd %d", commands[tb->iItem]);
        return TRUE;
      }
      case TBN_QUERYINSERT: return TRUE;
      // One removal is refused and others allowed, so the dialog has to ask for each button on its
      // own.
      case TBN_QUERYDELETE: return tb->tbButton.idCommand != 102;
      case TBN_INITCUSTOMIZE: return TBNRF_HIDEHELP;
    }
    return 0;
  };
  std::vector<std::string> available, current;
  bool helpShown = true;
  // This runs while TB_CUSTOMIZE is still waiting for the dialog to close. What it finds is stored
  // in the variables above and checked after that call has returned.
  Log().onApp = [&] {
    HWND dialog = FindWindow(WC_DIALOG, "\xD7\xD4\xB6\xA8\xD2\xE5\xB9\xA4\xBE\xDF\xC0\xB8");  // 自定义工具栏
    ASSERT_NE(dialog, nullptr);
    auto listTexts = [&](HWND list) {
      std::vector<std::string> out;
      for (int i = 0; i < SendMessage(list, LB_GETCOUNT, 0, 0); ++i) {
        char buf[64] = {};
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buf));
        out.push_back(buf);
      }
      return out;
    };
    // The two list boxes are told apart by their order among the dialog's children: first the
    // buttons on offer, then those in the bar.
    HWND lists[2] = {FindWindowEx(dialog, nullptr, WC_LISTBOX, nullptr), nullptr};
    lists[1] = FindWindowEx(dialog, lists[0], WC_LISTBOX, nullptr);
    ASSERT_NE(lists[1], nullptr);
    QSaveWindowImage(dialog, OutputPath("toolbar_customize.png").c_str());
    available = listTexts(lists[0]);
    current = listTexts(lists[1]);
    HWND help = FindWindowEx(dialog, nullptr, WC_BUTTON, "\xB0\xEF\xD6\xFA(&H)");
    helpShown = help && IsWindowVisible(help);
    // Sends the dialog the command a click on the button would send, with the control id looked up
    // by its caption. A failed ASSERT leaves only this lambda.
    auto click = [&](const char* text) {
      HWND b = FindWindowEx(dialog, nullptr, WC_BUTTON, text);
      ASSERT_NE(b, nullptr) << text;
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(b), BN_CLICKED), reinterpret_cast<LPARAM>(b));
    };
    // Add command 300 in front of the first button, then try to remove 102 (refused) and 101.
    SendMessage(lists[0], LB_SETCURSEL, 1, 0);
    SendMessage(lists[1], LB_SETCURSEL, 0, 0);
    click("\xCC\xED\xBC\xD3(&A) ->");
    SendMessage(lists[1], LB_SETCURSEL, 3, 0);  // 102, after 300, 101 and the separator
    click("<- \xC9\xBE\xB3\xFD(&R)");
    SendMessage(lists[1], LB_SETCURSEL, 1, 0);  // 101
    click("<- \xC9\xBE\xB3\xFD(&R)");
    click("\xB9\xD8\xB1\xD5(&L)");
  };
  // Posted beforehand because TB_CUSTOMIZE does not return until the dialog closes; the dialog's
  // message loop then picks the message up.
  PostMessage(parent, WM_APP, 0, 0);
  EXPECT_TRUE(Send(TB_CUSTOMIZE));

  // Commands 101 to 106 are already in the bar, so only 300 and the separator, which can be used
  // again, are on offer.
  EXPECT_EQ(available, (std::vector<std::string>{"\xB7\xD6\xB8\xF4\xB7\xFB", "cmd 300"}));
  ASSERT_EQ(current.size(), 8u);
  EXPECT_EQ(current[0], "cmd 101");
  EXPECT_EQ(current[1], "\xB7\xD6\xB8\xF4\xB7\xFB");
  EXPECT_FALSE(helpShown);
  // 300 came in at the front, 102 stayed because the parent refused, and 101 is gone.
  EXPECT_EQ(Commands(), (std::vector<int>{300, 0, 102, 103, 0, 104, 105, 106}));
  std::vector<int> codes;
  // Notices that depend on painting, on the mouse or on how often the bar asks for its buttons are
  // left out, so that the order of the rest can be compared exactly.
  for (int c : Log().Codes(WM_NOTIFY))
    if (c != static_cast<int>(TBN_GETBUTTONINFO) && c != static_cast<int>(NM_CUSTOMDRAW) &&
        c != static_cast<int>(TBN_HOTITEMCHANGE))
      codes.push_back(c);
  // The refused removal of 102 shows as a TBN_QUERYDELETE with nothing after it. The one for 101
  // is followed by the deletion and the change notice.
  const std::vector<int> expected = {
      static_cast<int>(TBN_BEGINADJUST), static_cast<int>(TBN_INITCUSTOMIZE), static_cast<int>(TBN_QUERYINSERT),
      static_cast<int>(TBN_QUERYINSERT), static_cast<int>(TBN_TOOLBARCHANGE), static_cast<int>(TBN_QUERYDELETE),
      static_cast<int>(TBN_QUERYDELETE), static_cast<int>(TBN_DELETINGBUTTON), static_cast<int>(TBN_TOOLBARCHANGE),
      static_cast<int>(TBN_ENDADJUST)};
  EXPECT_EQ(codes, expected);
}

TEST_F(ToolBarSaved, WrapperSavesAndRestoresState) {
  CToolBarCtrl* ctl = new CToolBarCtrl;
  ASSERT_TRUE(ctl->Create(WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT, CRect(0, 0, 0, 0), CWnd::FromHandle(parent), 70));
  CBitmap bmp;
  // The CBitmap takes over the strip and deletes it when it goes out of scope, so no DeleteObject
  // is needed here.
  bmp.Attach(Strip(3));
  EXPECT_EQ(ctl->AddBitmap(3, &bmp), 0);
  TBBUTTON buttons[] = {Btn(0, 1, kOn, BTNS_BUTTON), Btn(1, 2, kOn, BTNS_CHECK), Btn(2, 3, kOn, BTNS_BUTTON)};
  EXPECT_TRUE(ctl->AddButtons(3, buttons));
  EXPECT_EQ(ctl->GetButtonCount(), 3);
  // CheckButton, EnableButton and their queries take a command, while DeleteButton below takes an
  // index.
  EXPECT_TRUE(ctl->CheckButton(2));
  EXPECT_TRUE(ctl->IsButtonChecked(2));
  EXPECT_TRUE(ctl->EnableButton(3, FALSE));
  EXPECT_FALSE(ctl->IsButtonEnabled(3));
  EXPECT_EQ(ctl->SetExtendedStyle(TBSTYLE_EX_MIXEDBUTTONS), 0u);
  EXPECT_EQ(ctl->GetExtendedStyle(), static_cast<DWORD>(TBSTYLE_EX_MIXEDBUTTONS));
  EXPECT_NE(ctl->GetImageList(), nullptr);
  ctl->SaveState(HKEY_CURRENT_USER, "Software\\Quelbo\\Bars", "Wrapper");
  ctl->DeleteButton(0);
  ctl->RestoreState(HKEY_CURRENT_USER, "Software\\Quelbo\\Bars", "Wrapper");
  EXPECT_EQ(ctl->GetButtonCount(), 3);
  // The button deleted at index 0 had command 1, so finding that command at 0 again shows that the
  // layout was restored in order.
  EXPECT_EQ(ctl->CommandToIndex(1), 0u);
  ctl->DestroyWindow();
  delete ctl;
}

// A picture: a flat tool bar with texts, a checked and a disabled button and a drop-down
// arrow, and a status bar with parts, to be looked at.
TEST(BarsPicture, ToolBarAndStatusBar) {
  HWND parent = MakeParent(420, 240, WS_OVERLAPPEDWINDOW);
  HWND tb = MakeControl(TOOLBARCLASSNAME, TBSTYLE_FLAT | TBSTYLE_LIST, 0, 0, 0, 0, parent, 1);
  SendMessage(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessage(tb, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  HBITMAP strip = Strip(5);
  TBADDBITMAP ab{nullptr, reinterpret_cast<UINT_PTR>(strip)};
  SendMessage(tb, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&ab));
  // 新建 打开 保存 行情
  SendMessage(tb, TB_ADDSTRING, 0, reinterpret_cast<LPARAM>("\xD0\xC2\xBD\xA8\0\xB4\xF2\xBF\xAA\0\xB1\xA3\xB4\xE6\0\xD0\xD0\xC7\xE9\0"));
  // The last argument of each button picks one of the four strings above. The third button has
  // state 0, which makes it the disabled one examined after the picture is saved.
  TBBUTTON buttons[] = {Btn(0, 1, kOn, BTNS_AUTOSIZE, 0), Btn(1, 2, kOn | TBSTATE_CHECKED, BTNS_CHECK | BTNS_AUTOSIZE, 1),
                        Btn(0, 0, 0, BTNS_SEP), Btn(2, 3, 0, BTNS_AUTOSIZE, 2),
                        Btn(3, 4, kOn, BTNS_DROPDOWN | BTNS_AUTOSIZE, 3)};
  SendMessage(tb, TB_ADDBUTTONS, 5, reinterpret_cast<LPARAM>(buttons));
  SendMessage(tb, TB_AUTOSIZE, 0, 0);
  HWND sb = MakeControl(STATUSCLASSNAME, SBARS_SIZEGRIP, 0, 0, 0, 0, parent, 2);
  int rights[3] = {150, 260, -1};
  SendMessage(sb, SB_SETPARTS, 3, reinterpret_cast<LPARAM>(rights));
  SendMessage(sb, SB_SETTEXT, 0, reinterpret_cast<LPARAM>("\xBE\xCD\xD0\xF7"));                   // 就绪
  SendMessage(sb, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("\tSH 600000"));          // centred
  SendMessage(sb, SB_SETTEXT, 2, reinterpret_cast<LPARAM>("\t\t14:30"));                         // right-aligned
  HWND pb = MakeControl(PROGRESS_CLASS, 0, 20, 60, 200, 18, parent, 3);
  SendMessage(pb, PBM_SETPOS, 60, 0);
  HWND tr = MakeControl(TRACKBAR_CLASS, TBS_AUTOTICKS, 20, 90, 200, 32, parent, 4);
  SendMessage(tr, TBM_SETTICFREQ, 10, 0);
  SendMessage(tr, TBM_SETPOS, TRUE, 30);
  // A raised bar with a divider, a pressed button and a split drop-down.
  HWND raised = MakeControl(TOOLBARCLASSNAME, CCS_NOPARENTALIGN | CCS_NORESIZE, 20, 135, 200, 26, parent, 5);
  SendMessage(raised, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  SendMessage(raised, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
  // A strip of its own: adding a strip with a mask colour blackens that colour in it.
  HBITMAP strip2 = Strip(5);
  TBADDBITMAP ab2{nullptr, reinterpret_cast<UINT_PTR>(strip2)};
  SendMessage(raised, TB_ADDBITMAP, 5, reinterpret_cast<LPARAM>(&ab2));
  // This bar shows the states without the flat style: plain, pressed, checked, disabled and a
  // split drop-down side by side.
  TBBUTTON plain[] = {Btn(0, 11, kOn, BTNS_BUTTON), Btn(1, 12, kOn | TBSTATE_PRESSED, BTNS_BUTTON),
                      Btn(0, 0, 0, BTNS_SEP), Btn(2, 13, kOn | TBSTATE_CHECKED, BTNS_CHECK),
                      Btn(3, 14, 0, BTNS_BUTTON), Btn(4, 15, kOn, BTNS_DROPDOWN)};
  SendMessage(raised, TB_ADDBUTTONS, 6, reinterpret_cast<LPARAM>(plain));
  PumpUntilIdle();
  std::string path = OutputPath("bars.png");
  ASSERT_TRUE(QSaveWindowImage(parent, path.c_str()));

  // The checked button is dithered, the disabled one's image greyed: neither shows the
  // plain face all over.
  RECT checked{}, disabled{};
  SendMessage(tb, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&checked));
  SendMessage(tb, TB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&disabled));
  // In a dither pattern neighbouring pixels differ, so two side by side near the corner, away from
  // image and text, are enough to prove it.
  EXPECT_NE(PixelOf(tb, checked.left + 3, checked.top + 3), PixelOf(tb, checked.left + 4, checked.top + 3));
  bool blue = false;
  // The disabled button uses image 2, which Strip paints in exactly this blue. The whole button is
  // searched, so a single pixel left in full colour would fail the test.
  for (int x = disabled.left; x < disabled.right; ++x)
    for (int y = disabled.top; y < disabled.bottom; ++y) blue |= PixelOf(tb, x, y) == RGB(0, 0, 200);
  EXPECT_FALSE(blue);
  // Without a fixture the test cleans up itself: the windows first, then the strips their images
  // came from.
  ResetAll();
  DeleteObject(strip);
  DeleteObject(strip2);
}

}  // namespace
