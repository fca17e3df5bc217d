// The frame's side of docking: its dock bars, docking and floating its control bars,
// showing and hiding them, and saving and restoring where they are.
#include <vector>

#include "platform/afx/frames/ControlBar.h"
#include "platform/afx/frames/DockBar.h"
#include "platform/afx/frames/DockContext.h"
#include "platform/afx/frames/DockState.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/frames/MiniFrameWnd.h"
#include "platform/afx/app/WinApp.h"
#include "platform/win/win.h"

namespace {

// The four edges: dock bar id and the bar style it is made with.
const DWORD kDockBarMap[4][2] = {
    {AFX_IDW_DOCKBAR_TOP, CBRS_TOP},
    {AFX_IDW_DOCKBAR_BOTTOM, CBRS_BOTTOM},
    {AFX_IDW_DOCKBAR_LEFT, CBRS_LEFT},
    {AFX_IDW_DOCKBAR_RIGHT, CBRS_RIGHT},
};

// The frame's list holds its control bars (bars leave it when their window goes).
CControlBar* ListedBar(void* p) { return static_cast<CControlBar*>(p); }

}  // namespace

void CFrameWnd::EnableDocking(DWORD dwDockStyle) {
  // Floating frames are mini dock frames unless the program chose its own class.
  if (m_pFloatingFrameClass == nullptr) m_pFloatingFrameClass = RUNTIME_CLASS(CMiniDockFrameWnd);
  for (const auto& entry : kDockBarMap) {
    if ((entry[1] & dwDockStyle & CBRS_ALIGN_ANY) == 0) continue;
    if (GetDockBar(entry[0]) != nullptr) continue;
    auto* pDock = new CDockBar;
    if (!pDock->Create(this, WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_CHILD | WS_VISIBLE | entry[1], entry[0])) {
      delete pDock;
      AfxThrowResourceException();
    }
  }
}

CDockBar* CFrameWnd::GetDockBar(UINT nDockBarID) {
  CControlBar* pBar = GetControlBar(nDockBarID);
  return (pBar != nullptr && pBar->IsDockBar()) ? static_cast<CDockBar*>(pBar) : nullptr;
}

void CFrameWnd::DockControlBar(CControlBar* pBar, UINT nDockBarID, LPCRECT lpRect) {
  DockControlBar(pBar, nDockBarID == 0 ? nullptr : GetDockBar(nDockBarID), lpRect);
}

void CFrameWnd::DockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  // Docking needs EnableDocking on the bar and a bar made in this frame.
  if (pBar == nullptr || pBar->m_pDockContext == nullptr || pBar->m_pDockSite != this) return;
  if (pDockBar == nullptr) {
    // The edge its alignment names.
    for (const auto& entry : kDockBarMap) {
      if ((entry[1] & CBRS_ALIGN_ANY) == (pBar->m_dwStyle & CBRS_ALIGN_ANY)) {
        pDockBar = GetDockBar(entry[0]);
        break;
      }
    }
  }
  if (pDockBar == nullptr) return;  // the frame does not dock on that edge
  pDockBar->DockControlBar(pBar, lpRect);
}

void CFrameWnd::ReDockControlBar(CControlBar* pBar, CDockBar* pDockBar, LPCRECT lpRect) {
  if (pBar == nullptr || pBar->m_pDockContext == nullptr || pBar->m_hWnd == nullptr) return;
  if (pDockBar == nullptr) {
    // The dock bar that keeps the bar's place, else the first of its alignment.
    CDockBar* pFirst = nullptr;
    void* pId = reinterpret_cast<void*>(static_cast<UINT_PTR>(pBar->GetDlgCtrlID()));
    for (const auto& entry : kDockBarMap) {
      if ((entry[1] & CBRS_ALIGN_ANY) != (pBar->m_dwStyle & CBRS_ALIGN_ANY)) continue;
      CDockBar* pTmp = GetDockBar(entry[0]);
      if (pTmp == nullptr) continue;
      if (pFirst == nullptr) pFirst = pTmp;
      if (pTmp->FindBar(static_cast<CControlBar*>(pId)) > 0) {
        pDockBar = pTmp;
        break;
      }
    }
    if (pDockBar == nullptr) pDockBar = pFirst;
    if (pDockBar == nullptr) return;
  }
  pDockBar->ReDockControlBar(pBar, lpRect);
}

