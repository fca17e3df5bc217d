// Worker threads and user-interface threads with their own windows and pump.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"

namespace {

// A worker thread is checked by its exit code, a user-interface thread by the messages it answers.
// The latter creates its window in InitInstance, publishes the handle and signals g_ready; the
// test waits for that before it sends anything. Closing the window then ends the pump, and
// ExitInstance supplies the exit code. Results cross between the threads in atomics.
constexpr UINT kAsk = WM_USER + 20;
constexpr UINT kThreadNote = WM_APP + 3;

UINT Worker(LPVOID param) {
  auto* seen = static_cast<std::atomic<CWinThread*>*>(param);
  seen->store(AfxGetThread());
  return 42;
}

TEST(AfxThread, WorkerRunsItsFunctionAndEnds) {
  std::atomic<CWinThread*> seen{nullptr};
  // Starting suspended leaves time to clear m_bAutoDelete before the thread runs; otherwise the
  // object could delete itself while the test still uses its handle.
  CWinThread* thread = AfxBeginThread(Worker, &seen, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 42u);
  EXPECT_EQ(seen.load(), thread);
  EXPECT_NE(thread->m_nThreadID, GetCurrentThreadId());
  delete thread;
}

class CThreadWnd : public CWnd {
 protected:
  // Adding the current thread id to wParam proves which thread ran the handler.
  afx_msg LRESULT OnAsk(WPARAM wParam, LPARAM) { return LRESULT(GetCurrentThreadId()) + LRESULT(wParam); }
  afx_msg void OnClose() { DestroyWindow(); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThreadWnd, CWnd)
  ON_MESSAGE(kAsk, OnAsk)
  ON_WM_CLOSE()
END_MESSAGE_MAP()

std::atomic<HWND> g_threadWindow{nullptr};
std::atomic<int> g_notes{0};
std::atomic<int> g_exitInstance{0};
// A manual-reset event, set once the window exists.
HANDLE g_ready = nullptr;

class CUiThread : public CWinThread {
  DECLARE_DYNCREATE(CUiThread)
 public:
  BOOL InitInstance() override {
    auto* wnd = new CThreadWnd;
    if (!wnd->CreateEx(0, AfxRegisterWndClass(0), "ui thread", WS_POPUP, 0, 0, 60, 60, nullptr, nullptr)) return FALSE;
    m_pMainWnd = wnd;
    // The handle is stored before the event is set, so whoever wakes from the wait finds it filled
    // in.
    g_threadWindow = wnd->m_hWnd;
    SetEvent(g_ready);
    return TRUE;
  }
  int ExitInstance() override {
    delete m_pMainWnd;  // already destroyed; only the object is left
    ++g_exitInstance;
    // This return value becomes the thread's exit code.
    return 5;
  }

 protected:
  // Summing wParam shows that both notes arrived: 3 and 4 make 7.
  afx_msg void OnNote(WPARAM wParam, LPARAM) { g_notes += int(wParam); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CUiThread, CWinThread)

BEGIN_MESSAGE_MAP(CUiThread, CWinThread)
  ON_THREAD_MESSAGE(kThreadNote, OnNote)
END_MESSAGE_MAP()

TEST(AfxThread, UserInterfaceThreadAnswersCrossThreadSendsAndEndsWithItsWindow) {
  g_ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CUiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(g_ready, 5000), WAIT_OBJECT_0);
  HWND hwnd = g_threadWindow;
  ASSERT_NE(hwnd, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), thread->m_nThreadID);

  // The window's handler runs on its own thread; the sender waits for the answer.
  EXPECT_EQ(SendMessage(hwnd, kAsk, 1, 0), LRESULT(thread->m_nThreadID) + 1);
  // Thread messages reach the thread's message map.
  EXPECT_TRUE(thread->PostThreadMessage(kThreadNote, 3, 0));
  // Both notes are posted ahead of WM_CLOSE, so they are handled before the pump ends.
  EXPECT_TRUE(thread->PostThreadMessage(kThreadNote, 4, 0));
  // The main window's end ends the thread's pump.
  PostMessage(hwnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeThread(thread->m_hThread, &code);
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(g_notes.load(), 7);
  EXPECT_EQ(g_exitInstance.load(), 1);
  EXPECT_FALSE(IsWindow(hwnd));
  // With m_bAutoDelete off, the test owns the object and deletes it after the thread has ended.
  delete thread;
  CloseHandle(g_ready);
}

}  // namespace
