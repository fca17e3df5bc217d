// CTkToolControlBar: hot tracking, pressing and releasing buttons, the buttons' drop-down menus
// with the hand-over from one open menu to the next, tips and command states.
#include <algorithm>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

namespace {
// Turns mouse messages into button states, clicks and drop menus. Three indices carry the state of
// a bar: the pressed button, the hot one and the one whose menu is open, each -1 when there is
// none; a process-wide flag tells that a bar's menu is open. WindowProc feeds the handlers, a
// click can lead to TrackDropMenu, and CancelAllTracking or MenuClosed undo what that set. Clicks
// and update handlers run outside code that may change the button list or destroy the bar, so
// windows and buttons are checked again after such calls.
bool IsMdiRightButton(const CTkBarButton* pButton) {
  return pButton && TkIsKindOfClassNamed(pButton, "CTkBarMdiRightButton");
}
}  // namespace

// ---- Hit testing and the host's mouse hooks ----

int CTkToolControlBar::HitTest(CPoint point, UINT nRequired, UINT nExcluded) const {
  // Answers the first shown button under the point that has all bits of nRequired and none of
  // nExcluded, or -1. While the bar holds the capture it also gets mouse messages for points that
  // another window covers, so the window under the point is checked first.
  if (!GetSafeHwnd()) return -1;
  if (::GetCapture() == m_hWnd) {
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    if (::WindowFromPoint(ptScreen) != m_hWnd) return -1;
  }
  for (size_t i = 0; i < m_buttons.size(); ++i) {
    CTkBarButton* pButton = m_buttons[i];
    if (!pButton->IsShown() || TkIsSkippedButton(m_buttons, i)) continue;
    UINT style = pButton->GetButtonStyle();
    if ((style & nRequired) != nRequired || (style & nExcluded)) continue;
    if (pButton->GetArea().PtInRect(point)) return int(i);
  }
  return -1;
}

static LRESULT CallMouseHook(TkBarMouseHook pfn, CTkToolControlBar* pBar, UINT nFlags, int x, int y, UINT message) {
  if (!pfn) return 0;
  const CRect& rcFree = pBar->m_rcFreeArea;
  // Mouse moves reach the hook from anywhere, other messages only from strictly inside the free
  // area, judged by x alone. For an area from 100 to 200, a press at 101 is passed on and one at
  // 100 is not; an empty area passes none.
  if (message != WM_MOUSEMOVE && !(x > rcFree.left && x < rcFree.right)) return 0;
  return pfn(pBar, nFlags, x, y, rcFree, message);
}

LRESULT CTkToolControlBar::FilterMouseA(UINT nFlags, int x, int y, UINT message) {
  return CallMouseHook(m_pfnMouseHookA, this, nFlags, x, y, message);
}

LRESULT CTkToolControlBar::FilterMouseB(UINT nFlags, int x, int y, UINT message) {
  return CallMouseHook(m_pfnMouseHookB, this, nFlags, x, y, message);
}

bool CTkToolControlBar::OfferToMouseHooks(UINT nFlags, CPoint point, UINT message) {
  return FilterMouseA(nFlags, point.x, point.y, message) || FilterMouseB(nFlags, point.x, point.y, message);
}

// ---- Messages ----

