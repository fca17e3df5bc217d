// Block transfers: raster operations, stretching, masks, transparency, alpha and gradients.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintCanvas.h"
#include "platform/gdi/RowOps.h"

using namespace gdi;

namespace {

bool UsesSource(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  return ((c >> 2) ^ c) & 0x33;
}
bool UsesPattern(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  return ((c >> 4) ^ c) & 0x0F;
}

// The source pixels of a transfer, converted to the destination's kind. They are copied
// out before the transfer when they need converting or lie on the destination's surface
// (so overlapping copies within one surface read the old pixels); else read in place.
struct Source {
  int x0 = 0, y0 = 0, w = 0, h = 0;  // surface rectangle it was taken from
  std::vector<uint32_t> px;
  const Dc* direct = nullptr;  // read in place from this DC's surface
  bool Get(int sx, int sy, uint32_t& out) const {
    if (sx < x0 || sy < y0 || sx >= x0 + w || sy >= y0 + h) return false;
    out = direct ? *direct->PixelAt(sx, sy) : px[size_t(sy - y0) * w + (sx - x0)];
    return true;
  }
};

Source TakeSource(const Dc& src, const Dc& dst, RECT rc) {
  Source s;
  rc.left = std::max<LONG>(rc.left, 0);
  rc.top = std::max<LONG>(rc.top, 0);
  rc.right = std::min<LONG>(rc.right, src.surf.width);
  rc.bottom = std::min<LONG>(rc.bottom, src.surf.height);
  if (rc.left >= rc.right || rc.top >= rc.bottom) return s;
  s.x0 = rc.left;
  s.y0 = rc.top;
  s.w = rc.right - rc.left;
  s.h = rc.bottom - rc.top;
  if (src.mono == dst.mono && src.surf.bits != dst.surf.bits) {
    s.direct = &src;
    return s;
  }
  s.px.resize(size_t(s.w) * s.h);
  uint32_t fg = Pix(dst.s.textColor), bg = Pix(dst.s.bkColor), srcBk = Pix(src.s.bkColor);
  for (int y = 0; y < s.h; ++y) {
    const uint32_t* row = src.PixelAt(s.x0, s.y0 + y);
    uint32_t* out = &s.px[size_t(y) * s.w];
    for (int x = 0; x < s.w; ++x) {
      uint32_t p = row[x];
      if (src.mono && !dst.mono) p = (p & 0xFFFFFF) ? bg : fg;              // 1 -> background, 0 -> text
      else if (!src.mono && dst.mono) p = (p & 0xFFFFFF) == srcBk ? 0xFFFFFF : 0;  // background -> white
      out[x] = p;
    }
  }
  return s;
}

struct Transfer {
  Dc* dst;
  RECT d;  // surface rectangle at the destination (normalised)
  bool mirrorX, mirrorY;
  int sx0, sy0, sw, sh;  // surface source rectangle (sw, sh > 0)
};

template <class Fn>
void ForEachDest(Dc& dc, const RECT& d, Fn&& fn) {
  if (dc.source) {
    RECT box = dc.eff.GetBox();
    if (IntersectRect(&box, &box, &d)) dc.Prepare(box);
  }
  for (const RECT& c : dc.eff.Rects()) {
    if (c.top >= d.bottom) break;
    int l = std::max(c.left, d.left), r = std::min(c.right, d.right);
    int t = std::max(c.top, d.top), b = std::min(c.bottom, d.bottom);
    for (int y = t; y < b; ++y) {
      uint32_t* row = dc.PixelAt(0, y);
      for (int x = l; x < r; ++x) fn(x, y, row[x]);
    }
  }
}

// Source pixel for destination (x, y) of a transfer, nearest neighbour.
inline void SourceXY(const Transfer& t, int x, int y, int& sx, int& sy) {
  int dw = t.d.right - t.d.left, dh = t.d.bottom - t.d.top;
  int ix = x - t.d.left, iy = y - t.d.top;
  if (t.mirrorX) ix = dw - 1 - ix;
  if (t.mirrorY) iy = dh - 1 - iy;
  sx = t.sx0 + int(int64_t(ix) * t.sw / dw);
  sy = t.sy0 + int(int64_t(iy) * t.sh / dh);
}

bool MakeTransfer(Dc* dst, Dc* src, int x, int y, int w, int h, int xs, int ys, int ws, int hs, Transfer& t) {
  POINT a = dst->ToSurface(x, y), b = dst->ToSurface(x + w, y + h);
  t.dst = dst;
  t.d = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  if (t.d.left == t.d.right || t.d.top == t.d.bottom) return false;
  bool dstFlipX = b.x < a.x, dstFlipY = b.y < a.y;
  bool srcFlipX = false, srcFlipY = false;
  if (src) {
    POINT sa = src->ToSurface(xs, ys), sb = src->ToSurface(xs + ws, ys + hs);
    srcFlipX = sb.x < sa.x;
    srcFlipY = sb.y < sa.y;
    t.sx0 = std::min(sa.x, sb.x);
    t.sy0 = std::min(sa.y, sb.y);
    t.sw = std::abs(sb.x - sa.x);
    t.sh = std::abs(sb.y - sa.y);
    if (t.sw == 0 || t.sh == 0) return false;
  }
  t.mirrorX = dstFlipX != srcFlipX;
  t.mirrorY = dstFlipY != srcFlipY;
  // Every path of a transfer reads and writes within these.
  if (dst->source) {
    RECT box = dst->eff.GetBox();
    if (IntersectRect(&box, &box, &t.d)) dst->Prepare(box);
  }
  if (src) src->Prepare({t.sx0, t.sy0, t.sx0 + t.sw, t.sy0 + t.sh});
  return true;
}

// The common raster operations on whole rows of a colour surface, the source row already
// in the destination's kind. `bits` are the bits the operation acts on (see DoBlt).
template <unsigned Code>
void RopRow(uint32_t* d, const uint32_t* s, int n, uint32_t pat, uint32_t bits) {
  for (int i = 0; i < n; ++i) {
    if constexpr (Code == 0xCC) d[i] = s[i];  // the copy keeps the source's alpha byte
    else if constexpr (Code == 0xEE) d[i] = (s[i] | d[i]) & bits;
    else if constexpr (Code == 0x88) d[i] = (s[i] & d[i]) & bits;
    else if constexpr (Code == 0x66) d[i] = (s[i] ^ d[i]) & bits;
    else if constexpr (Code == 0x5A) d[i] = (pat ^ d[i]) & bits;
    else if constexpr (Code == 0x55) d[i] = ~d[i] & bits;
    else if constexpr (Code == 0xAA) d[i] = d[i] & bits;
  }
}
using RowFn = void (*)(uint32_t*, const uint32_t*, int, uint32_t, uint32_t);

RowFn RowFor(unsigned code) {
  switch (code) {
    case 0xCC: return [](uint32_t* d, const uint32_t* s, int n, uint32_t, uint32_t) {
      if (d + n <= s || s + n <= d) CopyRow(d, s, n);
      else std::memmove(d, s, size_t(n) * 4);  // a row copied within itself
    };
    case 0xEE: return RopRow<0xEE>;
    case 0x88: return RopRow<0x88>;
    case 0x66: return RopRow<0x66>;
    case 0xF0: return [](uint32_t* d, const uint32_t*, int n, uint32_t pat, uint32_t bits) { FillRow(d, n, pat & bits); };
    case 0x5A: return RopRow<0x5A>;
    case 0x55: return RopRow<0x55>;
    case 0xAA: return RopRow<0xAA>;
    case 0x00: return [](uint32_t* d, const uint32_t*, int n, uint32_t, uint32_t) { FillRow(d, n, 0); };
    case 0xFF: return [](uint32_t* d, const uint32_t*, int n, uint32_t, uint32_t bits) { FillRow(d, n, bits); };
  }
  return nullptr;
}

// A stretched or mirrored transfer (nearest neighbour, as SourceXY maps): the source column
// of each destination column is worked out once, and each row is gathered and then put
// down by the row operation.
bool FastStretch(Dc* dst, Dc* src, const Transfer& t, RowFn row, uint32_t pat, uint32_t bits) {
  const int dw = t.d.right - t.d.left, dh = t.d.bottom - t.d.top;
  if (dst->s.stretchMode == HALFTONE && (t.sw > dw || t.sh > dh)) return false;
  // Columns whose source lies outside the source surface stay as they are; the others are
  // one run, as the mapping is monotonic.
  std::vector<int> columns(static_cast<size_t>(dw));
  int first = dw, last = -1;
  for (int ix = 0; ix < dw; ++ix) {
    const int jx = t.mirrorX ? dw - 1 - ix : ix;
    const int sx = t.sx0 + int(int64_t(jx) * t.sw / dw);
    columns[size_t(ix)] = sx;
    if (sx >= 0 && sx < src->surf.width) first = std::min(first, ix), last = ix;
  }
  if (last < 0) return true;
  // Within one surface the source is taken out first when it meets the destination.
  RECT from{std::max(t.sx0, 0), std::max(t.sy0, 0), std::min(t.sx0 + t.sw, src->surf.width),
            std::min(t.sy0 + t.sh, src->surf.height)};
  if (from.left >= from.right || from.top >= from.bottom) return true;
  std::vector<uint32_t> copy;
  const int cw = from.right - from.left;
  const bool meets = src->surf.bits == dst->surf.bits && from.left < t.d.right && t.d.left < from.right &&
                     from.top < t.d.bottom && t.d.top < from.bottom;
  if (meets) {
    copy.resize(size_t(cw) * (from.bottom - from.top));
    for (int y = from.top; y < from.bottom; ++y)
      std::memcpy(&copy[size_t(y - from.top) * cw], src->PixelAt(from.left, y), size_t(cw) * 4);
  }
  auto sourceRow = [&](int sy) {  // pixel sx of the row is at [sx - from.left]
    return meets ? &copy[size_t(sy - from.top) * cw] : src->PixelAt(from.left, sy);
  };
  const uint32_t fg = Pix(dst->s.textColor), bg = Pix(dst->s.bkColor);
  const bool convert = src->mono;
  std::vector<uint32_t> line(static_cast<size_t>(dw));
  const int vl = t.d.left + first, vr = t.d.left + last + 1;
  for (const RECT& c : dst->eff.Rects()) {
    if (c.top >= t.d.bottom) break;
    const int l = std::max<int>({c.left, t.d.left, vl}), r = std::min<int>({c.right, t.d.right, vr});
    const int top = std::max(c.top, t.d.top), bottom = std::min(c.bottom, t.d.bottom);
    if (l >= r) continue;
    for (int y = top; y < bottom; ++y) {
      const int iy = y - t.d.top, jy = t.mirrorY ? dh - 1 - iy : iy;
      const int sy = t.sy0 + int(int64_t(jy) * t.sh / dh);
      if (sy < from.top || sy >= from.bottom) continue;
      const uint32_t* in = sourceRow(sy);
      const int* map = &columns[size_t(l - t.d.left)];
      for (int i = 0; i < r - l; ++i) {
        const uint32_t p = in[map[i] - from.left];
        line[size_t(i)] = convert ? ((p & 0xFFFFFF) ? bg : fg) : p;
      }
      row(dst->PixelAt(l, y), line.data(), r - l, pat, bits);
    }
  }
  return true;
}

// A pattern brush (the halftone of drag outlines, for one) copied or XORed onto a colour
// surface: each row takes its row of the tile, in the destination's colours, round and round.
bool FastPatternBlt(Dc* dst, const Transfer& t, unsigned code, const Paint& p, uint32_t bits) {
  if ((code != 0xF0 && code != 0x5A) || p.kind != Paint::Tile || p.bgTransparent) return false;
  const int tw = p.tile->w, th = p.tile->h;
  if (tw <= 0 || th <= 0) return false;
  std::vector<uint32_t> colors(static_cast<size_t>(tw));
  for (const RECT& c : dst->eff.Rects()) {
    if (c.top >= t.d.bottom) break;
    const int l = std::max(c.left, t.d.left), r = std::min(c.right, t.d.right);
    const int top = std::max(c.top, t.d.top), bottom = std::min(c.bottom, t.d.bottom);
    if (l >= r) continue;
    int k0 = (l - p.orgX) % tw;
    if (k0 < 0) k0 += tw;
    for (int y = top; y < bottom; ++y) {
      for (int k = 0; k < tw; ++k) p.At(p.orgX + k, y, colors[size_t(k)]);
      uint32_t* out = dst->PixelAt(l, y);
      int k = k0;
      if (code == 0xF0) {
        for (int i = 0; i < r - l; ++i) {
          out[i] = colors[size_t(k)] & bits;
          if (++k == tw) k = 0;
        }
      } else {
        for (int i = 0; i < r - l; ++i) {
          out[i] = (colors[size_t(k)] ^ out[i]) & bits;
          if (++k == tw) k = 0;
        }
      }
    }
  }
  return true;
}

// A transfer without a mask into a colour surface with one of the common operations: row by
// row over the clip's rectangles, straight from the source rows when it is not stretched.
// Returns false when the generic path has to do it.
bool FastBlt(Dc* dst, Dc* src, const Transfer& t, DWORD rop, bool needSrc, uint32_t bits) {
  if (dst->mono) return false;
  unsigned code = (rop >> 16) & 0xFF;
  RowFn row = RowFor(code);
  if (!row) return false;
  uint32_t pat = 0;
  if (UsesPattern(rop)) {
    Paint p = BrushPaint(*dst, dst->s.brush);
    if (p.kind != Paint::Solid) return !needSrc && FastPatternBlt(dst, t, code, p, bits);
    pat = p.color;
  }
  RECT d = t.d;
  int ox = 0, oy = 0;  // source surface position minus destination surface position
  if (needSrc) {
    if (t.mirrorX || t.mirrorY || t.sw != d.right - d.left || t.sh != d.bottom - d.top)
      return FastStretch(dst, src, t, row, pat, bits);
    ox = t.sx0 - d.left, oy = t.sy0 - d.top;
    // Pixels whose source lies outside the source surface stay as they are.
    d.left = std::max<LONG>(d.left, -ox), d.top = std::max<LONG>(d.top, -oy);
    d.right = std::min<LONG>(d.right, src->surf.width - ox), d.bottom = std::min<LONG>(d.bottom, src->surf.height - oy);
    if (d.left >= d.right || d.top >= d.bottom) return true;
  }
  // Overlapping parts of one surface: the source is taken out first, so every pixel reads
  // the picture as it was before the call.
  std::vector<uint32_t> copy;
  const uint32_t* base = nullptr;
  ptrdiff_t stride = 0;
  if (needSrc) {
    base = src->PixelAt(d.left + ox, d.top + oy);
    stride = src->surf.stride;
    bool sameSurface = src->surf.bits == dst->surf.bits;
    bool overlap = sameSurface && std::abs(ox) < d.right - d.left && std::abs(oy) < d.bottom - d.top;
    // One clip rectangle: rows run away from the source, and a row copies as memmove does;
    // otherwise a pixel could be read after it was written.
    bool rowsSafe = dst->eff.Rects().size() <= 1 && (oy != 0 || ox == 0 || code == 0xCC);
    if (overlap && !rowsSafe) {
      int w = d.right - d.left, h = d.bottom - d.top;
      copy.resize(size_t(w) * h);
      for (int y = 0; y < h; ++y) std::memcpy(&copy[size_t(y) * w], base + y * stride, size_t(w) * 4);
      base = copy.data();
      stride = w;
    }
  }
  const bool convert = needSrc && src->mono;
  uint32_t fg = Pix(dst->s.textColor), bg = Pix(dst->s.bkColor);
  std::vector<uint32_t> line(convert ? size_t(d.right - d.left) : 0);
  auto rects = dst->eff.Rects();
  // A copy within one surface whose rows overlap runs from the side the source lies on.
  bool upward = !copy.data() && needSrc && oy < 0;
  auto one = [&](const RECT& c, int y) {
    int l = std::max(c.left, d.left), r = std::min(c.right, d.right);
    if (l >= r) return;
    uint32_t* out = dst->PixelAt(l, y);
    const uint32_t* in = nullptr;
    if (needSrc) {
      in = base + (y - d.top) * stride + (l - d.left);
      if (convert) {
        for (int i = 0; i < r - l; ++i) line[size_t(i)] = (in[i] & 0xFFFFFF) ? bg : fg;
        in = line.data();
      }
    }
    row(out, in, r - l, pat, bits);
  };
  if (!upward) {
    for (const RECT& c : rects) {
      if (c.top >= d.bottom) break;
      int top = std::max(c.top, d.top), bottom = std::min(c.bottom, d.bottom);
      for (int y = top; y < bottom; ++y) one(c, y);
    }
  } else {
    for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
      int top = std::max(it->top, d.top), bottom = std::min(it->bottom, d.bottom);
      for (int y = bottom - 1; y >= top; --y) one(*it, y);
    }
  }
  return true;
}

