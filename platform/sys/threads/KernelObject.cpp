#include "platform/sys/threads/KernelObject.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <optional>

#include "platform/sys/process/LastError.h"
#include "platform/sys/threads/SyncInternal.h"
#include "platform/sys/threads/Thread.h"
#include "platform/sys/threads/Wait.h"

bool QKernelObject::IsSignalled(DWORD) const { return false; }
bool QKernelObject::Acquire(DWORD) { return false; }

// ---- the handle table ------------------------------------------------------------------------

namespace {

constexpr uintptr_t kHandleBase = 0x10000;

struct HandleTable {
  std::mutex lock;
  std::vector<std::shared_ptr<QKernelObject>> slots;
  std::vector<size_t> free;
};

// Never destroyed: handles may be closed from destructors that run at exit.
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  return *table;
}

bool SlotOf(HANDLE handle, size_t* slot) {
  uintptr_t v = reinterpret_cast<uintptr_t>(handle);
  if (v < kHandleBase || (v & 3) != 0) return false;
  *slot = (v - kHandleBase) / 4;
  return true;
}

const HANDLE kCurrentThreadPseudo = reinterpret_cast<HANDLE>((LONG_PTR)-2);

}  // namespace

HANDLE QAllocHandle(std::shared_ptr<QKernelObject> object) {
  if (!object) return NULL;
  HandleTable& t = Table();
  std::lock_guard<std::mutex> g(t.lock);
  size_t slot;
  if (!t.free.empty()) {
    slot = t.free.back();
    t.free.pop_back();
    t.slots[slot] = std::move(object);
  } else {
    if (t.slots.size() >= (1u << 24)) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return NULL;
    }
    slot = t.slots.size();
    t.slots.push_back(std::move(object));
  }
  return reinterpret_cast<HANDLE>(kHandleBase + slot * 4);
}

std::shared_ptr<QKernelObject> QLookupHandle(HANDLE handle) {
  if (handle == kCurrentThreadPseudo) return qsys::CurrentThreadObject();
  size_t slot;
  if (SlotOf(handle, &slot)) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    if (slot < t.slots.size() && t.slots[slot]) return t.slots[slot];
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return nullptr;
}

namespace {
BOOL CloseSlot(HANDLE handle, bool any) {
  std::shared_ptr<QKernelObject> dropped;  // released after the table lock
  size_t slot;
  if (SlotOf(handle, &slot)) {
    HandleTable& t = Table();
    std::lock_guard<std::mutex> g(t.lock);
    if (slot < t.slots.size() && t.slots[slot] && (any || t.slots[slot]->ClosedByCloseHandle())) {
      dropped = std::move(t.slots[slot]);
      t.slots[slot].reset();
      t.free.push_back(slot);
      return TRUE;
    }
  }
  SetLastError(ERROR_INVALID_HANDLE);
  return FALSE;
}
}  // namespace

BOOL CloseHandle(HANDLE handle) {
  if (handle == kCurrentThreadPseudo || handle == GetCurrentProcess()) return TRUE;
  return CloseSlot(handle, false);
}

BOOL QCloseAnyHandle(HANDLE handle) { return CloseSlot(handle, true); }

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, LPHANDLE target, DWORD, BOOL, DWORD options) {
  auto object = QLookupHandle(source);
  if (!object) return FALSE;
  HANDLE h = QAllocHandle(object);
  if (!h) return FALSE;
  if (target) *target = h;
  if (options & DUPLICATE_CLOSE_SOURCE) CloseHandle(source);
  return TRUE;
}

// ---- waiting ---------------------------------------------------------------------------------

// A waiting thread: an eventfd that objects write to when their state changes, and the pulses
// it received from PulseEvent while waiting.
struct QWaiter {
  int fd = -1;
  std::vector<QKernelObject*> pulsed;
  QWaiter() { fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }
  ~QWaiter() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
  void Wake() {
    uint64_t one = 1;
    if (fd >= 0 && write(fd, &one, sizeof one) < 0) {
      // A full counter still reads as ready; nothing to do.
    }
  }
  void Drain() {
    uint64_t v;
    while (fd >= 0 && read(fd, &v, sizeof v) > 0) {
    }
  }
};

namespace qsys {

std::mutex& SyncLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

void WakeWaiters(QKernelObject* object) {
  for (QWaiter* w : object->waiters) w->Wake();
}

// Gives a pulse of `event` to the threads waiting on it now: all of them for a manual-reset
// event, the first for an auto-reset one. Call with SyncLock() held.
void PulseWaiters(QKernelObject* event, bool all) {
  for (QWaiter* w : event->waiters) {
    w->pulsed.push_back(event);
    w->Wake();
    if (!all) break;
  }
}

}  // namespace qsys

