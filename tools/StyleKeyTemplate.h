// The key template of the current page style: a file of the "Keyboard" folder named by the
// style's template choice, loaded into the shortcut key table.
#pragma once

// Loads the key template chosen for the current page style; nothing happens when the style
// has no name or no key template.
void LoadStyleKeyTemplate();
