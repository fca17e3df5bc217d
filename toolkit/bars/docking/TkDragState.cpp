/*
 * Works out, for one screen point of a drag, where the dragged bar would land, and records it as
 * kind, outline, target bar, ring and split bit. FindDropTarget runs the finders in a fixed order;
 * the first that returns true has filled the state, and a floating outline is the fallback. Bars
 * on framework docking go another way: their search moves the real window at once, through
 * TryDockFixedBar or FloatFixedBar. Coordinates are screen pixels, except that the floating
 * outline is also shifted by the docking frame's origin. The finders read m_pBar, so Reset or
 * CopyFrom must have set the bar first.
 */
#include "toolkit/bars/docking/TkDragState.h"

#include <algorithm>
#include <vector>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"

void CTkDragState::Reset(CTkControlBar* pBar) {
  m_nFlags = flagIdle;
  m_nKind = kindFloat;
  m_nRowMove = 0;
  m_nRing = 0;
  m_rcOutline.SetRectEmpty();
  m_pBar = pBar;
  m_pTarget = nullptr;
}

void CTkDragState::CopyFrom(const CTkDragState& other) {
  // Takes over the idle and split bits and leaves other bits of this state's flag byte as they
  // were.
  m_nFlags = BYTE((m_nFlags & ~(flagIdle | flagSplit)) | (other.m_nFlags & (flagIdle | flagSplit)));
  m_nKind = other.m_nKind;
  m_nRowMove = other.m_nRowMove;
  m_nRing = other.m_nRing;
  m_rcOutline = other.m_rcOutline;
  m_pBar = other.m_pBar;
  m_pTarget = other.m_pTarget;
}

bool CTkDragState::IsSameAs(const CTkDragState& other) const {
  return (m_nFlags & (flagIdle | flagSplit)) == (other.m_nFlags & (flagIdle | flagSplit)) &&
         m_nKind == other.m_nKind && m_nRing == other.m_nRing && m_rcOutline == other.m_rcOutline &&
         m_pBar == other.m_pBar && m_pTarget == other.m_pTarget;
}

// Built on the first call and shared by the whole program, so the reference stays valid and
// callers change the one instance.
CTkDragState& CTkDragState::Previous() {
  static CTkDragState state;
  return state;
}

CTkDragState& CTkDragState::Current() {
  static CTkDragState state;
  return state;
}

bool& CTkDragState::InStep() {
  static bool bInStep = false;
  return bInStep;
}

// Gives (0, 0) when there is no docking frame or it has no window, so the outline is then left
// unshifted.
static CPoint FrameOrigin(CTkControlBar* pBar) {
  CRect rc(0, 0, 0, 0);
  if (CFrameWnd* pFrame = pBar->GetDockingFrame(); pFrame && pFrame->m_hWnd) pFrame->GetWindowRect(&rc);
  return rc.TopLeft();
}

void CTkDragState::SetFloatingOutline(CPoint pt) {
  CTkControlBar* pBar = m_pBar;
  m_nKind = kindFloat;
  m_pTarget = nullptr;
  const CPoint origin = FrameOrigin(pBar);
  CWnd* pMini = pBar->IsFloating() ? pBar->GetParentFrame() : nullptr;
  if (pMini && pMini->m_hWnd) {
    CRect rc;
    pMini->GetWindowRect(&rc);
    rc.OffsetRect(-rc.TopLeft());
    rc.OffsetRect(pt - pBar->m_ptGrabFloating);
    // The smaller side of the caption rectangle is its thickness whether the caption lies flat or
    // stands upright. With a caption of 200 x 18 the outline goes 18 left and 9 up. For a cursor
    // at (500, 300), a grab point of (30, 10) and a frame origin of (100, 50), the corner becomes
    // (552, 331).
    const int t = std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height());
    rc.OffsetRect(-t, -t / 2);
    rc.OffsetRect(origin);
    m_rcOutline = rc;
  } else {
    // Without a floating frame window to measure, the bar's remembered floating size is used, and
    // no caption shift is applied.
    CRect rc(pt, pBar->m_sizeFloating);
    rc.OffsetRect(-pBar->m_ptGrabFloating);
    rc.OffsetRect(origin);
    m_rcOutline = rc;
  }
}

// ---- The search for resizable bars ----

namespace {

struct SideInfo {
  UINT nID;
  DWORD dwAlign;  // the bar's dock style must have it
};
// The order is relied on elsewhere: the index is added to kindInnerTop and kindOuterTop, indexes
// below 2 mean a horizontal dock bar, and the switch statements count top, bottom, left, right.
// Reorder the kinds and those switches along with it.
const SideInfo kSides[4] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_ALIGN_TOP},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_ALIGN_BOTTOM},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_ALIGN_RIGHT},
};

