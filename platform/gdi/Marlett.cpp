// The symbol face "Marlett": the small pictures of window and control parts (caption
// buttons, arrows, check marks, the size grip) that controls draw as characters of a
// symbol font. It is built in: each glyph is drawn from rectangles, lines and triangles
// at the pixel size asked for, without grey edges, in a square cell whose top is the
// top of the text line and whose advance is its height.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <unordered_map>

#include "platform/gdi/TextEngine.h"

namespace gdi {

namespace {

// A square bitmap of one glyph, row by row from the top.
class Canvas {
 public:
  explicit Canvas(int n) : n_(n), px_(size_t(n) * n, 0) {}
  int N() const { return n_; }
  void Set(int x, int y, bool on = true) {
    if (x >= 0 && y >= 0 && x < n_ && y < n_) px_[size_t(y) * n_ + x] = on ? 255 : 0;
  }
  // [x0, x1) x [y0, y1)
  void Fill(int x0, int y0, int x1, int y1, bool on = true) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, on);
  }
  // An outlined box with side lines t thick and a top line top thick.
  void Box(int x0, int y0, int x1, int y1, int t, int top) {
    Fill(x0, y0, x1, y1);
    Fill(x0 + t, y0 + top, x1 - t, y1 - t, false);
  }
  std::vector<uint8_t>& Pixels() { return px_; }

 private:
  int n_;
  std::vector<uint8_t> px_;
};

enum class Dir { kLeft, kRight, kUp, kDown };

// A solid arrow head h rows deep with a base of 2h - 1 pixels, centred in the cell.
void Arrow(Canvas& c, Dir dir, int h) {
  int n = c.N(), base = 2 * h - 1;
  int across0 = (n - base) / 2, along0 = (n - h) / 2;
  for (int r = 0; r < h; ++r) {
    // Row r from the apex: 2r + 1 pixels wide.
    int from = across0 + (h - 1 - r), to = from + 2 * r + 1;
    for (int a = from; a < to; ++a) {
      switch (dir) {
        case Dir::kDown: c.Set(a, along0 + h - 1 - r); break;
        case Dir::kUp: c.Set(a, along0 + r); break;
        case Dir::kRight: c.Set(along0 + h - 1 - r, a); break;
        case Dir::kLeft: c.Set(along0 + r, a); break;
      }
    }
  }
}

void CheckMark(Canvas& c) {
  int n = c.N();
  int w = std::max(3, n * 7 / 16), thick = std::max(2, (n * 3 + 8) / 16);
  int k = std::max(1, (w - 1) / 3);  // the column of the bottom of the tick
  int height = (w - 1 - k) + thick;
  int x0 = (n - w) / 2, lowTop = (n - height) / 2 + (w - 1 - k);
  for (int i = 0; i < w; ++i) {
    int top = lowTop - std::abs(i - k);
    c.Fill(x0 + i, top, x0 + i + 1, top + thick);
  }
}

void Disc(Canvas& c, int d) {
  double r = d / 2.0, centre = c.N() / 2.0;
  for (int y = 0; y < c.N(); ++y)
    for (int x = 0; x < c.N(); ++x) {
      double dx = x + 0.5 - centre, dy = y + 0.5 - centre;
      if (dx * dx + dy * dy <= r * r) c.Set(x, y);
    }
}

// The size grip's diagonal stripes in the lower right corner: `first` and `count`
// select the diagonals of each group of `step`, counted from the corner.
void Grip(Canvas& c, int first, int count) {
  int n = c.N(), step = std::max(3, n / 4);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int u = (n - 1 - x) + (n - 1 - y);
      if (u < 1 || u >= 3 * step) continue;
      int m = (u - 1) % step;
      if (m >= first && m < first + count) c.Set(x, y);
    }
}

void Cross(Canvas& c) {
  int n = c.N(), len = std::max(3, n / 2), thick = std::max(1, n / 8);
  int x0 = (n - len - thick + 1) / 2, y0 = (n - len) / 2;
  for (int i = 0; i < len; ++i)
    for (int t = 0; t < thick; ++t) {
      c.Set(x0 + i + t, y0 + i);
      c.Set(x0 + len - 1 - i + t, y0 + i);
    }
}

