// CTkDynControlBar: a container docked or floating like any bar that holds several resizable
// bars in the rows of its own dock bar. It has no caption; its size is that of its rows.
#pragma once

#include "toolkit/bars/controlbar/TkControlBar.h"

class CTkDockDynBar;

class CTkDynControlBar : public CTkControlBar {
  DECLARE_DYNCREATE(CTkDynControlBar)
 public:
  CTkDynControlBar();
  ~CTkDynControlBar() override = default;

  CSize CalcDynamicLayout(int nLength, DWORD nMode) override;
  bool QueryGripper(bool* pbCaptionOnTop, bool* pbHasCaption) const override;
  int GetMinWidth() const override { return CalcInnerSize().cx; }
  int GetMinHeight() const override { return CalcInnerSize().cy; }
  CSize GetMinFloatingSize() const override { return CalcInnerSize(); }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // The least size that shows every row at its bars' minimums.
  virtual CSize CalcInnerSize() const;
  virtual CTkDockDynBar* CreateInnerDockBar();

  CTkDockDynBar* m_pInnerDockBar = nullptr;
};
