// The browser's association strings: named address patterns ("%s" for the security code) kept
// in the program profile's section "浏览器关联打开". The dialog edits the stored pairs and hands
// the chosen one back to the browser.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CKPIERelationStrSetDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CKPIERelationStrSetDlg)
 public:
  // The caller's pair: shown on opening, taken back with OK.
  CKPIERelationStrSetDlg(CString* pName, CString* pString, CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnNameChosen();
  afx_msg void OnAdd();
  afx_msg void OnDelete();

  CComboBox m_Names;
  CEdit m_String;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()

  CString* m_pName;
  CString* m_pString;
};

// The profile section of the association strings.
extern const char kAssociationSection[];
