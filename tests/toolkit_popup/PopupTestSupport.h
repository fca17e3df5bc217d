// The popup menu tests' world: a frame window that is the command target, bound to a command
// profile that knows the test menus' commands and the tool bar's icons.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TkTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// The command target: logs the commands and the menu's messages it receives.
class CPopupTestTarget : public CFrameWnd {
 public:
  std::vector<std::string> log;
  bool bDisableDisabled = true;
  LRESULT nDrawItemAnswer = 0;
  BYTE nPrepareAnswer = 0;  // the flags g_nMsgPrepareMenu answers with

 protected:
  afx_msg void OnCommandRange(UINT nID) { log.push_back("command " + std::to_string(nID)); }
  afx_msg void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(!bDisableDisabled); }
  afx_msg void OnUpdateAny(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  DECLARE_MESSAGE_MAP()
};

struct TestCanvas;
// The window's pixels copied to the canvas.
void CopyWindow(HWND hWnd, TestCanvas& canvas);

class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A top-level menu from a menu resource's first sub-menu, aimed at the target.
  CTkPopupMenuWnd* NewMenu(UINT nMenuID);
  // Places the menu and shows its window without animation, as the opening does.
  bool Show(CTkPopupMenuWnd* menu, DWORD flags, CPoint pt, const CRect* exclude = nullptr);
  // Marks every known command basic (never rarely used) but the given one.
  void MarkBasicExcept(UINT nRareID);
  CTkCommandProfile* Profile() const { return TkCmdManager()->GetProfile("popuptest"); }

  CPopupTestTarget* target = nullptr;
  std::vector<CTkPopupMenuWnd*> menus;
};

// Runs its tests under each of the test looks (TkTestUtil.h).
class PopupMenuLookTest : public PopupMenuTest, public ::testing::WithParamInterface<TestLook> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A picture's name under this look: "menu.png" stays under XP, "menu_2003.png" under Office 2003.
  std::string Picture(const char* name) const;
};
