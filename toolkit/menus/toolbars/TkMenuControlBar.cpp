// CTkMenuControlBar: creation, the menu it shows, the window buttons and the deferred updates.
#include "toolkit/menus/toolbars/TkMenuControlBar.h"

#include <algorithm>

#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/buttons/TkBarMdiRightButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkMenuControlBar, CTkToolControlBar)

// Commands the bar allocates for its drop-down items: forgotten at each rebuild.
#define TKCMD_MENU_BAR_ITEM TKCMD_USAGE_NOT_SAVED

CTkMenuControlBar::CTkMenuControlBar() : CTkMessageHook(true) { m_nDragSuppression = 1; }

// A CMenu destroys the handle it still holds when it goes, so menus the bar does not own must be
// detached here.
CTkMenuControlBar::~CTkMenuControlBar() {
  UnhookAllWindows();
  // Menus taken from the frame or installed by documents belong to them.
  if (m_bOwnsFrameMenu)
    m_frameMenu.DestroyMenu();
  else
    m_frameMenu.Detach();
  m_documentMenu.Detach();
}

// A document's menu takes precedence; the frame's menu shows again once that one is detached.
HMENU CTkMenuControlBar::GetMenu() const {
  if (m_documentMenu.m_hMenu) return m_documentMenu.m_hMenu;
  return m_frameMenu.m_hMenu;
}

HWND CTkMenuControlBar::GetMdiClient() const {
  auto* pMdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, GetDockingFrame());
  return pMdi ? pMdi->m_hWndMDIClient : nullptr;
}

// A control subclassed in a dialog gets no WM_CREATE, so the parent is hooked here. A bar created
// normally passes through both places, and the IsHookedOn tests prevent a second hook.
void CTkMenuControlBar::PreSubclassWindow() {
  CTkToolControlBar::PreSubclassWindow();
  if (IsInNonFrameParent()) {
    m_hWndHooked = ::GetParent(m_hWnd);
    if (m_hWndHooked && !IsHookedOn(m_hWndHooked)) HookWindow(m_hWndHooked);
  }
}

LRESULT CTkMenuControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == g_nMsgMenuEscaped) {
    // Its title stays selected in the bar's keyboard mode, unless another menu opened since.
    const CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
    // wParam is the button's index. The bar may have been rebuilt since the message was sent, so
    // the index is checked before it is used.
    if ((!IsPopupMenuTracking() || state.IsClosing()) && GetButton(int(wParam))) SelectForKeyboard(int(wParam));
    return 0;
  }
  switch (message) {
    case WM_CREATE: {
      LRESULT result = CTkToolControlBar::WindowProc(message, wParam, lParam);
      // -1 refuses the creation, so nothing is hooked for a window about to vanish.
      if (result == -1) return result;
      CFrameWnd* pFrame = IsInNonFrameParent() ? nullptr : GetDockingFrame();
      if (!pFrame) {
        m_nBarFlags |= barNotDockable;
        HWND hParent = ::GetParent(m_hWnd);
        m_hWndHooked = hParent;
        if (hParent && !IsHookedOn(hParent)) HookWindow(hParent);
        return result;
      }
      // Known before the first build, so that the window buttons and the window list join it.
      if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) m_nBarFlags2 |= flagMdiFrame;
      if (HMENU hMenu = ::GetMenu(pFrame->m_hWnd)) {
        m_frameMenu.Attach(hMenu);
        // The handle is only borrowed from the frame. SetMenu with null takes the menu off the
        // frame without destroying it, so the buttons can go on using its submenus.
        m_bOwnsFrameMenu = false;
        UpdateMenuBar(false);
        ::SetMenu(pFrame->m_hWnd, nullptr);
      }
      HookWindow(pFrame->m_hWnd);
      if (IsMdiFrame()) {
        if (HWND hClient = GetMdiClient()) {
          HookWindow(hClient);
          ::SetWindowPos(hClient, nullptr, 0, 0, 0, 0, 0x337);
        }
        OnDocumentChanged();
      }
      CTkPopupMenuTracker::PumpWaitingMessages(false);
      return result;
    }
    case WM_DESTROY:
      // The command is released while the window still exists, because the profile is found from
      // its handle.
      if (m_nDocumentCommandId) {
        TkCmdManager()->RemoveCommand(CTkPopupMenuWnd::ProfileOf(m_hWnd), m_nDocumentCommandId);
        m_nDocumentCommandId = 0;
      }
      UnhookAllWindows();
      break;
    case WM_TIMER:
      if (wParam == timerWindowButtons) {
        // The flag is cleared only after the work, so update requests made during it are dropped
        // instead of posting another round. A message whose flag was cleared meanwhile does
        // nothing.
        if (m_nBarFlags2 & flagButtonsPending) OnDocumentChanged();
        m_nBarFlags2 &= BYTE(~flagButtonsPending);
        return 0;
      }
      if (wParam == timerRebuild) {
        if (m_nBarFlags2 & flagRebuildPending) UpdateMenuBar(true);
        m_nBarFlags2 &= BYTE(~flagRebuildPending);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK: {
      // The cast to short keeps the sign: a low word of 0xFFFF is -1, not 65535. The double click
      // ends here and does not reach the base class.
      const CPoint point(short(LOWORD(lParam)), short(HIWORD(lParam)));
      OfferToMouseHooks(UINT(wParam), point, message);
      return 0;
    }
  }
  return CTkToolControlBar::WindowProc(message, wParam, lParam);
}

