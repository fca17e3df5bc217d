// Fonts and glyphs: GBK decoding, face names matched to installed fonts through
// fontconfig, glyph images from FreeType, metrics in the manner of the Chinese system
// the program was written for (宋体 is a square face whose single-byte characters take
// half its width), and the painting of laid-out lines with rotation.
#include "platform/gdi/TextEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_OUTLINE_H

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/base/CodePage.h"
#include "platform/base/Mbcs.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/PrintCanvas.h"

namespace gdi {

// ---------------------------------------------------------------- GBK ----

namespace {

std::once_flag g_gbkOnce;
std::vector<uint32_t>* g_gbk;  // index (lead << 8 | trail) -> code point, 0 when none

// The code point of one GBK/GB18030 character, 0 when the bytes are not one.
uint32_t CodePointOf(const char* in, size_t n) {
  std::u32string cp = QGbkToUtf32(std::string_view(in, n));
  return cp.size() == 1 && cp[0] != 0xFFFD ? uint32_t(cp[0]) : 0;
}

// A lead byte's 190 characters go through the converter in one call, not one call each (24,000
// calls were the largest single cost of the first text drawn). Each pair is one character, so
// the n-th code point out is the n-th pair's; a row with a pair that does not convert (it
// comes out as a replacement, and its trail byte may then join the next pair) is taken again
// pair by pair.
void BuildGbkTable() {
  g_gbk = new std::vector<uint32_t>(65536, 0);
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    std::string row;
    std::vector<int> trails;
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      row += char(lead);
      row += char(trail);
      trails.push_back(trail);
    }
    const std::u32string cps = QGbkToUtf32(row);
    const bool whole = cps.size() == trails.size() && cps.find(U'\xFFFD') == std::u32string::npos;
    for (size_t i = 0; i < trails.size(); ++i) {
      const size_t at = size_t(lead << 8 | trails[i]);
      if (whole) {
        (*g_gbk)[at] = uint32_t(cps[i]);
      } else {
        char in[2] = {char(lead), char(trails[i])};
        (*g_gbk)[at] = CodePointOf(in, 2);
      }
    }
  }
}

}  // namespace

std::vector<TextChar> DecodeGbk(const char* s, int n) {
  std::call_once(g_gbkOnce, BuildGbkTable);
  std::vector<TextChar> out;
  out.reserve(size_t(n));
  const auto* b = reinterpret_cast<const unsigned char*>(s);
  int i = 0;
  while (i < n) {
    unsigned c = b[i];
    if (c < 0x80) {
      out.push_back({c, i, 1});
      ++i;
      continue;
    }
    if (IsDBCSLeadByte(BYTE(c)) && i + 1 < n) {
      unsigned t = b[i + 1];
      if (t >= 0x30 && t <= 0x39 && i + 3 < n) {  // four-byte sequence
        uint32_t cp = CodePointOf(s + i, 4);
        out.push_back({cp ? cp : 0xFFFD, i, 4});
        i += 4;
        continue;
      }
      if (t >= 0x40 && t != 0x7F && t != 0xFF) {
        uint32_t cp = (*g_gbk)[size_t(c << 8 | t)];
        out.push_back({cp ? cp : 0xFFFD, i, 2});
        i += 2;
        continue;
      }
    }
    out.push_back({0xFFFD, i, 1});  // a stray byte shows as one unknown character
    ++i;
  }
  return out;
}

// -------------------------------------------------------------- fonts ----

