// Edit, list box and combo box answers that Windows documents: line breaks kept by a
// single-line edit, password edits and multi-line edits in dialogs, list box selection
// corner cases and return values, and combo box notification order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "tests/platform_commctrl/CommCtrlTestUtil.h"

namespace {

// Each test gets a fresh parent window whose procedure logs what its controls report. TearDown
// destroys the top-level windows and resets that log, so a test may leave its controls standing
// when it ends.
class Conform : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { ResetAll(); }
  HWND parent = nullptr;
};

// ---- Edit ----

TEST_F(Conform, SingleLineEditKeepsTheWholeTextItIsGiven) {
  HWND e = MakeChild(WC_EDIT, "", WS_BORDER | ES_AUTOHSCROLL, 10, 10, 200, 24, parent, 100);
  struct Case {
    const char* name;
    std::function<void()> action;
    std::string want;
  } cases[] = {
      {"WM_SETTEXT with CR LF", [&] { SetWindowText(e, "one\r\ntwo"); }, "one\r\ntwo"},
      {"WM_SETTEXT with a lone LF", [&] { SetWindowText(e, "a\nb"); }, "a\nb"},
      {"EM_REPLACESEL in the middle", [&] {
         // The caret stands between x and y (selection 1 to 1), so the inserted "1\r\n2" gives
         // "x1\r\n2y", 6 bytes with the CR and LF counted in the length too.
         SetWindowText(e, "xy");
         SendMessage(e, EM_SETSEL, 1, 1);
         SendMessage(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("1\r\n2"));
       },
       "x1\r\n2y"},
  };
  for (const auto& c : cases) {
    c.action();
    EXPECT_EQ(TextOf(e), c.want) << c.name;
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), static_cast<LRESULT>(c.want.size())) << c.name;
  }
}

