/*
 * Places, hit-tests, paints and runs the small buttons in a bar's caption, whether that caption
 * belongs to the docked bar or to the floating frame around it. The buttons share a coordinate
 * rule: m_rect is relative to the top left corner of the holder window, so mouse, tooltip, menu
 * and popup code each convert from it. LayoutNcButtons has to run before hit-testing and painting,
 * as both rely on the rectangles it sets. NcButtonsHitTest then updates the hover and pressed bits
 * in m_nState, and PaintNcButtons draws from them.
 */
#include "toolkit/bars/controlbar/TkBarNcAreaButton.h"

#include <cstring>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNCREATE(CTkBarNcAreaButton, CObject)
IMPLEMENT_DYNCREATE(CTkBarNcAreaButtonClose, CTkBarNcAreaButton)
IMPLEMENT_DYNCREATE(CTkBarNcAreaButtonMenu, CTkBarNcAreaButton)

namespace {

// Only the high bit tells that the key is down now, so the other bits are masked off.
bool KeyDown(int vk) { return (::GetAsyncKeyState(vk) & 0x8000) != 0; }

// The floating frame whose caption holds the bar's buttons: the bar's parent frame when it is
// a toolkit floating frame and the bar floats or is the frame's only resizable bar.
CTkMiniDockFrameWnd* CaptionFrame(const CTkControlBar* pBar) {
  CWnd* pFrame = pBar->GetParentFrame();
  if (!pFrame || !pFrame->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd))) return nullptr;
  if (pBar->IsFloating() || (!pBar->IsFixedSizeBar() && pBar->IsSoleBarOfFloatingFrame()))
    return static_cast<CTkMiniDockFrameWnd*>(pFrame);
  return nullptr;
}

// The window whose caption holds the buttons.
CWnd* HolderWindow(CTkControlBar* pBar) {
  if (CTkMiniDockFrameWnd* pFrame = CaptionFrame(pBar)) return pFrame;
  // A floating bar whose frame is not a toolkit one still gets its parent frame here. That frame
  // is not null, because IsFloating requires one.
  return pBar->IsFloating() ? pBar->GetParentFrame() : pBar;
}

}  // namespace

// The outputs are reset first, so a false result leaves empty rectangles and the caption marked as
// on top. A floating frame keeps that default, and only a docked bar asks QueryGripper for the
// side.
bool CTkBarNcAreaButton::GetCaptionRects(CRect& rcCaption, CRect& rcHolderWindow, bool& bCaptionOnTop) const {
  rcCaption.SetRectEmpty();
  rcHolderWindow.SetRectEmpty();
  bCaptionOnTop = true;
  if (!m_pBar || !m_pBar->m_hWnd) return false;
  CTkMiniDockFrameWnd* pFrame = CaptionFrame(m_pBar);
  if (m_pBar->IsFloating() || pFrame) {
    if (!pFrame) return false;  // floating in a frame without a caption of ours
    const CRect& rc = pFrame->GetCaptionRect();
    // The frame's caption grows by 2 pixels at the left, top and bottom and by 1 at the right;
    // Layout shrinks it again. A caption of (4,4)-(104,20) gives (2,2)-(105,22).
    rcCaption.SetRect(rc.left - 2, rc.top - 2, rc.right + 1, rc.bottom + 2);
    pFrame->GetWindowRect(&rcHolderWindow);
    return true;
  }
  bool bHas = false;
  m_pBar->QueryGripper(&bCaptionOnTop, &bHas);
  if (!bHas) return false;
  rcCaption = m_pBar->m_rcCaption;
  m_pBar->GetWindowRect(&rcHolderWindow);
  return true;
}

bool CTkBarNcAreaButton::IsVisible() const {
  if (!m_pBar || !m_pBar->m_hWnd || !m_pBar->IsVisible()) return false;
  CRect rc, rcHolder;
  bool bOnTop;
  return GetCaptionRects(rc, rcHolder, bOnTop) && !rc.IsRectEmpty();
}

// A docked fixed-size bar has only a plain gripper, so it gets no close button. Once floating it
// shows both this button and the menu button.
bool CTkBarNcAreaButtonClose::IsVisible() const {
  return CTkBarNcAreaButton::IsVisible() && (!m_pBar->IsFixedSizeBar() || m_pBar->IsFloating());
}

bool CTkBarNcAreaButtonMenu::IsVisible() const {
  return CTkBarNcAreaButton::IsVisible() && m_pBar->IsFixedSizeBar() && m_pBar->IsFloating();
}

