/*
 * Lays the visible bars of a container out in rows that fill its client area, and dissolves the
 * container once it has too few bars to need one. The slots of m_arrBars are the shared state: the
 * loops skip slot 0, and later null slots separate the rows. A refresh runs BuildRows to turn
 * slots into rows with their sums, then FitRows, which writes new sizes into the bars themselves
 * and moves their windows. Those stored sizes are the starting point of the next pass.
 * OptimizeLayout works on the slots alone and hands a single remaining bar to the outer dock bar.
 */
#include "toolkit/bars/docking/TkDockDynBar.h"

#include <cstdlib>

#include "toolkit/bars/controlbar/TkControlBar.h"
#include "toolkit/bars/docking/TkDynControlBar.h"

IMPLEMENT_DYNAMIC(CTkDockDynBar, CTkDockBar)

namespace {

// Returns a reference into the bar, so assigning to it changes the stored docked size. The cast
// needs a real CTkControlBar; BuildRows keeps other bars out of the rows.
int& Length(CControlBar* pBar, bool h) {
  CTkControlBar* pTk = static_cast<CTkControlBar*>(pBar);
  return h ? pTk->m_sizeHorzDocked.cx : pTk->m_sizeVertDocked.cy;
}
int& Thickness(CControlBar* pBar, bool h) {
  CTkControlBar* pTk = static_cast<CTkControlBar*>(pBar);
  return h ? pTk->m_sizeHorzDocked.cy : pTk->m_sizeVertDocked.cx;
}
int MinLength(CControlBar* pBar, bool h) {
  CTkControlBar* pTk = static_cast<CTkControlBar*>(pBar);
  return h ? pTk->GetMinWidth() : pTk->GetMinHeight();
}
int MinThickness(CControlBar* pBar, bool h) {
  CTkControlBar* pTk = static_cast<CTkControlBar*>(pBar);
  return h ? pTk->GetMinHeight() : pTk->GetMinWidth();
}

}  // namespace

bool CTkDockDynBar::IsHorzRows() const {
  const UINT nID = UINT(GetDlgCtrlID());
  return nID == AFX_IDW_DOCKBAR_TOP || nID == AFX_IDW_DOCKBAR_BOTTOM;
}

CTkDynControlBar* CTkDockDynBar::GetContainer() const {
  CWnd* pParent = GetParent();
  return pParent && pParent->IsKindOf(RUNTIME_CLASS(CTkDynControlBar)) ? static_cast<CTkDynControlBar*>(pParent) : nullptr;
}

// Appends without clearing the vector. The result also counts slot 0 and the null separators, so
// it is larger than the number of bars found.
int CTkDockDynBar::GetBars(std::vector<CControlBar*>& bars) const {
  for (int i = 1; i < m_arrBars.GetSize(); ++i)
    if (CControlBar* pBar = GetDockedControlBar(i)) bars.push_back(pBar);
  return int(m_arrBars.GetSize());
}

CTkDockDynBar::Rows CTkDockDynBar::BuildRows() const {
  const bool h = IsHorzRows();
  Rows result;
  for (int i = 1; i < m_arrBars.GetSize(); ++i) {
    void* pSlot = m_arrBars[i];
    if (!pSlot) {
      // A null opens a new row only when the last one has bars and slots follow, so doubled nulls
      // make no empty row. Null, A, B, null, C, null gives the rows A B and C.
      if (i + 1 < m_arrBars.GetSize() && !result.rows.empty() && !result.rows.back().bars.empty())
        result.rows.emplace_back();
      continue;
    }
    CControlBar* pBar = GetDockedControlBar(i);
    if (!TkBarOf(pBar) || !pBar->IsVisible()) continue;
    if (result.rows.empty()) result.rows.emplace_back();
    result.rows.back().bars.push_back(pBar);
  }
  // Hidden bars can leave the last row empty; it must go, because the code below and FitRows read
  // bars[0] of each row.
  if (!result.rows.empty() && result.rows.back().bars.empty()) result.rows.pop_back();
  for (Row& row : result.rows) {
    // The first bar sets the thickness and the minimum of its row, while the total minimum adds up
    // the smallest minimum found in each row.
    row.nThick = Thickness(row.bars[0], h);
    row.nMinThick = MinThickness(row.bars[0], h);
    int nSmallestMin = row.nMinThick, nMinLength = 0;
    for (CControlBar* pBar : row.bars) {
      row.nLength += Length(pBar, h);
      nSmallestMin = std::min(nSmallestMin, MinThickness(pBar, h));
      nMinLength += MinLength(pBar, h);
    }
    result.nThick += row.nThick;
    result.nMinThick += nSmallestMin;
    result.nLongestMin = std::max(result.nLongestMin, nMinLength);
    result.nBars += int(row.bars.size());
  }
  return result;
}

