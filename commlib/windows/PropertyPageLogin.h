// The library's login window: the user picks the site of the main login kind, types the user
// name and password and the auto-login switch; OK fills the caller's connect block.
#pragma once

#include "commlib/windows/HoverLinkLabel.h"
#include "controls/dialogs/QevBaseDialog.h"
#include "controls/buttons/QevButton.h"

struct QevConnectBlock;

class CPropertyPageLogin : public CQevBaseDialog {
  DECLARE_DYNAMIC(CPropertyPageLogin)
 public:
  explicit CPropertyPageLogin(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CPropertyPageLogin() override;

  virtual BOOL ApplyLogin();

  // The connection id of the kind marked as main login server, 0 when none is.
  static int MainLoginKind();
  void LoadLoginSiteList();
  void OnSiteSelChange();
  void UpdateSiteListEnable();
  void OpenForgotPasswordPage();
  // Places a control from [LoginPostionSetting] of the application profile ("x,y,w,h").
  void PlaceLoginControl(int nID, LPCSTR lpszKey);

  struct HotArea {
    RECT rect;
    int id;
  };

  QevConnectBlock* m_pBlock = nullptr;
  CBitmap* m_pBackground = nullptr;
  UINT m_nTemplateId;
  CRect m_rcOk, m_rcCancel;
  CQevButton m_okButton, m_cancelButton;
  CArray<HotArea, const HotArea&> m_hotAreas;
  CHoverLinkLabel m_forgotLink;
  CComboBox m_siteList;   // 1068, where the template has it
  CComboBox m_styleList;  // 1069, where the template has it

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnAutoLogin();
  afx_msg void OnCommonUser();
  afx_msg void OnSaveAccount();
  afx_msg void OnRegisteredUser();
  afx_msg void OnSiteListChange();
  afx_msg void OnSettings();
  afx_msg void OnSpeedTest();
  afx_msg void OnForgotPassword();
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  BOOL LoadSkin(LPCSTR lpszFile);
  CComboBox* SiteList();
  CComboBox* StyleList();
  void InitSkinned();
  void RunHotArea(int id);
};
