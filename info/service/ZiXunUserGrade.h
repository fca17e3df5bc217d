// The grade application wizard: the user sees the info grades, the columns each grade opens
// and the fee or commission of each grade, and applies for a grade. Pages: -1 loading, 0 the
// grade-to-column table, 1 the method (commission or fee table), 2 the grade and period with
// the confirmation, the agreement and the application.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "controls/dialogs/QevBaseDialog.h"
#include "info/service/InfoTextMaps.h"
#include "platform/platform.h"

class InfoReplyTable;

// The record of a notice (WM_USER+1000).
struct GradeNoticeRecord {
  HWND hOwner = nullptr;
  CString strText;
  CString strCaption;
  UINT nFlags = 0;
};

class CZiXunUserGrade : public CQevBaseDialog {
  DECLARE_DYNAMIC(CZiXunUserGrade)
 public:
  static constexpr UINT kNoticeMessage = WM_USER + 1000;
  static constexpr UINT kResultMessage = WM_USER + 1002;

  explicit CZiXunUserGrade(CWnd* pParent = nullptr);
  ~CZiXunUserGrade() override;
  INT_PTR RunModal() { return DoModal(); }

  // Posts a notice (sends it when bSend) with the wizard's notice caption.
  void PostNotice(int nCode, LPCSTR pszText = nullptr, BOOL bSend = FALSE);

  int m_nPage = -1;    // -1 loading, 0 columns, 1 method, 2 grade
  int m_nMethod = 0;   // 1 average daily assets, 2 membership
  int m_nGrade = 0;    // 1-based index in the grade combo; 0 none
  int m_nPeriod = 0;   // 1 quarter, 2 half year, 3 year; 0 none
  CString m_strUserNo;
  CString m_strDepartNo;
  INT32 m_lKey = 0;    // the wizard's requester key
  HWND m_hContainer = nullptr;

  std::unique_ptr<InfoReplyTable> m_pGrades;        // 20012
  std::unique_ptr<InfoReplyTable> m_pGradeColumns;  // 20037
  std::unique_ptr<InfoReplyTable> m_pUser;          // 20056
  std::unique_ptr<InfoReplyTable> m_pResult;        // 20030

  InfoTextMap m_GradeMap;       // grade number -> {position, name, level, agreement}
  InfoTextGrid m_IndexTable;    // heading + one row per grade: name, index range, commission
  InfoTextGrid m_FeeTable;      // heading + one row per grade: name, quarter, half year, year
  std::map<UINT, CString> m_ColumnLists;  // grade number -> the names of the columns it opens

  CComboBox m_comboGrade;
  CComboBox m_comboMethod;
  CComboBox m_comboPeriod;
  CListCtrl m_listColumns;
  CListCtrl m_listFees;
  CListCtrl m_listCommissions;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  void SendGradeRequest();
  void SendAssetQuery(double dFigure);
  void ShowPage();
  void Apply();
  void ShowUser();
  void FillGradeLists();
  void OnGradesAnswer();
  void OnGradeColumnsAnswer();
  void SelectGradeRows();

  afx_msg void OnDestroy();
  afx_msg LRESULT OnCommData(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnDrumvex(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNotice(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnResult(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPrev();
  afx_msg void OnNext();
  afx_msg void OnRelogin();
  afx_msg void OnUpdateInfo();
  afx_msg void OnPromptClicked();
  afx_msg void OnGradeChanged();
  afx_msg void OnMethodChanged();
  afx_msg void OnFeeClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnCommissionClick(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void OnListRow(int nRow, int nColumn, BOOL bFees);
  GradeNoticeRecord m_notice;
  CString m_strResultText;
};

// The agreement box the wizard shows (the program's agreement dialog; the result IDOK when
// the user accepts). Set once by the program's command services, which know that dialog.
using InfoAgreementBox = INT_PTR (*)(CWnd* pParent, LPCSTR pszTitle, LPCSTR pszText);
void SetInfoAgreementBox(InfoAgreementBox pfnBox);

// The page frame's way in: with bCheck, nothing when the user switched the prompt off.
void OpenInfoGradeWizard(CWnd* pParent, BOOL bCheck);

// The info-grade window while it is open; null otherwise.
CWnd*& InfoGradeWindow();
