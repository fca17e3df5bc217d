// The record through which the trading client finds the terminal's main window: under
// HKEY_CURRENT_USER "Software\KpInfo\Marvolt\" the values "Handle" (the main window as
// decimal text), "Name" (the program file) and "Title" (the main window's title).
#pragma once

#include "platform/platform.h"

// Writes the record; FALSE when the key cannot be opened or made, or the title is empty
// (Handle and Name are written then). A value longer than 260 bytes is cut at the last whole
// character before it.
BOOL PublishClientWindowInfo(LPCSTR pszTitle);
// The bytes of a GBK text that fit in nLimit bytes without splitting a character.
int FitGbkText(LPCSTR pszText, int nLimit);