namespace {

// The calling thread's waiter, made on its first wait and destroyed with the thread's
// thread-local objects. Waits still happen after that: at process end the main thread runs
// exit handlers and static destructors (a worker's Stop, say) once its thread-local objects
// are gone. A destroyed waiter must not be used then: its descriptor is closed and its number
// may belong to a file or socket by now, so the wait would never wake, and a wake-up would
// write into that file. The pointer and the flag are plain thread-local values, readable for
// the thread's whole life; the waiter itself is released by a guard.
thread_local QWaiter* t_waiter = nullptr;
thread_local bool t_waiterReleased = false;

struct ThreadWaiterRelease {
  ~ThreadWaiterRelease() {
    delete t_waiter;
    t_waiter = nullptr;
    t_waiterReleased = true;
  }
};

// The thread's own waiter, or null once its thread-local objects are destroyed (then the
// caller waits through a waiter of its own for that one wait).
QWaiter* ThisWaiter() {
  if (t_waiter && t_waiter->fd < 0) {  // no descriptor when it was made: try again
    delete t_waiter;
    t_waiter = nullptr;
  }
  if (!t_waiter && !t_waiterReleased) {
    thread_local ThreadWaiterRelease release;
    (void)release;
    t_waiter = new QWaiter;
  }
  return t_waiter;
}

constexpr DWORD kNotYet = 0xFFFFFFFEu;

bool Signalled(QKernelObject* o, DWORD tid, const QWaiter& w) {
  return o->IsSignalled(tid) || std::find(w.pulsed.begin(), w.pulsed.end(), o) != w.pulsed.end();
}

// Takes the objects if the wait is satisfied now. With SyncLock() held.
DWORD TryTake(std::shared_ptr<QKernelObject>* objs, DWORD count, bool waitAll, DWORD tid,
              QWaiter& w) {
  auto take = [&](QKernelObject* o) {
    // A pulse stands in for a signal that is already gone: nothing left to take.
    if (!o->IsSignalled(tid)) return false;
    return o->Acquire(tid);
  };
  if (!waitAll) {
    for (DWORD i = 0; i < count; ++i) {
      if (Signalled(objs[i].get(), tid, w))
        return take(objs[i].get()) ? WAIT_ABANDONED_0 + i : WAIT_OBJECT_0 + i;
    }
    return kNotYet;
  }
  if (count == 0) return kNotYet;
  for (DWORD i = 0; i < count; ++i)
    if (!Signalled(objs[i].get(), tid, w)) return kNotYet;
  DWORD result = WAIT_OBJECT_0;
  for (DWORD i = 0; i < count; ++i)
    if (take(objs[i].get()) && result == WAIT_OBJECT_0) result = WAIT_ABANDONED_0 + i;
  return result;
}

void Register(std::shared_ptr<QKernelObject>* objs, DWORD count, QWaiter* w) {
  for (DWORD i = 0; i < count; ++i) objs[i]->waiters.push_back(w);
}

void Unregister(std::shared_ptr<QKernelObject>* objs, DWORD count, QWaiter* w) {
  for (DWORD i = 0; i < count; ++i) {
    auto& v = objs[i]->waiters;
    auto it = std::find(v.begin(), v.end(), w);
    if (it != v.end()) v.erase(it);
  }
  w->pulsed.clear();
}

}  // namespace

DWORD QWaitForObjectsOrFds(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                           struct pollfd* fds, DWORD fdCount) {
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles) || (fdCount && !fds) || fdCount > 64) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  std::shared_ptr<QKernelObject> objs[MAXIMUM_WAIT_OBJECTS];
  for (DWORD i = 0; i < count; ++i) {
    objs[i] = QLookupHandle(handles[i]);
    if (!objs[i]) return WAIT_FAILED;
    if (waitAll) {
      for (DWORD j = 0; j < i; ++j) {
        if (objs[j] == objs[i]) {
          SetLastError(ERROR_INVALID_PARAMETER);
          return WAIT_FAILED;
        }
      }
    }
  }
  const DWORD tid = GetCurrentThreadId();
  std::optional<QWaiter> lateWaiter;
  QWaiter* threadWaiter = ThisWaiter();
  QWaiter& w = threadWaiter ? *threadWaiter : lateWaiter.emplace();
  if (w.fd < 0 && count > 0) {  // nothing could wake a wait on objects
    SetLastError(QErrnoToError(errno));
    return WAIT_FAILED;
  }
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  bool registered = false;
  bool fdReady = false;
  bool timedOut = false;
  pollfd pfds[65];
  for (;;) {
    {
      std::lock_guard<std::mutex> g(qsys::SyncLock());
      DWORD r = TryTake(objs, count, waitAll, tid, w);
      if (r == kNotYet && fdReady) r = WAIT_OBJECT_0 + count;
      if (r == kNotYet && timedOut) r = WAIT_TIMEOUT;
      if (r != kNotYet) {
        if (registered) Unregister(objs, count, &w);
        w.pulsed.clear();
        return r;
      }
      if (!registered) {
        Register(objs, count, &w);
        registered = true;
      }
    }
    int timeout = -1;
    if (milliseconds != INFINITE) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      timeout = (int)std::clamp<long long>(left, 0, INT_MAX);
    }
    pfds[0] = {w.fd, POLLIN, 0};
    for (DWORD i = 0; i < fdCount; ++i) {
      pfds[i + 1] = fds[i];
      pfds[i + 1].revents = 0;
    }
    int n = poll(pfds, fdCount + 1, timeout);
    if (n < 0 && errno != EINTR) {
      int err = errno;
      std::lock_guard<std::mutex> g(qsys::SyncLock());
      Unregister(objs, count, &w);
      SetLastError(QErrnoToError(err));
      return WAIT_FAILED;
    }
    if (n > 0 && pfds[0].revents) w.Drain();
    for (DWORD i = 0; i < fdCount; ++i) {
      fds[i].revents = n > 0 ? pfds[i + 1].revents : 0;
      if (fds[i].revents) fdReady = true;
    }
    if (n == 0 && timeout >= 0) timedOut = true;
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return QWaitForObjectsOrFds(1, &handle, FALSE, milliseconds, nullptr, 0);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  return QWaitForObjectsOrFds(count, handles, waitAll, milliseconds, nullptr, 0);
}

namespace {
std::atomic<QMsgWaitFunction> g_msgWait{nullptr};
}

void QSetMsgWaitFunction(QMsgWaitFunction function) { g_msgWait = function; }
QMsgWaitFunction QGetMsgWaitFunction() { return g_msgWait; }
