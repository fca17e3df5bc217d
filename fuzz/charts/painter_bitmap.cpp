// Bitmap files that formulas name for the chart painter: the input written to a file and loaded
// as the painter loads it. The file lies in the target's own folder, removed when it ends.
#include <cstdint>
#include <string>

#include "charts/techchart/FigurePainter.h"
#include "fuzz/FuzzTarget.h"
#include "fuzz/FuzzUtil.h"
#include "platform/platform.h"

QUELBO_FUZZ_TARGET(painter_bitmap)(const uint8_t* data, size_t size) {
  const std::string path = fuzz::WriteFile("painter.bmp", data, size);
  CBitmap bitmap;
  CPalette palette;
  CFigurePainter::LoadBitmapFile(&bitmap, path.c_str(), &palette);
  return 0;
}
