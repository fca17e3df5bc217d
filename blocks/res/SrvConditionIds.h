// Ids of the server-side condition selection window.
#pragma once

#define IDD_SRV_CONDITION 30866
#define IDC_SRV_TAB 1100
#define IDC_SRV_CONDITIONS 1038
#define IDC_SRV_RESULTS 1037
#define IDC_SRV_SHOW_DESCRIPTION 10408
#define IDC_SRV_DESCRIPTION 10409
#define IDC_SRV_TREND 3
#define IDC_SRV_TECH 4
