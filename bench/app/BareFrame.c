// The reference for the program's whole start: a bare drawing program that opens a cairo
// surface, loads a font through fontconfig, draws a frame with a title, a menu line and a
// status line of text, and writes the picture as a PNG (the path in argv[1]).
#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (!FcInit()) return 1;
  FcPattern* pattern = FcNameParse((const FcChar8*)"sans:lang=zh-cn");
  FcConfigSubstitute(NULL, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(NULL, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return 1;

  const int width = 1024, height = 768;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  // Title bar, menu bar, status bar and the frame's border.
  cairo_set_source_rgb(cr, 0.0, 0.2, 0.6);
  cairo_rectangle(cr, 0, 0, width, 24);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
  cairo_rectangle(cr, 0, 24, width, 20);
  cairo_rectangle(cr, 0, height - 20, width, 20);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(cr);

  cairo_set_font_face(cr, face);
  cairo_set_font_size(cr, 12);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 8, 17);
  cairo_show_text(cr, "\xE8\xA1\x8C\xE6\x83\x85 Quelbo");  // "行情"
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, 8, 38);
  cairo_show_text(cr, "\xE6\x96\x87\xE4\xBB\xB6  \xE7\xB3\xBB\xE7\xBB\x9F  \xE5\xB8\xAE\xE5\x8A\xA9");  // 文件 系统 帮助
  cairo_move_to(cr, 8, height - 6);
  cairo_show_text(cr, "\xE4\xB8\x8A\xE8\xAF\x81 3000.00  \xE6\xB7\xB1\xE8\xAF\x81 10000.00");  // 上证 深证

  const int ok = cairo_surface_write_to_png(surface, argv[1]) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_font_face_destroy(face);
  cairo_surface_destroy(surface);
  FcPatternDestroy(match);
  return ok ? 0 : 1;
}
