// CTkControlBar and the mouse: the button handlers, the modal loops of the row resize, the
// in-row resize and the drag, their trackers and outlines, the cursor shapes and the bars
// context menu.
#include <algorithm>

#include "platform/afx/AfxRes.h"
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// The message string that OnDragBegin shows through WM_SETMESSAGESTRING; OnDragEnd puts the idle
// message back.
const UINT kPromptDragging = 30057;

// The range takes in key releases and character messages as well as presses, so letting go of a
// key counts as keyboard input too.
bool IsKeyboardMessage(UINT message) { return message >= WM_KEYDOWN && message <= WM_SYSDEADCHAR; }

// The messages that end a resize or a drag as cancelled (the keyboard ones apart).
bool IsCommonCancelMessage(UINT message) {
  // The left button's messages are left out on purpose: each loop judges them itself, because a
  // release may be the normal end of the operation.
  switch (message) {
    case WM_ACTIVATEAPP: case WM_CANCELMODE: case WM_CONTEXTMENU: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONUP:
    case WM_NCMBUTTONDOWN: case WM_NCMBUTTONUP: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
      return true;
  }
  return false;
}

// GetKeyState follows the messages this thread has already taken from its queue, not the hardware,
// so a key message still waiting there has no effect on the answer.
bool IsKeyDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

HCURSOR SystemCursor(LPCSTR id) { return ::LoadCursor(nullptr, id); }

HCURSOR ClassCursor(HWND hWnd) {
  HCURSOR h = reinterpret_cast<HCURSOR>(::GetClassLongPtr(hWnd, GCLP_HCURSOR));
  return h ? h : SystemCursor(IDC_ARROW);
}

void SetCursorIfChanged(HCURSOR hCursor) {
  if (hCursor && ::GetCursor() != hCursor) ::SetCursor(hCursor);
}

// Fills the band between the rectangle and the rectangle deflated by the frame metrics (or the
// whole rectangle when bFrame is false) with the halftone brush in PATINVERT mode.
void InvertBand(CDC* pDC, const CRect& rc, bool bFrame) {
  // PATINVERT is an exclusive-or, so drawing the same rectangle a second time restores the pixels.
  // The callers erase by repeating the call. The brush belongs to the framework and is not deleted
  // here.
  CBrush* pBrush = CDC::GetHalftoneBrush();
  CBrush* pOld = pDC->SelectObject(pBrush);
  if (!bFrame) {
    pDC->PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), PATINVERT);
  } else {
    const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
    // The four strips must not overlap, since a corner inverted twice would vanish. With a 100 by
    // 60 rectangle and 4-pixel metrics, the top and bottom strips are 100 by 4 and the side strips
    // 4 by 52.
    pDC->PatBlt(rc.left, rc.top, rc.Width(), cy, PATINVERT);
    pDC->PatBlt(rc.left, rc.bottom - cy, rc.Width(), cy, PATINVERT);
    pDC->PatBlt(rc.left, rc.top + cy, cx, rc.Height() - 2 * cy, PATINVERT);
    pDC->PatBlt(rc.right - cx, rc.top + cy, cx, rc.Height() - 2 * cy, PATINVERT);
  }
  pDC->SelectObject(pOld);
}

// A tracker band: `rc` cut down across the splitter to the splitter's thickness, centred on
// the tracked position (`bAcrossY`: the band runs along x and is cut in y).
CRect TrackerBand(CRect rc, bool bAcrossY, const CRect& rcSplitter, int nPosition) {
  // A splitter 6 thick tracked at 200 gives a band from 197 to 203. Integer halving makes an odd
  // thickness lose one pixel, so 5 gives 198 to 202.
  const int t = bAcrossY ? rcSplitter.Height() : rcSplitter.Width();
  (bAcrossY ? rc.top : rc.left) = nPosition - t / 2;
  (bAcrossY ? rc.bottom : rc.right) = nPosition + t / 2;
  return rc;
}

}  // namespace

