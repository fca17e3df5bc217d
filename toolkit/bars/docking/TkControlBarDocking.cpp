// CTkControlBar's docking operations: floating a bar, docking it into a dock bar or ring,
// joining it with another bar in a dynamic container, the double-click toggle, show/hide by
// command, and applying a drop computed by a drag.
#include <algorithm>
#include <vector>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/docking/TkDragState.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkDynControlBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"

namespace {

const UINT kRedrawAll = 0x78D;  // invalidate, erase, frame, all children, update now

CTkDockBar* AsTkDock(CWnd* pWnd) {
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTkDockBar)) ? static_cast<CTkDockBar*>(pWnd) : nullptr;
}

// Removes the bar's placeholder from the first dock bar of the frame that holds one.
void RemovePlaceHolderInFrame(CFrameWnd* pFrame, CControlBar* pBar) {
  if (!pFrame) return;
  // A placeholder slot holds the bar's id cast to a pointer, not an object, so the value to search
  // for is built the same way. It must not be dereferenced.
  auto* pId = reinterpret_cast<CControlBar*>(static_cast<UINT_PTR>(UINT(pBar->GetDlgCtrlID())));
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pDock = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (!pDock || !pDock->IsDockBar()) continue;
    auto* pDockBar = static_cast<CDockBar*>(pDock);
    if (pDockBar->FindBar(pId) > 0) {
      pDockBar->RemovePlaceHolder(pBar);
      return;
    }
  }
}

}  // namespace

// Skips dock bars, because a container can be created with a dock bar's id and the two would be
// confused. Bars without a window are passed over, and the first match in the frame's list wins.
// An id of 0 or a null frame finds nothing.
CControlBar* TkFindFrameBar(CFrameWnd* pFrame, UINT nID) {
  if (!pFrame || nID == 0) return nullptr;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (pBar && pBar->m_hWnd && !pBar->IsDockBar() && UINT(pBar->GetDlgCtrlID()) == nID) return pBar;
  }
  return nullptr;
}

// Finds the frame's own dock bar for a side, never an inner ring or the dock bar inside a
// container. Callers that want a ring take this result and ask it through GetRing.
CDockBar* TkFindDockBar(CFrameWnd* pFrame, UINT nID) {
  if (!pFrame || nID == 0) return nullptr;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (!pBar || !pBar->m_hWnd || !pBar->IsDockBar() || UINT(pBar->GetDlgCtrlID()) != nID) continue;
    // Inner rings and the dock bars inside containers share the ids of the frame's own.
    if (pBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar))) continue;
    if (CTkDockBar* pTk = AsTkDock(pBar); pTk && pTk->m_nRingIndex != 0) continue;
    return static_cast<CDockBar*>(pBar);
  }
  return nullptr;
}

// ---- Dock records ----

void CTkControlBar::ResetDockRecord() {
  // The record is overwritten in place rather than replaced, so a pointer to it stays valid. Bars
  // without a record are left alone.
  if (auto* pRecord = static_cast<CTkDockRecord*>(GetDockRecord())) {
    *pRecord = CTkDockRecord{};
    pRecord->nFlags = 1;
  }
}

void CTkControlBar::RenumberRowDockRecords() {
  if (GetDockRecord() && m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar)))
    static_cast<CTkDockOuterBar*>(m_pDockBar)->RenumberRow(this);
}

// ---- Floating and docking ----

CFrameWnd* CTkControlBar::CreateFloatingFrame(DWORD dwStyle) {
  auto* pFrame = new CTkMiniDockFrameWnd;
  // Does not return null: when the window cannot be created, the resource exception leaves the
  // function instead. Callers therefore use the result without a check.
  if (!pFrame->Create(m_pDockSite, dwStyle)) {
    delete pFrame;
    AfxThrowResourceException();
  }
  return pFrame;
}

