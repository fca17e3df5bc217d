// The docking tests' world: a shown 800 x 600 frame with toolkit docking on all sides, bars made
// in it (deleted with it), the slots of a dock bar as text, and mouse gestures through the
// layer's injected input.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "platform/win/TimerClock.h"
#include "tests/toolkit_docking/DockTestSupport.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"

// A panel with one tool in its client area, whose text the hit test makes on the heap.
class CToolPanel : public CTkControlBar {
 public:
  static constexpr RECT kTool{10, 10, 50, 30};
  INT_PTR OnToolHitTest(CPoint point, TOOLINFO* pTI) const override {
    if (!::PtInRect(&kTool, point)) return CTkControlBar::OnToolHitTest(point, pTI);
    if (pTI) {
      pTI->hwnd = m_hWnd;
      pTI->uId = 501;
      pTI->rect = kTool;
      pTI->lpszText = strdup("panel tool");
    }
    return 501;
  }
};

class DockingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void Reset() {
    TearDown();
    SetUp();
  }

  // A bar made in the frame (fixed-size as tool bars make themselves) that may dock anywhere.
  template <class Bar = CTkControlBar>
  Bar* NewBar(UINT nID, bool bFixed = false, LPCSTR text = "panel") {
    auto* pBar = new Bar;
    CreateTestBar(pBar, frame, bars, nID, text, bFixed);
    return pBar;
  }
  // The same, docked in a new last row of a frame side, with the frame laid out.
  template <class Bar = CTkControlBar>
  Bar* Docked(UINT nID, UINT nSide, bool bFixed = false) {
    Bar* pBar = NewBar<Bar>(nID, bFixed);
    Side(nSide)->DockControlBar(pBar);
    Layout();
    return pBar;
  }
  // Puts a bar into the row of `pOther` (after it).
  void JoinRow(CTkControlBar* pBar, CTkControlBar* pOther);
  void Layout() {
    frame->RecalcLayout();
    PumpUntilIdle();
  }
  CTkDockBar* Side(UINT nID) { return static_cast<CTkDockBar*>(TkFindDockBar(frame, nID)); }
  static CRect WindowRect(CWnd* pWnd) {
    CRect rc;
    pWnd->GetWindowRect(&rc);
    return rc;
  }
  static CTkMiniDockFrameWnd* FloatingFrameOf(CControlBar* pBar) {
    return dynamic_cast<CTkMiniDockFrameWnd*>(pBar->GetParentFrame());
  }
  static std::string Slots(CDockBar* pDock) { return DockSlotsText(pDock); }

  // Left button pressed at `from`, moved through `path`, released at the last point; `before`
  // is injected just before the release (a key, the right button...).
  static void Gesture(CPoint from, const std::vector<CPoint>& path, void (*before)() = nullptr);

  // The framework's pump, where tips see the mouse before a message is dispatched.
  static void PumpWithTips();
  // The texts of the tips shown now, whichever tip control shows them.
  static std::vector<CString> ShownTips();
  // The mouse moved to a screen point and rested there (on the given fake clock); the tips then shown.
  static std::vector<CString> RestAt(QScopedFakeClock& clock, CPoint ptScreen);

  CFrameWnd* frame = nullptr;
  std::vector<CTkControlBar*> bars;
};
