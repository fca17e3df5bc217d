// Drives modal windows as a user does: a thread timer runs the next step of a script on the
// window that is on top (a dialog, a sheet or a message box over them). Steps that open a
// nested modal window see it as the top window of the following step. When the steps run out
// the top window is cancelled, so that no test hangs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

class ModalScript {
 public:
  using Step = std::function<void(HWND top)>;
  explicit ModalScript(std::vector<Step> steps);
  ~ModalScript();
  size_t StepsRun() const { return next_; }
  // The texts of the message boxes that AnswerBox answered, in order.
  std::vector<std::string> prompts;

  // A step: answers the message box on top with the button (its text kept in prompts).
  Step AnswerBox(int button = IDOK);
  // Called by a step that is not ready yet: it runs again at the next tick (for about half
  // a minute at most).
  void Again() { again_ = true; }

 private:
  static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
  std::vector<Step> steps_;
  size_t next_ = 0;
  size_t cancels_ = 0;
  bool again_ = false;
  int retries_ = 0;
  UINT_PTR timer_ = 0;
};

// The visible, enabled top-level window of this thread that is in front.
HWND TopWindow();
// A top-level window of any thread by its caption, or null.
HWND WindowNamed(const char* caption);
// A control anywhere below the window (pages of a sheet included), the visible one first.
HWND Item(HWND root, int id);
void Click(HWND root, int id);
void SetText(HWND root, int id, const char* text);
std::string Text(HWND window);
std::string ItemText(HWND root, int id);
bool Checked(HWND root, int id);
bool Enabled(HWND root, int id);
bool Visible(HWND root, int id);
// The page of a settings sheet made current by its template id; returns the page window.
HWND ShowPage(HWND sheet, int templateId);
// List-view helpers on control 11018.
int Rows(HWND root);
std::string Cell(HWND root, int row, int column);
int Image(HWND root, int row);
void SelectRow(HWND root, int row);
void DoubleClickRow(HWND root, int row);
