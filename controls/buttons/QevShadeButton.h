// CQevShadeButton: the flat push button that dialogs put in place of their plain push
// buttons. The face lights up under the mouse and when focused, the pushed look follows the
// mouse while the button is held, and every move shows the control's data tip.
#pragma once

#include "platform/platform.h"

class CQevShadeButton : public CButton {
  DECLARE_DYNAMIC(CQevShadeButton)
 public:
  CQevShadeButton();

  // Subclasses an existing push button and makes it owner-drawn.
  BOOL SubclassButton(HWND hWnd);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // Kind 0 button face, 1 hover (window colour), 2 focus (info background unless pressed);
  // each with a black frame. FALSE without a device context.
  virtual BOOL FillFace(HDC hDC, RECT rc, int nKind);

  BOOL m_bTracking = FALSE;  // a mouse-leave notice is armed: the cursor is over the button
  BOOL m_bPressed = FALSE;   // the left button went down here and is not yet released
  CString m_strTip;          // handed to the data tip on every move; empty: DialogTip.cfg
  COLORREF m_clrText;
  DWORD m_dwEdge = 0;  // non-zero: 3D edges around the face

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnMouseLeave();
  DECLARE_MESSAGE_MAP()
};
