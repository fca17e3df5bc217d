// CTkDockDynBar: the dock bar inside a dynamic container. It lays its bars out in rows that fill
// the container pixel by pixel and, when the container holds one bar or none, dissolves it.
#pragma once

#include <vector>

#include "toolkit/bars/docking/TkDockBar.h"

class CTkDynControlBar;

class CTkDockDynBar : public CTkDockBar {
  DECLARE_DYNAMIC(CTkDockDynBar)
 public:
  CTkDockDynBar() : CTkDockBar(0) {}
  ~CTkDockDynBar() override = default;

  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void SetLayoutLocked(bool bLocked) override;
  void RefreshLayout() override;
  void OptimizeLayout() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Every bar of the slots; the number of slots.
  int GetBars(std::vector<CControlBar*>& bars) const;
  bool IsHorzRows() const;
  CTkDynControlBar* GetContainer() const;

  // The rows of the visible bars as the container lays them out.
  struct Row {
    std::vector<CControlBar*> bars;
    int nThick = 0, nMinThick = 0, nLength = 0;
  };
  struct Rows {
    std::vector<Row> rows;
    int nThick = 0, nMinThick = 0, nLongestMin = 0, nBars = 0;
  };
  Rows BuildRows() const;
  // Grows or shrinks rows and bars to the client area, one pixel at a time.
  void FitRows(Rows& rows, int w, int h);

  enum { leftFrameList = 0x01 };
  BYTE m_nDynFlags = 0;
};