// ---- The menu ----

bool CTkMenuControlBar::LoadMenuBar(UINT nResourceID) {
  // The previous menus are released before the new one is loaded, so after a failed load GetMenu
  // returns null.
  m_documentMenu.Detach();
  if (m_bOwnsFrameMenu)
    m_frameMenu.DestroyMenu();
  else
    m_frameMenu.Detach();
  if (!IsInNonFrameParent() && !GetSafeHwnd()) return false;
  HMENU hMenu = ::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nResourceID));
  if (!hMenu) return false;
  m_frameMenu.Attach(hMenu);
  m_bOwnsFrameMenu = true;
  TkCmdManager()->LoadMenuCommands(CTkPopupMenuWnd::ProfileOf(GetSafeHwnd()), hMenu, false, true, true);
  UpdateMenuBar(true);
  return true;
}

void CTkMenuControlBar::SetWindowMenuText(LPCSTR lpszText) {
  m_strWindowMenuText = lpszText ? lpszText : "";
  // UpdateMenuBar compares captions without their mnemonic marks, so "&Window" is stored as
  // "Window". An empty text means no item gets the window list.
  m_strWindowMenuText.Remove('&');
}

// Rebuilds the buttons from the current menu in a fixed order: menu items, then the chevron, then
// the window buttons, which are placed relative to the chevron. A failure on one item ends the
// loop, and the bar keeps the buttons made so far.
void CTkMenuControlBar::UpdateMenuBar(bool bRelayout) {
  RemoveAllButtons();
  LPCSTR profile = CTkPopupMenuWnd::ProfileOf(GetSafeHwnd());
  // Done after the buttons are gone, so that no button is left with a command that has been
  // removed.
  TkCmdManager()->RemoveCommandsWithFlags(profile, TKCMD_MENU_BAR_ITEM);
  HMENU hMenu = GetMenu();
  if (hMenu && ::IsMenu(hMenu)) {
    // A top-level command the profile has not met would end the bar there.
    TkCmdManager()->LoadMenuCommands(profile, hMenu, false, false, true);
    const int count = ::GetMenuItemCount(hMenu);
    for (int pos = 0; pos < count; ++pos) {
      char text[1025] = "";
      MENUITEMINFO info{};
      info.cbSize = sizeof info;
      info.fMask = 63;
      info.dwTypeData = text;
      info.cch = sizeof text - 1;
      if (!::GetMenuItemInfo(hMenu, UINT(pos), TRUE, &info)) break;
      CString itemText = (info.fType & MFT_SEPARATOR) ? CString() : CString(text);
      UINT nCmdID = info.wID;
      bool bWindowList = false;
      CTkCommandItem* pCmd = nullptr;
      if (info.hSubMenu) {
        // An item that opens a submenu has no command id of its own to rely on, so it gets an
        // allocated one. The flag set on it lets the next rebuild find and remove it.
        pCmd = TkCmdManager()->AllocateCommand(profile, 0);
        if (!pCmd) break;
        pCmd->m_dwStateFlags |= TKCMD_MENU_BAR_ITEM;
        nCmdID = pCmd->m_nCmdID;
        CString plain = itemText;
        plain.Remove('&');
        bWindowList = IsMdiFrame() && !m_strWindowMenuText.IsEmpty() && plain == m_strWindowMenuText;
      } else if ((info.fType & MFT_SEPARATOR) || nCmdID == 0) {
        if (!InsertButton(-1, 0, false)) break;
        continue;
      } else {
        pCmd = TkCmdManager()->GetCommand(profile, nCmdID);
        if (!pCmd) break;
      }
      // Only empty texts are filled in, so a caption the command already has wins over the menu's.
      if (pCmd->m_strMenuText.IsEmpty()) pCmd->m_strMenuText = itemText;
      if (pCmd->m_strShortText.IsEmpty()) pCmd->m_strShortText = itemText;
      if (!InsertButton(-1, nCmdID, false)) break;
      // The new button is the last one only because the chevron has not been added yet.
      const int nIndex = GetButtonsCount() - 1;
      if (info.hSubMenu) {
        SetDropMenuAt(nIndex, info.hSubMenu, false, false, false);
        if (bWindowList) SetAppendsWindowListAt(nIndex, true);
      }
    }
  }
  if (CTkBarContentExpandButton* pChevron = CreateExpandButton()) {
    m_pExpandButton = pChevron;
    m_buttons.push_back(pChevron);
  }
  if (IsMdiFrame()) {
    // Called with false so that it reports a change instead of asking for a layout; the whole
    // rebuild then makes a single request at the end.
    if (!IsOleInPlaceActive() && SyncWindowButtons(false)) bRelayout = true;
    OnDocumentChanged();
  }
  if (bRelayout) RequestParentLayout();
}