bool CTkControlBar::FloatAt(int x, int y, DWORD dwStyle) {
  if (!m_hWnd || !m_pDockSite) return false;
  // Alone in a floating frame already: only the frame moves.
  if (m_pDockBar && m_pDockBar->m_bFloating && m_pDockBar->GetDockedCount() == 1) {
    if (auto* pMini = dynamic_cast<CFrameWnd*>(m_pDockBar->GetParent())) {
      pMini->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pMini->RecalcLayout(TRUE);
      pMini->UpdateWindow();
      m_ptFloatPosition = CPoint(x, y);
      return true;
    }
  }
  // A bar with dynamic sizing passes that on to its frame, and a left or right alignment becomes
  // top, because the frame is then laid out horizontally. CBRS_ALIGN_LEFT, for example, comes out
  // as CBRS_ALIGN_TOP with the dynamic bit added.
  if (m_dwStyle & CBRS_SIZE_DYNAMIC) {
    dwStyle |= CBRS_SIZE_DYNAMIC;
    if (dwStyle & (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)) {
      dwStyle &= ~(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT | CBRS_ALIGN_BOTTOM);
      dwStyle |= CBRS_ALIGN_TOP;
    }
  }
  CTkDockBar* pOldDock = AsTkDock(m_pDockBar);
  // A floating dock bar belongs to its frame and may go away with it when this bar leaves, so only
  // a dock bar at a frame's side is kept for tidying up below.
  if (pOldDock && pOldDock->m_bFloating) pOldDock = nullptr;
  // The window handles are taken now because docking elsewhere can destroy the old frame. Later
  // the handle is tested with IsWindow before the matching pointer is used, since the pointer
  // alone would not show that its object is gone.
  const HWND hOldDock = pOldDock ? pOldDock->m_hWnd : nullptr;
  CWnd* pOldFrame = GetParentFrame();
  const HWND hOldFrame = pOldFrame ? pOldFrame->m_hWnd : nullptr;

  auto* pMini = static_cast<CMiniDockFrameWnd*>(CreateFloatingFrame(dwStyle));
  pMini->SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!pMini->GetOwner()) pMini->SetOwner(m_pDockSite);
  // The flag is up just while the bar changes its dock bar, and is cleared before the new frame is
  // laid out.
  m_nTrackFlags |= trackUpdating;
  pMini->m_wndDockBar.DockControlBar(this);
  m_nTrackFlags &= BYTE(~trackUpdating);
  pMini->RecalcLayout(TRUE);
  // The frame appears only if the bar itself is visible, so floating a hidden bar does not leave
  // an empty frame on screen. SW_SHOWNA shows it without taking the activation.
  if (GetStyle() & WS_VISIBLE) {
    pMini->ShowWindow(SW_SHOWNA);
    pMini->UpdateWindow();
  }
  m_ptFloatPosition = CPoint(x, y);

  if (hOldDock && ::IsWindow(hOldDock)) pOldDock->OptimizeLayout();
  if (pOldFrame && pOldFrame != m_pDockSite && ::IsWindow(hOldFrame)) {
    static_cast<CFrameWnd*>(pOldFrame)->RecalcLayout();
    pOldFrame->RedrawWindow(nullptr, nullptr, kRedrawAll);
  }
  // The placeholder left in the old dock bar goes first, so that compacting the rings and the
  // layout after it both work on slots without it.
  RemovePlaceHolderInFrame(m_pDockSite, this);
  CompactDockBarRings(m_pDockSite);
  m_pDockSite->RecalcLayout();
  RepositionChild(-1, -1, true);
  return true;
}

// Docks the bar in a row of its own. Ring 0 means the frame's own dock bar and other numbers go
// through GetRing. A null pFrame falls back to the dock site, and if no dock bar is found, false
// is returned with nothing moved. With bRecalc false the caller has to lay out the frame.
bool CTkControlBar::DockInto(UINT nDockBarID, UINT nRing, CFrameWnd* pFrame, bool bRecalc) {
  if (!pFrame) pFrame = m_pDockSite;
  CTkDockBar* pDock = AsTkDock(TkFindDockBar(pFrame, nDockBarID));
  if (pDock && nRing != 0) pDock = pDock->GetRing(int(nRing));
  if (!pDock) return false;
  pDock->DockBarInOwnRow(this, true);
  if (bRecalc) pFrame->RecalcLayout();
  return true;
}

