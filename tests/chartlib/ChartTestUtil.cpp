/*
 * Answers a message box while its owner idles: the box's handle comes with WM_ENTERIDLE, its text
 * is kept in prompts, and a posted IDOK closes it.
 */
#include "ChartTestUtil.h"

namespace charttest {

BEGIN_MESSAGE_MAP(BoxAnsweringWnd, CWnd)
  ON_MESSAGE(WM_ENTERIDLE, OnEnterIdle)
END_MESSAGE_MAP()

LRESULT BoxAnsweringWnd::OnEnterIdle(WPARAM, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(lParam);
  // The idle message repeats while a box is open; the remembered handle keeps it to one prompt and
  // one OK.
  if (!box || !::IsWindow(box) || box == lastBox_) return 0;
  lastBox_ = box;
  char text[256] = "";
  ::GetDlgItemText(box, 0xFFFF, text, sizeof text);
  prompts.push_back(text);
  ::PostMessage(box, WM_COMMAND, IDOK, 0);
  return 0;
}

}  // namespace charttest