void CTkMenuControlBar::RemoveFrameMenu() {
  if (IsInNonFrameParent() || IsOleInPlaceActive()) return;
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame && pFrame->GetSafeHwnd() && ::GetMenu(pFrame->m_hWnd)) {
    ::SetMenu(pFrame->m_hWnd, nullptr);
    // The rebuild is posted rather than run here, so the caller finishes before the buttons are
    // deleted.
    PostRebuild();
  }
}

void CTkMenuControlBar::PostWindowButtonsUpdate() {
  // A pending rebuild covers this request too, since UpdateMenuBar brings the window buttons up to
  // date itself.
  if (m_nBarFlags2 & (flagButtonsPending | flagRebuildPending)) return;
  m_nBarFlags2 |= flagButtonsPending;
  // No timer is set: the message is posted directly with the timer's id and handled once the
  // current work is done.
  if (GetSafeHwnd()) PostMessage(WM_TIMER, timerWindowButtons, 0);
}

void CTkMenuControlBar::PostRebuild() {
  if (m_nBarFlags2 & flagRebuildPending) return;
  m_nBarFlags2 |= flagRebuildPending;
  // A buttons message already in the queue finds its flag cleared and does nothing, leaving the
  // work to the rebuild.
  m_nBarFlags2 &= BYTE(~flagButtonsPending);
  if (GetSafeHwnd()) PostMessage(WM_TIMER, timerRebuild, 0);
}

// ---- Window buttons ----

bool CTkMenuControlBar::IsDocButtonFirst() const {
  // IsKindOf also accepts derived classes, so the second test keeps a right button from counting
  // as the document button.
  return !m_buttons.empty() && m_buttons.front()->IsKindOf(RUNTIME_CLASS(CTkBarMdiDocButton)) &&
         !m_buttons.front()->IsKindOf(RUNTIME_CLASS(CTkBarMdiRightButton));
}

