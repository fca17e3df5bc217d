// The tool bar tests' world: an MDI frame that logs the commands, prompts and bars-menu
// requests it receives, bound to a command profile that knows the test menus and tool bar;
// and a plain window inside it that hosts bars outside the docking.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TkTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "res/ids.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupBaseWnd.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

std::vector<std::string>& BarLog();

class CToolBarTestFrame : public CMDIFrameWnd {
 public:
  std::set<UINT> disabled;       // commands whose update handler disables them
  LRESULT nConstructAnswer = 0;  // the answer to a bars-menu request in phase 0
  bool bRefuseMenus = false;     // menus being prepared for the frame are cancelled
  CTkMenuControlBar* pMenuBar = nullptr;  // offered every message first, as the program's frame does
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  afx_msg void OnCommandRange(UINT nID) { BarLog().push_back("command " + std::to_string(nID)); }
  afx_msg void OnUpdateRange(CCmdUI* pCmdUI) { pCmdUI->Enable(disabled.count(pCmdUI->m_nID) == 0); }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()
};

// A plain parent: logs the commands its bars send.
class CBarHostWnd : public CWnd {
 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Puts a look in place for one scope (bars made inside it measure under it); the default look
// comes back at its end.
struct LookScope {
  explicit LookScope(CRuntimeClass* pLook);
  ~LookScope();
  LookScope(const LookScope&) = delete;
  LookScope& operator=(const LookScope&) = delete;
};

class ToolBarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A tool bar docked at a side of the frame with the given buttons (0 a separator).
  CTkToolControlBar* DockedBar(const std::vector<UINT>& ids, UINT nDockBarID = AFX_IDW_DOCKBAR_TOP,
                               CTkToolControlBar* pBar = nullptr, bool bGripper = false);
  // A tool bar in the plain host window, width x height at (0, 0).
  CTkToolControlBar* HostedBar(const std::vector<UINT>& ids, int width, int height = 26);
  // The menu bar over the frame's menu, docked at the top.
  CTkMenuControlBar* NewMenuBar(CTkMenuControlBar* pBar = nullptr);
  // A document window of the frame.
  CMDIChildWnd* NewChild(LPCSTR title);
  CTkCommandProfile* Profile() const { return TkCmdManager()->GetProfile(kProfile); }
  // The centre of a button in screen coordinates.
  CPoint ButtonCenter(CTkToolControlBar* pBar, int nIndex) const;
  // Moves the mouse there, then presses and/or releases the left button.
  void Click(CPoint ptScreen, bool bDown = true, bool bUp = true);
  void ClickOn(CTkToolControlBar* pBar, int nIndex) { Click(ButtonCenter(pBar, nIndex)); }
  std::vector<std::string> TakeLog();
  // The buttons of these commands show their icons alone.
  void IconOnly(std::initializer_list<UINT> ids);
  // Pumps while time passes; with bFrameFirst the frame pre-translates its windows' messages.
  void Pump(bool bFrameFirst = false);
  static DWORD NextClockStart();
  // Ends every menu tracking and pumps.
  void EndMenus();

  static constexpr const char* kProfile = "toolbartest";
  QScopedFakeClock clock{NextClockStart()};
  CToolBarTestFrame* frame = nullptr;
  CBarHostWnd* host = nullptr;
  std::vector<CTkToolControlBar*> bars;
  int savedAnimation = 0;
};

// Runs its tests under each of the test looks (TkTestUtil.h).
class ToolBarLookTest : public ToolBarTest, public ::testing::WithParamInterface<TestLook> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A picture's name under this look: "docked.png" stays under XP, "docked_2003.png" under
  // Office 2003.
  std::string Picture(const char* name) const;

  std::optional<LookScope> look;
};
