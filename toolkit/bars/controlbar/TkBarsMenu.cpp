// The bars menu: one item per control bar of a frame, so that bars can be shown and hidden;
// and the frame bar query it is built from.
#include <algorithm>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

// The item carries the bar's control ID. A false result tells FillBarsMenu not to take this bar as
// the last one added.
bool CTkControlBar::AddToBarsMenu(CTkPopupMenuWnd* pPopup) {
  if (!(m_nBarFlags & barInBarsMenu) || !pPopup) return false;
  return pPopup->InsertItem(GetDlgCtrlID(), -1);
}

namespace {

// The side bits of the query (0x08 top, 0x10 bottom, 0x20 left, 0x40 right, 0x80 floating).
DWORD SideBit(const CTkControlBar* pBar) {
  if (pBar->IsFloating()) return 0x80;
  switch (pBar->GetDockBarId()) {
    case AFX_IDW_DOCKBAR_TOP: return 0x08;
    case AFX_IDW_DOCKBAR_BOTTOM: return 0x10;
    case AFX_IDW_DOCKBAR_LEFT: return 0x20;
    case AFX_IDW_DOCKBAR_RIGHT: return 0x40;
  }
  // A bar in some other dock bar has no side bit, so it passes a query only when all five side
  // bits are set.
  return 0;
}

// Whether a non-client hit code passes the hit-code bits of the query.
bool HitCodeMatches(DWORD dwFlags, LRESULT nHit) {
  static const struct { DWORD bit; LRESULT code; } kCodes[] = {
      {0x40000, 10},      {0x80000, 11},      {0x100000, 12},     {0x200000, 15},     {0x400000, 13},
      {0x800000, 14},     {0x1000000, 16},    {0x2000000, 17},    {0x4000000, 0},     {0x10000000, 4},
      {0x20000000, 8},    {0x40000000, 9},    {0x80000000, 1},
  };
  // Bits outside the table are ignored, and a query with none of these bits passes any hit code.
  // With 0x20000000 set, only a bar answering 8 passes.
  for (const auto& c : kCodes)
    if ((dwFlags & c.bit) && nHit != c.code) return false;
  return true;
}

}  // namespace

void CTkControlBar::GetFrameBars(CFrameWnd* pFrame, std::vector<CTkControlBar*>& bars, DWORD dwFlags,
                                 CPoint ptScreen) {
  bars.clear();
  // The query needs at least one bit from each of three groups: bar kind (0x007), shown or hidden
  // (0x300) and window style (0xC00). Otherwise the list stays empty.
  if (!(dwFlags & 0x007) || !(dwFlags & 0x300) || !(dwFlags & 0xC00)) return;
  const bool bPoint = (dwFlags & 0xF7FF8000) != 0;
  const bool bHitCode = (dwFlags & 0xF7FE0000) != 0;
  ForEachBar([&](CTkControlBar* pBar) {
    if (!bars.empty() && (dwFlags & 0x8000)) return;  // the first bar under the point is taken
    if (!pBar->m_hWnd || !::IsWindow(pBar->m_hWnd)) return;
    if (TkIsKindOfClassNamed(pBar, "CTkDynControlBar") || (pBar->m_nBarFlags & barNotDockable)) return;
    if (pBar->GetDockingFrame() != pFrame) return;
    if (std::find(bars.begin(), bars.end(), pBar) != bars.end()) return;
    // A floating bar is tested by its whole frame, so a point on the frame's caption counts as
    // well.
    CWnd* pWindow = pBar->IsFloating() ? pBar->GetParentFrame() : pBar;
    if (bPoint) {
      CRect rc;
      if (!pWindow) return;
      pWindow->GetWindowRect(&rc);
      if (!rc.PtInRect(ptScreen)) return;
    }
    // Each bar is of exactly one kind: fixed-size, resizable at its minimum extent, or resizable
    // above it.
    DWORD kind = pBar->IsFixedSizeBar() ? 0x001 : (pBar->IsAtMinimumExtent() ? 0x002 : 0x004);
    if (!(dwFlags & kind)) return;
    // All five side bits together switch this filter off, which also lets in bars with no side
    // bit.
    if ((dwFlags & 0x0F8) != 0x0F8 && !(dwFlags & SideBit(pBar))) return;
    if (!(dwFlags & (pBar->IsVisible() ? 0x100 : 0x200))) return;
    // IsVisible and the WS_VISIBLE style can differ while the framework delays showing or hiding a
    // bar, so each has its own pair of bits.
    if (!(dwFlags & ((pBar->GetStyle() & WS_VISIBLE) ? 0x400 : 0x800))) return;
    // The first bar of those kinds under the point is taken without the point tests below.
    if (dwFlags & 0x8000) {
      bars.assign(1, pBar);
      return;
    }
    if (dwFlags & 0x10000) {
      CRect rc;
      pBar->GetClientRect(&rc);
      pBar->ClientToScreen(&rc);
      if (!rc.PtInRect(ptScreen)) return;
    }
    if (dwFlags & 0x20000) {
      CRect rcWindow, rcCaption = pBar->m_rcCaption;
      pBar->GetWindowRect(&rcWindow);
      // The caption rectangle is relative to the bar's window and has to be moved to the screen
      // before the test.
      rcCaption.OffsetRect(rcWindow.TopLeft());
      if (!rcCaption.PtInRect(ptScreen)) return;
    }
    // The hit test sends a message to the window, so it runs last and only for bars that passed
    // the other filters.
    if (bHitCode && !HitCodeMatches(dwFlags, pWindow->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(ptScreen.x, ptScreen.y))))
      return;
    bars.push_back(pBar);
  });
}

