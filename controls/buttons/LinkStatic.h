// CLinkStatic: a static text that opens a link with the shell when clicked and can blink its
// text or its background on its owner's timer.
#pragma once

#include "platform/platform.h"

class CLinkStatic : public CStatic {
  DECLARE_DYNAMIC(CLinkStatic)
 public:
  enum { BlinkNone = 0, BlinkText = 1, BlinkBackground = 2 };
  CLinkStatic();

  void SetTextColor(COLORREF color);
  void SetBkColor(COLORREF color);
  void EnableLink(BOOL bEnable);
  void SetLinkCursor(HCURSOR hCursor) { m_hLinkCursor = hCursor; }
  void SetUrl(const char* url) { m_strUrl = url ? url : ""; }

  COLORREF m_clrText;
  CBrush m_brBk;
  CBrush m_brAltBk;
  LOGFONT m_logFont{};
  CFont m_font;
  CString m_strBlinkText;
  int m_nBlinkPhase = 0;
  DWORD m_dwReserved = 0;
  BOOL m_bLinkEnabled = TRUE;
  int m_nBlinkMode = BlinkNone;
  HCURSOR m_hLinkCursor = nullptr;
  CString m_strUrl;

 protected:
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  DECLARE_MESSAGE_MAP()
};
