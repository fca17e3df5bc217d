/*
 * Paints a static text in its own colour and font over a brush it picks itself, and hands a click
 * to the shell as a link. CtlColor is asked for that brush at each paint, so the setters change
 * members that the next paint picks up. OnTimer flips a phase that selects either the text shown
 * or the brush, depending on the blink mode.
 */
#include "controls/buttons/LinkStatic.h"

IMPLEMENT_DYNAMIC(CLinkStatic, CStatic)

BEGIN_MESSAGE_MAP(CLinkStatic, CStatic)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_SETCURSOR()
  ON_WM_LBUTTONDOWN()
  ON_WM_TIMER()
END_MESSAGE_MAP()

CLinkStatic::CLinkStatic() : m_clrText(::GetSysColor(COLOR_WINDOWTEXT)) {
  m_brBk.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  m_brAltBk.CreateSolidBrush(::GetSysColor(COLOR_BTNFACE));
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_logFont), &m_logFont);
  m_font.CreateFontIndirect(&m_logFont);
}

void CLinkStatic::SetTextColor(COLORREF color) {
  m_clrText = color;
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CLinkStatic::SetBkColor(COLORREF color) {
  m_brBk.DeleteObject();
  m_brBk.CreateSolidBrush(color);
}

void CLinkStatic::EnableLink(BOOL bEnable) {
  m_bLinkEnabled = bEnable;
  // A static control without SS_NOTIFY is transparent to the mouse, so clearing the style keeps
  // clicks and cursor requests from reaching the handlers here.
  if (::IsWindow(m_hWnd)) ModifyStyle(bEnable ? 0 : SS_NOTIFY, bEnable ? SS_NOTIFY : 0);
}

HBRUSH CLinkStatic::CtlColor(CDC* pDC, UINT) {
  pDC->SelectObject(&m_font);
  pDC->SetTextColor(m_clrText);
  pDC->SetBkMode(TRANSPARENT);
  const CBrush& brush = (m_nBlinkMode == BlinkBackground && m_nBlinkPhase == 0) ? m_brAltBk : m_brBk;
  return static_cast<HBRUSH>(brush.GetSafeHandle());
}

BOOL CLinkStatic::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (m_hLinkCursor) {
    ::SetCursor(m_hLinkCursor);
    return TRUE;
  }
  return CStatic::OnSetCursor(pWnd, nHitTest, message);
}

void CLinkStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  CString target = m_strUrl;
  if (target.IsEmpty()) GetWindowText(target);
  ::ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
  CStatic::OnLButtonDown(nFlags, point);
}

void CLinkStatic::OnTimer(UINT_PTR nIDEvent) {
  m_nBlinkPhase = !m_nBlinkPhase;
  if (m_nBlinkMode == BlinkText) {
    // The phase starts at 0, so the first tick shows the text and the second blanks it.
    SetWindowText(m_nBlinkPhase ? m_strBlinkText : CString());
  } else if (m_nBlinkMode == BlinkBackground) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  }
  (void)nIDEvent;
}
