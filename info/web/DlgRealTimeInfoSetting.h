// The real-time commentary settings page of the system settings sheet: which categories of
// commentary are shown, category by category for each server kind, and a switch that turns
// the commentary off. The floating commentary window follows what it saves.
#pragma once

#include "controls/dialogs/KPPropertyPageBase.h"
#include "controls/lists/QevListCtrlBase.h"

// The name of the server of a kind's connection (0x102 ... 0x10B), "未知" without one.
CString GetServerNameOfKind(int nKind);

class CDlgRealTimeInfoSetting : public CKPPropertyPageBase {
  DECLARE_DYNAMIC(CDlgRealTimeInfoSetting)
 public:
  explicit CDlgRealTimeInfoSetting(CWnd* pOwner = nullptr);

  // The server kinds in the order the page lists them.
  static const int kServerKinds[6];

  BOOL OnInitDialog() override;
  // Saves the hidden categories and the on/off switch.
  void OnOK() override;

  CQevListCtrlBase m_List;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnSwitchOff();
  DECLARE_MESSAGE_MAP()
};
