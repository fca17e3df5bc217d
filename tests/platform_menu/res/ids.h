// Ids of the menu tests' resources.
#pragma once

#define IDM_MAIN 300
#define IDD_WITH_MENU 310
#define IDD_NAMED_MENU 311
#define IDD_MISSING_MENU 312

// From here down each id has its own value, so an id received with a command points to one item.
#define ID_TEST_FILE_OPEN 1001
#define ID_TEST_FILE_SAVE 1002
#define ID_FILE_EXIT 1003
#define ID_VIEW_BIG 1101
#define ID_VIEW_SMALL 1102
#define ID_VIEW_GRID 1103
#define ID_RECENT_1 1201
#define ID_RECENT_2 1202
#define ID_HELP_ABOUT 1301
#define ID_UNHANDLED 1401