void CFrameWnd::FloatControlBar(CControlBar* pBar, CPoint point, DWORD dwStyle) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr || pBar->m_pDockSite != this) return;
  // Already alone in a floating frame of the same orientation: the frame only moves.
  if (pBar->m_pDockBar != nullptr) {
    CDockBar* pDockBar = pBar->m_pDockBar;
    if (pDockBar->m_bFloating && pDockBar->GetDockedCount() == 1 &&
        (dwStyle & pDockBar->m_dwStyle & CBRS_ALIGN_ANY) != 0) {
      if (CWnd* pParent = pDockBar->GetParent(); pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
        auto* pDockFrame = static_cast<CFrameWnd*>(pParent);
        pDockFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pDockFrame->RecalcLayout(TRUE);
        pDockFrame->UpdateWindow();
        return;
      }
    }
  }
  if (pBar->m_dwStyle & CBRS_SIZE_DYNAMIC) {
    // A dynamic bar floats laid out horizontally.
    dwStyle |= CBRS_SIZE_DYNAMIC;
    if (dwStyle & CBRS_ORIENT_VERT) {
      dwStyle &= ~CBRS_ALIGN_ANY;
      dwStyle |= CBRS_ALIGN_TOP;
    }
  }
  CMiniDockFrameWnd* pDockFrame = CreateFloatingFrame(dwStyle);
  if (pDockFrame == nullptr) return;
  pDockFrame->SetWindowPos(nullptr, point.x, point.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  CDockBar* pDockBar = &pDockFrame->m_wndDockBar;
  pDockBar->DockControlBar(pBar);
  pDockFrame->RecalcLayout(TRUE);
  if (::GetWindowLong(pBar->m_hWnd, GWL_STYLE) & WS_VISIBLE) {
    pDockFrame->ShowWindow(SW_SHOWNA);
    pDockFrame->UpdateWindow();
  }
}

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD dwStyle) {
  CRuntimeClass* pClass = m_pFloatingFrameClass != nullptr ? m_pFloatingFrameClass : RUNTIME_CLASS(CMiniDockFrameWnd);
  CObject* pObject = pClass->CreateObject();
  if (pObject == nullptr) AfxThrowMemoryException();
  auto* pFrame = dynamic_cast<CMiniDockFrameWnd*>(pObject);
  if (pFrame == nullptr) {
    delete pObject;  // not a floating frame class
    AfxThrowResourceException();
  }
  if (!pFrame->Create(this, dwStyle)) {
    delete pFrame;
    AfxThrowResourceException();
  }
  return pFrame;
}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  if (nID == 0) return nullptr;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CControlBar* pBar = ListedBar(m_listControlBars.GetNext(pos));
    if (pBar->m_hWnd != nullptr && (UINT)pBar->GetDlgCtrlID() == nID) return pBar;
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  if (pBar == nullptr || pBar->m_hWnd == nullptr) return;
  CFrameWnd* pParentFrame = pBar->GetDockingFrame();
  if (pParentFrame == nullptr) return;
  if (bDelay) {
    pBar->DelayShow(bShow);
    pParentFrame->DelayRecalcLayout();
  } else {
    pBar->SetWindowPos(nullptr, 0, 0, 0, 0,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE |
                           (bShow ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    pBar->DelayShow(bShow);  // clears a contrary request
    if (bShow || !pBar->IsFloating()) pParentFrame->RecalcLayout(FALSE);
  }
  // A floating frame shows while one of its bars does.
  if (pBar->IsFloating()) {
    int nVisCount = pBar->m_pDockBar != nullptr ? pBar->m_pDockBar->GetDockedVisibleCount() : (bShow ? 1 : 0);
    if (nVisCount == 1 && bShow) {
      pParentFrame->m_nShowDelay = -1;
      if (bDelay) {
        pParentFrame->m_nShowDelay = SW_SHOWNA;
        pParentFrame->RecalcLayout(FALSE);
      } else {
        pParentFrame->ShowWindow(SW_SHOWNA);
      }
    } else if (nVisCount == 0) {
      pParentFrame->m_nShowDelay = -1;
      if (bDelay)
        pParentFrame->m_nShowDelay = SW_HIDE;
      else
        pParentFrame->ShowWindow(SW_HIDE);
    } else if (!bDelay) {
      pParentFrame->RecalcLayout(FALSE);
    }
  }
}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (pBar != nullptr && m_listControlBars.Find(pBar) == nullptr) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

DWORD CFrameWnd::CanDock(CRect rect, DWORD dwDockStyle, CDockBar** ppDockBar) {
  // Floating dock bars take bars only when both allow several bars in one frame.
  dwDockStyle &= CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI;
  if (ppDockBar != nullptr) *ppDockBar = nullptr;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CControlBar* pBar = ListedBar(m_listControlBars.GetNext(pos));
    if (!pBar->IsDockBar() || pBar->m_hWnd == nullptr) continue;
    auto* pDockBar = static_cast<CDockBar*>(pBar);
    if (!pDockBar->IsWindowVisible() || (pDockBar->m_dwStyle & dwDockStyle & CBRS_ALIGN_ANY) == 0) continue;
    if (pDockBar->m_bFloating && !(dwDockStyle & pDockBar->m_dwStyle & CBRS_FLOAT_MULTI)) continue;
    CRect rectBar;
    pDockBar->GetWindowRect(&rectBar);
    // An empty edge still catches a bar dragged onto it.
    if (rectBar.Width() == 0) rectBar.right++;
    if (rectBar.Height() == 0) rectBar.bottom++;
    if (rectBar.IntersectRect(&rectBar, &rect)) {
      if (ppDockBar != nullptr) *ppDockBar = pDockBar;
      return pDockBar->m_dwStyle & dwDockStyle;
    }
  }
  return 0;
}

