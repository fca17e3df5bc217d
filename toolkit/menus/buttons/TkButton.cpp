/*
 * Implements a push button window that is drawn by the paint manager and can open a menu, either
 * from its whole face or from a strip at the right when split. The mouse and keyboard handlers
 * keep the hover and press flags that PaintButton reads. A completed press reaches OnClick, which
 * opens the menu through TrackButtonMenu or sends WM_COMMAND to the parent. The popup calls
 * PaintCombinedButton to draw the button on the menu's own device context. Commands and menus can
 * destroy the window, so code that runs after them tests a saved handle first.
 */
#include "toolkit/menus/buttons/TkButton.h"

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/commands/TkCommandItem.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

IMPLEMENT_DYNCREATE(CTkButton, CButton)

BEGIN_MESSAGE_MAP(CTkButton, CButton)
  ON_WM_PAINT()
  ON_WM_ENABLE()
  ON_WM_ERASEBKGND()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_KILLFOCUS()
  ON_WM_CAPTURECHANGED()
  ON_WM_SETCURSOR()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_SETTINGCHANGE()
  ON_MESSAGE(WM_DISPLAYCHANGE, OnDisplayChange)
  ON_MESSAGE(WM_THEMECHANGED, OnThemeChanged)
  ON_REGISTERED_MESSAGE(CTkControlBar::g_nMsgPutToPopupMenu, OnPutToPopupMenu)
END_MESSAGE_MAP()

namespace {

// The width of the standard drop-down arrow glyph.
constexpr int kDropGlyphWidth = 5;

// The messages after which the button shows its new state at once.
bool RepaintsAfter(UINT message) {
  switch (message) {
    case WM_SIZE:
    case WM_SETTEXT:
    case WM_WINDOWPOSCHANGED:
    case BM_SETCHECK:
    case BM_SETSTATE:
    case BM_SETSTYLE:
    case BM_CLICK:
    case BM_SETIMAGE:
      return true;
    default:
      return false;
  }
}

// The menu's alignment when the button sits on a bar docked on that side.
int AlignmentOfDockBar(UINT nDockBarID) {
  switch (nDockBarID) {
    case AFX_IDW_DOCKBAR_LEFT:
      return PMTF_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_RIGHT:
      return PMTF_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_BOTTOM:
      return PMTF_ALIGN_TOP;
    default:  // top and floating
      return PMTF_ALIGN_BOTTOM;
  }
}

}  // namespace

CTkButton::CTkButton() = default;

// The button owns its icons, its cursor and its menu.
CTkButton::~CTkButton() {
  DestroyIcons();
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  m_menu.DestroyMenu();
}

void CTkButton::DestroyIcons() {
  // One handle may serve both states, because SetButtonIcons reuses the hover icon when no normal
  // one is given; the comparison prevents destroying it twice.
  if (m_hNormalIcon && m_hNormalIcon != m_hHoverIcon) ::DestroyIcon(m_hNormalIcon);
  if (m_hHoverIcon) ::DestroyIcon(m_hHoverIcon);
  m_hHoverIcon = m_hNormalIcon = nullptr;
}

void CTkButton::Repaint() {
  // Setters may run before the window exists; the new state then shows at the first painting.
  if (!m_hWnd) return;
  Invalidate();
  UpdateWindow();
}

// Takes ownership of both handles. The old icons are destroyed first, so neither handle may be one
// that the button already holds.
void CTkButton::SetButtonIcons(HICON hHoverIcon, HICON hNormalIcon) {
  DestroyIcons();
  m_hHoverIcon = hHoverIcon;
  m_hNormalIcon = hNormalIcon ? hNormalIcon : hHoverIcon;
  Repaint();
}

bool CTkButton::SetButtonIcons(UINT nHoverIconID, UINT nNormalIconID) {
  HINSTANCE hInst = AfxGetResourceHandle();
  HICON hHover = ::LoadIcon(hInst, MAKEINTRESOURCE(nHoverIconID));
  HICON hNormal = nNormalIconID ? ::LoadIcon(hInst, MAKEINTRESOURCE(nNormalIconID)) : nullptr;
  // The hover icon is required. Failing here, before SetButtonIcons, leaves the icons in use
  // untouched.
  if (!hHover) {
    if (hNormal) ::DestroyIcon(hNormal);
    return false;
  }
  SetButtonIcons(hHover, hNormal);
  return true;
}

