// The program's splitter window: one-pixel bars in the program's colours, a drawing mode
// that decides how bars are painted and whether the panes keep their proportions when the
// window is resized, keys handed on to the page view that has the focus, and pane-to-pane
// focus moves with Tab and the arrow keys ("QEV_PARENT_MSG").
#pragma once

#include "platform/platform.h"

class ColorItem;

// Drawing modes.
enum : int {
  SPLITTER_MODE_PLAIN = 2,     // the default
  SPLITTER_MODE_VIEW = 3,      // the past-date frame, some page views
  SPLITTER_MODE_FRAME = 4,     // page frames and the home view
  SPLITTER_MODE_BOXES = 5,     // boxes inside page views: proportional layout
};

// The look the splitters take from the display settings: the width of mode-5 bars (at
// least 1 once a mode-5 splitter was made), the outline colour of bars and boxes, and the
// default bar colours (the first fills the bars).
struct SplitterLook {
  int nWidth = 1;
  COLORREF clrBorder = RGB(128, 0, 0);
  COLORREF clrBars[2] = {RGB(0, 0, 0), RGB(128, 0, 0)};
};
SplitterLook& GetSplitterLook();

class CKPSplitterWnd : public CSplitterWnd {
  DECLARE_DYNCREATE(CKPSplitterWnd)
 public:
  CKPSplitterWnd();
  ~CKPSplitterWnd() override;

  // Stores the mode and, when given, the colour record (its first 32-bit colour fills the
  // bars in mode 4). Mode 5 raises the width setting to 1 when it is 0 or less and makes it
  // the bar width, height and both gaps.
  void SetSplitterMode(int nMode, const void* pColours, int nReserved = 0);
  int GetSplitterMode() const { return m_nMode; }
  // Gives newWindow the place of the pane oldPane: parent and pane id; 1 when found.
  int AdoptPaneWindow(CWnd* pOldPane, CWnd* pNewWindow);
  // 'R' next pane by rows, 'B' next by columns, 'L' previous by rows, 'T' previous by
  // columns, wrapping; null for other directions or a pane that is not here.
  CWnd* FindNeighbourPane(CWnd* pCurrent, char cDirection);
  void SetSplitRatio(float fRatio) { m_fSplitRatio = fRatio; }
  float GetSplitRatio() const { return m_fSplitRatio; }
  BOOL IsKeyboardTracking() const { return m_bKeyboard != 0; }
  const CRect& GetLastLayoutRect() const { return m_rcLastLayout; }

  BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
  void RecalcLayout() override;
  void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
  // 0 without doing anything in mode 5; otherwise the layout and 1.
  virtual int Relayout(int nReserved);
  virtual void OnSizeChange(UINT nType, int cx, int cy);
  // Called after a left-button release.
  virtual void OnAfterButtonUp() {}

 protected:
  // The keys of modes 3 to 5 and characters go to the page frame's current page view.
  BOOL PassToCurrentPage(UINT message, WPARAM wParam);

  afx_msg int OnCreate(LPCREATESTRUCT lpcs);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnMouseMove(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint pt);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint pt);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy) { OnSizeChange(nType, cx, cy); }
  afx_msg void OnContextMenu(CWnd*, CPoint) {}
  afx_msg LRESULT OnParentMsg(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  BYTE m_bKeyboard = 0;
  const COLORREF* m_pColours;
  int m_nMode = SPLITTER_MODE_PLAIN;
  CRect m_rcLastLayout;
  float m_fSplitRatio = 0.5f;
};
