/*
 * Reads the header of a device-independent bitmap and converts single pixels between its stored
 * layout and 0xRRGGBB values. Parse checks the header and fills in the size, channel masks or
 * colour table, and Get and Put then rely on those fields for each pixel. Indexed depths go
 * through the colour table, with NearestIndex choosing an entry on writing; 16-bit pixels, and
 * 32-bit ones that are not direct, go through the masks. Get and Put take a pointer to the start
 * of a row and check no bounds, so the caller picks the row and keeps x inside it.
 */
#include "platform/gdi/DibFormat.h"

#include <bit>
#include <cstring>

namespace gdi {
namespace {

// A channel value of `bits` bits widened to 8 by repeating its bits (31 -> 255, 16 -> 132).
uint32_t Widen(uint32_t v, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
  uint32_t out = 0;
  int have = 0;
  while (have < 8) {
    out = (out << bits) | v;
    have += bits;
  }
  return (out >> (have - 8)) & 0xFF;
}

// Keeps the top bits when a channel shrinks, which undoes Widen: 132 at 5 bits is 132 >> 3 = 16
// again.
uint32_t Narrow(uint32_t v8, int bits) {
  if (bits <= 0) return 0;
  if (bits >= 8) return (v8 << (bits - 8)) | (bits > 8 ? (v8 >> (16 - bits)) : 0);
  return v8 >> (8 - bits);
}

// Masks run red, green, blue and are taken as unbroken runs of bits; an empty one leaves its
// channel at 0. With the mask 0x7C00, the shift is 10 and the width 5, so a pixel of 0x7C00 gives
// 0xFF0000.
uint32_t FromMasks(uint32_t v, const uint32_t* masks) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    uint32_t m = masks[c];
    if (!m) continue;
    int shift = std::countr_zero(m), bits = std::popcount(m);
    out |= Widen((v & m) >> shift, bits) << (16 - 8 * c);
  }
  return out;
}

uint32_t ToMasks(uint32_t p, const uint32_t* masks) {
  uint32_t out = 0;
  for (int c = 0; c < 3; ++c) {
    uint32_t m = masks[c];
    if (!m) continue;
    int shift = std::countr_zero(m), bits = std::popcount(m);
    out |= (Narrow((p >> (16 - 8 * c)) & 0xFF, bits) << shift) & m;
  }
  return out;
}

}  // namespace

