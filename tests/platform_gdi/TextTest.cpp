#include <algorithm>
#include <cstring>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GdiFixture.h"
#include "platform/base/CodePage.h"
#include "platform/gdi/TextEngine.h"

namespace {

const char* const kSong = "\xCB\xCE\xCC\xE5";                 // 宋体
const char* const kShangZheng = "\xC9\xCF\xD6\xA4";           // 上证
const char* const kSevenHan = "\xD6\xD0\xB9\xFA\xB9\xC9\xCA\xD0\xD0\xD0\xC7\xE9\xBA\xC3";  // 中国股市行情好

class Text : public GdiCanvas {
 protected:
  void SetUp() override {
    Make(200, 120);
    SetBkMode(dc, TRANSPARENT);
  }
  void TearDown() override {
    Use(nullptr);
    GdiCanvas::TearDown();
  }
  void Use(const char* face, int height = -12, int escapement = 0, int quality = NONANTIALIASED_QUALITY) {
    if (font) {
      SelectObject(dc, oldFont);
      DeleteObject(font);
      font = nullptr;
    }
    if (!face) return;
    font = CreateFont(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, quality, 0, face);
    oldFont = SelectObject(dc, font);
  }
  // Bounding box of non-white pixels.
  RECT Ink() const {
    RECT r{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != 0xFFFFFF) {
          r.left = std::min<LONG>(r.left, x);
          r.top = std::min<LONG>(r.top, y);
          r.right = std::max<LONG>(r.right, x + 1);
          r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
    return r;
  }
  SIZE Extent(const char* s) {
    SIZE sz{};
    GetTextExtentPoint32(dc, s, int(std::strlen(s)), &sz);
    return sz;
  }
  HFONT font = nullptr;
  HGDIOBJ oldFont = nullptr;
};

TEST_F(Text, SongTiIsSquareWithHalfWidthLatin) {
  Use(kSong, -12);
  TEXTMETRIC tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, 12);
  EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
  EXPECT_EQ(Extent(kShangZheng).cx, 24);
  EXPECT_EQ(Extent("600519").cx, 36);
  EXPECT_EQ(Extent("").cx, 0);
  Use(kSong, 16);  // positive: cell height
  GetTextMetrics(dc, &tm);
  EXPECT_EQ(tm.tmHeight, 16);
  char name[32];
  GetTextFace(dc, 32, name);
  EXPECT_STREQ(name, kSong);
}

TEST_F(Text, SmallLatinLettersKeepEveryStroke) {
  // E and F at the small sizes of menus and grids: three and two bars across.
  for (int size : {-12, -14, -16}) {
    Use(kSong, size);
    struct Case {
      const char* letter;
      int bars;
    } cases[] = {{"E", 3}, {"F", 2}};
    for (const Case& c : cases) {
      Clear(0xFFFFFF);
      TextOut(dc, 10, 10, c.letter, 1);
      RECT ink = Ink();
      int bars = 0;
      bool inBar = false;
      for (int y = ink.top; y < ink.bottom; ++y) {
        int run = 0;
        for (int x = ink.left; x < ink.right; ++x) run += At(x, y) != 0xFFFFFF;
        bool bar = run >= 3;
        bars += bar && !inBar;
        inBar = bar;
      }
      EXPECT_EQ(bars, c.bars) << c.letter << " at " << size;
    }
  }
}

// The square face's single-byte characters keep their ink inside their half-width cell where
// it fits, and never left of the pen: a label drawn at its rectangle's left edge keeps its
// first stroke (the left stem of "M", of "D"), for every letter, at the sizes of dialogs
// and grids, in both qualities.
TEST_F(Text, SongTiLettersStayInTheirCells) {
  for (int quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY, ANTIALIASED_QUALITY})
    for (int size = -9; size >= -24; --size) {
      Use(kSong, size, 0, quality);
      const int cell = int(Extent("a").cx);
      for (char c = '!'; c <= '~'; ++c) {
        Clear(0xFFFFFF);
        TextOut(dc, 50, 10, &c, 1);
        const RECT ink = Ink();
        if (ink.right < 0) continue;
        EXPECT_GE(ink.left, 50) << c << " at " << size << " quality " << quality;
        // Only the widest letters of the sharp strikes are wider than the cell.
        if (ink.right - ink.left <= cell) {
          EXPECT_LE(ink.right, 50 + cell) << c << " at " << size << " quality " << quality;
        }
      }
    }
  for (int size : {-12, -14, -16}) {
    Use(kSong, size, 0, DEFAULT_QUALITY);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    for (const char* label : {"MA", "DMI", "MACD"}) {
      Clear(0xFFFFFF);
      RECT rc{40, 10, 120, 10 + tm.tmHeight};
      DrawText(dc, label, -1, &rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      int stem = 0;
      for (int y = rc.top; y < rc.bottom; ++y) stem += At(40, y) != 0xFFFFFF;
      EXPECT_GE(stem, tm.tmAscent / 2) << label << " at " << size;
    }
  }
}

// Where the sharp strike draws the square face's letters (12 to 16 pixels) their
// proportional images are narrowed into the half-width cell less one column, so neighbours
// never touch ("BOLL" no longer reads "BCLL"), and a letter's sides survive the narrowing:
// the two stems of M, H, N, both sides of O, D, U, B, in plain and bold.
TEST_F(Text, SharpSongTiLettersKeepAGapAndTheirSides) {
  for (int weight : {FW_NORMAL, FW_BOLD})
    for (int size = -12; size >= -16; --size) {
      if (font) {
        SelectObject(dc, oldFont);
        DeleteObject(font);
      }
      font = CreateFont(size, 0, 0, 0, weight, 0, 0, 0, GB2312_CHARSET, 0, 0, DEFAULT_QUALITY, 0, kSong);
      oldFont = SelectObject(dc, font);
      const int cell = int(Extent("a").cx);
      EXPECT_EQ(Extent("BOLL").cx, 4 * cell);
      // Synthetic bold widens each letter by the column it adds after.
      const int room = cell - 1 + (weight == FW_BOLD);
      for (char c = '!'; c <= '~'; ++c) {
        Clear(0xFFFFFF);
        TextOut(dc, 50, 10, &c, 1);
        const RECT ink = Ink();
        if (ink.right < 0) continue;
        EXPECT_GE(ink.left, 50) << c << " at " << size << " weight " << weight;
        EXPECT_LE(ink.right, 50 + room) << c << " at " << size << " weight " << weight;
        if (!std::strchr("BDHMNOU", c)) continue;
        const LONG edge[] = {ink.left, ink.right - 1 - (weight == FW_BOLD)};
        for (LONG x : edge) {
          int run = 0;
          for (LONG y = ink.top; y < ink.bottom; ++y) run += At(int(x), int(y)) != 0xFFFFFF;
          EXPECT_GE(run, (ink.bottom - ink.top) / 2) << c << " side at " << x - 50 << ", size " << size;
        }
      }
    }
}

// The sharp strike's letters that are their own mirror image stay so once narrowed into their
// cells, and keep their strokes apart: V's arms meet only at its point (the stem of a Y is a
// V gone wrong), W keeps three tops and two points (in "WR" it read as a lopsided U).
TEST_F(Text, SharpSongTiMirroredLettersStayMirrored) {
  // The separate runs of ink along a row of the ink's box.
  auto runs = [&](const RECT& ink, LONG y) {
    int n = 0;
    for (LONG x = ink.left; x < ink.right; ++x) n += At(int(x), int(y)) != 0xFFFFFF && (x == ink.left || At(int(x) - 1, int(y)) == 0xFFFFFF);
    return n;
  };
  for (int size = -12; size >= -16; --size) {
    Use(kSong, size, 0, DEFAULT_QUALITY);
    for (char c : std::string("AHMOTUVWXYovwx")) {
      Clear(0xFFFFFF);
      TextOut(dc, 50, 10, &c, 1);
      const RECT ink = Ink();
      ASSERT_GE(ink.right, 0) << c << " at " << size;
      int unlike = 0;
      for (LONG y = ink.top; y < ink.bottom; ++y)
        for (LONG x = ink.left; x < ink.right; ++x)
          unlike += (At(int(x), int(y)) != 0xFFFFFF) != (At(int(ink.left + ink.right - 1 - x), int(y)) != 0xFFFFFF);
      EXPECT_EQ(unlike, 0) << c << " at " << size << " is not its own mirror image";
      const LONG rows = ink.bottom - ink.top;
      if (c == 'V') {
        int joined = 0;
        for (LONG y = ink.top; y < ink.bottom; ++y) joined += runs(ink, y) == 1;
        EXPECT_LE(joined, (rows + 3) / 4) << "V's arms join above its point at " << size;
      }
      if (c == 'W') {
        EXPECT_EQ(runs(ink, ink.top), 3) << "W's tops at " << size;
        EXPECT_EQ(runs(ink, ink.bottom - 1), 2) << "W's points at " << size;
      }
    }
  }
}

// Below the sharp strike's sizes (a print preview draws a page's 12-pixel texts at 8 to 11
// pixels) the square face's digits and letters are a smaller font, not blots: each is one
// piece of ink, the digits stand on one baseline and reach one height, no two of them look
// alike, and 0 has the one counter that tells it from 8.
TEST_F(Text, SmallSongTiDigitsAndLettersStayLegible) {
  // The pieces of ink (8-connected) or of paper (4-connected) in a box; pieces of paper that
  // touch the box's edge are not counted: what is left are the counters of a letter.
  auto pieces = [&](const RECT& box, bool ink) {
    auto wanted = [&](int x, int y) { return (At(x, y) != 0xFFFFFF) == ink; };
    std::vector<int> seen(size_t(width * height), 0);
    int n = 0;
    for (LONG y = box.top; y < box.bottom; ++y)
      for (LONG x = box.left; x < box.right; ++x) {
        if (!wanted(int(x), int(y)) || seen[size_t(y * width + x)]) continue;
        bool edge = false;
        std::vector<std::pair<int, int>> todo{{int(x), int(y)}};
        seen[size_t(y * width + x)] = 1;
        while (!todo.empty()) {
          const auto [px, py] = todo.back();
          todo.pop_back();
          edge = edge || px == box.left || py == box.top || px == box.right - 1 || py == box.bottom - 1;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int qx = px + dx, qy = py + dy;
              if ((!ink && dx && dy) || qx < box.left || qy < box.top || qx >= box.right || qy >= box.bottom) continue;
              if (!wanted(qx, qy) || seen[size_t(qy * width + qx)]) continue;
              seen[size_t(qy * width + qx)] = 1;
              todo.push_back({qx, qy});
            }
        }
        n += ink || !edge;
      }
    return n;
  };
  for (int quality : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY})
    for (int size = -8; size >= -11; --size) {
      Use(kSong, size, 0, quality);
      const std::string where = " at " + std::to_string(size) + " quality " + std::to_string(quality);
      EXPECT_EQ(Extent("0123456789").cx, 10 * ((-size + 1) / 2)) << where;
      std::vector<std::string> pictures;
      std::vector<RECT> inks;
      for (char c : std::string("0123456789ABCDEFHKLNPRSTZ")) {
        Clear(0xFFFFFF);
        TextOut(dc, 50, 10, &c, 1);
        const RECT ink = Ink();
        ASSERT_GE(ink.right, 0) << c << where;
        EXPECT_EQ(pieces(ink, true), 1) << c << " falls apart" << where;
        if (c == '0' || c == '8') {
          EXPECT_EQ(pieces(ink, false), c == '0' ? 1 : 2) << c << "'s counters" << where;
        }
        if (c > '9') continue;
        std::string picture;
        for (LONG y = ink.top; y < ink.bottom; ++y) picture += Row(int(y), ink.left, ink.right) + "\n";
        pictures.push_back(picture);
        inks.push_back(ink);
      }
      for (size_t d = 0; d < pictures.size(); ++d) {
        EXPECT_EQ(inks[d].bottom, inks[0].bottom) << char('0' + d) << " off the baseline" << where;
        EXPECT_LE(std::abs(inks[d].top - inks[0].top), 1) << char('0' + d) << " of another height" << where;
        for (size_t e = 0; e < d; ++e)
          EXPECT_NE(pictures[d], pictures[e]) << char('0' + e) << " and " << char('0' + d) << " look alike" << where;
      }
    }
}

