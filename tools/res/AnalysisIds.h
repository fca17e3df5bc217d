// Ids of the analysis windows' templates and controls: the A/H price comparison, the broker
// seat list and the linked-share analysis.
#pragma once

#define IDD_STOCK2HK 10272
#define IDC_STOCK2HK_LIST 1205

#define IDD_BROKER_LIST 10162
#define IDC_BROKER_CODE 10036
#define IDC_BROKER_LOOKUP 10070
#define IDC_BROKER_NAME 10318
#define IDC_BROKER_SECOND_NAME 10319
#define IDC_BROKER_SEATS 10317
#define IDC_BROKER_BUY_LIST 10158
#define IDC_BROKER_SELL_LIST 16134
#define IDC_BROKER_SELL_LABEL 10320

#define IDD_UNITE_ANALYSIS 7010
#define IDC_UNITE_LIST 10158
