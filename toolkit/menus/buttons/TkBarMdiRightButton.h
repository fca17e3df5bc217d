// CTkBarMdiRightButton: the group of window buttons at the far end of the menu bar (help,
// minimise, maximise or restore, close), drawn as flat push buttons with system-command
// glyphs. In this program they act on the application's main window.
#pragma once

#include "toolkit/menus/buttons/TkBarMdiDocButton.h"

// The boxes of the window buttons, computed for one call.
struct TkWindowButtonsLayout {
  enum { valid = 0x01, closeBox = 0x02, maxBox = 0x04, minBox = 0x08, helpBox = 0x10 };
  CWnd* pTarget = nullptr;
  CTkToolControlBar* pBar = nullptr;
  int cxBox = 0, cyBox = 0;
  int cx = 0, cy = 0;
  BYTE nFlags = 0;
  CRect rcClose, rcMax, rcRestore, rcMin, rcHelp;
  // The box rectangles within an area (empty area: empty boxes).
  void PlaceBoxes(const CRect& area, bool bHorizontal);
};

class CTkBarMdiRightButton : public CTkBarMdiDocButton {
  DECLARE_DYNCREATE(CTkBarMdiRightButton)
 public:
  CTkBarMdiRightButton() = default;
  CTkBarMdiRightButton(CTkToolControlBar* pBar, UINT nCmdID, UINT nStyle) : CTkBarMdiDocButton(pBar, nCmdID, nStyle) {}

  CSize Measure(CDC& dc, CSize sizePreset, bool bHorizontal) override;
  void Draw(CDC& dc, bool bHorizontal) override;
  void OnMouseClick(CPoint point, bool bDown) override;
  INT_PTR FillToolTip(CPoint point, TOOLINFO* pTI) override;
  int HelpHitTest(CPoint point) override { return int(FillToolTip(point, nullptr)); }
  bool AppendToPopup(CTkPopupMenuWnd* pPopup) override;
  int TrackDropMenu(CPoint, bool) override { return -1; }
  CTkCommandIcon* GetButtonIcon() const override { return nullptr; }

  // The layout of the boxes for this button's target, placed within its area.
  bool ComputeLayout(TkWindowButtonsLayout& layout) const;
  // The system command of the box under a client point, 0 for none.
  UINT SysCommandAt(CPoint point, CRect* pBox = nullptr) const;
  // The window the boxes act on: the application's main window, else the target frame.
  CWnd* GetMainWindow() const;
};
