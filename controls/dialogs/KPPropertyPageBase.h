// The base of the program's settings pages: a skinned property page that remembers the
// window that opened it.
#pragma once

#include "controls/dialogs/QevPropertyPage.h"

class CKPPropertyPageBase : public CQevPropertyPage {
  DECLARE_DYNAMIC(CKPPropertyPageBase)
 public:
  CKPPropertyPageBase(UINT nIDTemplate, CWnd* pOwner);
  CKPPropertyPageBase(UINT nIDTemplate, UINT nIDCaption);
  ~CKPPropertyPageBase() override;

  CWnd* m_pOwner = nullptr;  // the window that opened the page; not owned
};
