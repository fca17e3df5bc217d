/*
 * Runs the floating window round a docked bar and takes over its whole non-client area. Create
 * strips the system caption and borders; from then on WindowProc sizes, hit-tests and paints the
 * frame itself. HitTest turns a point into a hit code, and OnNcLButtonDown turns the code into a
 * drag or a resize. StartResize pumps messages in its own loop, mouse moves reach ResizeStep
 * through WindowProc, and EndResize stops it. The hit code kept in m_nResizeHitCode links these
 * parts: nonzero means a resize is running, and many handlers behave differently then.
 */
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"

#include <algorithm>
#include <cstdlib>

#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkDynControlBar.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

IMPLEMENT_DYNCREATE(CTkMiniDockFrameWnd, CMiniDockFrameWnd)

namespace {

const DWORD kDroppedStyles = WS_CAPTION | WS_THICKFRAME | MFS_4THICKFRAME;
const DWORD kDroppedExStyles = 0x20181;  // static edge, window edge, tool window, dialog modal frame
const UINT kFrameChangedOnly = 0x73F;
// Blocks nested steps: moving the window and sending messages inside ResizeStep can bring another
// mouse move back into it. One flag serves all floating frames.
bool g_bInResizeStep = false;
// KeepCaptionOnWorkArea moves the window, which sends WM_WINDOWPOSCHANGED again; this flag keeps
// the correction from starting itself anew.
bool g_bInCaptionCorrection = false;

int Cx() { return ::GetSystemMetrics(SM_CXFRAME); }
int Cy() { return ::GetSystemMetrics(SM_CYFRAME); }
int SmallCaption() { return ::GetSystemMetrics(SM_CYSMCAPTION); }

CRect WorkArea(HWND hWnd) {
  TkMonitorArea area;
  GetMonitorAreaFromWindow(area, hWnd);
  return area.rcWork;
}

}  // namespace

CTkMiniDockFrameWnd::CTkMiniDockFrameWnd() {
  m_rcCloseButton.SetRectEmpty();
  m_rcCaption.SetRectEmpty();
  m_rcResizeStart.SetRectEmpty();
}

BOOL CTkMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  if (!CMiniDockFrameWnd::Create(pParent, dwBarStyle)) return FALSE;
  const DWORD dwStyle = GetStyle(), dwExStyle = GetExStyle();
  if ((dwStyle & kDroppedStyles) || (dwExStyle & kDroppedExStyles)) {
    ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(dwStyle & ~kDroppedStyles));
    ::SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG(dwExStyle & ~kDroppedExStyles));
    // Windows keeps using the old frame after SetWindowLong until a SetWindowPos call tells it
    // that the frame changed.
    SetWindowPos(nullptr, 0, 0, 0, 0, kFrameChangedOnly);
  }
  // The button layout needs a held bar, so it waits for the message loop, where OnTimer looks the
  // bar up and does nothing if there is none.
  SetTimer(timerLayoutButtons, 1, nullptr);
  EnableToolTips();
  // A floating bar is seldom the active window, and its tips show all the same.
  if (m_toolTip.Create(this, TTS_ALWAYSTIP)) m_toolTip.Activate(TRUE);
  RecalcCaptionRects();
  return TRUE;
}

const CRect& CTkMiniDockFrameWnd::GetCaptionRect() {
  RecalcCaptionRects();
  return m_rcCaption;
}

void CTkMiniDockFrameWnd::RecalcCaptionRects() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // Both rectangles are relative to the window's corner, not to the client area. With borders of
  // 4, small buttons of 17 by 17 and a window 200 wide, the caption runs from (4, 4) to (196, 21)
  // and the close button from (179, 6) to (193, 19).
  m_rcCaption.SetRect(Cx(), Cy(), rcWindow.Width() - Cx(), Cy() + ::GetSystemMetrics(SM_CYSMSIZE));
  m_rcCloseButton.SetRect(m_rcCaption.right - ::GetSystemMetrics(SM_CXSMSIZE), m_rcCaption.top + 2,
                          m_rcCaption.right - 3, m_rcCaption.bottom - 2);
}

// Must stay the exact reverse of the WM_NCCALCSIZE case in WindowProc, or a frame sized for a
// given client area would come out with another one.
void CTkMiniDockFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  lpClientRect->left -= Cx();
  lpClientRect->right += Cx();
  lpClientRect->top -= Cy() + SmallCaption();
  lpClientRect->bottom += Cy();
}