// Draws character ch; false for a character the face has no picture for.
bool Draw(Canvas& c, uint32_t ch) {
  int n = c.N(), unit = std::max(1, n / 16);
  int arrow = std::max(2, (n + 2) / 4), small = std::max(2, (n + 1) / 5);
  switch (ch) {
    case '0': {  // minimise: a bar low in the cell
      int w = std::max(2, n * 3 / 8), t = std::max(1, n / 8), x0 = n / 4, y0 = n * 5 / 8;
      c.Fill(x0, y0, x0 + w, y0 + t);
      return true;
    }
    case '1': {  // maximise: a window with a thick title line
      int s = std::max(4, n * 9 / 16), x0 = (n - s) / 2, y0 = std::max(0, (n - s) / 2 - unit);
      c.Box(x0, y0, x0 + s, y0 + s, unit, 2 * unit);
      return true;
    }
    case '2': {  // restore: two windows, the front one lower left
      int s = std::max(4, n * 7 / 16), x0 = (n - s) / 2 - unit, y0 = std::max(0, (n - s) / 2 - 2 * unit);
      int off = std::max(2, (s + 1) / 3);
      c.Box(x0 + off, y0, x0 + off + s, y0 + s, unit, 2 * unit);
      c.Fill(x0, y0 + off, x0 + s, y0 + off + s, false);
      c.Box(x0, y0 + off, x0 + s, y0 + off + s, unit, 2 * unit);
      return true;
    }
    case '3': Arrow(c, Dir::kLeft, arrow); return true;
    case '4': Arrow(c, Dir::kRight, arrow); return true;
    case '5': Arrow(c, Dir::kUp, arrow); return true;
    case '6': Arrow(c, Dir::kDown, arrow); return true;
    case '7': Arrow(c, Dir::kLeft, arrow); return true;   // submenu arrow of a right-to-left menu
    case '8': Arrow(c, Dir::kRight, arrow); return true;  // submenu arrow
    case 'a':
    case 'b': CheckMark(c); return true;
    case 'h': Disc(c, std::max(2, n / 3)); return true;      // bullet of a radio menu item
    case 'n': Disc(c, std::max(3, n * 5 / 8)); return true;  // radio button dot
    case 'o': Grip(c, 0, 2); return true;                     // size grip, shadow stripes
    case 'p': Grip(c, 2, 1); return true;                     // size grip, light stripes
    case 'r': Cross(c); return true;                          // close
    case 't': Arrow(c, Dir::kUp, small); return true;         // spin button up
    case 'u': Arrow(c, Dir::kDown, small); return true;       // spin button down
    default: return false;
  }
}

class MarlettFace : public FontFace {
 public:
  const Glyph& GetGlyph(uint32_t cp) override {
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_cache.find(cp);
    if (it != m_cache.end()) return it->second;
    Glyph g;
    g.advance = em;
    Canvas c(em);
    if (cp >= 0x20 && cp < 0x7F && Draw(c, cp)) {
      g.w = g.h = em;
      g.left = 0;
      g.top = tm.tmAscent;
      g.cover.swap(c.Pixels());
    }
    return m_cache.emplace(cp, std::move(g)).first->second;
  }

 private:
  std::mutex m_lock;
  std::unordered_map<uint32_t, Glyph> m_cache;
};

}  // namespace

bool IsMarlettName(const char* faceName) { return faceName && strcasecmp(faceName, "Marlett") == 0; }

std::shared_ptr<FontFace> MakeMarlettFace(const LOGFONTA& lf, int heightPx) {
  auto f = std::make_shared<MarlettFace>();
  // The cell is the character: no leading, so either sign of the height gives its size.
  int em = heightPx == 0 ? 16 : std::abs(heightPx);
  em = std::clamp(em, 1, 1024);
  f->em = em;
  f->faceName = "Marlett";
  f->underline = lf.lfUnderline != 0;
  f->strikeOut = lf.lfStrikeOut != 0;
  f->escapement = int(lf.lfEscapement);
  TEXTMETRICA& tm = f->tm;
  tm.tmHeight = em;
  tm.tmAscent = em;
  tm.tmDescent = 0;
  tm.tmInternalLeading = 0;
  tm.tmExternalLeading = 0;
  tm.tmAveCharWidth = em;
  tm.tmMaxCharWidth = em;
  tm.tmWeight = FW_NORMAL;
  tm.tmItalic = lf.lfItalic;
  tm.tmUnderlined = lf.lfUnderline;
  tm.tmStruckOut = lf.lfStrikeOut;
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x20;
  tm.tmBreakChar = 0x20;
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
  tm.tmPitchAndFamily = BYTE(TMPF_VECTOR | TMPF_TRUETYPE | FF_DECORATIVE);  // fixed pitch
  tm.tmCharSet = SYMBOL_CHARSET;
  f->underlineThickness = std::max(1, em / 14);
  f->underlinePos = 0;
  f->strikePos = std::max(1, em / 2);
  return f;
}

}  // namespace gdi
