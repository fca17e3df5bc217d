// The news-library page: the hosted window's place, keys passed on from forwarding records,
// and the one close call to the outside news library when the page ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/RegisteredMessages.h"
#include "frames/ChildFrame.h"
#include "views/info/NewsLibraryView.h"
#include "tests/HeadlessPageProgram.h"

namespace {
// The list is shared by all pages and outlives them, so a test clears it before it counts keys.
std::vector<UINT>& PageKeys() {
  static std::vector<UINT> keys;
  return keys;
}
}  // namespace

// A news page that records the keys it is sent instead of acting on them.
class CTestViewSpecial : public CViewSpecial {
  DECLARE_DYNCREATE(CTestViewSpecial)
 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // These two messages end here, so a forwarded Escape is noted without acting on the page under
    // test. Everything else, window creation included, still runs through the real view.
    if (message == WM_KEYDOWN || message == WM_CHAR) {
      PageKeys().push_back(UINT(wParam));
      return 0;
    }
    return CViewSpecial::WindowProc(message, wParam, lParam);
  }
};
IMPLEMENT_DYNCREATE(CTestViewSpecial, CViewSpecial)

namespace {

class NewsPage : public HeadlessPageProgram {
 protected:
  NewsPage() : HeadlessPageProgram(800, 600) {}
  void SetUp() override {
    HeadlessPageProgram::SetUp();
    // The process id in the name keeps test processes that run side by side from writing into one
    // log.
    m_strLog = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/newsstub-" +
               std::to_string(::getpid()) + ".log";
    // The stub appends, so lines left by an earlier run would count as calls of this test.
    std::remove(m_strLog.c_str());
    ::setenv("QEVNEWS_STUB_LOG", m_strLog.c_str(), 1);
    AddPageTemplate(26040, RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CTestViewSpecial));
  }
  void TearDown() override {
    // The base tear-down comes first, while the variable is still set: a library call made as the
    // pages end goes to this log, which is then removed.
    HeadlessPageProgram::TearDown();
    ::unsetenv("QEVNEWS_STUB_LOG");
    std::remove(m_strLog.c_str());
  }
  CViewSpecial* OpenNewsPage() {
    CKPChildFrame* pFrame = OpenPageByTemplate(26040, TRUE);
    if (!pFrame) return nullptr;
    PumpUntilIdle();
    return DYNAMIC_DOWNCAST(CViewSpecial, pFrame->GetActiveView());
  }
  // A log that was never written cannot be opened and gives an empty list, which is how a test
  // sees that no call was made.
  std::vector<std::string> StubCalls() const {
    std::vector<std::string> lines;
    std::ifstream in(m_strLog);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  std::string m_strLog;
};

// The forwarding record: a window message, its wParam and lParam at bytes 6, 10 and 14.
std::vector<BYTE> ForwardRecord(UINT nMessage, INT32 wValue, INT32 lValue) {
  // 6 bytes of head and three 4-byte values make 18. The values are copied as bytes because
  // offsets 6, 10 and 14 are not aligned for INT32.
  std::vector<BYTE> record(18, 0);
  const INT32 values[3] = {INT32(nMessage), wValue, lValue};
  std::memcpy(record.data() + 6, values, sizeof values);
  return record;
}

TEST_F(NewsPage, HostedWindowReachesPastTheBorder) {
  CViewSpecial* pView = OpenNewsPage();
  ASSERT_NE(pView, nullptr);
  CWnd hosted;
  ASSERT_TRUE(hosted.Create(nullptr, "news", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), pView, 1));
  pView->SetHostedWindow(&hosted);
  CRect client, place;
  pView->GetClientRect(&client);
  hosted.GetWindowRect(&place);
  pView->ScreenToClient(&place);
  // In the view's client coordinates, a client of 800 by 560 would give (-4, -4, 802, 562).
  EXPECT_EQ(place, CRect(-4, -4, client.Width() + 2, client.Height() + 2));
  // The view lets go of the window first, since hosted is a local that ends with this test.
  pView->SetHostedWindow(nullptr);
  hosted.DestroyWindow();
}

TEST_F(NewsPage, ForwardsEscapeAndCharsButNothingElse) {
  CViewSpecial* pView = OpenNewsPage();
  ASSERT_NE(pView, nullptr);
  PageKeys().clear();
  std::vector<BYTE> escape = ForwardRecord(WM_KEYDOWN, VK_ESCAPE, 0);
  std::vector<BYTE> other = ForwardRecord(WM_KEYDOWN, 'A', 0);
  std::vector<BYTE> mouse = ForwardRecord(WM_LBUTTONDOWN, 0, 0);
  EXPECT_EQ(pView->OnCommData(g_nMsgCommData, reinterpret_cast<LPARAM>(escape.data())), 1);
  EXPECT_EQ(pView->OnCommData(g_nMsgCommData, reinterpret_cast<LPARAM>(other.data())), 0);
  EXPECT_EQ(pView->OnCommData(g_nMsgCommData, reinterpret_cast<LPARAM>(mouse.data())), 0);
  EXPECT_EQ(PageKeys(), std::vector<UINT>{VK_ESCAPE});
  std::vector<BYTE> chars = ForwardRecord(WM_CHAR, 'x', 1);
  EXPECT_EQ(pView->OnCommData(g_nMsgCommData, reinterpret_cast<LPARAM>(chars.data())), 1);
  EXPECT_EQ(PageKeys(), (std::vector<UINT>{VK_ESCAPE, 'x'}));
  // The Escape record that was forwarded above is turned down under message number 0: the
  // registered message is needed too.
  EXPECT_EQ(pView->OnCommData(0, reinterpret_cast<LPARAM>(escape.data())), 0);
}

TEST_F(NewsPage, EndingThePageTellsTheLibraryToCloseOnce) {
  ASSERT_NE(OpenNewsPage(), nullptr);
  EXPECT_TRUE(StubCalls().empty());
  CloseAllPages();
  // size 0, the close word 2, code 0, the buffer's own address as the context
  EXPECT_EQ(StubCalls(), std::vector<std::string>{"0 2 0 1"});
  // The binding is gone with the page, so nothing of the library is held between pages.
  EXPECT_EQ(NewsLibraryBinding(), nullptr);
}

}  // namespace
