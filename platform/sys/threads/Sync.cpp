/*
 * Builds events, mutexes and semaphores on the shared handle table, and critical sections and
 * thread-local slots directly on standard and pthread primitives. The first three are created
 * through CreateNamed, which makes an object or hands out another handle to the one already under
 * that name. Their state changes look the object up by handle, take SyncLock() and, where a wait
 * could now succeed, wake the waiters, which recheck the state themselves. Critical sections and
 * slots use neither the handle table nor SyncLock().
 */
#include "platform/sys/threads/Sync.h"

#include <pthread.h>

#include <climits>
#include <bitset>
#include <map>
#include <string>

#include "platform/sys/process/LastError.h"
#include "platform/sys/threads/SyncInternal.h"

using namespace qsys;

namespace {

// Weak references let a name lapse with its object: once the last handle and user are gone, lock()
// returns null and the name counts as free.
struct NameTable {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<QKernelObject>> objects;
};

NameTable& Names() {
  static NameTable* t = new NameTable;
  return *t;
}

// A handle to the object named `name`, or to a new one from `make` when there is none.
template <class T, class Make>
HANDLE CreateNamed(LPCSTR name, Make make) {
  if (!name || !*name) {
    HANDLE h = QAllocHandle(make());
    if (h) SetLastError(ERROR_SUCCESS);
    return h;
  }
  NameTable& t = Names();
  std::lock_guard<std::mutex> g(t.lock);
  // A missing name gets an empty entry here, which reads the same as one whose object has died.
  // The table lock stays held until the new object is stored, so two threads creating one name
  // cannot both make it.
  auto& slot = t.objects[name];
  if (auto existing = slot.lock()) {
    // All kinds share one set of names, so a mutex cannot be created under a live event's name.
    if (!std::dynamic_pointer_cast<T>(existing)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return NULL;
    }
    HANDLE h = QAllocHandle(existing);
    if (h) SetLastError(ERROR_ALREADY_EXISTS);
    return h;
  }
  std::shared_ptr<QKernelObject> object = make();
  slot = object;
  HANDLE h = QAllocHandle(object);
  if (h) SetLastError(ERROR_SUCCESS);
  return h;
}

template <class T>
HANDLE OpenNamed(LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  NameTable& t = Names();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.objects.find(name);
  std::shared_ptr<QKernelObject> existing = it == t.objects.end() ? nullptr : it->second.lock();
  if (!existing) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return NULL;
  }
  if (!std::dynamic_pointer_cast<T>(existing)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return NULL;
  }
  return QAllocHandle(existing);
}

}  // namespace

HANDLE CreateEvent(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name) {
  return CreateNamed<EventObject>(name, [&] {
    return std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
  });
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) { return OpenNamed<EventObject>(name); }

namespace {
template <class Fn>
BOOL WithEvent(HANDLE h, Fn fn) {
  auto e = QLookupHandleAs<EventObject>(h);
  // The lookup sets an error for a bad handle but not for an object of another kind, so it is set
  // here for both.
  if (!e) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(SyncLock());
  fn(*e);
  return TRUE;
}
}  // namespace

BOOL SetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) {
    e.signalled = true;
    WakeWaiters(&e);
  });
}

BOOL ResetEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) { e.signalled = false; });
}

BOOL PulseEvent(HANDLE event) {
  return WithEvent(event, [](EventObject& e) {
    // Waiters get the pulse on their own lists, so the flag can be cleared before they run; with
    // nobody waiting the pulse is lost.
    PulseWaiters(&e, e.manualReset);
    e.signalled = false;
  });
}

HANDLE CreateMutex(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCSTR name) {
  bool created = false;
  HANDLE h = CreateNamed<MutexObject>(name, [&] {
    created = true;
    return std::make_shared<MutexObject>();
  });
  // Only a mutex made by this call is taken; an existing one is left as it is. The error from
  // CreateNamed is put back afterwards, since callers read it to tell the two cases apart.
  if (h && created && initialOwner) {
    DWORD error = GetLastError();
    auto m = QLookupHandleAs<MutexObject>(h);
    std::lock_guard<std::mutex> g(SyncLock());
    m->Acquire(GetCurrentThreadId());
    SetLastError(error);
  }
  return h;
}

