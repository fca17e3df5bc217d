// The push button with a menu, driven by injected mouse and keys: split parts, the keyboard
// press, the side a docked bar opens the menu on, auto-change mode and a menu that cannot open.
#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "TkTestUtil.h"
#include "toolkit/menus/buttons/TkButton.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "toolkit/menus/popup/TkPopupBaseWnd.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// Alpha and Beta are consecutive because the message map enables them as one range.
constexpr UINT kButtonID = 4100, kAlphaID = 4101, kBetaID = 4102;

// Logs the commands it receives and may refuse to let menus open.
class CButtonTestFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  bool bCancelMenus = false;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // A WM_COMMAND with a window handle in lParam comes from a control, so this logs what the
    // button sends. Commands from menus and accelerators carry 0 there and go on to the frame
    // class.
    if (message == WM_COMMAND && lParam) {
      commands.push_back(LOWORD(wParam));
      *pResult = 0;
      return TRUE;
    }
    if (message == CTkPopupMenuWnd::g_nMsgPrepareMenu) {
      // wParam points at the menu's PrepareMenuInfo, and the cancel flag written there keeps the
      // menu from opening.
      if (bCancelMenus) reinterpret_cast<PrepareMenuInfo*>(wParam)->nFlags = PrepareMenuInfo::cancel;
      return TRUE;
    }
    return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
  }
  // MFC disables menu items for which it finds no handler. This one keeps Alpha and Beta enabled,
  // so the tests can choose them.
  afx_msg void OnUpdateItems(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CButtonTestFrame, CFrameWnd)
ON_UPDATE_COMMAND_UI_RANGE(kAlphaID, kBetaID, OnUpdateItems)
END_MESSAGE_MAP()

void Pump() {
  // Several rounds, because handling one message may post others.
  for (int i = 0; i < 3; ++i) PumpUntilIdle();
}

CPoint ScreenPoint(CWnd* pWnd, int x, int y) {
  CPoint pt(x, y);
  pWnd->ClientToScreen(&pt);
  return pt;
}

// A key as the program's message loop hands it on: offered to the windows' PreTranslateMessage
// first, then dispatched unless one of them took it.
void Key(HWND hWnd, UINT message, UINT vk) {
  // For a release the top two bits are set, meaning that the key was down and is going up. The 1
  // is the repeat count, and in a press the clear bit 30 marks a first press and not a repeat.
  MSG msg{hWnd, message, vk, message == WM_KEYUP ? LPARAM(0xC0000001) : LPARAM(1), 0, {0, 0}};
  if (!AfxPreTranslateMessage(&msg)) ::DispatchMessage(&msg);
  Pump();
}

void Click(CPoint pt) {
  // The move comes first, so the pointer is already over the target when the button goes down.
  InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
  InjectMouse(pt.x, pt.y, WM_LBUTTONDOWN);
  InjectMouse(pt.x, pt.y, WM_LBUTTONUP);
  Pump();
}

}  // namespace

class TkButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedAnimation = TkPopupGlobalSettings().nDefaultAnimation;
    // With no animation a menu is complete as soon as it opens. The setting is global, so its old
    // value is kept and put back in TearDown.
    TkPopupGlobalSettings().nDefaultAnimation = TKANIM_NONE;
    // Not deleted by the fixture: a CFrameWnd deletes itself when its window is destroyed.
    frame = new CButtonTestFrame;
    ASSERT_TRUE(frame->Create(nullptr, "buttons", WS_OVERLAPPEDWINDOW, CRect(0, 0, 500, 400)));
    frame->ShowWindow(SW_SHOW);
    // Buttons and menus look their commands up in this profile, so it has to exist before a test
    // creates a button.
    TkCmdManager()->CreateProfile("buttontest", frame->m_hWnd);
    Pump();
  }
  void TearDown() override {
    // The order matters: an open menu is ended while its button still exists, the buttons go
    // before the window that holds them, and the bars go after the frame's window.
    CancelPopupMenuTracking();
    Pump();
    for (CTkButton* b : buttons) delete b;
    if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    for (CTkControlBar* bar : bars) delete bar;
    // Moves the pointer off the 500 by 400 frame, so the next test does not begin with it over a
    // button.
    InjectMouse(1200, 1000, WM_MOUSEMOVE);
    Pump();
    TkCmdManager()->RemoveAll();
    TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
    TkPopupGlobalSettings().nDefaultAnimation = savedAnimation;
  }
  // A button with a two-command menu in `parent` (the frame when none).
  CTkButton* NewButton(bool bSplit, CWnd* parent = nullptr, CRect rc = CRect(40, 40, 160, 70)) {
    auto* b = new CTkButton;
    buttons.push_back(b);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(b->Create("Go", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, rc, parent ? parent : frame, kButtonID));
    HMENU hBar = ::CreateMenu(), hPopup = ::CreatePopupMenu();
    ::AppendMenu(hPopup, MF_STRING, kAlphaID, "&Alpha");
    ::AppendMenu(hPopup, MF_STRING, kBetaID, "&Beta");
    ::AppendMenu(hBar, MF_POPUP, UINT_PTR(hPopup), "menu");
    // The button's CMenu takes over the bar and destroys it together with the popup inside it.
    b->m_menu.Attach(hBar);
    b->SetSplit(bSplit);
    Pump();
    return b;
  }
  // Null while no menu is being tracked.
  CTkPopupMenuWnd* Tracked() const { return TkPopupMenuTrackingState().m_pTopMenu; }

  CButtonTestFrame* frame = nullptr;
  std::vector<CTkButton*> buttons;
  std::vector<CTkControlBar*> bars;  // deleted after the frame's window
  int savedAnimation = 0;
};

TEST_F(TkButtonTest, SplitButtonBodyCommandsAndDropDownPartOpensTheMenu) {
  CTkButton* b = NewButton(true);
  CRect body, drop;
  b->GetParts(body, drop);
  EXPECT_EQ(drop.Width(), 11);
  EXPECT_EQ(body.right, drop.left);
  const struct {
    CPoint pt;
    int part;
  } hits[] = {{CPoint(5, 5), 1}, {CPoint(drop.left, 5), 2}, {CPoint(drop.right - 1, 5), 2}, {CPoint(200, 5), 0}};
  // Part 1 is the body, 2 the drop-down and 0 a miss. The right edge is exclusive, so right - 1 is
  // the last column that hits, and x = 200 lies outside the 120-pixel button.
  for (const auto& h : hits) EXPECT_EQ(b->HitTest(h.pt), h.part) << h.pt.x;

  Click(ScreenPoint(b, body.CenterPoint().x, body.CenterPoint().y));
  EXPECT_EQ(frame->commands, std::vector<UINT>{kButtonID});
  EXPECT_FALSE(IsPopupMenuTracking());

  Click(ScreenPoint(b, drop.CenterPoint().x, drop.CenterPoint().y));
  EXPECT_TRUE(IsPopupMenuTracking());
  // The one command is from the click on the body; the drop-down part opens the menu and sends
  // none.
  EXPECT_EQ(frame->commands.size(), 1u);
}

TEST_F(TkButtonTest, SpaceShowsThePressAndItsReleaseOpensTheMenuOnItsFirstItem) {
  CTkButton* b = NewButton(false);
  b->SetFocus();
  Pump();
  Key(b->m_hWnd, WM_KEYDOWN, VK_SPACE);
  // The key going down shows the press and nothing more, as the menu waits for the release.
  EXPECT_TRUE(b->m_bPressedLook && b->m_bKeyboardPress);
  EXPECT_FALSE(IsPopupMenuTracking());
  Key(b->m_hWnd, WM_KEYUP, VK_SPACE);
  EXPECT_FALSE(b->m_bPressedLook || b->m_bKeyboardPress);
  ASSERT_TRUE(IsPopupMenuTracking());
  // Opened from the keyboard, the menu starts with its first item current, ready for the arrow
  // keys.
  EXPECT_EQ(Tracked()->GetCurrentIndex(), 0);
  EXPECT_TRUE(frame->commands.empty());
}

