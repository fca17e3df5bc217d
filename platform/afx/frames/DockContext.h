// CDockContext: how a control bar is dragged and sized with the mouse. A drag shows the
// bar's outline on the screen (XOR, a thin frame over a dock bar it would dock in, a thick
// dithered frame where it would float); on release the bar docks or floats there. The
// context remembers where the bar was last docked and last floated (the MRU values) so that
// a double click toggles between the two.
#pragma once

#include "platform/base/Rect.h"
#include "platform/base/WinTypes.h"

class CControlBar;
class CDC;
class CDockBar;
class CFrameWnd;

class CDockContext {
 public:
  explicit CDockContext(CControlBar* pBar);
  virtual ~CDockContext();

  // Drags the bar from the screen point pt until the button comes up (or Esc, or the right
  // button, cancels).
  virtual void StartDrag(CPoint pt);
  void Move(CPoint pt);
  void EndDrag();
  void OnKey(int nChar, BOOL bDown);

  // Sizes a floating dynamic bar from a frame edge (HTLEFT, HTRIGHT, HTTOP, HTBOTTOM).
  virtual void StartResize(int nHitTest, CPoint pt);
  void Stretch(CPoint pt);
  void EndResize();

  // Docks a floating bar where it was last docked, floats a docked one where it last floated.
  virtual void ToggleDocking();

  // The tracking loop; TRUE when the drag or sizing was carried out.
  BOOL Track();

  CPoint m_ptLast;
  CRect m_rectLast;
  CSize m_sizeLast;
  BOOL m_bDitherLast = FALSE;

  // The outlines a drag offers: docked horizontally or vertically, floating either way.
  CRect m_rectDragHorz;
  CRect m_rectDragVert;
  CRect m_rectFrameDragHorz;
  CRect m_rectFrameDragVert;

  CControlBar* m_pBar;
  CFrameWnd* m_pDockSite;
  DWORD m_dwDockStyle = 0;      // where the bar may dock
  DWORD m_dwOverDockStyle = 0;  // the dock bar style under the outline, 0 for floating
  DWORD m_dwStyle = 0;          // the bar's alignment
  BOOL m_bFlip = FALSE;         // Shift: the other orientation
  BOOL m_bForceFrame = FALSE;   // Ctrl: never dock
  CDC* m_pDC = nullptr;         // the screen, while tracking
  BOOL m_bDragging = FALSE;
  int m_nHitTest = 0;

  UINT m_uMRUDockID = 0;        // the dock bar it was last docked in
  CRect m_rectMRUDockPos;       // where in it (its client coordinates)
  DWORD m_dwMRUFloatStyle = 0;  // how it last floated
  CPoint m_ptMRUFloatPos;       // where (screen)

  // Sizing.
  CRect m_rectRequestedSize;
  CRect m_rectActualSize;
  CRect m_rectActualFrameSize;
  CRect m_rectFrameBorders;

 protected:
  void InitLoop();
  void CancelLoop();
  void DrawFocusRect(BOOL bRemoveRect = FALSE);
  void UpdateState(BOOL* pFlag, BOOL bNewValue);
  // The dock bar style under the drag outline, 0 when the bar would float.
  DWORD CanDock();
  CDockBar* GetDockBar(DWORD dwOverDockStyle);
};
