// Hot keys: a key with modifiers that sends WM_HOTKEY (wParam the id, lParam the modifiers
// and the virtual key) to the window that registered it (or, without a window, to the queue
// of the thread that registered it), whichever of the program's windows has the focus. Where
// the display lets a program take keys from the whole desktop (X11), they work while another
// program has the focus too, and a key that another program holds cannot be registered;
// otherwise they are the program's own (QHotKeysAreSystemWide says which).
#pragma once

#include "platform/win/WinDefs.h"

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000
#define IDHOT_SNAPWINDOW (-1)
#define IDHOT_SNAPDESKTOP (-2)

// FALSE when the same key and modifiers are taken already, by this program or on the
// desktop by another one (ERROR_HOTKEY_ALREADY_REGISTERED, and a line in the run log), or
// the id is registered for the window with another key.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);
// Whether registered hot keys work while other programs have the focus.
BOOL QHotKeysAreSystemWide();
// The input path asks this for each key-down: TRUE when it was a hot key and WM_HOTKEY was posted.
BOOL QDispatchHotKey(UINT vk, BOOL bRepeat);
// A window is being destroyed: its hot keys are freed (and their keys given back to the desktop).
void QHotKeysWindowGone(HWND hwnd);
