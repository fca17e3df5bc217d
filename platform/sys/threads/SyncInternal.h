// Private to platform/sys: the objects behind the synchronisation handles and the lock that
// guards their state.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/sys/threads/KernelObject.h"

namespace qsys {

// One lock guards the state of every waitable object, so that a wait on several objects sees
// and takes them at one instant (wait-all).
std::mutex& SyncLock();
// Wakes the threads waiting on `object`; call with SyncLock() held after its state changed.
void WakeWaiters(QKernelObject* object);
// Gives a pulse of `event` to the threads waiting on it now (all, or the first), which counts as
// a signal for their current wait only. With SyncLock() held.
void PulseWaiters(QKernelObject* event, bool all);

class EventObject : public QKernelObject {
 public:
  EventObject(bool manual, bool initial) : manualReset(manual), signalled(initial) {}
  bool IsSignalled(DWORD) const override { return signalled; }
  bool Acquire(DWORD) override {
    if (!manualReset) signalled = false;
    return false;
  }
  const bool manualReset;
  bool signalled;
};

class MutexObject : public QKernelObject {
 public:
  bool IsSignalled(DWORD tid) const override { return owner == 0 || owner == tid; }
  bool Acquire(DWORD tid) override;
  DWORD owner = 0;
  DWORD count = 0;
  bool abandoned = false;
};

class SemaphoreObject : public QKernelObject {
 public:
  SemaphoreObject(LONG initial, LONG maximum) : count(initial), maximum(maximum) {}
  bool IsSignalled(DWORD) const override { return count > 0; }
  bool Acquire(DWORD) override {
    --count;
    return false;
  }
  LONG count;
  const LONG maximum;
};

// Something that runs and ends: a thread or a child process. Signalled once it ended.
class RunnableObject : public QKernelObject {
 public:
  bool IsSignalled(DWORD) const override { return ended; }
  bool Acquire(DWORD) override { return false; }
  // Marks the end with its exit code and wakes the waiters.
  void End(DWORD code);
  bool ended = false;
  DWORD exitCode = 259;  // STILL_ACTIVE
};

class ThreadObject : public RunnableObject {
 public:
  DWORD id = 0;
  // Suspended start: the new thread waits here until ResumeThread brings the count to 0.
  std::mutex gateLock;
  std::condition_variable gate;
  DWORD suspendCount = 0;
  std::function<DWORD()> body;
  // The handle that _beginthread handed out, closed when the thread ends.
  HANDLE autoCloseHandle = NULL;
};

// The current thread's object (made on first use for threads the layer did not start).
std::shared_ptr<ThreadObject> CurrentThreadObject();
// Remembers a mutex the current thread now owns, so that it is abandoned if the thread ends
// still owning it. Call with SyncLock() held.
void NoteOwnedMutex(const std::shared_ptr<MutexObject>& mutex);

}  // namespace qsys
