// The base of an object that owns at most one worker thread, with a stop event that the
// worker watches and `Stop`, which ends the worker and waits for it.
#pragma once

#include "platform/base/base.h"

class CEvent;

class CWorkThread {
 public:
  enum { STATE_IDLE = 0, STATE_RUNNING = 1, STATE_STOPPING = 3 };

  CWorkThread() = default;
  CWorkThread(const CWorkThread&) = delete;
  CWorkThread& operator=(const CWorkThread&) = delete;
  // Stops a running worker first. A subclass whose Run uses its own members stops the
  // worker in its own destructor, before those members are gone.
  virtual ~CWorkThread();

  // 0 when no thread is running. Otherwise clears the caller's running flag, signals the
  // stop event, marks the state stopping, waits for the thread without time limit, closes
  // the thread and deletes the event; 1.
  virtual BOOL Stop();

  DWORD GetState() const { return m_dwState; }
  BOOL IsRunning() const { return m_hThread != NULL; }

 protected:
  // Starts `Run` on a new thread; `pbRunning` (may be null) is set TRUE now and cleared by
  // Stop. FALSE when a worker already runs or the thread cannot be made.
  BOOL Start(BOOL* pbRunning);
  // The worker's body, on the worker thread.
  virtual DWORD Run() { return 0; }
  // Waits up to `dwMilliseconds` for the stop event; TRUE when a stop was asked for.
  BOOL WaitForStop(DWORD dwMilliseconds) const;

  DWORD m_dwValue = 0;
  CEvent* m_pStopEvent = nullptr;  // owned
  HANDLE m_hThread = NULL;
  DWORD m_dwState = STATE_IDLE;
  BOOL* m_pbRunning = nullptr;  // the caller's running flag

 private:
  static DWORD WINAPI ThreadProc(LPVOID pParam);
};