// The high bit of GetKeyState says the key is down; the low bit is just the toggle state and must
// be masked off.
bool CtrlDown() { return (::GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// A null or windowless argument yields an empty rectangle, which contains no point, so callers can
// hit-test the result without checking first.
CRect WindowRectOf(CWnd* pWnd) {
  CRect rc(0, 0, 0, 0);
  if (pWnd && pWnd->m_hWnd) pWnd->GetWindowRect(&rc);
  return rc;
}

// Null also for a plain framework dock bar, so a non-null answer is what allows the ring members
// to be used.
CTkDockBar* TkDockOf(CWnd* pWnd) {
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTkDockBar)) ? static_cast<CTkDockBar*>(pWnd) : nullptr;
}

bool IsContainer(CWnd* pWnd) { return TkIsKindOfClassNamed(pWnd, "CTkDynControlBar"); }

// The first bar of the query under the point that is not the dragged bar.
CTkControlBar* FirstBarUnder(CTkControlBar* pBar, DWORD dwFlags, CPoint pt) {
  std::vector<CTkControlBar*> found;
  pBar->GetFrameBars(found, dwFlags, pt);
  return found.empty() ? nullptr : found.front();
}

}  // namespace

// Tries the 32-pixel bands inside a floating frame's edges. Top and bottom come before left and
// right, so a corner counts as above or below if the height allows it. The state is written after
// the last check, so a false return leaves it untouched for the next finder.
bool CTkDragState::FindFloatingTarget(CPoint pt, int minW, int minH) {
  CTkControlBar* pBar = m_pBar;
  CTkControlBar* pTarget = FirstBarUnder(pBar, 0x8584, pt);
  if (!pTarget || pTarget == pBar || !pTarget->IsFloating()) return false;
  if ((pBar->m_dwDockStyle & CBRS_ALIGN_ANY) == 0) return false;
  const CRect F = WindowRectOf(pTarget->GetParentFrame());
  const CRect rcDock = WindowRectOf(pTarget->m_pDockBar);
  int nKind = kindFloat;
  CRect rc;
  // The target is to be halved, so half its height must hold the minimum of either bar: a frame
  // 100 high gives 50, which fails if one of them needs 60.
  if (F.Width() >= minW && F.Height() / 2 >= minH && F.Height() / 2 >= pTarget->GetMinHeight()) {
    if (pt.y >= F.top && pt.y < F.top + 32) {
      nKind = kindAbove;
      rc = CRect(F.left, F.top, F.right, F.top + F.Height() / 2);
    } else if (pt.y >= F.bottom - 32 && pt.y < F.bottom) {
      nKind = kindBelow;
      rc = CRect(F.left, F.bottom - F.Height() / 2, F.right, F.bottom);
    }
    if (nKind != kindFloat) {
      // The outline grows to take in the dock bar wherever that reaches past the frame; it never
      // shrinks here.
      rc.left = std::min(rc.left, rcDock.left);
      rc.right = std::max(rc.right, rcDock.right);
    }
  }
  if (nKind == kindFloat && F.Height() >= minH && F.Width() / 2 >= minW && F.Width() / 2 >= pTarget->GetMinWidth()) {
    if (pt.x >= F.left && pt.x < F.left + 32) {
      nKind = kindLeftOf;
      rc = CRect(F.left, F.top, F.left + F.Width() / 2, F.bottom);
    } else if (pt.x >= F.right - 32 && pt.x < F.right) {
      nKind = kindRightOf;
      rc = CRect(F.right - F.Width() / 2, F.top, F.right, F.bottom);
    }
    if (nKind != kindFloat) {
      rc.top = std::min(rc.top, rcDock.top);
      rc.bottom = std::max(rc.bottom, rcDock.bottom);
    }
  }
  if (nKind == kindFloat || rc.Width() < minW || rc.Height() < minH) return false;
  m_nKind = nKind;
  m_rcOutline = rc;
  m_pTarget = pTarget;
  SetSplit(true);
  return true;
}

