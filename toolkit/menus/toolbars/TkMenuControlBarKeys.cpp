// CTkMenuControlBar: keyboard access (Alt, mnemonics, arrows), the system menus, the frame hook
// that follows the active document and cancels menus, and the menu bar's mouse rules.
#include <algorithm>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/menus/buttons/TkBarMdiRightButton.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuTracker.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// Turns keys, mouse input and hooked window messages into either a keyboard selection on the bar
// or an open menu. OnHookedMessage sorts messages by window; what the frame, document and client
// handlers do not consume is repacked by OfferMessage and decided in TranslateMenuBarMessage. The
// selection lives in m_nKeyState and m_nSelectedIndex, an open menu in g_bTkToolBarMenuTracking
// and m_nTrackingIndex, and code that starts one first ends the other. State is changed first, and
// RefreshHighlight then brings the buttons into line with it. The flag below spans a whole press
// and release of Alt.
bool g_bTkMenuBarAltCancelled = false;

namespace {

// A combo box with the focus (or whose parent has it) that shows its list.
HWND DroppedComboWithFocus() {
  HWND hFocus = ::GetFocus();
  // In an editable combo box the inner edit control has the focus, so its parent is tried as well.
  for (HWND h : {hFocus, hFocus ? ::GetParent(hFocus) : nullptr}) {
    char cls[32] = "";
    if (h && ::GetClassName(h, cls, sizeof cls) && _stricmp(cls, "ComboBox") == 0 &&
        ::SendMessage(h, CB_GETDROPPEDSTATE, 0, 0))
      return h;
  }
  return nullptr;
}

bool IsKeyMessage(UINT message) {
  return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN || message == WM_SYSKEYUP;
}

// The upper-case character a key types with the keyboard's state now (Alt not counted); 0 for a
// key that types none.
BYTE MnemonicOfKey(UINT key) {
  BYTE state[256];
  ::GetKeyboardState(state);
  WORD chars[2] = {0, 0};
  const UINT scan = ::MapVirtualKey(key, 0);
  const int n = ::ToAsciiEx(key, scan, state, chars, 1, ::GetKeyboardLayout(0));
  // A dead key gives a negative count and a key without a character gives 0; both mean there is no
  // mnemonic.
  if (n <= 0 || !(chars[0] & 0xFF)) return 0;
  // CharUpperA works in place on a terminated string and also covers accented letters of the ANSI
  // code page: 'f' (0x66) becomes 'F' (0x46).
  char up[2] = {char(chars[0] & 0xFF), 0};
  ::CharUpperA(up);
  return BYTE(up[0]);
}

// Opens a bar item chosen by its mnemonic: a drop-down item with its first entry selected, a
// command item runs its command.
void OpenByMnemonic(CTkToolControlBar* pBar, int nIndex) {
  // nIndex must be a valid index, since the button is used without a null check; callers pass a
  // non-negative result of FindButtonByMnemonic.
  CTkBarButton* pButton = pBar->GetButton(nIndex);
  if (pButton->HasDropMenu()) {
    g_bTkBarMenusExpanded = false;
    // The qualified name calls the base version even when pBar is a menu bar, bypassing the
    // override.
    pBar->CTkToolControlBar::TrackButtonMenu(nIndex, true, false);
  } else {
    // If Alt is still down when the command runs, its later release must not highlight the bar.
    g_bTkMenuBarAltCancelled = ::GetKeyState(VK_MENU) < 0;
    pButton->ExecuteCommand();
  }
}

}  // namespace

// ---- Highlight ----

void CTkMenuControlBar::RefreshHighlight(bool bUpdate) {
  // With nothing selected and nothing shown there is no highlight to move or remove, so keyboard
  // mode cannot outlast its selection.
  if (m_nSelectedIndex == -1 && m_nShownSelectedIndex == -1) {
    m_nKeyState &= BYTE(~keyboardMode);
    return;
  }
  if (HWND hCombo = DroppedComboWithFocus()) ::SendMessage(hCombo, CB_SHOWDROPDOWN, FALSE, 0);
  if (IsKeyboardMode()) {
    // Moving from title 2 to title 3 clears the checked and pressed styles of 2, presses 3 and
    // then records 3 as shown. An unchanged index touches neither button.
    if (m_nSelectedIndex != m_nShownSelectedIndex) {
      if (CTkBarButton* pOld = GetButton(m_nShownSelectedIndex)) {
        pOld->ChangeButtonStyle(0, TKBS_CHECKED | TKBS_PRESSED);
        if (bUpdate) InvalidateButton(m_nShownSelectedIndex);
      }
      if (CTkBarButton* pNew = GetButton(m_nSelectedIndex)) {
        pNew->ChangeButtonStyle(TKBS_PRESSED, 0);
        if (bUpdate) InvalidateButton(m_nSelectedIndex);
      }
    }
    m_nShownSelectedIndex = m_nSelectedIndex;
    if (GetSafeHwnd()) UpdateWindow();
    return;
  }
  // Reached when keyboard mode has just been switched off: the selected button is released and
  // both indexes return to -1, so a further call takes the early exit above.
  if (CTkBarButton* pSel = GetButton(m_nSelectedIndex)) {
    pSel->ChangeButtonStyle(0, TKBS_PRESSED);
    if (bUpdate) {
      InvalidateButton(m_nSelectedIndex);
      if (GetSafeHwnd()) UpdateWindow();
    }
  }
  m_nSelectedIndex = m_nShownSelectedIndex = -1;
}

