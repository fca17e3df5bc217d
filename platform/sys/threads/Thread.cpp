/*
 * Runs Win32-style threads on detached pthreads. StartThread puts a ThreadObject behind a handle
 * and starts Trampoline, which binds that object to the new thread's thread-local ThreadState,
 * waits at the suspend gate and then runs the body. The ThreadState destructor does the closing
 * work, whether the body returned or ExitThread was called: it abandons mutexes, then publishes
 * the exit code. SyncLock guards the ended state and the abandoning of mutexes, while a thread's
 * gateLock guards its suspend count.
 */
#include "platform/sys/threads/Thread.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <limits.h>

#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/process/LastError.h"
#include "platform/sys/threads/SyncInternal.h"

namespace qsys {

// Returns whether the previous owner ended without releasing, and clears that mark so that only
// one acquirer sees it. A repeated acquire by the owner just raises count. The mutex is noted in
// the calling thread's list, so tid must be the caller's own id.
bool MutexObject::Acquire(DWORD tid) {
  if (owner != tid) {
    owner = tid;
    count = 0;
    NoteOwnedMutex(std::static_pointer_cast<MutexObject>(shared_from_this()));
  }
  ++count;
  bool was = abandoned;
  abandoned = false;
  return was;
}

// The first call wins: a later one changes neither the exit code nor wakes anyone.
void RunnableObject::End(DWORD code) {
  std::lock_guard<std::mutex> g(SyncLock());
  if (ended) return;
  ended = true;
  exitCode = code;
  WakeWaiters(this);
}

namespace {

std::atomic<DWORD> g_nextThreadId{1};

// What the layer knows about the calling thread. Destroyed when the thread ends: the mutexes
// it still owns are abandoned, then its handle becomes signalled.
struct ThreadState {
  // A thread begun by StartThread replaces this with the id its creator was given, so numbers can
  // be skipped: if the object got 2, the new state may draw 3 and drop it.
  DWORD id = g_nextThreadId++;
  std::shared_ptr<ThreadObject> self;
  std::vector<std::weak_ptr<MutexObject>> owned;
  DWORD exitCode = 0;
  bool exitCodeSet = false;
  int priority = THREAD_PRIORITY_NORMAL;

  ~ThreadState() {
    {
      // This lock has to be released before End below, which takes the same non-recursive mutex.
      std::lock_guard<std::mutex> g(SyncLock());
      for (auto& weak : owned) {
        auto m = weak.lock();
        // The list may still name mutexes that were released since, so ownership is checked again.
        if (m && m->owner == id) {
          m->owner = 0;
          m->count = 0;
          m->abandoned = true;
          WakeWaiters(m.get());
        }
      }
    }
    if (self) {
      self->End(exitCode);
      if (self->autoCloseHandle) CloseHandle(self->autoCloseHandle);
    }
  }
};

ThreadState& State() {
  thread_local ThreadState state;
  return state;
}

}  // namespace

std::shared_ptr<ThreadObject> CurrentThreadObject() {
  ThreadState& s = State();
  // A thread not begun by StartThread gets its object on first request; the destructor of its
  // state then ends that object too.
  if (!s.self) {
    s.self = std::make_shared<ThreadObject>();
    s.self->id = s.id;
  }
  return s.self;
}

void NoteOwnedMutex(const std::shared_ptr<MutexObject>& mutex) {
  auto& owned = State().owned;
  // Forget mutexes that are gone or owned by someone else now, so the list stays short.
  std::erase_if(owned, [&](const std::weak_ptr<MutexObject>& w) {
    auto m = w.lock();
    return !m || m->owner != State().id || m == mutex;
  });
  owned.push_back(mutex);
}

}  // namespace qsys

using qsys::ThreadObject;

namespace {

// Takes over the heap-allocated shared_ptr that StartThread passed, which keeps the object alive
// even if the creator closes the handle at once.
void* Trampoline(void* arg) {
  std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(arg));
  delete static_cast<std::shared_ptr<ThreadObject>*>(arg);
  qsys::ThreadState& state = qsys::State();
  state.id = self->id;
  state.self = self;
  {
    std::unique_lock<std::mutex> g(self->gateLock);
    // The predicate is tested before sleeping, so a ResumeThread that came earlier is not lost.
    self->gate.wait(g, [&] { return self->suspendCount == 0; });
  }
  // Moved out so that the captures die with this thread and not with the last handle.
  auto body = std::move(self->body);
  DWORD code = body();
  state.exitCode = code;
  return nullptr;
}

