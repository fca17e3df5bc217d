// Crafted GIF files for the animated picture's tests: frames of one colour each, on a palette
// of four colours, and loading them from memory.
#pragma once

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "controls/periphery/AnimPicture.h"

namespace testgif {

using Bytes = std::vector<BYTE>;

inline void Put16(Bytes& b, int v) {
  b.push_back(static_cast<BYTE>(v & 0xFF));
  b.push_back(static_cast<BYTE>(v >> 8));
}

// Palette of the test GIFs: 0 white (the background), 1 red, 2 green, 3 blue.
inline const COLORREF kPalette[] = {RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};

// Image data of a frame of one colour: LZW with 2-bit codes, a clear code before every two
// pixels keeps the codes 3 bits wide.
inline Bytes ImageData(int pixels, int colour) {
  std::vector<int> codes;
  for (int i = 0; i < pixels; ++i) {
    if (i % 2 == 0) codes.push_back(4);
    codes.push_back(colour);
  }
  codes.push_back(5);
  Bytes packed;
  unsigned bits = 0, count = 0;
  for (int c : codes) {
    bits |= static_cast<unsigned>(c) << count;
    count += 3;
    while (count >= 8) {
      packed.push_back(static_cast<BYTE>(bits & 0xFF));
      bits >>= 8;
      count -= 8;
    }
  }
  if (count) packed.push_back(static_cast<BYTE>(bits));
  Bytes out{2};  // the LZW minimum code size
  for (size_t i = 0; i < packed.size(); i += 255) {
    size_t n = std::min<size_t>(255, packed.size() - i);
    out.push_back(static_cast<BYTE>(n));
    out.insert(out.end(), packed.begin() + static_cast<long>(i), packed.begin() + static_cast<long>(i + n));
  }
  out.push_back(0);
  return out;
}

struct GifFrame {
  int left, top, width, height, colour;
  int delay = 10;
  int disposal = 1;
};

inline Bytes MakeGif(int width, int height, const std::vector<GifFrame>& frames, bool withComment = false) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  Put16(b, width);
  Put16(b, height);
  b.push_back(0x81);  // a global table of 4 entries
  b.push_back(0);     // background: white
  b.push_back(0);
  for (COLORREF c : kPalette) {
    b.push_back(GetRValue(c));
    b.push_back(GetGValue(c));
    b.push_back(GetBValue(c));
  }
  const BYTE loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  b.insert(b.end(), std::begin(loop), std::end(loop));
  if (withComment) {
    const BYTE comment[] = {0x21, 0xFE, 2, 'h', 'i', 0};
    b.insert(b.end(), std::begin(comment), std::end(comment));
  }
  for (const GifFrame& f : frames) {
    b.insert(b.end(), {0x21, 0xF9, 4, static_cast<BYTE>(f.disposal << 2)});
    Put16(b, f.delay);
    b.insert(b.end(), {0, 0});
    b.push_back(',');
    Put16(b, f.left);
    Put16(b, f.top);
    Put16(b, f.width);
    Put16(b, f.height);
    b.push_back(0);
    Bytes data = ImageData(f.width * f.height, f.colour);
    b.insert(b.end(), data.begin(), data.end());
  }
  b.push_back(';');
  return b;
}

inline HGLOBAL GlobalOf(const Bytes& bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  std::memcpy(GlobalLock(g), bytes.data(), bytes.size());
  GlobalUnlock(g);
  return g;
}

inline BOOL LoadBytes(CAnimPicture& picture, const Bytes& bytes) {
  HGLOBAL g = GlobalOf(bytes);
  BOOL ok = picture.Load(g, static_cast<DWORD>(bytes.size()));
  GlobalFree(g);
  return ok;
}

}  // namespace testgif
