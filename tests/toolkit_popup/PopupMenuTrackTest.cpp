// Tracked popup menus driven end to end by injected mouse and keyboard input through the thread
// hooks, with the fake clock: selection, mnemonics, sub-menus, closing, scrolling, expanding,
// command delivery and the status line.
#include "PopupTestSupport.h"
#include "TkTestUtil.h"
#include "platform/win/TimerClock.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/commands/TkSoundPlayer.h"

namespace {

// Input that a hook swallows leaves no message behind: a pump can end before it gets to what
// the hook posted, so the queue is pumped until it stays empty.
void Pump() {
  for (int i = 0; i < 3; ++i) PumpUntilIdle();
}

class CCountingSoundPlayer : public CTkSoundPlayer {
 public:
  std::vector<int> played;
  void PlayMenuSound(int nKind) override { played.push_back(nKind); }
};

}  // namespace

// Each test's clock starts later than the last one's ended, as time does.
DWORD NextClockStart() {
  static DWORD start = 1000;
  start += 1000000;
  return start;
}

class PopupTrackTest : public PopupMenuTest {
 protected:
  void SetUp() override {
    PopupMenuTest::SetUp();
    savedAnimation = TkPopupGlobalSettings().nDefaultAnimation;
    TkPopupGlobalSettings().nDefaultAnimation = TKANIM_NONE;
    TkSetSoundPlayer(&sounds);
    target->SetFocus();
    Pump();
  }
  void TearDown() override {
    CancelPopupMenuTracking();
    Pump();
    TkSetSoundPlayer(nullptr);
    TkPopupGlobalSettings().nDefaultAnimation = savedAnimation;
    InjectMouse(1200, 1000, WM_MOUSEMOVE);
    Pump();
    PopupMenuTest::TearDown();
  }
  // Tracks a menu resource at a point; the opening shows its content after one tick.
  CTkPopupMenuWnd* Track(UINT nMenuID, DWORD flags = 0, CPoint pt = CPoint(100, 100), int* pnResult = nullptr) {
    auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
    EXPECT_TRUE(menu->LoadMenu(target->m_hWnd, nMenuID));
    EXPECT_TRUE(menu->TrackPopupMenu(flags, pt.x, pt.y, nullptr, 0, nullptr, pnResult));
    Tick(30);
    return menu;
  }
  // Time passes in steps of at most 15 ms, so that every timer tick is seen.
  void Tick(DWORD ms) {
    while (ms) {
      const DWORD step = std::min<DWORD>(ms, 15);
      clock.Advance(step);
      Pump();
      ms -= step;
    }
  }
  void Press(UINT vk) {
    Tick(25);
    InjectKeyPress(vk);
    Pump();
    Tick(30);  // an animation started by the key runs its tick
  }
  // Moves the mouse to the centre of a menu's item (or button).
  void Hover(CTkPopupMenuWnd* menu, int nIndex) {
    CRect rc;
    ASSERT_TRUE(menu->GetItemRect(nIndex, rc));
    menu->ClientToScreen(&rc);
    InjectMouse(rc.CenterPoint().x, rc.CenterPoint().y, WM_MOUSEMOVE);
    Pump();
  }
  // A click (button down and up) on the centre of a menu's item.
  void Click(CTkPopupMenuWnd* menu, int nIndex) {
    CRect rc;
    ASSERT_TRUE(menu->GetItemRect(nIndex, rc));
    menu->ClientToScreen(&rc);
    InjectMouse(rc.CenterPoint().x, rc.CenterPoint().y, WM_LBUTTONDOWN);
    InjectMouse(rc.CenterPoint().x, rc.CenterPoint().y, WM_LBUTTONUP);
  }
  std::vector<std::string> TakeLog() {
    std::vector<std::string> l = target->log;
    target->log.clear();
    return l;
  }
  CTkPopupMenuWnd* Active() const { return TkPopupMenuTrackingState().m_pActiveMenu; }

  QScopedFakeClock clock{NextClockStart()};
  CCountingSoundPlayer sounds;
  int savedAnimation = 0;
};