// ---- Messages ----

LRESULT CTkControlBar::OnMouseMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& bHandled) {
  bHandled = true;
  // The casts to short keep negative coordinates, which occur while the mouse is captured or on a
  // monitor left of or above the primary one. Client messages carry client coordinates here, the
  // WM_NC ones screen coordinates.
  const CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
  // A button released while a row or in-row resize is tracked ends it; true when one was.
  auto stopResizing = [this] {
    if (m_nTrackFlags & trackRowResize) {
      StopRowResize(false);
      return true;
    }
    if (m_nTrackFlags & trackInRowResize) {
      StopInRowResize(false);
      return true;
    }
    return false;
  };
  switch (message) {
    case WM_MOUSEMOVE:
      if (OnMouseMoveEx(UINT(wParam), point.x, point.y)) return 0;
      break;
    case WM_LBUTTONDOWN: {
      if (!m_pDockBar || IsPopupMenuTracking()) break;
      CPoint ptScreen = point;
      ClientToScreen(&ptScreen);
      // Fixed-size bars that do not dock live are handed to the framework's own drag, so the
      // toolkit's StartDrag and its drag states are not involved.
      if (IsFixedSizeBar() && !DocksWhileDragging() && m_pDockContext) {
        m_pDockContext->StartDrag(ptScreen);
        return 0;
      }
      CWnd* pParentFrame = GetParentFrame();
      if (IsFloating() && pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd))) {
        // A press inside a floating bar is passed on as a press on its frame's caption, so that
        // the frame handles the move instead of the bar.
        pParentFrame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(ptScreen.x, ptScreen.y));
        return 0;
      }
      if (!IsFixedSizeBar()) SetFocus();
      // While this is non-zero the press is still swallowed, after the focus has been set, but
      // starts no drag.
      if (m_nDragSuppression) return 0;
      CRect rc;
      GetWindowRect(&rc);
      // The grab offset is measured from the window's corner, not the client area's. With the
      // button held, the call runs the drag's modal loop and returns when the drag is over.
      StartDrag(ptScreen, CPoint(ptScreen.x - rc.left, ptScreen.y - rc.top));
      return 0;
    }
    case WM_LBUTTONUP:
      if (stopResizing()) return 0;
      if (m_nTrackFlags & trackDrag) {
        StopDrag(false);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      if (m_pDockBar) {
        ToggleDocking();
        return 0;
      }
      break;
    case WM_NCLBUTTONDBLCLK:
      if (m_pDockBar && wParam == HTCAPTION) {
        ToggleDocking();
        return 0;
      }
      break;
    case WM_NCLBUTTONUP: {
      // The buttons expect window coordinates, so the window's origin is taken off the screen
      // point. The first visible button that accepts the click ends the search, and the release
      // counts as handled even when none does.
      if (m_nNcState & ncOverButton) {
        CRect rc;
        GetWindowRect(&rc);
        const CPoint pt(point.x - rc.left, point.y - rc.top);
        for (CTkBarNcAreaButton* pButton : m_ncButtons)
          if (pButton->IsVisible() && pButton->OnClick(pt)) break;
        return 0;
      }
      if (stopResizing()) return 0;
      if (m_nTrackFlags & trackDrag) return 0;
      break;
    }
    case WM_RBUTTONUP:
      ShowContextMenu(BarMenuRequest::kindClientArea);
      return 0;
    case WM_NCRBUTTONUP:
      ShowContextMenu(BarMenuRequest::kindNonClientArea);
      return 0;
  }
  bHandled = false;
  return 0;
}