LRESULT CTkToolControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are signed: under capture the pointer can be left of or above the bar. Without
  // the cast to short, a low word of 0xFFFB would read as 65531 instead of -5.
  const CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_MOUSEMOVE:
      if (OnMouseMoveEx(UINT(wParam), point.x, point.y)) return 0;
      // A declined move goes straight to the framework's class. OnMouseMoveEx has already called
      // the CTkControlBar handler itself where dragging or resizing needs it.
      return CControlBar::WindowProc(message, wParam, lParam);
    case WM_LBUTTONDOWN:
      if (OnLButtonDown(UINT(wParam), point)) return 0;
      break;
    case WM_LBUTTONUP:
      if (OnLButtonUp(UINT(wParam), point)) return 0;
      break;
    case WM_LBUTTONDBLCLK:
      // The second press of a double click is a press like the first; the control bar's own
      // double click (docking toggled) never sees it.
      OnLButtonDown(UINT(wParam), point);
      return 0;
    case WM_RBUTTONUP:
      if (OfferToMouseHooks(UINT(wParam), point, message)) return 0;
      break;
    case WM_CANCELMODE: {
      LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      OnCancelMode();
      return result;
    }
    case WM_CAPTURECHANGED:
      // lParam is the window that takes the capture, and null after a plain ReleaseCapture. The
      // bar's own release would therefore cancel a click in progress, which is why the handlers
      // here reset the pressed and hot indices before they let the capture go.
      if ((m_nPressedIndex >= 0 || m_nHotIndex >= 0) && HWND(lParam) != m_hWnd) SendMessage(WM_CANCELMODE);
      break;
    case WM_SIZE: {
      LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      RequestParentLayout();
      return result;
    }
    case WM_WINDOWPOSCHANGED:
      RequestParentLayout();
      break;
    case WM_SETTINGCHANGE: {
      LRESULT result = CTkControlBar::WindowProc(message, wParam, lParam);
      if (IsInNonFrameParent())
        RequestParentLayout();
      else if (CFrameWnd* pFrame = GetFrameForLayout())
        pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
      return result;
    }
    case TB_GETBUTTONINFO:
      return OnGetButtonInfo(wParam, reinterpret_cast<TBBUTTONINFO*>(lParam));
    case TB_GETIMAGELIST:
      // The list is filled at the first query. If no button has an image it stays null, and the
      // next query tries again.
      if (!m_hCommandImages)
        for (int i = 0; i < GetButtonsCount(); ++i) RefreshButtonImage(i);
      return reinterpret_cast<LRESULT>(m_hCommandImages);
    default:
      // The message number is not a compile-time constant here, so it cannot be a case label.
      if (message == g_nMsgTrackButtonMenu) return OnTrackButtonMenu(wParam);
      break;
  }
  return CTkControlBar::WindowProc(message, wParam, lParam);
}

// Presses the button under the point and runs its mouse-down action. Answers false for a press
// beside the buttons or during a drag, so that the control bar handles it.
bool CTkToolControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  if (OfferToMouseHooks(nFlags, point, WM_LBUTTONDOWN)) return true;
  if (m_nTrackFlags & (trackRowResize | trackInRowResize | trackDrag)) return false;
  FocusDockSite();
  m_nPressedIndex = HitTestButton(point);
  CTkBarButton* pButton = GetButton(m_nPressedIndex);
  if (!pButton) return false;
  UpdateButtonState(m_nPressedIndex);
  // The state update runs command handlers, so the button is looked up again in case the list has
  // changed.
  pButton = GetButton(m_nPressedIndex);
  if (!pButton) return true;
  // A press on a disabled button, or on the one whose menu is already open, is consumed without
  // effect.
  if (pButton->IsDisabledState() || m_nPressedIndex == m_nTrackingIndex) {
    m_nPressedIndex = -1;
    return true;
  }
  const HWND hWnd = m_hWnd;
  pButton->ChangeButtonStyle(TKBS_PRESSED, 0);
  pButton->MarkPushed();
  InvalidateButton(m_nPressedIndex);
  pButton->OnMouseClick(point, true);
  // The click may have destroyed the bar. The window handle was copied beforehand because no
  // member may be read after that.
  if (!::IsWindow(hWnd)) return true;
  // The capture is taken only when no menu was opened, so that the release reaches the bar even
  // outside its window. A button with a visible control gives up the press instead.
  if (!g_bTkToolBarMenuTracking) {
    if (pButton->IsControlVisible())
      m_nPressedIndex = -1;
    else
      CTkCaptureHolder::SetCapture(m_hWnd);
  }
  UpdateWindow();
  return true;
}

bool CTkToolControlBar::OnMouseMoveEx(UINT nFlags, int x, int y) {
  const CPoint point(x, y);
  if (OfferToMouseHooks(nFlags, point, WM_MOUSEMOVE)) return false;
  // While a popup menu that no bar opened is tracked, moves are swallowed and no button turns hot.
  if (IsPopupMenuTracking() && !g_bTkToolBarMenuTracking) return true;
  if (m_nTrackFlags & (trackRowResize | trackInRowResize | trackDrag)) return CTkControlBar::OnMouseMoveEx(nFlags, x, y);
  if (CTkBarButton* pButton = GetButton(m_nPressedIndex)) {
    UINT style = pButton->GetButtonStyle();
    // With the capture held, the pressed look follows the pointer: it goes when the pointer slides
    // off the button and returns when it comes back, and the index is kept meanwhile. Once the
    // capture is lost, the press is dropped.
    if (::GetCapture() == m_hWnd) {
      if (HitTestButton(point) == m_nPressedIndex)
        style |= TKBS_PRESSED;
      else
        style &= ~UINT(TKBS_PRESSED);
      SetButtonStyleAt(m_nPressedIndex, style);
    } else {
      SetButtonStyleAt(m_nPressedIndex, style & ~UINT(TKBS_PRESSED));
      m_nPressedIndex = -1;
    }
    UpdateWindow();
    return true;
  }
  bool bAnswer = UpdateHotButton(point);
  // The capture is given back only when no button is hot, tracked or pressed and the pointer is
  // over another window.
  if (::GetCapture() == m_hWnd && m_nHotIndex < 0 && m_nTrackingIndex < 0 && m_nPressedIndex < 0) {
    CPoint ptScreen = point;
    ClientToScreen(&ptScreen);
    if (::WindowFromPoint(ptScreen) != m_hWnd) ::ReleaseCapture();
  }
  return bAnswer;
}

