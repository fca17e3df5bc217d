// Inside of the drawing layer: the memory layout of device-independent bits (depth, colour
// table or channel masks, row order, rows padded to 4 bytes) and single-pixel reads and
// writes in it. Pixels come and go as 0x00RRGGBB, like the surfaces drawn on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

struct DibFormat {
  int width = 0, height = 0;
  int bpp = 32;
  bool topDown = false;
  DWORD compression = BI_RGB;
  uint32_t masks[3] = {0xFF0000u, 0xFF00u, 0xFFu};  // red, green, blue of 16 and 32 bpp
  std::vector<uint32_t> colors;                     // 1, 4 and 8 bpp: 0x00RRGGBB

  // Reads the header, masks and colour table of `bmi`. Answers false with `error` set for
  // a layout that is not uncompressed 1/4/8/16/24/32 bpp or a size out of range.
  static bool Parse(const BITMAPINFO* bmi, DibFormat& out, std::string& error);
  // The colour table that bits of `bpp` get when they are not read from a bitmap of that
  // depth: black and white, the sixteen VGA colours, or a 256-colour halftone set.
  static std::vector<uint32_t> DefaultColors(int bpp);

  int Stride() const { return ((width * bpp + 31) / 32) * 4; }
  size_t Size() const { return size_t(Stride()) * size_t(height); }
  // The 32-bit layout whose bytes are the surface pixels themselves.
  bool Direct() const { return bpp == 32 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu; }
  // Same bytes for the same pixels (depth, masks and colour table).
  bool SameLayout(const DibFormat& o) const;
  // Offset of picture row `y` (0 = top) in the bits.
  size_t RowOffset(int y) const { return size_t(topDown ? y : height - 1 - y) * size_t(Stride()); }

  // 32 bpp without masks keeps the top byte (alpha); every other layout reads it as 0.
  uint32_t Get(const BYTE* row, int x) const;
  // Writes the pixel, as the nearest colour of the table for 1/4/8 bpp.
  void Put(BYTE* row, int x, uint32_t pixel) const;
  int NearestIndex(uint32_t pixel) const;
};

}  // namespace gdi
