// CTkControlBar's share of its row: how resizable bars divide the row's length among them, the
// row queries and edits, and what showing or hiding a bar does to its row.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/docking/TkMiniDockFrameWnd.h"

namespace {

bool IsResizable(CControlBar* pBar) {
  CTkControlBar* pTk = TkBarInSlot(pBar);
  return pTk && !pTk->IsFixedSizeBar();
}

// The common filter of the slot walks. bResizableOnly has an effect only together with
// bToolkitOnly, and hidden bars pass, so callers that need visible ones must check for themselves.
bool Passes(void* pSlot, bool bToolkitOnly, bool bResizableOnly) {
  if (!pSlot || CControlBar::IsPlaceHolder(pSlot)) return false;
  if (!bToolkitOnly) return true;
  CTkControlBar* pTk = TkBarInSlot(pSlot);
  return pTk && (!bResizableOnly || !pTk->IsFixedSizeBar());
}

}  // namespace

// ---- Slot walks ----

CControlBar* CTkControlBar::FindRowNeighbour(CControlBar* pBar, bool bForward, bool bToolkitOnly, bool bResizableOnly) {
  if (!pBar || !pBar->m_pDockBar) return nullptr;
  const CPtrArray& slots = pBar->m_pDockBar->m_arrBars;
  const int nPos = pBar->m_pDockBar->FindBar(pBar);
  if (nPos < 0) return nullptr;
  // A null slot ends the row and thus the search, while slots that fail the filter are stepped
  // over.
  for (int i = nPos + (bForward ? 1 : -1); i >= 0 && i < slots.GetSize(); i += bForward ? 1 : -1) {
    if (!slots[i]) return nullptr;
    if (Passes(slots[i], bToolkitOnly, bResizableOnly)) return static_cast<CControlBar*>(slots[i]);
  }
  return nullptr;
}

// Gives the farthest bar of the row that passes the filter. For null, A, F, B, null with F fixed,
// going forward from A gives B. When nothing passes, the result is pBar itself, even if it fails
// the filter.
CControlBar* CTkControlBar::FindRowEnd(CControlBar* pBar, bool bForward, bool bToolkitOnly, bool bResizableOnly) {
  if (!pBar || !pBar->m_pDockBar) return pBar;
  const CPtrArray& slots = pBar->m_pDockBar->m_arrBars;
  const int nPos = pBar->m_pDockBar->FindBar(pBar);
  if (nPos < 0) return pBar;
  const bool bSelf = Passes(pBar, bToolkitOnly, bResizableOnly);
  // Slot 0 is a row break, so a bar in slot 1 has nothing before it. If it fails the filter, the
  // nearest match on the other side stands in; the next block does the same at the array's end.
  if (nPos == 1 && !bForward) {
    if (bSelf) return pBar;
    CControlBar* pNext = FindRowNeighbour(pBar, true, bToolkitOnly, bResizableOnly);
    return pNext ? pNext : pBar;
  }
  if (nPos == slots.GetSize() - 1 && bForward) {
    if (bSelf) return pBar;
    CControlBar* pPrev = FindRowNeighbour(pBar, false, bToolkitOnly, bResizableOnly);
    return pPrev ? pPrev : pBar;
  }
  CControlBar* pEnd = pBar;
  for (int i = nPos + (bForward ? 1 : -1); i >= 0 && i < slots.GetSize() && slots[i]; i += bForward ? 1 : -1)
    if (Passes(slots[i], bToolkitOnly, bResizableOnly)) pEnd = static_cast<CControlBar*>(slots[i]);
  return pEnd;
}

// ---- Row queries ----

bool CTkControlBar::IsHorzRow() const {
  // A frame dock bar's id decides. For a bar that is undocked or sits in another kind of dock bar,
  // its own style bits do.
  if (m_pDockBar) {
    const UINT nID = UINT(m_pDockBar->GetDlgCtrlID());
    if (TkIsFrameDockBarId(nID)) return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
  }
  return (m_dwStyle & 0xAA00) != 0;
}

// The length along the row, as opposed to its thickness, which is the other member of the same
// size. It returns a reference because the resizes and the layout write through it.
int& CTkControlBar::RowExtent(bool bHorz) { return bHorz ? m_sizeHorzDocked.cx : m_sizeVertDocked.cy; }
int CTkControlBar::MinRowExtent(bool bHorz) const { return bHorz ? GetMinWidth() : GetMinHeight(); }

