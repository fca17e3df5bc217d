// A user-interface thread whose main window is a modeless dialog: other threads send to the
// dialog and its controls and wait for the answers given on the dialog's own thread; the
// dialog's end ends the thread.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "res/ids.h"

namespace {

constexpr UINT kTakeAge = WM_APP + 40;

std::atomic<HWND> g_dialog{nullptr};
std::atomic<int> g_threadDialogsDeleted{0};
HANDLE g_ready = nullptr;

class CThreadDlg : public CDialog {
 public:
  int m_age = 7;
  ~CThreadDlg() override { ++g_threadDialogsDeleted; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_AGE, m_age);
    DDV_MinMaxInt(pDX, m_age, 0, 200);
  }
  // Takes the age from the control on the dialog's thread; the thread's id is in the answer
  // so that the sender can see where it ran.
  afx_msg LRESULT OnTakeAge(WPARAM, LPARAM) {
    return UpdateData(TRUE) ? MAKELRESULT(m_age, GetCurrentThreadId() & 0xFFFF) : -1;
  }
  void OnCancel() override { DestroyWindow(); }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CThreadDlg, CDialog)
  ON_MESSAGE(kTakeAge, OnTakeAge)
END_MESSAGE_MAP()

class CDialogThread : public CWinThread {
  DECLARE_DYNCREATE(CDialogThread)
 public:
  BOOL InitInstance() override {
    auto* dlg = new CThreadDlg;
    if (!dlg->Create(IDD_SAMPLE)) {
      SetEvent(g_ready);
      return FALSE;
    }
    m_pMainWnd = dlg;
    dlg->ShowWindow(SW_SHOW);
    g_dialog = dlg->m_hWnd;
    SetEvent(g_ready);
    return TRUE;
  }
};

IMPLEMENT_DYNCREATE(CDialogThread, CWinThread)

TEST(UiThreadDialog, CrossThreadSendsAreAnsweredOnTheDialogsThread) {
  g_ready = CreateEvent(nullptr, TRUE, FALSE, nullptr);
  g_threadDialogsDeleted = 0;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CDialogThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  ASSERT_EQ(WaitForSingleObject(g_ready, 5000), WAIT_OBJECT_0);
  HWND d = g_dialog;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(GetWindowThreadProcessId(d, nullptr), thread->m_nThreadID);

  // The control was loaded from the member on the dialog's thread; this thread reads and
  // writes it through sends.
  char text[32] = "";
  GetDlgItemText(d, IDC_AGE, text, sizeof text);
  EXPECT_STREQ(text, "7");
  EXPECT_TRUE(SetDlgItemText(d, IDC_AGE, "64"));
  LRESULT r = SendMessage(d, kTakeAge, 0, 0);
  EXPECT_EQ(LOWORD(r), 64);
  EXPECT_EQ(HIWORD(r), thread->m_nThreadID & 0xFFFF);

  // Cancel sent from here ends the dialog there, and with it the thread.
  SendMessage(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, IDCANCEL)));
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(d));
  EXPECT_EQ(g_threadDialogsDeleted.load(), 1);
  delete thread;
  CloseHandle(g_ready);
}

}  // namespace
