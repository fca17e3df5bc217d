/*
 * Supplies a tool-bar control that runs a button's command when the mouse is released over it.
 * OnLButtonUp looks up the button under the point and passes its id to ExecuteButtonCommand, which
 * a derived class can override to send it elsewhere.
 */
#include "app/startup/StandIns.h"

#include "reports/RankingMenus.h"
#include "reports/TableBaseWnd.h"
#include "reports/TableBaseWndDetail.h"
#include "core/securities/StockManager.h"
#include "frames/ReportPageCommands.h"
#include "grid/KPGridTable.h"

#include "app/mainframe/MainFrame.h"
#include "app/mainframe/RegisteredMessages.h"
#include "app/res/resource.h"

// ---- Page views ----
IMPLEMENT_DYNCREATE(CViewFinanceAnalysis, CKPBaseView)

// ---- Shell services ----
void ReleaseMenuXPHook() {}

// ---- Base controls ----
IMPLEMENT_DYNAMIC(CFlatToolBarCtrlBase, CToolBarCtrl)
BEGIN_MESSAGE_MAP(CFlatToolBarCtrlBase, CToolBarCtrl)
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CFlatToolBarCtrlBase::CommandAtPoint(CPoint point) const {
  for (int i = 0, n = GetButtonCount(); i < n; ++i) {
    TBBUTTON button{};
    CRect rect;
    // A button whose data or rectangle cannot be read is skipped, and the first hit wins.
    if (GetButton(i, &button) && GetItemRect(i, &rect) && rect.PtInRect(point)) return button.idCommand;
  }
  return -1;
}

LRESULT CFlatToolBarCtrlBase::ExecuteButtonCommand(UINT nID, LPARAM) {
  CWnd* pMain = AfxGetMainWnd();
  return pMain ? pMain->SendMessage(WM_COMMAND, nID, 0) : 0;
}

void CFlatToolBarCtrlBase::OnLButtonUp(UINT nFlags, CPoint point) {
  // The control finishes its own mouse handling first, because the command may change the bar or
  // open a window.
  Default();
  int nID = CommandAtPoint(point);
  if (nID != -1) ExecuteButtonCommand(UINT(nID), 0);
  (void)nFlags;
}

// FALSE marks the notification as not handled.
BOOL CFlatToolBarCtrlBase::OnToolTipTextA(UINT, NMHDR*, LRESULT*) { return FALSE; }
BOOL CFlatToolBarCtrlBase::OnToolTipTextW(UINT, NMHDR*, LRESULT*) { return FALSE; }

