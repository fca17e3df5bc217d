/*
 * Records where a bar stood, as a tree in which a container's record owns the records of the bars
 * inside it, and puts the bars back from that tree. CaptureFromBar fills a record and Serialize
 * stores or loads it with its children. Restoring takes three passes in order: RestoreBar finds or
 * creates the bar and docks it, RestoreSizes writes the saved sizes again, and FinishRestore
 * settles containers and writes them a last time. The passes share m_pBar, which RestoreBar sets;
 * where it stayed null, the later passes skip the record and its children.
 */
#include "toolkit/bars/docking/TkBarPlacement.h"

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkDynControlBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"

namespace {

// Coordinates go through the archive as 32-bit integers, so the stored layout does not depend on
// the width of the platform's own coordinate types.
void WritePair(CArchive& ar, int32_t a, int32_t b) { ar << a << b; }
void ReadPoint(CArchive& ar, CPoint& pt) {
  int32_t x = 0, y = 0;
  ar >> x >> y;
  pt = CPoint(x, y);
}
void ReadSize(CArchive& ar, CSize& s) {
  int32_t cx = 0, cy = 0;
  ar >> cx >> cy;
  s = CSize(cx, cy);
}
void WriteRect(CArchive& ar, const CRect& rc) { ar << int32_t(rc.left) << int32_t(rc.top) << int32_t(rc.right) << int32_t(rc.bottom); }
void ReadRect(CArchive& ar, CRect& rc) {
  int32_t v[4] = {};
  for (int32_t& x : v) ar >> x;
  rc.SetRect(v[0], v[1], v[2], v[3]);
}

// Moves a floating frame that lies wholly off its monitor back onto the work area.
void KeepFrameOnMonitor(CWnd* pFrame) {
  CRect rc;
  pFrame->GetWindowRect(&rc);
  CRect rcKept;
  KeepRectOnMonitor(rcKept, rc, true);
  if (rcKept != rc)
    pFrame->SetWindowPos(nullptr, rcKept.left, rcKept.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

// Puts the fields back to defaults but leaves m_children alone; Clear deletes those first and then
// calls this. With m_nFlags at 0 the record has neither kind, so RestoreBar would do nothing with
// it.
void CTkBarPlacement::Reset() {
  m_nBarID = m_nDockBarID = AFX_IDW_DOCKBAR_FLOAT;
  m_nRingIndex = 0;
  m_nMRUWidth = 50;
  m_dwStyle = 0;
  m_nFlags = 0;
  m_dwMRUFloatStyle = 0;
  m_dwFloatingFrameStyle = 0x40000000;
  m_nHiddenExtent = 0;
  m_ptFloatPosition = m_ptMRUFloatPos = CPoint(0, 0);
  m_rcMRUDock.SetRectEmpty();
  m_rcFloatingFrame = m_rcBar = CRect(0, 0, 200, 200);
  m_sizeHorzDocked = CSize(200, 200);
  m_sizeVertDocked = CSize(300, 300);
  m_sizeFloating = CSize(200, 200);
  m_pBar = nullptr;
}

void CTkBarPlacement::Clear() {
  for (CTkBarPlacement* p : m_children) delete p;
  m_children.clear();
  Reset();
}

// The load half must read the fields in exactly the order and width in which the store half writes
// them, as the data carries no tags to resynchronise on. A new field therefore needs the same
// place in both halves.
void CTkBarPlacement::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << m_nBarID << m_nDockBarID << m_nRingIndex << m_nMRUWidth << m_dwStyle << m_nFlags << m_dwMRUFloatStyle;
    WritePair(ar, m_ptFloatPosition.x, m_ptFloatPosition.y);
    WritePair(ar, m_ptMRUFloatPos.x, m_ptMRUFloatPos.y);
    WriteRect(ar, m_rcMRUDock);
    WriteRect(ar, m_rcFloatingFrame);
    ar << m_dwFloatingFrameStyle << m_nHiddenExtent;
    WriteRect(ar, m_rcBar);
    WritePair(ar, m_sizeHorzDocked.cx, m_sizeHorzDocked.cy);
    WritePair(ar, m_sizeVertDocked.cx, m_sizeVertDocked.cy);
    WritePair(ar, m_sizeFloating.cx, m_sizeFloating.cy);
    ar << uint32_t(m_children.size());
    for (CTkBarPlacement* p : m_children) p->Serialize(ar);
    return;
  }
  Clear();
  ar >> m_nBarID >> m_nDockBarID >> m_nRingIndex >> m_nMRUWidth >> m_dwStyle >> m_nFlags >> m_dwMRUFloatStyle;
  ReadPoint(ar, m_ptFloatPosition);
  ReadPoint(ar, m_ptMRUFloatPos);
  ReadRect(ar, m_rcMRUDock);
  ReadRect(ar, m_rcFloatingFrame);
  ar >> m_dwFloatingFrameStyle >> m_nHiddenExtent;
  ReadRect(ar, m_rcBar);
  ReadSize(ar, m_sizeHorzDocked);
  ReadSize(ar, m_sizeVertDocked);
  ReadSize(ar, m_sizeFloating);
  uint32_t nChildren = 0;
  ar >> nChildren;
  for (uint32_t i = 0; i < nChildren; ++i) {
    auto* p = new CTkBarPlacement;
    // The child joins the list before it loads, so that if the archive throws, the parent already
    // owns it and Clear deletes it.
    m_children.push_back(p);
    p->Serialize(ar);
  }
}

void CTkBarPlacement::CaptureFromBar(CControlBar* pBar) {
  // Clearing first matters, since the flags below are only ever added with |= and would otherwise
  // mix with those of an earlier capture.
  Clear();
  CDockBar* pDock = pBar->m_pDockBar;
  m_nBarID = UINT(pBar->GetDlgCtrlID());
  m_nDockBarID = pDock ? UINT(pDock->GetDlgCtrlID()) : AFX_IDW_DOCKBAR_FLOAT;
  auto* pDockTk = dynamic_cast<CTkDockBar*>(pDock);
  // A ring index is kept only for a bar in one of the toolkit's dock bars that is not floating;
  // elsewhere it is 0.
  m_nRingIndex = pDockTk && !pDock->m_bFloating ? uint32_t(pDockTk->m_nRingIndex) : 0;
  if (pBar->IsVisible()) m_nFlags |= flagVisible;
  m_nMRUWidth = pBar->m_nMRUWidth;
  m_dwStyle = pBar->GetBarStyle();
  if (auto* pTk = dynamic_cast<CTkControlBar*>(pBar)) {
    m_nHiddenExtent = pTk->m_nHiddenExtent;
    m_ptFloatPosition = pTk->m_ptFloatPosition;
    m_sizeHorzDocked = pTk->m_sizeHorzDocked;
    m_sizeVertDocked = pTk->m_sizeVertDocked;
    m_sizeFloating = pTk->m_sizeFloating;
  }
  if (CDockContext* pContext = pBar->m_pDockContext) {
    m_rcMRUDock = pContext->m_rectMRUDockPos;
    m_dwMRUFloatStyle = pContext->m_dwMRUFloatStyle;
    m_ptMRUFloatPos = pContext->m_ptMRUFloatPos;
  }
  pBar->GetWindowRect(&m_rcBar);
  // The rectangle is in the dock bar's client coordinates, which is how RestoreBar hands it to
  // MoveWindow for bars in a container. Without a dock bar it stays in screen coordinates.
  if (pDock) pDock->ScreenToClient(&m_rcBar);
  auto* pDyn = dynamic_cast<CTkDynControlBar*>(pBar);
  if (!pDyn) {
    m_nFlags |= kindBar;
  } else {
    m_nFlags |= kindContainer;
    if (CTkDockDynBar* pInner = pDyn->m_pInnerDockBar) CaptureDockBarSlots(pInner, m_children, flagInContainer);
  }
  CWnd* pParentFrame = pBar->GetParentFrame();
  // The frame is saved when the bar sits in a frame other than its dock site and its dock bar's id
  // is not one of the frame dock bars'. RestoreBar then builds a new floating frame from this
  // rectangle and style.
  if (pBar->m_pDockSite && pDock && !TkIsFrameDockBarId(UINT(pDock->GetDlgCtrlID())) && pParentFrame &&
      pParentFrame != pBar->m_pDockSite) {
    m_nFlags |= flagOwnFloatingFrame;
    pParentFrame->GetWindowRect(&m_rcFloatingFrame);
    m_dwFloatingFrameStyle = pParentFrame->GetStyle();
  }
}

void CTkBarPlacement::CaptureDockBarSlots(CDockBar* pDockBar, std::vector<CTkBarPlacement*>& records,
                                          uint32_t nFlags) {
  bool bBreak = false;
  // Slot 0 is the leading null of the array, not a row break, so the walk starts at 1. A skipped
  // placeholder does not clear bBreak: with null, A, null, placeholder, B, the record of B is
  // still marked as starting a row. The records are allocated here and belong to the list's owner.
  for (int i = 1; i < pDockBar->m_arrBars.GetSize(); ++i) {
    void* p = pDockBar->m_arrBars[i];
    if (!p) {
      bBreak = true;
      continue;
    }
    if (CControlBar::IsPlaceHolder(p)) continue;
    auto* pRecord = new CTkBarPlacement;
    pRecord->CaptureFromBar(static_cast<CControlBar*>(p));
    pRecord->m_nFlags |= nFlags | (bBreak ? flagRowBreakBefore : 0);
    bBreak = false;
    records.push_back(pRecord);
  }
}

void CTkBarPlacement::WriteInto(CControlBar* pBar, bool bStyle) const {
  if (bStyle) pBar->SetBarStyle(m_dwStyle);
  if (auto* pTk = dynamic_cast<CTkControlBar*>(pBar)) {
    pTk->m_ptFloatPosition = m_ptFloatPosition;
    pTk->m_sizeHorzDocked = m_sizeHorzDocked;
    pTk->m_sizeVertDocked = m_sizeVertDocked;
    pTk->m_sizeFloating = m_sizeFloating;
    pTk->m_nHiddenExtent = m_nHiddenExtent;
  }
  pBar->m_nMRUWidth = m_nMRUWidth;
  if (CDockContext* pContext = pBar->m_pDockContext) {
    pContext->m_rectMRUDockPos = m_rcMRUDock;
    pContext->m_dwMRUFloatStyle = m_dwMRUFloatStyle;
    pContext->m_ptMRUFloatPos = m_ptMRUFloatPos;
  }
}

void CTkBarPlacement::RestoreBar(CFrameWnd* pFrame, CTkBarPlacement* pParent) {
  m_pBar = nullptr;
  CTkDockBar* pTarget = nullptr;
  auto* pParentDyn = pParent ? dynamic_cast<CTkDynControlBar*>(pParent->m_pBar) : nullptr;
  // A bar from a container goes to the inner dock bar of the parent's restored container; other
  // docked bars go to the saved ring of the frame's dock bar. A bar with its own floating frame
  // has no target here.
  if (m_nFlags & flagInContainer) {
    pTarget = pParentDyn ? pParentDyn->m_pInnerDockBar : nullptr;
  } else if (!(m_nFlags & flagOwnFloatingFrame)) {
    auto* pSide = dynamic_cast<CTkDockBar*>(TkFindDockBar(pFrame, m_nDockBarID));
    pTarget = pSide ? pSide->GetRing(int(m_nRingIndex)) : nullptr;
  }
  const UINT nKind = m_nFlags & kindMask;
  if (nKind == kindBar) {
    CControlBar* pBar = TkFindFrameBar(pFrame, m_nBarID);
    // Leaving with m_pBar null makes RestoreSizes and FinishRestore pass over this record.
    if (!pBar || !pTarget) return;
    m_pBar = pBar;
    pTarget->SetLayoutLocked(true);
    pTarget->DockControlBar(pBar);
    if (m_nFlags & flagInContainer) {
      auto* pTk = dynamic_cast<CTkControlBar*>(pBar);
      if (pTk) pTk->m_nTrackFlags |= CTkControlBar::trackUpdating;
      pBar->MoveWindow(&m_rcBar, FALSE);
      if (pTk) pTk->m_nTrackFlags &= BYTE(~CTkControlBar::trackUpdating);
    }
    pTarget->SetLayoutLocked(false);
    CPtrArray& slots = pTarget->m_arrBars;
    const int nPos = pTarget->FindBar(pBar);
    // Makes the break before the bar agree with the saved flag. With null, A, null, B and B not
    // marked, nPos is 3 and the null at 2 is removed, which puts B in A's row. At position 1 the
    // slot before is the leading null, which must stay.
    if (nPos > 1) {
      if ((m_nFlags & flagRowBreakBefore) && slots[nPos - 1])
        pTarget->InsertRowBreak(nPos);
      else if (!(m_nFlags & flagRowBreakBefore) && !slots[nPos - 1])
        slots.RemoveAt(nPos - 1);
    }
  } else if (nKind == kindContainer) {
    CTkMiniDockFrameWnd* pMini = nullptr;
    if (m_nFlags & flagOwnFloatingFrame) {
      pMini = new CTkMiniDockFrameWnd;
      if (!pMini->Create(pFrame, m_dwFloatingFrameStyle)) {
        delete pMini;
        AfxThrowResourceException();
      }
      CRect rc;
      // The saved rectangle may lie off the present work area, for instance after a change of
      // screen size, so it is moved back before use.
      KeepRectOnMonitor(rc, m_rcFloatingFrame, true);
      pMini->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    auto* pDyn = new CTkDynControlBar;
    pDyn->m_sizeHorzDocked = m_sizeHorzDocked;
    pDyn->m_sizeVertDocked = m_sizeVertDocked;
    pDyn->m_sizeFloating = m_sizeFloating;
    if (!pDyn->Create(nullptr, pFrame, m_nBarID, 0x40000F10) || !pDyn->m_pInnerDockBar) {
      if (pDyn->m_hWnd) pDyn->DestroyWindow();
      else delete pDyn;
      return;
    }
    pDyn->m_pDockSite = pFrame;
    pDyn->SetOwner(pFrame);
    pDyn->EnableDocking(CBRS_ALIGN_ANY);
    pFrame->AddControlBar(pDyn);
    pFrame->RemoveControlBar(pDyn->m_pInnerDockBar);
    // Must be set before the children are restored, because they find their inner dock bar through
    // the parent's m_pBar.
    m_pBar = pDyn;
    if (pMini) {
      pMini->m_wndDockBar.DockControlBar(pDyn);
    } else if (pTarget) {
      pTarget->SetLayoutLocked(true);
      pTarget->DockControlBar(pDyn);
      pTarget->SetLayoutLocked(false);
    }
    for (CTkBarPlacement* pChild : m_children) pChild->RestoreBar(pFrame, this);
  }
  if (!m_pBar) return;
  m_pBar->DelayShow((m_nFlags & flagVisible) ? TRUE : FALSE);
  if (auto* pMini = dynamic_cast<CMiniDockFrameWnd*>(m_pBar->GetParentFrame())) {
    KeepFrameOnMonitor(pMini);
    pMini->DelayRecalcLayout();
  }
  // Written after docking and showing, so that the saved style and sizes replace whatever those
  // steps left in the bar.
  WriteInto(m_pBar, true);
}

void CTkBarPlacement::RestoreSizes() {
  if (!m_pBar) return;
  // The style is left out here, since RestoreBar has already applied it.
  WriteInto(m_pBar, false);
  for (CTkBarPlacement* pChild : m_children) pChild->RestoreSizes();
}

void CTkBarPlacement::FinishRestore() {
  if (!m_pBar) return;
  if (auto* pDyn = dynamic_cast<CTkDynControlBar*>(m_pBar)) {
    if (pDyn->m_pInnerDockBar && pDyn->m_pDockSite) pDyn->m_pDockSite->RemoveControlBar(pDyn->m_pInnerDockBar);
    if (m_nFlags & flagOwnFloatingFrame)
      if (auto* pMini = dynamic_cast<CFrameWnd*>(pDyn->GetParentFrame())) pMini->RecalcLayout();
  }
  // The children finish before this bar's own values are written, and the frame's layout above has
  // run by then, so the saved sizes are the last ones set.
  for (CTkBarPlacement* pChild : m_children) pChild->FinishRestore();
  WriteInto(m_pBar, false);
}