// Moves the hot state to the button under the point and answers whether the hot button changed,
// also when it changed to none. A negative coordinate makes it use the real cursor position.
// Buttons turn hot only while the active window is related to the bar or a popup menu is tracked.
bool CTkToolControlBar::UpdateHotButton(CPoint point) {
  if (!GetSafeHwnd()) return false;
  if (point.x < 0 || point.y < 0) {
    ::GetCursorPos(&point);
    ScreenToClient(&point);
  }
  const bool bTracking = IsPopupMenuTracking();
  int nNew = (AreWindowsRelated(m_hWnd, ::GetActiveWindow(), true, true, true) || bTracking) ? HitTestButton(point)
                                                                                              : -1;
  if (nNew == m_nHotIndex) return false;
  if (CTkBarButton* pOld = GetButton(m_nHotIndex)) {
    pOld->SetHot(false);
    InvalidateButton(m_nHotIndex);
    UpdateWindow();
    // The index is cleared before the callback, so code run from it finds no hot button. The new
    // button is looked up only afterwards.
    m_nHotIndex = -1;
    pOld->OnHotChanged(point, false);
  }
  m_nHotIndex = -1;
  CTkBarButton* pNew = GetButton(nNew);
  // In help mode only a button with a drop menu can turn hot, and not when its help test answers
  // -3.
  if (pNew && IsFrameInHelpMode(this) && (!pNew->HasDropMenu() || pNew->HelpHitTest(point) != -3)) pNew = nullptr;
  if (!pNew) return true;
  if ((IsMdiRightButton(pNew) || pNew->IsDisabledState()) && (g_bTkToolBarMenuTracking || bTracking)) return true;
  m_nHotIndex = nNew;
  pNew->SetHot(true);
  InvalidateButton(nNew);
  UpdateWindow();
  pNew->OnHotChanged(point, true);
  return true;
}

// Ends a press. It counts as a click only if the pointer is still on the pressed button, which is
// tested while the capture is held so that a covered point does not count.
bool CTkToolControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  if (OfferToMouseHooks(nFlags, point, WM_LBUTTONUP)) return true;
  if ((m_nPressedIndex < 0 && m_nHotIndex < 0) || (m_nTrackFlags & (trackRowResize | trackInRowResize | trackDrag)))
    return false;
  const HWND hWnd = m_hWnd;
  CTkBarButton* pHot = GetButton(m_nHotIndex);
  const int nHot = m_nHotIndex;
  // Both indices are cleared before ReleaseCapture, which sends WM_CAPTURECHANGED at once; with an
  // index still set, that message would cancel this very click.
  m_nHotIndex = -1;
  const int nIndex = m_nPressedIndex;
  if (CTkBarButton* pButton = GetButton(nIndex)) {
    if (pButton->IsMarkedPushed()) {
      pButton->ClearPushed();
      InvalidateButton(nIndex);
    }
    m_nPressedIndex = -1;
    UINT style = pButton->GetButtonStyle() & ~UINT(TKBS_PRESSED);
    const bool bClick = HitTestButton(point) == nIndex;
    if (bClick) {
      // The state is refreshed first, so that the toggle starts from the command's current state.
      // An indeterminate box becomes unchecked; otherwise checked and unchecked swap.
      UpdateButtonState(nIndex);
      style = pButton->GetButtonStyle() & ~UINT(TKBS_PRESSED);
      if ((style & TKBS_CHECKBOX) && !(style & TKBS_DISABLED)) {
        if (style & TKBS_INDETERMINATE)
          style &= ~UINT(TKBS_INDETERMINATE | TKBS_CHECKED);
        else
          style ^= TKBS_CHECKED;
      }
    }
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    if (bClick) {
      pButton->OnMouseClick(point, false);
      if (!::IsWindow(hWnd)) return true;
    }
    // The new style is stored only if no menu was opened and the same button is still at this
    // index. The update after it gives the command's handler the last word over the toggle.
    if (!g_bTkToolBarMenuTracking && GetButton(nIndex) == pButton) {
      SetButtonStyleAt(nIndex, style);
      UpdateButtonState(nIndex);
    }
  } else if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
  }
  if (pHot && GetButton(nHot) == pHot) {
    pHot->SetHot(false);
    pHot->OnHotChanged(point, false);
    InvalidateButton(nHot);
  }
  UpdateWindow();
  return true;
}

