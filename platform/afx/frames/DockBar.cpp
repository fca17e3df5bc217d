// CDockBar: the slot array of docked bars, docking and removing bars, and the row layout.
#include "platform/afx/frames/DockBar.h"

#include <algorithm>

#include "platform/afx/wnd/DC.h"
#include "platform/afx/frames/DockContext.h"
#include "platform/afx/frames/DockState.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/MiniFrameWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/win/win.h"

namespace {

int CxBorder2() { return 2 * ::GetSystemMetrics(SM_CXBORDER); }
int CyBorder2() { return 2 * ::GetSystemMetrics(SM_CYBORDER); }

void* IdSlot(UINT nID) { return reinterpret_cast<void*>(static_cast<UINT_PTR>(nID)); }

}  // namespace

IMPLEMENT_DYNAMIC(CDockBar, CControlBar)

BEGIN_MESSAGE_MAP(CDockBar, CControlBar)
  ON_WM_NCCALCSIZE()
  ON_WM_NCPAINT()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_PAINT()
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
END_MESSAGE_MAP()

CDockBar::CDockBar(BOOL bFloating) : m_bFloating(bFloating), m_bLayoutQuery(FALSE) {
  m_bAutoDelete = TRUE;
  m_arrBars.Add(nullptr);  // the leading row break
  m_rectLayout.SetRectEmpty();
  m_cxLeftBorder = m_cxRightBorder = m_cyBottomBorder = m_cyTopBorder = 0;
}

CDockBar::~CDockBar() {
  // Bars still docked here lose their dock bar, not their life.
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
    if (CControlBar* pBar = GetDockedControlBar(static_cast<int>(i)); pBar != nullptr && pBar->m_pDockBar == this)
      pBar->m_pDockBar = nullptr;
  }
}

BOOL CDockBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
  if (pParentWnd == nullptr) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  CRect rect;
  rect.SetRectEmpty();
  // The frame sizes the dock bar in its layout.
  return CWnd::Create(AfxControlBarClass(), nullptr, dwStyle & ~CBRS_ALL, rect, pParentWnd, nID);
}

// ---- Slots ----

CControlBar* CDockBar::GetDockedControlBar(int nPos) const {
  if (nPos < 0 || nPos >= m_arrBars.GetSize()) return nullptr;
  void* pSlot = m_arrBars[nPos];
  return IsPlaceHolder(pSlot) ? nullptr : static_cast<CControlBar*>(pSlot);
}

int CDockBar::GetDockedCount() const {
  int nCount = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++)
    if (GetDockedControlBar(static_cast<int>(i)) != nullptr) nCount++;
  return nCount;
}

int CDockBar::GetDockedVisibleCount() const {
  int nCount = 0;
  for (INT_PTR i = 0; i < m_arrBars.GetSize(); i++) {
    CControlBar* pBar = GetDockedControlBar(static_cast<int>(i));
    if (pBar != nullptr && pBar->IsVisible()) nCount++;
  }
  return nCount;
}

int CDockBar::FindBar(CControlBar* pBar, int nPosExclude) {
  for (int nPos = 0; nPos < m_arrBars.GetSize(); nPos++)
    if (nPos != nPosExclude && m_arrBars[nPos] == pBar) return nPos;
  return -1;
}

void CDockBar::RemoveSlot(int nPos) {
  m_arrBars.RemoveAt(nPos);
  // A row left empty loses its break too.
  if (nPos < m_arrBars.GetSize() && m_arrBars[nPos - 1] == nullptr && m_arrBars[nPos] == nullptr)
    m_arrBars.RemoveAt(nPos);
}

void CDockBar::RemovePlaceHolder(CControlBar* pBar) {
  if (pBar == nullptr) return;
  // The placeholder is the bar's window id.
  if (!IsPlaceHolder(pBar)) {
    if (pBar->m_hWnd == nullptr) return;
    pBar = static_cast<CControlBar*>(IdSlot((UINT)pBar->GetDlgCtrlID()));
  }
  int nOldPos = FindBar(pBar);
  if (nOldPos > 0) RemoveSlot(nOldPos);
}

