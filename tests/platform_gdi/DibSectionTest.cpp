// DIB sections of every depth: the caller's bits and the DC's drawing show one picture.
#include <cstring>
#include <vector>

#include "GdiFixture.h"
#include "platform/gdi/BitmapToCover.h"

namespace {

// A BITMAPINFO with room for a full colour table or three masks.
struct Info {
  BITMAPINFOHEADER header{};
  RGBQUAD colors[256]{};
  BITMAPINFO* Get() { return reinterpret_cast<BITMAPINFO*>(this); }
};

struct Layout {
  const char* name;
  int bpp;
  DWORD compression;
  DWORD masks[3];
  std::vector<COLORREF> colors;
  // A raw value and the colour it stands for; a colour to draw and the raw value it becomes.
  uint32_t rawA;
  COLORREF colorA;
  COLORREF colorB;
  uint32_t rawB;
};

const std::vector<Layout>& Layouts() {
  static const std::vector<Layout> layouts = {
      {"1 bpp, navy and yellow", 1, BI_RGB, {}, {RGB(0, 0, 128), RGB(255, 255, 0)}, 1, RGB(255, 255, 0),
       RGB(250, 240, 10), 1},
      {"4 bpp, three colours", 4, BI_RGB, {}, {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 128, 255)}, 2,
       RGB(0, 128, 255), RGB(250, 5, 5), 1},
      {"8 bpp, three colours", 8, BI_RGB, {}, {RGB(255, 255, 255), RGB(0, 200, 0), RGB(90, 0, 90)}, 2,
       RGB(90, 0, 90), RGB(0, 190, 10), 1},
      {"16 bpp 5-5-5", 16, BI_RGB, {}, {}, 0x7C00, RGB(255, 0, 0), RGB(0, 255, 0), 0x03E0},
      {"16 bpp 5-6-5 masks", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {}, 0x001F, RGB(0, 0, 255),
       RGB(0, 255, 0), 0x07E0},
      {"24 bpp", 24, BI_RGB, {}, {}, 0x123456, RGB(0x12, 0x34, 0x56), RGB(1, 2, 3), 0x010203},
      {"32 bpp blue-green-red masks", 32, BI_BITFIELDS, {0x0000FF, 0x00FF00, 0xFF0000}, {}, 0x0000FF,
       RGB(255, 0, 0), RGB(0, 0, 255), 0xFF0000},
  };
  return layouts;
}

// Raw pixel access in the caller's layout, independent of the drawing code.
struct Raw {
  BYTE* bits;
  int bpp, width, height;
  bool topDown;
  int Stride() const { return ((width * bpp + 31) / 32) * 4; }
  BYTE* RowOf(int y) const { return bits + size_t(topDown ? y : height - 1 - y) * Stride(); }
  uint32_t Get(int x, int y) const {
    BYTE* r = RowOf(y);
    switch (bpp) {
      case 1: return (r[x / 8] >> (7 - x % 8)) & 1;
      case 4: return (r[x / 2] >> (x % 2 ? 0 : 4)) & 15;
      case 8: return r[x];
      case 16: return r[2 * x] | r[2 * x + 1] << 8;
      case 24: return r[3 * x] | r[3 * x + 1] << 8 | uint32_t(r[3 * x + 2]) << 16;
    }
    uint32_t v;
    std::memcpy(&v, r + 4 * x, 4);
    return v;
  }
  void Put(int x, int y, uint32_t v) const {
    BYTE* r = RowOf(y);
    switch (bpp) {
      case 1: r[x / 8] = BYTE((r[x / 8] & ~(0x80 >> x % 8)) | (v ? 0x80 >> x % 8 : 0)); return;
      case 4: r[x / 2] = BYTE(x % 2 ? (r[x / 2] & 0xF0) | v : (r[x / 2] & 0x0F) | v << 4); return;
      case 8: r[x] = BYTE(v); return;
      case 16: r[2 * x] = BYTE(v), r[2 * x + 1] = BYTE(v >> 8); return;
      case 24: r[3 * x] = BYTE(v), r[3 * x + 1] = BYTE(v >> 8), r[3 * x + 2] = BYTE(v >> 16); return;
    }
    std::memcpy(r + 4 * x, &v, 4);
  }
};