void CTkBarNcAreaButton::Layout(CTkBarNcAreaButton* pPrevious) {
  CRect rc, rcHolder;
  bool bOnTop;
  // An empty rectangle holds no point and makes PaintGlyph return, so a button without a caption
  // neither reacts nor draws.
  if (!GetCaptionRects(rc, rcHolder, bOnTop)) {
    m_rect.SetRectEmpty();
    return;
  }
  if (bOnTop) {
    rc.DeflateRect(2, 3);
    // The button is a square as high as the shrunken caption, placed at its right end. A caption
    // rectangle of (2,2)-(105,22) shrinks to (4,5)-(103,19), which gives (89,5)-(103,19), and
    // (88,5)-(102,19) after the shift by one.
    m_rect.SetRect(rc.right - rc.Height(), rc.top, rc.right, rc.bottom);
    m_rect.OffsetRect(-1, 0);
    // The right edge lands 3 pixels left of the previous button: with that one starting at 88,
    // this one ends at 85.
    if (pPrevious) m_rect.OffsetRect(pPrevious->m_rect.left - 3 - m_rect.right, 0);
  } else {
    rc.DeflateRect(3, 2);
    // In a side caption the square is as wide as the caption and the buttons run downwards from
    // the top.
    m_rect.SetRect(rc.left, rc.top, rc.right, rc.top + rc.Width());
    m_rect.OffsetRect(0, 1);
    if (pPrevious) m_rect.OffsetRect(0, pPrevious->m_rect.bottom + 3 - m_rect.top);
  }
}

UINT CTkBarNcAreaButton::OnHover(CPoint point) {
  if (m_rect.PtInRect(point)) {
    m_nState |= stateHover;
    // The button looks pressed only while the left mouse button alone is held. The bit is worked
    // out again on each call, so a release over the button clears it.
    if (KeyDown(VK_LBUTTON) && !KeyDown(VK_MBUTTON) && !KeyDown(VK_RBUTTON))
      m_nState |= statePressed;
    else
      m_nState &= BYTE(~statePressed);
    return 0;
  }
  m_nState &= BYTE(~(stateHover | statePressed));
  return 1;
}

// The base answers 0 inside the button, which is replaced by 8; the miss code 1 passes through
// unchanged.
UINT CTkBarNcAreaButtonClose::OnHover(CPoint point) { return CTkBarNcAreaButton::OnHover(point) == 1 ? 1 : 8; }
UINT CTkBarNcAreaButtonMenu::OnHover(CPoint point) { return CTkBarNcAreaButton::OnHover(point) == 1 ? 1 : 8; }

HCURSOR CTkBarNcAreaButton::GetCursor(CPoint point) const {
  return m_rect.PtInRect(point) ? ::LoadCursor(nullptr, IDC_ARROW) : nullptr;
}

bool CTkBarNcAreaButton::OnClick(CPoint point) { return m_rect.PtInRect(point) != FALSE; }

bool CTkBarNcAreaButtonClose::OnClick(CPoint point) {
  if (!m_rect.PtInRect(point)) return false;
  // The final FALSE asks for no delay, so the bar is hidden at once. The click counts as handled
  // even when the bar has no docking frame.
  if (CFrameWnd* pFrame = m_pBar->GetDockingFrame()) pFrame->ShowControlBar(m_pBar, FALSE, FALSE);
  return true;
}

INT_PTR CTkBarNcAreaButton::OnToolHitTest(CPoint, TOOLINFO*) { return -1; }

INT_PTR CTkBarNcAreaButtonClose::OnToolHitTest(CPoint, TOOLINFO* pTI) {
  return FillToolInfo(pTI, "\xB9\xD8\xB1\xD5");  // 关闭
}

INT_PTR CTkBarNcAreaButtonMenu::OnToolHitTest(CPoint, TOOLINFO* pTI) {
  return FillToolInfo(pTI, "\xC5\xE4\xD6\xC3...");  // 配置...
}

INT_PTR CTkBarNcAreaButton::FillToolInfo(TOOLINFO* pTI, LPCSTR lpszText) const {
  if (!m_pBar || !m_pBar->m_hWnd) return -1;
  const INT_PTR nID = m_pBar->GetDlgCtrlID();
  // A caller without a TOOLINFO gets just the ID that stands for the hit.
  if (!pTI) return nID;
  CWnd* pHolder = HolderWindow(m_pBar);
  CRect rcWindow, rcClient;
  pHolder->GetWindowRect(&rcWindow);
  pHolder->GetClientRect(&rcClient);
  pHolder->ClientToScreen(&rcClient);
  // The rectangle moves from the holder's window coordinates to its client coordinates. With the
  // window at (100,100) and its client area at (104,122), the shift is (-4,-22), so a button at
  // (88,5) goes to (84,-17), above the client area.
  pTI->rect = m_rect;
  ::OffsetRect(&pTI->rect, rcWindow.left - rcClient.left, rcWindow.top - rcClient.top);
  pTI->uId = UINT_PTR(nID);
  pTI->hwnd = m_pBar->m_hWnd;
  const size_t n = std::strlen(lpszText) + 1;
  // MFC releases a tool's text with free, so the literal is copied into malloc memory. If that
  // fails, the callback value makes the tooltip ask for its text instead.
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, lpszText, n);
  pTI->lpszText = copy ? copy : LPSTR_TEXTCALLBACK;
  return nID;
}

