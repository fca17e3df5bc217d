// CTkPanelControlBar: a fixed-size bar that hosts one child window (its first child) inside
// margins, docked, floating or in a plain parent like any tool bar. It runs the tool bar's
// machinery in panel mode (no chevron, no row wrapping) and takes its size from the child.
#pragma once

#include "toolkit/menus/toolbars/TkToolControlBar.h"

class CTkPanelControlBar : public CTkToolControlBar {
  DECLARE_DYNCREATE(CTkPanelControlBar)
 public:
  CTkPanelControlBar();
  ~CTkPanelControlBar() override;

  enum { kindFloating = 0, kindHorzDocked = 1, kindVertDocked = 2 };  // GetSizeForKind

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  int GetMinWidth() const override;
  int GetMinHeight() const override;
  CSize GetMinFloatingSize() const override;
  CSize GetMinSize() const override;
  bool CanShrinkInRow() const override { return false; }
  int HelpHitTest(CPoint) override { return -1; }
  bool WrapsWhenDocked() const override { return false; }
  // The child is placed by its margins, never stretched over the client area.
  void RepositionChild(int cx, int cy, bool bRedraw) override;

  // ---- new operations, in slot order ----
  // The child's size plus the margins (the kind does not change it).
  virtual CSize GetContentSize(int nKind) const;
  virtual CRect GetMargins() const { return m_rcMargins; }
  virtual CSize GetSizeForKind(int nKind) const { return GetContentSize(nKind); }
  // Moves the child to the client area's top-left inside the margins, keeping its size.
  virtual void RepositionChild(bool bRedraw);
  // The window size of the first child, 0 x 0 without one.
  virtual CSize GetChildSize() const;

  CRect m_rcMargins{5, 5, 5, 5};

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // The bar's size from its docking state, child and caption; remembered for that state.
  CSize CalcPanelSize();
  void PaintPanel();
};
