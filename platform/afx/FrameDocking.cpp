// The frame's side of control bars: the list of its bars, and where docking will go. Until
// the control bars and dock bars exist, a frame keeps its bars in m_listControlBars, finds
// them by id, and shows or hides them; it has no dock bars, so nothing docks or floats.
#include "platform/afx/FrameWnd.h"
#include "platform/afx/AfxRes.h"

// The window object of a bar in the list: bars are windows, so the object is the permanent
// object of one of the frame's descendants.
static CWnd* BarWindow(const CFrameWnd* pFrame, const void* pBar) {
  if (!pBar || !pFrame->m_listControlBars.Find(const_cast<void*>(pBar))) return nullptr;
  for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT))
    if (CWnd* pWnd = CWnd::FromHandlePermanent(h); static_cast<const void*>(pWnd) == pBar) return pWnd;
  return nullptr;
}

void CFrameWnd::EnableDocking(DWORD) {}

void CFrameWnd::DockControlBar(CControlBar*, UINT, LPCRECT) {}

void CFrameWnd::DockControlBar(CControlBar*, CDockBar*, LPCRECT) {}

void CFrameWnd::ReDockControlBar(CControlBar*, CDockBar*, LPCRECT) {}

void CFrameWnd::FloatControlBar(CControlBar*, CPoint, DWORD) {}

CControlBar* CFrameWnd::GetControlBar(UINT nID) {
  if (nID == 0) return nullptr;
  for (POSITION pos = m_listControlBars.GetHeadPosition(); pos;) {
    void* pBar = m_listControlBars.GetNext(pos);
    if (CWnd* pWnd = BarWindow(this, pBar); pWnd && UINT(pWnd->GetDlgCtrlID()) == nID)
      return static_cast<CControlBar*>(pBar);
  }
  return nullptr;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL bDelay) {
  CWnd* pWnd = BarWindow(this, pBar);
  if (!pWnd) return;
  pWnd->ShowWindow(bShow ? SW_SHOWNA : SW_HIDE);
  if (bDelay)
    DelayRecalcLayout();
  else
    RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCSTR) const {}

void CFrameWnd::LoadBarState(LPCSTR) {}

void CFrameWnd::GetDockState(CDockState&) const {}

void CFrameWnd::SetDockState(const CDockState&) {}

void CFrameWnd::NotifyFloatingWindows(DWORD) {}

void CFrameWnd::AddControlBar(CControlBar* pBar) {
  if (pBar && !m_listControlBars.Find(pBar)) m_listControlBars.AddTail(pBar);
}

void CFrameWnd::RemoveControlBar(CControlBar* pBar) {
  if (POSITION pos = m_listControlBars.Find(pBar)) m_listControlBars.RemoveAt(pos);
}

DWORD CFrameWnd::CanDock(CRect, DWORD, CDockBar** ppDockBar) {
  if (ppDockBar) *ppDockBar = nullptr;
  return 0;
}

CDockBar* CFrameWnd::GetDockBar(UINT) { return nullptr; }

CMiniDockFrameWnd* CFrameWnd::CreateFloatingFrame(DWORD) { return nullptr; }

void CFrameWnd::DestroyDockBars() {}

void CFrameWnd::OnUpdateControlBarMenu(CCmdUI* pCmdUI) {
  CWnd* pWnd = BarWindow(this, GetControlBar(pCmdUI->m_nID));
  if (!pWnd) {
    pCmdUI->ContinueRouting();
    return;
  }
  pCmdUI->SetCheck((pWnd->GetStyle() & WS_VISIBLE) != 0);
}

BOOL CFrameWnd::OnBarCheck(UINT nID) {
  CControlBar* pBar = GetControlBar(nID);
  CWnd* pWnd = BarWindow(this, pBar);
  if (!pWnd) return FALSE;
  ShowControlBar(pBar, (pWnd->GetStyle() & WS_VISIBLE) == 0, FALSE);
  return TRUE;
}