void CTkButton::SetSplit(bool bOn) {
  m_bSplit = bOn ? 1 : 0;
  Repaint();
}

void CTkButton::GetParts(CRect& rcBody, CRect& rcDropDown) const {
  GetClientRect(&rcBody);
  rcDropDown = rcBody;
  if (!m_bSplit) return;
  // The strip is 5 + 6 = 11 wide: in a client area 80 wide the body spans 0 to 69 and the strip 69
  // to 80. Without a split both rectangles are the whole client area.
  rcDropDown.left = rcDropDown.right - (kDropGlyphWidth + 6);
  rcBody.right = rcDropDown.left;
}

int CTkButton::HitTest(CPoint point) const {
  CRect rcBody, rcDropDown;
  GetParts(rcBody, rcDropDown);
  // The split flag must be tested, since the strip's rectangle covers the whole button when there
  // is no split.
  if (m_bSplit && rcDropDown.PtInRect(point)) return partDropDown;
  return rcBody.PtInRect(point) ? partBody : partNone;
}

int CTkButton::HitTestCursor() const {
  CPoint pt;
  ::GetCursorPos(&pt);
  // A cursor over another window that covers the button counts as outside, even though it lies
  // within the button's rectangle.
  if (::WindowFromPoint(pt) != m_hWnd) return partNone;
  if (!m_bSplit) return partBody;
  ScreenToClient(&pt);
  return HitTest(pt);
}

bool CTkButton::IsOnControlBar() const {
  CWnd* pParent = GetParent();
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar));
}

// ---- subclassing and the window procedure ----

void CTkButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  const DWORD style = GetStyle();
  // Recorded now, because the next statement clears the style bit that marks a default button; the
  // bold font and the painting rely on this flag afterwards.
  if ((style & 0x0F) == BS_DEFPUSHBUTTON) m_bDefault = 1;
  if (style & 0x0B) SendMessage(BM_SETSTYLE, style & ~DWORD(0x0B), TRUE);
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  SetFont(&pm->GetFont(m_bDefault ? TKFONT_BOLD : TKFONT_NORMAL), FALSE);
  // Posted, so OnEnable repaints the button once the subclassing is over.
  PostMessage(WM_ENABLE, IsWindowEnabled(), 0);
}

LRESULT CTkButton::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  const LRESULT result = CButton::DefWindowProc(message, wParam, lParam);
  if (RepaintsAfter(message)) Repaint();
  return result;
}

LRESULT CTkButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A non-zero lParam selects the first item. The answer is 1 even when no menu opened.
  if (message == CTkToolControlBar::g_nMsgContinueTrackMenu) {
    TrackButtonMenu(lParam != 0);
    return 1;
  }
  if (message == WM_NOTIFY && m_tooltip.m_hWnd) {
    const auto* pHdr = reinterpret_cast<const NMHDR*>(lParam);
    // Raises the tip above the other windows as it is about to show, without activating it.
    if (pHdr && pHdr->hwndFrom == m_tooltip.m_hWnd && pHdr->code == UINT(TTN_SHOW))
      m_tooltip.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  // A menu whose command target is the button asks its questions of the button's parent.
  CWnd* pParent = GetParent();
  for (UINT nMsg : {CTkPopupMenuWnd::g_nMsgPrepareMenu, CTkPopupMenuWnd::g_nMsgPopupNext,
                    CTkPopupMenuWnd::g_nMsgPopupPrev, CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded,
                    CTkPopupMenuWnd::g_nMsgNotifyMenuClosed, CTkPopupMenuWnd::g_nMsgPopupDrawItem,
                    CTkPopupMenuWnd::g_nMsgPopupDrawLeftArea}) {
    if (message == nMsg) return pParent ? pParent->SendMessage(message, wParam, lParam) : 0;
  }
  // While a tool bar's menus are being tracked, moving onto this button opens its menu in place of
  // the usual hover handling.
  if (message == WM_MOUSEMOVE && g_bTkToolBarMenuTracking && pParent &&
      pParent->IsKindOf(RUNTIME_CLASS(CTkToolControlBar))) {
    TrackButtonMenu(false);
    return 0;
  }
  // The second press of a double click ends here, so the release after it finds m_bLeftButtonDown
  // clear and makes no second click.
  if (message == WM_LBUTTONDBLCLK) return 0;
  const LRESULT result = CButton::WindowProc(message, wParam, lParam);
  // Handling the message may have destroyed the window, hence the test before painting.
  if (RepaintsAfter(message) && ::IsWindow(m_hWnd)) Repaint();
  return result;
}

