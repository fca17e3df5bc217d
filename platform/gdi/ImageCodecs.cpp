// Image file formats: BMP and DIBs (1, 4, 8, 16, 24, 32 bits, RLE4/RLE8, bit fields),
// ICO/CUR, and PNG, JPEG and GIF through their Debian libraries.
#include "platform/gdi/ImageCodecs.h"

#include <gif_lib.h>
// The JPEG headers would define their own INT32; ours comes from the base types.
#define XMD_H
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace gdi {

namespace {

// Turns image bytes held in memory into Picture objects of 32-bit pixels, top row first with alpha
// in the top byte, and writes pictures back out as BMP. DecodeAny picks a decoder by the leading
// bytes; BMP files and icon entries both end up in DecodeDib, and icon entries may instead hold a
// PNG. PNG, JPEG and GIF go through their libraries, but only after the announced size has been
// weighed against a pixel cap and the amount of data present. Decoders return false and set an
// error text on failure. No state is kept between calls.
uint16_t U16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put16(Bytes& b, uint32_t v) { b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)); }
void Put32(Bytes& b, uint32_t v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// Counts the zero bits below the lowest set bit. The test for zero keeps an empty mask from
// looping forever; it gives 0.
int MaskShift(uint32_t m) {
  int s = 0;
  while (m && !(m & 1)) m >>= 1, ++s;
  return s;
}
// Counts the run of ones that starts at the lowest set bit, so masks are taken to be contiguous:
// 0x03E0 gives 5.
int MaskBits(uint32_t m) {
  int s = 0;
  m >>= MaskShift(m);
  while (m & 1) m >>= 1, ++s;
  return s;
}
// Extracts one channel and scales it to 0..255. Wide fields keep their top 8 bits; narrow ones are
// stretched so that full stays full: with mask 0x7C00 a field of 31 becomes 31 * 255 / 31 = 255,
// and 16 becomes 131. An empty mask gives 0.
uint32_t Field(uint32_t v, uint32_t mask) {
  if (!mask) return 0;
  uint32_t x = (v & mask) >> MaskShift(mask);
  int bits = MaskBits(mask);
  if (bits >= 8) return x >> (bits - 8);
  return bits ? x * 255 / ((1u << bits) - 1) : 0;
}

}  // namespace

// Replaces the contents of out with the file's bytes. If the file cannot be opened, out is left as
// it was; an empty file succeeds with an empty buffer.
bool ReadWholeFile(const char* path, Bytes& out) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  out.clear();
  unsigned char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  std::fclose(f);
  return true;
}

bool WriteWholeFile(const char* path, const Bytes& data) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  bool ok = data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
  // The close comes first in the expression so that it runs even after a short write. Its result
  // counts because buffered bytes may reach the disk only now.
  ok = std::fclose(f) == 0 && ok;
  return ok;
}

// A picture larger than this is refused whatever the file claims (4096 x 4096, 64 MB of
// pixels); a compressed format must also hold enough data for the pixels it announces.
constexpr uint64_t kMaxPixels = uint64_t(1) << 24;

// Whether a picture of w x h pixels fits the cap and could come out of n bytes of data that
// expand at most `ratio` pixels per byte.
bool SanePictureSize(uint64_t w, uint64_t h, size_t n, uint64_t ratio) {
  // The 1024 bytes of slack let tiny files through. At 256 pixels per byte, 1000 bytes of data
  // allow 2024 * 256 = 518144 pixels, so 640 x 480 passes and 1024 x 1024 does not.
  const uint64_t pixels = w * h;
  return pixels <= kMaxPixels && pixels <= (uint64_t(n) + 1024) * ratio;
}

