// The menu commands that open the quote report page on a market group's first tab: 行情报价
// (Shanghai and Shenzhen) and the market items of the system menu (Hong Kong, futures,
// overseas markets, forex).
#pragma once

#include "platform/platform.h"

class CKPChildFrame;

// Sent to the report page's view: wParam the market group (bits 12-15) whose first tab it shows.
constexpr UINT WM_REPORT_SHOW_MARKET = WM_USER + 120;

// The market group of such a command, 0 for another command.
WORD MarketGroupOfReportCommand(UINT nID);
// Opens (or activates) the report page and shows the group's first tab; the frame, or null.
CKPChildFrame* OpenMarketReportPage(UINT nID);
