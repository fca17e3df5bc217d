// The row-by-row transfers against the general per-pixel path: the same random surfaces go
// through both and must come out bit for bit the same.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/gdi/BlitPaths.h"
#include "platform/gdi/gdi.h"

namespace {

constexpr int kW = 37, kH = 23;

// A bitmap selected into its own memory DC.
struct Surface {
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  size_t bytes = 0;

  // depth 1 is a monochrome bitmap; depth 0 a 32-bit device bitmap; else a DIB section.
  Surface(int depth, std::mt19937& rng) {
    if (depth <= 1) {
      bitmap = CreateBitmap(kW, kH, 1, depth == 1 ? 1 : 32, nullptr);
      BITMAP info{};
      GetObject(bitmap, sizeof info, &info);
      std::vector<BYTE> fill(size_t(info.bmWidthBytes) * kH);
      for (BYTE& b : fill) b = BYTE(rng());
      SetBitmapBits(bitmap, DWORD(fill.size()), fill.data());
    } else {
      struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
      } info{};
      info.header = {sizeof(BITMAPINFOHEADER), kW, kH, 1, WORD(depth), BI_RGB, 0, 0, 0, 0, 0};
      for (RGBQUAD& c : info.colors) c = {BYTE(rng()), BYTE(rng()), BYTE(rng()), 0};
      bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
      bytes = size_t((kW * depth + 31) / 32 * 4) * kH;
      for (size_t i = 0; i < bytes; ++i) static_cast<BYTE*>(bits)[i] = BYTE(rng());
    }
    old = SelectObject(dc, bitmap);
  }
  ~Surface() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  std::vector<BYTE> Save() const {
    BITMAP info{};
    GetObject(bitmap, sizeof info, &info);
    std::vector<BYTE> out(size_t(info.bmWidthBytes) * kH);
    GetBitmapBits(bitmap, LONG(out.size()), out.data());
    return out;
  }
  void Restore(const std::vector<BYTE>& saved) { SetBitmapBits(bitmap, DWORD(saved.size()), saved.data()); }
};

