// Inside the dialog manager: what a dialog window keeps, shared by its sources.
#pragma once

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"
#include "platform/controls/basic/ControlDefs.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/win/WinDefs.h"
#include "platform/win/Window.h"

struct QDialogState {
  HFONT font = nullptr;
  bool ownsFont = false;
  SIZE base{1, 1};          // dialog base units of the font
  WORD defId = 0;           // DM_SETDEFID, or the template's default push button
  HWND savedFocus = nullptr;
  // The saved focus is the dialog manager's own choice (WM_INITDIALOG answered TRUE): the
  // dialog's first activation gives it the focus as WM_NEXTDLGCTL does, an edit's text
  // selected. A focus the dialog procedure set itself is only restored.
  bool selectSavedFocus = false;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND disabledOwner = nullptr;
};

// The object a dialog procedure works on, kept in DWLP_USER: WM_INITDIALOG's parameter stores
// it, every other message reads it back (null before WM_INITDIALOG).
template <class T>
T* QDialogObject(HWND dialog, UINT message, LPARAM lParam) {
  if (message == WM_INITDIALOG) SetWindowLongPtr(dialog, DWLP_USER, lParam);
  return reinterpret_cast<T*>(GetWindowLongPtr(dialog, DWLP_USER));
}

// The state of a window made by the dialog manager; NULL for other windows.
QDialogState* QFindDialogState(HWND dialog);
// Focus to a control: the default button follows, and with bSelect an edit selects its text.
void QSetDialogFocus(HWND dialog, HWND control, bool bSelect = true);

// An in-memory template without items for the dialog manager's own boxes, which lay
// themselves out: the caption (GBK) and the message font.
std::vector<WORD> QEmptyDialogTemplate(const std::string& caption, DWORD style, DWORD exStyle, short cx, short cy);

// a*b/c rounded half away from zero.
inline int QDlgMulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  long long p = static_cast<long long>(a) * b, d = c;
  if (d < 0) p = -p, d = -d;
  return static_cast<int>(p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d));
}
