// CDlgToolBarNav: the navigation bar at the left of the main window. Under a 19-pixel title
// strip with a close mark, a folder bar holds trees of commands: "功能" (the program's
// functions of menu 26026), "公式" (the formula manager's window, when there is one) and
// "股票" (market classifications, system blocks and user blocks). A double click on a
// command item runs its command in the active page.
#pragma once

#include "app/bars/DlgToolBarBase.h"
#include "chartlib/info/NewsTreeCtrl.h"
#include "controls/lists/RulCoolOutBarCtrl.h"

// A tree of the navigation bar: its command items carry their command ids.
class CNavTreeCtrl : public CNewsTreeCtrl {
 public:
  // The command of an item, 0 for a folder item.
  static UINT CommandOf(CTreeCtrl& tree, HTREEITEM hItem) { return hItem ? UINT(tree.GetItemData(hItem)) : 0; }

 protected:
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};

// The folders by number.
enum { NAV_FOLDER_FUNCTIONS = 1, NAV_FOLDER_FORMULAS = 2, NAV_FOLDER_STOCKS = 3 };

constexpr UINT kNavBarTemplate = 30848;
constexpr UINT kNavBarStyle = 0x1408;
constexpr UINT kNavBarId = 4112;
constexpr UINT kNavFunctionsMenu = 26026;
constexpr int kNavStripHeight = 19;

class CDlgToolBarNav : public CDlgToolBarBase {
 public:
  CDlgToolBarNav();
  ~CDlgToolBarNav() override;

  // Fills the folders the first time only; TRUE when it filled them now.
  BOOL FillFolders();
  // The window of a folder, the folder bar for a folder without a window, null when absent.
  CWnd* FindFolderWindow(int nFolder);
  void AttachFolder(CWnd* pWnd, int nFolder);
  BOOL ApplyDisplaySettings(int a, int b) override;
  // The refresh hook: applies the display settings again; 1.
  virtual int RefreshDisplay();
  void LayoutChildren() override;
  CSize GetDefaultSize() override { return CSize(180, 200); }

  // The securities tree again (all items deleted first).
  void BuildStockFolder();
  // Fills a block root: kind 242 the categories of UsrDefblock.def, else the user block list
  // of the kind; the items added.
  static int FillBlockFolder(CTreeCtrl& tree, int nKind, HTREEITEM hParent);
  // Adds the entries of a menu under the parent item (submenus become folder items).
  static void AddMenuToTree(CTreeCtrl& tree, HMENU hMenu, HTREEITEM hParent);

  // The close mark in client coordinates.
  CRect GetCloseRect() const;

  CNavTreeCtrl m_treeFunctions;
  CNavTreeCtrl m_treeStocks;
  CNavTreeCtrl m_treeSpare;
  CRulCoolOutBarCtrl m_wndFolders;
  CToolTipCtrl m_wndTip;
  CWnd* m_pFormulaWnd = nullptr;
  BOOL m_bFilled = FALSE;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg LRESULT OnFolderQuery(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

// The process-wide navigation bar of the main window: made on first use when bCreate.
CDlgToolBarNav* GetNavigationBar(BOOL bCreate);
// Shows (5) or hides the navigation bar; the first call fills its folders.
void ShowNavigationBar(int nHow);
