// Ids of the command-profile tests' resources.
#pragma once

#define IDM_COMMANDS 300
#define IDR_TOOLS 310
#define IDR_NO_BITMAP 311

#define ID_PAGE_OPEN 1001
#define ID_PAGE_SAVE 1002
#define ID_TEST_EDIT_CUT 1003
#define ID_TEST_EDIT_FIND 1004
#define ID_EDIT_PLAIN 1005
#define ID_VIEW_GRID 1006
