// Ids of the web dialogs' resources: the HTML info dialog, the tabbed HTML dialog and its
// add-account form, the info-provider settings and the real-time commentary settings page.
#pragma once

#define IDD_HTML_INFO 10275            // the HTML pane of the title bar and the info-tree bar
#define IDD_KP_HTML 10044              // the info-index dialog with tabs
#define IDR_HTML_ADD_ACCOUNT 10045     // "添加账户": the add-account form
#define IDD_ZIXUN_SETTING 10118        // "资讯配置"
#define IDD_REALTIME_INFO_SETTING 10161  // "实时解盘设置"

#define IDC_HTML_VIEW 10163            // the web view of the HTML dialogs, and the tab strip
#define IDC_ZIXUN_PROVIDERS 10281
#define IDC_ZIXUN_CURRENT 10282
#define IDC_REALTIME_LIST 1002
#define IDC_REALTIME_OFF 10319
