// Ids of the base controls' resources.
#pragma once

#define IDB_DATATIP_CLOSE 140
#define IDB_DATATIP_LOCKED 28594
#define IDB_DATATIP_UNLOCKED 28595
#define IDB_HELP_GLYPH 28637
#define IDI_QEV_DIALOG 10111
#define IDB_LIST_CHECKS 28604
#define IDB_LIST_PICTURES 28601
// The list drag's cursors (inside and outside the list). The chart library's cursors took
// 28547 and 28548, which the lists used where each library had resources of its own; in
// the one table of the program the lists' cursors move here.
#define IDC_LIST_DRAG_INSIDE 28647
#define IDC_LIST_DRAG_OUTSIDE 28648
