// The edit control driven by typed text and keys as a user would: GBK characters stay
// whole, selection and the clipboard, the styles that filter input, the limit and the
// multi-line functions.
#include <gtest/gtest.h>

#include "CtlTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// GBK: "中" D6 D0, "文" CE C4.
const std::string kZhong = "\xD6\xD0";
const std::string kWen = "\xCE\xC4";

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override { parent = MakeParent(); }
  void TearDown() override { ResetAll(); }
  HWND Make(DWORD style, const char* text = "", int w = 200, int h = 24) {
    HWND e = MakeChild(WC_EDIT, text, WS_BORDER | style, 10, 10, w, h, parent, 100);
    SetFocus(e);
    PumpUntilIdle();
    Log().Clear();
    return e;
  }
  static std::pair<DWORD, DWORD> Sel(HWND e) {
    DWORD a = 0, b = 0;
    SendMessage(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    return {a, b};
  }
  HWND parent = nullptr;
};

TEST_F(EditTest, TypedGbkTextIsDeletedOneWholeCharacterAtATime) {
  HWND e = Make(ES_AUTOHSCROLL);
  InjectText("a\xE4\xB8\xAD\xE6\x96\x87z");  // a中文z
  PumpUntilIdle();
  EXPECT_EQ(TextOf(e), "a" + kZhong + kWen + "z");
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(6), DWORD(6)));

  Press(VK_BACK);  // z
  Press(VK_BACK);  // 文, both bytes
  EXPECT_EQ(TextOf(e), "a" + kZhong);
  Press(VK_LEFT);  // over 中 in one step
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(1), DWORD(1)));
  Press(VK_DELETE);  // 中, both bytes
  EXPECT_EQ(TextOf(e), "a");

  // Each change told the parent, update before change.
  std::vector<int> codes = Log().Codes(100);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 4 + 3);
  auto firstUpdate = std::find(codes.begin(), codes.end(), EN_UPDATE);
  auto firstChange = std::find(codes.begin(), codes.end(), EN_CHANGE);
  EXPECT_LT(firstUpdate, firstChange);

  // A selection that would split a character is moved onto a boundary.
  SetWindowText(e, ("x" + kZhong + "y").c_str());
  SendMessage(e, EM_SETSEL, 2, 3);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(1), DWORD(3)));
  Press(VK_BACK);
  EXPECT_EQ(TextOf(e), "xy");
}

TEST_F(EditTest, SelectionClipboardAndUndo) {
  HWND e = Make(ES_AUTOHSCROLL, "");
  InjectText("\xE4\xB8\xAD\xE6\x96\x87" "abc");  // 中文abc
  PumpUntilIdle();
  Press(VK_HOME);
  Press(VK_RIGHT, {VK_SHIFT});
  Press(VK_RIGHT, {VK_SHIFT});
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(4)));
  Press('C', {VK_CONTROL});
  Press(VK_END);
  Press('V', {VK_CONTROL});
  EXPECT_EQ(TextOf(e), kZhong + kWen + "abc" + kZhong + kWen);

  // Cut by Shift+Delete, paste by Shift+Insert.
  SendMessage(e, EM_SETSEL, 4, 7);
  Press(VK_DELETE, {VK_SHIFT});
  EXPECT_EQ(TextOf(e), kZhong + kWen + kZhong + kWen);
  Press(VK_HOME);
  Press(VK_INSERT, {VK_SHIFT});
  EXPECT_EQ(TextOf(e), "abc" + kZhong + kWen + kZhong + kWen);

  // Undo takes the last change back, and a second undo puts it again.
  Press('Z', {VK_CONTROL});
  EXPECT_EQ(TextOf(e), kZhong + kWen + kZhong + kWen);
  EXPECT_TRUE(SendMessage(e, EM_CANUNDO, 0, 0));
  SendMessage(e, WM_UNDO, 0, 0);
  EXPECT_EQ(TextOf(e), "abc" + kZhong + kWen + kZhong + kWen);

  // Mouse selection: press at the start, drag to the far right.
  ClickAt(e, 2, 8);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(0)));
  MouseDown(e, 2, 8);
  MoveTo(e, 190, 8);
  MouseUp(e, 190, 8);
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(0), DWORD(11)));

  // Ctrl+Right stops at the start of the next word.
  SetWindowText(e, "one two");
  Press(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(Sel(e), std::make_pair(DWORD(4), DWORD(4)));
  EXPECT_FALSE(SendMessage(e, EM_CANUNDO, 0, 0));  // new text forgets the undo
}

