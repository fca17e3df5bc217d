// The vector page of a printer DC (see PrintCanvas.h): the drawing code's operations as
// cairo drawing on the job's PDF surface.
#include "platform/gdi/PrintCanvas.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/gdi/CairoCalls.h"
#include "platform/gdi/DrawingApi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/ImageCodecs.h"
#include "platform/gdi/PrintApi.h"
#include "platform/gdi/Region.h"
#include "platform/gdi/TextEngine.h"

namespace gdi {

namespace {

void SetColour(cairo_t* cr, uint32_t c) {
  Cairo().set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

// Paper keeps no pixels for a pen to be combined with: the combining modes print the pen's
// own colour, the modes that ignore the pen print theirs, and R2_NOP prints nothing.
bool PenOnPaper(int rop2, uint32_t& c) {
  switch (rop2) {
    case R2_NOP: return false;
    case R2_BLACK: c = 0; return true;
    case R2_WHITE: c = 0xFFFFFF; return true;
    case R2_NOTCOPYPEN: c = ~c & 0xFFFFFF; return true;
  }
  return true;
}

// A pen drawn in its own colour takes the ink a text of that colour prints in: a line in a
// dark screen's white or yellow would all but vanish on the paper. The modes that print a
// colour of their own keep it.
bool PenInkOnPaper(int rop2, uint32_t& c) {
  if (!PenOnPaper(rop2, c)) return false;
  if (rop2 != R2_BLACK && rop2 != R2_WHITE && rop2 != R2_NOTCOPYPEN) c = TextInkOnPaper(c);
  return true;
}

// Starts an operation clipped to the DC's clip; false when nothing can show.
cairo_t* BeginOp(Dc& dc) {
  cairo_t* cr = PrintPageOf(dc);
  if (!cr || dc.eff.IsEmpty()) return nullptr;
  Cairo().save(cr);
  const auto& rects = dc.eff.Rects();
  bool whole = rects.size() == 1 && rects[0].left <= 0 && rects[0].top <= 0 && rects[0].right >= dc.surf.width &&
               rects[0].bottom >= dc.surf.height;
  if (!whole) {
    for (const RECT& r : rects) Cairo().rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    Cairo().clip(cr);
  }
  return cr;
}

// The paint as cairo's source; false when it paints nothing.
bool SetPaint(cairo_t* cr, const Paint& paint, int rop2) {
  if (paint.kind == Paint::None) return false;
  if (paint.kind == Paint::Solid) {
    uint32_t c = paint.color;
    if (!PenOnPaper(rop2, c)) return false;
    SetColour(cr, c);
    return true;
  }
  if (rop2 == R2_NOP || !paint.tile || paint.tile->w <= 0 || paint.tile->h <= 0) return false;
  const Pattern& t = *paint.tile;
  cairo_surface_t* img = Cairo().image_surface_create(CAIRO_FORMAT_ARGB32, t.w, t.h);
  auto* bits = reinterpret_cast<uint32_t*>(Cairo().image_surface_get_data(img));
  int stride = Cairo().image_surface_get_stride(img) / 4;
  for (int y = 0; y < t.h; ++y)
    for (int x = 0; x < t.w; ++x) {
      uint32_t v;
      // Paint::At works in surface positions; the tile's own (x, y) is at its origin.
      bits[y * stride + x] = paint.At(paint.orgX + x, paint.orgY + y, v) ? (v & 0xFFFFFF) | 0xFF000000u : 0;
    }
  Cairo().surface_mark_dirty(img);
  cairo_pattern_t* pat = Cairo().pattern_create_for_surface(img);
  Cairo().surface_destroy(img);
  Cairo().pattern_set_extend(pat, CAIRO_EXTEND_REPEAT);
  Cairo().pattern_set_filter(pat, CAIRO_FILTER_NEAREST);
  cairo_matrix_t m;
  Cairo().matrix_init_translate(&m, -paint.orgX, -paint.orgY);
  Cairo().pattern_set_matrix(pat, &m);
  Cairo().set_source(cr, pat);
  Cairo().pattern_destroy(pat);
  return true;
}

void EllipsePath(cairo_t* cr, double l, double t, double r, double b) {
  if (r <= l || b <= t) return;
  Cairo().save(cr);
  Cairo().translate(cr, (l + r) / 2, (t + b) / 2);
  Cairo().scale(cr, (r - l) / 2, (b - t) / 2);
  Cairo().new_sub_path(cr);
  Cairo().arc(cr, 0, 0, 1, 0, 2 * M_PI);
  Cairo().close_path(cr);
  Cairo().restore(cr);
}

int PenWidth(const Dc& dc, const Pen* p) {
  int width = std::max(1, dc.ScaleLenX(p->width));
  if ((p->style & PS_TYPE_MASK) != PS_GEOMETRIC && p->Kind() != PS_INSIDEFRAME && p->width <= 1) width = 1;
  return width;
}

// Fonts for text drawn as text: one cairo face per font file, face index and synthetic
// emboldening, kept for the life of the process (cairo opens the file itself, apart from
// the faces that draw the screen's glyphs).
cairo_font_face_t* CairoFace(const GlyphOutline& g) {
  static std::mutex lock;
  static std::map<std::tuple<std::string, int, bool>, cairo_font_face_t*> faces;
  std::lock_guard<std::mutex> hold(lock);
  auto key = std::make_tuple(g.file, g.faceIndex, g.bold);
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FILE, reinterpret_cast<const FcChar8*>(g.file.c_str()));
  FcPatternAddInteger(pat, FC_INDEX, g.faceIndex);
  cairo_font_face_t* face = Cairo().ft_font_face_create_for_pattern(pat);
  FcPatternDestroy(pat);
  if (g.bold) Cairo().ft_font_face_set_synthesize(face, CAIRO_FT_SYNTHESIZE_BOLD);
  faces[key] = face;
  return face;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F)), out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// A run of glyphs of one font, shown with the characters they stand for so that the PDF
// keeps the text (search, copy, pdftotext).
struct GlyphRun {
  GlyphOutline font;
  std::vector<cairo_glyph_t> glyphs;
  std::vector<cairo_text_cluster_t> clusters;
  std::string utf8;

