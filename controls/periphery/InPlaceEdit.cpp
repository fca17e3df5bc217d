/*
 * Runs the edit laid over a grid cell, from the key or click that opens it to the record sent
 * back. The constructor loads the cell's text and replays the opening character as WM_CHAR. The
 * key handlers end the edit by giving the focus away, so the result goes out from one place,
 * OnKillFocus, and m_bEnded lets that happen once. The closing window then deletes the object
 * through PostNcDestroy, so it must be created with new.
 */
#include "controls/periphery/InPlaceEdit.h"

#include <algorithm>

namespace {
// The grid's item mask that the end-edit record points to.
UINT s_nGridItemMask = 0;
}  // namespace

BEGIN_MESSAGE_MAP(CInPlaceEdit, CQevEdit)
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_KILLFOCUS()
  ON_WM_GETDLGCODE()
END_MESSAGE_MAP()

CInPlaceEdit::CInPlaceEdit(CWnd* pParent, const CRect& rect, DWORD dwStyle, UINT nID, int nRow, int nCol,
                           LPCSTR text, UINT nFirstChar)
    : m_nRow(nRow), m_nCol(nCol), m_strInitText(text ? text : ""), m_bExitOnArrows(nFirstChar != 1) {
  if (!Create(dwStyle | WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, rect, pParent, nID)) return;
  if (CFont* pFont = pParent ? pParent->GetFont() : nullptr) SetFont(pFont);
  SetWindowText(m_strInitText);
  SetFocus();
  const int nEnd = m_strInitText.GetLength();
  switch (nFirstChar) {
    case 1:
    case VK_RETURN:
      SetSel(nEnd, nEnd);  // the caret at the end, nothing typed
      break;
    case VK_BACK:
      SetSel(nEnd, nEnd);
      // Backspace goes through OnChar like a typed key and removes the character before the caret.
      SendMessage(WM_CHAR, VK_BACK, 0);
      break;
    default:
      SetSel(0, -1);
      // With everything selected, a sent character replaces the whole text: 65 leaves just "A".
      // Codes 32 to 40, such as 37 (VK_LEFT), send nothing and leave the old text selected.
      if (nFirstChar < 32 || nFirstChar > 40) SendMessage(WM_CHAR, nFirstChar, 0);
      break;
  }
}

BOOL CInPlaceEdit::PreTranslateMessage(MSG* pMsg) {
  // The edit has every key to itself: neither the dialog nor the accelerators see them.
  if (pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) {
    ::TranslateMessage(pMsg);
    ::DispatchMessage(pMsg);
    // TRUE keeps the message loop from dispatching the key again. TranslateMessage had to be
    // called by hand above, because WM_CHAR comes from it.
    return TRUE;
  }
  if (pMsg->message == WM_SYSCHAR) return TRUE;
  return CQevEdit::PreTranslateMessage(pMsg);
}

UINT CInPlaceEdit::OnGetDlgCode() { return DLGC_WANTALLKEYS; }

void CInPlaceEdit::EndWithKey(UINT nKey) {
  // The key is stored first because SetFocus runs OnKillFocus before it returns, and that puts
  // m_nLastChar in the record.
  m_nLastChar = nKey;
  if (CWnd* pParent = GetParent()) pParent->SetFocus();
  // A parent that cannot take the focus still ends the edit.
  if (!m_bEnded && ::IsWindow(m_hWnd) && ::GetFocus() == m_hWnd) OnKillFocus(nullptr);
}

void CInPlaceEdit::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  switch (nChar) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      // A negative key state means that Ctrl is down. An edit opened by a click keeps the arrows
      // for the caret unless Ctrl is held.
      if (m_bExitOnArrows || ::GetKeyState(VK_CONTROL) < 0) {
        EndWithKey(nChar);
        return;
      }
      break;
    case VK_ESCAPE:
      // The opening text is put back before the edit ends, so the record carries the unchanged
      // value.
      SetWindowText(m_strInitText);
      EndWithKey(nChar);
      return;
    default:
      break;
  }
  CQevEdit::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (nChar == VK_TAB || nChar == VK_RETURN || nChar == VK_ESCAPE) {
    EndWithKey(nChar);
    return;
  }
  CQevEdit::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CInPlaceEdit::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // The ending keys' characters are not typed into the text.
  if (nChar == '\t' || nChar == '\r' || nChar == 0x1B) return;
  CQevEdit::OnChar(nChar, nRepCnt, nFlags);
  // A text that outgrows the edit widens it, at most to the parent's right edge.
  CString text;
  // The text is read after the base class has handled the character, so the measurement includes
  // it.
  GetWindowText(text);
  CWindowDC dc(this);
  CFont* pOld = dc.SelectObject(GetFont());
  const CSize size = dc.GetTextExtent(text);
  dc.SelectObject(pOld);
  CRect rect, parent;
  GetWindowRect(&rect);
  CWnd* pParent = GetParent();
  if (!pParent) return;
  pParent->ScreenToClient(&rect);
  pParent->GetClientRect(&parent);
  const int nWanted = size.cx + 5;
  if (nWanted <= rect.Width()) return;
  // The edit only grows. With left 10, width 80, a text 95 wide and the parent's right edge at
  // 100, nWanted is 100 and the right edge becomes min(110, 100) = 100.
  rect.right = std::min<LONG>(rect.left + nWanted, parent.right);
  MoveWindow(&rect);
}

void CInPlaceEdit::OnKillFocus(CWnd* pNewWnd) {
  CQevEdit::OnKillFocus(pNewWnd);
  if (m_bEnded) return;
  // Set before the notification, since the owner's handler may move the focus and bring a second
  // WM_KILLFOCUS.
  m_bEnded = TRUE;
  CString text;
  GetWindowText(text);
  s_nGridItemMask = 5;
  GV_DISPINFO info{};
  info.hdr.hwndFrom = m_hWnd;
  info.hdr.idFrom = UINT_PTR(GetDlgCtrlID());
  info.hdr.code = UINT(kEndEditCode);
  info.row = m_nRow;
  info.column = m_nCol;
  info.mask = &s_nGridItemMask;
  // Points into the local string, so the receiver must copy the text before it returns from
  // WM_NOTIFY.
  info.text = text;
  info.endKey = m_nLastChar;
  CWnd* pTarget = GetOwner();
  if (!pTarget) pTarget = GetParent();
  if (pTarget) pTarget->SendMessage(WM_NOTIFY, info.hdr.idFrom, reinterpret_cast<LPARAM>(&info));
  // Posted, not sent, so that the key handler which ended the edit can return before the window
  // goes.
  if (::IsWindow(m_hWnd)) PostMessage(WM_CLOSE);
}

void CInPlaceEdit::PostNcDestroy() { delete this; }
