/*
 * Creates the hot-key field from the HOTKEY_CLASS window class, Create being CreateEx without
 * extended styles, and takes the combination's name from the window's own text.
 */
#include "platform/afx/controls/HotKeyCtrl.h"

IMPLEMENT_DYNAMIC(CHotKeyCtrl, CWnd)

BOOL CHotKeyCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateEx(0, dwStyle, rect, pParentWnd, nID);
}

BOOL CHotKeyCtrl::CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(dwExStyle, HOTKEY_CLASS, nullptr, dwStyle, rect, pParentWnd, nID);
}

CString CHotKeyCtrl::GetHotKeyName() const {
  CString text;
  GetWindowText(text);
  return text;
}