HANDLE StartThread(SIZE_T stackSize, std::function<DWORD()> body, DWORD flags, DWORD* threadId,
                   bool autoClose) {
  auto obj = std::make_shared<ThreadObject>();
  obj->id = qsys::g_nextThreadId++;
  obj->body = std::move(body);
  obj->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = QAllocHandle(obj);
  if (!h) return NULL;
  // Set before pthread_create, since the new thread may end and read it straight away.
  if (autoClose) obj->autoCloseHandle = h;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  // Smaller requests, including 0 for the default, leave the attribute's own stack size in place.
  if (stackSize >= (SIZE_T)PTHREAD_STACK_MIN) pthread_attr_setstacksize(&attr, stackSize);
  auto* arg = new std::shared_ptr<ThreadObject>(obj);
  pthread_t t;
  int err = pthread_create(&t, &attr, Trampoline, arg);
  pthread_attr_destroy(&attr);
  if (err != 0) {
    // Trampoline never ran, so the argument is still owned here.
    delete arg;
    CloseHandle(h);
    SetLastError(QErrnoToError(err));
    return NULL;
  }
  if (threadId) *threadId = obj->id;
  return h;
}

}  // namespace

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return StartThread(stackSize, [start, parameter] { return start(parameter); }, flags, threadId,
                     false);
}

uintptr_t _beginthreadex(void*, unsigned stackSize, unsigned(__stdcall* start)(void*),
                         void* argument, unsigned flags, unsigned* threadId) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD id = 0;
  HANDLE h = StartThread(stackSize, [start, argument] { return (DWORD)start(argument); }, flags,
                         &id, false);
  if (h && threadId) *threadId = id;
  return reinterpret_cast<uintptr_t>(h);
}

uintptr_t _beginthread(void(__cdecl* start)(void*), unsigned stackSize, void* argument) {
  if (!start) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Failure is -1 in this form, whereas _beginthreadex returns 0.
    return (uintptr_t)-1;
  }
  HANDLE h = StartThread(stackSize, [start, argument] { start(argument); return (DWORD)0; }, 0,
                         nullptr, true);
  return h ? reinterpret_cast<uintptr_t>(h) : (uintptr_t)-1;
}

void ExitThread(DWORD exitCode) {
  // Stored first, because pthread_exit does not return and the ThreadState destructor reads it.
  qsys::State().exitCode = exitCode;
  pthread_exit(nullptr);
}
void _endthreadex(unsigned exitCode) { ExitThread(exitCode); }
void _endthread() { ExitThread(0); }

DWORD ResumeThread(HANDLE thread) {
  auto t = QLookupHandleAs<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  std::lock_guard<std::mutex> g(t->gateLock);
  DWORD previous = t->suspendCount;
  // From a count of 2, the first call returns 2 and leaves the thread waiting; the second returns
  // 1 and opens the gate.
  if (t->suspendCount > 0 && --t->suspendCount == 0) t->gate.notify_all();
  return previous;
}

DWORD SuspendThread(HANDLE thread) {
  auto t = QLookupHandleAs<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return (DWORD)-1;
  }
  std::lock_guard<std::mutex> g(t->gateLock);
  // A count above 0 means the body has not started, so the thread can be held at the gate for
  // longer.
  if (t->suspendCount > 0) return t->suspendCount++;
  SetLastError(ERROR_NOT_SUPPORTED);
  return (DWORD)-1;
}

DWORD GetCurrentThreadId() { return qsys::State().id; }
HANDLE GetCurrentThread() { return reinterpret_cast<HANDLE>((LONG_PTR)-2); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>((LONG_PTR)-1); }
DWORD GetCurrentProcessId() { return (DWORD)getpid(); }

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto t = QLookupHandleAs<qsys::RunnableObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(qsys::SyncLock());
  // A thread that really exits with 259 looks the same as one still running.
  if (exitCode) *exitCode = t->ended ? t->exitCode : STILL_ACTIVE;
  return TRUE;
}

BOOL TerminateThread(HANDLE thread, DWORD) {
  auto t = QLookupHandleAs<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard<std::mutex> g(qsys::SyncLock());
    if (t->ended) return TRUE;
  }
  fprintf(stderr, "TerminateThread: refused for running thread %u\n", (unsigned)t->id);
  SetLastError(ERROR_NOT_SUPPORTED);
  return FALSE;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  if (thread != GetCurrentThread() && !QLookupHandleAs<ThreadObject>(thread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The value lives in thread-local state, so it is stored only when the pseudo-handle is passed.
  if (thread == GetCurrentThread()) qsys::State().priority = priority;
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  if (thread == GetCurrentThread()) return qsys::State().priority;
  if (!QLookupHandleAs<ThreadObject>(thread)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  return THREAD_PRIORITY_NORMAL;
}
