// Ids of the page-management resources: the keyboard menu page, the page dialog, the
// workspace dialog, the info index menu, the tab bar's page menu and the floating
// commentary window.
#pragma once

#define IDR_MENU_PAGE_MENU 26027
#define IDR_INFO_INDEX_MENU 466
#define IDR_TAB_PAGE_MENU 10192

#define IDD_NEW_PAGE 10110
#define IDC_PAGE_NAME 10269
#define IDC_PAGE_SHORTCUT 10151
#define IDC_PAGE_DESCRIPTION 10268
#define IDC_PAGE_ICON 10272
#define IDC_PAGE_NO_SAVE 10131
#define IDC_PAGE_FIXED_SIZE 10132
#define IDC_PAGE_TAB_NAME 10368
#define IDC_PAGE_DELETE 3
#define IDI_PAGE_NEW 10157
#define IDI_PAGE_SAVE_AS 10112
#define IDI_PAGE_OPEN 10113

#define IDD_WORK_MAN 406
#define IDC_WORK_SPACES 1184
#define IDC_WORK_PAGES 1145
#define IDC_WORK_ADD 10071
#define IDC_WORK_DELETE 10065
#define IDC_WORK_RENAME 10066
#define IDC_WORK_ADD_PAGE 10070
#define IDC_WORK_DELETE_PAGE 10064
#define IDC_WORK_RENAME_PAGE 10067
#define IDB_WORK_IMAGES 10195

#define IDD_FLOAT_COMMENT 465
#define IDB_FLOAT_CAPTION 313