// Drops the pressed and hot states without a click. A button whose menu is open keeps its pressed
// style. Both indices are -1 before the capture is released, so the WM_CAPTURECHANGED that follows
// does not start a second cancel.
void CTkToolControlBar::OnCancelMode() {
  bool bChanged = false;
  if (CTkBarButton* pButton = GetButton(m_nPressedIndex)) {
    if (m_nPressedIndex != m_nTrackingIndex) pButton->ChangeButtonStyle(0, TKBS_PRESSED);
    pButton->ClearPushed();
    bChanged = true;
  }
  m_nPressedIndex = -1;
  if (CTkBarButton* pHot = GetButton(m_nHotIndex)) {
    pHot->SetHot(false);
    m_nHotIndex = -1;
    CPoint pt;
    ::GetCursorPos(&pt);
    pHot->OnHotChanged(pt, false);
    bChanged = true;
  }
  m_nHotIndex = -1;
  if (bChanged && GetSafeHwnd()) {
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
    Invalidate(TRUE);
    UpdateWindow();
  }
}

// ---- Drop menus ----

CWnd* CTkToolControlBar::GetTrackTargetWindow() const {
  if (IsInNonFrameParent()) {
    return GetOwnerOrParent();
  }
  return GetDockingFrame();
}

// Opens the drop menu of a button at once, or posts the request when bPost is set; true then means
// posted, not opened. The message carries only the index, so bSelectFirst is lost on that way.
// Asking for the menu that is already open succeeds without doing anything.
bool CTkToolControlBar::TrackButtonMenu(int nIndex, bool bSelectFirst, bool bPost) {
  if (g_bTkToolBarMenuTracking && nIndex == m_nTrackingIndex && nIndex >= 0) return true;
  if (!ShowIfAllowed()) return false;
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton || pButton->IsDisabledState() || (pButton->GetButtonStyle() & TKBS_HIDDEN) || !pButton->HasDropMenu())
    return false;
  if (bPost) {
    PostMessage(g_nMsgTrackButtonMenu, WPARAM(nIndex), 0);
    return true;
  }
  CPoint point;
  ::GetCursorPos(&point);
  ScreenToClient(&point);
  pButton->TrackDropMenu(point, bSelectFirst);
  return true;
}

// Handles the posted request as a hand-over: the menu opens, with its first item selected, only
// while a popup menu is tracked. In other cases, and for an index without a button, tracking ends
// on all bars. A disabled target window blocks the whole request.
LRESULT CTkToolControlBar::OnTrackButtonMenu(WPARAM wParam) {
  CWnd* pTarget = GetTrackTargetWindow();
  if ((pTarget && !pTarget->IsWindowEnabled()) || m_buttons.empty()) return 0;
  const int nIndex = int(wParam);
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton) {
    CancelAllTracking();
    return 0;
  }
  if (pButton->HasDropMenu() && IsPopupMenuTracking()) {
    TrackButtonMenu(nIndex, true, false);
    return 0;
  }
  CancelAllTracking();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  return 0;
}

// Resets the look of the tracked button and the index only. The open menu pointer and the
// process-wide flag are left to the callers.
void CTkToolControlBar::ReleaseTrackedButton() {
  if (CTkBarButton* pOld = GetButton(m_nTrackingIndex)) {
    pOld->ChangeButtonStyle(0, TKBS_CHECKED | TKBS_PRESSED | TKBS_INDETERMINATE);
    pOld->ClearPushed();
    InvalidateButton(m_nTrackingIndex);
  }
  m_nTrackingIndex = -1;
}

// The old button is released first, so a bar has at most one tracked button. A negative index, or
// one without a button, just ends the tracking.
void CTkToolControlBar::SetTrackingIndex(int nIndex) {
  ReleaseTrackedButton();
  if (CTkBarButton* pNew = nIndex >= 0 ? GetButton(nIndex) : nullptr) {
    m_nTrackingIndex = nIndex;
    pNew->ChangeButtonStyle(TKBS_PRESSED, TKBS_CHECKED | TKBS_INDETERMINATE);
    pNew->MarkPushed();
    InvalidateButton(nIndex);
  }
  if (GetSafeHwnd()) UpdateWindow();
}

