// Message maps: window messages found from the derived class to its bases, commands routed
// with CCmdUI, notifications reflected to the controls that sent them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// Most handlers here write a short tag into one shared log when they run, and the tests compare
// that log with the exact sequence they expect, so both who handled a message and in what order
// are checked. Messages go out with SendMessage, which returns only after the handler has run, so
// the log is complete by then. The fixture empties the log before each test, and later steps clear
// it again to see their own calls alone. The second half sends a parent window the notifications
// its child control would cause.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// The system picks the number for the name at run time; the static keeps it, so later calls skip
// the registration.
UINT RegisteredTestMessage() {
  static UINT message = RegisterWindowMessage("QuelboAfxTestMessage");
  return message;
}
// Zero until SetUp fills it in, which happens before a test creates its window.
UINT g_registered = 0;

class CBaseWnd : public CWnd {
 public:
  // Starts at -1 so that a window that never got WM_SIZE differs from one sized to width 0.
  int sizeCx = -1;

 protected:
  afx_msg void OnSize(UINT, int cx, int) {
    sizeCx = cx;
    Log().push_back("base:size");
  }
  afx_msg void OnTimer(UINT_PTR id) { Log().push_back("base:timer" + std::to_string(id)); }
  // The result depends on wParam, so the sender can tell that both the argument and the return
  // value made the trip: 41 gives 42.
  afx_msg LRESULT OnUser(WPARAM wParam, LPARAM) {
    Log().push_back("base:user");
    return LRESULT(wParam) + 1;
  }
  afx_msg void OnCmdBase() { Log().push_back("base:cmd100"); }
  // TRUE would end the routing here, but the derived class has its own entry for 101, so
  // "base:ex101" must not show up in the log.
  afx_msg BOOL OnCmdEx(UINT id) {
    Log().push_back("base:ex" + std::to_string(id));
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseWnd, CWnd)
  ON_WM_SIZE()
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 1, OnUser)
  ON_COMMAND(100, OnCmdBase)
  ON_COMMAND_EX(101, OnCmdEx)
END_MESSAGE_MAP()

class CDerivedWnd : public CBaseWnd {
 public:
  // Both flags are read afresh at each update, so a test can change them between two commands.
  BOOL enable102 = TRUE;
  BOOL check102 = FALSE;

