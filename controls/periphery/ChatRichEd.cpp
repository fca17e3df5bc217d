/*
 * Keeps a log in a rich edit by working through the selection. AddLine either queues a line or
 * passes it to AppendLine, which selects the end, sets the colour there, inserts the text and then
 * trims the front of an overlong log. OnLink borrows the selection in the same way to read the
 * clicked text.
 */
#include "controls/periphery/ChatRichEd.h"

#include <cstring>

#include "core/base/DateHelpers.h"

IMPLEMENT_DYNAMIC(CChatRichEd, CRichEditCtrl)

BEGIN_MESSAGE_MAP(CChatRichEd, CRichEditCtrl)
  ON_NOTIFY_REFLECT(EN_LINK, OnLink)
  ON_WM_SIZE()
END_MESSAGE_MAP()

CChatRichEd::CChatRichEd() {
  AfxInitRichEdit2();
  m_charFormat.cbSize = sizeof(CHARFORMAT);
  m_charFormat.dwMask = 0xF800002F;
  m_charFormat.dwEffects = 0;
  m_charFormat.yHeight = 200;
  m_charFormat.yOffset = 0;
  m_charFormat.crTextColor = 0;
  m_charFormat.bCharSet = 134;
  m_charFormat.bPitchAndFamily = 0x31;
  strcpy(m_charFormat.szFaceName, "\xcb\xce\xcc\xe5");  // 宋体
}

BOOL CChatRichEd::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CRichEditCtrl::Create(dwStyle, rect, pParentWnd, nID);
}

void CChatRichEd::AddLine(const char* text, COLORREF colour) {
  if (m_bHolding) {
    m_heldLines.AddTail(CString(text));
    return;
  }
  AppendLine(text, colour);
}

void CChatRichEd::AppendLine(const char* text, COLORREF colour) {
  CString line;
  // The time is one number with two digits each for hours, minutes and seconds: 93005 splits into
  // 9, 930 % 100 = 30 and 5, shown as 09:30:05.
  if (m_bTimeStamps) {
    const int now = GetCurrentTimeNumber();
    line.Format("%02d:%02d:%02d %s", now / 10000, now / 100 % 100, now % 100, text);
  } else {
    line = text;
  }
  // The control's default limit (32,767 characters) would stop the log long before the cut.
  if (GetLimitText() < kTextLimit) LimitText(kTextLimit);
  const long oldLength = GetTextLength();
  HWND focus = ::GetFocus();
  HideSelection(TRUE, FALSE);
  SetSel(oldLength, oldLength);
  CHARFORMAT format = m_charFormat;
  // Only the colour is applied. The automatic-colour effect must be off, or it would override
  // crTextColor.
  format.dwMask = CFM_COLOR;
  format.dwEffects &= ~CFE_AUTOCOLOR;
  format.crTextColor = colour;
  SetSelectionCharFormat(format);
  ReplaceSel(line);
  const long newLength = GetTextLength();
  SetSel(newLength, newLength);
  // The length before the insertion decides: at 130000 a 40-character line makes 130040, and the
  // cut leaves 80040. Selecting 130000 then lands at the end.
  if (oldLength > kCutThreshold) {
    SetSel(0, kCutLength);
    ReplaceSel("");
    SetSel(oldLength, oldLength);
  }
  HideSelection(FALSE, FALSE);
  SendMessage(EM_SCROLLCARET);
  ::SetFocus(focus);
}

void CChatRichEd::Clear() {
  SetSel(0, -1);
  ReplaceSel("");
}

void CChatRichEd::OnLink(NMHDR* pNMHDR, LRESULT* pResult) {
  const ENLINK* link = reinterpret_cast<const ENLINK*>(pNMHDR);
  *pResult = 0;
  if (link->msg == WM_LBUTTONDOWN) {
    CWaitCursor wait;
    CHARRANGE saved{};
    GetSel(saved);
    CHARRANGE range = link->chrg;
    SetSel(range);
    const CString target = GetSelText();
    SetSel(saved);
    ShellExecute(nullptr, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
    *pResult = 1;
  } else if (link->msg == WM_LBUTTONUP) {
    *pResult = 1;
  }
}

void CChatRichEd::OnSize(UINT nType, int cx, int cy) { CRichEditCtrl::OnSize(nType, cx, cy); }
