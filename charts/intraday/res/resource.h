// Ids of the intraday chart's resources.
#pragma once

// The ETF-lines menu of the intraday page (display mode 52); its items are field numbers.
#define IDR_TREND_ETF_LINES 10189
// The menu of a selected time range, shared with the technical-analysis page.
#define IDR_RANGE_MENU 26005
#define IDC_TREND_CURSOR 28550

#define ID_RANGE_ZOOM 28714
#define ID_RANGE_STATISTICS 28716
#define ID_RANGE_COPY 28739
#define ID_OVERLAY_REMOVE 28722
#define ID_ETF_RETURN 30009