// Follows the windows, not the slot array: the first child of the frame is taken as the dock bar,
// and its first child as the bar. A missing window on the way, or one without a permanent object,
// gives null.
CControlBar* CTkMiniDockFrameWnd::GetHeldBar() const {
  if (!m_hWnd) return nullptr;
  HWND hDock = ::GetWindow(m_hWnd, GW_CHILD);
  HWND hBar = hDock ? ::GetWindow(hDock, GW_CHILD) : nullptr;
  CWnd* pBar = hBar ? CWnd::FromHandlePermanent(hBar) : nullptr;
  return pBar && pBar->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pBar) : nullptr;
}

CTkControlBar* CTkMiniDockFrameWnd::GetHeldTkBar() const {
  return TkBarOf(GetHeldBar());
}

CControlBar* CTkMiniDockFrameWnd::FirstDockedBar() const {
  // Slot 0 is the marker that opens the first row, so the bars start at 1. Null markers and
  // placeholders further on are passed over.
  for (int i = 1; i < m_wndDockBar.m_arrBars.GetSize(); ++i)
    if (CControlBar* pBar = m_wndDockBar.GetDockedControlBar(i)) return pBar;
  return nullptr;
}

// Returns -1 on every path, so the framework shows no tip of its own; the work is done by keeping
// at most one tool, with id 1, in the frame's own tip control.
INT_PTR CTkMiniDockFrameWnd::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  if (!pTI || !m_toolTip.m_hWnd) return -1;
  auto& tip = const_cast<CToolTipCtrl&>(m_toolTip);
  // A tool that is no longer under the mouse leaves, or the control would show it again.
  auto removeTools = [&tip] {
    // Asks for index 0 each time, since a deletion moves the next tool into that place. The loop
    // ends when the control has no tool left to report.
    for (TOOLINFO each{}; each.cbSize = sizeof each, tip.SendMessage(TTM_ENUMTOOLS, 0, LPARAM(&each));)
      tip.SendMessage(TTM_DELTOOL, 0, LPARAM(&each));
  };
  CControlBar* pBar = GetHeldBar();
  if (!pBar || !(pBar->m_dwStyle & CBRS_TOOLTIPS)) {
    removeTools();
    return -1;
  }
  CPoint ptBar = point;  // the bar answers in its own client coordinates
  ClientToScreen(&ptBar);
  pBar->ScreenToClient(&ptBar);
  TOOLINFO ti{};
  ti.cbSize = sizeof ti;
  const bool bHit = pBar->OnToolHitTest(ptBar, &ti) != -1;
  // The text field can also hold the callback marker or a resource number. Neither points at
  // characters, so neither may be compared, shown or freed.
  const bool bText = ti.lpszText && ti.lpszText != LPSTR_TEXTCALLBACK && !IS_INTRESOURCE(ti.lpszText);
  if (bHit && bText) {
    // The tip control knows a tool by the window its mouse messages go to. Over the caption
    // that is this frame, and the bar gives its caption buttons in this frame's coordinates;
    // over the bar it is the window the bar names, in whose coordinates the rectangle is.
    CRect rcClient;
    GetClientRect(&rcClient);
    HWND hWndTool = !rcClient.PtInRect(point) ? m_hWnd : (ti.hwnd ? ti.hwnd : pBar->m_hWnd);
    CWnd* pToolWnd = CWnd::FromHandle(hWndTool);
    // Put back only when it changed: a new tool starts the tip's wait again.
    TOOLINFO known{};
    known.cbSize = sizeof known;
    CString knownText;
    const bool bKnown = tip.GetToolInfo(known, pToolWnd, 1) != FALSE;
    if (bKnown) tip.GetText(knownText, pToolWnd, 1);
    if (!bKnown || !::EqualRect(&known.rect, &ti.rect) || knownText != ti.lpszText) {
      removeTools();
      tip.AddTool(pToolWnd, ti.lpszText, &ti.rect, 1);
    }
  } else {
    removeTools();
  }
  // The bar hands over text from the heap, as the framework's hit-test convention asks. The tip
  // control has made its own copy by now.
  if (bText) std::free(ti.lpszText);
  return -1;
}

BOOL CTkMiniDockFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_toolTip.m_hWnd) m_toolTip.RelayEvent(pMsg);
  return CMiniDockFrameWnd::PreTranslateMessage(pMsg);
}

// ---- Hit test ----