namespace {

enum class Family { SongTi, HeiTi, KaiTi, FangSong, YaHei, Sans, Serif, Mono, Other };

bool Chinese(Family f) { return f == Family::SongTi || f == Family::HeiTi || f == Family::KaiTi || f == Family::FangSong; }

std::string Lower(const char* s) {
  std::string r;
  for (; *s; ++s) r += char(*s >= 'A' && *s <= 'Z' ? *s + 32 : *s);
  return r;
}

Family FamilyOf(const LOGFONTA& lf, std::string& otherName) {
  char name[LF_FACESIZE + 1] = {};
  std::memcpy(name, lf.lfFaceName, LF_FACESIZE);
  const char* n = name;
  if (*n == '@') ++n;  // vertical variants draw like the horizontal ones here
  std::string l = Lower(n);
  static const std::map<std::string, Family> names = {
      {"\xCB\xCE\xCC\xE5", Family::SongTi},                       // 宋体
      {"\xD0\xC2\xCB\xCE\xCC\xE5", Family::SongTi},               // 新宋体
      {"simsun", Family::SongTi},
      {"nsimsun", Family::SongTi},
      {"\xBA\xDA\xCC\xE5", Family::HeiTi},                        // 黑体
      {"simhei", Family::HeiTi},
      {"\xBF\xAC\xCC\xE5", Family::KaiTi},                        // 楷体
      {"\xBF\xAC\xCC\xE5_gb2312", Family::KaiTi},
      {"kaiti", Family::KaiTi},
      {"kaiti_gb2312", Family::KaiTi},
      {"\xB7\xC2\xCB\xCE", Family::FangSong},                     // 仿宋
      {"\xB7\xC2\xCB\xCE_gb2312", Family::FangSong},
      {"fangsong", Family::FangSong},
      {"fangsong_gb2312", Family::FangSong},
      {"\xCE\xA2\xC8\xED\xD1\xC5\xBA\xDA", Family::YaHei},        // 微软雅黑
      {"microsoft yahei", Family::YaHei},
      {"arial", Family::Sans},
      {"helvetica", Family::Sans},
      {"ms sans serif", Family::Sans},
      {"microsoft sans serif", Family::Sans},
      {"ms shell dlg", Family::Sans},
      {"ms shell dlg 2", Family::Sans},
      {"tahoma", Family::Sans},
      {"verdana", Family::Sans},
      {"segoe ui", Family::Sans},
      {"system", Family::Sans},
      {"arial narrow", Family::Sans},
      {"times new roman", Family::Serif},
      {"times", Family::Serif},
      {"ms serif", Family::Serif},
      {"georgia", Family::Serif},
      {"courier new", Family::Mono},
      {"courier", Family::Mono},
      {"fixedsys", Family::Mono},
      {"terminal", Family::Mono},
      {"lucida console", Family::Mono},
      {"consolas", Family::Mono},
  };
  auto it = names.find(l);
  if (it != names.end()) return it->second;
  if (!l.empty()) {
    otherName = n;
    return Family::Other;
  }
  int pitch = lf.lfPitchAndFamily & 3, fam = lf.lfPitchAndFamily & 0xF0;
  if (fam == FF_ROMAN) return Family::Serif;
  if (fam == FF_SWISS && lf.lfCharSet == ANSI_CHARSET) return Family::Sans;
  if ((pitch == FIXED_PITCH || fam == FF_MODERN) && lf.lfCharSet == ANSI_CHARSET) return Family::Mono;
  return Family::SongTi;
}

// Everything FreeType and fontconfig are touched under one lock.
std::recursive_mutex g_ftLock;
FT_Library g_ft;
bool g_ftReady = false;

FT_Library Ft() {
  if (!g_ftReady) {
    g_ftReady = FT_Init_FreeType(&g_ft) == 0;
    if (!g_ftReady) std::fprintf(stderr, "gdi: FreeType failed to start, text will not show\n");
  }
  return g_ftReady ? g_ft : nullptr;
}

struct FileFace {
  FT_Face face = nullptr;
  bool bold = false, italic = false;
};

// The file each opened face came from.
std::map<FT_Face, std::string>& FaceFiles() {
  static std::map<FT_Face, std::string> files;
  return files;
}

// Opened faces by file and index, kept for the life of the process.
FT_Face OpenFace(const std::string& file, int index) {
  static std::map<std::pair<std::string, int>, FT_Face> faces;
  auto key = std::make_pair(file, index);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FT_Face f = nullptr;
  if (!Ft() || FT_New_Face(Ft(), file.c_str(), index, &f) != 0) {
    std::fprintf(stderr, "gdi: cannot open font %s\n", file.c_str());
    f = nullptr;
  }
  faces[key] = f;
  if (f) FaceFiles()[f] = file;
  return f;
}

// Finds an installed family through fontconfig; `exact` requires the family name itself.
FileFace FindFamily(const char* family, int weight, bool italic, bool exact) {
  static std::map<std::string, FileFace> cache;
  std::string key = std::string(family) + "|" + std::to_string(weight >= 600) + "|" + std::to_string(italic) +
                    "|" + std::to_string(exact);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  FileFace out;
  static bool fcReady = FcInit();
  if (fcReady) {
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pat, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res;
    FcPattern* match = FcFontMatch(nullptr, pat, &res);
    if (match) {
      FcChar8* file = nullptr;
      FcChar8* fam = nullptr;
      int index = 0, w = 0, slant = 0;
      FcPatternGetString(match, FC_FILE, 0, &file);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &w);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      bool same = false;
      for (int k = 0; FcPatternGetString(match, FC_FAMILY, k, &fam) == FcResultMatch; ++k)
        if (Lower(reinterpret_cast<const char*>(fam)) == Lower(family)) same = true;
      if (file && (same || !exact)) {
        out.face = OpenFace(reinterpret_cast<const char*>(file), index);
        out.bold = w >= FC_WEIGHT_BOLD;
        out.italic = slant != FC_SLANT_ROMAN;
      }
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
  }
  cache[key] = out;
  return out;
}

bool HasStrike(FT_Face f, int px) {
  if (!f) return false;
  for (int i = 0; i < f->num_fixed_sizes; ++i)
    if (f->available_sizes[i].height == px) return true;
  return false;
}

// How a glyph's advance is taken when its image is drawn without grey.
enum class Spacing {
  AsDrawn,  // the advance of the image's own hinting
  Grey,     // the advance of the grey hinting, whatever the image
};

// Whose hints fit the outline to black-and-white pixels.
enum class Hinter {
  Font,  // the font's own instructions
  Auto,  // FreeType's automatic hinter
};

// Renders one glyph of `face` at `em` pixels into a coverage image.
bool Render(FT_Face face, uint32_t cp, int em, int emX, bool mono, Glyph& g, Spacing spacing = Spacing::AsDrawn,
            Hinter hinter = Hinter::Font) {
  if (!face) return false;
  FT_UInt index = FT_Get_Char_Index(face, cp);
  if (!index) return false;
  if (FT_IS_SCALABLE(face)) {
    if (FT_Set_Pixel_Sizes(face, FT_UInt(emX > 0 ? emX : 0), FT_UInt(em))) return false;
  } else {
    int best = -1;
    for (int i = 0; i < face->num_fixed_sizes; ++i)
      if (face->available_sizes[i].height == em) best = i;
    if (best < 0 || FT_Select_Size(face, best)) return false;
  }
  // Hinting for black-and-white pixels moves the advances of some letters by a pixel (Arial's
  // V and M at 12 pixels), so a string measured in one quality and drawn in another would
  // not end where it was measured to end. A font's widths do not change with its quality:
  // the advance comes from the grey hinting, the image from the hinting it is drawn with.
  FT_Pos advance = -1;
  if (mono && spacing == Spacing::Grey && FT_IS_SCALABLE(face) && FT_Load_Glyph(face, index, FT_LOAD_TARGET_NORMAL) == 0)
    advance = face->glyph->advance.x;
  FT_Int32 flags = mono ? (FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) : (FT_LOAD_TARGET_NORMAL | FT_LOAD_RENDER);
  if (mono && hinter == Hinter::Auto) flags |= FT_LOAD_FORCE_AUTOHINT;
  if (FT_Load_Glyph(face, index, flags)) return false;
  FT_GlyphSlot slot = face->glyph;
  if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, mono ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL))
    return false;
  const FT_Bitmap& bm = slot->bitmap;
  g.advance = int(((advance >= 0 ? advance : slot->advance.x) + 32) >> 6);
  g.left = slot->bitmap_left;
  g.top = slot->bitmap_top;
  g.w = int(bm.width);
  g.h = int(bm.rows);
  g.cover.assign(size_t(g.w) * g.h, 0);
  for (int y = 0; y < g.h; ++y) {
    const unsigned char* row = bm.buffer + ptrdiff_t(y) * bm.pitch;
    for (int x = 0; x < g.w; ++x) {
      uint8_t v = 0;
      if (bm.pixel_mode == FT_PIXEL_MODE_MONO) v = (row[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
      else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) v = row[x];
      g.cover[size_t(y) * g.w + x] = v;
    }
  }
  return true;
}