BOOL CTkButton::PreTranslateMessage(MSG* pMsg) {
  // The tip control is created with the first message that needs it. No message is relayed while a
  // popup menu is tracked, which keeps tips from starting over an open menu.
  if (!IsPopupMenuTracking()) {
    if (!m_tooltip.m_hWnd && m_tooltip.Create(this)) m_tooltip.Activate(FALSE);
    if (m_tooltip.m_hWnd) m_tooltip.RelayEvent(pMsg);
  }
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
    // The keys are swallowed here too, so a keyboard press cannot start in the middle of a mouse
    // press or on a disabled button.
    if (!IsWindowEnabled() || !IsWindowVisible() || m_bLeftButtonDown) return TRUE;
    const bool bDown = pMsg->message == WM_KEYDOWN;
    // Enter acts when it goes down, Space when it comes up. Space going down only shows the
    // pressed look and takes the capture, and Enter coming up does nothing.
    if ((bDown && pMsg->wParam == VK_RETURN) || (!bDown && pMsg->wParam == VK_SPACE)) {
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      m_bHover = m_bPressedLook = m_bLeftButtonDown = m_bKeyboardPress = 0;
      Repaint();
      // The keyboard always means the body: a split button sends its command, while a plain button
      // with a menu opens it with the first item selected.
      OnClick(true, false);
    } else if (bDown) {
      m_bKeyboardPress = m_bPressedLook = m_bHover = 1;
      CTkCaptureHolder::SetCapture(m_hWnd);
      Repaint();
    }
    return TRUE;
  }
  return CButton::PreTranslateMessage(pMsg);
}

// ---- clicks and the menu ----

void CTkButton::OnClick(bool bSelectFirst, bool bDropDownPart) {
  // A plain button tries its menu at each click, a split one only for a click on the strip.
  if (!m_bSplit || bDropDownPart) {
    if (TrackButtonMenu(bSelectFirst)) return;
  }
  // Reached with a menu that did not open, in which case no command is sent. The body of a split
  // button is the exception, as its menu was not tried.
  if (HasMenu() && !(m_bSplit && !bDropDownPart)) return;
  // The parent may destroy the button while handling the command, so the handle is kept in a local
  // variable.
  const HWND hWnd = m_hWnd;
  if (CWnd* pParent = GetParent())
    pParent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
  if (::IsWindow(hWnd)) Repaint();
}