// Offers a new row in ring 1, along the rectangle that the inner edges of the four outer dock bars
// enclose. All four must be toolkit dock bars, since their m_rcEdge supplies the sides of that
// rectangle.
bool CTkDragState::FindOuterEdge(CPoint pt) {
  CTkControlBar* pBar = m_pBar;
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  CTkDockBar* docks[4];
  for (int i = 0; i < 4; ++i)
    if (!(docks[i] = TkDockOf(TkFindDockBar(pFrame, kSides[i].nID)))) return false;
  const CRect I(docks[2]->m_rcEdge.right, docks[0]->m_rcEdge.bottom, docks[3]->m_rcEdge.left, docks[1]->m_rcEdge.top);
  if (I.IsRectEmpty()) return false;
  CRect Iinf = I;
  // With the 16-pixel bands below, each edge reacts from 12 pixels outside the rectangle to 4
  // inside. For a top edge at 100 that is y from 88 to 103.
  Iinf.InflateRect(12, 12);
  if (!Iinf.PtInRect(pt)) return false;
  // Where two bands overlap in a corner, the first side in table order that the bar's dock style
  // permits wins.
  for (int i = 0; i < 4; ++i) {
    if (!(pBar->m_dwDockStyle & kSides[i].dwAlign)) continue;
    CRect rc;
    bool bIn = false;
    switch (i) {
      case 0:
        bIn = pt.y < Iinf.top + 16;
        rc = CRect(I.left, I.top, I.right, I.top + pBar->m_sizeHorzDocked.cy);
        break;
      case 1:
        bIn = pt.y >= Iinf.bottom - 16;
        rc = CRect(I.left, I.bottom - pBar->m_sizeHorzDocked.cy, I.right, I.bottom);
        break;
      case 2:
        bIn = pt.x < Iinf.left + 16;
        rc = CRect(I.left, I.top, I.left + pBar->m_sizeVertDocked.cx, I.bottom);
        break;
      default:
        bIn = pt.x >= Iinf.right - 16;
        rc = CRect(I.right - pBar->m_sizeVertDocked.cx, I.top, I.right, I.bottom);
        break;
    }
    if (!bIn) continue;
    m_nKind = kindOuterTop + i;
    m_rcOutline = rc;
    m_nRing = 1;
    return true;
  }
  return false;
}

// Offers a new row along the edge of the area left over once the frame's bars have taken their
// share, on a band 12 pixels deep inside that area.
bool CTkDragState::FindInnerEdge(CPoint pt) {
  CTkControlBar* pBar = m_pBar;
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  CRect rcFrame = WindowRectOf(pFrame);
  rcFrame.InflateRect(32, 32);
  // Rejects distant points before the layout query below has to run.
  if (!rcFrame.PtInRect(pt)) return false;
  CRect rcClient;
  pFrame->GetClientRect(&rcClient);
  CRect T;
  // Query mode calculates the left-over rectangle without moving a window. The result is in client
  // coordinates, hence the conversion before it meets the cursor position.
  RepositionFrameBars(pFrame, 0, 0xFFFF, AFX_IDW_PANE_FIRST, CWnd::reposQuery, &T, &rcClient, true);
  pFrame->ClientToScreen(&T);
  if (T.IsRectEmpty() || !T.PtInRect(pt)) return false;
  auto* pOwnDock = TkDockOf(pBar->m_pDockBar);
  const int nOwnRing = pOwnDock ? pOwnDock->m_nRingIndex : 0;
  for (int i = 0; i < 4; ++i) {
    if (!(pBar->m_dwDockStyle & kSides[i].dwAlign)) continue;
    CTkDockBar* pSide = TkDockOf(TkFindDockBar(pFrame, kSides[i].nID));
    if (pBar->DocksWhileDragging() && pBar->IsDocked() && pSide && pBar->m_pDockBar == pSide &&
        WindowRectOf(pSide).PtInRect(pt)) {
      m_nKind = kindNoChange;
      return true;
    }
    const bool bHorz = i < 2;
    // The outline covers at most three quarters of the left-over area: in an area 400 high, a bar
    // 350 high is shown 300 deep.
    const int nMaxDepth = (bHorz ? T.Height() : T.Width()) * 3 / 4;
    const int nDepth = std::min<int>(bHorz ? pBar->m_sizeHorzDocked.cy : pBar->m_sizeVertDocked.cx, nMaxDepth);
    CRect rc;
    bool bIn = false;
    switch (i) {
      case 0: bIn = pt.y < T.top + 12; rc = CRect(T.left, T.top, T.right, T.top + nDepth); break;
      case 1: bIn = pt.y >= T.bottom - 12; rc = CRect(T.left, T.bottom - nDepth, T.right, T.bottom); break;
      case 2: bIn = pt.x < T.left + 12; rc = CRect(T.left, T.top, T.left + nDepth, T.bottom); break;
      default: bIn = pt.x >= T.right - 12; rc = CRect(T.right - nDepth, T.top, T.right, T.bottom); break;
    }
    if (!bIn) continue;
    int nRing = 0;
    if (pSide) {
      CTkDockBar* pInnermost = pSide->GetInnermostRing();
      nRing = pInnermost->m_nRingIndex;
      bool bPerpendicularEmpty = true;
      for (int j = bHorz ? 2 : 0; j < (bHorz ? 4 : 2); ++j) {
        CTkDockBar* pOther = FindRingDockBar(pFrame, nRing, kSides[j].nID, false);
        if (pOther && !pOther->IsEmptyOfSlots()) bPerpendicularEmpty = false;
      }
      // Normally the row opens a ring one further in than the side's innermost. It joins the
      // innermost ring instead when that lies more than two rings inside the bar's own and has
      // nothing docked on the two perpendicular sides. From ring 1 with innermost ring 4, the
      // answer is 4 if those sides are empty, else 5.
      if (!(nRing - nOwnRing > 2 && bPerpendicularEmpty)) ++nRing;
    }
    m_nKind = kindInnerTop + i;
    m_rcOutline = rc;
    m_nRing = nRing;
    return true;
  }
  return false;
}

