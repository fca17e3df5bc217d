// Ids of the right-hand panels' resources.
#pragma once

// The context menu of the right-hand column: the display commands of its lower pane.
#define IDR_PANEL_COLUMN_MENU 26007
#define ID_PANEL_DETAIL 40001
#define ID_PANEL_PRICE_VOLUME 40002
#define ID_PANEL_TREND 40003
#define ID_PANEL_INDEX_TREND 40004
#define ID_PANEL_COST 40008
#define ID_PANEL_FINANCE 40030
#define ID_PANEL_EX_RIGHTS 40032
#define ID_PANEL_RELATED 40034
