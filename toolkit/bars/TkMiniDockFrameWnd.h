// CTkMiniDockFrameWnd: the floating frame of toolkit bars, a framework mini-dock frame that keeps
// its own caption geometry so that the bar's caption buttons can live in its caption.
#pragma once

#include "toolkit/bars/TkControlBar.h"

class CTkMiniDockFrameWnd : public CMiniDockFrameWnd, public CTkCaptureHolder {
  DECLARE_DYNCREATE(CTkMiniDockFrameWnd)
 public:
  CTkMiniDockFrameWnd();
  ~CTkMiniDockFrameWnd() override = default;

  // The caption rectangle in window coordinates, brought up to date with the window's size.
  const CRect& GetCaptionRect();

  CToolTipCtrl m_toolTip;
  CRect m_rcCloseButton;
  BYTE m_nCloseButtonHover = 0;
  CRect m_rcCaption;
  CPoint m_ptLastResize{-1, -1};
  int m_nResizeHitCode = 0;
  CRect m_rcResizeStart;
};