// Tries the 32-pixel bands inside the edges of the bar under the cursor. The half of a band nearer
// the edge means a place beside the target, the other half a split of the target itself.
bool CTkDragState::FindDockedTarget(CPoint pt, int minW, int minH) {
  CTkControlBar* pBar = m_pBar;
  std::vector<CTkControlBar*> found;
  pBar->GetFrameBars(found, 0x857C, pt);
  if (found.empty()) return false;
  CTkControlBar* pTarget = found.front();
  // Over itself the bar stays put; returning true ends the search, which would otherwise fall back
  // to a floating outline.
  if (pTarget == pBar) {
    m_nKind = kindNoChange;
    return true;
  }
  if (pBar->DocksWhileDragging() || !pTarget->m_pDockBar) return false;
  auto* pTargetDock = TkDockOf(pTarget->m_pDockBar);
  // A bar that cannot be resized in its row may join a docked target just in ring 0.
  if (!pBar->IsResizableInRow() && !(pTargetDock && pTargetDock->m_nRingIndex == 0)) return false;
  UINT nSide = UINT(pTarget->m_pDockBar->GetDlgCtrlID());
  // A target in a floating dock bar is treated as if docked at the top, so the bar needs the top
  // style to join it and the row is taken as horizontal.
  if (nSide == AFX_IDW_DOCKBAR_FLOAT) nSide = AFX_IDW_DOCKBAR_TOP;
  bool bAllowed = false;
  for (const SideInfo& side : kSides)
    if (side.nID == nSide) bAllowed = (pBar->m_dwDockStyle & side.dwAlign) != 0;
  if (!bAllowed) return false;
  const CRect R = WindowRectOf(pTarget);
  int nKind = kindFloat;
  bool bSplit = false;
  CRect rc;
  if (R.Width() >= minW && pBar->GetMinHeight() <= 64 && pTarget->GetMinHeight() <= 64) {
    if (pt.y >= R.top && pt.y < R.top + 32) {
      nKind = kindAbove;
      // With the target's top at 200, y from 200 to 215 gives a place above it and 216 to 231 a
      // split; the bottom, left and right bands mirror this.
      bSplit = pt.y >= R.top + 16;
      rc = CRect(R.left, R.top, R.right, R.top + R.Height() / 2);
    } else if (pt.y >= R.bottom - 32 && pt.y < R.bottom) {
      nKind = kindBelow;
      bSplit = pt.y < R.bottom - 16;
      rc = CRect(R.left, R.bottom - R.Height() / 2, R.right, R.bottom);
    }
  }
  if (nKind == kindFloat && R.Height() >= minH && pBar->GetMinWidth() <= 64 && pTarget->GetMinWidth() <= 64) {
    if (pt.x >= R.left && pt.x < R.left + 32) {
      nKind = kindLeftOf;
      bSplit = pt.x >= R.left + 16;
      rc = CRect(R.left, R.top, R.left + R.Width() / 2, R.bottom);
    } else if (pt.x >= R.right - 32 && pt.x < R.right) {
      nKind = kindRightOf;
      bSplit = pt.x < R.right - 16;
      rc = CRect(R.right - R.Width() / 2, R.top, R.right, R.bottom);
    }
  }
  if (nKind == kindFloat) return false;
  const bool bHorzDock = nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_BOTTOM;
  const CRect rcDock = WindowRectOf(pTarget->m_pDockBar);
  // A new row runs the full length of the dock bar, so its outline is stretched to match. The
  // comparisons depend on above and below being numbered before left and right, and on kindFloat
  // having been ruled out.
  if (!bSplit) {
    if (nKind <= kindBelow && bHorzDock) {
      rc.left = rcDock.left;
      rc.right = rcDock.right;
    } else if (nKind >= kindLeftOf && !bHorzDock) {
      rc.top = rcDock.top;
      rc.bottom = rcDock.bottom;
    }
  }
  // Dropping the split after the outline is computed leaves the outline at the target's own
  // extent, not the dock bar's.
  if (!pTarget->IsFloating() && pTarget->IsAloneInRow(false, false)) bSplit = false;
  // Just the extent along the row is checked: the left half of a target 300 wide offers 150, too
  // little for a bar that needs 160.
  if (bHorzDock ? rc.Width() < minW : rc.Height() < minH) return false;
  m_nKind = nKind;
  m_rcOutline = rc;
  m_pTarget = pTarget;
  SetSplit(bSplit);
  return true;
}

