#include "toolkit/menus/popup/TkPopupMenuTracker.h"

#include "platform/win/TimerClock.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

bool g_bTkToolBarMenuTracking = false;

namespace {

// The clock value of the last key-down that a menu handled.
DWORD g_dwLastKeyTime = 0;

// How deep the thread is in the menus' input hooks: an event judged there has not reached its
// window yet.
int g_nInHook = 0;
struct InHook {
  InHook() { ++g_nInHook; }
  ~InHook() { --g_nInHook; }
};

bool IsButtonMessage(UINT message) {
  switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONDOWN:
    case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN:
    case WM_NCMBUTTONUP:
      return true;
  }
  return false;
}

// Keys that only change what other keys mean: pressed alone they are no input for a menu.
bool IsModifierKey(WPARAM vk) {
  switch (vk) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
  }
  return false;
}

}  // namespace

void CTkPopupMenuTracker::CatchUpAnimation() {
  if (m_pAnimatingMenu && m_pAnimatingMenu->GetSafeHwnd()) m_pAnimatingMenu->CatchUpAnimation();
}

void CTkPopupMenuTracker::FinishAnimation() {
  CTkPopupMenuWnd* pMenu = m_pAnimatingMenu;
  if (!pMenu) return;
  if (pMenu->GetSafeHwnd())
    pMenu->FinishAnimation();  // its end hands it the keys and clears m_pAnimatingMenu
  if (m_pAnimatingMenu == pMenu) m_pAnimatingMenu = nullptr;
}

CTkPopupMenuTracker& TkPopupMenuTrackingState() {
  static CTkPopupMenuTracker state;
  return state;
}

bool IsPopupMenuTracking() { return TkPopupMenuTrackingState().m_pTopMenu != nullptr; }

void CancelPopupMenuTracking() {
  CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  if (state.m_pTopMenu && !state.IsClosing()) state.Done();
}

void CTkPopupMenuTracker::SetTopMenu(CTkPopupMenuWnd* pMenu) {
  if (m_pTopMenu && m_pTopMenu != pMenu) Done();
  m_pTopMenu = pMenu;
  const DWORD thread = ::GetCurrentThreadId();
  if (!m_hMouseHook) m_hMouseHook = ::SetWindowsHookEx(WH_MOUSE, &MouseHookProc, nullptr, thread);
  if (!m_hKeyboardHook) m_hKeyboardHook = ::SetWindowsHookEx(WH_KEYBOARD, &KeyboardHookProc, nullptr, thread);
}

void CTkPopupMenuTracker::Done() {
  m_nFlags |= closing;
  m_pActiveMenu = nullptr;
  m_pAnimatingMenu = nullptr;
  m_pnResult = nullptr;
  CTkPopupMenuWnd* pTop = m_pTopMenu;
  if (pTop) {
    pTop->RemoveItem(-1);
    HWND hOwner = pTop->GetSafeHwnd() ? ::GetWindow(pTop->m_hWnd, GW_OWNER) : nullptr;
    if (!hOwner) hOwner = pTop->GetCmdTarget();
    if (hOwner) ShowCommandStatusPrompt(CWnd::FromHandle(hOwner), TK_IDS_IDLE_PROMPT);
    pTop->DestroyWindow();
  }
  // The tracking is over before the waiting messages go: among them may be a click that a
  // busy program reads only now (a person who closed the menu with Escape and at once clicked
  // a title). It opens its menu as any click does, where a tracking still closing would turn
  // the new menu away and the click would open nothing.
  m_pTopMenu = nullptr;
  if (m_hMouseHook) ::UnhookWindowsHookEx(m_hMouseHook);
  if (m_hKeyboardHook) ::UnhookWindowsHookEx(m_hKeyboardHook);
  m_hMouseHook = m_hKeyboardHook = nullptr;
  m_nFlags &= ~closing;
  if (pTop) {
    // Not while a hook judges an event (a click beside the menu that closed it): the events
    // behind it, its own release among them, would reach their windows before it, and a window
    // that takes the mouse on the press would keep it. The loop takes them in order once the
    // event has gone on.
    if (!g_nInHook) PumpWaitingMessages(TkPopupMenuGlobalSettings().bIdleWhilePumping);
    delete pTop;
  }
}

void CTkPopupMenuTracker::PumpWaitingMessages(bool bRunIdle) {
  CWinThread* pThread = AfxGetThread();
  MSG msg;
  while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    bool bGoOn = true;
    if (pThread) {
      bGoOn = pThread->PumpMessage() != FALSE;
    } else if (::GetMessage(&msg, nullptr, 0, 0)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    } else {
      bGoOn = false;
    }
    if (!bGoOn) {
      ::PostQuitMessage(0);
      return;
    }
  }
  if (bRunIdle && pThread)
    for (LONG n = 0; pThread->OnIdle(n); ++n) {
    }
}

