// Owned windows in the Z-order: they stay in front of their owner, share its topmost band,
// hear of the moves that carry them, and go with it when it is minimised.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WinTestUtil.h"

namespace {

// A row of a case's window table. An owner has to be listed before the windows it owns, because
// owners are looked up among the windows already made.
struct OwnedZWindow {
  const char* name;
  const char* owner;  // nullptr: unowned
  bool topmost;
};

// One SetWindowPos call: the window `name` goes directly behind `after`, or to the place that a
// special word stands for. The special words are matched first, so a window can't bear one as its
// name.
struct OwnedZMove {
  const char* name;
  const char* after;  // "TOP", "TOPMOST", "NOTOPMOST", "BOTTOM" or a window's name
};

struct OwnedZCase {
  const char* what;
  std::vector<OwnedZWindow> windows;  // created in this order
  std::vector<OwnedZMove> moves;
  const char* expected;  // front to back; '*' marks a topmost window
};

class OwnedZOrderTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindows(); }
  void TearDown() override { ResetWindows(); }

  // The name doubles as the window title, which Order() reads back, so it must start with a
  // capital letter and fit in 31 characters to be reported whole.
  HWND Make(const char* name, HWND owner = nullptr, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0) {
    HWND h = CreateWindowEx(ex, RecorderClass(), name, style, 100, 100, 400, 300, owner, nullptr, nullptr, nullptr);
    NameWindow(h, name);
    return h;
  }
  // The test's windows front to back, each topmost one marked with '*'.
  static std::string Order() {
    std::string out;
    for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
      char n[32] = "";
      GetWindowText(h, n, sizeof n);
      // Windows with an empty title, or one not starting with A to Z, don't belong to the test and
      // are left out of the result.
      if (n[0] < 'A' || n[0] > 'Z') continue;
      if (!out.empty()) out += ' ';
      out += n;
      // The mark comes from the window's present style, so it shows a band change made by a move,
      // not just what was asked for at creation.
      if (GetWindowLong(h, GWL_EXSTYLE) & WS_EX_TOPMOST) out += '*';
    }
    return out;
  }
};

