// CTkDockBar: the toolkit's dock bar, a framework dock bar of window class "Tk-DockBar" that
// knows its ring: ring 0 lies at the frame's edge, rings 1, 2... further in, linked both ways.
#pragma once

#include "platform/platform.h"

class CTkDockBar : public CDockBar {
  DECLARE_DYNAMIC(CTkDockBar)
 public:
  explicit CTkDockBar(int nRing = 0);
  ~CTkDockBar() override = default;

  static bool RegisterDockBarClass();
  int GetRing() const { return m_nRingIndex; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;

  enum { layoutLocked = 0x01 };  // m_nFlags
  enum { refreshing = 0x01 };    // m_nRefreshFlags
  BYTE m_nFlags = 0;
  int m_nRingIndex;
  CTkDockBar* m_pOuterRing = nullptr;
  CTkDockBar* m_pInnerRing = nullptr;
  CRect m_rcEdge;
  BYTE m_nRefreshFlags = 0;
};
