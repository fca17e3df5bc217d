// Shared by the test executables: answers the program's own modal boxes and dialogs as a person
// would. While a ModalAnswer lives, every box or dialog its thread activates is read (caption,
// message text) and then answered by a click on one of its buttons, injected through the headless
// backend while the box's modal loop runs. Answers given by Next() go to the next box of that
// title, in order; a box no queued answer fits gets the default answer, or, when that is 0, a
// test failure and Esc, so that no test hangs on a box nobody answers. A dialog that stays open
// (its OK refused with a box of its own) takes a further answer queued for its title when it
// is active again.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

class ModalAnswer {
 public:
  // Runs on the box before it is answered (fills a field, reads a control...).
  using Step = std::function<void(HWND box)>;
  struct Shown {
    std::string caption;  // GBK, as shown
    std::string text;     // the message of a message box (empty for other dialogs)
    std::vector<int> buttons;  // which of IDOK..IDNO it shows, in that order
    int nDefault = 0;          // its default button
  };

  explicit ModalAnswer(int nDefault = IDOK) : default_(nDefault) {
    hook_ = ::SetWindowsHookEx(WH_CALLWNDPROC, &ModalAnswer::Hook, nullptr, ::GetCurrentThreadId());
    Prev() = Current();
    Current() = this;
  }
  ~ModalAnswer() {
    ::UnhookWindowsHookEx(hook_);
    Current() = Prev();
    for (const Queued& a : queued_) ADD_FAILURE() << "no box titled \"" << a.title << "\" came to be answered";
  }
  ModalAnswer(const ModalAnswer&) = delete;
  ModalAnswer& operator=(const ModalAnswer&) = delete;

  // The next box titled pszTitle (nullptr: any) gets the button nId, after step ran on it.
  ModalAnswer& Next(int nId, LPCSTR pszTitle = nullptr, Step step = {}) {
    queued_.push_back({pszTitle ? pszTitle : "", pszTitle != nullptr, nId, std::move(step)});
    return *this;
  }
  // What every box no queued answer fits gets (0: none, a failure).
  void SetDefault(int nId) { default_ = nId; }

