// CTkDockOuterBar: the ring-0 dock bar that the toolkit puts in place of each of a frame's four
// framework dock bars when toolkit docking is enabled for the frame.
#pragma once

#include "toolkit/bars/TkDockBar.h"

class CTkDockOuterBar : public CTkDockBar {
  DECLARE_DYNAMIC(CTkDockOuterBar)
 public:
  CTkDockOuterBar() : CTkDockBar(0) {}
  ~CTkDockOuterBar() override = default;

  enum { inFrameRecalc = 0x01, relayoutPending = 0x02 };  // m_nOuterFlags
  BYTE m_nOuterFlags = 0;
};
