// The dialogs of these tests run modally under a scripted owner; their message boxes are
// answered by a recorder instead of the user.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/ModalAnswer.h"
#include "tests/ScriptedOwner.h"
#include "tests/formula/Gbk.h"
#include "tools/common/CommonDialogs.h"

inline CString ItemText(HWND dialog, int id) {
  char buf[512] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

// A push button's command; a check box or radio button is clicked as the mouse would.
inline void Press(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
inline void Tick(HWND dialog, int id) { SendMessage(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }


// A picker's date as YYYYMMDD.
inline int PickerDate(HWND dialog, int id) {
  SYSTEMTIME st{};
  SendMessage(GetDlgItem(dialog, id), DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&st));
  return st.wYear * 10000 + st.wMonth * 100 + st.wDay;
}
inline void SetPicker(HWND dialog, int id, int date) {
  SYSTEMTIME st{};
  st.wYear = WORD(date / 10000), st.wMonth = WORD(date / 100 % 100), st.wDay = WORD(date % 100);
  SendMessage(GetDlgItem(dialog, id), DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&st));
}
