// The display stacks the top-level windows as the window tree orders them. A display puts a
// window it newly shows over all others and moves one only when told to raise it, so the layer
// must tell it of every change of place: a pop-up shown without activation under a modal box,
// a window put under another, a window brought to the front.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WinTestUtil.h"
#include "platform/backend/Backend.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

// Shows windows as an X server without a window manager does: a window mapped comes on top,
// a raised one too, nothing else moves.
class StackingDisplay : public QHeadlessBackend {
 public:
  const char* Name() const override { return "stacking"; }
  void TopLevelChanged(HWND hwnd, const RECT&, bool visible, const char*) override {
    const bool shown = std::find(stack.begin(), stack.end(), hwnd) != stack.end();
    if (visible && !shown) stack.push_back(hwnd);
    if (!visible && shown) stack.erase(std::find(stack.begin(), stack.end(), hwnd));
  }
  void TopLevelRaised(HWND hwnd) override {
    auto it = std::find(stack.begin(), stack.end(), hwnd);
    if (it == stack.end()) return;  // raised once shown, as the display waits for its showing
    stack.erase(it);
    stack.push_back(hwnd);
  }
  void TopLevelDestroyed(HWND hwnd) override { stack.erase(std::remove(stack.begin(), stack.end(), hwnd), stack.end()); }
  std::vector<HWND> stack;  // bottom first
};

StackingDisplay* g_display = nullptr;

// The named windows as the display shows them and as the window tree orders them, front first.
std::string Shown(const std::map<HWND, std::string>& names) {
  std::string out;
  for (auto it = g_display->stack.rbegin(); it != g_display->stack.rend(); ++it)
    if (names.count(*it)) out += names.at(*it) + " ";
  return out;
}
std::string Ordered(const std::map<HWND, std::string>& names) {
  std::string out;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (names.count(h) && IsWindowVisible(h)) out += names.at(h) + " ";
  return out;
}

// Windows shown, moved in the Z-order and gone on the stacking display; ends the process with
// the number of steps whose display order differed from the window tree's.
[[noreturn]] void RunOnStackingDisplay() {
  QRegisterBackend("stacking", [] {
    auto b = std::make_unique<StackingDisplay>();
    g_display = b.get();
    return std::unique_ptr<QBackend>(std::move(b));
  });
  setenv("QUELBO_BACKEND", "stacking", 1);
  std::map<HWND, std::string> names;
  auto make = [&](const char* name, HWND owner, DWORD style, DWORD ex) {
    HWND h = CreateWindowEx(ex, RecorderClass(), name, style, 100, 100, 300, 200, owner, nullptr, nullptr, nullptr);
    names[h] = name;
    return h;
  };
  int failures = 0;
  auto expect = [&](const char* step) {
    PumpUntilIdle();
    if (Shown(names) == Ordered(names)) return;
    ++failures;
    std::fprintf(stderr, "%s: the display shows %s, the window tree orders %s\n", step, Shown(names).c_str(),
                 Ordered(names).c_str());
  };
  HWND main = make("main", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0);
  HWND popup = make("popup", main, WS_POPUP, WS_EX_TOPMOST);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  expect("a pop-up shown without activation");
  HWND box = make("box", main, WS_POPUP | WS_CAPTION, 0);
  EnableWindow(main, FALSE);
  SetWindowPos(popup, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(box, SW_SHOW);
  expect("a modal box shown");
  // A pop-up coming while the box runs is shown under the box.
  HWND second = make("second", main, WS_POPUP, 0);
  ShowWindow(second, SW_SHOWNOACTIVATE);
  SetWindowPos(second, box, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  expect("a pop-up put under the box");
  SetWindowPos(popup, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetWindowPos(popup, box, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  expect("a pop-up brought forward, then put under the box");
  // Shown again without activation, a window keeps its place in the tree: under the box.
  ShowWindow(second, SW_HIDE);
  ShowWindow(second, SW_SHOWNOACTIVATE);
  expect("a pop-up shown again under the box");
  // A box owned by the box, as a dialog's question: the pop-up stays under both.
  HWND question = make("question", box, WS_POPUP | WS_CAPTION, 0);
  EnableWindow(box, FALSE);
  ShowWindow(question, SW_SHOW);
  expect("a box of the box shown");
  EnableWindow(box, TRUE);
  DestroyWindow(question);
  expect("the box's box gone");
  EnableWindow(main, TRUE);
  DestroyWindow(box);
  expect("the box gone");
  // An activated window comes forward in its band only: a topmost window stays over it.
  HWND tip = make("tip", nullptr, WS_POPUP, WS_EX_TOPMOST);
  ShowWindow(tip, SW_SHOWNOACTIVATE);
  HWND other = make("other", nullptr, WS_OVERLAPPEDWINDOW, 0);
  ShowWindow(other, SW_SHOWNOACTIVATE);
  SetWindowPos(other, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  expect("a window put at the bottom");
  SetActiveWindow(other);
  expect("a window activated under a topmost one");
  SetActiveWindow(main);
  expect("the owner of a topmost pop-up activated");
  std::exit(failures);
}

TEST(DisplayStack, TheDisplayShowsTheWindowTreesOrder) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the backend is chosen once
  EXPECT_EXIT(RunOnStackingDisplay(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