// Text drawn straight from the glyph cache blends exactly as the general path does (an
// underlined character sends its line there): over a background of every shade, with the
// pixels' top bytes kept, for sharp and smoothed faces.
TEST_F(Text, UprightBlendMatchesTheGeneralPath) {
  struct Case {
    const char* face;
    int size, quality;
  } cases[] = {{kSong, -12, DEFAULT_QUALITY}, {kSong, -16, ANTIALIASED_QUALITY}, {"Arial", -16, ANTIALIASED_QUALITY},
               {"Times New Roman", -20, ANTIALIASED_QUALITY}};
  auto paint = [&](const char* text, UINT format) {
    for (int i = 0; i < width * height; ++i) bits[i] = (uint32_t(i) * 2654435761u) ^ (uint32_t(i) << 24);
    RECT rc{10, 10, width, height};
    DrawText(dc, text, -1, &rc, DT_SINGLELINE | DT_LEFT | format);
    return std::vector<uint32_t>(bits, bits + width * height);
  };
  SetTextColor(dc, RGB(200, 40, 90));
  for (const Case& c : cases) {
    Use(c.face, c.size, 0, c.quality);
    const std::vector<uint32_t> upright = paint("\xC9\xCF\xD6\xA4 Wave B", DT_NOPREFIX);
    const std::vector<uint32_t> general = paint("\xC9\xCF\xD6\xA4 Wave &B", 0);
    // Only the underlined last character's columns differ.
    const int underlined = 10 + int(Extent("\xC9\xCF\xD6\xA4 Wave ").cx);
    int differ = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < underlined; ++x) differ += upright[size_t(y * width + x)] != general[size_t(y * width + x)];
    EXPECT_EQ(differ, 0) << c.face << " " << c.size;
  }
  SetTextColor(dc, RGB(0, 0, 0));
}