// What reached the target besides the menu's own notices (prompts, preparing, closing, expanding).
std::vector<std::string> WithoutPrompts(std::vector<std::string> log) {
  log.erase(std::remove_if(log.begin(), log.end(),
                           [](const std::string& s) {
                             return s.rfind("prompt", 0) == 0 || s == "prepare" || s == "closed" || s == "expanded";
                           }),
            log.end());
  return log;
}

bool Heard(const std::vector<std::string>& log, const char* what) {
  return std::find(log.begin(), log.end(), what) != log.end();
}

TEST_F(PopupTrackTest, EnterDeliversTheCommandToTheTarget) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  ASSERT_TRUE(IsPopupMenuTracking());
  EXPECT_EQ(Active(), menu);
  EXPECT_EQ(sounds.played, std::vector<int>{TKSOUND_MENU_POPUP});
  TakeLog();
  Press(VK_DOWN);
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  Press(VK_RETURN);
  EXPECT_FALSE(IsPopupMenuTracking());
  const std::vector<std::string> log = TakeLog();
  EXPECT_EQ(WithoutPrompts(log), (std::vector<std::string>{"menu message 2001", "command 2001"}));
  EXPECT_TRUE(Heard(log, "closed"));
  EXPECT_EQ(sounds.played.back(), TKSOUND_MENU_COMMAND);
  EXPECT_EQ(TkLastDeliveredCommand().strText, CString("\xB4\xF2\xBF\xAA(&O)..."));
}

TEST_F(PopupTrackTest, ArrowsWrapAndSkipDisabledItems) {
  // Expanded: 1 Open, 2 Save, 4 Print, 5 Disabled (skipped), 6 More, 8 Rarely used, 9 Exit.
  CTkPopupMenuWnd* menu = Track(IDM_POPUP, PMTF_EXPANDED);
  const struct {
    UINT key;
    int current;
  } steps[] = {{VK_DOWN, 1}, {VK_DOWN, 2}, {VK_DOWN, 4}, {VK_DOWN, 6}, {VK_DOWN, 8}, {VK_DOWN, 9},
               {VK_DOWN, 1}, {VK_UP, 9},   {VK_UP, 8},   {VK_NEXT, 8}, {VK_SPACE, 8}};
  for (const auto& step : steps) {
    Press(step.key);
    EXPECT_EQ(menu->GetCurrentIndex(), step.current) << "after key " << step.key;
  }
  EXPECT_TRUE(IsPopupMenuTracking());
}

TEST_F(PopupTrackTest, PageKeysSelectOnlyTheFirstItem) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  Press(VK_NEXT);
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  Press(VK_DOWN);
  Press(VK_NEXT);  // an item is selected: nothing
  EXPECT_EQ(menu->GetCurrentIndex(), 2);
}

TEST_F(PopupTrackTest, DownPastTheLastItemExpandsTheMenu) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  ASSERT_FALSE(menu->IsItemDisplayed(8));
  Press(VK_UP);  // from none: the first item
  Press(VK_UP);  // wraps to Exit, the last one shown
  EXPECT_EQ(menu->GetCurrentIndex(), 9);
  Press(VK_DOWN);  // the expand button: the rarely used item appears
  Tick(200);
  EXPECT_TRUE(menu->IsItemDisplayed(8));
  EXPECT_TRUE(menu->GetMenuFlags() & TKPM_EXPANDED);
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  EXPECT_EQ(sounds.played.back(), TKSOUND_MENU_EXPANDED);
}

TEST_F(PopupTrackTest, CtrlDownExpands) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  InjectKey(VK_CONTROL, true);
  Pump();
  Press(VK_DOWN);
  InjectKey(VK_CONTROL, false);
  Pump();
  EXPECT_TRUE(menu->IsItemDisplayed(8));
  EXPECT_TRUE(IsPopupMenuTracking());
}

