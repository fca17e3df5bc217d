/*
 * Hands an unshown dialog to a user-interface thread of its own. The start function leaves the
 * dialog's pointer in m_pThreadParams, and InitInstance on the new thread takes it from there,
 * creates the window and makes it the thread's main window. Separately, one atomic window handle
 * is shared by whichever threads set or read it.
 */
#include "datastore/download/DataDownloadThread.h"

#include <atomic>

#include "controls/dialogs/QevBaseDialog.h"

IMPLEMENT_DYNCREATE(CDataDownloadThread, CWinThread)

namespace {
std::atomic<HWND> g_hDownloadMainWnd{nullptr};
}  // namespace

HWND GetDownloadMainWindow() { return g_hDownloadMainWnd.load(); }
void SetDownloadMainWindow(HWND hWnd) { g_hDownloadMainWnd.store(hWnd); }

BOOL CDataDownloadThread::InitInstance() {
  auto* pDialog = static_cast<CQevBaseDialog*>(m_pThreadParams);
  m_pThreadParams = nullptr;
  if (pDialog != nullptr) {
    pDialog->CreateModeless();
    // The dialog clears the main-window member when it goes, which ends the thread.
    pDialog->SetOwnerReference(&m_pMainWnd);
    m_pMainWnd = pDialog;
  }
  return TRUE;
}

int CDataDownloadThread::ExitInstance() { return CWinThread::ExitInstance(); }

CWinThread* StartDataDownloadThread(CQevBaseDialog* pDialog) {
  auto* pThread = new CDataDownloadThread;
  pThread->m_pThreadParams = pDialog;
  if (!pThread->CreateThread(CREATE_SUSPENDED)) {
    delete pThread;
    return nullptr;
  }
  // The thread is still suspended, so its priority is in force before InitInstance runs.
  pThread->SetThreadPriority(THREAD_PRIORITY_HIGHEST);
  pThread->ResumeThread();
  return pThread;
}
