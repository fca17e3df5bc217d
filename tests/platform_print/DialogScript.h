// A visible owner window that runs the next step of a script each time a modal dialog it
// owns goes idle; when the steps run out it ends the dialog with -2 so that no test hangs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class DialogScript {
 public:
  using Step = std::function<void(HWND dialog)>;
  explicit DialogScript(std::vector<Step> steps);
  ~DialogScript();
  HWND hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

// A click at a point of a dialog's client area given in dialog units.
void ClickAt(HWND dialog, int x, int y);
std::string ItemText(HWND dialog, int id);