int CDockBar::Insert(CControlBar* pBarIns, CRect rect, CPoint ptMid) {
  int nPosInsAfter = 0;
  int nWidth = 0;
  int nTotalWidth = 0;
  const BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  for (int nPos = 0; nPos < m_arrBars.GetSize(); nPos++) {
    CControlBar* pBar = GetDockedControlBar(nPos);
    if (pBar != nullptr && pBar->IsVisible()) {
      CRect rectBar;
      pBar->GetWindowRect(&rectBar);
      ScreenToClient(&rectBar);
      nWidth = std::max(nWidth, bHorz ? rectBar.Size().cy : rectBar.Size().cx - 1);
      if (bHorz ? rect.left > rectBar.left : rect.top > rectBar.top) nPosInsAfter = nPos;
    } else if (m_arrBars[nPos] == nullptr) {
      // The end of a row: the bar goes in it when its middle is above the row's far edge.
      nTotalWidth += nWidth - CyBorder2();
      nWidth = 0;
      if ((bHorz ? ptMid.y : ptMid.x) < nTotalWidth) {
        if (nPos == 0) m_arrBars.InsertAt(nPosInsAfter + 1, static_cast<void*>(nullptr));  // before the first row
        m_arrBars.InsertAt(nPosInsAfter + 1, pBarIns);
        return nPosInsAfter + 1;
      }
      nPosInsAfter = nPos;
    }
  }
  // A new row at the end.
  m_arrBars.InsertAt(nPosInsAfter + 1, static_cast<void*>(nullptr));
  m_arrBars.InsertAt(nPosInsAfter + 1, pBarIns);
  return nPosInsAfter + 1;
}

// Takes on the bar's sizing and title, and gives the bar this dock bar's alignment.
static void AdoptBar(CDockBar* pDock, CControlBar* pBar) {
  if (pDock->m_bFloating && (pBar->m_dwDockStyle & CBRS_FLOAT_MULTI)) pDock->m_dwStyle |= CBRS_FLOAT_MULTI;
  pDock->m_dwStyle &= ~(CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC);
  pDock->m_dwStyle |= pBar->m_dwStyle & (CBRS_SIZE_FIXED | CBRS_SIZE_DYNAMIC);
  if (!(pDock->m_dwStyle & CBRS_FLOAT_MULTI)) {
    CString title;
    pBar->GetWindowText(title);
    pDock->SetWindowText(title);  // a floating frame shows its bar's title
  }
  DWORD dwStyle = pBar->GetBarStyle();
  dwStyle &= ~CBRS_ALIGN_ANY;
  dwStyle |= (pDock->m_dwStyle & CBRS_ALIGN_ANY) | CBRS_BORDER_ANY;
  if (pDock->m_bFloating)
    dwStyle |= CBRS_FLOATING;
  else
    dwStyle &= ~CBRS_FLOATING;
  pBar->SetBarStyle(dwStyle);
}

// Puts a bar in place: at a screen rectangle, in its slot nPos if it has one (> 0) or else
// inserted where the rectangle's middle falls; without a rectangle, at the end in a row of
// its own unless it has a slot. Answers the slot a rectangle put it in, else nPos unchanged.
static int PlaceBar(CDockBar* pDock, CControlBar* pBar, LPCRECT lpRect, int nPos) {
  if (lpRect != nullptr) {
    CRect rect(lpRect);
    pDock->ScreenToClient(&rect);
    if (nPos < 1) {
      CPoint ptMid(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
      nPos = pDock->Insert(pBar, rect, ptMid);
    }
    pBar->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                       SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  } else {
    if (nPos < 1) {
      pDock->m_arrBars.Add(pBar);
      pDock->m_arrBars.Add(nullptr);
    }
    pBar->SetWindowPos(nullptr, -CxBorder2(), -CyBorder2(), 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOCOPYBITS);
  }
  return nPos;
}

void CDockBar::DockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr || pBar == this) return;
  CRect rectBar;
  pBar->GetWindowRect(&rectBar);
  if (pBar->m_pDockBar == this && (lpRect == nullptr || rectBar == *lpRect)) return;  // nothing moves

  AdoptBar(this, pBar);

  // Hidden while it changes parents, so that it does not flash at the old place.
  BOOL bShow = FALSE;
  if (pBar->m_pDockBar != this && pBar->IsWindowVisible()) {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
    bShow = TRUE;
  }

  int nPos = PlaceBar(this, pBar, lpRect, -1);

  if (pBar->GetParent() != this) pBar->SetParent(this);
  CDockBar* pOld = pBar->m_pDockBar;
  pBar->m_pDockBar = this;
  if (pOld == this) {
    RemoveControlBar(pBar, nPos);  // its old slot here
  } else if (pOld != nullptr) {
    // Leaving a frame's edge for a floating frame keeps the place to come back to.
    pOld->RemoveControlBar(pBar, -1, m_bFloating && !pOld->m_bFloating);
  }

  if (bShow)
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RemovePlaceHolder(pBar);  // it is here now
  if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
}

