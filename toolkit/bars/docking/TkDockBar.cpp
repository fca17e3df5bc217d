/*
 * Keeps docked bars in m_arrBars as rows parted by null slots, and nests such dock bars in rings
 * around a frame, outermost first. The ring functions create, renumber and splice the dock bars of
 * the four sides together, so that a frame's chains stay equally long. The docking functions put a
 * bar into the slot array, change its parent window, and then take it out of its former dock bar.
 * CalcFixedLayout turns the slots into window positions during the frame's layout. A layout lock
 * holds off layout, redrawing and ring compaction while the slots are in flux.
 */
#include "toolkit/bars/docking/TkDockBar.h"

#include <vector>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockOuterBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"
#include "toolkit/menus/commands/TkMemoryDC.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

IMPLEMENT_DYNAMIC(CTkDockBar, CDockBar)

static const char kDockBarClassName[] = "Tk-DockBar";
// The order matters: ring arrays are indexed by it, and the right side, index 3, is the last one
// stacked, so a further ring is placed after that dock bar.
static const UINT kSideIDs[4] = {AFX_IDW_DOCKBAR_TOP, AFX_IDW_DOCKBAR_BOTTOM, AFX_IDW_DOCKBAR_LEFT,
                                 AFX_IDW_DOCKBAR_RIGHT};
static const UINT kZOrderFlags = 0x51B;  // no move, size, redraw, activation, owner order or changing

namespace {

// A placeholder slot holds a control id in place of a pointer, so slot values must pass IsRealBar
// before they are dereferenced.
void* IdSlot(UINT nID) { return reinterpret_cast<void*>(static_cast<UINT_PTR>(nID)); }

// The menu bar and tool bars that ask for it: such a bar always has a row of its own.
bool HasFixedLayoutSize(CControlBar* pBar) {
  CTkControlBar* pTk = TkBarOf(pBar);
  return pTk && pTk->UsesFrameworkDocking() && pTk->IsLayoutSizeFixed();
}

bool IsRealBar(void* pSlot) { return pSlot && !CControlBar::IsPlaceHolder(pSlot); }

// The frame's toolkit dock bars of the rings (not those inside containers).
std::vector<CTkDockBar*> RingDockBars(CFrameWnd* pFrame) {
  // The result is a copy, so callers can create or destroy dock bars, which changes
  // m_listControlBars, while they loop over it.
  std::vector<CTkDockBar*> result;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CTkDockBar)) && !TkIsKindOfClassNamed(pBar, "CTkDockDynBar"))
      result.push_back(static_cast<CTkDockBar*>(pBar));
  }
  return result;
}

int SideIndex(UINT nID) {
  for (int i = 0; i < 4; ++i)
    if (kSideIDs[i] == nID) return i;
  return -1;
}

// The dock bar's window rectangle (when it shows bars) or its edge line, collapsed onto its
// frame-side edge: where a new ring inside it starts.
CRect EdgeOfRing(CTkDockBar* pDock) {
  // The stored edge serves when the dock bar is hidden or shows no bars, since its window
  // rectangle then says nothing useful about where the ring lies.
  CRect rc = pDock->m_rcEdge;
  if (pDock->IsWindowVisible() && pDock->GetDockedVisibleCount() > 0) {
    pDock->GetWindowRect(&rc);
    switch (pDock->GetDlgCtrlID()) {
      case AFX_IDW_DOCKBAR_TOP: rc.bottom = rc.top; break;
      case AFX_IDW_DOCKBAR_LEFT: rc.right = rc.left; break;
      case AFX_IDW_DOCKBAR_RIGHT: rc.left = rc.right; break;
      default: rc.top = rc.bottom; break;
    }
  }
  return rc;
}

CTkDockBar* CreateRingDockBar(CFrameWnd* pFrame, CTkDockBar* pFollowed, int nRing) {
  auto* pNew = new CTkDockBar(nRing);
  // The new dock bar shares its control id with the one it follows. Dock bars of one side are
  // therefore told apart by m_nRingIndex, not by id.
  const UINT nID = UINT(pFollowed->GetDlgCtrlID());
  const DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TkDockSideStyle(nID) |
                        (pFollowed->GetBarStyle() & ~CBRS_ALIGN_ANY);
  if (!pNew->Create(pFrame, dwStyle, nID)) {
    delete pNew;
    return nullptr;
  }
  // Set after Create has succeeded, so that the failure path above can delete the object itself.
  // From here on, destroying the window frees the object.
  pNew->m_bAutoDelete = TRUE;
  pNew->m_rcEdge = EdgeOfRing(pFollowed);
  return pNew;
}

// Z order of a new ring: top after pAfter, each other side after the one made before it.
void StackRing(CTkDockBar* (&ring)[4], CWnd* pAfter) {
  // The frame hands out layout space to its children in z order, each taking its share of what is
  // left. Stacking a ring behind the one outside it is what makes it lie further in.
  for (CTkDockBar* pDock : ring) {
    if (pAfter) pDock->SetWindowPos(pAfter, 0, 0, 0, 0, kZOrderFlags);
    pAfter = pDock;
  }
}

