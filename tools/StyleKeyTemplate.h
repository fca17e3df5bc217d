// The key template of the current page style: a file of the "Keyboard" folder named by the
// style's template choice, loaded into the shortcut key table.
#pragma once

#include "platform/platform.h"

// Loads a key template of the "Keyboard" folder: the one named, or without a name the one
// chosen for the current page style; nothing happens when neither names a template.
void LoadStyleKeyTemplate(LPCSTR pszName = nullptr);
