/*
 * Provides window procedures that stand in for push buttons, edits and labels, and turns test
 * steps into injected key strokes. ButtonProc and EditProc keep their state in GWLP_USERDATA: the
 * check state for a button, the number of kEmSetSel messages for an edit. RegisterStandIns has to
 * run before a window of these classes is created. AnswerBox notes the text of a box and then
 * injects Enter, which the box's own loop receives.
 */
#include "DialogTestUtil.h"

#include <algorithm>

#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr UINT kBmGetCheck = 0x00F0, kBmSetCheck = 0x00F1, kBmSetStyle = 0x00F4, kEmSetSel = 0x00B1;

LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // The low four style bits hold the button type (0 push, 1 default push, 3 auto check box, 9 auto
  // radio). They are read afresh for each message, so a kBmSetStyle change counts from the next
  // one.
  LONG type = GetWindowLong(hwnd, GWL_STYLE) & 0xF;
  switch (msg) {
    case WM_GETDLGCODE:
      if (type == 0) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      if (type == 1) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      if (type == 4 || type == 9) return DLGC_BUTTON | DLGC_RADIOBUTTON;
      return DLGC_BUTTON;
    case kBmSetStyle:
      // Only the low word is replaced; WS_CHILD, WS_VISIBLE and the other high bits must survive.
      SetWindowLong(hwnd, GWL_STYLE, static_cast<LONG>((GetWindowLong(hwnd, GWL_STYLE) & ~0xFFFF) | LOWORD(wp)));
      return 0;
    case kBmGetCheck: return GetWindowLongPtr(hwnd, GWLP_USERDATA);
    case kBmSetCheck: SetWindowLongPtr(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(wp)); return 0;
    case BM_CLICK:
      if (type == 3) SetWindowLongPtr(hwnd, GWLP_USERDATA, !GetWindowLongPtr(hwnd, GWLP_USERDATA));
      if (type == 9) {
        // Every auto radio under the parent belongs to one group here; WS_GROUP is not looked at.
        for (HWND c = GetWindow(GetParent(hwnd), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
          if ((GetWindowLong(c, GWL_STYLE) & 0xF) == 9) SetWindowLongPtr(c, GWLP_USERDATA, c == hwnd);
      }
      // Sent after the state has changed, so a WM_COMMAND handler already reads the new check
      // value.
      SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
      return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_CHAR: {
      char buf[256];
      GetWindowText(hwnd, buf, sizeof buf);
      std::string s = buf;
      s.push_back(static_cast<char>(wp));
      SetWindowText(hwnd, s.c_str());
      return 0;
    }
    case kEmSetSel: SetWindowLongPtr(hwnd, GWLP_USERDATA, GetWindowLongPtr(hwnd, GWLP_USERDATA) + 1); return 0;
    default:
      return DefWindowProc(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK LabelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETDLGCODE) return DLGC_STATIC;
  return DefWindowProc(hwnd, msg, wp, lp);
}

void Register(const char* name, WNDPROC proc) {
  WNDCLASS wc{};
  // A class that exists already is kept, so registering twice is harmless.
  if (GetClassInfo(nullptr, name, &wc)) return;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClass(&wc);
}

}  // namespace

void RegisterStandIns() {
  Register("QtButton", ButtonProc);
  Register("Button", ButtonProc);  // until the layer has its own
  Register("QtEdit", EditProc);
  Register("QtLabel", LabelProc);
}

void MessageBoxReader::AnswerBox(HWND dialog, LPARAM lParam) {
  HWND box = reinterpret_cast<HWND>(lParam);
  // WM_ENTERIDLE also comes for the dialog itself and repeatedly for one box; a second Enter would
  // go to whatever follows.
  if (box == dialog || std::find(seen_.begin(), seen_.end(), box) != seen_.end()) return;
  seen_.push_back(box);
  char text[256] = "";
  GetDlgItemText(box, 0xFFFF, text, sizeof text);
  prompts.push_back(text);
  Press(VK_RETURN);
  // WM_NULL does nothing itself but ends a wait for messages in the box's loop.
  PostMessage(box, WM_NULL, 0, 0);
}

void Press(UINT vk) { InjectKeyPress(vk); }

void PressWith(UINT modifier, UINT vk) {
  InjectKey(modifier, true);
  InjectKeyPress(vk);
  InjectKey(modifier, false);
}

int FocusId() { return GetFocus() ? GetDlgCtrlID(GetFocus()) : 0; }
