// Waits on several synchronisation objects at once (all of them, or the first that comes) and
// remembers which it holds; unlocks them on destruction.
#pragma once

#include "platform/sys/threads/SyncObject.h"

class CMultiLock {
 public:
  CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock = FALSE);
  ~CMultiLock();
  CMultiLock(const CMultiLock&) = delete;
  CMultiLock& operator=(const CMultiLock&) = delete;

  // Returns the wait's result: WAIT_OBJECT_0 + i, WAIT_ABANDONED_0 + i, WAIT_TIMEOUT, or with a
  // wake mask WAIT_OBJECT_0 + count when input arrived (see Wait.h).
  DWORD Lock(DWORD timeout = INFINITE, BOOL waitForAll = TRUE, DWORD wakeMask = 0);
  BOOL Unlock();
  BOOL Unlock(LONG count, LPLONG previousCount = NULL);
  BOOL IsLocked(DWORD index);

 protected:
  CSyncObject* const* m_ppObjectArray;
  HANDLE* m_pHandleArray;
  BOOL* m_bLockedArray;
  DWORD m_dwCount;
};
