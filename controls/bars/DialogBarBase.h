// CDialogBarBase: a dialog bar that paints no frame or gripper; the program's bars (tool
// bars, the main window's title bar) derive from it. Sizes, key presses and button releases
// get the default window processing instead of the control bar's.
#pragma once

#include "platform/platform.h"

class CDialogBarBase : public CDialogBar {
  DECLARE_DYNAMIC(CDialogBarBase)
 public:
  CDialogBarBase() = default;

 protected:
  afx_msg void OnNcPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()
};