// Returns whether the move was used up; the drag loop relies on this to drop the message from the
// queue. The cursor is updated first, and a move while over a caption button goes to no resize or
// drag.
bool CTkControlBar::OnMouseMoveEx(UINT, int x, int y) {
  const CPoint point(x, y);
  UpdateCursor(point);
  if (m_nNcState & ncOverButton) return true;
  if (m_nTrackFlags & trackRowResize) {
    OnRowResizeMove();
    return true;
  }
  if (m_nTrackFlags & trackInRowResize) {
    OnInRowResizeMove();
    return true;
  }
  if (m_nTrackFlags & trackDrag) {
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    OnDragMove(ptScreen, false);
    return true;
  }
  return false;
}

// ---- Resizing ----

bool CTkControlBar::StartRowResize() {
  CWnd::CancelToolTips();
  // RunResizeLoop runs only while this flag is set, so it has to be set before the call. Clearing
  // it is what ends the loop.
  m_nTrackFlags |= trackRowResize;
  CTkCaptureHolder::SetCapture(m_hWnd);
  // The extent across the row is remembered: the height of a horizontally docked bar, the width of
  // a vertically docked one.
  m_nTrackStartExtent = IsDockedHorizontally() ? m_sizeHorzDocked.cy : m_sizeVertDocked.cx;
  if (!IsRowResizeLive()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    m_nTrackPosition = IsDockedHorizontally() ? pt.y : pt.x;
    DrawRowResizeTracker();
  }
  RunResizeLoop(trackRowResize);
  return true;
}

bool CTkControlBar::StartInRowResize() {
  CWnd::CancelToolTips();
  m_nTrackFlags |= trackInRowResize;
  CTkCaptureHolder::SetCapture(m_hWnd);
  if (!IsInRowResizeLive()) {
    CPoint pt;
    ::GetCursorPos(&pt);
    // The in-row resize moves along the row, so the axes are the reverse of the row resize: x for
    // a horizontally docked bar, y for a vertical one.
    m_nTrackPosition = IsDockedHorizontally() ? pt.x : pt.y;
    m_nTrackStartExtent = 0;
    DrawInRowResizeTracker();
  }
  RunResizeLoop(trackInRowResize);
  return true;
}

void CTkControlBar::RunResizeLoop(BYTE nMode) {
  // The handle is kept in a local because the bar may be destroyed while messages are pumped. The
  // loop conditions test it before they read any member.
  const HWND hWnd = m_hWnd;
  // The row resize ends on a non-client button release, the in-row one on a press.
  const UINT nNcButton = nMode == trackRowResize ? WM_NCLBUTTONUP : WM_NCLBUTTONDOWN;
  auto cancel = [this, nMode] {
    if (nMode == trackRowResize)
      StopRowResize(true);
    else
      StopInRowResize(true);
  };
  if (!IsKeyDown(VK_LBUTTON)) {  // a press sent without the button held: nothing would end the loop
    cancel();
    return;
  }
  while (::IsWindow(hWnd) && (m_nTrackFlags & nMode)) {
    ::WaitMessage();
    MSG msg;
    // Messages are only peeked at here and then dispatched by AfxPumpMessage, so mouse moves and
    // the button release reach OnMouseMessage in the ordinary way. A message that cancels stays in
    // the queue and is handled after the loop.
    while (::IsWindow(hWnd) && (m_nTrackFlags & nMode) && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (IsCommonCancelMessage(msg.message) || IsKeyboardMessage(msg.message) || msg.message == nNcButton) {
        cancel();
        break;
      }
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        break;
      }
    }
  }
}

void CTkControlBar::DrawTracker(const CRect& rcScreen) {
  CWnd* pFrame = GetParentFrame();
  if (!pFrame || !pFrame->m_hWnd || rcScreen.IsRectEmpty()) return;
  CRect rcFrame;
  pFrame->GetWindowRect(&rcFrame);
  CRect rc = rcScreen;
  rc.OffsetRect(-rcFrame.TopLeft());
  // The band is drawn on the frame's window DC, which is why the screen rectangle was shifted by
  // the frame's corner. DCX_LOCKWINDOWUPDATE permits drawing even while window updates are locked.
  CDC* pDC = pFrame->GetDCEx(nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!pDC) return;
  InvertBand(pDC, rc, false);
  pFrame->ReleaseDC(pDC);
}

