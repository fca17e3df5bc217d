// A white-box test's own 32-bit top-down DIB section: the header is written out here rather
// than taken from the layer's image helpers, so that a fault in those cannot hide in the
// canvases that test them.
#pragma once

#include "platform/gdi/gdi.h"

inline HBITMAP CreateTestDibSection(int width, int height, void** bits) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = width;
  bmi.bmiHeader.biHeight = -height;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  *bits = nullptr;
  return CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, bits, nullptr, 0);
}