// The right button is either last or just before the chevron, so two places are checked: of 6
// buttons with a chevron at 5, it is at 4.
int CTkMenuControlBar::GetRightButtonIndex() const {
  const int count = GetButtonsCount();
  if (count == 0) return -1;
  if (m_buttons.back()->IsKindOf(RUNTIME_CLASS(CTkBarMdiRightButton))) return count - 1;
  if (count >= 2 && m_buttons[size_t(count - 2)]->IsKindOf(RUNTIME_CLASS(CTkBarMdiRightButton))) return count - 2;
  return -1;
}

// With bRelayout it requests the layout itself and returns false; otherwise true tells the caller
// that buttons changed and a layout is due.
bool CTkMenuControlBar::SyncWindowButtons(bool bRelayout) {
  if (!ShowsWindowButtons()) {
    if (bRelayout) RequestParentLayout();
    return false;
  }
  // Buttons are left alone while a bar is being dragged; OnDragEnd calls again to catch up.
  if (GetDraggedBar()) return false;
  bool bChanged = false;
  const int nRight = GetRightButtonIndex();
  if (HWND hDoc = GetActiveDocumentFrame(nullptr)) {
    if (!::IsWindow(hDoc)) return false;
    if (!m_nDocumentCommandId) {
      if (CTkCommandItem* pCmd = TkCmdManager()->AllocateCommand(CTkPopupMenuWnd::ProfileOf(m_hWnd), 0))
        m_nDocumentCommandId = pCmd->m_nCmdID;
    }
    if (m_nDisplayMode != 3 && nRight < 0) {
      int nAt = GetButtonsCount();
      // The button goes in front of the chevron: of 5 buttons with the chevron last, it is
      // inserted at 4.
      if (m_pExpandButton && nAt > 0 && m_buttons.back() == m_pExpandButton) --nAt;
      m_buttons.insert(m_buttons.begin() + nAt, new CTkBarMdiRightButton(this, m_nDocumentCommandId, 0));
      // The insertion can shift later buttons, so stored indexes could point at the wrong one.
      m_nTrackingIndex = m_nPressedIndex = m_nHotIndex = -1;
      bChanged = true;
    }
  } else {
    // The right button goes first, because erasing the front one would move it and make nRight
    // wrong by one.
    if (nRight >= 0) {
      delete m_buttons[size_t(nRight)];
      m_buttons.erase(m_buttons.begin() + nRight);
      bChanged = true;
    }
    if (IsDocButtonFirst()) {
      delete m_buttons.front();
      m_buttons.erase(m_buttons.begin());
      bChanged = true;
    }
    m_nTrackingIndex = m_nPressedIndex = m_nHotIndex = -1;
  }
  if (bRelayout) {
    RequestParentLayout();
    return false;
  }
  return bChanged;
}

HWND CTkMenuControlBar::GetActiveDocumentFrame(bool* pbMaximised) const {
  if (pbMaximised) *pbMaximised = false;
  if (!IsMdiFrame()) return nullptr;
  auto* pMdi = DYNAMIC_DOWNCAST(CMDIFrameWnd, GetDockingFrame());
  if (!pMdi || !pMdi->GetSafeHwnd()) return nullptr;
  BOOL bMax = FALSE;
  HWND hActive = pMdi->m_hWndMDIClient ? reinterpret_cast<HWND>(::SendMessage(
                                             pMdi->m_hWndMDIClient, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&bMax)))
                                       : nullptr;
  if (hActive && ::IsWindow(hActive)) {
    if (pbMaximised) *pbMaximised = bMax != FALSE;
    return hActive;
  }
  CFrameWnd* pActive = pMdi->GetActiveFrame();
  if (pbMaximised && pActive) *pbMaximised = pActive->IsZoomed() != FALSE;
  return pActive ? pActive->GetSafeHwnd() : nullptr;
}

