/*
 * Implements one button of a tool bar: its command, size, painting, mouse handling, drop-down menu
 * and optional hosted control. Text, icon and tip come from the command manager, looked up under
 * the profile of the bar's window. The button has two ids: its own, which gives the text and the
 * state updates, and the effective one, which gives icon, tip and the command delivered. Measure
 * works out a size, and SetArea stores the rectangle that painting, tips and arrow hits then use.
 * A menu opens when the mouse goes down, while a plain command runs on release.
 */
#include "toolkit/menus/buttons/TkBarButton.h"

#include <algorithm>

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

IMPLEMENT_DYNCREATE(CTkBarButton, CObject)

namespace {

bool IsMenuBar(const CTkToolControlBar* pBar) { return pBar && TkIsKindOfClassNamed(pBar, "CTkMenuControlBar"); }

// The text as it takes room: "&&" counts as one ampersand, any other ampersand goes.
CString VisibleText(const CString& text) {
  // "&Save && E&xit" becomes "Save & Exit": the single ampersands go and the pair leaves one. A
  // lone ampersand at the end is dropped as well.
  CString out;
  for (int i = 0; i < text.GetLength(); ++i) {
    char ch = text[i];
    if (ch == '&') {
      if (i + 1 < text.GetLength() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    out += ch;
  }
  return out;
}

// Keeps RunHelpMenuLoop from being entered twice, since the messages it pumps can lead to another
// help hit test.
bool g_bHelpLoopRunning = false;

}  // namespace

CTkBarButton::CTkBarButton() = default;

// The style is stored before the id is set, because SetCommandId corrects the separator bit in it:
// id 0 makes a separator whatever nStyle says, another id clears the bit.
CTkBarButton::CTkBarButton(CTkToolControlBar* pBar, UINT nCmdID, UINT nStyle) : m_pBar(pBar), m_nStyle(nStyle) {
  SetCommandId(nCmdID, false, false);
}

CTkBarButton::~CTkBarButton() {
  // The handle is checked with IsMenu because the menu may have been destroyed elsewhere in the
  // meantime.
  if ((m_nOptionFlags & ofOwnsMenu) && m_hDropMenu && ::IsMenu(m_hDropMenu)) ::DestroyMenu(m_hDropMenu);
  m_hDropMenu = nullptr;
}

bool CTkBarButton::UseLargeIcons() const { return !IsSeparatorItem() && m_pBar && m_pBar->UsesLargeIcons(); }
bool CTkBarButton::ShowsToolTips() const { return !IsSeparatorItem() && m_pBar && m_pBar->ShowsToolTips(); }
bool CTkBarButton::ShowsShortcutsInToolTips() const {
  return !IsSeparatorItem() && m_pBar && m_pBar->ShowsShortcutsInTips();
}

void CTkBarButton::SetCommandId(UINT nCmdID, bool bEffectiveOnly, bool bRelayout) {
  // Must be compared before the assignment. A layout is requested only if the effective id really
  // changes.
  const bool bChanged = m_nEffectiveCmdID != nCmdID;
  m_nEffectiveCmdID = nCmdID;
  // With bEffectiveOnly the button's own id, its text and its separator state stay as they are.
  if (!bEffectiveOnly) {
    m_nCmdID = nCmdID;
    if (nCmdID == 0)
      m_nStyle |= TKBS_SEPARATOR;
    else
      m_nStyle &= ~UINT(TKBS_SEPARATOR);
  }
  if (bRelayout && bChanged && m_pBar) m_pBar->CTkControlBar::RequestParentLayout();
}

// Replaces the hosted control. The old one loses its window and, if owned, its object, so pControl
// must not be the control already held.
void CTkBarButton::SetHostedControl(CWnd* pControl, bool bNotOwned) {
  if (m_pHostedControl) {
    if (m_pHostedControl->GetSafeHwnd()) m_pHostedControl->DestroyWindow();
    if (!(m_nLayoutFlags & lfControlNotOwned)) delete m_pHostedControl;
  }
  m_pHostedControl = pControl;
  // Set last, because until here the flag still tells whether the old control was owned.
  SetLayout(lfControlNotOwned, bNotOwned);
}

// Replaces the whole style word and brings the dependent state into line. A pressed arrow cannot
// outlast the pressed style, and a separator loses both ids; removing the separator style later
// does not bring them back.
void CTkBarButton::SetButtonStyle(UINT nStyle) {
  m_nStyle = nStyle;
  if (!(nStyle & TKBS_PRESSED)) m_nOptionFlags &= BYTE(~ofArrowPressed);
  if (nStyle & TKBS_SEPARATOR) m_nCmdID = m_nEffectiveCmdID = 0;
  SyncHostedControl();
}

// A bit given in both nAdd and nRemove ends up cleared.
void CTkBarButton::ChangeButtonStyle(UINT nAdd, UINT nRemove) { SetButtonStyle((GetButtonStyle() | nAdd) & ~nRemove); }

// Tells whether the control takes the button's place in the present orientation. The button's own
// shown and hidden states are not looked at here; SyncHostedControl adds them.
bool CTkBarButton::IsControlVisible() const {
  return m_pHostedControl && m_pHostedControl->GetSafeHwnd() &&
         (!(m_nLayoutFlags & lfVertical) || ShowsControlWhenVertical());
}

void CTkBarButton::SyncHostedControl() {
  if (!m_pHostedControl || !m_pHostedControl->GetSafeHwnd()) return;
  const bool bShow = IsShown() && !(m_nStyle & TKBS_HIDDEN) &&
                     (!(m_nLayoutFlags & lfVertical) || ShowsControlWhenVertical());
  m_pHostedControl->ShowWindow(bShow ? SW_SHOW : SW_HIDE);
  m_pHostedControl->EnableWindow(!IsDisabledState());
  if (m_pHostedControl->IsKindOf(RUNTIME_CLASS(CButton))) {
    // BM_SETCHECK takes 1 for checked, 2 for indeterminate and 0 for unchecked; down wins over
    // mixed.
    WPARAM check = IsDownState() ? 1 : IsMixedState() ? 2 : 0;
    m_pHostedControl->SendMessage(BM_SETCHECK, check, 0);
  }
}

void CTkBarButton::SetDropMenu(HMENU hMenu, bool bTopLevel, bool bOwned) {
  // The owner flag still describes the old menu here. Setting the same handle again must not
  // destroy it, as it stays in use.
  if ((m_nOptionFlags & ofOwnsMenu) && m_hDropMenu && m_hDropMenu != hMenu && ::IsMenu(m_hDropMenu))
    ::DestroyMenu(m_hDropMenu);
  m_hDropMenu = hMenu;
  if (!hMenu) return;
  TkCmdManager()->LoadMenuCommands(CTkPopupMenuWnd::ProfileOf(m_pBar ? m_pBar->GetSafeHwnd() : nullptr), hMenu, true,
                                   true, true);
  SetLayout(lfTopLevelMenu, bTopLevel);
  ChangeButtonStyle(0, TKBS_DISABLED);
  SetOption(ofOwnsMenu, bOwned);
}

bool CTkBarButton::HasDropMenu() const {
  return m_hDropMenu != nullptr || IsKindOf(RUNTIME_CLASS(CTkBarContentExpandButton));
}

// Returns null for a separator, for id 0 and when the manager has no such command, so callers test
// the result.
CTkCommandItem* CTkBarButton::GetCommandItem(bool bEffective) const {
  UINT nID = bEffective ? m_nEffectiveCmdID : m_nCmdID;
  if (IsSeparatorItem() || nID == 0) return nullptr;
  return TkCmdManager()->GetCommand(CTkPopupMenuWnd::ProfileOf(m_pBar ? m_pBar->GetSafeHwnd() : nullptr), nID);
}

CString CTkBarButton::GetButtonText() const {
  if (IsSeparatorItem()) return CString();
  // The button's own id is used, so a changed effective id alone changes icon and tip but not the
  // text.
  CTkCommandItem* pItem = GetCommandItem(false);
  if (!pItem) return CString();
  CString text = pItem->m_strShortText;
  if (text.IsEmpty()) text = pItem->m_strMenuText;
  // In a menu text the accelerator follows a tab: "Open\tCtrl+O" gives "Open".
  int nTab = text.Find('\t');
  return nTab >= 0 ? text.Left(nTab) : text;
}

void CTkBarButton::SetArea(const CRect& rect) {
  m_rcArea = rect;
  // The control is moved but not resized, in keeping with Measure, which takes the control's own
  // width.
  if (IsControlVisible())
    m_pHostedControl->SetWindowPos(nullptr, rect.left, rect.top, 0, 0,
                                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

// The strip lies at the right end, or at the bottom of a button that is rotated on a vertically
// docked bar. It is the room that Measure adds for the arrow, so both must use the same constant.
CRect CTkBarButton::GetArrowArea() const {
  CRect rc = m_rcArea;
  if (IsUnrotated() || !m_pBar || !m_pBar->IsDockedVertically())
    rc.left = rc.right - TK_ARROW_STRIP;
  else
    rc.top = rc.bottom - TK_ARROW_STRIP;
  return rc;
}

// Works out the room the button needs and remembers it. A hosted control keeps its width and takes
// the preset height, a separator is 6 thick along the bar, and a button without a known command
// keeps the preset size.
CSize CTkBarButton::Measure(CDC& dc, CSize sizePreset, bool bHorizontal) {
  if (IsUnrotated()) bHorizontal = true;
  CSize size = sizePreset;
  if (IsControlVisible()) {
    CRect rc;
    m_pHostedControl->GetWindowRect(&rc);
    size = CSize(rc.Width(), sizePreset.cy);
  } else if (IsSeparatorItem()) {
    if (bHorizontal)
      size.cx = 6;
    else
      size.cy = 6;
  } else if (GetCommandItem(true)) {
    CSize box(0, 0);
    CTkCommandIcon* pIcon = GetButtonIcon();
    if (pIcon && !pIcon->IsEmpty()) {
      box = pIcon->GetSize();
      // Draw doubles the icon in the same way; the two must agree or the icon will not fit.
      if (UseLargeIcons()) box = CSize(box.cx * 2, box.cy * 2);
      box += CSize(2, 2);
    }
    CString text = VisibleText(GetButtonText());
    if (!text.IsEmpty()) {
      CRect rcText(0, 0, 0, 0);
      // Without prefix processing: an ampersand left from "&&" takes its room.
      dc.DrawText(text, &rcText, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      if (bHorizontal) {
        box.cx += rcText.Width() + 10;
        box.cy = std::max<int>(box.cy, rcText.Height());
      } else {
        // Rotated text runs down the button, so its measured width adds to the height and its
        // height counts for the width.
        box.cy += rcText.Width() + 5;
        box.cx = std::max<int>(box.cx, rcText.Height());
      }
      box += CSize(2, 2);
    }
    // For a 16 by 16 icon and text of 30 by 13 on a horizontal bar, the box grows from 18 by 18 to
    // 58 by 18, then 60 by 20. With a preset of 23 by 22 the result is 66 by 26.
    size.cx = std::max<int>(sizePreset.cx, box.cx + 6);
    size.cy = std::max<int>(sizePreset.cy, box.cy + 6);
    // Titles in a menu bar show no arrow and so get no room for one.
    if (HasDropMenu() && !IsMenuBar(m_pBar)) {
      if (bHorizontal)
        size.cx += TK_ARROW_STRIP;
      else
        size.cy += TK_ARROW_STRIP;
    }
  }
  m_sizeMeasured = size;
  return size;
}

CTkCommandIcon* CTkBarButton::GetButtonIcon() const {
  if (IsSeparatorItem()) return nullptr;
  return TkCmdManager()->GetCommandIcon(CTkPopupMenuWnd::ProfileOf(m_pBar ? m_pBar->GetSafeHwnd() : nullptr),
                                        m_nEffectiveCmdID);
}

CWnd* CTkBarButton::GetCommandTarget() const {
  if (!m_pBar || !m_pBar->GetSafeHwnd()) return nullptr;
  return m_pBar->GetOwnerOrParent();
}

void CTkBarButton::Draw(CDC& dc, bool bHorizontal) {
  // A visible control paints itself.
  if (IsControlVisible()) return;
  CRect rc = m_rcArea;
  rc.DeflateRect(1, 1);
  if (rc.IsRectEmpty() || !IsShown() || (m_nStyle & TKBS_HIDDEN) || !dc.RectVisible(&m_rcArea)) return;
  const bool bTracking = g_bTkToolBarMenuTracking || IsPopupMenuTracking();
  const bool bPushed = IsDownState();
  const bool bEnabled = !IsDisabledState();
  // While a menu is being tracked, the hot look is held back so that the mouse does not light up
  // other buttons.
  const bool bHot = (IsHot() || IsMarkedPushed()) && !bTracking;
  CTkCommandIcon* pIcon = GetButtonIcon();
  // Declared outside the block because pIcon may point to it until the paint call at the end.
  CTkCommandIcon large;
  if (pIcon && !pIcon->IsEmpty() && UseLargeIcons()) {
    CSize s = pIcon->GetSize();
    if (large.AssignScaled(*pIcon, s.cx * 2, s.cy * 2)) pIcon = &large;
  }
  if (pIcon && pIcon->IsEmpty()) pIcon = nullptr;
  const bool bDropDown = HasDropMenu() && !IsMenuBar(m_pBar);
  // Only an enabled button that is hot or pushed gets a face of its own; a disabled one stays
  // transparent even when pushed.
  const bool bTransparent = !(bEnabled && (bHot || bPushed));
  CString text = GetButtonText();
  PaintButtonData data(this, 0, rc, text, pIcon, 5, nullptr, 0, bHorizontal || IsUnrotated(), true, bHot, bPushed,
                       IsMixedState(), bEnabled, true, false, false, bDropDown, bTransparent);
  if (HasSplitArrow()) {
    data.m_bSplitMode = true;
    if (((m_nOptionFlags & ofArrowPressed) || bTracking) && bPushed) data.m_bWholePressed = true;
  }
  ToolkitAutoPtrGet()->PaintPushButton(dc, data);
}

void CTkBarButton::ShowStatusPrompt(UINT nCmdID) const {
  if (CWnd* pTarget = GetCommandTarget()) ShowCommandStatusPrompt(pTarget, nCmdID);
}

void CTkBarButton::OnHotChanged(CPoint point, bool bEntering) {
  if (!bEntering) {
    ShowStatusPrompt(TK_IDS_IDLE_PROMPT);
    // Released only if the bar itself holds the capture, so that another window's capture is left
    // alone.
    if (m_pBar && ::GetCapture() == m_pBar->GetSafeHwnd()) ::ReleaseCapture();
    return;
  }
  // With a menu already being tracked, entering a button opens its menu instead of making it hot.
  if (g_bTkToolBarMenuTracking) {
    TrackDropMenu(point, false);
    return;
  }
  // The signed comparison catches id 0 and ids with the top bit set, which have no prompt of their
  // own.
  const bool bIdle = IsMenuBar(m_pBar) || IsKindOf(RUNTIME_CLASS(CTkBarContentExpandButton)) ||
                     int(m_nEffectiveCmdID) <= 0;
  ShowStatusPrompt(bIdle ? TK_IDS_IDLE_PROMPT : m_nEffectiveCmdID);
  // With the capture the bar goes on getting mouse moves after the pointer has left its window.
  if (!IsControlVisible() && m_pBar && m_pBar->GetSafeHwnd()) m_pBar->CTkCaptureHolder::SetCapture(m_pBar->m_hWnd);
}

void CTkBarButton::OnMouseClick(CPoint point, bool bDown) {
  const bool bOnArrow = HasSplitArrow() && GetArrowArea().PtInRect(point);
  if (bDown) {
    CTkToolControlBar::CancelAllTracking();
    m_nOptionFlags &= BYTE(~ofArrowPressed);
    // Remembers where the press began, for the decision on release.
    if (bOnArrow) m_nOptionFlags |= ofArrowPressed;
    if (bOnArrow || (!HasSplitArrow() && HasDropMenu())) {
      g_bTkBarMenusExpanded = false;
      TrackDropMenu(point, false);
    } else {
      ShowStatusPrompt(m_nEffectiveCmdID);
    }
    return;
  }
  ShowStatusPrompt(TK_IDS_IDLE_PROMPT);
  // Read before the flag is cleared on the next line, because the choice below depends on it.
  const bool bPressedOnArrow = (m_nOptionFlags & ofArrowPressed) != 0;
  m_nOptionFlags &= BYTE(~ofArrowPressed);
  // The menu was already opened by the press, so the release has nothing to do.
  if (!HasSplitArrow() && HasDropMenu()) return;
  // On a split button, press and release on the arrow belong to the menu. A press on the arrow
  // that is released on the face goes on and runs the command.
  if (bPressedOnArrow && bOnArrow) return;
  if (IsControlVisible()) {
    if (m_pBar && ::GetCapture() == m_pBar->GetSafeHwnd()) m_pBar->SendMessage(WM_CANCELMODE);
    return;
  }
  ExecuteCommand();
}

void CTkBarButton::ExecuteCommand() {
  // The button's own id decides whether there is something to run, but the command delivered is
  // that of the effective id.
  if (int(m_nCmdID) <= 0 || !m_pBar) return;
  if (CTkCommandItem* pItem = GetCommandItem(true)) pItem->DeliverToOwner(m_pBar, true);
}

// The text is copied with malloc because MFC releases a tip's text with free. The extra byte holds
// the terminating zero: "Open" takes 5. If memory runs out, the tip is set to ask for its text by
// notification.
void CTkBarButton::SetToolTipText(TOOLINFO* pTI, const CString& text) {
  char* copy = static_cast<char*>(malloc(size_t(text.GetLength()) + 1));
  if (!copy) {
    pTI->lpszText = LPSTR_TEXTCALLBACK;
    return;
  }
  memcpy(copy, static_cast<LPCSTR>(text), size_t(text.GetLength()) + 1);
  pTI->lpszText = copy;
}

// Returns the effective id as the hit, or -1 for no tip. A null pTI just asks for the id, and no
// text is allocated then.
INT_PTR CTkBarButton::FillToolTip(CPoint, TOOLINFO* pTI) {
  if (!ShowsToolTips()) return -1;
  CTkCommandItem* pItem = GetCommandItem(true);
  if (!pItem || pItem->m_strTipText.IsEmpty()) return -1;
  if (!pTI) return m_nEffectiveCmdID;
  pTI->rect = m_rcArea;
  pTI->uId = m_nEffectiveCmdID;
  pTI->hwnd = m_pBar ? m_pBar->GetSafeHwnd() : nullptr;
  CString text = pItem->m_strTipText;
  if (ShowsShortcutsInToolTips() && !pItem->m_strAccelText.IsEmpty()) {
    if (!text.IsEmpty()) text += ' ';
    // Tip "Open file" with accelerator "Ctrl+O" becomes "Open file (Ctrl+O)".
    text += "(" + pItem->m_strAccelText + ")";
  }
  SetToolTipText(pTI, text);
  return m_nEffectiveCmdID;
}

// Gives the help id under the mouse. A button with a menu opens it and lets the user pick an entry
// in RunHelpMenuLoop; -1 means that there is no command, -3 that nothing was chosen or help mode
// has ended.
int CTkBarButton::HelpHitTest(CPoint point) {
  if (IsSeparatorItem()) return -1;
  if (HasDropMenu()) {
    TrackDropMenu(point, false);
    int nResult = RunHelpMenuLoop(m_pBar);
    CFrameWnd* pSite = m_pBar ? m_pBar->m_pDockSite : nullptr;
    // Help mode is asked again, as it may have ended while the loop was pumping messages.
    if (!pSite || !pSite->m_bHelpMode) return -3;
    return nResult;
  }
  return GetCommandItem(true) ? int(m_nEffectiveCmdID) : -1;
}

int CTkBarButton::RunHelpMenuLoop(CTkToolControlBar* pBar) {
  CFrameWnd* pSite = pBar ? pBar->m_pDockSite : nullptr;
  if (!pSite || !pSite->m_bHelpMode || g_bHelpLoopRunning) return -3;
  g_bHelpLoopRunning = true;
  int nResult = -3;
  // The handles are kept so that IsWindow can be asked about them after the windows are gone.
  const HWND hSite = pSite->m_hWnd, hBar = pBar->m_hWnd;
  for (;;) {
    MSG msg;
    // Messages are looked at without being removed. Those that answer the help request are taken
    // out below, and the rest stay for PumpMessage to dispatch normally.
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      // The order matters: pSite is read only after its window is known to exist.
      if (!::IsWindow(hSite) || !::IsWindow(hBar) || !pSite->m_bHelpMode) break;
      ::WaitMessage();
      continue;
    }
    auto* pPopup = DYNAMIC_DOWNCAST(CTkPopupMenuWnd, CWnd::FromHandlePermanent(msg.hwnd));
    if (msg.message == WM_LBUTTONDOWN && pPopup) {
      // The casts to short keep the sign of client coordinates: a low word of 0xFFFE means -2, a
      // point left of the popup.
      CPoint pt(short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam)));
      int nHit = pPopup->HitTest(pt);
      int nCmd = nHit >= 0 ? pPopup->GetItemCmdID(nHit) : -1;
      if (nCmd > 0) {
        ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
        nResult = nCmd;
        break;
      }
    }
    // High word 0 is a menu choice and 1 an accelerator; higher values are control notifications
    // and are dispatched as usual.
    if (msg.message == WM_COMMAND && HIWORD(msg.wParam) <= 1) {
      ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      nResult = LOWORD(msg.wParam);
      break;
    }
    if (msg.message == WM_SYSCOMMAND) {
      ::PeekMessage(&msg, nullptr, msg.message, msg.message, PM_REMOVE);
      // Windows uses the low four bits of a system command internally, so they are masked off
      // before the comparison.
      UINT nCmd = UINT(msg.wParam & 0xFFF0);
      switch (nCmd) {
        case SC_SIZE: case SC_MOVE: case SC_MINIMIZE: case SC_MAXIMIZE: case SC_NEXTWINDOW:
        case SC_PREVWINDOW: case SC_CLOSE: case SC_RESTORE: case SC_TASKLIST:
          // SC_CLOSE is 0xF060: 0x60 / 16 = 6, which gives 0x1EF06.
          nResult = int(0x1EF00 + (nCmd - 0xF000) / 16);
          break;
        default:
          nResult = int(msg.wParam);
      }
      break;
    }
    // A false result means the quit message came; the loop ends with -3 unless an answer was
    // found.
    if (!AfxGetThread() || !AfxGetThread()->PumpMessage()) break;
  }
  g_bHelpLoopRunning = false;
  return nResult;
}

bool CTkBarButton::AppendToPopup(CTkPopupMenuWnd* pPopup) {
  if (!pPopup) return false;
  // A hosted control is asked first; a nonzero answer means that it has put its own entry into the
  // popup.
  if (m_pHostedControl && m_pHostedControl->GetSafeHwnd() &&
      m_pHostedControl->SendMessage(CTkControlBar::g_nMsgPutToPopupMenu, reinterpret_cast<WPARAM>(pPopup), 0))
    return true;
  if (!m_hDropMenu) return pPopup->InsertItem(int(m_nEffectiveCmdID), -1);
  CTkCommandItem* pItem = GetCommandItem(true);
  // Here the menu text goes before the short text, the reverse of GetButtonText, since the entry
  // appears in a menu.
  CString text = pItem ? (pItem->m_strMenuText.IsEmpty() ? pItem->m_strShortText : pItem->m_strMenuText) : CString();
  CTkCommandIcon* pIcon = GetButtonIcon();
  HICON hIcon = pIcon && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
  if (!pPopup->InsertItem(-1, -1, text, hIcon)) return false;
  // The entry was appended, so it is the last one; its submenu is filled from the button's menu
  // handle.
  CTkPopupMenuWnd* pSub = pPopup->GetItemSubMenu(pPopup->GetItemCount() - 1);
  CWnd* pTarget = GetCommandTarget();
  if (pSub) pSub->LoadFromMenu(pTarget ? pTarget->m_hWnd : pPopup->GetCmdTarget(), m_hDropMenu, false,
                               IsTopLevelDropMenu());
  return true;
}

void CTkBarButton::UpdateCommandState(CCmdTarget* pTarget, bool bDisableIfNoHandler, int nIndex) {
  if (IsSeparatorItem() || !m_pBar || !pTarget) return;
  // A menu title has no command whose state could be asked.
  if (HasDropMenu() && IsMenuBar(m_pBar)) return;
  CTkToolCmdUI ui;
  // The button's own id is sent through the update, not the effective one.
  ui.m_nID = m_nCmdID;
  ui.m_nIndex = UINT(nIndex);
  ui.m_nIndexMax = UINT(m_pBar->GetButtonsCount());
  ui.m_pOther = m_pBar;
  ui.DoUpdate(pTarget, bDisableIfNoHandler);
}

bool CTkBarButton::IsPlainCommandButton() const {
  return !IsSeparatorItem() && !(m_pHostedControl && m_pHostedControl->GetSafeHwnd());
}

void CTkBarButton::RedrawButton(bool bUpdateNow) {
  if (!IsShown() || (m_nStyle & TKBS_HIDDEN) || !m_pBar || !m_pBar->GetSafeHwnd()) return;
  int nIndex = m_pBar->IndexOfButton(this);
  m_pBar->InvalidateButton(nIndex);
  // Without bUpdateNow the button is repainted with the next paint message.
  if (bUpdateNow) m_pBar->UpdateWindow();
}

// The menu opens away from the edge where the bar is docked: at the right edge it goes left, at
// the bottom it goes up. Without a bar, or docked elsewhere, it opens downwards.
int CTkBarButton::GetTrackAlignment() const {
  if (!m_pBar) return PMTF_ALIGN_BOTTOM;
  if (m_pBar->IsInNonFrameParent()) {
    if (m_pBar->IsDockedAtRight()) return PMTF_ALIGN_LEFT;
    if (m_pBar->IsDockedAtLeft()) return PMTF_ALIGN_RIGHT;
    if (m_pBar->IsDockedAtBottom()) return PMTF_ALIGN_TOP;
    return PMTF_ALIGN_BOTTOM;
  }
  switch (m_pBar->GetDockBarId()) {
    case AFX_IDW_DOCKBAR_LEFT: return PMTF_ALIGN_RIGHT;
    case AFX_IDW_DOCKBAR_RIGHT: return PMTF_ALIGN_LEFT;
    case AFX_IDW_DOCKBAR_BOTTOM: return PMTF_ALIGN_TOP;
    default: return PMTF_ALIGN_BOTTOM;
  }
}