// Narrows a glyph's image to `width` columns of ink by merging interior columns into a
// neighbour: each step takes the pair of adjacent columns that differ least (nearest the
// centre among equals) and keeps the darker pixel of the two, so no stroke vanishes and the
// outer columns (the stems of M, the sides of O) stay where the letter ends. The bitmap
// strike's letters are drawn for proportional advances; in the half-width cells of the square
// faces they would touch the next letter ("BOLL" read as "BCLL").
void Squeeze(Glyph& g, int width) {
  // Blank columns at the sides carry no ink and go first.
  auto blank = [&](int x) {
    for (int y = 0; y < g.h; ++y)
      if (g.cover[size_t(y) * g.w + x]) return false;
    return true;
  };
  int first = 0, last = g.w - 1;
  while (first <= last && blank(first)) ++first;
  while (last >= first && blank(last)) --last;
  if (last - first + 1 <= width || width < 2) return;
  std::vector<std::vector<uint8_t>> cols;
  for (int x = first; x <= last; ++x) {
    std::vector<uint8_t> c(size_t(g.h));
    for (int y = 0; y < g.h; ++y) c[size_t(y)] = g.cover[size_t(y) * g.w + x];
    cols.push_back(std::move(c));
  }
  // What merging column i into its neighbour `into` changes, and twice over each row where
  // column i is the gap between two strokes: closing it would join them (the arms of V into
  // the stem of Y).
  auto cost = [&](int i, int into) {
    int sum = 0;
    for (size_t r = 0; r < size_t(g.h); ++r) {
      sum += std::abs(int(cols[size_t(i)][r]) - cols[size_t(into)][r]);
      if (!cols[size_t(i)][r] && cols[size_t(i - 1)][r] && cols[size_t(i + 1)][r]) sum += 2 * 255;
    }
    return sum;
  };
  auto merge = [&](int i, int into) {
    for (size_t r = 0; r < size_t(g.h); ++r) cols[size_t(into)][r] = std::max(cols[size_t(into)][r], cols[size_t(i)][r]);
  };
  // A letter drawn as its own mirror image (V, W, M, A, T) stays one: its columns are merged
  // in mirrored pairs. Merged one at a time, one side of W went thinner than the other and
  // the arms of V met off its middle. Where an odd number of columns must go, the middle
  // column goes when it is a copy of its neighbour (the crossbar of H, the top of O); else the
  // letter keeps its middle stroke (the stem of T, the point of V) and is a column narrower.
  bool mirrored = true;
  for (size_t i = 0, n = cols.size(); i < n / 2; ++i) mirrored = mirrored && cols[i] == cols[n - 1 - i];
  if (mirrored && (int(cols.size()) - width) % 2) {
    const int c = int(cols.size()) / 2;
    if (cols[size_t(c)] == cols[size_t(c - 1)]) cols.erase(cols.begin() + c);
    else --width;
  }
  while (int(cols.size()) > width) {
    const int n = int(cols.size());
    // Merge column i into column i + 1 or i - 1; i runs over the interior only, over the left
    // half for a mirrored letter, whose right half follows.
    int best = -1, bestCost = 0, bestDist = 0, bestInto = 0;
    for (int i = 1; i + 1 < n && (!mirrored || i + 1 < n - 1 - i); ++i)
      for (int into : {i - 1, i + 1}) {
        const int c = cost(i, into);
        const int dist = std::abs(2 * i - (n - 1));
        if (best < 0 || c < bestCost || (c == bestCost && dist < bestDist)) {
          best = i;
          bestCost = c;
          bestDist = dist;
          bestInto = into;
        }
      }
    if (best < 0) {
      mirrored = false;  // too few columns for a pair
      continue;
    }
    if (mirrored) {
      merge(n - 1 - best, n - 1 - bestInto);
      cols.erase(cols.begin() + (n - 1 - best));
    }
    merge(best, bestInto);
    cols.erase(cols.begin() + best);
  }
  const int w = int(cols.size());
  g.cover.assign(size_t(w) * g.h, 0);
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < g.h; ++y) g.cover[size_t(y) * w + x] = cols[size_t(x)][size_t(y)];
  g.left += first;
  g.w = w;
}

void Embolden(Glyph& g) {
  if (g.w == 0) {
    g.advance += 1;
    return;
  }
  std::vector<uint8_t> c(size_t(g.w + 1) * g.h, 0);
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x <= g.w; ++x) {
      uint8_t a = x < g.w ? g.cover[size_t(y) * g.w + x] : 0;
      uint8_t b = x > 0 ? g.cover[size_t(y) * g.w + x - 1] : 0;
      c[size_t(y) * (g.w + 1) + x] = std::max(a, b);
    }
  g.cover.swap(c);
  g.w += 1;
  g.advance += 1;
}

void Slant(Glyph& g) {
  if (g.w == 0 || g.h == 0) return;
  // Shear rows by a fifth of their height above the baseline.
  int maxShift = (g.top + 4) / 5, minShift = (g.top - g.h) / 5;
  int extra = maxShift - std::min(0, minShift);
  int nw = g.w + extra;
  std::vector<uint8_t> c(size_t(nw) * g.h, 0);
  for (int y = 0; y < g.h; ++y) {
    int shift = (g.top - y) / 5 - std::min(0, minShift);
    for (int x = 0; x < g.w; ++x) c[size_t(y) * nw + x + shift] = g.cover[size_t(y) * g.w + x];
  }
  g.cover.swap(c);
  g.left += std::min(0, minShift);
  g.w = nw;
}

