// CQevPropertyPage: the property page the system's settings pages derive from; it skins its
// plain push buttons as the base dialog does.
#pragma once

#include "controls/buttons/ShadeButtonSubclasser.h"
#include "platform/platform.h"

class CQevPropertyPage : public CPropertyPage {
  DECLARE_DYNCREATE(CQevPropertyPage)
 public:
  CQevPropertyPage();
  // The page record carries the first version's size (52 bytes).
  explicit CQevPropertyPage(UINT nIDTemplate, UINT nIDCaption = 0);
  ~CQevPropertyPage() override;

  BOOL OnInitDialog() override;

  CShadeButtonSubclasser m_buttonSkinner;

 protected:
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()
};
