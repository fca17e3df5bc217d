// Hot keys: a key with modifiers that sends WM_HOTKEY (wParam the id, lParam the modifiers
// and the virtual key) to the window that registered it, whichever of the program's windows
// has the focus. They are the program's own: keys pressed while another program has the
// focus are not seen (QHotKeysAreSystemWide says so).
#pragma once

#include "platform/win/WinDefs.h"

#define MOD_ALT 0x0001
#define MOD_CONTROL 0x0002
#define MOD_SHIFT 0x0004
#define MOD_WIN 0x0008
#define MOD_NOREPEAT 0x4000
#define IDHOT_SNAPWINDOW (-1)
#define IDHOT_SNAPDESKTOP (-2)

// FALSE when the same key and modifiers are taken already (ERROR_HOTKEY_ALREADY_REGISTERED)
// or the id is registered for the window with another key.
BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
BOOL UnregisterHotKey(HWND hWnd, int id);
// Whether registered hot keys work while other programs have the focus.
BOOL QHotKeysAreSystemWide();
// The input path asks this for each key-down: TRUE when it was a hot key and WM_HOTKEY was posted.
BOOL QDispatchHotKey(UINT vk, BOOL bRepeat);
