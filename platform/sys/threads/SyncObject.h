// The class library's synchronisation objects over the handle functions. Lock() returns TRUE
// when the object was taken (also when a mutex was abandoned), FALSE on a time-out or failure.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/sys/threads/Sync.h"

class CSyncObject {
 public:
  explicit CSyncObject(LPCSTR name);
  virtual ~CSyncObject();
  CSyncObject(const CSyncObject&) = delete;
  CSyncObject& operator=(const CSyncObject&) = delete;

  operator HANDLE() const { return m_hObject; }
  virtual BOOL Lock(DWORD timeout = INFINITE);
  virtual BOOL Unlock() = 0;
  virtual BOOL Unlock(LONG /*count*/, LPLONG /*previousCount*/ = NULL) { return TRUE; }

  HANDLE m_hObject = NULL;
};

class CEvent : public CSyncObject {
 public:
  explicit CEvent(BOOL initiallyOwn = FALSE, BOOL manualReset = FALSE, LPCSTR name = NULL,
                  LPSECURITY_ATTRIBUTES attributes = NULL);
  BOOL SetEvent() { return ::SetEvent(m_hObject); }
  BOOL PulseEvent() { return ::PulseEvent(m_hObject); }
  BOOL ResetEvent() { return ::ResetEvent(m_hObject); }
  BOOL Unlock() override { return TRUE; }
  using CSyncObject::Unlock;
};

class CMutex : public CSyncObject {
 public:
  explicit CMutex(BOOL initiallyOwn = FALSE, LPCSTR name = NULL,
                  LPSECURITY_ATTRIBUTES attributes = NULL);
  BOOL Unlock() override { return ::ReleaseMutex(m_hObject); }
  using CSyncObject::Unlock;
};

class CSemaphore : public CSyncObject {
 public:
  explicit CSemaphore(LONG initialCount = 1, LONG maxCount = 1, LPCSTR name = NULL,
                      LPSECURITY_ATTRIBUTES attributes = NULL);
  BOOL Unlock() override { return Unlock(1, NULL); }
  BOOL Unlock(LONG count, LPLONG previousCount = NULL) override {
    return ::ReleaseSemaphore(m_hObject, count, previousCount);
  }
};

// Not a kernel object: m_hObject stays NULL; Lock ignores the time-out and waits.
class CCriticalSection : public CSyncObject {
 public:
  CCriticalSection();
  ~CCriticalSection() override;
  operator CRITICAL_SECTION*() { return &m_sect; }
  BOOL Lock() {
    ::EnterCriticalSection(&m_sect);
    return TRUE;
  }
  BOOL Lock(DWORD) override { return Lock(); }
  BOOL Unlock() override {
    ::LeaveCriticalSection(&m_sect);
    return TRUE;
  }
  using CSyncObject::Unlock;

  CRITICAL_SECTION m_sect;
};
