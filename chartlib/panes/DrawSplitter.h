// A drag bar between neighbouring panes. `CDrawSplitter` is a vertical bar dragged left
// and right; `CDrawPaneSplitter` (its own file) a horizontal bar dragged up and down. The
// bar keeps the ids of the objects before it (left or above) and after it (right or
// below), looked up in its parent; dragging moves it within limits set by those
// neighbours and then lays them out against its new position.
#pragma once

#include "chartlib/objects/KPDrawObj.h"

class CDrawSplitter : public CKPDrawObj {
  DECLARE_DYNAMIC(CDrawSplitter)

 public:
  CDrawSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent);

  void DeleteContents() override;
  void ResetLinks() override;
  int AddFirstLink(DWORD dwId) override;
  int AddSecondLink(DWORD dwId) override;
  // The drag limits in screen coordinates; 0 when the neighbours leave no room.
  int GetTipRect(RECT* pRect, int x, int y) override;
  // Lays the neighbours out against the bar.
  void Refresh() override;
  void PaintTo(CDC* pDC) override;
  // The drag; 1 when the bar moved.
  int OnLButtonDown(UINT nFlags, int x, int y, LPARAM lExtra) override;
  int OnSetCursor(UINT nHitTest, int x, int y) override;

  virtual BOOL HasLinks() const { return m_First.GetSize() || m_Second.GetSize(); }
  // Whether the id is a first neighbour (side non-zero) or a second one.
  virtual BOOL IsLinked(DWORD dwId, int nSide) const;
  // The first id of the first (side non-zero) or second list; -1 when it is empty.
  int GetFirstLinkedId(int nSide) const;
  // Answers the number of second neighbours.
  int LayoutNeighbours();

 protected:
  // Horizontal bars of the pane splitter.
  CDrawSplitter(const RECT& rect, CViewObject* pView, CKPBase* pParent, BOOL bVertical);
  // The limits of the bar's near edge in logical coordinates (left/right, or top/bottom).
  BOOL GetDragLimits(int* pLow, int* pHigh);
  virtual HCURSOR GetBarCursor() const;

  CDWordArray m_First;
  CDWordArray m_Second;
  BOOL m_bVertical;  // the bar moves up and down
};
