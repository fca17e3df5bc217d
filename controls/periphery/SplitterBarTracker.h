// The drag helper of a splitter bar between two child windows of a dialog (not a window): it
// finds the bar between the windows, draws an inverted tracker while the mouse drags it and
// tells the parent how far the bar moved (message 2025: wParam 1 horizontal, 0 vertical,
// lParam the distance). The parent moves the windows' edges with MoveEdge.
#pragma once

#include "platform/platform.h"

#define WM_SPLITTER_MOVED 2025

class CSplitterBarTracker {
 public:
  CSplitterBarTracker();
  virtual ~CSplitterBarTracker();

  void SetFirstWindow(CWnd* pWnd) { m_pFirst = pWnd; }
  void SetSecondWindow(CWnd* pWnd) { m_pSecond = pWnd; }
  // Bit 0: the bar moves horizontally between a left and a right window.
  void SetOrientation(UINT nFlags) { m_nFlags = nFlags; }
  void SetParent(CWnd* pParent) { m_pParent = pParent; }

  virtual void OnMouseMove(UINT nFlags, CPoint point, CWnd* pWnd);
  virtual int OnLButtonUp(UINT nFlags, CPoint point, CWnd* pWnd);
  virtual void OnLButtonDown(UINT nFlags, CPoint point, CWnd* pWnd);
  virtual void Reserved() {}
  virtual void DrawTracker(const CRect& rect);
  // The bar between the two windows in parent coordinates; FALSE without both windows and the
  // parent, or (vertical) without a gap.
  virtual BOOL GetBarRect(CRect& rect);

  BOOL IsHorizontal() const { return (m_nFlags & 1) != 0; }
  BOOL IsDragging() const { return m_bDragging; }
  const CRect& GetTrackerRect() const { return m_rcTracker; }

 private:
  // The point held inside the parent's client area less twice the minimum distances.
  CPoint Clamp(CPoint point) const;

  CWnd* m_pFirst = nullptr;
  CWnd* m_pSecond = nullptr;
  UINT m_nFlags = 2;
  CWnd* m_pParent = nullptr;
  BOOL m_bDragging = FALSE;
  CPoint m_ptStart{-1, -1};
  CPoint m_ptLast{-1, -1};
  int m_nMinX = 0;
  int m_nMinY = 0;
  HCURSOR m_hCursor = nullptr;
  CRect m_rcEmpty;
  CRect m_rcTracker;
};

// Moves one edge of a child window by nDelta in parent coordinates: edge 1 the right
// (horizontal) or bottom edge, 0 the left or top edge, 2 the whole window.
void MoveEdge(CWnd* pWnd, int nDelta, int nEdge, BOOL bHorizontal);
