// The control bar tests' world: a frame that logs the bars-menu requests, the prompts and the
// messages offered to it, bound to a command profile; bars made in it are deleted with it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "tests/toolkit_docking/DockTestSupport.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/menus/commands/TkCommandManager.h"

class CBarTestFrame : public CFrameWnd {
 public:
  std::vector<std::string> log;
  LRESULT nConstructAnswer = 0;  // the answer to a bars-menu request in phase 0
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class ControlBarTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A bar made in the frame with the given text (none: from its id) that may dock anywhere;
  // a fixed-size bar is made as tool bars make themselves.
  CTkControlBar* NewBar(UINT nID, LPCSTR text, bool bFixed = false, CTkControlBar* pBar = nullptr);
  // The same, docked on a side of the frame.
  CTkControlBar* DockedBar(UINT nID, LPCSTR text, UINT nDockBarID, bool bFixed = false);

  static constexpr const char* kProfile = "barstest";
  CBarTestFrame* frame = nullptr;
  std::vector<CTkControlBar*> bars;
};
