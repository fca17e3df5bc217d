// Image files whose headers promise more than their data holds are refused before anything
// is allocated for them, and animations stop at a bounded number of whole frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gdi/ImageCodecs.h"

namespace {

using Bytes = std::vector<unsigned char>;

void PutLE16(Bytes& b, unsigned v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void PutLE32(Bytes& b, unsigned v) { PutLE16(b, v & 0xFFFF), PutLE16(b, v >> 16); }
// PNG stores its numbers high byte first, unlike the little-endian BMP and GIF fields. The shift
// counter has to be signed: it goes 24, 16, 8, 0 and ends the loop at -8.
void Put32BE(Bytes& b, unsigned v) {
  for (int s = 24; s >= 0; s -= 8) b.push_back((v >> s) & 0xFF);
}

// The bitwise CRC-32 that PNG uses, without a table. 0u - (c & 1) is all ones when the low bit is
// set and zero otherwise, so the polynomial is XORed in without a branch.
unsigned Crc32(const unsigned char* p, size_t n) {
  unsigned c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// The length field counts the data alone, while the checksum covers the type and the data. That is
// why the two are joined in body first.
void PngChunk(Bytes& b, const char* type, const Bytes& data) {
  Put32BE(b, unsigned(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  b.insert(b.end(), body.begin(), body.end());
  Put32BE(b, Crc32(body.data(), body.size()));
}

// The width and height go into the header as given and do not affect the file's length, which is
// 54 + extra bytes. An extra of 5 therefore gives a 59-byte file whatever size it claims.
Bytes Bmp(int w, int h, int bpp, unsigned compression, size_t extra) {
  Bytes b{'B', 'M'};
  PutLE32(b, unsigned(54 + extra));
  PutLE32(b, 0);
  PutLE32(b, 54);
  PutLE32(b, 40);
  PutLE32(b, unsigned(w));
  PutLE32(b, unsigned(h));
  PutLE16(b, 1);
  PutLE16(b, unsigned(bpp));
  PutLE32(b, compression);
  for (int i = 0; i < 5; ++i) PutLE32(b, 0);
  b.resize(b.size() + extra, 0);
  return b;
}

Bytes Png(unsigned w, unsigned h) {
  Bytes b{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  Put32BE(ihdr, w);
  Put32BE(ihdr, h);
  ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  PngChunk(b, "IHDR", ihdr);
  // The stream is eight bytes long whatever w and h say.
  PngChunk(b, "IDAT", Bytes{0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
  PngChunk(b, "IEND", {});
  return b;
}

Bytes Jpeg(unsigned w, unsigned h) {
  Bytes b{0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x0B, 0x08};
  // A JPEG frame header holds the height before the width, both high byte first.
  b.push_back(h >> 8), b.push_back(h & 0xFF), b.push_back(w >> 8), b.push_back(w & 0xFF);
  b.insert(b.end(), {0x01, 0x01, 0x11, 0x00});
  // The end marker FF D9 comes right after the scan header, so the scan has no data.
  b.insert(b.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, 0xFF, 0xD9});
  return b;
}

// A GIF of the given screen with `frames` frames, each a 1x1 pixel image of its own.
Bytes Gif(unsigned w, unsigned h, int frames, unsigned frameW = 1, unsigned frameH = 1) {
  Bytes b{'G', 'I', 'F', '8', '9', 'a'};
  PutLE16(b, w);
  PutLE16(b, h);
  b.insert(b.end(), {0x80, 0, 0});  // a global table of two colours
  b.insert(b.end(), {0, 0, 0, 255, 255, 255});
  for (int i = 0; i < frames; ++i) {
    b.push_back(0x2C);
    PutLE16(b, 0), PutLE16(b, 0), PutLE16(b, frameW), PutLE16(b, frameH);
    b.push_back(0);
    // Codes are 3 bits wide, taken from the low end: 0x44 gives 4 (clear), then 0, and its last
    // two bits with the low bit of 0x01 give 5 (end). That is one pixel, however large frameW and
    // frameH are.
    b.insert(b.end(), {2, 2, 0x44, 0x01, 0});  // clear, index 0, end
  }
  b.push_back(0x3B);
  return b;
}

TEST(HostileImages, HeadersThatPromiseMoreThanTheDataAreRefused) {
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"59-byte BMP of 32768 x 32768", Bmp(32768, 32768, 32, 0, 5)},
      {"RLE BMP over the cap", Bmp(32768, 32768, 8, 1, 4)},
      {"PNG of 30000 x 30000 with a tiny stream", Png(30000, 30000)},
      {"JPEG of 65000 x 65000 without data", Jpeg(65000, 65000)},
      {"GIF frame of 65535 x 65535 from 2 bytes", Gif(100, 100, 1, 65535, 65535)},
      {"GIF screen over the cap", Gif(32768, 32768, 1)},
  };
  for (const auto& c : cases) {
    gdi::Picture pic;
    std::string error;
    EXPECT_FALSE(gdi::DecodeAny(c.file.data(), c.file.size(), pic, error)) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
    EXPECT_TRUE(pic.px.empty()) << c.name;
  }
}

TEST(HostileImages, SmallGoodPicturesStillDecode) {
  gdi::Picture pic;
  std::string error;
  // Two pixels of 3 bytes make 6, padded to 8 per row, so 16 extra bytes are exactly the two rows.
  Bytes bmp = Bmp(2, 2, 24, 0, 16);
  EXPECT_TRUE(gdi::DecodeAny(bmp.data(), bmp.size(), pic, error)) << error;
  EXPECT_EQ(4u, pic.px.size());
  std::vector<gdi::Picture> frames;
  Bytes gif = Gif(4, 4, 3);
  ASSERT_TRUE(gdi::DecodeGif(gif.data(), gif.size(), frames, error)) << error;
  EXPECT_EQ(3u, frames.size());
}

TEST(HostileImages, ManyFramesOnALargeScreenStopAtTheCap) {
  // 300 whole canvases of 1024 x 1024 would take 1.2 GB; the frames before the cap are kept.
  std::vector<gdi::Picture> frames;
  std::string error;
  Bytes gif = Gif(1024, 1024, 300);
  ASSERT_TRUE(gdi::DecodeGif(gif.data(), gif.size(), frames, error)) << error;
  // A canvas of 1024 x 1024 at 4 bytes a pixel is 4 MiB, so 16 frames are 64 MiB. Reaching the cap
  // counts as success, not as an error.
  EXPECT_EQ(16u, frames.size());
  EXPECT_EQ(0xFF000000u, frames[0].px[0]);
}

}  // namespace
