// Ids of the build page "生成数据" of the data management sheet.
#pragma once

#define IDD_DATA_BUILD 107
#define IDC_BUILD_LIST 1002
#define IDC_BUILD_ADD 10101
#define IDC_BUILD_DAY 1319
#define IDC_BUILD_MIN5 1320
#define IDC_BUILD_BROWSE 1010
#define IDC_BUILD_PATH 1006
#define IDC_BUILD_BY_DATES 1021
#define IDC_BUILD_BY_DAYS 1022
#define IDC_BUILD_DAYS 1019
#define IDC_BUILD_DAYS_NOTE 1218
#define IDC_BUILD_FROM 10108
#define IDC_BUILD_TO 10109
#define IDC_BUILD_RUN 1007
#define IDC_BUILD_RESET 10301
#define IDC_BUILD_UNUSED 10110
