// CHotKeyCtrl: the key-combination field (msctls_hotkey32), a virtual key with HOTKEYF_
// modifiers. Kept out of the layer's umbrella header: only the pages that take a hot key
// include it.
#pragma once

#include "platform/controls/edits/HotKeyDefs.h"
#include "platform/platform.h"

class CHotKeyCtrl : public CWnd {
  DECLARE_DYNAMIC(CHotKeyCtrl)
 public:
  CHotKeyCtrl() = default;
  virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  virtual BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  void SetHotKey(WORD wVirtualKeyCode, WORD wModifiers) {
    SendMessage(HKM_SETHOTKEY, MAKEWORD(LOBYTE(wVirtualKeyCode), LOBYTE(wModifiers)));
  }
  // The key in the low byte, the modifiers in the next one.
  DWORD GetHotKey() const { return static_cast<DWORD>(SendMessage(HKM_GETHOTKEY)); }
  void GetHotKey(WORD& wVirtualKeyCode, WORD& wModifiers) const {
    const DWORD dw = GetHotKey();
    wVirtualKeyCode = LOBYTE(LOWORD(dw));
    wModifiers = HIBYTE(LOWORD(dw));
  }
  // The text the field shows ("Ctrl + F11").
  CString GetHotKeyName() const;
  void SetRules(WORD wInvalidComb, WORD wModifiers) { SendMessage(HKM_SETRULES, wInvalidComb, MAKELPARAM(wModifiers, 0)); }
};
