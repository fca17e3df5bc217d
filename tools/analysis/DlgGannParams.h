// The parameter dialogs of the Gann square ("江恩正方参数设置") and the Gann hexagon
// ("江恩六角参数设置"). Each edits a record that belongs to the caller: the page view opens
// them for a Gann tool's requests 112 and 113 and hands the tool the record only after OK.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"

#include "studies/GannParams.h"

// A number typed into a Gann dialog: blanks around it, an optional leading sign, digits and,
// with bDecimals, a decimal point. An empty text reads 0. FALSE when the text is no number.
BOOL ReadGannNumber(const CString& text, BOOL bDecimals, double* pValue);

class CDlgGannSquareParam : public CQevBaseDialog {
 public:
  CDlgGannSquareParam(CWnd* pParent, GannSquareParams* pParams);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  GannSquareParams* m_pParams;
  CQevEdit m_StartPrice;
  CComboBox m_Step, m_Grid, m_Arrangement, m_Algorithm;
  CButton m_ShowNumbers;
};

class CDlgGannHexagon : public CQevBaseDialog {
 public:
  CDlgGannHexagon(CWnd* pParent, GannHexagonParams* pParams);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;

  GannHexagonParams* m_pParams;
  CQevEdit m_StartPrice;
  CComboBox m_Coefficient;
  CDateTimeCtrl m_Date;
};