void CTkToolControlBar::CancelAllTracking() {
  g_bTkToolBarMenuTracking = false;
  CTkControlBar::ForEachBar([](CTkControlBar* pBar) {
    auto* pTool = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar);
    if (!pTool) return;
    // The pointer is forgotten before the menu is told to close. That close is posted and comes
    // later, when a new menu may be open; MenuClosed then finds no bar for the old menu and leaves
    // the new one alone.
    pTool->m_pOpenMenu = nullptr;
    if (pTool->m_nTrackingIndex < 0) return;
    pTool->ReleaseTrackedButton();
    if (pTool->GetSafeHwnd()) pTool->UpdateWindow();
  });
  CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  if (state.m_pTopMenu && !state.IsClosing() && state.m_pTopMenu->GetSafeHwnd())
    state.m_pTopMenu->PostMessage(WM_CANCELMODE);
}

CTkToolControlBar* CTkToolControlBar::BarOfMenu(const CTkPopupBaseWnd* pMenu) {
  CTkToolControlBar* pFound = nullptr;
  // Bars without an open menu hold a null pointer, so a null argument would match one of them.
  if (!pMenu) return pFound;
  CTkControlBar::ForEachBar([&](CTkControlBar* pBar) {
    auto* pTool = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar);
    if (pTool && pTool->m_pOpenMenu == pMenu) pFound = pTool;
  });
  return pFound;
}

void CTkToolControlBar::MenuClosed(const CTkPopupBaseWnd* pMenu) {
  CTkToolControlBar* pBar = BarOfMenu(pMenu);
  if (!pBar) return;
  // The pointer serves only for comparison and is never followed, so it does not matter how much
  // of the menu still exists.
  pBar->m_pOpenMenu = nullptr;
  g_bTkToolBarMenuTracking = false;
  if (pBar->m_nTrackingIndex < 0) return;
  pBar->ReleaseTrackedButton();
  if (pBar->GetSafeHwnd()) pBar->UpdateWindow();
}

void CTkToolControlBar::PaintTrackedButton(LPARAM nBar, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude, int) {
  auto* pBar = reinterpret_cast<CTkToolControlBar*>(nBar);
  if (!pBar || rcExclude.IsRectEmpty() || !pBar->GetSafeHwnd()) return;
  CTkBarButton* pButton = pBar->GetButton(pBar->m_nTrackingIndex);
  if (!pButton) return;
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  if (pButton == pBar->m_pExpandButton && !TkIsKindOfClassNamed(pBar, "CTkMenuControlBar") &&
      !pBar->IsInNonFrameParent() && CTkPaintManager::GetScreenBitsPerPixel() > 8 &&
      pm->IsBarBackgroundPainted(pBar, 0))
    return;
  // The style and the hot flag are changed directly for this one drawing and put back at the end,
  // so the bar's own state is the same afterwards.
  const UINT style = pButton->m_nStyle;
  const BYTE layout = pButton->m_nLayoutFlags;
  pButton->m_nLayoutFlags &= BYTE(~CTkBarButton::lfHot);
  pButton->m_nStyle &= ~UINT(TKBS_CHECKED | TKBS_PRESSED | TKBS_CHECKBOX);
  CPoint ptBar(0, 0), ptPopup(0, 0);
  pBar->ClientToScreen(&ptBar);
  if (popup.GetSafeHwnd()) popup.ClientToScreen(&ptPopup);
  // The popup's DC is shifted so that the button can draw at its bar coordinates. With the bar at
  // screen (100, 50) and the popup at (90, 72) the shift is (10, -22), and y 23 on the bar lands
  // on y 1 in the popup.
  CPoint oldOrg = dc.OffsetViewportOrg(ptBar.x - ptPopup.x, ptBar.y - ptPopup.y);
  CFont* pOldFont = pBar->SelectBarFont(dc, !pBar->IsDockedVertically());
  pButton->Draw(dc, !pBar->IsDockedVertically());
  dc.SelectObject(pOldFont);
  dc.SetViewportOrg(oldOrg);
  pButton->m_nLayoutFlags = layout;
  pButton->m_nStyle = style;
}