// A glyph that reaches into the next character's cell keeps that ink when the next character
// is drawn: the background of an opaque line is filled once, under all of its glyphs.
TEST_F(Text, OverhangSurvivesTheNextGlyph) {
  struct Case {
    const char* face;
    int size, quality;
  } cases[] = {{kSong, -12, DEFAULT_QUALITY}, {kSong, -16, DEFAULT_QUALITY}, {"Arial", -16, ANTIALIASED_QUALITY},
               {"Times New Roman", -20, ANTIALIASED_QUALITY}};
  const char* pairs[] = {"WA", "MW", "AV", "fj", "TY"};
  for (const Case& c : cases)
    for (const char* pair : pairs)
      for (int mode : {TRANSPARENT, OPAQUE}) {
        Use(c.face, c.size, 0, c.quality);
        SetBkMode(dc, mode);
        SetBkColor(dc, RGB(255, 255, 255));
        Clear(0xFFFFFF);
        TextOut(dc, 20, 10, pair, 1);
        const std::vector<uint32_t> first(bits, bits + width * height);
        Clear(0xFFFFFF);
        TextOut(dc, 20 + int(Extent(std::string(pair, 1).c_str()).cx), 10, pair + 1, 1);
        const std::vector<uint32_t> second(bits, bits + width * height);
        Clear(0xFFFFFF);
        TextOut(dc, 20, 10, pair, 2);
        int lost = 0;
        for (int i = 0; i < width * height; ++i) {
          const uint32_t both = bits[i] & 0xFF, a = first[size_t(i)] & 0xFF, b = second[size_t(i)] & 0xFF;
          // The pair is at least as dark as each of its characters alone.
          lost += both > std::min(a, b);
        }
        EXPECT_EQ(lost, 0) << c.face << " " << c.size << " " << pair << " mode " << mode;
      }
  SetBkMode(dc, TRANSPARENT);
}