// Lets the base class place everything, then pushes the right button to the far end of the bar.
// The space this opens becomes the free area, and a floating bar is left as the base class laid it
// out.
void CTkMenuControlBar::RecalcButtonLayout() {
  CTkToolControlBar::RecalcButtonLayout();
  if (!GetSafeHwnd() || GetButtonsCount() < 2) return;
  if (IsFloating() && m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar))) return;
  const int nRight = GetRightButtonIndex();
  CTkBarButton* pRight = GetButton(nRight);
  if (!pRight || !pRight->IsShown()) return;
  bool bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  if (m_pDockBar) bHorz = IsDockedHorizontally();
  CRect client;
  GetClientRect(&client);
  int farEdge = bHorz ? client.right : client.bottom;
  CTkBarButton* pAfter = GetButton(nRight + 1);
  if (pAfter && pAfter == m_pExpandButton && pAfter->IsShown()) farEdge = bHorz ? pAfter->GetArea().left : pAfter->GetArea().top;
  CRect rc = pRight->GetArea();
  const int end = bHorz ? rc.right : rc.bottom;
  // With a client width of 400 and the button ending at 350, the shift is 49 and it ends at 399. A
  // shown chevron starting at 380 makes it 29. Without spare room the base layout stands.
  const int shift = (farEdge - 1) - end;
  if (shift <= 0) return;
  CRect moved = rc;
  moved.OffsetRect(bHorz ? shift : 0, bHorz ? 0 : shift);
  m_rcFreeArea = bHorz ? CRect(rc.left, client.top, moved.left, client.bottom)
                       : CRect(client.left, rc.top, client.right, moved.top);
  pRight->SetArea(moved);
  // The chevron is moved to start where the shifted button ends, so the two stay adjacent.
  if (pAfter && pAfter == m_pExpandButton) {
    CRect chevron = pAfter->GetArea();
    if (bHorz)
      chevron.OffsetRect(moved.right - chevron.left, 0);
    else
      chevron.OffsetRect(0, moved.bottom - chevron.top);
    pAfter->SetArea(chevron);
  }
}

bool CTkMenuControlBar::ComputeWindowButtonsLayout(TkWindowButtonsLayout& layout, const CTkBarMdiRightButton* pButton,
                                                   bool bHorizontal) const {
  layout = TkWindowButtonsLayout();
  layout.pBar = const_cast<CTkMenuControlBar*>(this);
  layout.pTarget = pButton ? pButton->GetCommandTarget() : nullptr;
  if (!layout.pTarget || !layout.pTarget->GetSafeHwnd()) return false;
  HWND hTarget = layout.pTarget->m_hWnd;
  if (TkPaintManagerHolder().m_osFlags & CTkPaintManagerHolder::osWinXP) {
    // The box is at least 18 before the 2 pixels come off below: metrics of 17 give 18, then 16.
    int box = std::max(std::max(::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE)) + 1, 18);
    layout.cxBox = layout.cyBox = box;
  } else {
    layout.cxBox = ::GetSystemMetrics(SM_CXSIZE);
    layout.cyBox = ::GetSystemMetrics(SM_CYSIZE);
  }
  layout.cxBox -= 2;
  layout.cyBox -= 2;
  if (HMENU hSys = ::GetSystemMenu(hTarget, FALSE)) {
    UINT state = ::GetMenuState(hSys, SC_CLOSE, MF_BYCOMMAND);
    // GetMenuState returns -1 when the system menu has no close item, which counts like a greyed
    // one.
    if (state != UINT(-1) && !(state & (MF_GRAYED | MF_DISABLED))) layout.nFlags |= TkWindowButtonsLayout::closeBox;
  }
  const DWORD style = DWORD(::GetWindowLong(hTarget, GWL_STYLE));
  if (style & WS_MAXIMIZEBOX) layout.nFlags |= TkWindowButtonsLayout::maxBox;
  if (style & WS_MINIMIZEBOX) layout.nFlags |= TkWindowButtonsLayout::minBox;
  if ((style & WS_MAXIMIZEBOX) && (::GetWindowLong(hTarget, GWL_EXSTYLE) & WS_EX_CONTEXTHELP))
    layout.nFlags |= TkWindowButtonsLayout::helpBox;
  const int along = bHorizontal ? layout.cxBox : layout.cyBox;
  // Each box takes its size plus 2, after a margin of 2. A minimize box reserves room for two
  // boxes: at size 16 that is 38, and a close box makes it 56.
  int extent = 2;
  if (layout.nFlags & TkWindowButtonsLayout::minBox)
    extent = 2 * along + 6;
  else if (layout.nFlags & TkWindowButtonsLayout::maxBox)
    extent += along + 2;
  if (layout.nFlags & TkWindowButtonsLayout::helpBox) extent += along + 2;
  if (layout.nFlags & TkWindowButtonsLayout::closeBox) extent += along + 2;
  if (bHorizontal) {
    layout.cx = extent;
    layout.cy = layout.cyBox + 2;
  } else {
    layout.cy = extent;
    layout.cx = layout.cxBox + 2;
  }
  // Set last, so a layout given up for want of a target is not marked valid.
  layout.nFlags |= TkWindowButtonsLayout::valid;
  return true;
}

