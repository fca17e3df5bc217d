/*
 * Draws a push button from state that the mouse handlers keep. OnMouseMove, OnLButtonDown and
 * OnLButtonUp set the hover and down flags and repaint at once; DrawItem then fills the
 * background, draws the edges the border style asks for and passes the remaining rectangle to
 * DrawContent for image and text. The mouse is captured while it hovers, so that leaving the
 * button is noticed, and m_bCaptured must follow each capture and release. Images come in through
 * SetBitmap or SetIcons, and m_bOwnsImages decides whether FreeImages destroys them.
 */
#include "controls/buttons/QevButton.h"

#include "controls/dialogs/ControlsModule.h"
#include "core/base/GlobalGdi.h"

IMPLEMENT_DYNAMIC(CQevButton, CButton)

BEGIN_MESSAGE_MAP(CQevButton, CButton)
  ON_WM_ERASEBKGND()
  ON_WM_CANCELMODE()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CQevButton::CQevButton() {
  CGlobalGdi& gdi = GetGlobalGdi();
  // The font handle is copied but the colours are kept as pointers, so a later change of the
  // shared colours reaches this button while a new shared font handle does not.
  m_hFont = gdi.m_hFont;
  m_pBkColor = &gdi.m_clrBtnFace;
  m_pTextColor = &gdi.m_clrBtnText;
}

CQevButton::~CQevButton() {
  FreeImages();
  if (m_pToolTip) {
    if (m_pToolTip->m_hWnd) m_pToolTip->DestroyWindow();
    delete m_pToolTip;
    m_pToolTip = nullptr;
  }
}

BOOL CQevButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  dwStyle = (dwStyle & ~BS_TYPEMASK) | BS_OWNERDRAW;
  return CButton::Create(lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CQevButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // Owner-drawn, never the default button (creation passes through here too).
  DWORD style = GetStyle();
  if ((style & BS_TYPEMASK) != BS_OWNERDRAW) SetButtonStyle((style & ~BS_TYPEMASK & 0xFFFF) | BS_OWNERDRAW, FALSE);
}

void CQevButton::SetBorderStyle(int nStyle) {
  m_nBorder = nStyle;
  if (m_hWnd) Invalidate();
}

// One ownership flag covers normal and hover images, so both must be owned or neither. Zeroing the
// size is what makes DrawContent skip the image afterwards.
void CQevButton::FreeImages() {
  if (m_bOwnsImages) {
    if (m_hIcon) ::DestroyIcon(m_hIcon);
    if (m_hHoverIcon) ::DestroyIcon(m_hHoverIcon);
    if (m_hBitmap) ::DeleteObject(m_hBitmap);
    if (m_hHoverBitmap) ::DeleteObject(m_hHoverBitmap);
  }
  m_hIcon = m_hHoverIcon = nullptr;
  m_hBitmap = m_hHoverBitmap = nullptr;
  m_bOwnsImages = FALSE;
  m_nImageWidth = m_nImageHeight = 0;
}

void CQevButton::SetBitmaps(UINT nNormalId, UINT nHoverId) {
  FreeImages();
  if (!nNormalId) return;
  HINSTANCE inst = GetControlsResourceHandle();
  const UINT lr = LR_LOADMAP3DCOLORS | LR_CREATEDIBSECTION;
  auto normal = static_cast<HBITMAP>(::LoadImage(inst, MAKEINTRESOURCE(nNormalId), IMAGE_BITMAP, 0, 0, lr));
  if (!normal) {
    // A module without this picture shows no button at all rather than an empty square.
    if (m_hWnd) ShowWindow(SW_HIDE);
    return;
  }
  HBITMAP hover = nHoverId
                      ? static_cast<HBITMAP>(::LoadImage(inst, MAKEINTRESOURCE(nHoverId), IMAGE_BITMAP, 0, 0, lr))
                      : nullptr;
  SetBitmap(normal, TRUE, hover);
}

