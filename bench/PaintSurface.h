// A 32-bit top-down DIB section with a memory DC over it, and a cairo surface over the same
// pixels: the canvas on which the painting benchmarks time the project beside cairo.
#pragma once

#include <cairo.h>

#include <cstdint>

#include "platform/platform.h"

struct PaintSurface {
  PaintSurface(int width, int height) {
    BITMAPINFO bmi{};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* p = nullptr;
    bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
    cdc.Attach(dc);
    surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(bits), CAIRO_FORMAT_RGB24, width,
                                                  height, width * 4);
    cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_set_line_width(cr, 1.0);
  }
  ~PaintSurface() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    cdc.Detach();
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  PaintSurface(const PaintSurface&) = delete;
  PaintSurface& operator=(const PaintSurface&) = delete;

  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  HDC dc = nullptr;
  HGDIOBJ old = nullptr;
  CDC cdc;
  cairo_surface_t* surface = nullptr;
  cairo_t* cr = nullptr;
};
