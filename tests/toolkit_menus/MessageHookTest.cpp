// Hook sinks on a plain window: chain order, consumption, rewritten parameters, typed
// dispatch, double attachment and the teardown when the window is destroyed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkMessageHook.h"

namespace {

const UINT kProbe = WM_USER + 10;

std::vector<std::string> g_log;  // "sink:message" lines and "wnd:lParam" for the window itself

LRESULT CALLBACK WatchedProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kProbe) {
    g_log.push_back("wnd:" + std::to_string(lParam));
    return 7;
  }
  if (message == WM_NCDESTROY) g_log.push_back("wnd:ncdestroy");
  return DefWindowProc(hWnd, message, wParam, lParam);
}

HWND CreateWatched() {
  static ATOM atom = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = WatchedProc;
    wc.lpszClassName = "TkHookWatched";
    return RegisterClass(&wc);
  }();
  (void)atom;
  return CreateWindow("TkHookWatched", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
}

// A sink that logs what it sees; it may consume kProbe (with a result) or add to its lParam.
class CLogSink : public CTkMessageHook {
 public:
  explicit CLogSink(std::string name, bool typed = false) : CTkMessageHook(typed), m_name(std::move(name)) {}
  bool OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) override {
    if (message == kProbe) {
      g_log.push_back(m_name + ":" + std::to_string(lParam));
      lParam += m_add;
      if (m_consume) {
        lResult = m_result;
        return true;
      }
      return false;
    }
    return CTkMessageHook::OnHookedMessage(lResult, hWnd, message, wParam, lParam);
  }
  void OnHookedNcDestroy() override { g_log.push_back(m_name + ":ncdestroy"); }
  void OnHookAttached(HWND) override { ++m_attached; }
  void OnHookDetached(HWND) override { ++m_detached; }

  std::string m_name;
  bool m_consume = false;
  LRESULT m_result = 0;
  LPARAM m_add = 0;
  int m_attached = 0, m_detached = 0;
};

// A sink that relies on the default dispatch and only overrides the command handler.
class CCommandSink : public CTkMessageHook {
 public:
  explicit CCommandSink(bool typed) : CTkMessageHook(typed) {}
  bool OnHookedCommand(LRESULT&, HWND, UINT nNotifyCode, UINT nID, HWND) override {
    seen.push_back({nNotifyCode, nID});
    return false;
  }
  std::vector<std::pair<UINT, UINT>> seen;
};

class CSelfDeletingSink : public CLogSink {
 public:
  CSelfDeletingSink(std::string name, int* deleted) : CLogSink(std::move(name)), m_deleted(deleted) {}
  ~CSelfDeletingSink() override { ++*m_deleted; }
  bool IsSelfDeleting() override { return true; }
  int* m_deleted;
};

class MessageHook : public testing::Test {
 protected:
  void SetUp() override {
    g_log.clear();
    hWnd = CreateWatched();
    ASSERT_TRUE(hWnd);
  }
  void TearDown() override {
    if (IsWindow(hWnd)) DestroyWindow(hWnd);
  }
  HWND hWnd = nullptr;
};

}  // namespace

TEST_F(MessageHook, ChainOrderConsumptionAndRewrittenParameters) {
  struct Case {
    const char* name;
    bool cConsumes;  // the at-front sink "c" consumes with result 5
    LRESULT result;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      // c is attached at the front after a and b; each adds 1, 10, 100 to lParam on the way.
      {"all pass", false, 7, {"c:0", "a:100", "b:101", "wnd:111"}},
      {"first consumes", true, 5, {"c:0"}},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.name);
    g_log.clear();
    HWND w = CreateWatched();
    CLogSink a("a"), b("b"), c("c");
    a.m_add = 1;
    b.m_add = 10;
    c.m_add = 100;
    c.m_consume = tc.cConsumes;
    c.m_result = 5;
    ASSERT_TRUE(a.HookWindow(w));
    ASSERT_TRUE(b.HookWindow(w));
    ASSERT_TRUE(c.HookWindow(w, false, true));
    EXPECT_EQ(SendMessage(w, kProbe, 0, 0), tc.result);
    EXPECT_EQ(g_log, tc.log);
    a.UnhookAllWindows();
    b.UnhookAllWindows();
    c.UnhookAllWindows();
    DestroyWindow(w);
  }
}

