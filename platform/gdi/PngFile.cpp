// PNG reading and writing through libpng.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/gdi/SurfaceSource.h"

namespace {
struct FileCloser {
  FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};
}  // namespace

bool QSavePng(const QSurface& s, const char* path, const RECT* part) {
  if (!s.bits || !path) return false;
  RECT rc{0, 0, s.width, s.height};
  if (part) {
    rc.left = std::max<LONG>(part->left, 0);
    rc.top = std::max<LONG>(part->top, 0);
    rc.right = std::min<LONG>(part->right, s.width);
    rc.bottom = std::min<LONG>(part->bottom, s.height);
  }
  int w = rc.right - rc.left, h = rc.bottom - rc.top;
  if (w <= 0 || h <= 0) {
    std::fprintf(stderr, "png: nothing to write to %s\n", path);
    return false;
  }
  // A surface made on demand (the screen) makes what is written out, and keeps it still.
  struct Held {
    QSurfaceSource* source;
    ~Held() {
      if (source) source->Unlock();
    }
  } held{QSourceOf(s)};
  if (held.source) {
    held.source->Lock();
    held.source->Prepare(rc);
  }
  FileCloser fc{std::fopen(path, "wb")};
  if (!fc.f) {
    std::fprintf(stderr, "png: cannot create %s\n", path);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_byte> row(size_t(w) * 3);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fprintf(stderr, "png: write error on %s\n", path);
    return false;
  }
  png_init_io(png, fc.f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Window pictures are large runs of flat colour: unfiltered rows compress smaller than the
  // library's adaptive choice per row, and at less than half its cost.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  // The fastest deflate level: on such pictures it takes half the time of the default level
  // for a file about twice as large, still a small fraction of the raw pixels.
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  for (int y = 0; y < h; ++y) {
    const uint32_t* src = s.bits + ptrdiff_t(rc.top + y) * s.stride + rc.left;
    for (int x = 0; x < w; ++x) {
      row[size_t(x) * 3] = png_byte(src[x] >> 16);
      row[size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
      row[size_t(x) * 3 + 2] = png_byte(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool QLoadPng(const char* path, QSurface* out) {
  if (!path || !out) return false;
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, path)) {
    std::fprintf(stderr, "png: cannot read %s: %s\n", path, img.message);
    return false;
  }
  img.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  if (img.width == 0 || img.height == 0 || img.width > 32768 || img.height > 32768) {
    png_image_free(&img);
    std::fprintf(stderr, "png: bad size in %s\n", path);
    return false;
  }
  auto* bits = static_cast<uint32_t*>(std::calloc(size_t(img.width) * img.height, 4));
  if (!bits) {
    png_image_free(&img);
    return false;
  }
  if (!png_image_finish_read(&img, nullptr, bits, 0, nullptr)) {
    std::fprintf(stderr, "png: broken data in %s: %s\n", path, img.message);
    std::free(bits);
    png_image_free(&img);
    return false;
  }
  out->bits = bits;
  out->width = int(img.width);
  out->height = int(img.height);
  out->stride = int(img.width);
  return true;
}

void QFreeSurface(QSurface* s) {
  if (!s) return;
  std::free(s->bits);
  *s = QSurface{};
}