LRESULT CTkMiniDockFrameWnd::HitTest(CPoint pt) {
  if (GetStyle() & MFS_MOVEFRAME) ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(GetStyle() & ~MFS_MOVEFRAME));
  CRect rc;
  GetWindowRect(&rc);
  if (!rc.PtInRect(pt)) return HTNOWHERE;
  const int F = Cx(), B = Cy(), C = SmallCaption();
  LRESULT nHit = HTCLIENT;
  // The top and bottom strips are tried before the side strips, and the ends of each strip count
  // as corners. With borders of 4, a small caption of 20 and a window starting at (100, 100), the
  // point (110, 101) lies in the top strip and left of 120, so it gives HTTOPLEFT; (101, 115)
  // misses that strip but lies in the left one above 120 and gives HTTOPLEFT too.
  if (CRect(rc.left, rc.top, rc.right, rc.top + B).PtInRect(pt)) {
    nHit = HTTOP;
    if (pt.x < rc.left + C) nHit = HTTOPLEFT;
    else if (pt.x >= rc.right - B) nHit = HTTOPRIGHT;
  } else if (CRect(rc.left, rc.bottom - B, rc.right, rc.bottom).PtInRect(pt)) {
    nHit = HTBOTTOM;
    if (pt.x < rc.left + C) nHit = HTBOTTOMLEFT;
    else if (pt.x >= rc.right - B) nHit = HTBOTTOMRIGHT;
  } else if (CRect(rc.left, rc.top, rc.left + F, rc.bottom).PtInRect(pt)) {
    nHit = HTLEFT;
    if (pt.y < rc.top + C) nHit = HTTOPLEFT;
    else if (pt.y >= rc.bottom - C) nHit = HTBOTTOMLEFT;
  } else if (CRect(rc.right - F, rc.top, rc.right, rc.bottom).PtInRect(pt)) {
    nHit = HTRIGHT;
    if (pt.y < rc.top + C) nHit = HTTOPRIGHT;
    else if (pt.y >= rc.bottom - C) nHit = HTBOTTOMRIGHT;
  } else if (CRect(rc.left, rc.top + B, rc.right, rc.top + B + C).PtInRect(pt)) {
    nHit = HTCAPTION;
  }
  CTkControlBar* pBar = GetHeldTkBar();
  if (!pBar) return nHit;
  // The bar's caption buttons win over any edge or caption code found above. The flag set here is
  // what WM_NCLBUTTONUP tests before it passes a click to the buttons.
  const UINT nButton = pBar->NcButtonsHitTest(pt);
  if (nButton != HTCLIENT) {
    pBar->m_nNcState |= CTkControlBar::ncOverButton;
    if (pBar->IsRowFiller()) SetTimer(timerButtonHover, 20, nullptr);
    return nButton;
  }
  pBar->m_nNcState &= BYTE(~CTkControlBar::ncOverButton);
  // A fixed-size bar cannot be sized in both directions at once, so its corners act as the top or
  // bottom edge. A tool bar with the panel option cannot be sized at all, and its edges move it
  // like the caption.
  if (pBar->IsFixedSizeBar()) {
    auto* pTool = dynamic_cast<CTkToolControlBar*>(pBar);
    if (pTool && (pTool->m_nBarOptions & CTkToolControlBar::optPanel)) {
      if (nHit >= HTLEFT && nHit <= HTBOTTOMRIGHT) nHit = HTCAPTION;
    } else if (nHit == HTTOPLEFT || nHit == HTTOPRIGHT) {
      nHit = HTTOP;
    } else if (nHit == HTBOTTOMLEFT || nHit == HTBOTTOMRIGHT) {
      nHit = HTBOTTOM;
    }
  }
  SendMessage(WM_NCPAINT);
  return nHit;
}

// ---- Presses ----

void CTkMiniDockFrameWnd::OnNcLButtonDown(UINT nHitTest, CPoint pt) {
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // Closing happens on release, in the WM_NCLBUTTONUP case, so the press must start neither a drag
  // nor a resize.
  if (m_rcCloseButton.PtInRect(CPoint(pt.x - rcWindow.left, pt.y - rcWindow.top))) return;
  CTkControlBar* pTk = GetHeldTkBar();
  if (nHitTest == HTCAPTION) {
    if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
    if (!pTk || !pTk->IsRowFiller()) BringWindowToTop();
    // A frame that may hold several bars is moved as an ordinary window by the default handling.
    if (m_wndDockBar.m_dwStyle & CBRS_FLOAT_MULTI) {
      Default();
      return;
    }
    CControlBar* pFirst = FirstDockedBar();
    if (!pFirst) return;
    if (!pTk || (pTk->IsFixedSizeBar() && !pTk->DocksWhileDragging())) {
      if (pFirst->m_pDockContext) pFirst->m_pDockContext->StartDrag(pt);
      return;
    }
    // The grab offset is measured from a point one caption thickness in and half of one down. With
    // a caption of 200 by 20, s is 20, and a press 50 across and 10 down the window gives (30, 0).
    const int s = std::min(pTk->m_rcCaption.Width(), pTk->m_rcCaption.Height());
    pTk->StartDrag(pt, CPoint(pt.x - rcWindow.left - s, pt.y - rcWindow.top - s / 2));
    return;
  }
  if (nHitTest >= HTLEFT && nHitTest <= HTBOTTOMRIGHT) {
    if (CWnd* pTop = GetTopLevelParent()) pTop->SetActiveWindow();
    CControlBar* pFirst = FirstDockedBar();
    auto* pFirstTk = dynamic_cast<CTkControlBar*>(pFirst);
    if (!pFirstTk) {
      Default();
      return;
    }
    if (pFirstTk->DocksWhileDragging() || !pFirstTk->IsFixedSizeBar())
      StartResize(nHitTest, pt);
    else if (pFirstTk->m_pDockContext)
      pFirstTk->m_pDockContext->StartResize(int(nHitTest), pt);
    return;
  }
  if (nHitTest == HTSIZE || nHitTest == HTMINBUTTON || nHitTest == HTMAXBUTTON) return;
  Default();
}