TEST_F(Text, WidthNarrowsTheCharacters) {
  struct Case {
    const char* face;
    const char* text;
  } cases[] = {{kSong, "\xC9\xCF\xD6\xA4 600519"}, {"Arial", "Volume 1234"}};
  for (const Case& c : cases) {
    Use(c.face, -16);
    SIZE wide = Extent(c.text);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    HFONT narrow = CreateFont(-16, tm.tmAveCharWidth / 2, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0,
                              NONANTIALIASED_QUALITY, 0, c.face);
    HGDIOBJ old = SelectObject(dc, narrow);
    SIZE half = Extent(c.text);
    TEXTMETRIC tm2;
    GetTextMetrics(dc, &tm2);
    EXPECT_EQ(tm2.tmHeight, tm.tmHeight) << c.face;
    EXPECT_NEAR(half.cx * 2, wide.cx, wide.cx / 5) << c.face;
    SelectObject(dc, old);
    DeleteObject(narrow);
  }
}

// Under a scaled mapping mode the width is in logical units like the height: a font of
// width 5 in a DC that doubles is the font of width 10 in a plain one.
TEST_F(Text, WidthScalesWithTheMappingMode) {
  const char* text = "\xC9\xCF\xD6\xA4 600519";
  auto paint = [&](int height, int width) {
    PatBlt(dc, 0, 0, 200, 120, WHITENESS);
    HFONT f = CreateFont(height, width, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, kSong);
    HGDIOBJ old = SelectObject(dc, f);
    TextOut(dc, 0, 0, text, int(std::strlen(text)));
    SelectObject(dc, old);
    DeleteObject(f);
    return Ink();
  };
  RECT plain = paint(-20, 10);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 2, 2, nullptr);
  RECT scaled = paint(-10, 5);
  SetMapMode(dc, MM_TEXT);
  EXPECT_EQ(scaled.right - scaled.left, plain.right - plain.left);
  EXPECT_EQ(scaled.bottom - scaled.top, plain.bottom - plain.top);
}