// The flag is cleared first because RefreshHighlight reads it to choose between moving the
// highlight and removing it. Afterwards m_nSelectedIndex is -1, so a caller that still needs the
// index must copy it beforehand.
void CTkMenuControlBar::LeaveKeyboardMode(bool bRedraw) {
  m_nKeyState &= BYTE(~keyboardMode);
  RefreshHighlight(bRedraw);
}

void CTkMenuControlBar::CancelModes() {
  if (HWND hCapture = ::GetCapture()) {
    // FromHandlePermanent yields null for a window without a permanent CWnd, so a capture held by
    // anything but a toolkit bar is left alone.
    if (DYNAMIC_DOWNCAST(CTkControlBar, CWnd::FromHandlePermanent(hCapture))) ::ReleaseCapture();
  }
  LeaveKeyboardMode();
  if (g_bTkToolBarMenuTracking || IsPopupMenuTracking()) CancelAllTracking();
}

// ---- Keys ----

BOOL CTkMenuControlBar::PreTranslateMessage(MSG* pMsg) {
  // A bar in a frame skips this step; its keys reach TranslateMenuBarMessage from the hooked
  // windows through OfferMessage.
  if (IsInNonFrameParent() && TranslateMenuBarMessage(pMsg)) return TRUE;
  return CTkToolControlBar::PreTranslateMessage(pMsg);
}

