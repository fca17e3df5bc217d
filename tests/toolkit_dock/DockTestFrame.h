// The docking tests' world: an 800 x 600 frame with toolkit docking; bars made in it are deleted
// with it. Reset() starts a table case afresh.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"

class DockFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
    ASSERT_TRUE(EnableFrameDocking(frame));
    top = static_cast<CTkDockOuterBar*>(frame->GetControlBar(AFX_IDW_DOCKBAR_TOP));
  }
  void TearDown() override {
    frame->DestroyWindow();
    PumpUntilIdle();
    for (CTkControlBar* bar : bars) delete bar;
    bars.clear();
  }
  void Reset() {
    TearDown();
    SetUp();
  }

  CFrameWnd* frame = nullptr;
  CTkDockOuterBar* top = nullptr;
  std::vector<CTkControlBar*> bars;
};
