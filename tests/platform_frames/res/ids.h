// Ids of the frame tests' resources and commands.
#pragma once

#include "../../../platform/afx/AfxRes.h"

#define IDR_MAINFRAME 128
#define IDR_TESTDOC 129
#define ID_TEST_VIEW 0x8101
#define ID_TEST_DOC 0x8102
#define ID_TEST_CHILD 0x8103
#define ID_TEST_MAIN 0x8104
#define ID_TEST_APP 0x8105
#define ID_TEST_RANGE_FIRST 0x8110
#define ID_TEST_RANGE_LAST 0x8114
#define ID_TEST_DOC_OVERRIDES 0x8120