TEST_F(EditTest, StylesThatFilterInput) {
  struct Case {
    const char* name;
    DWORD style;
    const char* typed;  // UTF-8
    std::string expected;
  };
  const Case cases[] = {
      {"number takes digits only", ES_NUMBER, "1a2\xE4\xB8\xAD" "3", "123"},
      {"uppercase", ES_UPPERCASE, "abC\xE4\xB8\xAD", "ABC" + kZhong},
      {"lowercase", ES_LOWERCASE, "AbC", "abc"},
      {"read-only takes nothing", ES_READONLY, "abc", ""},
      {"password keeps the real text", ES_PASSWORD, "s3\xE4\xB8\xAD", "s3" + kZhong},
  };
  for (const Case& c : cases) {
    HWND e = Make(ES_AUTOHSCROLL | c.style);
    InjectText(c.typed);
    PumpUntilIdle();
    EXPECT_EQ(TextOf(e), c.expected) << c.name;
    DestroyWindow(e);
  }

  // A password edit shows stars and refuses to copy its text out.
  HWND pw = Make(ES_AUTOHSCROLL | ES_PASSWORD, "secret");
  EXPECT_EQ(SendMessage(pw, EM_GETPASSWORDCHAR, 0, 0), '*');
  SetWindowText(Make(ES_AUTOHSCROLL, "probe"), "probe");
  SendMessage(GetFocus(), EM_SETSEL, 0, -1);
  SendMessage(GetFocus(), WM_COPY, 0, 0);
  SendMessage(pw, EM_SETSEL, 0, -1);
  SendMessage(pw, WM_COPY, 0, 0);
  HWND target = Make(ES_AUTOHSCROLL);
  SendMessage(target, WM_PASTE, 0, 0);
  EXPECT_EQ(TextOf(target), "probe");
}

TEST_F(EditTest, LimitNeverSplitsACharacterAndSaysSo) {
  HWND e = Make(ES_AUTOHSCROLL);
  SendMessage(e, EM_LIMITTEXT, 5, 0);
  EXPECT_EQ(SendMessage(e, EM_GETLIMITTEXT, 0, 0), 5);
  InjectText("\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD");  // 中文中: 6 bytes
  PumpUntilIdle();
  EXPECT_EQ(TextOf(e), kZhong + kWen);
  EXPECT_NE(std::count(Log().notices.begin(), Log().notices.end(), Notice{WM_COMMAND, 100, EN_MAXTEXT, nullptr}), 0);
  InjectText("x");
  PumpUntilIdle();
  EXPECT_EQ(TextOf(e), kZhong + kWen + "x");
  InjectText("y");
  PumpUntilIdle();
  EXPECT_EQ(TextOf(e), kZhong + kWen + "x");
  // The program may set longer text than the user may type.
  SetWindowText(e, "1234567");
  EXPECT_EQ(TextOf(e), "1234567");

  // Without ES_AUTOHSCROLL a single line takes no more than it shows.
  HWND narrow = Make(0, "", 40);
  InjectText("wwwwwwwwwwwwwwwwwwww");
  PumpUntilIdle();
  std::string t = TextOf(narrow);
  EXPECT_FALSE(t.empty());
  EXPECT_LT(t.size(), 20u);
}