void CTkControlBar::GetFrameBars(std::vector<CTkControlBar*>& bars, DWORD dwFlags, CPoint ptScreen) const {
  GetFrameBars(GetDockingFrame(), bars, dwFlags, ptScreen);
}

// Asks the target first, adds the default items if it did not build the menu, then notifies it
// again. The result is true in either case, so callers look at the item count to see whether
// anything was added.
bool FillBarsMenu(CFrameWnd* pFrame, CTkPopupMenuWnd* pPopup, short nKind, CWnd* pSource, int nMessage,
                  void* pExtra) {
  BarMenuRequest request(nKind, pPopup, pSource, CPoint(-1, -1), nMessage, pExtra);
  if (!request.Notify(0) && pFrame && pPopup) {
    std::vector<CTkControlBar*> bars;
    // 0xFFF sets all kind, side and visibility bits and no point bits, so hidden bars are listed
    // too and can be shown again.
    CTkControlBar::GetFrameBars(pFrame, bars, 0xFFF);
    // Every collected bar docks in this frame: any of them answers the frame's in-place state.
    const bool bInPlace = !bars.empty() && bars.front()->IsOleInPlaceActive();
    LPCSTR profile = TkCmdManager()->GetProfileNameOfWnd(pFrame->m_hWnd);
    CTkControlBar* pLastAdded = nullptr;
    for (CTkControlBar* pBar : bars) {
      if (!pBar->m_hWnd || TkIsKindOfClassNamed(pBar, "CTkDynControlBar")) continue;
      if (pBar->m_nStateFlags & CControlBar::tempHide) continue;
      if (bInPlace && (pBar->m_dwStyle & CBRS_HIDE_INPLACE)) continue;
      CString text;
      pBar->GetWindowText(text);
      if (text.IsEmpty()) continue;
      // A separator goes between bars that use the framework's docking and those that do not. It
      // is inserted before the bar, which may then decline to be added, so doubled or trailing
      // separators are possible and are removed below.
      if (pLastAdded && pLastAdded->UsesFrameworkDocking() != pBar->UsesFrameworkDocking()) pPopup->InsertItem(0, -1);
      const UINT nID = UINT(pBar->GetDlgCtrlID());
      CTkCommandItem* cmd = profile ? TkCmdManager()->GetCommand(profile, nID) : nullptr;
      // The command has to exist before its menu text can be set, so it is allocated on first use.
      // Without a profile for the frame the bar is still offered to the menu.
      if (!cmd && profile) cmd = TkCmdManager()->AllocateCommand(profile, nID);
      if (cmd) {
        cmd->m_strMenuText = text;
        cmd->LoadTextsFromResource();
      }
      if (pBar->AddToBarsMenu(pPopup)) pLastAdded = pBar;
    }
    // Running backwards keeps the indices still to be visited valid after a removal.
    for (int i = pPopup->GetItemCount() - 1; i >= 1; --i)
      if (pPopup->GetItem(i).IsSeparator() && pPopup->GetItem(i - 1).IsSeparator()) pPopup->RemoveItem(i);
  }
  request.Notify(1);
  if (pPopup) {
    // This comes after the second notification, so a separator the target left at the end goes
    // too.
    const int nLast = pPopup->GetItemCount() - 1;
    if (nLast >= 0 && pPopup->GetItem(nLast).IsSeparator()) pPopup->RemoveItem(nLast);
  }
  return true;
}
