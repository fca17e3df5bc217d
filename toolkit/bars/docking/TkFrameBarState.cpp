/*
 * Captures a frame's docking layout, streams it and rebuilds it. Capture splits the bars between
 * two stores: placements for containers and inner rings, and the framework's dock state with size
 * records for the rest. Serialize writes both behind a signature, version words and the window
 * placement, and reads them back in the same order. Apply first parks the present bars, then
 * restores placements and dock state in interleaved steps, because each depends on where the other
 * has put the bars. SerializeFrameBarState ties these together for one archive.
 */
#include "toolkit/bars/docking/TkFrameBarState.h"

#include <algorithm>
#include <cstdio>

#include "platform/afx/AfxRes.h"
#include "toolkit/bars/docking/TkBarPlacement.h"
#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockDynBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkDynControlBar.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"
#include "toolkit/menus/commands/TkCommandManager.h"

IMPLEMENT_DYNAMIC(CTkFrameBarState, CObject)

namespace {

bool IsDyn(CWnd* pWnd) { return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CTkDynControlBar)); }

// Returns a copy of the frame's list, so callers can dock or float bars while they walk it without
// upsetting the list position.
std::vector<CControlBar*> FrameBars(CFrameWnd* pFrame) {
  std::vector<CControlBar*> bars;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;)
    if (auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos))) bars.push_back(pBar);
  return bars;
}

bool IsMiniFrame(CWnd* pWnd) { return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)); }

// Pairs go through fixed 32-bit integers, horizontal value first, so that a point or a size takes
// eight bytes in the stream whatever the width of the platform's own fields.
void WritePair(CArchive& ar, const CPoint& pt) { ar << int32_t(pt.x) << int32_t(pt.y); }
void WritePair(CArchive& ar, const CSize& s) { ar << int32_t(s.cx) << int32_t(s.cy); }
void ReadPair(CArchive& ar, CPoint& pt) {
  int32_t x = 0, y = 0;
  ar >> x >> y;
  pt = CPoint(x, y);
}
void ReadPair(CArchive& ar, CSize& s) {
  int32_t cx = 0, cy = 0;
  ar >> cx >> cy;
  s = CSize(cx, cy);
}

// Takes the containers out of a dock bar's saved slots (a row left empty goes with them).
void DropContainerSlots(CDockBar* pDock, CControlBarInfo* pInfo) {
  // The first loop marks the slots and the second removes them, because the indexes of the two
  // arrays agree only until the first removal. Going backwards keeps the indexes still to be
  // visited valid. With a container X in a row of its own, {0, 5, 0, X, 0} first becomes {0, 5, 0,
  // 0}; the two neighbouring zeros then mark an empty row, and one goes, leaving {0, 5, 0}.
  CPtrArray& ids = pInfo->m_arrBarID;
  for (int i = 1; i < pDock->m_arrBars.GetSize() && i < ids.GetSize(); ++i)
    if (IsDyn(pDock->GetDockedControlBar(i))) ids[i] = reinterpret_cast<void*>(UINT_PTR(0xFFFFFFFF));
  for (int i = int(ids.GetSize()) - 1; i >= 1; --i) {
    if (ids[i] != reinterpret_cast<void*>(UINT_PTR(0xFFFFFFFF))) continue;
    ids.RemoveAt(i);
    if (i < ids.GetSize() && !ids[i] && !ids[i - 1]) ids.RemoveAt(i);
  }
}

// The bar a saved record names: a frame dock bar for the ids of the four sides, else a bar
// that is not a dock bar (a tool bar may carry the floating dock bar's id).
CControlBar* SavedBar(CFrameWnd* pFrame, UINT nID) {
  if (nID >= AFX_IDW_DOCKBAR_TOP && nID <= AFX_IDW_DOCKBAR_BOTTOM) return TkFindDockBar(pFrame, nID);
  return TkFindFrameBar(pFrame, nID);
}

