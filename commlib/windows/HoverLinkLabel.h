// CHoverLinkLabel: a static text shown as a web link: link colour and underline, another
// colour while the mouse rests on it, clicks reported to the parent as a static control's
// click (only while active), and the address opened with the shell.
#pragma once

#include "platform/platform.h"

class CHoverLinkLabel : public CStatic {
 public:
  CHoverLinkLabel();
  ~CHoverLinkLabel() override;

  void AttachLinkFont();
  static HINSTANCE OpenLink(LPCSTR lpszAddress);

  COLORREF m_crNormal = 0;
  COLORREF m_crHover = 0;
  BOOL m_bUnderlineNormal = FALSE;
  BOOL m_bUnderlineHover = FALSE;
  BOOL m_bActive = FALSE;
  CFont* m_pFont = nullptr;
  BOOL m_bHover = FALSE;
  BOOL m_bPressed = FALSE;
  BOOL m_bTracking = FALSE;
  CBitmap* m_pBackground = nullptr;
  CRect m_rcBackground;
  CString m_strText;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnPaint();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnMouseHover(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  void CaptureBackground(CDC& dc, const CRect& rect);
};
