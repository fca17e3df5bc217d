// CGradientProgress: a progress bar whose done part shows the beginning of a full-width
// colour gradient, with the percentage written over it.
#pragma once

#include "platform/platform.h"

class CGradientProgress : public CProgressCtrl {
 public:
  CGradientProgress();

  // The done part, 0 to 1; the control repaints at every call.
  void SetPos(float fFraction);
  float GetFraction() const { return m_fFraction; }
  void SetStartColor(COLORREF cr) { m_crStart = cr; }
  void SetEndColor(COLORREF cr) { m_crEnd = cr; }
  void SetBkColor(COLORREF cr) { m_crBackground = cr; }
  void SetTextColor(COLORREF cr) { m_crText = cr; }
  void ShowText(BOOL bShow) { m_bShowText = bShow; }

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  DECLARE_MESSAGE_MAP()

 private:
  float m_fFraction = 0;
  COLORREF m_crStart = RGB(255, 0, 0);
  COLORREF m_crEnd = RGB(0, 0, 255);
  COLORREF m_crBackground;
  COLORREF m_crText = RGB(255, 255, 255);
  BOOL m_bShowText = TRUE;
};