TEST_F(Text, ExtentMatchesWhatTextOutPaints) {
  // Painting a string in one call must give the same pixels as painting its halves,
  // the second one at the first's extent.
  struct Case {
    const char* face;
    const char* a;
    const char* b;
  } cases[] = {
      {kSong, "\xC9\xCF\xD6\xA4\xD6\xB8", "\xCA\xFD 3012.45"},
      {"Arial", "Volume ", "1,234,567"},
      {"Courier New", "600519", " 17.02"},
      {"Tahoma", "Hello, ", "\xCA\xC0\xBD\xE7"},
  };
  for (const Case& c : cases) {
    Use(c.face, -13);
    std::string whole = std::string(c.a) + c.b;
    Clear(0xFFFFFF);
    TextOut(dc, 5, 5, whole.c_str(), int(whole.size()));
    std::vector<uint32_t> once(bits, bits + width * height);
    RECT ink = Ink();
    Clear(0xFFFFFF);
    TextOut(dc, 5, 5, c.a, int(std::strlen(c.a)));
    TextOut(dc, 5 + Extent(c.a).cx, 5, c.b, int(std::strlen(c.b)));
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + width * height), once) << c.face;
    // The ink ends within the extent, close to its end.
    int cx = Extent(whole.c_str()).cx;
    EXPECT_LE(ink.right, 5 + cx + 1) << c.face;
    EXPECT_GE(ink.right, 5 + cx - 8) << c.face;
    EXPECT_GE(ink.left, 5) << c.face;
  }
}

// A font's widths do not change with its quality: text measured with one quality and drawn
// with another ends where it was measured to end.
TEST_F(Text, ExtentsDoNotDependOnQuality) {
  for (const char* face : {"Arial", "Tahoma", "Times New Roman", "Courier New"})
    for (int height = -9; height >= -16; --height)
      for (const char* s : {"VOLUME:", "MAVOL1:", "MA1:57.673", "Hello, World"}) {
        Use(face, height, 0, DEFAULT_QUALITY);
        const LONG grey = Extent(s).cx;
        Use(face, height, 0, NONANTIALIASED_QUALITY);
        EXPECT_EQ(grey, Extent(s).cx) << face << " " << height << " " << s;
      }
}

// An indicator title draws a line's label, then its value at the label's measured end: the
// label's colon stays visible, in both background modes, whichever quality measured it.
TEST_F(Text, ColonAtTheMeasuredEndStaysVisible) {
  const COLORREF label = RGB(255, 0, 0), value = RGB(0, 0, 255);
  for (int measured : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY})
    for (int drawn : {DEFAULT_QUALITY, NONANTIALIASED_QUALITY})
      for (int mode : {TRANSPARENT, OPAQUE}) {
        Use("Arial", -12, 0, measured);
        const LONG end = 5 + Extent("VOLUME:").cx, colon = 5 + Extent("VOLUME").cx;
        Use("Arial", -12, 0, drawn);
        Clear(0xFFFFFF);
        SetBkMode(dc, mode);
        SetBkColor(dc, RGB(255, 255, 255));
        SetTextColor(dc, label);
        TextOut(dc, 5, 5, "VOLUME:", 7);
        SetTextColor(dc, value);
        TextOut(dc, int(end), 5, "2345", 4);
        // The colon's cell keeps the label's ink in its upper and lower dot.
        int top = 0, bottom = 0;
        for (int y = 5; y < 5 + 14; ++y)
          for (LONG x = colon; x < end; ++x)
            if ((At(int(x), y) & 0xFF) < 0x80 && (At(int(x), y) >> 16) > 0x80) ++(y < 12 ? top : bottom);
        EXPECT_GT(top, 0) << measured << " " << drawn << " " << mode;
        EXPECT_GT(bottom, 0) << measured << " " << drawn << " " << mode;
      }
  SetBkMode(dc, TRANSPARENT);
}

