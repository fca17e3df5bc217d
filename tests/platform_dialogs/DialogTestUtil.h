// Small stand-ins for the standard controls and a scripted owner window: a modal dialog's
// loop runs the next step of the script each time it goes idle.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/ScriptedOwner.h"

// "QtButton" (push, default push, auto check box, auto radio by style, answering
// WM_GETDLGCODE, BM_CLICK, BM_SETSTYLE and the check messages), "QtEdit" (takes characters,
// counts EM_SETSEL in GWLP_USERDATA) and "QtLabel" (a static).
void RegisterStandIns();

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