struct Metrics {
  int ascent, descent;
};

Metrics FaceMetrics(FT_Face f, int em) {
  if (!f) return {em * 7 / 8, em - em * 7 / 8};
  TT_OS2* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  double upem = f->units_per_EM ? f->units_per_EM : 1000;
  double asc = os2 ? os2->usWinAscent : f->ascender, desc = os2 ? os2->usWinDescent : -f->descender;
  return {int(std::lround(asc * em / upem)), int(std::lround(desc * em / upem))};
}

class RealFace : public FontFace {
 public:
  Family family = Family::Sans;
  FileFace main;       // the face for the family
  FT_Face cjk = nullptr;      // double-byte glyphs of Chinese faces and fallback
  FT_Face cjkStrike = nullptr;  // the bitmap strike face when it has this size
  FT_Face halfWidth = nullptr;  // single-byte glyphs of Chinese faces
  FT_Face smallHalfWidth = nullptr;  // their sister face's, drawn below the strike's sizes
  bool mono = false;
  bool synthBold = false, synthItalic = false;
  int emX = 0;  // horizontal pixel size when the font asks for a width, else 0

  // Painting threads look glyphs up in a small table of their own first: no lock is taken
  // for a glyph the thread has drawn before. Faces are told apart by a serial number that
  // is never used twice, so a slot of a face gone never matches; glyphs once made stay where
  // they are in the face's cache (its nodes do not move).
  const Glyph& GetGlyph(uint32_t cp) override {
    struct Slot {
      uint64_t face;
      uint32_t cp;
      const Glyph* glyph;
    };
    static thread_local Slot slots[1024];
    Slot& slot = slots[(cp * 2654435761u + uint32_t(m_serial) * 40503u) >> 22];
    if (slot.face == m_serial && slot.cp == cp) return *slot.glyph;
    std::lock_guard<std::recursive_mutex> lock(g_ftLock);
    auto it = m_cache.find(cp);
    if (it == m_cache.end()) {
      Glyph g;
      Make(cp, g);
      it = m_cache.emplace(cp, std::move(g)).first;
    }
    slot = {m_serial, cp, &it->second};
    return it->second;
  }

 private:
  static inline std::atomic<uint64_t> s_serials{0};
  const uint64_t m_serial = ++s_serials;
  std::unordered_map<uint32_t, Glyph> m_cache;

  static bool Wide(uint32_t cp) { return cp >= 0x80; }  // double-byte in GBK

  // Centres a glyph of a Chinese face in its cell (single-byte half wide, double-byte square)
  // with its ink inside the first `room` columns of the cell where it fits, as the square
  // face's own glyphs are. Ink left of the pen would be cut off where a label's rectangle
  // begins (the stem of "M" in a tree's "MA"): a glyph wider than its room (M, W, @ of the
  // outline faces drawn without grey at 12 to 16 pixels) starts at the pen and runs into the
  // next cell. `shift` stays the outline's centring, for printing.
  static void PlaceInCell(int cell, int room, Glyph& g) {
    g.shift = (cell - g.advance) / 2;
    g.left += g.shift;
    g.left = g.w <= room ? std::clamp(g.left, 0, room - g.w) : 0;
  }

  void Make(uint32_t cp, Glyph& g) {
    if (cp < 0x20 || cp == 0x7F) {  // control characters take no room
      g = Glyph{};
      return;
    }
    bool ok = false;
    bool chinese = Chinese(family);
    if (chinese) {
      int wide = emX > 0 ? emX : em;
      int cell = Wide(cp) ? wide : (wide + 1) / 2;
      // The strike's glyphs are drawn for proportional advances: its letters would touch the
      // next letter in a half-width cell ("BOLL" read as "BCLL"). They are narrowed, once when
      // made, to the cell less the column that keeps half-width neighbours apart, and a
      // double-byte glyph to its square.
      const bool strike = cjkStrike && Render(cjkStrike, cp, em, 0, true, g);
      const int room = strike && !Wide(cp) ? cell - 1 : cell;
      if (strike) {
        ok = true;
        Squeeze(g, room);
      } else if (Wide(cp)) {
        ok = Render(cjk, cp, em, emX, mono, g);
      } else {
        // The strike's own Latin letters come first (above): the outline face drawn without
        // grey at these sizes loses strokes (the bar of F and E). Where there is no strike the
        // outline is fitted to the pixels by the automatic hinter: the face's own hints drop
        // strokes of digits and letters below 12 pixels (as the print preview draws a page's
        // texts "600003" came out as blots). There the sister face's plain zero is taken, which
        // the strike's digits have too: a slashed zero of a few pixels reads as an 8.
        FT_Face latin = em < 12 && smallHalfWidth ? smallHalfWidth : halfWidth;
        ok = Render(latin, cp, em, emX, mono || em <= 16, g, Spacing::AsDrawn, Hinter::Auto) ||
             Render(cjk, cp, em, emX, mono, g);
      }
      if (ok) PlaceInCell(cell, room, g);
      g.advance = cell;
    } else {
      ok = Render(main.face, cp, em, emX, mono, g, Spacing::Grey);
      if (!ok)
        ok = (cjkStrike && Render(cjkStrike, cp, em, 0, true, g)) || Render(cjk, cp, em, emX, mono, g, Spacing::Grey);
      if (!ok) g.advance = em / 2;
    }
    if (synthItalic) Slant(g);
    if (synthBold) Embolden(g);
  }

