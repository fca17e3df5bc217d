#include "DialogScript.h"

#include "platform/backend/headless/HeadlessBackend.h"

DialogScript::DialogScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  static bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &DialogScript::Proc;
    wc.lpszClassName = "DialogScript";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindow("DialogScript", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 600, 400, nullptr, nullptr,
                       nullptr, nullptr);
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  PumpUntilIdle();
}

DialogScript::~DialogScript() {
  DestroyWindow(hwnd_);
  PumpUntilIdle();
}

LRESULT CALLBACK DialogScript::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<DialogScript*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (msg == WM_ENTERIDLE && self && wp == MSGF_DIALOGBOX) {
    HWND dialog = reinterpret_cast<HWND>(lp);
    if (self->next_ < self->steps_.size()) {
      self->steps_[self->next_++](dialog);
      PostMessage(dialog, WM_NULL, 0, 0);
    } else {
      EndDialog(dialog, -2);
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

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