// A floating bar's caption is active while the focus is in its frame or in a child of it. A docked
// bar relies on its ncActive bit.
bool CTkBarNcAreaButton::IsCaptionActive() const {
  if (!m_pBar) return false;
  if (m_pBar->IsFloating()) {
    CWnd* pFrame = m_pBar->GetParentFrame();
    HWND hFocus = ::GetFocus();
    return pFrame && hFocus && (hFocus == pFrame->m_hWnd || ::IsChild(pFrame->m_hWnd, hFocus));
  }
  return (m_pBar->m_nNcState & CTkControlBar::ncActive) != 0;
}

void CTkBarNcAreaButton::Paint(CDC&) {}

void CTkBarNcAreaButton::PaintGlyph(CDC& dc, int nGlyph) {
  if (m_rect.IsRectEmpty() || !m_pBar) return;
  const bool bInPopup = (m_nState & stateInPopup) != 0;
  // Hover and pressed looks are held back while the button is disabled, a popup menu is tracking
  // or the button is being drawn into a popup.
  const bool bLive = !(m_nState & stateDisabled) && !IsPopupMenuTracking() && !bInPopup;
  NcButtonPaintData data(this, 0, m_rect, nGlyph, bLive && (m_nState & stateHover), bLive && (m_nState & statePressed),
                         !(m_nState & stateDisabled), !m_pBar->IsFixedSizeBar() || bInPopup, IsCaptionActive(),
                         m_pBar->IsFloating());
  ToolkitAutoPtrGet()->PaintNcAreaButton(dc, data);
}

void CTkBarNcAreaButton::PaintIntoPopup(LPARAM button, CDC& dc, CTkPopupBaseWnd& popup, const CRect& rect, int) {
  auto* pButton = reinterpret_cast<CTkBarNcAreaButton*>(button);
  if (!pButton || !pButton->m_pBar || rect.IsRectEmpty()) return;
  CRect rcHolder;
  HolderWindow(pButton->m_pBar)->GetWindowRect(&rcHolder);
  CRect rcPopup;
  popup.GetClientRect(&rcPopup);
  popup.ClientToScreen(&rcPopup);
  // The button paints with holder coordinates, so the origin is moved to keep its place on the
  // screen. With the holder at (300,200) and the popup's client area at (380,200), the origin is
  // (-80,0) and a button at (88,5) is drawn at (8,5).
  CPoint ptOld = dc.SetViewportOrg(rcHolder.left - rcPopup.left, rcHolder.top - rcPopup.top);
  // The bit is set for this one call only; left on, it would suppress the hover and pressed looks
  // in the caption too.
  pButton->m_nState |= stateInPopup;
  pButton->Paint(dc);
  pButton->m_nState &= BYTE(~stateInPopup);
  dc.SetViewportOrg(ptOld);
}

// ---- The menu button: a popup menu with the frame's bars ----

bool CTkBarNcAreaButtonMenu::OnClick(CPoint point) {
  // In help mode the click is swallowed without opening a menu.
  if (CTkControlBar::IsFrameInHelpMode(m_pBar)) return true;
  if (!m_rect.PtInRect(point)) return false;
  CFrameWnd* pOwner = m_pBar->GetDockingFrame();
  if (!pOwner) return false;
  auto* pPopup = new CTkPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(pOwner->m_hWnd)) {
    delete pPopup;
    return false;
  }
  BarMenuRequest request(BarMenuRequest::kindCaptionButton, pPopup, m_pBar, CPoint(-1, -1), WM_NCLBUTTONDOWN, this);
  // A true answer from the first notification means that the target has built the menu, so the
  // default submenu of bars is skipped.
  if (!request.Notify(0) && pPopup->InsertItem(-1, -1, "\xCF\xD4\xCA\xBE/\xD2\xFE\xB2\xD8")) {  // 显示/隐藏
    const int nIndex = pPopup->GetItemCount() - 1;
    CTkPopupMenuWnd* pSub = pPopup->GetItemSubMenu(nIndex);
    if (pSub) FillBarsMenu(pOwner, pSub, BarMenuRequest::kindCaptionBarsSubmenu, m_pBar, WM_NCLBUTTONDOWN);
    // A submenu that got no bars is taken out, so that the user is not offered an empty one.
    if (!pSub || pSub->GetItemCount() == 0) pPopup->RemoveItem(nIndex);
  }
  // The second notification comes after the default items, so the target can still change them,
  // and the emptiness test has to wait for it.
  request.Notify(1);
  if (pPopup->GetItemCount() == 0) {
    delete pPopup;
    return false;
  }
  CRect rcAnchor = m_rect;
  CRect rcHolder;
  HolderWindow(m_pBar)->GetWindowRect(&rcHolder);
  // The anchor is needed in screen coordinates, while m_rect is relative to the holder window.
  rcAnchor.OffsetRect(rcHolder.TopLeft());
  rcAnchor.InflateRect(1, 1);
  pOwner->SetFocus();
  // PaintIntoPopup casts the LPARAM back to this button and uses it, so the button has to stay
  // alive while the menu can paint.
  if (!pPopup->TrackPopupMenu(0x824, rcAnchor.CenterPoint().x, rcAnchor.CenterPoint().y, &rcAnchor,
                              reinterpret_cast<LPARAM>(this), &CTkBarNcAreaButton::PaintIntoPopup))
    return false;  // the menu that did not open is deleted
  return true;
}