void CTkControlBar::GetRowBars(std::vector<CControlBar*>& bars, CRect* pUnion, int* pIndex) const {
  bars.clear();
  if (pUnion) pUnion->SetRectEmpty();
  if (!m_pDockBar) return;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  int nPos = m_pDockBar->FindBar(const_cast<CTkControlBar*>(this));
  // Rejects a bar that isn't in the array. From a valid slot, the walk back needs no bounds check,
  // because slot 0 is null and stops it.
  if (nPos <= 0) return;
  while (slots[nPos - 1]) --nPos;
  for (int i = nPos; i < slots.GetSize() && slots[i]; ++i) {
    if (CControlBar::IsPlaceHolder(slots[i])) continue;
    auto* pBar = static_cast<CControlBar*>(slots[i]);
    if (!pBar->IsVisible()) continue;
    // The index counts within the visible bars returned, not in the slots. If this bar is hidden
    // or undocked, *pIndex isn't written, so the caller must set it beforehand.
    if (pBar == this && pIndex) *pIndex = int(bars.size());
    bars.push_back(pBar);
    if (pUnion && pBar->m_hWnd) {
      CRect rc;
      pBar->GetWindowRect(&rc);
      pUnion->UnionRect(pUnion, &rc);
    }
  }
}

// The dock bar's length for the row layout.
static int AvailableRowLength(CDockBar* pDock, bool bHorz) {
  CRect rc = pDock->m_rectLayout;
  int nLen = bHorz ? rc.Width() : rc.Height();
  if (rc.IsRectEmpty() || nLen == 0) {
    pDock->GetClientRect(&rc);
    nLen = bHorz ? rc.Width() : rc.Height();
  }
  // The result is at least 1, even before the dock bar has a size.
  return nLen > 0 ? nLen : 3;
}

// ---- The row layout of resizable bars ----

