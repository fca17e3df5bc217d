/*
 * Draws a push button by hand in DrawItem, choosing its colours from the pressed, disabled and hot
 * states. The hover tracker supplies the hot state: mouse moves and leaves are fed to it, and it
 * invalidates the button on each change.
 */
#include "controls/buttons/FlatButton.h"

#include "controls/periphery/BufferedDC.h"
#include "controls/bars/MenuXP.h"

BEGIN_MESSAGE_MAP(CFlatButton, CButton)
  ON_WM_MOUSEMOVE()
  ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

void CFlatButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  // The button type is a value in the low style bits, not a flag, so the old type is cleared
  // before owner-draw is set.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  m_Tracker.Init(m_hWnd, CHoverTracker::kRepaint);
}

void CFlatButton::OnMouseMove(UINT, CPoint) {
  Default();
  m_Tracker.OnMouseMove();
}

void CFlatButton::OnMouseLeave() { m_Tracker.OnMouseLeave(); }

void CFlatButton::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  RECT rcClip{};
  CBufferedDC dc(lpDis->hDC, rcClip);
  CStockSelector font(dc, DEFAULT_GUI_FONT);
  const RECT& rc = lpDis->rcItem;
  bool bPressed = lpDis->itemState & ODS_SELECTED, bDisabled = lpDis->itemState & ODS_DISABLED;
  bool bHot = m_Tracker.IsHot();
  COLORREF frame, fill;
  if ((bPressed || bHot) && !bDisabled) {
    frame = ::GetSysColor(COLOR_HIGHLIGHT);
    fill = AdjustColorHls(frame, bPressed ? 50 : 80, bPressed ? -50 : -66);
  } else {
    frame = fill = AdjustColorHls(::GetSysColor(COLOR_BTNFACE), 20, 0);
  }
  COLORREF text = bDisabled ? ::GetSysColor(COLOR_GRAYTEXT)
                  : bPressed ? RGB(0xF0, 0xF0, 0xF0)
                  : bHot     ? RGB(0, 0, 0)
                             : ::GetSysColor(COLOR_BTNTEXT);
  {
    // The inner scope ends the pen and brush selections before the text is drawn.
    CPenSelector pen(dc, frame);
    CBrushSelector brush(dc, fill);
    ::Rectangle(dc, rc.left, rc.top, rc.right, rc.bottom);
  }
  CString caption;
  GetWindowText(caption);
  ::SetBkMode(dc, TRANSPARENT);
  UINT fmt = DT_SINGLELINE | DT_VCENTER | DT_CENTER;
  RECT r = rc;
  // A hot caption gets a grey shadow: shifted by +1, then by -2, the real text ends at -1,-1 from
  // its centred place.
  if (bHot) {
    ::OffsetRect(&r, 1, 1);
    ::SetTextColor(dc, RGB(0xB4, 0xB4, 0xB4));
    ::DrawText(dc, caption, caption.GetLength(), &r, fmt);
    ::OffsetRect(&r, -2, -2);
  }
  ::SetTextColor(dc, text);
  ::DrawText(dc, caption, caption.GetLength(), &r, fmt);
}