// A masked transfer of the same size between two surfaces, with common operations for both
// mask values: each row goes through both operations and the mask picks the pixel of one.
bool FastMaskBlt(Dc* dst, Dc* src, const Transfer& t, DWORD fore, DWORD back, const Bitmap* mask, int xm, int ym,
                 uint32_t bits) {
  if (dst->mono || !src || src->surf.bits == dst->surf.bits) return false;
  if (t.mirrorX || t.mirrorY || t.sw != t.d.right - t.d.left || t.sh != t.d.bottom - t.d.top) return false;
  RowFn ifSet = RowFor((fore >> 16) & 0xFF), ifClear = RowFor((back >> 16) & 0xFF);
  if (!ifSet || !ifClear) return false;
  uint32_t pat = 0;
  if (UsesPattern(fore) || UsesPattern(back)) {
    Paint p = BrushPaint(*dst, dst->s.brush);
    if (p.kind != Paint::Solid) return false;
    pat = p.color;
  }
  const int ox = t.sx0 - t.d.left, oy = t.sy0 - t.d.top;
  RECT d{std::max<LONG>(t.d.left, -ox), std::max<LONG>(t.d.top, -oy),
         std::min<LONG>(t.d.right, src->surf.width - ox), std::min<LONG>(t.d.bottom, src->surf.height - oy)};
  if (d.left >= d.right || d.top >= d.bottom) return true;
  const uint32_t fg = Pix(dst->s.textColor), bg = Pix(dst->s.bkColor);
  const size_t n = size_t(d.right - d.left);
  std::vector<uint32_t> line(n), set(n), clear(n);
  for (const RECT& c : dst->eff.Rects()) {
    if (c.top >= d.bottom) break;
    const int l = std::max(c.left, d.left), r = std::min(c.right, d.right);
    const int top = std::max(c.top, d.top), bottom = std::min(c.bottom, d.bottom);
    if (l >= r) continue;
    const int count = r - l;
    for (int y = top; y < bottom; ++y) {
      const uint32_t* in = src->PixelAt(l + ox, y + oy);
      if (src->mono) {
        for (int i = 0; i < count; ++i) line[size_t(i)] = (in[i] & 0xFFFFFF) ? bg : fg;
        in = line.data();
      }
      uint32_t* out = dst->PixelAt(l, y);
      std::memcpy(set.data(), out, size_t(count) * 4);
      std::memcpy(clear.data(), out, size_t(count) * 4);
      ifSet(set.data(), in, count, pat, bits);
      ifClear(clear.data(), in, count, pat, bits);
      // The mask is laid over the source rectangle; outside the mask counts as clear.
      const int my = ym + (y - t.d.top);
      const uint32_t* maskRow = my >= 0 && my < mask->height ? mask->Row(my) : nullptr;
      for (int i = 0; i < count; ++i) {
        const int mx = xm + (l + i - t.d.left);
        const bool bit = maskRow && mx >= 0 && mx < mask->width && (maskRow[mx] & 0xFFFFFF);
        out[i] = bit ? set[size_t(i)] : clear[size_t(i)];
      }
    }
  }
  return true;
}