HBITMAP MakeSection(const Layout& l, int w, int h, bool topDown, void** bits) {
  Info info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = w;
  info.header.biHeight = topDown ? -h : h;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(l.bpp);
  info.header.biCompression = l.compression;
  info.header.biClrUsed = DWORD(l.colors.size());
  if (l.compression == BI_BITFIELDS) std::memcpy(info.colors, l.masks, sizeof l.masks);
  for (size_t i = 0; i < l.colors.size(); ++i)
    info.colors[i] = {GetBValue(l.colors[i]), GetGValue(l.colors[i]), GetRValue(l.colors[i]), 0};
  return CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, bits, nullptr, 0);
}

TEST(DibSections, CallerBitsAndDrawingShowOnePicture) {
  const int w = 5, h = 3;  // five pixels: rows need padding at every depth below 32
  for (const Layout& l : Layouts())
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::string(l.name) + (topDown ? ", top-down" : ", bottom-up"));
      void* p = nullptr;
      HBITMAP bm = MakeSection(l, w, h, topDown, &p);
      ASSERT_TRUE(bm);
      ASSERT_TRUE(p);
      Raw raw{static_cast<BYTE*>(p), l.bpp, w, h, topDown};

      DIBSECTION ds{};
      ASSERT_EQ(GetObject(bm, sizeof ds, &ds), int(sizeof ds));
      EXPECT_EQ(ds.dsBm.bmBits, p);
      EXPECT_EQ(ds.dsBm.bmBitsPixel, l.bpp);
      EXPECT_EQ(ds.dsBm.bmWidthBytes, raw.Stride());
      EXPECT_EQ(ds.dsBmih.biBitCount, l.bpp);
      EXPECT_EQ(ds.dsBmih.biHeight, topDown ? -h : h);

      // What the caller writes, the DC reads.
      raw.Put(2, 1, l.rawA);
      raw.Put(4, 2, l.rawA);
      HDC dc = CreateCompatibleDC(nullptr);
      HGDIOBJ old = SelectObject(dc, bm);
      EXPECT_EQ(GetPixel(dc, 2, 1), l.colorA);
      EXPECT_EQ(GetPixel(dc, 4, 2), l.colorA);
      EXPECT_EQ(GetPixel(dc, 2, 0), l.colors.empty() ? RGB(0, 0, 0) : l.colors[0]);

      // What the DC draws, the caller reads, in its own layout (nearest colour of a table).
      HBRUSH brush = CreateSolidBrush(l.colorB);
      RECT rc{1, 0, 3, 1};
      FillRect(dc, &rc, brush);
      EXPECT_EQ(raw.Get(1, 0), l.rawB);
      EXPECT_EQ(raw.Get(2, 0), l.rawB);
      EXPECT_EQ(raw.Get(0, 0), 0u);
      EXPECT_EQ(raw.Get(3, 0), 0u);
      EXPECT_EQ(raw.Get(2, 1), l.rawA);

      // Both keep going: a later write by the caller survives later drawing elsewhere.
      raw.Put(0, 2, l.rawA);
      SetPixel(dc, 4, 0, l.colorB);
      EXPECT_EQ(raw.Get(0, 2), l.rawA);
      EXPECT_EQ(raw.Get(4, 0), l.rawB);
      EXPECT_EQ(GetPixel(dc, 0, 2), l.colorA);

      SelectObject(dc, old);
      DeleteDC(dc);
      DeleteObject(brush);
      DeleteObject(bm);
    }
}

TEST(DibSections, BlitsBothWays) {
  const Layout& eight = Layouts()[2];  // white, green, purple
  void* p = nullptr;
  HBITMAP bm = MakeSection(eight, 4, 2, false, &p);
  ASSERT_TRUE(bm);
  Raw raw{static_cast<BYTE*>(p), 8, 4, 2, false};
  for (int x = 0; x < 4; ++x) raw.Put(x, 0, uint32_t(x % 3));
  HDC sec = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(sec, bm);

  HDC screen = CreateCompatibleDC(nullptr);
  HBITMAP target = CreateBitmap(4, 2, 1, 32, nullptr);
  HGDIOBJ oldTarget = SelectObject(screen, target);
  BitBlt(screen, 0, 0, 4, 2, sec, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, 1, 0), RGB(0, 200, 0));
  EXPECT_EQ(GetPixel(screen, 2, 0), RGB(90, 0, 90));
  EXPECT_EQ(GetPixel(screen, 3, 0), RGB(255, 255, 255));

  // Into the section: every colour becomes the nearest entry of its table.
  SetPixel(screen, 0, 1, RGB(100, 10, 80));
  SetPixel(screen, 1, 1, RGB(0, 150, 0));
  SetPixel(screen, 2, 1, RGB(240, 250, 240));
  BitBlt(sec, 0, 1, 3, 1, screen, 0, 1, SRCCOPY);
  EXPECT_EQ(raw.Get(0, 1), 2u);
  EXPECT_EQ(raw.Get(1, 1), 1u);
  EXPECT_EQ(raw.Get(2, 1), 0u);
  EXPECT_EQ(GetPixel(sec, 0, 1), RGB(90, 0, 90));

  SelectObject(screen, oldTarget);
  DeleteObject(target);
  DeleteDC(screen);
  SelectObject(sec, old);
  DeleteDC(sec);
  DeleteObject(bm);
}

