/*
 * Gives popup menu items a text field to type into. CreateInplaceEdits prepares hidden child
 * windows for displayed items with an edit value; an item's target window may supply the field,
 * else a CInPlaceEditWnd is made. ShowCurrentEdit places and focuses the field, and from then on
 * input comes through WindowProc or as messages that ForwardEditKey sends. Losing the focus is
 * what hides a CInPlaceEditWnd, so its committed flag tells WM_KILLFOCUS whether Enter was pressed
 * or the old value has to go back.
 */
#include "toolkit/menus/popup/TkPopupMenuInplaceEdit.h"

#include "toolkit/bars/paint/TkDrawHelpers.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

const UINT CTkPopupMenuWnd::g_nMsgCreateInplaceEdit =
    ::RegisterWindowMessage("CTkPopupMenuWnd::g_nMsgCreateInplaceEdit");
const UINT CTkPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection =
    ::RegisterWindowMessage("CTkPopupMenuWnd::CInPlaceEditWnd::g_nMsgDeleteSelection");
const UINT CTkPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll =
    ::RegisterWindowMessage("CTkPopupMenuWnd::CInPlaceEditWnd::g_nMsgSelectAll");

CTkPopupMenuWnd::CInPlaceEditWnd::CInPlaceEditWnd(CString* pValue, TkEditValidateHandler pfnValidate,
                                                  TkEditChangedHandler pfnChanged, TkEditMessageFilter pfnFilter,
                                                  LPARAM nCookie)
    : m_pfnValidate(pfnValidate), m_pfnChanged(pfnChanged), m_pfnFilter(pfnFilter), m_nCookie(nCookie),
      m_pValue(pValue) {}

bool CTkPopupMenuWnd::CInPlaceEditWnd::CreateEdit(CWnd* pParent, const CRect& rect, UINT nID) {
  m_nFlags &= BYTE(~committed);
  m_strLast.Empty();
  if (!Create(WS_CHILD | ES_AUTOHSCROLL, rect, pParent, nID)) return false;
  SetFont(&ToolkitAutoPtrGet()->GetFont(TKFONT_NORMAL), FALSE);
  SetWindowText(m_pValue ? LPCSTR(*m_pValue) : "");
  SetSel(0, 0);
  return true;
}

// The object frees itself once its window is gone, so it must come from new and must not be
// touched after DestroyWindow.
void CTkPopupMenuWnd::CInPlaceEditWnd::PostNcDestroy() { delete this; }

// The flag goes up before the focus moves: SetFocus sends WM_KILLFOCUS here at once, and without
// the flag that handler would put the old value back. With a changed handler the text goes to it
// alone, and *m_pValue is not written here.
void CTkPopupMenuWnd::CInPlaceEditWnd::Commit() {
  m_nFlags |= committed;
  CString text;
  GetWindowText(text);
  if (!m_pfnValidate || m_pfnValidate(this, m_nCookie, text, text)) {
    if (m_pfnChanged)
      m_pfnChanged(this, m_nCookie, text);
    else if (m_pValue)
      *m_pValue = text;
  }
  ::SetFocus(MenuWnd());
}

// Lets the edit control apply the key first, since the new text is known only then. Keys that
// change nothing, such as an arrow, are judged too, with equal texts. Drawing is off meanwhile so
// that refused text does not flash up, hence the Invalidate at the end.
LRESULT CTkPopupMenuWnd::CInPlaceEditWnd::ValidatedKey(UINT message, WPARAM wParam, LPARAM lParam) {
  CString old;
  GetWindowText(old);
  int nStart = 0, nEnd = 0;
  GetSel(nStart, nEnd);
  SetRedraw(FALSE);
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  if (m_pfnValidate) {
    CString now;
    GetWindowText(now);
    if (!m_pfnValidate(this, m_nCookie, now, old)) {
      SetWindowText(old);
      SetSel(nStart, nEnd);
    }
  }
  SetRedraw(TRUE);
  Invalidate();
  return result;
}

