// The quotes connection's monitor as a person opens it: Ctrl+Shift+Alt+5 on a page.
#include <string>
#include <vector>

#include "Journey.h"

namespace journeys {
namespace {

class MonitorJourneys : public Journey {};

// Ctrl+Shift+Alt+5 on the report opens the communication monitor "通信状态" of the logged-in
// quotes connection; Escape closes it again.
TEST_F(MonitorJourneys, TheMonitorKeyOpensTheConnectionMonitor) {
  ASSERT_TRUE(EnsureRunning());
  ASSERT_TRUE(BackToReport());
  NewErrors();
  FocusMain();
  Screen().Key("5", {"ctrl", "shift", "alt"});
  TopWindow monitor;
  auto opened = [&] {
    for (const TopWindow& w : Others())
      if (w.title == "通信状态") monitor = w;
    return monitor.id != 0;
  };
  ASSERT_TRUE(WaitFor(opened, kPatience)) << "Ctrl+Shift+Alt+5 opened no window titled 通信状态";
  monitor = Placed(monitor);
  Shot("connection-monitor");
  EXPECT_GT(monitor.rect.w, 200) << "the monitor has no size";
  EXPECT_GT(monitor.rect.h, 100) << "the monitor has no size";
  ExpectNoErrors("the connection monitor");
  CloseOthers();
}

}  // namespace
}  // namespace journeys
