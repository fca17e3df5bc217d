// Ids of the About dialog and the splash window.
#pragma once

#define IDD_SPLASH 7108
#define IDD_VERINFO 26106
#define IDC_VERINFO_LIST 26107
#define IDC_VERINFO_PRODUCT 26108
#define IDC_VERINFO_LEGAL 26109
#define IDC_VERINFO_EMAIL 26110
#define IDC_VERINFO_WEB 26111
#define IDC_VERINFO_CAPTION 26112