 public:
  // The outline the bitmaps above come from; bitmap strikes give way to the outline face
  // beneath them, which has the same shapes at any size.
  bool OutlineOf(uint32_t cp, GlyphOutline& out) override {
    if (cp < 0x20 || cp == 0x7F) return false;
    std::lock_guard<std::recursive_mutex> lock(g_ftLock);
    FT_Face order[3] = {main.face, cjk, nullptr};
    if (Chinese(family)) {
      order[0] = Wide(cp) ? cjk : halfWidth;
      order[1] = Wide(cp) ? nullptr : cjk;
    }
    for (FT_Face f : order) {
      if (!f || !FT_IS_SCALABLE(f)) continue;
      FT_UInt index = FT_Get_Char_Index(f, cp);
      if (!index) continue;
      auto file = FaceFiles().find(f);
      if (file == FaceFiles().end()) continue;
      out.file = file->second;
      out.faceIndex = int(f->face_index & 0xFFFF);
      out.glyphIndex = index;
      out.em = em;
      out.emX = emX;
      out.bold = synthBold;
      out.italic = synthItalic;
      return true;
    }
    return false;
  }
};

struct FaceKey {
  std::string name;
  int em, width, weight, quality, escapement, charset, pitch;
  bool italic, underline, strike;
  bool operator<(const FaceKey& o) const {
    return std::tie(name, em, width, weight, quality, escapement, charset, pitch, italic, underline, strike) <
           std::tie(o.name, o.em, o.width, o.weight, o.quality, o.escapement, o.charset, o.pitch, o.italic,
                    o.underline, o.strike);
  }
};

constexpr size_t kMostIdleFaces = 256;

std::shared_ptr<FontFace> Realise(const LOGFONTA& lf, int heightPx) {
  std::lock_guard<std::recursive_mutex> lock(g_ftLock);
  static std::map<FaceKey, std::shared_ptr<FontFace>> faces;
  char nameBuf[LF_FACESIZE + 1] = {};
  std::memcpy(nameBuf, lf.lfFaceName, LF_FACESIZE);
  FaceKey key{nameBuf, heightPx, int(lf.lfWidth), lf.lfWeight, lf.lfQuality, int(lf.lfEscapement), lf.lfCharSet,
              lf.lfPitchAndFamily, lf.lfItalic != 0, lf.lfUnderline != 0, lf.lfStrikeOut != 0};
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  // Faces no font uses any more go once there are many: texts in ever other sizes (a rich text
  // from a server) would otherwise keep a face and its glyphs for each size they ever named.
  if (faces.size() >= kMostIdleFaces)
    std::erase_if(faces, [](const auto& entry) { return entry.second.use_count() == 1; });
  if (IsMarlettName(nameBuf)) return faces[key] = MakeMarlettFace(lf, heightPx);

  auto f = std::make_shared<RealFace>();
  std::string other;
  f->family = FamilyOf(lf, other);
  bool bold = lf.lfWeight >= 600;
  bool italic = lf.lfItalic != 0;
  f->faceName = nameBuf[0] ? nameBuf : "\xCB\xCE\xCC\xE5";
  f->underline = lf.lfUnderline != 0;
  f->strikeOut = lf.lfStrikeOut != 0;
  f->escapement = int(lf.lfEscapement);
  f->mono = lf.lfQuality == NONANTIALIASED_QUALITY;

  const char* familyName = "Liberation Sans";
  switch (f->family) {
    case Family::Serif: familyName = "Liberation Serif"; break;
    case Family::Mono: familyName = "Liberation Mono"; break;
    case Family::YaHei: familyName = "WenQuanYi Micro Hei"; break;
    case Family::SongTi: case Family::HeiTi: case Family::KaiTi: case Family::FangSong:
      familyName = "WenQuanYi Zen Hei"; break;
    default: break;
  }
  if (f->family == Family::Other) {
    f->main = FindFamily(other.c_str(), lf.lfWeight, italic, true);
    if (!f->main.face) {  // unknown name: the system's default face
      f->family = lf.lfCharSet == ANSI_CHARSET ? Family::Sans : Family::SongTi;
      familyName = f->family == Family::Sans ? "Liberation Sans" : "WenQuanYi Zen Hei";
    }
  }
  if (!f->main.face) f->main = FindFamily(familyName, lf.lfWeight, italic, false);
  f->cjk = FindFamily("WenQuanYi Zen Hei", FW_NORMAL, false, false).face;
  if (f->family == Family::YaHei) f->cjk = f->main.face;
  f->halfWidth = FindFamily("WenQuanYi Zen Hei Mono", FW_NORMAL, false, true).face;
  if (!f->halfWidth) f->halfWidth = f->cjk;
  f->smallHalfWidth = FindFamily("WenQuanYi Micro Hei Mono", FW_NORMAL, false, true).face;

  // Pixel size: negative heights give the character height, positive the cell height.
  FT_Face metricsFace = f->main.face ? f->main.face : f->cjk;
  int em;
  Metrics m;
  if (Chinese(f->family)) {
    // A square face: the cell is the character height, 220/256 of it above the baseline.
    em = heightPx == 0 ? 12 : std::abs(heightPx);
    m = {int(std::lround(em * 220.0 / 256)), int(std::lround(em * 36.0 / 256))};
    if (m.ascent + m.descent < em) m.ascent = em - m.descent;
  } else {
    if (heightPx < 0) {
      em = -heightPx;
    } else {
      Metrics unit = FaceMetrics(metricsFace, 1000);
      int cell = heightPx == 0 ? 16 : heightPx;
      em = std::max(1, int(std::lround(cell * 1000.0 / std::max(1, unit.ascent + unit.descent))));
    }
    m = FaceMetrics(metricsFace, em);
  }
  f->em = em;
  // A width asks for characters of that average width: the glyphs are scaled across.
  if (lf.lfWidth > 0) {
    int natural = 0;
    if (Chinese(f->family)) {
      natural = (em + 1) / 2;
    } else if (TT_OS2* os2 = metricsFace ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(metricsFace, FT_SFNT_OS2)) : nullptr) {
      natural = int(std::lround(os2->xAvgCharWidth * double(em) / std::max<int>(1, metricsFace->units_per_EM)));
    }
    if (natural > 0 && natural != lf.lfWidth) f->emX = std::max(1, int(std::lround(double(em) * lf.lfWidth / natural)));
  }
  // Sharp strikes keep small Chinese text crisp where they exist.
  if (f->emX == 0 && lf.lfQuality != ANTIALIASED_QUALITY && lf.lfQuality != CLEARTYPE_QUALITY && f->family != Family::YaHei) {
    FT_Face sharp = FindFamily("WenQuanYi Zen Hei Sharp", FW_NORMAL, false, true).face;
    if (HasStrike(sharp, em)) f->cjkStrike = sharp;
  }
  f->synthBold = bold && !f->main.bold;
  if (Chinese(f->family)) f->synthBold = bold;
  f->synthItalic = italic && (!f->main.italic || Chinese(f->family));

  TEXTMETRICA& tm = f->tm;
  tm.tmAscent = m.ascent;
  tm.tmDescent = m.descent;
  tm.tmHeight = m.ascent + m.descent;
  tm.tmInternalLeading = std::max(0, int(tm.tmHeight) - em);
  tm.tmExternalLeading = Chinese(f->family) ? 0 : std::max(0, em / 8 - int(tm.tmInternalLeading) / 2);
  tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
  tm.tmItalic = italic;
  tm.tmUnderlined = f->underline;
  tm.tmStruckOut = f->strikeOut;
  tm.tmCharSet = Chinese(f->family) || f->family == Family::YaHei ? GB2312_CHARSET : lf.lfCharSet;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmOverhang = 0;
  bool fixed = f->family == Family::Mono || Chinese(f->family);
  tm.tmPitchAndFamily = BYTE((fixed ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                             (f->family == Family::Serif ? FF_ROMAN : f->family == Family::Mono ? FF_MODERN : FF_SWISS));
  if (Chinese(f->family)) {
    int wide = f->emX > 0 ? f->emX : em;
    tm.tmAveCharWidth = (wide + 1) / 2;
    tm.tmMaxCharWidth = wide;
  } else if (f->emX > 0) {
    tm.tmAveCharWidth = lf.lfWidth;
    tm.tmMaxCharWidth = std::max<LONG>(f->emX, lf.lfWidth);
  } else {
    TT_OS2* os2 = metricsFace ? static_cast<TT_OS2*>(FT_Get_Sfnt_Table(metricsFace, FT_SFNT_OS2)) : nullptr;
    double upem = metricsFace && metricsFace->units_per_EM ? metricsFace->units_per_EM : 1000;
    tm.tmAveCharWidth = os2 ? LONG(std::lround(os2->xAvgCharWidth * em / upem)) : em / 2;
    tm.tmMaxCharWidth = metricsFace ? LONG(std::lround((metricsFace->bbox.xMax - metricsFace->bbox.xMin) * em / upem))
                                    : em;
    if (tm.tmMaxCharWidth < em) tm.tmMaxCharWidth = em;
  }
  if (f->synthBold) {
    tm.tmAveCharWidth += 1;
    tm.tmMaxCharWidth += 1;
  }
  f->underlineThickness = std::max(1, em / 14);
  f->underlinePos = std::max(1, int(tm.tmDescent) / 2);
  if (f->underlinePos + f->underlineThickness > tm.tmDescent) f->underlinePos = std::max(0, int(tm.tmDescent) - f->underlineThickness);
  f->strikePos = std::max(1, int(tm.tmAscent) / 3);
  faces[key] = f;
  return f;
}

}  // namespace

