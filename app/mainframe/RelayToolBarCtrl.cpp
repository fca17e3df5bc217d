/*
 * Runs a tool-bar button's command when the mouse is released over it. OnLButtonUp finds the id by
 * position and hands it to the virtual ExecuteButtonCommand, which goes to the main window in the
 * base class and to the active page frame in the derived one.
 */
#include "app/mainframe/RelayToolBarCtrl.h"

#include "app/mainframe/MainFrame.h"
#include "frames/KPChildFrame.h"

IMPLEMENT_DYNAMIC(CFlatToolBarCtrlBase, CToolBarCtrl)
BEGIN_MESSAGE_MAP(CFlatToolBarCtrlBase, CToolBarCtrl)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CFlatToolBarCtrlBase::CommandAtPoint(CPoint point) const {
  for (int i = 0, n = GetButtonCount(); i < n; ++i) {
    TBBUTTON button{};
    CRect rect;
    if (GetButton(i, &button) && GetItemRect(i, &rect) && rect.PtInRect(point)) return button.idCommand;
  }
  return -1;
}

LRESULT CFlatToolBarCtrlBase::ExecuteButtonCommand(UINT nID, LPARAM) {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->SendMessage(WM_COMMAND, nID, 0) : 0;
}

void CFlatToolBarCtrlBase::OnLButtonUp(UINT nFlags, CPoint point) {
  // The control finishes its own handling of the release before the command runs.
  Default();
  int nID = CommandAtPoint(point);
  if (nID != -1) ExecuteButtonCommand(UINT(nID), 0);
  (void)nFlags;
}

// FALSE marks the notification as not handled.
BOOL CFlatToolBarCtrlBase::OnToolTipTextA(UINT, NMHDR*, LRESULT*) { return FALSE; }
BOOL CFlatToolBarCtrlBase::OnToolTipTextW(UINT, NMHDR*, LRESULT*) { return FALSE; }

#ifndef TTN_NEEDTEXTW
#define TTN_NEEDTEXTW (TTN_FIRST - 10)
#endif

IMPLEMENT_DYNAMIC(CRelayToolBarCtrl, CFlatToolBarCtrlBase)
BEGIN_MESSAGE_MAP(CRelayToolBarCtrl, CFlatToolBarCtrlBase)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 29794, 30294, OnToolTipTextA)
  ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 29794, 30294, OnToolTipTextW)
END_MESSAGE_MAP()

LRESULT CRelayToolBarCtrl::ExecuteButtonCommand(UINT nID, LPARAM) {
  CWnd* pParent = GetParent();
  // Relaying here as well would run the command twice.
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar))) return 1;
  if (CKPChildFrame* pChild = GetActiveChildFrame(nullptr)) pChild->OnMainCommand(nID);
  return 1;
}
