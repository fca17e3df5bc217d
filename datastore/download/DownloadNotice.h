// A server's notice in a download dialog shows in the program's notice window (links
// detected, "另存为..." and "关闭"), which lives with the info windows above the data store: the
// page frames install what opens it when the data side starts.
#pragma once

#include "platform/platform.h"

// (owner, text) -> the shown window, centred on the owner; null when it could not be made.
typedef CWnd* (*DOWNLOADNOTICEWINDOW)(CWnd* pOwner, LPCSTR pszText);
// Null removes it.
void SetDownloadNoticeWindow(DOWNLOADNOTICEWINDOW pfnShow);
// Shows the notice; null for an empty text, and null with a run-log line when no window could
// show it.
CWnd* ShowDownloadNotice(CWnd* pOwner, LPCSTR pszText);
