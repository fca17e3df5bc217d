/*
 * Holds one step of a bar drag: the bar, the kind of drop, the target and the outline. Reset ties
 * a state to a bar, and FindDropTarget fills in the outline for a mouse point. Previous, Current
 * and InStep each hand out one object shared by the whole program, so two drags cannot keep
 * separate states there.
 */
#include "toolkit/bars/TkDragState.h"

#include <algorithm>

#include "toolkit/bars/TkControlBar.h"

void CTkDragState::Reset(CTkControlBar* pBar) {
  m_nFlags = flagIdle;
  m_nKind = kindFloat;
  m_nRowMove = 0;
  m_nRing = 0;
  m_rcOutline.SetRectEmpty();
  m_pBar = pBar;
  m_pTarget = nullptr;
}

// Only flagIdle and flagSplit are taken over; the other flag bits of this state stay as they are.
void CTkDragState::CopyFrom(const CTkDragState& other) {
  m_nFlags = BYTE((m_nFlags & ~(flagIdle | flagSplit)) | (other.m_nFlags & (flagIdle | flagSplit)));
  m_nKind = other.m_nKind;
  m_nRowMove = other.m_nRowMove;
  m_nRing = other.m_nRing;
  m_rcOutline = other.m_rcOutline;
  m_pBar = other.m_pBar;
  m_pTarget = other.m_pTarget;
}

// m_nRowMove is not compared, so two states that differ only in it count as the same.
bool CTkDragState::IsSameAs(const CTkDragState& other) const {
  return (m_nFlags & (flagIdle | flagSplit)) == (other.m_nFlags & (flagIdle | flagSplit)) &&
         m_nKind == other.m_nKind && m_nRing == other.m_nRing && m_rcOutline == other.m_rcOutline &&
         m_pBar == other.m_pBar && m_pTarget == other.m_pTarget;
}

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

// Stays (0, 0) when the bar has no docking frame with a window.
static CPoint FrameOrigin(CTkControlBar* pBar) {
  CRect rc(0, 0, 0, 0);
  if (CFrameWnd* pFrame = pBar->GetDockingFrame(); pFrame && pFrame->m_hWnd) pFrame->GetWindowRect(&rc);
  return rc.TopLeft();
}

// Needs a bar in m_pBar. The point is relative to the docking frame's corner, whose screen
// position is added last: point (50, 40), grab (10, 5) and frame (200, 100) put a bar that is not
// floating at (240, 135).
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
    // The shorter side is the caption's thickness whichever way it runs; 16 moves the outline 16
    // left and 8 up.
    const int t = std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height());
    rc.OffsetRect(-t, -t / 2);
    rc.OffsetRect(origin);
    m_rcOutline = rc;
  } else {
    CRect rc(pt, pBar->m_sizeFloating);
    rc.OffsetRect(-pBar->m_ptGrabFloating);
    rc.OffsetRect(origin);
    m_rcOutline = rc;
  }
}

void CTkDragState::FindDropTarget(CPoint pt, bool /*bNoDock*/) {
  if (!m_pBar) return;
  m_rcOutline.SetRectEmpty();
  m_nKind = kindFloat;
  m_pTarget = nullptr;
  SetFloatingOutline(pt);
}