  bool SameFont(const GlyphOutline& o) const {
    return font.file == o.file && font.faceIndex == o.faceIndex && font.bold == o.bold && font.italic == o.italic &&
           font.em == o.em && font.emX == o.emX;
  }
  void Show(cairo_t* cr) {
    if (glyphs.empty()) return;
    Cairo().set_font_face(cr, CairoFace(font));
    cairo_matrix_t m;
    double sy = font.em, sx = font.emX > 0 ? font.emX : font.em;
    Cairo().matrix_init(&m, sx, 0, font.italic ? -0.2 * sy : 0, sy, 0, 0);
    Cairo().set_font_matrix(cr, &m);
    cairo_font_options_t* opt = Cairo().font_options_create();
    Cairo().font_options_set_hint_style(opt, CAIRO_HINT_STYLE_NONE);
    Cairo().font_options_set_hint_metrics(opt, CAIRO_HINT_METRICS_OFF);
    Cairo().set_font_options(cr, opt);
    Cairo().font_options_destroy(opt);
    Cairo().show_text_glyphs(cr, utf8.data(), int(utf8.size()), glyphs.data(), int(glyphs.size()), clusters.data(),
                           int(clusters.size()), cairo_text_cluster_flags_t(0));
    glyphs.clear();
    clusters.clear();
    utf8.clear();
  }
};

}  // namespace

// Paper is white: a text in a colour chosen for a dark screen (white, yellow, light cyan)
// would all but vanish on it. Such a colour prints darkened to a mid tone of its own hue; a
// colour that reads on white prints as it is.
uint32_t TextInkOnPaper(uint32_t c) {
  const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
  const int luma = (299 * r + 587 * g + 114 * b) / 1000;
  constexpr int kMostLuma = 128;
  if (luma <= kMostLuma) return c;
  auto dim = [&](int v) { return uint32_t(v * kMostLuma / luma); };
  return dim(r) << 16 | dim(g) << 8 | dim(b);
}

COLORREF InkOnPaper(COLORREF c) {
  const uint32_t ink = TextInkOnPaper(uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c));
  return RGB((ink >> 16) & 0xFF, (ink >> 8) & 0xFF, ink & 0xFF);
}

void PrintFill(Dc& dc, const CRegion& shape, const Paint& paint, int rop2) {
  if (paint.kind == Paint::None || rop2 == R2_NOP || shape.IsEmpty()) return;
  cairo_t* cr = PrintPageOf(dc);
  if (!cr) return;
  CRegion part = CRegion::Combined(shape, dc.eff, CRegion::kAnd);
  if (part.IsEmpty()) return;
  Cairo().save(cr);
  // One path for the whole region: its rectangles meet without seams.
  for (const RECT& r : part.Rects()) Cairo().rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  if (SetPaint(cr, paint, rop2)) Cairo().fill(cr);
  Cairo().new_path(cr);
  Cairo().restore(cr);
}

