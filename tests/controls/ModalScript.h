// An owner window that drives the modal boxes and dialogs it owns: each time their loop goes
// idle (WM_ENTERIDLE) it runs the next step on the dialog; after the last step it ends the
// dialog with -2, so that a test that goes wrong cannot hang.
#pragma once

#include <functional>
#include <vector>

#include "platform/platform.h"

class ModalScript {
 public:
  using Step = std::function<void(HWND dialog)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  HWND hwnd() const { return hwnd_; }
  size_t stepsRun() const { return next_; }

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
  std::vector<Step> steps_;
  size_t next_ = 0;
  HWND hwnd_ = nullptr;
};

// The text of a dialog's child.
CString ItemText(HWND dialog, int id);
// Presses a button of a dialog as a click would.
void ClickButton(HWND dialog, int id);
