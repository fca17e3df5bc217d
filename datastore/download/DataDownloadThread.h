// The user-interface threads of the download windows: each window (a download dialog or
// the hidden download window) runs in a thread of its own, at the highest priority, with
// the window as the thread's main window, so that long transfers never stall the main
// window. The thread ends when its window is destroyed.
#pragma once

#include "platform/platform.h"

class CQevBaseDialog;

class CDataDownloadThread : public CWinThread {
  DECLARE_DYNCREATE(CDataDownloadThread)
 public:
  CDataDownloadThread() = default;

  // Shows the dialog handed over as the thread's start argument (modeless) and makes it
  // the main window. TRUE in every case.
  BOOL InitInstance() override;
  int ExitInstance() override;
};

// Starts a thread for an unshown dialog (passed as the thread's start argument, so starts
// may overlap) and returns it.
CWinThread* StartDataDownloadThread(CQevBaseDialog* pDialog);
// The program's main window, which the download windows relay their answers to: the
// application hands it over as soon as the main frame is made, before any download window
// starts (null before). It is kept by its handle: the download threads outlive the main
// window's object, and a handle of a window that is gone only fails IsWindow.
HWND GetDownloadMainWindow();
void SetDownloadMainWindow(HWND hWnd);