 protected:
  // Overrides the base class's entry for the same message.
  afx_msg void OnTimer(UINT_PTR id) {
    Log().push_back("derived:timer" + std::to_string(id));
    // Only id 2 is passed on, by an ordinary call to the base class: timer 1 leaves one entry,
    // timer 2 leaves two with the derived one first.
    if (id == 2) CBaseWnd::OnTimer(id);
  }
  afx_msg LRESULT OnRegistered(WPARAM, LPARAM lParam) {
    Log().push_back("derived:registered");
    return lParam * 2;
  }
  // One handler serves 102 to 104, so the id it is given is the only way to tell the commands
  // apart.
  afx_msg void OnRange(UINT id) { Log().push_back("derived:range" + std::to_string(id)); }
  // Declines: the command goes on to the next command target, not to the base class's entry.
  afx_msg BOOL OnCmdExDerived(UINT id) {
    Log().push_back("derived:ex" + std::to_string(id));
    return FALSE;
  }
  // This runs for an explicit DoUpdate and also before command 102 itself, which is how enable102
  // can stop OnRange from being called.
  afx_msg void OnUpdate102(CCmdUI* pCmdUI) {
    pCmdUI->Enable(enable102);
    pCmdUI->SetCheck(check102);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedWnd, CBaseWnd)
  ON_WM_TIMER()
  ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
  ON_COMMAND_RANGE(102, 104, OnRange)
  ON_COMMAND_EX(101, OnCmdExDerived)
  ON_UPDATE_COMMAND_UI(102, OnUpdate102)
END_MESSAGE_MAP()

struct AfxWindowTest : ::testing::Test {
  void SetUp() override {
    g_registered = RegisteredTestMessage();
    Log().clear();
  }
  void TearDown() override {
    // Queued messages are drained first, then the temporary wrapper objects are released, so
    // neither leaks into the next test.
    PumpUntilIdle();
    AfxUnlockTempMaps(TRUE);
  }
};

TEST_F(AfxWindowTest, WindowMessagesAreFoundFromTheDerivedClassToItsBases) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "derived", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr,
                           nullptr));
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  // An overlapped window hears WM_SIZE at its first showing; the base class handles it.
  ::ShowWindow(wnd.m_hWnd, SW_SHOWNOACTIVATE);
  // The client width is the window's 200 less one sizing frame on the left and one on the right.
  EXPECT_EQ(wnd.sizeCx, 200 - 2 * GetSystemMetrics(SM_CXSIZEFRAME));

  Log().clear();
  // No timer is set; the message is sent directly with the timer id as wParam.
  wnd.SendMessage(WM_TIMER, 1);
  wnd.SendMessage(WM_TIMER, 2);
  EXPECT_EQ(wnd.SendMessage(WM_USER + 1, 41), 42);
  EXPECT_EQ(wnd.SendMessage(g_registered, 0, 21), 42);
  EXPECT_EQ(Log(), (std::vector<std::string>{"derived:timer1", "derived:timer2", "base:timer2", "base:user",
                                             "derived:registered"}));
  // Messages nobody maps reach the window's previous procedure.
  wnd.SetWindowText("renamed");
  CString text;
  wnd.GetWindowText(text);
  EXPECT_EQ(text, "renamed");
  wnd.DestroyWindow();
  EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST_F(AfxWindowTest, CommandsAreRoutedAndCmdUIDecidesWhetherTheyRun) {
  CDerivedWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "cmd", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr));
  Log().clear();
  struct Case {
    UINT id;
    std::vector<std::string> log;
  };
  // 101 logs only the derived entry although the base class maps it too. 105 lies just past the
  // 102 to 104 range and has no entry, so its log stays empty.
  const Case cases[] = {
      {100, {"base:cmd100"}},
      {101, {"derived:ex101"}},
      {103, {"derived:range103"}},
      {105, {}},
  };
  for (const Case& c : cases) {
    Log().clear();
    // A zero high word and a zero lParam mark the command as coming from a menu, not from a
    // control.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
    EXPECT_EQ(Log(), c.log) << "command " << c.id;
  }

  Log().clear();
  // The return value tells whether the command was handled: OnCmdExDerived answers FALSE for 101,
  // while a plain ON_COMMAND handler such as the one for 100 counts as handled.
  EXPECT_FALSE(wnd.OnCmdMsg(101, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(wnd.OnCmdMsg(100, CN_COMMAND, nullptr, nullptr));

  // A menu command whose element is disabled now is not run.
  wnd.enable102 = FALSE;
  Log().clear();
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(102, 0), 0);
  EXPECT_TRUE(Log().empty());
  wnd.enable102 = TRUE;
  wnd.SendMessage(WM_COMMAND, MAKEWPARAM(102, 0), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"derived:range102"}));

  // CCmdUI: the update handler's answer, and disabling when nobody handles a command.
  struct CRecordingCmdUI : CCmdUI {
    // -1 stands for "never called", which neither TRUE nor FALSE could show.
    int enabled = -1, checked = -1;
    void Enable(BOOL bOn) override {
      enabled = bOn;
      // DoUpdate reads this flag to learn whether a handler has already decided the state, so an
      // override of Enable has to set it itself.
      m_bEnableChanged = TRUE;
    }
    void SetCheck(int nCheck) override { checked = nCheck; }
  };
  CRecordingCmdUI ui;
  ui.m_nID = 102;
  wnd.check102 = TRUE;
  EXPECT_TRUE(ui.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(ui.enabled, TRUE);
  EXPECT_EQ(ui.checked, 1);

  CRecordingCmdUI handled, orphan;
  handled.m_nID = 100;  // has a command handler, no update handler: enabled (again)
  orphan.m_nID = 999;   // nobody: disabled
  // FALSE means that no update handler was found. Because the second argument is TRUE, DoUpdate
  // then calls Enable itself, with TRUE or FALSE depending on whether a command handler exists.
  EXPECT_FALSE(handled.DoUpdate(&wnd, TRUE));
  EXPECT_FALSE(orphan.DoUpdate(&wnd, TRUE));
  EXPECT_EQ(handled.enabled, TRUE);
  EXPECT_EQ(orphan.enabled, FALSE);
  wnd.DestroyWindow();
}

// ---- Reflection ----

constexpr int kChildId = 7;
constexpr UINT kNotifyCode = 0x1234;

class CReflectingChild : public CWnd {
 public:
  BOOL keepClicks = FALSE;
  HBRUSH brush = nullptr;

