/*
 * Routes four messages past MFC's control bar handlers: the empty paint handler draws nothing, and
 * Default() passes on the current message with its original parameters.
 */
#include "controls/bars/DialogBarBase.h"

IMPLEMENT_DYNAMIC(CDialogBarBase, CDialogBar)

BEGIN_MESSAGE_MAP(CDialogBarBase, CDialogBar)
  ON_WM_NCPAINT()
  ON_WM_SIZE()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

void CDialogBarBase::OnNcPaint() {}
void CDialogBarBase::OnSize(UINT, int, int) { Default(); }
void CDialogBarBase::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CDialogBarBase::OnLButtonUp(UINT, CPoint) { Default(); }