namespace {
// Runs the update handlers for a menu and, by recursion, for its submenus that have items. Entries
// with id 0 or -1, such as separators and empty submenus, are passed over. FALSE in DoUpdate
// leaves commands without a handler as they are.
void CollectMenuCommandStates(CMenu* pMenu, CCmdTarget* pTarget) {
  // As the framework's walk: an update handler may replace its placeholder item by several
  // (or none) and moves the walk's index and limit to match, so both are read back after
  // each item and the count is taken again.
  UINT nCount = UINT(pMenu->GetMenuItemCount());
  for (UINT i = 0; i < nCount; ++i) {
    HMENU hSub = ::GetSubMenu(pMenu->m_hMenu, int(i));
    if (hSub && ::GetMenuItemCount(hSub) > 0) {
      CMenu sub;
      sub.Attach(hSub);
      CollectMenuCommandStates(&sub, pTarget);
      // Without Detach, the destructor of the local CMenu would destroy the submenu.
      sub.Detach();
      continue;
    }
    CCmdUI ui;
    ui.m_pMenu = pMenu;
    ui.m_nIndex = i;
    ui.m_nIndexMax = nCount;
    ui.m_nID = pMenu->GetMenuItemID(int(i));
    if (ui.m_nID == 0 || ui.m_nID == UINT(-1)) continue;
    ui.DoUpdate(pTarget, FALSE);
    // If a handler turns item 2 of 5 into three items and leaves the index at 4 and the limit at
    // 7, the walk goes on at 5 and stops at 7.
    i = ui.m_nIndex;
    nCount = UINT(pMenu->GetMenuItemCount());
    if (ui.m_nIndexMax < nCount) nCount = ui.m_nIndexMax;
  }
}
}  // namespace

// Opens the button's drop menu, closing any other bar menu first. Each path answers -1, so the
// result tells nothing about success. A button with a hosted control passes the request to that
// control instead.
int CTkBarButton::TrackDropMenu(CPoint point, bool bSelectFirst) {
  if (IsDisabledState() || !m_pBar || !m_pBar->GetSafeHwnd()) return -1;
  if (m_pHostedControl && m_pHostedControl->GetSafeHwnd()) {
    m_pHostedControl->SendMessage(CTkToolControlBar::g_nMsgContinueTrackMenu, reinterpret_cast<WPARAM>(this),
                                  bSelectFirst);
    return -1;
  }
  if (!m_hDropMenu) return -1;
  CTkToolControlBar* pBar = m_pBar;
  const int nIndex = pBar->IndexOfButton(this);
  if (g_bTkToolBarMenuTracking && nIndex == pBar->GetTrackingIndex()) return -1;
  // CancelAllTracking clears the flag, so its value is saved here and put back once the new popup
  // is built.
  const bool bWasTracking = g_bTkToolBarMenuTracking;
  CTkToolControlBar::CancelAllTracking();
  if (pBar->IsFloating()) {
    if (CWnd* pTop = pBar->GetTopLevelParent()) pTop->SetActiveWindow();
    if (CWnd* pFrame = pBar->GetDockingFrame()) pFrame->BringWindowToTop();
  }
  auto* pPopup = new CTkPopupMenuWnd;
  CWnd* pTarget = GetCommandTarget();
  HWND hTarget = pTarget ? pTarget->GetSafeHwnd() : pBar->GetSafeHwnd();
  {
    CMenu wrapper;
    wrapper.Attach(m_hDropMenu);
    // The states are written into the menu before the popup is loaded from it, as seen by the
    // active document frame. The wrapper is detached so that the button keeps its menu handle.
    if (HWND hDoc = pBar->GetActiveDocumentFrame(nullptr))
      if (CWnd* pDoc = CWnd::FromHandle(hDoc)) CollectMenuCommandStates(&wrapper, pDoc);
    wrapper.Detach();
  }
  if (!pPopup->LoadFromMenu(hTarget, m_hDropMenu, false, IsTopLevelDropMenu())) {
    // A popup that failed to load has to be deleted here; after TrackPopupMenu has been called,
    // this method no longer does so.
    delete pPopup;
    CTkToolControlBar::CancelAllTracking();
    return -1;
  }
  if (AppendsWindowList() && pTarget) pPopup->UpdateMdiWindowsMenu(pTarget);
  g_bTkToolBarMenuTracking = bWasTracking;
  CRect rcExclude = m_rcArea;
  pBar->ClientToScreen(&rcExclude);
  CPoint ptScreen = point;
  pBar->ClientToScreen(&ptScreen);
  DWORD dwFlags = DWORD(GetTrackAlignment()) | PMTF_OWNERDRAW | PMTF_COMBINE_BY_PM;
  if (bSelectFirst) dwFlags |= PMTF_SELECT_FIRST;
  if (g_bTkBarMenusExpanded) dwFlags |= PMTF_EXPANDED;
  // The tracked index and the menu pointer are set before the menu opens, because
  // PaintTrackedButton reads the index and MenuClosed finds the bar through the pointer.
  pBar->SetTrackingIndex(nIndex);
  pBar->m_pOpenMenu = pPopup;
  const LPARAM cookie = reinterpret_cast<LPARAM>(pBar);
  if (!IsCommandChooser() || CTkControlBar::IsFrameInHelpMode(pBar)) {
    if (pPopup->TrackPopupMenu(dwFlags, ptScreen.x, ptScreen.y, &rcExclude, cookie,
                               &CTkToolControlBar::PaintTrackedButton, nullptr, true)) {
      g_bTkToolBarMenuTracking = true;
      pBar->SetTrackingIndex(nIndex);
    } else {
      CTkToolControlBar::CancelAllTracking();  // the menu that did not open is deleted
    }
    return -1;
  }
  // For a command chooser the flag must be up before the call, which runs modally until the menu
  // closes and leaves the chosen command in nResult, 0 meaning none.
  g_bTkToolBarMenuTracking = true;
  int nResult = 0;
  const HWND hBar = pBar->m_hWnd;
  if (!pPopup->TrackPopupMenu(dwFlags | PMTF_MODAL | PMTF_NO_COMMANDS, ptScreen.x, ptScreen.y, &rcExclude, cookie,
                              &CTkToolControlBar::PaintTrackedButton, &nResult, true)) {
    CTkToolControlBar::CancelAllTracking();  // the menu that did not open is deleted
    return -1;
  }
  // The bar may have been destroyed during the modal run. If it still exists, the button takes
  // over the chosen command and executes it.
  if (nResult != 0 && ::IsWindow(hBar)) {
    SetCommandId(UINT(nResult), true, true);
    ExecuteCommand();
  }
  return -1;
}

