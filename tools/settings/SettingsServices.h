// What the display settings dialogs ask of the page frames and the main window.
#pragma once

#include "platform/platform.h"

// The open pages, bars and tool windows re-apply the display settings and repaint.
void BroadcastDisplaySettings();
// Copies the nine pairs of control colours of the display settings (dialog, static text,
// edit, list box, scroll bar, button, list view, list control, tab menu: background and
// foreground) into the shared control-colour block, sets the list background that lists take
// on creation, and hands the block to the formula component when it is loaded.
void UpdateControlColors(int nFlag);
// The nine pairs as last copied (background, foreground).
const COLORREF* GetControlColorPairs();
