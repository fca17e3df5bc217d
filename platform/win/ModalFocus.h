// Where the keyboard focus goes when a modal loop ends (a dialog box, a dialog object's
// DoModal): back to the window that had it before the loop began.
#pragma once

#include "platform/win/WinDefs.h"

// Gives the focus back to `focusBefore` (GetFocus() taken before the dialog was made) when
// that window is still there, visible and enabled, and inside the window that is active now;
// else leaves the focus where the owner's activation put it.
void QRestoreFocusAfterModal(HWND focusBefore);
