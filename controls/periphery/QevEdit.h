// CQevEdit: the edit control base of the system. Its colour answer gives no brush, so the
// parent's colours apply; subclasses (such as the coloured text control) keep their data
// after the two reserved fields.
#pragma once

#include "platform/platform.h"

class CQevEdit : public CEdit {
  DECLARE_DYNAMIC(CQevEdit)
 public:
  CQevEdit() = default;

  DWORD m_dwReserved1 = 0;
  DWORD m_dwReserved2 = 0;

 protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()
};
