// CQevTabCtrl: the tab control base. Its message handlers are virtual, so that subclasses
// replace single handlers; its background is the interface's button face colour; scrolling
// the tabs with the arrow buttons repaints the whole control.
#pragma once

#include "platform/platform.h"

class CQevTabCtrl : public CTabCtrl {
  DECLARE_DYNCREATE(CQevTabCtrl)
 public:
  CQevTabCtrl() = default;

  virtual void OnLButtonDown(UINT nFlags, CPoint point);
  virtual void OnRButtonUp(UINT nFlags, CPoint point);
  virtual int OnCreate(LPCREATESTRUCT lpCreateStruct);
  virtual void OnPaint();
  virtual BOOL OnEraseBkgnd(CDC* pDC);
  virtual void OnSize(UINT nType, int cx, int cy);
  virtual HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  virtual void GetTabOffset(SIZE* pOffset);
  virtual BOOL GetItemRect(int nItem, RECT* pRect);
  virtual int HitTest(TCHITTESTINFO* pInfo);
  virtual BOOL HighlightItem(int nItem, BOOL bHighlight);

 protected:
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  DECLARE_MESSAGE_MAP()
};
