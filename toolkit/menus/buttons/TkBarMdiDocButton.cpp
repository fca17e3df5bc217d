/*
 * Serves the MDI frame that GetCommandTarget finds through the bar. GetButtonIcon asks that
 * frame's window for its icon, TrackDropMenu opens its system menu beside the button, and
 * AppendToPopup offers the system menu as a sub-menu of another popup. Without an MDI frame there
 * is no icon and no menu item, and TrackDropMenu falls back on the base class.
 */
#include "toolkit/menus/buttons/TkBarMdiDocButton.h"

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/menus/toolbars/TkMenuControlBar.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/commands/TkStringTable.h"

IMPLEMENT_DYNCREATE(CTkBarMdiDocButton, CTkBarButton)

CTkBarMdiDocButton::CTkBarMdiDocButton(CTkToolControlBar* pBar, UINT nCmdID, UINT nStyle)
    : CTkBarButton(pBar, nCmdID, nStyle & ~UINT(TKBS_DISABLED)) {}

CWnd* CTkBarMdiDocButton::GetCommandTarget() const {
  CFrameWnd* pFrame = m_pBar ? m_pBar->GetDockingFrame() : nullptr;
  return pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) ? pFrame : nullptr;
}

CTkCommandIcon* CTkBarMdiDocButton::GetButtonIcon() const {
  CWnd* pFrame = GetCommandTarget();
  if (!pFrame || !pFrame->GetSafeHwnd()) return nullptr;
  HWND hWnd = pFrame->m_hWnd;
  // The sources are asked in order of preference and the first handle wins: the toolkit's own
  // query, the small icon, the big icon, then the small icon of the window class.
  HICON hIcon = reinterpret_cast<HICON>(::SendMessage(hWnd, CTkControlBar::g_nMsgQueryIcon, 0, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessage(hWnd, WM_GETICON, 0 /* ICON_SMALL */, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessage(hWnd, WM_GETICON, 1 /* ICON_BIG */, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::GetClassLongPtr(hWnd, GCLP_HICONSM));
  if (!hIcon) return nullptr;
  // The result points to a member that each call refills, so a caller must not keep it across
  // calls or beyond the button's life.
  m_icon.SetIcon(hIcon, true);
  return m_icon.IsEmpty() ? nullptr : &m_icon;
}

int CTkBarMdiDocButton::TrackDropMenu(CPoint point, bool bSelectFirst) {
  auto* pBar = DYNAMIC_DOWNCAST(CTkMenuControlBar, m_pBar);
  CWnd* pFrame = GetCommandTarget();
  if (!pBar || !pFrame) return CTkBarButton::TrackDropMenu(point, bSelectFirst);
  const int nIndex = pBar->IndexOfButton(this);
  if (g_bTkToolBarMenuTracking && pBar->GetTrackingIndex() == nIndex) return -1;
  const bool bWasTracking = g_bTkToolBarMenuTracking;
  CTkToolControlBar::CancelAllTracking();
  g_bTkToolBarMenuTracking = bWasTracking;
  if (pBar->IsFloating()) pFrame->SetActiveWindow();
  // The menu opens away from the docked edge: a bar on the left edge opens it to the right, while
  // a top or floating bar keeps the alignment to the bottom.
  int nAlign = PMTF_ALIGN_BOTTOM;
  switch (pBar->GetDockBarId()) {
    case AFX_IDW_DOCKBAR_LEFT: nAlign = PMTF_ALIGN_RIGHT; break;
    case AFX_IDW_DOCKBAR_RIGHT: nAlign = PMTF_ALIGN_LEFT; break;
    case AFX_IDW_DOCKBAR_BOTTOM: nAlign = PMTF_ALIGN_TOP; break;
  }
  CRect rc = m_rcArea;
  pBar->ClientToScreen(&rc);
  CPoint center = rc.CenterPoint();
  pBar->SetTrackingIndex(nIndex);
  bool bOk = pBar->TrackSystemMenu(pFrame->m_hWnd, &center, true, &rc, nAlign, true);
  // The bit follows the result both ways, so a failed opening also clears a bit left from an
  // earlier menu.
  pBar->m_nKeyState = BYTE(bOk ? (pBar->m_nKeyState | CTkMenuControlBar::systemMenuOpen)
                               : (pBar->m_nKeyState & ~CTkMenuControlBar::systemMenuOpen));
  g_bTkToolBarMenuTracking = true;
  return -1;
}

bool CTkBarMdiDocButton::AppendToPopup(CTkPopupMenuWnd* pPopup) {
  CWnd* pFrame = GetCommandTarget();
  HMENU hSys = pFrame ? ::GetSystemMenu(pFrame->m_hWnd, FALSE) : nullptr;
  if (!pPopup || !hSys) return false;
  CString text = TkLoadString(IDS_TK_ACTIVE_DOCUMENT);
  if (text.IsEmpty()) text = "Active document";
  CTkCommandIcon* pIcon = GetButtonIcon();
  if (!pPopup->InsertItem(-1, -1, text, pIcon ? pIcon->GetIcon() : nullptr)) return false;
  CTkPopupMenuWnd* pSub = pPopup->GetItemSubMenu(pPopup->GetItemCount() - 1);
  if (!pSub || !pSub->LoadFromMenu(pFrame->m_hWnd, hSys, false, false)) return false;
  // Commands picked here go to the frame, whichever window the enclosing popup serves.
  pSub->SetCmdTargetForItems(pFrame->m_hWnd);
  // The separator parts the document's entry from the items added after it.
  return pPopup->InsertItem(0, -1);
}
