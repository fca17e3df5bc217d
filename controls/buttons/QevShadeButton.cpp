/*
 * Paints a subclassed button from two flags and the button's own pushed state. Moves arm a
 * mouse-leave notice for the hover face and pass the tip text to ShowDataTip; a press cancels that
 * notice and sets m_bPressed until the release, or until the focus goes during a hold. While the
 * button is held, both OnMouseMove and DrawItem compare the window under the cursor with the
 * pushed state and call SetState when they differ.
 */
#include "controls/buttons/QevShadeButton.h"

#include "controls/buttons/KPDataTip.h"

IMPLEMENT_DYNAMIC(CQevShadeButton, CButton)

BEGIN_MESSAGE_MAP(CQevShadeButton, CButton)
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_KILLFOCUS()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

CQevShadeButton::CQevShadeButton() : m_clrText(::GetSysColor(COLOR_BTNTEXT)) {}

BOOL CQevShadeButton::SubclassButton(HWND hWnd) {
  BOOL ok = SubclassWindow(hWnd);
  // BS_OWNERDRAW is 0x0B, so setting its bits turns push button types 0, 1 and 8 into 0x0B without
  // clearing the old type first.
  if (ok) ModifyStyle(0, BS_OWNERDRAW);
  return ok;
}

BOOL CQevShadeButton::FillFace(HDC hDC, RECT rc, int nKind) {
  if (!hDC) return FALSE;
  // Kind 2 on a pressed button leaves colour at -1, so only the frame is drawn and the face
  // beneath stays.
  int colour = -1;
  if (nKind == 0) colour = COLOR_BTNFACE;
  else if (nKind == 1) colour = COLOR_WINDOW;
  else if (nKind == 2 && !m_bPressed) colour = COLOR_INFOBK;
  if (colour >= 0) ::FillRect(hDC, &rc, ::GetSysColorBrush(colour));
  ::FrameRect(hDC, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
  return TRUE;
}

void CQevShadeButton::DrawItem(LPDRAWITEMSTRUCT dis) {
  // While held, the pushed look follows the cursor: the state change repaints.
  if (m_bPressed && ::GetCapture() == m_hWnd) {
    POINT pt;
    ::GetCursorPos(&pt);
    bool over = ::WindowFromPoint(pt) == m_hWnd;
    bool pushed = (GetState() & BST_PUSHED) != 0;
    if (over && !pushed) {
      SetState(TRUE);
      return;
    }
    if (!over && pushed) {
      SetState(FALSE);
      return;
    }
  }
  HDC hDC = dis->hDC;
  RECT rc = dis->rcItem;
  CString text;
  GetWindowText(text);
  HGDIOBJ oldFont = ::SelectObject(hDC, ::GetStockObject(DEFAULT_GUI_FONT));
  int oldMode = ::SetBkMode(hDC, TRANSPARENT);
  const UINT dt = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (dis->itemState & ODS_DISABLED) {
    FillFace(hDC, rc, 0);
    if (m_dwEdge) ::DrawEdge(hDC, &rc, EDGE_RAISED, BF_RECT);
    // Engraved text: highlight, then grey at the same place.
    ::SetTextColor(hDC, ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::DrawText(hDC, text, -1, &rc, dt);
    ::SetTextColor(hDC, ::GetSysColor(COLOR_GRAYTEXT));
    ::DrawText(hDC, text, -1, &rc, dt);
  } else {
    if (dis->itemState & ODS_SELECTED) {
      FillFace(hDC, rc, 0);
      if (m_dwEdge) ::DrawEdge(hDC, &rc, EDGE_SUNKEN, BF_RECT);
    } else {
      FillFace(hDC, rc, m_bTracking ? 1 : 0);
      if (m_dwEdge) {
        if ((GetStyle() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
          ::DrawEdge(hDC, &rc, EDGE_SUNKEN, BF_RECT);
          RECT in = rc;
          ::InflateRect(&in, -1, -1);
          ::DrawEdge(hDC, &in, EDGE_RAISED, BF_RECT);
        } else {
          ::DrawEdge(hDC, &rc, EDGE_RAISED, BF_RECT);
        }
      }
    }
    // Unless pressed, the focus fill covers the face and edges painted above, so it must come
    // before the text.
    if (dis->itemState & ODS_FOCUS) FillFace(hDC, rc, 2);
    ::SetTextColor(hDC, m_clrText);
    ::DrawText(hDC, text, -1, &rc, dt);
  }
  ::SetBkMode(hDC, oldMode);
  ::SelectObject(hDC, oldFont);
}

BOOL CQevShadeButton::OnEraseBkgnd(CDC*) { return TRUE; }

void CQevShadeButton::OnMouseMove(UINT nFlags, CPoint point) {
  ShowDataTip(point.x, point.y, "", m_strTip, DATATIP_CONTROL, this, FALSE);
  if (m_bPressed && ::GetCapture() == m_hWnd) {
    POINT screen = point;
    ClientToScreen(&screen);
    BOOL over = ::WindowFromPoint(screen) == m_hWnd;
    BOOL pushed = (GetState() & BST_PUSHED) != 0;
    if (pushed != over) {
      SetState(over);
      Invalidate(FALSE);
    }
  } else if (!m_bTracking) {
    // A leave notice fires once, so m_bTracking is set here and cleared in OnMouseLeave, letting
    // the next move arm it again.
    TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&tme)) {
      m_bTracking = TRUE;
      Invalidate(FALSE);
    }
  }
  CButton::OnMouseMove(nFlags, point);
}

void CQevShadeButton::OnLButtonDown(UINT nFlags, CPoint point) {
  if (m_bTracking) {
    // Cancelling the notice turns off the hover face, so a held button shows the button face
    // rather than the window colour when dragged off.
    TRACKMOUSEEVENT tme{sizeof tme, TME_CANCEL | TME_LEAVE, m_hWnd, 0};
    if (::TrackMouseEvent(&tme)) m_bTracking = FALSE;
  }
  m_bPressed = TRUE;
  CButton::OnLButtonDown(nFlags, point);
  // A press made by a program (no flags, point 0) clicks at once.
  if (nFlags == 0 && point.x == 0 && point.y == 0 && m_hWnd) {
    HWND parent = ::GetParent(m_hWnd);
    // The high word is 0, that is BN_CLICKED; the last argument leaves out the control's window
    // handle, so the parent can go only by the id.
    if (parent) ::SendMessage(parent, WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID()), 0);
  }
}

void CQevShadeButton::OnLButtonUp(UINT nFlags, CPoint point) {
  m_bPressed = FALSE;
  Invalidate(FALSE);
  CButton::OnLButtonUp(nFlags, point);
}

void CQevShadeButton::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // The second press of a fast pair arrives as a double-click; resent as a press, it counts as a
  // second click.
  SendMessage(WM_LBUTTONDOWN, nFlags, MAKELPARAM(point.x, point.y));
}

void CQevShadeButton::OnKillFocus(CWnd* pNewWnd) {
  if (::GetCapture() == m_hWnd) {
    ::ReleaseCapture();
    m_bPressed = FALSE;
  }
  CButton::OnKillFocus(pNewWnd);
}

void CQevShadeButton::OnMouseLeave() {
  m_bTracking = FALSE;
  Invalidate(FALSE);
}
