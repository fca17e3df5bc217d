/*
 * Shows the main window and lets the message loop run, or, when m_strScreenshot was filled before
 * start-up, saves one picture and ends at once. InitInstance leaves its result in m_nExitCode,
 * which ExitInstance returns.
 */
#include "app/DemoApp.h"

#include <cstdio>

#include "app/DemoFrame.h"
#include "core/Paths.h"
#include "platform/backend/headless/HeadlessBackend.h"

CDemoApp::CDemoApp() : CWinApp("Quelbo") {}

BOOL CDemoApp::InitInstance() {
  WriteStartupRunLog("Quelbo");
  auto* frame = new CDemoFrame;
  if (!frame->Create()) {  // the frame has deleted itself
    WriteQuelboError("DemoApp", __LINE__, "CreateEx of the main window failed");
    m_nExitCode = 1;
    return FALSE;
  }
  m_pMainWnd = frame;
  frame->ShowWindow(m_nCmdShow);
  frame->UpdateWindow();

  if (!m_strScreenshot.IsEmpty()) {
    // Draining the queue first lets pending paints reach the window before it is copied.
    PumpUntilIdle();
    bool saved = QSaveWindowImage(frame->m_hWnd, m_strScreenshot);
    if (!saved) fprintf(stderr, "quelbo: cannot write %s\n", static_cast<LPCSTR>(m_strScreenshot));
    m_nExitCode = saved ? 0 : 1;
    frame->DestroyWindow();
    return FALSE;  // the picture is all that was asked for
  }
  return TRUE;
}

int CDemoApp::ExitInstance() {
  if (m_strScreenshot.IsEmpty()) WriteRunLog("Quelbo \xCD\xCB\xB3\xF6");  // 退出
  return m_nExitCode;
}