FontFace& FaceOf(Dc& dc) {
  Font* font = dc.s.font;
  if (!font || !Lookup(font)) font = static_cast<Font*>(Lookup(GetStockObject(SYSTEM_FONT)));
  // Heights and widths are logical units: a scaled mapping mode scales both.
  int h = font->lf.lfHeight;
  int w = font->lf.lfWidth;
  if (dc.Scaled() && h != 0) h = h < 0 ? -dc.ScaleLenY(-h) : dc.ScaleLenY(h);
  if (dc.Scaled() && w != 0) w = dc.ScaleLenX(w < 0 ? -w : w);
  if (font->face && font->faceHeight == h && font->faceWidth == w) return *font->face;
  LOGFONTA lf = font->lf;
  lf.lfWidth = w;
  font->face = Realise(lf, h);
  font->faceHeight = h;
  font->faceWidth = w;
  return *font->face;
}

// ------------------------------------------------------------- layout ----

LineLayout LayoutLine(Dc& dc, const char* s, int n, const INT* dx) {
  LineLayout line;
  if (!s || n <= 0) {
    line.x.push_back(0);
    return line;
  }
  FontFace& face = FaceOf(dc);
  line.chars = DecodeGbk(s, n);
  line.x.reserve(line.chars.size() + 1);
  int pen = 0;
  int extra = dc.s.charExtra;
  for (const TextChar& c : line.chars) {
    line.x.push_back(pen);
    if (dx) {
      int w = 0;
      for (int k = 0; k < c.len; ++k) w += dx[c.offset + k];
      pen += w;
    } else {
      pen += face.Advance(c.cp) + extra;
    }
  }
  line.x.push_back(pen);
  return line;
}

// ------------------------------------------------------------ painting ----

