// Shared by the layer's test executables: a visible top-level window that, whenever a modal
// loop it owns is idle (WM_ENTERIDLE), runs the next step with the dialog's handle. When the
// steps run out while the dialog is still up, it ends the dialog with -2 so that no test hangs.
// A dialog object's own modal loop (DoModal) ends only through the object: steps close such a
// dialog with EndScriptedDialog, not with ::EndDialog.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

// Ends a dialog box (::DialogBox) or a dialog object's modal loop.
inline void EndScriptedDialog(HWND dialog, INT_PTR result) {
  if (auto* pDialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog)))
    pDialog->EndDialog(int(result));
  else
    EndDialog(dialog, result);
}

class ScriptedOwner {
 public:
  using Step = std::function<void(HWND dialog)>;
  explicit ScriptedOwner(std::vector<Step> steps) : steps_(std::move(steps)) {
    static bool registered = [] {
      WNDCLASS wc{};
      wc.lpfnWndProc = &ScriptedOwner::Proc;
      wc.lpszClassName = "ScriptedOwner";
      return RegisterClass(&wc) != 0;
    }();
    (void)registered;
    hwnd_ = CreateWindow("ScriptedOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 600, 400, nullptr,
                         nullptr, nullptr, this);
    SetWindowLongPtr(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    PumpUntilIdle();
  }
  ~ScriptedOwner() {
    DestroyWindow(hwnd_);
    PumpUntilIdle();
  }
  ScriptedOwner(const ScriptedOwner&) = delete;
  ScriptedOwner& operator=(const ScriptedOwner&) = delete;

  HWND hwnd() const { return hwnd_; }
  size_t stepsRun() const { return next_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* self = reinterpret_cast<ScriptedOwner*>(GetWindowLongPtr(hwnd, GWLP_USERDATA));
    if (msg == WM_ENTERIDLE && self && wp == MSGF_DIALOGBOX) {
      HWND dialog = reinterpret_cast<HWND>(lp);
      if (self->next_ < self->steps_.size()) {
        self->steps_[self->next_++](dialog);
        PostMessage(dialog, WM_NULL, 0, 0);  // a step that injects nothing still wakes the loop
      } else {
        EndScriptedDialog(dialog, -2);
      }
      return 0;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
  }

  HWND hwnd_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
};