// While the framework rebuilds a dock bar's slots from ids it takes the first bar of the frame's
// list with each id: the dock bars go to the end of the list meanwhile, so that a bar that shares
// an id with a dock bar is found first.
class DockBarsLast {
 public:
  explicit DockBarsLast(CFrameWnd* pFrame) : m_list(pFrame->m_listControlBars) {
    for (POSITION pos = m_list.GetHeadPosition(); pos;) m_saved.push_back(m_list.GetNext(pos));
    m_list.RemoveAll();
    // Two passes keep the relative order inside each group: with dock bars D1, D2 and other bars
    // T1, T2, the list {D1, T1, D2, T2} becomes {T1, T2, D1, D2}.
    for (int pass = 0; pass < 2; ++pass)
      for (void* p : m_saved)
        if (static_cast<CControlBar*>(p)->IsDockBar() == (pass == 1)) m_list.AddTail(p);
  }
  ~DockBarsLast() {
    // Bars listed meanwhile keep their place at the end.
    std::vector<void*> added;
    for (POSITION pos = m_list.GetHeadPosition(); pos;) {
      void* p = m_list.GetNext(pos);
      if (std::find(m_saved.begin(), m_saved.end(), p) == m_saved.end()) added.push_back(p);
    }
    std::vector<void*> kept;
    // Bars that left the list meanwhile stay out; putting their saved pointers back could list a
    // bar that has been destroyed.
    for (void* p : m_saved)
      if (m_list.Find(p)) kept.push_back(p);
    m_list.RemoveAll();
    for (void* p : kept) m_list.AddTail(p);
    for (void* p : added) m_list.AddTail(p);
  }

 private:
  CPtrList& m_list;
  std::vector<void*> m_saved;
};

const uint32_t kFullVersionWord = 0x02020201;
// The loader compares this word alone; the full version word is read and passed over.
const uint32_t kShortVersionWord = 0x202;

}  // namespace

// ---- Size records ----

void CTkBarSizeInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << uint16_t((m_nFlags & flagFloating) ? 1 : 0) << m_nBarID;
    WritePair(ar, m_ptFloatPosition);
    WritePair(ar, m_sizeHorzDocked);
    WritePair(ar, m_sizeVertDocked);
    WritePair(ar, m_sizeFloating);
    // An order of zero stands for a bar without a dock record. It is stored as a single flag word,
    // and the reading branch must skip exactly the same fields or the rest of the stream shifts.
    const bool bEmpty = m_dockRecord.nOrder == 0;
    ar << uint16_t(bEmpty ? 1 : 0);
    if (!bEmpty) {
      ar << m_dockRecord.nOrder;
      for (int32_t v : m_dockRecord.rcSaved) ar << v;
      ar << m_dockRecord.nPrefHorz << m_dockRecord.nPrefVert << m_dockRecord.nFlags;
    }
    return;
  }
  uint16_t nFloating = 0, nEmpty = 0;
  ar >> nFloating >> m_nBarID;
  m_nFlags = nFloating ? flagFloating : 0;
  ReadPair(ar, m_ptFloatPosition);
  ReadPair(ar, m_sizeHorzDocked);
  ReadPair(ar, m_sizeVertDocked);
  ReadPair(ar, m_sizeFloating);
  ar >> nEmpty;
  // Reset before the flag is looked at, so an empty record comes out with zero order and flags of
  // 1 rather than with values left from earlier use of the object.
  m_dockRecord = CTkDockRecord{};
  m_dockRecord.nFlags = 1;
  if (!nEmpty) {
    ar >> m_dockRecord.nOrder;
    for (int32_t& v : m_dockRecord.rcSaved) ar >> v;
    ar >> m_dockRecord.nPrefHorz >> m_dockRecord.nPrefVert >> m_dockRecord.nFlags;
  }
}

// ---- The state ----

CTkFrameBarState::CTkFrameBarState(CFrameWnd* pFrame) : m_pFrame(pFrame), m_pDockState(new CDockState) {
  // The length field has to be filled in before GetWindowPlacement is called on this structure,
  // which is why it is set again after each wipe.
  memset(&m_placement, 0, sizeof m_placement);
  m_placement.length = sizeof m_placement;
}

CTkFrameBarState::~CTkFrameBarState() {
  Clear();
  delete m_pDockState;
}