TEST(BlitFastPaths, SameBitsAsTheGeneralPath) {
  const struct {
    const char* name;
    DWORD rop;
  } rops[] = {{"SRCCOPY", SRCCOPY},     {"SRCPAINT", SRCPAINT},     {"SRCAND", SRCAND},
              {"SRCINVERT", SRCINVERT}, {"PATCOPY", PATCOPY},       {"PATINVERT", PATINVERT},
              {"DSTINVERT", DSTINVERT}, {"BLACKNESS", BLACKNESS},   {"WHITENESS", WHITENESS}};
  // Where the source lies: another surface or the destination itself, with or without a
  // clip of several rectangles, the same size as the destination (3, 4) 25x15 or stretched
  // from a source of ws x hs (a negative width mirrors).
  const struct {
    const char* name;
    bool sameSurface, clipped;
    int xs, ys, ws, hs;
  } layouts[] = {{"plain", false, false, 6, 2, 25, 15},
                 {"partly outside", false, false, 20, -5, 25, 15},
                 {"clipped", false, true, 6, 2, 25, 15},
                 {"overlap, source above", true, false, 1, 1, 25, 15},
                 {"overlap, source below", true, false, 7, 8, 25, 15},
                 {"overlap, source left", true, false, 0, 4, 25, 15},
                 {"overlap, source right", true, false, 9, 4, 25, 15},
                 {"overlap, clipped", true, true, 14, 1, 25, 15},
                 {"stretched", false, false, 5, 3, 12, 7},
                 {"shrunk", false, false, 2, 1, 33, 20},
                 {"mirrored", false, false, 30, 2, -25, 15},
                 {"stretched, partly outside", false, false, 25, -4, 20, 10},
                 {"stretched within itself", true, false, 4, 2, 13, 9},
                 {"shrunk within itself, clipped", true, true, 1, 0, 34, 21}};
  const int sourceDepths[] = {1, 8, 24, 32};
  const int destDepths[] = {0, 32};
  std::mt19937 rng(65);
  HBRUSH brush = CreateSolidBrush(RGB(0x35, 0xA7, 0x5C));
  for (int destDepth : destDepths)
    for (int srcDepth : sourceDepths)
      for (const auto& layout : layouts)
        for (const auto& rop : rops) {
          Surface dst(destDepth, rng), src(srcDepth, rng);
          HDC from = layout.sameSurface ? dst.dc : src.dc;
          SetTextColor(dst.dc, RGB(0x10, 0x20, 0x30));
          SetBkColor(dst.dc, RGB(0xE0, 0xD0, 0xC0));
          HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
          if (layout.clipped) {
            // A frame: the clip has several rectangles around a hole.
            HRGN outer = CreateRectRgn(2, 2, 30, 20), hole = CreateRectRgn(9, 6, 17, 13);
            CombineRgn(outer, outer, hole, RGN_DIFF);
            SelectClipRgn(dst.dc, outer);
            DeleteObject(outer);
            DeleteObject(hole);
          }
          const int x = 3, y = 4, w = 25, h = 15, xs = layout.xs, ys = layout.ys;
          auto blt = [&] {
            if (layout.ws == w && layout.hs == h) return BitBlt(dst.dc, x, y, w, h, from, xs, ys, rop.rop);
            return StretchBlt(dst.dc, x, y, w, h, from, xs, ys, layout.ws, layout.hs, rop.rop);
          };
          const std::vector<BYTE> before = dst.Save();
          gdi::UseBlitFastPaths(false);
          ASSERT_TRUE(blt());
          const std::vector<BYTE> general = dst.Save();
          dst.Restore(before);
          gdi::UseBlitFastPaths(true);
          ASSERT_TRUE(blt());
          EXPECT_TRUE(dst.Save() == general)
              << rop.name << ", " << layout.name << ", source depth " << srcDepth << ", destination depth " << destDepth;
          EXPECT_TRUE(general != before) << rop.name << ", " << layout.name << ": nothing drawn";
          SelectObject(dst.dc, oldBrush);
        }
  // Masked transfers: the mask picks one of two operations per pixel; it is smaller than
  // the transfer and placed off its corner, so some pixels lie outside it.
  const struct {
    const char* name;
    DWORD rop;
  } masked[] = {{"copy where set", MAKEROP4(SRCCOPY, 0x00AA0029)},
                {"invert or and", MAKEROP4(SRCINVERT, SRCAND)},
                {"pattern or paint", MAKEROP4(PATCOPY, SRCPAINT)},
                {"black or white", MAKEROP4(BLACKNESS, WHITENESS)}};
  for (int srcDepth : sourceDepths)
    for (const auto& rop : masked) {
      Surface dst(32, rng), src(srcDepth, rng), mask(1, rng);
      HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
      const std::vector<BYTE> before = dst.Save();
      gdi::UseBlitFastPaths(false);
      ASSERT_TRUE(MaskBlt(dst.dc, 2, 3, 30, 18, src.dc, 4, 2, mask.bitmap, 12, 9, rop.rop));
      const std::vector<BYTE> general = dst.Save();
      dst.Restore(before);
      gdi::UseBlitFastPaths(true);
      ASSERT_TRUE(MaskBlt(dst.dc, 2, 3, 30, 18, src.dc, 4, 2, mask.bitmap, 12, 9, rop.rop));
      EXPECT_TRUE(dst.Save() == general) << rop.name << ", source depth " << srcDepth;
      EXPECT_TRUE(general != before) << rop.name << ": nothing drawn";
      SelectObject(dst.dc, oldBrush);
    }

  // PatBlt goes the same way.
  Surface dst(32, rng);
  HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
  const std::vector<BYTE> before = dst.Save();
  gdi::UseBlitFastPaths(false);
  PatBlt(dst.dc, -3, 5, 50, 9, PATINVERT);
  const std::vector<BYTE> general = dst.Save();
  dst.Restore(before);
  gdi::UseBlitFastPaths(true);
  PatBlt(dst.dc, -3, 5, 50, 9, PATINVERT);
  EXPECT_TRUE(dst.Save() == general);
  SelectObject(dst.dc, oldBrush);
  DeleteObject(brush);
}

}  // namespace
