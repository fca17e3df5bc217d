// Headless pictures of the controls in the classic look, written to the build folder for a
// person to look at, with a few pixels checked.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Fills two windows with standard controls, puts them into states that look different, such as
// checked, disabled, focused or dropped down, and saves each as a picture. Messages are pumped
// before each save so that pending painting is in the image. Only the first test also reads pixels
// back, in client coordinates through the window's own device context; the second checks just that
// the image was written. There is no fixture, so each test ends by calling ResetAll itself.
COLORREF PixelOf(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}

TEST(LookTest, ButtonsStaticsAndEdits) {
  HWND top = MakeParent(520, 330);
  HWND group = MakeChild(WC_BUTTON, "\xD1\xA1\xCF\xEE", BS_GROUPBOX, 10, 8, 230, 150, top, 1);  // 选项
  HWND c1 = MakeChild(WC_BUTTON, "&Checked", BS_AUTOCHECKBOX, 20, 28, 200, 20, top, 2);
  MakeChild(WC_BUTTON, "Unchecked", BS_AUTOCHECKBOX, 20, 50, 200, 20, top, 3);
  HWND c3 = MakeChild(WC_BUTTON, "Three-state", BS_AUTO3STATE, 20, 72, 200, 20, top, 4);
  HWND c4 = MakeChild(WC_BUTTON, "Disabled", BS_AUTOCHECKBOX | WS_DISABLED, 20, 94, 200, 20, top, 5);
  // WS_GROUP starts a new group here, so this button and the "off" one after it exclude each other
  // and the check boxes above stay out of it.
  HWND r1 = MakeChild(WC_BUTTON, "Radio on", BS_AUTORADIOBUTTON | WS_GROUP, 20, 116, 100, 20, top, 6);
  MakeChild(WC_BUTTON, "off", BS_AUTORADIOBUTTON, 130, 116, 100, 20, top, 7);
  SendMessage(c1, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(c3, BM_SETCHECK, BST_INDETERMINATE, 0);
  // Setting the state by message needs no click, so it works on the disabled box too and shows a
  // greyed mark.
  SendMessage(c4, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(r1, BM_SETCHECK, BST_CHECKED, 0);

  HWND ok = MakeChild(WC_BUTTON, "\xC8\xB7\xB6\xA8", BS_DEFPUSHBUTTON, 10, 168, 75, 23, top, IDOK);  // 确定
  MakeChild(WC_BUTTON, "\xC8\xA1\xCF\xFB", BS_PUSHBUTTON, 90, 168, 75, 23, top, IDCANCEL);             // 取消
  MakeChild(WC_BUTTON, "Off", BS_PUSHBUTTON | WS_DISABLED, 170, 168, 70, 23, top, 8);
  MakeChild(WC_BUTTON, "Flat", BS_PUSHBUTTON | BS_FLAT, 10, 196, 75, 23, top, 9);
  MakeChild(WC_BUTTON, "Like", BS_AUTOCHECKBOX | BS_PUSHLIKE, 90, 196, 75, 23, top, 10);

  MakeChild(WC_STATIC, "Left text", SS_LEFT, 260, 10, 240, 16, top, 20);
  MakeChild(WC_STATIC, "Centred", SS_CENTER, 260, 28, 240, 16, top, 21);
  MakeChild(WC_STATIC, "Right", SS_RIGHT, 260, 46, 240, 16, top, 22);
  // The text is wider than the 160 pixels given, which is what brings out the ellipsis.
  MakeChild(WC_STATIC, "A long text that does not fit in its box at all", SS_LEFT | SS_ENDELLIPSIS, 260, 64, 160,
            16, top, 23);
  MakeChild(WC_STATIC, "", SS_ETCHEDHORZ, 260, 86, 240, 2, top, 24);
  MakeChild(WC_STATIC, "", SS_BLACKFRAME, 260, 94, 40, 20, top, 25);
  MakeChild(WC_STATIC, "", SS_GRAYRECT, 310, 94, 40, 20, top, 26);
  MakeChild(WC_STATIC, "Sunken", SS_LEFT | SS_SUNKEN, 360, 94, 140, 20, top, 27);

  HWND e1 = MakeChild(WC_EDIT, "\xD6\xD0\xCE\xC4 text", ES_AUTOHSCROLL | WS_TABSTOP, 260, 124, 240, 21, top, 30,
                      WS_EX_CLIENTEDGE);  // 中文
  MakeChild(WC_EDIT, "secret", ES_PASSWORD | ES_AUTOHSCROLL, 260, 150, 115, 21, top, 31, WS_EX_CLIENTEDGE);
  MakeChild(WC_EDIT, "read-only", ES_READONLY | ES_AUTOHSCROLL, 385, 150, 115, 21, top, 32, WS_EX_CLIENTEDGE);
  // Without ES_AUTOHSCROLL a multi-line edit wraps, so the second line takes more than one row and
  // the text overflows the 60-pixel height, giving the scroll bar something to show.
  HWND multi = MakeChild(WC_EDIT, "", ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, 260, 178, 240, 60, top, 33,
                         WS_EX_CLIENTEDGE);
  SetWindowText(multi, "First line\r\nSecond line, long enough to wrap inside the box\r\nThird\r\nFourth\r\nFifth");
  // An edit hides its selection while it lacks the focus, unless it has ES_NOHIDESEL, so the
  // highlight checked at the end depends on this call.
  SetFocus(e1);
  SendMessage(e1, EM_SETSEL, 0, 4);
  PumpUntilIdle();

  std::string path = OutputPath("controls_basic.png");
  // Saved ahead of the pixel checks, so the picture is there to look at when one of them fails.
  ASSERT_TRUE(QSaveWindowImage(top, path.c_str()));

  // The default button has a black outer frame; the checked box shows its mark.
  EXPECT_EQ(PixelOf(ok, 0, 10), RGB(0, 0, 0));
  RECT rc;
  GetClientRect(c1, &rc);
  // The box covers x 0 to 12, so its middle is 6; it is centred vertically in the client area.
  int markX = 6, markY = rc.bottom / 2;  // the middle of the 13-pixel box
  bool dark = false;
  // Looks at 25 pixels, x 4 to 8 and as many rows, and is content with one black one, so the mark
  // may change shape a little without failing the test.
  for (int dx = -2; dx <= 2; ++dx)
    for (int dy = -2; dy <= 2; ++dy) dark |= PixelOf(c1, markX + dx, markY + dy) == RGB(0, 0, 0);
  EXPECT_TRUE(dark);
  // The selected characters of the focused edit are highlighted.
  EXPECT_EQ(PixelOf(e1, 5, 10), GetSysColor(COLOR_HIGHLIGHT));
  (void)group;
  ResetAll();
}

TEST(LookTest, ListsCombosAndScrollBars) {
  HWND top = MakeParent(520, 330);
  HWND lb = MakeChild(WC_LISTBOX, "", WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS, 10, 10, 150, 120, top, 1,
                      WS_EX_CLIENTEDGE);
  // None of the lists or combo boxes sorts, so an index into this array is also the item's index
  // in each of them.
  const char* names[] = {"\xC9\xCF\xBA\xA3", "\xC9\xEE\xDB\xDA", "Hong Kong", "Futures", "Forex", "Gold", "LIBOR",
                         "Indexes", "Funds", "Bonds"};  // 上海, 深圳
  for (const char* n : names) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  HWND multi = MakeChild(WC_LISTBOX, "", LBS_EXTENDEDSEL, 170, 10, 100, 120, top, 2, WS_EX_CLIENTEDGE);
  for (const char* n : names) SendMessage(multi, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  // Selects "Hong Kong", "Futures" and "Forex", a block of three highlighted rows.
  SendMessage(multi, LB_SELITEMRANGEEX, 2, 4);

  // For the two drop-down kinds the height given includes the opened list; the CBS_SIMPLE box
  // below shows its list all the time within its 110 pixels.
  HWND list = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, 290, 10, 140, 150, top, 3);
  HWND drop = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL, 290, 150, 140, 120, top, 4);
  HWND simple = MakeChild(WC_COMBOBOX, "", CBS_SIMPLE, 10, 170, 150, 110, top, 5);
  for (HWND cb : {list, drop, simple})
    for (const char* n : names) SendMessage(cb, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
  SendMessage(drop, CB_SETCURSEL, 2, 0);
  SendMessage(simple, CB_SETCURSEL, 0, 0);

  HWND hbar = MakeChild(WC_SCROLLBAR, "", SBS_HORZ, 170, 260, 250, 17, top, 6);
  HWND vbar = MakeChild(WC_SCROLLBAR, "", SBS_VERT, 450, 10, 17, 200, top, 7);
  // With a page of 20 in 0 to 99 the furthest position is 99 - 20 + 1 = 80, so 40 puts the thumb
  // in the middle of its track on both bars.
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 99, 20, 40, 0};
  SendMessage(hbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  SendMessage(vbar, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&si));
  MakeChild(WC_SCROLLBAR, "", SBS_SIZEGRIP, 480, 262, 17, 17, top, 8);

  SetFocus(list);
  // "Futures" is chosen before the list drops, so the open list appears with that row selected.
  SendMessage(list, CB_SETCURSEL, 3, 0);
  SendMessage(list, CB_SHOWDROPDOWN, TRUE, 0);
  PumpUntilIdle();
  std::string path = OutputPath("controls_lists.png");
  ASSERT_TRUE(QSaveWindowImage(nullptr, path.c_str()));  // the screen: the open list is a pop-up
  // Closes the pop-up while its combo box still exists; ResetAll comes after.
  SendMessage(list, CB_SHOWDROPDOWN, FALSE, 0);
  ResetAll();
}

}  // namespace