void DestroyRingDockBar(CFrameWnd* pFrame, CTkDockBar* pDock) {
  // The neighbours are joined to each other and the own links cleared before the window goes.
  // Otherwise the WM_DESTROY handler would reset the neighbours' links and cut the chain just
  // mended.
  if (pDock->m_pOuterRing) pDock->m_pOuterRing->m_pInnerRing = pDock->m_pInnerRing;
  if (pDock->m_pInnerRing) pDock->m_pInnerRing->m_pOuterRing = pDock->m_pOuterRing;
  pDock->m_pOuterRing = pDock->m_pInnerRing = nullptr;
  pFrame->RemoveControlBar(pDock);
  // Read before DestroyWindow, because an auto-deleting dock bar no longer exists after that call.
  const bool bSelfDeleting = pDock->m_bAutoDelete;
  pDock->DestroyWindow();
  if (!bSelfDeleting) delete pDock;
}

}  // namespace

CTkDockBar::CTkDockBar(int nRing) : m_nRingIndex(nRing) {
  m_rcEdge.SetRectEmpty();
  RegisterDockBarClass();
}

bool CTkDockBar::RegisterDockBarClass() {
  static bool registered = false;
  // Success is remembered, while a failed registration is tried again at the next call.
  return registered || (registered = TkRegisterWindowClass(kDockBarClassName));
}

BOOL CTkDockBar::PreCreateWindow(CREATESTRUCT& cs) {
  // The base class runs first because it may fill in a window class of its own, which the next
  // line replaces.
  if (!RegisterDockBarClass() || !CDockBar::PreCreateWindow(cs)) return FALSE;
  cs.lpszClass = kDockBarClassName;
  return TRUE;
}

BOOL CTkDockBar::DestroyWindow() {
  // Bars still parented here would be destroyed along with this window, so they go back to their
  // frames first.
  DetachAllBars();
  return CDockBar::DestroyWindow();
}

LRESULT CTkDockBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Returning 0 for WM_NCCALCSIZE makes the whole window client area, so there is no frame left
    // to paint.
    case WM_NCCALCSIZE:
    case WM_NCPAINT:
    case WM_CONTEXTMENU:
    case 0x366:  // the framework's help hit-test
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased without drawing it, since DoPaint covers the whole client
      // area outside the child windows.
      return TRUE;
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE:
    case WM_MOVING:
      // Goes straight to the default procedure, past the message handling of CDockBar.
      return DefWindowProc(message, wParam, lParam);
    case WM_DESTROY:
    case WM_NCDESTROY:
      // Clears the neighbours' pointers to this object when the window is destroyed by some other
      // path than DestroyRingDockBar. The second of the two messages finds null links and does
      // nothing.
      if (m_pOuterRing) m_pOuterRing->m_pInnerRing = nullptr;
      if (m_pInnerRing) m_pInnerRing->m_pOuterRing = nullptr;
      m_pOuterRing = m_pInnerRing = nullptr;
      break;
    case WM_CANCELMODE: {
      LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      if (!CTkControlBar::IsFrameInHelpMode(this)) CancelPopupMenuTracking();
      return result;
    }
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE: {
      LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      TkForwardSettingChange(this, message, wParam, lParam);
      return result;
    }
    case WM_SIZEPARENT: {
      // A locked dock bar takes no space from the frame's layout rectangle and moves none of its
      // bars.
      if (IsLayoutLocked()) return 0;
      LRESULT result = CDockBar::WindowProc(message, wParam, lParam);
      const UINT nID = UINT(GetDlgCtrlID());
      if ((m_dwStyle & CBRS_ALIGN_ANY) && nID != AFX_IDW_DOCKBAR_FLOAT && GetParent()) {
        // After the base call this rectangle is what remains for the windows further in. It is
        // collapsed onto the side next to this dock bar: if a top dock bar took 26 of the height
        // from 0, the remainder starts at 26 and the edge becomes a line at y = 26.
        CRect rc = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam)->rect;
        switch (nID) {
          case AFX_IDW_DOCKBAR_TOP: rc.bottom = rc.top; break;
          case AFX_IDW_DOCKBAR_LEFT: rc.right = rc.left; break;
          case AFX_IDW_DOCKBAR_RIGHT: rc.left = rc.right; break;
          default: rc.top = rc.bottom; break;
        }
        GetParent()->ClientToScreen(&rc);
        m_rcEdge = rc;
      }
      return result;
    }
    default:
      break;
  }
  return CDockBar::WindowProc(message, wParam, lParam);
}

void CTkDockBar::DoPaint(CDC* pDC) {
  // Keeps the docked bars' areas from being painted over.
  ExcludeChildrenFromClip(pDC, this);
  CRect rect;
  GetClientRect(&rect);
  {
    // The memory DC goes out of scope at the end of this block, before the skin bitmap is drawn
    // directly on pDC.
    CTkMemoryDC dc(pDC, &rect);
    if (CTkPaintManager* pPaint = ToolkitAutoPtrGet()) {
      pPaint->PaintDockBarClientArea(dc, rect, this, 0);
      pPaint->ReleaseCachedDCs(this, 0);
    }
  }
  // The skin's background over the painted one, when the skin has it.
  DrawSkinBitmap(*pDC, rect.left, rect.top, rect.Width(), rect.Height(), "menu_back.bmp", 2);
}

// ---- Layout state ----

void CTkDockBar::SetLayoutLocked(bool bLocked) {
  // The lock is a single bit, not a count: one call with false ends it however many calls with
  // true came before.
  if (bLocked)
    m_nFlags |= layoutLocked;
  else
    m_nFlags &= BYTE(~layoutLocked);
}