// Splits this bar's place between the two bars: a new container takes over its slot and both bars
// move into the container's inner dock bar, with pOther on the side nSide. This bar must already
// stand in a dock bar, while pOther may come from anywhere.
bool CTkControlBar::DockIntoDynamicBar(CTkControlBar* pOther, UINT nSide) {
  if (!pOther || !m_hWnd || !pOther->m_hWnd || !m_pDockBar || !m_pDockSite) return false;
  CRect rc;
  GetWindowRect(&rc);
  CRect rcThis = rc, rcOther = rc;
  const CPoint mid = rc.CenterPoint();
  // Each bar gets half of this bar's rectangle. If it runs from y = 0 to 100 and nSide is top,
  // mid.y is 50, so pOther takes 0 to 50 and this bar 50 to 100. An id that is not listed is
  // treated as right.
  switch (nSide) {
    case AFX_IDW_DOCKBAR_TOP: rcOther.bottom = rcThis.top = mid.y; break;
    case AFX_IDW_DOCKBAR_BOTTOM: rcThis.bottom = rcOther.top = mid.y; break;
    case AFX_IDW_DOCKBAR_LEFT: rcOther.right = rcThis.left = mid.x; break;
    default: rcThis.right = rcOther.left = mid.x; break;
  }
  const bool bStack = nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_BOTTOM;
  // Bars one above the other need a vertical dock bar to share a row, and bars side by side need a
  // horizontal one.
  const UINT nInnerID = bStack ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_TOP;

  auto* pDyn = new CTkDynControlBar;
  pDyn->m_sizeHorzDocked = m_sizeHorzDocked;
  pDyn->m_sizeVertDocked = m_sizeVertDocked;
  DWORD dwStyle = (GetStyle() | (m_dwStyle & CBRS_ALIGN_ANY)) & ~(CBRS_GRIPPER | CBRS_FLOATING);
  dwStyle |= CBRS_BORDER_ANY | CBRS_TOOLTIPS;
  // Nothing about the two bars has changed yet, so a failure here returns false with both still
  // docked where they were.
  if (!pDyn->Create(nullptr, m_pDockSite, nInnerID, dwStyle) || !pDyn->m_pInnerDockBar) {
    if (pDyn->m_hWnd) pDyn->DestroyWindow();
    else delete pDyn;
    return false;
  }
  CTkDockDynBar* pInner = pDyn->m_pInnerDockBar;
  CDockBar* pOldDock = m_pDockBar;
  CDockBar* pOtherOld = pOther->m_pDockBar;
  pDyn->m_pDockSite = m_pDockSite;
  pDyn->m_pDockBar = pOldDock;
  pDyn->EnableDocking(CBRS_ALIGN_ANY);
  const int nSlot = pOldDock->FindBar(this);
  // The container is put straight into the slot, which keeps the order of the row and its breaks.
  // This bar therefore needs no removal from the old dock bar later, unlike pOther.
  if (nSlot > 0) pOldDock->m_arrBars[nSlot] = pDyn;
  m_pDockBar = pInner;
  pOther->m_pDockBar = pInner;
  // In a floating frame the container is what floats now, so it takes the floating bit, while its
  // inner dock bar and the two bars lose theirs.
  if (pOldDock->m_bFloating) {
    pDyn->m_dwStyle |= CBRS_FLOATING;
    pInner->m_dwStyle &= ~CBRS_FLOATING;
  }

  // All three bars carry the flag through the reparenting and moving below. There is no return
  // before it is cleared again, and one added in between would leave it set.
  m_nTrackFlags |= trackUpdating;
  pOther->m_nTrackFlags |= trackUpdating;
  pDyn->m_nTrackFlags |= trackUpdating;
  m_dwStyle &= ~CBRS_FLOATING;
  pOther->m_dwStyle &= ~CBRS_FLOATING;
  // The container gets its parent first, then the two bars move into the inner dock bar.
  pDyn->SetParent(pOldDock);
  SetParent(pInner);
  pOther->SetParent(pInner);
  if (pOtherOld && pOtherOld != pInner) {
    CTkDockBar* pOtherTk = AsTkDock(pOtherOld);
    if (pOtherTk && !pOtherOld->m_bFloating)
      pOtherTk->RemoveControlBar(pOther);
    else
      pOtherOld->RemoveControlBar(pOther);
  }
  const bool bOtherFirst = nSide == AFX_IDW_DOCKBAR_TOP || nSide == AFX_IDW_DOCKBAR_LEFT;
  // Rebuilds the slots as a single row: leading null, first bar, second bar, closing null. For top
  // and left pOther comes first, otherwise this bar does.
  pInner->m_arrBars.RemoveAll();
  pInner->m_arrBars.Add(nullptr);
  pInner->m_arrBars.Add(bOtherFirst ? static_cast<CControlBar*>(pOther) : this);
  pInner->m_arrBars.Add(bOtherFirst ? static_cast<CControlBar*>(this) : pOther);
  pInner->m_arrBars.Add(nullptr);

  // Both docked sizes are set to the new half, so neither bar asks for its former full size
  // whichever way the row runs.
  m_sizeHorzDocked = m_sizeVertDocked = rcThis.Size();
  pOther->m_sizeHorzDocked = pOther->m_sizeVertDocked = rcOther.Size();
  pDyn->ScreenToClient(&rcThis);
  pDyn->ScreenToClient(&rcOther);
  MoveWindow(&rcThis, FALSE);
  pOther->MoveWindow(&rcOther, FALSE);
  pDyn->m_sizeFloating = rc.Size();
  CRect rcDyn = rc;
  pOldDock->ScreenToClient(&rcDyn);
  pDyn->MoveWindow(&rcDyn, FALSE);
  m_nTrackFlags &= BYTE(~trackUpdating);
  pOther->m_nTrackFlags &= BYTE(~trackUpdating);
  pDyn->m_nTrackFlags &= BYTE(~trackUpdating);

  CompactDockBarRings(m_pDockSite);
  // Asked for only after the reparenting, since the container may stand in the main frame or in a
  // floating one, and that frame is the one to lay out.
  auto* pParentFrame = dynamic_cast<CFrameWnd*>(pDyn->GetParentFrame());
  if (!pParentFrame) return true;
  pParentFrame->RecalcLayout();
  pParentFrame->RedrawWindow(nullptr, nullptr, kRedrawAll);
  pDyn->RepositionChild(-1, -1, true);
  pDyn->CreateNcButtons();
  pDyn->LayoutNcButtons();
  // A floating frame is also marked for another layout at idle time, in addition to the one just
  // made.
  if (pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)))
    pParentFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  return true;
}