void CDockBar::ReDockControlBar(CControlBar* pBar, LPCRECT lpRect) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr || pBar->m_pDockBar == this) return;
  AdoptBar(this, pBar);

  // The placeholder it left is where it goes back.
  int nPos = FindBar(static_cast<CControlBar*>(IdSlot((UINT)pBar->GetDlgCtrlID())));
  if (nPos > 0) m_arrBars[nPos] = pBar;
  PlaceBar(this, pBar, lpRect, nPos);

  if (pBar->GetParent() != this) pBar->SetParent(this);
  CDockBar* pOld = pBar->m_pDockBar;
  pBar->m_pDockBar = this;
  if (pOld != nullptr) pOld->RemoveControlBar(pBar);
  if (CFrameWnd* pFrame = GetDockingFrame()) pFrame->DelayRecalcLayout();
}

BOOL CDockBar::RemoveControlBar(CControlBar* pBar, int nPosExclude, int nAddPlaceHolder) {
  if (pBar == nullptr) return FALSE;
  int nPos = FindBar(pBar, nPosExclude);
  if (nPos <= 0) return FALSE;  // not here
  if (nAddPlaceHolder == 1) {
    m_arrBars[nPos] = IdSlot((UINT)pBar->GetDlgCtrlID());
    // One placeholder per bar is enough.
    int nPosOld = FindBar(static_cast<CControlBar*>(m_arrBars[nPos]), nPos);
    if (nPosOld > 0) RemoveSlot(nPos);
  } else {
    RemoveSlot(nPos);
    if (nAddPlaceHolder != -1) RemovePlaceHolder(pBar);
  }

  // A bar without a dock context is being destroyed: nothing more to tidy.
  if (pBar->m_pDockContext == nullptr) return FALSE;

  CFrameWnd* pFrame = GetDockingFrame();
  if (pFrame == nullptr) return FALSE;
  if (m_bFloating && GetDockedVisibleCount() == 0) {
    // A floating frame with nothing to show hides; with nothing at all it goes.
    if (GetDockedCount() == 0) {
      pFrame->DestroyWindow();
      return TRUE;
    }
    pFrame->ShowWindow(SW_HIDE);
  } else {
    pFrame->DelayRecalcLayout();
  }
  return FALSE;
}

void CDockBar::ShowAll(BOOL bShow) {
  for (INT_PTR nPos = 0; nPos < m_arrBars.GetSize(); nPos++) {
    CControlBar* pBar = GetDockedControlBar(static_cast<int>(nPos));
    if (pBar == nullptr) continue;
    if (CFrameWnd* pFrame = pBar->GetDockingFrame()) pFrame->ShowControlBar(pBar, bShow, TRUE);
  }
}

// ---- Layout ----

LRESULT CDockBar::OnSizeParent(WPARAM wParam, LPARAM lParam) {
  auto* lpLayout = reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam);
  // The layout of the bars inside needs to know whether this is only a measurement.
  BOOL bLayoutQuery = m_bLayoutQuery;
  CRect rectLayout = m_rectLayout;
  m_bLayoutQuery = (lpLayout->hDWP == nullptr);
  m_rectLayout = lpLayout->rect;
  LRESULT lResult = CControlBar::OnSizeParent(wParam, lParam);
  m_bLayoutQuery = bLayoutQuery;
  m_rectLayout = rectLayout;
  return lResult;
}