// Returns true when the message is consumed. The order of the tests matters: focus changes and
// non-key messages leave early, then come Alt alone, Alt+Space and Alt+Minus, plain keys while a
// title is selected, and last Alt with a mnemonic. Each later stage relies on the earlier ones
// having returned.
bool CTkMenuControlBar::TranslateMenuBarMessage(MSG* pMsg) {
  if (!pMsg || !GetSafeHwnd() || !::IsWindow(m_hWnd)) return false;
  const UINT message = pMsg->message;
  // If focus or activation moves while Alt is held, as with Alt+Tab, the release of Alt no longer
  // counts as a clean press. The message itself still goes on.
  if (message == WM_ACTIVATE || message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_ACTIVATEAPP) {
    g_bTkMenuBarAltCancelled = true;
    return false;
  }
  // While an OLE object is active in place in an MDI frame, these commands and messages are
  // reported as handled.
  if (IsMdiFrame() && IsOleInPlaceActive()) {
    UINT id = LOWORD(pMsg->wParam);
    if ((message == WM_COMMAND && ((id >= 0xE130 && id <= 0xE135) || id == 0xE150 || id == 0xE151)) ||
        (message >= 0x222 && message <= 0x228))
      return true;
  }
  // Print preview blocks the keys of a bar in a frame, not of one in another parent. An open combo
  // list blocks both, so that the list keeps its own keys.
  const bool bBlocked = (!IsInNonFrameParent() && IsInPrintPreview()) || DroppedComboWithFocus() != nullptr;
  if (!IsKeyMessage(message)) {
    if (message == WM_CONTEXTMENU && (g_bTkToolBarMenuTracking || IsKeyboardMode())) return true;
    // A message in this range ends the selection but still returns false, so its target window
    // receives it too.
    if (IsKeyboardMode() && message >= 0x201 && message <= 0x20A) LeaveKeyboardMode();
    return false;
  }
  const UINT key = UINT(pMsg->wParam & 0xFF);
  const bool bAlt = (HIWORD(pMsg->lParam) & KF_ALTDOWN) != 0;
  const bool bUp = message == WM_KEYUP || message == WM_SYSKEYUP;
  const bool bCtrl = ::GetKeyState(VK_CONTROL) < 0;
  const bool bShift = ::GetKeyState(VK_SHIFT) < 0;
  const bool bTracking = g_bTkToolBarMenuTracking || IsPopupMenuTracking();

  // Alt alone works in two halves: the press clears the cancel flag, and the release selects the
  // first title if nothing has set the flag in between. Ctrl is excluded because Windows reports
  // AltGr as Ctrl+Alt.
  if (key == VK_MENU && !bCtrl && !bShift) {
    if (bBlocked) return false;
    if (IsKeyboardMode()) {
      // While a title is selected, the press of Alt is swallowed and its release ends the
      // selection, so Alt toggles the mode.
      if (bUp) LeaveKeyboardMode();
      return true;
    }
    if (!bUp) {
      g_bTkMenuBarAltCancelled = false;
      return false;
    }
    if (g_bTkMenuBarAltCancelled) return false;
    if (bTracking) return true;
    if (GetButtonsCount() > 0) {
      g_bTkBarMenusExpanded = false;
      TrackButtonMenu(0);
    }
    return true;
  }

  // Alt+Minus belongs to the document's system menu, so it counts for a bar in an MDI frame. Both
  // the numeric pad's key and the main keyboard's are accepted.
  const bool bMinus = IsMdiFrame() && !IsInNonFrameParent() && (key == VK_SUBTRACT || key == VK_OEM_MINUS);
  if (bAlt && (key == VK_SPACE || bMinus)) {
    if (bUp) return true;
    HWND hActive = ::GetActiveWindow();
    CFrameWnd* pFrame = GetDockingFrame();
    // The menu opens when the bar's frame is active, or when the active window lacks WS_POPUP.
    // With a popup dialog active the key is consumed and nothing opens.
    const bool bOk = (pFrame && hActive == pFrame->m_hWnd) || (hActive && !(::GetWindowLong(hActive, GWL_STYLE) & WS_POPUP));
    if (!bOk) return true;
    g_bTkBarMenusExpanded = false;
    LeaveKeyboardMode();
    if (key == VK_SPACE) {
      TrackFrameSystemMenu(nullptr, true);
    } else if (message == WM_SYSKEYDOWN) {
      bool bMax = false;
      // Three outcomes: without a document frame apart from the main frame, the release of Alt is
      // kept from highlighting the bar; if the document button is not first, the document's system
      // menu opens directly; otherwise button 0 opens its own drop menu.
      if (!GetActiveDocumentFrame(&bMax) || (pFrame && GetActiveDocumentFrame(nullptr) == pFrame->m_hWnd))
        g_bTkMenuBarAltCancelled = true;
      else if (!IsDocButtonFirst())
        TrackDocumentSystemMenu(nullptr, true);
      else
        CTkToolControlBar::TrackButtonMenu(0, false, false);
    }
    return true;
  }

  if (bBlocked) return false;
  if (!bAlt) {
    // Without Alt, keys concern the bar while a title is selected; otherwise they go on to the
    // focused window. In keyboard mode the releases are swallowed along with the presses.
    if (!IsKeyboardMode()) return false;
    if (bUp) return true;
    switch (key) {
      case VK_RETURN:
      case VK_UP:
      case VK_DOWN: {
        if (IsPopupMenuTracking()) return true;
        CTkBarButton* pButton = GetButton(m_nSelectedIndex);
        if (!pButton) return true;
        if (pButton->HasDropMenu()) {
          // Copied first, since LeaveKeyboardMode resets m_nSelectedIndex to -1.
          const int nIndex = m_nSelectedIndex;
          LeaveKeyboardMode(false);
          CTkToolControlBar::TrackButtonMenu(nIndex, true, false);
        } else if (key == VK_RETURN && int(pButton->GetCommandId(true)) >= 1) {
          LeaveKeyboardMode();
          pButton->OnMouseClick(CPoint(0, 0), false);
        }
        return true;
      }
      case VK_ESCAPE:
        LeaveKeyboardMode();
        return true;
      case VK_LEFT:
      case VK_RIGHT: {
        int nNext = NextSelectableIndex(m_nSelectedIndex, key == VK_RIGHT, true);
        // The selection wraps at both ends: with 5 buttons, -1 becomes 4 and 5 becomes 0.
        if (nNext < 0) nNext = GetButtonsCount() - 1;
        if (nNext >= GetButtonsCount()) nNext = 0;
        m_nSelectedIndex = nNext;
        RefreshHighlight(true);
        return true;
      }
      default: {
        // With the bar selected a title's letter alone opens its menu, as on the system's bar.
        const BYTE ch = MnemonicOfKey(key);
        const int nIndex = ch ? FindButtonByMnemonic(ch) : -1;
        // A key that matches no title keeps the selection and is still consumed, so it is not
        // typed into the document.
        if (nIndex < 0 || IsPopupMenuTracking()) {
          RefreshHighlight(true);
          return true;
        }
        LeaveKeyboardMode(false);
        OpenByMnemonic(this, nIndex);
        return true;
      }
    }
  }

  // Alt with another key: a mnemonic.
  if (g_bTkMenuBarAltCancelled) return false;
  // The press has already opened the menu or been passed on, so the release has nothing left to
  // do.
  if (bUp) return true;
  LeaveKeyboardMode();
  const BYTE ch = MnemonicOfKey(key);
  // A key that types nothing, such as F4 in Alt+F4, goes on to the window, and the flag keeps the
  // following release of Alt from highlighting the bar.
  if (!ch) {
    g_bTkMenuBarAltCancelled = true;
    return false;
  }
  int nIndex = FindButtonByMnemonic(ch);
  if (nIndex >= 0) {
    OpenByMnemonic(this, nIndex);
    return true;
  }
  // The bar's own titles come first; only then are other tool bars searched. With a docking frame
  // they come from its bar list, otherwise from the visible children of the bar's parent.
  std::vector<CTkToolControlBar*> others;
  if (CFrameWnd* pFrame = IsInNonFrameParent() ? nullptr : GetDockingFrame()) {
    std::vector<CTkControlBar*> bars;
    GetFrameBars(pFrame, bars, 0x5FF);
    for (CTkControlBar* pBar : bars)
      if (auto* pTool = DYNAMIC_DOWNCAST(CTkToolControlBar, pBar); pTool && pTool != this && pTool->GetSafeHwnd())
        others.push_back(pTool);
  } else if (CWnd* pParent = GetParent()) {
    for (HWND h = ::GetWindow(pParent->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
      // Siblings without a permanent CWnd, or of another class, give null here and are skipped.
      auto* pTool = DYNAMIC_DOWNCAST(CTkToolControlBar, CWnd::FromHandlePermanent(h));
      if (pTool && pTool != this && pTool->IsWindowVisible()) others.push_back(pTool);
    }
  }
  // The first bar with a match wins, so a letter used on two bars reaches the one listed earlier.
  for (CTkToolControlBar* pBar : others) {
    nIndex = pBar->FindButtonByMnemonic(ch);
    if (nIndex >= 0) {
      OpenByMnemonic(pBar, nIndex);
      return true;
    }
  }
  return false;
}

// ---- The track message and the mouse ----

LRESULT CTkMenuControlBar::OnTrackButtonMenu(WPARAM wParam) {
  CWnd* pTarget = GetTrackTargetWindow();
  // A disabled target window takes no menu input, so the request is dropped without changing any
  // state.
  if ((pTarget && !pTarget->IsWindowEnabled()) || m_buttons.empty()) return 0;
  const int nIndex = int(wParam);
  CTkBarButton* pButton = GetButton(nIndex);
  // An index without a button acts as a cancel: both the selection and any tracked menu end.
  if (!pButton) {
    LeaveKeyboardMode();
    CancelAllTracking();
    return 0;
  }
  // With a popup already open, moving to another title opens that title's menu at once. With none
  // open, the title is merely selected below, which is how Alt highlights the bar without dropping
  // a menu.
  if (pButton->HasDropMenu() && IsPopupMenuTracking()) {
    CTkToolControlBar::TrackButtonMenu(nIndex, true, false);
    return 0;
  }
  SelectForKeyboard(nIndex);
  return 0;
}

// The index and the mode flag must both be set before RefreshHighlight runs: without the flag it
// would take its removal path and reset the index to -1.
void CTkMenuControlBar::SelectForKeyboard(int nIndex) {
  CancelAllTracking();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_nSelectedIndex = nIndex;
  m_nKeyState |= keyboardMode;
  RefreshHighlight(true);
}

bool CTkMenuControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on the title whose menu is already open is swallowed, so the base class does not treat
  // it as a new press.
  if (!IsKeyboardMode() && g_bTkToolBarMenuTracking && m_nTrackingIndex >= 0 &&
      HitTestButton(point) == m_nTrackingIndex)
    return true;
  return CTkToolControlBar::OnLButtonDown(nFlags, point);
}

