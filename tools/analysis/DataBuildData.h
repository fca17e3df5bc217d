// The page "生成数据" of the data management sheet: chosen markets and securities, a data
// type and a range of dates or days, and the file to generate; the job goes to the active
// page frame's install thread.
#pragma once

#include "controls/lists/QevListCtrlBase.h"
#include "controls/dialogs/QevPropertyPage.h"
#include "platform/afx/controls/DateTimeCtrl.h"

class StockRecord;

class CDataBuildData : public CQevPropertyPage {
 public:
  CDataBuildData();

  BOOL OnInitDialog() override;

  afx_msg void OnBuild();
  afx_msg void OnBrowse();
  afx_msg void OnReset() override;
  // "加入个股": the keyboard wizard, as if an empty key had been typed.
  afx_msg void OnAddSecurity();
  // Keys typed outside the text and date boxes open the keyboard wizard.
  BOOL PreTranslateMessage(MSG* pMsg) override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnRangeMode();
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  void FillMarkets();
  void ShowRangeControls();

  CQevListCtrlBase m_List;
  CString m_strPath;
  CString m_strDays;
  CDateTimeCtrl m_From;
  CDateTimeCtrl m_To;
  int m_nDataType = 0;   // 0 day, 1 five-minute
  int m_nRangeMode = 0;  // 0 by dates, 1 by days
};

// The checked list entries as a stock range: a sub-type's entry (item value its market
// type) as it stands, an added security (item value -2) by its code. The caller owns the
// entries. Answers their number.
int CollectBuildRange(CQevListCtrlBase& list, CPtrArray& range);