CSize CTkControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  const bool bModeHorz = (nMode & LM_HORZ) != 0;
  const bool bFloating = !(nMode & (LM_HORZDOCK | LM_VERTDOCK)) ||
                         (m_pDockSite && GetParentFrame() &&
                          (!m_pDockBar || !TkIsFrameDockBarId(UINT(m_pDockBar->GetDlgCtrlID()))));
  if (bFloating) {
    if (nLength > 0) ((nMode & LM_LENGTHY) ? m_sizeFloating.cy : m_sizeFloating.cx) = nLength;
    if (nMode & (LM_MRUWIDTH | LM_COMMIT)) return m_sizeFloating;
    return GetSizeForOrientation(bModeHorz);
  }
  // The row is laid out just for a negative length; other calls are plain size requests, answered
  // from the stored sizes without moving a window.
  if (nLength >= 0 || !m_pDockBar || IsFixedSizeBar()) return GetSizeForOrientation(bModeHorz);
  CDockBar* pDock = m_pDockBar;
  const bool h = IsHorzRow();
  int L = AvailableRowLength(pDock, h);
  // While the dock bar is in a layout query, slots, extents and windows must stay as they are.
  if (pDock->m_bLayoutQuery || L == 0) return GetSizeForOrientation(bModeHorz);

  // The row; only its first resizable bar lays it out.
  CPtrArray& slots = pDock->m_arrBars;
  const int nSelf = pDock->FindBar(this);
  if (nSelf <= 0) return GetSizeForOrientation(bModeHorz);
  int nStart = nSelf;
  while (slots[nStart - 1]) --nStart;
  std::vector<int> row;  // slots of the visible bars
  int nThick = 0;
  for (int i = nStart; i < slots.GetSize() && slots[i]; ++i) {
    if (CControlBar::IsPlaceHolder(slots[i]) || !static_cast<CControlBar*>(slots[i])->IsVisible()) continue;
    auto* pBar = static_cast<CControlBar*>(slots[i]);
    if (IsResizable(pBar)) {
      // An earlier visible resizable bar has this task, so the row isn't laid out once per bar.
      if (i < nSelf) return GetSizeForOrientation(bModeHorz);
      CTkControlBar* pTk = TkBarInSlot(pBar);
      nThick = std::max(nThick, h ? pTk->m_sizeHorzDocked.cy : pTk->m_sizeVertDocked.cx);
    }
    row.push_back(i);
  }

  if (row.size() == 1) {
    RowExtent(h) = std::max(L, MinRowExtent(h));
  } else {
    // Fit pass: minimum extents of the resizable bars, whole extents of the others.
    int nTotal = 2 * ::GetSystemMetrics(h ? SM_CYBORDER : SM_CXBORDER);
    // nRest is the length left after the fixed bars, S the sum of the resizable bars' present
    // lengths. nTotal counts minimums instead, so a bar is sent to another row only when shrinking
    // the resizable ones can't make room.
    int nRest = L, S = 0;
    for (size_t j = 0; j < row.size(); ++j) {
      auto* pBar = static_cast<CControlBar*>(slots[row[j]]);
      CTkControlBar* pTk = IsResizable(pBar) ? TkBarInSlot(pBar) : nullptr;
      int nExtent;
      if (pTk) {
        pTk->RowExtent(h) = std::max(pTk->RowExtent(h), pTk->MinRowExtent(h));
        nExtent = pTk->RowExtent(h);
        nTotal += pTk->MinRowExtent(h);
      } else {
        CRect rc;
        pBar->GetWindowRect(&rc);
        nExtent = h ? rc.Width() : rc.Height();
        nTotal += nExtent;
      }
      if (nTotal <= L) {
        pTk ? S += nExtent : nRest -= nExtent;
        continue;
      }
      // A bar before this one already overflows the row. The break goes in behind it, so this bar
      // starts the next row, and the layout is left to a later call.
      if (row[j] < nSelf) {
        slots.InsertAt(row[j] + 1, static_cast<void*>(nullptr));
        return GetSizeForOrientation(bModeHorz);
      }
      if (row[j] == nSelf) {
        RowExtent(h) = std::max(nRest, MinRowExtent(h));
        S += RowExtent(h);
        row.resize(j + 1);
      } else {
        // The break goes in before the bar that doesn't fit, which moves it and its followers to a
        // new row. The indexes kept in row lie before that slot and stay valid.
        slots.InsertAt(row[j], static_cast<void*>(nullptr));
        row.resize(j);
      }
      break;
    }
    // What is left to hand out, or missing if negative. With L = 600, a fixed bar of 100 and
    // resizable bars of 150 and 250, nRest is 500, S is 400 and D is 100.
    int D = nRest - S;
    std::vector<CTkControlBar*> resizable;
    for (int i : row)
      if (IsResizable(static_cast<CControlBar*>(slots[i]))) resizable.push_back(TkBarInSlot(slots[i]));
    auto minimised = [&](CTkControlBar* p) { return p->RowExtent(h) == p->MinRowExtent(h); };
    const size_t m = size_t(std::count_if(resizable.begin(), resizable.end(), minimised));
    // With the resizable bars all at their minimum, sharing in proportion makes no sense, so the
    // last visible one takes the whole difference. FindRowEnd may return a hidden bar, hence the
    // search for a visible one before it.
    if (m == resizable.size()) {
      CTkControlBar* pLast = TkBarInSlot(FindRowEnd(this, true, true, true));
      if (pLast && !pLast->IsVisible()) {
        CTkControlBar* pVisible = nullptr;
        const int nLast = pDock->FindBar(pLast);
        for (CTkControlBar* p : resizable)
          if (pDock->FindBar(p) < nLast) pVisible = p;
        pLast = pVisible;
      }
      // Never below the bar's minimum: a row that is too short overflows its dock bar.
      if (pLast) pLast->RowExtent(h) = std::max(pLast->RowExtent(h) + D, pLast->MinRowExtent(h));
    } else if (D != 0) {
      const int nStep = D > 0 ? 1 : -1;
      // Hands out D one pixel per bar in turn: 150 and 250 with D = 100 become 200 and 300. Bars
      // at their minimum are skipped, also when growing, and the loop ends early once the others
      // have reached theirs.
      for (int nRound = 0, nRounds = 2 * std::abs(D); nRound < nRounds && D != 0; ++nRound) {
        bool bAnyLeft = false;
        for (CTkControlBar* p : resizable) {
          if (D == 0) break;
          (h ? p->m_sizeHorzDocked.cy : p->m_sizeVertDocked.cx) = nThick;
          if (minimised(p)) continue;
          p->RowExtent(h) += nStep;
          D -= nStep;
          bAnyLeft = bAnyLeft || !minimised(p);
        }
        if (!bAnyLeft) break;
      }
    }
  }

  // Placement along the row from 0, in one batch.
  HDWP hDWP = ::BeginDeferWindowPos(int(row.size()));
  // The bars are set end to end: lengths of 200, 100 and 300 start at 0, 200 and 300. The position
  // across the row is kept as it is.
  int nOffset = 0;
  for (int i : row) {
    auto* pBar = static_cast<CControlBar*>(slots[i]);
    CRect rc;
    pBar->GetWindowRect(&rc);
    pDock->ScreenToClient(&rc);
    if (IsResizable(pBar)) {
      const CSize size = h ? TkBarInSlot(pBar)->m_sizeHorzDocked : TkBarInSlot(pBar)->m_sizeVertDocked;
      rc = CRect(rc.TopLeft(), size);
    }
    h ? rc.OffsetRect(nOffset - rc.left, 0) : rc.OffsetRect(0, nOffset - rc.top);
    nOffset += h ? rc.Width() : rc.Height();
    // DeferWindowPos returns null when it fails; the batch is then given up, and EndDeferWindowPos
    // must not be called on it.
    if (hDWP)
      hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
  }
  if (hDWP) ::EndDeferWindowPos(hDWP);
  return GetSizeForOrientation(bModeHorz);
}