// The source rectangle of a transfer as an image for the page of a printer DC; pixels past
// the source's edges are left clear. `clear(v)` names further pixels to leave out.
template <class Clear>
std::vector<uint32_t> PrintSource(const Dc& src, const Dc& dst, const Transfer& t, Clear&& clear) {
  std::vector<uint32_t> px(size_t(t.sw) * t.sh, 0);
  Source s = TakeSource(src, dst, {t.sx0, t.sy0, t.sx0 + t.sw, t.sy0 + t.sh});
  for (int y = 0; y < t.sh; ++y)
    for (int x = 0; x < t.sw; ++x) {
      uint32_t v;
      if (s.Get(t.sx0 + x, t.sy0 + y, v) && !clear(v & 0xFFFFFF)) px[size_t(y) * t.sw + x] = v | 0xFF000000u;
    }
  return px;
}

// A transfer onto paper, which keeps no pixels to combine with: a copy places the picture;
// the operations that leave the destination where the source is white (AND) or black (OR,
// XOR) place the rest of it, as they do on white paper; operations without a source fill
// with the brush, black or white.
BOOL PrintBlt(Dc* dst, Dc* src, const Transfer& t, DWORD rop) {
  unsigned code = (rop >> 16) & 0xFF;
  if (!src || !UsesSource(rop)) {
    if (code == 0x55 || code == 0x5A || code == 0xAA) return TRUE;  // inversions and no-op
    Paint p = code == 0x00 ? SolidPaint(*dst, 0) : code == 0xFF ? SolidPaint(*dst, 0xFFFFFF) : BrushPaint(*dst, dst->s.brush);
    PrintFill(*dst, CRegion(t.d), p, R2_COPYPEN);
    return TRUE;
  }
  std::vector<uint32_t> px = PrintSource(*src, *dst, t, [&](uint32_t v) {
    return (code == 0x88 && v == 0xFFFFFF) || ((code == 0xEE || code == 0x66) && v == 0);
  });
  if (code == 0x33)
    for (uint32_t& v : px)
      if (v) v ^= 0xFFFFFF;
  PrintImage(*dst, t.d, px.data(), t.sw, t.sh, t.mirrorX, t.mirrorY);
  return TRUE;
}