TEST_F(Conform, PasswordEditNeitherCutsNorCopies) {
  HWND e = MakeChild(WC_EDIT, "secret", WS_BORDER | ES_PASSWORD | ES_AUTOHSCROLL, 10, 10, 200, 24, parent, 100);
  SetFocus(e);
  // Whatever the clipboard already held is thrown out first. CF_TEXT found at the end could then
  // only have come from this edit.
  OpenClipboard(parent);
  EmptyClipboard();
  CloseClipboard();
  SendMessage(e, EM_SETSEL, 0, -1);
  Press('X', {VK_CONTROL});
  Press('C', {VK_CONTROL});
  EXPECT_EQ(TextOf(e), "secret");
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

// A multi-line edit in a dialog takes every key and handles Tab, Esc and Enter itself.
INT_PTR CALLBACK RecordCommands(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  // A notification code of 0 is what a button click and the dialog's Enter and Esc commands carry.
  // Other notifications fall through to FALSE.
  if (message == WM_COMMAND && !HIWORD(wParam) && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    // Each command appends its ID as a decimal digit: IDOK (1) followed by IDCANCEL (2) would read
    // 12, and IDOK sent twice 11. A duplicate or an extra command therefore fails the comparison
    // as surely as a lost one. The dialog is not closed here, so the test can still look at its
    // controls.
    SetWindowLongPtr(dialog, DWLP_USER, GetWindowLongPtr(dialog, DWLP_USER) * 10 + LOWORD(wParam));
    return TRUE;
  }
  return FALSE;
}

TEST_F(Conform, MultiLineEditInADialog) {
  // An empty template; the controls are made below.
  std::vector<DWORD> words(16, 0);
  DLGTEMPLATE head{static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_VISIBLE), 0, 0, 0, 0, 200, 120};
  // The zeros left after the header stand for no menu, the default dialog class and an empty
  // title. Using DWORDs for the buffer gives the template the alignment it needs.
  memcpy(words.data(), &head, sizeof head);
  struct Case {
    const char* name;
    DWORD editStyle;
    UINT vk;
    bool ctrl;
    std::string text;  // the edit's text afterwards
    LONG_PTR commands; // IDs the dialog got, as decimal digits
    bool focusMoved;
  } cases[] = {
      {"Enter presses the default button", 0, VK_RETURN, false, "ab", IDOK, true},
      {"Enter with ES_WANTRETURN breaks the line", ES_WANTRETURN, VK_RETURN, false, "ab\r\n", 0, false},
      {"Ctrl+Enter breaks the line", 0, VK_RETURN, true, "ab\r\n", 0, false},
      {"Esc closes the dialog", 0, VK_ESCAPE, false, "ab", IDCANCEL, false},
      {"Tab moves to the next control", 0, VK_TAB, false, "ab", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new dialog for every case starts DWLP_USER at 0 and brings back the text "ab", so no case
    // sees what an earlier one left.
    HWND dlg = CreateDialogIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(words.data()), parent,
                                         RecordCommands, 0);
    ASSERT_TRUE(dlg);
    HWND edit = CreateWindow(WC_EDIT, "ab", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE | c.editStyle, 5, 5,
                             150, 60, dlg, reinterpret_cast<HMENU>(100), nullptr, nullptr);
    CreateWindow(WC_BUTTON, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 70, 60, 20, dlg,
                 reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
    // The template held no controls, so the dialog has to be told which ID Enter stands for once
    // the button exists.
    SendMessage(dlg, DM_SETDEFID, IDOK, 0);
    EXPECT_EQ(SendMessage(edit, WM_GETDLGCODE, 0, 0) & DLGC_WANTALLKEYS, DLGC_WANTALLKEYS);
    SetFocus(edit);
    // The caret goes behind "ab", which is why a line break yields "ab\r\n" and not a break before
    // or inside the text.
    SendMessage(edit, EM_SETSEL, 2, 2);
    if (c.ctrl) InjectKey(VK_CONTROL, true);
    InjectKeyPress(c.vk);
    if (c.ctrl) InjectKey(VK_CONTROL, false);
    // Further rounds pick up messages that arrive after the queue was first found empty.
    for (int round = 0; round < 4; ++round) {
      MSG msg;
      while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessage delivers the messages it handles, so dispatching them again would give
        // the edit the same key twice.
        if (IsDialogMessage(dlg, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    EXPECT_EQ(TextOf(edit), c.text);
    EXPECT_EQ(GetWindowLongPtr(dlg, DWLP_USER), c.commands);
    EXPECT_EQ(GetFocus() != edit, c.focusMoved);
    DestroyWindow(dlg);
  }
  // Outside a dialog, Esc closes nothing.
  HWND edit = MakeChild(WC_EDIT, "ab", WS_BORDER | ES_MULTILINE, 10, 10, 150, 60, parent, 101);
  SetFocus(edit);
  // The messages are pumped by hand again, because IsDialogMessage has to see the key with a plain
  // window in the dialog's place.
  InjectKeyPress(VK_ESCAPE);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(parent, &msg)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  EXPECT_TRUE(IsWindow(parent));
  EXPECT_EQ(TextOf(edit), "ab");
}

// ---- List box ----

TEST_F(Conform, ListBoxSelectionCornerCases) {
  // Builds a list of ten items, 0 to 9, and clears the log so that only what the test does next is
  // counted. The lists share one ID and one place, so each is destroyed before the next is made.
  auto make = [&](DWORD style) {
    HWND lb = MakeChild(WC_LISTBOX, "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY | style, 10, 10, 150, 100, parent, 50);
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"})
      SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    PumpUntilIdle();
    Log().Clear();
    return lb;
  };
  // Takes the middle of the item, clear of its borders with the neighbours: a rectangle from 32 to
  // 48 gives 40.
  auto itemY = [](HWND lb, int i) {
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    return (r.top + r.bottom) / 2;
  };

  // A click in a single-selection list sets the anchor there.
  HWND single = make(0);
  ClickAt(single, 20, itemY(single, 2));
  EXPECT_EQ(SendMessage(single, LB_GETANCHORINDEX, 0, 0), 2);

  // The focus lost during a click: the capture goes and the selection is told.
  Log().Clear();
  MouseDown(single, 20, itemY(single, 3));
  EXPECT_EQ(GetCapture(), single);
  // The press may have notified already. Clearing the log here leaves only what the loss of focus
  // causes, in the order checked below.
  Log().Clear();
  SetFocus(parent);
  EXPECT_EQ(GetCapture(), nullptr);
  EXPECT_EQ(Log().Codes(50), (std::vector<int>{LBN_SELCHANGE, LBN_KILLFOCUS}));
  // The button is still down as far as the input goes, and it has to come up before the next list
  // is clicked.
  MouseUp(single, 20, itemY(single, 3));
  DestroyWindow(single);

  // LBS_NOSEL: nothing is ever selected.
  for (DWORD style : {DWORD(0), DWORD(LBS_MULTIPLESEL), DWORD(LBS_EXTENDEDSEL)}) {
    SCOPED_TRACE(style);
    HWND lb = make(LBS_NOSEL | style);
    // The click, Shift+Down and Space try the user's ways of selecting; the messages below try the
    // program's.
    ClickAt(lb, 20, itemY(lb, 1));
    Press(VK_DOWN, {VK_SHIFT});
    Press(VK_SPACE);
    struct Ask {
      UINT message;
      WPARAM w;
      LPARAM l;
      LRESULT want;
    } asks[] = {
        {LB_SETCURSEL, 1, 0, LB_ERR},      {LB_SETSEL, TRUE, 1, LB_ERR},
        {LB_SELITEMRANGE, TRUE, MAKELPARAM(0, 3), LB_ERR},
        {LB_SELITEMRANGEEX, 0, 3, LB_ERR}, {LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("c"), LB_ERR},
    };
    // LB_SETSEL fails on any single-selection list and LB_SETCURSEL on any multiple-selection one.
    // Only the run over all three styles shows that LBS_NOSEL itself refuses them.
    for (const auto& a : asks) EXPECT_EQ(SendMessage(lb, a.message, a.w, a.l), a.want) << a.message;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(SendMessage(lb, LB_GETSEL, i, 0), 0) << i;
    DestroyWindow(lb);
  }
}

TEST_F(Conform, ListBoxReturnValues) {
  // LBS_NOINTEGRALHEIGHT keeps the window at 40 pixels instead of fitting it to whole items, and
  // six items are too many for it, so item 5 lies below the visible part.
  HWND lb = MakeChild(WC_LISTBOX, "", WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 40, parent, 50);
  for (const char* t : {"a", "b", "c", "d", "e", "f"}) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  RECT r;
  int h = static_cast<int>(SendMessage(lb, LB_GETITEMHEIGHT, 0, 0));
  // The order of the rows matters: 77 can be read back from item 2 only after the row before has
  // stored it.
  cctest::ExpectAnswers(lb, {
      {"item rect of a shown item: 1", LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r), 1},
      {"item rect below the window: 0", LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r), 0},
      {"item rect past the end", LB_GETITEMRECT, 6, reinterpret_cast<LPARAM>(&r), LB_ERR},
      {"item data set: TRUE", LB_SETITEMDATA, 2, 77, TRUE},
      {"item data read back", LB_GETITEMDATA, 2, 0, 77},
      {"item data of no item", LB_SETITEMDATA, 9, 77, LB_ERR},
      {"no count without LBS_NODATA", LB_SETCOUNT, 3, 0, LB_ERR},
  });
  // The rectangle is asked for again because the rows above shared r. Though the item is not
  // shown, its place is still worked out: with items 13 high, its top is 65.
  SendMessage(lb, LB_GETITEMRECT, 5, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.top, 5 * h);

  // A list without data is a count of owner-drawn items.
  HWND nodata = MakeChild(WC_LISTBOX, "", WS_BORDER | LBS_NODATA | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, 10, 60,
                          150, 100, parent, 51);
  EXPECT_EQ(SendMessage(nodata, LB_SETCOUNT, 1000, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(nodata, LB_GETCOUNT, 0, 0), 1000);
  // Item 500 exists among 1000 but not among 10, so the smaller count below has to drop the
  // selection.
  EXPECT_EQ(SendMessage(nodata, LB_SETCURSEL, 500, 0), 500);
  EXPECT_EQ(SendMessage(nodata, LB_SETCOUNT, 10, 0), LB_OKAY);
  EXPECT_EQ(SendMessage(nodata, LB_GETCURSEL, 0, 0), LB_ERR);  // the selection went with its item
  // With the log emptied, the draws checked below come from the painting done by this pump.
  Log().Clear();
  PumpUntilIdle();
  EXPECT_FALSE(Log().draws.empty());
  EXPECT_EQ(Log().draws.back().data, 0u);
}

// ---- Combo box ----

std::vector<std::string> g_textAtSelChange;
WNDPROC g_parentProc = nullptr;
HWND g_combo = nullptr;
// Reads the combo box's text while the notification is still being handled, then passes the
// message on so that the parent's own procedure logs it as usual. A window procedure has no
// captures, hence the globals.
LRESULT CALLBACK ReadTextAtSelChange(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE) g_textAtSelChange.push_back(TextOf(g_combo));
  return CallWindowProc(g_parentProc, hwnd, message, wParam, lParam);
}

TEST_F(Conform, ComboBoxAnswers) {
  g_combo = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWN | WS_VSCROLL, 10, 10, 120, 150, parent, 60);
  for (const char* t : {"Arial", "Courier", "Times"}) SendMessage(g_combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // The edit starts out with "Arial", the old text that the first Down key must still find.
  SendMessage(g_combo, CB_SETCURSEL, 0, 0);
  g_parentProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ReadTextAtSelChange)));
  SetFocus(g_combo);
  PumpUntilIdle();
  // CBN_SELCHANGE comes while the edit still shows the old text.
  g_textAtSelChange.clear();
  // The first key goes from Arial to Courier and is reported while "Arial" shows; the second goes
  // on to Times and is reported while "Courier" shows.
  Press(VK_DOWN);
  Press(VK_DOWN);
  EXPECT_EQ(g_textAtSelChange, (std::vector<std::string>{"Arial", "Courier"}));
  EXPECT_EQ(TextOf(g_combo), "Times");
  SetWindowLongPtr(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_parentProc));

  // Characters sent to the box reach its edit.
  SendMessage(g_combo, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  SendMessage(g_combo, WM_CHAR, 'Q', 1);
  EXPECT_EQ(TextOf(g_combo), "Q");

  // The dropped width answered is the width the list gets: never under the box's.
  struct Case {
    WPARAM asked;
    LRESULT want;
  } widths[] = {{50, 120}, {200, 200}, {0, 120}};
  // The box is 120 wide, so 50 is raised to 120 and 200 is kept. Asking for 0 after that returns
  // to 120, not to the 200 set before.
  for (const auto& c : widths) {
    EXPECT_EQ(SendMessage(g_combo, CB_SETDROPPEDWIDTH, c.asked, 0), c.want) << c.asked;
    EXPECT_EQ(SendMessage(g_combo, CB_GETDROPPEDWIDTH, 0, 0), c.want) << c.asked;
  }

  // An empty box opens its list to the whole dropped height.
  HWND empty = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, 150, 10, 120, 150, parent, 61);
  RECT box, dropped;
  GetWindowRect(empty, &box);
  // This rectangle spans the box and its list together, so the part below the box is the height
  // the list should have. If the box ended at 160 and the rectangle at 280, the list would be 120
  // high.
  SendMessage(empty, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
  SendMessage(empty, CB_SHOWDROPDOWN, TRUE, 0);
  HWND list = DroppedComboList();
  ASSERT_TRUE(list);
  RECT lr;
  GetWindowRect(list, &lr);
  EXPECT_EQ(lr.bottom - lr.top, dropped.bottom - box.bottom);
  SendMessage(empty, CB_SHOWDROPDOWN, FALSE, 0);
}

