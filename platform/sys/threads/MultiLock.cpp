/*
 * Collects the handles of several sync objects, waits on them in one call and keeps a flag per
 * object for what the wait took. Lock sets the flags from the wait's result, both Unlock forms
 * release flagged objects only, and the destructor calls Unlock. The caller's pointer array is
 * kept, not copied, so it must outlive this object.
 */
#include "platform/sys/threads/MultiLock.h"

#include "platform/sys/threads/Wait.h"

CMultiLock::CMultiLock(CSyncObject* objects[], DWORD count, BOOL initialLock)
    : m_ppObjectArray(objects),
      m_pHandleArray(new HANDLE[count ? count : 1]),
      m_bLockedArray(new BOOL[count ? count : 1]),
      m_dwCount(count) {
  for (DWORD i = 0; i < count; ++i) {
    m_pHandleArray[i] = objects[i]->m_hObject;
    m_bLockedArray[i] = FALSE;
  }
  if (initialLock) Lock();
}

CMultiLock::~CMultiLock() {
  Unlock();
  delete[] m_pHandleArray;
  delete[] m_bLockedArray;
}

DWORD CMultiLock::Lock(DWORD timeout, BOOL waitForAll, DWORD wakeMask) {
  DWORD r;
  QMsgWaitFunction msgWait = QGetMsgWaitFunction();
  if (wakeMask && msgWait)
    r = msgWait(m_dwCount, m_pHandleArray, waitForAll, timeout, wakeMask);
  else
    r = WaitForMultipleObjects(m_dwCount, m_pHandleArray, waitForAll, timeout);
  // With 3 objects and no wait-all, result 1 flags only index 1; result 3 from a message wait, a
  // timeout or a failure flags none.
  if (r < WAIT_OBJECT_0 + m_dwCount) {
    if (waitForAll)
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
    else
      m_bLockedArray[r - WAIT_OBJECT_0] = TRUE;
  } else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + m_dwCount) {
    if (waitForAll)
      for (DWORD i = 0; i < m_dwCount; ++i) m_bLockedArray[i] = TRUE;
    else
      m_bLockedArray[r - WAIT_ABANDONED_0] = TRUE;
  }
  return r;
}

BOOL CMultiLock::Unlock() {
  // A failed Unlock leaves the flag set, so a later call tries that object again.
  for (DWORD i = 0; i < m_dwCount; ++i)
    if (m_bLockedArray[i]) m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock();
  return TRUE;
}

BOOL CMultiLock::Unlock(LONG count, LPLONG previousCount) {
  BOOL ok = TRUE;
  for (DWORD i = 0; i < m_dwCount; ++i) {
    if (m_bLockedArray[i]) {
      m_bLockedArray[i] = !m_ppObjectArray[i]->Unlock(count, previousCount);
      if (m_bLockedArray[i]) ok = FALSE;
    }
  }
  return ok;
}

BOOL CMultiLock::IsLocked(DWORD index) { return index < m_dwCount && m_bLockedArray[index]; }
