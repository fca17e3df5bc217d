// The scripted owner of the common dialogs' tests, and what their steps do to a dialog.
#pragma once

#include <string>

#include "platform/platform.h"
#include "tests/ScriptedOwner.h"

// A click at a point of a dialog's client area given in dialog units.
void ClickAt(HWND dialog, int x, int y);
std::string ItemText(HWND dialog, int id);