TEST_F(MessageHook, AttachAndDetachRules) {
  CLogSink a("a");
  EXPECT_FALSE(a.HookWindow(nullptr));
  EXPECT_FALSE(a.HookWindow(reinterpret_cast<HWND>(0x7777)));  // not a window
  EXPECT_FALSE(a.HookWindow(nullptr, true));
  EXPECT_TRUE(a.HookWindow(hWnd, true));  // never attached: nothing to do
  EXPECT_EQ(a.m_detached, 0);

  ASSERT_TRUE(a.HookWindow(hWnd));
  ASSERT_TRUE(a.HookWindow(hWnd, false, true));  // twice: one entry, one notice
  EXPECT_EQ(a.m_attached, 1);
  SendMessage(hWnd, kProbe, 0, 3);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:3", "wnd:3"}));
  std::vector<HWND> windows;
  a.GetHookedWindows(windows);
  EXPECT_EQ(windows, std::vector<HWND>{hWnd});

  // Detached, the window stays subclassed but the sink sees nothing more.
  ASSERT_TRUE(a.HookWindow(hWnd, true));
  EXPECT_EQ(a.m_detached, 1);
  EXPECT_FALSE(a.IsHookedOn(hWnd));
  g_log.clear();
  EXPECT_EQ(SendMessage(hWnd, kProbe, 0, 4), 7);
  EXPECT_EQ(g_log, std::vector<std::string>{"wnd:4"});
}

TEST_F(MessageHook, TypedDispatchOnlyWithItsFlag) {
  for (bool typed : {false, true}) {
    SCOPED_TRACE(typed);
    CCommandSink sink(typed);
    ASSERT_TRUE(sink.HookWindow(hWnd));
    SendMessage(hWnd, WM_COMMAND, MAKEWPARAM(1234, 2), 0);
    if (typed)
      EXPECT_EQ(sink.seen, (std::vector<std::pair<UINT, UINT>>{{2, 1234}}));
    else
      EXPECT_TRUE(sink.seen.empty());
    sink.HookWindow(hWnd, true);
  }
}

TEST_F(MessageHook, PreviousProcedureAndCurrentMessageInsideAHandler) {
  // A sink that answers kProbe itself by asking the window's own procedure with other
  // parameters, after sending another message to the window from inside its handler.
  class CForwarder : public CTkMessageHook {
   public:
    bool OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM&, LPARAM& lParam) override {
      if (message != kProbe || lParam != 1) return false;
      SendMessage(hWnd, kProbe, 0, 2);  // nested: its own current message
      lResult = CallPreviousProc(0, 40) + CallPreviousProcCurrent();
      return true;
    }
  } fwd;
  ASSERT_TRUE(fwd.HookWindow(hWnd));
  EXPECT_EQ(SendMessage(hWnd, kProbe, 0, 1), 14);
  EXPECT_EQ(g_log, (std::vector<std::string>{"wnd:2", "wnd:40", "wnd:1"}));
  fwd.HookWindow(hWnd, true);
}

TEST_F(MessageHook, DestroyingTheWindowTellsEverySinkAndDeletesSelfDeletingOnes) {
  int deleted = 0;
  CLogSink keeper("k");
  keeper.m_consume = true;  // a sink that consumes what it watches still sees the end
  auto* once = new CSelfDeletingSink("s", &deleted);
  HWND other = CreateWatched();
  ASSERT_TRUE(keeper.HookWindow(hWnd));
  ASSERT_TRUE(once->HookWindow(hWnd));
  ASSERT_TRUE(once->HookWindow(other));

  DestroyWindow(hWnd);
  EXPECT_EQ(g_log, (std::vector<std::string>{"k:ncdestroy", "s:ncdestroy", "wnd:ncdestroy"}));
  EXPECT_FALSE(keeper.IsHookedOn(hWnd));
  EXPECT_EQ(keeper.m_detached, 0);  // the teardown does not detach one by one
  // Still in the other window's chain: it lives on until it leaves that one too.
  EXPECT_EQ(deleted, 0);
  EXPECT_TRUE(once->IsHookedOn(other));
  DestroyWindow(other);
  EXPECT_EQ(deleted, 1);

  // Detaching a self-deleting sink from its only window deletes it.
  HWND third = CreateWatched();
  auto* leaving = new CSelfDeletingSink("l", &deleted);
  ASSERT_TRUE(leaving->HookWindow(third));
  leaving->HookWindow(third, true);
  EXPECT_EQ(deleted, 2);
  DestroyWindow(third);
}

TEST_F(MessageHook, AFrameworkWindowKeepsItsObjectThroughHookAndTeardown) {
  // A frame window object that deletes itself when its window ends, watched by a sink that
  // changes the texts set on it.
  class CRenamer : public CTkMessageHook {
   public:
    bool OnHookedMessage(LRESULT&, HWND, UINT message, WPARAM&, LPARAM& lParam) override {
      if (message == WM_SETTEXT) lParam = reinterpret_cast<LPARAM>("hooked");
      return false;
    }
  } renamer;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame"));
  HWND hFrame = frame->m_hWnd;
  ASSERT_TRUE(renamer.HookWindow(hFrame));
  frame->SetWindowText("plain");
  CString text;
  frame->GetWindowText(text);
  EXPECT_EQ(std::string(static_cast<LPCSTR>(text)), "hooked");
  EXPECT_EQ(CWnd::FromHandlePermanent(hFrame), frame);
  ::DestroyWindow(hFrame);  // the object goes with its window
  EXPECT_FALSE(IsWindow(hFrame));
  EXPECT_FALSE(renamer.IsHookedOn(hFrame));
}
