// CTableParamSetting: the modal "参数设置" dialog of the interval reports, in which the user
// sets the five interval lengths in days. The caller's list changes only on a changed OK.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CTableParamSetting : public CQevBaseDialog {
  DECLARE_DYNAMIC(CTableParamSetting)
 public:
  enum { IDD = 10101, IDC_DEFAULTS = 3 };
  CTableParamSetting(CWnd* pParent, CDWordArray* pOwnerList);

  BOOL OnInitDialog() override;
  void OnOK() override;
  // The working list becomes 3, 5, 10, 20, 60 and the fields show it.
  virtual void OnDefaults();
  // Reads the five fields into the working list; FALSE (after the notice) at the first field
  // out of its accepted range.
  BOOL ValidateFields();

  // The edit, spin, spin range and accepted maximum of field i.
  struct Field {
    int editId;
    int spinId;
    int spinMax;
    int acceptMax;
  };
  static const Field kFields[5];

  CDWordArray* m_pOwnerList = nullptr;
  CDWordArray m_list;

 protected:
  void FillFields();
  afx_msg void OnDefaultsCommand() { OnDefaults(); }
  DECLARE_MESSAGE_MAP()
};
