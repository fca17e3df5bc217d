// Small pixel pictures (arrows, crosses, window buttons) drawn pixel by pixel in the colours
// that the caller passes: pixel value 0 is transparent, n is the n-th colour of the array.
#pragma once

#include <cstddef>
#include <vector>

class CTkGlyph {
 public:
  CTkGlyph() = default;
  // From a picture of `height` rows of `width` characters: '#' is colour 1, '.' transparent.
  CTkGlyph(int width, int height, const char* picture);
  // A copy turned by `quarterTurns` quarters clockwise (1, 2 or 3).
  CTkGlyph(const CTkGlyph& source, int quarterTurns);
  CTkGlyph(const CTkGlyph& source) { Assign(source); }
  CTkGlyph& operator=(const CTkGlyph& source) {
    Assign(source);
    return *this;
  }

  // Takes the size, colour count and pixels of `source`; false (and left empty) when the
  // pixels cannot be allocated.
  bool Assign(const CTkGlyph& source);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetColorCount() const { return m_colorCount; }
  // Pixel of row `row`, column `col`.
  int GetPixel(int row, int col) const { return m_pixels[size_t(row) * size_t(m_width) + size_t(col)]; }
  bool HasPixels() const { return !m_pixels.empty(); }

 private:
  int m_width = 0;
  int m_height = 0;
  int m_colorCount = 0;
  std::vector<int> m_pixels;
};

// The glyph table (36 entries).
enum {
  TKGLYPH_EMPTY = 0,
  TKGLYPH_CLOSE = 1,
  TKGLYPH_ARROW_UP = 2,
  TKGLYPH_ARROW_DOWN = 3,
  TKGLYPH_ARROW_LEFT = 4,
  TKGLYPH_ARROW_RIGHT = 5,
  TKGLYPH_MINIMIZE = 6,
  TKGLYPH_RESTORE = 7,
  TKGLYPH_MAXIMIZE = 8,
  TKGLYPH_HELP = 9,
  TKGLYPH_PIN = 10,
  TKGLYPH_PIN_LYING = 11,
  TKGLYPH_BIG_ARROW_UP = 12,
  TKGLYPH_BIG_ARROW_DOWN = 13,
  TKGLYPH_BIG_ARROW_LEFT = 14,
  TKGLYPH_BIG_ARROW_RIGHT = 15,
  TKGLYPH_THIN_CROSS = 16,
  TKGLYPH_TRIANGLE_UP = 17,
  TKGLYPH_TRIANGLE_DOWN = 18,
  TKGLYPH_TRIANGLE_LEFT = 19,
  TKGLYPH_TRIANGLE_RIGHT = 20,
  TKGLYPH_SMALL_CLOSE = 21,
  TKGLYPH_PLUS = 22,
  TKGLYPH_MINUS = 23,
  TKGLYPH_BOXED_PLUS = 24,
  TKGLYPH_BOXED_MINUS = 25,
  TKGLYPH_CIRCLED_PLUS = 26,
  TKGLYPH_CIRCLED_MINUS = 27,
  TKGLYPH_LARGE_ARROW_UP = 28,
  TKGLYPH_LARGE_ARROW_DOWN = 29,
  TKGLYPH_LARGE_ARROW_LEFT = 30,
  TKGLYPH_LARGE_ARROW_RIGHT = 31,
  TKGLYPH_CORNER_ARROW = 32,  // 33, 34, 35: the same turned by 90, 180 and 270 degrees
  TKGLYPH_COUNT = 36
};

// Entry `index` of the table; an index outside it gives the empty glyph.
const CTkGlyph& TkGlyph(int index);

// The glyphs outside the table: chevron parts and submenu arrows.
enum TkChevronGlyph {
  TKCHEVRON_ARROW,             // small down arrow 5x3
  TKCHEVRON_LINE_ARROW,        // line and down arrow 5x6
  TKCHEVRON_MARK,              // double chevron 8x5
  TKCHEVRON_SMALL_MARK,        // small double chevron 6x5
  TKCHEVRON_ARROW_CW,          // the four above turned clockwise (vertical bars)
  TKCHEVRON_LINE_ARROW_CW,
  TKCHEVRON_MARK_CW,
  TKCHEVRON_SMALL_MARK_CW,
  TKCHEVRON_ARROW_CCW,         // the first two turned counter-clockwise
  TKCHEVRON_LINE_ARROW_CCW,
  TKCHEVRON_SUBMENU_ARROW,     // 12x16
  TKCHEVRON_SPLIT_SUBMENU_ARROW,
  TKCHEVRON_COUNT
};
const CTkGlyph& TkChevronGlyphOf(int which);
