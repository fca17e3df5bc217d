/*
 * Runs a subclass's Run on one thread at a time and joins it again. The thread handle marks a live
 * worker: Start refuses while it is set, and Stop clears it only after the wait.
 */
#include "core/base/WorkThread.h"

#include "platform/sys/sys.h"

CWorkThread::~CWorkThread() { Stop(); }

BOOL CWorkThread::Start(BOOL* pbRunning) {
  if (m_hThread) return FALSE;
  m_pStopEvent = new CEvent(FALSE, TRUE);  // manual reset: every wait sees the stop
  m_pbRunning = pbRunning;
  if (m_pbRunning) *m_pbRunning = TRUE;
  // Event, flag and state are ready before the thread exists, because Run may look at them at
  // once.
  m_dwState = STATE_RUNNING;
  m_hThread = CreateThread(NULL, 0, ThreadProc, this, 0, NULL);
  if (!m_hThread) {
    if (m_pbRunning) *m_pbRunning = FALSE;
    delete m_pStopEvent;
    m_pStopEvent = nullptr;
    m_dwState = STATE_IDLE;
    return FALSE;
  }
  return TRUE;
}

BOOL CWorkThread::Stop() {
  if (!m_hThread) return FALSE;
  if (m_pbRunning) *m_pbRunning = FALSE;
  if (m_pStopEvent) m_pStopEvent->SetEvent();
  m_dwState = STATE_STOPPING;
  WaitForSingleObject(m_hThread, INFINITE);
  CloseHandle(m_hThread);
  m_hThread = NULL;
  delete m_pStopEvent;
  m_pStopEvent = nullptr;
  return TRUE;
}

BOOL CWorkThread::WaitForStop(DWORD dwMilliseconds) const {
  // Without an event the answer is "stop", so a loop on this call ends.
  if (!m_pStopEvent) return TRUE;
  return WaitForSingleObject(m_pStopEvent->m_hObject, dwMilliseconds) == WAIT_OBJECT_0;
}

DWORD WINAPI CWorkThread::ThreadProc(LPVOID pParam) { return static_cast<CWorkThread*>(pParam)->Run(); }
