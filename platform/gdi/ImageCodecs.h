// Inside of image loading: decoded pictures and the decoders of each file format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/GdiTypes.h"

namespace gdi {

// A decoded picture: 0xAARRGGBB, top-down. hasAlpha when the file carried transparency.
struct Picture {
  int w = 0, h = 0;
  std::vector<uint32_t> px;
  bool hasAlpha = false;
  int delayMs = 0;  // animation frames
  // Icons: the AND mask (true = transparent) and the cursor hot spot.
  std::vector<bool> mask;
  POINT hotspot{0, 0};
};

using Bytes = std::vector<unsigned char>;

// The header of a top-down 32-bit DIB of w x h pixels, the form decoded pictures take.
inline BITMAPINFO TopDownDib32(int w, int h) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = -h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  return bmi;
}

bool ReadWholeFile(const char* path, Bytes& out);
bool WriteWholeFile(const char* path, const Bytes& data);

// Each decoder reports a bad file by returning false with a reason in `error`.
bool DecodeBmp(const unsigned char* p, size_t n, Picture& out, std::string& error);
// A DIB without file header: BITMAPINFOHEADER, colours, bits. `iconMask` reads an icon
// image (double height with the AND mask below the colour bits).
bool DecodeDib(const unsigned char* p, size_t n, Picture& out, bool iconMask, std::string& error,
               size_t bitsOffset = 0);  // 0: the bits follow the colour table
bool DecodeIco(const unsigned char* p, size_t n, int wantW, int wantH, Picture& out, std::string& error,
               int* count = nullptr);
bool DecodePng(const unsigned char* p, size_t n, Picture& out, std::string& error);
bool DecodeJpeg(const unsigned char* p, size_t n, Picture& out, std::string& error);
bool DecodeGif(const unsigned char* p, size_t n, std::vector<Picture>& frames, std::string& error);
// By the file's first bytes; GIF gives its first frame.
bool DecodeAny(const unsigned char* p, size_t n, Picture& out, std::string& error);

Bytes EncodeBmp(const Picture& pic, bool withAlpha);

}  // namespace gdi
