/*
 * Implements the chevron as a button whose thickness along the bar is fixed and whose menu is
 * built afresh from m_hidden at each opening. A press goes from OnMouseClick to TrackDropMenu,
 * which cancels tracking in progress, collects the hidden buttons through their AppendToPopup, may
 * add a list of bars and hands the popup to TrackPopupMenu. A BarMenuRequest notification with 0
 * comes before each fill and one with 1 after it; a true answer to the first skips the built-in
 * filling. The global tracking flag and the bar's tracking index record which button has its menu
 * open.
 */
#include "toolkit/menus/buttons/TkBarContentExpandButton.h"

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"
#include "toolkit/menus/commands/TkCommandPrompt.h"
#include "toolkit/menus/commands/TkStringTable.h"
#include "toolkit/menus/toolbars/TkToolControlBar.h"

IMPLEMENT_DYNCREATE(CTkBarContentExpandButton, CTkBarButton)

#define TEXT_SHOW_HIDE "\xCF\xD4\xCA\xBE/\xD2\xFE\xB2\xD8"  // 显示/隐藏

namespace {
const short kKindChevronItems = 12;
const short kKindChevronBars = 13;
}  // namespace

// Both ids are set alike, so GetCommandId gives TK_CHEVRON_ID for the own and for the effective
// id.
CTkBarContentExpandButton::CTkBarContentExpandButton(CTkToolControlBar* pBar) : CTkBarButton(pBar, 0, 0) {
  m_nCmdID = m_nEffectiveCmdID = TK_CHEVRON_ID;
  m_nStyle = 0;
}

CTkBarContentExpandButton::~CTkBarContentExpandButton() { m_hidden.clear(); }

CSize CTkBarContentExpandButton::Measure(CDC&, CSize sizePreset, bool bHorizontal) {
  // The preset counts across the bar only: a preset of 23 x 22 gives 11 x 22 and then 13 x 24 on a
  // horizontal bar, 23 x 11 and then 25 x 13 on a vertical one.
  CSize size = bHorizontal ? CSize(11, sizePreset.cy) : CSize(sizePreset.cx, 11);
  size += CSize(2, 2);
  m_sizeMeasured = size;
  return size;
}

void CTkBarContentExpandButton::Draw(CDC& dc, bool bHorizontal) {
  CRect rc = m_rcArea;
  // Takes off the margin of 1 on each side that Measure added.
  rc.DeflateRect(1, 1);
  if (rc.IsRectEmpty() || !m_pBar) return;
  // The same condition decides in TrackDropMenu whether a menu opens, so a chevron that has
  // nothing to offer is also drawn as not enabled.
  const bool bActive = (m_pBar->m_nBarOptions & CTkToolControlBar::optAlwaysOfferChevron) || !m_hidden.empty();
  const bool bEnabled = !IsDisabledState();
  const bool bPushed = bActive && bEnabled && IsDownState();
  const bool bHot = bActive && bEnabled && IsHot() && !g_bTkToolBarMenuTracking && !IsPopupMenuTracking();
  ToolkitAutoPtrGet()->PaintChevronButton(dc, rc, bHorizontal, m_hidden.empty(), bEnabled && bActive, bPushed, bHot,
                                          this, 0, !bHot && !bPushed);
}

void CTkBarContentExpandButton::OnMouseClick(CPoint point, bool bDown) {
  if (!bDown) return;
  // Cleared before the menu is built, so a menu opened by a click does not get PMTF_EXPANDED
  // below.
  g_bTkBarMenusExpanded = false;
  TrackDropMenu(point, false);
}

INT_PTR CTkBarContentExpandButton::FillToolTip(CPoint, TOOLINFO* pTI) {
  if (!pTI) return -1;
  pTI->rect = m_rcArea;
  pTI->uId = TK_IDS_IDLE_PROMPT;
  pTI->hwnd = m_pBar ? m_pBar->GetSafeHwnd() : nullptr;
  CString text = TkLoadString(IDS_TK_WHERE_ARE_BUTTONS);
  if (text.IsEmpty()) text = "Where are buttons?";
  SetToolTipText(pTI, text);
  return TK_IDS_IDLE_PROMPT;
}

