/*
 * The event, mutex and semaphore constructors each create a kernel object and keep its handle in
 * m_hObject, which the base class waits on in Lock and closes in its destructor. The critical
 * section leaves that handle NULL and manages m_sect instead.
 */
#include "platform/sys/threads/SyncObject.h"

#include "platform/sys/threads/KernelObject.h"
#include "platform/sys/threads/Wait.h"

CSyncObject::CSyncObject(LPCSTR) {}

CSyncObject::~CSyncObject() {
  if (m_hObject) CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD timeout) {
  DWORD r = WaitForSingleObject(m_hObject, timeout);
  return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

CEvent::CEvent(BOOL initiallyOwn, BOOL manualReset, LPCSTR name, LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name) {
  // initiallyOwn is passed as the initial state: TRUE makes the event start signalled.
  m_hObject = CreateEvent(attributes, manualReset, initiallyOwn, name);
}

CMutex::CMutex(BOOL initiallyOwn, LPCSTR name, LPSECURITY_ATTRIBUTES attributes) : CSyncObject(name) {
  m_hObject = CreateMutex(attributes, initiallyOwn, name);
}

CSemaphore::CSemaphore(LONG initialCount, LONG maxCount, LPCSTR name,
                       LPSECURITY_ATTRIBUTES attributes)
    : CSyncObject(name) {
  m_hObject = CreateSemaphore(attributes, initialCount, maxCount, name);
}

CCriticalSection::CCriticalSection() : CSyncObject(NULL) { InitializeCriticalSection(&m_sect); }
CCriticalSection::~CCriticalSection() { DeleteCriticalSection(&m_sect); }