bool CTkMenuControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  LeaveKeyboardMode(false);
  // The handle is kept because the base call can run a command that destroys this window; it is
  // tested before anything is repainted.
  const HWND hWnd = m_hWnd;
  bool bTaken = CTkToolControlBar::OnLButtonUp(nFlags, point);
  if (::IsWindow(hWnd)) Invalidate();
  return bTaken;
}

bool CTkMenuControlBar::OnMouseMoveEx(UINT nFlags, int x, int y) {
  if (FilterMouseA(nFlags, x, y, WM_MOUSEMOVE)) return false;
  if (!IsKeyboardMode()) return CTkToolControlBar::OnMouseMoveEx(nFlags, x, y);
  const int nHit = HitTestButton(CPoint(x, y));
  // In keyboard mode the selection follows the mouse to another title. Staying on the same title
  // or leaving all of them keeps it as it is, and the base class's handling is skipped in each
  // case.
  if (nHit >= 0 && nHit != m_nSelectedIndex) TrackButtonMenu(nHit);
  return true;
}

// ---- System menus ----

bool CTkMenuControlBar::TrackSystemMenu(HWND hWnd, const CPoint* pPoint, bool bSelectFirst, const CRect* pExclude,
                                        int nFlags, bool bPaintButton) {
  LeaveKeyboardMode();
  if (nFlags == -1) nFlags = 6;
  // Both values are read before CancelAllTracking ends the current menu; they decide further down
  // whether the new popup continues a running session.
  const bool bWasTracking = g_bTkToolBarMenuTracking;
  const int nTracked = m_nTrackingIndex;
  CancelAllTracking();
  HMENU hSys = hWnd ? ::GetSystemMenu(hWnd, FALSE) : nullptr;
  if (!hSys) return false;
  auto* pPopup = new CTkPopupMenuWnd;
  // Until it is stored in m_pOpenMenu the popup belongs to this function, so a failure here has to
  // delete it.
  if (!pPopup->CreatePopupMenu(hWnd) || !pPopup->LoadFromMenu(hWnd, hSys, false, true)) {
    delete pPopup;
    return false;
  }
  CPoint pt;
  if (pPoint) {
    pt = *pPoint;
  } else {
    // Without a point the menu opens at the client area's top-left corner, moved right by the
    // width of the sizing border: a corner at screen (100, 50) with a 4 pixel border gives (104,
    // 50).
    CRect client;
    ::GetClientRect(hWnd, &client);
    pt = client.TopLeft();
    ::ClientToScreen(hWnd, &pt);
    pt.x += ::GetSystemMetrics(SM_CXFRAME);
  }
  DWORD dwFlags = DWORD(nFlags) | PMTF_OWNERDRAW | PMTF_COMBINE_BY_PM;
  if (bSelectFirst) dwFlags |= PMTF_SELECT_FIRST;
  if (bWasTracking) dwFlags |= PMTF_EXPANDED;
  ::SetFocus(hWnd);
  // A keyboard opening keeps the earlier tracking state, while a mouse opening starts from false;
  // the flag becomes true for both once the popup is up.
  g_bTkToolBarMenuTracking = bSelectFirst ? bWasTracking : false;
  if (nTracked >= 0) SetTrackingIndex(nTracked);
  m_pOpenMenu = pPopup;
  if (pPopup->TrackPopupMenu(dwFlags, pt.x, pt.y, pExclude, bPaintButton ? reinterpret_cast<LPARAM>(this) : 0,
                             bPaintButton ? &CTkToolControlBar::PaintTrackedButton : nullptr, nullptr, bPaintButton)) {
    g_bTkToolBarMenuTracking = true;
    return true;
  }
  CancelAllTracking();  // the menu that did not open is deleted
  return false;
}

