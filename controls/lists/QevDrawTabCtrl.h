// CQevDrawTabCtrl: a tab control that paints its tabs itself as trapezoids hanging from a
// top line (tabs under a page), the pressed tab last so that it lies over its neighbours.
// Colours, pen, font and images come from virtual queries; where a subclass gives none the
// system's colours serve.
#pragma once

#include "controls/lists/QevTabCtrl.h"

class CQevDrawTabCtrl : public CQevTabCtrl {
  DECLARE_DYNCREATE(CQevDrawTabCtrl)
 public:
  CQevDrawTabCtrl() = default;

  int OnCreate(LPCREATESTRUCT lpCreateStruct) override;
  void OnPaint() override;
  void OnSize(UINT nType, int cx, int cy) override;

  virtual void OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  virtual void DrawTab(CDC* pDC, TCITEM* pItem, RECT* pRect);
  virtual COLORREF* GetTextColor();
  virtual COLORREF* GetTabColor();
  virtual COLORREF* GetBackColor();
  virtual COLORREF* GetSelTextColor();
  virtual COLORREF* GetSelTabColor();
  virtual COLORREF* GetExtraColor();
  virtual void GetPen(CPen* pPen);
  virtual CFont* GetFont();
  virtual CImageList* GetImageList();

  // Places the arrow buttons beside the last tab.
  void PositionSpin();

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  // A queried colour, or the system colour of that role when the query gives none.
  static COLORREF Pick(const COLORREF* queried, int systemColour);
  // The pen of GetPen, or a one-pixel pen of the window frame colour when it gives none.
  void MakePen(CPen& pen);
};