void PrintStroke(Dc& dc, const POINT* pts, int n, bool close) {
  const Pen* pen = dc.s.pen;
  if (!pen || n < 2) return;
  uint32_t colour = dc.Color(PenColor(dc, pen));
  if (!PenInkOnPaper(dc.s.rop2, colour)) return;
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  int width = PenWidth(dc, pen);
  // Pixel lines run through the centres of the pixels they light.
  Cairo().move_to(cr, pts[0].x + 0.5, pts[0].y + 0.5);
  for (int i = 1; i < n; ++i) Cairo().line_to(cr, pts[i].x + 0.5, pts[i].y + 0.5);
  if (close) Cairo().close_path(cr);
  Cairo().set_line_width(cr, width);
  if (width == 1) {
    Cairo().set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    Cairo().set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  } else {
    UINT cap = pen->style & PS_ENDCAP_MASK, join = pen->style & PS_JOIN_MASK;
    Cairo().set_line_cap(cr, cap == PS_ENDCAP_FLAT     ? CAIRO_LINE_CAP_BUTT
                           : cap == PS_ENDCAP_SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_ROUND);
    Cairo().set_line_join(cr, join == PS_JOIN_BEVEL   ? CAIRO_LINE_JOIN_BEVEL
                            : join == PS_JOIN_MITER ? CAIRO_LINE_JOIN_MITER
                                                    : CAIRO_LINE_JOIN_ROUND);
  }
  std::vector<double> dashes;
  if (pen->Kind() == PS_USERSTYLE && !pen->user.empty()) {
    for (DWORD v : pen->user) dashes.push_back(double(std::max<DWORD>(1, v)));
  } else if (width == 1) {
    for (int v : DashPattern(pen->Kind())) dashes.push_back(v);
  }
  if (!dashes.empty() && dc.s.bkMode == OPAQUE) {
    // The gaps of a styled line take the background colour.
    SetColour(cr, dc.Color(dc.s.bkColor));
    Cairo().stroke_preserve(cr);
  }
  if (!dashes.empty()) Cairo().set_dash(cr, dashes.data(), int(dashes.size()), 0);
  SetColour(cr, colour);
  Cairo().stroke(cr);
  Cairo().restore(cr);
}

void PrintEllipse(Dc& dc, const RECT& box) {
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  Paint brush = BrushPaint(dc, dc.s.brush);
  EllipsePath(cr, box.left, box.top, box.right, box.bottom);
  if (SetPaint(cr, brush, dc.s.rop2)) Cairo().fill(cr);
  Cairo().new_path(cr);
  const Pen* pen = dc.s.pen;
  uint32_t colour = pen ? dc.Color(PenColor(dc, pen)) : 0;
  if (pen && pen->Kind() != PS_NULL && PenInkOnPaper(dc.s.rop2, colour)) {
    // The pen's ring lies inside the figure's box.
    double w = std::max(1, dc.ScaleLenX(pen->width)), h = w / 2;
    EllipsePath(cr, box.left + h, box.top + h, box.right - h, box.bottom - h);
    Cairo().set_line_width(cr, w);
    SetColour(cr, colour);
    Cairo().stroke(cr);
  }
  Cairo().restore(cr);
}

