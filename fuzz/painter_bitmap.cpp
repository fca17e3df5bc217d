// Bitmap files that formulas name for the chart painter: the input written to a file and loaded
// as the painter loads it.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "charts/techchart/FigurePainter.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/quelbo_fuzz_painter_" + std::to_string(getpid()) + ".bmp";
  FILE* file = fopen(path.c_str(), "wb");
  if (!file) return 0;
  fwrite(data, 1, size, file);
  fclose(file);
  CBitmap bitmap;
  CPalette palette;
  CFigurePainter::LoadBitmapFile(&bitmap, path.c_str(), &palette);
  return 0;
}
