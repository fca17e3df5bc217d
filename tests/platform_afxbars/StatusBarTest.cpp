// The status bar in a frame: panes from indicators, the frame's prompts in the message pane,
// idle updates of the panes, and its place along the frame's bottom edge.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/platform.h"
#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/StatusBar.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// A frame whose handlers update the overwrite and record indicators as a test asks.
class CPanesFrame : public CFrameWnd {
 public:
  std::function<void(CCmdUI*)> onOvr;
  int nRecUpdates = 0;

 protected:
  afx_msg void OnUpdateOvr(CCmdUI* pCmdUI) {
    if (onOvr) onOvr(pCmdUI);
  }
  afx_msg void OnUpdateRec(CCmdUI*) { ++nRecUpdates; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPanesFrame, CFrameWnd)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_OVR, OnUpdateOvr)
  ON_UPDATE_COMMAND_UI(ID_INDICATOR_REC, OnUpdateRec)
END_MESSAGE_MAP()

const char kReady[] = "\xbe\xcd\xd0\xf7";  // 就绪

const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_OVR, ID_INDICATOR_REC};

class StatusBar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CPanesFrame;  // deletes itself with its window
    ASSERT_TRUE(frame->Create(nullptr, "Status", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(50, 50, 650, 450)));
    hframe = frame->m_hWnd;
    ASSERT_TRUE(bar.Create(frame));
    ASSERT_TRUE(bar.SetIndicators(kIndicators, 4));
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  void TearDown() override {
    if (::IsWindow(hframe)) frame->DestroyWindow();
    PumpUntilIdle();
  }
  // What the control shows in a part.
  std::string Shown(int nPart) {
    char buf[256] = {};
    bar.SendMessage(SB_GETTEXT, WPARAM(nPart), reinterpret_cast<LPARAM>(buf));
    return buf;
  }
  void IdleUpdate() { frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE); }

  CPanesFrame* frame = nullptr;
  HWND hframe = nullptr;
  CStatusBar bar;
};

TEST_F(StatusBar, IndicatorsMakePanesNamedAndSizedByTheirStrings) {
  EXPECT_EQ(bar.GetDlgCtrlID(), AFX_IDW_STATUS_BAR);
  EXPECT_EQ(frame->GetMessageBar(), &bar);
  ASSERT_EQ(bar.GetCount(), 4);
  struct Case {
    int nIndex;
    UINT nID;
    UINT nStyle;
    const char* text;
  } cases[] = {
      {0, ID_SEPARATOR, SBPS_STRETCH | SBPS_NOBORDERS, kReady},  // the frame's first prompt
      {1, ID_INDICATOR_CAPS, SBPS_NORMAL, "CAP"},
      {2, ID_INDICATOR_OVR, SBPS_NORMAL, "OVR"},
      {3, ID_INDICATOR_REC, SBPS_NORMAL, "REC"},
  };
  CClientDC dc(nullptr);
  ::SelectObject(dc.GetSafeHdc(), ::GetStockObject(DEFAULT_GUI_FONT));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nIndex);
    UINT nID = 99, nStyle = 99;
    int cx = -1;
    bar.GetPaneInfo(c.nIndex, nID, nStyle, cx);
    EXPECT_EQ(nID, c.nID);
    EXPECT_EQ(nStyle, c.nStyle);
    EXPECT_EQ(bar.CommandToIndex(c.nID), c.nIndex);
    EXPECT_EQ(bar.GetItemID(c.nIndex), c.nID);
    EXPECT_EQ(std::string(bar.GetPaneText(c.nIndex)), c.text);
    EXPECT_EQ(Shown(c.nIndex), c.text);
    EXPECT_EQ(cx, c.nID == ID_SEPARATOR ? 0 : dc.GetTextExtent(c.text, 3).cx);
  }
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_NUM), -1);
  // The fixed panes sit at the right end; the message pane takes the rest and follows the
  // frame's width.
  CRect client, first, last;
  bar.GetClientRect(&client);
  bar.GetItemRect(0, &first);
  bar.GetItemRect(3, &last);
  EXPECT_EQ(last.right, client.right);
  EXPECT_EQ(first.left, 0);
  const int wide = first.Width();
  frame->SetWindowPos(nullptr, 0, 0, 700, 400, SWP_NOMOVE | SWP_NOZORDER);
  PumpUntilIdle();
  bar.GetItemRect(0, &first);
  EXPECT_EQ(first.Width(), wide + 100);
}