TEST(DibSections, GetAndSetDIBits) {
  const Layout& four = Layouts()[1];  // black, red, light blue
  void* p = nullptr;
  HBITMAP bm = MakeSection(four, 3, 2, true, &p);
  ASSERT_TRUE(bm);
  Raw raw{static_cast<BYTE*>(p), 4, 3, 2, true};
  raw.Put(0, 0, 1);
  raw.Put(1, 0, 2);
  raw.Put(2, 1, 2);

  // The bitmap's own format, header only.
  Info info;
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  ASSERT_NE(GetDIBits(nullptr, bm, 0, 2, nullptr, info.Get(), DIB_RGB_COLORS), 0);
  EXPECT_EQ(info.header.biBitCount, 4);
  EXPECT_EQ(info.header.biWidth, 3);

  // At its own depth: its indexes and its colour table.
  info.header.biHeight = -2;
  BYTE same[8] = {};
  ASSERT_EQ(GetDIBits(nullptr, bm, 0, 2, same, info.Get(), DIB_RGB_COLORS), 2);
  EXPECT_EQ(same[0], 0x12);
  EXPECT_EQ(same[4 + 1], 0x20);
  EXPECT_EQ(info.colors[2].rgbBlue, 255);
  EXPECT_EQ(info.colors[2].rgbGreen, 128);

  // At 24 bits, bottom-up: colours.
  Info rgb;
  rgb.header = {sizeof(BITMAPINFOHEADER), 3, 2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BYTE px[2 * 12] = {};
  ASSERT_EQ(GetDIBits(nullptr, bm, 0, 2, px, rgb.Get(), DIB_RGB_COLORS), 2);
  const BYTE* top = px + 12;  // the last stored row is the top one
  EXPECT_EQ(top[2], 255);     // red, as blue-green-red bytes
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(top[3], 255);  // light blue
  EXPECT_EQ(top[4], 128);

  // Setting 24-bit bits: the caller's bytes take the nearest entries.
  BYTE in[12] = {0, 0, 250, 0, 0, 0, 255, 120, 0};  // red-ish, black, light blue-ish
  ASSERT_EQ(SetDIBits(nullptr, bm, 1, 1, in, rgb.Get(), DIB_RGB_COLORS), 1);
  EXPECT_EQ(raw.Get(0, 0), 1u);
  EXPECT_EQ(raw.Get(1, 0), 0u);
  EXPECT_EQ(raw.Get(2, 0), 2u);
  EXPECT_EQ(raw.Get(2, 1), 2u);  // the other row is untouched
  DeleteObject(bm);
}

TEST(DibSections, LayoutsNotHandledAreRefused) {
  Info info;
  info.header = {sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RLE8, 0, 0, 0, 0, 0};
  void* p = reinterpret_cast<void*>(1);
  EXPECT_FALSE(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &p, nullptr, 0));
  EXPECT_EQ(p, nullptr);
  info.header.biCompression = BI_RGB;
  info.header.biBitCount = 7;
  EXPECT_FALSE(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &p, nullptr, 0));
  info.header.biBitCount = 8;
  info.header.biWidth = 0;
  EXPECT_FALSE(CreateDIBSection(nullptr, info.Get(), DIB_RGB_COLORS, &p, nullptr, 0));
}

