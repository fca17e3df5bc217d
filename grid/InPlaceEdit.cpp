#include "grid/InPlaceEdit.h"

#include "grid/KPGridCtrl.h"

BEGIN_MESSAGE_MAP(CInPlaceEdit, CEdit)
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
  ON_WM_KEYDOWN()
  ON_WM_CHAR()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol,
                           LPCSTR text, UINT nFirstChar)
    : m_nRow(nRow), m_nCol(nCol) {
  if (!Create(dwStyle | WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, rect, pParent, nID)) return;
  CWnd* pParentWnd = GetParent();
  if (CFont* pFont = pParentWnd ? pParentWnd->GetFont() : nullptr) SetFont(pFont);
  // A typed character replaces the text; a plain start (character 1 or a moving key) edits it.
  if (nFirstChar >= 0x20 && nFirstChar < 0x100) {
    const char typed[2] = {char(nFirstChar), 0};
    SetWindowText(typed);
    SetSel(1, 1);
  } else {
    SetWindowText(text ? text : "");
    SetSel(0, -1);
  }
  SetFocus();
}

UINT CInPlaceEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  {
    switch (nChar) {
      case VK_TAB:
      case VK_RETURN:
      case VK_ESCAPE:
      case VK_PRIOR:
      case VK_NEXT:
      case VK_END:
      case VK_HOME:
      case VK_UP:
      case VK_DOWN:
        EndEdit(nChar);
        return;
      default:
        break;
    }
  }
  CEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The ending keys' characters are not typed into the text.
  if (nChar == '\t' || nChar == '\r' || nChar == 0x1B) return;
  CEdit::OnChar(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
  CEdit::OnKillFocus(pNewWnd);
  EndEdit(0);
}

void CInPlaceEdit::EndEdit(UINT nKey) {
  if (m_bEnding || !::IsWindow(m_hWnd)) return;
  m_bEnding = TRUE;
  CString text;
  GetWindowText(text);
  CWnd* pParent = GetParent();
  GV_DISPINFO info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = GetDlgCtrlID();
  info.hdr.code = UINT(GVN_ENDLABELEDIT);
  info.row = m_nRow;
  info.column = m_nCol;
  info.text = text;
  info.endKey = nKey;
  // The parent takes the focus back before it hears the edit ended, so that a key it handles
  // next goes to the grid.
  if (pParent && nKey) pParent->SetFocus();
  if (pParent) pParent->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  DestroyWindow();
}

void CInPlaceEdit::PostNcDestroy() { delete this; }