LRESULT CTkPopupMenuWnd::CInPlaceEditWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT filtered = 0;
  if (m_pfnFilter && m_pfnFilter(&filtered, message, wParam, lParam, this, m_nCookie)) return filtered;
  if (message == g_nMsgDeleteSelection) {
    int nStart = 0, nEnd = 0;
    GetSel(nStart, nEnd);
    // With nothing selected, the character after the caret goes: a caret at 3 becomes the
    // selection 3 to 4.
    if (nStart == nEnd) SetSel(nStart, nStart + 1);
    return ValidatedKey(WM_CLEAR, 0, 0);
  }
  if (message == g_nMsgSelectAll) {
    SetSel(0, -1);
    return 0;
  }
  switch (message) {
    case WM_NCCALCSIZE: {
      // Both forms of this message's data begin with the rectangle, so the cast holds whatever
      // wParam is. A field of 100 by 20 keeps a client area of 98 by 16.
      auto* pRect = reinterpret_cast<RECT*>(lParam);
      pRect->left += 2;
      pRect->top += 2;
      pRect->bottom -= 2;
      return 0;
    }
    case WM_NCPAINT: {
      CRect rcWindow, rcClient;
      GetNonClientPaintRects(this, rcWindow, rcClient);
      if (rcWindow != rcClient) {
        CWindowDC dc(this);
        dc.ExcludeClipRect(&rcClient);
        dc.FillSolidRect(&rcWindow, ToolkitAutoPtrGet()->GetColor(COLOR_WINDOW));
      }
      return 0;
    }
    case WM_CONTEXTMENU:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
      return 0;
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTCHARS;
    // Posted, not sent, so that this handler has returned before the menu acts; destroying the
    // field during the call would delete this object.
    case WM_SYSKEYDOWN:
      ::PostMessage(MenuWnd(), WM_CANCELMODE, 0, 0);
      return 0;
    case WM_KEYDOWN:
      // Moving the focus is the whole cancel: WM_KILLFOCUS finds no committed flag and restores
      // the value.
      if (wParam == VK_ESCAPE) {
        ::SetFocus(MenuWnd());
        return 0;
      }
      if (wParam == VK_RETURN) {
        Commit();
        return 0;
      }
      if (wParam == VK_MENU || (::GetKeyState(VK_MENU) & 0x8000)) {
        ::PostMessage(MenuWnd(), WM_CANCELMODE, 0, 0);
        return 0;
      }
      return ValidatedKey(message, wParam, lParam);
    case WM_CHAR:
      if (wParam == '\r' || wParam == 0x1B) return 0;  // Enter and Esc act on key down
      return ValidatedKey(message, wParam, lParam);
    case WM_KILLFOCUS: {
          const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
      ShowWindow(SW_HIDE);
      if (!(m_nFlags & committed)) SetWindowText(m_pValue ? LPCSTR(*m_pValue) : "");
      m_nFlags &= BYTE(~committed);
      return result;
    }
    default:
      return CEdit::WindowProc(message, wParam, lParam);
  }
}

// ---- the item and the menu ----

bool CTkPopupMenuItem::CreateInplaceEdit(CTkPopupMenuWnd* pMenu, const CRect& rcEdit) {
  m_pEditWnd = nullptr;
  if (!m_pEditValue || !pMenu || !pMenu->GetSafeHwnd()) return false;
  if (m_hWndTarget && ::IsWindow(m_hWndTarget)) {
    InplaceEditCreateInfo info{&m_pEditWnd, pMenu, this, m_pEditValue, m_pfnEditValidate, m_pfnEditChanged,
                               m_pfnEditFilter, m_nEditCookie, rcEdit};
    ::SendMessage(m_hWndTarget, CTkPopupMenuWnd::g_nMsgCreateInplaceEdit, reinterpret_cast<WPARAM>(&info), 0);
    if (m_pEditWnd) return true;
  }
  auto* pEdit = new CTkPopupMenuWnd::CInPlaceEditWnd(m_pEditValue, m_pfnEditValidate, m_pfnEditChanged,
                                                     m_pfnEditFilter, m_nEditCookie);
  if (!pEdit->CreateEdit(pMenu, rcEdit, IsCommand() ? UINT(m_nCmdID) : UINT(-1))) {
    delete pEdit;
    return false;
  }
  m_pEditWnd = pEdit;
  return true;
}

