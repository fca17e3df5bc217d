// The alert settings sheet "预警设置": the condition page "预警条件" (which conditions run and
// their thresholds) and the stock page "指定品种" (the watched securities with their break
// prices, edited on a copy, and whether the list pops up on new hits). OK checks the numbers
// first, then stores both pages into the set, saves it and asks the page frame for the
// watched securities' quotes; Cancel leaves the set as it was.
#pragma once

#include "controls/dialogs/KPPropertySheetBase.h"
#include "controls/dialogs/QevPropertyPage.h"
#include "tools/alerts/AlarmConditionSet.h"

class CHQAlarmSetPageCon : public CQevPropertyPage {
  DECLARE_DYNAMIC(CHQAlarmSetPageCon)
 public:
  CHQAlarmSetPageCon();
  BOOL OnInitDialog() override;

  // The check boxes and edits from the set.
  void FillFromSet();
  // FALSE after telling the user about the first checked condition whose number is not one
  // (that edit gets the focus); nothing is stored then.
  BOOL Validate();
  // Flags and the thresholds of the checked conditions into the set.
  void StoreIntoSet();

  AlarmConditionSet* m_pSet = nullptr;
  int m_nChecks[11] = {};
  CString m_strTexts[ALARM_THRESHOLD_COUNT];  // by threshold index

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnDefaults();
  DECLARE_MESSAGE_MAP()
};

class CHQAlarmSetPageStock : public CQevPropertyPage {
  DECLARE_DYNAMIC(CHQAlarmSetPageStock)
 public:
  CHQAlarmSetPageStock();
  ~CHQAlarmSetPageStock() override;
  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  // A copy of the set's entries and the pop-up option to work on.
  void TakeSet(AlarmConditionSet* pSet);
  // The working copy into the set (its entries replaced) and the pop-up option.
  void StoreIntoSet();
  // 1 when the security was added, -1 when it cannot be (none, or already listed).
  int AddStock(const StockRecord* pStock);
  void FillList();

  AlarmConditionSet* m_pSet = nullptr;
  CPtrArray m_Entries;  // owned AlarmStockEntry copies
  int m_nPopup = 0;
  CListCtrl m_List;
  CImageList m_ImageList;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void FreeEntries();
  void UpdateButtons();
  int SelectedEntryIndex();
  // Asks the page frame to open the keyboard wizard for a key message; TRUE when it opened.
  BOOL OpenKeyboardWizard(const MSG* pMsg);
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnModify();
  afx_msg void OnClear();
  afx_msg void OnPopup();
  afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CHQAlarmSetSheet : public CKPPropertySheetBase {
  DECLARE_DYNAMIC(CHQAlarmSetSheet)
 public:
  CHQAlarmSetSheet(LPCSTR pszCaption, CWnd* pParent, UINT nFirstPage, AlarmConditionSet* pSet);
  BOOL OnInitDialog() override;

  CHQAlarmSetPageStock m_PageStock;
  CHQAlarmSetPageCon m_PageCon;
  AlarmConditionSet* m_pSet;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The OK button: checks, stores, saves and asks for quotes; FALSE keeps the sheet open.
  BOOL ApplyAndClose();
  DECLARE_MESSAGE_MAP()
};
