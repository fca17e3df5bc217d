// The property dialogs of the editor: a horizontal line's, and a table's (used to insert a
// table as well as to change one). The dialogs only carry texts; the commands that fill them
// and write them back are the tool bar's.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CHyperHrProperties : public CQevBaseDialog {
  DECLARE_DYNCREATE(CHyperHrProperties)
 public:
  explicit CHyperHrProperties(CWnd* pOwner = nullptr);

  CString m_strWidth;
  CString m_strColor;
  CString m_strSize;
  // 0 "阴影": drawn with noShade set; 1 "无阴影": a shaded line.
  int m_nShade = 0;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

class CHyperTableProperties : public CQevBaseDialog {
  DECLARE_DYNCREATE(CHyperTableProperties)
 public:
  explicit CHyperTableProperties(CWnd* pOwner = nullptr);

  CString m_strBorder;
  CString m_strBorderColor;
  CString m_strBackground;
  CString m_strCellPadding;
  CString m_strCellSpacing;
  CString m_strWidth;
  CString m_strHeight;
  int m_nRules = -1;  // 0 all, 1 rows, 2 cols, 3 none; -1 no choice
  int m_bInsertMode = 0;
  CComboBox m_listRules;
  CString m_strRows = "4";
  CString m_strColumns = "4";

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};
