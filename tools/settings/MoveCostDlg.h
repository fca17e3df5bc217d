// CMoveCostDlg (425 "成本分布设置"): the daily cost algorithm and the day counts of the flame
// ("火焰山", N days ago) and activity ("活跃度", within N days) forms of the cost distribution.
// Every change goes into the process-wide settings block at once, redraws the chart and is
// saved to the profile.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/lists/QevTabCtrl.h"
#include "tools/settings/IconListBox.h"

struct CostDistSettings;

class CMoveCostDlg : public CQevBaseDialog {
 public:
  explicit CMoveCostDlg(CWnd* pParent = nullptr);

  enum : int { kMaxDayCounts = 10 };

  // Inserts a day count into a tab's array (kept ascending, free entries -1); 1 when added,
  // 0 for a duplicate or a non-positive count, -1 when the array is full.
  static int AddDayCount(INT32* pDays, INT32* pCount, int nDays);
  // Frees entry i of the array and closes the gap.
  static void RemoveDayCount(INT32* pDays, INT32* pCount, int nIndex);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The list for a tab (0 flame, 1 activity).
  void FillForTab(int nTab);
  afx_msg void OnUniform();
  afx_msg void OnTriangle();
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);

  CIconListBox m_DayList;
  CQevTabCtrl m_Tabs;
  int m_nAlgorithmChoice = 0;  // set by the algorithm buttons, read by nothing
  CButton m_FineCheck;
  CostDistSettings* m_pSettings;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  void FillDayList(COLORREF base, const INT32* pDays, int nCount, LPCSTR pszWord);
  void RefreshChart();
};
