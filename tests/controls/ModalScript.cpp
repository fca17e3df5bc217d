#include "ModalScript.h"

#include "platform/backend/headless/HeadlessBackend.h"

ModalScript::ModalScript(std::vector<Step> steps) : steps_(std::move(steps)) {
  static const bool registered = [] {
    WNDCLASS wc{};
    wc.lpfnWndProc = &ModalScript::Proc;
    wc.lpszClassName = "ModalScriptOwner";
    return RegisterClass(&wc) != 0;
  }();
  (void)registered;
  hwnd_ = CreateWindow("ModalScriptOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 700, 500, nullptr,
                       nullptr, nullptr, nullptr);
  SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  PumpUntilIdle();
}

ModalScript::~ModalScript() {
  DestroyWindow(hwnd_);
  PumpUntilIdle();
}

LRESULT CALLBACK ModalScript::Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = reinterpret_cast<ModalScript*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
  if (msg == WM_ENTERIDLE && self && wp == MSGF_DIALOGBOX) {
    HWND dialog = reinterpret_cast<HWND>(lp);
    if (self->next_ < self->steps_.size()) {
      self->steps_[self->next_++](dialog);
      PostMessage(dialog, WM_NULL, 0, 0);  // a step that posts nothing still wakes the loop
    } else {
      EndDialog(dialog, -2);
    }
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

CString ItemText(HWND dialog, int id) {
  char buf[512] = "";
  GetDlgItemText(dialog, id, buf, sizeof buf);
  return buf;
}

void ClickButton(HWND dialog, int id) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