BOOL DoBlt(Dc* dst, int x, int y, int w, int h, Dc* src, int xs, int ys, int ws, int hs, DWORD rop,
           Bitmap* mask = nullptr, int xm = 0, int ym = 0) {
  DWORD fore = rop & 0x00FFFFFF;
  DWORD back = mask ? ((rop >> 8) & 0x00FF0000) | (fore & 0xFFFF) : fore;
  bool needSrc = UsesSource(fore) || UsesSource(back);
  if (needSrc && !src) return FALSE;
  Transfer t;
  if (!MakeTransfer(dst, needSrc ? src : nullptr, x, y, w, h, xs, ys, ws, hs, t)) return TRUE;
  if (dst->printer) return PrintBlt(dst, needSrc ? src : nullptr, t, fore);
  // A 32-bit DIB section takes the operation on all 32 bits (its fourth byte is the
  // caller's); other surfaces hold colour bits only.
  const Bitmap* target = dst->s.bitmap;
  uint32_t bits =
      target && target->dibSection && !target->mirror && target->bpp == 32 && !dst->mono ? 0xFFFFFFFFu : 0xFFFFFFu;
  if (!mask && FastBlt(dst, src, t, fore, needSrc, bits)) return TRUE;
  if (mask && needSrc && FastMaskBlt(dst, src, t, fore, back, mask, xm, ym, bits)) return TRUE;
  Source s;
  if (needSrc) s = TakeSource(*src, *dst, {t.sx0, t.sy0, t.sx0 + t.sw, t.sy0 + t.sh});
  Paint pat;
  if (UsesPattern(fore) || UsesPattern(back)) pat = BrushPaint(*dst, dst->s.brush);
  bool halftone = needSrc && dst->s.stretchMode == HALFTONE && !dst->mono &&
                  (t.sw > t.d.right - t.d.left || t.sh > t.d.bottom - t.d.top);
  int dw = t.d.right - t.d.left, dh = t.d.bottom - t.d.top;
  // The operation the mask picks at one of its pixels: the foreground where it is set.
  auto maskedOp = [&](int mx, int my) {
    bool bit = mx >= 0 && my >= 0 && mx < mask->width && my < mask->height && (mask->Row(my)[mx] & 0xFFFFFF);
    return bit ? fore : back;
  };
  ForEachDest(*dst, t.d, [&](int px, int py, uint32_t& d) {
    uint32_t S = 0, P = 0;
    DWORD op = fore;
    if (needSrc) {
      int sx, sy;
      SourceXY(t, px, py, sx, sy);
      if (halftone) {
        // Average the block of source pixels that falls on this destination pixel.
        int ix = px - t.d.left, iy = py - t.d.top;
        if (t.mirrorX) ix = dw - 1 - ix;
        if (t.mirrorY) iy = dh - 1 - iy;
        int x0 = t.sx0 + int(int64_t(ix) * t.sw / dw), x1 = t.sx0 + int(int64_t(ix + 1) * t.sw / dw);
        int y0 = t.sy0 + int(int64_t(iy) * t.sh / dh), y1 = t.sy0 + int(int64_t(iy + 1) * t.sh / dh);
        if (x1 <= x0) x1 = x0 + 1;
        if (y1 <= y0) y1 = y0 + 1;
        uint32_t r = 0, g = 0, b = 0, n = 0;
        for (int yy = y0; yy < y1; ++yy)
          for (int xx = x0; xx < x1; ++xx) {
            uint32_t v;
            if (!s.Get(xx, yy, v)) continue;
            r += (v >> 16) & 0xFF, g += (v >> 8) & 0xFF, b += v & 0xFF, ++n;
          }
        if (!n) return;
        S = ((r / n) << 16) | ((g / n) << 8) | (b / n);
      } else if (!s.Get(sx, sy, S)) {
        return;
      }
      if (mask) op = maskedOp(xm + (sx - t.sx0), ym + (sy - t.sy0));
    } else if (mask) {
      // Operations without a source still take the mask, laid over the destination rectangle.
      op = maskedOp(xm + (px - t.d.left), ym + (py - t.d.top));
    }
    if (UsesPattern(op) && !pat.At(px, py, P)) P = d & bits;
    uint32_t keepAlpha = S & 0xFF000000u;
    uint32_t out = ApplyRop3(op, P, S & bits, d & bits) & bits;
    if (dst->mono) out = out ? 0xFFFFFF : 0;
    // A plain copy carries the source's alpha byte along (32-bit DIB sections keep it).
    if ((op >> 16 & 0xFF) == 0xCC) out |= keepAlpha;
    d = out;
  });
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int w, int h, DWORD rop) {
  GDI_DRAW(dc, hdc);
  if (!dc) return FALSE;
  if (UsesSource(rop)) return FALSE;
  return DoBlt(dc, x, y, w, h, nullptr, 0, 0, 0, 0, rop);
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, DWORD rop) {
  GDI_DRAW(d, dst);
  if (!d) return FALSE;
  Dc* s = AsDc(src);
  // Source extents follow the destination's size in the source's own units.
  int ws = w, hs = h;
  if (s && (d->Scaled() || s->Scaled())) {
    int dw = d->ScaleLenX(w), dh = d->ScaleLenY(h);
    ws = s->s.mapMode == MM_TEXT ? dw : int(int64_t(dw) * s->s.winExt.cx / s->s.vpExt.cx);
    hs = s->s.mapMode == MM_TEXT ? dh : int(int64_t(dh) * s->s.winExt.cy / s->s.vpExt.cy);
  }
  return DoBlt(d, x, y, w, h, s, xs, ys, ws, hs, rop & 0x00FFFFFF);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, DWORD rop) {
  GDI_DRAW(d, dst);
  if (!d) return FALSE;
  return DoBlt(d, x, y, w, h, AsDc(src), xs, ys, ws, hs, rop & 0x00FFFFFF);
}

