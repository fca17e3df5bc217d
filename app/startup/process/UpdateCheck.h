// The update check: a small version file is fetched, and a newer client version is offered
// through the outside updater, which the program then closes for; an automatic check with the
// current version lets the outside configuration updater refresh the settings files.
#pragma once

#include "platform/platform.h"

// Starts a check on a thread of its own (the first call remembers the main window).
void StartUpdateCheck();

// TRUE when version pszLocal comes before pszRemote: the leading numbers compare by value,
// the rest as text (7.05.10.50 before 7.05.10.51, 7.1 and 10.0).
BOOL IsVersionBefore(LPCSTR pszLocal, LPCSTR pszRemote);

// The check itself, on the calling thread; hMain receives the exit command when the user
// takes the new version. FALSE when the version file could not be fetched.
BOOL RunUpdateCheck(HWND hMain);

class CUpdateProgramThread : public CWinThread {
  DECLARE_DYNCREATE(CUpdateProgramThread)
 public:
  BOOL InitInstance() override;
};