TEST_F(PopupTrackTest, Mnemonics) {
  auto* menu = new CTkPopupMenuWnd;
  ASSERT_TRUE(menu->CreatePopupMenu(target->m_hWnd));
  menu->InsertItem(ID_PM_SAVE);  // &Save
  menu->InsertSpecItem(ID_PM_PRINT, -1, "&Alpha");
  menu->InsertSpecItem(ID_PM_EXIT, -1, "&Another");
  ASSERT_TRUE(menu->TrackPopupMenu(0, 100, 100));
  Tick(30);
  TakeLog();
  Press('A');  // two items answer to A: the first is selected, nothing runs
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  Press('A');  // and again: the next one
  EXPECT_EQ(menu->GetCurrentIndex(), 2);
  Press('Z');  // no item
  EXPECT_EQ(menu->GetCurrentIndex(), 2);
  EXPECT_TRUE(WithoutPrompts(TakeLog()).empty());
  Press('S');  // a single match runs at once
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_EQ(WithoutPrompts(TakeLog()), (std::vector<std::string>{"menu message 2002", "command 2002"}));
}

TEST_F(PopupTrackTest, EscapeClosesOneLevelAtATime) {
  CTkPopupMenuWnd* menu = Track(IDM_CASCADE);
  Press(VK_DOWN);
  Press(VK_DOWN);   // Level two
  Press(VK_RIGHT);  // open, its first item selected
  CTkPopupMenuWnd* second = menu->GetItemSubMenu(1);
  ASSERT_NE(second->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), second);
  EXPECT_EQ(second->GetCurrentIndex(), 0);
  Press(VK_DOWN);
  Press(VK_RETURN);  // a sub-menu item opens like Right
  CTkPopupMenuWnd* third = second->GetItemSubMenu(1);
  ASSERT_NE(third->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), third);
  Press(VK_LEFT);  // back to the second level, its item still selected
  EXPECT_EQ(third->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), second);
  EXPECT_EQ(second->GetCurrentIndex(), 1);
  Press(VK_RIGHT);
  ASSERT_EQ(Active(), third);
  TakeLog();
  // Escape closes the third level, then the second, each time giving the keys back to the menu
  // that opened it with its item still selected; then the first.
  Press(VK_ESCAPE);
  EXPECT_EQ(third->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), second);
  EXPECT_EQ(second->GetCurrentIndex(), 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(second->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), menu);
  EXPECT_EQ(menu->GetCurrentIndex(), 1);
  EXPECT_TRUE(IsPopupMenuTracking());
  Press(VK_ESCAPE);
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_TRUE(WithoutPrompts(TakeLog()).empty());
}

TEST_F(PopupTrackTest, ClicksOutsideTheMenus) {
  struct Case {
    const char* name;
    UINT message;
    CPoint at;  // screen, over the target frame
    bool stillTracking;
    const char* reached;  // what the target heard, or null
  };
  const Case cases[] = {
      {"client button-down", WM_LBUTTONDOWN, {50, 150}, false, "button down"},
      {"non-client button-down", WM_LBUTTONDOWN, {50, 8}, false, nullptr},
      {"client button-up", WM_LBUTTONUP, {50, 150}, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTkPopupMenuWnd* menu = Track(IDM_CASCADE, 0, CPoint(200, 100));
    Press(VK_DOWN);
    Press(VK_DOWN);
    Press(VK_RIGHT);
    CTkPopupMenuWnd* second = menu->GetItemSubMenu(1);
    ASSERT_NE(second->GetSafeHwnd(), nullptr);
    TakeLog();
    InjectMouse(c.at.x, c.at.y, WM_MOUSEMOVE);
    Tick(1);
    InjectMouse(c.at.x, c.at.y, c.message);
    Tick(1);
    EXPECT_EQ(IsPopupMenuTracking(), c.stillTracking);
    std::vector<std::string> log = WithoutPrompts(TakeLog());
    if (c.reached) {
      ASSERT_EQ(log.size(), 1u);
      EXPECT_EQ(log[0].rfind(c.reached, 0), 0u);
    } else {
      EXPECT_TRUE(log.empty()) << log[0];
    }
    if (c.stillTracking) {
      EXPECT_EQ(second->GetSafeHwnd(), nullptr);  // only the sub-menu closed
      EXPECT_TRUE(menu->IsWindowVisible());
      CancelPopupMenuTracking();
      Pump();
    }
  }
}

TEST_F(PopupTrackTest, ClickOnAnItemDeliversItsCommand) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  Hover(menu, 2);
  EXPECT_EQ(menu->GetCurrentIndex(), 2);
  TakeLog();
  Click(menu, 2);
  Tick(1);
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_EQ(WithoutPrompts(TakeLog()), (std::vector<std::string>{"menu message 2002", "command 2002"}));
}

