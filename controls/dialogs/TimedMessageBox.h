// ShowTimedMessageBox: the system's message box with a countdown in its text; when the time
// runs out the box ends by itself with a given command, whatever its buttons. The boss-key
// notice uses it.
#pragma once

#include "platform/platform.h"

// The box runs modally with text + the format filled with the seconds left (format may be
// null: no countdown shown, the time still runs). pOwner null = the application's main window.
// *pAnswered (may be null) is TRUE when the user closed the box, FALSE when the time did.
// The result is the message box's.
int ShowTimedMessageBox(UINT nType, LPCSTR lpszText, LPCSTR lpszCaption, UINT nTimeoutMs, int nCommandId,
                        LPCSTR lpszCountdownFormat, CWnd* pOwner = nullptr, BOOL* pAnswered = nullptr);