void CTkFrameBarState::Clear() {
  memset(&m_placement, 0, sizeof m_placement);
  m_placement.length = sizeof m_placement;
  m_pDockState->Clear();
  // The placements are owned by this object through raw pointers. The dock state is only emptied
  // here and lives until the destructor.
  for (CTkBarPlacement* p : m_placements) delete p;
  m_placements.clear();
  m_sizes.clear();
}

void CTkFrameBarState::AddDockBarPlacements(CDockBar* pDockBar) {
  CTkBarPlacement::CaptureDockBarSlots(pDockBar, m_placements, 0);
}

void CTkFrameBarState::AddFloatingPlacement(CFrameWnd* pFloatingFrame) {
  // A frame of another kind has no dock bar member to read, so it adds nothing.
  auto* pMini = dynamic_cast<CMiniDockFrameWnd*>(pFloatingFrame);
  if (pMini) AddDockBarPlacements(&pMini->m_wndDockBar);
}

void CTkFrameBarState::Capture() {
  Clear();
  // Comes before any record is taken, so that the ring indexes tested and saved below are the ones
  // this call leaves behind.
  CompactDockBarRings(m_pFrame);
  ::GetWindowPlacement(m_pFrame->m_hWnd, &m_placement);
  for (CControlBar* pBar : FrameBars(m_pFrame)) {
    if (!pBar->m_hWnd) continue;
    // A floating container is saved through its whole floating frame. A frame dock bar in an inner
    // ring (index not 0) has all its slots saved; one in ring 0 gives up just its containers.
    if (pBar->IsFloating() && !pBar->IsDockBar() && IsDyn(pBar)) {
      AddFloatingPlacement(static_cast<CFrameWnd*>(pBar->GetParentFrame()));
    } else if (pBar->IsKindOf(RUNTIME_CLASS(CTkDockBar)) && !pBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar)) &&
               !IsMiniFrame(pBar->GetParentFrame())) {
      if (static_cast<CTkDockBar*>(pBar)->m_nRingIndex != 0) {
        AddDockBarPlacements(static_cast<CDockBar*>(pBar));
      } else {
        // The framework's record of a frame dock bar cannot hold a container (its id is a dock
        // bar's): containers there travel as placements, so that their bars are not lost.
        auto* pDock = static_cast<CDockBar*>(pBar);
        for (int i = 1; i < pDock->m_arrBars.GetSize(); ++i) {
          CControlBar* pSlot = pDock->GetDockedControlBar(i);
          if (!IsDyn(pSlot)) continue;
          auto* pRecord = new CTkBarPlacement;
          pRecord->CaptureFromBar(pSlot);
          m_placements.push_back(pRecord);
        }
      }
    }
  }
  // Runs last and passes over containers, bars inside them and bars of inner rings, so what was
  // taken as a placement above is not also recorded as framework state.
  CaptureDockState(m_pFrame, *m_pDockState, m_sizes);
}

