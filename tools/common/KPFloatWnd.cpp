/*
 * Drives a floating window's opacity and fits its content to the client area. Timer ticks go
 * through FloatFade::Step, whose result sets the layered window's alpha and tells whether the
 * timer goes on. The same class serves the commentary window, marked by m_ppOwnerRef, which gets a
 * list below its caption band instead of a filling child.
 */
#include "tools/common/KPFloatWnd.h"

#include <algorithm>

#include "platform/win/LayeredWindow.h"

BEGIN_MESSAGE_MAP(CFloatListBox, CListBox)
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

BOOL CFloatListBox::OnEraseBkgnd(CDC* pDC) {
  pDC->SetBkMode(TRANSPARENT);
  return TRUE;
}

HBRUSH CFloatListBox::CtlColor(CDC* pDC, UINT) {
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetBkColor(kBackColor);
  return nullptr;
}

// From 0 the alpha takes 25 ticks of 10 to reach 250 and one of 5 to reach 255; nHold then passes
// 100 on the 21st tick and fading out may begin.
BOOL FloatFade::Step(BOOL bCursorInside) {
  if (bFadingIn) {
    if (nAlpha < 255) {
      nAlpha = std::min(255, nAlpha + (nAlpha >= 250 ? 5 : 10));
    } else {
      nHold += 5;
      if (nHold > 100) bFadingIn = FALSE;
    }
    return TRUE;
  }
  if (bCursorInside) {
    nAlpha = 255;
    return TRUE;
  }
  nAlpha -= 10;
  return nAlpha > 0;
}

BEGIN_MESSAGE_MAP(CKPFloatWnd, CQevBaseDialog)
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_WM_PAINT()
  ON_WM_DESTROY()
  ON_WM_NCMOUSEMOVE()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CKPFloatWnd::CKPFloatWnd(UINT nTemplate, CWnd* pParent) : CQevBaseDialog(nTemplate, pParent) {}

BOOL CKPFloatWnd::OnInitDialog() {
  CQevBaseDialog::OnInitDialog();
  if (m_ppOwnerRef) PlaceCommentWindow();
  // The layered style has to be set first, or setting the opacity fails.
  ModifyStyleEx(0, WS_EX_LAYERED);
  ::SetLayeredWindowAttributes(m_hWnd, 0, BYTE(m_fade.nAlpha), LWA_ALPHA);
  return TRUE;
}

BOOL CKPFloatWnd::IsCursorInside() {
  CPoint point;
  ::GetCursorPos(&point);
  CRect rect;
  GetWindowRect(&rect);
  return rect.PtInRect(point);
}

void CKPFloatWnd::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == TIMER_FADE) {
    // The last step out can go from 5 to -5, which without the clamp would wrap to 251 as a BYTE.
    const BOOL bGoes = m_fade.Step(IsCursorInside());
    ::SetLayeredWindowAttributes(m_hWnd, 0, BYTE(std::clamp(m_fade.nAlpha, 0, 255)), LWA_ALPHA);
    if (!bGoes) KillTimer(TIMER_FADE);
    return;
  }
  if (nIDEvent == TIMER_WATCH && !IsCursorInside()) KillTimer(TIMER_WATCH);
  CQevBaseDialog::OnTimer(nIDEvent);
}

void CKPFloatWnd::OnSize(UINT nType, int cx, int cy) {
  CQevBaseDialog::OnSize(nType, cx, cy);
  if (m_pList && ::IsWindow(m_pList->GetSafeHwnd())) {
    // The commentary list keeps the caption band free.
    m_pList->MoveWindow(m_rcInsets.left, m_rcInsets.top, std::max(0, cx - m_rcInsets.left - m_rcInsets.right),
                        std::max(0, cy - m_rcInsets.top - m_rcInsets.bottom));
    if (!m_pList->IsWindowVisible()) m_pList->ShowWindow(SW_SHOW);
    return;
  }
  // The content window fills the client area.
  CWnd* pContent = GetWindow(GW_CHILD);
  if (!pContent) return;
  pContent->MoveWindow(0, 0, cx, cy);
  if (!pContent->IsWindowVisible()) pContent->ShowWindow(SW_SHOW);
}
