// CTkDockOuterBar: the ring-0 dock bar that the toolkit puts in place of each of a frame's four
// framework dock bars when toolkit docking is enabled for the frame. The first of them collects
// the tool bars' layout requests into one recalculation of the frame.
#pragma once

#include "toolkit/bars/TkDockBar.h"

class CTkDockOuterBar : public CTkDockBar {
  DECLARE_DYNAMIC(CTkDockOuterBar)
 public:
  CTkDockOuterBar() : CTkDockBar(0) {}
  ~CTkDockOuterBar() override = default;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A bar asks for the frame's layout: recalculated at once when possible, else on the next
  // tick of the retry timer; requests while one is pending are one request.
  void RequestFrameLayout();
  // Recalculates the frame unless a recalculation is already running; whether it ran.
  bool RecalcFrameLayout();

  enum { inFrameRecalc = 0x01, relayoutPending = 0x02 };  // m_nOuterFlags
  enum { kRelayoutTimer = 901 };
  BYTE m_nOuterFlags = 0;
};