void CFrameWnd::DestroyDockBars() {
  // By window handle: the list changes as dock bars and floating frames go.
  std::vector<HWND> dockBars;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CControlBar* pBar = ListedBar(m_listControlBars.GetNext(pos));
    if (pBar->IsDockBar() && pBar->m_hWnd != nullptr) dockBars.push_back(pBar->m_hWnd);
  }
  for (HWND hWnd : dockBars) {
    auto* pDockBar = dynamic_cast<CDockBar*>(CWnd::FromHandlePermanent(hWnd));
    if (pDockBar == nullptr) continue;
    if (pDockBar->m_bFloating) {
      if (CWnd* pFrame = pDockBar->GetParentFrame()) pFrame->DestroyWindow();
    } else {
      pDockBar->DestroyWindow();
    }
  }
}

void CFrameWnd::NotifyFloatingWindows(DWORD dwFlags) {
  // The floating frames of this frame's bars follow it: shown, hidden, enabled, active.
  CWnd* pParent = this;
  for (HWND hWnd = ::GetWindow(::GetDesktopWindow(), GW_CHILD); hWnd != nullptr; hWnd = ::GetWindow(hWnd, GW_HWNDNEXT)) {
    auto* pFrame = dynamic_cast<CMiniDockFrameWnd*>(CWnd::FromHandlePermanent(hWnd));
    if (pFrame == nullptr || ::GetWindow(hWnd, GW_OWNER) != pParent->m_hWnd) continue;
    if (dwFlags & (FS_SHOW | FS_HIDE)) {
      if ((dwFlags & FS_HIDE) || pFrame->m_wndDockBar.GetDockedVisibleCount() != 0)
        pFrame->ShowWindow((dwFlags & FS_SHOW) ? SW_SHOWNA : SW_HIDE);
    }
    if (dwFlags & (FS_ENABLE | FS_DISABLE)) pFrame->EnableWindow((dwFlags & FS_ENABLE) != 0);
    if (dwFlags & (FS_ACTIVATE | FS_DEACTIVATE)) pFrame->SendMessage(WM_NCACTIVATE, (dwFlags & FS_ACTIVATE) != 0);
  }
}

