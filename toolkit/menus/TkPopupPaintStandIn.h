// What the popups ask of the current paint manager, in one place: the screen depth, the shadow
// size, the colours and the menu font. Answered here from the system until the toolkit's paint
// managers can be linked; then each answer comes from the current paint manager instead.
#pragma once

#include "platform/platform.h"

// The screen's bits per pixel (a test may make it answer another depth).
int TkPopupScreenBitsPerPixel();
void TkPopupSetScreenBitsOverride(int nBits);
int TkPopupShadowSize();
// A colour by system colour index.
COLORREF TkPopupColor(int nSysColor);
HFONT TkPopupMenuFont();
// Leaves the visible child windows out of the DC's clip region.
void TkPopupExcludeChildren(CDC& dc, CWnd& wnd);
