// A menu (a menu handle) shown as the toolkit's popup menu for a window.
#pragma once

#include "platform/platform.h"

// A menu shown as a popup for pWnd at a screen point; the chosen command, 0 for none.
UINT TrackToolkitPopupMenu(CWnd* pWnd, HMENU hMenu, int x, int y, UINT nFlags);
// The flags of a menu whose choice the call answers: tracked modally, its ids the caller's own
// choices, neither sent as commands nor greyed for want of a command handler.
constexpr UINT kTrackAnswersChoice = 0xE81;