static bool IsDynamicContainer(CControlBar* pBar) {
  CTkControlBar* pTk = TkBarOf(pBar);
  return pTk && TkIsKindOfClassNamed(pTk, "CTkDynControlBar") && !pTk->IsFixedSizeBar() &&
         !pTk->UsesFrameworkDocking();
}

void CTkDockBar::RefreshLayout() {
  // The refreshing bit stops a call that comes back to this dock bar while it is still passing the
  // refresh down to nested ones.
  if (IsLayoutLocked() || (m_nRefreshFlags & refreshing) || !m_hWnd) return;
  m_nRefreshFlags |= refreshing;
  for (int i = 0; i < m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = GetDockedControlBar(i);
    if (!pBar || !IsDynamicContainer(pBar) || !pBar->IsVisible()) continue;
    for (CWnd* pChild = pBar->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
      if (pChild->IsKindOf(RUNTIME_CLASS(CTkDockBar))) static_cast<CTkDockBar*>(pChild)->RefreshLayout();
  }
  // Marks the window and its children for repainting without RDW_UPDATENOW, so nothing is drawn or
  // moved here.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  m_nRefreshFlags &= BYTE(~refreshing);
}

void CTkDockBar::OptimizeLayout() {
  // An array of fewer than two slots holds at most the leading row break. This implementation
  // rearranges nothing itself; it passes the call on to the dock bars inside visible containers.
  if (IsLayoutLocked() || m_arrBars.GetSize() < 2) return;
  for (int i = 0; i < m_arrBars.GetSize(); ++i) {
    CControlBar* pBar = GetDockedControlBar(i);
    if (!pBar || !IsDynamicContainer(pBar) || !pBar->IsVisible()) continue;
    for (CWnd* pChild = pBar->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
      if (pChild->IsKindOf(RUNTIME_CLASS(CTkDockBar))) static_cast<CTkDockBar*>(pChild)->OptimizeLayout();
  }
}

bool CTkDockBar::IsEmptyOfSlots() const {
  // Row breaks are null, so a hidden bar or a mere placeholder is enough to count as not empty and
  // to keep its ring alive.
  for (int i = 0; i < m_arrBars.GetSize(); ++i)
    if (m_arrBars[i]) return false;
  return true;
}

// ---- Rings ----

int AppendDockBarRing(CFrameWnd* pFrame) {
  if (!pFrame) return -1;
  // One pass finds the highest ring index and, per side, the dock bar furthest in. The new ring is
  // linked to those four.
  int nHighest = -1;
  CTkDockBar* innermost[4] = {};
  for (CTkDockBar* pDock : RingDockBars(pFrame)) {
    const int nSide = SideIndex(UINT(pDock->GetDlgCtrlID()));
    if (nSide < 0) continue;
    nHighest = std::max(nHighest, pDock->m_nRingIndex);
    if (!innermost[nSide] || pDock->m_nRingIndex > innermost[nSide]->m_nRingIndex) innermost[nSide] = pDock;
  }
  for (CTkDockBar* pDock : innermost)
    if (!pDock) return -1;  // toolkit docking is not enabled on every side
  const int nRing = nHighest + 1;
  CTkDockBar* ring[4] = {};
  for (int i = 0; i < 4; ++i) {
    ring[i] = CreateRingDockBar(pFrame, innermost[i], nRing);
    if (!ring[i]) {
      // Undoes the sides already made. DestroyRingDockBar also resets the inner link of the dock
      // bar outside, so the four chains keep equal length.
      for (int j = 0; j < i; ++j) DestroyRingDockBar(pFrame, ring[j]);
      return -1;
    }
    innermost[i]->m_pInnerRing = ring[i];
    ring[i]->m_pOuterRing = innermost[i];
  }
  StackRing(ring, innermost[3]);
  return nRing;
}

void InsertDockBarRing(CFrameWnd* pFrame, int nRing) {
  // Ring 0 belongs to the frame's edge, so nothing can be inserted in front of it.
  if (!pFrame || nRing < 1) return;
  CTkDockBar* at[4] = {};
  bool bAllEmpty = true;
  for (int i = 0; i < 4; ++i) {
    // With bCreate set, rings missing up to nRing are appended first, so a position beyond the
    // last ring is valid too.
    at[i] = FindRingDockBar(pFrame, nRing, kSideIDs[i], true);
    if (!at[i]) return;
    bAllEmpty = bAllEmpty && at[i]->IsEmptyOfSlots();
  }
  // A ring without slots in use at this position already serves as the new ring, so no second one
  // is made.
  if (bAllEmpty) return;
  // Existing rings move up first to free the index. Inserting at 1 into rings 0, 1 and 2 turns 1
  // into 2 and 2 into 3, and the new ring gets 1.
  for (CTkDockBar* pDock : RingDockBars(pFrame))
    if (pDock->m_nRingIndex >= nRing) ++pDock->m_nRingIndex;
  CTkDockBar* ring[4] = {};
  for (int i = 0; i < 4; ++i) {
    // Ring at[i] had an index of at least 1, so a dock bar lies outside it.
    CTkDockBar* pOuter = at[i]->m_pOuterRing;
    ring[i] = CreateRingDockBar(pFrame, pOuter, nRing);
    if (!ring[i]) return;
    ring[i]->m_pOuterRing = pOuter;
    ring[i]->m_pInnerRing = at[i];
    pOuter->m_pInnerRing = ring[i];
    at[i]->m_pOuterRing = ring[i];
  }
  // The right-side dock bar of the ring outside is the last of that ring in z order, so the new
  // ring lands between it and the ring further in.
  StackRing(ring, ring[3]->m_pOuterRing);
}

CTkDockBar* FindRingDockBar(CFrameWnd* pFrame, int nRing, UINT nSideID, bool bCreate) {
  if (!pFrame || nRing < 0) return nullptr;
  // Each pass either finds the dock bar or appends one ring and looks again. With highest ring 0
  // and nRing 2 it appends twice and finds the dock bar on the third pass. It gives up when the
  // ring exists but lacks this side, when there are no toolkit dock bars, or when appending fails.
  for (;;) {
    int nHighest = -1;
    for (CTkDockBar* pDock : RingDockBars(pFrame)) {
      if (UINT(pDock->GetDlgCtrlID()) == nSideID && pDock->m_nRingIndex == nRing) return pDock;
      nHighest = std::max(nHighest, pDock->m_nRingIndex);
    }
    if (!bCreate || nHighest < 0 || nHighest >= nRing || AppendDockBarRing(pFrame) < 0) return nullptr;
  }
}

CTkDockBar* CTkDockBar::GetSideOfRing(UINT nSideID, bool bCreate) {
  if (UINT(GetDlgCtrlID()) == nSideID) return this;
  return FindRingDockBar(GetDockingFrame(), m_nRingIndex, nSideID, bCreate);
}

CTkDockBar* CTkDockBar::GetRing(int nRing) {
  // Walks outward, then inward; one of the two loops has nothing to do. A negative nRing runs off
  // the outer end and gives null.
  CTkDockBar* pDock = this;
  while (pDock && pDock->m_nRingIndex > nRing) pDock = pDock->m_pOuterRing;
  while (pDock && pDock->m_nRingIndex < nRing) {
    // Appending links a new dock bar to the innermost one of every side, this chain included, so
    // m_pInnerRing is set for the next step.
    if (!pDock->m_pInnerRing && AppendDockBarRing(pDock->GetDockingFrame()) < 0) return nullptr;
    pDock = pDock->m_pInnerRing;
  }
  return pDock;
}

CTkDockBar* CTkDockBar::GetInnermostRing() {
  CTkDockBar* pDock = this;
  while (pDock->m_pInnerRing) pDock = pDock->m_pInnerRing;
  return pDock;
}

void CTkDockBar::InsertRingInside() { InsertDockBarRing(GetDockingFrame(), m_nRingIndex + 1); }

void CompactDockBarRings(CFrameWnd* pFrame) {
  if (!pFrame) return;
  for (bool bAgain = true; bAgain;) {
    bAgain = false;
    std::vector<CTkDockBar*> docks = RingDockBars(pFrame);
    int nHighest = 0;
    for (CTkDockBar* pDock : docks) nHighest = std::max(nHighest, pDock->m_nRingIndex);
    // Ring 0 is never removed, so with no other ring there is nothing to compact and the
    // containers are not looked at either.
    if (nHighest == 0) return;
    // The dock bars are sorted by index before any of them is renumbered or destroyed.
    std::vector<std::vector<CTkDockBar*>> rings(size_t(nHighest) + 1);
    for (CTkDockBar* pDock : docks) rings[size_t(pDock->m_nRingIndex)].push_back(pDock);
    int nRemoved = 0;
    for (int nRing = 1; nRing <= nHighest; ++nRing) {
      const std::vector<CTkDockBar*>& ring = rings[size_t(nRing)];
      // A ring goes as a whole: one slot in use on one side keeps the dock bars of all its sides.
      bool bEmpty = true;
      for (CTkDockBar* pDock : ring) bEmpty = bEmpty && pDock->IsEmptyOfSlots();
      if (bEmpty) {
        for (CTkDockBar* pDock : ring) DestroyRingDockBar(pFrame, pDock);
        ++nRemoved;
        continue;
      }
      for (CTkDockBar* pDock : ring) {
        // Closes the gaps left by the rings removed so far. If rings 1 and 3 of 1 to 4 are empty,
        // ring 2 becomes 1 and ring 4 becomes 2.
        pDock->m_nRingIndex -= nRemoved;
        pDock->OptimizeLayout();
      }
    }
    // Containers left without a docked bar dissolve; their dissolution may empty a ring.
    std::vector<HWND> empties;
    for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
      auto* pBar = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
      if (!pBar || !TkIsKindOfClassNamed(pBar, "CTkDynControlBar") || !pBar->m_hWnd) continue;
      for (CWnd* pChild = pBar->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
        if (pChild->IsKindOf(RUNTIME_CLASS(CTkDockBar)) && static_cast<CTkDockBar*>(pChild)->GetDockedCount() == 0)
          empties.push_back(pChild->m_hWnd);
    }
    // Optimizing one dock bar may destroy others in the list. Window handles are kept instead of
    // pointers, so each can be checked again before use.
    for (HWND hWnd : empties) {
      if (!::IsWindow(hWnd)) continue;
      if (auto* pDock = dynamic_cast<CTkDockBar*>(CWnd::FromHandlePermanent(hWnd))) pDock->OptimizeLayout();
    }
    bAgain = !empties.empty();
  }
}

// ---- Docking ----

void CTkDockBar::AdoptBarStyle(CControlBar* pBar) {
  DWORD dwStyle = pBar->GetBarStyle() & ~CBRS_ALIGN_ANY;
  // The alignment bits come from this dock bar's side. CalcFixedLayout later reads the bar's style
  // to choose between horizontal and vertical layout.
  dwStyle |= (m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
  if (m_bFloating)
    dwStyle |= CBRS_FLOATING;
  else
    dwStyle &= ~CBRS_FLOATING;
  pBar->SetBarStyle(dwStyle);
}

void CTkDockBar::RemoveSlotAndEmptyRow(int nPos) {
  // Slot 0 is the leading break and must stay; the test also absorbs the -1 that FindBar gives for
  // a bar it does not find.
  if (nPos <= 0 || nPos >= m_arrBars.GetSize()) return;
  m_arrBars.RemoveAt(nPos);
  // Two breaks side by side mean the row has become empty. From null, A, null, B, null, removing A
  // leaves breaks in slots 0 and 1, and dropping one gives null, B, null.
  if (nPos < m_arrBars.GetSize() && !m_arrBars[nPos - 1] && !m_arrBars[nPos]) m_arrBars.RemoveAt(nPos);
}

// Removes the bar's placeholder here, else from the first dock bar of the frame that holds it.
static void RemovePlaceHolderAnywhere(CDockBar* pHere, CControlBar* pBar) {
  void* pId = IdSlot(UINT(pBar->GetDlgCtrlID()));
  // FindBar compares slot values, so passing the id in pointer form finds the placeholder and not
  // the bar itself.
  if (pHere->FindBar(static_cast<CControlBar*>(pId)) > 0) {
    pHere->RemovePlaceHolder(pBar);
    return;
  }
  CFrameWnd* pFrame = pBar->m_pDockSite ? pBar->m_pDockSite : pHere->GetDockingFrame();
  if (!pFrame) return;
  for (POSITION pos = pFrame->m_listControlBars.GetHeadPosition(); pos;) {
    auto* pDock = static_cast<CControlBar*>(pFrame->m_listControlBars.GetNext(pos));
    if (!pDock || !pDock->IsDockBar()) continue;
    auto* pDockBar = static_cast<CDockBar*>(pDock);
    if (pDockBar->FindBar(static_cast<CControlBar*>(pId)) > 0) {
      pDockBar->RemovePlaceHolder(pBar);
      return;
    }
  }
}

void CTkDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect, bool bReposition) {
  if (!pBar || !pBar->m_hWnd || pBar == this) return;
  CRect rectBar;
  pBar->GetWindowRect(&rectBar);
  // A bar already here is left alone unless a different rectangle is asked for. So a move within
  // this dock bar always has lpRect, and nPos is set when its old slot is looked up below.
  if (pBar->m_pDockBar == this && (!lpRect || rectBar == *lpRect)) return;

  if (m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) m_dwStyle |= CBRS_FLOAT_MULTI;
  m_dwStyle &= ~(CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC);
  m_dwStyle |= pBar->m_dwStyle & (CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC);
  if (!(m_dwStyle & CBRS_FLOAT_MULTI)) {
    CString title;
    pBar->GetWindowText(title);
    SetWindowText(title);
  }
  AdoptBarStyle(pBar);

  bool bShow = false;
  // Hidden while it changes parent and place, and shown again once the former dock bar has let it
  // go.
  if (pBar->m_pDockBar != this && pBar->IsWindowVisible()) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    bShow = true;
  }

  int nPos = -1;
  CRect rect;
  if (lpRect) {
    rect = *lpRect;
    ScreenToClient(&rect);
    // nPos must keep naming the new slot, since a bar moved within this dock bar is in the array
    // twice for a while. That is why a break put in front of it also advances nPos.
    nPos = Insert(pBar, rect, rect.CenterPoint());
    // A bar of fixed layout size never shares its row with the new one.
    if (IsRealBar(m_arrBars[nPos - 1]) && HasFixedLayoutSize(static_cast<CControlBar*>(m_arrBars[nPos - 1])))
      InsertRowBreak(nPos++);
    if (nPos + 1 < m_arrBars.GetSize() && IsRealBar(m_arrBars[nPos + 1]) &&
        HasFixedLayoutSize(static_cast<CControlBar*>(m_arrBars[nPos + 1])))
      InsertRowBreak(nPos + 1);
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  } else {
    // The array ends with a break, so the bar and one more null form a new last row. The next
    // layout gives the bar its real position.
    m_arrBars.Add(pBar);
    m_arrBars.Add(nullptr);
    pBar->SetWindowPos(nullptr, -2 * ::GetSystemMetrics(SM_CXBORDER), -2 * ::GetSystemMetrics(SM_CYBORDER), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }

  // The parent changes before the old dock bar gives up the bar: RemoveControlBar may destroy a
  // floating frame that has lost its last bar, and its child windows with it.
  if (pBar->GetParent() != this) pBar->SetParent(this);
  CDockBar* pOld = pBar->m_pDockBar;
  pBar->m_pDockBar = this;
  if (pOld == this) {
    // nPos is excluded from the search, so the slot found is the old one.
    RemoveSlotAndEmptyRow(FindBar(pBar, nPos));
  } else if (pOld && pOld->IsKindOf(RUNTIME_CLASS(CTkDockBar))) {
    auto* pOldTk = static_cast<CTkDockBar*>(pOld);
    pOldTk->RemoveControlBar(pBar, -1, m_bFloating && !pOld->m_bFloating ? 1 : 0);
    if (!pOld->m_bFloating && !IsLayoutLocked()) pOldTk->OptimizeLayout();
  } else if (pOld) {
    pOld->RemoveControlBar(pBar, -1, m_bFloating && !pOld->m_bFloating);
  }

  if (bShow)
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  if (bReposition && lpRect)
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  RemovePlaceHolderAnywhere(this, pBar);

  if (HasFixedLayoutSize(pBar)) {
    nPos = FindBar(pBar);
    const bool bBefore = m_arrBars[nPos - 1] != nullptr;
    const bool bAfter = nPos + 1 < m_arrBars.GetSize() && m_arrBars[nPos + 1] != nullptr;
    // With neighbours on both sides the bar moves to a row before theirs. For null, A, X, B, null,
    // X is taken out, the walk back stops at slot 0, and the result is null, X, null, A, B, null.
    // With a neighbour on one side, a single break is enough.
    if (bBefore && bAfter) {
      m_arrBars.RemoveAt(nPos);
      int nStart = nPos - 1;
      while (m_arrBars[nStart]) --nStart;
      m_arrBars.InsertAt(nStart + 1, pBar);
      InsertRowBreak(nStart + 2);
    } else if (bAfter) {
      InsertRowBreak(nPos + 1);
    } else if (bBefore) {
      InsertRowBreak(nPos);
    }
  }

  if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
}

bool CTkDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nPlaceHolder, bool bRecalc) {
  if (!pBar) return false;
  CTkControlBar* pTk = TkBarOf(pBar);
  // Bars outside the framework's docking leave no placeholder; this also turns -1 into 0, so that
  // existing ones are dropped.
  if (pTk && !pTk->UsesFrameworkDocking()) nPlaceHolder = 0;
  const int nPos = FindBar(pBar, nPosExclude);
  if (nPos > 0) {
    if (nPlaceHolder == 1) {
      m_arrBars[nPos] = IdSlot(UINT(pBar->GetDlgCtrlID()));
      // If another slot already holds this id, the new placeholder is dropped, so that a bar does
      // not get two in one dock bar.
      if (FindBar(static_cast<CControlBar*>(m_arrBars[nPos]), nPos) > 0) RemoveSlotAndEmptyRow(nPos);
    } else {
      RemoveSlotAndEmptyRow(nPos);
      if (nPlaceHolder != -1) RemovePlaceHolderAnywhere(this, pBar);
    }
  }
  // By now the slot is gone; without a dock context just the frame work below is left out.
  if (!pBar->m_pDockContext) return false;
  CFrameWnd* pFrame = GetDockingFrame();
  // A floating frame with nothing visible is hidden while it still holds hidden bars, and
  // destroyed when it holds none.
  if (m_bFloating && GetDockedVisibleCount() == 0) {
    if (pFrame) {
      if (GetDockedCount() > 0)
        pFrame->ShowWindow(SW_HIDE);
      else
        pFrame->DestroyWindow();
    }
  } else if (bRecalc && pFrame) {
    pFrame->DelayRecalcLayout();
  }
  return true;
}

void CTkDockBar::TidyOldFloatingFrame(CDockBar* pOld, bool bHadVisible) {
  if (!pOld || !pOld->m_bFloating || bHadVisible || !pOld->m_hWnd) return;
  CFrameWnd* pMini = static_cast<CFrameWnd*>(pOld->GetParentFrame());
  if (!pMini) return;
  if (pOld->GetDockedCount() > 0)
    pMini->ShowWindow(SW_HIDE);
  else
    pMini->DestroyWindow();
}

// Takes the bar from its previous dock bar (never leaving a placeholder) and gives it this one.
static CDockBar* TakeOver(CTkDockBar* pDock, CControlBar* pBar) {
  CDockBar* pOld = pBar->m_pDockBar;
  if (pOld == pDock) return pOld;
  if (pBar->IsWindowVisible())
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // As in DockControlBar, the parent changes before the old dock bar removes the bar. The bar
  // stays hidden; the callers show it.
  if (pBar->GetParent() != pDock) pBar->SetParent(pDock);
  pBar->m_pDockBar = pDock;
  if (pOld && pOld->IsKindOf(RUNTIME_CLASS(CTkDockBar)) && !pOld->m_bFloating) {
    static_cast<CTkDockBar*>(pOld)->RemoveControlBar(pBar, -1, 0, false);
    static_cast<CTkDockBar*>(pOld)->OptimizeLayout();
  } else if (pOld) {
    pOld->CDockBar::RemoveControlBar(pBar, -1, 0);
  }
  return pOld;
}

void CTkDockBar::DockBarBesideRow(CControlBar* pBar, CControlBar* pNeighbour, bool bBefore) {
  if (!pBar || !pBar->m_hWnd || !pNeighbour) return;
  // A neighbour that is not docked here ends the call before anything has changed.
  int nNeighbour = FindBar(pNeighbour);
  if (nNeighbour <= 0) return;
  const bool bHadVisible = GetDockedVisibleCount() > 0;
  const bool bWasFloating = pBar->m_pDockBar && pBar->m_pDockBar->m_bFloating;
  AdoptBarStyle(pBar);
  CDockBar* pOld = pBar->m_pDockBar;
  const bool bWasHere = pOld == this;
  if (!bWasHere) {
    // The old dock bar must not see the bar as leaving a floating frame still shown.
    pOld = TakeOver(this, pBar);
  }
  // Looked up before the insertion, so it is an index into the old array and has to be corrected
  // below.
  int nOld = bWasHere ? FindBar(pBar) : -1;
  int nAt = nNeighbour;
  if (bBefore) {
    while (m_arrBars[nAt - 1]) --nAt;  // slot 0 is always a break
  } else {
    while (nAt < m_arrBars.GetSize() && m_arrBars[nAt]) ++nAt;
    if (nAt == m_arrBars.GetSize()) m_arrBars.Add(nullptr);
    ++nAt;  // just after the break that ends the neighbour's row
  }
  m_arrBars.InsertAt(nAt, pBar);
  InsertRowBreak(nAt + 1);
  // The bar and its break shift later slots by two. Moving B before A in null, A, null, B, null
  // inserts at 1, so B's old slot 3 is now 5; removing it and the row it empties gives null, B,
  // null, A, null.
  if (bWasHere) RemoveSlotAndEmptyRow(nOld >= nAt ? nOld + 2 : nOld);
  // The dock context remembers this side for the next time the bar is docked from floating.
  if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = UINT(GetDlgCtrlID());
  if (bWasFloating) TidyOldFloatingFrame(pOld, bHadVisible);
  // SWP_FRAMECHANGED makes the bar recompute its non-client area, since AdoptBarStyle may have
  // changed its borders.
  pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
  RefreshLayout();
  if (pOld && pOld != this && pOld->IsKindOf(RUNTIME_CLASS(CTkDockBar)))
    static_cast<CTkDockBar*>(pOld)->RefreshLayout();
  CFrameWnd* pFrame = static_cast<CFrameWnd*>(GetParentFrame());
  if (pFrame && !pFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd)) && !IsLayoutLocked())
    CompactDockBarRings(GetDockingFrame());
}

