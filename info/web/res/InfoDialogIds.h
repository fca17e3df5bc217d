// Ids of the notice windows and the info search dialog.
#pragma once

#define IDD_NOTICE_PROMPT 10015   // "提示：": the notice window
#define IDD_LATEST_NOTICE 30858   // "浏览": the latest notice
#define IDD_INFO_SEARCH 10127     // "资讯检索"

#define IDC_NOTICE_TEXT 1309
#define IDC_NOTICE_SAVE 10060
#define IDC_NOTICE_BROWSER 10001
#define IDC_LATEST_BROWSER 10002

#define IDC_SEARCH_STATUS 10114
#define IDC_SEARCH_KEYWORDS 10151
#define IDC_SEARCH_FROM 10203
#define IDC_SEARCH_TO 10204
#define IDC_SEARCH_BY_DATE 10284
#define IDC_SEARCH_BY_TITLE 10285
#define IDC_SEARCH_BY_AUTHOR 10286
#define IDC_SEARCH_PROVIDER 10289
#define IDC_SEARCH_AUTHORS 10290