void CTkDragState::FindDropTarget(CPoint pt, bool bNoDock) {
  CTkControlBar* pBar = m_pBar;
  if (!pBar) return;
  if (pBar->UsesFrameworkDocking()) {
    FindFixedBarDropTarget(pt, bNoDock);
    return;
  }
  // Leaves before the fields are cleared, so the previous answer stands while such a bar is over
  // its own dock bar.
  if (pBar->DocksWhileDragging() && pBar->IsDocked() && WindowRectOf(pBar->m_pDockBar).PtInRect(pt)) return;
  m_rcOutline.SetRectEmpty();
  m_nKind = kindFloat;
  m_pTarget = nullptr;
  m_nRing = 0;
  SetSplit(false);
  // The floor of 8 pixels keeps a bar that reports no minimum from being offered a sliver.
  const int minW = std::max(pBar->GetMinWidth(), 8), minH = std::max(pBar->GetMinHeight(), 8);
  bool bDock = !bNoDock && !CtrlDown();
  // With the cursor still over the bar's own floating frame, docking is held back; otherwise a
  // small move of a frame lying across a docking edge would already choose that edge.
  if (bDock && pBar->IsFloating() && WindowRectOf(pBar->GetParentFrame()).PtInRect(pt) &&
      (IsContainer(pBar) || !pBar->DocksWhileDragging()))
    bDock = false;
  if (bDock) {
    // Floating targets come first because a floating frame can lie on top of the docking area,
    // where the edge bands beneath it would match too.
    if (pBar->IsResizableInRow() && !pBar->DocksWhileDragging() && FindFloatingTarget(pt, minW, minH)) return;
    if (FindOuterEdge(pt) || FindInnerEdge(pt) || FindDockedTarget(pt, minW, minH)) return;
  }
  SetFloatingOutline(pt);
}

// Does nothing without a window, so lpRectParam then keeps whatever the caller put there.
void RepositionFrameBars(CWnd* pWnd, UINT nFirst, UINT nLast, UINT nLeftOver, UINT nMode, LPRECT lpRectParam,
                         LPCRECT lpRectClient, bool bStretch) {
  if (pWnd && pWnd->m_hWnd)
    pWnd->RepositionBars(nFirst, nLast, nLeftOver, nMode, lpRectParam, lpRectClient, bStretch ? TRUE : FALSE);
}

// ---- The search for fixed-size bars ----

void RelayoutDockBarNow(CFrameWnd* pFrame, CDockBar* pDockBar) {
  // Tries to settle the change inside the dock bar and falls back on a full frame layout. The
  // latter is needed whenever the dock bar's thickness changes, and is also used when the dock bar
  // is hidden or absent.
  bool bAskedTwice = false;
  if (pDockBar && pDockBar->m_hWnd && pDockBar->IsWindowVisible()) {
    const CRect rcSaved = pDockBar->m_rectLayout;
    const BOOL bSavedQuery = pDockBar->m_bLayoutQuery;
    CRect rc = WindowRectOf(pDockBar);
    rc.OffsetRect(-rc.left, -rc.top);
    const UINT nID = UINT(pDockBar->GetDlgCtrlID());
    const bool bHorz = nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
    pDockBar->m_rectLayout = rc;
    pDockBar->m_bLayoutQuery = TRUE;
    const CSize size = pDockBar->CalcFixedLayout(FALSE, bHorz ? TRUE : FALSE);
    // The first call merely measured. If the thickness equals the window's, the frame's other
    // children are unaffected and a second call, with query mode off, places the bars. A dock bar
    // 52 high that still needs 52 is done here; one that now needs 78 goes to RecalcLayout.
    if ((bHorz ? size.cy : size.cx) == (bHorz ? rc.Height() : rc.Width())) {
      pDockBar->m_bLayoutQuery = FALSE;
      pDockBar->CalcFixedLayout(FALSE, bHorz ? TRUE : FALSE);
      bAskedTwice = true;
    }
    // Both members belong to the frame's own layout pass, so the borrowed values must not outlive
    // this call.
    pDockBar->m_rectLayout = rcSaved;
    pDockBar->m_bLayoutQuery = bSavedQuery;
  }
  if (!bAskedTwice && pFrame) pFrame->RecalcLayout();
}