void CaptureDockState(CFrameWnd* pFrame, CDockState& state, std::vector<CTkBarSizeInfo>& sizes) {
  state.Clear();
  sizes.clear();
  for (CControlBar* pBar : FrameBars(pFrame)) {
    if (!pBar->m_hWnd) continue;
    if (IsDyn(pBar) || pBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar))) continue;
    if (pBar->IsDockBar() && !pBar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar))) {
      // The floating dock bars of floating frames stay: the framework keeps floating bars there,
      // unless the frame holds a container.
      const bool bFloatingDock = UINT(pBar->GetDlgCtrlID()) == AFX_IDW_DOCKBAR_FLOAT;
      if (!bFloatingDock) continue;
      // The kind of floating frame is told by the first child window of its dock bar. The
      // permanent handle lookup gives null for a window without a lasting object, which IsDyn
      // accepts.
      HWND hFirst = ::GetWindow(pBar->m_hWnd, GW_CHILD);
      if (hFirst && IsDyn(CWnd::FromHandlePermanent(hFirst))) continue;
    }
    if (pBar->m_pDockBar && pBar->m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockDynBar))) continue;
    if (pBar->IsKindOf(RUNTIME_CLASS(CTkDockBar)) && static_cast<CTkDockBar*>(pBar)->m_nRingIndex != 0) continue;
    CSize sizeCorrected(0, 0);
    bool bFloatingFixed = false;
    if (CTkControlBar* pTk = TkBarOf(pBar)) {
      const bool bDocked = !pTk->IsFloating() && pTk->m_pDockBar;
      CTkDockBar* pDockTk = pTk->m_pDockBar && pTk->m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar))
                                ? static_cast<CTkDockBar*>(pTk->m_pDockBar) : nullptr;
      // Resizable bars docked in an inner ring are left to the placements, while a fixed-size bar
      // goes on and gets both a size record and a framework record.
      if (!pTk->IsFixedSizeBar() && bDocked && pDockTk && pDockTk->m_nRingIndex != 0) continue;
      CTkBarSizeInfo info;
      info.m_nBarID = UINT(pTk->GetDlgCtrlID());
      info.m_ptFloatPosition = pTk->m_ptFloatPosition;
      info.m_sizeHorzDocked = pTk->m_sizeHorzDocked;
      info.m_sizeVertDocked = pTk->m_sizeVertDocked;
      info.m_sizeFloating = pTk->m_sizeFloating;
      if (auto* pRecord = static_cast<CTkDockRecord*>(pTk->GetDockRecord())) info.m_dockRecord = *pRecord;
      CWnd* pMini = pTk->GetParentFrame();
      if (pTk->CControlBar::IsFloating() && pMini) {
        CRect rcFrame, rcBar, rcClient;
        pMini->GetWindowRect(&rcFrame);
        pTk->GetWindowRect(&rcBar);
        pTk->GetClientRect(&rcClient);
        // For a fixed-size bar the saved size grows to that of the whole floating frame. With a
        // frame 208 wide round a bar 200 wide, dW is 8 and a floating width of 200 is saved as
        // 208. ApplyFrameDockState joins this size with the saved position into the frame's window
        // rectangle.
        const int dW = rcFrame.Width() - rcBar.Width(), dH = rcFrame.Height() - rcBar.Height();
        if (pTk->IsFixedSizeBar()) {
          info.m_ptFloatPosition = rcFrame.TopLeft();
          info.m_sizeFloating.cx += dW;
          info.m_sizeFloating.cy += dH;
          sizeCorrected = info.m_sizeFloating;
          bFloatingFixed = true;
        } else {
          info.m_ptFloatPosition = CPoint(rcFrame.left + rcClient.Width() - rcFrame.Width(),
                                          rcFrame.top + rcClient.Height() - rcFrame.Height());
        }
        info.m_nFlags |= CTkBarSizeInfo::flagFloating;
      }
      sizes.push_back(info);
    }
    auto* pInfo = new CControlBarInfo;
    pBar->GetBarInfo(pInfo);
    // A record that GetBarInfo left without a bar is freed here; the others pass to the dock
    // state, whose Clear deletes them.
    if (!pInfo->m_pBar) {
      delete pInfo;
      continue;
    }
    if (pBar->IsDockBar()) DropContainerSlots(static_cast<CDockBar*>(pBar), pInfo);
    // Keeps the framework's remembered width in step with the enlarged size in the size record.
    if (bFloatingFixed && sizeCorrected.cx > 0 && sizeCorrected.cy > 0) pInfo->m_nMRUWidth = UINT(sizeCorrected.cx);
    state.m_arrBarInfo.Add(pInfo);
  }
}

