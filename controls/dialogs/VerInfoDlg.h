// The Help > About dialog: the product texts and every identified module of the
// installation folder with its version (template 26106), or the splash picture of
// Setting\Splash.bmp that a click closes (template 7108).
#pragma once

#include "controls/dialogs/QevBaseDialog.h"

class CVerInfoDlg : public CQevBaseDialog {
  DECLARE_DYNAMIC(CVerInfoDlg)
 public:
  explicit CVerInfoDlg(UINT nIDTemplate, CWnd* pParent = nullptr);
  ~CVerInfoDlg() override;

  BOOL OnInitDialog() override;
  // The splash dialog when Setting\Splash.bmp exists, else the version dialog; modal.
  static INT_PTR ShowAbout(CWnd* pParent);

  CBitmap m_bmpSplash;
  UINT m_nTemplateId;
  // The folder whose modules are listed; empty: the program's own folder.
  CString m_strModuleFolder;

 protected:
  void InitVersionList();
  CFont m_fontLink;
  CListCtrl m_list;

  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
