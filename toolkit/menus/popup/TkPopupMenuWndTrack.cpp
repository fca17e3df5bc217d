// CTkPopupMenuWnd: opening, the mouse and keyboard rules of a tracked menu, its timers, and how a
// command ends the tracking. Input arrives only through the tracking state's thread hooks.
#include <algorithm>

#include "platform/win/TimerClock.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/commands/TkSoundPlayer.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

// Runs a cascade of popup menus from opening to the delivery of a command. TrackPopupMenu
// registers the top menu with the shared tracking state before ShowPopup lays it out, creates its
// window and starts the fade; sub-menus enter at ShowPopup through SetCurrentItem. Mouse and key
// handlers move m_nCurIndex, and a chosen row reaches EndTracking, which hides the cascade, posts
// WM_CLOSE and delivers the command. The tracking state's top, active and animating menu pointers
// steer all of this, so each path that closes or destroys a menu has to keep them right.
// Destroying the tracked top window finally ends the tracking.
#define TKPM_TIMER_SUBMENU 667
#define TKPM_TIMER_SCROLL 668
#define TKPM_TIMER_EXPAND 670

// Windows gives the same message number for the same string, so these strings are the contract
// with the windows that receive the messages. A changed string silently cuts off a receiver that
// registers the old one.
const UINT CTkPopupMenuWnd::g_nMsgPrepareMenu = ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgPrepareMenu");
const UINT CTkPopupMenuWnd::g_nMsgPopupNext = ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgPopupNext");
const UINT CTkPopupMenuWnd::g_nMsgPopupPrev = ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgPopupPrev");
const UINT CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded =
    ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded");
const UINT CTkPopupMenuWnd::g_nMsgNotifyMenuClosed = ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgNotifyMenuClosed");

BEGIN_MESSAGE_MAP(CTkPopupMenuWnd, CTkPopupBaseWnd)
ON_WM_TIMER()
ON_WM_CANCELMODE()
ON_WM_ACTIVATEAPP()
ON_WM_DESTROY()
ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CTkPopupMenuTracker& CTkPopupMenuWnd::GetTrackingState() const { return TkPopupMenuTrackingState(); }

// ---- opening ----

bool CTkPopupMenuWnd::TrackPopupMenu(DWORD dwFlags, int x, int y, const RECT* pExclude, LPARAM nCookie,
                                     TkCombinePainter pfnPainter, int* pnResult, bool bCookieIsOwner) {
  CTkPopupMenuTracker& state = GetTrackingState();
  // Preset to 0, so a menu closed without a choice reports no command.
  if (pnResult) *pnResult = 0;
  // Walks up the frames above the command target; help mode in one of them is enough. The
  // self-parent test stops the walk at a frame that returns itself.
  for (CWnd* p = m_hWndCmdTarget ? CWnd::FromHandle(m_hWndCmdTarget) : nullptr; p; p = p->GetParentFrame()) {
    CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, p);
    if (frame && frame->m_bHelpMode) dwFlags |= PMTF_HELP_MODE;
    if (p->GetParentFrame() == p) break;
  }
  // Of the 0x1700 bits forced on here, SetCurrentItem passes 0x1600 on to sub-menus through its
  // own mask. The two constants have to be changed together.
  if (dwFlags & PMTF_DISPLAY_ONLY) dwFlags = (dwFlags & ~DWORD(0x8F0)) | 0x1700;
  const bool bDisplayOnly = (dwFlags & PMTF_DISPLAY_ONLY) != 0;
  // An open drop-down list would stay over the menu.
  if (HWND hFocus = ::GetFocus()) {
    // The focus may sit in the edit child of a combo box, in which case the parent is the combo
    // box. That is why both windows are tested.
    for (HWND h : {hFocus, ::GetParent(hFocus)}) {
      char cls[32] = "";
      if (h && ::GetClassName(h, cls, sizeof cls) && _stricmp(cls, "ComboBox") == 0 &&
          ::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0))
        ::SendMessage(h, CB_SHOWDROPDOWN, FALSE, 0);
    }
  }
  if (state.m_pTopMenu) {
    if (state.IsClosing()) {
      // A tracked menu that fails to open is deleted however it failed, so that no caller
      // has to know which way it went.
      if (!bDisplayOnly) delete this;
      return false;
    }
    // Only one menu is tracked at a time, so the earlier one is ended before this one registers.
    state.Done();
  }
  // A window that holds the mouse capture would keep getting the mouse input, so it is told to
  // give up its mode as well as the capture.
  if (HWND hCapture = ::GetCapture()) {
    ::ReleaseCapture();
    ::SendMessage(hCapture, WM_CANCELMODE, 0, 0);
  }
  // Has to precede ShowPopup, which sends the prepare message only when this menu is already the
  // top menu.
  if (!bDisplayOnly) {
    state.SetTopMenu(this);
    state.m_pnResult = pnResult;
  }
  m_dwTrackFlags = dwFlags;
  UpdateCmdUI();
  if (!ShowPopup(dwFlags, x, y, pExclude, nCookie, pfnPainter, bCookieIsOwner)) {
    // Done deletes this menu, so no member may be read after it; the next line returns a constant.
    if (!bDisplayOnly) state.Done();
    return false;
  }
  if (dwFlags & PMTF_MODAL) {
    // The handle is copied because the menu can be deleted while messages are pumped. From here
    // on, this is only compared with the top menu pointer and never dereferenced.
    const HWND hWnd = m_hWnd;
    while (state.m_pTopMenu == this && ::IsWindow(hWnd)) {
      ::WaitMessage();
      CTkPopupMenuTracker::PumpWaitingMessages(TkPopupMenuGlobalSettings().bIdleWhilePumping);
    }
    // Reached with this menu still on top when its window vanished without the tracking having
    // ended.
    if (!g_bTkToolBarMenuTracking && state.m_pTopMenu == this) state.Done();
  }
  return true;
}