void CTkFrameBarState::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CString signature;
    signature.Format("Toolkit (v. %s) control bar state",
                     static_cast<LPCSTR>(CTkCommandManager::GetToolkitVersionText('.')));
    ar << signature;
    ar << kFullVersionWord << kShortVersionWord;
    // Four zero words follow the two version words, so that the header has the six words the
    // loader reads in one go.
    for (int i = 0; i < 4; ++i) ar << uint32_t(0);
    CString text;
    const RECT& rc = m_placement.rcNormalPosition;
    text.Format("%d,%d,%d,%d,%d,%d", int(rc.left), int(rc.top), int(rc.right), int(rc.bottom),
                int(m_placement.showCmd), int(m_placement.flags));
    ar << text;
    m_pDockState->Serialize(ar);
    ar << uint32_t(m_sizes.size());
    for (CTkBarSizeInfo& info : m_sizes) info.Serialize(ar);
    ar << uint32_t(m_placements.size());
    for (CTkBarPlacement* p : m_placements) p->Serialize(ar);
    return;
  }
  // Emptied first: if the stream is refused or breaks off, the object holds what was read so far
  // and nothing of an earlier layout.
  Clear();
  CString signature;
  ar >> signature;
  uint32_t words[6] = {};
  for (uint32_t& w : words) ar >> w;
  if (words[1] != kShortVersionWord) AfxThrowArchiveException(CArchiveException::genericException);
  CString text;
  ar >> text;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (m_pFrame && m_pFrame->m_hWnd) ::GetWindowPlacement(m_pFrame->m_hWnd, &wp);
  wp.ptMinPosition = POINT{0, 0};
  wp.ptMaxPosition = POINT{0, 0};
  int v[6] = {};
  // All six numbers must be present: four edges, the show command and the flags. A shorter text
  // ends the load with an archive exception.
  if (sscanf(text, "%d,%d,%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6) {
    memset(&m_placement, 0, sizeof m_placement);
    m_placement.length = sizeof m_placement;
    AfxThrowArchiveException(CArchiveException::genericException);
  }
  wp.rcNormalPosition = RECT{v[0], v[1], v[2], v[3]};
  wp.showCmd = UINT(v[4]);
  wp.flags = UINT(v[5]);
  m_placement = wp;
  m_pDockState->Serialize(ar);
  uint32_t nSizes = 0;
  ar >> nSizes;
  for (uint32_t i = 0; i < nSizes; ++i) {
    CTkBarSizeInfo info;
    info.m_sizeHorzDocked = info.m_sizeVertDocked = info.m_sizeFloating = CSize(200, 200);
    info.Serialize(ar);
    m_sizes.push_back(info);
  }
  uint32_t nPlacements = 0;
  ar >> nPlacements;
  for (uint32_t i = 0; i < nPlacements; ++i) {
    auto* p = new CTkBarPlacement;
    m_placements.push_back(p);  // owned from here, so a stream cut short leaves nothing behind
    p->Serialize(ar);
  }
}

// ---- Loading ----

