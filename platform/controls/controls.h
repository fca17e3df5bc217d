// Umbrella of the standard controls: the window classes "Button", "Static", "Edit",
// "ListBox", "ComboBox", "ScrollBar" and "tooltips_class32", registered when the layer is
// loaded, and the drag-list helpers; the common controls add their own headers here.
#pragma once

#include "platform/controls/basic/ControlDefs.h"
#include "platform/controls/basic/CommCtrl.h"
#include "platform/controls/edits/DateTimeDefs.h"
#include "platform/controls/edits/RichEditDefs.h"
#include "platform/controls/bars/ProgressDefs.h"
#include "platform/controls/bars/StatusBarDefs.h"
#include "platform/controls/bars/ToolBarDefs.h"
#include "platform/controls/bars/TrackBarDefs.h"
#include "platform/controls/lists/TreeViewDefs.h"
#include "platform/controls/bars/TabControlDefs.h"
#include "platform/controls/bars/UpDownDefs.h"
#include "platform/controls/lists/HeaderDefs.h"
#include "platform/controls/lists/ListViewDefs.h"

// Makes a single-selection list box a drag list: its parent gets the registered
// DRAGLISTMSGSTRING message with a DRAGLISTINFO when the user drags an item.
BOOL MakeDragList(HWND listBox);
// The item under a screen point, or -1; with autoScroll, scrolls the list when the point
// is above or below it (at most once per tenth of a second).
int LBItemFromPt(HWND listBox, POINT pt, BOOL autoScroll);
// Draws the insertion arrow beside item (or removes it with -1) in the list box's parent.
void DrawInsert(HWND parent, HWND listBox, int item);
#include "platform/controls/basic/MDIClient.h"
