// CTkPopupMenuWnd::CInPlaceEditWnd: the edit field of an in-place edit menu item. It lives
// hidden in the menu window, shows over the item's field when the item is activated, and hands
// its text to the item only when Enter commits it: its validator may refuse each keystroke, and
// leaving the field any other way restores the item's value.
#pragma once

#include "toolkit/menus/popup/TkPopupMenuWnd.h"

class CTkPopupMenuWnd::CInPlaceEditWnd : public CEdit {
 public:
  CInPlaceEditWnd(CString* pValue, TkEditValidateHandler pfnValidate, TkEditChangedHandler pfnChanged,
                  TkEditMessageFilter pfnFilter, LPARAM nCookie);

  // Both sent by the menu with wParam 0 and lParam 0.
  static const UINT g_nMsgDeleteSelection;
  static const UINT g_nMsgSelectAll;

  // The hidden child window over rect of the parent, showing the value with the caret at 0.
  virtual bool CreateEdit(CWnd* pParent, const CRect& rect, UINT nID);

  enum { committed = 0x01 };

  TkEditValidateHandler m_pfnValidate;
  TkEditChangedHandler m_pfnChanged;
  TkEditMessageFilter m_pfnFilter;
  LPARAM m_nCookie;
  CString* m_pValue;
  CString m_strLast;
  BYTE m_nFlags = 0;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The menu the edit sits in.
  HWND MenuWnd() const { return ::GetParent(m_hWnd); }
  void Commit();
  // A keystroke the validator may refuse: text and selection go back as they were.
  LRESULT ValidatedKey(UINT message, WPARAM wParam, LPARAM lParam);
};
