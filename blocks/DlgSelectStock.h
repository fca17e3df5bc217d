// CDlgSelectStock: the program's security picker. The user browses market sub-types, the
// system blocks (a category tree), the user blocks or the overlay indices, and picks one
// security, several, or a whole group; the flag word set by the creator decides what happens
// with the choice (overlay it, show it, hand it back, or hand back a data set).
#pragma once

#include "chartlib/views/OverlayRequest.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "controls/lists/QevTabCtrl.h"
#include "platform/platform.h"

class CDataProvider;
class StockRecord;
struct PageParams;

// The flag word of the dialog: the first of overlay, show, several and pick one that is set
// decides the delivery; data set hides the securities.
enum : WORD {
  SELECT_OVERLAY = 0x0100,
  SELECT_SHOW = 0x0200,
  SELECT_PICK_ONE = 0x0800,
  SELECT_DATA_SET = 0x1000,
  SELECT_SEVERAL = 0x2000,
};

// The page frames tell the picker where choices go: the active page frame, its current page
// view and security, and the keyboard wizard for a key typed into the dialog. Without them the
// data provider's window stands in for the frame and there is no view.
struct SelectStockHooks {
  CWnd* (*activeFrame)() = nullptr;
  CWnd* (*currentView)() = nullptr;
  StockRecord* (*currentStock)() = nullptr;
  BOOL (*keyboardWizard)(CWnd* pWnd, const MSG* pMsg) = nullptr;
};
void SetSelectStockHooks(const SelectStockHooks& hooks);
// The active page frame as the hooks (or the data provider) give it; null without one.
CWnd* GetHookedActiveFrame();
// The active page's current security as the hooks give it; null without one.
StockRecord* GetHookedCurrentStock();
// Offers a key message typed into a dialog to the keyboard wizard; TRUE when it took it.
BOOL OfferKeyToKeyboardWizard(CWnd* pDialog, const MSG* pMsg);

class CDlgSelectStock : public CQevBaseDialog {
 public:
  explicit CDlgSelectStock(CWnd* pParent = nullptr);
  ~CDlgSelectStock() override;

  CQevListCtrlBase m_listStocks;
  CQevListCtrlBase m_listGroups;
  CQevTabCtrl m_tab;
  WORD m_flags = 0;
  PageParams* m_pPageParams = nullptr;
  WORD m_marketFilter = 0;
  CPtrArray* m_pResult = nullptr;
  CStringArray m_categories;
  CTreeCtrl m_tree;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // Acts on a chosen security by the first of the bits 0x0100, 0x0200, 0x2000, 0x0800.
  void DeliverChoice(StockRecord* pStock);
  void FillMarketList(const CWordArray* pExcluded);
  void FillBlockTree();
  void EnableOK();
  void OnTabChange();
  void LayOut();

  // Where the choices go: the active page frame, its current page view and data provider,
  // and the security of the current page. Tests stand their own windows in.
  virtual CWnd* GetTargetFrame();
  virtual CWnd* GetTargetView();
  virtual CDataProvider* GetTargetProvider();
  virtual StockRecord* GetCurrentStock();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  // Lists the securities of a block in the securities list.
  void ListBlock(const CString& strName);
  void ListStock(StockRecord* pStock, BOOL bCodeWhenNameless);
  BOOL IsStockFilter() const { return m_marketFilter == 0 || (m_marketFilter & 0xF000) == 0x1000; }
  BOOL TreeShown() const;
  void ShowTree(BOOL bShow);

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnTabSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bLaidOut = FALSE;
  int m_nButtonHeight = 0;
  int m_nButtonWidth = 0;
  int m_nGroupsWidth = 0;
  [[maybe_unused]] int m_nTabKinds[4] = {0, 1, 2, 3};  // the tab kind of each tab index
};
