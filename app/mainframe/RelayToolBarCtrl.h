// CRelayToolBarCtrl: the button strip of the main tool bar. A button's command goes to the
// active page frame's main command switch, unless the strip sits in a control bar, whose own
// notification already brings the command to the frame.
#pragma once

#include "platform/platform.h"

// The flat tool-bar control: a click on a button runs its command through
// ExecuteButtonCommand, which by default sends WM_COMMAND to the main window.
class CFlatToolBarCtrlBase : public CToolBarCtrl {
  DECLARE_DYNAMIC(CFlatToolBarCtrlBase)
 public:
  // The command id of the button at a client point, -1 for none.
  int CommandAtPoint(CPoint point) const;
  // The main window's answer to WM_COMMAND with the id; 0 without a main window.
  virtual LRESULT ExecuteButtonCommand(UINT nID, LPARAM lValue);

 protected:
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // The tool-tip texts of the buttons (none here).
  afx_msg BOOL OnToolTipTextA(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnToolTipTextW(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()
};

class CRelayToolBarCtrl : public CFlatToolBarCtrlBase {
  DECLARE_DYNAMIC(CRelayToolBarCtrl)
 public:
  // 1 in every case.
  LRESULT ExecuteButtonCommand(UINT nID, LPARAM lValue) override;

 protected:
  DECLARE_MESSAGE_MAP()
};