bool CTkControlBar::ToggleDocking() {
  if (UsesFrameworkDocking()) {
    if (m_pDockContext) m_pDockContext->ToggleDocking();
    if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
    RecalcNonClient();
    return true;
  }
  // From here on the toggle works one way: a docked bar goes to its last floating position and a
  // floating one is refused. The dock bar id alone is not enough, since a bar in a container
  // inside a floating frame has the id of the inner dock bar; the frame test catches that case.
  if (GetDockBarId() == AFX_IDW_DOCKBAR_FLOAT) return false;
  CWnd* pParentFrame = GetParentFrame();
  if (pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) return false;
  return FloatAt(m_ptFloatPosition.x, m_ptFloatPosition.y, CBRS_ALIGN_TOP);
}

void CTkControlBar::UpdateVisibilityCmdUI(CCmdUI* pCmdUI, bool bAlways) {
  if (!pCmdUI) return;
  pCmdUI->Enable(TRUE);
  // Other bars have the command enabled but their check mark left untouched, unless bAlways is
  // set.
  if (UsesFrameworkDocking() || bAlways) pCmdUI->SetCheck(m_hWnd && (GetStyle() & WS_VISIBLE) ? 1 : 0);
}

bool CTkControlBar::ToggleBarByCommand(CFrameWnd* pFrame, UINT nID, bool bForce) {
  // Returns false when the frame has no such bar, so the caller can tell that the command was not
  // handled here. Bars outside the toolkit are shown or hidden at once, not delayed.
  CControlBar* pBar = TkFindFrameBar(pFrame, nID);
  if (!pBar) return false;
  if (pBar->IsKindOf(RUNTIME_CLASS(CTkControlBar)))
    static_cast<CTkControlBar*>(pBar)->ToggleVisible(bForce);
  else
    pFrame->ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) ? FALSE : TRUE, FALSE);
  return true;
}