int CTkBarContentExpandButton::TrackDropMenu(CPoint point, bool bSelectFirst) {
  CTkToolControlBar* pBar = m_pBar;
  if (!pBar || !pBar->GetSafeHwnd() || IsDisabledState()) return -1;
  const int nIndex = pBar->IndexOfButton(this);
  // The menu of this very button is already open; going on would cancel it and open it again.
  if (g_bTkToolBarMenuTracking && pBar->GetTrackingIndex() == nIndex) return -1;
  const bool bAlwaysOffer = (pBar->m_nBarOptions & CTkToolControlBar::optAlwaysOfferChevron) != 0;
  if (!bAlwaysOffer && m_hidden.empty()) return -1;
  // The flag is kept across CancelAllTracking, so moving from an open menu to this one leaves the
  // bar in its tracking mode.
  const bool bWasTracking = g_bTkToolBarMenuTracking;
  CTkToolControlBar::CancelAllTracking();
  g_bTkToolBarMenuTracking = bWasTracking;
  if (pBar->IsFloating()) {
    if (CWnd* pTop = pBar->GetTopLevelParent()) pTop->SetActiveWindow();
    if (CWnd* pFrame = pBar->GetDockingFrame()) pFrame->BringWindowToTop();
  }
  CWnd* pTarget = GetCommandTarget();
  // The popup belongs to this method until TrackPopupMenu gets it, so each earlier exit has to
  // delete it.
  auto* pPopup = new CTkPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(pTarget ? pTarget->GetSafeHwnd() : pBar->GetSafeHwnd())) {
    delete pPopup;
    return -1;
  }
  CPoint ptCursor;
  ::GetCursorPos(&ptCursor);
  BarMenuRequest items(kKindChevronItems, pPopup, pBar, ptCursor, WM_NCLBUTTONDOWN, this);
  if (!items.Notify(0)) {
    bool bAdded = false;
    for (CTkBarButton* pHidden : m_hidden) {
      if (pHidden->IsSeparatorItem()) {
        // A hidden separator counts only once the popup holds an item, so the menu cannot begin
        // with one.
        if (pPopup->GetItemCount() > 0) pPopup->InsertItem(0, -1);
        continue;
      }
      if (pHidden->AppendToPopup(pPopup)) bAdded = true;
    }
    const bool bInFrame = !pBar->IsInNonFrameParent();
    if (bAdded && bInFrame && bAlwaysOffer) pPopup->InsertItem(0, -1);
    CFrameWnd* pFrame = pBar->GetDockingFrame();
    if (bInFrame && bAlwaysOffer && pFrame) {
      BarMenuRequest bars(kKindChevronBars, pPopup, pBar, ptCursor, WM_NCLBUTTONDOWN, this);
      if (!bars.Notify(0) && pPopup->InsertItem(-1, -1, TEXT_SHOW_HIDE)) {
        const int nItem = pPopup->GetItemCount() - 1;
        CTkPopupMenuItem& item = pPopup->GetItem(nItem);
        item.m_nFlags |= TKPMI_COMBINE_SUBMENU;
        if (!item.IsButtonStyle()) item.m_nFlags |= TKPMI_BUTTON;
        CTkPopupMenuWnd* pSub = pPopup->GetItemSubMenu(nItem);
        // The sub-menu's item is inserted first, because FillBarsMenu needs its sub-menu to fill;
        // it is taken out again when no bar could be listed.
        if (!pSub || !FillBarsMenu(pFrame, pSub, BarMenuRequest::kindChevronBarsSubmenu, pBar, WM_NCLBUTTONDOWN) ||
            pSub->GetItemCount() == 0)
          pPopup->RemoveItem(nItem);
      }
      bars.Notify(1);
    }
    // A group separator never stays last.
    int nLast = pPopup->GetItemCount() - 1;
    if (nLast >= 0 && pPopup->GetItem(nLast).IsSeparator()) pPopup->RemoveItem(nLast);
  }
  items.Notify(1);
  if (pPopup->GetItemCount() == 0) {
    delete pPopup;
    return -1;
  }
  CRect rcExclude = m_rcArea;
  pBar->ClientToScreen(&rcExclude);
  CPoint ptScreen = point;
  pBar->ClientToScreen(&ptScreen);
  DWORD dwFlags = DWORD(GetTrackAlignment()) | PMTF_OWNERDRAW | PMTF_NO_CMD_UI | PMTF_COMBINE_BY_PM;
  if (bSelectFirst) dwFlags |= PMTF_SELECT_FIRST;
  if (g_bTkBarMenusExpanded) dwFlags |= PMTF_EXPANDED;
  // The index is set before the popup opens and again after success, so it names this button
  // whatever the opening does to it.
  pBar->SetTrackingIndex(nIndex);
  if (pPopup->TrackPopupMenu(dwFlags, ptScreen.x, ptScreen.y, &rcExclude, reinterpret_cast<LPARAM>(pBar),
                             &CTkToolControlBar::PaintTrackedButton, nullptr, true)) {
    g_bTkToolBarMenuTracking = true;
    pBar->SetTrackingIndex(nIndex);
  } else {
    CTkToolControlBar::CancelAllTracking();  // the menu that did not open is deleted
  }
  return -1;
}
