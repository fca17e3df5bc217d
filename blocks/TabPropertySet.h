// MekTabPropertySet: the page flag, market class and popup menu of one report tab, returned
// as the tab's new definition text. CNewTabDlg ("输入"): the name of a new tab category.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"
#include "controls/periphery/QevEdit.h"
#include "platform/platform.h"

class MekTabPropertySet : public CQevBaseDialog {
  DECLARE_DYNAMIC(MekTabPropertySet)
 public:
  explicit MekTabPropertySet(CWnd* pParent = nullptr);

  CMap<int, int, CString, const CString&> m_mapPageFlags;
  CMap<int, int, CString, const CString&> m_mapPopupMenus;
  CComboBox m_comboPageFlag;
  CComboBox m_comboMarket;
  CComboBox m_comboPopup;
  CString m_strName;
  CString m_strMarketName;
  CString m_strPopupName;
  CString m_strDefinition;
  int m_nPageFlag = 0;

  BOOL OnInitDialog() override;
  void FillPopupCombo(int nPageFlag);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void ReadDefinition();
  void FillMarketCombo();
  // Adds a sub-type's name unless the combo's prefix search finds it; the index of the item
  // that stands for the name (-1 when none).
  int AddMarketName(const CString& strName, WORD wType);
  afx_msg void OnPageFlagChange();
  afx_msg void OnPopupChange();
  DECLARE_MESSAGE_MAP()
};

class CNewTabDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CNewTabDlg)
 public:
  explicit CNewTabDlg(CWnd* pParent = nullptr);

  CString m_strNewName;
  CQevEdit m_editName;

  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
