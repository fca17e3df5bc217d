// The one place a thread of the window system waits: poll() over the wake-up pipe, the
// file descriptors registered on the thread's loop (sockets, the display connection) and
// the next timer deadline. Window messages, socket readiness and timers all arrive
// through it; nothing else in the layer blocks.
#pragma once

#include <poll.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/base/WinTypes.h"

class QEventLoop {
 public:
  using FdHandler = std::function<void(int fd, short revents)>;

  // The calling thread's loop, made on first use.
  static QEventLoop& Current();
  // The loop of the thread with this id (as GetWindowThreadProcessId returns it), or null
  // when that thread never used the window system or has ended.
  static std::shared_ptr<QEventLoop> ForThread(DWORD threadId);
  // Wakes every thread's loop (a fake clock moved, a global state changed).
  static void WakeAll();

  QEventLoop();
  ~QEventLoop();
  QEventLoop(const QEventLoop&) = delete;
  QEventLoop& operator=(const QEventLoop&) = delete;

  // Watches fd for the poll() events given (POLLIN, POLLOUT, POLLPRI); the handler runs on
  // this loop's thread when the fd is ready, with the events that were seen (POLLERR and
  // POLLHUP included). Watching an fd again replaces its events and handler. Events 0
  // keeps the fd registered but not watched. Safe from any thread.
  void WatchFd(int fd, short events, FdHandler handler);
  // Changes the events watched on a registered fd. Safe from any thread.
  void SetFdEvents(int fd, short events);
  // Forgets the fd; its handler is not run after this returns on the loop's thread.
  void UnwatchFd(int fd);
  bool IsWatching(int fd) const;

  // Makes a current or the next wait of this loop return at once. Safe from any thread.
  void Wake();
  DWORD ThreadId() const { return threadId_; }

  // Waits at most timeoutMs (-1: until something happens) for a wake-up or a watched fd
  // and runs the handlers of the fds that are ready. With wakeOnly, watched fds are left
  // for a later wait. Returns true when woken or an fd was ready.
  bool Wait(int timeoutMs, bool wakeOnly = false);
  // What Wait would poll (the wake-up pipe first), for a wait that also waits on kernel
  // objects; after one of them is ready, Wait(0) runs the handlers.
  std::vector<pollfd> PollFds() const;

 private:
  struct Watch {
    int fd;
    short events;
    unsigned serial;
    std::shared_ptr<FdHandler> handler;
  };
  void DrainWakePipe();

  DWORD threadId_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  // A wake-up is in the pipe and not yet taken: later ones need no write of their own, since
  // the waiter looks at its queues after the wait that takes it.
  std::atomic<bool> wakePending_{false};
  mutable std::mutex mutex_;
  std::vector<Watch> watches_;
  unsigned serial_ = 0;
};

// The thread id the window system uses: GetCurrentThreadId's.
DWORD QCurrentThreadId();