// ---- Row edits ----

void CTkControlBar::ExpandInRow() {
  if (IsFloating() || !m_pDockBar || IsAloneInRow(false, false)) return;
  const bool h = IsHorzRow();
  std::vector<CTkControlBar*> others;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  int nPos = m_pDockBar->FindBar(this);
  if (nPos <= 0) return;
  while (slots[nPos - 1]) --nPos;
  for (int i = nPos; i < slots.GetSize() && slots[i]; ++i) {
    CTkControlBar* pTk = TkBarInSlot(slots[i]);
    if (pTk && pTk != this && !pTk->IsFixedSizeBar()) others.push_back(pTk);
  }
  if (others.empty()) return;
  for (CTkControlBar* pTk : others) {
    // This bar gains what the others lose: two bars of 150 and 100 with minimum 60 give it 90 +
    // 40. A bar below its minimum is raised to it without charging this one, hence the max with 0.
    const int nFreed = pTk->RowExtent(h) - pTk->MinRowExtent(h);
    pTk->RowExtent(h) = pTk->MinRowExtent(h);
    RowExtent(h) += std::max(nFreed, 0);
  }
  if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->RecalcLayout();
}

void MoveRowNextTo(CControlBar* pBar, CControlBar* pTarget) {
  if (!pBar || !pTarget || !pBar->m_pDockBar || pBar->m_pDockBar != pTarget->m_pDockBar) return;
  CPtrArray& slots = pBar->m_pDockBar->m_arrBars;
  int nStart = pBar->m_pDockBar->FindBar(pBar);
  const int nTargetPos = pBar->m_pDockBar->FindBar(pTarget);
  if (nStart <= 0 || nTargetPos <= 0) return;
  while (slots[nStart - 1]) --nStart;
  int nEnd = nStart;
  while (nEnd < slots.GetSize() && slots[nEnd]) ++nEnd;
  if (nTargetPos >= nStart && nTargetPos < nEnd) return;  // the same row
  std::vector<void*> moved;
  for (int i = nStart; i < nEnd; ++i) moved.push_back(slots[i]);
  // Takes the closing row break along, if there is one; otherwise two breaks in a row would stay
  // behind as an empty row.
  slots.RemoveAt(nStart, nEnd - nStart + (nEnd < slots.GetSize() ? 1 : 0));
  const bool bBefore = nStart < nTargetPos;
  // Looked up again because the removal may have shifted the target. The direction had to be
  // worked out before it, from the old positions.
  int nAt = pBar->m_pDockBar->FindBar(pTarget);
  if (bBefore) {
    // Its row lay before the target's: it goes after the target's row.
    while (nAt < slots.GetSize() && slots[nAt]) ++nAt;
    // A last row without a closing break needs one first, or the moved bars would join the
    // target's row. Moving A next to B in null, A, null, B, null gives null, B, null, A, null.
    if (nAt == slots.GetSize()) slots.Add(nullptr);
    ++nAt;
  } else {
    while (nAt > 1 && slots[nAt - 1]) --nAt;
    nAt = std::max(nAt, 1);
  }
  for (void* p : moved) slots.InsertAt(nAt++, p);
  slots.InsertAt(nAt, static_cast<void*>(nullptr));
}

// ---- Visibility ----