// Lays out and shows one menu of the cascade, top or sub-menu. Returns false when the owner
// cancels or the window cannot be made; ending the tracking is then left to TrackPopupMenu. The
// steps depend on each other: items are refreshed before they are measured, and the anchor is
// settled before the window is created.
bool CTkPopupMenuWnd::ShowPopup(DWORD dwFlags, int x, int y, const RECT* pExclude, LPARAM nCookie,
                                TkCombinePainter pfnPainter, bool bCookieIsOwner) {
  CTkPopupMenuTracker& state = GetTrackingState();
  const bool bDisplayOnly = (dwFlags & PMTF_DISPLAY_ONLY) != 0;
  // Rarely used items are shown from the start when the caller asks for it or when the global
  // setting does not hide them.
  const bool bExpanded = (dwFlags & PMTF_EXPANDED) || !TkPopupMenuGlobalSettings().bHideRarelyUsed;
  if (state.m_pTopMenu == this && !bDisplayOnly && m_hWndCmdTarget) {
    // Sent, not posted, so info can live on the stack and the answer is ready on return. The owner
    // can veto the menu here, or change it and ask for a second update of the command states.
    PrepareMenuInfo info;
    info.pMenu = this;
    ::SendMessage(m_hWndCmdTarget, g_nMsgPrepareMenu, reinterpret_cast<WPARAM>(&info), reinterpret_cast<LPARAM>(this));
    if (info.nFlags & PrepareMenuInfo::cancel) return false;
    if (info.nFlags & PrepareMenuInfo::updateAgain) UpdateCmdUI();
  }
  if (!bDisplayOnly) {
    // System commands follow the state of their window.
    for (CTkPopupMenuItem& item : m_items) {
      if (!item.IsCommand() || !IsSystemCommandId(UINT(item.m_nCmdID))) continue;
      HWND hWnd = item.m_hWndTarget ? item.m_hWndTarget : m_hWndCmdTarget;
      if (!hWnd || !::IsWindow(hWnd)) continue;
      const DWORD style = DWORD(::GetWindowLong(hWnd, GWL_STYLE)), exStyle = DWORD(::GetWindowLong(hWnd, GWL_EXSTYLE));
      const bool bMin = ::IsIconic(hWnd) != FALSE, bMax = ::IsZoomed(hWnd) != FALSE;
      bool bEnabled = true;
      // Windows uses the low four bits of a system command internally, so they are masked off:
      // 0xF012 becomes 0xF010, which is SC_MOVE.
      switch (item.m_nCmdID & 0xFFF0) {
        case SC_SIZE:
        case SC_MOVE:
          bEnabled = !bMin && !bMax;
          break;
        case SC_MINIMIZE:
          bEnabled = (style & WS_MINIMIZEBOX) && !bMin;
          break;
        case SC_MAXIMIZE:
          bEnabled = (style & WS_MAXIMIZEBOX) && !bMax;
          break;
        case SC_CLOSE: {
          HMENU hSys = ::GetSystemMenu(hWnd, FALSE);
          // GetMenuState returns -1 for a missing entry, which has all bits set, so a system menu
          // without Close also disables the item. A window with no system menu at all leaves it
          // enabled.
          bEnabled = !hSys || !(::GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
          break;
        }
        case SC_RESTORE:
          bEnabled = (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) && (bMin || bMax);
          break;
        case SC_CONTEXTHELP:
          bEnabled = (exStyle & WS_EX_CONTEXTHELP) != 0;
          break;
        default:
          // Continues the loop over the items, not the switch: a system command not listed above
          // keeps the enabled state it already has.
          continue;
      }
      // The state goes into both the shared command and the item's own flag, so the two agree.
      if (CTkCommandItem* cmd = item.GetCommand()) cmd->SetEnabled(bEnabled);
      if (bEnabled)
        item.m_nFlags2 |= TKPMI2_ENABLED;
      else
        item.m_nFlags2 &= ~TKPMI2_ENABLED;
    }
  }
  ResetState(TKPM_TOPLEVEL | TKPM_HIDDEN_ITEMS);
  m_dwTrackFlags = dwFlags;
  m_nCombineCookie = nCookie;
  m_pfnCombinePainter = pfnPainter;
  m_bCookieIsOwner = bCookieIsOwner ? 1 : 0;
  // The caller's wish counts for the top menu only. A sub-menu follows its parent, so a cascade is
  // expanded or collapsed as a whole.
  if ((IsTopLevel() && bExpanded) || (m_pParentMenu && (m_pParentMenu->m_nMenuFlags & TKPM_EXPANDED)))
    m_nMenuFlags |= TKPM_EXPANDED;
  else
    m_nMenuFlags &= ~TKPM_EXPANDED;
  RefreshItems();
  CPoint pt(x, y);
  // A negative coordinate means the cursor's position, for each axis on its own. With the cursor
  // at (640, 480), x = -1 and y = 200 give (640, 200).
  if (x < 0 || y < 0) {
    CPoint cursor;
    ::GetCursorPos(&cursor);
    if (x < 0) pt.x = cursor.x;
    if (y < 0) pt.y = cursor.y;
  }
  m_ptTrack = pt;
  // Bit 1 says that the caller gave a rectangle to keep clear of, bit 2 that the menu is drawn
  // joined to it. Bit 2 later decides on the window region and on closing when the opening button
  // is pressed again.
  m_nPlacement &= ~3;
  if (pExclude) {
    m_rcExclude = *pExclude;
    m_rcExclude.NormalizeRect();
    m_nPlacement |= 1;
    if ((dwFlags & PMTF_COMBINE) || ((dwFlags & PMTF_COMBINE_BY_PM) && ToolkitAutoPtrGet()->IsMenuCombinedWithButton()))
      m_nPlacement |= 2;
    // The menu's size is needed to put it left of or above the rectangle, or to centre it. With
    // the rectangle's left edge at 300 and a width of 180, PMTF_ALIGN_LEFT gives x = 120;
    // PMTF_ALIGN_HCENTER turns x = 400 into 310.
    const CSize size = CalcContentSize();
    switch (dwFlags & PMTF_ALIGN_MASK) {
      case PMTF_ALIGN_RIGHT:
        m_ptTrack = CPoint(m_rcExclude.right, m_rcExclude.top);
        break;
      case PMTF_ALIGN_HCENTER:
        m_ptTrack.x -= size.cx / 2;
        break;
      case PMTF_ALIGN_LEFT:
        m_ptTrack = CPoint(m_rcExclude.left - size.cx, m_rcExclude.top);
        break;
      case PMTF_ALIGN_BOTTOM:
        m_ptTrack = CPoint(m_rcExclude.left, m_rcExclude.bottom);
        break;
      case PMTF_ALIGN_VCENTER:
        m_ptTrack.y -= size.cy / 2;
        break;
      case PMTF_ALIGN_TOP:
        m_ptTrack = CPoint(m_rcExclude.left, m_rcExclude.top - size.cy);
        break;
    }
  } else {
    // Without a rectangle, a small square round the point stands in for it: (100, 100) gives 97 to
    // 103 on both axes.
    m_rcExclude.SetRect(pt.x - 3, pt.y - 3, pt.x + 3, pt.y + 3);
  }
  if (!CreateMenuWindow(m_hWndCmdTarget)) return false;
  // FindNextItem can return a negative value when no row can be selected; SetCurrentItem then
  // selects nothing.
  if (dwFlags & PMTF_SELECT_FIRST) SetCurrentItem(FindNextItem(1), false);
  if (bDisplayOnly) {
    m_nAnimation = TKANIM_NONE;
    m_nState |= 1;
  } else {
    m_nAnimation = g_bTkToolBarMenuTracking ? TKANIM_NONE : TkPopupGlobalSettings().nDefaultAnimation;
    m_nEndSound = TKSOUND_MENU_POPUP;
    StartAnimation();
    // StartAnimation starts no timer for TKANIM_NONE, whether that was asked for or came out of
    // InitAnimationType. The second try with a plain content display sends the menu through the
    // same timed path as an animated one.
    if (m_nAnimation == TKANIM_NONE) {
      m_nAnimation = TKANIM_CONTENT_DISPLAY;
      StartAnimation();
    }
  }
  if ((m_nPlacement & 2) && m_rgnWnd.GetSafeHandle()) {
    // SetWindowRgn hands the region to the system, which then owns it. The copy lets m_rgnWnd keep
    // its own region.
    HRGN hCopy = CopyRegion(static_cast<HRGN>(m_rgnWnd.GetSafeHandle()));
    ::SetWindowRgn(m_hWnd, hCopy, FALSE);
  }
  SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (bDisplayOnly) {
    // No animation timer runs for a display-only menu, so it is painted right here.
    Invalidate(FALSE);
    UpdateWindow();
  } else {
    SetAsActiveMenu();
  }
  return true;
}

// Cancels a pending sub-menu and the tip first, then starts the tick timer. While m_pAnimatingMenu
// is set, the mouse and key handlers of every menu in the tracking do nothing with their input.
void CTkPopupMenuWnd::StartAnimation() {
  if (IsDisplayOnly()) return;
  SetSubmenuDelay(-1);
  HideTip(false);
  InitAnimationType();
  if (m_nAnimation != TKANIM_NONE && m_hWnd) {
    SetTimer(TKPOPUP_TIMER_ANIMATION, kAnimationTickMs, nullptr);
    m_dwAnimationTick = QGetTimerClock().Now();
    GetTrackingState().m_pAnimatingMenu = this;
  }
}

void CTkPopupMenuWnd::OnAnimationFinished() {
  FreeAnimationBitmaps();
  CTkPopupMenuTracker& state = GetTrackingState();
  // Cleared only if it is still this menu, so a fade that has since begun in another menu is not
  // cut loose.
  if (state.m_pAnimatingMenu == this) state.m_pAnimatingMenu = nullptr;
  if (m_hWnd) Invalidate(FALSE);
  if (!IsDisplayOnly()) SetAsActiveMenu();
}

// ---- the active menu, the tip and the status line ----

void CTkPopupMenuWnd::SetAsActiveMenu() {
  if (m_hWnd && ::IsWindow(m_hWnd)) GetTrackingState().m_pActiveMenu = this;
}

CTkPopupMenuWnd* CTkPopupMenuWnd::GetActiveMenu() const { return GetTrackingState().m_pActiveMenu; }

void CTkPopupMenuWnd::ClearActiveMenu() {
  if (GetTrackingState().m_pActiveMenu == this) GetTrackingState().m_pActiveMenu = nullptr;
}

bool CTkPopupMenuWnd::IsTipVisible() const { return m_wndTip.GetSafeHwnd() && ::IsWindowVisible(m_wndTip.m_hWnd); }

void CTkPopupMenuWnd::HideTip(bool bRepaint) {
  // Has to be read before Hide, since it decides whether there was a tip whose removal calls for a
  // repaint.
  const bool bWasVisible = IsTipVisible();
  m_wndTip.Hide();
  if (bRepaint && bWasVisible && m_hWnd) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

// Asks for the window actually at the point instead of testing the rectangle. A spot covered by an
// overlapping sub-menu therefore counts as outside, while one over a child window, such as an
// edit, counts as inside.
bool CTkPopupMenuWnd::IsPointInWindow(CPoint ptScreen) const {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return false;
  HWND hAt = ::WindowFromPoint(ptScreen);
  return hAt == m_hWnd || (hAt && ::IsChild(m_hWnd, hAt));
}

// Shows the prompt in the menu's owner, else its parent, else the command target. Without a
// current command row, or for a system command that has no entry in the table, the idle prompt is
// shown.
void CTkPopupMenuWnd::ShowStatusPrompt() {
  HWND hOwner = m_hWnd ? ::GetWindow(m_hWnd, GW_OWNER) : nullptr;
  if (!hOwner && m_hWnd) hOwner = ::GetParent(m_hWnd);
  if (!hOwner) hOwner = m_hWndCmdTarget;
  if (!hOwner) return;
  UINT nPrompt = TK_IDS_IDLE_PROMPT;
  if (m_nCurIndex >= 0 && m_nCurIndex < GetItemCount() && m_items[size_t(m_nCurIndex)].IsCommand()) {
    const UINT id = UINT(m_items[size_t(m_nCurIndex)].m_nCmdID);
    static const struct {
      UINT nSysCmd, nPrompt;
    } kSystem[] = {{0xF000, 0xEF00}, {0xF010, 0xEF01}, {0xF020, 0xEF02}, {0xF030, 0xEF03}, {0xF040, 0xEF04},
                   {0xF050, 0xEF05}, {0xF060, 0xEF06}, {0xF120, 0xEF12}, {0xF130, 0xEF13}};
    if (!IsSystemCommandId(id)) {
      nPrompt = id;
    } else {
      for (const auto& s : kSystem)
        if (s.nSysCmd == id) nPrompt = s.nPrompt;
    }
  }
  ShowCommandStatusPrompt(CWnd::FromHandle(hOwner), nPrompt);
}

// ---- the current item ----

int CTkPopupMenuWnd::FindNextItem(int nKind) const {
  const int count = GetItemCount();
  auto selectable = [&](int i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    return item.IsDisplayed() && (item.IsSubMenu() || (item.IsCommand() && item.IsEnabled()));
  };
  const bool bExpandButton = (m_nMenuFlags & TKPM_HIDDEN_ITEMS) && !(m_nMenuFlags & TKPM_EXPANDED);
  bool bAnyDisplayed = false;
  for (const CTkPopupMenuItem& item : m_items) bAnyDisplayed |= item.IsDisplayed();
  if (!bAnyDisplayed) return -4;
  if (nKind == 0) return bExpandButton ? -4 : -1;
  const int cur = m_nCurIndex;
  if (cur < 0 || cur >= count) {
    for (int i = 0; i < count; ++i)
      if (selectable(i)) return i;
    return bExpandButton ? -4 : -1;
  }
  switch (nKind) {
    case 1:
      return cur;
    case 2:
      // The expand button comes after the last row and before the wrap. With row 3 current and
      // only rows 0 and 3 selectable, the result is -4 while items are hidden and 0 otherwise.
      for (int i = cur + 1; i < count; ++i)
        if (selectable(i)) return i;
      if (bExpandButton) return -4;
      for (int i = 0; i < cur; ++i)
        if (selectable(i)) return i;
      return -1;
    case 3:
      for (int i = cur - 1; i >= 0; --i)
        if (selectable(i)) return i;
      for (int i = count - 1; i > cur; --i)
        if (selectable(i)) return i;
      return -1;
  }
  return -1;
}

// Moves the selection and, if asked, opens the row's sub-menu. A negative index only deselects.
// Passing the index that is already current skips the deselection, so it can open the sub-menu of
// a selected row without first closing anything.
void CTkPopupMenuWnd::SetCurrentItem(int nIndex, bool bOpenSubMenu, bool bRepaint, bool bSelectFirst) {
  if (nIndex != m_nCurIndex && m_nCurIndex != -1) {
    DeselectCurrentItem(false);
    if (nIndex < 0) {
      if (bRepaint && m_hWnd && IsWindowVisible()) Invalidate(FALSE);
      return;
    }
  }
  if (nIndex < 0 || nIndex >= GetItemCount()) return;
  CTkPopupMenuItem& item = m_items[size_t(nIndex)];
  // The old selection is already gone at this point, so naming a row that cannot be selected
  // leaves the menu with none.
  if (!item.IsDisplayed() || !(item.IsSubMenu() || (item.IsCommand() && item.IsEnabled()))) return;
  item.m_nFlags |= TKPMI_CURRENT;
  m_nCurIndex = nIndex;
  if (m_nMenuFlags & TKPM_SCROLLING) {
    // Between the scroll buttons (and above the expand button).
    CRect rc;
    GetItemRect(nIndex, rc);
    const int top = m_rcScrollUp.bottom;
    const int bottom = m_rcScrollDown.top;
    // Scroll positions run from GetMinScrollPos() up to 0. If the visible area starts at 12 and
    // the row's top is at -8, the position grows by 20, which brings the row just into view.
    if (rc.top < top) m_nScrollPos += top - rc.top;
    if (rc.bottom > bottom) m_nScrollPos -= rc.bottom - bottom;
    m_nScrollPos = std::min(0, std::max(m_nScrollPos, GetMinScrollPos()));
  }
  ShowStatusPrompt();
  if (bRepaint && m_hWnd && IsWindowVisible()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
  CTkPopupMenuWnd* child = item.m_pSubMenu;
  if (item.IsSubMenu() && child && bOpenSubMenu && child->CanOpenAsSubmenu()) {
    if (!IsDisplayOnly()) ClearActiveMenu();
    if (child->GetSafeHwnd()) {
      if (!child->IsWindowVisible()) {
        child->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        child->Invalidate(FALSE);
        child->UpdateWindow();
      }
    } else {
      CRect rc;
      GetItemRect(nIndex, rc);
      ClientToScreen(&rc);
      CRect exclude = rc;
      exclude.left -= m_nLeftAreaWidth;
      const DWORD flags =
          ((item.m_nFlags & TKPMI_COMBINE_SUBMENU) ? PMTF_COMBINE_BY_PM : 0) | (m_dwTrackFlags & 0x1600);
      // The sub-menu takes the same command target, so its commands and notifications go to the
      // same window. Its cookie is the index of the opening row, handed over with PaintParentItem
      // as painter.
      child->m_hWndCmdTarget = m_hWndCmdTarget;
      child->ShowPopup(flags, rc.right, rc.top, &exclude, nIndex, &CTkPopupMenuWnd::PaintParentItem, false);
    }
    // FindNextItem(1) keeps a row that is already current in the sub-menu and otherwise picks the
    // first selectable one.
    if (bSelectFirst) child->SetCurrentItem(child->FindNextItem(1), false);
  }
}

// Drops the selection together with what hangs on it: the tip, text typed into the row's edit but
// not taken over, and an open sub-menu, which closes its own sub-menus in turn.
void CTkPopupMenuWnd::DeselectCurrentItem(bool bRepaint) {
  if (!IsDisplayOnly()) HideTip(false);
  if (m_nCurIndex >= 0 && m_nCurIndex < GetItemCount()) {
    CTkPopupMenuItem& item = m_items[size_t(m_nCurIndex)];
    if (item.m_pEditValue) {
      item.m_nEditFlags &= ~2;
      item.m_strEdited.Empty();
      if (item.m_pEditWnd && item.m_pEditWnd->GetSafeHwnd()) item.m_pEditWnd->ShowWindow(SW_HIDE);
    }
    item.m_nFlags &= ~TKPMI_CURRENT;
    if (item.m_pSubMenu && item.m_pSubMenu->GetSafeHwnd()) item.m_pSubMenu->CloseMenu(false);
  }
  m_nCurIndex = -1;
  ShowStatusPrompt();
  if (bRepaint && m_hWnd && IsWindowVisible()) {
    Invalidate(FALSE);
    UpdateWindow();
  }
}

// Keeps at most one delayed opening; -1 cancels it. Repeating the same index returns early, so the
// 500 ms already running are not started afresh.
void CTkPopupMenuWnd::SetSubmenuDelay(int nIndex) {
  if (nIndex == m_nDelayedIndex) return;
  if (m_hWnd && m_nDelayedIndex >= 0) KillTimer(TKPM_TIMER_SUBMENU);
  m_nDelayedIndex = nIndex;
  if (m_hWnd && nIndex >= 0) SetTimer(TKPM_TIMER_SUBMENU, 500, nullptr);
}

// The keyboard's counterpart to releasing the button on a row. The order matters: sub-menu, edit,
// toggle, click handler, command. A toggle leaves the menu open, and a click handler that returns
// true stops the command from being sent.
void CTkPopupMenuWnd::ActivateCurrentItem() {
  if (m_nCurIndex < 0 || m_nCurIndex >= GetItemCount()) return;
  CTkPopupMenuItem& item = m_items[size_t(m_nCurIndex)];
  if (item.IsSubMenu()) {
    if (item.m_pSubMenu && !item.m_pSubMenu->GetSafeHwnd()) {
      SetSubmenuDelay(-1);
      SetCurrentItem(m_nCurIndex, true, true, true);
    }
    return;
  }
  if (item.IsInplaceEdit() && !item.m_pfnToggle && ShowCurrentEdit()) return;
  if (item.IsInplaceEdit() && !item.m_pfnToggle && ShowCurrentEdit()) return;
  if (item.m_pfnToggle) {
    item.m_pfnToggle(this, &item);
    Invalidate(FALSE);
    UpdateWindow();
    return;
  }
  if (!item.IsCommand()) return;
  if (item.m_pfnClick && item.m_pfnClick(this, &item)) return;
  EndTracking(item.m_nCmdID, item.m_hWndTarget, nullptr);
}

// ---- mouse ----

bool CTkPopupMenuWnd::OnMouseWheel(UINT, short, CPoint, bool&) { return true; }

// A point outside this window is offered to the parent in the parent's coordinates, and so on up
// the cascade. Returns true if the move changed something.
bool CTkPopupMenuWnd::OnMouseMove(CPoint point, bool& bPassOn) {
  CTkPopupMenuTracker& state = GetTrackingState();
  if (!IsAnimationFinished() || state.m_pAnimatingMenu) return false;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  if (!IsPointInWindow(ptScreen)) {
    if (!m_pParentMenu || !m_pParentMenu->GetSafeHwnd()) return false;
    CPoint ptParent = ptScreen;
    m_pParentMenu->ScreenToClient(&ptParent);
    bool bParentPass = false;
    const bool bHandled = m_pParentMenu->OnMouseMove(ptParent, bParentPass);
    // The parent returns false over its current row, so moving back to the row that opened this
    // sub-menu leaves it open. Moving to another enabled row selects that one and closes this
    // menu.
    if (bHandled && !bParentPass) CloseMenu(false);
    bPassOn = bParentPass;
    return bHandled;
  }
  const int hit = HitTest(point);
  if (hit == -4) {
    DeselectCurrentItem(true);
    if (TkPopupMenuGlobalSettings().bExpandOnHover) {
      SetAsActiveMenu();
      if (m_nExpandHoverTime == 0) SetTimer(TKPM_TIMER_EXPAND, 30, nullptr);
      // Keeps the time already gathered, so moving about on the expand button does not restart the
      // wait.
      m_nExpandHoverTime = std::max<UINT>(m_nExpandHoverTime, 1);
    }
    return true;
  }
  if (hit == -2 || hit == -3) return StartScroll(hit);
  if (hit < 0 || hit == m_nCurIndex) return false;
  CTkPopupMenuItem& item = m_items[size_t(hit)];
  if (item.IsSeparator() || !item.IsEnabled()) return false;
  // The former row's delay goes first, then the new row is selected without opening its sub-menu.
  // That is left to the timer, so sweeping across the rows does not open each sub-menu on the way.
  SetSubmenuDelay(-1);
  SetAsActiveMenu();
  SetCurrentItem(hit, false);
  if (item.IsSubMenu()) {
    HideTip(true);
    if (item.m_pSubMenu && !item.m_pSubMenu->GetSafeHwnd()) SetSubmenuDelay(hit);
  } else if (TkPopupMenuGlobalSettings().bMenuTips && GetActiveMenu() == this) {
    CTkCommandItem* cmd = item.GetCommand();
    if (cmd && !cmd->GetStatusText().IsEmpty()) {
      CRect rc;
      GetItemRect(hit, rc);
      ClientToScreen(&rc);
      m_wndTip.SetText(cmd->GetStatusText());
      m_wndTip.Show(this, rc);
    }
  }
  return true;
}

// Rows act on the release, not on the press. A release outside is offered to the parent menus
// first; if one of them takes it, this menu closes.
bool CTkPopupMenuWnd::OnMouseClick(UINT message, CPoint point, bool& bPassOn) {
  CTkPopupMenuTracker& state = GetTrackingState();
  const bool bUp = message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_NCLBUTTONUP ||
                   message == WM_MBUTTONUP || message == WM_NCRBUTTONUP || message == WM_NCMBUTTONUP;
  // While a menu fades in, a button going down elsewhere closes it; the release of the click
  // that opened it (on its title, before the fade ends) is no click outside the menu.
  if (!IsAnimationFinished() || state.m_pAnimatingMenu) return bUp;
  const bool bNonClient = message >= WM_NCMOUSEMOVE && message <= WM_NCMBUTTONDBLCLK;
  CPoint ptScreen = point;
  ClientToScreen(&ptScreen);
  if (bUp && !IsPointInWindow(ptScreen)) {
    if (IsTipVisible() && ::WindowFromPoint(ptScreen) == m_wndTip.m_hWnd) return true;
    if (m_pParentMenu && m_pParentMenu->GetSafeHwnd()) {
      CPoint ptParent = ptScreen;
      m_pParentMenu->ScreenToClient(&ptParent);
      bool bParentPass = false;
      if (m_pParentMenu->OnMouseClick(message, ptParent, bParentPass) && !bParentPass) {
        CloseMenu(false);
        return true;
      }
      bPassOn = bParentPass;
      return false;
    }
    if (bNonClient) {
      CloseMenu(false);
      return false;
    }
    // A release in the client area of some other window, with no parent menu to ask, is taken and
    // leaves the menu open.
    return true;
  }
  bool bInEdit = false, bInArrow = false;
  const int hit = HitTest(point, &bInEdit, &bInArrow);
  if (bUp && (hit == -2 || hit == -3) && StartScroll(hit)) return true;
  if (hit < 0) {
    if (bUp) {
      if (hit == -4) {
        if ((m_nMenuFlags & TKPM_HIDDEN_ITEMS) && !(m_nMenuFlags & TKPM_EXPANDED)) ExpandItems();
        return true;
      }
      if (hit == -2 || hit == -3) return true;
      if (bNonClient) {
        CloseMenu(false);
        return true;
      }
      return false;
    }
    if (IsTopLevel() && (m_nPlacement & 2) && m_rcExclude.PtInRect(ptScreen)) {
      // The button that opened the menu was clicked again.
      CloseMenu(false);
      return true;
    }
    return false;
  }
  CTkPopupMenuItem& item = m_items[size_t(hit)];
  // Presses on a row, and releases on a separator or disabled row, are taken without effect, so
  // the menu stays open.
  if (!bUp || item.IsSeparator() || !item.IsEnabled()) return true;
  if (item.IsSubMenu()) {
    if (item.m_pSubMenu && !item.m_pSubMenu->GetSafeHwnd()) {
      SetSubmenuDelay(-1);
      SetAsActiveMenu();
      SetCurrentItem(hit, true, true, true);
    }
    return true;
  }
  if (item.IsInplaceEdit() && !item.m_pfnToggle && hit == m_nCurIndex && ShowCurrentEdit()) return true;
  if (item.m_pfnToggle) {
    item.m_pfnToggle(this, &item);
    Invalidate(FALSE);
    UpdateWindow();
    return true;
  }
  if (item.m_pfnClick && item.m_pfnClick(this, &item)) return true;
  // Passes the item, so EndTracking also copies its text into the command; ActivateCurrentItem
  // passes none.
  EndTracking(item.m_nCmdID, item.m_hWndTarget, &item);
  return true;
}

// ---- keys ----

bool CTkPopupMenuWnd::OnKeyDown(UINT nVirtKey, UINT /*nRepeat*/, UINT nFlags, bool& bPassOn) {
  CTkPopupMenuTracker& state = GetTrackingState();
  // Shift, Ctrl or Alt alone while a menu still fades in: the hook ends the fade for any
  // other key before it comes here.
  if (!IsAnimationFinished() || state.IsClosing() || state.m_pAnimatingMenu) return true;
  const bool bShift = (::GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  const bool bCtrl = (::GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  // nFlags is the upper half of the message's lParam, so its bit 13 is bit 29 there, which is set
  // while Alt is held down.
  const bool bAlt = (::GetAsyncKeyState(VK_MENU) & 0x8000) != 0 || (nFlags & (1 << 13));
  // An edit being typed in gets the keys, but for those the menu hands it itself.
  if (const int nEdit = FindFocusedEdit(); nEdit >= 0) {
    if (ForwardEditKey(nEdit, nVirtKey, bShift, bCtrl, bAlt)) return true;
    bPassOn = true;
    return false;
  }
  const bool bSubMenuCurrent =
      m_nCurIndex >= 0 && m_nCurIndex < GetItemCount() && m_items[size_t(m_nCurIndex)].IsSubMenu();
  // Steps with FindNextItem and opens the hidden items when it lands on the expand button. If row
  // 4 was current and row 5 has become selectable by the expansion, the step goes on to row 5.
  auto selectNext = [&](int nKind) {
    int next = FindNextItem(nKind);
    if (next == -4) {
      const int former = m_nCurIndex;
      ExpandItems();
      if (former >= 0) SetCurrentItem(former, false);
      next = FindNextItem(2);
    }
    if (next >= 0) SetCurrentItem(next, false);
  };
  switch (nVirtKey) {
    case VK_RETURN:
      ActivateCurrentItem();
      break;
    case VK_RIGHT:
      if (bSubMenuCurrent) {
        ActivateCurrentItem();
      } else if (!m_items.empty() && g_bTkToolBarMenuTracking && m_hWndCmdTarget) {
        ::PostMessage(m_hWndCmdTarget, g_nMsgPopupNext, 0, reinterpret_cast<LPARAM>(this));
      }
      break;
    case VK_LEFT:
      if (!BackToParentMenu() && g_bTkToolBarMenuTracking && m_hWndCmdTarget)
        ::PostMessage(m_hWndCmdTarget, g_nMsgPopupPrev, 0, reinterpret_cast<LPARAM>(this));
      break;
    case VK_ESCAPE: {
      // Escape closes one level: a sub-menu gives the keys back to the menu that opened it;
      // a bar's drop menu leaves its title selected for the keyboard (a second Escape there
      // leaves the bar).
      if (BackToParentMenu()) break;
      // The bar and its title are read before the tracking ends, since closing the menu also
      // notifies the bar. The escape message is posted after EndTracking has posted WM_CLOSE, so
      // it is handled behind it.
      CTkToolControlBar* pBar = CTkToolControlBar::BarOfMenu(this);
      const int nTitle = pBar ? pBar->GetTrackingIndex() : -1;
      const HWND hBar = pBar ? pBar->GetSafeHwnd() : nullptr;
      EndTracking(0);
      if (hBar && nTitle >= 0) ::PostMessage(hBar, CTkToolControlBar::g_nMsgMenuEscaped, WPARAM(nTitle), 0);
      break;
    }
    case VK_MENU:
      EndTracking(0);
      break;
    case VK_SPACE:
      break;
    case VK_UP:
      selectNext(3);
      break;
    case VK_DOWN:
      if (bCtrl) {
        if ((m_nMenuFlags & TKPM_HIDDEN_ITEMS) && !(m_nMenuFlags & TKPM_EXPANDED)) ExpandItems();
        break;
      }
      selectNext(2);
      break;
    case VK_PRIOR:
    case VK_NEXT: {
      const int first = FindNextItem(nVirtKey == VK_PRIOR ? 4 : 5);
      if (first >= 0) SetCurrentItem(first, false);
      break;
    }
    default: {
      if (bShift || bCtrl || bAlt) break;
      BYTE keys[256] = {};
      ::GetKeyboardState(keys);
      WORD chars[2] = {0, 0};
      // Any result but 1 means a dead key, no character or more than one, none of which can be a
      // mnemonic.
      if (::ToAsciiEx(nVirtKey, ::MapVirtualKey(nVirtKey, 0), keys, chars, 1, ::GetKeyboardLayout(0)) != 1) break;
      const BYTE ch =
          BYTE(reinterpret_cast<UINT_PTR>(::CharUpperA(reinterpret_cast<LPSTR>(UINT_PTR(chars[0] & 0xFF)))));
      const int found = FindItemByMnemonic(ch, m_nCurIndex);
      if (found < 0) {
        if (m_nCurIndex >= 0 && m_nCurIndex < GetItemCount() && m_items[size_t(m_nCurIndex)].m_chMnemonic == ch)
          ActivateCurrentItem();
        break;
      }
      SetCurrentItem(found, true);
      // A mnemonic shared by several rows only moves the selection. A unique one is carried out at
      // once; if it opened a sub-menu above, ActivateCurrentItem finds that window and does
      // nothing more.
      const int other = FindItemByMnemonic(ch, found);
      if (other >= 0 && other != found) break;  // pressing again cycles
      ActivateCurrentItem();
      break;
    }
  }
  return true;
}

// ---- scrolling and expanding ----

bool CTkPopupMenuWnd::StartScroll(int nButton) {
  if (nButton != -2 && nButton != -3) return false;
  SetAsActiveMenu();
  m_nCurIndex = nButton;
  if (m_hWnd) SetTimer(TKPM_TIMER_SCROLL, 15, nullptr);
  return true;
}

// Shows the rarely used items in the open menu. If the size changes, the window is hidden,
// measured again and faded in at its new place; otherwise it is only updated.
void CTkPopupMenuWnd::ExpandItems() {
  SetSubmenuDelay(-1);
  HideTip(false);
  if (GetTrackingState().m_pAnimatingMenu || IsTipVisible()) return;
  // Measured before the flag changes, as the later comparison needs the collapsed size.
  const CSize before = CalcContentSize();
  m_nMenuFlags |= TKPM_EXPANDED;
  RefreshItems();
  RecalcButtonRects();
  if (!m_hWnd) return;
  if (CalcContentSize() == before) {
    UpdateWindow();
  } else {
    CRect rcOld;
    GetWindowRect(&rcOld);
    ::SetWindowRgn(m_hWnd, nullptr, FALSE);
    ShowWindow(SW_HIDE);
    if (HWND hBelow = ::WindowFromPoint(rcOld.CenterPoint())) ::UpdateWindow(::GetAncestor(hBelow, GA_ROOT));
    FreeResources();
    CRect rc;
    if (!CalcWindowRect(rc) || rc.IsRectEmpty()) return;
    RecalcButtonRects();
    if ((m_nPlacement & 2) && m_rgnWnd.GetSafeHandle())
      ::SetWindowRgn(m_hWnd, CopyRegion(static_cast<HRGN>(m_rgnWnd.GetSafeHandle())), FALSE);
    m_nEndSound = TKSOUND_MENU_EXPANDED;
    m_nAnimation = TkPopupMenuGlobalSettings().bAnimateExpansion ? TKANIM_CONTENT_EXPAND : TKANIM_CONTENT_DISPLAY;
    StartAnimation();
    if (m_nAnimation == TKANIM_NONE) {
      m_nAnimation = TKANIM_CONTENT_DISPLAY;
      StartAnimation();
    }
    SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  }
  // Sent once the new layout is in place, so the receiver sees the menu already expanded.
  if (m_hWndCmdTarget) ::SendMessage(m_hWndCmdTarget, g_nMsgNotifyMenuExpanded, 0, reinterpret_cast<LPARAM>(this));
}

// ---- ending ----

void CTkPopupMenuWnd::EndTracking(int nCmdID, HWND hWndTarget, CTkPopupMenuItem* pItem) {
  CTkPopupMenuTracker& state = GetTrackingState();
  // Stored before the command is looked up, so a caller using PMTF_NO_COMMANDS still learns the
  // chosen id.
  if (state.m_pnResult) *state.m_pnResult = nCmdID;
  CTkPopupMenuWnd* top = GetTopMenu();
  if (!hWndTarget) hWndTarget = m_hWndCmdTarget;
  CTkCommandItem* cmd = nullptr;
  if (nCmdID && !(top->m_dwTrackFlags & PMTF_NO_COMMANDS)) {
    cmd = TkCmdManager()->GetCommand(ProfileOf(hWndTarget), UINT(nCmdID));
    if (!cmd) return;
    if (pItem) cmd->m_strMenuText = pItem->m_strText;
  }
  // Every menu of the cascade goes, and the screen beneath them is drawn at once.
  CRect rcUnion(0, 0, 0, 0);
  for (CTkPopupMenuWnd* p = this; p; p = p->m_pParentMenu) {
    if (!p->GetSafeHwnd()) continue;
    CRect rc;
    p->GetWindowRect(&rc);
    rcUnion.UnionRect(&rcUnion, &rc);
    if (p->IsTipVisible()) {
      p->m_wndTip.GetWindowRect(&rc);
      rcUnion.UnionRect(&rcUnion, &rc);
      p->m_wndTip.Hide();
    }
    p->ShowWindow(SW_HIDE);
  }
  if (!rcUnion.IsRectEmpty()) {
    if (HWND hBelow = ::WindowFromPoint(rcUnion.CenterPoint())) {
      HWND hRoot = ::GetAncestor(hBelow, GA_ROOT);
      CRect rc = rcUnion;
      ::ScreenToClient(hRoot, &rc.TopLeft());
      ::ScreenToClient(hRoot, &rc.BottomRight());
      // Client x coordinates of a mirrored window run from right to left, so the converted left
      // edge is the larger one, such as 900 against 700, until they are swapped.
      if (::GetWindowLong(hRoot, GWL_EXSTYLE) & 0x00400000 /* right-to-left layout */) std::swap(rc.left, rc.right);
      ::RedrawWindow(
          hRoot, &rc, nullptr,
          RDW_INVALIDATE | RDW_ERASE | RDW_VALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
    }
  }
  const bool bDisplayOnly = top->IsDisplayOnly();
  // Posted, so the menus are not destroyed inside this call and the members read up to here remain
  // valid.
  if (top->GetSafeHwnd()) top->PostMessage(WM_CLOSE);
  if (cmd && hWndTarget && ::IsWindow(hWndTarget) && !bDisplayOnly) {
    // Delivered after the menus are hidden, so that a dialog opened by the command does not appear
    // beneath them. A command that pumps messages can let the posted close delete the menus, so
    // nothing after this line may use a member.
    cmd->Deliver(hWndTarget, false);
    TkSoundPlayer()->PlayMenuSound(TKSOUND_MENU_COMMAND);
  }
}

namespace {

// A sub-menu that goes while it takes the keys and the mouse hands them to the menu that opened
// it. With no active menu the tracking would go on with every key passed by and every click
// eaten, so that nothing closed the menus (a click on the row of a sub-menu opened by the
// pointer resting there closes that sub-menu).
void HandActiveMenuToParent(CTkPopupMenuTracker& state, CTkPopupMenuWnd* pMenu) {
  if (state.m_pActiveMenu != pMenu) return;
  CTkPopupMenuWnd* pParent = pMenu->GetParentMenu();
  state.m_pActiveMenu = pParent && pParent->GetSafeHwnd() ? pParent : nullptr;
}

}  // namespace

// Closes this menu and all below it. A top menu posts WM_CLOSE, a sub-menu destroys its window at
// once, and a display-only menu is merely hidden. With bKeepWindow only the selection, timers and
// open sub-menus are reset.
void CTkPopupMenuWnd::CloseMenu(bool bKeepWindow) {
  const bool bDisplayOnly = IsDisplayOnly();
  if (!bDisplayOnly) {
    HideTip(false);
    FreeResources();
    // Does nothing if a deeper menu is active. In a cascade A, B, C with C active, closing B first
    // closes C, which hands over to B; B's OnDestroy then hands over to A.
    HandActiveMenuToParent(GetTrackingState(), this);
  }
  for (CTkPopupMenuItem& item : m_items) {
    item.m_nFlags &= ~TKPMI_CURRENT;
    if (item.m_pSubMenu && item.m_pSubMenu->GetSafeHwnd()) item.m_pSubMenu->CloseMenu(false);
  }
  SetSubmenuDelay(-1);
  m_nCurIndex = -1;
  ShowStatusPrompt();
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  KillTimer(TKPM_TIMER_SCROLL);
  KillTimer(TKPM_TIMER_EXPAND);
  m_nScrollStep = 0;
  m_nExpandHoverTime = 0;
  if (bKeepWindow) return;
  ShowWindow(SW_HIDE);
  if (bDisplayOnly) return;
  if (IsTopLevel())
    PostMessage(WM_CLOSE);
  else
    DestroyWindow();  // a sub-menu window is made again when the menu next opens it
}

// ---- messages ----

void CTkPopupMenuWnd::OnTimer(UINT_PTR nIDEvent) {
  CTkPopupMenuTracker& state = GetTrackingState();
  switch (nIDEvent) {
    case TKPM_TIMER_SUBMENU: {
      if (state.m_pAnimatingMenu) return;  // runs on until the animation is over
      // Makes the timer fire once. The index is copied and cleared before the early returns, so no
      // stale delay is left behind.
      KillTimer(TKPM_TIMER_SUBMENU);
      const int nIndex = m_nDelayedIndex;
      m_nDelayedIndex = -1;
      if (state.IsClosing() || nIndex < 0) return;
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      // Opens only if the pointer still rests on the row that started the delay.
      if (HitTest(pt) == nIndex) SetCurrentItem(nIndex, true);
      return;
    }
    case TKPM_TIMER_SCROLL: {
      SetSubmenuDelay(-1);
      if (m_nCurIndex >= 0) DeselectCurrentItem(true);
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      m_nScrollStep = m_rcScrollUp.PtInRect(pt) ? 5 : m_rcScrollDown.PtInRect(pt) ? -5 : 0;
      m_nScrollPos += m_nScrollStep;
      bool bStop = m_nScrollStep == 0;
      // Either end stops the scrolling: position -3 with a step of 5 gives 2, which is cut back to
      // 0.
      if (m_nScrollPos > 0) m_nScrollPos = 0, bStop = true;
      if (m_nScrollPos < GetMinScrollPos()) m_nScrollPos = GetMinScrollPos(), bStop = true;
      if (bStop) {
        KillTimer(TKPM_TIMER_SCROLL);
        m_nScrollStep = 0;
        // Removes the scroll button's code, so the menu is back to having no current row.
        if (m_nCurIndex < -1) m_nCurIndex = -1;
      }
      Invalidate(FALSE);
      UpdateWindow();
      return;
    }
    case TKPM_TIMER_EXPAND: {
      if (m_nExpandHoverTime < 2) m_nExpandHoverTime = 0;
      // Counts 50 per tick, not milliseconds. From the starting value 1 it is set to 0 and reaches
      // 1500 on the 30th tick, nominally 900 ms at 30 ms a tick.
      m_nExpandHoverTime += 50;
      if (m_nExpandHoverTime <= 1499) return;
      KillTimer(TKPM_TIMER_EXPAND);
      m_nExpandHoverTime = 0;
      if (!(m_nMenuFlags & TKPM_HIDDEN_ITEMS) || (m_nMenuFlags & TKPM_EXPANDED) || state.m_pAnimatingMenu) return;
      CPoint pt;
      ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      // Leaving the button does not stop the count, so the pointer's place is checked once more at
      // the end.
      if (HitTest(pt) == -4) ExpandItems();
      return;
    }
  }
  CTkPopupBaseWnd::OnTimer(nIDEvent);
}

void CTkPopupMenuWnd::OnCancelMode() {
  CTkPopupBaseWnd::OnCancelMode();
  CancelPopupMenuTracking();
}

void CTkPopupMenuWnd::OnActivateApp(BOOL bActive, DWORD dwThreadID) {
  CTkPopupBaseWnd::OnActivateApp(bActive, dwThreadID);
  if (!bActive) CloseMenu(false);
}

// Closes this sub-menu and gives the parent the keys; false for a top menu. Selecting the parent's
// row again does not reopen the sub-menu, but brings back the row's prompt, which CloseMenu
// replaced with the idle one.
bool CTkPopupMenuWnd::BackToParentMenu() {
  CTkPopupMenuWnd* parent = m_pParentMenu;
  if (!parent) return false;
  const int nParentItem = parent->m_nCurIndex;
  CloseMenu(false);
  if (nParentItem >= 0) parent->SetCurrentItem(nParentItem, false);
  parent->SetAsActiveMenu();
  return true;
}

void CTkPopupMenuWnd::OnDestroy() {
  DestroyInplaceEdits();
  CTkPopupMenuTracker& state = GetTrackingState();
  if (state.m_pTopMenu == this) {
    // Both notices go out while the menu object still exists, and only for the tracked top menu.
    // Receivers of the pointer must not keep it, as the object is deleted soon after.
    CTkToolControlBar::MenuClosed(this);
    if (m_hWndCmdTarget && ::IsWindow(m_hWndCmdTarget))
      ::SendMessage(m_hWndCmdTarget, g_nMsgNotifyMenuClosed, 0, reinterpret_cast<LPARAM>(this));
  }
  // Needed again although CloseMenu does it: a window can be destroyed without CloseMenu, or get
  // the active role back from a closing sub-menu.
  HandActiveMenuToParent(state, this);
  if (state.m_pAnimatingMenu == this) state.m_pAnimatingMenu = nullptr;
  CTkPopupBaseWnd::OnDestroy();
}

int CTkPopupMenuWnd::OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message) {
  if (!IsDisplayOnly()) return CTkPopupBaseWnd::OnMouseActivate(pDesktopWnd, nHitTest, message);
  // A shown menu is raised with its open sub-menus and painted at once.
  std::vector<CTkPopupMenuWnd*> chain{this};
  for (bool bFound = true; bFound;) {
    bFound = false;
    for (CTkPopupMenuItem& item : chain.back()->m_items) {
      if (item.m_pSubMenu && item.m_pSubMenu->GetSafeHwnd() && item.m_pSubMenu->IsWindowVisible()) {
        chain.push_back(item.m_pSubMenu);
        bFound = true;
        break;
      }
    }
  }
  // Goes from the deepest sub-menu back to this menu. SWP_NOREDRAW suppresses the system's own
  // repaint, since each menu is painted directly afterwards.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    (*it)->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW);
    CClientDC dc(*it);
    (*it)->DoPaint(dc, true);
  }
  // The click is still delivered, but does not activate the menu.
  return MA_NOACTIVATE;
}

void CTkPopupMenuWnd::PostNcDestroy() {
  CTkPopupMenuTracker& state = GetTrackingState();
  // The destroyed window of the tracked menu ends the tracking, which deletes the menu.
  if (state.m_pTopMenu == this && !state.IsClosing()) state.Done();
}
