// Ids of the program's resources: the demo frame's menu and the test dialog.
#pragma once

#define IDR_MAINFRAME 128
#define IDI_DEMO 129

#define ID_FILE_OPEN 0xE101
#define ID_FILE_FOLDER 0x8001
#define ID_TEST_DIALOG 0x8002
#define ID_APP_EXIT 0xE141

#define IDD_TESTDIALOG 200
#define IDC_NAME 1001
#define IDC_PASSWORD 1002
#define IDC_COUNT 1003
#define IDC_RATIO 1004
#define IDC_AUTOREFRESH 1005
#define IDC_GRID 1006
#define IDC_MARKET_SH 1007
#define IDC_MARKET_SZ 1008
#define IDC_MARKET_HK 1009
#define IDC_PERIOD 1010
#define IDC_CODE 1011
#define IDC_FILTER 1012
#define IDC_LIST 1013
#define IDC_NOTE 1014
#define IDC_SCROLL 1015
#define IDC_SCROLLVALUE 1016
#define IDC_APPLY 1017
#define IDC_SUMMARY 1018
#define IDC_PICTURE 1019
#define IDC_MARKETS 1020
#define IDC_STATIC_LINE 1021
