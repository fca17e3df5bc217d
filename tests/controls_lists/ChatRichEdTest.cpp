// The log rich edit: the cut of old text, the caret after it, held lines, the focus and
// link clicks handed to the shell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CtlTestUtil.h"
#include "controls/periphery/ChatRichEd.h"

namespace {

// The edit is a child of a host window, which receives its notifications, beside a plain edit that
// can hold the focus. Shell requests go to a recording runner.
class ChatRichEdTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 300, 200), &host, 100));
    // A stamp would add nine characters to a line and upset the exact lengths tested below.
    edit.m_bTimeStamps = false;
    other = MakeChild("EDIT", "", WS_CHILD | WS_VISIBLE, 0, 210, 100, 20, host.m_hWnd, 101);
    // The runner captures this fixture, so TearDown must put the previous one back before the
    // fixture goes away. The answer 42 lies above 32, which ShellExecute uses to mean success.
    previous = QSetShellRunner([this](const QShellRequest& r) {
      opened.push_back(r.verb + " " + r.target);
      return INT_PTR{42};
    });
  }
  void TearDown() override {
    QSetShellRunner(previous);
    host.DestroyWindow();
    ResetAll();
  }
  CWnd host;
  CChatRichEd edit;
  HWND other = nullptr;
  QShellRunner previous;
  std::vector<std::string> opened;
};

TEST_F(ChatRichEdTest, CutsOnlyAboveTheLimitAndPutsTheCaretBack) {
  struct Case {
    long before;
    long after;  // text length after appending "x"
    long caret;
  };
  // At 125000 characters the appended one is simply added. At 125001 the text would reach 125002,
  // and 50000 are cut, leaving 75002.
  const Case cases[] = {
      {125000, 125001, 125001},
      {125001, 125001 + 1 - 50000, 125001},
  };
  for (const Case& c : cases) {
    edit.Clear();
    edit.SetWindowText(std::string(static_cast<size_t>(c.before), 'a').c_str());
    ASSERT_EQ(edit.GetTextLength(), c.before);
    edit.AppendLine("x", RGB(255, 0, 0));
    EXPECT_EQ(edit.GetTextLength(), c.after) << c.before;
    long start = 0, end = 0;
    edit.GetSel(start, end);
    // The expected caret cannot lie beyond the text: after the cut, 125001 is limited to the end,
    // 75002.
    EXPECT_EQ(start, std::min(c.caret, c.after)) << c.before;
    CString tail;
    edit.GetTextRange(static_cast<int>(c.after - 1), static_cast<int>(c.after), tail);
    EXPECT_STREQ(tail, "x");
  }
}

TEST_F(ChatRichEdTest, LinesCarryTheirColourAndTimeAndHeldLinesWait) {
  edit.AppendLine("red", RGB(255, 0, 0));
  edit.AppendLine("blue", RGB(0, 0, 255));
  EXPECT_EQ(TextOf(edit.m_hWnd), "redblue");
  CHARFORMAT cf{};
  cf.cbSize = sizeof cf;
  edit.SetSel(0, 1);
  edit.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, RGB(255, 0, 0));
  edit.SetSel(4, 5);
  edit.GetSelectionCharFormat(cf);
  EXPECT_EQ(cf.crTextColor, RGB(0, 0, 255));

  edit.Clear();
  edit.m_bTimeStamps = true;
  edit.AppendLine("t", 0);
  const std::string stamped = TextOf(edit.m_hWnd);
  // Eight characters of time, a space and the "t".
  ASSERT_EQ(stamped.size(), 10u);
  EXPECT_EQ(stamped[2], ':');
  EXPECT_EQ(stamped.substr(8), " t");

  edit.Clear();
  // While lines are held, AddLine leaves the text empty and queues the string instead.
  edit.m_bHolding = TRUE;
  edit.AddLine("held", RGB(1, 2, 3));
  EXPECT_EQ(edit.GetTextLength(), 0);
  ASSERT_EQ(edit.m_heldLines.GetCount(), 1);
  EXPECT_STREQ(edit.m_heldLines.GetHead(), "held");
}

TEST_F(ChatRichEdTest, TheFocusStaysWhereItWas) {
  ::SetFocus(other);
  edit.AddLine("line", 0);
  EXPECT_EQ(::GetFocus(), other);
}

TEST_F(ChatRichEdTest, ALinkClickOpensTheLinkText) {
  edit.AppendLine("see http://example.test/a now", 0);
  edit.SetSel(1, 2);
  struct Case {
    UINT msg;
    LRESULT result;
    size_t opened;
  };
  // The opened count is cumulative: the button press opens the link, the release is answered with
  // 1 but opens nothing more, and a move is left unhandled.
  const Case cases[] = {{WM_LBUTTONDOWN, 1, 1}, {WM_LBUTTONUP, 1, 1}, {WM_MOUSEMOVE, 0, 1}};
  for (const Case& c : cases) {
    ENLINK link{};
    link.nmhdr = {edit.m_hWnd, 100, EN_LINK};
    link.msg = c.msg;
    // The link's 21 characters start at 4, and the end, 25, is exclusive.
    link.chrg = {4, 25};
    // Sent to the host as the control would do; the framework reflects it to the edit, whose
    // answer comes back as the result.
    EXPECT_EQ(host.SendMessage(WM_NOTIFY, 100, reinterpret_cast<LPARAM>(&link)), c.result) << c.msg;
    EXPECT_EQ(opened.size(), c.opened);
  }
  EXPECT_EQ(opened[0], "open http://example.test/a");
  long start = 0, end = 0;
  edit.GetSel(start, end);
  // The selection made before the clicks must survive the reading of the link's text.
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 2);
}

}  // namespace