// ---- The saved layout ----

void CFrameWnd::GetDockState(CDockState& state) const {
  state.Clear();
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos != nullptr;) {
    CControlBar* pBar = ListedBar(m_listControlBars.GetNext(pos));
    auto* pInfo = new CControlBarInfo;
    pBar->GetBarInfo(pInfo);
    state.m_arrBarInfo.Add(pInfo);
  }
}

void CFrameWnd::SetDockState(const CDockState& state) {
  // First every record finds its bar, floating frames being made for floating dock bars.
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); i++) {
    auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    pInfo->m_pBar = nullptr;
    if (pInfo->m_bFloating) {
      CMiniDockFrameWnd* pDockFrame = CreateFloatingFrame(pInfo->m_bHorz ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
      CRect rect(pInfo->m_pointPos, CSize(10, 10));
      pDockFrame->CalcWindowRect(&rect);
      pDockFrame->SetWindowPos(nullptr, rect.left, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      pInfo->m_pBar = &pDockFrame->m_wndDockBar;
    } else {
      pInfo->m_pBar = GetControlBar(pInfo->m_nBarID);  // none when the program's bars changed
    }
    if (pInfo->m_pBar != nullptr) pInfo->m_pBar->m_nMRUWidth = pInfo->m_nMRUWidth;
  }
  // Then the dock bars take their bars and the bars their places.
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); i++) {
    auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (pInfo->m_pBar != nullptr) pInfo->m_pBar->SetBarInfo(pInfo, this);
  }
  // Last the floating frames that have something to show appear.
  for (INT_PTR i = 0; i < state.m_arrBarInfo.GetSize(); i++) {
    auto* pInfo = static_cast<CControlBarInfo*>(state.m_arrBarInfo[i]);
    if (!pInfo->m_bFloating || pInfo->m_pBar == nullptr) continue;
    auto* pDockBar = static_cast<CDockBar*>(pInfo->m_pBar);
    CWnd* pParent = pDockBar->GetParent();
    auto* pFrameWnd = dynamic_cast<CFrameWnd*>(pParent);
    if (pFrameWnd == nullptr) continue;
    if (pDockBar->GetDockedVisibleCount() > 0) {
      pFrameWnd->RecalcLayout();
      pFrameWnd->ShowWindow(SW_SHOWNA);
    } else if (pDockBar->GetDockedCount() == 0) {
      pFrameWnd->DestroyWindow();  // its bars are gone from the program
    }
  }
  DelayRecalcLayout();
}

void CFrameWnd::SaveBarState(LPCSTR lpszProfileName) const {
  CDockState state;
  GetDockState(state);
  state.SaveState(lpszProfileName);
}

void CFrameWnd::LoadBarState(LPCSTR lpszProfileName) {
  CDockState state;
  state.LoadState(lpszProfileName);
  SetDockState(state);
}

// ---- The view menu's bar items ----

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CControlBar* pBar = GetControlBar(pCmdUI->m_nID);
  if (pBar != nullptr) {
    pCmdUI->SetCheck((pBar->GetStyle() & WS_VISIBLE) != 0);
    return;
  }
  pCmdUI->ContinueRouting();
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  if (pBar == nullptr) return FALSE;
  ShowControlBar(pBar, (pBar->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}