void CTkDragState::FindFixedBarDropTarget(CPoint pt, bool bNoDock) {
  CTkControlBar* pBar = m_pBar;
  m_rcOutline.SetRectEmpty();
  CFrameWnd* pFrame = pBar->GetDockingFrame();
  if (!bNoDock && !CtrlDown() && pFrame) {
    CRect rcFrame = WindowRectOf(pFrame);
    CRect rcNear = rcFrame;
    rcNear.InflateRect(2 * ::GetSystemMetrics(SM_CXBORDER), 2 * ::GetSystemMetrics(SM_CYBORDER));
    if (rcNear.PtInRect(pt)) {
      CRect rcClient;
      pFrame->GetClientRect(&rcClient);
      pFrame->ClientToScreen(&rcClient);
      struct Candidate {
        CDockBar* pDock;
        CRect zone;
        int nFlags;
      } cands[4];
      for (int i = 0; i < 4; ++i) {
        CDockBar* pDock = TkFindDockBar(pFrame, kSides[i].nID);
        CRect zone;
        const bool bVisible = pDock && pDock->IsWindowVisible() && !WindowRectOf(pDock).IsRectEmpty();
        // A hidden or empty dock bar has no area to hit, so its zone starts as a zero-thickness
        // strip on the matching client edge.
        if (bVisible) {
          zone = WindowRectOf(pDock);
        } else {
          zone = rcClient;
          switch (i) {
            case 0: zone.bottom = zone.top; break;
            case 1: zone.top = zone.bottom; break;
            case 2: zone.right = zone.left; break;
            default: zone.left = zone.right; break;
          }
        }
        // Each zone reaches out to the frame's outer edge and 6 pixels inward. With the frame's
        // top at 100 and a dock bar from 150 to 176, the zone runs from 100 to 182.
        switch (i) {
          case 0: zone.top = rcFrame.top; zone.bottom += 6; break;
          case 1: zone.bottom = rcFrame.bottom; zone.top -= 6; break;
          case 2: zone.left = rcFrame.left; zone.right += 6; break;
          default: zone.right = rcFrame.right; zone.left -= 6; break;
        }
        // Flag bits: 1 the bar is docked here now, 2 the dock bar is visible, 4 (set below) the
        // cursor is too far away.
        cands[i] = {pDock, zone, (pDock && pDock == pBar->m_pDockBar ? 1 : 0) | (bVisible ? 2 : 0)};
      }
      // The side zones fit between top and bottom; taking the 6 pixels off again starts them at
      // the dock bar's real edge, 176 in the example above.
      for (int i = 2; i < 4; ++i) {
        cands[i].zone.top = cands[0].zone.bottom - 6;
        cands[i].zone.bottom = cands[1].zone.top + 6;
      }
      for (Candidate& c : cands) {
        CRect rcFar = c.zone;
        rcFar.InflateRect(12, 12);
        if (!rcFar.PtInRect(pt)) c.nFlags |= 4;
      }
      // The bar's present dock bar has first claim while the cursor is within 12 pixels of its
      // zone, so the bar does not jump to an overlapping neighbour near a corner. TryDockFixedBar
      // may move windows, so the search must stop at the first true.
      for (Candidate& c : cands)
        if (c.pDock && (c.nFlags & 1) && !(c.nFlags & 4) && TryDockFixedBar(pt, c.pDock)) return;
      // Visible dock bars are tried in the first pass, hidden or empty ones in the second.
      for (int nPass = 0; nPass < 2; ++nPass)
        for (Candidate& c : cands) {
          const bool bVisible = (c.nFlags & 2) != 0;
          if (!c.pDock || (c.nFlags & (1 | 4)) || bVisible != (nPass == 0)) continue;
          if (TryDockFixedBar(pt, c.pDock)) return;
        }
    }
  }
  FloatFixedBar(pt);
}

void CTkDragState::FloatFixedBar(CPoint pt) {
  CTkControlBar* pBar = m_pBar;
  // A row change noted in the previous state no longer applies once the bar floats.
  Previous().m_nRowMove = 0;
  const int t = std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height());
  pt.Offset(-t, -t / 2);
  if (pBar->IsFloating()) {
    CWnd* pMini = pBar->GetParentFrame();
    if (pMini && pMini->m_hWnd) {
      const CPoint corner(pt.x - pBar->m_ptGrabFloating.x, pt.y - pBar->m_ptGrabFloating.y);
      pMini->SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (!pBar->IsRowFiller()) pMini->BringWindowToTop();
      static_cast<CFrameWnd*>(pMini)->DelayRecalcLayout();
      // The framework's dock context keeps this point as the place for floating the bar the next
      // time.
      if (pBar->m_pDockContext) pBar->m_pDockContext->m_ptMRUFloatPos = corner;
    }
  } else {
    pBar->m_ptFloatPosition = pt;
    if (::GetCapture() != pBar->m_hWnd) pBar->CTkCaptureHolder::SetCapture(pBar->m_hWnd);
    pBar->FloatAt(pt.x, pt.y, CBRS_ALIGN_TOP);
    if (pBar->m_pDockContext) pBar->m_pDockContext->m_ptMRUFloatPos = pBar->m_ptFloatPosition;
  }
  // Floating gives the bar a new parent window, and the capture may be lost on the way; the drag
  // needs it to go on receiving mouse messages.
  if (pBar->m_hWnd && ::GetCapture() != pBar->m_hWnd) pBar->CTkCaptureHolder::SetCapture(pBar->m_hWnd);
}

