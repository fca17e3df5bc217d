// The small dialog "除权数据": one ex-rights entry's date and values, for adding (mode 1)
// or changing (mode 2) an entry.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "core/tables/ExRightsData.h"
#include "platform/afx/controls/DateTimeCtrl.h"

#define EXRIGHT_MODE_ADD 1
#define EXRIGHT_MODE_CHANGE 2

class CDlgExRight : public CQevBaseDialog {
 public:
  CDlgExRight(CWnd* pParent, int nMode, const ExRightEntry& item);

  BOOL OnInitDialog() override;
  // The entry as edited: date YYYYMMDD (0 when all four values are 0), the ratios and the
  // dividend per share, the rights price as entered. Factor and cash part are the caller's.
  const ExRightEntry& GetItem() const { return m_Item; }

 protected:
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

 private:
  void ShowValue(int nId, float fValue);
  double ReadValue(int nId);

  int m_nMode;
  ExRightEntry m_Item;
  CDateTimeCtrl m_Date;
};
