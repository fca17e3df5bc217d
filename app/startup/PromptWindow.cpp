/*
 * Shows prompts in one window that lives on its own thread. The first ShowPromptWindowText starts
 * the thread and leaves the text in s_strPending; InitInstance makes the window with it, and later
 * calls set the text on that window. The window and the thread each clear their shared pointer
 * under s_lock when they go, so a prompt after ClosePromptWindow starts a new thread.
 */
#include "app/startup/PromptWindow.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex s_lock;  // guards everything below
CString s_strPending;
COpenPromptThread* s_pThread = nullptr;
HWND s_hMainWnd = nullptr;  // remembered on first use
// Atomic because InitInstance reads it without holding s_lock.
std::atomic<DWORD> s_dwDelay{1000};
// Asks the window, on its own thread, to go (which ends the thread).
constexpr UINT WM_END_PROMPT = WM_USER + 100;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window

BEGIN_MESSAGE_MAP(CStandInPromptWindow, CWnd)
  ON_WM_PAINT()
  ON_WM_CLOSE()
  ON_MESSAGE(WM_END_PROMPT, OnEndPrompt)
END_MESSAGE_MAP()

BOOL CStandInPromptWindow::Create(LPCSTR pszText) {
  // Made without WS_VISIBLE, so it stays hidden until ShowPrompt.
  return CreateEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, AfxRegisterWndClass(0), pszText ? pszText : "",
                  WS_POPUP | WS_CAPTION | WS_SYSMENU, CRect(0, 0, 320, 160), nullptr, 0);
}

void CStandInPromptWindow::SetPromptText(LPCSTR pszText) {
  SetWindowText(pszText ? pszText : "");
  // The new caption redraws by itself, but the body is painted from the same text and has to be
  // invalidated.
  Invalidate();
}

BOOL CStandInPromptWindow::ShowPrompt() {
  if (GetPromptText().IsEmpty()) return FALSE;
  // Shown without activation, so the user's typing stays in the window that has the focus.
  ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}

CString CStandInPromptWindow::GetPromptText() const {
  CString text;
  if (GetSafeHwnd()) GetWindowText(text);
  return text;
}

void CStandInPromptWindow::OnPaint() {
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  rect.DeflateRect(8, 8);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(GetPromptText(), &rect, DT_WORDBREAK);
}

// Closing only hides the window; it and its thread stay for the next prompt.
void CStandInPromptWindow::OnClose() { ShowWindow(SW_HIDE); }

// A window can be destroyed only by the thread that made it, which is why ClosePromptWindow posts
// a message instead of calling DestroyWindow.
LRESULT CStandInPromptWindow::OnEndPrompt(WPARAM, LPARAM) {
  DestroyWindow();
  return 0;
}

// The last call the window gets. The shared pointer is cleared before the object is deleted, so
// nobody can pick up a dead window under the lock.
void CStandInPromptWindow::PostNcDestroy() {
  {
    std::lock_guard<std::mutex> lock(s_lock);
    if (s_pThread && s_pThread->m_pPromptWnd == this) s_pThread->m_pPromptWnd = nullptr;
  }
  delete this;
}

// ---------------------------------------------------------------------------------------------
// The thread

IMPLEMENT_DYNCREATE(COpenPromptThread, CWinThread)

COpenPromptThread::~COpenPromptThread() {
  std::lock_guard<std::mutex> lock(s_lock);
  if (s_pThread == this) s_pThread = nullptr;
}

BOOL COpenPromptThread::InitInstance() {
  auto* pWnd = new CStandInPromptWindow;
  {
    std::lock_guard<std::mutex> lock(s_lock);
    // Making the window and emptying s_strPending happen under one lock. If A starts the thread
    // and B arrives before this point, B has replaced A and the window is made with B; after it, B
    // finds m_pPromptWnd set and goes straight to the window.
    if (!pWnd->Create(s_strPending)) {
      delete pWnd;
      // FALSE ends the thread, and its destructor then clears s_pThread, so the next prompt tries
      // again.
      return FALSE;
    }
    m_pPromptWnd = pWnd;
    s_strPending.Empty();
  }
  pWnd->CenterWindow();
  ::Sleep(s_dwDelay);
  // MFC quits a thread's message loop when its main window is destroyed; WM_END_PROMPT relies on
  // this to end the thread.
  m_pMainWnd = pWnd;
  pWnd->ShowPrompt();
  return TRUE;
}

// ---------------------------------------------------------------------------------------------

void ShowPromptWindowText(LPCSTR pszText) {
  CStandInPromptWindow* pWnd = nullptr;
  CString text;
  {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_hMainWnd && AfxGetMainWnd()) s_hMainWnd = AfxGetMainWnd()->GetSafeHwnd();
    s_strPending = pszText ? pszText : "";
    if (!s_pThread) {
      // Created suspended, so the thread runs only once s_pThread points to it. If the start
      // fails, s_pThread stays null and the next prompt starts over.
      s_pThread = static_cast<COpenPromptThread*>(
          AfxBeginThread(RUNTIME_CLASS(COpenPromptThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED));
      if (s_pThread) s_pThread->ResumeThread();
      return;
    }
    if (!s_pThread->m_pPromptWnd) return;  // the thread takes the text when it makes the window
    pWnd = s_pThread->m_pPromptWnd;
    // The text is copied so that it can be sent after the lock is released: the send waits for the
    // prompt thread, which itself takes s_lock when its window goes.
    text = s_strPending;
    s_strPending.Empty();
  }
  // The window belongs to the prompt thread: the text goes to it by a message.
  pWnd->SetPromptText(text);
  if (!pWnd->IsWindowVisible()) pWnd->ShowPrompt();
}

CString GetPromptWindowText() {
  std::lock_guard<std::mutex> lock(s_lock);
  return s_pThread && s_pThread->m_pPromptWnd ? s_pThread->m_pPromptWnd->GetPromptText() : CString();
}

BOOL IsPromptWindowVisible() {
  std::lock_guard<std::mutex> lock(s_lock);
  return s_pThread && s_pThread->m_pPromptWnd && s_pThread->m_pPromptWnd->IsWindowVisible();
}

void SetPromptWindowDelay(DWORD dwMilliseconds) { s_dwDelay = dwMilliseconds; }

void ClosePromptWindow() {
  HANDLE hThread = nullptr;
  HWND hWnd = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_pThread) return;
    // The thread object closes its own handle when it ends, so the wait below needs a duplicate.
    hWnd = s_pThread->m_pPromptWnd ? s_pThread->m_pPromptWnd->GetSafeHwnd() : nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), s_pThread->m_hThread, ::GetCurrentProcess(), &hThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
  }
  // Posted with the lock released, since the ending thread needs s_lock in PostNcDestroy and in
  // its destructor. The wait that follows gives up after 10 seconds.
  if (hWnd) ::PostMessage(hWnd, WM_END_PROMPT, 0, 0);
  if (hThread) {
    ::WaitForSingleObject(hThread, 10000);
    ::CloseHandle(hThread);
  }
}
