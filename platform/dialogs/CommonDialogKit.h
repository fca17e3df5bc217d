// What the colour, font, print and page-setup dialogs share: building a box from an empty
// in-memory template, adding controls in dialog units, reading texts and numbers.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/controls/basic/ControlDefs.h"
#include "platform/dialogs/CommonDialogApi.h"
#include "platform/dialogs/DialogApi.h"
#include "platform/dialogs/DialogInternal.h"
#include "platform/win/win.h"

void QSetCommDlgError(DWORD error);

namespace commdlg {

// The boxes come up centred on their owner (on the screen without one).
constexpr DWORD kBoxStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER;

// Whether the caller's request is there and of this structure's size; else the error is
// CDERR_STRUCTSIZE and the dialog is not shown.
template <class Request>
inline bool RequestSizeOk(const Request* request) {
  if (request && request->lStructSize == sizeof(Request)) return true;
  QSetCommDlgError(CDERR_STRUCTSIZE);
  return false;
}

// A control at a place given in dialog units, in the dialog's font.
inline HWND Add(HWND dialog, const char* cls, const char* text, DWORD style, int id, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dialog, &r);
  HWND h = CreateWindowEx(WS_EX_NOPARENTNOTIFY, cls, text, style | WS_CHILD | WS_VISIBLE, r.left, r.top,
                          r.right - r.left, r.bottom - r.top, dialog,
                          reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
  if (h) SendMessage(h, WM_SETFONT, SendMessage(dialog, WM_GETFONT, 0, 0), FALSE);
  return h;
}

inline RECT Units(HWND dialog, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dialog, &r);
  return r;
}

inline std::string Text(HWND dialog, int id) {
  char buf[256] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// A whole number typed in a box; false for anything else (empty, letters, overflow).
inline bool Number(HWND dialog, int id, long* out) {
  std::string t = Text(dialog, id);
  if (t.empty() || t.size() > 9) return false;
  char* end = nullptr;
  long v = strtol(t.c_str(), &end, 10);
  if (*end) return false;
  *out = v;
  return true;
}

// A decimal number typed in a box ("25.4"), false for anything else.
inline bool Decimal(HWND dialog, int id, double* out) {
  std::string t = Text(dialog, id);
  if (t.empty() || t.size() > 12) return false;
  char* end = nullptr;
  double v = strtod(t.c_str(), &end);
  if (*end || v != v) return false;
  *out = v;
  return true;
}

inline INT_PTR Run(const char* caption, short cx, short cy, HWND owner, DLGPROC proc, void* state) {
  std::vector<WORD> t = QEmptyDialogTemplate(caption, kBoxStyle, 0, cx, cy);
  return DialogBoxIndirectParam(nullptr, reinterpret_cast<LPCDLGTEMPLATE>(t.data()), owner, proc,
                                reinterpret_cast<LPARAM>(state));
}

inline void OkCancel(HWND dialog, int x, int y) {
  Add(dialog, "Button", "\xC8\xB7\xB6\xA8", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, IDOK, x, y, 50, 14);  // 确定
  Add(dialog, "Button", "\xC8\xA1\xCF\xFB", WS_TABSTOP, IDCANCEL, x + 55, y, 50, 14);                        // 取消
  SendMessage(dialog, DM_SETDEFID, IDOK, 0);
}

}  // namespace commdlg