bool CTkButton::TrackButtonMenu(bool bSelectFirst) {
  if (!HasMenu()) return false;
  LPCSTR profile = TkCmdManager()->GetProfileNameOfWnd(m_hWnd);
  TkCmdManager()->LoadMenuCommands(profile, m_menu.GetSafeHmenu());
  auto* pPopup = new CTkPopupMenuWnd;
  pPopup->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
  DWORD dwFlags = m_nMenuTrackFlags;
  // On a bar the side it is docked on decides; a floating frame's parent frame or the top
  // parent takes the commands.
  CWnd* pTarget = nullptr;
  // Away from a control bar the alignment in m_nMenuTrackFlags stands; on a bar the loop replaces
  // it.
  bool bAligned = !IsOnControlBar();
  // Climbs the parents for both the alignment and the command target. For a bar docked on the
  // left, the dock bar gives PMTF_ALIGN_RIGHT, and the climb goes on to the frame, which becomes
  // the target. For a floating bar it stops at the mini frame and takes that frame's parent frame.
  for (CWnd* p = GetParent(); p; p = p->GetParent()) {
    if (!bAligned && p->IsKindOf(RUNTIME_CLASS(CDockBar))) {
      dwFlags = (dwFlags & ~DWORD(PMTF_ALIGN_MASK)) | DWORD(AlignmentOfDockBar(UINT(p->GetDlgCtrlID())));
      bAligned = true;
    }
    if (p->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) {
      if (!bAligned) {
        dwFlags = (dwFlags & ~DWORD(PMTF_ALIGN_MASK)) | PMTF_ALIGN_BOTTOM;
        bAligned = true;
      }
      pTarget = p->GetParentFrame();
      break;
    }
    pTarget = p;
    if (p->GetStyle() & WS_POPUP) break;  // a dialog or a top-level frame
  }
  if (!pTarget) pTarget = this;
  if (!pPopup->LoadFromMenu(pTarget->m_hWnd, m_menu.GetSafeHmenu(), true)) {
    delete pPopup;
    return false;
  }
  // The focus moves only after the menu has loaded, so a failed loading leaves it where it was.
  SetFocus();
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  const CPoint pt = rcWindow.CenterPoint();
  if (bSelectFirst) dwFlags |= PMTF_SELECT_FIRST;
  // While the last tracking is closing no menu opens; past that, a menu that fails to open
  // has been deleted by the tracking it joined.
  const CTkPopupMenuTracker& state = TkPopupMenuTrackingState();
  if (state.m_pTopMenu && state.IsClosing()) {
    delete pPopup;
    return false;
  }
  const LPARAM nCookie = reinterpret_cast<LPARAM>(this);
  bool bTracked;
  // In this mode the menu runs modally and sends no command itself; the pick comes back in
  // nResult, with 0 for none. The button then takes over the picked id, and on request its text
  // and icon, and sends the command under the new id.
  if (m_bAutoChange) {
    int nResult = 0;
    const HWND hWnd = m_hWnd;
    bTracked = pPopup->TrackPopupMenu(dwFlags | PMTF_COMBINE_BY_PM | PMTF_MODAL | PMTF_NO_COMMANDS, pt.x, pt.y,
                                      &rcWindow, nCookie, &CTkButton::PaintCombinedButton, &nResult, true);
    if (bTracked && nResult && ::IsWindow(hWnd)) {
      SetDlgCtrlID(nResult);
      if (m_bAutoChangeTextAndIcon) {
        if (CTkCommandItem* pCmd = TkCmdManager()->GetCommand(profile, UINT(nResult))) {
          SetWindowText(pCmd->m_strShortText.IsEmpty() ? pCmd->m_strMenuText : pCmd->m_strShortText);
          HICON hIcon = TkCmdManager()->GetCommandIconHandle(profile, UINT(nResult));
          // The icon is copied because SetButtonIcons takes ownership and the button later
          // destroys what it holds.
          SetButtonIcons(hIcon ? ::CopyIcon(hIcon) : nullptr, nullptr);
        }
      }
      if (CWnd* pParent = GetParent())
        pParent->SendMessage(WM_COMMAND, MAKEWPARAM(nResult, BN_CLICKED), reinterpret_cast<LPARAM>(hWnd));
      if (::IsWindow(hWnd)) Repaint();
    }
  } else {
    bTracked = pPopup->TrackPopupMenu(dwFlags | PMTF_COMBINE_BY_PM, pt.x, pt.y, &rcWindow, nCookie,
                                      &CTkButton::PaintCombinedButton, nullptr, true);
  }
  // Answering true for a menu that did not open would tell the caller a menu was shown.
  return bTracked;
}

void CTkButton::PaintCombinedButton(LPARAM nCookie, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rcExclude,
                                    int /*nEdge*/) {
  auto* pButton = reinterpret_cast<CTkButton*>(nCookie);
  if (!pButton || !::IsWindow(pButton->m_hWnd) || rcExclude.IsRectEmpty()) return;
  CPoint ptButton(0, 0), ptMenu(0, 0);
  pButton->ClientToScreen(&ptButton);
  popup.ClientToScreen(&ptMenu);
  // Shifts the origin so that the button's client coordinates fall on its place on the screen.
  // With the button at (200, 100) and the menu at (200, 120) the offset is (0, -20), so the button
  // is drawn 20 above the menu's origin.
  const CSize offset = ptButton - ptMenu;
  const CPoint oldOrg = dc.OffsetViewportOrg(offset.cx, offset.cy);
  pButton->PaintButton(dc, true);
  dc.SetViewportOrg(oldOrg);
}

