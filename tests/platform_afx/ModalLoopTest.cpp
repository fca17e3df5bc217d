// RunModalLoop: idle messages while waiting, ended by EndModalLoop or by the window going.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// Modal loops and the message pump are run for real on the test's own thread. The modal window
// counts its idle messages and then posts itself kEnd, whose handler either ends the loop with a
// result or destroys the window; its owner records what it is told meanwhile. The last test feeds
// key presses through the pump to see which window gets them.
constexpr UINT kEnd = WM_USER + 2;

class CModalWnd : public CWnd {
 public:
  std::vector<LPARAM> kicks;
  bool destroyInstead = false;

 protected:
  // Counts 0 and 1 ask for more idle time; count 2 posts kEnd and stops, so kicks ends up as 0, 1,
  // 2.
  afx_msg LRESULT OnKickIdle(WPARAM, LPARAM lCount) {
    kicks.push_back(lCount);
    if (lCount < 2) return TRUE;  // more idle work
    PostMessage(kEnd);
    return FALSE;
  }
  afx_msg LRESULT OnEnd(WPARAM, LPARAM) {
    if (destroyInstead)
      DestroyWindow();
    else
      EndModalLoop(7);
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalWnd, CWnd)
  ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
  ON_MESSAGE(kEnd, OnEnd)
END_MESSAGE_MAP()

class COwnerWnd : public CWnd {
 public:
  // Counts only the messages sent on behalf of a dialog-style loop.
  int enterIdle = 0;
  HWND who = nullptr;

 protected:
  afx_msg void OnEnterIdle(UINT nWhy, CWnd* pWho) {
    if (nWhy == MSGF_DIALOGBOX) ++enterIdle;
    who = pWho->m_hWnd;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(COwnerWnd, CWnd)
  ON_WM_ENTERIDLE()
END_MESSAGE_MAP()

TEST(AfxModalLoop, IdleMessagesThenEndModalLoopGivesTheResult) {
  COwnerWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
  CModalWnd modal;
  ASSERT_TRUE(modal.CreateEx(0, AfxRegisterWndClass(0), "modal", WS_CHILD, 0, 0, 50, 50, owner.m_hWnd, nullptr));
  PumpUntilIdle();

  EXPECT_EQ(modal.RunModalLoop(), 7);
  EXPECT_EQ(modal.kicks, (std::vector<LPARAM>{0, 1, 2}));
  EXPECT_EQ(owner.enterIdle, 1);
  EXPECT_EQ(owner.who, modal.m_hWnd);
  // Both loop flags must be cleared once the loop returns, or the window would still count as
  // modal.
  EXPECT_EQ(modal.m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL), 0u);

  // A window that goes away ends its loop too.
  modal.destroyInstead = true;
  modal.kicks.clear();
  // WM_KICKIDLE still arrives with this flag, and the test relies on it, since OnKickIdle is what
  // posts kEnd.
  modal.RunModalLoop(MLF_NOIDLEMSG);
  EXPECT_EQ(modal.m_hWnd, nullptr);
  EXPECT_EQ(owner.enterIdle, 1);  // MLF_NOIDLEMSG: the owner was not told
  owner.DestroyWindow();
  AfxUnlockTempMaps(TRUE);
}

}  // namespace

namespace {

class CKeyParent : public CWnd {
 public:
  int eaten = 0;
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5) {
      ++eaten;
      // TRUE consumes the message before it is dispatched, so F5 never reaches the child's
      // OnKeyDown.
      return TRUE;
    }
    return FALSE;
  }
};

class CKeyChild : public CWnd {
 public:
  std::vector<UINT> keys;

 protected:
  afx_msg void OnKeyDown(UINT nChar, UINT, UINT) { keys.push_back(nChar); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyChild, CWnd)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST(AfxPump, PreTranslateMessageWalksFromTheTargetUpItsParents) {
  CKeyParent parent;
  ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "keys", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                              nullptr));
  CKeyChild child;
  ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 50, 50), &parent, 1));
  PumpUntilIdle();
  child.SetFocus();
  InjectKeyPress(VK_F5);
  InjectKeyPress(VK_F6);
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) ASSERT_TRUE(AfxPumpMessage());
  EXPECT_EQ(parent.eaten, 1);
  EXPECT_EQ(child.keys, (std::vector<UINT>{VK_F6}));
  parent.DestroyWindow();
  AfxUnlockTempMaps(TRUE);
}

}  // namespace