void PrintPolygonFill(Dc& dc, const POINT* pts, const int* counts, int polys) {
  Paint brush = BrushPaint(dc, dc.s.brush);
  if (brush.kind == Paint::None) return;
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  for (int i = 0; i < polys; ++i) {
    if (counts[i] < 2) {
      pts += std::max(0, counts[i]);
      continue;
    }
    Cairo().move_to(cr, pts[0].x, pts[0].y);
    for (int k = 1; k < counts[i]; ++k) Cairo().line_to(cr, pts[k].x, pts[k].y);
    Cairo().close_path(cr);
    pts += counts[i];
  }
  Cairo().set_fill_rule(cr, dc.s.polyFill == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  if (SetPaint(cr, brush, dc.s.rop2)) Cairo().fill(cr);
  Cairo().new_path(cr);
  Cairo().restore(cr);
}

void PrintTextLine(Dc& dc, FontFace& face, const LineLayout& line, int x, int y, int offX, int offY, bool bkOpaque,
                   const RECT* clip, const std::vector<int>* underlineChars, bool textHidden) {
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  if (clip) {
    Cairo().rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    Cairo().clip(cr);
  }
  // Text space: x along the baseline from the pen start, y down from the top of the cell,
  // turned about the reference point by the escapement (counter-clockwise on the page).
  int esc = ((face.escapement % 3600) + 3600) % 3600;
  Cairo().translate(cr, x, y);
  if (esc) Cairo().rotate(cr, -esc * M_PI / 1800.0);
  Cairo().translate(cr, offX, offY);
  const int width = line.Width(), height = face.tm.tmHeight;
  if (bkOpaque) {
    Cairo().rectangle(cr, 0, 0, width, height);
    SetColour(cr, dc.Color(dc.s.bkColor));
    Cairo().fill(cr);
  }
  SetColour(cr, TextInkOnPaper(dc.Color(dc.s.textColor)));
  const double baseline = face.tm.tmAscent;
  if (!textHidden) {
    GlyphRun run;
    for (size_t i = 0; i < line.chars.size(); ++i) {
      const TextChar& c = line.chars[i];
      const Glyph& g = face.GetGlyph(c.cp);
      GlyphOutline o;
      if (face.OutlineOf(c.cp, o)) {
        if (!run.glyphs.empty() && !run.SameFont(o)) run.Show(cr);
        run.font = o;
        size_t before = run.utf8.size();
        AppendUtf8(run.utf8, c.cp);
        run.glyphs.push_back({o.glyphIndex, double(line.x[i] + g.shift), baseline});
        run.clusters.push_back({int(run.utf8.size() - before), 1});
        continue;
      }
      run.Show(cr);
      if (g.w <= 0 || g.h <= 0) continue;
      // A glyph with no outline (a drawn symbol face) prints as its coverage.
      cairo_surface_t* mask = Cairo().image_surface_create(CAIRO_FORMAT_A8, g.w, g.h);
      unsigned char* bits = Cairo().image_surface_get_data(mask);
      int stride = Cairo().image_surface_get_stride(mask);
      for (int yy = 0; yy < g.h; ++yy) std::copy_n(&g.cover[size_t(yy) * g.w], g.w, bits + yy * stride);
      Cairo().surface_mark_dirty(mask);
      Cairo().mask_surface(cr, mask, line.x[i] + g.left, baseline - g.top);
      Cairo().surface_destroy(mask);
    }
    run.Show(cr);
  }
  auto bar = [&](int x0, int x1, int top) {
    Cairo().rectangle(cr, x0, top, x1 - x0, face.underlineThickness);
    Cairo().fill(cr);
  };
  int ulTop = face.tm.tmAscent + face.underlinePos;
  if (face.underline) bar(0, width, ulTop);
  if (face.strikeOut) bar(0, width, face.tm.tmAscent - face.strikePos);
  if (underlineChars)
    for (int i : *underlineChars)
      if (i >= 0 && size_t(i) < line.chars.size()) bar(line.x[size_t(i)], line.x[size_t(i) + 1], ulTop);
  Cairo().restore(cr);
}

void PrintImage(Dc& dc, const RECT& dest, const uint32_t* px, int w, int h, bool mirrorX, bool mirrorY) {
  if (w <= 0 || h <= 0 || dest.right <= dest.left || dest.bottom <= dest.top) return;
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  cairo_surface_t* img = Cairo().image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  if (Cairo().surface_status(img) == CAIRO_STATUS_SUCCESS) {
    auto* bits = reinterpret_cast<uint32_t*>(Cairo().image_surface_get_data(img));
    int stride = Cairo().image_surface_get_stride(img) / 4;
    for (int y = 0; y < h; ++y) std::copy_n(px + size_t(y) * w, w, bits + ptrdiff_t(y) * stride);
    Cairo().surface_mark_dirty(img);
    Cairo().translate(cr, dest.left, dest.top);
    Cairo().scale(cr, double(dest.right - dest.left) / w, double(dest.bottom - dest.top) / h);
    if (mirrorX) Cairo().translate(cr, w, 0), Cairo().scale(cr, -1, 1);
    if (mirrorY) Cairo().translate(cr, 0, h), Cairo().scale(cr, 1, -1);
    Cairo().set_source_surface(cr, img, 0, 0);
    // Pictures keep their pixels, as on the screen.
    Cairo().pattern_set_filter(Cairo().get_source(cr), CAIRO_FILTER_NEAREST);
    Cairo().rectangle(cr, 0, 0, w, h);
    Cairo().fill(cr);
  }
  Cairo().surface_destroy(img);
  Cairo().restore(cr);
}

void PrintDrawn(Dc& dc, const RECT& logical, const std::function<void(HDC mem)>& draw) {
  const int w = logical.right - logical.left, h = logical.bottom - logical.top;
  if (w <= 0 || h <= 0 || int64_t(w) * h > (int64_t(1) << 22)) return;
  std::vector<uint32_t> on[2];
  for (int k = 0; k < 2; ++k) {
    BITMAPINFO bmi = TopDownDib32(w, h);
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC mem = CreateCompatibleDC(nullptr);
    if (!bmp || !mem || !bits) {
      if (mem) DeleteDC(mem);
      if (bmp) DeleteObject(bmp);
      return;
    }
    HGDIOBJ old = SelectObject(mem, bmp);
    RECT all{0, 0, w, h};
    FillRect(mem, &all, static_cast<HBRUSH>(GetStockObject(k ? BLACK_BRUSH : WHITE_BRUSH)));
    SetViewportOrgEx(mem, -logical.left, -logical.top, nullptr);
    draw(mem);
    on[k].assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + size_t(w) * h);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
  }
  // On white a pixel is c*a + 255*(1-a), on black c*a: their difference tells 1-a, and the
  // picture on black is the colour already multiplied by its coverage.
  std::vector<uint32_t> px(size_t(w) * h);
  for (size_t i = 0; i < px.size(); ++i) {
    uint32_t wp = on[0][i], bp = on[1][i];
    int gap = 0;
    for (int shift : {16, 8, 0}) gap = std::max(gap, int((wp >> shift) & 0xFF) - int((bp >> shift) & 0xFF));
    uint32_t a = uint32_t(255 - std::clamp(gap, 0, 255));
    uint32_t out = a << 24;
    for (int shift : {16, 8, 0}) out |= std::min(a, (bp >> shift) & 0xFF) << shift;
    px[i] = out;
  }
  PrintImage(dc, dc.RectToSurface(logical), px.data(), w, h, false, false);
}

