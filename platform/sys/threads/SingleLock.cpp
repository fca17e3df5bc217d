/*
 * Tracks whether one sync object is held, so that repeated Lock calls take it once and Unlock
 * releases it only when held.
 */
#include "platform/sys/threads/SingleLock.h"

CSingleLock::CSingleLock(CSyncObject* object, BOOL initialLock)
    : m_pObject(object), m_hObject(object ? object->m_hObject : NULL) {
  if (initialLock) Lock();
}

BOOL CSingleLock::Lock(DWORD timeout) {
  if (!m_pObject || m_bAcquired) return m_bAcquired;
  m_bAcquired = m_pObject->Lock(timeout);
  return m_bAcquired;
}

BOOL CSingleLock::Unlock() {
  // A failed release keeps the flag set, and the result is then FALSE.
  if (m_bAcquired && m_pObject) m_bAcquired = !m_pObject->Unlock();
  return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG count, LPLONG previousCount) {
  if (m_bAcquired && m_pObject) m_bAcquired = !m_pObject->Unlock(count, previousCount);
  return !m_bAcquired;
}