void CTkControlBar::DrawRowResizeTracker() {
  if (!m_pDockBar || !m_pDockBar->m_hWnd) return;
  CRect rc;
  // The band spans the whole dock bar, because the row's edge moves for every bar in the row. The
  // in-row tracker spans only this bar.
  m_pDockBar->GetWindowRect(&rc);
  if (rc.IsRectEmpty()) return;
  DrawTracker(TrackerBand(rc, IsDockedHorizontally(), m_rcRowSplitter, m_nTrackPosition));
}

void CTkControlBar::DrawInRowResizeTracker() {
  CRect rc;
  GetWindowRect(&rc);
  const CRect& rcSplitter = (m_nNcState & ncLeadingResize) ? m_rcLeadingSplitter : m_rcTrailingSplitter;
  DrawTracker(TrackerBand(rc, !IsDockedHorizontally(), rcSplitter, m_nTrackPosition));
}

// ---- Dragging ----

bool CTkControlBar::StartDrag(CPoint pt, CPoint ptGrab) {
  // The framework creates the dock context when docking is enabled for the bar, so a bar without
  // one cannot be dragged.
  if (!m_pDockContext) return false;
  CTkDragState& previous = CTkDragState::Previous();
  CTkDragState& current = CTkDragState::Current();
  // The two states are shared by all bars: current is worked out at each step, previous holds the
  // last step taken. Both are reset so that nothing of an earlier drag is compared with this one.
  previous.Reset(this);
  current.Reset(this);
  current.m_nFlags &= BYTE(~CTkDragState::flagIdle);
  current.m_nRowMove = 0;
  OnDragBegin();
  CTkCaptureHolder::SetCapture(m_hWnd);
  m_nTrackFlags |= trackDrag;

  // The default grab point lies near the caption's start: a caption 20 thick gives (20, 10). Below
  // 3 there is no usable caption, and half the system's small caption height serves for both
  // coordinates.
  const int t = std::min(m_rcCaption.Width(), m_rcCaption.Height());
  CPoint ptDefault(t, t / 2);
  if (t < 3) {
    const int h = ::GetSystemMetrics(SM_CYSMCAPTION) / 2;
    ptDefault = CPoint(h, h);
  }
  m_ptGrabFloating = m_ptGrabHorz = m_ptGrabVert = ptDefault;
  // Only the grab point for the bar's present state is replaced by the real one. The other two
  // keep the default, as the bar may have another shape when floating or docked the other way.
  if (ptGrab != CPoint(0, 0)) {
    if (IsFloating())
      m_ptGrabFloating = ptGrab;
    else if (IsDockedHorizontally())
      m_ptGrabHorz = ptGrab;
    else
      m_ptGrabVert = ptGrab;
  }
  OnDragMove(pt, IsKeyDown(VK_CONTROL));
  // Started without the button held (a press sent, not made): nothing would ever end the loop.
  if (!IsKeyDown(VK_LBUTTON)) {
    StopDrag(true);
    return true;
  }

  const HWND hWnd = m_hWnd;
  while (::IsWindow(hWnd) && (m_nTrackFlags & trackDrag)) {
    ::WaitMessage();
    MSG msg;
    while (::IsWindow(hWnd) && (m_nTrackFlags & trackDrag) && ::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // Moves are handled here without dispatching, since they may be addressed to another window;
      // their point is converted to this bar's client area through the screen. A move that was
      // used is then removed, or the loop would peek at it again.
      if (msg.message == WM_MOUSEMOVE) {
        CPoint ptMove(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
        if (msg.hwnd != m_hWnd && msg.hwnd) {
          ::ClientToScreen(msg.hwnd, &ptMove);
          ScreenToClient(&ptMove);
        }
        if (OnMouseMoveEx(UINT(msg.wParam), ptMove.x, ptMove.y)) {
          ::PeekMessage(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
          continue;
        }
      }
      bool bCancel = IsCommonCancelMessage(msg.message) || msg.message == WM_NCLBUTTONUP;
      if (!bCancel && IsKeyboardMessage(msg.message) && !CTkDragState::InStep()) {
        if ((msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_CONTROL) {
          // The key goes first, so that the step it asks for sees the key's new state.
          ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
          CPoint ptCursor;
          ::GetCursorPos(&ptCursor);
          // OnDragMove ignores a point equal to the last one. Shifting the remembered point by one
          // pixel makes the posted move count although the mouse has stayed still.
          if (ptCursor == m_ptLastDrag) --m_ptLastDrag.x;
          ScreenToClient(&ptCursor);
          PostMessage(WM_MOUSEMOVE, msg.message == WM_KEYDOWN ? 0x11 : 0, MAKELPARAM(ptCursor.x, ptCursor.y));
          ::TranslateMessage(&msg);
          ::DispatchMessage(&msg);
          continue;
        } else {
          bCancel = true;
        }
      } else if (!bCancel && !IsKeyboardMessage(msg.message) && msg.message != WM_LBUTTONUP) {
        // The release itself ends the drag through the bar's handler.
        const bool bHolding = ::GetCapture() == m_hWnd && IsKeyDown(VK_LBUTTON) && !IsKeyDown(VK_RBUTTON) &&
                              !IsKeyDown(VK_MBUTTON);
        bCancel = !bHolding;
      }
      if (bCancel) {
        StopDrag(true);
        break;
      }
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        break;
      }
    }
  }
  if (!::IsWindow(hWnd)) {
    // The bar's window went during the drag: no drag is left behind.
    for (CTkDragState* pState : {&previous, &current}) pState->Reset(nullptr);
  }
  return true;
}

bool CTkControlBar::StopDrag(bool bCancel) {
  // Clearing the flag first ends the loop in StartDrag and makes a nested or second call return at
  // once.
  if (!(m_nTrackFlags & trackDrag)) return false;
  m_nTrackFlags &= BYTE(~trackDrag);
  m_ptLastDrag = CPoint(-1, -1);
  CTkDragState& previous = CTkDragState::Previous();
  CTkDragState& current = CTkDragState::Current();
  if (!current.IsIdle()) {
    // This second drawing erases the outline left by the last step, and must come before the drop
    // changes the windows beneath it.
    DrawDragOutline(current);
    OnDragEnd(previous, current, bCancel);
    // A bar that docks while dragged has already been placed by OnDragMove, so it needs a drop
    // only if the current state differs from the last step. Other bars are placed here for the
    // first time.
    if (!bCancel && (!DocksWhileDragging() || (!previous.IsIdle() && !previous.IsSameAs(current)))) {
      CTkDragState drop;
      drop.CopyFrom(current);
      ApplyDragState(drop);
    }
  }
  for (CTkDragState* pState : {&previous, &current}) {
    pState->m_nFlags |= CTkDragState::flagIdle;
    pState->m_nRowMove = 0;
    pState->m_pTarget = nullptr;
    pState->m_rcOutline.SetRectEmpty();
  }
  if (m_hWnd && ::IsWindow(m_hWnd)) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (IsFloating() && !DocksWhileDragging())
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    if (bCancel && m_pDockSite) m_pDockSite->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  }
  // The result tells whether the drag was cancelled, not whether it worked: a completed drop
  // returns false, as does a call with no drag running.
  return bCancel;
}

void CTkControlBar::OnDragMove(CPoint pt, bool bNoDock) {
  bool& bInStep = CTkDragState::InStep();
  // The guard stops a step from starting inside another, as docking the bar can send messages that
  // lead back here.
  if (bInStep || pt == m_ptLastDrag) return;
  m_ptLastDrag = pt;
  bInStep = true;
  CTkDragState& previous = CTkDragState::Previous();
  CTkDragState& current = CTkDragState::Current();
  current.FindDropTarget(pt, bNoDock);
  if (!current.IsSameAs(previous)) {
    // The old outline is erased before the new one is drawn, since both use inversion. Live
    // docking waits until an earlier step exists, so the first step alone moves nothing.
    if (!previous.IsIdle()) DrawDragOutline(previous);
    if (!current.IsIdle()) DrawDragOutline(current);
    if (DocksWhileDragging() && !previous.IsIdle()) {
      CTkDragState drop;
      drop.CopyFrom(current);
      ApplyDragState(drop);
    }
    previous.CopyFrom(current);
  }
  // Docking may have cost the bar its capture. It is taken back here because the drag loop cancels
  // when another message finds it missing.
  if (m_hWnd && ::IsWindow(m_hWnd) && ::GetCapture() != m_hWnd) CTkCaptureHolder::SetCapture(m_hWnd);
  bInStep = false;
}

void CTkControlBar::OnDragBegin() {
  CWnd::CancelToolTips();
  CancelPopupMenuTracking();
  CWnd* pOwner = GetOwner();
  if (!pOwner) pOwner = GetParent();
  if (pOwner && pOwner->m_hWnd) pOwner->SendMessage(WM_SETMESSAGESTRING, kPromptDragging);
}

void CTkControlBar::OnDragEnd(CTkDragState&, CTkDragState&, bool) {
  CWnd* pOwner = GetOwner();
  if (!pOwner) pOwner = GetParent();
  if (pOwner && pOwner->m_hWnd) pOwner->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

void CTkControlBar::DrawDragOutline(const CTkDragState& state) {
  if (state.m_nKind == CTkDragState::kindNoChange || IsFixedSizeBar() || DocksWhileDragging() ||
      state.m_rcOutline.IsRectEmpty())
    return;
  CFrameWnd* pSite = GetDockingFrame();
  if (!pSite || !pSite->m_hWnd) return;
  CRect rc = state.m_rcOutline;
  // An outline aimed at a docked target is clipped to that target's dock bar; with no overlap
  // nothing is drawn.
  if (state.m_pTarget && state.m_pTarget->m_pDockBar) {
    CRect rcDock;
    state.m_pTarget->m_pDockBar->GetWindowRect(&rcDock);
    if (!rc.IntersectRect(&rc, &rcDock)) return;
  }
  CRect rcSite;
  pSite->GetWindowRect(&rcSite);
  rc.OffsetRect(-rcSite.TopLeft());
  const int cx = ::GetSystemMetrics(SM_CXFRAME), cy = ::GetSystemMetrics(SM_CYFRAME);
  // The frame strips need room for at least one pixel between them: with 4-pixel metrics, anything
  // under 9 wide or high is skipped.
  if (rc.Width() < 2 * cx + 1 || rc.Height() < 2 * cy + 1) return;
  CWnd* pDevice = nullptr;
  if (!state.m_pTarget) {
    if (state.m_nKind >= CTkDragState::kindInnerTop && state.m_nKind <= CTkDragState::kindOuterRight) {
      pDevice = pSite;
    } else {
      pDevice = CWnd::GetDesktopWindow();
      rc.OffsetRect(rcSite.TopLeft());  // the desktop's window coordinates are the screen's
    }
  } else {
    pDevice = state.m_pTarget->GetParentFrame();
    if (pDevice && pDevice != pSite) {
      CRect rcDevice;
      pDevice->GetWindowRect(&rcDevice);
      // This moves the rectangle from the docking frame's coordinates to the target frame's. With
      // the frames at x 100 and 300, screen x 350 is 250 in the first and becomes 50 in the
      // second.
      rc.OffsetRect(rcSite.TopLeft() - rcDevice.TopLeft());
      rc.OffsetRect(-1, -1);
    }
  }
  if (!pDevice || !pDevice->m_hWnd) return;
  CDC* pDC = pDevice->GetDCEx(nullptr, DCX_WINDOW | DCX_CACHE | DCX_CLIPSIBLINGS | DCX_LOCKWINDOWUPDATE);
  if (!pDC) return;
  if (pDC->RectVisible(&rc)) InvertBand(pDC, rc, true);
  pDevice->ReleaseDC(pDC);
}

// ---- Cursors and the context menu ----

void CTkControlBar::UpdateCursor(CPoint point) {
  if (IsFrameInHelpMode(this)) return;
  if (m_nBarFlags & barNotDockable) {
    SetCursorIfChanged(ClassCursor(m_hWnd));
    return;
  }
  const bool bVert = IsDockedVertically();
  if (m_nTrackFlags & (trackRowResize | trackInRowResize)) {
    const bool bInRow = (m_nTrackFlags & trackInRowResize) != 0;
    // A row resize moves across the row and an in-row resize along it, so a horizontally docked
    // bar shows the north-south arrow for the first and the west-east arrow for the second.
    LPCSTR id = bVert ? (bInRow ? IDC_SIZENS : IDC_SIZEWE) : (bInRow ? IDC_SIZEWE : IDC_SIZENS);
    SetCursorIfChanged(SystemCursor(id));
    return;
  }
  if (m_nTrackFlags & trackDrag) {
    if (IsFixedSizeBar()) {
      const int nMove = CTkDragState::Previous().m_nRowMove;
      SetCursorIfChanged(SystemCursor(nMove == 1 ? IDC_SIZEWE : nMove == 2 ? IDC_SIZENS : IDC_SIZEALL));
    } else {
      SetCursorIfChanged(ClassCursor(m_hWnd));
    }
    return;
  }
  if (IsFloating()) {
    SetCursorIfChanged(ClassCursor(m_hWnd));
    return;
  }
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  // The caption and button rectangles are in window coordinates while the mouse point is a client
  // one, so it is converted by way of the screen.
  const CPoint ptWindow(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
  if (m_rcCaption.PtInRect(ptWindow)) {
    for (CTkBarNcAreaButton* pButton : m_ncButtons) {
      if (!pButton->IsVisible()) continue;
      if (HCURSOR h = pButton->GetCursor(ptWindow)) {
        SetCursorIfChanged(h);
        return;
      }
    }
    SetCursorIfChanged(SystemCursor(IDC_SIZEALL));
    return;
  }
  SetCursorIfChanged(ClassCursor(m_hWnd));
}

void CTkControlBar::ShowContextMenu(short nKind) {
  if (m_nBarFlags & barNotDockable) return;
  // This block only makes sure that a bar without a dock site has a frame above it, looking past a
  // floating one. The menu itself is filled from GetDockingFrame.
  if (!m_pDockSite) {
    CWnd* pFrame = GetParentFrame();
    if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
    if (!pFrame) return;
  }
  if (IsFrameInHelpMode(this)) return;
  CFrameWnd* pFrame = GetDockingFrame();
  CPoint pt;
  ::GetCursorPos(&pt);
  CWnd* pTarget = GetOwner();
  if (!pTarget) pTarget = GetParent();
  if (!pTarget || !pTarget->m_hWnd) return;
  auto* pPopup = new CTkPopupMenuWnd;
  // Until it is tracked the popup belongs to this method, so it is deleted when creation or
  // filling fails or when it has no items.
  if (!pPopup->CreatePopupMenu(pTarget->m_hWnd) || !FillBarsMenu(pFrame, pPopup, nKind, this, WM_RBUTTONUP) ||
      pPopup->GetItemCount() == 0) {
    delete pPopup;
    return;
  }
  pTarget->SetFocus();
  pPopup->TrackPopupMenu(0x800, pt.x, pt.y);  // a menu that does not open is deleted
}
