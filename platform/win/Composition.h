// The screen as the program's windows make it up.
//
// The window system keeps every top-level window's image; the screen is their composition in
// Z-order (window regions honoured) over the desktop colour. Two things build on it:
//  - a top-level popup, when shown, starts with the composition beneath it as its image, so
//    that its window DC read before its first paint gives what lies under it;
//  - drawing into the screen DC (GetDC(NULL), or a DC of the desktop window) is an overlay
//    above the composed windows: screenshots show it, a display backend shows it where it
//    crosses the program's windows, and XOR drawing done twice leaves nothing.
// A display backend cannot read other programs' pixels: what lies outside the program's
// windows is the desktop colour. QIsOverOwnWindows tells whether a rectangle lies wholly
// over the program's visible top-level windows, where the composition is the real screen.
#pragma once

#include "platform/win/WinDefs.h"

// The colour of the screen where no window of the program lies.
#define QDESKTOP_COLOR 0x008080u

BOOL QIsOverOwnWindows(const RECT* screenRect);
