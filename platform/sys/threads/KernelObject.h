// Kernel-object handles: threads, processes, events, mutexes, semaphores, open files and file
// searches are all objects behind a HANDLE. A handle is an entry in one process-wide table that
// holds a counted reference to its object; CloseHandle drops the entry, and the object lives
// until its last handle is closed and nobody uses it (a running thread keeps its own object).
// Handle values are small multiples of 4, never NULL nor INVALID_HANDLE_VALUE; a closed or
// foreign handle is refused with ERROR_INVALID_HANDLE instead of crashing.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/WinTypes.h"

#define DUPLICATE_CLOSE_SOURCE 0x00000001
#define DUPLICATE_SAME_ACCESS 0x00000002

class QKernelObject : public std::enable_shared_from_this<QKernelObject> {
 public:
  virtual ~QKernelObject() = default;
  QKernelObject(const QKernelObject&) = delete;
  QKernelObject& operator=(const QKernelObject&) = delete;

  // Waiting, with the layer's synchronisation lock held (see Wait.h).
  // Whether a wait by thread `tid` would be satisfied now.
  virtual bool IsSignalled(DWORD tid) const;
  // Takes the signal for a satisfied wait (an auto-reset event resets, a semaphore counts
  // down, a mutex becomes owned). Returns true when the object was an abandoned mutex.
  virtual bool Acquire(DWORD tid);

  // Whether CloseHandle may close handles of this kind (a file search needs FindClose).
  virtual bool ClosedByCloseHandle() const { return true; }

  // Threads waiting on this object, woken when it may have become signalled (guarded by the
  // synchronisation lock).
  std::vector<struct QWaiter*> waiters;

 protected:
  QKernelObject() = default;
};

// Enters an object into the handle table and returns its new handle (NULL when it is full).
HANDLE QAllocHandle(std::shared_ptr<QKernelObject> object);
// The object of a handle, or null (last error ERROR_INVALID_HANDLE). Pseudo-handles of the
// current thread resolve to it.
std::shared_ptr<QKernelObject> QLookupHandle(HANDLE handle);
template <class T>
std::shared_ptr<T> QLookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(QLookupHandle(handle));
}

BOOL CloseHandle(HANDLE handle);
// Closes a handle of any kind, also those that CloseHandle refuses (for FindClose and the like).
BOOL QCloseAnyHandle(HANDLE handle);
// Within this process only: another handle to the same object.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, LPHANDLE target,
                     DWORD desiredAccess, BOOL inheritHandle, DWORD options);