void CTkControlBar::UpdateRowOnVisibility() {
  if (IsFixedSizeBar() || UsesFrameworkDocking() || !m_pDockSite || !m_pDockBar) return;
  if (UINT(m_pDockBar->GetDlgCtrlID()) == AFX_IDW_DOCKBAR_FLOAT || TkIsKindOfClassNamed(this, "CTkDynControlBar")) return;
  const bool h = IsHorzRow();
  // Hiding just notes the bar's length. When it is shown again, the same length is taken from the
  // other bars, so the row still fits its dock bar.
  if (!IsVisible()) {
    m_nHiddenExtent = RowExtent(h);
    return;
  }
  if (m_nHiddenExtent == 0) return;
  int nOwed = m_nHiddenExtent;
  // Cleared before the work, so one hiding is paid back once; 0 means there is nothing to restore.
  m_nHiddenExtent = 0;
  const CPtrArray& slots = m_pDockBar->m_arrBars;
  int nPos = m_pDockBar->FindBar(this);
  if (nPos <= 0) return;
  while (slots[nPos - 1]) --nPos;
  std::vector<CTkControlBar*> row, givers;
  for (int i = nPos; i < slots.GetSize() && slots[i]; ++i) {
    CTkControlBar* pTk = TkBarInSlot(slots[i]);
    if (pTk && !pTk->IsFixedSizeBar()) row.push_back(pTk);
  }
  if (row.size() < 2) return;
  for (CTkControlBar* pTk : row)
    if (pTk != this && pTk->IsVisible() && pTk->RowExtent(h) > pTk->MinRowExtent(h)) givers.push_back(pTk);
  // One pixel from each in turn, until the extent is back or nobody has any to spare.
  while (nOwed > 0 && !givers.empty()) {
    // Whoever reaches its minimum drops out. If 100 is owed and two bars can spare 30 and 200,
    // both give 30 and then the second gives the remaining 40.
    for (auto it = givers.begin(); it != givers.end() && nOwed > 0;) {
      --(*it)->RowExtent(h);
      --nOwed;
      it = (*it)->RowExtent(h) <= (*it)->MinRowExtent(h) ? givers.erase(it) : it + 1;
    }
  }
}

void CTkControlBar::OnVisibilityChanged() {
  if (!m_pDockBar && !(m_nBarFlags & barNotDockable)) return;
  if (GetDraggedBar() || IsFixedSizeBar() || UsesFrameworkDocking() || !m_pDockSite || !m_pDockBar) return;
  if (IsInPrintPreview() || (m_nTrackFlags & trackUpdating)) return;
  // Showing windows and recalculating the layout below can lead back here; the flag makes such a
  // nested call return at once. The early returns lie before this point, so they can't leave it
  // set.
  m_nTrackFlags |= trackUpdating;
  UpdateRowOnVisibility();
  const bool bVisible = IsVisible() != FALSE;
  if (TkIsKindOfClassNamed(m_pDockBar, "CTkDockDynBar")) {
    if (auto* pContainer = dynamic_cast<CControlBar*>(m_pDockBar->GetParent())) {
      // The container is shown with the first of its bars but hidden only when none of them is
      // visible any more.
      if (bVisible || m_pDockBar->GetDockedVisibleCount() == 0) pContainer->DelayShow(bVisible);
    }
  }
  if (!bVisible && TkIsKindOfClassNamed(this, "CTkDynControlBar")) {
    for (CWnd* pChild = GetWindow(GW_CHILD); pChild; pChild = pChild->GetWindow(GW_HWNDNEXT)) {
      auto* pInner = dynamic_cast<CDockBar*>(pChild);
      if (!pInner) continue;
      for (int i = 0; i < pInner->m_arrBars.GetSize(); ++i)
        if (CControlBar* pBar = pInner->GetDockedControlBar(i)) {
          // DelayShow records the new state for the next layout, and SWP_HIDEWINDOW takes the
          // window off the screen right away. Slots without a bar are skipped by the null test.
          pBar->DelayShow(FALSE);
          pBar->SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
        }
    }
  }
  if (auto* pMini = dynamic_cast<CMiniFrameWnd*>(GetParentFrame())) pMini->RecalcLayout();
  m_nTrackFlags &= BYTE(~trackUpdating);
}

void CTkControlBar::ToggleVisible(bool bForce) {
  CFrameWnd* pSite = m_pDockSite;
  if (UsesFrameworkDocking()) {
    if (pSite) pSite->ShowControlBar(this, !IsVisible(), FALSE);
    return;
  }
  // Without bForce a visible bar isn't hidden: the code goes on to raise its mini frame, if it
  // floats in one, and to give the bar the focus. With bForce it is hidden and the focus stays
  // where it was.
  if (IsVisible()) {
    if (bForce) {
      if (pSite) pSite->ShowControlBar(this, FALSE, FALSE);
      return;
    }
  } else {
    if (pSite) pSite->ShowControlBar(this, TRUE, FALSE);
    if (auto* pMini = dynamic_cast<CTkMiniDockFrameWnd*>(GetParentFrame())) {
      OnVisibilityChanged();
      pMini->RecalcLayout();
    }
  }
  // Raises the mini frame without activating it; the focus is then set on the bar itself.
  if (auto* pMini = dynamic_cast<CMiniFrameWnd*>(GetParentFrame()))
    pMini->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetFocus();
}
