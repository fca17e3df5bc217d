// Characters of keys and letter case of text: what a menu asks to match a key press against
// mnemonics. The keyboard is the layer's US layout; text is GBK, whose double-byte
// characters are never changed by the case functions.
#pragma once

#include "platform/win/WinDefs.h"

#ifndef QUELBO_HKL_DEFINED
#define QUELBO_HKL_DEFINED
QUELBO_DECLARE_HANDLE(HKL);
#endif

// The layout of every thread: Chinese (PRC) with the US keyboard, 0x08040804.
HKL GetKeyboardLayout(DWORD threadId);

// The character of `virtualKey` under `keyState` (256 bytes, 0x80 = down, VK_CAPITAL bit 0 =
// Caps Lock on): 1 with the character in chars[0], 0 for a key without one. Ctrl makes
// control characters and Ctrl with Alt makes none; with the menu flag (bit 0 of `flags`, a
// menu is active) Ctrl and Alt are not looked at, so Alt+F gives 'f'.
int ToAsciiEx(UINT virtualKey, UINT scanCode, const BYTE* keyState, LPWORD chars, UINT flags, HKL layout);
inline int ToAscii(UINT vk, UINT scan, const BYTE* state, LPWORD chars, UINT flags) {
  return ToAsciiEx(vk, scan, state, chars, flags, NULL);
}

// In place, ASCII letters only; a GBK double-byte character is kept whole (its trail byte
// may look like a letter). A pointer whose high bits are zero is one character in its low
// byte, and the converted character is returned the same way.
LPSTR CharUpperA(LPSTR text);
LPSTR CharLowerA(LPSTR text);
inline LPSTR CharUpper(LPSTR text) { return CharUpperA(text); }
inline LPSTR CharLower(LPSTR text) { return CharLowerA(text); }
// The first `length` bytes; returns the count of bytes processed.
DWORD CharUpperBuffA(LPSTR text, DWORD length);
DWORD CharLowerBuffA(LPSTR text, DWORD length);
inline DWORD CharUpperBuff(LPSTR t, DWORD n) { return CharUpperBuffA(t, n); }
inline DWORD CharLowerBuff(LPSTR t, DWORD n) { return CharLowerBuffA(t, n); }
