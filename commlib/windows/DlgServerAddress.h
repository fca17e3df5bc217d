// The dialog in which the address pages add or change one server (name, address, port), and
// the two helpers that build and split the section names of servers ("<kind word>-<name>").
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

// Kind ids: the connection ids 1-6 and 7 for the trading connection.
CString KindWord(int nKind);
// "<kind word>-<name>" ("-<name>" for an unknown kind).
CString KindName(int nKind, LPCSTR lpszName);
// The part after the first "-", or the whole name without one.
CString DisplayName(LPCSTR lpszSection);

class CDlgServerAddress : public CQevBaseDialog {
 public:
  enum { MODE_ADD = 1, MODE_SECOND_TEMPLATE = 2, MODE_MODIFY = 3 };
  CDlgServerAddress(CWnd* pParent, int nMode, BYTE nKind);
  ~CDlgServerAddress() override;

  CString m_strName;       // after OK: the full section name
  CString m_strStartName;  // the name the caller put in (empty for a new server)
  int m_nPort = 0;
  CString m_strAddress;
  CString m_strUser;
  CString m_strPassword;
  int m_nSavePassword = 0;
  signed char m_nOperator = 0;  // 0 电信宽带, 1 网通宽带, 2 其他
  CComboBox m_operatorCombo;
  int m_nMode;
  BYTE m_nKind;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()
};

// Shows a prompt of the settings windows: caption "提示" and the given icon.
int CommPrompt(CWnd* pParent, LPCSTR lpszText, UINT nIcon);