void CTkMenuControlBar::TrackFrameSystemMenu(const CPoint* pPoint, bool bSelectFirst) {
  CFrameWnd* pFrame = IsInNonFrameParent() ? nullptr : GetDockingFrame();
  if (!pFrame) return;
  // Set before the call because TrackSystemMenu samples it to add PMTF_EXPANDED. The index -1 says
  // that no title owns this menu; together with systemMenuOpen, that is how OnPopupNavigate
  // recognises it.
  g_bTkToolBarMenuTracking = true;
  SetTrackingIndex(-1);
  bool bOk = TrackSystemMenu(pFrame->m_hWnd, pPoint, bSelectFirst, nullptr, -1, false);
  m_nKeyState = BYTE(bOk ? (m_nKeyState | systemMenuOpen) : (m_nKeyState & ~systemMenuOpen));
}

void CTkMenuControlBar::TrackDocumentSystemMenu(const CPoint* pPoint, bool bSelectFirst) {
  if (!IsMdiFrame()) return;
  // When the bar carries the document button as its first button, that button's own menu is used
  // and no separate popup is created.
  if (IsDocButtonFirst()) {
    TrackButtonMenu(0);
    return;
  }
  HWND hDoc = GetActiveDocumentFrame(nullptr);
  CFrameWnd* pDoc = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hDoc));
  // The active document frame can be the main frame itself; then there is no separate system menu
  // to open and the state bit is cleared.
  if (!pDoc || pDoc == GetDockingFrame()) {
    m_nKeyState &= BYTE(~systemMenuOpen);
    return;
  }
  g_bTkToolBarMenuTracking = true;
  SetTrackingIndex(-1);
  bool bOk = TrackSystemMenu(hDoc, pPoint, bSelectFirst, nullptr, -1, false);
  m_nKeyState = BYTE(bOk ? (m_nKeyState | systemMenuOpen) : (m_nKeyState & ~systemMenuOpen));
}