void CTkDockDynBar::FitRows(Rows& rows, int w, int h) {
  if (w < 1 || h < 1) return;
  const bool bHorz = IsHorzRows();
  // Across the rows.
  const int nAvailThick = bHorz ? h : w;
  int d = std::abs(rows.nThick - nAvailThick);
  const int nStep = rows.nThick < nAvailThick ? 1 : -1;
  // Bars of a row may have been stored with different thicknesses; they all start from that of the
  // row.
  for (Row& row : rows.rows)
    for (CControlBar* pBar : row.bars) Thickness(pBar, bHorz) = row.nThick;
  // Hands out the difference one pixel per row in turn. Rows of 40 and 60 in a height of 103
  // become 42 and 61. When shrinking, rows at their minimum are passed over, and a round in which
  // no row could change ends the loop, so the rows may stay larger than the client area.
  while (d > 0) {
    bool bAny = false;
    for (Row& row : rows.rows) {
      if (d == 0) break;
      if (nStep < 0 && row.nThick <= row.nMinThick) continue;
      bAny = true;
      row.nThick += nStep;
      for (CControlBar* pBar : row.bars) Thickness(pBar, bHorz) = row.nThick;
      --d;
    }
    if (!bAny) break;
  }
  // Along each row.
  const int nAvailLen = bHorz ? w : h;
  for (Row& row : rows.rows) {
    int nDiff = std::abs(row.nLength - nAvailLen);
    const int nLenStep = row.nLength < nAvailLen ? 1 : -1;
    // The same scheme along the row, but here each bar is held to its own minimum length.
    while (nDiff > 0) {
      bool bAny = false;
      for (CControlBar* pBar : row.bars) {
        if (nDiff == 0) break;
        if (nLenStep < 0 && Length(pBar, bHorz) <= MinLength(pBar, bHorz)) continue;
        bAny = true;
        Length(pBar, bHorz) += nLenStep;
        --nDiff;
      }
      if (!bAny) break;
    }
  }
  // Positions, in one batch.
  HDWP hDWP = ::BeginDeferWindowPos(rows.nBars);
  int nAcross = 0;
  for (Row& row : rows.rows) {
    int nAlong = 0;
    for (CControlBar* pBar : row.bars) {
      auto* pTk = static_cast<CTkControlBar*>(pBar);
      const CSize size = bHorz ? pTk->m_sizeHorzDocked : pTk->m_sizeVertDocked;
      const CPoint pt = bHorz ? CPoint(nAlong, nAcross) : CPoint(nAcross, nAlong);
      if (hDWP)
        hDWP = ::DeferWindowPos(hDWP, pBar->m_hWnd, nullptr, pt.x, pt.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
      else
        pBar->MoveWindow(pt.x, pt.y, size.cx, size.cy, TRUE);
      nAlong += bHorz ? size.cx : size.cy;
    }
    nAcross += Thickness(row.bars[0], bHorz);
  }
  if (hDWP) ::EndDeferWindowPos(hDWP);
}

// The result is the present window size, not a computed one: the rows adapt to the window. Without
// bStretch, or with an empty window, no bar is touched.
CSize CTkDockDynBar::CalcFixedLayout(BOOL bStretch, BOOL) {
  Rows rows = BuildRows();
  CRect rc;
  GetWindowRect(&rc);
  if (!rows.rows.empty() && bStretch && rc.Width() > 0 && rc.Height() > 0) {
    CRect rcClient;
    GetClientRect(&rcClient);
    FitRows(rows, rcClient.Width(), rcClient.Height());
  }
  return rc.Size();
}

// The lock also passes to the dock bar that holds the container, and through the virtual call
// further up when containers are nested.
void CTkDockDynBar::SetLayoutLocked(bool bLocked) {
  CTkDockBar::SetLayoutLocked(bLocked);
  CTkDynControlBar* pContainer = GetContainer();
  if (pContainer && pContainer->m_pDockBar && pContainer->m_pDockBar->IsKindOf(RUNTIME_CLASS(CTkDockBar)))
    static_cast<CTkDockBar*>(pContainer->m_pDockBar)->SetLayoutLocked(bLocked);
}

void CTkDockDynBar::RefreshLayout() {
  if (IsLayoutLocked() || (m_nRefreshFlags & refreshing)) return;
  CalcFixedLayout(TRUE, IsHorzRows());
  CTkDockBar::RefreshLayout();
}

LRESULT CTkDockDynBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CTkDockBar::WindowProc(message, wParam, lParam);
  // The first WM_SIZE takes this bar out of the control bar lists of its dock site and parent
  // frame; leftFrameList makes that happen once.
  if (message == WM_SIZE && !(m_nDynFlags & leftFrameList)) {
    if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
    if (CFrameWnd* pFrame = GetParentFrame() ? static_cast<CFrameWnd*>(GetParentFrame()) : nullptr)
      pFrame->RemoveControlBar(this);
    m_nDynFlags |= leftFrameList;
  }
  return result;
}

