// Tips on a plain window (EnableToolTips): which tool a point hits and what its record says,
// the text asked of the window through TTN_NEEDTEXT once the mouse rests, a text the hit
// test makes itself, and the tip going when the mouse leaves the tools.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"

namespace {

constexpr UINT ID_FIRST = 201, ID_SECOND = 202, ID_HIDDEN = 203;

// A window with two buttons, a label and a hidden button; it answers tip texts by id and
// records who asked. With ownTool it also offers a tool of its own over its lower half,
// with a text it makes on the heap.
class CTipsWnd : public CWnd {
 public:
  std::vector<UINT_PTR> asked;  // idFrom of each TTN_NEEDTEXT
  bool ownTool = false;

  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
    if (ownTool && point.y >= 100) {
      if (pTI != nullptr) {
        pTI->hwnd = m_hWnd;
        pTI->uId = 77;
        pTI->rect = RECT{0, 100, 300, 200};
        pTI->lpszText = strdup("own tool");
      }
      return 77;
    }
    return CWnd::OnToolHitTest(point, pTI);
  }

 protected:
  afx_msg BOOL OnNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult) {
    asked.push_back(pNMHDR->idFrom);
    auto* pInfo = reinterpret_cast<NMTTDISPINFO*>(pNMHDR);
    int nID = ::GetDlgCtrlID(reinterpret_cast<HWND>(pNMHDR->idFrom));
    snprintf(pInfo->szText, sizeof pInfo->szText, "button %d", nID);
    pInfo->lpszText = pInfo->szText;
    *pResult = 0;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTipsWnd, CWnd)
  ON_NOTIFY_EX(TTN_NEEDTEXT, 0, OnNeedText)
END_MESSAGE_MAP()

// The framework's pump: every message goes through the pre-translation, where tips see the
// mouse, before it is dispatched; bounded, then whatever is left (paints, timers) as usual.
void Pump() {
  MSG msg;
  for (int i = 0; i < 500 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (AfxPreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  PumpUntilIdle();
}

class ToolTips : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wnd.CreateEx(0, AfxRegisterWndClass(0), "Tips", WS_POPUP | WS_VISIBLE, 100, 100, 300, 200, nullptr,
                             nullptr));
    auto add = [&](UINT nID, int x, DWORD visible, LPCSTR cls) {
      return ::CreateWindowEx(0, cls, "x", WS_CHILD | visible, x, 10, 60, 30, wnd.m_hWnd,
                              reinterpret_cast<HMENU>(UINT_PTR(nID)), nullptr, nullptr);
    };
    first = add(ID_FIRST, 10, WS_VISIBLE, "Button");
    second = add(ID_SECOND, 80, WS_VISIBLE, "Button");
    label = add(0xFFFF, 150, WS_VISIBLE, "Static");
    hidden = add(ID_HIDDEN, 220, 0, "Button");
    EXPECT_TRUE(wnd.EnableToolTips(TRUE));
    EXPECT_FALSE(wnd.EnableToolTips(TRUE));  // already
    PumpUntilIdle();
  }
  void TearDown() override {
    wnd.DestroyWindow();
    PumpUntilIdle();
  }
  // The thread's tip control: the tip pop-up owned by the window.
  HWND Tip() const {
    for (HWND h = ::FindWindowEx(nullptr, nullptr, TOOLTIPS_CLASS, nullptr); h;
         h = ::FindWindowEx(nullptr, h, TOOLTIPS_CLASS, nullptr))
      if (::GetWindow(h, GW_OWNER) == wnd.m_hWnd) return h;
    return nullptr;
  }
  void MoveTo(int x, int y) {
    CPoint pt(x, y);
    wnd.ClientToScreen(&pt);
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    Pump();
  }
  void Rest() {
    clock.Advance(2000);
    Pump();
  }

  QScopedFakeClock clock;
  CTipsWnd wnd;
  HWND first = nullptr, second = nullptr, label = nullptr, hidden = nullptr;
};

