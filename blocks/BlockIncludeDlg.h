// CBlockIncludeDlg: the blocks that hold one security, with their sizes; a double-click shows
// a block's report in the active page. One modeless instance, hidden when closed.
// CBlockSubTypeSelect ("板块类型选择"): the block category of the block report.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class StockRecord;

class CBlockIncludeDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CBlockIncludeDlg)
 public:
  CBlockIncludeDlg(StockRecord* pSecurity, CWnd* pParent);
  ~CBlockIncludeDlg() override;

  CListCtrl blockList;
  CImageList imageList;
  StockRecord* security = nullptr;

  BOOL OnInitDialog() override;
  BOOL SetSecurity(StockRecord* pSecurity);
  void Refresh();
  // The one instance: made on first use, then given the new security; refreshed and shown.
  static CBlockIncludeDlg* ShowFor(StockRecord* pSecurity, CWnd* pParent);
  static CBlockIncludeDlg* Instance();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override { ShowWindow(SW_HIDE); }
  void PostNcDestroy() override;
  afx_msg void OnRefresh();
  afx_msg void OnActivateItem(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CBlockSubTypeSelect : public CQevBaseDialog {
  DECLARE_DYNAMIC(CBlockSubTypeSelect)
 public:
  explicit CBlockSubTypeSelect(CWnd* pParent = nullptr, const char* pszCaption = nullptr);

  CString selectedCategory;
  CString caption;
  CQevListCtrlBase categoryList;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