CSize CDockBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  CSize sizeFixed = CControlBar::CalcFixedLayout(bStretch, bHorz);

  CSize sizeMax;
  if (!m_rectLayout.IsRectEmpty()) {
    sizeMax = m_rectLayout.Size();
  } else {
    CRect rectFrame;
    if (CWnd* pFrame = GetParentFrame()) pFrame->GetClientRect(&rectFrame);
    sizeMax = rectFrame.Size();
  }

  AFX_SIZEPARENTPARAMS layout;
  layout.hDWP = m_bLayoutQuery ? nullptr : ::BeginDeferWindowPos(static_cast<int>(m_arrBars.GetSize()));
  const int cxBorder = CxBorder2();
  const int cyBorder = CyBorder2();
  CPoint pt(-cxBorder, -cyBorder);
  int nWidth = 0;
  // Bars line up along the dock bar and rows of them stack across it: one set of steps serves
  // both orientations through these.
  LONG POINT::*along = bHorz ? &POINT::x : &POINT::y;
  LONG POINT::*across = bHorz ? &POINT::y : &POINT::x;
  LONG SIZE::*length = bHorz ? &SIZE::cx : &SIZE::cy;
  LONG SIZE::*thickness = bHorz ? &SIZE::cy : &SIZE::cx;
  LONG RECT::*start = bHorz ? &RECT::left : &RECT::top;
  LONG RECT::*end = bHorz ? &RECT::right : &RECT::bottom;
  const int alongBorder = bHorz ? cxBorder : cyBorder;
  const int acrossBorder = bHorz ? cyBorder : cxBorder;
  auto ShiftAlong = [&](CRect& rect, int by) {
    if (bHorz) rect.OffsetRect(by, 0);
    else rect.OffsetRect(0, by);
  };
  BOOL bWrapped = FALSE;
  // A bar that moves remembers where it was docked last (for docking it again), unless this is
  // only a question of the layout's size.
  auto Place = [&](CControlBar* pBar, CRect& rect, const CRect& rectBar) {
    if (rect == rectBar || m_bLayoutQuery) return;
    if (!(pBar->m_dwStyle & CBRS_FLOATING) && pBar->m_pDockContext != nullptr)
      pBar->m_pDockContext->m_rectMRUDockPos = rect;
    AfxRepositionWindow(&layout, pBar->m_hWnd, &rect);
  };

  for (int nPos = 0; nPos < m_arrBars.GetSize(); nPos++) {
    CControlBar* pBar = GetDockedControlBar(nPos);
    void* pVoid = m_arrBars[nPos];
    if (pBar != nullptr) {
      if (pBar->IsVisible()) {
        DWORD dwMode = 0;
        if ((pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) && (pBar->m_dwStyle & CBRS_FLOATING))
          dwMode |= LM_HORZ | LM_MRUWIDTH;
        else if (pBar->m_dwStyle & CBRS_ORIENT_HORZ)
          dwMode |= LM_HORZ | LM_HORZDOCK;
        else
          dwMode |= LM_VERTDOCK;
        CSize sizeBar = pBar->CalcDynamicLayout(-1, dwMode);
        CRect rect(pt, sizeBar);
        CRect rectBar;
        pBar->GetWindowRect(&rectBar);
        ScreenToClient(&rectBar);
        // A bar stays where the user put it when there is room.
        if (rectBar.*start > rect.*start && !m_bFloating) ShiftAlong(rect, rectBar.*start - rect.*start);
        // Past the far edge: justified to it, but not over the previous bar.
        if (rect.*end > sizeMax.*length && !m_bFloating) {
          int to = rect.*end - rect.*start - alongBorder;
          to = std::max(sizeMax.*length - to, static_cast<int>(pt.*along));
          ShiftAlong(rect, to - rect.*start);
        }
        if (bWrapped) {
          bWrapped = FALSE;
          ShiftAlong(rect, -(rect.*start + alongBorder));  // the first of a new row
        } else if (rect.*start >= sizeMax.*length - alongBorder && nPos > 0 && m_arrBars[nPos - 1] != nullptr) {
          // Entirely out of sight: it starts a new row.
          m_arrBars.InsertAt(nPos, static_cast<void*>(nullptr));
          pBar = nullptr;
          pVoid = nullptr;
          bWrapped = TRUE;
        }
        if (!bWrapped) {
          Place(pBar, rect, rectBar);
          pt.*along = rect.*start + sizeBar.*length - alongBorder;
          nWidth = std::max(nWidth, static_cast<int>(sizeBar.*thickness));
        }
      }
      if (!bWrapped && pBar != nullptr) pBar->RecalcDelayShow(&layout);
    }
    if (pBar == nullptr && pVoid == nullptr && nWidth != 0) {
      // The end of a row.
      pt.*across += nWidth - acrossBorder;
      sizeFixed.cx = std::max(sizeFixed.cx, pt.x);
      sizeFixed.cy = std::max(sizeFixed.cy, pt.y);
      pt.*along = -alongBorder;
      nWidth = 0;
    }
  }
  if (!m_bLayoutQuery && layout.hDWP != nullptr) ::EndDeferWindowPos(layout.hDWP);

  // The dock bar's own borders.
  CRect rect;
  rect.SetRectEmpty();
  CalcInsideRect(rect, bHorz);
  if ((!bStretch || !bHorz) && sizeFixed.cx != 0) sizeFixed.cx += -rect.right + rect.left;
  if ((!bStretch || bHorz) && sizeFixed.cy != 0) sizeFixed.cy += -rect.bottom + rect.top;
  return sizeFixed;
}

void CDockBar::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* lpncsp) {
  // The borders of a docked dock bar are its non-client area.
  CRect rect;
  rect.SetRectEmpty();
  BOOL bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  CalcInsideRect(rect, bHorz);
  lpncsp->rgrc[0].left += rect.left;
  lpncsp->rgrc[0].top += rect.top;
  lpncsp->rgrc[0].right += rect.right;
  lpncsp->rgrc[0].bottom += rect.bottom;
}

