// What the component's popup windows share: their creation with the component's font, and
// their place over the window that opened them.
#pragma once

#include "platform/platform.h"

// Creates one of the component's popups (visible, captioned) and its font; a window that
// could not be created is deleted here, one that was is deleted by its PostNcDestroy.
BOOL CreateKestromPopup(CWnd* pWnd, LPCSTR pszTitle, const CRect& rc, CWnd* pParent, CFont& font);
// A rectangle of the size centred over the parent (or the screen).
CRect CentredPopupRect(HWND hParent, int cx, int cy);

// The registered message "Compile Data" by which the component's windows ask the program.
UINT KestromCompileDataMessage();
// The page frame a window of the component asks: the frame of its request while it is a
// window, else the program's main window (which passes the message to the active page frame),
// else null.
HWND KestromAskedFrame(HWND hFrame);
// "Compile Data" sent to that frame; 0 without one.
LRESULT SendKestromFrame(HWND hFrame, WPARAM wCode, LPARAM lParam);