void PrintGradientRect(Dc& dc, const RECT& rc, uint32_t from, uint32_t to, bool horizontal) {
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  cairo_pattern_t* pat = horizontal ? Cairo().pattern_create_linear(rc.left, 0, rc.right, 0)
                                    : Cairo().pattern_create_linear(0, rc.top, 0, rc.bottom);
  for (auto [at, c] : {std::pair<double, uint32_t>{0.0, from}, {1.0, to}})
    Cairo().pattern_add_color_stop_rgb(pat, at, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
  Cairo().set_source(cr, pat);
  Cairo().pattern_destroy(pat);
  Cairo().rectangle(cr, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
  Cairo().fill(cr);
  Cairo().restore(cr);
}

void PrintGradientTriangle(Dc& dc, const POINT* pts, const uint32_t* colours) {
  cairo_t* cr = BeginOp(dc);
  if (!cr) return;
  cairo_pattern_t* mesh = Cairo().pattern_create_mesh();
  Cairo().mesh_pattern_begin_patch(mesh);
  Cairo().mesh_pattern_move_to(mesh, pts[0].x, pts[0].y);
  Cairo().mesh_pattern_line_to(mesh, pts[1].x, pts[1].y);
  Cairo().mesh_pattern_line_to(mesh, pts[2].x, pts[2].y);
  for (unsigned k = 0; k < 3; ++k) {
    uint32_t c = colours[k];
    Cairo().mesh_pattern_set_corner_color_rgb(mesh, k, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0,
                                            (c & 0xFF) / 255.0);
  }
  Cairo().mesh_pattern_end_patch(mesh);
  Cairo().set_source(cr, mesh);
  Cairo().pattern_destroy(mesh);
  Cairo().move_to(cr, pts[0].x, pts[0].y);
  Cairo().line_to(cr, pts[1].x, pts[1].y);
  Cairo().line_to(cr, pts[2].x, pts[2].y);
  Cairo().close_path(cr);
  Cairo().fill(cr);
  Cairo().restore(cr);
}

}  // namespace gdi

BOOL QSetPaperInk(HDC hdc, BOOL paperInk) {
  gdi::Dc* dc = gdi::AsDc(hdc);
  if (!dc) return FALSE;
  dc->paperInk = paperInk != FALSE;
  return TRUE;
}
