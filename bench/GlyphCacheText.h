// The reference text of the drawing benchmarks: FreeType glyphs of a Chinese face rendered
// once into a cache and blended per pixel into a 32-bit picture of a given width.
#pragma once

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/platform.h"

class GlyphCacheText {
 public:
  explicit GlyphCacheText(int width, int pixelSize = 12) : m_width(width), m_size(pixelSize) {
    FcInit();
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("WenQuanYi Zen Hei"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    // Fontconfig returns the closest face it has, so a machine without the named one may draw with
    // another.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcChar8* file = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FT_Init_FreeType(&m_library);
      if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &m_face) == 0)
        FT_Set_Pixel_Sizes(m_face, 0, FT_UInt(m_size));
    }
    // `file` points into the match pattern, so the pattern can go only after the face is opened.
    if (match) FcPatternDestroy(match);
    FcPatternDestroy(pattern);
  }
  ~GlyphCacheText() {
    // FT_Done_FreeType also releases the library's faces, so the face has to go first.
    if (m_face) FT_Done_Face(m_face);
    if (m_library) FT_Done_FreeType(m_library);
  }
  // Must be true before Draw is called, because Get hands m_face to FreeType untested.
  bool Ready() const { return m_face != nullptr; }

  // Draws `text` left-aligned and centred vertically in the cell, clipped to it.
  void Draw(uint32_t* bits, const std::u32string& text, const RECT& cell, uint32_t color) {
    int pen = cell.left;
    // Takes 5/6 of the size as the ascent: in a cell from 0 to 20 at size 12 the baseline is 4 +
    // 10 = 14.
    const int baseline = cell.top + (cell.bottom - cell.top - m_size) / 2 + m_size * 5 / 6;
    for (char32_t cp : text) {
      const Glyph& g = Get(cp);
      const int x0 = pen + g.left, y0 = baseline - g.top;
      // The loop bounds do the clipping, against the cell only; the cell itself must lie inside
      // the picture.
      for (int y = std::max<int>(y0, cell.top); y < std::min<int>(y0 + g.h, cell.bottom); ++y) {
        uint32_t* row = bits + size_t(y) * size_t(m_width);
        const uint8_t* cover = &g.cover[size_t(y - y0) * g.w];
        for (int x = std::max<int>(x0, cell.left); x < std::min<int>(x0 + g.w, cell.right); ++x) {
          const unsigned a = cover[x - x0];
          if (!a) continue;
          if (a == 255) {
            row[x] = color;
            continue;
          }
          const uint32_t v = row[x];
          // Blends one channel in signed arithmetic, so darkening works too: d = 200, s = 100, a =
          // 128 gives 200 - 50 = 150.
          auto mix = [&](int shift) {
            const int d = int(v >> shift & 0xFF), s = int(color >> shift & 0xFF);
            return uint32_t(d + (s - d) * int(a) / 255) << shift;
          };
          row[x] = mix(16) | mix(8) | mix(0);
        }
      }
      pen += g.advance;
    }
  }

 private:
  struct Glyph {
    int left = 0, top = 0, w = 0, h = 0, advance = 0;
    std::vector<uint8_t> cover;
  };
  // A glyph that fails to load is cached empty with no advance, so it is neither drawn nor tried
  // again. The returned reference survives later insertions, as unordered_map never moves its
  // elements.
  const Glyph& Get(char32_t cp) {
    auto it = m_cache.find(cp);
    if (it != m_cache.end()) return it->second;
    Glyph g;
    if (FT_Load_Char(m_face, cp, FT_LOAD_RENDER) == 0) {
      const FT_Bitmap& b = m_face->glyph->bitmap;
      g.left = m_face->glyph->bitmap_left;
      g.top = m_face->glyph->bitmap_top;
      g.w = int(b.width);
      g.h = int(b.rows);
      // The advance is in 1/64 pixel: 768 becomes 12.
      g.advance = int(m_face->glyph->advance.x >> 6);
      g.cover.resize(size_t(g.w) * g.h);
      for (int y = 0; y < g.h; ++y)
        for (int x = 0; x < g.w; ++x) {
          // Rows are `pitch` bytes apart, which can differ from the width. One-bit rows hold the
          // leftmost pixel in the highest bit: x = 10 is byte 1, shifted right by 5.
          const uint8_t* row = b.buffer + y * b.pitch;
          // Small sizes come from the face's bitmap strike, one bit a pixel.
          g.cover[size_t(y) * g.w + x] =
              b.pixel_mode == FT_PIXEL_MODE_MONO ? ((row[x >> 3] >> (7 - (x & 7))) & 1) * 255 : row[x];
        }
    }
    return m_cache.emplace(cp, std::move(g)).first->second;
  }
  int m_width;
  int m_size;
  FT_Library m_library = nullptr;
  FT_Face m_face = nullptr;
  std::unordered_map<char32_t, Glyph> m_cache;
};