bool CTkMenuControlBar::OnDocumentChanged() {
  if (IsInNonFrameParent() || GetDraggedBar() || !GetSafeHwnd() || !IsWindowVisible()) return true;
  HWND hDoc = GetActiveDocumentFrame(nullptr);
  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame && hDoc == pFrame->m_hWnd) hDoc = nullptr;  // the frame itself is hooked already
  // One document frame is hooked at a time: the old one is released, if it still exists and is
  // hooked, before the new one is recorded. An unchanged document goes straight to the layout
  // request.
  if (hDoc != m_hWndHooked) {
    if (m_hWndHooked && ::IsWindow(m_hWndHooked) && IsHookedOn(m_hWndHooked)) HookWindow(m_hWndHooked, true);
    m_hWndHooked = hDoc;
    if (hDoc) HookWindow(hDoc);
  }
  RequestParentLayout();
  return true;
}

// ---- The hook ----

bool CTkMenuControlBar::OnHookedMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM& wParam, LPARAM& lParam) {
  if (!GetSafeHwnd() || !::IsWindow(m_hWnd) || GetDraggedBar()) return false;
  CFrameWnd* pFrame = IsInNonFrameParent() ? nullptr : GetDockingFrame();
  // In a non-frame parent the hooked window plays the frame's part, so this test must precede the
  // document test, which uses the same handle.
  if ((pFrame && hWnd == pFrame->m_hWnd) || (IsInNonFrameParent() && hWnd == m_hWndHooked))
    return OnFrameMessage(lResult, hWnd, message, wParam, lParam);
  if (pFrame && hWnd == m_hWndHooked) return OnDocumentMessage(lResult, hWnd, message, wParam, lParam);
  if (hWnd == GetMdiClient()) return OnClientMessage(lResult, hWnd, message, wParam, lParam);
  return OfferMessage(hWnd, message, wParam, lParam);
}

bool CTkMenuControlBar::OfferMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG msg{};
  msg.hwnd = hWnd;
  msg.message = message;
  msg.wParam = wParam;
  msg.lParam = lParam;
  return TranslateMenuBarMessage(&msg);
}

bool CTkMenuControlBar::OnFrameMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool bFrameBar = !IsInNonFrameParent();
  // A high word of 0 is a menu command or button click and 1 is an accelerator; larger values are
  // control notifications and leave the menus open. The message still goes on to the frame.
  if ((message == WM_COMMAND && HIWORD(wParam) <= 1) || message == WM_SIZE || message == WM_ACTIVATEAPP ||
      message == WM_SYSCOMMAND) {
    CancelModes();
    return false;
  }
  if (message == WM_PARENTNOTIFY && IsPopupMenuTracking()) {
    lResult = 0;
    return true;
  }
  if (bFrameBar && OnCaptionMouse(message, wParam, lParam, false, false)) {
    lResult = 0;
    return true;
  }
  if (message == CTkPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    m_nKeyState &= BYTE(~systemMenuOpen);
    lResult = 0;
    return true;
  }
  if (message == CTkPopupMenuWnd::g_nMsgNotifyMenuExpanded) {
    g_bTkBarMenusExpanded = true;
    lResult = 0;
    return true;
  }
  if (message == CTkPopupMenuWnd::g_nMsgPopupNext || message == CTkPopupMenuWnd::g_nMsgPopupPrev) {
    OnPopupNavigate(message == CTkPopupMenuWnd::g_nMsgPopupNext);
    lResult = 0;
    return true;
  }
  if (bFrameBar) RemoveFrameMenu();
  if (OfferMessage(hWnd, message, wParam, lParam)) {
    lResult = 0;
    return true;
  }
  return false;
}

