#include "platform/win/EventLoop.h"

#include "platform/sys/threads/EndedThreadObject.h"
#include "platform/sys/threads/Thread.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
std::map<DWORD, std::weak_ptr<QEventLoop>>& Registry() {
  static std::map<DWORD, std::weak_ptr<QEventLoop>> r;
  return r;
}

// Set once the thread's loop is destroyed with the thread's other objects. A plain flag has
// nothing to destroy, so it can still be read by what is destroyed after the loop.
thread_local bool t_eventLoopEnded = false;

struct ThreadLoop {
  std::shared_ptr<QEventLoop> loop;
  ~ThreadLoop() {
    t_eventLoopEnded = true;
    if (!loop) return;
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry().erase(loop->ThreadId());
  }
};
thread_local ThreadLoop t_loop;

}  // namespace

DWORD QCurrentThreadId() { return GetCurrentThreadId(); }

QEventLoop& QEventLoop::Current() {
  if (t_eventLoopEnded) {
    // Asked while the thread ends, after its loop is gone (a socket closed by an object that
    // outlives the loop, a library unloaded at exit): a loop of the thread's own that watches
    // nothing stands in, so that forgetting an fd or waking it does no harm.
    return QEndedThreadObject<QEventLoop>();
  }
  if (!t_loop.loop) {
    t_loop.loop = std::make_shared<QEventLoop>();
    std::lock_guard<std::mutex> lock(RegistryMutex());
    Registry()[t_loop.loop->ThreadId()] = t_loop.loop;
  }
  return *t_loop.loop;
}

std::shared_ptr<QEventLoop> QEventLoop::ForThread(DWORD threadId) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  auto it = Registry().find(threadId);
  return it == Registry().end() ? nullptr : it->second.lock();
}

void QEventLoop::WakeAll() {
  std::vector<std::shared_ptr<QEventLoop>> loops;
  {
    std::lock_guard<std::mutex> lock(RegistryMutex());
    for (auto& [id, weak] : Registry())
      if (auto loop = weak.lock()) loops.push_back(loop);
  }
  for (auto& loop : loops) loop->Wake();
}

QEventLoop::QEventLoop() : threadId_(QCurrentThreadId()) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
  }
}

QEventLoop::~QEventLoop() {
  if (wakeRead_ >= 0) close(wakeRead_);
  if (wakeWrite_ >= 0) close(wakeWrite_);
}

void QEventLoop::WatchFd(int fd, short events, FdHandler handler) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto h = std::make_shared<FdHandler>(std::move(handler));
    auto it = std::find_if(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
    if (it != watches_.end()) {
      it->events = events;
      it->handler = std::move(h);
      it->serial = ++serial_;
    } else {
      watches_.push_back(Watch{fd, events, ++serial_, std::move(h)});
    }
  }
  Wake();
}

void QEventLoop::SetFdEvents(int fd, short events) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& w : watches_)
      if (w.fd == fd) w.events = events;
  }
  Wake();
}

void QEventLoop::UnwatchFd(int fd) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase_if(watches_, [fd](const Watch& w) { return w.fd == fd; });
  }
  Wake();
}

bool QEventLoop::IsWatching(int fd) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::any_of(watches_.begin(), watches_.end(), [fd](const Watch& w) { return w.fd == fd; });
}

void QEventLoop::Wake() {
  if (wakeWrite_ < 0 || wakePending_.exchange(true)) return;
  char c = 1;
  // A full pipe already holds a wake-up, so a failed write loses nothing.
  [[maybe_unused]] ssize_t n = write(wakeWrite_, &c, 1);
}

void QEventLoop::DrainWakePipe() {
  char buf[64];
  while (read(wakeRead_, buf, sizeof buf) > 0) {
  }
}

std::vector<pollfd> QEventLoop::PollFds() const {
  std::vector<pollfd> fds;
  fds.push_back(pollfd{wakeRead_, POLLIN, 0});
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto& w : watches_)
    if (w.events) fds.push_back(pollfd{w.fd, w.events, 0});
  return fds;
}

bool QEventLoop::Wait(int timeoutMs, bool wakeOnly) {
  // A thread waits many times a second over a handful of fds: they stay on the stack, and a
  // watch is named by its fd and serial, not copied with its handler.
  struct Polled {
    int fd;
    unsigned serial;
  };
  constexpr size_t kOnStack = 16;
  std::array<pollfd, kOnStack> fdsHere;
  std::array<Polled, kOnStack> polledHere;
  std::vector<pollfd> fdsMore;
  std::vector<Polled> polledMore;
  pollfd* fds = fdsHere.data();
  Polled* polled = polledHere.data();
  size_t count = 1;
  fds[0] = pollfd{wakeRead_, POLLIN, 0};
  if (!wakeOnly) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (watches_.size() + 1 > kOnStack) {
      fdsMore.resize(watches_.size() + 1);
      polledMore.resize(watches_.size());
      fdsMore[0] = fds[0];
      fds = fdsMore.data();
      polled = polledMore.data();
    }
    for (const auto& w : watches_) {
      if (w.events == 0) continue;
      polled[count - 1] = Polled{w.fd, w.serial};
      fds[count++] = pollfd{w.fd, w.events, 0};
    }
  }
  int n = poll(fds, count, timeoutMs);
  if (n <= 0) return false;
  if (fds[0].revents) {
    // Emptied before the mark is cleared: a wake-up in between finds the mark set and writes
    // nothing, but this wait still returns and its caller then sees what that wake-up was for.
    DrainWakePipe();
    wakePending_.store(false);
  }
  for (size_t i = 1; i < count; ++i) {
    if (!fds[i].revents) continue;
    const Polled& w = polled[i - 1];
    std::shared_ptr<FdHandler> handler;
    {
      // A handler run earlier in this round may have dropped or replaced this watch.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = std::find_if(watches_.begin(), watches_.end(),
                             [&](const Watch& x) { return x.fd == w.fd && x.serial == w.serial; });
      if (it == watches_.end() || it->events == 0) continue;
      handler = it->handler;
    }
    (*handler)(w.fd, fds[i].revents);
  }
  return true;
}