// ---- Tips, help, cursor ----

INT_PTR CTkToolControlBar::OnToolHitTest(CPoint point, TOOLINFO* pTI) const {
  if (g_bTkToolBarMenuTracking || IsPopupMenuTracking()) return -1;
  if (CTkBarButton* pButton = GetButton(HitTestButton(point))) {
    INT_PTR nHit = pButton->FillToolTip(point, pTI);
    if (nHit != -1) return nHit;
  }
  return CTkControlBar::OnToolHitTest(point, pTI);
}

int CTkToolControlBar::HelpHitTest(CPoint point) {
  CTkBarButton* pButton = GetButton(HitTestButton(point));
  if (!pButton) return -1;
  int nHit = pButton->HelpHitTest(point);
  // The answer -1 is kept for a point without a button; a button that has no help answer of its
  // own gives -2.
  return (nHit == -1 || nHit == -2) ? -2 : nHit;
}

void CTkToolControlBar::UpdateCursor(CPoint point) {
  // Unlike HitTestButton this test leaves separators in, so they can set a cursor too.
  CTkBarButton* pButton = GetButton(HitTest(point, 0, 0));
  if (!pButton || !pButton->SetCursorAt(point)) CTkControlBar::UpdateCursor(point);
}

// ---- Command states ----

void CTkToolControlBar::UpdateButtonState(int nIndex) {
  CTkBarButton* pButton = GetButton(nIndex);
  if (!pButton) return;
  CWnd* pTarget = GetOwnerOrParent();
  if (!pTarget && !IsInNonFrameParent()) pTarget = GetParentFrame();
  if (!pTarget) return;
  bool bDisable = true;
  // A frame decides through m_bAutoMenuEnable whether a command without a handler is disabled; for
  // any other target it is.
  if (auto* pFrame = DYNAMIC_DOWNCAST(CFrameWnd, pTarget)) bDisable = pFrame->m_bAutoMenuEnable != FALSE;
  pButton->UpdateCommandState(pTarget, bDisable, nIndex);
}

CTkBarButton* CTkToolCmdUI::Button() const {
  auto* pBar = static_cast<CTkToolControlBar*>(m_pOther);
  CTkBarButton* pButton = pBar ? pBar->GetButton(int(m_nIndex)) : nullptr;
  // The chevron is not a command, so the update handlers never get to change its state.
  return pButton == pBar->GetExpandButton() ? nullptr : pButton;
}

void CTkToolCmdUI::Enable(BOOL bOn) {
  // Set even when no button is found: it tells the framework that a handler has decided, so the
  // command is not disabled automatically.
  m_bEnableChanged = TRUE;
  CTkBarButton* pButton = Button();
  if (!pButton) return;
  auto* pBar = static_cast<CTkToolControlBar*>(m_pOther);
  // Every button shows the disabled state its handler asks for, whatever its other style bits.
  UINT style = pButton->GetButtonStyle() & ~UINT(TKBS_DISABLED);
  if (!bOn) style |= TKBS_DISABLED;
  pBar->SetButtonStyleAt(int(m_nIndex), style);
  if (CTkCommandItem* pItem = pButton->GetCommandItem(false)) pItem->SetEnabled(bOn != FALSE);
}

