// The dialog that edits one proxy of the proxy list: name, address, port, kind and account.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CDlgProxySetting : public CQevBaseDialog {
 public:
  explicit CDlgProxySetting(CWnd* pParent = nullptr);
  ~CDlgProxySetting() override;

  CString m_strAddress;
  CString m_strUser;
  int m_nPort = 0;
  CString m_strPassword;
  CString m_strName;
  int m_nKind = 0;  // 0 Socks4, 1 HTTP<Connect>, 2 Socks5, 3 HTTP<Get>, 5 Socks4A
  CString m_strStartName;
  CString m_strSection;  // after OK: "代理1-<name>"

  // The trading window is there and the profile lets it trade: HTTP<Get> is not offered.
  static BOOL TradingConditionHolds();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnKind(UINT nID);
  afx_msg void OnSocks5();
  DECLARE_MESSAGE_MAP()
};

// "代理1-<name>": the section of a proxy made by the list.
CString ProxySectionName(LPCSTR lpszName);