void CTkDockBar::DockBarInOwnRow(CControlBar* pBar, bool bFirst) {
  if (!pBar || !pBar->m_hWnd) return;
  const UINT nID = UINT(GetDlgCtrlID());
  // On the top and left sides bFirst has no effect and the bar goes to the last row.
  const bool bAtFirst = bFirst && (nID == AFX_IDW_DOCKBAR_RIGHT || nID == AFX_IDW_DOCKBAR_BOTTOM);
  const bool bWasHere = pBar->m_pDockBar == this;
  const int nOld = bWasHere ? FindBar(pBar) : -1;
  if (!(bWasHere && nOld == 1)) {
    if (bWasHere) {
      RemoveSlotAndEmptyRow(nOld);
    } else {
      AdoptBarStyle(pBar);
      TakeOver(this, pBar);
    }
    if (bAtFirst) {
      m_arrBars.InsertAt(1, pBar);
      // A break is needed when the bar is now the last slot or shares the row with the next bar:
      // null, A, null becomes null, X, null, A, null.
      if (m_arrBars.GetSize() <= 2 || m_arrBars[2]) InsertRowBreak(2);
    } else {
      m_arrBars.Add(pBar);
      m_arrBars.Add(nullptr);
    }
    if (!bWasHere) {
      if (pBar->m_pDockContext) pBar->m_pDockContext->m_uMRUDockID = nID;
      pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                         SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_FRAMECHANGED);
    }
  }
  if (!IsLayoutLocked()) CompactDockBarRings(GetDockingFrame());
}