  // The boxes shown so far, oldest first.
  const std::vector<Shown>& Boxes() const { return shown_; }
  // Their message texts.
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const Shown& s : shown_) out.push_back(s.text);
    return out;
  }
  void Clear() { shown_.clear(); }
  // The thread of the last box shown (a box must come up on the window thread).
  DWORD LastThread() const { return lastThread_; }

  // The text of a box's or dialog's child.
  static std::string ItemText(HWND box, int nId) {
    char buf[1024] = "";
    ::GetDlgItemText(box, nId, buf, sizeof buf);
    return buf;
  }
  // Types text into a dialog's edit as a person would: focus, select all, type.
  static void Type(HWND box, int nId, const char* pszUtf8) {
    HWND edit = ::GetDlgItem(box, nId);
    ::SetFocus(edit);
    ::SendMessage(edit, EM_SETSEL, 0, -1);
    InjectKeyPress(VK_DELETE);
    InjectText(pszUtf8);
  }
  // A click on a window's centre.
  static void Click(HWND hwnd) {
    RECT r{};
    ::GetWindowRect(hwnd, &r);
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    InjectMouse(x, y, WM_MOUSEMOVE);
    InjectMouse(x, y, WM_LBUTTONDOWN);
    InjectMouse(x, y, WM_LBUTTONUP);
  }
  // Presses a box's button by a click on it; Esc or Enter when the box shows no such button.
  static void Press(HWND box, int nId) {
    HWND button = ::GetDlgItem(box, nId);
    if (button && ::IsWindowVisible(button) && ::IsWindowEnabled(button))
      Click(button);
    else
      InjectKeyPress(nId == IDOK || nId == IDYES ? VK_RETURN : VK_ESCAPE);
  }

 private:
  struct Queued {
    std::string title;
    bool bTitled;
    int nId;
    Step step;
  };
  // Posted to a box when it becomes active: its loop runs by the time it comes back.
  static UINT AnswerMessage() {
    static const UINT message = ::RegisterWindowMessage("ModalAnswer.answer");
    return message;
  }
  static ModalAnswer*& Current() {
    static thread_local ModalAnswer* p = nullptr;
    return p;
  }
  ModalAnswer*& Prev() { return prev_; }

  // A top-level dialog; one a scripted owner drives (tests/ScriptedOwner.h) is that owner's.
  static bool IsBox(HWND hwnd) {
    char cls[32] = "", ownerCls[32] = "";
    if ((::GetWindowLong(hwnd, GWL_STYLE) & WS_CHILD) || !::GetClassName(hwnd, cls, sizeof cls) ||
        std::strcmp(cls, "#32770") != 0)
      return false;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    return !owner || !::GetClassName(owner, ownerCls, sizeof ownerCls) || std::strcmp(ownerCls, "ScriptedOwner") != 0;
  }

  // A dialog object answers only while its modal loop runs (a modeless one is the test's own);
  // a dialog box of the window functions (a message box) is modal.
  static bool IsModal(HWND hwnd) {
    CWnd* pWnd = CWnd::FromHandlePermanent(hwnd);
    return !pWnd || (pWnd->m_nFlags & WF_MODALLOOP);
  }

  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
    ModalAnswer* self = Current();
    const auto* cwp = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && self && cwp) {
      if (cwp->message == WM_ACTIVATE && LOWORD(cwp->wParam) != WA_INACTIVE && IsBox(cwp->hwnd))
        ::PostMessage(cwp->hwnd, AnswerMessage(), 0, 0);
      else if (cwp->message == AnswerMessage() && IsModal(cwp->hwnd))
        self->AnswerBox(cwp->hwnd, self->IsAnswered(cwp->hwnd));
    }
    return ::CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
  }

  bool IsAnswered(HWND box) {
    std::erase_if(answered_, [](HWND h) { return !::IsWindow(h); });
    for (HWND h : answered_)
      if (h == box) return true;
    return false;
  }

  // Answers the box with the first queued answer that fits it (one for its title only, when
  // asked); false when none does.
  bool TakeQueued(HWND box, const std::string& caption, bool bTitledOnly) {
    for (auto it = queued_.begin(); it != queued_.end(); ++it) {
      if ((bTitledOnly || it->bTitled) && (!it->bTitled || it->title != caption)) continue;
      Queued a = std::move(*it);
      queued_.erase(it);
      if (a.step) a.step(box);
      Press(box, a.nId);
      return true;
    }
    return false;
  }

  void AnswerBox(HWND box, bool bAgain) {
    char caption[256] = "";
    ::GetWindowText(box, caption, sizeof caption);
    if (bAgain) {
      TakeQueued(box, caption, true);
      return;
    }
    answered_.push_back(box);
    std::vector<int> buttons;
    for (int id = IDOK; id <= IDNO; ++id)
      if (HWND b = ::GetDlgItem(box, id); b && ::IsWindowVisible(b)) buttons.push_back(id);
    const LRESULT def = ::SendMessage(box, DM_GETDEFID, 0, 0);
    shown_.push_back({caption, ItemText(box, 0xFFFF), buttons, HIWORD(def) == DC_HASDEFID ? LOWORD(def) : 0});
    lastThread_ = ::GetWindowThreadProcessId(box, nullptr);
    if (TakeQueued(box, caption, false)) return;
    if (!default_) ADD_FAILURE() << "a box nobody answers: \"" << caption << "\" " << shown_.back().text;
    Press(box, default_ ? default_ : IDCANCEL);
  }

  HHOOK hook_ = nullptr;
  ModalAnswer* prev_ = nullptr;
  int default_;
  std::deque<Queued> queued_;
  std::vector<Shown> shown_;
  std::vector<HWND> answered_;
  DWORD lastThread_ = 0;
};