 protected:
  afx_msg BOOL OnClickedReflect() {
    Log().push_back("child:clicked");
    // The test sets this answer to choose whether the parent is asked after the child.
    return keepClicks;
  }
  afx_msg void OnNotifyReflect(NMHDR* pNMHDR, LRESULT* pResult) {
    Log().push_back("child:notify" + std::to_string(pNMHDR->code));
    *pResult = 77;
  }
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor) {
    Log().push_back("child:ctlcolor" + std::to_string(nCtlColor));
    // The text colour is changed only along with a brush, since a null brush means the child gives
    // no answer.
    if (brush) pDC->SetTextColor(RGB(255, 0, 0));
    return brush;
  }
  afx_msg void HScroll(UINT nSBCode, UINT nPos) {
    Log().push_back("child:hscroll" + std::to_string(nSBCode) + "," + std::to_string(nPos));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingChild, CWnd)
  ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClickedReflect)
  ON_NOTIFY_REFLECT(kNotifyCode, OnNotifyReflect)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_HSCROLL_REFLECT()
END_MESSAGE_MAP()

class CParentWnd : public CWnd {
 protected:
  afx_msg void OnChildClicked() { Log().push_back("parent:clicked"); }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    Log().push_back("parent:ctlcolor");
    // This call is what offers the message to the child; without it the log would stop at
    // "parent:ctlcolor".
    return CWnd::OnCtlColor(pDC, pWnd, nCtlColor);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CParentWnd, CWnd)
  ON_BN_CLICKED(kChildId, OnChildClicked)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST_F(AfxWindowTest, ControlsHandleTheNotificationsTheyCause) {
  CParentWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr));
  CReflectingChild child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, kChildId));

  // ON_CONTROL_REFLECT_EX: TRUE keeps it, FALSE lets the parent's map see it too.
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
  EXPECT_EQ(Log(), (std::vector<std::string>{"child:clicked", "parent:clicked"}));
  child.keepClicks = TRUE;
  Log().clear();
  parent.SendMessage(WM_COMMAND, MAKEWPARAM(kChildId, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
  EXPECT_EQ(Log(), (std::vector<std::string>{"child:clicked"}));

  // WM_NOTIFY with its result.
  Log().clear();
  // The first member names the sending window, and that is the control the notification is
  // reflected to.
  NMHDR hdr{child.m_hWnd, kChildId, kNotifyCode};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, kChildId, reinterpret_cast<LPARAM>(&hdr)), 77);
  EXPECT_EQ(Log(), (std::vector<std::string>{"child:notify" + std::to_string(kNotifyCode)}));

  // WM_CTLCOLOR...: the parent's handler passes to its base, which asks the child; a child
  // without a brush leaves the answer to the default procedure.
  CClientDC dc(&parent);
  Log().clear();
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  child.brush = red;
  EXPECT_EQ(reinterpret_cast<HBRUSH>(parent.SendMessage(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc.m_hDC),
                                                        reinterpret_cast<LPARAM>(child.m_hWnd))),
            red);
  // The child set the colour through the CDC it was handed, and it shows here because both wrap
  // the same device context.
  EXPECT_EQ(dc.GetTextColor(), RGB(255, 0, 0));
  // The 6 is CTLCOLOR_STATIC, the distance of WM_CTLCOLORSTATIC from the first of the WM_CTLCOLOR
  // messages; the button message below gives 3 in the same way.
  EXPECT_EQ(Log(), (std::vector<std::string>{"parent:ctlcolor", "child:ctlcolor6"}));
  child.brush = nullptr;
  Log().clear();
  LRESULT fallback = parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.m_hDC),
                                        reinterpret_cast<LPARAM>(child.m_hWnd));
  EXPECT_EQ(fallback, DefWindowProc(parent.m_hWnd, WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc.m_hDC),
                                    reinterpret_cast<LPARAM>(child.m_hWnd)));
  EXPECT_EQ(Log(), (std::vector<std::string>{"parent:ctlcolor", "child:ctlcolor3"}));
  DeleteObject(red);

  // A scroll message from the child, with no handler in the parent's own map.
  Log().clear();
  parent.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 33), reinterpret_cast<LPARAM>(child.m_hWnd));
  // SB_THUMBTRACK is 5 and travels in the low word, the position 33 in the high word.
  EXPECT_EQ(Log(), (std::vector<std::string>{"child:hscroll5,33"}));
  parent.DestroyWindow();
  EXPECT_EQ(child.m_hWnd, nullptr);  // destroyed with its parent, detached on WM_NCDESTROY
}

}  // namespace