TEST_F(EditTest, MultiLineLinesWrapAndBreaks) {
  HWND e = Make(ES_MULTILINE | ES_WANTRETURN | WS_VSCROLL, "", 120, 80);
  InjectText("ab");
  Press(VK_RETURN);
  InjectText("\xE4\xB8\xAD" "cd");
  PumpUntilIdle();
  EXPECT_EQ(TextOf(e), "ab\r\n" + kZhong + "cd");
  EXPECT_EQ(SendMessage(e, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(SendMessage(e, EM_LINEINDEX, 1, 0), 4);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, 5, 0), 1);
  EXPECT_EQ(SendMessage(e, EM_LINELENGTH, 4, 0), 4);
  char buf[16] = {};
  WORD size = sizeof buf;
  memcpy(buf, &size, sizeof size);
  EXPECT_EQ(SendMessage(e, EM_GETLINE, 1, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_EQ(std::string(buf, 4), kZhong + "cd");

  // Up keeps the column; Backspace at a line's start joins the lines.
  Press(VK_HOME);
  Press(VK_UP);
  EXPECT_EQ(SendMessage(e, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
  Press(VK_DOWN);
  Press(VK_BACK);
  EXPECT_EQ(TextOf(e), "ab" + kZhong + "cd");

  // Long text wraps at spaces inside the width; the text itself keeps no soft breaks.
  std::string words;
  for (int i = 0; i < 12; ++i) words += "word ";
  SetWindowText(e, words.c_str());
  LRESULT lines = SendMessage(e, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  EXPECT_EQ(TextOf(e), words);
  for (LRESULT i = 1; i < lines; ++i) {
    LRESULT start = SendMessage(e, EM_LINEINDEX, i, 0);
    EXPECT_EQ(words.substr(start, 4), "word") << "line " << i;
  }
  // Chinese text breaks anywhere but before a closing mark: the character before it goes on
  // to the next line with it.
  const std::string z = kZhong + kZhong + kZhong + kZhong + kZhong;
  SetWindowText(e, z.c_str());
  const int w = GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 2, 0)) - GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 0, 0));
  HWND narrow = Make(ES_MULTILINE, "", 5 * w + w / 2 + 2 * GET_X_LPARAM(SendMessage(e, EM_POSFROMCHAR, 0, 0)) + 2, 80);
  for (const auto& [text, second] : {std::pair{z + z, 10}, {z + "\xA1\xA3" + z, 8}, {z + "\xA3\xAC", 8}}) {
    SetWindowText(narrow, text.c_str());
    EXPECT_EQ(SendMessage(narrow, EM_LINEINDEX, 1, 0), second) << text;
  }
  DestroyWindow(narrow);
  // More lines than fit: the caret's line is scrolled into view.
  std::string many;
  for (int i = 0; i < 20; ++i) many += "line\r\n";
  SetWindowText(e, many.c_str());
  SendMessage(e, EM_SETSEL, many.size(), many.size());
  SendMessage(e, EM_SCROLLCARET, 0, 0);
  EXPECT_GT(SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0), 10);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(e, SB_VERT, &si);
  EXPECT_EQ(si.nMax, 20);
  EXPECT_EQ(si.nPos, SendMessage(e, EM_GETFIRSTVISIBLELINE, 0, 0));
}

TEST_F(EditTest, ProgramMessagesReplaceSelAndPositions) {
  HWND e = Make(ES_AUTOHSCROLL, "hello");
  SendMessage(e, EM_SETSEL, 1, 3);
  SendMessage(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(kZhong.c_str()));
  EXPECT_EQ(TextOf(e), "h" + kZhong + "lo");
  EXPECT_TRUE(SendMessage(e, EM_GETMODIFY, 0, 0));
  EXPECT_EQ(Log().Codes(100), (std::vector<int>{EN_UPDATE, EN_CHANGE}));
  // Single-line text keeps its line breaks.
  SetWindowText(e, "one\r\ntwo");
  EXPECT_EQ(TextOf(e), "one\r\ntwo");
  // Positions and characters map both ways.
  LRESULT p = SendMessage(e, EM_POSFROMCHAR, 2, 0);
  LRESULT back = SendMessage(e, EM_CHARFROMPOS, 0, MAKELPARAM(LOWORD(p), HIWORD(p) + 2));
  EXPECT_EQ(LOWORD(back), 2);
  EXPECT_EQ(SendMessage(e, EM_POSFROMCHAR, 99, 0), -1);
  // Focus notifications.
  Log().Clear();
  SetFocus(parent);
  SetFocus(e);
  EXPECT_EQ(Log().Codes(100), (std::vector<int>{EN_KILLFOCUS, EN_SETFOCUS}));
}

}  // namespace
