// Ids of the chart library's resources: the interface cursors and the profile names.
#pragma once

#define IDC_CHART_CROSS 28541
#define IDC_CHART_PENCIL 28542
#define IDC_CHART_SIZE_WE 28543
#define IDC_CHART_SIZE_NS 28544
#define IDC_CHART_ZOOM_IN 28545
#define IDC_CHART_ZOOM_OUT 28546
#define IDC_CHART_MOVE 28547
#define IDC_CHART_HAND 28548
#define IDC_CHART_DRAG 28558
#define IDC_CHART_DRAG_COPY 28559
#define IDC_CHART_LINK 28562

#define IDS_PROFILE_SYSTEM 30549
#define IDS_PROFILE_FONT_ADD_SIZE 30550
#define IDS_PROFILE_DEF_BIG_CODE 30551
// The grids' default row height, column width and header height.
#define IDS_PROFILE_ROW_HEIGHT 30557
#define IDS_PROFILE_COLUMN_WIDTH 30558
#define IDS_PROFILE_HEADER_HEIGHT 30559
