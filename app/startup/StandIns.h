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
#include "app/views/KPSplitViewBase.h"
#include "app/views/ViewNewSplit.h"
#include "frames/ChildFrame.h"
#include "frames/KPChildFrame.h"
#include "grid/KPGridCtrl.h"
#include "info/service/ViewInfo.h"
#include "info/web/KPHtmlView.h"
#include "platform/platform.h"

// ---- Trace of the stand-in services, in call order (tests read it) ----
std::vector<std::string>& StandInTrace();

// ---- The seventeen page views: least views over the page view bases ----
#define STAND_IN_VIEW(name, base) \
  class name : public base {      \
    DECLARE_DYNCREATE(name)       \
  };
STAND_IN_VIEW(CViewQuote, CViewCutPage)
STAND_IN_VIEW(CViewSpecial, CKPBaseView)
STAND_IN_VIEW(CViewReportAnalysis, CViewCutPage)
STAND_IN_VIEW(CViewFinanceAnalysis, CKPBaseView)
STAND_IN_VIEW(CViewSearch, CViewCutPage)
STAND_IN_VIEW(CFLHomeView, CViewCutPage)
STAND_IN_VIEW(CInfoTreeDisp, CKPBaseView)
STAND_IN_VIEW(CKPGraphicFinanceView, CKPBaseView)
STAND_IN_VIEW(CViewCompare, CKPBaseView)
#undef STAND_IN_VIEW

// The least report page: a page view that installs a table window (child id 101) for its
// parameters (Shanghai A when it has none), gives it the focus and the keys, and passes it
// "QEV Comm Data" (through the page view) and the ranking commands 27221-27280.
class CViewReport : public CViewCutPage, public CGridKeyTarget {
  DECLARE_DYNCREATE(CViewReport)
 public:
  void OnInitialUpdate() override;
  // F1 and F2 on a row open the detail page of the row's security: its ticks, its price
  // levels; F10 its information.
  void OnGridF1(PageParams* pParams) override;
  void OnGridF2(PageParams* pParams) override;
  void OnGridF10() override { OpenCompanyInfo(); }
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  // The report of a market group's first tab (the group in bits 12-15), or of the parameters.
  int ShowMarketReport(WORD wMarketGroup);
  // The ranking menu of the profile's ranking items.
  void OnContextMenuAt(CPoint point) override;

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnRankingCommand(UINT nID);
  afx_msg void OnUpdateRankingCommand(CCmdUI* pCmdUI);
  afx_msg LRESULT OnShowMarket(WPARAM wParam, LPARAM) { return ShowMarketReport(WORD(wParam)); }
  DECLARE_MESSAGE_MAP()
};
// The least detail page: a page view that installs a detail table window (child id 101) for
// the detail kinds 97-104 of its parameters (the ticks of its security when it has none),
// asks for its data, gives it the focus and the keys; F1 and F2 switch the detail kind.
class CViewDetail : public CViewCutPage, public CGridKeyTarget {
  DECLARE_DYNCREATE(CViewDetail)
 public:
  void OnInitialUpdate() override;
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  int ShowDetailTable(const PageParams* pParams) override;
  void OnGridF1(PageParams* pParams) override { SwitchKind(pParams, VK_F1); }
  void OnGridF2(PageParams* pParams) override { SwitchKind(pParams, VK_F2); }
  void OnGridF10() override { OpenCompanyInfo(); }
  // Shows the detail kind of a key for the parameters' security; FALSE when none suits.
  BOOL SwitchKind(const PageParams* pParams, UINT nKey);

 protected:
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  DECLARE_MESSAGE_MAP()
};

// The first ranking command of the profile's ranking items and the last one a page takes.
constexpr UINT ID_RANKING_FIRST = 27221;
constexpr UINT ID_RANKING_LAST = 27280;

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

