// The windows that receive every answer of the servers, besides the page frame's own views:
// one process-wide list, touched on the UI thread only. Entries may repeat; null is never
// stored. A window that forgets to unregister is skipped once its window is gone.
#pragma once

#include "platform/platform.h"

struct CommNotify;

void RegisterDataWindow(CWnd* pWnd);
// Removes every entry of the window; 0 for null, else the number of entries removed.
int UnregisterDataWindow(CWnd* pWnd);
// Sends "QEV Comm Data" (wParam, notification) to every registered window that still exists,
// from the last entry to the first. Receivers may unregister windows while they are called.
void BroadcastToDataWindows(WPARAM wParam, CommNotify* pNotify);
int GetDataWindowCount();
