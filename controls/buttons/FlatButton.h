// CFlatButton: an owner-drawn push button in the flat XP look that lights up while the mouse
// is over it (the close button of a dialog bar).
#pragma once

#include "controls/buttons/HoverTracker.h"
#include "platform/platform.h"

class CFlatButton : public CButton {
 public:
  CFlatButton() { m_Tracker.Init(nullptr, 0); }

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL IsHot() const { return m_Tracker.IsHot(); }

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()

  CHoverTracker m_Tracker;
};
