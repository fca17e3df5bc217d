/*
 * Starts threads and runs their message loops. AfxBeginThread makes the object and creates its
 * system thread suspended; ThreadEntry then runs on the new thread, enters the object in the
 * per-thread state, and calls either the worker function or InitInstance, Run and ExitInstance.
 * The free functions find the current object through that state, so they see it only between its
 * entry and its removal at the end. Within Run, PumpMessage fetches into m_msgCur, which the
 * translation, the idle test and finally ExitInstance read. A lost main window posts the quit
 * message that ends the loop.
 */
#include "platform/afx/app/WinThread.h"

#include "platform/afx/app/AfxState.h"
#include "platform/afx/app/WinApp.h"
#include "platform/platform.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread* AfxGetThread() { return AfxGetThreadState()->m_pThread; }

// A thread without a CWinThread object of its own falls back on the application's main window.
// GetMainWnd prefers m_pActiveWnd, so the result can differ from m_pMainWnd.
CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  if (!thread) thread = AfxGetApp();
  return thread ? thread->GetMainWnd() : nullptr;
}

// Clears the pointers to a window that is going away, so that nobody uses them afterwards, and
// ends the message loop if it was the main one. Only the calling thread's object is looked at, so
// this must run on the thread that owns the window.
void AfxMainWndGone(CWnd* pWnd) {
  CWinThread* thread = AfxGetThread();
  if (!thread) return;
  if (thread->m_pMainWnd == pWnd) {
    thread->m_pMainWnd = nullptr;
    AfxPostQuitMessage(0);
  }
  if (thread->m_pActiveWnd == pWnd) thread->m_pActiveWnd = nullptr;
}

void AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
  AFX_THREAD_STATE* state = AfxGetThreadState();
  // The destructor may run on a different thread, whose state names another object; that entry
  // must stay.
  if (state->m_pThread == this) state->m_pThread = nullptr;
}

// After this call the object may no longer exist, so callers must not touch it again. With
// m_bAutoDelete FALSE it lives on and belongs to whoever made it.
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  DWORD id = 0;
  // Started suspended so that the handle and id are in place before the thread runs.
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &ThreadEntry, this, CREATE_SUSPENDED, &id);
  if (!m_hThread) return FALSE;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

DWORD WINAPI CWinThread::ThreadEntry(LPVOID p) {
  auto* thread = static_cast<CWinThread*>(p);
  // Entered before any of the thread's own code runs, since AfxGetThread and the message functions
  // built on it depend on it.
  AfxGetThreadState()->m_pThread = thread;
  UINT exitCode = 0;
  try {
    // A worker function takes the place of the whole InitInstance, Run and ExitInstance sequence,
    // and its result is the exit code.
    if (thread->m_pfnThreadProc) {
      exitCode = thread->m_pfnThreadProc(thread->m_pThreadParams);
    } else if (thread->InitInstance()) {
      exitCode = UINT(thread->Run());
    } else {
      // A thread that could not start ends with its main window (if InitInstance left one).
      if (thread->m_pMainWnd && ::IsWindow(thread->m_pMainWnd->m_hWnd)) thread->m_pMainWnd->DestroyWindow();
      exitCode = UINT(thread->ExitInstance());
    }
  } catch (CException* e) {
    // An exception that gets this far ends the thread with exit code 0xFFFFFFFF, without a further
    // call to ExitInstance. The exception object is deleted here once its text is logged.
    char text[256] = "";
    e->GetErrorMessage(text, sizeof text);
    AfxLogException("CWinThread", text);
    e->Delete();
    exitCode = UINT(-1);
  }
  // The state is cleared first because Delete may free the object; the exit code is in a local and
  // outlives it.
  AfxGetThreadState()->m_pThread = nullptr;
  thread->Delete();
  return exitCode;
}

// Does the closing steps of ThreadEntry itself, since control does not return there. ExitInstance
// is not called.
void AfxEndThread(UINT nExitCode, BOOL bDelete) {
  if (CWinThread* thread = AfxGetThread()) {
    AfxGetThreadState()->m_pThread = nullptr;
    if (bDelete) thread->Delete();
  }
  ::ExitThread(nExitCode);
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
DWORD CWinThread::SuspendThread() { return ::SuspendThread(m_hThread); }
DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }
BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  return ::PostThreadMessage(m_nThreadID, message, wParam, lParam);
}

BOOL CWinThread::InitInstance() { return FALSE; }  // a user-interface thread must override it

CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  return m_pMainWnd;
}

// When Run calls this, m_msgCur holds the WM_QUIT just fetched, whose wParam is the code given to
// AfxPostQuitMessage: posting 3 returns 3. If no message was ever fetched, m_msgCur is still
// zeroed and the result is 0.
int CWinThread::ExitInstance() { return int(m_msgCur.wParam); }