void CTkDockDynBar::OptimizeLayout() {
  if (IsLayoutLocked()) return;
  int nBars = 0, nPlaceHolders = 0;
  CControlBar* pOnly = nullptr;
  for (int i = 1; i < m_arrBars.GetSize(); ++i) {
    void* pSlot = m_arrBars[i];
    if (!pSlot) continue;
    if (IsPlaceHolder(pSlot)) {
      ++nPlaceHolders;
    } else {
      ++nBars;
      pOnly = static_cast<CControlBar*>(pSlot);
    }
  }
  // Several bars, or one bar beside placeholders, keep the container alive. Placeholders without a
  // bar do not.
  if (nBars > 1 || (nBars == 1 && nPlaceHolders > 0)) {
    CTkDockBar::OptimizeLayout();
    return;
  }
  CTkDynControlBar* pContainer = GetContainer();
  if (!pContainer) return;
  CDockBar* pOuter = pContainer->m_pDockBar;
  CFrameWnd* pSite = pContainer->m_pDockSite;
  auto leaveFrameList = [&] {
    if (pSite) pSite->RemoveControlBar(this);
  };
  if (pOuter && pOuter->m_bFloating)
    if (CFrameWnd* pMini = static_cast<CFrameWnd*>(pOuter->GetParentFrame())) pMini->DelayRecalcLayout();
  if (nBars == 0) {
    pContainer->m_pDockBar = nullptr;
    leaveFrameList();
    HWND hSelf = m_hWnd;
    if (pOuter) {
      const int nPos = pOuter->FindBar(pContainer);
      if (nPos > 0) {
        pOuter->m_arrBars.RemoveAt(nPos);
        // Removing the container may leave two nulls side by side, which would be an empty row. In
        // null, X, null, C, null the container sits at 3; after its removal slots 2 and 3 are both
        // null and one is dropped.
        if (nPos < pOuter->m_arrBars.GetSize() && !pOuter->m_arrBars[nPos - 1] && !pOuter->m_arrBars[nPos])
          pOuter->m_arrBars.RemoveAt(nPos);
      }
    }
    pContainer->DestroyWindow();
    if (::IsWindow(hSelf) && pOuter && pOuter->IsKindOf(RUNTIME_CLASS(CTkDockBar)))
      static_cast<CTkDockBar*>(pOuter)->RefreshLayout();
  } else {
    if (!pOuter) return;
    const int nPos = pOuter->FindBar(pContainer);
    // The bar takes over the container's own slot, so the rows of the outer bar keep their shape.
    if (nPos > 0) pOuter->m_arrBars[nPos] = pOnly;
    pOnly->m_pDockBar = pOuter;
    CTkControlBar* pTk = TkBarOf(pOnly);
    if (pTk && !pTk->IsFixedSizeBar()) {
      // The size is read while the container window still exists, so that the bar fills the same
      // space afterwards.
      CRect rc;
      pContainer->GetWindowRect(&rc);
      const DWORD dwAlign = pOuter->GetBarStyle() & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
      (dwAlign ? pTk->m_sizeHorzDocked : pTk->m_sizeVertDocked) = rc.Size();
      pTk->SetBarStyle((pTk->GetBarStyle() & ~0xF000u) | (pContainer->GetBarStyle() & 0xF000u) | 0xF00u);
    }
    m_arrBars.RemoveAll();
    m_arrBars.Add(nullptr);
    // The bar must have its new parent before the container is destroyed, because destroying a
    // window destroys its children too.
    pOnly->SetParent(pOuter);
    pContainer->m_pDockBar = nullptr;
    leaveFrameList();
    pContainer->DestroyWindow();
    if (pOuter->IsKindOf(RUNTIME_CLASS(CTkDockBar))) static_cast<CTkDockBar*>(pOuter)->RefreshLayout();
  }
  if (pSite && !(pOuter && pOuter->m_bFloating)) pSite->DelayRecalcLayout();
}