bool CTkButton::PutToPopupMenu(CTkPopupMenuWnd* pMenu) {
  if (!HasMenu() || !pMenu) return false;
  auto* pChild = new CTkPopupMenuWnd;
  // The child popup belongs to this method until InsertPopupItem succeeds, so each failure deletes
  // it.
  if (!pChild->CreatePopupMenu(pMenu->GetCmdTarget()) ||
      !pChild->LoadFromMenu(pMenu->GetCmdTarget(), m_menu.GetSafeHmenu(), true, false)) {
    delete pChild;
    return false;
  }
  CString text;
  // The command's menu text is preferred; the window text serves when the profile does not know
  // the button's id.
  CTkCommandItem* pCmd =
      TkCmdManager()->GetCommand(TkCmdManager()->GetProfileNameOfWnd(m_hWnd), UINT(GetDlgCtrlID()));
  if (pCmd)
    text = pCmd->m_strMenuText;
  else
    GetWindowText(text);
  HICON hIcon = m_hHoverIcon ? ::CopyIcon(m_hHoverIcon) : nullptr;
  if (!pMenu->InsertPopupItem(pChild, -1, text, hIcon)) {
    if (hIcon) ::DestroyIcon(hIcon);
    delete pChild;
    return false;
  }
  // The icon copy lives only for the insertion and is destroyed on success as on failure.
  if (hIcon) ::DestroyIcon(hIcon);
  return true;
}

// ---- painting ----

void CTkButton::PaintButton(CDC& dc, bool bTransparentBackground) {
  CRect rcClient;
  GetClientRect(&rcClient);
  CString text;
  GetWindowText(text);
  const bool bTracking = IsPopupMenuTracking();
  // Hover is not shown while a menu is tracked, and the hover icon is then not used either.
  const bool bHover = m_bHover && !bTracking;
  HICON hIcon = (bHover && m_hHoverIcon) ? m_hHoverIcon : m_hNormalIcon;
  CTkCommandIcon icon;
  if (hIcon) icon.SetIcon(hIcon, true);
  const bool bOnBar = IsOnControlBar();
  // A checked button looks pushed even when nobody presses it.
  bool bPushed = m_bPressedLook || SendMessage(BM_GETCHECK) != 0;
  PaintButtonData data(this, 0, rcClient, text, hIcon ? &icon : nullptr, m_nTextAlignment, nullptr, 0, true,
                       m_bFlat || bOnBar, bHover, bPushed, false, IsWindowEnabled() != FALSE, m_bDrawBorder != 0,
                       !bOnBar && ::GetFocus() == m_hWnd, m_bDefault != 0, HasMenu(), bTransparentBackground);
  data.m_bSplitMode = m_bSplit != 0;
  // A press on the strip sets the whole-pressed state in place of the pushed one, which stays for
  // presses on the body.
  if (m_bSplit && m_bPressedLook && m_nPressedPart == partDropDown) {
    data.m_bPushed = false;
    data.m_bWholePressed = true;
  }
  CTkPaintManager* pm = ToolkitAutoPtrGet();
  // An idle button on a bar lets the bar's painted background show through. SaveDC and RestoreDC
  // confine the clipping that leaves out child windows to the background, so the button itself is
  // painted unclipped.
  if (!data.m_bHover && !data.m_bPushed && !data.m_bWholePressed && bOnBar) {
    auto* pBar = static_cast<CControlBar*>(GetParent());
    if (pm->IsBarBackgroundPainted(pBar, 0)) {
      const int nSaved = dc.SaveDC();
      ExcludeChildrenFromClip(&dc, this);
      pm->PaintDockerBackground(dc, this, 0);
      dc.RestoreDC(nSaved);
      data.m_bTransparent = true;
    }
  }
  pm->PaintPushButton(dc, data);
}

void CTkButton::OnPaint() {
  CPaintDC dcPaint(this);
  CRect rcClient;
  GetClientRect(&rcClient);
  // Painting goes through a memory bitmap; together with OnEraseBkgnd, which erases nothing, this
  // avoids flicker.
  CTkMemoryDC dc(&dcPaint, &rcClient);
  PaintButton(dc, false);
}

void CTkButton::OnEnable(BOOL bEnable) {
  CButton::OnEnable(bEnable);
  Invalidate();
  UpdateWindow();
}

BOOL CTkButton::OnEraseBkgnd(CDC*) { return TRUE; }

// ---- the mouse ----

void CTkButton::LeaveHover() {
  // Releasing the capture notifies OnCaptureChanged, which clears the same two flags.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_bHover = m_bPressedLook = 0;
}