void CQevButton::SetBitmap(HBITMAP hNormal, BOOL bOwns, HBITMAP hHover) {
  // The old images go first, and even a null handle clears them. An owned handle already set here
  // must not be passed again, since this call would destroy it before storing it.
  FreeImages();
  if (!hNormal) return;
  m_hBitmap = hNormal;
  m_hHoverBitmap = hHover;
  m_bOwnsImages = bOwns;
  BITMAP bm{};
  ::GetObject(hNormal, sizeof bm, &bm);
  m_nImageWidth = bm.bmWidth;
  m_nImageHeight = bm.bmHeight;
  if (m_hWnd) Invalidate();
}

void CQevButton::SetIcons(HICON hNormal, BOOL bOwns, HICON hHover) {
  FreeImages();
  if (!hNormal) return;
  m_hIcon = hNormal;
  m_hHoverIcon = hHover;
  m_bOwnsImages = bOwns;
  ICONINFO ii{};
  if (::GetIconInfo(hNormal, &ii)) {
    BITMAP bm{};
    ::GetObject(ii.hbmColor ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
    m_nImageWidth = bm.bmWidth;
    // An icon without a colour bitmap stacks its two masks in one bitmap of double height, so a 32
    // by 64 mask stands for an icon 32 high.
    m_nImageHeight = ii.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (ii.hbmColor) ::DeleteObject(ii.hbmColor);
    if (ii.hbmMask) ::DeleteObject(ii.hbmMask);
  }
  if (m_hWnd) Invalidate();
}

void CQevButton::SetTooltipText(LPCSTR lpszText) {
  if (!m_hWnd) return;
  if (!lpszText) {
    if (m_pToolTip && m_pToolTip->m_hWnd) m_pToolTip->Activate(FALSE);
    return;
  }
  // The tip control is made on the first text and freed in the destructor. Its tool rectangle is
  // the client area at that moment; later texts only replace the wording.
  if (!m_pToolTip) {
    m_pToolTip = new CToolTipCtrl;
    m_pToolTip->Create(this, TTS_ALWAYSTIP);
  }
  if (!m_pToolTip->m_hWnd) return;
  if (m_pToolTip->GetToolCount() == 0) {
    CRect rc;
    GetClientRect(&rc);
    m_pToolTip->AddTool(this, lpszText, &rc, 1);
  } else {
    m_pToolTip->UpdateTipText(lpszText, this, 1);
  }
  m_pToolTip->Activate(TRUE);
}

BOOL CQevButton::PreTranslateMessage(MSG* pMsg) {
  if (m_pToolTip && m_pToolTip->m_hWnd &&
      (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_LBUTTONDOWN || pMsg->message == WM_LBUTTONUP))
    m_pToolTip->RelayEvent(pMsg);
  return CButton::PreTranslateMessage(pMsg);
}

SIZE CQevButton::SizeToContent(SIZE* pOut, BOOL bNoResize) {
  CString text;
  if (m_hWnd) GetWindowText(text);
  SIZE ext{0, 0};
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, GetGlobalGdi().m_hFont);
  ::GetTextExtentPoint32(dc, text, text.GetLength(), &ext);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_hWnd, dc);
  SIZE sz;
  // A 16 by 16 image with text 40 by 13 gives 16 + 40 + 10 + 10 = 76 wide and 16 + 10 = 26 high;
  // without text the width is 26 too.
  sz.cx = m_nImageWidth + ext.cx + 10 + (text.IsEmpty() ? 0 : 10);
  sz.cy = (ext.cy > m_nImageHeight ? ext.cy : m_nImageHeight) + 10;
  if (pOut) *pOut = sz;
  if (!bNoResize && m_hWnd)
    SetWindowPos(nullptr, 0, 0, sz.cx, sz.cy, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  return sz;
}

void CQevButton::DrawFocus(CDC* pDC, RECT* pRect) {
  RECT rc = *pRect;
  int in = m_nBorder == BORDER_FLAT ? 2 : 3;
  ::InflateRect(&rc, -in, -in);
  pDC->DrawFocusRect(&rc);
}

void CQevButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  CDC* pDC = CDC::FromHandle(dis->hDC);
  CRect rc = dis->rcItem;
  HBRUSH bk = ::CreateSolidBrush(*m_pBkColor);
  ::FillRect(dis->hDC, &rc, bk);
  ::DeleteObject(bk);
  if (dis->itemState & ODS_FOCUS) DrawFocus(pDC, &rc);

  const CGlobalGdi& gdi = GetGlobalGdi();
  if (m_nBorder != BORDER_NONE) {
    bool pressed = (m_bDown && m_bHover) || (dis->itemState & ODS_SELECTED);
    if (pressed) {
      pDC->Draw3dRect(&rc, gdi.m_clr3DDkShadow, gdi.m_clrBtnHighlight);
      rc.DeflateRect(1, 1);
      if (m_nBorder != BORDER_FLAT) pDC->Draw3dRect(&rc, gdi.m_clrBtnShadow, gdi.m_clr3DLight);
      rc.DeflateRect(1, 1);
      // Only the left and top edges move, and the content is centred, so the default offset of 2
      // shifts it by one pixel.
      rc.left += m_nPressX;
      rc.top += m_nPressY;
    } else if (m_nBorder == BORDER_FLAT && !m_bHover) {
      // An idle flat button draws no edge but keeps the same inset of 2 as the hovered one, so its
      // content stays put when the edge appears.
      rc.DeflateRect(2, 2);
    } else {
      pDC->Draw3dRect(&rc, gdi.m_clrBtnHighlight, gdi.m_clr3DDkShadow);
      rc.DeflateRect(1, 1);
      if (m_nBorder == BORDER_STANDARD || (m_nBorder == BORDER_SEMIFLAT && m_bHover))
        pDC->Draw3dRect(&rc, gdi.m_clr3DLight, gdi.m_clrBtnShadow);
      rc.DeflateRect(1, 1);
    }
  }
  DrawContent(pDC, &rc, dis->itemState);
}

void CQevButton::DrawContent(CDC* pDC, RECT* pRect, UINT nState) {
  CString text;
  GetWindowText(text);
  CRect rcText = *pRect;
  CRect rcImage = *pRect;
  // Image and text share the width: for a rectangle 100 wide with a 16-pixel image on the left,
  // the image takes 5 to 21 and the text is centred in 21 to 100.
  if (m_nImageWidth > 0 && !text.IsEmpty()) {
    if (m_bImageRight) {
      rcText.right -= m_nImageWidth + 5;
      rcImage.left = rcText.right;
      rcImage.right = pRect->right - 5;
    } else {
      rcText.left += m_nImageWidth + 5;
      rcImage.left = pRect->left + 5;
      rcImage.right = rcText.left;
    }
  }
  if (m_nImageWidth > 0) {
    int dx = (rcImage.Width() - m_nImageWidth) / 2;
    int dy = (rcImage.Height() - m_nImageHeight) / 2;
    if (dy < 0) dy = 0;
    rcImage.DeflateRect(dx, dy);
  } else {
    rcImage.SetRectEmpty();
  }

  HGDIOBJ oldFont = ::SelectObject(pDC->m_hDC, m_hFont);
  int oldMode = pDC->SetBkMode(TRANSPARENT);
  const UINT dt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (nState & ODS_DISABLED) {
    // Disabled text looks engraved: a highlight copy one pixel down and right, then the shadow
    // colour over it at the normal place.
    CRect shifted = rcText;
    shifted.OffsetRect(1, 1);
    pDC->SetTextColor(GetGlobalGdi().m_clrBtnHighlight);
    pDC->DrawText(text, &shifted, dt);
    pDC->SetTextColor(GetGlobalGdi().m_clrBtnShadow);
  } else {
    pDC->SetTextColor(*m_pTextColor);
  }
  if (!text.IsEmpty()) pDC->DrawText(text, &rcText, dt);
  pDC->SetBkMode(oldMode);
  ::SelectObject(pDC->m_hDC, oldFont);

  if (!rcImage.IsRectEmpty()) {
    UINT flags = (nState & ODS_DISABLED) ? DSS_DISABLED : DSS_NORMAL;
    CPoint at(rcImage.left, rcImage.top);
    CSize size(m_nImageWidth, m_nImageHeight);
    if (m_hIcon) {
      HICON icon = (m_bHover && m_hHoverIcon) ? m_hHoverIcon : m_hIcon;
      pDC->DrawState(at, size, icon, flags | DST_ICON);
    } else if (m_hBitmap) {
      HBITMAP bmp = (m_bHover && m_hHoverBitmap) ? m_hHoverBitmap : m_hBitmap;
      pDC->DrawState(at, size, bmp, flags | DST_BITMAP);
    }
  }
}

