// The progress notices of the installation worker and of the readers and generators it
// runs: a record sent synchronously to the page's window with the registered message
// "QEV_DOWNLOADDATA_MSG" (wParam 2), and the program-wide window that receives them.
#pragma once

#include "platform/platform.h"

enum {
  INSTALL_PROGRESS_START = 0,    // value -1; the answer is the address of the continue flag
  INSTALL_PROGRESS_DONE = 2,     // value 1 done, -1 failed
  INSTALL_PROGRESS_COUNT = 5,    // value = total, counter = handled
  INSTALL_PROGRESS_ABORTED = 7,  // an exception stopped the job
  INSTALL_PROGRESS_FAILED = 8,   // a source could not be opened
};
// wParam values of the registered message.
#define INSTALL_MSG_PROGRESS 2
#define INSTALL_MSG_LOG 8

#pragma pack(push, 1)
struct InstallProgressRecord {
  INT32 m_nCode;
  INT32 m_nValue;
  INT32 m_nCounter;
  char m_szText[MAX_PATH];  // a file name, or empty
  SHORT m_nKind;            // 2
};
#pragma pack(pop)

// The registered message "QEV_DOWNLOADDATA_MSG".
UINT GetDownloadDataMessage();
// The window that receives the installation's notices (program-wide; null: none).
void SetInstallProgressWindow(HWND hWnd);
HWND GetInstallProgressWindow();
// Sends one notice to `hWnd` (nothing without a window); the window's answer.
LRESULT SendInstallProgress(HWND hWnd, int nCode, int nValue, int nCounter, LPCSTR pszText = nullptr);