void CTkControlBar::MakeOwnRowFiller() {
  CFrameWnd* pFrame = GetDockingFrame();
  if (!pFrame || !m_pDockBar) return;
  pFrame->RecalcLayout();
  CPtrArray& slots = m_pDockBar->m_arrBars;
  int nPos = m_pDockBar->FindBar(this);
  if (nPos <= 0) return;
  // The break after the bar goes in first, so nPos still points at the bar for the test before it.
  // With null, A, this, B, null the result is null, A, null, this, null, B, null. Breaks that are
  // already there are not doubled.
  if (nPos + 1 >= slots.GetSize() || slots[nPos + 1]) slots.InsertAt(nPos + 1, static_cast<void*>(nullptr));
  if (slots[nPos - 1]) slots.InsertAt(nPos, static_cast<void*>(nullptr));
  // The extent along the row is set far larger than a row can be, so that the layout gives the bar
  // whatever length there is.
  if (IsDockedHorizontally())
    m_sizeHorzDocked.cx = 0x7FFF;
  else
    m_sizeVertDocked.cy = 0x7FFF;
  pFrame->RecalcLayout();
}

// ---- Docking beside another bar and applying a drop ----

bool CTkControlBar::DockAtSide(CTkControlBar* pOther, bool bCross, bool bNear, CFrameWnd* pFrame, bool bRecalc) {
  if (!pOther) return false;
  // Describes the docking as a finished drag and lets ApplyDragState carry it out, so both ways of
  // docking share one path.
  CTkDragState state;
  state.Reset(this);
  // ApplyDragState turns down an idle state, and no real drag has run here to clear the flag.
  state.m_nFlags &= BYTE(~CTkDragState::flagIdle);
  state.m_pTarget = pOther;
  // The bar's present rectangle serves as the outline, so the drop uses its current size.
  if (m_hWnd) GetWindowRect(&state.m_rcOutline);
  int nKind;
  bool bSplit;
  // Kinds 1 to 4 are above, below, left of and right of the target. Without bCross, bNear picks
  // the side facing the middle of the frame: below (2) in the top dock bar, above (1) in the
  // bottom one, right (4) in the left one and left (3) in the right one. With bCross it picks left
  // or above.
  switch (GetDockBarId()) {
    case AFX_IDW_DOCKBAR_TOP:
      nKind = bCross ? (bNear ? 3 : 4) : (bNear ? 2 : 1);
      bSplit = bCross;
      break;
    case AFX_IDW_DOCKBAR_BOTTOM:
      nKind = bCross ? (bNear ? 3 : 4) : (bNear ? 1 : 2);
      bSplit = bCross;
      break;
    case AFX_IDW_DOCKBAR_LEFT:
      nKind = bCross ? (bNear ? 1 : 2) : (bNear ? 4 : 3);
      bSplit = !bCross;
      break;
    case AFX_IDW_DOCKBAR_RIGHT:
      nKind = bCross ? (bNear ? 1 : 2) : (bNear ? 3 : 4);
      bSplit = !bCross;
      break;
    default:
      nKind = bCross ? (bNear ? 1 : 2) : (bNear ? 3 : 4);
      bSplit = true;
      break;
  }
  state.m_nKind = nKind;
  state.SetSplit(bSplit);
  const bool bResult = ApplyDragState(state);
  if (!pFrame) pFrame = m_pDockSite;
  if (pFrame) {
    if (bRecalc)
      pFrame->RecalcLayout();
    else
      pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  }
  return bResult;
}

