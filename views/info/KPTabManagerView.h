// A page view that holds several child views, one per tab, and shows one at a time beside a
// tab bar: the base of the split view of analysis units and of the tabbed web browser.
#pragma once

#include "reports/tables/QevCoolTab.h"
#include "views/pageview/ViewCutPage.h"

struct StockRecord;

// View-object flags of the container.
enum : DWORD {
  TABVIEW_TABS_AT_TOP = 8,
  TABVIEW_BAR_SHOWN = 16,
  TABVIEW_CODE_LINKAGE = 0x8000,
  // A right click on a page shows the container's tab-bar menu instead of the page's own.
  TABVIEW_TAB_MENU = 0x20000,
};
// Tab-bar styles: tabs along the bottom or the top.
constexpr DWORD COOLTAB_STYLE_BOTTOM = 0x80000;
constexpr DWORD COOLTAB_STYLE_TOP = 0x20000;
// The item data of the bar's close button and of its back button.
constexpr DWORD_PTR TAB_ITEM_CLOSE = 8192;
constexpr DWORD_PTR TAB_ITEM_BACK = 4096;
// What a container asks its owner for when its last tab closed: a fresh page.
constexpr UINT WM_TABVIEW_EMPTY = WM_USER + 20;
// The tab menu's "标签顶部显示".
constexpr UINT ID_TAB_AT_TOP = 40520;

class CKPTabManagerView : public CViewCutPage {
  DECLARE_DYNCREATE(CKPTabManagerView)
 public:
  CKPTabManagerView();
  ~CKPTabManagerView() override;

  // ---- Operations in slot order ----
  // Closes the selected tab; 1 when a tab remains active.
  virtual int CloseCurrentTab();
  // 8: tabs to the other edge; 16: the bar shown only with two tabs or more.
  virtual void UpdateTabBar(DWORD dwFlags);
  // The tab of a bar item is activated, or the current one closed for code -2.
  virtual void OnTabCommand(CWnd* pItemWnd, int nIndex, int nCode);
  // A navigation that names a target frame; nothing here.
  virtual void OnTargetedNavigation(LPCSTR pszTarget, LPCSTR pszUrl) {
    (void)pszTarget;
    (void)pszUrl;
  }

  // ---- Tabs ----
  // A hidden, disabled child view of a class, appended to the tabs; null when the class is
  // no window or cannot be made.
  virtual CWnd* CreateTabView(CRuntimeClass* pClass);
  virtual CWnd* CreateTabWithCaption(CRuntimeClass* pClass, LPCSTR pszCaption);
  // Appends a tab item; captions shared with other tabs are numbered "%s:%i".
  virtual int AddTab(LPCSTR pszCaption, CWnd* pView, int nImage, BOOL bSelect, UINT nFlags);
  CWnd* GetActiveView() const { return m_pActiveView; }
  // The active tab's page view, else this view.
  CViewCutPage* GetActiveCutPage();
  void ActivateTab(int nIndex);
  void ActivateTabView(CWnd* pView);
  int RemoveTab(int nIndex);
  void SelectTabOfView(CWnd* pView);
  // Adopts a window as a new selected tab; 0 for none.
  int AttachTabView(CWnd* pView, LPCSTR pszCaption);
  // Hands every tab to another container; 0 without a tab bar.
  int MoveTabsTo(CKPTabManagerView* pTarget);
  void SetCurrentStockKey(const StockRecord* pRecord);
  // The bar's right-button menu; 1 when it was shown.
  virtual int OnTabBarMenu(int nCode, int nItemCode);
  // Sets the caption of a child view's tab.
  void SetTabText(CWnd* pView, LPCSTR pszText);
  int GetTabCount() const { return int(m_TabViews.GetSize()); }
  CWnd* GetTabView(int i) const { return static_cast<CWnd*>(m_TabViews[i]); }
  int GetActiveIndex() const { return m_nActiveIndex; }
  CQevCoolTab* GetTabBar() const { return m_pTabBar; }

  // ---- Page-view operations ----
  int ChangeStock(StockRecord* pRecord, DWORD dwFlags, int nIgnored, CPtrArray* pStocks) override;
  int OnViewKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) override;
  void Serialize(CArchive& ar) override;
  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnSize(UINT nType, int cx, int cy) override;

  // The security linked to one by StockToStock.ini, else null.
  static StockRecord* FindLinkedStock(const StockRecord* pRecord);
  // Forgets the linked-securities map (the next lookup reads the file again).
  static void ResetLinkedStocks();

  int m_nActivateNewTabs = 1;
  CDWordArray m_Values;

 protected:
  // Lays out the bar and the active view in the client area.
  virtual void LayoutTabs();
  void RelayoutBySize();

  afx_msg LRESULT OnTabChange(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnTabRButtonUp(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CPtrArray m_TabViews;
  int m_nActiveIndex = -1;
  CWnd* m_pActiveView = nullptr;
  CWnd* m_pLastCreated = nullptr;
  CQevCoolTab* m_pTabBar = nullptr;
};
