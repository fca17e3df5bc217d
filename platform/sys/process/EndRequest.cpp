/*
 * Carries SIGTERM and SIGHUP out of signal context through a pipe: the handler writes a byte, and
 * the event loop's watch drains it and runs the callback.
 */
#include "platform/sys/process/EndRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "platform/win/EventLoop.h"

namespace {

const int kEndSignals[] = {SIGTERM, SIGHUP};
int g_pipe[2] = {-1, -1};

// Only what is safe in a signal handler: one write, errno kept for the interrupted code.
void OnEndSignal(int) {
  const int saved = errno;
  const char c = 1;
  [[maybe_unused]] const ssize_t n = write(g_pipe[1], &c, 1);
  errno = saved;
}

}  // namespace

bool QCallOnEndRequest(std::function<void()> onEnd) {
  // Later calls reuse the pipe. O_NONBLOCK keeps the handler from hanging on a full pipe and ends
  // the draining read below.
  if (g_pipe[0] < 0 && pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  auto call = std::make_shared<std::function<void()>>(std::move(onEnd));
  QEventLoop::Current().WatchFd(g_pipe[0], POLLIN, [call](int fd, short) {
    char buf[64];
    bool arrived = false;
    while (read(fd, buf, sizeof buf) > 0) arrived = true;
    if (arrived && *call) (*call)();
  });
  struct sigaction sa = {};
  sa.sa_handler = OnEndSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  bool ok = true;
  // sigaction comes before ok, so a failure does not skip the remaining signal.
  for (int s : kEndSignals) ok = sigaction(s, &sa, nullptr) == 0 && ok;
  return ok;
}
