// Where the parts of a window's standard scroll bar lie: the bar's mouse tracking and the
// non-client painting must agree on it to the pixel.
#pragma once

#include "platform/win/WinDefs.h"

struct QWnd;

// Geometry of one bar along its axis, in window coordinates.
struct QScrollGeometry {
  RECT bar{};
  int arrow = 0;
  int trackStart = 0;
  int trackEnd = 0;
  int thumbStart = 0;
  int thumbLen = 0;
};

// The bar's geometry (SB_VERT or SB_HORZ) from the window's layout and scroll state; the thumb
// is empty when the bar cannot scroll.
QScrollGeometry QGetScrollGeometry(const QWnd* w, int bar);

// Brings a scroll state in range, as the bars keep it: the maximum not below the minimum, the
// page no larger than the range, and the position and track position where a full page fits.
void QNormaliseScrollInfo(SCROLLINFO& si);
