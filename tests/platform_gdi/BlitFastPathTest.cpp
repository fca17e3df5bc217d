// The block transfers (copies, raster operations, stretches, mirrors, overlaps within one
// surface, clips of several rectangles, masks) against a plain per-pixel reference worked out
// here from the pictures before the call: each must come out bit for bit as it says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <random>
#include <vector>

#include "platform/gdi/gdi.h"

// Named, so that its helpers never meet those of the other tests in a unity build.
namespace blit_reference_test {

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

// A picture as the layer keeps colour pixels (0xAARRGGBB), top row first.
using Picture = std::vector<uint32_t>;

// A 32-bit surface's own pixels, its fourth byte included.
Picture Raw(const Surface& s) {
  const std::vector<BYTE> bytes = s.Save();
  Picture out(size_t(kW) * kH);
  std::memcpy(out.data(), bytes.data(), out.size() * 4);
  return out;
}

// The colours of any surface (a monochrome one is black and white), without a fourth byte.
Picture Colours(const Surface& s) {
  Picture out(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const COLORREF c = GetPixel(s.dc, x, y);
      out[size_t(y) * kW + x] = uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
    }
  return out;
}

// A raster operation by its truth table: bit i of the result is the code's bit number
// (pattern bit i) * 4 + (source bit i) * 2 + (destination bit i).
uint32_t Rop3(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t out = 0;
  for (int i = 0; i < 32; ++i) {
    const unsigned index = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
    out |= uint32_t((code >> index) & 1) << i;
  }
  return out;
}
bool UsesSource(unsigned code) { return ((code >> 2) ^ code) & 0x33; }

// One destination pixel: a copy takes the source pixel whole; another operation works on the
// bits the destination holds (all 32 of a 32-bit DIB section, the colour bits of others).
uint32_t Apply(unsigned code, uint32_t p, uint32_t s, uint32_t d, uint32_t bits) {
  if (code == 0xCC) return s;
  return Rop3(code, p, s & bits, d & bits) & bits;
}

// The first pixel where two pictures differ, for the failure message.
std::string FirstDifference(const Picture& got, const Picture& want) {
  for (size_t i = 0; i < got.size() && i < want.size(); ++i)
    if (got[i] != want[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "at (%d, %d): %08X, expected %08X", int(i % kW), int(i / kW),
                    unsigned(got[i]), unsigned(want[i]));
      return text;
    }
  return "sizes differ";
}

TEST(BlitFastPaths, TransfersMatchThePlainReference) {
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
  const uint32_t pattern = 0x35A75C, text = 0x102030, back = 0xE0D0C0;
  HBRUSH brush = CreateSolidBrush(RGB(0x35, 0xA7, 0x5C));
  // The clip of the clipped layouts: a frame of several rectangles around a hole.
  HRGN frame = CreateRectRgn(2, 2, 30, 20), hole = CreateRectRgn(9, 6, 17, 13);
  CombineRgn(frame, frame, hole, RGN_DIFF);
  // A source pixel as a transfer into colour takes it: a monochrome source's set bits are the
  // background colour, its clear ones the text colour; a 32-bit section's fourth byte comes along.
  auto sourcePicture = [&](const Surface& src, int depth) {
    Picture p = depth == 32 ? Raw(src) : Colours(src);
    if (depth == 1)
      for (uint32_t& v : p) v = v ? back : text;
    return p;
  };
  for (int destDepth : destDepths)
    for (int srcDepth : sourceDepths)
      for (const auto& layout : layouts)
        for (const auto& rop : rops) {
          Surface dst(destDepth, rng), src(srcDepth, rng);
          HDC from = layout.sameSurface ? dst.dc : src.dc;
          SetTextColor(dst.dc, RGB(0x10, 0x20, 0x30));
          SetBkColor(dst.dc, RGB(0xE0, 0xD0, 0xC0));
          HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
          if (layout.clipped) SelectClipRgn(dst.dc, frame);
          const int x = 3, y = 4, w = 25, h = 15, xs = layout.xs, ys = layout.ys;
          const Picture before = Raw(dst);
          const Picture source = layout.sameSurface ? before : sourcePicture(src, srcDepth);
          const uint32_t bits = destDepth == 32 ? 0xFFFFFFFFu : 0xFFFFFFu;
          const unsigned code = (rop.rop >> 16) & 0xFF;
          // Nearest neighbour: destination column i of the w takes source column i * |ws| / w
          // from the source rectangle's left edge, counted from its right one when mirrored.
          const int sx0 = std::min(xs, xs + layout.ws), sw = std::abs(layout.ws);
          const int sy0 = std::min(ys, ys + layout.hs), sh = std::abs(layout.hs);
          Picture want = before;
          for (int py = y; py < y + h; ++py)
            for (int px = x; px < x + w; ++px) {
              if (layout.clipped && !PtInRegion(frame, px, py)) continue;
              const int ix = layout.ws < 0 ? w - 1 - (px - x) : px - x, iy = py - y;
              const int sx = sx0 + ix * sw / w, sy = sy0 + iy * sh / h;
              uint32_t s = 0;
              if (UsesSource(code)) {
                if (sx < 0 || sy < 0 || sx >= kW || sy >= kH) continue;  // nothing to take
                s = source[size_t(sy) * kW + sx];
              }
              uint32_t& d = want[size_t(py) * kW + px];
              d = Apply(code, pattern, s, d, bits);
            }
          const bool drawn = layout.ws == w && layout.hs == h
                                 ? BitBlt(dst.dc, x, y, w, h, from, xs, ys, rop.rop)
                                 : StretchBlt(dst.dc, x, y, w, h, from, xs, ys, layout.ws, layout.hs, rop.rop);
          ASSERT_TRUE(drawn);
          const Picture got = Raw(dst);
          EXPECT_TRUE(got == want) << rop.name << ", " << layout.name << ", source depth " << srcDepth
                                   << ", destination depth " << destDepth << ": " << FirstDifference(got, want);
          EXPECT_TRUE(want != before) << rop.name << ", " << layout.name << ": nothing drawn";
          SelectObject(dst.dc, oldBrush);
        }
  // Masked transfers: the mask picks one of two operations per pixel; it is smaller than
  // the transfer and placed off its corner, so some pixels lie outside it (where it counts as
  // clear).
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
      SetTextColor(dst.dc, RGB(0x10, 0x20, 0x30));
      SetBkColor(dst.dc, RGB(0xE0, 0xD0, 0xC0));
      HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
      const Picture before = Raw(dst), source = sourcePicture(src, srcDepth), bitsOfMask = Colours(mask);
      const unsigned fore = (rop.rop >> 16) & 0xFF, backOp = (rop.rop >> 24) & 0xFF;
      Picture want = before;
      for (int py = 3; py < 3 + 18; ++py)
        for (int px = 2; px < 2 + 30; ++px) {
          const int sx = 4 + (px - 2), sy = 2 + (py - 3), mx = 12 + (px - 2), my = 9 + (py - 3);
          const bool set = mx < kW && my < kH && bitsOfMask[size_t(my) * kW + mx];
          uint32_t& d = want[size_t(py) * kW + px];
          d = Apply(set ? fore : backOp, pattern, source[size_t(sy) * kW + sx], d, 0xFFFFFFFFu);
        }
      ASSERT_TRUE(MaskBlt(dst.dc, 2, 3, 30, 18, src.dc, 4, 2, mask.bitmap, 12, 9, rop.rop));
      const Picture got = Raw(dst);
      EXPECT_TRUE(got == want) << rop.name << ", source depth " << srcDepth << ": " << FirstDifference(got, want);
      EXPECT_TRUE(want != before) << rop.name << ": nothing drawn";
      SelectObject(dst.dc, oldBrush);
    }

  // PatBlt, partly off the surface.
  Surface dst(32, rng);
  HGDIOBJ oldBrush = SelectObject(dst.dc, brush);
  Picture want = Raw(dst);
  for (int py = 5; py < 5 + 9; ++py)
    for (int px = 0; px < kW; ++px) want[size_t(py) * kW + px] ^= pattern;
  PatBlt(dst.dc, -3, 5, 50, 9, PATINVERT);
  const Picture got = Raw(dst);
  EXPECT_TRUE(got == want) << FirstDifference(got, want);
  SelectObject(dst.dc, oldBrush);
  DeleteObject(frame);
  DeleteObject(hole);
  DeleteObject(brush);
}

}  // namespace blit_reference_test
