// CMekTabManageSet ("定义常用TAB页"): the tabs a report table window offers and their order.
// In market mode it edits one market category of ReportTabUsr.ini (ReportTab.ini holds the
// defaults); in list mode it edits the caption=definition texts its caller hands in.
#pragma once

#include <memory>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

struct ReportTabEntry {
  CString definition;
  CString caption;  // the key it is saved under (a caption with a sub-type's place shows the sub-type's name)
};

class CMekTabManageSet : public CQevBaseDialog {
  DECLARE_DYNAMIC(CMekTabManageSet)
 public:
  explicit CMekTabManageSet(CWnd* pParent = nullptr);
  ~CMekTabManageSet() override;

  CListBox m_listTabs;
  CComboBox m_comboCategory;
  CPtrArray m_entries;
  CStringArray m_arrTabs;
  BYTE m_nMode = 0;  // 0 market mode, 1 list mode
  CString m_strCategory;
  CTreeCtrl m_treeSource;
  std::unique_ptr<CImageList> m_ownedImages;

  BOOL OnInitDialog() override;
  // The section of a category as shown, and the category shown for a section.
  static CString SectionOfCategory(const CString& strCategory);
  static CString CategoryOfSection(const CString& strSection);
  // The definition the Add button gives a tree item (text, item data) in a category.
  static CString DefinitionFor(const CString& strText, int nData, const CString& strCategory);

  void FillCategoryCombo();
  // Fills the list from the category (market mode, the system file alone when asked) or
  // from m_arrTabs (list mode).
  void FillList(BOOL bSystemOnly = FALSE);
  void BuildTree();

  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnDeleteAll();
  afx_msg void OnUp();
  afx_msg void OnDown();
  afx_msg void OnProperty();
  afx_msg void OnRestore();
  afx_msg void OnNewCategory();
  afx_msg void OnCategoryChange();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  int AddTab(int nPos, const CString& strText, const CString& strDefinition, const CString& strCaption);
  void Swap(int nFirst, int nSecond);
  int FillComboFrom(const CString& strFile);
  afx_msg void OnTreeDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeFocus(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListFocus();
  DECLARE_MESSAGE_MAP()
};

// The tab files of the settings folder.
CString SystemReportTabPath();
CString UserReportTabPath();
