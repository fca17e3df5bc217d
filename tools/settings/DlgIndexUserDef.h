// CDlgIndexUserDef (10166 "指数条设置"): the four groups of the status bar's index bar, up to
// six securities each, their show flags and (when the opener binds it) the scroll interval in
// seconds. Securities come by drop ("Compile Drag Data") or from the select-stock dialog into
// the list that had the focus last; OK writes the groups and the show flags into the index
// bar's record.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class IndexTickerConfig;
class StockRecord;
struct StockKey;

class CDlgIndexUserDef : public CQevBaseDialog {
 public:
  explicit CDlgIndexUserDef(CWnd* pParent = nullptr);

  enum : int { kGroups = 4, kPerGroup = 6 };

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  // Adds the security of a drag record to the current list; the message's result.
  LRESULT AddSecurity(const StockKey* pKey);
  CDragListBox* ListOf(int nGroup);

  CDragListBox m_list1, m_list2, m_list3, m_list4;
  CDragListBox* m_pCurList = nullptr;
  int* m_pSeconds = nullptr;
  BOOL m_bShow1 = FALSE, m_bShow2 = FALSE, m_bShow3 = FALSE, m_bShow4 = FALSE;
  // The record OK writes into; the status window's by default.
  IndexTickerConfig* m_pConfig;

 protected:
  afx_msg LRESULT OnDragData(WPARAM wParam, LPARAM lParam);
  afx_msg void OnList1Focus() { m_pCurList = &m_list1; }
  afx_msg void OnList2Focus() { m_pCurList = &m_list2; }
  afx_msg void OnList3Focus() { m_pCurList = &m_list3; }
  afx_msg void OnList4Focus() { m_pCurList = &m_list4; }
  afx_msg void OnSecondsFocus();
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnAdd();
  afx_msg void OnDelete();
  DECLARE_MESSAGE_MAP()

 private:
  BOOL m_bFilled = FALSE;  // the lists were filled from the record
};