// The 24- and 32-bit rows of a plain bitmap (the layouts pictures are saved and copied in):
// each pixel's bytes, the padding of a row zeroed, the 32-bit top byte kept, and rows asked
// for in bands the same as all at once.
TEST(DibSections, TrueColourRowsOfAPlainBitmap) {
  constexpr int w = 5, h = 3;
  uint32_t pixels[w * h];
  for (int i = 0; i < w * h; ++i) pixels[i] = 0x40000000u * uint32_t(i % 4) | uint32_t(i * 0x0A0B0C + 0x010203);
  HBITMAP bm = CreateBitmap(w, h, 1, 32, pixels);
  ASSERT_TRUE(bm);
  for (const int bpp : {24, 32}) {
    for (const bool topDown : {false, true}) {
      Info info;
      info.header = {sizeof(BITMAPINFOHEADER), w, topDown ? -h : h, 1, WORD(bpp), BI_RGB, 0, 0, 0, 0, 0};
      const size_t stride = size_t((w * bpp + 31) / 32 * 4);
      std::vector<BYTE> whole(stride * h, 0xAA), banded(stride * h, 0xAA);
      ASSERT_EQ(GetDIBits(nullptr, bm, 0, h, whole.data(), info.Get(), DIB_RGB_COLORS), h);
      ASSERT_EQ(GetDIBits(nullptr, bm, 0, 2, banded.data(), info.Get(), DIB_RGB_COLORS), 2);
      ASSERT_EQ(GetDIBits(nullptr, bm, 2, 1, banded.data() + 2 * stride, info.Get(), DIB_RGB_COLORS), 1);
      EXPECT_EQ(whole, banded) << bpp << (topDown ? " top-down" : " bottom-up");
      for (int y = 0; y < h; ++y) {
        const BYTE* row = whole.data() + stride * size_t(topDown ? y : h - 1 - y);
        for (int x = 0; x < w; ++x) {
          const uint32_t p = pixels[y * w + x];
          const BYTE* at = row + x * (bpp / 8);
          EXPECT_EQ(BYTE(p), at[0]);
          EXPECT_EQ(BYTE(p >> 8), at[1]);
          EXPECT_EQ(BYTE(p >> 16), at[2]);
          if (bpp == 32) {
            EXPECT_EQ(BYTE(p >> 24), at[3]) << "the top byte stays";
          }
        }
        for (size_t pad = size_t(w) * (bpp / 8); pad < stride; ++pad) EXPECT_EQ(0, row[pad]) << "padding";
      }
    }
  }
  DeleteObject(bm);
}

// A large bitmap made to be covered may take the store of one freed before, picture and all:
// covered, it shows nothing of it; an ordinary bitmap taking the same store starts black.
TEST(DibSections, BitmapToCoverTakesAFreedStore) {
  constexpr int w = 640, h = 480;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP old = CreateCompatibleBitmap(dc, w, h);
  HGDIOBJ was = SelectObject(dc, old);
  // Made afresh or from a freed store, an ordinary bitmap starts black all over.
  for (POINT at : {POINT{0, 0}, POINT{w / 2, h / 2}, POINT{w - 1, h - 1}})
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, at.x, at.y));
  const RECT all = {0, 0, w, h};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRect(dc, &all, red);
  SelectObject(dc, was);
  DeleteObject(old);
  HBITMAP cover = QCreateBitmapToCover(dc, w, h);
  ASSERT_TRUE(cover);
  BITMAP info{};
  GetObject(cover, sizeof info, &info);
  EXPECT_EQ(w, info.bmWidth);
  EXPECT_EQ(h, info.bmHeight);
  was = SelectObject(dc, cover);
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, 0, 0));
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(dc, w - 1, h - 1));
  SelectObject(dc, was);
  DeleteObject(cover);
  HBITMAP fresh = CreateCompatibleBitmap(dc, w, h);
  was = SelectObject(dc, fresh);
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, w / 2, h / 2));
  SelectObject(dc, was);
  DeleteObject(fresh);
  DeleteObject(red);
  DeleteDC(dc);
}

// A compatible bitmap starts black whether its store is fresh or the freed store of a bitmap
// that held a picture.
TEST(DibSections, CompatibleBitmapStartsBlack) {
  constexpr int w = 640, h = 480;
  HDC dc = CreateCompatibleDC(nullptr);
  const RECT all = {0, 0, w, h};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    HBITMAP fill = CreateCompatibleBitmap(dc, w, h);
    ASSERT_TRUE(fill);
    HGDIOBJ was = SelectObject(dc, fill);
    for (POINT at : {POINT{0, 0}, POINT{w / 2, h / 2}, POINT{w - 1, h - 1}})
      EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, at.x, at.y));
    FillRect(dc, &all, red);  // the next round may take this store
    SelectObject(dc, was);
    DeleteObject(fill);
  }
  DeleteObject(red);
  DeleteDC(dc);
}

}  // namespace