// ---- Other overrides ----

void CTkMenuControlBar::RequestParentLayout() {
  CTkToolControlBar::RequestParentLayout();
  if (IsInNonFrameParent() || IsFloating() || !GetSafeHwnd()) return;
  CFrameWnd* pFrame = GetDockingFrame();
  // RecalcLayout can lead back here, so a frame already in the middle of one is not asked again.
  if (pFrame && pFrame->GetSafeHwnd() && !pFrame->m_bInRecalcLayout) pFrame->RecalcLayout();
}

void CTkMenuControlBar::OnDragBegin() {
  // Keyboard mode and tracking end before the base class starts the drag, so neither runs on
  // during it.
  LeaveKeyboardMode();
  CancelAllTracking();
  CTkToolControlBar::OnDragBegin();
}

void CTkMenuControlBar::OnDragEnd(CTkDragState& previous, CTkDragState& current, bool bCancel) {
  CTkToolControlBar::OnDragEnd(previous, current, bCancel);
  if (IsMdiFrame()) {
    SyncWindowButtons(true);
    RecalcButtonLayout();
  }
}

void CTkMenuControlBar::CreateNcButtons() {
  // The list owns one set of buttons, so a repeated call adds nothing.
  if (!m_ncButtons.empty()) return;
  m_ncButtons.push_back(new CTkBarNcAreaButtonMenu(this));
}

CTkBarContentExpandButton* CTkMenuControlBar::CreateExpandButton() {
  // A wrapping bar moves its items to further rows instead of hiding them, so it has no chevron;
  // UpdateMenuBar accepts the null.
  if (m_nBarFlags2 & flagWrap) return nullptr;
  return CTkToolControlBar::CreateExpandButton();
}

bool CTkMenuControlBar::WrapsWhenDocked() const {
  if (IsInNonFrameParent() || IsFloating()) return false;
  return (m_nBarFlags2 & flagWrap) != 0;
}

void CTkMenuControlBar::GetLayoutMargins(CRect* pRect, bool) const {
  if (!pRect) return;
  // Only top and bottom are written; left and right keep the caller's values.
  pRect->top = 1;
  pRect->bottom = -1;
}

// True means the request was accepted or needs nothing more, not that a menu is open: the opening
// is posted and happens after the current message.
bool CTkMenuControlBar::TrackButtonMenu(int nIndex, bool, bool) {
  if (m_nDisplayMode == 3) return true;
  // The index is tested against 0 because -1 stands for no tracked button and would otherwise
  // match a request for -1.
  if (g_bTkToolBarMenuTracking && nIndex == m_nTrackingIndex && nIndex >= 0) return true;
  if (!ShowIfAllowed()) return false;
  LeaveKeyboardMode();
  if (GetSafeHwnd()) PostMessage(g_nMsgTrackButtonMenu, WPARAM(nIndex), 0);
  return true;
}