// Decodes a DIB that starts at its info header. bitsOffset counts from that header, and 0 means
// the bits directly follow the masks and palette. With iconMask the stored height covers the
// colour rows and the 1-bit mask rows after them. A late failure, such as a truncated run, can
// leave out partly filled.
bool DecodeDib(const unsigned char* p, size_t n, Picture& out, bool iconMask, std::string& error, size_t bitsOffset) {
  if (n < 12) return error = "truncated header", false;
  uint32_t hsize = U32(p);
  int w, h, bpp;
  uint32_t comp = BI_RGB, used = 0;
  size_t palEntry = 4;
  if (hsize == 12) {  // the old OS/2 header
    w = U16(p + 4);
    h = int16_t(U16(p + 6));
    bpp = U16(p + 10);
    palEntry = 3;
  } else if (hsize >= 40 && hsize <= n) {
    w = int32_t(U32(p + 4));
    h = int32_t(U32(p + 8));
    bpp = U16(p + 14);
    comp = U32(p + 16);
    used = U32(p + 32);
  } else {
    return error = "unknown header size", false;
  }
  bool topDown = h < 0;
  if (h == INT32_MIN) return error = "bad size", false;  // has no positive counterpart
  if (h < 0) h = -h;
  // An icon image of 32 x 32 stores a height of 64, half for the colours and half for the mask.
  if (iconMask) h /= 2;
  if (w <= 0 || h <= 0 || w > 32768 || h > 32768) return error = "bad size", false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return error = "bad bit count", false;
  size_t off = hsize;
  uint32_t masks[4] = {0, 0, 0, 0};
  if (comp == BI_BITFIELDS) {
    // Headers of 52 bytes or more hold the masks inside themselves, at offset 40. After a shorter
    // header they follow as 12 extra bytes, which off must step over to find the palette.
    if (hsize >= 52) {
      for (int k = 0; k < 3; ++k) masks[k] = U32(p + 40 + 4 * k);
      if (hsize >= 56) masks[3] = U32(p + 52);
    } else {
      if (off + 12 > n) return error = "truncated masks", false;
      for (int k = 0; k < 3; ++k) masks[k] = U32(p + off + 4 * k);
      off += 12;
    }
  } else if (bpp == 16) {
    masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  }
  // A colour count of zero, or one beyond what the depth can index, means a full table: at 8 bits
  // both 0 and 300 give 256 entries.
  size_t colors = bpp <= 8 ? (used && used <= (1u << bpp) ? used : (1u << bpp)) : 0;
  if (off + colors * palEntry > n) return error = "truncated palette", false;
  // Sized for the largest 8-bit index whatever the file stores, so a pixel that names a colour
  // past the stored palette reads 0 instead of memory outside the table.
  std::vector<uint32_t> pal(256, 0);
  for (size_t i = 0; i < colors; ++i) {
    const unsigned char* e = p + off + i * palEntry;
    pal[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
  }
  off += colors * palEntry;
  // An explicit offset wins over the computed one, since a file may leave a gap between the
  // palette and the bits.
  if (bitsOffset) {
    if (bitsOffset >= n) return error = "bits outside the file", false;
    off = bitsOffset;
  }
  const bool rle = comp == BI_RLE8 || comp == BI_RLE4;
  if (!rle && comp != BI_RGB && comp != BI_BITFIELDS) return error = "unsupported compression", false;
  // Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
  // 32 * 4 gives 16 bytes.
  const size_t stride = ((size_t(w) * bpp + 31) / 32) * 4;
  // Checked before anything is allocated: the bits must be there (runs can skip, so only
  // the cap bounds them).
  if (!rle && off + stride * h > n) return error = "truncated bits", false;
  if (uint64_t(w) * uint64_t(h) > kMaxPixels) return error = "picture too large", false;
  out.w = w;
  out.h = h;
  out.px.assign(size_t(w) * h, 0xFF000000u);
  out.hasAlpha = false;
  // Maps a row in file order to its row in the picture, which is kept top-down: in a bottom-up
  // file of 10 rows, file row 0 lands in row 9.
  auto row = [&](int fileRow) { return topDown ? fileRow : h - 1 - fileRow; };

  if (rle) {
    // Runs and escapes; pixels never written stay as the first palette colour.
    for (uint32_t& v : out.px) v = pal[0];
    int x = 0, y = 0;
    size_t i = off;
    bool four = comp == BI_RLE4;
    // Pixels outside the picture are dropped, but x still advances, so overlong runs cannot write
    // out of bounds or wrap into the next row.
    auto put = [&](int idx) {
      if (x < w && y < h) out.px[size_t(row(y)) * w + x] = pal[size_t(idx) & 0xFF];
      ++x;
    };
    // The stream is read in byte pairs. A non-zero first byte is a run length; a zero one
    // introduces an escape: 0 ends the row, 1 ends the picture, 2 moves the position, and 3 or
    // more is a count of literal pixels. Data that stops without an end code is accepted with what
    // was drawn so far.
    while (i + 1 < n) {
      unsigned c = p[i], d = p[i + 1];
      i += 2;
      if (c) {
        // In RLE4 the two nibbles alternate, high one first: the bytes 05 12 draw 1 2 1 2 1.
        for (unsigned k = 0; k < c; ++k) put(four ? ((k & 1) ? d & 15 : d >> 4) : int(d));
      } else if (d == 0) {
        x = 0, ++y;
      } else if (d == 1) {
        break;
      } else if (d == 2) {
        if (i + 1 >= n) break;
        x += p[i], y += p[i + 1];
        i += 2;
      } else {
        size_t bytes = four ? (d + 1) / 2 : d;
        if (i + bytes > n) return error = "truncated run", false;
        for (unsigned k = 0; k < d; ++k) put(four ? ((k & 1) ? p[i + k / 2] & 15 : p[i + k / 2] >> 4) : int(p[i + k]));
        // Literal runs are padded to an even length, so 3 bytes of pixels advance the position by
        // 4.
        i += (bytes + 1) & ~size_t(1);
      }
      if (y >= h) break;
    }
    return true;
  }
  bool alphaSeen = false;
  for (int fy = 0; fy < h; ++fy) {
    const unsigned char* r = p + off + stride * fy;
    uint32_t* o = &out.px[size_t(row(fy)) * w];
    for (int x = 0; x < w; ++x) {
      uint32_t v;
      switch (bpp) {
        // The leftmost pixel sits in the highest bit: x = 10 reads byte 1 shifted right by 5.
        case 1: v = pal[(r[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: v = pal[(r[x >> 1] >> ((x & 1) ? 0 : 4)) & 15]; break;
        case 8: v = pal[r[x]]; break;
        case 16: {
          uint32_t s = U16(r + 2 * x);
          v = 0xFF000000u | Field(s, masks[0]) << 16 | Field(s, masks[1]) << 8 | Field(s, masks[2]);
          break;
        }
        case 24: v = 0xFF000000u | uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x]; break;
        default: {
          uint32_t s = U32(r + 4 * x);
          // Without an alpha mask the fourth byte is only a candidate for alpha; whether it counts
          // is decided after the whole picture has been read.
          uint32_t a = masks[3] ? Field(s, masks[3]) : (s >> 24);
          if (a) alphaSeen = true;
          v = a << 24 | Field(s, masks[0]) << 16 | Field(s, masks[1]) << 8 | Field(s, masks[2]);
        }
      }
      o[x] = v;
    }
  }
  if (bpp == 32) {
    // A 32-bit file whose alpha bytes are all zero has no alpha.
    if (alphaSeen) out.hasAlpha = true;
    else
      for (uint32_t& v : out.px) v |= 0xFF000000u;
  }
  if (iconMask) {
    // The mask rows follow the colour rows and have their own 1-bit stride: 48 pixels take 8
    // bytes. A set bit marks a transparent pixel.
    size_t mstride = ((size_t(w) + 31) / 32) * 4;
    size_t moff = off + stride * h;
    out.mask.assign(size_t(w) * h, false);
    // If the mask is cut short none of it is read, and the picture keeps a mask with no
    // transparent pixels.
    if (moff + mstride * h <= n) {
      for (int fy = 0; fy < h; ++fy) {
        const unsigned char* r = p + moff + mstride * fy;
        for (int x = 0; x < w; ++x) out.mask[size_t(row(fy)) * w + x] = (r[x >> 3] >> (7 - (x & 7))) & 1;
      }
    }
  }
  return true;
}

bool DecodeBmp(const unsigned char* p, size_t n, Picture& out, std::string& error) {
  if (n < 14 + 12 || p[0] != 'B' || p[1] != 'M') return error = "not a BMP file", false;
  uint32_t bitsOff = U32(p + 10);
  Picture tmp;
  // The offset counts from the start of the file, while DecodeDib counts from the header 14 bytes
  // in. Refusing 14 and less also keeps the difference from being 0, which DecodeDib would take as
  // no offset given.
  if (bitsOff <= 14 || bitsOff >= n) return error = "bad bits offset", false;
  // Decoding goes into a temporary, so the caller's picture is unchanged if it fails.
  if (!DecodeDib(p + 14, n - 14, tmp, false, error, bitsOff - 14)) return false;
  out = std::move(tmp);
  return true;
}

// Writes the 14-byte file header, a 40-byte info header and the rows. The positive height marks
// the file as bottom-up, which is why the rows are written last to first.
Bytes EncodeBmp(const Picture& pic, bool withAlpha) {
  int bpp = withAlpha ? 32 : 24;
  size_t stride = ((size_t(pic.w) * bpp + 31) / 32) * 4;
  uint32_t imageSize = uint32_t(stride * pic.h);
  Bytes b;
  b.push_back('B'), b.push_back('M');
  Put32(b, 14 + 40 + imageSize);
  Put32(b, 0);
  Put32(b, 14 + 40);
  Put32(b, 40);
  Put32(b, uint32_t(pic.w));
  Put32(b, uint32_t(pic.h));  // bottom-up
  Put16(b, 1);
  Put16(b, uint32_t(bpp));
  Put32(b, BI_RGB);
  Put32(b, imageSize);
  Put32(b, 3780), Put32(b, 3780);  // 96 dpi
  Put32(b, 0), Put32(b, 0);
  for (int y = pic.h - 1; y >= 0; --y) {
    // Remembered so the row can be padded to the stride: 5 pixels at 24 bits write 15 bytes and
    // get one zero byte. Rows with alpha are already a multiple of 4.
    size_t start = b.size();
    for (int x = 0; x < pic.w; ++x) {
      uint32_t v = pic.px[size_t(y) * pic.w + x];
      b.push_back(uint8_t(v)), b.push_back(uint8_t(v >> 8)), b.push_back(uint8_t(v >> 16));
      if (withAlpha) b.push_back(uint8_t(v >> 24));
    }
    while (b.size() - start < stride) b.push_back(0);
  }
  return b;
}

// Picks one entry of an icon or cursor file and decodes it. When count is given it receives the
// number of entries as soon as the header is accepted, even if decoding fails later.
bool DecodeIco(const unsigned char* p, size_t n, int wantW, int wantH, Picture& out, std::string& error, int* count) {
  if (n < 6 || U16(p) != 0 || (U16(p + 2) != 1 && U16(p + 2) != 2)) return error = "not an icon file", false;
  bool cursor = U16(p + 2) == 2;
  int entries = U16(p + 4);
  if (count) *count = entries;
  if (entries == 0 || 6 + size_t(entries) * 16 > n) return error = "truncated directory", false;
  // Prefer the requested size, then the largest, then the deepest colour.
  int best = -1, bestScore = -1;
  for (int i = 0; i < entries; ++i) {
    const unsigned char* e = p + 6 + 16 * i;
    // The directory stores each dimension in one byte, where 0 stands for 256.
    int w = e[0] ? e[0] : 256, h = e[1] ? e[1] : 256;
    // In a cursor this field holds the hot spot's y coordinate rather than a bit depth, so it must
    // not influence the score.
    int bits = cursor ? 0 : U16(e + 6);
    // The bonus of 1048576 outweighs the rest of the score, which is at most 256 * 64 + 65535 =
    // 81919. Without a match, 48 pixels at 8 bits (3080) beat 32 pixels at 32 bits (2080). On a
    // tie the earlier entry stays.
    int score = (w == wantW && h == wantH ? 1 << 20 : 0) + w * 64 + bits;
    // With no size requested, an entry 32 pixels wide is favoured.
    if (wantW <= 0 && wantH <= 0) score = (w == 32 ? 1 << 20 : 0) + w * 64 + bits;
    if (score > bestScore) best = i, bestScore = score;
  }
  const unsigned char* e = p + 6 + 16 * best;
  uint32_t size = U32(e + 8), off = U32(e + 12);
  // The order matters: once off is known to be below n, n - off cannot wrap, whereas the 32-bit
  // sum off + size could.
  if (off >= n || size > n - off) return error = "entry outside the file", false;
  const unsigned char* img = p + off;
  if (size >= 8 && img[0] == 0x89 && img[1] == 'P' && img[2] == 'N' && img[3] == 'G') {
    if (!DecodePng(img, size, out, error)) return false;
    out.mask.assign(out.px.size(), false);
    // A PNG entry carries no separate mask, so one is derived: only fully transparent pixels are
    // masked out.
    for (size_t i = 0; i < out.px.size(); ++i) out.mask[i] = (out.px[i] >> 24) == 0;
  } else if (!DecodeDib(img, size, out, true, error)) {
    return false;
  }
  if (cursor) out.hotspot = {U16(e + 4), U16(e + 6)};
  return true;
}

// ---- PNG ----

bool DecodePng(const unsigned char* p, size_t n, Picture& out, std::string& error) {
  png_image img;
  std::memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, p, n)) return error = img.message, false;
  // Blue first in memory reads as 0xAARRGGBB in a little-endian 32-bit word, the layout used for
  // pixels here.
  img.format = PNG_FORMAT_BGRA;
  if (img.width == 0 || img.height == 0 || img.width > 32768 || img.height > 32768) {
    png_image_free(&img);
    return error = "bad size", false;
  }
  // Deflate expands at most about 1032 to 1, and a byte can hold eight 1-bit pixels, hence the
  // ratio.
  if (!SanePictureSize(img.width, img.height, n, 1032 * 8)) {
    png_image_free(&img);
    return error = "picture too large for its data", false;
  }
  out.w = int(img.width);
  out.h = int(img.height);
  out.px.assign(size_t(out.w) * out.h, 0);
  if (!png_image_finish_read(&img, nullptr, out.px.data(), 0, nullptr)) {
    error = img.message;
    png_image_free(&img);
    return false;
  }
  // Alpha is reported only if some pixel is not fully opaque, not merely because the file has an
  // alpha channel.
  out.hasAlpha = false;
  for (uint32_t v : out.px)
    if ((v >> 24) != 0xFF) {
      out.hasAlpha = true;
      break;
    }
  return true;
}

// ---- JPEG ----

namespace {
// mgr has to stay the first member: JpegFail receives a pointer to it and casts that back to the
// whole structure.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};
// libjpeg requires that its error_exit handler does not return. The message is formatted first,
// then control jumps to the setjmp in DecodeJpeg, which cleans up and reports it.
void JpegFail(j_common_ptr cinfo) {
  auto* e = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, e->message);
  longjmp(e->jump, 1);
}
// Swallows warnings and trace output, so data that libjpeg can recover from still yields a
// picture.
void JpegQuiet(j_common_ptr, int) {}
}  // namespace

