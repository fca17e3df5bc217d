// CTextProgress: a progress bar that paints its own bar and, over it, the percentage done or
// a caption, in one colour over the bar and another over the background.
#pragma once

#include "platform/platform.h"

class CTextProgress : public CProgressCtrl {
  DECLARE_DYNAMIC(CTextProgress)
 public:
  CTextProgress();

  void SetRange(int nLower, int nUpper);
  // The previous position, -1 when there is no window.
  int SetPos(int nPos);
  void ShowText(BOOL bShow);

  int m_nPos = 0;
  int m_nStep = 1;
  int m_nMax = 100;
  int m_nMin = 0;
  CString m_strCaption;
  BOOL m_bShowText = TRUE;
  int m_nBarWidth = -1;
  COLORREF m_clrBar;
  COLORREF m_clrBk;
  COLORREF m_clrTextOnBk;
  COLORREF m_clrTextOnBar;

 protected:
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};
