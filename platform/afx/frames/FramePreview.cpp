// The frame's side of print preview: what it hides while a preview view takes its client
// area, and how it comes back.
#include "platform/afx/AfxRes.h"
#include "platform/afx/frames/ControlBar.h"
#include "platform/afx/frames/FrameWnd.h"
#include "platform/afx/docview/PrintInfo.h"
#include "platform/afx/docview/View.h"
#include "platform/platform.h"

void CFrameWnd::OnSetPreviewMode(BOOL bPreview, CPrintPreviewState* pState) {
  if (!pState) return;
  // The close procedure trades places: the preview's while previewing, the frame's after.
  std::swap(m_lpfnCloseProc, pState->lpfnCloseProc);
  if (bPreview) {
    // The bars that show now: each is hidden and marked to come back.
    pState->dwStates = 0;
    int i = 0;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos; ++i) {
      auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
      if (i < 32 && pBar->m_hWnd && pBar->IsVisible()) {
        pState->dwStates |= 1u << i;
        ShowControlBar(pBar, FALSE, FALSE);
      }
    }
    pState->hMenu = ::GetMenu(m_hWnd);
    if (pState->hMenu) ::SetMenu(m_hWnd, nullptr);
    pState->hAccelTable = m_hAccelTable;
    m_hAccelTable = nullptr;
    pState->pViewActiveOld = GetActiveView();
    SetActiveView(nullptr, FALSE);
    if (CWnd* pPane = GetDlgItem(int(pState->nIDMainPane))) {
      pPane->ShowWindow(SW_HIDE);
      pPane->SetDlgCtrlID(AFX_IDW_PANE_SAVE);
    }
  } else {
    if (CWnd* pPane = GetDlgItem(AFX_IDW_PANE_SAVE)) {
      pPane->SetDlgCtrlID(int(pState->nIDMainPane));
      pPane->ShowWindow(SW_SHOW);
    }
    if (pState->hMenu) ::SetMenu(m_hWnd, pState->hMenu);
    m_hAccelTable = pState->hAccelTable;
    int i = 0;
    for (POSITION pos = m_listControlBars.GetHeadPosition(); pos; ++i) {
      auto* pBar = static_cast<CControlBar*>(m_listControlBars.GetNext(pos));
      if (i < 32 && (pState->dwStates & (1u << i)) && pBar->m_hWnd) ShowControlBar(pBar, TRUE, FALSE);
    }
    if (pState->pViewActiveOld && ::IsWindow(pState->pViewActiveOld->m_hWnd))
      SetActiveView(pState->pViewActiveOld);
  }
  RecalcLayout();
}