// Takes no length, so the caller must pass a header with its masks or colour table complete behind
// it. out is reset and partly filled before the checks, so its fields mean nothing after a false
// return.
bool DibFormat::Parse(const BITMAPINFO* bmi, DibFormat& out, std::string& error) {
  const BITMAPINFOHEADER& h = bmi->bmiHeader;
  out = DibFormat{};
  out.width = h.biWidth;
  out.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out.topDown = h.biHeight < 0;
  out.bpp = h.biBitCount;
  out.compression = h.biCompression;
  if (out.width <= 0 || out.height <= 0 || out.width > 32768 || out.height > 32768) {
    error = "size " + std::to_string(h.biWidth) + "x" + std::to_string(h.biHeight) + " out of range";
    return false;
  }
  if (out.bpp != 1 && out.bpp != 4 && out.bpp != 8 && out.bpp != 16 && out.bpp != 24 && out.bpp != 32) {
    error = std::to_string(out.bpp) + " bits per pixel";
    return false;
  }
  // Masks count only at 16 and 32 bits; BI_BITFIELDS at another depth is refused like the other
  // compressions.
  bool bitfields = h.biCompression == BI_BITFIELDS && (out.bpp == 16 || out.bpp == 32);
  if (h.biCompression != BI_RGB && !bitfields) {
    error = "compression " + std::to_string(h.biCompression) + " at " + std::to_string(out.bpp) + " bits per pixel";
    return false;
  }
  // Masks follow a 40-byte header and sit inside the longer headers at the same offset.
  const BYTE* after = reinterpret_cast<const BYTE*>(bmi) + sizeof(BITMAPINFOHEADER);
  if (bitfields) {
    std::memcpy(out.masks, after, sizeof out.masks);
  } else if (out.bpp == 16) {
    out.masks[0] = 0x7C00, out.masks[1] = 0x03E0, out.masks[2] = 0x001F;
  }
  if (out.bpp <= 8) {
    DWORD headerSize = h.biSize >= sizeof(BITMAPINFOHEADER) && h.biSize <= 124 ? h.biSize : sizeof(BITMAPINFOHEADER);
    DWORD n = 1u << out.bpp;
    // A biClrUsed of 0, or one above the depth's limit, means a full table: at 4 bits, 5 gives 5
    // entries, while 0 or 300 gives 16.
    if (h.biClrUsed && h.biClrUsed < n) n = h.biClrUsed;
    const BYTE* table = reinterpret_cast<const BYTE*>(bmi) + headerSize;
    out.colors.resize(n);
    for (DWORD i = 0; i < n; ++i) {
      RGBQUAD q;
      std::memcpy(&q, table + i * 4, 4);
      out.colors[i] = (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
    }
  }
  return true;
}

std::vector<uint32_t> DibFormat::DefaultColors(int bpp) {
  static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                   0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                                   0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  if (bpp == 4) return std::vector<uint32_t>(vga, vga + 16);
  if (bpp != 8) return {};
  std::vector<uint32_t> c(vga, vga + 16);
  // The cube's 6 * 6 * 6 = 216 colours, the 16 before it and the 24 greys after it make exactly
  // 256. The greys run from 10 to 244, as black and white are already in.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) c.push_back(uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
  for (int i = 1; i <= 24; ++i) {
    uint32_t v = uint32_t(i * 255 / 25);
    c.push_back(v << 16 | v << 8 | v);
  }
  return c;
}

// Compares only how a pixel is stored; size and row direction may differ.
bool DibFormat::SameLayout(const DibFormat& o) const {
  if (bpp != o.bpp) return false;
  if (bpp <= 8) return colors == o.colors;
  if (bpp == 16 || bpp == 32) return std::memcmp(masks, o.masks, sizeof masks) == 0;
  return true;
}

uint32_t DibFormat::Get(const BYTE* row, int x) const {
  // An index past a short colour table reads as black.
  auto color = [&](unsigned i) -> uint32_t { return i < colors.size() ? colors[i] : 0; };
  switch (bpp) {
    // The leftmost pixel is the highest bit: x = 10 reads bit 5 of byte 1.
    case 1: return color((row[x >> 3] >> (7 - (x & 7))) & 1);
    case 4: return color((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15);
    case 8: return color(row[x]);
    case 16: return FromMasks(uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8, masks);
    case 24: return uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3];
    case 32: {
      uint32_t v;
      std::memcpy(&v, row + x * 4, 4);
      return Direct() ? v : FromMasks(v, masks);
    }
  }
  return 0;
}

// Smallest sum of squared channel differences wins, the lower index on a tie; an exact match ends
// the search early. An empty table answers 0.
int DibFormat::NearestIndex(uint32_t p) const {
  p &= 0xFFFFFF;
  int best = 0;
  int64_t bestDist = -1;
  for (size_t i = 0; i < colors.size(); ++i) {
    uint32_t c = colors[i];
    if (c == p) return int(i);
    int64_t dr = int64_t((c >> 16) & 0xFF) - ((p >> 16) & 0xFF);
    int64_t dg = int64_t((c >> 8) & 0xFF) - ((p >> 8) & 0xFF);
    int64_t db = int64_t(c & 0xFF) - (p & 0xFF);
    int64_t dist = dr * dr + dg * dg + db * db;
    if (bestDist < 0 || dist < bestDist) best = int(i), bestDist = dist;
  }
  return best;
}

void DibFormat::Put(BYTE* row, int x, uint32_t p) const {
  switch (bpp) {
    case 1: {
      BYTE bit = BYTE(0x80 >> (x & 7));
      if (NearestIndex(p)) row[x >> 3] |= bit;
      else row[x >> 3] &= BYTE(~bit);
      return;
    }
    case 4: {
      BYTE i = BYTE(NearestIndex(p));
      BYTE& b = row[x >> 1];
      // Two pixels share the byte, so the other one's four bits are kept; even x takes the high
      // half.
      b = (x & 1) ? BYTE((b & 0xF0) | i) : BYTE((b & 0x0F) | (i << 4));
      return;
    }
    case 8: row[x] = BYTE(NearestIndex(p)); return;
    case 16: {
      uint32_t v = ToMasks(p, masks);
      row[x * 2] = BYTE(v);
      row[x * 2 + 1] = BYTE(v >> 8);
      return;
    }
    case 24:
      row[x * 3] = BYTE(p);
      row[x * 3 + 1] = BYTE(p >> 8);
      row[x * 3 + 2] = BYTE(p >> 16);
      return;
    case 32: {
      uint32_t v = Direct() ? p : ToMasks(p, masks);
      std::memcpy(row + x * 4, &v, 4);
      return;
    }
  }
}

}  // namespace gdi