TEST_F(PopupTrackTest, SubMenuOpensAfterTheDelay) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  CTkPopupMenuWnd* more = menu->GetItemSubMenu(6);
  Hover(menu, 6);
  EXPECT_EQ(menu->GetCurrentIndex(), 6);
  Tick(490);
  EXPECT_EQ(more->GetSafeHwnd(), nullptr);
  Tick(20);
  ASSERT_NE(more->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(more->IsWindowVisible());
  // Beside its item, level with it.
  CRect item, window;
  menu->GetItemRect(6, item);
  menu->ClientToScreen(&item);
  more->GetWindowRect(&window);
  EXPECT_EQ(window.left, item.right);
  EXPECT_EQ(window.top, item.top);
  Tick(30);
  // Moving on to another item of the parent closes it.
  Hover(menu, 2);
  EXPECT_EQ(more->GetSafeHwnd(), nullptr);
  // Leaving the item before the delay opens nothing.
  Hover(menu, 6);
  Tick(200);
  Hover(menu, 1);
  Tick(400);
  EXPECT_EQ(more->GetSafeHwnd(), nullptr);
}

// A click on the row of a sub-menu that opened while the pointer rested there closes that
// sub-menu; the menu of the row takes the keys and the mouse back, so Escape and clicks still
// close the menus.
TEST_F(PopupTrackTest, AClickOnTheRowOfAnOpenSubMenuKeepsTheMenusClosable) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  CTkPopupMenuWnd* more = menu->GetItemSubMenu(6);
  Hover(menu, 6);
  Tick(560);
  ASSERT_NE(more->GetSafeHwnd(), nullptr);
  ASSERT_EQ(Active(), more);
  Click(menu, 6);
  Tick(30);
  EXPECT_EQ(more->GetSafeHwnd(), nullptr);
  EXPECT_EQ(Active(), menu);
  Press(VK_ESCAPE);
  EXPECT_FALSE(IsPopupMenuTracking());
}

// The release of the click that opened a menu may come while the menu still fades in, away
// from its items (on the title that opened it): the menu stays and fades in. A button going
// down elsewhere meanwhile closes it.
TEST_F(PopupTrackTest, AReleaseWhileTheMenuFadesInKeepsIt) {
  TkPopupGlobalSettings().nDefaultAnimation = TKANIM_FADE;
  for (const UINT message : {WM_LBUTTONUP, WM_LBUTTONDOWN}) {
    SCOPED_TRACE(message == WM_LBUTTONUP ? "release" : "press");
    auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
    ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
    ASSERT_TRUE(menu->TrackPopupMenu(0, 100, 100, nullptr, 0, nullptr, nullptr));
    Pump();
    ASSERT_FALSE(menu->IsAnimationFinished());
    InjectMouse(60, 60, WM_MOUSEMOVE);
    InjectMouse(60, 60, message);
    Pump();
    EXPECT_EQ(IsPopupMenuTracking(), message == WM_LBUTTONUP);
    if (message == WM_LBUTTONUP) {
      Tick(300);
      EXPECT_TRUE(menu->IsAnimationFinished());
      EXPECT_TRUE(menu->IsWindowVisible());
      CancelPopupMenuTracking();
      Pump();
    }
  }
}

// A busy program reads input before its timer messages: a key or a click that comes once the
// fade-in's time is over is taken by the menu, as it would be had the timer come first, and is
// not swallowed as if the menu still faded in.
TEST_F(PopupTrackTest, InputAfterTheFadeInsTimeIsTakenBeforeALateTimer) {
  TkPopupGlobalSettings().nDefaultAnimation = TKANIM_FADE;
  const auto open = [&] {
    auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
    EXPECT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
    EXPECT_TRUE(menu->TrackPopupMenu(0, 100, 100, nullptr, 0, nullptr, nullptr));
    Pump();
    EXPECT_FALSE(menu->IsAnimationFinished());
    clock.Advance(400);  // its timer messages wait behind the input that comes now
    return menu;
  };
  CTkPopupMenuWnd* menu = open();
  InjectKeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(menu->GetCurrentIndex(), 1) << "the key was swallowed";
  CancelPopupMenuTracking();
  Pump();
  menu = open();
  TakeLog();
  Click(menu, 2);
  Pump();
  EXPECT_EQ(WithoutPrompts(TakeLog()), (std::vector<std::string>{"menu message 2002", "command 2002"}))
      << "the click was swallowed";
}

