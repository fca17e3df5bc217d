// Ids of the memo browser and the research-report dialog.
#pragma once

#define IDD_MEMO_BROWSE 10093      // "备忘录浏览器"
#define IDD_RESEARCH_REPORT 10279  // "个股研究报告"

#define IDC_MEMO_TITLE_PLACE 2001
#define IDC_MEMO_LIST 10158
#define IDC_MEMO_NEW 10191
#define IDC_MEMO_DELETE 10190
#define IDC_MEMO_PREV 10193
#define IDC_MEMO_NEXT 10194
#define IDC_MEMO_SAVE 10241
#define IDC_MEMO_DATE 10259
#define IDC_MEMO_CONTENT_PLACE 10260
#define IDC_MEMO_MORE 10261
#define IDC_MEMO_CODES 10264
#define IDC_MEMO_CONTENT 256
#define IDC_MEMO_TITLE 512

#define IDC_REPORT_STATUS 10114
#define IDC_REPORT_LIST 10158
