// Ids of the news print preview's tool bar.
#pragma once

#define IDD_QEV_PRINT_PREVIEW 26100
#define IDC_PREVIEW_TITLE 26101
#define IDC_PREVIEW_LEFT 26102
#define IDC_PREVIEW_TOP 26103
#define IDC_PREVIEW_RIGHT 26104
#define IDC_PREVIEW_BOTTOM 26105
// The preview view's own commands (the framework's ids).
#define IDC_PREVIEW_CLOSE 58112
#define IDC_PREVIEW_NEXT 58114
#define IDC_PREVIEW_PREV 58115
#define IDC_PREVIEW_PRINT 58116
#define IDC_PREVIEW_ZOOMIN 58117
#define IDC_PREVIEW_ZOOMOUT 58118
