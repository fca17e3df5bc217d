// Ending processes by force: at start-up another running copy of this installation, at
// shut-down the program's own process. Each attempt leaves one line in the application log.
#pragma once

#include "platform/platform.h"

// Ends process nProcessId, or for 0 the other copy that runs on this installation folder
// (the one holding its mark in the settings folder, whatever program file it was started
// from; a copy of another installation is left alone) and then takes the mark itself; ending
// that copy also writes a line to the run log. A process named by its id is ended only when it
// runs this program's file. Ending the own process does not return.
BOOL ForceExit(int nProcessId);

// After ForceExit(0): TRUE when another copy still runs on this installation, one that could not
// be ended (a copy of another user).
BOOL AnotherCopyRunsHere();

// The application log that ForceExit writes (at most 255 characters; empty: no log).
void SetAppLogPath(LPCSTR pszPath);
CString GetAppLogPath();

// Appends length bytes of data to the file at pszPath, between a time line and a line end
// when bWithHeader is set; a file grown past 3,145,728 bytes is emptied first. A file that
// cannot be opened loses the text.
void WriteAppLog(LPCSTR pszPath, const void* pData, int nLength, BOOL bWithHeader);
#define APPLOG_MAX_SIZE 3145728
