// Layered windows: a top-level window with WS_EX_LAYERED is composed on the screen with the
// opacity that SetLayeredWindowAttributes gives it (LWA_ALPHA), over what lies beneath.
#pragma once

#include "platform/win/WinDefs.h"

#define LWA_COLORKEY 0x00000001
#define LWA_ALPHA 0x00000002

// FALSE for a window without WS_EX_LAYERED. The colour key is kept and reported, not applied.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// FALSE unless SetLayeredWindowAttributes has been called since the window became layered.
BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha, DWORD* pdwFlags);