// ---- Item heights ----

// The items of a list box and a combo box hold the whole of the glyphs of the 12-pixel
// Chinese face: each item's top row stays clear, so nothing is cut by the item above or by
// the highlight's edge, and no glyph reaches into the next item.
TEST_F(Conform, ItemsHoldTheWholeChineseGlyph) {
  HFONT song = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "\xCB\xCE\xCC\xE5");  // 宋体
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, song);
  TEXTMETRIC tm{};
  GetTextMetrics(screen, &tm);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);

  HWND lb = MakeChild(WC_LISTBOX, "", WS_BORDER | LBS_NOINTEGRALHEIGHT, 10, 10, 150, 100, parent, 50);
  SendMessage(lb, WM_SETFONT, reinterpret_cast<WPARAM>(song), TRUE);
  HWND cb = MakeChild(WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_VSCROLL, 170, 10, 150, 150, parent, 60);
  SendMessage(cb, WM_SETFONT, reinterpret_cast<WPARAM>(song), TRUE);
  // Both controls were given the font before being asked, so these heights follow from it.
  LRESULT itemH = SendMessage(lb, LB_GETITEMHEIGHT, 0, 0);
  EXPECT_GE(itemH, tm.tmHeight);
  EXPECT_EQ(SendMessage(cb, CB_GETITEMHEIGHT, 0, 0), itemH);
  // An index of -1 asks for the height of the selection field instead of a list item.
  EXPECT_GE(SendMessage(cb, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), itemH);

  const char* items[] = {"\xC9\xEE\xD6\xA4\xB3\xC9\xD6\xB8", "\xC9\xCF\xD6\xA4\xD6\xB8\xCA\xFD",
                         "\xBA\xE3\xC9\xFA\xD6\xB8\xCA\xFD"};  // 深证成指 上证指数 恒生指数
  for (const char* t : items) SendMessage(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
  // One item is highlighted so that both kinds of background are examined.
  SendMessage(lb, LB_SETCURSEL, 1, 0);
  PumpUntilIdle();
  HDC dc = GetDC(lb);
  for (int i = 0; i < 3; ++i) {
    RECT r;
    SendMessage(lb, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r));
    // The background is sampled near the right edge, beyond the short text, and anew for each item
    // because the selected one has another colour.
    COLORREF bg = GetPixel(dc, r.right - 2, r.top + 1);
    int inkRows = 0;
    bool inkOnTop = false;
    for (int y = r.top; y < r.bottom; ++y) {
      bool ink = false;
      for (int x = r.left; x < r.right - 4; ++x) ink |= GetPixel(dc, x, y) != bg;
      // A row counts once however many of its pixels differ. Ink in rows 2 to 13 makes 12, which
      // is enough for a tmHeight of 14.
      inkRows += ink;
      inkOnTop |= ink && y == r.top;
    }
    EXPECT_FALSE(inkOnTop) << "item " << i;
    EXPECT_GE(inkRows, tm.tmHeight - 2) << "item " << i;  // the glyphs are all there
  }
  ReleaseDC(lb, dc);
  DeleteObject(song);
}

}  // namespace