// Carries out the drop that a drag, or DockAtSide, has described. Each kind first sets the docked
// sizes from the outline and then docks, so that the new layout starts from those sizes. True
// means the drop was handled, even if nothing moved; an idle state, a bar under the framework's
// docking or an unlisted kind gives false.
bool CTkControlBar::ApplyDragState(CTkDragState& state) {
  if (state.IsIdle() || UsesFrameworkDocking()) return false;
  CFrameWnd* pSite = GetDockingFrame();
  if (!pSite) return false;
  CTkControlBar* pTarget = state.m_pTarget;
  const CRect rcOut = state.m_rcOutline;
  const bool bHadDockBar = m_pDockBar != nullptr;
  CWnd* pOldFrame = GetParentFrame();
  // Taken before the bar moves, because the drop may destroy the floating frame it came from.
  const HWND hOldFrame = pOldFrame ? pOldFrame->m_hWnd : nullptr;
  bool bRefreshFrame = false;
  const int nKind = state.m_nKind;

  if (nKind == CTkDragState::kindFloat) {
    if (!IsFloating() && m_pDockBar) {
      const bool h = IsHorzRow();
      // Looks for a bar to inherit the space this one leaves in its row: the next visible
      // resizable bar, or failing that the nearest one before it. This has to happen while the bar
      // is still in the row.
      auto* pHeir = TkBarInSlot(FindRowNeighbour(this, true, true, true));
      for (auto* p = pHeir; p && !p->IsVisible();) {  // the next visible resizable bar
        pHeir = TkBarInSlot(FindRowNeighbour(p, true, true, true));
        p = pHeir;
      }
      if (!pHeir) {
        for (auto* p = TkBarInSlot(FindRowNeighbour(this, false, true, true)); p;
             p = TkBarInSlot(FindRowNeighbour(p, false, true, true)))
          if (p->IsVisible()) {
            pHeir = p;
            break;
          }
      }
      // The heir grows by the length of the leaving bar along the row: a bar 150 wide that leaves
      // a neighbour of 200 makes it 350, and the row stays filled.
      if (pHeir) {
        CRect rc;
        GetWindowRect(&rc);
        if (h)
          pHeir->m_sizeHorzDocked.cx += rc.Width();
        else
          pHeir->m_sizeVertDocked.cy += rc.Height();
      }
    }
    CRect rcFrame;
    pSite->GetWindowRect(&rcFrame);
    const CPoint pt(rcOut.left - rcFrame.left, rcOut.top - rcFrame.top);
    FloatAt(pt.x, pt.y, CBRS_ALIGN_TOP);
    if (m_pDockContext) m_pDockContext->m_ptMRUFloatPos = pt;
    if (DocksWhileDragging())
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    else
      pSite->RecalcLayout();
    return true;
  }
  if (nKind == CTkDragState::kindNoChange) {
    pSite->DelayRecalcLayout();
    return true;
  }

  if (nKind >= CTkDragState::kindAbove && nKind <= CTkDragState::kindRightOf) {
    if (!pTarget || !pTarget->m_pDockBar) return false;
    CDockBar* pTDock = pTarget->m_pDockBar;
    CTkDockBar* pTTk = AsTkDock(pTDock);
    const bool bVertKinds = nKind <= CTkDragState::kindBelow;  // above / below
    const bool bTargetHorz = pTarget->IsHorzRow();
    // Above/below in a column (or left/right in a horizontal row): into the target's own row.
    const bool bIntoRow = bVertKinds ? !bTargetHorz : bTargetHorz;
    // There are three ways to dock beside a target: share its place in a new container, join its
    // row, or take a new row next to it. A floating dock bar is not joined directly and falls
    // through to the third.
    if (state.IsSplit()) {
      const UINT nSide = nKind == 1 ? AFX_IDW_DOCKBAR_TOP : nKind == 2 ? AFX_IDW_DOCKBAR_BOTTOM
                         : nKind == 3 ? AFX_IDW_DOCKBAR_LEFT : AFX_IDW_DOCKBAR_RIGHT;
      // The call is made on the target, because its rectangle is the one that is halved; this bar
      // comes in as the other one.
      if (!pTarget->DockIntoDynamicBar(this, nSide)) return false;
    } else if (bIntoRow && !pTDock->m_bFloating && pTTk) {
      // Along the row both bars take the outline's extent, and across it this bar takes over the
      // target's. An outline 80 high in a column gives both bars a height of 80.
      if (bVertKinds) {
        pTarget->m_sizeVertDocked.cy = m_sizeVertDocked.cy = rcOut.Height();
        m_sizeVertDocked.cx = pTarget->m_sizeVertDocked.cx;
      } else {
        pTarget->m_sizeHorzDocked.cx = m_sizeHorzDocked.cx = rcOut.Width();
        m_sizeHorzDocked.cy = pTarget->m_sizeHorzDocked.cy;
      }
      pTTk->DockControlBar(this, &rcOut);
      bRefreshFrame = true;
    } else {
      if (!pTTk) return false;
      std::vector<CControlBar*> row;
      pTarget->GetRowBars(row);
      // The resizable bars of the target's row take the outline's thickness, so that the row has
      // one common depth. Fixed-size bars keep theirs, and this bar gets its size separately
      // below.
      for (CControlBar* p : row) {
        CTkControlBar* pTk = TkBarInSlot(p);
        if (!pTk || pTk == this || pTk->IsFixedSizeBar()) continue;
        if (bVertKinds)
          pTk->m_sizeHorzDocked.cy = rcOut.Height();
        else
          pTk->m_sizeVertDocked.cx = rcOut.Width();
      }
      (bVertKinds ? m_sizeHorzDocked : m_sizeVertDocked) = rcOut.Size();
      pTTk->DockBarBesideRow(this, pTarget, nKind == CTkDragState::kindAbove || nKind == CTkDragState::kindLeftOf);
    }
  } else if (nKind >= CTkDragState::kindInnerTop && nKind <= CTkDragState::kindInnerRight) {
    static const UINT kSide[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};
    // The index works only while the kinds stay consecutive in the order top, bottom, left, right,
    // matching the table.
    const UINT nSide = kSide[nKind - CTkDragState::kindInnerTop];
    if (nKind <= CTkDragState::kindInnerBottom)
      m_sizeHorzDocked.cy = rcOut.Height();
    else
      m_sizeVertDocked.cx = rcOut.Width();
    CTkDockBar* pDock = AsTkDock(TkFindDockBar(pSite, nSide));
    if (pDock && state.m_nRing != 0) pDock = pDock->GetRing(state.m_nRing);
    if (!pDock) return false;
    pDock->DockBarInOwnRow(this, true);
    bRefreshFrame = true;
  } else if (nKind >= CTkDragState::kindOuterTop && nKind <= CTkDragState::kindOuterRight) {
    static const UINT kSide[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                  AFX_IDW_DOCKBAR_RIGHT};
    const UINT nSide = kSide[nKind - CTkDragState::kindOuterTop];
    CTkDockBar* pDock = AsTkDock(TkFindDockBar(pSite, nSide));
    if (!pDock) return false;
    if (nKind >= CTkDragState::kindOuterLeft) pDock->InsertRingInside();
    CTkDockBar* pRing = pDock->GetRing(1);
    // Without a ring 1 the drop ends with false. Top and bottom need it to exist already, while
    // left and right have asked for a ring to be inserted first.
    if (!pRing) return false;
    pRing->DockBarInOwnRow(this, false);
    bRefreshFrame = true;
  } else {
    return false;
  }

  // Only a bar that was docked before leaves something to tidy up. The old frame is laid out again
  // if it is not the dock site and its window still exists.
  if (bHadDockBar) {
    CompactDockBarRings(pSite);
    pSite->RecalcLayout();
    if (pOldFrame && pOldFrame != pSite && ::IsWindow(hOldFrame)) {
      static_cast<CFrameWnd*>(pOldFrame)->RecalcLayout();
      pOldFrame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
  }
  // Moves and resizes nothing; SWP_FRAMECHANGED makes the window work out its non-client area
  // again, which may differ at the new side.
  if (bRefreshFrame && m_hWnd)
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return true;
}