void CTkDockBar::DetachAllBars() {
  // Keeps layout passes and redraws away from a half-emptied array.
  SetLayoutLocked(true);
  // Runs backwards so that removals do not shift slots still to be visited. The first and last
  // slots, both breaks, stay.
  for (int i = int(m_arrBars.GetSize()) - 2; i >= 1; --i) {
    void* pSlot = m_arrBars[i];
    m_arrBars.RemoveAt(i);
    if (!IsRealBar(pSlot)) continue;
    auto* pBar = static_cast<CControlBar*>(pSlot);
    pBar->m_pDockBar = nullptr;
    if (pBar->m_hWnd) {
      // Dock bars nested in a container hand back their own bars before the container is
      // reparented.
      for (CWnd* pChild = pBar->GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT))
        if (IsDynamicContainer(pBar) && pChild->IsKindOf(RUNTIME_CLASS(CTkDockBar)))
          static_cast<CTkDockBar*>(pChild)->DetachAllBars();
      if (pBar->m_pDockSite && pBar->m_pDockSite->m_hWnd) pBar->SetParent(pBar->m_pDockSite);
    }
  }
  SetLayoutLocked(false);
}

CTkDockOuterBar* FindLayoutCollector(CFrameWnd* pFrame) {
  if (!pFrame) return nullptr;
  for (UINT nID : kSideIDs) {
    CControlBar* pBar = TkFindDockBar(pFrame, nID);
    if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CTkDockOuterBar))) return static_cast<CTkDockOuterBar*>(pBar);
  }
  return nullptr;
}

