// The docking tests' world: a shown 800 x 600 frame with toolkit docking on all sides, bars made
// in it (deleted with it), the slots of a dock bar as text, and mouse gestures through the
// layer's injected input.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "toolkit/bars/TkControlBar.h"
#include "toolkit/bars/TkDockBar.h"
#include "toolkit/bars/TkMiniDockFrameWnd.h"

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
    bars.push_back(pBar);
    if (bFixed) {
      pBar->m_nBarFlags |= CTkControlBar::barFixedSize;
      pBar->m_nBarFlags &= BYTE(~CTkControlBar::barCaptionOnTop);
    }
    EXPECT_TRUE(pBar->Create(text, frame, nID));
    pBar->EnableDocking(CBRS_ALIGN_ANY);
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
  // The slots as text: "|" a row break, "#id" a placeholder, a bar's id otherwise (hex).
  static std::string Slots(CDockBar* pDock);

  // Left button pressed at `from`, moved through `path`, released at the last point; `before`
  // is injected just before the release (a key, the right button...).
  static void Gesture(CPoint from, const std::vector<CPoint>& path, void (*before)() = nullptr);

  CFrameWnd* frame = nullptr;
  std::vector<CTkControlBar*> bars;
};