// Keys typed at once after the keys that open a menu come while it still fades in: none is
// lost, each takes effect in order, a sub-menu opened by one of them takes the next; Escape
// closes the menu. Alt alone (still held from the opening) is swallowed and the fade goes on.
TEST_F(PopupTrackTest, KeysTypedWhileTheMenuFadesInTakeEffectInOrder) {
  TkPopupGlobalSettings().nDefaultAnimation = TKANIM_FADE;
  const std::string print = "command " + std::to_string(ID_PM_PRINT);
  const std::string open = "command " + std::to_string(ID_PM_OPEN);
  const std::string find = "command " + std::to_string(ID_PM_FIND);
  struct Case {
    const char* name;
    UINT nMenuID;
    std::vector<UINT> keys;
    std::string command;  // delivered, the tracking over; empty: still tracking
    int nCurIndex;        // of the top menu while still tracking
  } const cases[] = {
      {"mnemonic", IDM_POPUP, {'P'}, print, -1},
      {"arrows in order", IDM_POPUP, {VK_DOWN, VK_DOWN}, "", 2},
      {"arrow then Enter", IDM_POPUP, {VK_DOWN, VK_RETURN}, open, -1},
      {"into a sub-menu", IDM_CASCADE, {'L', 'F'}, find, -1},
      {"Escape", IDM_POPUP, {VK_ESCAPE}, "", -1},
      {"Alt alone", IDM_POPUP, {VK_MENU}, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* menu = new CTkPopupMenuWnd;  // the tracking deletes it
    ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, c.nMenuID));
    ASSERT_TRUE(menu->TrackPopupMenu(0, 100, 100, nullptr, 0, nullptr, nullptr));
    Pump();
    ASSERT_FALSE(menu->IsAnimationFinished());
    TakeLog();
    for (const UINT vk : c.keys) InjectKeyPress(vk);
    Pump();
    const std::vector<std::string> log = WithoutPrompts(TakeLog());
    const bool bEscape = c.keys.front() == VK_ESCAPE;
    const bool bAlt = c.keys.front() == VK_MENU;
    EXPECT_EQ(IsPopupMenuTracking(), c.command.empty() && !bEscape);
    if (!c.command.empty()) {
      EXPECT_EQ(log, (std::vector<std::string>{"menu message " + c.command.substr(8), c.command}));
      continue;
    }
    EXPECT_TRUE(log.empty());
    if (bEscape) continue;
    EXPECT_EQ(menu->IsAnimationFinished(), !bAlt);
    EXPECT_EQ(menu->GetCurrentIndex(), c.nCurIndex);
    Tick(300);
    EXPECT_TRUE(IsPopupMenuTracking());
    EXPECT_TRUE(menu->IsAnimationFinished());
    CancelPopupMenuTracking();
    Pump();
  }
}

TEST_F(PopupTrackTest, ScrollsWhileTheMouseRestsOnAScrollButton) {
  auto* menu = new CTkPopupMenuWnd;
  ASSERT_TRUE(menu->CreatePopupMenu(target->m_hWnd));
  for (int i = 0; i < 80; ++i) menu->InsertSpecItem(ID_PM_SAVE, -1, "Item");
  ASSERT_TRUE(menu->TrackPopupMenu(0, 100, 100));
  Tick(30);
  ASSERT_TRUE(menu->GetMenuFlags() & TKPM_SCROLLING);
  EXPECT_EQ(menu->m_nScrollPos, 0);
  Hover(menu, -3);
  for (int i = 0; i < 4; ++i) Tick(15);
  EXPECT_EQ(menu->m_nScrollPos, -20);
  Hover(menu, -2);
  Tick(15);
  EXPECT_EQ(menu->m_nScrollPos, -15);
  Hover(menu, 40);  // off the buttons: scrolling stops
  Tick(15);
  Tick(15);
  EXPECT_EQ(menu->m_nScrollPos, -15);
  // Keys bring the current item into view.
  for (int i = 0; i < 60; ++i) Press(VK_DOWN);
  CRect rc, down;
  ASSERT_TRUE(menu->GetItemRect(menu->GetCurrentIndex(), rc));
  menu->GetItemRect(-3, down);
  EXPECT_LE(rc.bottom, down.top);
  EXPECT_LT(menu->m_nScrollPos, -15);
}