namespace {

// Maps a text-space pixel (tx, ty) (relative to the reference point, x along the
// baseline) to a surface pixel for the given escapement.
inline bool MapRotated(int esc, int refX, int refY, int tx, int ty, double c, double s, int& sx, int& sy) {
  switch (esc) {
    case 0: sx = refX + tx; sy = refY + ty; return true;
    case 900: sx = refX + ty; sy = refY - tx - 1; return true;
    case 1800: sx = refX - tx - 1; sy = refY - ty - 1; return true;
    case 2700: sx = refX - ty - 1; sy = refY + tx; return true;
  }
  double fx = tx + 0.5, fy = ty + 0.5;
  sx = refX + int(std::floor(fx * c + fy * s));
  sy = refY + int(std::floor(-fx * s + fy * c));
  return true;
}

inline void BlendCover(Dc& dc, int sx, int sy, uint32_t color, unsigned a, const RECT* clip) {
  if (clip && (sx < clip->left || sx >= clip->right || sy < clip->top || sy >= clip->bottom)) return;
  if (!dc.eff.Contains(sx, sy)) return;
  uint32_t* d = dc.PixelAt(sx, sy);
  if (dc.mono) {
    if (a >= 128) *d = color;
    return;
  }
  if (a >= 255) {
    *d = color | (*d & 0xFF000000u);
    return;
  }
  uint32_t v = *d;
  auto mix = [&](int shift) {
    int dc0 = int(v >> shift & 0xFF), sc = int(color >> shift & 0xFF);
    return uint32_t(dc0 + (sc - dc0) * int(a) / 255) << shift;
  };
  *d = mix(16) | mix(8) | mix(0) | (v & 0xFF000000u);
}

// One channel of coverage blending: d + (s - d) * a / 255, the quotient truncated toward zero.
// x / 255 is (x + (x >> 8) + 1) >> 8 for every x up to 255 * 255, so no division is needed.
inline unsigned BlendChannel(unsigned d, unsigned s, unsigned a) {
  const unsigned x = (s >= d ? s - d : d - s) * a;
  const unsigned q = (x + (x >> 8) + 1) >> 8;
  return s >= d ? d + q : d - q;
}

// Blends `n` pixels of colour `fg` (its top byte clear) onto `row` by `cover`, keeping each
// pixel's top byte. No coverage leaves a pixel as it is and full coverage gives `fg`, so a
// row goes through without a branch a pixel.
void BlendCoverRow(uint32_t* row, const uint8_t* cover, int n, uint32_t fg) {
  int i = 0;
#if defined(__SSE2__)
  // Four pixels at a time, each channel a 16-bit lane.
  const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
  const __m128i src = _mm_unpacklo_epi8(_mm_set1_epi32(int(fg)), zero);
  const __m128i top = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 4 <= n; i += 4) {
    uint32_t c4;
    std::memcpy(&c4, cover + i, 4);
    if (!c4) continue;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i a8 = _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(c4)), _mm_cvtsi32_si128(int(c4)));
    const __m128i a16 = _mm_unpacklo_epi8(a8, a8);  // each coverage byte four times
    auto half = [&](__m128i d, __m128i a) {
      const __m128i x = _mm_mullo_epi16(_mm_sub_epi16(_mm_max_epi16(src, d), _mm_min_epi16(src, d)), a);
      const __m128i q = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), one), 8);
      const __m128i down = _mm_cmpgt_epi16(d, src);
      return _mm_or_si128(_mm_and_si128(down, _mm_sub_epi16(d, q)), _mm_andnot_si128(down, _mm_add_epi16(d, q)));
    };
    const __m128i lo = half(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(a16, zero));
    const __m128i hi = half(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(a16, zero));
    const __m128i out = _mm_or_si128(_mm_andnot_si128(top, _mm_packus_epi16(lo, hi)), _mm_and_si128(top, v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), out);
  }
#endif
  for (; i < n; ++i) {
    const unsigned a = cover[i];
    if (!a) continue;
    const uint32_t v = row[i];
    row[i] = BlendChannel(v >> 16 & 0xFF, fg >> 16 & 0xFF, a) << 16 | BlendChannel(v >> 8 & 0xFF, fg >> 8 & 0xFF, a) << 8 |
             BlendChannel(v & 0xFF, fg & 0xFF, a) | (v & 0xFF000000u);
  }
}

// Calls fn(row, x0, x1, y) for the pixels of `box` (surface coordinates) that the DC's clip
// and `clip` leave, a run of one row at a time.
template <class Fn>
void ForEachClippedRun(Dc& dc, RECT box, const RECT* clip, Fn&& fn) {
  if (clip) {
    box.left = std::max(box.left, clip->left), box.top = std::max(box.top, clip->top);
    box.right = std::min(box.right, clip->right), box.bottom = std::min(box.bottom, clip->bottom);
  }
  if (box.left >= box.right || box.top >= box.bottom) return;
  for (const RECT& c : dc.eff.Rects()) {
    if (c.top >= box.bottom) break;
    int l = std::max(c.left, box.left), r = std::min(c.right, box.right);
    int t = std::max(c.top, box.top), b = std::min(c.bottom, box.bottom);
    if (l >= r) continue;
    for (int yy = t; yy < b; ++yy) fn(dc.PixelAt(0, yy), l, r, yy);
  }
}

// Upright text whose glyphs do not overlap, without lines drawn through it: each glyph's
// coverage goes straight from the glyph cache onto the surface, clipped run by run. The
// pixels are those of the general path (which keeps the most coverage where glyphs overlap,
// and so is left to that case). (left, top) is the surface position of the line's cell;
// nothing is drawn more than `margin` pixels outside the cell. Returns false when the line
// needs the general path.
bool PaintUpright(Dc& dc, FontFace& face, const LineLayout& line, int left, int top, int margin, bool bkOpaque,
                  const RECT* clip, const std::vector<int>* underlineChars, bool textHidden) {
  if (textHidden || face.underline || face.strikeOut || (underlineChars && !underlineChars->empty())) return false;
  int reach = INT_MIN;
  for (size_t i = 0; i < line.chars.size(); ++i) {
    const Glyph& g = face.GetGlyph(line.chars[i].cp);
    if (g.w <= 0 || g.h <= 0) continue;
    int gx = line.x[i] + g.left;
    if (gx < reach) return false;
    reach = gx + g.w;
  }
  const int width = line.Width(), height = face.tm.tmHeight;
  const uint32_t fg = dc.Color(dc.s.textColor), bg = dc.Color(dc.s.bkColor);
  if (bkOpaque) {
    ForEachClippedRun(dc, {left, top, left + width, top + height}, clip, [&](uint32_t* row, int x0, int x1, int) {
      for (int xx = x0; xx < x1; ++xx) row[xx] = dc.mono ? bg : bg | (row[xx] & 0xFF000000u);
    });
  }
  const RECT limit{left - margin, top - margin, left + width + margin, top + height + margin};
  for (size_t i = 0; i < line.chars.size(); ++i) {
    const Glyph& g = face.GetGlyph(line.chars[i].cp);
    if (g.w <= 0 || g.h <= 0) continue;
    const int gx = left + line.x[i] + g.left, gy = top + face.tm.tmAscent - g.top;
    RECT box{std::max<LONG>(gx, limit.left), std::max<LONG>(gy, limit.top), std::min<LONG>(gx + g.w, limit.right),
             std::min<LONG>(gy + g.h, limit.bottom)};
    ForEachClippedRun(dc, box, clip, [&](uint32_t* row, int x0, int x1, int yy) {
      const uint8_t* cover = g.cover.data() + size_t(yy - gy) * g.w;
      if (!dc.mono) return BlendCoverRow(row + x0, cover + (x0 - gx), x1 - x0, fg);
      for (int xx = x0; xx < x1; ++xx)
        if (cover[xx - gx] >= 128) row[xx] = fg;
    });
  }
  return true;
}

}  // namespace

