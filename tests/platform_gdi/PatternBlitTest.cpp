// Pattern brushes copied and XORed row by row against the general per-pixel path.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/BlitPaths.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kPatternW = 41, kPatternH = 27;

std::vector<uint32_t> Bits(HBITMAP bmp) {
  std::vector<uint32_t> px(size_t(kPatternW) * kPatternH);
  GetBitmapBits(bmp, LONG(px.size() * 4), px.data());
  return px;
}

TEST(PatternBlit, RowsMatchTheGeneralPath) {
  std::mt19937 rng(7);
  // A 5x3 colour tile (not a power of two) and an 8x8 mono one that takes the DC's colours.
  HBITMAP colourTile = CreateBitmap(5, 3, 1, 32, nullptr);
  std::vector<uint32_t> tilePx(15);
  for (uint32_t& p : tilePx) p = rng() & 0xFFFFFF;
  SetBitmapBits(colourTile, 60, tilePx.data());
  const WORD monoRows[8] = {0x5500, 0xAA00, 0x3300, 0xCC00, 0x0F00, 0xF000, 0x8100, 0x7E00};
  HBITMAP monoTile = CreateBitmap(8, 8, 1, 1, monoRows);
  const struct {
    const char* name;
    HBRUSH brush;
  } brushes[] = {{"halftone", QCreateHalftoneBrush()},
                 {"colour tile", CreatePatternBrush(colourTile)},
                 {"mono tile", CreatePatternBrush(monoTile)},
                 {"hatch", CreateHatchBrush(HS_DIAGCROSS, RGB(10, 200, 90))}};
  const DWORD rops[] = {PATCOPY, PATINVERT};
  for (const auto& b : brushes)
    for (DWORD rop : rops)
      for (bool clipped : {false, true})
        for (POINT org : {POINT{0, 0}, POINT{3, 6}}) {
          HDC dc = CreateCompatibleDC(nullptr);
          HBITMAP bmp = CreateBitmap(kPatternW, kPatternH, 1, 32, nullptr);
          std::vector<uint32_t> start(size_t(kPatternW) * kPatternH);
          for (uint32_t& p : start) p = rng() & 0xFFFFFF;
          SetBitmapBits(bmp, LONG(start.size() * 4), start.data());
          HGDIOBJ oldBmp = SelectObject(dc, bmp);
          HGDIOBJ oldBrush = SelectObject(dc, b.brush);
          SetTextColor(dc, RGB(0x10, 0x20, 0x30));
          SetBkColor(dc, RGB(0xE0, 0xD0, 0xC0));
          SetBrushOrgEx(dc, org.x, org.y, nullptr);
          if (clipped) {
            HRGN outer = CreateRectRgn(2, 2, 36, 22), hole = CreateRectRgn(9, 6, 17, 13);
            CombineRgn(outer, outer, hole, RGN_DIFF);
            SelectClipRgn(dc, outer);
            DeleteObject(outer);
            DeleteObject(hole);
          }
          gdi::UseBlitFastPaths(false);
          PatBlt(dc, -3, 1, 40, 23, rop);
          const std::vector<uint32_t> general = Bits(bmp);
          SetBitmapBits(bmp, LONG(start.size() * 4), start.data());
          gdi::UseBlitFastPaths(true);
          PatBlt(dc, -3, 1, 40, 23, rop);
          EXPECT_EQ(Bits(bmp), general) << b.name << (rop == PATCOPY ? " PATCOPY" : " PATINVERT")
                                        << (clipped ? ", clipped" : "") << ", origin " << org.x;
          EXPECT_NE(general, start) << b.name << ": nothing drawn";
          SelectObject(dc, oldBrush);
          SelectObject(dc, oldBmp);
          DeleteDC(dc);
          DeleteObject(bmp);
        }
  for (const auto& b : brushes) DeleteObject(b.brush);
  DeleteObject(colourTile);
  DeleteObject(monoTile);
}

}  // namespace
