// What the maintenance dialog tests share: a program object with a main frame that keeps
// the changes announced to it, and a dialog mix-in that plays a script on the modal windows
// the dialog opens (its sub-dialogs, file dialogs and message boxes).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

// The main frame of the tests: keeps every message it is sent above WM_USER.
class CRecordingFrame : public CFrameWnd {
 public:
  struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  std::vector<Received> received;
  // Called as each message arrives, while what lParam points to still lives.
  std::function<void(const Received&)> onReceive;
  // The received messages of one kind.
  std::vector<Received> Of(UINT message) const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Makes the program object once and a recording main frame for each test.
class MainFrameFixture {
 public:
  MainFrameFixture();
  ~MainFrameFixture();
  CRecordingFrame* frame = nullptr;
};

// Runs the next step on every modal window that goes idle over the dialog; a window met
// after the steps ran out is closed with Enter. Message box texts are kept.
class ModalSteps {
 public:
  using Step = std::function<void(HWND modal)>;
  std::vector<Step> steps;
  std::vector<std::string> boxes;  // texts of the message boxes met
  size_t next = 0;
  void OnIdle(HWND modal);
};

// A step that answers a message box with a button, keeping its text.
ModalSteps::Step AnswerBox(ModalSteps& script, int nButton);
// A step that answers a message box with OK and then cancels the modal dialog under it:
// a dialog that stays open after the box ends with IDCANCEL.
template <class D>
ModalSteps::Step AnswerBoxThenCancel(D& dialog) {
  return [&dialog](HWND box) {
    AnswerBox(dialog, IDOK)(box);
    ::PostMessage(dialog.m_hWnd, WM_COMMAND, IDCANCEL, 0);
  };
}
// A step that enters a file name in a file dialog and presses Enter.
ModalSteps::Step ChooseFile(const std::string& path);

// The keyboard wizard while a test lives: keeps the window and key of every key-down and
// character it is offered, and takes them.
class FakeKeyboardWizard {
 public:
  struct Offer {
    HWND window;
    UINT message;
    WPARAM key;
    bool operator==(const Offer&) const = default;
  };
  FakeKeyboardWizard();
  ~FakeKeyboardWizard();
  std::vector<Offer> offers;
};
// Runs the thread's loop as the program does (keys pass the windows' pre-translation)
// until it is idle.
void PumpAsProgram();

std::string ItemText(HWND d, int id);
void SetDate(HWND d, int id, int ymd);
void Click(HWND d, int id);
// A top-level file path as the system names it, in a folder made for the test run.
std::string SystemPath(const std::string& linuxPath);

// A dialog class that plays the script on the modal windows it owns.
template <class Base>
class Driven : public Base, public ModalSteps {
 public:
  using Base::Base;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX) {
      OnIdle(reinterpret_cast<HWND>(lParam));
      // Wakes this dialog's own loop (when modal) once the nested window has gone.
      ::PostMessage(this->m_hWnd, WM_NULL, 0, 0);
      return 0;
    }
    return Base::WindowProc(message, wParam, lParam);
  }
};