void ApplyFrameDockState(CFrameWnd* pFrame, CDockState& state, std::vector<CTkBarSizeInfo>& sizes) {
  // Every record is tied to a live bar before any bar is placed. A floating record gets a new,
  // still hidden floating frame, and the last loop shows it if it ends up with visible bars.
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    pInfo->m_pBar = nullptr;
    if (pInfo->m_bFloating) {
      CMiniDockFrameWnd* pMini = pFrame->CreateFloatingFrame(pInfo->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      // The size of 10 by 10 has no effect, since SWP_NOSIZE keeps the frame's own. The rectangle
      // serves to turn the saved position into the corner of the window round it.
      CRect rc(pInfo->m_pointPos, CSize(10, 10));
      pMini->CalcWindowRect(&rc);
      pMini->SetWindowPos(nullptr, rc.left, rc.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pInfo->m_pBar = &pMini->m_wndDockBar;
    } else {
      pInfo->m_pBar = SavedBar(pFrame, pInfo->m_nBarID);
    }
    if (pInfo->m_pBar) pInfo->m_pBar->m_nMRUWidth = pInfo->m_nMRUWidth;
  }
  for (CTkBarSizeInfo& info : sizes) {
    // A record whose bar the frame no longer has is skipped, so a layout saved with more bars
    // still loads.
    CTkControlBar* pTk = TkBarOf(TkFindFrameBar(pFrame, info.m_nBarID));
    if (!pTk) continue;
    pTk->m_ptFloatPosition = info.m_ptFloatPosition;
    pTk->m_sizeHorzDocked = info.m_sizeHorzDocked;
    pTk->m_sizeVertDocked = info.m_sizeVertDocked;
    pTk->m_sizeFloating = info.m_sizeFloating;
    pTk->SetDockRecord(&info.m_dockRecord);
  }
  {
    // The block limits the reordering: its end puts the frame's list back in order before the
    // floating bars are looked up by id below.
    DockBarsLast order(pFrame);
    for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
      auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
      CControlBar* pBar = pInfo->m_pBar;
      if (!pBar || (pInfo->m_bDocking && !pBar->m_pDockContext && !pBar->IsDockBar())) continue;
      // The framework's remembered floating position replaces the one just set from the size
      // record.
      if (CTkControlBar* pTk = TkBarOf(pBar); pTk && pTk->m_pDockContext)
        pTk->m_ptFloatPosition = pInfo->m_ptMRUFloatPos;
      pBar->SetBarInfo(pInfo, pFrame);
    }
  }
  for (CTkBarSizeInfo& info : sizes) {
    if (!(info.m_nFlags & CTkBarSizeInfo::flagFloating)) continue;
    CTkControlBar* pTk = TkBarOf(TkFindFrameBar(pFrame, info.m_nBarID));
    if (!pTk) continue;
    // Position and size together are the rectangle of the floating window. It is fitted to a
    // monitor first, because the screen it was saved on may be gone or smaller.
    CRect rc(info.m_ptFloatPosition, info.m_sizeFloating);
    KeepRectOnMonitor(rc, CRect(rc), true);
    auto* pMini = dynamic_cast<CTkMiniDockFrameWnd*>(pTk->GetParentFrame());
    if (pMini) {
      CRect rcNow;
      pMini->GetWindowRect(&rcNow);
      if (rcNow != rc) {
        pMini->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                            SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
        pMini->DelayRecalcLayout();
      }
    } else {
      pTk->FloatAt(rc.left, rc.top, CBRS_ALIGN_TOP);
    }
  }
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); ++i) {
    auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (!pInfo->m_bFloating || !pInfo->m_pBar) continue;
    auto* pDock = static_cast<CDockBar*>(pInfo->m_pBar);
    auto* pMini = dynamic_cast<CFrameWnd*>(pDock->GetParent());
    // A frame whose dock bar got no visible bar is left hidden, so no empty window appears. The
    // others are shown without taking the activation.
    if (!pMini || pDock->GetDockedVisibleCount() == 0) continue;
    pMini->RecalcLayout();
    pMini->ShowWindow(SW_SHOWNA);
    for (int j = 0; j < pDock->m_arrBars.GetSize(); ++j)
      if (CTkControlBar* pTk = TkBarOf(pDock->GetDockedControlBar(j)); pTk && !pTk->IsFixedSizeBar())
        pTk->RecalcNonClient();
  }
}

