/*
 * Runs drags between windows of one process with injected mouse and key input, and checks both the
 * calls the drop target hears and the effect the source gets back. DoDragDrop keeps control until
 * the gesture ends, so the button must already be down and the rest of the input arranged before
 * it is called. That input either waits in the message queue or comes from g_steps, one step for
 * each timer tick. The target answers by format, and the source's allowed effects then decide
 * whether a drop can happen.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// A target that takes text of the registered format by copying, and notes what it heard.
class TextTarget : public COleDropTarget {
 public:
  explicit TextTarget(CLIPFORMAT format) : format_(format) {}
  DROPEFFECT OnDragEnter(CWnd*, COleDataObject* data, DWORD keys, CPoint p) override {
    // The point is relative to the window: dest stands at (200, 0), so the screen point (210, 20)
    // is noted as "enter 10,20".
    calls.push_back("enter " + std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_TRUE(keys & MK_LBUTTON);
    return data->IsDataAvailable(format_) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  DROPEFFECT OnDragOver(CWnd*, COleDataObject* data, DWORD, CPoint) override {
    calls.push_back("over");
    return data->IsDataAvailable(format_) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
  }
  void OnDragLeave(CWnd*) override { calls.push_back("leave"); }
  BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint p) override {
    calls.push_back("drop " + std::to_string(p.x) + "," + std::to_string(p.y));
    EXPECT_EQ(wnd->m_hWnd, m_hWnd);
    EXPECT_EQ(effect, (DROPEFFECT)DROPEFFECT_COPY);
    // The block is the target's to free, so the text is copied into dropped before GlobalFree.
    HGLOBAL g = data->GetGlobalData(format_);
    if (!g) return FALSE;
    dropped = static_cast<const char*>(GlobalLock(g));
    GlobalUnlock(g);
    GlobalFree(g);
    return TRUE;
  }
  std::vector<std::string> calls;
  std::string dropped;

 private:
  CLIPFORMAT format_;
};

// Input that arrives while the drag loop runs: one step per timer tick, so that moves are
// not merged in the queue as consecutive moves are.
std::deque<std::function<void()>> g_steps;

// Ends the timer on the first tick that finds no step left. A step is taken off the queue before
// it runs, so it cannot run twice even if it lets messages through.
void CALLBACK NextStep(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  if (g_steps.empty()) {
    KillTimer(hwnd, id);
    return;
  }
  auto step = std::move(g_steps.front());
  g_steps.pop_front();
  step();
}

// Copies the terminating zero as well, because OnDrop reads the block as a C string. The tests
// pass the handle on to CacheGlobalData and do not free it themselves.
HGLOBAL Text(const char* s) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, strlen(s) + 1);
  memcpy(GlobalLock(g), s, strlen(s) + 1);
  GlobalUnlock(g);
  return g;
}

class DragDropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The windows are 100 wide and stand at x = 0, 200 and 400, which leaves gaps between them: x
    // = 120 and x = 300 hit none of the three.
    ASSERT_TRUE(source.CreateEx(0, AfxRegisterWndClass(0), "source", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                                nullptr));
    ASSERT_TRUE(dest.CreateEx(0, AfxRegisterWndClass(0), "dest", WS_POPUP | WS_VISIBLE, 200, 0, 100, 100, nullptr,
                              nullptr));
    ASSERT_TRUE(other.CreateEx(0, AfxRegisterWndClass(0), "other", WS_POPUP | WS_VISIBLE, 400, 0, 100, 100, nullptr,
                               nullptr));
    PumpUntilIdle();
  }
  void TearDown() override {
    source.DestroyWindow();
    dest.DestroyWindow();
    other.DestroyWindow();
    PumpUntilIdle();
  }
  // The button goes down on the source; the rest of the gesture waits in the queue for the
  // drag loop.
  void Press(int x, int y) {
    // The move comes first so that the press happens with the pointer already in place. Pumping
    // delivers both before the drag loop starts.
    InjectMouse(x, y, WM_MOUSEMOVE);
    InjectMouse(x, y, WM_LBUTTONDOWN);
    PumpUntilIdle();
  }
  CWnd source, dest, other;
  const CLIPFORMAT format = (CLIPFORMAT)RegisterClipboardFormat("Quelbo Stock Code");
};

}  // namespace

TEST_F(DragDropTest, DragsTextFromOneWindowToAnother) {
  ASSERT_GE(format, 0xC000);
  TextTarget target(format);
  ASSERT_TRUE(target.Register(&dest));
  EXPECT_FALSE(target.Register(&other));  // one window per target

  COleDataSource data;
  data.CacheGlobalData(format, Text("600000"));
  Press(50, 50);
  g_steps = {
      [] { InjectMouse(52, 51, WM_MOUSEMOVE); },  // inside the start rectangle: no drag yet
      [] { InjectMouse(120, 50, WM_MOUSEMOVE); },
      [] { InjectMouse(210, 20, WM_MOUSEMOVE); },
      [] { InjectMouse(230, 40, WM_MOUSEMOVE); },
      [] { InjectMouse(230, 40, WM_LBUTTONUP); },
  };
  // The ticks arrive as messages, so the steps start only once DoDragDrop pumps the queue.
  SetTimer(source.m_hWnd, 1, 10, NextStep);
  EXPECT_EQ(data.DoDragDrop(DROPEFFECT_COPY | DROPEFFECT_MOVE), (DROPEFFECT)DROPEFFECT_COPY);
  // The moves to (52, 51) and (120, 50) leave no trace here; (210, 20) enters, (230, 40) is the
  // one "over", and the release there drops at (30, 40).
  EXPECT_EQ(target.calls, (std::vector<std::string>{"enter 10,20", "over", "drop 30,40"}));
  EXPECT_EQ(target.dropped, "600000");
  // The mouse capture must not outlast the drag.
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(DragDropTest, RefusedOrCancelledDragsDropNothing) {
  TextTarget target(format);
  ASSERT_TRUE(target.Register(&dest));
  struct Case {
    const char* name;
    // 0 stands for the registered format, which is not a constant the table could name.
    CLIPFORMAT offered;
    DWORD allowed;
    bool escape;
    std::vector<std::string> calls;
  } cases[] = {
      {"a format the target does not take", CF_TEXT, DROPEFFECT_COPY, false, {"enter 10,20", "leave"}},
      {"an effect the source does not allow", 0, DROPEFFECT_MOVE, false, {"enter 10,20", "leave"}},
      {"Esc", 0, DROPEFFECT_COPY, true, {"enter 10,20", "leave"}},
  };
  for (const auto& c : cases) {
    target.calls.clear();
    target.dropped.clear();
    COleDataSource data;
    data.CacheGlobalData(c.offered ? c.offered : format, Text("600000"));
    Press(50, 50);
    // All input is queued before the drag loop runs. With Esc the order is move, Esc, release, so
    // the drag is cancelled before the button comes up.
    InjectMouse(210, 20, WM_MOUSEMOVE);
    if (c.escape) InjectKey(VK_ESCAPE, true);
    InjectMouse(210, 20, WM_LBUTTONUP);
    EXPECT_EQ(data.DoDragDrop(c.allowed), (DROPEFFECT)DROPEFFECT_NONE) << c.name;
    EXPECT_EQ(target.calls, c.calls) << c.name;
    EXPECT_TRUE(target.dropped.empty()) << c.name;
    // Lets the key go again so that it does not count as held in what follows, then clears out
    // leftover messages.
    if (c.escape) InjectKey(VK_ESCAPE, false);
    PumpUntilIdle();
  }
  // Onto a window without a target, and a release before the drag began.
  COleDataSource data;
  data.CacheGlobalData(format, Text("1"));
  Press(50, 50);
  // x = 450 lies over the window "other", for which no target is registered in this test.
  InjectMouse(450, 50, WM_MOUSEMOVE);
  InjectMouse(450, 50, WM_LBUTTONUP);
  EXPECT_EQ(data.DoDragDrop(), (DROPEFFECT)DROPEFFECT_NONE);
  Press(50, 50);
  // The button comes up where it went down, so the later move, though far enough, must not start a
  // drag.
  InjectMouse(50, 50, WM_LBUTTONUP);
  InjectMouse(300, 50, WM_MOUSEMOVE);
  EXPECT_EQ(data.DoDragDrop(), (DROPEFFECT)DROPEFFECT_NONE);
  PumpUntilIdle();
  target.Revoke();
}