void CTkToolCmdUI::SetCheck(int nCheck) {
  CTkBarButton* pButton = Button();
  if (!pButton) return;
  auto* pBar = static_cast<CTkToolControlBar*>(m_pOther);
  UINT style = pButton->GetButtonStyle() & ~UINT(TKBS_CHECKED | TKBS_INDETERMINATE);
  if (nCheck == 1) style |= TKBS_CHECKED;
  if (nCheck == 2) style |= TKBS_INDETERMINATE;
  // Even an unchecked state marks the button as a check box, and from then on a click in
  // OnLButtonUp toggles it.
  style |= TKBS_CHECKBOX;
  pBar->SetButtonStyleAt(int(m_nIndex), style);
  if (CTkCommandItem* pItem = pButton->GetCommandItem(false)) {
    if (nCheck == 2)
      pItem->SetIndeterminate(true);
    else
      pItem->SetChecked(nCheck == 1);
  }
}

void CTkToolCmdUI::SetRadio(BOOL bOn) {
  CTkBarButton* pButton = Button();
  if (!pButton) return;
  auto* pBar = static_cast<CTkToolControlBar*>(m_pOther);
  UINT style = (pButton->GetButtonStyle() & ~UINT(TKBS_CHECKED | TKBS_INDETERMINATE)) | TKBS_CHECKBOX;
  if (bOn) style |= TKBS_CHECKED;
  pBar->SetButtonStyleAt(int(m_nIndex), style);
  if (CTkCommandItem* pItem = pButton->GetCommandItem(false)) pItem->SetRadio(bOn != FALSE);
}

// The search begins beside nStart and wraps round: of 5 buttons, forward from 4 tries 0 first and
// backward from 0 tries 4. A negative start begins at the near end. If nothing qualifies, nStart
// comes back unchanged; a single button is answered without any test.
int CTkToolControlBar::NextSelectableIndex(int nStart, bool bForward, bool bSkipDisabled) const {
  const int count = GetButtonsCount();
  if (count == 0) return -1;
  if (count == 1) return 0;
  auto selectable = [&](int i) {
    CTkBarButton* b = m_buttons[size_t(i)];
    return b->IsShown() && !(b->GetButtonStyle() & TKBS_HIDDEN) && !b->IsSeparatorItem() && !IsMdiRightButton(b) &&
           !(bSkipDisabled && b->IsDisabledState());
  };
  int i = nStart < 0 ? (bForward ? 0 : count - 1) : (bForward ? (nStart + 1) % count : (nStart + count - 1) % count);
  for (int steps = 0; steps < count; ++steps) {
    if (i == nStart) break;
    if (selectable(i)) return i;
    i = bForward ? (i + 1) % count : (i + count - 1) % count;
  }
  return nStart;
}

// The mnemonic is the character after the first ampersand, or the first character when there is
// none: "E&xit" answers to X and "File" to F. The first match wins, and chUpper must already be
// upper case.
int CTkToolControlBar::FindButtonByMnemonic(BYTE chUpper) const {
  for (CTkBarButton* b : m_buttons) {
    if (b->IsSeparatorItem() || !b->IsShown() || (b->GetButtonStyle() & TKBS_HIDDEN)) continue;
    if (b == m_pExpandButton || IsMdiRightButton(b) || TkIsKindOfClassNamed(b, "CTkBarMdiDocButton")) continue;
    CString text = b->GetButtonText();
    if (text.IsEmpty()) continue;
    BYTE ch = 0;
    int amp = -1;
    for (int k = 0; k < text.GetLength(); ++k) {
      if (text[k] == '&') {
        amp = k;
        break;
      }
      // The second byte of a double-byte character is skipped, as it must not be taken for an
      // ampersand.
      if (::IsDBCSLeadByte(BYTE(text[k])) && k + 1 < text.GetLength()) ++k;
    }
    if (amp < 0)
      ch = BYTE(text[0]);
    else if (amp + 1 < text.GetLength())
      ch = BYTE(text[amp + 1]);
    if (!ch) continue;
    char up[2] = {char(ch), 0};
    ::CharUpperA(up);
    if (BYTE(up[0]) == chUpper) return IndexOfButton(b);
  }
  return -1;
}
