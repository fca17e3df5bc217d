#include "app/startup/prompts/PromptWindow.h"

#include <atomic>
#include <mutex>

namespace {

std::mutex s_lock;  // guards everything below
CString s_strPending;
COpenPromptThread* s_pThread = nullptr;
HWND s_hPromptMainWnd = nullptr;  // remembered on first use
// The pause between making the window and showing it.
constexpr DWORD kShowDelay = 1000;
// Asks the window, on its own thread, to go (which ends the thread).
constexpr UINT WM_END_PROMPT = WM_USER + 100;
constexpr UINT WM_NEW_PROMPT = WM_USER + 101;

}  // namespace

// ---------------------------------------------------------------------------------------------
// The window

BEGIN_MESSAGE_MAP(CPromptThreadWindow, CDlgPrompt)
  ON_MESSAGE(WM_END_PROMPT, OnEndPrompt)
  ON_MESSAGE(WM_NEW_PROMPT, OnNewPrompt)
END_MESSAGE_MAP()

void CPromptThreadWindow::ClearOwnerPointer() {
  std::lock_guard<std::mutex> lock(s_lock);
  CDlgPrompt::ClearOwnerPointer();
}

LRESULT CPromptThreadWindow::OnEndPrompt(WPARAM, LPARAM) {
  DestroyWindow();
  return 0;
}

LRESULT CPromptThreadWindow::OnNewPrompt(WPARAM, LPARAM lParam) {
  {
    std::lock_guard<std::mutex> lock(s_lock);
    SetNoticeText(reinterpret_cast<LPCSTR>(lParam));
  }
  if (!IsWindowVisible()) ShowWindow(SW_SHOWNOACTIVATE);
  return 0;
}

// ---------------------------------------------------------------------------------------------
// The thread

IMPLEMENT_DYNCREATE(COpenPromptThread, CWinThread)

COpenPromptThread::~COpenPromptThread() {
  std::lock_guard<std::mutex> lock(s_lock);
  if (s_pThread == this) s_pThread = nullptr;
}

BOOL COpenPromptThread::InitInstance() {
  auto* pWnd = new CPromptThreadWindow("", &m_pPromptWnd);
  if (!pWnd->Create()) {
    delete pWnd;
    return FALSE;
  }
  {
    // From here on the callers hand their texts to the window.
    std::lock_guard<std::mutex> lock(s_lock);
    m_pPromptWnd = pWnd;
    pWnd->SetNoticeText(s_strPending);
    s_strPending.Empty();
  }
  pWnd->CenterWindow();
  ::Sleep(kShowDelay);
  m_pMainWnd = pWnd;
  // The notice window refuses to show without a text.
  pWnd->ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------

void ShowPromptWindowText(LPCSTR pszText) {
  HWND hWnd = nullptr;
  CString text;
  {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_hPromptMainWnd && AfxGetMainWnd()) s_hPromptMainWnd = AfxGetMainWnd()->GetSafeHwnd();
    s_strPending = pszText ? pszText : "";
    if (!s_pThread) {
      s_pThread = static_cast<COpenPromptThread*>(
          AfxBeginThread(RUNTIME_CLASS(COpenPromptThread), THREAD_PRIORITY_HIGHEST, 0, CREATE_SUSPENDED));
      if (s_pThread) s_pThread->ResumeThread();
      return;
    }
    if (!s_pThread->m_pPromptWnd) return;  // the thread takes the text when it makes the window
    hWnd = s_pThread->m_pPromptWnd->GetSafeHwnd();
    text = s_strPending;
    s_strPending.Empty();
  }
  // The window belongs to the prompt thread: the text goes to it by a message.
  ::SendMessage(hWnd, WM_NEW_PROMPT, 0, reinterpret_cast<LPARAM>(static_cast<LPCSTR>(text)));
}

CString GetPromptWindowText() {
  std::lock_guard<std::mutex> lock(s_lock);
  return s_pThread && s_pThread->m_pPromptWnd ? s_pThread->m_pPromptWnd->GetNoticeText() : CString();
}

BOOL IsPromptWindowVisible() {
  std::lock_guard<std::mutex> lock(s_lock);
  return s_pThread && s_pThread->m_pPromptWnd && s_pThread->m_pPromptWnd->IsWindowVisible();
}

void ClosePromptWindow() {
  HANDLE hThread = nullptr;
  HWND hWnd = nullptr;
  {
    std::lock_guard<std::mutex> lock(s_lock);
    if (!s_pThread) return;
    hWnd = s_pThread->m_pPromptWnd ? s_pThread->m_pPromptWnd->GetSafeHwnd() : nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), s_pThread->m_hThread, ::GetCurrentProcess(), &hThread, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
  }
  if (hWnd) ::PostMessage(hWnd, WM_END_PROMPT, 0, 0);
  if (hThread) {
    ::WaitForSingleObject(hThread, 10000);
    ::CloseHandle(hThread);
  }
}