BOOL MaskBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, HBITMAP mask, int xm, int ym,
             DWORD rop) {
  GDI_DRAW(d, dst);
  if (!d) return FALSE;
  Bitmap* m = mask ? As<Bitmap>(mask, OBJ_BITMAP) : nullptr;
  if (mask && !m) return FALSE;
  if (!m) return DoBlt(d, x, y, w, h, AsDc(src), xs, ys, w, h, rop & 0x00FFFFFF);
  return DoBlt(d, x, y, w, h, AsDc(src), xs, ys, w, h, rop, m, xm, ym);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, UINT key) {
  GDI_DRAW(d, dst);
  Dc* s = AsDc(src);
  if (!d || !s || w <= 0 || h <= 0 || ws <= 0 || hs <= 0) return FALSE;
  Transfer t;
  if (!MakeTransfer(d, s, x, y, w, h, xs, ys, ws, hs, t)) return TRUE;
  // Raw source pixels: the key colour is compared before any conversion.
  Source raw;
  RECT rc{t.sx0, t.sy0, t.sx0 + t.sw, t.sy0 + t.sh};
  rc.left = std::max<LONG>(rc.left, 0), rc.top = std::max<LONG>(rc.top, 0);
  rc.right = std::min<LONG>(rc.right, s->surf.width), rc.bottom = std::min<LONG>(rc.bottom, s->surf.height);
  if (rc.left >= rc.right || rc.top >= rc.bottom) return TRUE;
  if (d->printer) {
    uint32_t key0 = s->Color(key);
    // The key is compared with the source's own pixels, before a monochrome one is coloured.
    std::vector<uint32_t> px(size_t(t.sw) * t.sh, 0);
    for (int yy = rc.top; yy < rc.bottom; ++yy)
      for (int xx = rc.left; xx < rc.right; ++xx) {
        uint32_t v = *s->PixelAt(xx, yy) & 0xFFFFFF;
        if (v == key0) continue;
        if (s->mono) v = v ? Pix(d->s.bkColor) : Pix(d->s.textColor);
        px[size_t(yy - t.sy0) * t.sw + (xx - t.sx0)] = v | 0xFF000000u;
      }
    PrintImage(*d, t.d, px.data(), t.sw, t.sh, t.mirrorX, t.mirrorY);
    return TRUE;
  }
  raw.x0 = rc.left, raw.y0 = rc.top, raw.w = rc.right - rc.left, raw.h = rc.bottom - rc.top;
  raw.px.resize(size_t(raw.w) * raw.h);
  for (int yy = 0; yy < raw.h; ++yy)
    std::memcpy(&raw.px[size_t(yy) * raw.w], s->PixelAt(raw.x0, raw.y0 + yy), size_t(raw.w) * 4);
  uint32_t keyPix = s->Color(key);
  uint32_t fg = Pix(d->s.textColor), bg = Pix(d->s.bkColor);
  ForEachDest(*d, t.d, [&](int px, int py, uint32_t& out) {
    int sx, sy;
    SourceXY(t, px, py, sx, sy);
    uint32_t v;
    if (!raw.Get(sx, sy, v)) return;
    v &= 0xFFFFFF;
    if (v == keyPix) return;
    if (s->mono && !d->mono) v = v ? bg : fg;
    else if (d->mono) v = MonoOf(v);
    out = v;
  });
  return TRUE;
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int xs, int ys, int ws, int hs, BLENDFUNCTION bf) {
  GDI_DRAW(d, dst);
  Dc* s = AsDc(src);
  if (!d || !s || w <= 0 || h <= 0 || ws <= 0 || hs <= 0 || bf.BlendOp != AC_SRC_OVER) return FALSE;
  Transfer t;
  if (!MakeTransfer(d, s, x, y, w, h, xs, ys, ws, hs, t)) return TRUE;
  if (t.sx0 < 0 || t.sy0 < 0 || t.sx0 + t.sw > s->surf.width || t.sy0 + t.sh > s->surf.height) return FALSE;
  unsigned ca = bf.SourceConstantAlpha;
  bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
  if (d->printer) {
    std::vector<uint32_t> px(size_t(t.sw) * t.sh);
    for (int yy = 0; yy < t.sh; ++yy)
      for (int xx = 0; xx < t.sw; ++xx) {
        uint32_t v = *s->PixelAt(t.sx0 + xx, t.sy0 + yy);
        unsigned a = perPixel ? (v >> 24) * ca / 255 : ca;
        auto ch = [&](int shift) {
          unsigned c = (v >> shift) & 0xFF;
          return std::min(a, c * ca / 255) << shift;  // premultiplied
        };
        px[size_t(yy) * t.sw + xx] = (a << 24) | ch(16) | ch(8) | ch(0);
      }
    PrintImage(*d, t.d, px.data(), t.sw, t.sh, t.mirrorX, t.mirrorY);
    return TRUE;
  }
  ForEachDest(*d, t.d, [&](int px, int py, uint32_t& out) {
    int sx, sy;
    SourceXY(t, px, py, sx, sy);
    uint32_t v = *s->PixelAt(sx, sy);
    unsigned r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
    unsigned a = perPixel ? (v >> 24) : 255;
    // Source colours with per-pixel alpha are premultiplied.
    if (!perPixel) {
      r = r * ca / 255, g = g * ca / 255, b = b * ca / 255;
      a = ca;
    } else {
      r = r * ca / 255, g = g * ca / 255, b = b * ca / 255;
      a = a * ca / 255;
    }
    unsigned dr = (out >> 16) & 0xFF, dg = (out >> 8) & 0xFF, db = out & 0xFF;
    unsigned inv = 255 - a;
    auto mix = [&](unsigned sc, unsigned dcv) { return std::min(255u, sc + (dcv * inv + 127) / 255); };
    uint32_t res = (mix(r, dr) << 16) | (mix(g, dg) << 8) | mix(b, db);
    out = d->mono ? MonoOf(res) : res | (out & 0xFF000000u);
  });
  return TRUE;
}

