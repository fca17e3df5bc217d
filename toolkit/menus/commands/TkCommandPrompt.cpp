/*
 * Puts a command's prompt on the status line. It climbs from the window to its frame, past
 * floating mini frames, then writes the text to the status bar itself if the window's profile
 * knows the command. Otherwise, and for the idle prompt, it sends WM_SETMESSAGESTRING to the
 * frame, or to the window if it has none.
 */
#include "toolkit/menus/commands/TkCommandPrompt.h"

#include "toolkit/menus/commands/TkCommandManager.h"

void ShowCommandStatusPrompt(CWnd* pWnd, UINT nCmdID) {
  if (!pWnd || !pWnd->GetSafeHwnd() || !::IsWindow(pWnd->m_hWnd)) return;
  CWnd* pFrame = pWnd->IsFrameWnd() ? pWnd : ((pWnd->GetStyle() & WS_CHILD) ? pWnd->GetParentFrame() : nullptr);
  // A floating frame of bars shows nothing itself: its parent frame does.
  while (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && pFrame->GetParentFrame())
    pFrame = pFrame->GetParentFrame();
  CWnd* pHolder = pFrame ? pFrame : pWnd;
  if (nCmdID != TK_IDS_IDLE_PROMPT) {
    LPCSTR profile = TkCmdManager()->GetProfileNameOfWnd(pWnd->m_hWnd);
    CTkCommandItem* cmd = profile ? TkCmdManager()->GetCommand(profile, nCmdID) : nullptr;
    HWND hBar = ::GetDlgItem(pHolder->m_hWnd, 0xE801);
    // Only a permanent object has its real class; a temporary CWnd would fail the IsKindOf test.
    CWnd* pBar = hBar ? CWnd::FromHandlePermanent(hBar) : nullptr;
    if (cmd && pBar && pBar->IsKindOf(RUNTIME_CLASS(CStatusBarCtrl))) {
      static_cast<CStatusBarCtrl*>(pBar)->SetText(cmd->GetStatusText(), 0, 0);
      pBar->UpdateWindow();
      return;
    }
  }
  pHolder->SendMessage(WM_SETMESSAGESTRING, nCmdID);
}