namespace {

// The extent of a bar along a row as the fixed-size search counts it.
int ExtentInRow(CControlBar* pBar, bool bHorz, bool bMinimum) {
  auto* pTk = dynamic_cast<CTkControlBar*>(pBar);
  // The minimum counts just for toolkit bars that can shrink; other bars contribute their present
  // window length even when the minimum is asked for.
  if (bMinimum && pTk && pTk->IsFixedSizeBar() && !pTk->IsLayoutSizeFixed()) return pTk->MinRowExtent(bHorz);
  const CRect rc = WindowRectOf(pBar);
  return bHorz ? rc.Width() : rc.Height();
}

// Null entries in m_arrBars separate rows and entry 0 is a leading null, so counting starts at 1.
// In {null, A, B, null, C, null}, A and B are in row 0 and C in row 1. A bar that is not found
// gives 0.
int RowOf(CDockBar* pDock, CControlBar* pBar) {
  int nRow = 0;
  const int nPos = pDock->FindBar(pBar);
  for (int i = 1; i < nPos; ++i)
    if (!pDock->m_arrBars[i]) ++nRow;
  return nRow;
}

}  // namespace

// Handles three cases: a different dock bar, where the bar is docked under the cursor; the cursor
// outside the bar's row, where it changes rows; and the cursor inside the row, where it slides.
// True ends the search even if nothing moved; false lets the caller try other dock bars and
// finally float the bar.
bool CTkDragState::TryDockFixedBar(CPoint pt, CDockBar* pDock) {
  CTkControlBar* pBar = m_pBar;
  if (!(pDock->m_dwStyle & pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return false;
  m_nRowMove = 0;
  const UINT nID = UINT(pDock->GetDlgCtrlID());
  const bool bHorz = nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
  const CPoint grab = bHorz ? pBar->m_ptGrabHorz : pBar->m_ptGrabVert;
  CFrameWnd* pSite = pBar->GetDockingFrame();
  CTkDockBar* pTkDock = TkDockOf(pDock);
  if (pDock != pBar->m_pDockBar) {
    if (!pTkDock) return false;
    const CSize size = pBar->CalcFixedLayout(FALSE, bHorz ? TRUE : FALSE);
    const CRect rc(CPoint(pt.x - grab.x, pt.y - grab.y), size);
    // The remembered place belongs to the row being left, so it is dropped before docking, and the
    // records are renumbered once the bar is in its new row.
    pBar->ResetDockRecord();
    pTkDock->DockControlBar(pBar, &rc);
    if (pBar->IsRowFiller() && !pBar->IsAloneInRow(false, false)) pBar->MakeOwnRowFiller();
    pBar->RenumberRowDockRecords();
    if (pSite) pSite->RecalcLayout();
    return true;
  }
  std::vector<CControlBar*> row;
  CRect rcRow;
  pBar->GetRowBars(row, &rcRow);
  CRect rcDockClient;
  pDock->GetClientRect(&rcDockClient);
  const int nDockExtent = bHorz ? rcDockClient.Width() : rcDockClient.Height();
  int nRowExtent = 0;
  for (CControlBar* p : row) nRowExtent += ExtentInRow(p, bHorz, false);
  const bool bRowFull = nRowExtent >= nDockExtent;
  if (bHorz)
    rcRow.InflateRect(0, 1);
  else
    rcRow.InflateRect(1, 0);
  const int c = bHorz ? pt.y : pt.x;
  const int lo = bHorz ? rcRow.top : rcRow.left, hi = bHorz ? rcRow.bottom : rcRow.right;
  const bool bNearSide = nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_LEFT;
  // The band is 2 pixels narrower on the side facing the frame's edge. A row from 100 to 126,
  // widened to 99 to 127, holds the bar for y from 102 to 126 at the top and from 100 to 124 at
  // the bottom.
  const bool bInBand = bNearSide ? (lo + 2 < c && c < hi) : (lo < c && c < hi - 2);
  auto* pOuter = dynamic_cast<CTkDockOuterBar*>(pDock);
  if (!bInBand) {
    const int nDirection = c >= hi - (bNearSide ? 0 : 2) ? 1 : -1;
    // A bar that shares its row first gets a row of its own next to it; entering the neighbouring
    // row takes a later step, when the bar is alone.
    if (row.size() > 1) {
      pBar->ResetDockRecord();
      pTkDock->DockBarBesideRow(pBar, pBar, nDirection < 0);
      pBar->RenumberRowDockRecords();
      RelayoutDockBarNow(pSite, pDock);
      return true;
    }
    std::vector<CControlBar*> adjacent;
    CRect rcAdjacent;
    pBar->GetAdjacentRowBars(nDirection, adjacent, &rcAdjacent);
    if (adjacent.empty()) return true;  // no row beyond: the bar stays where it is
    int nAdjacent = 0, nAdjacentMin = pBar->MinRowExtent(bHorz);
    for (CControlBar* p : adjacent) {
      nAdjacent += ExtentInRow(p, bHorz, false);
      nAdjacentMin += ExtentInRow(p, bHorz, true);
    }
    bool bAdjacentFull = nAdjacent >= nDockExtent;
    // A full neighbour still counts as having room if its bars can shrink enough. In a dock bar
    // 800 long, neighbours filling 800 with minimums of 500, plus 120 for the dragged bar, make
    // 620, so it may join, unless its own row is full.
    if (bAdjacentFull && !bRowFull && nAdjacentMin < nDockExtent) bAdjacentFull = false;
    if (pBar->IsRowFiller() || bRowFull || bAdjacentFull) {
      const int nMid = bHorz ? rcAdjacent.CenterPoint().y : rcAdjacent.CenterPoint().x;
      // When the rows cannot merge, the bar's row moves past the neighbour as a whole, but not
      // until the cursor has crossed the neighbour's middle; earlier steps leave everything in
      // place.
      if (nDirection > 0 ? c > nMid : c < nMid) {
        MoveRowNextTo(pBar, adjacent.front());
        RelayoutDockBarNow(pSite, pDock);
      }
      return true;
    }
    if (pOuter) {
      CPoint ptClient(pt.x - grab.x, pt.y - grab.y);
      pDock->ScreenToClient(&ptClient);
      if (pOuter->MoveBarWithinRow(pBar, adjacent, bHorz ? ptClient.x : ptClient.y)) {
        pBar->RenumberRowDockRecords();
        RelayoutDockBarNow(pSite, pDock);
        return true;
      }
    }
    // No room in the neighbouring row: the bar's own dock bar is not tried again in this search,
    // so it docks elsewhere or floats.
    return false;
  }
  // Along the row.
  if (!pOuter) return true;
  CPoint ptClient(pt.x - grab.x, pt.y - grab.y);
  pDock->ScreenToClient(&ptClient);
  CRect rcBar = WindowRectOf(pBar);
  pDock->ScreenToClient(&rcBar);
  // How far the bar's leading edge must travel to keep the grabbed point under the cursor: cursor
  // at 340, grab offset 20 and bar at 300 give 20.
  const int nDelta = bHorz ? ptClient.x - rcBar.left : ptClient.y - rcBar.top;
  if (auto* pRecord = static_cast<CTkDockRecord*>(pBar->GetDockRecord())) {
    // A remembered place is discarded if flag bit 1 is set or, in a horizontal dock bar, if the
    // saved rectangle is as wide or as high as the whole dock bar. The empty record then makes
    // RenumberRow assign a fresh order before the slide.
    if (!pRecord->IsEmpty() && !pBar->IsLayoutSizeFixed() &&
        ((pRecord->nFlags & 1) ||
         (bHorz && (pRecord->rcSaved[2] - pRecord->rcSaved[0] >= rcDockClient.Width() ||
                    pRecord->rcSaved[3] - pRecord->rcSaved[1] >= rcDockClient.Height())))) {
      pBar->ResetDockRecord();
      pRecord->nFlags &= ~1u;
    }
    if (pRecord->IsEmpty()) pOuter->RenumberRow(pBar);
  }
  const int nRowBefore = RowOf(pDock, pBar);
  const CRect rcLayout = pDock->m_rectLayout;
  CRect rcWindow = WindowRectOf(pDock);
  // The slide runs with the dock bar's full window size as its layout rectangle; the frame's own
  // value is put back straight after.
  pDock->m_rectLayout = CRect(0, 0, rcWindow.Width(), rcWindow.Height());
  bool bChanged = false;
  pOuter->SlideBarInRow(pBar, nDelta, &bChanged);
  pDock->m_rectLayout = rcLayout;
  // The slide can wrap the bar into another row, so the row index is compared before and after; 1
  // records a horizontal dock bar, 2 a vertical one.
  if (RowOf(pDock, pBar) != nRowBefore) m_nRowMove = bHorz ? 1 : 2;
  return true;
}