// ---- The resize loop ----

void CTkMiniDockFrameWnd::StartResize(UINT nHitTest, CPoint) {
  CancelPopupMenuTracking();
  CWnd::CancelToolTips();
  CTkControlBar* pBar = GetHeldTkBar();
  if (!pBar) return;
  if (!pBar->DocksWhileDragging() && pBar->IsFixedSizeBar()) {
    if (pBar->m_pDockContext) pBar->m_pDockContext->StartResize(int(nHitTest), CPoint(0, 0));
    return;
  }
  if (nHitTest < HTLEFT || nHitTest > HTBOTTOMRIGHT) return;
  m_nResizeHitCode = int(nHitTest);
  // With FWS_SNAPTOBARS set, a layout pass would shrink the frame round its bar and undo the
  // resize. EndResize sets the style again.
  if (!pBar->IsFixedSizeBar()) ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(GetStyle() & ~FWS_SNAPTOBARS));
  BringWindowToTop();
  CTkCaptureHolder::SetCapture(m_hWnd);
  GetWindowRect(&m_rcResizeStart);
  if (!(::GetKeyState(VK_LBUTTON) & 0x8000)) {  // a press sent without the button held
    EndResize();
    return;
  }
  // A local copy, because destroying the window while messages are pumped can delete this object
  // as well. The loop conditions test the handle first and touch the members after that.
  const HWND hWnd = m_hWnd;
  while (::IsWindow(hWnd) && m_nResizeHitCode != 0) {
    ::WaitMessage();
    MSG msg;
    // The message is looked at but left in the queue, so an activation change, command or key that
    // ends the resize still reaches its normal handler afterwards.
    while (::IsWindow(hWnd) && m_nResizeHitCode != 0 && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (msg.message == WM_ACTIVATEAPP || msg.message == WM_COMMAND ||
          (msg.message >= WM_KEYDOWN && msg.message <= WM_SYSDEADCHAR)) {
        EndResize();
        break;
      }
      if (::GetCapture() != m_hWnd) {
        EndResize();
        break;
      }
      // The pump has just taken WM_QUIT out of the queue. It is posted again so that the outer
      // message loops end too.
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        EndResize();
        break;
      }
    }
  }
}

void CTkMiniDockFrameWnd::EndResize() {
  // A point that mouse moves do not normally have, so the first step of the next resize is not
  // dropped as a repeat.
  m_ptLastResize = CPoint(-1, -1);
  if (m_nResizeHitCode == 0) return;
  // Cleared before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED, and that
  // handler would call back into this method while the code is still set.
  m_nResizeHitCode = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CTkControlBar* pBar = GetHeldTkBar();
  if (pBar && !pBar->IsFixedSizeBar()) ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(GetStyle() | FWS_SNAPTOBARS));
}

