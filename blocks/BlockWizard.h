// The block wizard: step 1 chooses a category and a block (or names a new one), step 2 moves
// securities between the securities of a market and the block's list; "完成" writes the block.
#pragma once

#include <set>
#include <string>

#include "blocks/KeptListBox.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevListCtrlBase.h"
#include "platform/platform.h"

class StockRecord;

// Step 1: the category and the block.
class MEKBlockPPageBlock : public CQevBaseDialog {
 public:
  MEKBlockPPageBlock();

  CStringArray m_blockFiles;
  CString m_strBlock;
  CString m_strCategory;
  int m_bNewBlock = 0;
  CQevListCtrlBase m_listCategories;
  CQevListCtrlBase m_listBlocks;

  BOOL OnInitDialog() override;
  void LoadBlockFiles();
  void FillCategories();
  // The blocks of a category (empty: the category list's selection mark).
  void FillBlocks(CString strCategory);
  // The names the block list shows.
  void GetShownBlocks(CStringArray& names);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnListNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnNewBlock();
  DECLARE_MESSAGE_MAP()
};

// Step 2: the securities of the block.
class MEKBlockPPageT : public CQevBaseDialog {
 public:
  MEKBlockPPageT();

  WORD m_nGroup = 0;
  CButton m_buttonFilter;
  CComboBox m_comboCategory;
  CComboBox m_comboMarket;
  CComboBox m_comboSearchBy;
  CEdit m_editFind;
  CListBox m_listSelected;
  // Kept beside the control: adding all of a market reads the items without messages.
  CKeptListBox m_listFound;

  BOOL OnInitDialog() override;
  void FillMarkets();
  void AddFound(WORD wMarketType, BOOL bFilter, int nSearchBy, const CString& strText);
  void OnMarketChange();
  void LoadBlock(const CString& strName);

  // Moving between the lists (the buttons and double-clicks).
  void AddCurrent();
  void AddAll();
  void RemoveCurrent();
  void RemoveAll();
  void MoveCurrent(int nStep);

  static CString DisplayText(const StockRecord* pStock);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  // Appends to the selected list unless an item already begins with the text.
  BOOL AppendSelected(const CString& strText, StockRecord* pStock);
  void Refilter();

  afx_msg void OnCategoryChange();
  afx_msg void OnMarketSelChange() { OnMarketChange(); }
  afx_msg void OnFindChange() { Refilter(); }
  afx_msg void OnFilter() { Refilter(); }
  afx_msg void OnFoundDoubleClick() { AddCurrent(); }
  afx_msg void OnSelectedDoubleClick() { RemoveCurrent(); }
  afx_msg void OnAdd() { AddCurrent(); }
  afx_msg void OnAddAll() { AddAll(); }
  afx_msg void OnRemove() { RemoveCurrent(); }
  afx_msg void OnRemoveAll() { RemoveAll(); }
  afx_msg void OnUp() { MoveCurrent(-1); }
  afx_msg void OnDown() { MoveCurrent(1); }
  DECLARE_MESSAGE_MAP()

 private:
  // The selected list's texts in lower case, sorted: the "begins with" test without a scan.
  std::multiset<std::string> m_selectedIndex;
};

class MEKBlockWIZDlg : public CQevBaseDialog {
 public:
  explicit MEKBlockWIZDlg(CWnd* pParent = nullptr);

  int m_nMargin = 10;
  int m_nCurPage = 0;
  int m_nLastPage = 0;
  CString m_strBlock;
  CString m_strCategory;
  MEKBlockPPageBlock m_pageBlock;
  MEKBlockPPageT m_pageStocks;
  CPtrArray m_pages;
  CStringArray m_titles;

  BOOL OnInitDialog() override;
  void AddPage(CWnd* pPage, LPCSTR pszTitle);
  void UpdateButtons();
  void GoToPage(int nPage);

 protected:
  void OnOK() override;
  afx_msg void OnNext();
  afx_msg void OnBack();
  DECLARE_MESSAGE_MAP()
};
