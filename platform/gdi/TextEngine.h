// Inside of the text drawing: GBK decoding, font resolution through fontconfig, glyphs
// from FreeType with their metrics, and the layout of one line of text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

struct Dc;

// One character of a GBK byte string: its code point and where its bytes are.
struct TextChar {
  uint32_t cp;
  int offset;  // first byte
  int len;     // 1, 2 or 4 bytes
};
std::vector<TextChar> DecodeGbk(const char* s, int n);

struct Glyph {
  int advance = 0;
  int left = 0, top = 0;  // bitmap position: left of the pen, rows above the baseline
  int w = 0, h = 0;
  std::vector<uint8_t> cover;  // w * h coverage, 0..255
  int shift = 0;  // how far the outline's origin moved right from the pen (centred in a cell)
};

// Where a glyph's outline comes from, for output that draws text as text (printing): the
// font file and face index, the glyph index in it, and the pixel sizes of the face.
struct GlyphOutline {
  std::string file;
  int faceIndex = 0;
  unsigned glyphIndex = 0;
  int em = 0, emX = 0;  // emX is 0 unless the font asks for a width of its own
  bool bold = false, italic = false;  // made by the drawing code, not in the font
};

// A font realised at one pixel size, with Windows-style metrics.
struct FontFace {
  virtual ~FontFace() = default;
  int em = 0;  // character height in pixels
  TEXTMETRICA tm{};
  int underlinePos = 1, underlineThickness = 1;  // below the baseline
  int strikePos = 0;                              // above the baseline
  bool underline = false, strikeOut = false;
  int escapement = 0;  // tenths of a degree
  std::string faceName;  // as the caller named it (GBK)
  virtual const Glyph& GetGlyph(uint32_t cp) = 0;
  // False when the character has no scalable outline (a picture face, a missing glyph).
  virtual bool OutlineOf(uint32_t, GlyphOutline&) { return false; }
  int Advance(uint32_t cp) { return GetGlyph(cp).advance; }
};

// The built-in symbol face "Marlett", drawn at any size: heightPx is the LOGFONT height
// in pixels (either sign gives the cell, which has no leading).
bool IsMarlettName(const char* faceName);
std::shared_ptr<FontFace> MakeMarlettFace(const LOGFONTA& lf, int heightPx);

// The realised face of a font handle's LOGFONT for a DC (pixel size after mapping).
FontFace& FaceOf(Dc& dc);

// A line laid out: pen positions of each character relative to the start.
struct LineLayout {
  std::vector<TextChar> chars;
  std::vector<int> x;  // pen position of each char, plus the end position last
  int Width() const { return x.empty() ? 0 : x.back(); }
};
// Lays out `n` bytes with the DC's character extra spacing; `dx` (one entry per byte, as
// the caller's widths array) overrides the advances when given.
LineLayout LayoutLine(Dc& dc, const char* s, int n, const INT* dx = nullptr);

// Paints a laid-out line. (x, y) is the reference point on the surface; (offX, offY) is
// where the top-left corner of the line's cell lies from it along the text's own axes (the
// text turns about the reference point by the font's escapement). `clip` (surface
// coordinates, may be null) limits the painting further. Opaque background when bkOpaque.
// underlineChars lists characters to underline (prefix marks); textHidden paints only
// those underlines.
void PaintLine(Dc& dc, FontFace& face, const LineLayout& line, int x, int y, int offX, int offY, bool bkOpaque,
               const RECT* clip, const std::vector<int>* underlineChars = nullptr, bool textHidden = false);

}  // namespace gdi