void CTkMiniDockFrameWnd::ResizeStep(CPoint pt) {
  if (g_bInResizeStep || pt == m_ptLastResize) return;
  CTkControlBar* pBar = GetHeldTkBar();
  if (!pBar) return;
  g_bInResizeStep = true;
  m_ptLastResize = pt;
  CRect W, rcClient;
  GetWindowRect(&W);
  GetClientRect(&rcClient);
  ClientToScreen(&rcClient);
  // Here ncW and ncH are the borders on both sides taken together, while insetL and insetT are the
  // left and top parts alone. The size sums further down depend on the difference.
  const int ncW = W.Width() - rcClient.Width(), ncH = W.Height() - rcClient.Height();
  const int insetL = rcClient.left - W.left, insetT = rcClient.top - W.top;
  const int nMinW = std::max(ncW, pBar->GetMinWidth()), nMinH = std::max(ncH, pBar->GetMinHeight());
  int nCode = m_nResizeHitCode;
  bool bMirrored = false;
  if (pBar->IsFixedSizeBar()) {
    if (nCode == HTTOPLEFT || nCode == HTTOPRIGHT) nCode = HTTOP;
    if (nCode == HTBOTTOMLEFT || nCode == HTBOTTOMRIGHT) nCode = HTBOTTOM;
    // A drag of the left or top edge is reflected into one of the right or bottom edge, so a
    // single calculation serves both. For a window from 100 to 300 with the mouse at 80, x becomes
    // 100 + 300 - 80 = 320, and the width of 220 is the same as with the left edge at 80.
    if (nCode == HTLEFT) {
      nCode = HTRIGHT;
      pt.x = W.left + W.right - pt.x;
      bMirrored = true;
    } else if (nCode == HTTOP) {
      nCode = HTBOTTOM;
      pt.y = W.top + W.bottom - pt.y;
      bMirrored = true;
    }
  }
  const bool bLeft = nCode == HTLEFT || nCode == HTTOPLEFT || nCode == HTBOTTOMLEFT;
  const bool bRight = nCode == HTRIGHT || nCode == HTTOPRIGHT || nCode == HTBOTTOMRIGHT;
  const bool bTop = nCode == HTTOP || nCode == HTTOPLEFT || nCode == HTTOPRIGHT;
  const bool bBottom = nCode == HTBOTTOM || nCode == HTBOTTOMLEFT || nCode == HTBOTTOMRIGHT;
  CRect N = W;
  if (bLeft) N.left = std::min(pt.x, N.right);
  if (bRight) N.right = std::max(pt.x, N.left);
  if (bTop) N.top = std::min(pt.y, N.bottom);
  if (bBottom) N.bottom = std::max(pt.y, N.top);
  // The minimum is applied by pushing the right or bottom edge out, and a left or top drag is then
  // shifted back so that the opposite edge stays put. With a window from 100 to 300, a minimum of
  // 120 and the left edge dragged to 250, the result goes from 250..300 to 250..370 and then to
  // 180..300.
  if (N.Width() < nMinW) N.right = N.left + nMinW;
  if (N.Height() < nMinH) N.bottom = N.top + nMinH;
  if (bLeft && N.right > W.right) N.OffsetRect(W.right - N.right, 0);
  if (bTop && N.bottom > W.bottom) N.OffsetRect(0, W.bottom - N.bottom);

  if (pBar->IsFixedSizeBar()) {
    const bool bHorzDrag = bLeft || bRight;
    const int nLength = bHorzDrag ? N.Width() - ncW : N.Height() - ncH - Cy();
    const CSize size = pBar->CalcDynamicLayout(nLength, bHorzDrag ? (LM_HORZ | LM_COMMIT)
                                                                   : (LM_HORZ | LM_LENGTHY | LM_COMMIT));
    // The bar answers the length with a size of its own choosing, so many mouse positions give the
    // same size. Nothing is moved or redrawn until the answer changes.
    if (size != pBar->m_sizeFloating) {
      pBar->m_sizeFloating = size;
      int left = W.left, top = W.top;
      if (bMirrored) {
        // Anchored to the rectangle from the start of the resize, so the edge opposite the mouse
        // does not creep from step to step. With borders of 4 and a caption of 20, insetT is 24; a
        // bar 100 high gives a window 124 high whose top lies 124 above the starting bottom.
        top = m_rcResizeStart.bottom - size.cy - insetT;
        left = m_rcResizeStart.right - size.cx - insetL;
      }
      pBar->m_ptFloatPosition = CPoint(left, top);
      SetWindowPos(nullptr, left, top, size.cx + ncW - Cx(), size.cy + ncH - Cy(), SWP_NOZORDER | SWP_NOACTIVATE);
      SendMessage(WM_NCPAINT);
      RecalcLayout();
      pBar->RedrawWindow(nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW);
    }
  } else {
    const CSize minFloating = pBar->GetMinFloatingSize();
    const CRect rcWork = WorkArea(m_hWnd);
    const int cx = std::min<int>(std::max<int>(N.Width(), minFloating.cx), rcWork.Width());
    const int cy = std::min<int>(std::max<int>(N.Height(), minFloating.cy), rcWork.Height());
    SetWindowPos(nullptr, N.left, N.top, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    // Only the left and top parts are taken off, just as the fixed-size branch adds only those
    // parts to get the window size. A window 208 wide with a border of 4 is remembered as 204.
    pBar->m_sizeFloating = CSize(cx - insetL, cy - insetT);
    // Layout is put off. Each step sets the same timer again, so a quick run of moves ends in one
    // layout instead of one for each move.
    SetTimer(timerFinishResize, 1, nullptr);
  }
  g_bInResizeStep = false;
}

// ---- Caption state ----

void CTkMiniDockFrameWnd::TrackHover(CPoint pt) {
  // A toolkit bar has its own caption buttons and tracks them itself. The frame's single close
  // button is used only when the held bar is not a toolkit bar.
  if (CTkControlBar* pBar = GetHeldTkBar()) {
    pBar->NcButtonsHitTest(pt);
    return;
  }
  CRect rc;
  GetWindowRect(&rc);
  const BYTE nHover = m_rcCloseButton.PtInRect(CPoint(pt.x - rc.left, pt.y - rc.top)) ? 1 : 0;
  if (nHover != m_nCloseButtonHover) {
    m_nCloseButtonHover = nHover;
    SendMessage(WM_NCPAINT);
  }
  // No mouse message tells the frame that the pointer has left its non-client area. The timer
  // therefore asks again every 20 ms, through OnTimer, and is stopped here once the pointer is off
  // the button.
  if (nHover)
    SetTimer(timerCloseHover, 20, nullptr);
  else
    KillTimer(timerCloseHover);
}

void CTkMiniDockFrameWnd::OnTimer(UINT_PTR nID) {
  CTkControlBar* pBar = GetHeldTkBar();
  switch (nID) {
    case timerLayoutButtons:
      KillTimer(timerLayoutButtons);
      if (pBar) pBar->LayoutNcButtons();
      return;
    case timerCloseHover: {
      CPoint pt;
      ::GetCursorPos(&pt);
      TrackHover(pt);
      return;
    }
    case timerFinishResize:
      KillTimer(timerFinishResize);
      RecalcLayout();
      if (pBar) pBar->LayoutNcButtons();
      SendMessage(WM_NCPAINT);
      return;
    case timerButtonHover: {
      if (pBar) {
        CPoint pt;
        ::GetCursorPos(&pt);
        if (pBar->NcButtonsHitTest(pt) == HTCLIENT) {
          PostMessage(WM_NCPAINT);
          pBar->m_nNcState &= BYTE(~CTkControlBar::ncOverButton);
        }
      }
      // The polling started in HitTest goes on while the pointer is over a button, and ends as
      // well if the bar is gone.
      if (!pBar || !(pBar->m_nNcState & CTkControlBar::ncOverButton)) KillTimer(timerButtonHover);
      return;
    }
  }
  CControlBar* pHeld = GetHeldBar();
  // Other timer ids are compared with the held bar's control id. Such a timer raises the frame if
  // the pointer is over it, unless a resize or a popup menu is going on, the frame is disabled or
  // this thread has no focus window.
  if (pHeld && nID == UINT_PTR(pHeld->GetDlgCtrlID()) && m_nResizeHitCode == 0) {
    CPoint pt;
    ::GetCursorPos(&pt);
    HWND hUnder = ::WindowFromPoint(pt);
    if ((hUnder == m_hWnd || ::IsChild(m_hWnd, hUnder)) && !IsPopupMenuTracking() && IsWindowEnabled() &&
        ::GetFocus())
      BringWindowToTop();
  }
}

bool CTkMiniDockFrameWnd::KeepCaptionOnWorkArea() {
  const CRect rcWork = WorkArea(m_hWnd);
  CRect rc;
  GetWindowRect(&rc);
  int top = rc.top;
  // Only the vertical position is corrected. With a work area from 0 to 1040 and a caption of 20,
  // a top of -15 becomes 0 and one of 1030 becomes 1020. The max below lets the upper limit win if
  // the area is lower than a caption.
  if (top < rcWork.top) top = rcWork.top;
  if (top + SmallCaption() > rcWork.bottom) top = std::max<int>(rcWork.bottom - SmallCaption(), rcWork.top);
  if (top == rc.top) return false;
  SetWindowPos(nullptr, rc.left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (CTkControlBar* pBar = GetHeldTkBar()) pBar->LayoutNcButtons();
  PostMessage(WM_NCPAINT);
  PumpPaintMessages(true, true, true);
  return true;
}

// ---- Painting ----

void CTkMiniDockFrameWnd::OnNcPaint() {
  CRect rcWindow, rcClient;
  GetNonClientPaintRects(this, rcWindow, rcClient);
  RecalcCaptionRects();
  CWindowDC dcWindow(this);
  // The bar paints the client area itself; without this exclusion the frame's background would be
  // drawn over it.
  dcWindow.ExcludeClipRect(&rcClient);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  CTkControlBar* pBar = GetHeldTkBar();
  const bool bResizable = pBar && !pBar->IsFixedSizeBar();
  CTkMemoryDC dc(&dcWindow, &rcWindow);
  // Painting goes straight to the window when the buffer could not be made.
  CDC& target = dc.m_hDC ? static_cast<CDC&>(dc) : static_cast<CDC&>(dcWindow);
  pm->PaintDockingFrame(target, DockingFramePaintData(this, 0, rcWindow, rcClient, true, bResizable, false));

  CString text;
  if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CTkDynControlBar))) {
    auto* pDyn = static_cast<CTkDynControlBar*>(pBar);
    CTkControlBar* pFirst = nullptr;
    if (pDyn->m_pInnerDockBar) {
      // A container has no caption text of its own. It borrows the text of its first visible
      // resizable bar, and only if that bar is alone in the floating frame; otherwise the caption
      // stays empty.
      for (int i = 1; i < pDyn->m_pInnerDockBar->m_arrBars.GetSize() && !pFirst; ++i) {
        auto* p = dynamic_cast<CTkControlBar*>(pDyn->m_pInnerDockBar->GetDockedControlBar(i));
        if (p && p->IsVisible() && !p->IsFixedSizeBar()) pFirst = p;
      }
    }
    if (pFirst && pFirst->IsSoleBarOfFloatingFrame()) pFirst->GetWindowText(text);
  } else if (pBar) {
    pBar->GetWindowText(text);
    if (text.IsEmpty()) GetWindowText(text);
  } else {
    GetWindowText(text);
  }
  CRect rcText = m_rcCaption;
  rcText.right = m_rcCloseButton.left;
  if (pBar) pBar->ExcludeNcButtons(rcText);
  rcText.DeflateRect(2, 0);
  const HWND hFocus = ::GetFocus();
  const bool bFocus = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
  GripperPaintData gripper(this, 0, m_rcCaption, rcText, bFocus, false, false, bResizable,
                           text.IsEmpty() ? nullptr : static_cast<LPCSTR>(text));
  pm->PaintGripper(target, gripper);
  if (pBar) {
    pBar->PaintNcButtons(target);
  } else {
    NcButtonPaintData button(this, 0, m_rcCloseButton, 1, m_nCloseButtonHover != 0, false, true, bResizable, bFocus,
                             true);
    pm->PaintNcAreaButton(target, button);
  }
  pm->ReleaseCachedDCs(this, 0);
  dc.Release(true);
}

