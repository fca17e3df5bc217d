/*
 * Colours an edit through the reflected colour message and screens its typed characters. The
 * setters change the stored colours and repaint at once, during which CtlColor hands them out.
 */
#include "controls/periphery/Text.h"

IMPLEMENT_DYNCREATE(CText, CQevEdit)

BEGIN_MESSAGE_MAP(CText, CQevEdit)
  ON_WM_CHAR()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CText::CText() : m_clrBk(::GetSysColor(COLOR_WINDOW)), m_clrText(::GetSysColor(COLOR_WINDOWTEXT)) {
  m_brBk.CreateSolidBrush(m_clrBk);
  ::GetObject(::GetStockObject(DEFAULT_GUI_FONT), sizeof(m_logFont), &m_logFont);
  m_font.CreateFontIndirect(&m_logFont);
}

void CText::RedrawNow() {
  if (::IsWindow(m_hWnd)) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

COLORREF CText::SetTextColor(COLORREF color) {
  COLORREF old = m_clrText;
  m_clrText = color;
  RedrawNow();
  return old;
}

COLORREF CText::SetBkColor(COLORREF color) {
  COLORREF old = m_clrBk;
  m_clrBk = color;
  // A GDI brush cannot change colour, so it is replaced; the old one must go before m_brBk can
  // hold another.
  m_brBk.DeleteObject();
  m_brBk.CreateSolidBrush(color);
  RedrawNow();
  return old;
}

void CText::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Backspace arrives here too, as character 8, so a filter has to accept it for it to work.
  if (m_pFilter && m_pFilter->MapChar(nChar) == 0) {
    ::MessageBeep(0);
    return;
  }
  CQevEdit::OnChar(nChar, nRepCnt, nFlags);
}

HBRUSH CText::CtlColor(CDC* pDC, UINT) {
  pDC->SetTextColor(m_clrText);
  pDC->SetBkColor(m_clrBk);
  return static_cast<HBRUSH>(m_brBk.GetSafeHandle());
}
