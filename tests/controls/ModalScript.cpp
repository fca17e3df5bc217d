/*
 * Reads a child's text, cut at 511 bytes, and sends a button's click notification straight to its
 * dialog.
 */
#include "ModalScript.h"

CString ItemText(HWND dialog, int id) {
  char buf[512] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

void ClickButton(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