BOOL GradientFill(HDC hdc, const TRIVERTEX* v, ULONG nv, const void* mesh, ULONG nm, ULONG mode) {
  GDI_DRAW(dc, hdc);
  if (!dc || !v || !mesh) return FALSE;
  if (mode == GRADIENT_FILL_RECT_H || mode == GRADIENT_FILL_RECT_V) {
    auto* rects = static_cast<const GRADIENT_RECT*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      if (rects[i].UpperLeft >= nv || rects[i].LowerRight >= nv) return FALSE;
      const TRIVERTEX &a = v[rects[i].UpperLeft], &b = v[rects[i].LowerRight];
      RECT r = dc->RectToSurface({a.x, a.y, b.x, b.y});
      bool horiz = mode == GRADIENT_FILL_RECT_H;
      // Colours run from the first vertex's side to the second's.
      POINT pa = dc->ToSurface(a.x, a.y), pb = dc->ToSurface(b.x, b.y);
      bool reversed = horiz ? pa.x > pb.x : pa.y > pb.y;
      int n = horiz ? r.right - r.left : r.bottom - r.top;
      if (dc->printer) {
        auto pix = [](const TRIVERTEX& q) {
          return uint32_t(q.Red >> 8) << 16 | uint32_t(q.Green >> 8) << 8 | uint32_t(q.Blue >> 8);
        };
        PrintGradientRect(*dc, r, pix(reversed ? b : a), pix(reversed ? a : b), horiz);
        continue;
      }
      ForEachDest(*dc, r, [&](int px, int py, uint32_t& out) {
        int i2 = horiz ? px - r.left : py - r.top;
        if (reversed) i2 = n - 1 - i2;
        auto lerp = [&](COLOR16 c0, COLOR16 c1) {
          int64_t c = n > 1 ? c0 + (int64_t(c1) - c0) * i2 / (n - 1) : c0;
          return uint32_t(c >> 8) & 0xFF;
        };
        uint32_t p = (lerp(a.Red, b.Red) << 16) | (lerp(a.Green, b.Green) << 8) | lerp(a.Blue, b.Blue);
        out = dc->mono ? MonoOf(p) : p;
      });
    }
    return TRUE;
  }
  if (mode == GRADIENT_FILL_TRIANGLE) {
    auto* tris = static_cast<const GRADIENT_TRIANGLE*>(mesh);
    for (ULONG i = 0; i < nm; ++i) {
      if (tris[i].Vertex1 >= nv || tris[i].Vertex2 >= nv || tris[i].Vertex3 >= nv) return FALSE;
      const TRIVERTEX* t[3] = {&v[tris[i].Vertex1], &v[tris[i].Vertex2], &v[tris[i].Vertex3]};
      POINT p[3];
      for (int k = 0; k < 3; ++k) p[k] = dc->ToSurface(t[k]->x, t[k]->y);
      double den = double(p[1].y - p[2].y) * (p[0].x - p[2].x) + double(p[2].x - p[1].x) * (p[0].y - p[2].y);
      if (den == 0) continue;
      if (dc->printer) {
        uint32_t cs[3];
        for (int k = 0; k < 3; ++k)
          cs[k] = uint32_t(t[k]->Red >> 8) << 16 | uint32_t(t[k]->Green >> 8) << 8 | uint32_t(t[k]->Blue >> 8);
        PrintGradientTriangle(*dc, p, cs);
        continue;
      }
      RECT box{std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
               std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})};
      ForEachDest(*dc, box, [&](int px, int py, uint32_t& out) {
        double cx = px + 0.5, cy = py + 0.5;
        double w0 = (double(p[1].y - p[2].y) * (cx - p[2].x) + double(p[2].x - p[1].x) * (cy - p[2].y)) / den;
        double w1 = (double(p[2].y - p[0].y) * (cx - p[2].x) + double(p[0].x - p[2].x) * (cy - p[2].y)) / den;
        double w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) return;
        auto mix = [&](COLOR16 a, COLOR16 b, COLOR16 c) {
          return uint32_t(w0 * a + w1 * b + w2 * c) >> 8 & 0xFF;
        };
        uint32_t c = (mix(t[0]->Red, t[1]->Red, t[2]->Red) << 16) | (mix(t[0]->Green, t[1]->Green, t[2]->Green) << 8) |
                     mix(t[0]->Blue, t[1]->Blue, t[2]->Blue);
        out = dc->mono ? MonoOf(c) : c;
      });
    }
    return TRUE;
  }
  return FALSE;
}