// Each new window starts at the front of its band, so the first case begins as "C* D B A". Making
// A topmost carries B along, giving "B* A* C* D", and raising D then changes nothing, since it
// can't pass the topmost windows.
TEST_F(OwnedZOrderTest, OwnedWindowsKeepToTheirOwnersBand) {
  const OwnedZCase cases[] = {
      {"an owner made topmost takes its owned window into the band; a normal window raised stays below it",
       {{"C", nullptr, true}, {"A", nullptr, false}, {"B", "A", false}, {"D", nullptr, false}},
       {{"A", "TOPMOST"}, {"D", "TOP"}},
       "B* A* C* D"},
      {"owned windows of owned windows come along into the band",
       {{"A", nullptr, false}, {"B", "A", false}, {"C", "B", false}, {"N", nullptr, false}},
       {{"A", "TOPMOST"}, {"N", "TOP"}},
       "C* B* A* N"},
      {"an owned window raised in front of its topmost owner becomes topmost",
       {{"A", nullptr, true}, {"N", nullptr, false}, {"B", "A", false}},
       {{"B", "TOP"}, {"N", "TOP"}},
       "B* A* N"},
      {"an owner made non-topmost takes its owned window out of the band",
       {{"T", nullptr, true}, {"A", nullptr, true}, {"B", "A", true}},
       {{"A", "NOTOPMOST"}},
       "T* B A"},
      {"an owner raised brings its owned window along in front of it",
       {{"A", nullptr, false}, {"B", "A", false}, {"O", nullptr, false}},
       {{"A", "TOP"}},
       "B A O"},
      {"an owned window sent to the bottom stays in front of its owner, its own owned window with it",
       {{"A", nullptr, false}, {"B", "A", false}, {"C", "B", false}, {"O", nullptr, false}},
       {{"B", "BOTTOM"}},
       "O C B A"},
      {"an owner placed after another window leaves its owned windows in front, in their order",
       {{"X", nullptr, false}, {"A", nullptr, false}, {"B", "A", false}, {"E", "A", false}, {"Y", nullptr, false}},
       {{"A", "X"}},
       "Y E B X A"},
  };
  for (const OwnedZCase& c : cases) {
    SCOPED_TRACE(c.what);
    // SetUp runs once for the whole table, so each case clears the windows itself; leftovers would
    // turn up in Order().
    ResetWindows();
    std::vector<std::pair<std::string, HWND>> made;
    auto find = [&](const std::string& name) -> HWND {
      for (auto& [n, h] : made)
        if (n == name) return h;
      // A misspelt name in the table fails the test here; the null alone could pass unnoticed, as
      // it means "no owner" to Make() and equals HWND_TOP as a position.
      ADD_FAILURE() << "no window " << name;
      return nullptr;
    };
    for (const OwnedZWindow& w : c.windows)
      made.emplace_back(w.name, Make(w.name, w.owner ? find(w.owner) : nullptr, WS_POPUP | WS_VISIBLE,
                                     w.topmost ? WS_EX_TOPMOST : 0));
    for (const OwnedZMove& m : c.moves) {
      std::string after = m.after;
      HWND insertAfter = after == "TOP"         ? HWND_TOP
                         : after == "TOPMOST"   ? HWND_TOPMOST
                         : after == "NOTOPMOST" ? HWND_NOTOPMOST
                         : after == "BOTTOM"    ? HWND_BOTTOM
                                                : find(after);
      // The flags make the zero position and size ignored and keep activation from changing the
      // order, so only the requested move is tested.
      SetWindowPos(find(m.name), insertAfter, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    EXPECT_EQ(Order(), c.expected);
  }
}

TEST_F(OwnedZOrderTest, OwnedWindowsMovedAlongHearOfIt) {
  HWND a = Make("A");
  HWND b = Make("B", a);
  HWND o = Make("O");
  // The move below proves something only if O starts in front of both others.
  ASSERT_EQ(Order(), "O B A");
  Recorded().clear();
  SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  std::vector<std::string> pos;
  for (const MsgRecord& m : Recorded()) {
    if (m.message != WM_WINDOWPOSCHANGING && m.message != WM_WINDOWPOSCHANGED) continue;
    pos.push_back(std::string(m.hwnd == a ? "A" : m.hwnd == b ? "B" : "O") + ":" + MessageName(m.message));
  }
  // Both windows hear of the coming change before either hears that it is done, the owner first
  // each time.
  EXPECT_EQ(pos, (std::vector<std::string>{"A:WM_WINDOWPOSCHANGING", "B:WM_WINDOWPOSCHANGING",
                                           "A:WM_WINDOWPOSCHANGED", "B:WM_WINDOWPOSCHANGED"}));
  EXPECT_EQ(Order(), "B A O");
  (void)o;

  // Nothing moves along when the owned window is already in front of its owner.
  Recorded().clear();
  SetWindowPos(o, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Raising O has given "O B A", so B already stands between O and A when A is placed behind O.
  // The log covers both calls, and B must get neither message from either.
  SetWindowPos(a, o, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  for (const MsgRecord& m : Recorded())
    EXPECT_FALSE(m.hwnd == b && (m.message == WM_WINDOWPOSCHANGING || m.message == WM_WINDOWPOSCHANGED));
}

TEST_F(OwnedZOrderTest, MinimisedOwnerHidesItsOwnedWindowsUntilRestored) {
  HWND a = Make("A", nullptr, WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  HWND shown = Make("B", a);
  // Made without WS_VISIBLE, so it is hidden before its owner is minimised; restoring the owner
  // must not show it.
  HWND hidden = Make("C", a, WS_POPUP);
  HWND other = Make("D");
  Recorded().clear();
  ShowWindow(a, SW_MINIMIZE);
  EXPECT_FALSE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hidden));
  EXPECT_TRUE(IsWindowVisible(other));
  bool told = false;
  // A later WM_SHOWWINDOW overwrites the verdict of an earlier one, so this has to run before the
  // restore. FALSE says the window is being hidden, and SW_PARENTCLOSING that its owner is being
  // minimised.
  for (const MsgRecord& m : Recorded())
    if (m.hwnd == shown && m.message == WM_SHOWWINDOW) told = m.wParam == FALSE && m.lParam == SW_PARENTCLOSING;
  EXPECT_TRUE(told) << "the owned window hears why it is hidden";

  ShowWindow(a, SW_RESTORE);
  EXPECT_TRUE(IsWindowVisible(shown));
  EXPECT_FALSE(IsWindowVisible(hidden)) << "a window hidden before stays hidden";
}

}  // namespace