void CTkButton::OnMouseMove(UINT nFlags, CPoint point) {
  if (m_bKeyboardPress) return;
  CButton::OnMouseMove(nFlags, point);
  const int part = HitTestCursor();
  // During a press only the part where it began counts. Dragging from the body to the strip drops
  // the pressed look but keeps the capture, and coming back restores the look.
  const bool bHovered = (m_bLeftButtonDown ? part == m_nPressedPart : part != partNone) &&
                        AreWindowsRelated(m_hWnd, ::GetActiveWindow(), true, true, true);
  if (bHovered) {
    // The capture is held during mere hovering too, so the move that leaves the button still
    // arrives here and ends the hover.
    if (::GetCapture() != m_hWnd) CTkCaptureHolder::SetCapture(m_hWnd);
    if (!m_bHover) {
      m_bHover = 1;
      m_bPressedLook = ((nFlags & MK_LBUTTON) && m_bLeftButtonDown) ? 1 : 0;
    }
  } else {
    if (::GetCapture() == m_hWnd && !m_bLeftButtonDown) ::ReleaseCapture();
    m_bHover = m_bPressedLook = 0;
  }
  Repaint();
}

void CTkButton::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bKeyboardPress) return;
  CButton::OnLButtonDown(nFlags, point);
  // The part is remembered so that OnMouseMove and OnLButtonUp can compare against it.
  m_nPressedPart = HitTestCursor();
  if (m_nPressedPart == partNone) return;
  m_bLeftButtonDown = m_bPressedLook = m_bHover = 1;
  CTkCaptureHolder::SetCapture(m_hWnd);
  Repaint();
}

void CTkButton::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bKeyboardPress) return;
  const int part = HitTestCursor();
  // Evaluated before the flags are cleared and the capture is released, as both wipe the state it
  // depends on. A release on another part than the pressed one is no click.
  const bool bClick = m_bPressedLook && m_bLeftButtonDown && part == m_nPressedPart;
  m_bHover = m_bPressedLook = m_bLeftButtonDown = m_bKeyboardPress = 0;
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  (void)nFlags;
  (void)point;
  const HWND hWnd = m_hWnd;
  Repaint();
  if (bClick && IsWindowEnabled() && IsWindowVisible()) OnClick(false, m_bSplit && part == partDropDown);
  // OnClick may have destroyed the window, so the handle saved above is tested before the member
  // is written.
  if (::IsWindow(hWnd)) m_nPressedPart = partNone;
}

void CTkButton::OnKillFocus(CWnd* pNewWnd) {
  CButton::OnKillFocus(pNewWnd);
  // Losing the focus abandons a Space press; otherwise the mouse handlers, which return while this
  // flag is set, would stay blocked.
  if (m_bKeyboardPress) m_bKeyboardPress = 0;
  LeaveHover();
  Repaint();
}

void CTkButton::OnCaptureChanged(CWnd* pWnd) {
  // The capture passing to the button itself is no loss, so hover and pressed look stay.
  if (pWnd && pWnd->m_hWnd == m_hWnd) return;
  m_bHover = m_bPressedLook = 0;
  Repaint();
}

BOOL CTkButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  // A cursor of the button's own takes precedence; TRUE stops further processing that could
  // replace it.
  if (m_hCursor) {
    ::SetCursor(m_hCursor);
    return TRUE;
  }
  return CButton::OnSetCursor(pWnd, nHitTest, message);
}

// ---- the paint manager's notifications ----

void CTkButton::OnSysColorChange() {
  CButton::OnSysColorChange();
  TkForwardSettingChange(this, WM_SYSCOLORCHANGE, 0, 0);
}

void CTkButton::OnSettingChange(UINT uFlags, LPCSTR lpszSection) {
  CButton::OnSettingChange(uFlags, lpszSection);
  TkForwardSettingChange(this, WM_SETTINGCHANGE, uFlags, reinterpret_cast<LPARAM>(lpszSection));
}

LRESULT CTkButton::OnDisplayChange(WPARAM wParam, LPARAM lParam) {
  // Default handles the current message with its original parameters, and its result is returned
  // after the forwarding.
  const LRESULT result = Default();
  TkForwardSettingChange(this, WM_DISPLAYCHANGE, wParam, lParam);
  return result;
}

LRESULT CTkButton::OnThemeChanged(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Default();
  TkForwardSettingChange(this, WM_THEMECHANGED, wParam, lParam);
  return result;
}

LRESULT CTkButton::OnPutToPopupMenu(WPARAM wParam, LPARAM) {
  // The sender passes the popup in wParam and gets 1 only when this button's menu was added to it;
  // a button without a menu answers 0.
  return PutToPopupMenu(reinterpret_cast<CTkPopupMenuWnd*>(wParam)) ? 1 : 0;
}
