/*
 * Turns pictures made of characters into small pixel arrays and keeps the finished glyphs in two
 * tables that last as long as the program. The first call of either lookup function builds both
 * tables: upright glyphs are parsed from their pictures and turned forms are made from those, so a
 * source has to be filled before its turns. Copies go through Assign, which leaves a glyph without
 * pixels when memory runs out. After the build the tables are only read, and the lookups return
 * references into them.
 */
#include "toolkit/bars/paint/TkGlyph.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

CTkGlyph::CTkGlyph(int width, int height, const char* picture)
    : m_width(width), m_height(height), m_colorCount(2), m_pixels(size_t(width) * size_t(height), 0) {
  // The picture lists the rows one after another, '/' between them.
  size_t k = 0;
  // Row separators are skipped, not checked: a row one character short would pull the next row's
  // first pixel up into it. Reading stops when the glyph is full, and pixels the picture does not
  // reach stay 0, which is why entry 0 needs only nine dots.
  for (const char* p = picture; *p && k < m_pixels.size(); ++p) {
    if (*p == '/') continue;
    m_pixels[k++] = (*p == '#') ? 1 : 0;
  }
}

CTkGlyph::CTkGlyph(const CTkGlyph& source, int quarterTurns) {
  Assign(source);
  // The mask brings the count into 0 to 3, so 4 turns nothing and -1 acts as 3, one quarter
  // counter-clockwise.
  for (int turn = 0; turn < (quarterTurns & 3); ++turn) {
    // Clockwise: pixel (i, j) of a w x h glyph goes to (j, h-1-i), and w and h swap.
    std::vector<int> turned(m_pixels.size());
    const int w = m_width, h = m_height;
    // For the 5x3 down arrow w is 5 and h is 3: its tip at row 2, column 2 goes to row 2, column 0
    // of a glyph 3 wide and 5 high, so the arrow then points left.
    for (int i = 0; i < h; ++i)
      for (int j = 0; j < w; ++j) turned[size_t(j) * size_t(h) + size_t(h - 1 - i)] = m_pixels[size_t(i) * size_t(w) + size_t(j)];
    m_pixels.swap(turned);
    m_width = h;
    m_height = w;
  }
}

bool CTkGlyph::Assign(const CTkGlyph& source) {
  // Without this test the clear below would wipe the very pixels to be copied.
  if (this == &source) return true;
  m_pixels.clear();
  m_width = source.m_width;
  m_height = source.m_height;
  m_colorCount = source.m_colorCount;
  try {
    m_pixels = source.m_pixels;
  } catch (const std::bad_alloc&) {
    // The size stays that of the source although no pixels are left, so HasPixels, not the width
    // or height, tells whether GetPixel may be called.
    m_pixels.clear();
    return false;
  }
  return true;
}

namespace {

struct GlyphTables {
  CTkGlyph table[TKGLYPH_COUNT];
  CTkGlyph chevrons[TKCHEVRON_COUNT];