TEST_F(StatusBar, AnIndicatorWithoutAStringFailsAndKeepsThePanesBeforeIt) {
  const UINT ids[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, 0x7A11, ID_INDICATOR_NUM};
  EXPECT_FALSE(bar.SetIndicators(ids, 4));
  EXPECT_EQ(bar.GetCount(), 3);
  EXPECT_EQ(bar.CommandToIndex(ID_INDICATOR_NUM), -1);
  EXPECT_EQ(std::string(bar.GetPaneText(1)), "CAP");
}

TEST_F(StatusBar, FramePromptsGoToTheMessagePane) {
  frame->SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>("abc"));
  EXPECT_EQ(Shown(0), "abc");
  EXPECT_EQ(Shown(1), "CAP");  // the indicators keep theirs
  frame->SetMessageText(AFX_IDS_IDLEMESSAGE);
  const std::string ready = kReady;
  EXPECT_EQ(std::string(bar.GetPaneText(0)), ready);
  EXPECT_EQ(Shown(0), ready);
  CString text;
  bar.GetWindowText(text);
  EXPECT_EQ(std::string(text), ready);
}

TEST_F(StatusBar, IdleUpdatesSetTheStateOfPanes) {
  struct Case {
    const char* name;
    std::function<void(CCmdUI*)> handler;
    UINT nStyle;        // SBPS_DISABLED | SBPS_POPOUT bits after the update
    const char* shown;  // what the control shows
    const char* kept;   // the pane's text
  } cases[] = {
      {"enabled", [](CCmdUI* p) { p->Enable(TRUE); }, 0, "OVR", "OVR"},
      {"disabled", [](CCmdUI* p) { p->Enable(FALSE); }, SBPS_DISABLED, "", "OVR"},
      {"checked", [](CCmdUI* p) { p->SetCheck(1); }, SBPS_POPOUT, "OVR", "OVR"},
      {"new text", [](CCmdUI* p) { p->SetText("12:30"); }, 0, "12:30", "12:30"},
      {"no handler work", [](CCmdUI* p) { p->ContinueRouting(); }, 0, "OVR", "OVR"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bar.SetPaneInfo(2, ID_INDICATOR_OVR, SBPS_NORMAL, 40);
    bar.SetPaneText(2, "OVR");
    frame->onOvr = c.handler;
    IdleUpdate();
    EXPECT_EQ(bar.GetPaneStyle(2) & (SBPS_DISABLED | SBPS_POPOUT), c.nStyle);
    EXPECT_EQ(Shown(2), c.shown);
    EXPECT_EQ(std::string(bar.GetPaneText(2)), c.kept);
  }
  // The caps-lock indicator follows the key's toggle: blank, not removed, while it is off.
  const bool on = (::GetKeyState(VK_CAPITAL) & 1) != 0;
  EXPECT_EQ(Shown(1), on ? "CAP" : "");
  InjectKeyPress(VK_CAPITAL);
  PumpUntilIdle();
  IdleUpdate();
  EXPECT_EQ(Shown(1), on ? "" : "CAP");
  EXPECT_EQ(std::string(bar.GetPaneText(1)), "CAP");
  InjectKeyPress(VK_CAPITAL);
  PumpUntilIdle();
  EXPECT_GT(frame->nRecUpdates, 0);
  // A hidden bar is not updated.
  const int before = frame->nRecUpdates;
  bar.ShowWindow(SW_HIDE);
  IdleUpdate();
  EXPECT_EQ(frame->nRecUpdates, before);
}

TEST_F(StatusBar, TheFrameLaysItAlongTheBottomAtItsOwnHeight) {
  CRect client, rect;
  frame->GetClientRect(&client);
  bar.GetWindowRect(&rect);
  frame->ScreenToClient(&rect);
  const CSize size = bar.CalcFixedLayout(TRUE, TRUE);
  EXPECT_EQ(size.cx, 32767);
  EXPECT_GT(size.cy, 12);
  EXPECT_EQ(rect, CRect(0, client.bottom - size.cy, client.right, client.bottom));
}

}  // namespace
