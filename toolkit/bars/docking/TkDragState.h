// CTkDragState: where the one bar being dragged would land if it were released now: floating,
// beside or inside another bar, in a new row at an edge of the docking area, or nowhere new.
// The program keeps two of them: the previous state (what the screen shows) and the current one
// (what the last drag step computed).
#pragma once

#include "platform/platform.h"

class CTkControlBar;

// The frame's children with ids nFirst..nLast take their share of the client area (the layer's
// bar repositioning); in query mode the left-over rectangle goes to lpRectParam.
void RepositionFrameBars(CWnd* pWnd, UINT nFirst, UINT nLast, UINT nLeftOver, UINT nMode, LPRECT lpRectParam,
                         LPCRECT lpRectClient, bool bStretch);
// Lays a frame dock bar out at once after a tool bar changed rows in it.
void RelayoutDockBarNow(CFrameWnd* pFrame, CDockBar* pDockBar);

class CTkDragState {
 public:
  enum { flagIdle = 0x01, flagSplit = 0x02 };
  enum Kind {
    kindFloat = 0, kindAbove = 1, kindBelow = 2, kindLeftOf = 3, kindRightOf = 4,
    kindInnerTop = 5, kindInnerBottom = 6, kindInnerLeft = 7, kindInnerRight = 8,
    kindOuterTop = 9, kindOuterBottom = 10, kindOuterLeft = 11, kindOuterRight = 12, kindNoChange = 13
  };

  // Idle, no split, kind 0 and every word after it zero, the given bar, no target.
  void Reset(CTkControlBar* pBar);
  void CopyFrom(const CTkDragState& other);
  // Same idle and split bits, kind, ring, outline, bar and target (the row move is not compared).
  bool IsSameAs(const CTkDragState& other) const;
  bool IsIdle() const { return (m_nFlags & flagIdle) != 0; }
  bool IsSplit() const { return (m_nFlags & flagSplit) != 0; }
  void SetSplit(bool bSplit) { bSplit ? m_nFlags |= flagSplit : m_nFlags &= BYTE(~flagSplit); }

  // The drop under a screen point for a resizable bar; bNoDock (or Ctrl) floats it.
  void FindDropTarget(CPoint ptScreen, bool bNoDock);
  // The same for a bar that uses the framework's docking (tool bars): the search itself moves
  // the bar into a dock bar, along or between rows, or floats it with the cursor.
  void FindFixedBarDropTarget(CPoint ptScreen, bool bNoDock);
  // One dock bar tried for a tool bar; whether it took the point.
  bool TryDockFixedBar(CPoint ptScreen, CDockBar* pDockBar);
  void FloatFixedBar(CPoint ptScreen);

  static CTkDragState& Previous();
  static CTkDragState& Current();
  // The drag step is running (keyboard messages are pumped, a nested step does nothing).
  static bool& InStep();

  BYTE m_nFlags = flagIdle;
  int m_nKind = kindFloat;
  int m_nRowMove = 0;  // 1 / 2: a fixed-size bar just moved to another horizontal / vertical row
  int m_nRing = 0;     // the ring a new row goes into (kinds 5 to 12)
  CRect m_rcOutline;   // screen; for kind 0 shifted by the docking frame's window origin
  CTkControlBar* m_pBar = nullptr;
  CTkControlBar* m_pTarget = nullptr;

 private:
  // Floating: the outline where the bar's floating frame would stand.
  void SetFloatingOutline(CPoint ptScreen);
  bool FindFloatingTarget(CPoint pt, int minW, int minH);
  bool FindOuterEdge(CPoint pt);
  bool FindInnerEdge(CPoint pt);
  bool FindDockedTarget(CPoint pt, int minW, int minH);
};