HANDLE OpenMutex(DWORD, BOOL, LPCSTR name) { return OpenNamed<MutexObject>(name); }

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = QLookupHandleAs<MutexObject>(mutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(SyncLock());
  if (m->owner != GetCurrentThreadId() || m->count == 0) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  // A mutex taken three times needs three releases; only the last clears the owner and lets other
  // threads in.
  if (--m->count == 0) {
    m->owner = 0;
    WakeWaiters(m.get());
  }
  return TRUE;
}

HANDLE CreateSemaphore(LPSECURITY_ATTRIBUTES, LONG initialCount, LONG maximumCount, LPCSTR name) {
  if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return NULL;
  }
  return CreateNamed<SemaphoreObject>(name, [&] {
    return std::make_shared<SemaphoreObject>(initialCount, maximumCount);
  });
}

HANDLE OpenSemaphore(DWORD, BOOL, LPCSTR name) { return OpenNamed<SemaphoreObject>(name); }

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LPLONG previousCount) {
  auto s = QLookupHandleAs<SemaphoreObject>(semaphore);
  if (!s) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (releaseCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(SyncLock());
  // Subtracting avoids overflow, as count never passes maximum. With maximum 5 and count 3,
  // releasing 3 exceeds the 2 left and changes nothing.
  if (releaseCount > s->maximum - s->count) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  if (previousCount) *previousCount = s->count;
  s->count += releaseCount;
  WakeWaiters(s.get());
  return TRUE;
}

// ---- critical sections ----------------------------------------------------------------------

namespace {
std::recursive_mutex* LockOf(LPCRITICAL_SECTION s) { return static_cast<std::recursive_mutex*>(s->lock); }

// Call with the section's lock held, which guards these plain fields. LockCount starts at -1, so
// one entry gives LockCount 0 and RecursionCount 1, a nested one 1 and 2.
void NoteEntered(LPCRITICAL_SECTION s) {
  s->OwningThread = reinterpret_cast<HANDLE>((ULONG_PTR)GetCurrentThreadId());
  ++s->RecursionCount;
  ++s->LockCount;
}
}  // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section) {
  section->lock = new std::recursive_mutex;
  section->LockCount = -1;
  section->RecursionCount = 0;
  section->OwningThread = NULL;
  section->SpinCount = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount) {
  InitializeCriticalSection(section);
  section->SpinCount = spinCount;
  return TRUE;
}

void EnterCriticalSection(LPCRITICAL_SECTION section) {
  LockOf(section)->lock();
  NoteEntered(section);
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  if (!LockOf(section)->try_lock()) return FALSE;
  NoteEntered(section);
  return TRUE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section) {
  // The fields are updated before unlocking, since the next owner may write them at once.
  --section->LockCount;
  if (--section->RecursionCount == 0) section->OwningThread = NULL;
  LockOf(section)->unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete LockOf(section);
  section->lock = nullptr;
}

// ---- thread-local slots ---------------------------------------------------------------------

namespace {
std::mutex g_tlsLock;
// Marks the keys handed out by TlsAlloc, so that a pthread key created elsewhere is refused as an
// index.
std::bitset<PTHREAD_KEYS_MAX> g_tlsUsed;

bool TlsValid(DWORD index) {
  std::lock_guard<std::mutex> g(g_tlsLock);
  return index < PTHREAD_KEYS_MAX && g_tlsUsed[index];
}
}  // namespace

DWORD TlsAlloc() {
  pthread_key_t key;
  if (pthread_key_create(&key, nullptr) != 0 || key >= PTHREAD_KEYS_MAX) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return TLS_OUT_OF_INDEXES;
  }
  std::lock_guard<std::mutex> g(g_tlsLock);
  g_tlsUsed[key] = true;
  return key;
}

LPVOID TlsGetValue(DWORD index) {
  if (!TlsValid(index)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return pthread_getspecific(index);
}

BOOL TlsSetValue(DWORD index, LPVOID value) {
  if (!TlsValid(index) || pthread_setspecific(index, value) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

BOOL TlsFree(DWORD index) {
  {
    std::lock_guard<std::mutex> g(g_tlsLock);
    if (index >= PTHREAD_KEYS_MAX || !g_tlsUsed[index]) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // Cleared before the key is deleted: in the other order TlsAlloc on another thread could
    // receive the same key and mark it, and this line would then erase that mark.
    g_tlsUsed[index] = false;
  }
  pthread_key_delete(index);
  return TRUE;
}
