// The rich edit's caret while text is added at the end, as a log does: it follows the
// insertion point, and the control moves it rather than making it again, so a caret the
// application hid stays hidden until the application shows it.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

class RichEditCaretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadLibrary("Riched20.dll");
    host = CreateWindowEx(0, "STATIC", "host", WS_POPUP | WS_VISIBLE, 50, 50, 420, 300, nullptr, nullptr, nullptr,
                          nullptr);
    edit = CreateWindowEx(0, RICHEDIT_CLASS, "", WS_CHILD | WS_VISIBLE | ES_MULTILINE, 10, 10, 300, 200, host, nullptr,
                          nullptr, nullptr);
    SetFocus(edit);
    PumpUntilIdle();
  }
  void TearDown() override {
    DestroyWindow(host);
    PumpUntilIdle();
  }
  void Append(const char* text) {
    LRESULT end = GetWindowTextLength(edit);
    SendMessage(edit, EM_SETSEL, end, end);
    SendMessage(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  }
  // Where the insertion point (the empty selection after a replacement) is drawn.
  POINT PosOfInsertionPoint() {
    CHARRANGE sel{};
    SendMessage(edit, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&sel));
    EXPECT_EQ(sel.cpMin, sel.cpMax);
    POINT p{};
    SendMessage(edit, EM_POSFROMCHAR, reinterpret_cast<WPARAM>(&p), sel.cpMax);
    return p;
  }
  COLORREF Pixel(POINT p) {
    HDC dc = GetDC(edit);
    COLORREF c = GetPixel(dc, p.x, p.y);
    ReleaseDC(edit, dc);
    return c;
  }
  HWND host = nullptr, edit = nullptr;
};

TEST_F(RichEditCaretTest, FollowsTheTextAddedAtTheEnd) {
  const char* lines[] = {"first line\r\n", "second", " and more\r\n"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Append(line);
    POINT caret{}, end = PosOfInsertionPoint();
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(caret.x, end.x);
    EXPECT_EQ(caret.y, end.y);
  }
}

TEST_F(RichEditCaretTest, ACaretTheApplicationHidStaysHiddenThroughChanges) {
  Append("a line\r\n");
  PumpUntilIdle();
  POINT caret{};
  ASSERT_TRUE(GetCaretPos(&caret));
  POINT inside{caret.x, caret.y + 2};
  const COLORREF shown = Pixel(inside);
  HideCaret(edit);
  const COLORREF paper = Pixel(inside);
  ASSERT_NE(shown, paper);
  for (const char* line : {"", "another line\r\n", "and one more\r\n"}) {
    SCOPED_TRACE(line);
    if (*line) Append(line);
    PumpUntilIdle();
    ASSERT_TRUE(GetCaretPos(&caret));
    EXPECT_EQ(Pixel(POINT{caret.x, caret.y + 2}), paper);
  }
  ShowCaret(edit);
  ASSERT_TRUE(GetCaretPos(&caret));
  EXPECT_EQ(Pixel(POINT{caret.x, caret.y + 2}), shown);
}

}  // namespace
