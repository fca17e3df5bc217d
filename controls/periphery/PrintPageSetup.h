// The process-wide page setup that every printing routine reads: margins in logical units of
// the print device context and the user's own header title (emptied whenever a preview opens).
#pragma once

#include "platform/platform.h"

struct PrintPageSetup {
  int left = 0;    // the printing routines shift the window origin by it
  int top = 0;     // the printable area starts there
  int right = 0;   // kept and edited, not read by the printing routines
  int bottom = 0;  // as right
  CString title;   // when not empty, the page header instead of the view's own title
};

PrintPageSetup* GetPrintPageSetup();