void AfxPaintBarNonClient(CControlBar* pBar);  // ControlBar.cpp

void CDockBar::OnNcPaint() {
  // The borders, drawn in window coordinates.
  AfxPaintBarNonClient(this);
}

void CDockBar::OnWindowPosChanging(WINDOWPOS* lpWndPos) {
  CControlBar::OnWindowPosChanging(lpWndPos);
}

void CDockBar::OnPaint() {
  CPaintDC dc(this);
  if (IsVisible() && GetDockedVisibleCount() != 0) DoPaint(&dc);
}

void CDockBar::DoPaint(CDC* pDC) {
  // Only the face colour: the bars paint themselves and the borders are non-client.
  CRect rect;
  GetClientRect(&rect);
  pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CDockBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {}

// ---- Saved layout ----

void CDockBar::GetBarInfo(CControlBarInfo* pInfo) {
  pInfo->m_nBarID = (UINT)GetDlgCtrlID();
  pInfo->m_pBar = this;
  pInfo->m_bDockBar = TRUE;
  pInfo->m_bVisible = TRUE;
  pInfo->m_bFloating = m_bFloating;
  pInfo->m_bHorz = (m_dwStyle & CBRS_ORIENT_HORZ) != 0;
  pInfo->m_nMRUWidth = m_nMRUWidth;
  if (m_bFloating) {
    // Where its floating frame stands.
    CRect rect;
    GetWindowRect(&rect);
    pInfo->m_pointPos = rect.TopLeft();
  }
  pInfo->m_arrBarID.RemoveAll();
  for (int i = 0; i < m_arrBars.GetSize(); i++) {
    void* pSlot = m_arrBars[i];
    if (pSlot == nullptr) {
      pInfo->m_arrBarID.Add(nullptr);
    } else if (IsPlaceHolder(pSlot)) {
      pInfo->m_arrBarID.Add(IdSlot((UINT)(UINT_PTR)pSlot | AFX_DOCKSTATE_PLACEHOLDER));
    } else {
      pInfo->m_arrBarID.Add(IdSlot((UINT) static_cast<CControlBar*>(pSlot)->GetDlgCtrlID()));
    }
  }
}

void CDockBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd* pFrameWnd) {
  if (pFrameWnd == nullptr) return;
  // The slots are rebuilt in the saved order. Bars the frame no longer has are skipped; a
  // placeholder is kept only for a bar the frame has; bars docked here that the record does
  // not name stay, each in a row of its own after the saved ones.
  CPtrArray old;
  old.Copy(m_arrBars);
  m_arrBars.RemoveAll();
  m_arrBars.Add(nullptr);
  const int nSize = static_cast<int>(pInfo->m_arrBarID.GetSize());
  for (int i = 1; i < nSize; i++) {
    UINT nID = (UINT)(UINT_PTR)pInfo->m_arrBarID[i];
    if (nID == 0) {
      if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr) m_arrBars.Add(nullptr);
      continue;
    }
    CControlBar* pBar = pFrameWnd->GetControlBar(nID & 0xFFFF);
    if (pBar == nullptr || pBar == this) continue;
    if (nID & AFX_DOCKSTATE_PLACEHOLDER) {
      if (FindBar(static_cast<CControlBar*>(IdSlot(nID & 0xFFFF))) < 0) m_arrBars.Add(IdSlot(nID & 0xFFFF));
      continue;
    }
    if (FindBar(pBar) > 0) continue;
    if (pBar->m_pDockBar != nullptr && pBar->m_pDockBar != this) {
      CDockBar* pOld = pBar->m_pDockBar;
      int nOld = pOld->FindBar(pBar);
      if (nOld > 0) pOld->RemoveSlot(nOld);
    }
    AdoptBar(this, pBar);
    if (pBar->GetParent() != this) pBar->SetParent(this);
    pBar->m_pDockBar = this;
    m_arrBars.Add(pBar);
  }
  if (m_arrBars[m_arrBars.GetSize() - 1] != nullptr) m_arrBars.Add(nullptr);
  for (INT_PTR i = 1; i < old.GetSize(); i++) {
    void* pSlot = old[i];
    if (pSlot == nullptr || IsPlaceHolder(pSlot) || FindBar(static_cast<CControlBar*>(pSlot)) > 0) continue;
    if (static_cast<CControlBar*>(pSlot)->m_pDockBar != this) continue;  // moved elsewhere meanwhile
    m_arrBars.Add(pSlot);
    m_arrBars.Add(nullptr);
  }
}
