// Small stand-ins for the standard controls and a scripted owner window: a modal dialog's
// loop runs the next step of the script each time it goes idle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// "QtButton" (push, default push, auto check box, auto radio by style, answering
// WM_GETDLGCODE, BM_CLICK, BM_SETSTYLE and the check messages), "QtEdit" (takes characters,
// counts EM_SETSEL in GWLP_USERDATA) and "QtLabel" (a static).
void RegisterStandIns();

// A visible top-level window that, whenever a modal loop it owns is idle (WM_ENTERIDLE),
// runs the next step with the dialog's handle. When the steps run out while the dialog
// is still up, it ends the dialog with -2 so that no test hangs.
class ScriptedOwner {
 public:
  using Step = std::function<void(HWND dialog)>;
  explicit ScriptedOwner(std::vector<Step> steps);
  ~ScriptedOwner();
  HWND hwnd() const { return hwnd_; }
  size_t stepsRun() const { return next_; }

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND hwnd_ = nullptr;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

// Reads and answers with Enter each message box shown over a dialog, keeping its text; a
// dialog class mixes it in and calls AnswerBox from its WM_ENTERIDLE handler.
class MessageBoxReader {
 public:
  std::vector<std::string> prompts;
  void AnswerBox(HWND dialog, LPARAM lParam);

 private:
  std::vector<HWND> seen_;
};

// Key strokes as a user types them.
void Press(UINT vk);
void PressWith(UINT modifier, UINT vk);
int FocusId();
