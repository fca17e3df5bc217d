/*
 * Empties the thread's message queue without waiting for new messages, through the MFC thread
 * object if there is one.
 */
#include "toolkit/menus/TkPopupMenuTracker.h"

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
    // The quit message is already off the queue; posting it again lets the outer loop end too.
    if (!bGoOn) {
      ::PostQuitMessage(0);
      return;
    }
  }
  if (bRunIdle && pThread)
    for (LONG n = 0; pThread->OnIdle(n); ++n) {
    }
}
