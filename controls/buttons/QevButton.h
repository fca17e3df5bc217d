// CQevButton: an owner-drawn button with a bitmap or icon beside its text, four border
// styles, hover images, a cursor of its own and a tooltip. Its colours are read through
// pointers into CGlobalGdi, so a change of the shared colours shows at the next paint.
#pragma once

#include "platform/platform.h"

class CQevButton : public CButton {
  DECLARE_DYNAMIC(CQevButton)
 public:
  enum { BORDER_STANDARD = 0, BORDER_FLAT = 1, BORDER_SEMIFLAT = 2, BORDER_NONE = 3 };

  CQevButton();
  ~CQevButton() override;

  BOOL Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;

  virtual void FreeImages();
  // Width: image + text + 10 (+ 10 more with text); height: the larger + 10. Resizes the
  // window unless bNoResize.
  virtual SIZE SizeToContent(SIZE* pOut = nullptr, BOOL bNoResize = FALSE);
  virtual void DrawFocus(CDC* pDC, RECT* pRect);
  virtual void DrawContent(CDC* pDC, RECT* pRect, UINT nState);

  // Bitmaps from the resource module; a 0 normal id leaves the button without images, a
  // normal bitmap that cannot be loaded hides the button.
  void SetBitmaps(UINT nNormalId, UINT nHoverId = 0);
  void SetBitmap(HBITMAP hNormal, BOOL bOwns, HBITMAP hHover = nullptr);
  void SetIcons(HICON hNormal, BOOL bOwns, HICON hHover = nullptr);
  void SetTooltipText(LPCSTR lpszText);
  void SetBkColorRef(COLORREF* pColor) { m_pBkColor = pColor; }
  void SetTextColorRef(COLORREF* pColor) { m_pTextColor = pColor; }
  void SetBorderStyle(int nStyle);
  void SetImageOnRight(BOOL bRight) { m_bImageRight = bRight; }
  void SetButtonCursor(HCURSOR hCursor) { m_hCursor = hCursor; }
  void SetPressOffset(int x, int y) { m_nPressX = x, m_nPressY = y; }

  int m_nBorder = BORDER_STANDARD;
  BOOL m_bImageRight = FALSE;
  HFONT m_hFont;
  BOOL m_bDown = FALSE;
  BOOL m_bHover = FALSE;
  BOOL m_bCaptured = FALSE;
  BOOL m_bInside = FALSE;
  int m_nImageWidth = 0;
  int m_nImageHeight = 0;
  HICON m_hIcon = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HICON m_hHoverIcon = nullptr;
  HBITMAP m_hHoverBitmap = nullptr;
  BOOL m_bOwnsImages = FALSE;
  CToolTipCtrl* m_pToolTip = nullptr;
  HCURSOR m_hCursor = nullptr;
  int m_nPressX = 2;
  int m_nPressY = 2;
  COLORREF* m_pBkColor;
  COLORREF* m_pTextColor;

 protected:
  void PreSubclassWindow() override;
  void Repaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnCancelMode();
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()
};
