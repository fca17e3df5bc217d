/*
 * Keeps a log of progress lines, shows the latest as the window's title, and ends the object
 * together with its window.
 */
#include "frames/DlgCalcProgress.h"

BOOL CDlgCalcProgress::Create(CWnd* pOwner) {
  return CreateEx(0, AfxRegisterWndClass(0), "", WS_POPUP | WS_CAPTION, CRect(0, 0, 360, 80), pOwner, 0);
}

void CDlgCalcProgress::AddLine(LPCSTR pszText) {
  m_lines.Add(pszText);
  SetCaptionLine(pszText);
}

void CDlgCalcProgress::SetCaptionLine(LPCSTR pszText) {
  if (GetSafeHwnd()) SetWindowText(pszText);
}

void CDlgCalcProgress::PostNcDestroy() {
  // A creator's pointer that already names another dialog stays untouched.
  if (m_ppSelf && *m_ppSelf == this) *m_ppSelf = nullptr;
  delete this;
}
