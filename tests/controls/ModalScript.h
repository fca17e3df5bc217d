// The modal boxes and dialogs of these tests are driven by a scripted owner window (each time
// their loop goes idle it runs the next step on the dialog), and read and pressed through the
// two helpers below.
#pragma once

#include "platform/platform.h"
#include "tests/ScriptedOwner.h"

using ModalScript = ScriptedOwner;

// The text of a dialog's child.
CString ItemText(HWND dialog, int id);
// Presses a button of a dialog as a click would.
void ClickButton(HWND dialog, int id);
