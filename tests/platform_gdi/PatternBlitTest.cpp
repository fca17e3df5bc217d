// Pattern brushes copied and XORed by PatBlt against a plain reference: the brush's colour at
// each pixel, as a rectangle filled with the brush shows it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

// Bits reads this fixed size, so a bitmap passed to it must be made with these two numbers.
constexpr int kPatternW = 41, kPatternH = 27;

std::vector<uint32_t> Bits(HBITMAP bmp) {
  std::vector<uint32_t> px(size_t(kPatternW) * kPatternH);
  GetBitmapBits(bmp, LONG(px.size() * 4), px.data());
  return px;
}

TEST(PatternBlit, RowsMatchTheBrushAtEachPixel) {
  // The fixed seed gives the same tile and the same starting pixels on each run, so a failure can
  // be repeated.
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
  // Each combination gets a new DC and bitmap, so no clip, origin or pixels carry over from the
  // one before.
  for (const auto& b : brushes)
    for (DWORD rop : rops)
      for (bool clipped : {false, true})
        for (POINT org : {POINT{0, 0}, POINT{3, 6}}) {
          HDC dc = CreateCompatibleDC(nullptr);
          HBITMAP bmp = CreateBitmap(kPatternW, kPatternH, 1, 32, nullptr);
          std::vector<uint32_t> start(size_t(kPatternW) * kPatternH);
          // The top byte stays zero here and in the expected pixels, because the comparison at the
          // end covers all 32 bits.
          for (uint32_t& p : start) p = rng() & 0xFFFFFF;
          SetBitmapBits(bmp, LONG(start.size() * 4), start.data());
          HGDIOBJ oldBmp = SelectObject(dc, bmp);
          HGDIOBJ oldBrush = SelectObject(dc, b.brush);
          SetTextColor(dc, RGB(0x10, 0x20, 0x30));
          SetBkColor(dc, RGB(0xE0, 0xD0, 0xC0));
          SetBrushOrgEx(dc, org.x, org.y, nullptr);
          if (clipped) {
            HRGN outer = CreateRectRgn(2, 2, 36, 22), hole = CreateRectRgn(9, 6, 17, 13);
            // The hole splits rows 6 to 12 of the clip into two spans, so the pattern has to
            // resume in the right place after the gap.
            CombineRgn(outer, outer, hole, RGN_DIFF);
            // The DC keeps its own copy of the region, so both handles can be deleted at once.
            SelectClipRgn(dc, outer);
            DeleteObject(outer);
            DeleteObject(hole);
          }
          // The brush at every pixel: a whole surface filled with it, same colours and origin.
          HDC fillDc = CreateCompatibleDC(nullptr);
          HBITMAP fill = CreateBitmap(kPatternW, kPatternH, 1, 32, nullptr);
          HGDIOBJ oldFill = SelectObject(fillDc, fill);
          SetTextColor(fillDc, RGB(0x10, 0x20, 0x30));
          SetBkColor(fillDc, RGB(0xE0, 0xD0, 0xC0));
          // The origin shifts the pattern, so it must equal the one set on dc or the reference
          // would be out of step.
          SetBrushOrgEx(fillDc, org.x, org.y, nullptr);
          const RECT all{0, 0, kPatternW, kPatternH};
          FillRect(fillDc, &all, b.brush);
          const std::vector<uint32_t> brushAt = Bits(fill);
          SelectObject(fillDc, oldFill);
          DeleteDC(fillDc);
          DeleteObject(fill);
          // Within the transfer (-3, 1) 40x23 and the clip, the colour bits take the pattern.
          std::vector<uint32_t> want = start;
          // The transfer starts at x -3 and is 40 wide, so it ends before 37 and its first three
          // columns fall off the surface. It covers rows 1 to 23.
          for (int y = 1; y < 1 + 23 && y < kPatternH; ++y)
            for (int x = 0; x < 37; ++x) {
              // These are the edges of the outer and hole regions above, written out by hand;
              // change both together.
              if (clipped && ((x < 2 || x >= 36 || y < 2 || y >= 22) || (x >= 9 && x < 17 && y >= 6 && y < 13)))
                continue;
              uint32_t& d = want[size_t(y) * kPatternW + x];
              const uint32_t p = brushAt[size_t(y) * kPatternW + x] & 0xFFFFFF;
              // want began as a copy of start, so d still holds the old pixel that PATINVERT
              // combines with the pattern.
              d = rop == PATCOPY ? p : (p ^ d) & 0xFFFFFF;
            }
          // The pattern must be counted from the brush origin and not from the transfer's left
          // edge at -3, or the row would come out shifted against the reference.
          PatBlt(dc, -3, 1, 40, 23, rop);
          EXPECT_EQ(Bits(bmp), want) << b.name << (rop == PATCOPY ? " PATCOPY" : " PATINVERT")
                                     << (clipped ? ", clipped" : "") << ", origin " << org.x;
          // This compares the reference with the starting pixels, so a brush that would change
          // nothing cannot pass unnoticed.
          EXPECT_NE(want, start) << b.name << ": nothing drawn";
          SelectObject(dc, oldBrush);
          SelectObject(dc, oldBmp);
          DeleteDC(dc);
          DeleteObject(bmp);
        }
  // The brushes are shared by all the passes, and each pass takes its brush out of the DC, so they
  // can be deleted here.
  for (const auto& b : brushes) DeleteObject(b.brush);
  DeleteObject(colourTile);
  DeleteObject(monoTile);
}

}  // namespace
