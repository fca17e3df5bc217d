/*
 * Starts the floating frame with empty rectangles and works out its caption afresh from the
 * window's current size at each request.
 */
#include "toolkit/bars/TkMiniDockFrameWnd.h"

IMPLEMENT_DYNCREATE(CTkMiniDockFrameWnd, CMiniDockFrameWnd)

CTkMiniDockFrameWnd::CTkMiniDockFrameWnd() {
  m_rcCloseButton.SetRectEmpty();
  m_rcCaption.SetRectEmpty();
  m_rcResizeStart.SetRectEmpty();
}

const CRect& CTkMiniDockFrameWnd::GetCaptionRect() {
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    CRect rcWindow;
    GetWindowRect(&rcWindow);
    const int cxFrame = ::GetSystemMetrics(SM_CXFRAME), cyFrame = ::GetSystemMetrics(SM_CYFRAME);
    // With frame borders of 4 and a caption button height of 18, a window 200 wide gives (4, 4,
    // 196, 22).
    m_rcCaption.SetRect(cxFrame, cyFrame, rcWindow.Width() - cxFrame, cyFrame + ::GetSystemMetrics(SM_CYSMSIZE));
  }
  return m_rcCaption;
}
