// A visual-styles library of the tests' own (libuxtheme.so in bin/themelib): the four entry
// points the toolkit binds, answering a task-band theme that a test scripts through
// TestThemeLibraryScript, and counting what the toolkit asked.
#pragma once

#include "platform/base/WinTypes.h"

struct TestThemeScript {
  BOOL appThemed = TRUE;
  int failAt = -1;             // the GetThemeColor call (from 0) that fails; -1: none
  COLORREF colors[7]{};        // the task-band colours, in the order of their properties
  int colorCalls = 0, opens = 0, closes = 0;
  int properties[8]{};         // the property of each GetThemeColor call
};

extern "C" TestThemeScript* TestThemeLibraryScript();