LRESULT CALLBACK CTkPopupMenuTracker::MouseHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  if (nCode != HC_ACTION || !state.m_pTopMenu || state.IsClosing())
    return ::CallNextHookEx(state.m_hMouseHook, nCode, wParam, lParam);
  const InHook inHook;
  state.CatchUpAnimation();
  CTkPopupMenuWnd* pActive = state.m_pActiveMenu;
  if (!pActive || !pActive->GetSafeHwnd()) return 1;
  const auto* info = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
  UINT message = UINT(wParam);
  // A button message over a window's frame or caption is its non-client form.
  if (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK && info->wHitTestCode != HTCLIENT &&
      info->wHitTestCode != HTNOWHERE && !::GetCapture())
    message += WM_NCLBUTTONDOWN - WM_LBUTTONDOWN;
  CPoint pt = info->pt;
  pActive->ScreenToClient(&pt);
  bool bPassOn = false;
  if (IsButtonMessage(message)) {
    if (pActive->OnMouseClick(message, pt, bPassOn)) return 1;
    if (bPassOn) return ::CallNextHookEx(state.m_hMouseHook, nCode, wParam, lParam);
    // The tracking may have ended in the handler.
    if (!state.m_pTopMenu || state.m_pActiveMenu != pActive) return 1;
    for (CTkPopupMenuWnd* p = pActive; p; p = p->GetParentMenu())
      if (p->IsPointInWindow(info->pt) ||
          (p->IsTipVisible() && ::WindowFromPoint(info->pt) == p->m_wndTip.GetSafeHwnd()))
        return 1;
    state.m_pTopMenu->CloseMenu(false);
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN || message == WM_MBUTTONDOWN)
      return ::CallNextHookEx(state.m_hMouseHook, nCode, wParam, lParam);
    return 1;
  }
  if (message == WM_MOUSEMOVE) {
    if (pActive->OnMouseMove(pt, bPassOn)) return 1;
    return ::CallNextHookEx(state.m_hMouseHook, nCode, wParam, lParam);
  }
  if (message == WM_MOUSEWHEEL) {
    pActive->OnMouseWheel(0, 0, pt, bPassOn);
    if (!bPassOn) return 1;
  }
  return ::CallNextHookEx(state.m_hMouseHook, nCode, wParam, lParam);
}

LRESULT CALLBACK CTkPopupMenuTracker::KeyboardHookProc(int nCode, WPARAM wParam, LPARAM lParam) {
  CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  const HHOOK hHook = state.m_hKeyboardHook;
  if (nCode != HC_ACTION) return ::CallNextHookEx(hHook, nCode, wParam, lParam);
  const InHook inHook;
  const bool bUp = (lParam & 0x80000000) != 0;
  if (nCode == HC_ACTION && state.m_pTopMenu && !state.IsClosing()) state.CatchUpAnimation();
  CTkPopupMenuWnd* pActive = state.m_pActiveMenu;
  if (state.m_pTopMenu && !state.IsClosing() && pActive && pActive->GetSafeHwnd()) {
    if (bUp) return 1;
    const DWORD now = QGetTimerClock().Now();
    const bool bRepeat = (lParam & (1 << 30)) != 0;  // the key was down already
    if (bRepeat && now - g_dwLastKeyTime < 20) {
      // A key repeating faster than the menu handles keys: it must not reach the window
      // beneath the menu, where it would run that window's accelerators and commands. Keys
      // pressed one by one are all the menu's, however close together a busy thread reads
      // them.
      return 1;
    }
    g_dwLastKeyTime = now;
    if (!IsModifierKey(wParam) && state.m_pAnimatingMenu) {
      // A key typed while a menu still fades in is not lost: the menu shows its content at
      // once and takes it, as it takes every key after the fade. Shift, Ctrl and Alt alone
      // (still held from the keys that opened the menu) leave the fade running and are
      // swallowed.
      state.FinishAnimation();
      pActive = state.m_pActiveMenu;
      if (state.IsClosing() || !state.m_pTopMenu || !pActive || !pActive->GetSafeHwnd()) return 1;
    }
    bool bPassOn = false;
    const bool bHandled = pActive->OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), UINT(lParam >> 16), bPassOn);
    if (!bHandled && bPassOn) return ::CallNextHookEx(hHook, nCode, wParam, lParam);
    return 1;
  }
  if (!g_bTkToolBarMenuTracking && bUp && state.m_pTopMenu && !state.IsClosing() &&
      ((::GetAsyncKeyState(VK_MENU) | ::GetAsyncKeyState(VK_CONTROL) | ::GetAsyncKeyState(VK_SHIFT)) & 0x8000 ||
       (lParam & (1 << 29))))
    state.Done();
  return ::CallNextHookEx(hHook, nCode, wParam, lParam);
}
