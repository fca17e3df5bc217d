// Ids of the info dialogs' resources: the info browser, the attachment download, the info
// express window and the info prompt list.
#pragma once

#define IDD_INFO_BROWSE 10034           // the top-level info browser
#define IDD_INFO_BROWSE_EMBEDDED 30872  // the info browser of the info tree page
#define IDD_ATTACH_DOWNLOAD 10289       // "文件下载": one attachment
#define IDD_TITLES_DOWNLOAD 30873       // "下载...": an info column's titles
#define IDD_AUTO_INFO_PROMPT 139        // the info express window
#define IDD_PROMPT_LIST 10293           // "信息列表"

#define IDR_INFO_TOOLBAR 10125
#define IDB_PROMPT_BACK 154
#define IDB_PROMPT_CLOSE 158
#define IDB_PROMPT_ICON1 159
#define IDB_PROMPT_ICON2 160
#define IDB_INFO_ROWS 30999             // row images: plain, favourite, unread and read items

#define IDC_INFO_LIST 10158
#define IDC_INFO_TITLE 10283
#define IDC_DOWNLOAD_PROGRESS 10247
#define IDC_DOWNLOAD_OPEN 10431
#define IDC_DOWNLOAD_AUTO_OPEN 10432
#define IDC_DOWNLOAD_FILE 10433
#define IDC_DOWNLOAD_CHECK 10434
#define IDC_DOWNLOAD_ICON 10444
#define IDC_DOWNLOAD_LABEL 10447
#define IDC_PROMPT_MARK 1007
#define IDC_PROMPT_CLOSE 1008
#define IDC_PROMPT_TEXT 1011
#define IDC_PROMPT_SPARE 1017
#define IDC_PROMPT_LIST 10427
#define IDC_PROMPT_LISTBOX 10428

#define ID_INFO_ADD_FAVOURITE 32881
#define ID_INFO_SAVE_AS 32882
#define ID_INFO_OPEN_IN_BROWSER 32883
#define ID_INFO_CLEAR 32884
#define ID_INFO_FIND 32885
#define ID_INFO_GRADE_APPLY 34485