TEST_F(TkButtonTest, MenuOfAButtonOnALeftDockedBarOpensToItsRight) {
  auto* bar = new CTkControlBar;
  bars.push_back(bar);
  ASSERT_TRUE(bar->Create("Tools", frame, 0xE901));
  // Both the bar and the frame must allow docking before the bar is docked, and the layout pass
  // then gives it the place that the menu's position depends on.
  bar->EnableDocking(CBRS_ALIGN_ANY);
  EnableFrameDocking(frame);
  frame->DockControlBar(bar, AFX_IDW_DOCKBAR_LEFT);
  frame->RecalcLayout();
  Pump();
  CTkButton* b = NewButton(false, bar, CRect(4, 30, 60, 56));
  ASSERT_TRUE(b->TrackButtonMenu(false));
  // Without auto-change the call returns while the menu is still open, so the menu can be
  // inspected here.
  CTkPopupMenuWnd* menu = Tracked();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->GetTrackFlags() & PMTF_ALIGN_MASK, DWORD(PMTF_ALIGN_RIGHT));
  CRect rcButton, rcMenu = menu->GetContentArea();
  b->GetWindowRect(&rcButton);
  menu->ClientToScreen(&rcMenu);
  // The content area is brought to screen coordinates for this comparison, which allows an overlap
  // of one pixel with the button.
  EXPECT_GE(rcMenu.left, rcButton.right - 1);
  CancelPopupMenuTracking();
  Pump();
}

TEST_F(TkButtonTest, AutoChangeTakesTheChosenCommandsIdAndText) {
  CTkButton* b = NewButton(false);
  // In auto-change mode TrackButtonMenu does not return until the menu has ended, so the timer
  // that supplies the keys has to run before the call.
  b->m_bAutoChange = b->m_bAutoChangeTextAndIcon = 1;
  // The modal tracking waits on real time: Down, then Enter, every 60 ms until it ends.
  ::SetTimer(frame->m_hWnd, 77, 60, [](HWND hWnd, UINT, UINT_PTR, DWORD) {
    // A timer callback cannot capture the fixture, so it asks the global tracking state for the
    // menu.
    CTkPopupMenuWnd* menu = TkPopupMenuTrackingState().m_pTopMenu;
    if (!menu) {
      ::KillTimer(hWnd, 77);
      return;
    }
    // Down is sent until item 1, Beta, is current, and then Enter chooses it.
    InjectKeyPress(menu->GetCurrentIndex() == 1 ? VK_RETURN : VK_DOWN);
  });
  EXPECT_TRUE(b->TrackButtonMenu(false));
  ::KillTimer(frame->m_hWnd, 77);
  Pump();
  EXPECT_EQ(b->GetDlgCtrlID(), int(kBetaID));
  // The button has already taken over Beta's id when it sends its command, so the frame receives
  // that and not kButtonID.
  EXPECT_EQ(frame->commands, std::vector<UINT>{kBetaID});
  CTkCommandItem* cmd = TkCmdManager()->GetCommand("buttontest", kBetaID);
  ASSERT_NE(cmd, nullptr);
  CString text;
  b->GetWindowText(text);
  // The short text is preferred, and the menu text stands in when it is empty.
  EXPECT_EQ(text, cmd->m_strShortText.IsEmpty() ? cmd->m_strMenuText : cmd->m_strShortText);
  EXPECT_EQ(b->m_hHoverIcon, nullptr);  // the command has no icon
}

TEST_F(TkButtonTest, AMenuThatCannotOpenAnswersFalseAndSendsNothing) {
  CTkButton* b = NewButton(false);
  frame->bCancelMenus = true;
  // Both ways of opening are refused, the direct call and the click, and the click does not fall
  // back to sending the button's command.
  EXPECT_FALSE(b->TrackButtonMenu(false));
  EXPECT_FALSE(IsPopupMenuTracking());
  Click(ScreenPoint(b, 10, 10));
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_TRUE(frame->commands.empty());
}