TEST_F(PopupTrackTest, ExpandsAfterHoveringOnTheExpandButton) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  Hover(menu, -4);
  Tick(600);
  EXPECT_FALSE(menu->IsItemDisplayed(8));
  TakeLog();
  for (int i = 0; i < 12; ++i) Tick(30);
  EXPECT_TRUE(menu->IsItemDisplayed(8));
  EXPECT_TRUE(Heard(TakeLog(), "expanded"));
}

TEST_F(PopupTrackTest, ModalTrackingReportsTheIdWithoutDelivering) {
  // A real clock here: the modal wait sleeps until input or a timer comes.
  QSetTimerClock(nullptr);
  // Every 60 ms: Down until an item is current, then Enter, until the tracking ends (a slow
  // machine may let a key come too soon after the last one).
  static CTkPopupMenuWnd* tracked = nullptr;
  ::SetTimer(target->m_hWnd, 77, 60, [](HWND hWnd, UINT, UINT_PTR, DWORD) {
    if (!IsPopupMenuTracking()) {
      ::KillTimer(hWnd, 77);
      return;
    }
    InjectKeyPress(tracked->GetCurrentIndex() < 0 ? VK_DOWN : VK_RETURN);
  });
  int result = -1;
  auto* menu = new CTkPopupMenuWnd;
  tracked = menu;
  ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
  EXPECT_TRUE(menu->TrackPopupMenu(PMTF_MODAL | PMTF_NO_COMMANDS, 100, 100, nullptr, 0, nullptr, &result));
  QSetTimerClock(&clock);
  ::KillTimer(target->m_hWnd, 77);
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_EQ(result, ID_PM_OPEN);
  Pump();
  EXPECT_TRUE(WithoutPrompts(TakeLog()).empty());
}

TEST_F(PopupTrackTest, ASecondTrackClosesTheFirst) {
  CTkPopupMenuWnd* first = Track(IDM_POPUP);
  const HWND hFirst = first->m_hWnd;
  CTkPopupMenuWnd* second = Track(IDM_CASCADE, 0, CPoint(300, 300));
  EXPECT_FALSE(::IsWindow(hFirst));
  EXPECT_EQ(TkPopupMenuTrackingState().m_pTopMenu, second);
  EXPECT_EQ(Active(), second);
}

TEST_F(PopupTrackTest, FastRepeatsNeverReachTheWindowBeneath) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  TakeLog();
  Tick(25);
  InjectKey(VK_DOWN, true);
  InjectKey(VK_DOWN, true);  // auto-repeat within 20 ms
  InjectKey(VK_F5, true);
  InjectKey(VK_DOWN, false);
  Pump();
  EXPECT_EQ(menu->GetCurrentIndex(), 1);  // handled once
  EXPECT_TRUE(WithoutPrompts(TakeLog()).empty());
  EXPECT_TRUE(IsPopupMenuTracking());
}

// Keys pressed one by one that a busy thread reads together are each the menu's: none is taken
// for a repeat and lost.
TEST_F(PopupTrackTest, KeysPressedOneByOneAreAllTakenThoughReadTogether) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  Tick(25);
  for (int i = 0; i < 2; ++i) InjectKeyPress(VK_DOWN);
  Pump();
  EXPECT_EQ(menu->GetCurrentIndex(), 2);
}

TEST_F(PopupTrackTest, StatusPromptsOfTheCurrentItem) {
  // Without a status bar the frame is told the prompt's id.
  Track(IDM_POPUP);
  TakeLog();
  Press(VK_DOWN);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"prompt 2001"}));
  Press(VK_ESCAPE);
  std::vector<std::string> log = TakeLog();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "prompt " + std::to_string(TK_IDS_IDLE_PROMPT));
  // With one, its first pane shows the command's status text.
  CStatusBarCtrl bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), target, 0xE801));
  Track(IDM_POPUP);
  Press(VK_DOWN);
  EXPECT_EQ(bar.GetText(0), Profile()->GetCommand(ID_PM_OPEN)->GetStatusText());
  EXPECT_FALSE(bar.GetText(0).IsEmpty());
  Press(VK_ESCAPE);
}