// ---- Row layout of an inner ring ----

CSize CTkDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);
  CSize sizeMax = m_rectLayout.Size();
  // Without a layout rectangle from the frame, its client area limits the row length.
  if (m_rectLayout.IsRectEmpty()) {
    CRect rc;
    if (CWnd* pFrame = GetParentFrame()) pFrame->GetClientRect(&rc);
    sizeMax = rc.Size();
  }
  AFX_SIZEPARENTPARAMS layout;
  // A query pass measures without moving windows, so it opens no deferred batch.
  layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(int(m_arrBars.GetSize()));
  const bool h = bHorz != FALSE;
  CPoint pt(0, 0);
  int nThick = 0;
  bool bWrapped = false;
  // The position along the row; the other coordinate of pt is the offset of the row itself. Being
  // a reference, it writes straight into pt.
  int& run = h ? pt.x : pt.y;
  const int nMax = h ? sizeMax.cx : sizeMax.cy;
  for (int nPos = 0; nPos < m_arrBars.GetSize(); ++nPos) {
    CControlBar* pBar = GetDockedControlBar(nPos);
    void* pSlot = m_arrBars[nPos];
    if (pBar && pBar->IsVisible()) {
      DWORD dwMode = LM_VERTDOCK;
      if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING))
        dwMode = LM_HORZ | LM_MRUWIDTH;
      else if (pBar->m_dwStyle & CBRS_ORIENT_HORZ)
        dwMode = LM_HORZ | LM_HORZDOCK;
      const CSize sizeBar = pBar->CalcDynamicLayout(-1, dwMode);
      CTkControlBar* pTk = TkBarOf(pBar);
      const bool bResizable = pTk && !pTk->IsFixedSizeBar();
      CRect rcWindow, rcClient;
      pBar->GetWindowRect(&rcWindow);
      pBar->GetClientRect(&rcClient);
      // For a bar that cannot be resized, the least useful length is its non-client part: any
      // shorter and no client area is left.
      int nMinLen = h ? rcWindow.Width() - rcClient.Width() : rcWindow.Height() - rcClient.Height();
      if (bResizable) nMinLen = h ? pTk->GetMinWidth() : pTk->GetMinHeight();
      ScreenToClient(&rcWindow);
      CRect rect(pt, sizeBar);
      // lead and trail refer into rect, so changing them or calling slide changes the rectangle
      // that is applied below.
      int& lead = h ? rect.left : rect.top;
      int& trail = h ? rect.right : rect.bottom;
      const int nCurLead = h ? rcWindow.left : rcWindow.top;
      auto slide = [&](int d) { h ? rect.OffsetRect(d, 0) : rect.OffsetRect(0, d); };
      if (bWrapped) {
        bWrapped = false;
        // The bar that caused the wrap starts its row at 0 and skips the fitting below, so it
        // cannot wrap a second time.
        slide(-lead);
      } else {
        // A gap before the bar is kept: with run at 100 and the bar now at 140, it stays at 140.
        if (nCurLead > lead && !m_bFloating) slide(nCurLead - lead);
        if (trail > nMax && !m_bFloating) {
          // Slides the bar back to end at nMax, but not over the bar before it, then cuts what
          // still sticks out. With nMax 400, run 300 and a bar of 120 at 340, it moves to 300 and
          // is cut to end at 400.
          slide(std::max(nMax - (trail - lead), run) - lead);
          if (trail > nMax) trail = nMax;
        }
        const bool bCanWrap = !pTk || pTk->IsFixedSizeBar();
        if (bCanWrap && nPos > 0 && IsRealBar(m_arrBars[nPos - 1]) &&
            (trail - lead < nMinLen || lead >= nMax)) {
          // The break pushes the bar to the next slot. Clearing pBar and pSlot lets this pass
          // close the row, and the next pass places the bar. The break stays in the array, after a
          // query pass too.
          m_arrBars.InsertAt(nPos, static_cast<void*>(nullptr));
          pBar = nullptr;
          pSlot = nullptr;
          bWrapped = true;
        }
      }
      if (!bWrapped) {
        // Windows already in place are not moved again.
        if (rect != rcWindow && !m_bLayoutQuery) {
          AfxRepositionWindow(&layout, pBar->m_hWnd, &rect);
          if (!(pBar->m_dwStyle & CBRS_FLOATING) && pBar->m_pDockContext) pBar->m_pDockContext->m_rectMRUDockPos = rect;
        }
        run = trail;
        nThick = std::max(nThick, int(h ? rect.Height() : rect.Width()));
      }
    }
    if (!bWrapped && pBar) pBar->RecalcDelayShow(&layout);
    // A break ends a row. Rows without a visible bar have no thickness and add nothing.
    if (!pSlot && nThick != 0) {
      if (h) {
        pt.y += nThick;
        sizeFixed.cx = std::max<int>(sizeFixed.cx, pt.x);
        // Each row break takes one off, but the next maximum starts again from pt.y, so one is
        // missing at the end and is added back after the loop. Rows of 26 and 30 give 25, then 55,
        // and finally 56.
        sizeFixed.cy = std::max<int>(sizeFixed.cy, pt.y) - 1;
        pt.x = 0;
      } else {
        pt.x += nThick;
        sizeFixed.cx = std::max<int>(sizeFixed.cx, pt.x) - 1;
        sizeFixed.cy = std::max<int>(sizeFixed.cy, pt.y);
        pt.y = 0;
      }
      nThick = 0;
    }
  }
  // Applies the collected moves together.
  if (!m_bLayoutQuery && layout.hDWP) ::EndDeferWindowPos(layout.hDWP);
  if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += 1;
  if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += 1;
  if (!m_bLayoutQuery) RefreshLayout();
  return sizeFixed;
}