void PaintLine(Dc& dc, FontFace& face, const LineLayout& line, int x, int y, int offX, int offY, bool bkOpaque,
               const RECT* clip, const std::vector<int>* underlineChars, bool textHidden) {
  // Text space: x along the line from the pen start, y down from the top of the cell.
  int width = line.Width();
  int height = face.tm.tmHeight;
  int esc = ((face.escapement % 3600) + 3600) % 3600;
  double rad = esc * 3.14159265358979323846 / 1800.0, c = std::cos(rad), s = std::sin(rad);
  uint32_t fg = dc.Color(dc.s.textColor), bg = dc.Color(dc.s.bkColor);
  bool general = esc != 0 && esc != 900 && esc != 1800 && esc != 2700;
  if (dc.printer) return PrintTextLine(dc, face, line, x, y, offX, offY, bkOpaque, clip, underlineChars, textHidden);

  // Coverage of the whole line in text space, with room for glyphs that stick out.
  int margin = face.em + 2;
  if (dc.source) {
    // All that the line may touch, whatever its angle.
    int reach = int(std::ceil(std::hypot(width + 2 * margin + std::abs(offX), height + 2 * margin + std::abs(offY)))) + 1;
    RECT box = esc == 0 ? RECT{x + offX - margin, y + offY - margin, x + offX + width + margin, y + offY + height + margin}
                        : RECT{x - reach, y - reach, x + reach + 1, y + reach + 1};
    dc.Prepare(box);
  }
  if (esc == 0 && PaintUpright(dc, face, line, x + offX, y + offY, margin, bkOpaque, clip, underlineChars, textHidden))
    return;
  int cw = width + 2 * margin, ch = height + 2 * margin;
  std::vector<uint8_t> cover(size_t(cw) * ch, 0);
  auto plot = [&](int tx, int ty, uint8_t a) {
    int ix = tx + margin, iy = ty + margin;
    if (ix < 0 || iy < 0 || ix >= cw || iy >= ch) return;
    uint8_t& d = cover[size_t(iy) * cw + ix];
    d = std::max(d, a);
  };
  if (!textHidden) {
    for (size_t i = 0; i < line.chars.size(); ++i) {
      const Glyph& g = face.GetGlyph(line.chars[i].cp);
      int gx = line.x[i] + g.left, gy = face.tm.tmAscent - g.top;
      for (int yy = 0; yy < g.h; ++yy)
        for (int xx = 0; xx < g.w; ++xx) {
          uint8_t a = g.cover[size_t(yy) * g.w + xx];
          if (a) plot(gx + xx, gy + yy, a);
        }
    }
  }
  auto bar = [&](int x0, int x1, int top, int thick) {
    for (int yy = top; yy < top + thick; ++yy)
      for (int xx = x0; xx < x1; ++xx) plot(xx, yy, 255);
  };
  int ulTop = face.tm.tmAscent + face.underlinePos;
  if (face.underline) bar(0, width, ulTop, face.underlineThickness);
  if (face.strikeOut) bar(0, width, face.tm.tmAscent - face.strikePos, face.underlineThickness);
  if (underlineChars)
    for (int i : *underlineChars)
      if (i >= 0 && size_t(i) < line.chars.size()) bar(line.x[size_t(i)], line.x[size_t(i) + 1], ulTop, face.underlineThickness);

  if (bkOpaque) {
    if (!general) {
      for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx) {
          int sx, sy;
          MapRotated(esc, x, y, tx + offX, ty + offY, c, s, sx, sy);
          BlendCover(dc, sx, sy, bg, 255, clip);
        }
    }
  }
  if (!general) {
    for (int iy = 0; iy < ch; ++iy)
      for (int ix = 0; ix < cw; ++ix) {
        uint8_t a = cover[size_t(iy) * cw + ix];
        if (!a) continue;
        int sx, sy;
        MapRotated(esc, x, y, ix - margin + offX, iy - margin + offY, c, s, sx, sy);
        BlendCover(dc, sx, sy, fg, a, clip);
      }
    return;
  }
  // Any other angle: sample the text-space image for each surface pixel around it.
  int radius = int(std::ceil(std::hypot(cw + std::abs(offX), ch + std::abs(offY)))) + 1;
  for (int sy = y - radius; sy <= y + radius; ++sy)
    for (int sx = x - radius; sx <= x + radius; ++sx) {
      double px = sx + 0.5 - x, py = sy + 0.5 - y;
      double tx = px * c - py * s - offX, ty = px * s + py * c - offY;
      int itx = int(std::floor(tx)), ity = int(std::floor(ty));
      if (bkOpaque && itx >= 0 && itx < width && ity >= 0 && ity < height) BlendCover(dc, sx, sy, bg, 255, clip);
      int ix = itx + margin, iy = ity + margin;
      if (ix < 0 || iy < 0 || ix >= cw || iy >= ch) continue;
      uint8_t a = cover[size_t(iy) * cw + ix];
      if (a) BlendCover(dc, sx, sy, fg, a, clip);
    }
}

}  // namespace gdi