  GlyphTables() {
    CTkGlyph* t = table;
    t[0] = CTkGlyph(9, 9, ".........////////");
    t[1] = CTkGlyph(9, 9,
                    "........./.##....##/..##..##./...####../....##.../...####../..##..##./.##....##/.........");
    t[2] = CTkGlyph(9, 9,
                    "........./........./....#..../...###.../..#####../.#######./........./........./.........");
    // Down is up turned by 180 degrees, left is up turned counter-clockwise, and right is left
    // turned by 180, so a change to the up arrow's picture reaches all four.
    t[3] = CTkGlyph(t[2], 2);
    t[4] = CTkGlyph(t[2], 3);
    t[5] = CTkGlyph(t[4], 2);
    t[6] = CTkGlyph(9, 9,
                    "........./........./........./........./........./........./.#######./.#######./.........");
    t[7] = CTkGlyph(9, 9,
                    "..######./..#....#./######.#./######.#./#....###./#....#.../#....#.../######.../.........");
    t[8] = CTkGlyph(9, 9,
                    "#########/#########/#.......#/#.......#/#.......#/#.......#/#.......#/#.......#/#########");
    t[9] = CTkGlyph(9, 9,
                    "...####../..##..##./..##..##./.....##../....##.../....##.../........./....##.../....##...");
    t[10] = CTkGlyph(9, 9,
                     "..#####../..#..##../..#..##../..#..##../..#..##../.#######./....#..../....#..../.........");
    t[11] = CTkGlyph(t[10], 1);
    t[12] = CTkGlyph(9, 9,
                     "....#..../...###.../..#####../.#######./#########/..#####../..#####../..#####../.........");
    TurnSet(12);
    t[16] = CTkGlyph(9, 9,
                     "........./.#.....#./..#...#../...#.#.../....#..../...#.#.../..#...#../.#.....#./.........");
    t[17] = CTkGlyph(9, 9,
                     "........./........./....#..../...#.#.../..#...#../.#.....#./#########/........./.........");
    TurnSet(17);
    t[21] = CTkGlyph(9, 9,
                     "........./.##...##./..##.##../...###.../...###.../..##.##../.##...##./........./.........");
    t[22] = CTkGlyph(9, 9,
                     "........./........./....#..../....#..../..#####../....#..../....#..../........./.........");
    t[23] = CTkGlyph(9, 9,
                     "........./........./........./........./..#####../........./........./........./.........");
    t[24] = CTkGlyph(9, 9,
                     "#########/#.......#/#...#...#/#...#...#/#.#####.#/#...#...#/#...#...#/#.......#/#########");
    t[25] = CTkGlyph(9, 9,
                     "#########/#.......#/#.......#/#.......#/#.#####.#/#.......#/#.......#/#.......#/#########");
    t[26] = CTkGlyph(9, 9,
                     "..#####../.#.....#./#...#...#/#...#...#/#.#####.#/#...#...#/#...#...#/.#.....#./..#####..");
    t[27] = CTkGlyph(9, 9,
                     "..#####../.#.....#./#.......#/#.......#/#.#####.#/#.......#/#.......#/.#.....#./..#####..");
    t[28] = CTkGlyph(11, 11,
                     ".....#...../....###..../...#####.../..#######../.#########./###########/"
                     "...#####.../...#####.../...#####.../...#####.../...........");
    TurnSet(28);
    t[32] = CTkGlyph(11, 11,
                     "########.../#######..../######...../######...../#######..../########.../"
                     "##..#####../#....###.../......#..../.........../...........");
    t[33] = CTkGlyph(t[32], 1);
    t[34] = CTkGlyph(t[32], 2);
    t[35] = CTkGlyph(t[32], 3);

    CTkGlyph* c = chevrons;
    c[TKCHEVRON_ARROW] = CTkGlyph(5, 3, "#####/.###./..#..");
    c[TKCHEVRON_LINE_ARROW] = CTkGlyph(5, 6, "#####/...../...../#####/.###./..#..");
    c[TKCHEVRON_MARK] = CTkGlyph(8, 5, "##..##../.##..##./..##..##/.##..##./##..##..");
    c[TKCHEVRON_SMALL_MARK] = CTkGlyph(6, 5, "....../#...#./##..##/#...#./......");
    // Relies on the four _CW values standing in the same order as the four they are turned from.
    for (int k = 0; k < 4; ++k) c[TKCHEVRON_ARROW_CW + k] = CTkGlyph(c[TKCHEVRON_ARROW + k], 1);
    c[TKCHEVRON_ARROW_CCW] = CTkGlyph(c[TKCHEVRON_ARROW], 3);
    c[TKCHEVRON_LINE_ARROW_CCW] = CTkGlyph(c[TKCHEVRON_LINE_ARROW], 3);
    // Submenu arrows, 12x16: a right-pointing triangle of 6 columns over rows 3 to 13,
    // starting at column 6; the split form adds a line down column 0.
    std::string arrow, split;
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 12; ++col) {
        bool on = false;
        if (row >= 3 && row <= 13 && col >= 6) {
          // Row 3 gives 5 - 5 = 0 and sets column 6 alone, row 8 gives 5 and sets columns 6 to 11,
          // and row 13 is back to column 6.
          int reach = 5 - std::abs(row - 8);  // the widest column (5 past the start) at row 8
          on = col - 6 <= reach;
        }
        arrow += on ? '#' : '.';
        split += (on || col == 0) ? '#' : '.';
      }
      arrow += '/';
      split += '/';
    }
    c[TKCHEVRON_SUBMENU_ARROW] = CTkGlyph(12, 16, arrow.c_str());
    c[TKCHEVRON_SPLIT_SUBMENU_ARROW] = CTkGlyph(12, 16, split.c_str());
  }

  // Entry n+1 is n turned 180 degrees, n+2 is n turned counter-clockwise, n+3 that turned 180.
  void TurnSet(int n) {
    table[n + 1] = CTkGlyph(table[n], 2);
    table[n + 2] = CTkGlyph(table[n], 3);
    table[n + 3] = CTkGlyph(table[n + 2], 2);
  }
};

const GlyphTables& Tables() {
  // A local static is built on the first call, and C++ makes other threads wait until that is
  // done.
  static const GlyphTables tables;
  return tables;
}

}  // namespace

const CTkGlyph& TkGlyph(int index) {
  const GlyphTables& t = Tables();
  // Entry 0 is 9x9 and all transparent, so an index out of range draws nothing but still measures
  // 9 by 9.
  return (index >= 0 && index < TKGLYPH_COUNT) ? t.table[index] : t.table[0];
}

const CTkGlyph& TkChevronGlyphOf(int which) {
  const GlyphTables& t = Tables();
  return (which >= 0 && which < TKCHEVRON_COUNT) ? t.chevrons[which] : t.table[0];
}
