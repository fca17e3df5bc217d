// The page view of the right-hand column of stock pages: it hosts the right-hand quote panel
// (the panel manager, installed as its page) and, at its foot, the right-panel tab bar. Tabs
// carry the display commands 40000-40040; the commands 40030-40035 have a panel window of their
// own, which the tab bar creates and registers here; the other commands switch the panel
// manager's sub-pane.
#pragma once

#include "views/pageview/ViewCutPage.h"

class CCutRMainManager;
class CTabRight;

class CViewRight : public CViewCutPage {
  DECLARE_DYNCREATE(CViewRight)
 public:
  CViewRight();
  ~CViewRight() override;

  // ---- Panel windows ----
  // The panel of a command, null when none.
  CWnd* FindPanel(UINT nCommand) const;
  // Takes the panel of a command: a command that has one already keeps it and the new window
  // is destroyed and deleted (0); else 1.
  int RegisterPanel(UINT nCommand, CWnd* pPanel);
  int GetPanelCount() const { return int(m_Panels.GetCount()); }

  // ---- The tab bar ----
  // Creates the tab bar once (the flags are not used); 1 when it exists.
  int ShowItemList(int nFlags);
  CTabRight* GetTabRight() const;
  // The command of the selected tab (saved in page documents).
  UINT GetCurrentCommand() const { return m_nCurrentCommand; }
  // Selects the tab of the command, shows its panel with the current security or switches the
  // panel manager's sub-pane to it, and repaints.
  virtual void SelectCommand(UINT nCommand);
  // A tab was chosen: its panel gets the command, the manager switches; codes of hovering and
  // fixed tabs are ignored.
  virtual void OnTabItemCommand(int nIndex, int nCode);
  using CViewCutPage::OnTabItemCommand;
  // The panel manager installed as the view's page, or null.
  CCutRMainManager* GetPanelManager();

  // ---- Page-view operations ----
  // The panel manager for the parameters' security; then the sub-type's panel (as display
  // command, -1 = 40000) becomes the current command unless nRefreshFlag... see the source.
  short CreateCutPage(const PageParams* pParams, int nStockFlag, int nRefreshFlag, LPARAM a, LPARAM b) override;
  // A panel command (40030-40035) from the column's menu or from a page: a panel without a tab
  // gets one at the end of the bar, then its tab is selected. Other commands as the base.
  void ForwardCommandToTarget(UINT nID) override;
  // A page object's request about a panel (40008 and 40030-40035).
  LRESULT ExecutePanelCommand(int nCommand, void* pRecord) override;
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  PageParams* GetPageParams() override;
  void OnInitialUpdate() override;
  void Layout(const CRect& rect, int nFlags) override;
  BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt) override;
  int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void OnDestroy() override;
  void OnSize(UINT nType, int cx, int cy) override;
  int OnDropData(int nCode, void* pData) override;
  void SerializeViewState(CArchive& ar) override;

 protected:
  afx_msg LRESULT OnTabChange(WPARAM wParam, LPARAM lParam);
  afx_msg void OnCostCommand() { SelectCommand(40008); }
  DECLARE_MESSAGE_MAP()

  void DestroyPanels();
  StockRecord* PanelStock();

  CMapStringToPtr m_Panels;
  UINT m_nCurrentCommand = 40000;
  PageParams m_ParamsOut{};
};

// The drop rule of the quote pages, shared by the right-panel view: a security (4096) whose
// record's command is not 4097 acts as Enter when its market group equals the current
// security's; else 4096. Other codes 0.
int DropSecurityAsEnter(CViewCutPage* pView, int nCode, const void* pData);