TEST_F(ToolTips, TheHitTestFindsVisibleChildrenWithAnId) {
  struct Case {
    CPoint point;
    INT_PTR answer;
    HWND tool;  // uId, with TTF_IDISHWND
  };
  const Case cases[] = {
      {{20, 20}, ID_FIRST, first},
      {{139, 39}, ID_SECOND, second},  // the last pixel inside
      {{140, 20}, -1, nullptr},        // between the buttons
      {{160, 20}, -1, nullptr},        // a label has no tip
      {{230, 20}, -1, nullptr},        // a hidden button has none
      {{20, 150}, -1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y);
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    EXPECT_EQ(wnd.OnToolHitTest(c.point, &ti), c.answer);
    if (c.answer == -1) {
      EXPECT_EQ(ti.hwnd, nullptr);
      continue;
    }
    EXPECT_EQ(ti.hwnd, wnd.m_hWnd);
    EXPECT_EQ(ti.uId, reinterpret_cast<UINT_PTR>(c.tool));
    EXPECT_EQ(ti.uFlags & TTF_IDISHWND, UINT(TTF_IDISHWND));
    EXPECT_EQ(ti.lpszText, LPSTR_TEXTCALLBACK);
  }
  EXPECT_EQ(wnd.OnToolHitTest(CPoint(20, 20), nullptr), ID_FIRST);  // no record wanted
}

TEST_F(ToolTips, TheWindowIsAskedForTheTextOnceTheMouseRests) {
  MoveTo(20, 20);
  EXPECT_TRUE(wnd.asked.empty()) << "not before the delay";
  HWND tip = Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(::IsWindowVisible(tip));
  Rest();
  EXPECT_EQ(wnd.asked, std::vector<UINT_PTR>{reinterpret_cast<UINT_PTR>(first)});
  EXPECT_TRUE(::IsWindowVisible(tip));

  // Over the second button the tool changes and the text with it.
  MoveTo(100, 20);
  Rest();
  ASSERT_EQ(wnd.asked.size(), 2u);
  EXPECT_EQ(wnd.asked[1], reinterpret_cast<UINT_PTR>(second));
  EXPECT_TRUE(::IsWindowVisible(tip));

  // Off the tools: the tip goes and stays away.
  MoveTo(20, 150);
  Rest();
  EXPECT_FALSE(::IsWindowVisible(tip));
  EXPECT_EQ(::SendMessage(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
  EXPECT_EQ(wnd.asked.size(), 2u);

  // Tips turned off: nothing is shown or asked any more.
  EXPECT_TRUE(wnd.EnableToolTips(FALSE));
  MoveTo(20, 20);
  Rest();
  EXPECT_FALSE(::IsWindowVisible(tip));
  EXPECT_EQ(wnd.asked.size(), 2u);
}

TEST_F(ToolTips, AToolOfTheWindowsOwnShowsTheTextItsHitTestMade) {
  wnd.ownTool = true;
  MoveTo(20, 150);
  Rest();
  HWND tip = Tip();
  ASSERT_NE(tip, nullptr);
  EXPECT_TRUE(::IsWindowVisible(tip));
  EXPECT_TRUE(wnd.asked.empty());  // the text came with the tool
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ASSERT_TRUE(::SendMessage(tip, TTM_ENUMTOOLS, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(ti.hwnd, wnd.m_hWnd);
  EXPECT_EQ(ti.uId, 77u);
  EXPECT_EQ(CRect(ti.rect), CRect(0, 100, 300, 200));
  char text[64] = "";
  ti.lpszText = text;
  ::SendMessage(tip, TTM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(&ti));
  EXPECT_STREQ(text, "own tool");  // the control keeps its own copy of the made text
}

}  // namespace

namespace {

TEST_F(ToolTips, ACancelledTipStaysDownUntilTheMouseReachesAnotherTool) {
  CWnd::CancelToolTips();  // no tip control yet: nothing to do
  MoveTo(20, 20);
  Rest();
  HWND tip = Tip();
  ASSERT_NE(tip, nullptr);
  ASSERT_TRUE(::IsWindowVisible(tip));

  CWnd::CancelToolTips();
  EXPECT_FALSE(::IsWindowVisible(tip));
  MoveTo(22, 22);  // resting on the same tool brings nothing back
  Rest();
  EXPECT_FALSE(::IsWindowVisible(tip));

  MoveTo(100, 20);
  Rest();
  EXPECT_TRUE(::IsWindowVisible(tip));
  EXPECT_EQ(wnd.asked.back(), reinterpret_cast<UINT_PTR>(second));

  // With the keys' tip: a tip tracked at a place goes too.
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_TRACK;
  ti.hwnd = wnd.m_hWnd;
  ti.uId = 9;
  ti.lpszText = const_cast<LPSTR>("tracked");
  ASSERT_TRUE(::SendMessage(tip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
  ::SendMessage(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  ASSERT_TRUE(::IsWindowVisible(tip));
  CWnd::CancelToolTips(TRUE);
  EXPECT_FALSE(::IsWindowVisible(tip));
  MoveTo(20, 20);  // the tracking ended, so the mouse's tips run again
  Rest();
  EXPECT_TRUE(::IsWindowVisible(tip));
}

}  // namespace