// DrawItem fills the whole rectangle itself, so erasing first would only add flicker.
BOOL CQevButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CQevButton::Repaint() {
  Invalidate(FALSE);
  UpdateWindow();
}

// With the standard border, moves without the left button skip the hover logic. Otherwise the
// first move inside takes the capture, without which moves outside would go to other windows and
// m_bHover would stay set.
void CQevButton::OnMouseMove(UINT nFlags, CPoint point) {
  m_bInside = FALSE;
  if (m_nBorder == BORDER_STANDARD && !(nFlags & MK_LBUTTON)) {
    CButton::OnMouseMove(nFlags, point);
    return;
  }
  CRect rc;
  GetClientRect(&rc);
  if (rc.PtInRect(point)) {
    m_bInside = TRUE;
    bool changed = false;
    if (!m_bHover) m_bHover = TRUE, changed = true;
    if ((nFlags & MK_LBUTTON) && !m_bDown) m_bDown = TRUE, changed = true;
    if (!m_bCaptured) {
      SetCapture();
      m_bCaptured = TRUE;
      changed = true;
    }
    if (changed) Repaint();
  } else {
    bool changed = false;
    if (nFlags & MK_LBUTTON) {
      if (m_bDown) m_bDown = FALSE, changed = true;
    } else if (m_bHover) {
      m_bHover = FALSE, changed = true;
    }
    // The capture is kept while a mouse button, Shift or Ctrl is down, so a press dragged outside
    // still gets its button-up here.
    const UINT anyButtonOrKey = MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_SHIFT | MK_CONTROL;
    if (m_bCaptured && !(nFlags & anyButtonOrKey)) {
      m_bCaptured = FALSE;
      ::ReleaseCapture();
      changed = true;
    }
    if (changed) Repaint();
  }
  CButton::OnMouseMove(nFlags, point);
}

void CQevButton::OnLButtonDown(UINT nFlags, CPoint point) {
  m_bDown = m_bHover = TRUE;
  if (!m_bCaptured) {
    SetCapture();
    m_bCaptured = TRUE;
  }
  Repaint();
  CButton::OnLButtonDown(nFlags, point);
}

void CQevButton::OnLButtonUp(UINT nFlags, CPoint point) {
  m_bDown = m_bHover = FALSE;
  // Painting the released look before the base handler runs keeps the button from looking pressed
  // while the parent handles the click.
  Repaint();
  CButton::OnLButtonUp(nFlags, point);
  if (m_bCaptured) {
    m_bCaptured = FALSE;
    ::ReleaseCapture();
  }
}

void CQevButton::OnCancelMode() {
  CButton::OnCancelMode();
  // Windows can cancel the capture, for example when a dialog opens; a stale m_bCaptured would
  // stop OnMouseMove from capturing again.
  if (m_bCaptured) {
    m_bCaptured = FALSE;
    ::ReleaseCapture();
    Repaint();
  }
}

BOOL CQevButton::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_hCursor) {
    POINT pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    CRect rc;
    GetClientRect(&rc);
    if (rc.PtInRect(pt)) {
      ::SetCursor(m_hCursor);
      return TRUE;
    }
  }
  return CButton::OnSetCursor(pWnd, nHitTest, message);
}