// Next and Previous walk a ring. Forward from the last title come the frame's system menu, the
// document's system menu if there is one, and then the first title; backward is the reverse. With
// three titles, Next on index 2 opens the frame's system menu.
void CTkMenuControlBar::OnPopupNavigate(bool bNext) {
  const int t = m_nTrackingIndex;
  const bool bPreview = IsInPrintPreview();
  if (t >= 0 || bPreview) {
    if (bPreview) return;
    const int last = NextSelectableIndex(-1, false, true);
    const int first = NextSelectableIndex(-1, true, true);
    if (bNext && t == last) {
      TrackFrameSystemMenu(nullptr, true);
      return;
    }
    if (!bNext && t == first) {
      HWND hDoc = GetActiveDocumentFrame(nullptr);
      CFrameWnd* pFrame = GetDockingFrame();
      if (IsMdiFrame() && hDoc && (!pFrame || hDoc != pFrame->m_hWnd)) {
        TrackDocumentSystemMenu(nullptr, true);
        // If the document's menu did not open, the bit is clear and the frame's system menu is
        // tried instead.
        if (m_nKeyState & systemMenuOpen) return;
      }
      TrackFrameSystemMenu(nullptr, true);
      return;
    }
    const int nNext = NextSelectableIndex(t, bNext, true);
    // With a single selectable title the next index equals the current one, and its open menu is
    // left alone.
    if (nNext != t) TrackButtonMenu(nNext);
    return;
  }
  if (!(m_nKeyState & systemMenuOpen)) return;
  HWND hDoc = GetActiveDocumentFrame(nullptr);
  CFrameWnd* pFrame = GetDockingFrame();
  const bool bDocument = IsMdiFrame() && hDoc && (!pFrame || hDoc != pFrame->m_hWnd);
  if (bNext && bDocument) {
    TrackDocumentSystemMenu(nullptr, true);
    return;
  }
  const int nIndex = NextSelectableIndex(-1, bNext, true);
  if (nIndex >= 0) TrackButtonMenu(nIndex);
}

bool CTkMenuControlBar::OnCaptionMouse(UINT message, WPARAM wParam, LPARAM lParam, bool bDocument, bool bIconic) {
  // The casts to short keep the sign, which matters on a monitor left of or above the primary one:
  // 0xFFF0 is -16, not 65520.
  const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
  auto track = [&](const CPoint* pPoint) {
    if (bDocument)
      TrackDocumentSystemMenu(pPoint, false);
    else
      TrackFrameSystemMenu(pPoint, false);
  };
  switch (message) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
      if (wParam == HTSYSMENU) return true;  // the menu opens on the button's release
      if (wParam != HTCAPTION) return false;
      if (message == WM_NCRBUTTONDOWN) {
        g_bTkBarMenusExpanded = false;
        track(&pt);
        return true;
      }
      // A minimised document's caption is its system-menu box.
      if (bIconic) track(&pt);
      return bIconic;
    case WM_NCLBUTTONUP:
      // No point is passed, so the menu opens at the window's corner and not at the pointer. The
      // release is consumed even if no menu opens, to match the consumed press.
      if (wParam == HTSYSMENU) track(nullptr);
      return wParam == HTSYSMENU || (wParam == HTCAPTION && bIconic);
    case WM_NCRBUTTONUP:
      if (wParam != HTCAPTION && wParam != HTSYSMENU) return false;
      track(&pt);
      return true;
  }
  return false;
}

