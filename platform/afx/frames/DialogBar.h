// CDialogBar: a control bar made from a dialog template; its controls are updated through
// the frame's command routing like menu items, and it keeps the template's size along its
// edge.
#pragma once

#include "platform/afx/frames/ControlBar.h"

class CDialogBar : public CControlBar {
  DECLARE_DYNAMIC(CDialogBar)
 public:
  CDialogBar();
  ~CDialogBar() override;

  // The template must describe an invisible child; nStyle gives the CBRS_ alignment.
  virtual BOOL Create(CWnd* pParentWnd, LPCSTR lpszTemplateName, UINT nStyle, UINT nID);
  BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;

 protected:
  LPCSTR m_lpszTemplateName = nullptr;
};
