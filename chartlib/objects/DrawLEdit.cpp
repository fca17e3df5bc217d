/*
 * Ends an in-place text edit by handing the text to the study and hiding the control. Enter,
 * Escape and loss of focus all lead to EndEdit, so Escape commits too.
 */
#include "platform/platform.h"
#include "chartlib/objects/DrawLEdit.h"

#include "chartlib/panes/LineStudyBase.h"
#include "platform/win/Input.h"

BEGIN_MESSAGE_MAP(CDrawLEdit, CEdit)
  ON_WM_KILLFOCUS()
  ON_WM_CHAR()
END_MESSAGE_MAP()

BOOL CDrawLEdit::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN) {
    const WPARAM k = pMsg->wParam;
    const BOOL bModified = ::GetKeyState(VK_CONTROL) < 0 || ::GetKeyState(VK_SHIFT) < 0 || ::GetKeyState(VK_TAB) < 0;
    if (k == VK_RETURN || k == VK_DELETE || k == VK_ESCAPE || bModified) {
      ::TranslateMessage(pMsg);
      // In a multi-line control the Escape key-down is held back, but the WM_CHAR that
      // TranslateMessage posted still reaches OnChar.
      if (!(k == VK_ESCAPE && (GetStyle() & ES_MULTILINE))) ::DispatchMessage(pMsg);
      return TRUE;
    }
  }
  return CEdit::PreTranslateMessage(pMsg);
}

void CDrawLEdit::EndEdit() {
  if (m_pStudy) {
    CString strText;
    GetWindowText(strText);
    m_pStudy->OnEditCommit(strText);
  }
  ShowWindow(SW_HIDE);
}

void CDrawLEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  EndEdit();
}

void CDrawLEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_RETURN || nChar == VK_ESCAPE) EndEdit();
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}
