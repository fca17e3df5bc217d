// Ids of the web dialogs' resources: the HTML info dialog, the tabbed HTML dialog and its
// add-account form, the favourites and history window, the info-provider settings and the
// real-time commentary settings page.
#pragma once

#define IDD_HTML_INFO 10275            // the HTML pane of the title bar and the info-tree bar
#define IDD_KP_HTML 10044              // the info-index dialog with tabs
#define IDR_HTML_ADD_ACCOUNT 10045     // "添加账户": the add-account form
#define IDD_FAV_HIS 145                // favourites and history
#define IDD_ZIXUN_SETTING 10118        // "资讯配置"
#define IDD_REALTIME_INFO_SETTING 10161  // "实时解盘设置"
#define IDD_RELATION_STR 10117         // "设置": the browser's association strings

#define IDC_HTML_VIEW 10163            // the web view of the HTML dialogs, and the tab strip
#define IDC_FAV_TREE 1015
#define IDC_FAV_FAVOURITES 10274
#define IDC_FAV_HISTORY 10275
#define IDC_FAV_BROWSER_SETTINGS 10276
#define IDC_FAV_ORGANISE 10277
#define IDC_ZIXUN_PROVIDERS 10281
#define IDC_ZIXUN_CURRENT 10282
#define IDC_REALTIME_LIST 1002
#define IDC_REALTIME_OFF 10319
#define IDC_RELATION_NAMES 10278
#define IDC_RELATION_ADD 10279
#define IDC_RELATION_TEXT 10280
#define IDC_RELATION_DELETE 10145
