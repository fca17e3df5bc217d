#include "app/mainframe/RelayToolBarCtrl.h"

#include "app/mainframe/MainFrame.h"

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
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar))) return 1;
  if (CKPChildFrame* pChild = GetActiveChildFrame(nullptr)) pChild->OnMainCommand(nID);
  return 1;
}