// Under a scaled mapping mode (the chart views draw at 96 device pixels a hundred logical
// units) extents and metrics are logical: a value drawn at its label's measured end leaves
// the label whole, as does drawing both from the current position.
TEST_F(Text, ScaledMappingMeasuresInLogicalUnits) {
  struct Case {
    int window, viewport, height;
  } cases[] = {{100, 96, -12}, {1, 2, -6}, {3, 2, -18}};
  for (const Case& c : cases) {
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, c.window, c.window, nullptr);
    SetViewportExtEx(dc, c.viewport, c.viewport, nullptr);
    Use("Arial", c.height, 0, DEFAULT_QUALITY);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    EXPECT_EQ(tm.tmHeight, Extent("VOLUME:").cy) << c.window;
    auto paint = [&](bool fromCurrent) {
      Clear(0xFFFFFF);
      SetTextColor(dc, RGB(255, 0, 0));
      if (fromCurrent) {
        SetTextAlign(dc, TA_UPDATECP);
        MoveToEx(dc, 5, 5, nullptr);
        TextOut(dc, 0, 0, "VOLUME:", 7);
      } else {
        TextOut(dc, 5, 5, "VOLUME:", 7);
      }
      std::vector<uint32_t> label(bits, bits + width * height);
      SetTextColor(dc, RGB(0, 0, 255));
      if (fromCurrent) TextOut(dc, 0, 0, "2345", 4);
      else TextOut(dc, 5 + int(Extent("VOLUME:").cx), 5, "2345", 4);
      SetTextAlign(dc, TA_LEFT | TA_TOP);
      int covered = 0;
      for (int i = 0; i < width * height; ++i) covered += (label[size_t(i)] & 0xFFFFFF) != 0xFFFFFF && bits[i] != label[size_t(i)];
      return covered;
    };
    EXPECT_EQ(0, paint(false)) << c.window << ":" << c.viewport;
    EXPECT_EQ(0, paint(true)) << c.window << ":" << c.viewport;
    SetMapMode(dc, MM_TEXT);
  }
}

TEST_F(Text, AlignmentMovesTheReferencePoint) {
  Use("Arial", -16);
  SIZE sz = Extent("Mid");
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  struct Case {
    UINT align;
    int left, top;  // where the text cell starts for reference point (100, 60)
  } cases[] = {
      {TA_LEFT | TA_TOP, 100, 60},
      {TA_RIGHT | TA_TOP, 100 - sz.cx, 60},
      {TA_CENTER | TA_BOTTOM, 100 - sz.cx / 2, 60 - tm.tmHeight},
      {TA_LEFT | TA_BASELINE, 100, 60 - tm.tmAscent},
  };
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    SetTextAlign(dc, c.align);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(0, 255, 0));
    TextOut(dc, 100, 60, "Mid", 3);
    RECT ink = Ink();
    EXPECT_EQ(ink.left, c.left) << c.align;
    EXPECT_EQ(ink.top, c.top) << c.align;
    EXPECT_EQ(ink.right - ink.left, sz.cx) << c.align;
    EXPECT_EQ(ink.bottom - ink.top, tm.tmHeight) << c.align;
  }
  SetTextAlign(dc, TA_LEFT | TA_TOP | TA_UPDATECP);
  MoveToEx(dc, 10, 10, nullptr);
  TextOut(dc, 0, 0, "Mid", 3);
  POINT cur;
  GetCurrentPositionEx(dc, &cur);
  EXPECT_EQ(cur.x, 10 + sz.cx);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
}

TEST_F(Text, DrawTextPlacement) {
  Use(kSong, -12);
  RECT box{20, 20, 120, 60};
  struct Case {
    UINT format;
    int left, top;
  } cases[] = {
      {DT_SINGLELINE | DT_LEFT | DT_TOP, 20, 20},
      {DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, 120 - 24, 60 - 12},
      {DT_SINGLELINE | DT_CENTER | DT_VCENTER, 20 + (100 - 24) / 2, 20 + (40 - 12) / 2},
  };
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, RGB(0, 255, 0));
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    RECT rc = box;
    int h = DrawText(dc, kShangZheng, -1, &rc, c.format);
    RECT ink = Ink();
    EXPECT_EQ(ink.left, c.left) << c.format;
    EXPECT_EQ(ink.top, c.top) << c.format;
    EXPECT_EQ(ink.right - ink.left, 24) << c.format;
    EXPECT_EQ(h, c.format & (DT_VCENTER | DT_BOTTOM) ? c.top - 20 + 12 : 12) << c.format;
  }
  // Clipped to the rectangle unless DT_NOCLIP.
  Clear(0xFFFFFF);
  RECT narrow{20, 20, 30, 40};
  DrawText(dc, kShangZheng, -1, &narrow, DT_SINGLELINE);
  EXPECT_LE(Ink().right, 30);
  Clear(0xFFFFFF);
  DrawText(dc, kShangZheng, -1, &narrow, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_EQ(Ink().right, 44);
}

