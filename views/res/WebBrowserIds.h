// Ids of the windows of the web browser page: the favourites and history window and the
// association strings dialog; the notice window and the latest notice.
#pragma once

#define IDD_FAV_HIS 145                // favourites and history
#define IDC_FAV_TREE 1015
#define IDC_FAV_FAVOURITES 10274
#define IDC_FAV_HISTORY 10275
#define IDC_FAV_BROWSER_SETTINGS 10276
#define IDC_FAV_ORGANISE 10277

#define IDD_RELATION_STR 10117         // "设置": the browser's association strings
#define IDC_RELATION_NAMES 10278
#define IDC_RELATION_ADD 10279
#define IDC_RELATION_TEXT 10280
#define IDC_RELATION_DELETE 10145

#define IDD_NOTICE_PROMPT 10015   // "提示：": the notice window
#define IDD_LATEST_NOTICE 30858   // "浏览": the latest notice
#define IDC_NOTICE_TEXT 1309
#define IDC_NOTICE_SAVE 10060
#define IDC_NOTICE_BROWSER 10001
#define IDC_LATEST_BROWSER 10002