// The -1 for WM_CREATE makes the creation of the window fail; other messages count as handled with
// 0. The exception is only read here and not deleted.
LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg) {
  char text[256] = "";
  e->GetErrorMessage(text, sizeof text);
  AfxLogException("message handler", text);
  return pMsg && pMsg->message == WM_CREATE ? -1 : 0;
}

// TRUE means that the map had an entry for the message; what the handler itself returned is not
// looked at.
BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  const AFX_MSGMAP_ENTRY* entry = AfxFindMessageMapEntry(GetMessageMap(), pMsg->message, 0, 0);
  if (!entry) return FALSE;
  AFX_MSGCALL call;
  call.message = pMsg->message;
  call.wParam = pMsg->wParam;
  call.lParam = pMsg->lParam;
  entry->pfn(this, call);
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  // Thread messages come first because they have no window that DispatchMessage could deliver them
  // to.
  if (!pMsg->hwnd && DispatchThreadMessageEx(pMsg)) return TRUE;
  CWnd* main = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(AfxHwndOf(main), pMsg)) return TRUE;
  // A modeless window outside the main window still gets the main window's keys.
  if (main && pMsg->hwnd) {
    HWND top = pMsg->hwnd;
    for (HWND h = ::GetParent(top); h; h = ::GetParent(h)) top = h;
    // If the topmost parent is the main window, the walk above has already offered it the message.
    // For a key typed in a separate tool window, top is that window, so the main window is asked
    // here.
    if (top != main->m_hWnd) return main->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL AfxPreTranslateMessage(MSG* pMsg) {
  if (CWinThread* thread = AfxGetThread()) return thread->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL AfxPumpMessage() {
  if (CWinThread* thread = AfxGetThread()) {
    BOOL result = thread->PumpMessage();
    // The thread object keeps its own current message; the copy lets code that reads the thread
    // state see the same one.
    AfxGetThreadState()->m_msgCur = thread->m_msgCur;
    return result;
  }
  MSG& msg = AfxGetThreadState()->m_msgCur;
  if (::GetMessage(&msg, nullptr, 0, 0) <= 0) return FALSE;
  if (msg.message != WM_KICKIDLE && !AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
  }
  return TRUE;
}

BOOL CWinThread::PumpMessage() {
  // GetMessage gives 0 for WM_QUIT and -1 for an error, and either one ends the loop.
  if (::GetMessage(&m_msgCur, nullptr, 0, 0) <= 0) return FALSE;
  // WM_KICKIDLE is taken from the queue but goes to no window.
  if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessage(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxIsIdleMessage(pMsg); }

// A count of 0 does both parts, a negative one only the command update, a positive one only the
// clean-up. As 0 returns FALSE, Run makes a single idle call each time the queue falls empty,
// unless an override asks for more.
BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    // Command-update of the main window's bars and controls.
    if (CWnd* main = m_pMainWnd; main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd) && !::IsIconic(main->m_hWnd)) {
      AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
      main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
    // Then the thread's other frames (MDI frames, floating frames) and their bars.
    AfxIdleUpdateFrames(m_pMainWnd);
  }
  if (lCount >= 0) {
    // Temporary wrappers made while handling messages are no longer referenced.
    AfxLockTempMaps();
    AfxUnlockTempMaps(TRUE);
  }
  return lCount < 0;
}

int CWinThread::Run() {
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // Idle work is done only while the queue is empty. An OnIdle that keeps returning TRUE is
    // called with 0, 1, 2 and so on until a message arrives; after FALSE, PumpMessage waits in
    // GetMessage without using the processor.
    while (bIdle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(lIdleCount++)) bIdle = FALSE;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      // Only a message that counts for idle work starts the count again at 0, so the others do not
      // set off another round of command updates.
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// Starts a thread object: suspended first, so that its priority is set before it runs.
static CWinThread* StartThread(CWinThread* thread, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                               LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // The flag is forced on so that CreateThread does not resume the thread itself. The object is
  // owned here until the thread exists, and is deleted if that fails.
  if (!thread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    delete thread;
    return nullptr;
  }
  thread->SetThreadPriority(nPriority);
  // Once the thread runs, an auto-deleting object may be gone at any time. A caller that wants to
  // keep the pointer passes CREATE_SUSPENDED, clears m_bAutoDelete and then resumes the thread.
  if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
  return thread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  if (!pfnThreadProc) return nullptr;
  return StartThread(new CWinThread(pfnThreadProc, pParam), nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}

CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
  // The class is checked before an object is made, because the static_cast below checks nothing.
  if (!pThreadClass || !pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread))) return nullptr;
  auto* thread = static_cast<CWinThread*>(pThreadClass->CreateObject());
  if (!thread) return nullptr;
  return StartThread(thread, nPriority, nStackSize, dwCreateFlags, lpSecurityAttrs);
}
