// Ids of the program's resources: the main frame, its menu and the page templates.
#pragma once

#define IDR_MAINFRAME 128        // the main frame: base title, accelerators
#define IDR_PAGE_TEMPLATE 129    // every page template: the document strings
#define IDR_MAINMENU 24100       // the main menu family; 24101 is the stock-market variant
#define IDR_MAINMENU_STOCK 24101
#define IDR_COMMAND_IMAGES 26151 // the tool bar that supplies command images
#define IDR_DRAW_TOOLBAR 10162   // the line-drawing tool bar
#define IDR_MAIN_TOOLBAR 29796   // the main tool bar, also its bar id
#define IDR_MENU_PAGE_CONTEXT 26037  // the menu page view's context menu
#define IDD_TIP 113              // the tip of the day
#define IDB_TIP 112              // its picture
#define IDC_TIP_PICTURE 112
#define IDC_TIP_STARTUP 2001
#define IDC_TIP_NEXT 2002
#define IDC_TIP_MORE 1266
#define IDC_TIP_FRAME 2004
#define IDC_TIP_TEXT 1003
#define IDC_TIP_HEADER 1267
#define IDC_TIP_FOOTER 1264
#define IDC_SPLITTER_BAR 28551   // the cursor over a splitter bar that moves up and down
#define IDC_PAGE_BOX 28541       // the cursor over a page's data box
#define IDC_DRAW_LINE_TOOL 28552  // the cursor while a line-drawing tool is chosen
#define IDC_DRAW_TEXT_TOOL 28557  // the cursor while the text tool is chosen
#define IDB_PAGE_BOX_PIN_ON 28594   // the data box's fixed-display button, on and off
#define IDB_PAGE_BOX_PIN_OFF 28595
#define IDB_ANALYSIS_TOOLBAR 28598  // the analysis command strip's eleven 24 x 24 glyphs, also its id

#define ID_REPORT_PAGE 26201
// The market items of the system menu (also a navigation-bar function and a title button).
// Their numbers are the program's own and lie outside every report range: the report
// commands 26576-26636 belong to the futures market's sub-types, and an item that shared one
// would take that sub-type's report command for itself.
#define ID_RANK_SHSZ 31700     // 沪深排名: the comprehensive ranking page
#define ID_MARKET_HK 31701     // 香港股市, 国内期货, 国际市场, 外汇市场: the report page on the
#define ID_FUTURES 31702       // market group's first tab
#define ID_WORLD_MARKET 31703
#define ID_FOREX 31704
#define ID_PAGE_TAB_BAR 31705  // the page frame's page tab bar: its market tabs and the tab sets
#define ID_INDEX_FUTURES 28790  // the stock-index futures report of the frame commands
#define ID_NEWS_PLACEHOLDER 28513
#define ID_CUSTOM_PLACEHOLDER 28573
#define ID_FONT_TEMPLATES 28878
#define ID_COLOR_TEMPLATES 28879
#define ID_TOOLS_PLACEHOLDER 28902
#define ID_DRAW_TOOLBAR 29797
#define ID_CONNECT_MAIN 30004
#define ID_DISCONNECT_ALL 30005
#define ID_TECH_ANALYSIS 30012
#define ID_INTRADAY 30013
#define ID_HELP_TOPICS 30448
#define ID_USER_AGREEMENT 30451
#define ID_WINDOW_NEW_PAGE 57613

// The framework's ids that the menu uses (the same definitions as the framework's).
#define ID_WINDOW_ARRANGE 0xE131
#define ID_WINDOW_CASCADE 0xE132
#define ID_WINDOW_TILE_HORZ 0xE133
#define ID_APP_ABOUT 0xE140
#define ID_APP_EXIT 0xE141
#define ID_CONTEXT_HELP 0xE145

// The status strip and the dialog bars.
#define IDD_DIALOGBAR_EMPTY 103      // the empty child template every dialog bar is made from
#define IDB_BREADTH_STATES 10043     // the six 6 x 6 pictures of the market-breadth states
#define IDD_AGREEMENT 9972           // the user agreement
#define IDC_AGREEMENT_TEXT 1309
#define IDS_LOCAL_VERSION 136        // the program's version, compared by the update check
#define IDS_VERSION_FILE_HEADER 30667
#define IDS_DOWNLOAD_BASE 30662      // where the updater fetches program files from
#define IDS_SERVICE_CENTER 30450     // the customer-service address