// ---- Messages ----

LRESULT CTkMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The halves are read as signed numbers, since points left of or above the primary monitor are
  // negative: 0xFFF6 means -10, not 65526. The value has a meaning only in the mouse cases below.
  const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_NCCALCSIZE: {
      // The cast serves both forms of the message: when wParam is FALSE, lParam points to a single
      // rectangle, which lies where the first one of the structure would be.
      RECT& rc = reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0];
      rc.left += Cx();
      rc.right -= Cx();
      rc.top += Cy() + SmallCaption();
      rc.bottom -= Cy();
      // A window smaller than its borders gets an empty client area instead of an inverted one.
      if (rc.right < rc.left) rc.right = rc.left;
      if (rc.bottom < rc.top) rc.bottom = rc.top;
      return 0;
    }
    case WM_NCHITTEST:
      return HitTest(pt);
    case WM_NCPAINT:
      OnNcPaint();
      return 0;
    case WM_NCACTIVATE: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      // The default handling may draw a standard caption when activation changes, so the frame's
      // own is painted over it at once.
      SendMessage(WM_NCPAINT);
      if (wParam)
        if (CTkControlBar* pBar = GetHeldTkBar()) pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return result;
    }
    case WM_NCMOUSEMOVE: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      if (m_nResizeHitCode == 0) TrackHover(pt);
      return result;
    }
    case WM_NCLBUTTONDOWN:
      OnNcLButtonDown(UINT(wParam), pt);
      return 0;
    case WM_NCLBUTTONUP: {
      if (m_nResizeHitCode) {
        EndResize();
        return 0;
      }
      // This release ends a bar drag and must not count as a click on a button.
      if (CTkControlBar::GetDraggedBar()) return 0;
      CRect rc;
      GetWindowRect(&rc);
      const CPoint ptWindow(pt.x - rc.left, pt.y - rc.top);
      CTkControlBar* pBar = GetHeldTkBar();
      if (pBar && (pBar->m_nNcState & CTkControlBar::ncOverButton)) {
        for (CTkBarNcAreaButton* pButton : pBar->m_ncButtons)
          if (pButton->IsVisible() && pButton->OnClick(ptWindow)) break;
        return 0;
      }
      if (m_rcCloseButton.PtInRect(ptWindow)) {
        if (CControlBar* pHeld = GetHeldBar())
          if (auto* pFrame = dynamic_cast<CFrameWnd*>(GetParent())) pFrame->ShowControlBar(pHeld, FALSE, FALSE);
        return 0;
      }
      break;
    }
    case WM_NCLBUTTONDBLCLK: {
      CRect rc;
      GetWindowRect(&rc);
      if (wParam == HTCAPTION && m_rcCloseButton.PtInRect(CPoint(pt.x - rc.left, pt.y - rc.top))) return 0;
      if (CTkControlBar* pBar = GetHeldTkBar()) {
        pBar->ToggleDocking();
        return 0;
      }
      break;
    }
    case WM_NCRBUTTONDOWN: {
      if (m_nResizeHitCode) {
        EndResize();
        return 0;
      }
      CTkControlBar* pBar = GetHeldTkBar();
      if (wParam == HTCAPTION && pBar && !CTkControlBar::IsFrameInHelpMode(this)) {
        CFrameWnd* pFrame = pBar->GetDockingFrame();
        auto* pPopup = new CTkPopupMenuWnd;
        // Until TrackPopupMenu takes over, the menu belongs to this handler, so a failed step or
        // an empty menu has to delete it here.
        if (!pFrame || !pPopup->CreatePopupMenu(pFrame->m_hWnd) ||
            !FillBarsMenu(pFrame, pPopup, BarMenuRequest::kindFloatingCaption, pBar, WM_NCRBUTTONDOWN) ||
            pPopup->GetItemCount() == 0) {
          delete pPopup;
          return 0;
        }
        CPoint ptCursor;
        ::GetCursorPos(&ptCursor);
        pPopup->TrackPopupMenu(0x800, ptCursor.x, ptCursor.y);  // a menu that does not open is deleted
        return 0;
      }
      break;
    }
    case WM_MOUSEMOVE:
      if (m_nResizeHitCode) {
        CPoint ptScreen = pt;
        // WM_MOUSEMOVE gives client coordinates, while ResizeStep compares the point with window
        // rectangles on the screen.
        ClientToScreen(&ptScreen);
        ResizeStep(ptScreen);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      if (m_nResizeHitCode) {
        EndResize();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (m_nResizeHitCode && reinterpret_cast<HWND>(lParam) != m_hWnd) EndResize();
      break;
    case WM_CANCELMODE: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      CancelPopupMenuTracking();
      CWnd::CancelToolTips();
      EndResize();
      return result;
    }
    case WM_TIMER:
      OnTimer(UINT_PTR(wParam));
      return 0;
    case WM_SIZE: {
      const CRect rcWork = WorkArea(m_hWnd);
      const int cx = LOWORD(lParam), cy = HIWORD(lParam);
      // An oversized frame is cut to the work area. The SetWindowPos call sends a new WM_SIZE,
      // which does the normal work, so this one stops here.
      if (cx > rcWork.Width() || cy > rcWork.Height()) {
        CRect rc;
        GetWindowRect(&rc);
        SetWindowPos(nullptr, rc.left, rc.top, std::min<int>(rc.Width(), rcWork.Width()),
                     std::min<int>(rc.Height(), rcWork.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
      }
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      RecalcCaptionRects();
      if (CTkControlBar* pBar = GetHeldTkBar()) {
        pBar->CreateNcButtons();
        pBar->LayoutNcButtons();
      }
      // During a resize the repaint is left to timerFinishResize, after its layout.
      if (!m_nResizeHitCode) RedrawWindow(nullptr, nullptr, 0x585);
      PumpPaintMessages(true, true, true);
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      // Stripped again on each change of position, in case some code has put these styles back
      // since Create.
      if ((GetStyle() & kDroppedStyles) || (GetExStyle() & kDroppedExStyles)) {
        ::SetWindowLong(m_hWnd, GWL_STYLE, LONG(GetStyle() & ~kDroppedStyles));
        ::SetWindowLong(m_hWnd, GWL_EXSTYLE, LONG(GetExStyle() & ~kDroppedExStyles));
      }
      return result;
    }
    case WM_WINDOWPOSCHANGED: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      const auto* pPos = reinterpret_cast<const WINDOWPOS*>(lParam);
      CTkControlBar* pBar = GetHeldTkBar();
      // The caption is corrected only after a real move of a floating bar's frame, and not during
      // a resize, when it would work against the mouse.
      if (m_nResizeHitCode || g_bInCaptionCorrection || (pPos->flags & SWP_NOMOVE) || !pBar || !pBar->IsFloating())
        return result;
      g_bInCaptionCorrection = true;
      KeepCaptionOnWorkArea();
      g_bInCaptionCorrection = false;
      return result;
    }
    case WM_GETMINMAXINFO: {
      LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      const CRect rcWork = WorkArea(m_hWnd);
      auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam);
      pInfo->ptMaxTrackSize.x = std::min<LONG>(pInfo->ptMaxTrackSize.x, rcWork.Width());
      pInfo->ptMaxTrackSize.y = std::min<LONG>(pInfo->ptMaxTrackSize.y, rcWork.Height());
      return result;
    }
    case WM_PAINT: {
      // Draws nothing, but constructing the object marks the area as painted; without it Windows
      // would keep sending WM_PAINT.
      CPaintDC dc(this);
      return 0;
    }
    case WM_ERASEBKGND:
      return TRUE;
  }
  return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
}
