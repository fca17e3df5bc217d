// The loop waits on registered descriptors: readiness runs the handler on the loop's
// thread, inside GetMessage, and can post messages that the same GetMessage returns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <thread>

#include "WinTestUtil.h"
#include "platform/win/EventLoop.h"

TEST(EventLoop, DescriptorReadinessRunsOnTheLoopThread) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  QEventLoop& loop = QEventLoop::Current();
  DWORD handlerThread = 0;
  int calls = 0;
  // The handler captures locals by reference, so it must be unwatched before this test returns.
  loop.WatchFd(fds[0], POLLIN, [&](int fd, short revents) {
    char c;
    EXPECT_TRUE(revents & POLLIN);
    // Taking the byte empties the pipe; left there, it would keep the descriptor readable and
    // could bring further calls.
    EXPECT_EQ(read(fd, &c, 1), 1);
    handlerThread = GetCurrentThreadId();
    ++calls;
    PostThreadMessage(GetCurrentThreadId(), WM_USER + 5, static_cast<WPARAM>(c), 0);
  });
  EXPECT_TRUE(loop.IsWatching(fds[0]));
  std::thread writer([&] {
    // The 20 ms pause lets the main thread reach GetMessage first, so the byte normally arrives
    // during the wait.
    usleep(20000);
    char c = 'x';
    EXPECT_EQ(write(fds[1], &c, 1), 1);
  });
  MSG m;
  ASSERT_TRUE(GetMessage(&m, nullptr, 0, 0));
  writer.join();
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 5));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>('x'));
  EXPECT_EQ(handlerThread, GetCurrentThreadId());
  EXPECT_EQ(calls, 1);

  // Paused (events 0) and removed descriptors are not reported.
  loop.SetFdEvents(fds[0], 0);
  char c = 'y';
  ASSERT_EQ(write(fds[1], &c, 1), 1);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(calls, 1);
  // The 'y' written during the pause is still unread in the pipe, so restoring POLLIN is enough to
  // bring the second call, with no new write.
  loop.SetFdEvents(fds[0], POLLIN);
  EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(calls, 2);
  loop.UnwatchFd(fds[0]);
  ASSERT_EQ(write(fds[1], &c, 1), 1);
  EXPECT_FALSE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_FALSE(loop.IsWatching(fds[0]));
  close(fds[0]);
  close(fds[1]);
}

TEST(EventLoop, WakeFromAnotherThreadEndsAWait) {
  QEventLoop& loop = QEventLoop::Current();
  auto mine = QEventLoop::ForThread(GetCurrentThreadId());
  ASSERT_EQ(mine.get(), &loop);
  // The waker uses the loop looked up by the test thread's id, since a lookup by its own id would
  // not name the waiting thread.
  std::thread waker([&] {
    usleep(20000);
    mine->Wake();
  });
  EXPECT_TRUE(loop.Wait(10000));
  waker.join();
  // The one wake was used up by the wait before, so a wait of zero finds nothing pending.
  EXPECT_FALSE(loop.Wait(0));
}