// ---- device-independent bits straight to a DC ----

int StretchDIBits(HDC hdc, int xd, int yd, int wd, int hd, int xs, int ys, int ws, int hs, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop) {
  if (!bits || !bmi) return 0;
  int w = bmi->bmiHeader.biWidth, h = std::abs(bmi->bmiHeader.biHeight);
  HBITMAP tmp = CreateDIBitmap(nullptr, &bmi->bmiHeader, CBM_INIT, bits, bmi, usage);
  if (!tmp) return 0;
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, tmp);
  // Source y counts from the bottom row for bottom-up DIBs.
  int srcY = bmi->bmiHeader.biHeight > 0 ? h - ys - hs : ys;
  BOOL ok = StretchBlt(hdc, xd, yd, wd, hd, mem, xs, srcY, ws, hs, rop);
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(tmp);
  (void)w;
  return ok ? hs : 0;
}

int SetDIBitsToDevice(HDC hdc, int xd, int yd, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                      const void* bits, const BITMAPINFO* bmi, UINT usage) {
  if (!bits || !bmi || start != 0) return 0;
  (void)lines;
  return StretchDIBits(hdc, xd, yd, int(w), int(h), xs, ys, int(w), int(h), bits, bmi, usage, SRCCOPY) ? int(h) : 0;
}
