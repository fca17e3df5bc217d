// The info-provider settings: a check per provider of infopath.ini (which providers the user
// reads) and the provider whose info the views read now.
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CKPDlgZiXunSetting : public CQevBaseDialog {
  DECLARE_DYNAMIC(CKPDlgZiXunSetting)
 public:
  explicit CKPDlgZiXunSetting(CWnd* pParent = nullptr);

  BOOL OnInitDialog() override;
  // Each provider's check goes to the profile, the chosen one becomes current; then OK.
  void OnOK() override;

  CCheckListBox m_Providers;
  CComboBox m_Current;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};

// The program profile that the info settings keep their choices in.
CString GetInfoSettingsProfile();

// Runs the settings modally; TRUE when closed with "确定".
BOOL ShowInfoProviderSettings(CWnd* pParent);
