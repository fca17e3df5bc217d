/*
 * Injects a left click at a point converted from dialog units to screen pixels, and reads a
 * control's text, at most 255 bytes.
 */
#include "DialogScript.h"

#include "platform/backend/headless/HeadlessBackend.h"

void ClickAt(HWND dialog, int x, int y) {
  RECT r{x, y, x, y};
  MapDialogRect(dialog, &r);
  POINT p{r.left, r.top};
  ClientToScreen(dialog, &p);
  InjectMouse(p.x, p.y, WM_MOUSEMOVE);
  InjectMouse(p.x, p.y, WM_LBUTTONDOWN);
  InjectMouse(p.x, p.y, WM_LBUTTONUP);
}

std::string ItemText(HWND dialog, int id) {
  char buf[256] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}
