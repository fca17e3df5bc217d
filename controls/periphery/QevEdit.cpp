/*
 * Gives derived edits a common base whose reflected colour handler returns no brush, which leaves
 * the colouring to the parent.
 */
#include "controls/periphery/QevEdit.h"

IMPLEMENT_DYNAMIC(CQevEdit, CEdit)

BEGIN_MESSAGE_MAP(CQevEdit, CEdit)
  ON_WM_CREATE()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

int CQevEdit::OnCreate(LPCREATESTRUCT lpCreateStruct) { return CEdit::OnCreate(lpCreateStruct) == -1 ? -1 : 0; }

HBRUSH CQevEdit::CtlColor(CDC*, UINT) { return nullptr; }
