// CRelayToolBarCtrl: the button strip of the main tool bar. A button's command goes to the
// active page frame's main command switch, unless the strip sits in a control bar, whose own
// notification already brings the command to the frame.
#pragma once

#include "app/startup/StandIns.h"

class CRelayToolBarCtrl : public CFlatToolBarCtrlBase {
  DECLARE_DYNAMIC(CRelayToolBarCtrl)
 public:
  // 1 in every case.
  LRESULT ExecuteButtonCommand(UINT nID, LPARAM lValue) override;

 protected:
  DECLARE_MESSAGE_MAP()
};
