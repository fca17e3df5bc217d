// CDlgHQAlarmList: the modeless alert list window "预警列表". It owns the process's one alert
// condition set, evaluates the quote answers and pushes the page frames route to it while
// alerting runs, lists the hits with a sound, and answers the frames' alert jobs through
// "Compile Data" (0 nothing, 3 start, 4 stop, 5 the state, 6 set the state, 7 the watched
// securities). "关闭" only hides it.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "tools/alerts/AlarmConditionSet.h"

struct CommNotify;

class CDlgHQAlarmList : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgHQAlarmList)
 public:
  // Reads Setting\HqAlarm.Dat and creates the (hidden) window.
  CDlgHQAlarmList(CWnd* pParent, CWnd** ppCreator);
  // Saves the settings; the creator's pointer is cleared.
  ~CDlgHQAlarmList() override;

  BOOL OnInitDialog() override;

  // The rows again: the first as many hits as there were rows with image 0, later hits with
  // image 3 and the sound; nothing happens when no hit came since.
  void RefreshMarkingNew();
  // Every hit with image 0, the last one selected.
  void RefreshWithoutMarking();

  AlarmConditionSet m_Set;
  CPtrArray* m_pHits;
  CListCtrl m_List;
  CImageList m_ImageList;
  CWnd** m_ppCreator;

  // Image of a new hit's row, of any other row.
  static constexpr int kImageNew = 3;
  static constexpr int kImageHit = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  void LayoutControls();
  void EnableClear();
  void AddRow(const AlarmHit& hit, int nImage);

  afx_msg LRESULT OnCompileData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSettings();
  afx_msg void OnClearHits();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

// The break prices of one watched security (the settings sheet's "修改").
class CDlgHQAlarmParam : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgHQAlarmParam)
 public:
  CDlgHQAlarmParam(CWnd* pParent, AlarmStockEntry* pEntry);
  BOOL OnInitDialog() override;

  double m_dBreakUpPrice;
  double m_dBreakDownPrice;
  AlarmStockEntry* m_pEntry;

 protected:
  void OnOK() override;
  // The price of an edit, or FALSE after telling the user why it is refused.
  BOOL ReadPrice(int nId, BOOL bUp, double& dPrice);
  DECLARE_MESSAGE_MAP()
};
