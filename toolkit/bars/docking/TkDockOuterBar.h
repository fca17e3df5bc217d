// CTkDockOuterBar: the ring-0 dock bar that the toolkit puts in place of each of a frame's four
// framework dock bars when toolkit docking is enabled for the frame. The first of them collects
// the tool bars' layout requests into one recalculation of the frame.
#pragma once

#include <vector>

#include "toolkit/bars/docking/TkDockBar.h"
#include "toolkit/bars/docking/TkDockRecord.h"

class CTkDockOuterBar : public CTkDockBar {
  DECLARE_DYNAMIC(CTkDockOuterBar)
 public:
  CTkDockOuterBar() : CTkDockBar(0) {}
  ~CTkDockOuterBar() override = default;

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A bar asks for the frame's layout: recalculated at once when possible, else on the next
  // tick of the retry timer; requests while one is pending are one request.
  void RequestFrameLayout();
  // Recalculates the frame unless a recalculation is already running; whether it ran.
  bool RecalcFrameLayout();

  // The tool bars' rows: gaps close first, then the bars shrink to their minimum, and only then
  // a row wraps; with room to spare the bars go back to their remembered places.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  // The bar becomes the first of its row's remembered order; the others follow it in theirs.
  void RenumberRow(CControlBar* pBar);
  // A tool bar dragged along its row by nDelta: it moves, gives or takes length, or changes
  // places with its neighbour; *pChanged tells whether its preferred length changed.
  void SlideBarInRow(CControlBar* pBar, int nDelta, bool* pChanged);
  // A bar alone in its row dragged into the row of rowBars; false when it finds no room.
  bool MoveBarWithinRow(CControlBar* pBar, const std::vector<CControlBar*>& rowBars, int nDelta);

  // One bar of a row while the row is laid out.
  struct RowItem {
    CControlBar* pBar = nullptr;
    bool bVisible = false;
    CSize sizeWanted;
    CSize sizeMin;
    CRect rcPlace;    // where the layout puts it (client coordinates)
    CRect rcCurrent;  // where it is
  };
  struct RowContext {
    CSize sizeAvail;
    CPoint pt;          // the running point: the rows' start across
    CSize& sizeFixed;
    AFX_SIZEPARENTPARAMS* pLayout;
    bool bHorz;
    bool bMoveWindows;
    int* pRows;         // out: rows the items took
    bool* pChanged;     // out: the row wrapped or lies packed
  };
  void LayoutRow(RowContext& ctx, std::vector<RowItem>& items);
  // Fits items s..e into nAvail pixels; on failure the placements are untouched.
  bool SqueezeItems(std::vector<RowItem>& items, int s, int e, int nAvail, bool bHorz, bool* pChanged);
  RowItem MakeItem(CControlBar* pBar, CSize sizeAvail) const;
  static std::vector<int> OrderItems(std::vector<RowItem>& items, bool bAssign, bool bHorz);
  static CTkDockRecord* RecordOf(CControlBar* pBar);
  static DWORD LayoutMode(CControlBar* pBar);
  CSize AvailableSize() const;
  bool IsHorzRows() const;

  enum { inFrameRecalc = 0x01, relayoutPending = 0x02 };  // m_nOuterFlags
  enum { kRelayoutTimer = 901 };
  BYTE m_nOuterFlags = 0;

 private:
  // Lays out the row holding pBar; a trial moves no window and answers the items.
  void LayRowOfBar(CControlBar* pBar, int nDelta, bool bTrial, int* pRows, bool* pChanged,
                   std::vector<RowItem>* pItems);
  static void EqualizeItems(std::vector<RowItem>& items, int s, int e, bool bHorz);
  static void MoveToSavedLeads(std::vector<RowItem>& items, const std::vector<int>& order, int nAvail, bool bHorz);
};
