// The advanced page of the communication settings sheet: how the library reaches the network
// (the browser's settings, a dial-up entry, a proxy) and what it does after a lost connection.
#pragma once

#include "controls/dialogs/QevPropertyPage.h"

class CPropertyPageSetting : public CQevPropertyPage {
  DECLARE_DYNAMIC(CPropertyPageSetting)
 public:
  CPropertyPageSetting();
  ~CPropertyPageSetting() override;

  BOOL OnInitDialog() override;
  BOOL OnKillActive() override;
  void OnOK() override;

  CComboBox m_dialUpList;
  CComboBox m_operatorList;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnBrowserSettings();
  afx_msg void OnUseDialUp();
  afx_msg void OnUseProxy();
  afx_msg void OnProxySetup();
  afx_msg void OnAutoReconnect();
  afx_msg void OnFastestSite();
  afx_msg void OnCommonUser();
  afx_msg void OnSpeedTest();
  DECLARE_MESSAGE_MAP()

 private:
  void ApplyBrowserSettings();
  void StoreShownValues();
  BYTE Checked(int nID) const { return IsDlgButtonChecked(nID) == BST_CHECKED ? 1 : 0; }
};