// ---- The bar's side of its caption buttons ----

void CTkControlBar::LayoutNcButtons() {
  CTkBarNcAreaButton* pPrevious = nullptr;
  for (CTkBarNcAreaButton* pButton : m_ncButtons) {
    pButton->Layout(pPrevious);
    // A hidden button does not become the previous one, so the next visible button closes up and
    // no gap remains.
    if (pButton->IsVisible()) pPrevious = pButton;
  }
}

// The last visible button lies furthest from the caption's end, so cutting the rectangle there
// clears them all. With that button starting at 71 the right edge becomes 70. The clamps keep a
// narrow rectangle from turning inside out.
void CTkControlBar::ExcludeNcButtons(CRect& rect) {
  if (m_ncButtons.empty()) return;
  bool bOnTop = true;
  if (!IsFloating()) {
    if (!QueryGripper(&bOnTop, nullptr)) return;
    bOnTop = bOnTop || !IsDockedHorizontally();
  }
  CTkBarNcAreaButton* pLast = nullptr;
  for (CTkBarNcAreaButton* pButton : m_ncButtons)
    if (pButton->IsVisible()) pLast = pButton;
  if (!pLast) return;
  if (bOnTop) {
    rect.right = pLast->m_rect.left - 1;
    if (rect.left > rect.right) rect.left = rect.right;
  } else {
    rect.top = pLast->m_rect.bottom + 1;
    if (rect.top > rect.bottom) rect.top = rect.bottom;
  }
}

void CTkControlBar::PaintNcButtons(CDC& dc) {
  for (CTkBarNcAreaButton* pButton : m_ncButtons)
    if (pButton->IsVisible()) pButton->Paint(dc);
}

// With ppHit the search stops at the first button hit and repaints nothing, though OnHover still
// updates the state bits. Without it the loop visits all visible buttons, so that those the mouse
// has left are reset, and then repaints if needed.
UINT CTkControlBar::NcButtonsHitTest(CPoint ptScreen, CTkBarNcAreaButton** ppHit) {
  if (ppHit) *ppHit = nullptr;
  CWnd* pReference = this;
  if (IsFloating()) {
    pReference = GetParentFrame();
    if (!pReference || !pReference->IsKindOf(RUNTIME_CLASS(CTkMiniDockFrameWnd))) return 1;
  }
  if (!pReference->m_hWnd) return 1;
  CRect rcWindow;
  pReference->GetWindowRect(&rcWindow);
  const CPoint point(ptScreen.x - rcWindow.left, ptScreen.y - rcWindow.top);
  CTkControlBar* pDragged = GetDraggedBar();
  // While another bar is dragged or a popup menu is tracking, the buttons report a miss and keep
  // their state.
  if ((pDragged && pDragged != this) || IsPopupMenuTracking()) return 1;
  bool bRepaint = false;
  UINT nResult = 1;
  for (CTkBarNcAreaButton* pButton : m_ncButtons) {
    if (!pButton->IsVisible()) continue;
    if ((pButton->m_nState & (CTkBarNcAreaButton::stateHover | CTkBarNcAreaButton::statePressed)) && !ppHit) {
      // A button that was lit needs a repaint even if the mouse has just left it, so this is noted
      // before OnHover clears the bits.
      bRepaint = true;
      if (m_nTrackFlags & (trackRowResize | trackInRowResize | trackDrag)) {
        pButton->m_nState &= BYTE(~(CTkBarNcAreaButton::stateHover | CTkBarNcAreaButton::statePressed));
        continue;
      }
    }
    UINT nHit = pButton->OnHover(point);
    if (nHit == 1) continue;
    if (ppHit) {
      *ppHit = pButton;
      return nHit;
    }
    nResult = nHit;
    bRepaint = true;
  }
  // The window that holds the caption is repainted, which for a floating bar is the frame and not
  // the bar.
  if (bRepaint) pReference->SendMessage(WM_NCPAINT);
  return nResult;
}
