// The past-date chart window: a page change hides it when it is shown.
#pragma once

#include "platform/platform.h"

// The window that shows a chart of a past date (none until one is registered).
void SetHistoryMainWnd(HWND hWnd);
HWND GetHistoryMainWnd();
void HideHistoryMainWnd();
