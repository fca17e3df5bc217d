// CTkDockBar: the toolkit's dock bar, a framework dock bar of window class "Tk-DockBar" that
// knows its ring: ring 0 lies at the frame's edge, rings 1, 2... further in, linked both ways.
// The four chains of a frame always have the same length: each ring has one dock bar per side.
#pragma once

#include "platform/platform.h"

class CTkDockBar : public CDockBar {
  DECLARE_DYNAMIC(CTkDockBar)
 public:
  explicit CTkDockBar(int nRing = 0);
  ~CTkDockBar() override = default;

  static bool RegisterDockBarClass();
  int GetRingIndex() const { return m_nRingIndex; }
  bool IsLayoutLocked() const { return (m_nFlags & layoutLocked) != 0; }

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void DoPaint(CDC* pDC) override;
  // The rows of the bars; a bar of fixed size that finds no room starts a new row.
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;

  virtual void SetLayoutLocked(bool bLocked);
  virtual void RefreshLayout();
  virtual void OptimizeLayout();

  // ---- Rings ----
  // The dock bar of this side in ring nRing; missing rings are appended on the way.
  CTkDockBar* GetRing(int nRing);
  CTkDockBar* GetInnermostRing();
  // This dock bar when it lies on that side, else the dock bar of that side in this ring.
  CTkDockBar* GetSideOfRing(UINT nSideID, bool bCreate);
  void InsertRingInside();
  void InsertRowBreak(int nPos) { m_arrBars.InsertAt(nPos, static_cast<void*>(nullptr)); }
  // No bar and no placeholder in any slot.
  bool IsEmptyOfSlots() const;

  // ---- Docking ----
  // Docks a bar at lpRect (screen) or, without one, in a new last row; bReposition moves it to
  // lpRect without redrawing after it is shown.
  void DockControlBar(CControlBar* pBar, LPCRECT lpRect = nullptr, bool bReposition = false);
  // A new row of its own directly before or after the row holding pNeighbour.
  void DockBarBesideRow(CControlBar* pBar, CControlBar* pNeighbour, bool bBefore);
  // A row of its own: the first (right and bottom sides, bFirst) or a new last row.
  void DockBarInOwnRow(CControlBar* pBar, bool bFirst);
  // nPlaceHolder: 1 leaves the bar's id in its slot, 0 drops it and its placeholders, -1 drops it
  // and keeps placeholders. False when the bar had no dock context (shut-down).
  bool RemoveControlBar(CControlBar* pBar, int nPosExclude = -1, int nPlaceHolder = 0, bool bRecalc = true);
  // Gives every bar back to its dock site frame (before this window goes).
  void DetachAllBars();

  enum { layoutLocked = 0x01 };  // m_nFlags
  enum { refreshing = 0x01 };    // m_nRefreshFlags
  BYTE m_nFlags = 0;
  int m_nRingIndex;
  CTkDockBar* m_pOuterRing = nullptr;
  CTkDockBar* m_pInnerRing = nullptr;
  CRect m_rcEdge;  // screen: the line along the inner edge at the last frame layout
  BYTE m_nRefreshFlags = 0;

 protected:
  // Takes the bar's alignment, borders and floating bit as this dock bar's bar.
  void AdoptBarStyle(CControlBar* pBar);
  // Removes slot nPos and a row it leaves empty.
  void RemoveSlotAndEmptyRow(int nPos);
  // After a bar landed here: hides or destroys the floating frame it came from.
  void TidyOldFloatingFrame(CDockBar* pOld, bool bHadVisible);
};

// The frame's rings of toolkit dock bars.
int AppendDockBarRing(CFrameWnd* pFrame);
void InsertDockBarRing(CFrameWnd* pFrame, int nRing);
CTkDockBar* FindRingDockBar(CFrameWnd* pFrame, int nRing, UINT nSideID, bool bCreate);
// Removes the empty inner rings and dissolves empty containers, until nothing changes.
void CompactDockBarRings(CFrameWnd* pFrame);
// The frame's ring-0 dock bar that collects layout requests (top, else bottom, left, right).
class CTkDockOuterBar;
CTkDockOuterBar* FindLayoutCollector(CFrameWnd* pFrame);
