// cairo, which only printing uses, loaded at the first print job instead of linked: with it the
// loader would map and relocate cairo and the dozen X11 libraries it brings at every start.
// The calls go through the table QCairo() binds.
#pragma once

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>

// Every cairo call the printing code makes, by its name less "cairo_".
#define QUELBO_CAIRO_CALLS(X) \
  X(arc) X(clip) X(close_path) X(create) \
  X(destroy) X(fill) X(font_options_create) X(font_options_destroy) \
  X(font_options_set_hint_metrics) X(font_options_set_hint_style) X(ft_font_face_create_for_pattern) X(ft_font_face_set_synthesize) \
  X(get_source) X(image_surface_create) X(image_surface_get_data) X(image_surface_get_stride) \
  X(line_to) X(mask_surface) X(matrix_init) X(matrix_init_translate) \
  X(mesh_pattern_begin_patch) X(mesh_pattern_end_patch) X(mesh_pattern_line_to) X(mesh_pattern_move_to) \
  X(mesh_pattern_set_corner_color_rgb) X(move_to) X(new_path) X(new_sub_path) \
  X(pattern_add_color_stop_rgb) X(pattern_create_for_surface) X(pattern_create_linear) X(pattern_create_mesh) \
  X(pattern_destroy) X(pattern_set_extend) X(pattern_set_filter) X(pattern_set_matrix) \
  X(pdf_surface_create) X(rectangle) X(restore) X(rotate) \
  X(save) X(scale) X(set_dash) X(set_fill_rule) \
  X(set_font_face) X(set_font_matrix) X(set_font_options) X(set_line_cap) \
  X(set_line_join) X(set_line_width) X(set_source) X(set_source_rgb) \
  X(set_source_surface) X(show_page) X(show_text_glyphs) X(status) \
  X(stroke) X(stroke_preserve) X(surface_destroy) X(surface_finish) \
  X(surface_mark_dirty) X(surface_status) X(translate)

namespace gdi {

struct CairoCalls {
#define QUELBO_CAIRO_CALL_FIELD(name) decltype(&::cairo_##name) name;
  QUELBO_CAIRO_CALLS(QUELBO_CAIRO_CALL_FIELD)
#undef QUELBO_CAIRO_CALL_FIELD
};

// The bound calls, loading cairo at the first call; null (after one line on stderr) when it
// cannot be loaded or lacks a call.
const CairoCalls* QCairo();
// The calls, for code that runs only while a print job is open: the job loaded cairo at its
// start (and did not start without it).
inline const CairoCalls& Cairo() { return *QCairo(); }

}  // namespace gdi
