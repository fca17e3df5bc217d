// CTkBarMdiDocButton: a button a host may put first on the menu bar for a maximised document
// window: it shows the frame's icon and opens the frame's system menu. It never becomes
// disabled and its command target is the MDI frame.
#pragma once

#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/menus/buttons/TkBarButton.h"

class CTkBarMdiDocButton : public CTkBarButton {
  DECLARE_DYNCREATE(CTkBarMdiDocButton)
 public:
  CTkBarMdiDocButton() = default;
  CTkBarMdiDocButton(CTkToolControlBar* pBar, UINT nCmdID, UINT nStyle);

  UINT GetButtonStyle() const override { return m_nStyle & ~UINT(TKBS_DISABLED); }
  void SetButtonStyle(UINT nStyle) override { CTkBarButton::SetButtonStyle(nStyle & ~UINT(TKBS_DISABLED)); }
  void ChangeButtonStyle(UINT nAdd, UINT nRemove) override {
    SetButtonStyle((GetButtonStyle() | (nAdd & ~UINT(TKBS_DISABLED))) & ~(nRemove | TKBS_DISABLED));
  }
  CTkCommandIcon* GetButtonIcon() const override;
  CWnd* GetCommandTarget() const override;
  int TrackDropMenu(CPoint point, bool bSelectFirst) override;
  bool AppendToPopup(CTkPopupMenuWnd* pPopup) override;
  bool IsPlainCommandButton() const override { return false; }

 protected:
  mutable CTkCommandIcon m_icon;
};