TEST_F(PopupTrackTest, DisplayOnlyShowsEverythingWithoutTracking) {
  auto* menu = new CTkPopupMenuWnd;
  menus.push_back(menu);
  ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
  ASSERT_TRUE(menu->TrackPopupMenu(PMTF_DISPLAY_ONLY, 100, 100));
  EXPECT_FALSE(IsPopupMenuTracking());
  EXPECT_TRUE(menu->IsWindowVisible());
  EXPECT_TRUE(menu->IsItemDisplayed(8));  // opened expanded
  EXPECT_EQ(menu->GetTrackFlags() & 0x1FF0, DWORD(0x1700));
  Press(VK_DOWN);
  EXPECT_EQ(menu->GetCurrentIndex(), -1);
  // A click on it neither activates it nor is eaten.
  EXPECT_EQ(menu->SendMessage(WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(target->m_hWnd),
                              MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
  menu->DestroyWindow();
}

TEST_F(PopupTrackTest, SubMenuJoinedToItsItem) {
  CTkPopupMenuWnd* menu = Track(IDM_CASCADE);
  menu->GetItem(1).m_nFlags |= TKPMI_COMBINE_SUBMENU;
  Press(VK_DOWN);
  Press(VK_DOWN);
  Press(VK_RIGHT);
  CTkPopupMenuWnd* second = menu->GetItemSubMenu(1);
  ASSERT_NE(second->GetSafeHwnd(), nullptr);
  EXPECT_TRUE(second->IsOpenedFromParentItem());
  ASSERT_TRUE(ToolkitAutoPtrGet()->IsMenuCombinedWithButton());
  EXPECT_EQ(second->GetCombinedEdge(), 4);  // right of its item
  CRect rc;
  second->GetWindowRect(&rc);
  TestCanvas canvas(rc.Width(), rc.Height());
  CopyWindow(second->m_hWnd, canvas);
  EXPECT_EQ(CheckSnapshot(canvas, "popup_submenu_joined.png"), "");
}

TEST_F(PopupTrackTest, TheTargetPreparesTheMenu) {
  // The target enables the disabled command while it prepares the menu.
  const struct {
    BYTE answer;
    bool opened;
    bool enabled;  // the disabled item, when the states were asked again
  } cases[] = {{0, true, false}, {PrepareMenuInfo::updateAgain, true, true}, {PrepareMenuInfo::cancel, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.answer));
    target->nPrepareAnswer = c.answer;
    target->bDisableDisabled = true;
    auto* menu = new CTkPopupMenuWnd;  // deleted when the tracking ends, or fails to start
    ASSERT_TRUE(menu->LoadMenu(target->m_hWnd, IDM_POPUP));
    TakeLog();
    EXPECT_EQ(menu->TrackPopupMenu(0, 100, 100), c.opened);
    EXPECT_EQ(IsPopupMenuTracking(), c.opened);
    EXPECT_TRUE(Heard(TakeLog(), "prepare"));
    if (c.opened) {
      EXPECT_EQ(menu->GetItem(5).IsEnabled(), c.enabled);
    }
    CancelPopupMenuTracking();
    Pump();
  }
}

TEST_F(PopupTrackTest, TheTipOfAnItemAppearsASecondLater) {
  CTkPopupMenuWnd* menu = Track(IDM_POPUP);
  ASSERT_FALSE(Profile()->GetCommand(ID_PM_OPEN)->GetStatusText().IsEmpty());
  Hover(menu, 1);
  Tick(900);
  EXPECT_FALSE(menu->IsTipVisible());
  Tick(150);
  EXPECT_TRUE(menu->IsTipVisible());
  Hover(menu, 2);  // another item: the tip goes
  EXPECT_FALSE(menu->IsTipVisible());
  Press(VK_ESCAPE);
}
