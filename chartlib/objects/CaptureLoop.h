// The modal loop of a mouse drag inside a view: it runs while the window holds the capture,
// hands each mouse position to the caller and dispatches everything else.
#pragma once

#include <functional>

#include "platform/platform.h"

// Runs until a left button release or a right button press (FALSE), Escape (TRUE: cancelled),
// the capture leaving the window, or the program's quit message (posted again; FALSE). Mouse
// moves go to `onMove` in the window's client coordinates.
BOOL RunCaptureLoop(HWND hWnd, const std::function<void(POINT)>& onMove);
