// Least stand-ins for the classes and services that other parts of the program bring: the
// page frames and views of the seventeen page templates, the toolkit's bars, the agreement
// and the tip of the day. They stand here together until their
// real classes land; then the real one replaces each and its lines here go.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/startup/ClientWindowInfo.h"
#include "app/startup/DlgTip.h"
#include "app/startup/KPDocManager.h"
#include "app/startup/KPMultiDocTemplate.h"
#include "app/startup/PageTemplateMap.h"
#include "app/startup/QuelboDoc.h"
#include "views/ViewCutPage.h"
#include "views/ViewMulti.h"
#include "views/ViewQuote.h"
#include "views/ViewRight.h"
#include "views/ViewSearch.h"
#include "views/ViewSmall.h"
#include "app/views/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "info/service/InfoTreeDisp.h"
#include "info/service/ViewInfo.h"
#include "info/service/NewsLibraryView.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"

// ---- The page views still to come: least views over the page view bases ----
#define STAND_IN_VIEW(name, base) \
  class name : public base {      \
    DECLARE_DYNCREATE(name)       \
  };
STAND_IN_VIEW(CViewFinanceAnalysis, CKPBaseView)
#undef STAND_IN_VIEW

// ---- Shell services ----
void ReleaseMenuXPHook();

// ---- Base controls ----
// The flat tool-bar control: a click on a button runs its command through
// ExecuteButtonCommand, which by default sends WM_COMMAND to the main window.
class CFlatToolBarCtrlBase : public CToolBarCtrl {
  DECLARE_DYNAMIC(CFlatToolBarCtrlBase)
 public:
  // The command id of the button at a client point, -1 for none.
  int CommandAtPoint(CPoint point) const;
  // The main window's answer to WM_COMMAND with the id; 0 without a main window.
  virtual LRESULT ExecuteButtonCommand(UINT nID, LPARAM lValue);

 protected:
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // The tool-tip texts of the buttons (none here).
  afx_msg BOOL OnToolTipTextA(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnToolTipTextW(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

