// Ids of the test resources.
#pragma once

// Numbers by which the tests name resources; the two radio ids are adjacent because
// CheckRadioButton clears every id in its range.
#define IDD_SAMPLE 100
#define IDC_NAME 1001
#define IDC_AGE 1002
#define IDC_CHECK 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_APPLY 1006
#define IDC_LABEL 1007
#define IDM_MAIN 200
#define ID_TEST_FILE_OPEN 201
#define ID_FILE_EXIT 202
#define ID_HELP_ABOUT 203
#define IDR_KEYS 300
#define ID_REFRESH 301
#define ID_COPY 302
#define IDS_HELLO 1
#define IDS_SECOND 17
#define IDB_FOUR 400
#define IDD_NAV 101
