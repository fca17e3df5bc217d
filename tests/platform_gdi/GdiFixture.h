// A memory DC over a white 32-bit top-down DIB section, with direct pixel access.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/gdi/gdi.h"
#include "tests/TestDibSection.h"

// Tests can draw through dc and read or write the same pixels through bits. A 32-bit row needs no
// padding, so pixel (x, y) is at y * width + x.
class GdiCanvas : public ::testing::Test {
 protected:
  void SetUp() override { Make(64, 48); }
  void TearDown() override { Free(); }

  // Frees the earlier canvas first, so a test may call it again for another size.
  void Make(int w, int h) {
    Free();
    width = w;
    height = h;
    void* p = nullptr;
    bitmap = CreateTestDibSection(w, h, &p);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    Clear(0xFFFFFF);
  }
  void Free() {
    // A null dc marks the canvas as already freed, which makes repeated calls harmless.
    if (!dc) return;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
    dc = nullptr;
  }
  void Clear(uint32_t pixel) {
    for (int i = 0; i < width * height; ++i) bits[i] = pixel;
  }
  // Drops the fourth byte. Coordinates are not checked, so callers must stay inside the canvas.
  uint32_t At(int x, int y) const { return bits[y * width + x] & 0xFFFFFF; }
  // The picture as rows of characters: '.' for `bg`, '#' for anything else.
  std::string Row(int y, int x0, int x1, uint32_t bg = 0xFFFFFF) const {
    std::string s;
    for (int x = x0; x < x1; ++x) s += At(x, y) == bg ? '.' : '#';
    return s;
  }
  int Count(uint32_t pixel) const {
    int n = 0;
    // Ignores the fourth byte too, so `pixel` must have it zero to match.
    for (int i = 0; i < width * height; ++i) n += (bits[i] & 0xFFFFFF) == pixel;
    return n;
  }

  int width = 0, height = 0;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  HDC dc = nullptr;
  uint32_t* bits = nullptr;
};
