// SIGTERM and SIGHUP reach the program as a call on its UI thread, from its message loop, also
// when another thread takes the signal; the process is not ended by them.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <thread>

#include "WinTestUtil.h"
#include "platform/sys/process/EndRequest.h"

TEST(EndRequest, TheSignalsAreACallOnTheLoopThread) {
  const DWORD uiThread = GetCurrentThreadId();
  DWORD calledOn = 0;
  int calls = 0;
  ASSERT_TRUE(QCallOnEndRequest([&] {
    calledOn = GetCurrentThreadId();
    ++calls;
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 7, 0, 0);
  }));
  for (const int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    calls = 0;
    std::thread([signal] { ::kill(::getpid(), signal); }).join();
    MSG m;
    ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 7));
    EXPECT_EQ(calledOn, uiThread);
    EXPECT_EQ(calls, 1);
  }
  QCallOnEndRequest(nullptr);
}
