// Ids of the display backend tests' resources.
#pragma once

#include "../../../platform/afx/AfxRes.h"

#define IDR_MAINFRAME 128
#define IDD_TOOLS_BAR 300
#define IDD_PALETTE_BAR 301
#define IDD_SAMPLE 302
#define IDC_GO 310
#define IDC_STOP 311
#define IDC_RED 312
#define IDC_GREEN 313
#define IDC_NAME 314
#define IDC_LABEL 315
#define IDC_CHECK 316
// CDialogBar::Create takes these as the bars' own ids, apart from 300 and 301, which name the
// dialog templates laid out inside them.
#define ID_TOOLS_BAR 0xE880
#define ID_PALETTE_BAR 0xE881
#define ID_VIEW_BIG 0x8101
#define ID_VIEW_SMALL 0x8102