void CTkFrameBarState::Apply(bool bMoveFrame) {
  CFrameWnd* pFrame = m_pFrame;
  if (bMoveFrame) {
    CRect rc(m_placement.rcNormalPosition);
    switch (m_placement.showCmd) {
      // Hidden, minimized and maximized frames get the work area of the monitor that holds their
      // normal rectangle. The show state itself is not applied here, just the bounds.
      case 0: case 2: case 3: case 7: case 11: {
        TkMonitorArea area;
        GetMonitorAreaFromRect(area, rc);
        rc = area.rcWork;
        break;
      }
    }
    pFrame->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                         SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOOWNERZORDER | SWP_NOSENDCHANGING);
  }
  // Park every bar in a frame dock bar, hidden, so that the saved layout starts from nothing.
  std::vector<CTkControlBar*> floating;
  for (CControlBar* pBar : FrameBars(pFrame)) {
    if (!pBar->m_hWnd) continue;
    // Bars in floating frames are gathered first and docked after the walk. Containers are left
    // out, as the placements deal with them.
    if (IsMiniFrame(pBar->GetParentFrame())) {
      if (CTkControlBar* pTk = TkBarOf(pBar); pTk && !IsDyn(pTk)) floating.push_back(pTk);
      continue;
    }
    if (pBar->IsDockBar() || !pBar->m_pDockSite || !pBar->m_pDockContext) continue;
    if (!pBar->m_pDockBar) {
      pFrame->DockControlBar(pBar);
      pBar->DelayShow(FALSE);
    } else if (CTkControlBar* pTk = TkBarOf(pBar); pTk && !IsDyn(pTk) && !pTk->IsFixedSizeBar()) {
      auto* pDockTk = dynamic_cast<CTkDockBar*>(pTk->m_pDockBar);
      if (pDockTk && (pDockTk->m_nRingIndex != 0 || pDockTk->IsKindOf(RUNTIME_CLASS(CTkDockDynBar))))
        pTk->DelayShow(FALSE);
    }
  }
  for (CTkControlBar* pTk : floating) {
    const DWORD s = pTk->GetBarStyle();
    // The side comes from the bar's alignment bits, tried as bottom, left, right; a bar with none
    // of them goes to the top.
    const UINT nSide = (s & CBRS_ALIGN_BOTTOM) ? AFX_IDW_DOCKBAR_BOTTOM
                       : (s & CBRS_ALIGN_LEFT) ? AFX_IDW_DOCKBAR_LEFT
                       : (s & CBRS_ALIGN_RIGHT) ? AFX_IDW_DOCKBAR_RIGHT : AFX_IDW_DOCKBAR_TOP;
    if (pTk->IsFixedSizeBar()) {
      if (pTk->m_pDockSite) {
        if (pTk->GetParentFrame()) pTk->ShowWindow(SW_HIDE);
        pFrame->DockControlBar(pTk, nSide);
      }
    } else {
      pTk->DockInto(nSide, 1, pFrame, false);
    }
    pTk->DelayShow(FALSE);
  }
  CompactDockBarRings(pFrame);
  pFrame->RecalcLayout();
  // Each placement is restored in three steps: the bar before the frame's dock state is applied,
  // its sizes after that, and the rest once a layout pass has run with both in place. Keep the
  // order, as ApplyFrameDockState also moves bars and writes their sizes.
  for (CTkBarPlacement* p : m_placements) p->RestoreBar(pFrame, nullptr);
  ApplyFrameDockState(pFrame, *m_pDockState, m_sizes);
  for (CTkBarPlacement* p : m_placements) p->RestoreSizes();
  pFrame->RecalcLayout();
  for (CTkBarPlacement* p : m_placements) {
    p->FinishRestore();
    if ((p->m_nFlags & CTkBarPlacement::flagOwnFloatingFrame) && p->m_pBar) {
      if (CTkControlBar* pTk = TkBarOf(p->m_pBar)) {
        pTk->RecalcNonClient();
        pTk->RepositionChild(-1, -1, true);
      }
      if (auto* pMini = dynamic_cast<CFrameWnd*>(p->m_pBar->GetParentFrame())) pMini->RecalcLayout();
    }
  }
  CTkControlBar::ForEachBar([&](CTkControlBar* pTk) {
    if (!pTk->m_hWnd || IsDyn(pTk) || !pTk->IsFixedSizeBar() || pTk->GetDockingFrame() != pFrame) return;
    pTk->RecalcNonClient();
    if (pTk->IsFloating()) pTk->RequestParentLayout();
  });
  // Refreshes the command state of the restored bars now instead of at the next idle time; the
  // TRUE disables items that have no handler.
  pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, FALSE);
  pFrame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  pFrame->SendMessage(WM_SETMESSAGESTRING, AFX_IDS_IDLEMESSAGE);
}

BOOL SerializeFrameBarState(CArchive& ar, CFrameWnd* pFrame, WINDOWPLACEMENT* pPlacement) {
  CTkFrameBarState state(pFrame);
  if (ar.IsStoring()) {
    state.Capture();
    state.Serialize(ar);
  } else {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (::GetWindowPlacement(pFrame->m_hWnd, &wp)) {
      wp.ptMinPosition = POINT{0, 0};
      wp.ptMaxPosition = POINT{0, 0};
      wp.showCmd = pFrame->IsWindowVisible() ? SW_SHOWNA : SW_HIDE;
      ::SetWindowPlacement(pFrame->m_hWnd, &wp);
    }
    // An archive exception leaves from here, before Apply, so a damaged stream does not rearrange
    // the bars.
    state.Serialize(ar);
    state.Apply(pPlacement != nullptr);
  }
  if (pPlacement) *pPlacement = state.m_placement;
  return TRUE;
}