bool CTkMenuControlBar::OnDocumentMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if ((message == WM_COMMAND && HIWORD(wParam) <= 1) || message == WM_SIZE || message == WM_ACTIVATEAPP ||
      message == WM_WINDOWPOSCHANGED || message == WM_SYSCOMMAND) {
    CancelModes();
    CancelPopupMenuTracking();
    const bool bFrameChanged =
        message == WM_WINDOWPOSCHANGED && (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED);
    // Plain size and position changes skip this call; a position change makes it only when
    // SWP_FRAMECHANGED is set. lParam is read as a WINDOWPOS for that one message alone.
    if (message != WM_SIZE && (message != WM_WINDOWPOSCHANGED || bFrameChanged)) RemoveFrameMenu();
    // A document maximised or restored changes what the bar shows: one deferred rebuild.
    if ((message == WM_SIZE || message == WM_WINDOWPOSCHANGED) && (!::IsZoomed(hWnd) || !IsDocButtonFirst()))
      PostRebuild();
    return false;
  }
  if (message == WM_PARENTNOTIFY && IsPopupMenuTracking()) {
    lResult = 0;
    return true;
  }
  if (IsInPrintPreview()) return false;
  if (OnCaptionMouse(message, wParam, lParam, true, ::IsIconic(hWnd) != FALSE)) {
    lResult = 0;
    return true;
  }
  if (message == CTkPopupMenuWnd::g_nMsgNotifyMenuClosed) {
    m_nKeyState &= BYTE(~systemMenuOpen);
    lResult = 0;
    return true;
  }
  // Previous from the document's popup leads to the frame's system menu, its neighbour in the ring
  // that OnPopupNavigate describes.
  if (message == CTkPopupMenuWnd::g_nMsgPopupPrev) {
    TrackFrameSystemMenu(nullptr, true);
    lResult = 0;
    return true;
  }
  if (message == CTkPopupMenuWnd::g_nMsgPopupNext) {
    if (m_nTrackingIndex < 0 && !(m_nKeyState & systemMenuOpen)) {
      lResult = 0;
      return true;
    }
    // From the document's system menu the tracking index is -1, so the search starts before the
    // first title.
    const int nNext = NextSelectableIndex(m_nTrackingIndex, true, true);
    if (nNext != m_nTrackingIndex) TrackButtonMenu(nNext);
    lResult = 0;
    return true;
  }
  if (OfferMessage(hWnd, message, wParam, lParam)) {
    lResult = 0;
    return true;
  }
  return false;
}

bool CTkMenuControlBar::OnClientMessage(LRESULT& lResult, HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CONTEXTMENU: {
      if (IsFrameInHelpMode(this)) break;
      CFrameWnd* pFrame = GetDockingFrame();
      auto* pPopup = new CTkPopupMenuWnd;
      CPoint pt;
      ::GetCursorPos(&pt);
      // The popup is deleted here if there is no frame, if it cannot be created or filled, or if
      // it ends up empty. The click counts as handled in each of these cases.
      if (!pFrame || !pPopup->CreatePopupMenu(pFrame->m_hWnd) ||
          !FillBarsMenu(pFrame, pPopup, BarMenuRequest::kindMenuBarArea, this, WM_CONTEXTMENU) ||
          pPopup->GetItemCount() == 0)
        delete pPopup;
      else
        pPopup->TrackPopupMenu(PMTF_OWNERDRAW, pt.x, pt.y);  // a menu that does not open is deleted
      lResult = 0;
      return true;
    }
    case WM_PARENTNOTIFY:
      if (IsPopupMenuTracking()) {
        lResult = 0;
        return true;
      }
      break;
    case WM_MDIDESTROY:
    case WM_MDIACTIVATE:
    case WM_MDINEXT:
      // The update is posted because the client has yet to process the message; returning false
      // below lets it do so.
      PostWindowButtonsUpdate();
      if (OfferMessage(hWnd, message, wParam, lParam)) {
        lResult = 0;
        return true;
      }
      return false;
    case WM_MDISETMENU: {
      // Detach gives up the old menu without destroying it, and its handle becomes the message's
      // result, so ownership passes back to the sender.
      HMENU hOld = m_documentMenu.Detach();
      if (wParam) m_documentMenu.Attach(reinterpret_cast<HMENU>(wParam));
      CFrameWnd* pFrame = GetDockingFrame();
      // During in-place activation the frame gets a real menu. Otherwise any real menu is taken
      // off it and the bar shows the new one after a deferred rebuild.
      if (IsOleInPlaceActive()) {
        if (pFrame) ::SetMenu(pFrame->m_hWnd, reinterpret_cast<HMENU>(wParam));
      } else {
        if (pFrame && ::GetMenu(pFrame->m_hWnd)) ::SetMenu(pFrame->m_hWnd, nullptr);
        PostRebuild();
      }
      // The client is called with zeros in place of the menu handles, so it does not install on
      // the frame the menu that this bar shows.
      CallPreviousProcMsg(WM_MDISETMENU, 0, 0);
      OnDocumentChanged();
      m_nBarFlags2 &= BYTE(~flagButtonsPending);
      lResult = reinterpret_cast<LRESULT>(hOld);
      return true;
    }
    case WM_MDIREFRESHMENU:
      CallPreviousProcMsg(WM_MDIREFRESHMENU, 0, 0);
      // The hook on the active document and the layout are brought up to date at once, and the
      // pending mark for the window buttons is dropped.
      OnDocumentChanged();
      m_nBarFlags2 &= BYTE(~flagButtonsPending);
      lResult = 0;
      return true;
  }
  if (OfferMessage(hWnd, message, wParam, lParam)) {
    lResult = 0;
    return true;
  }
  return false;
}
