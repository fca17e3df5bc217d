// CRectTracker: a rectangle shown with a border and resize handles, moved and sized by the
// mouse (Track), and the rubber band that selects an area (TrackRubberBand).
#pragma once

#include "platform/base/Rect.h"

class CDC;
class CWnd;

class CRectTracker {
 public:
  enum StyleFlags {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
  };
  enum TrackerHit {
    hitNothing = -1,
    hitTopLeft = 0,
    hitTopRight = 1,
    hitBottomRight = 2,
    hitBottomLeft = 3,
    hitTop = 4,
    hitRight = 5,
    hitBottom = 6,
    hitLeft = 7,
    hitMiddle = 8,
  };

  CRectTracker();
  CRectTracker(LPCRECT lpSrcRect, UINT nStyle);
  virtual ~CRectTracker();

  UINT m_nStyle = 0;
  CRect m_rect;
  CSize m_sizeMin;
  int m_nHandleSize = 7;

  void Draw(CDC* pDC) const;
  // The rectangle with the border and the handles around it.
  void GetTrueRect(LPRECT lpTrueRect) const;
  // Sets the sizing cursor over a handle, the move cursor inside; FALSE elsewhere.
  BOOL SetCursor(CWnd* pWnd, UINT nHitTest) const;
  // Moves or sizes m_rect while the left button is down, from `point` (client coordinates
  // of pWnd); TRUE when the button came up and the rectangle changed. Esc or the right
  // button give the old rectangle back.
  BOOL Track(CWnd* pWnd, CPoint point, BOOL bAllowInvert = FALSE, CWnd* pWndClipTo = nullptr);
  BOOL TrackRubberBand(CWnd* pWnd, CPoint point, BOOL bAllowInvert = TRUE);
  int HitTest(CPoint point) const;
  // For an inverted rectangle, the handle it looks like.
  int NormalizeHit(int nHandle) const;

  virtual void DrawTrackerRect(LPCRECT lpRect, CWnd* pWndClipTo, CDC* pDC, CWnd* pWnd);
  virtual void AdjustRect(int nHandle, LPRECT lpRect);
  virtual void OnChangedRect(const CRect& rectOld);
  virtual UINT GetHandleMask() const;

 protected:
  BOOL m_bAllowInvert = FALSE;
  CRect m_rectLast;
  bool m_bErase = false;

  virtual int GetHandleSize(LPCRECT lpRect = nullptr) const;
  BOOL TrackHandle(int nHandle, CWnd* pWnd, CPoint point, CWnd* pWndClipTo);
  void GetHandleRect(int nHandle, CRect* pHandleRect) const;
  int HitTestHandles(CPoint point) const;
};