bool DecodeJpeg(const unsigned char* p, size_t n, Picture& out, std::string& error) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  err.mgr.emit_message = JpegQuiet;
  // Declared before setjmp because a longjmp must not skip the destructor of an object created
  // after it.
  std::vector<unsigned char> line;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return error = err.message, false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, const_cast<unsigned char*>(p), static_cast<unsigned long>(n));
  jpeg_read_header(&cinfo, TRUE);
  // Before the decompressor sizes its buffers: an 8x8 block takes at least two bits.
  if (!SanePictureSize(cinfo.image_width, cinfo.image_height, n, 256)) {
    jpeg_destroy_decompress(&cinfo);
    return error = "picture too large for its data", false;
  }
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  if (cinfo.output_width == 0 || cinfo.output_width > 32768 || cinfo.output_height > 32768) {
    jpeg_destroy_decompress(&cinfo);
    return error = "bad size", false;
  }
  out.w = int(cinfo.output_width);
  out.h = int(cinfo.output_height);
  out.px.assign(size_t(out.w) * out.h, 0xFF000000u);
  out.hasAlpha = false;
  line.resize(size_t(out.w) * cinfo.output_components);
  while (cinfo.output_scanline < cinfo.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline.
    int y = int(cinfo.output_scanline);
    JSAMPROW rows[1] = {line.data()};
    jpeg_read_scanlines(&cinfo, rows, 1);
    for (int x = 0; x < out.w; ++x) {
      const unsigned char* s = &line[size_t(x) * cinfo.output_components];
      // With fewer than three components the first one is repeated for green and blue, which gives
      // grey.
      uint32_t r = s[0], g = cinfo.output_components >= 3 ? s[1] : s[0], b = cinfo.output_components >= 3 ? s[2] : s[0];
      out.px[size_t(y) * out.w + x] = 0xFF000000u | r << 16 | g << 8 | b;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

// ---- GIF ----

namespace {
struct GifSource {
  const unsigned char* p;
  size_t n, at;
};
// Feeds the library from memory. Near the end it returns fewer bytes than asked for, which the
// library sees as the end of the input.
int GifRead(GifFileType* gif, GifByteType* buf, int len) {
  auto* s = static_cast<GifSource*>(gif->UserData);
  size_t k = std::min(size_t(len), s->n - s->at);
  std::memcpy(buf, s->p + s->at, k);
  s->at += k;
  return int(k);
}
}  // namespace

// Walks the blocks of a GIF before the library reads it, since the library allocates each
// frame's pixels as its descriptor says: a frame must fit the cap and could come out of its
// compressed data (a code of at least 3 bits gives at most 4096 pixels), and all frames
// together must fit the cap as well.
bool ScanGif(const unsigned char* p, size_t n, std::string& error) {
  if (n < 13) return error = "truncated GIF header", false;
  size_t i = 13;
  // The 13 bytes are the signature and the screen descriptor. A global colour table may follow,
  // with 3 bytes for each of 2 to 256 colours: size bits of 7 give 768 bytes.
  if (p[10] & 0x80) i += 3 * (size_t(1) << ((p[10] & 7) + 1));
  uint64_t total = 0;
  // Steps over length-prefixed blocks up to the zero length that ends them, adding up their sizes
  // if asked. Returns false if the data runs out first.
  auto skipSubBlocks = [&](uint64_t* bytes) {
    while (i < n) {
      const size_t len = p[i++];
      if (!len) return true;
      if (bytes) *bytes += len;
      i += len;
    }
    return false;
  };
  while (i < n) {
    const unsigned char b = p[i++];
    if (b == 0x3B) break;
    if (b == 0x21) {
      ++i;  // the extension's label
      if (!skipSubBlocks(nullptr)) break;
    } else if (b == 0x2C) {
      // A cut-off descriptor ends the scan without an error here; reporting it is left to the
      // library.
      if (i + 9 > n) break;
      const uint64_t fw = U16(p + i + 4), fh = U16(p + i + 6);
      const unsigned flags = p[i + 8];
      i += 9;
      if (flags & 0x80) i += 3 * (size_t(1) << ((flags & 7) + 1));
      ++i;  // the LZW minimum code size
      uint64_t data = 0;
      const bool whole = skipSubBlocks(&data);
      total += fw * fh;
      // One byte holds 8 / 3 codes of 3 bits, each worth up to 4096 pixels. The size is judged
      // before a truncated frame ends the scan, so a huge frame with little data is still refused.
      if (fw * fh > (data + 1024) * 4096 * 8 / 3 || total > kMaxPixels)
        return error = "GIF frames too large for their data", false;
      if (!whole) break;
    } else {
      break;  // not ours to judge: the library reports it
    }
  }
  return true;
}

// Appends the frames to the vector, each a full canvas with the earlier frames showing through. On
// success at least one has been added, which DecodeAny relies on when it takes the first.
bool DecodeGif(const unsigned char* p, size_t n, std::vector<Picture>& frames, std::string& error) {
  if (!ScanGif(p, n, error)) return false;
  GifSource src{p, n, 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&src, GifRead, &code);
  if (!gif) return error = GifErrorString(code) ? GifErrorString(code) : "not a GIF file", false;
  if (DGifSlurp(gif) != GIF_OK) {
    const char* why = GifErrorString(gif->Error);
    error = why ? why : "broken GIF data";
    int dummy;
    DGifCloseFile(gif, &dummy);
    return false;
  }
  int W = gif->SWidth, H = gif->SHeight;
  if (W <= 0 || H <= 0 || W > 32768 || H > 32768 || gif->ImageCount <= 0 ||
      uint64_t(W) * uint64_t(H) > kMaxPixels) {
    int dummy;
    DGifCloseFile(gif, &dummy);
    return error = "bad GIF size", false;
  }
  // Frames are composed on a canvas that starts transparent; each frame's disposal says
  // what the next one starts from.
  std::vector<uint32_t> canvas(size_t(W) * H, 0);
  // Every frame keeps a whole canvas: many frames on a large screen stop at the cap, keeping
  // the frames before it.
  const int maxFrames = int(std::max<uint64_t>(1, kMaxPixels / (uint64_t(W) * uint64_t(H))));
  for (int i = 0; i < gif->ImageCount && i < maxFrames; ++i) {
    SavedImage& im = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    // Set beforehand for frames without a graphics control block; a zeroed field would make colour
    // 0 transparent.
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // A frame's own colour table takes precedence over the global one.
    ColorMapObject* cmap = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : gif->SColorMap;
    // Copied before drawing, since a frame disposed with DISPOSE_PREVIOUS must hand this state to
    // the next one.
    std::vector<uint32_t> before = canvas;
    int fl = im.ImageDesc.Left, ft = im.ImageDesc.Top, fw = im.ImageDesc.Width, fh = im.ImageDesc.Height;
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        int cx = fl + x, cy = ft + y;
        if (cx < 0 || cy < 0 || cx >= W || cy >= H) continue;
        int idx = im.RasterBits[size_t(y) * fw + x];
        // Skipped pixels leave what the canvas already shows, so transparent parts reveal earlier
        // frames.
        if (idx == gcb.TransparentColor || !cmap || idx >= cmap->ColorCount) continue;
        GifColorType c = cmap->Colors[idx];
        canvas[size_t(cy) * W + cx] = 0xFF000000u | uint32_t(c.Red) << 16 | uint32_t(c.Green) << 8 | c.Blue;
      }
    Picture f;
    f.w = W;
    f.h = H;
    f.px = canvas;
    // GIF delays are in hundredths of a second: 7 becomes 70 ms.
    f.delayMs = gcb.DelayTime * 10;
    f.hasAlpha = false;
    for (uint32_t v : f.px)
      if ((v >> 24) == 0) {
        f.hasAlpha = true;
        break;
      }
    frames.push_back(std::move(f));
    // Disposal comes after the frame was stored, so it affects only the next one. Only the frame's
    // own rectangle is cleared, back to transparent.
    if (gcb.DisposalMode == DISPOSE_BACKGROUND) {
      for (int y = 0; y < fh; ++y)
        for (int x = 0; x < fw; ++x) {
          int cx = fl + x, cy = ft + y;
          if (cx >= 0 && cy >= 0 && cx < W && cy < H) canvas[size_t(cy) * W + cx] = 0;
        }
    } else if (gcb.DisposalMode == DISPOSE_PREVIOUS) {
      canvas = before;
    }
  }
  int dummy;
  DGifCloseFile(gif, &dummy);
  return true;
}

// Tells the format by its leading bytes, not by a file name. Icons are tested last because their
// signature is the weakest, little more than small numbers. A GIF gives its first frame, and an
// icon file is asked for no particular size.
bool DecodeAny(const unsigned char* p, size_t n, Picture& out, std::string& error) {
  if (n >= 2 && p[0] == 'B' && p[1] == 'M') return DecodeBmp(p, n, out, error);
  if (n >= 8 && p[0] == 0x89 && p[1] == 'P' && p[2] == 'N' && p[3] == 'G') return DecodePng(p, n, out, error);
  if (n >= 3 && p[0] == 0xFF && p[1] == 0xD8) return DecodeJpeg(p, n, out, error);
  if (n >= 6 && std::memcmp(p, "GIF8", 4) == 0) {
    std::vector<Picture> frames;
    if (!DecodeGif(p, n, frames, error)) return false;
    out = std::move(frames.front());
    return true;
  }
  if (n >= 4 && U16(p) == 0 && (U16(p + 2) == 1 || U16(p + 2) == 2)) return DecodeIco(p, n, 0, 0, out, error);
  return error = "unknown image format", false;
}

}  // namespace gdi