TEST_F(Text, WordBreakAndCalcRect) {
  Use(kSong, -12);
  struct Case {
    const char* name;
    const char* text;
    int width;
    UINT format;
    int lines;
    int calcWidth;
  } cases[] = {
      {"GBK characters break anywhere", kSevenHan, 36, DT_WORDBREAK, 3, 36},
      {"Latin breaks at spaces", "abc defg hi", 48, DT_WORDBREAK, 2, 48},
      {"the space at a break is dropped", "abc defg hi", 40, DT_WORDBREAK, 3, 24},
      {"a long word is cut", "abcdefghij", 24, DT_WORDBREAK, 3, 24},
      {"mixed", "ab\xD6\xD0\xB9\xFA" "cd", 30, DT_WORDBREAK, 2, 24},
      // No line starts with a closing mark nor ends with an opening one: the character before
      // goes on to the next line with it.
      {"a closing mark", "\xD6\xD0\xB9\xFA\xB9\xC9\xA1\xA3", 36, DT_WORDBREAK, 2, 24},  // 中国股。
      {"a run of closing marks", "\xD6\xD0\xB9\xFA\xB9\xC9\xA3\xA9\xA1\xA3", 48, DT_WORDBREAK, 2, 36},  // 中国股）。
      {"a half-width closing mark", "\xD6\xD0\xB9\xFA\xB9\xC9" "!", 36, DT_WORDBREAK, 2, 24},
      {"an opening mark", "\xD6\xD0\xB9\xFA\xA1\xB8\xB9\xC9", 36, DT_WORDBREAK, 2, 24},  // 中国「股
      {"nothing but closing marks still breaks", "\xA1\xA3\xA1\xA3\xA1\xA3\xA1\xA3", 36, DT_WORDBREAK, 2, 36},
      {"line breaks", "a\nbb\r\nccc", 100, 0, 3, 18},
      {"single line ignores breaks", "a\nbb", 100, DT_SINGLELINE, 1, 18},
      {"no wrap without the flag", kSevenHan, 36, 0, 1, 84},
  };
  for (const Case& c : cases) {
    RECT rc{10, 10, 10 + c.width, 11};
    int h = DrawText(dc, c.text, -1, &rc, c.format | DT_CALCRECT);
    EXPECT_EQ(h, 12 * c.lines) << c.name;
    EXPECT_EQ(rc.bottom - rc.top, 12 * c.lines) << c.name;
    EXPECT_EQ(rc.right - rc.left, c.calcWidth) << c.name;
    EXPECT_EQ(Count(0xFFFFFF), width * height) << c.name << ": DT_CALCRECT draws nothing";
  }
  // Painted lines match the calculation: three rows of ink, each within the width.
  RECT rc{10, 10, 46, 100};
  DrawText(dc, kSevenHan, -1, &rc, DT_WORDBREAK);
  RECT ink = Ink();
  EXPECT_LE(ink.right, 46);
  EXPECT_GT(ink.bottom, 10 + 24);
  EXPECT_LE(ink.bottom, 10 + 36);
}

