// Ids of the base controls' resources.
#pragma once

#define IDB_DATATIP_CLOSE 140
#define IDB_DATATIP_LOCKED 28594
#define IDB_DATATIP_UNLOCKED 28595
#define IDB_HELP_GLYPH 28637
#define IDI_QEV_DIALOG 10111
#define IDB_LIST_CHECKS 28604
#define IDB_LIST_PICTURES 28601
