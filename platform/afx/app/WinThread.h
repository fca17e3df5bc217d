// CWinThread: a thread of the program. A worker thread runs one function; a user-interface
// thread (a class derived from CWinThread, made with AfxBeginThread(RUNTIME_CLASS(...)))
// runs InitInstance, then its own message pump (Run) with PreTranslateMessage and idle
// processing, then ExitInstance; it ends when its main window is destroyed.
#pragma once

#include "platform/afx/app/CmdTarget.h"
#include "platform/sys/threads/Thread.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
 public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

  CWnd* m_pMainWnd = nullptr;    // the window whose end ends the thread
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;     // the object deletes itself when the thread ends
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};
  AFX_THREADPROC m_pfnThreadProc = nullptr;
  LPVOID m_pThreadParams = nullptr;
  operator HANDLE() const { return m_hThread; }

  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  DWORD SuspendThread();
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual BOOL InitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
  virtual CWnd* GetMainWnd();
  virtual void Delete();
  // Thread messages (hwnd null) through the message map (ON_THREAD_MESSAGE).
  BOOL DispatchThreadMessageEx(MSG* msg);

  // Runs on the new thread: InitInstance, Run or ExitInstance, then the end of the thread.
  static DWORD WINAPI ThreadEntry(LPVOID pThread);
};

CWinThread* AfxGetThread();
CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
CWinThread* AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                           DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling thread of a CWinThread (its object deleted if bDelete and auto-delete).
[[noreturn]] void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);
void AfxPostQuitMessage(int nExitCode);
