// A test dialog: one of each standard control, with its values moved to
// and from the members by data exchange. "Apply" takes the values without closing and shows
// them in the summary; OK takes them and closes; Cancel closes and keeps the old ones.
#pragma once

#include "platform/platform.h"

class CTestDialog : public CDialog {
 public:
  explicit CTestDialog(CWnd* pParent = nullptr);

  // The values the dialog shows and takes back.
  CString m_strName = "\xC6\xBD\xB0\xB2\xD2\xF8\xD0\xD0";  // 平安银行
  CString m_strPassword;
  int m_nCount = 100;  // 1 .. 9999
  double m_dRatio = 0.5;  // 0 .. 100
  int m_nAutoRefresh = 1;  // check box
  int m_nGrid = 2;  // 3-state check box: 2 is "undetermined"
  int m_nMarket = 1;  // radio group: 0 Shanghai, 1 Shenzhen, 2 Hong Kong
  int m_nPeriod = 2;  // drop-down list: an index into the periods
  CString m_strCode = "000001";  // drop-down: any text, or one of the list
  CString m_strFilter;  // simple combo box
  int m_nListIndex = 0;  // list box
  CString m_strNote;  // multi-line edit
  int m_nScroll = 30;  // scroll bar position, 0 .. 100

  // The values as one line each, as the summary shows them after Apply.
  CString Summary() const;
  int m_nApplied = 0;  // how many times Apply took the values

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnApply();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);

  void ShowScrollValue();

  CComboBox m_ctlPeriod;
  CComboBox m_ctlCode;
  CComboBox m_ctlFilter;
  CListBox m_ctlList;
  CScrollBar m_ctlScroll;

  DECLARE_MESSAGE_MAP()
};
