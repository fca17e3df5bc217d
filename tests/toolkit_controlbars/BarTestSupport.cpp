/*
 * Sets up a visible frame with its own command profile for each control bar test, makes and docks
 * bars in it, and clears everything away afterwards. The frame writes what reaches it into a log
 * that the tests compare.
 */
#include "BarTestSupport.h"

BOOL CBarTestFrame::PreTranslateMessage(MSG* pMsg) {
  log.push_back("pretranslate " + std::to_string(pMsg->message));
  return FALSE;
}

BOOL CBarTestFrame::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == CTkControlBar::g_nMsgConstructPopupMenu) {
    auto* request = reinterpret_cast<BarMenuRequest*>(wParam);
    // Logged in both phases, but only phase 0 returns the test's chosen answer.
    log.push_back("construct " + std::to_string(request->m_nKind) + " phase " + std::to_string(request->m_nPhase));
    *pResult = request->m_nPhase == 0 ? nConstructAnswer : 0;
    return TRUE;
  }
  if (message == WM_SETMESSAGESTRING) log.push_back("prompt " + std::to_string(wParam));
  return CFrameWnd::OnWndMsg(message, wParam, lParam, pResult);
}

void ControlBarTest::SetUp() {
  frame = new CBarTestFrame;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 480)));
  frame->ShowWindow(SW_SHOW);
  TkCmdManager()->CreateProfile(kProfile, frame->m_hWnd);
  PumpUntilIdle();
}

void ControlBarTest::TearDown() {
  if (::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  PumpUntilIdle();
  // The bars are deleted after the frame's window is gone and the pending messages have been
  // pumped.
  for (CTkControlBar* bar : bars) delete bar;
  bars.clear();
  TkCmdManager()->RemoveAll();
  // RemoveAll empties the shared manager, so the default profile is made again for whatever runs
  // next.
  TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
}

CTkControlBar* ControlBarTest::NewBar(UINT nID, LPCSTR text, bool bFixed, CTkControlBar* pBar) {
  if (!pBar) pBar = new CTkControlBar;
  CreateTestBar(pBar, frame, bars, nID, text, bFixed);
  return pBar;
}

CTkControlBar* ControlBarTest::DockedBar(UINT nID, LPCSTR text, UINT nDockBarID, bool bFixed) {
  CTkControlBar* pBar = NewBar(nID, text, bFixed);
  // The frame needs its dock bars before a bar can be docked, and the layout afterwards gives the
  // bar its place.
  EnableFrameDocking(frame);
  frame->DockControlBar(pBar, nDockBarID);
  frame->RecalcLayout();
  return pBar;
}
