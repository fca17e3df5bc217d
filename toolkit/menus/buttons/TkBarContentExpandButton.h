// CTkBarContentExpandButton: the chevron, kept as the last button of a tool bar. A docked bar
// too short for its buttons hides whole buttons and lists them here; the chevron's menu shows
// them as menu items and, for bars in a frame, a sub-menu to show or hide the frame's bars.
#pragma once

#include <vector>

#include "toolkit/menus/buttons/TkBarButton.h"

#define TK_CHEVRON_ID UINT(-66)

class CTkBarContentExpandButton : public CTkBarButton {
  DECLARE_DYNCREATE(CTkBarContentExpandButton)
 public:
  CTkBarContentExpandButton() : CTkBarContentExpandButton(nullptr) {}
  explicit CTkBarContentExpandButton(CTkToolControlBar* pBar);
  ~CTkBarContentExpandButton() override;

  CSize Measure(CDC& dc, CSize sizePreset, bool bHorizontal) override;
  bool AppendToPopup(CTkPopupMenuWnd*) override { return false; }
  void Draw(CDC& dc, bool bHorizontal) override;
  int TrackDropMenu(CPoint point, bool bSelectFirst) override;
  void OnMouseClick(CPoint point, bool bDown) override;
  INT_PTR FillToolTip(CPoint point, TOOLINFO* pTI) override;
  bool IsPlainCommandButton() const override { return false; }

  bool IsNothingHidden() const { return (m_nNothingHidden & 1) != 0; }
  void SetNothingHidden(bool bOn) { m_nNothingHidden = bOn ? 1 : 0; }

  BYTE m_nNothingHidden = 0;
  std::vector<CTkBarButton*> m_hidden;  // not owned, in bar order
};