TEST_F(Text, Ellipses) {
  Use(kSong, -12);
  struct Case {
    const char* name;
    const char* text;
    int width;
    UINT format;
    const char* shown;
  } cases[] = {
      {"fits", "abcd", 60, DT_END_ELLIPSIS, "abcd"},
      {"end", "abcdefghij", 48, DT_END_ELLIPSIS, "abcde..."},
      {"end keeps double-byte characters whole", "\xD6\xD0\xB9\xFA\xB9\xC9\xCA\xD0", 40, DT_END_ELLIPSIS,
       "\xD6\xD0..."},
      {"path", "C:\\data\\day\\sh600000.day", 120, DT_PATH_ELLIPSIS, "C:\\d...\\sh600000.day"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::strcpy(buf, c.text);
    RECT rc{0, 0, c.width, 20};
    Clear(0xFFFFFF);
    DrawTextEx(dc, buf, -1, &rc, c.format | DT_SINGLELINE | DT_NOPREFIX | DT_MODIFYSTRING, nullptr);
    EXPECT_STREQ(buf, c.shown) << c.name;
    EXPECT_LE(Ink().right, c.width) << c.name;
  }
}

TEST_F(Text, PrefixUnderline) {
  Use("Arial", -16);
  TEXTMETRIC tm;
  GetTextMetrics(dc, &tm);
  auto underlineRow = [&]() {
    // Dark pixels on the rows below the baseline, left of the second character.
    int n = 0;
    for (int y = 10 + tm.tmAscent + 1; y < 10 + tm.tmHeight; ++y)
      for (int x = 10; x < 18; ++x) n += At(x, y) == 0;
    return n;
  };
  struct Case {
    UINT format;
    bool underlined;
    int widthOf;  // bytes of the shown text
  } cases[] = {{0, true, 4}, {DT_HIDEPREFIX, false, 4}, {DT_NOPREFIX, false, 5}};
  for (const Case& c : cases) {
    Clear(0xFFFFFF);
    RECT rc{10, 10, 190, 40};
    DrawText(dc, "&File", -1, &rc, c.format | DT_SINGLELINE);
    EXPECT_EQ(underlineRow() > 3, c.underlined) << c.format;
    RECT calc{10, 10, 190, 40};
    DrawText(dc, "&File", -1, &calc, c.format | DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(calc.right - calc.left, Extent(c.widthOf == 4 ? "File" : "&File").cx) << c.format;
  }
}

TEST_F(Text, RotatedText) {
  struct Case {
    int escapement;
    bool tall;
    bool right, down;  // where the ink lies from the reference point (100, 60)
  } cases[] = {{0, false, true, true}, {900, true, true, false}, {2700, true, false, true}};
  for (const Case& c : cases) {
    Use("Arial", -14, c.escapement, ANTIALIASED_QUALITY);
    Clear(0xFFFFFF);
    TextOut(dc, 100, 60, "Volume", 6);
    RECT ink = Ink();
    SIZE sz = Extent("Volume");
    int w = ink.right - ink.left, h = ink.bottom - ink.top;
    EXPECT_EQ(h > w, c.tall) << c.escapement;
    if (c.tall) {
      EXPECT_NEAR(h, sz.cx, 3) << c.escapement;
    }
    EXPECT_EQ(ink.left >= 99, c.right) << c.escapement;
    EXPECT_EQ(ink.top >= 59, c.down) << c.escapement;
  }
}

TEST_F(Text, OpaqueRectangleAndClipping) {
  Use(kSong, -12);
  SetBkColor(dc, RGB(255, 255, 0));
  RECT rc{10, 10, 40, 30};
  ExtTextOut(dc, 12, 12, ETO_OPAQUE | ETO_CLIPPED, &rc, "abcdefghij", 10, nullptr);
  EXPECT_EQ(At(10, 10), 0xFFFF00u);
  EXPECT_EQ(At(39, 29), 0xFFFF00u);
  EXPECT_EQ(At(40, 15), 0xFFFFFFu);
  EXPECT_LE(Ink().right, 40);
  // Character widths given by the caller space the characters.
  Clear(0xFFFFFF);
  INT dx[3] = {20, 20, 20};
  ExtTextOut(dc, 0, 0, 0, nullptr, "iii", 3, dx);
  RECT ink = Ink();
  EXPECT_GE(ink.right - ink.left, 40);
}

}  // namespace

// The decoding table is built a lead byte's row at a time; every pair must come out as the
// converter gives it alone, rows with unconvertible pairs included.
TEST(GbkDecoding, EveryPairMatchesTheConverter) {
  std::string all;
  std::vector<std::pair<int, int>> pairs;
  for (int lead = 0x81; lead <= 0xFE; ++lead)
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      all += char(lead);
      all += char(trail);
      pairs.emplace_back(lead, trail);
    }
  const std::vector<gdi::TextChar> chars = gdi::DecodeGbk(all.data(), int(all.size()));
  ASSERT_EQ(chars.size(), pairs.size());
  int mismatches = 0;
  for (size_t i = 0; i < pairs.size() && mismatches < 5; ++i) {
    const char one[2] = {char(pairs[i].first), char(pairs[i].second)};
    const std::u32string alone = QGbkToUtf32(std::string_view(one, 2));
    const uint32_t expected = alone.size() == 1 ? uint32_t(alone[0]) : 0xFFFD;
    if (chars[i].cp != expected || chars[i].len != 2) {
      ++mismatches;
      ADD_FAILURE() << std::hex << pairs[i].first << ' ' << pairs[i].second << ": " << chars[i].cp << " != " << expected;
    }
  }
}

