/*
 * Checks the layer's waits, threads, locks and thread-local slots against the results expected of
 * the Win32 calls of the same names. Most checks use a zero time-out, so a wait becomes a probe
 * that reports an object's state without blocking, though a successful probe may also take the
 * object. Ownership belongs to a thread, so exclusion is probed through OnOtherThread, which
 * blocks until its function has run. SignalLater instead returns at once, so that the calling
 * thread is already waiting when the signal comes.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/platform.h"

namespace {

// Runs `fn` on a thread of the layer and waits for it to end.
void OnOtherThread(std::function<void()> fn) {
  // A thread procedure must be a plain function pointer, so its lambda cannot capture and the
  // function travels through the void pointer. The new thread deletes this copy. Because the
  // caller waits for the thread to end, `fn` may capture the caller's locals by reference.
  auto* f = new std::function<void()>(std::move(fn));
  HANDLE t = CreateThread(NULL, 0, [](LPVOID p) -> DWORD {
    auto* f = static_cast<std::function<void()>*>(p);
    (*f)();
    delete f;
    return 0;
  }, f, 0, NULL);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(WaitForSingleObject(t, INFINITE), (DWORD)WAIT_OBJECT_0);
  CloseHandle(t);
}

// Signals `h` with `signal` from another thread after a short delay.
HANDLE SignalLater(HANDLE h, BOOL (*signal)(HANDLE)) {
  // Allocated on the heap because SignalLater returns before the thread reads it; the thread
  // copies it and frees it. The caller must close the returned thread handle, and must keep `h`
  // open until the signal has been made.
  struct Arg {
    HANDLE h;
    BOOL (*signal)(HANDLE);
  };
  return CreateThread(NULL, 0, [](LPVOID p) -> DWORD {
    Arg a = *static_cast<Arg*>(p);
    delete static_cast<Arg*>(p);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return a.signal(a.h);
  }, new Arg{h, signal}, 0, NULL);
}

BOOL SetEventFn(HANDLE h) { return SetEvent(h); }
BOOL ReleaseOne(HANDLE h) { return ReleaseSemaphore(h, 1, NULL); }

}  // namespace

TEST(Sync, WaitsOnEventsAndSemaphores) {
  struct Case {
    const char* name;
    std::function<HANDLE()> make;
    // The order matters, since a successful wait can change the object: a semaphore of 2 counts 2,
    // 1, 0, so its third wait times out. The mutex succeeds twice because the same thread already
    // owns it.
    std::vector<DWORD> waits;  // results of successive waits with a zero time-out
  } cases[] = {
      {"auto-reset set", [] { return CreateEvent(NULL, FALSE, TRUE, NULL); }, {WAIT_OBJECT_0, WAIT_TIMEOUT}},
      {"manual-reset set", [] { return CreateEvent(NULL, TRUE, TRUE, NULL); }, {WAIT_OBJECT_0, WAIT_OBJECT_0}},
      {"event not set", [] { return CreateEvent(NULL, TRUE, FALSE, NULL); }, {WAIT_TIMEOUT}},
      {"semaphore of 2", [] { return CreateSemaphore(NULL, 2, 5, NULL); }, {WAIT_OBJECT_0, WAIT_OBJECT_0, WAIT_TIMEOUT}},
      {"empty semaphore", [] { return CreateSemaphore(NULL, 0, 1, NULL); }, {WAIT_TIMEOUT}},
      {"free mutex", [] { return CreateMutex(NULL, FALSE, NULL); }, {WAIT_OBJECT_0, WAIT_OBJECT_0}},
  };
  for (const auto& c : cases) {
    HANDLE h = c.make();
    ASSERT_NE(h, nullptr) << c.name;
    for (size_t i = 0; i < c.waits.size(); ++i)
      EXPECT_EQ(WaitForSingleObject(h, 0), c.waits[i]) << c.name << " wait " << i;
    EXPECT_TRUE(CloseHandle(h)) << c.name;
  }
}

TEST(Sync, TimedWaitLastsItsTimeOutAndSignalsFromOtherThreadsEndIt) {
  HANDLE ev = CreateEvent(NULL, FALSE, FALSE, NULL);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(WaitForSingleObject(ev, 40), (DWORD)WAIT_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(39));

  struct Case {
    const char* name;
    HANDLE h;
    BOOL (*signal)(HANDLE);
  } cases[] = {{"event", ev, SetEventFn}, {"semaphore", CreateSemaphore(NULL, 0, 1, NULL), ReleaseOne}};
  for (const auto& c : cases) {
    HANDLE t = SignalLater(c.h, c.signal);
    EXPECT_EQ(WaitForSingleObject(c.h, INFINITE), (DWORD)WAIT_OBJECT_0) << c.name;
    // The first wait used up the auto-reset event or the semaphore's single count, so nothing is
    // left for a second.
    EXPECT_EQ(WaitForSingleObject(c.h, 0), (DWORD)WAIT_TIMEOUT) << c.name << ": taken once";
    // The signalling thread must be done with the handle before it is closed below.
    EXPECT_EQ(WaitForSingleObject(t, 5000), (DWORD)WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(c.h);
  }
}

TEST(Sync, WaitAnyTakesLowestSignalledAndWaitAllTakesAllAtOnce) {
  HANDLE e[3] = {CreateEvent(NULL, FALSE, FALSE, NULL), CreateEvent(NULL, FALSE, TRUE, NULL),
                 CreateEvent(NULL, FALSE, TRUE, NULL)};
  // e[0] is not set, so the wait fails as a whole and must leave e[1] and e[2] set. The next line
  // proves this by taking e[1], which is why it is then set again.
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), (DWORD)WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(e[1], 0), (DWORD)WAIT_OBJECT_0) << "wait-all took nothing";
  SetEvent(e[1]);
  // Both e[1] and e[2] are set: the lowest index wins and only that event is reset. The next call
  // therefore finds e[2], and the one after finds none.
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), (DWORD)WAIT_OBJECT_0 + 1);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), (DWORD)WAIT_OBJECT_0 + 2);
  EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 10), (DWORD)WAIT_TIMEOUT);

  SetEvent(e[0]);
  SetEvent(e[1]);
  HANDLE t = SignalLater(e[2], SetEventFn);
  EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, INFINITE), (DWORD)WAIT_OBJECT_0);
  for (HANDLE h : e) EXPECT_EQ(WaitForSingleObject(h, 0), (DWORD)WAIT_TIMEOUT);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);

  HANDLE twice[2] = {e[0], e[0]};
  // The same handle twice in one wait-all is an error, not a time-out.
  EXPECT_EQ(WaitForMultipleObjects(2, twice, TRUE, 0), WAIT_FAILED);
  for (HANDLE h : e) CloseHandle(h);
}

TEST(Sync, MutexIsRecursiveOwnedAndAbandoned) {
  // Creating it as initial owner counts as the first hold; the two waits below make three.
  HANDLE m = CreateMutex(NULL, TRUE, NULL);
  EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0);
  // Held three times: another thread gets it only after three releases.
  for (int release = 0; release < 3; ++release) {
    DWORD other = 0;
    BOOL otherRelease = TRUE;
    OnOtherThread([&] {
      other = WaitForSingleObject(m, 0);
      otherRelease = ReleaseMutex(m);
      // Only runs if the exclusion failed, so that the mutex is not left abandoned for the later
      // checks.
      if (other == WAIT_OBJECT_0) ReleaseMutex(m);
    });
    EXPECT_EQ(other, (DWORD)WAIT_TIMEOUT) << release;
    EXPECT_FALSE(otherRelease);
    EXPECT_TRUE(ReleaseMutex(m)) << release;
  }
  EXPECT_FALSE(ReleaseMutex(m));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_NOT_OWNER);

  // A thread that ends owning it abandons it: the next wait says so, the one after does not.
  OnOtherThread([&] { WaitForSingleObject(m, 0); });
  // An abandoned result still grants ownership, so the release that follows must succeed.
  EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_ABANDONED);
  EXPECT_TRUE(ReleaseMutex(m));
  EXPECT_EQ(WaitForSingleObject(m, 0), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(ReleaseMutex(m));
  CloseHandle(m);
}

TEST(Sync, ThreadsStartSuspendedAndReportExitCodes) {
  static std::atomic<int> ran{0};
  DWORD id = 0;
  HANDLE t = CreateThread(NULL, 0, [](LPVOID p) -> DWORD {
    ran++;
    return (DWORD)(uintptr_t)p;
  }, (LPVOID)42, CREATE_SUSPENDED, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_NE(id, GetCurrentThreadId());
  DWORD code = 0;
  EXPECT_EQ(WaitForSingleObject(t, 20), (DWORD)WAIT_TIMEOUT);
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, (DWORD)STILL_ACTIVE);
  EXPECT_EQ(ran.load(), 0);
  // Returns the suspend count from before the call: 1 means that the thread now runs.
  EXPECT_EQ(ResumeThread(t), 1u);
  EXPECT_EQ(WaitForSingleObject(t, INFINITE), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 0), (DWORD)WAIT_OBJECT_0) << "stays signalled";
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(ran.load(), 1);
  EXPECT_TRUE(TerminateThread(t, 1)) << "an ended thread";
  EXPECT_TRUE(CloseHandle(t));
  EXPECT_FALSE(CloseHandle(t));
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_HANDLE);

  unsigned tid = 0;
  uintptr_t bt = _beginthreadex(NULL, 0, [](void*) -> unsigned { _endthreadex(7); }, NULL, 0, &tid);
  ASSERT_NE(bt, 0u);
  EXPECT_EQ(WaitForSingleObject((HANDLE)bt, INFINITE), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeThread((HANDLE)bt, &code));
  EXPECT_EQ(code, 7u);
  CloseHandle((HANDLE)bt);
}

TEST(Sync, PulseReleasesWaitersAndLeavesEventReset) {
  HANDLE ev = CreateEvent(NULL, TRUE, FALSE, NULL);
  HANDLE done = CreateEvent(NULL, TRUE, FALSE, NULL);
  // Static because the thread's lambda cannot capture.
  static HANDLE s_ev, s_done;
  s_ev = ev;
  s_done = done;
  HANDLE t = CreateThread(NULL, 0, [](LPVOID) -> DWORD {
    SetEvent(s_done);
    return WaitForSingleObject(s_ev, 5000);
  }, NULL, 0, NULL);
  WaitForSingleObject(done, INFINITE);
  DWORD code = STILL_ACTIVE;
  // A pulse wakes only threads waiting at that moment, and `done` is set just before the thread
  // starts its wait, so one pulse could come too early. Up to 500 pulses 2 ms apart take about a
  // second, well inside the thread's 5000 ms wait. The thread's exit code is its wait result, so
  // leaving STILL_ACTIVE shows that it has ended.
  for (int i = 0; i < 500 && code == STILL_ACTIVE; ++i) {
    PulseEvent(ev);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    GetExitCodeThread(t, &code);
  }
  EXPECT_EQ(code, (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(ev, 0), (DWORD)WAIT_TIMEOUT);
  CloseHandle(t);
  CloseHandle(ev);
  CloseHandle(done);
}

TEST(Sync, WaitWithDescriptorsLetsObjectsWinOverInput) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  HANDLE ev = CreateEvent(NULL, FALSE, FALSE, NULL);
  pollfd fd = {p[0], POLLIN, 0};
  EXPECT_EQ(QWaitForObjectsOrFds(1, &ev, FALSE, 10, &fd, 1), (DWORD)WAIT_TIMEOUT);
  ASSERT_EQ(write(p[1], "x", 1), 1);
  // Ready descriptors are reported as the index just past the objects: with one object that is
  // WAIT_OBJECT_0 + 1, and with none, as in the last call, it is 0.
  EXPECT_EQ(QWaitForObjectsOrFds(1, &ev, FALSE, INFINITE, &fd, 1), (DWORD)WAIT_OBJECT_0 + 1);
  EXPECT_TRUE(fd.revents & POLLIN);
  SetEvent(ev);
  // The byte was never read, so the pipe is still readable and both sources are ready here.
  EXPECT_EQ(QWaitForObjectsOrFds(1, &ev, FALSE, INFINITE, &fd, 1), (DWORD)WAIT_OBJECT_0);
  EXPECT_EQ(QWaitForObjectsOrFds(0, NULL, FALSE, INFINITE, &fd, 1), 0u) << "descriptors only";
  close(p[0]);
  close(p[1]);
  CloseHandle(ev);
}

TEST(Sync, CriticalSectionIsRecursiveAndExclusive) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EXPECT_EQ(cs.RecursionCount, 2);
  BOOL other = TRUE;
  OnOtherThread([&] { other = TryEnterCriticalSection(&cs); });
  EXPECT_FALSE(other);
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  // Needs another thread: this one could enter again even if a leave had been lost.
  OnOtherThread([&] {
    other = TryEnterCriticalSection(&cs);
    if (other) LeaveCriticalSection(&cs);
  });
  EXPECT_TRUE(other);
  DeleteCriticalSection(&cs);
}

TEST(Sync, InterlockedAndThreadLocalSlots) {
  LONG v = 5;
  EXPECT_EQ(InterlockedIncrement(&v), 6);
  EXPECT_EQ(InterlockedDecrement(&v), 5);
  // Increment and decrement return the new value, while the exchanging calls return the old one:
  // here 5 is returned and v becomes 15.
  EXPECT_EQ(InterlockedExchangeAdd(&v, 10), 5);
  EXPECT_EQ(InterlockedExchange(&v, 1), 15);
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 2), 1) << "no match, unchanged";
  EXPECT_EQ(InterlockedCompareExchange(&v, 9, 1), 1);
  EXPECT_EQ(v, 9);

  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  EXPECT_TRUE(TlsSetValue(slot, &v));
  // Starts non-null, so that a null afterwards must have come from the other thread's empty slot.
  void* seen = &v;
  OnOtherThread([&] {
    seen = TlsGetValue(slot);
    TlsSetValue(slot, &slot);
  });
  EXPECT_EQ(seen, nullptr);
  EXPECT_EQ(TlsGetValue(slot), &v);
  EXPECT_TRUE(TlsFree(slot));
  EXPECT_FALSE(TlsSetValue(slot, &v));
}

TEST(Sync, NamedObjectsAreSharedInTheProcess) {
  HANDLE a = CreateEvent(NULL, TRUE, FALSE, "QuelboTestEvent");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_SUCCESS);
  HANDLE b = CreateEvent(NULL, TRUE, FALSE, "QuelboTestEvent");
  EXPECT_EQ(GetLastError(), (DWORD)ERROR_ALREADY_EXISTS);
  EXPECT_NE(a, b);
  SetEvent(a);
  EXPECT_EQ(WaitForSingleObject(b, 0), (DWORD)WAIT_OBJECT_0);
  // Event and mutex names share one space, so a name in use by an event cannot create a mutex.
  EXPECT_EQ(CreateMutex(NULL, FALSE, "QuelboTestEvent"), nullptr) << "another kind";
  CloseHandle(a);
  CloseHandle(b);
  EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "QuelboTestEvent"), nullptr) << "gone with its handles";
}

TEST(Sync, LockClasses) {
  // The arguments are initial state, then manual reset, the reverse of CreateEvent: this event
  // starts unset and stays set once signalled.
  CEvent ev(FALSE, TRUE);
  CMutex mutex;
  CSemaphore sem(1, 1);
  CCriticalSection cs;
  {
    CSingleLock lock(&sem, TRUE);
    EXPECT_TRUE(lock.IsLocked());
    CSingleLock again(&sem);
    EXPECT_FALSE(again.Lock(0));
  }
  EXPECT_EQ(WaitForSingleObject(sem, 0), (DWORD)WAIT_OBJECT_0) << "released by the scope";
  // Gives back the count that the check above took.
  ReleaseSemaphore(sem, 1, NULL);
  {
    CSingleLock lock(&cs, TRUE);
    EXPECT_TRUE(lock.IsLocked());
  }
  CSyncObject* objects[] = {&ev, &mutex};
  CMultiLock multi(objects, 2);
  // The mutex is free but the event is not set, so the wait-all must end without holding either.
  EXPECT_EQ(multi.Lock(10, TRUE), (DWORD)WAIT_TIMEOUT);
  EXPECT_FALSE(multi.IsLocked(1));
  ev.SetEvent();
  EXPECT_EQ(multi.Lock(INFINITE, TRUE), (DWORD)WAIT_OBJECT_0);
  EXPECT_TRUE(multi.IsLocked(0));
  EXPECT_TRUE(multi.IsLocked(1));
  multi.Unlock();
  EXPECT_FALSE(multi.IsLocked(1));
  DWORD other = 0;
  OnOtherThread([&] {
    other = WaitForSingleObject(mutex, 0);
    if (other == WAIT_OBJECT_0) ReleaseMutex(mutex);
  });
  EXPECT_EQ(other, (DWORD)WAIT_OBJECT_0) << "mutex released by Unlock";
}
