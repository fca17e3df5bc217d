// The info-column dialog: mode 1 explains the user's info columns, mode 2 reserves one, mode 3
// sends feedback on one. The columns come from the info service (the user's columns, or the
// reservations); the contact data is checked before a reservation or feedback is sent.
#pragma once

#include <map>
#include <memory>

#include "controls/dialogs/QevBaseDialog.h"
#include "platform/platform.h"

class InfoReplyTable;

// The contact checks. A phone: not empty, at least nMinimum characters (when positive), with
// the mobile prefixes 13/14/15/17/18/19 unless bNoPrefix, nothing but digits, blanks and
// dashes. An e-mail: not empty, shorter than nMaximum (when positive), its first at sign after
// the second character and before the last two, no second at sign after it and a dot after it.
BOOL CheckPhoneText(const CString& strText, int nMinimum, BOOL bNoPrefix);
BOOL CheckMailText(const CString& strText, int nMaximum);

class CDlgWqZiXunInfo : public CQevBaseDialog {
  DECLARE_DYNAMIC(CDlgWqZiXunInfo)
 public:
  static constexpr UINT kMessageBoxMessage = WM_USER + 1001;

  explicit CDlgWqZiXunInfo(CWnd* pParent = nullptr);
  ~CDlgWqZiXunInfo() override;

  int m_nMode = 1;            // 1 help, 2 reservation, 3 feedback
  int m_nReservation = -1;    // preselected reservation number, -1 none
  INT32 m_lKey = 0;
  COLORREF m_crHelpText = 0;  // the help's text colour of the profile
  COLORREF m_crMainText = 0;
  std::unique_ptr<InfoReplyTable> m_pColumns;       // 20054
  std::unique_ptr<InfoReplyTable> m_pReservations;  // 20105
  std::unique_ptr<InfoReplyTable> m_pReserved;      // 20100
  std::unique_ptr<InfoReplyTable> m_pFeedback;      // 20098
  std::map<int, CString> m_Descriptions;             // item number -> description
  CTreeCtrl m_tree;

  // Shows a message box after the handler returns.
  void PostMessageBox(LPCSTR pszText);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void LayoutMode();
  void Refresh();
  void FillTree();
  void Reserve();
  void SendFeedback();
  HTREEITEM SelectedColumn(int& nNumber);

  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMessageBox(WPARAM wParam, LPARAM lParam);
  afx_msg void OnRefresh();
  afx_msg void OnMainTextFocus();
  afx_msg void OnTreeSelChanged(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnTreeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  CString m_strBoxText;
  CString m_strBoxCaption;
  CBrush m_brushBack;
};
