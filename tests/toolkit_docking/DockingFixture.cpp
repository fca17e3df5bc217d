/*
 * Sets up and tears down the frame a docking test runs in, and drives it with injected input. Bars
 * come in through the frame's side dock bars, and JoinRow then edits the slot array directly to
 * make shared rows. Gesture and RestAt pump messages before they return, so a test may read window
 * state straight after them.
 */
#include "DockingFixture.h"

void DockingTest::SetUp() {
  frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 800, 600)));
  frame->ShowWindow(SW_SHOW);
  ASSERT_TRUE(EnableFrameDocking(frame));
  PumpUntilIdle();
}

void DockingTest::TearDown() {
  if (::GetCapture()) ::ReleaseCapture();
  // Destroying the frame takes its child windows with it; the bar objects belong to the fixture
  // and are deleted afterwards.
  if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
  PumpUntilIdle();
  for (CTkControlBar* bar : bars) delete bar;
  bars.clear();
}

void DockingTest::JoinRow(CTkControlBar* pBar, CTkControlBar* pOther) {
  CDockBar* pDock = pOther->m_pDockBar;
  Side(UINT(pDock->GetDlgCtrlID()))->DockControlBar(pBar);
  CPtrArray& slots = pDock->m_arrBars;
  slots.RemoveAt(pDock->FindBar(pBar));
  slots.InsertAt(pDock->FindBar(pOther) + 1, pBar);
  // Taking pBar out of its own row leaves two row breaks together: "|7500|7501|" becomes "|7500
  // 7501||", and the loop drops the second. The i-- checks the same index again after a removal.
  for (int i = 1; i < slots.GetSize(); ++i)
    if (!slots[i] && !slots[i - 1]) slots.RemoveAt(i--);
  Layout();
}

void DockingTest::Gesture(CPoint from, const std::vector<CPoint>& path, void (*before)()) {
  InjectMouse(from.x, from.y, WM_MOUSEMOVE);
  InjectMouse(from.x, from.y, WM_LBUTTONDOWN);
  CPoint last = from;
  for (CPoint pt : path) {
    InjectMouse(pt.x, pt.y, WM_MOUSEMOVE);
    last = pt;
  }
  if (before) before();
  InjectMouse(last.x, last.y, WM_LBUTTONUP);
  PumpUntilIdle();
}

void DockingTest::PumpWithTips() {
  MSG msg;
  for (int i = 0; i < 500 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (AfxPreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  PumpUntilIdle();
}

std::vector<CString> DockingTest::ShownTips() {
  std::vector<CString> texts;
  for (HWND h = ::FindWindowEx(nullptr, nullptr, TOOLTIPS_CLASS, nullptr); h;
       h = ::FindWindowEx(nullptr, h, TOOLTIPS_CLASS, nullptr)) {
    if (!::IsWindowVisible(h)) continue;
    char text[256] = "";
    TOOLINFO ti{};
    ti.cbSize = sizeof ti;
    ti.lpszText = text;
    ::SendMessage(h, TTM_GETCURRENTTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    texts.emplace_back(text);
  }
  return texts;
}

std::vector<CString> DockingTest::RestAt(QScopedFakeClock& clock, CPoint ptScreen) {
  InjectMouse(ptScreen.x, ptScreen.y, WM_MOUSEMOVE);
  PumpWithTips();
  // The first pump lets the tip control see the move; the advance then runs out its delay without
  // real waiting.
  clock.Advance(2000);
  PumpWithTips();
  return ShownTips();
}