// Overwrites the pointers without destroying windows, so fields from an earlier call must go
// through DestroyInplaceEdits first.
void CTkPopupMenuWnd::CreateInplaceEdits() {
  for (int i = 0; i < GetItemCount(); ++i) {
    CTkPopupMenuItem& item = m_items[size_t(i)];
    item.m_pEditWnd = nullptr;
    if (item.m_pEditValue && item.IsDisplayed()) item.CreateInplaceEdit(this, GetEditFieldRect(i));
  }
}

// Destroying its window makes a CInPlaceEditWnd delete itself, hence no delete here and a pointer
// cleared right after.
void CTkPopupMenuWnd::DestroyInplaceEdits() {
  for (CTkPopupMenuItem& item : m_items) {
    if (item.m_pEditWnd && item.m_pEditWnd->GetSafeHwnd()) item.m_pEditWnd->DestroyWindow();
    item.m_pEditWnd = nullptr;
  }
}

int CTkPopupMenuWnd::FindFocusedEdit() const {
  const HWND hFocus = ::GetFocus();
  // Without this test a field object that has no window would match, as its handle is null too.
  if (!hFocus) return -1;
  for (int i = 0; i < GetItemCount(); ++i) {
    const CTkPopupMenuItem& item = m_items[size_t(i)];
    if (item.m_pEditWnd && item.m_pEditWnd->GetSafeHwnd() == hFocus) return i;
  }
  return -1;
}

bool CTkPopupMenuWnd::ShowCurrentEdit() {
  if (m_nCurIndex < 0 || m_nCurIndex >= GetItemCount()) return false;
  CTkPopupMenuItem& item = m_items[size_t(m_nCurIndex)];
  if (!item.IsInplaceEdit() || !item.m_pEditWnd || !item.m_pEditWnd->GetSafeHwnd()) return false;
  const CRect rc = GetEditFieldRect(m_nCurIndex);
  item.m_pEditWnd->SetWindowPos(&CWnd::wndTop, rc.left, rc.top, rc.Width(), rc.Height(),
                                SWP_NOACTIVATE | SWP_SHOWWINDOW);
  item.m_pEditWnd->SetFocus();
  return true;
}

// nItem must belong to an item with a live field, as FindFocusedEdit returns. True means the key
// is used up, false leaves it to the caller: Ctrl+C sends WM_COPY, while a plain C ends with
// message 0 and returns false.
bool CTkPopupMenuWnd::ForwardEditKey(int nItem, UINT nVirtKey, bool bShift, bool bCtrl, bool bAlt) {
  CWnd* pEdit = m_items[size_t(nItem)].m_pEditWnd;
  if (bAlt || nVirtKey == VK_MENU) {
    PostMessage(WM_CANCELMODE);
    return true;
  }
  UINT message = 0;
  switch (nVirtKey) {
    case VK_ESCAPE:
      SetFocus();
      return true;
    case VK_INSERT:
      message = bCtrl ? WM_COPY : bShift ? WM_PASTE : 0;
      break;
    case 'C':
      message = bCtrl ? WM_COPY : 0;
      break;
    case 'V':
      message = bCtrl ? WM_PASTE : 0;
      break;
    case 'X':
      message = bCtrl ? WM_CUT : 0;
      break;
    case VK_DELETE:
      message = bShift ? WM_CUT : CInPlaceEditWnd::g_nMsgDeleteSelection;
      break;
    case 'A':
      message = bCtrl ? CInPlaceEditWnd::g_nMsgSelectAll : 0;
      break;
    default:
      break;
  }
  if (!message) return false;
  pEdit->SendMessage(message, 0, 0);
  return true;
}

BOOL CTkPopupMenuWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (!IsContextHelpMode()) {
    // The message does not carry the pointer position, so it is asked for. Items with a toggle
    // handler keep the base class's cursor even over their field.
    CPoint pt;
    ::GetCursorPos(&pt);
    ScreenToClient(&pt);
    bool bInEdit = false;
    const int nHit = HitTest(pt, &bInEdit);
    if (bInEdit && nHit >= 0 && nHit < GetItemCount()) {
      const CTkPopupMenuItem& item = m_items[size_t(nHit)];
      if (item.IsInplaceEdit() && !item.m_pfnToggle) {
        ::SetCursor(::LoadCursor(nullptr, IDC_IBEAM));
        return TRUE;
      }
    }
  }
  return CTkPopupBaseWnd::OnSetCursor(pWnd, nHitTest, message);
}
