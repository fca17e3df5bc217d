/*
 * Checks that image files load to the right pixels, that broken ones give a null handle, and that
 * icons, image lists and monochrome blits draw correctly. Most files are put together byte by byte
 * in memory, written to the build directory and loaded through the GDI calls; the animated GIF
 * comes from the test data. PixelsOf then reads a loaded bitmap back as 0x00RRGGBB values, top row
 * first, for comparison with the expected ones. Tests that draw use the GdiCanvas fixture and look
 * at single pixels of its surface. Several cases reuse one file name, so each must be loaded
 * before the next is written.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "GdiFixture.h"

namespace {

using Bytes = std::vector<unsigned char>;

std::string TempPath(const char* name) { return std::string(QUELBO_BINARY_DIR) + "/gdi_" + name; }

// Opening with "wb" cuts an existing file to nothing, so a shorter case leaves no tail of a longer
// one behind. A failed ASSERT here returns from this helper, not from the test that called it.
void WriteFile(const std::string& path, const Bytes& b) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // An empty vector may have a null data pointer, so nothing is written and the file stays at zero
  // bytes.
  if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
}

void Put16(Bytes& b, unsigned v) { b.push_back(v & 0xFF), b.push_back((v >> 8) & 0xFF); }
void Put32(Bytes& b, unsigned v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }

// A BMP file: headers, palette (0x00RRGGBB entries), then the given bits.
Bytes Bmp(int w, int h, int bpp, unsigned compression, const std::vector<unsigned>& palette, const Bytes& bits) {
  Bytes b{'B', 'M'};
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry: 54 without a palette, 62 with two colours.
  unsigned off = 14 + 40 + 4 * unsigned(palette.size());
  Put32(b, off + unsigned(bits.size()));
  Put32(b, 0);
  Put32(b, off);
  Put32(b, 40);
  Put32(b, unsigned(w));
  Put32(b, unsigned(h));
  Put16(b, 1);
  Put16(b, unsigned(bpp));
  Put32(b, compression);
  Put32(b, unsigned(bits.size()));
  // The third of these fields is the number of colours used. It lets an 8-bit image carry a
  // palette of two entries instead of 256.
  Put32(b, 0), Put32(b, 0), Put32(b, unsigned(palette.size())), Put32(b, 0);
  // Palette entries are stored blue, green, red and a zero byte, so 0x112233 becomes 33 22 11 00.
  for (unsigned c : palette) b.push_back(c & 0xFF), b.push_back((c >> 8) & 0xFF), b.push_back(c >> 16), b.push_back(0);
  b.insert(b.end(), bits.begin(), bits.end());
  return b;
}

// Pixels of a bitmap (0x00RRGGBB), read through a memory DC.
std::vector<uint32_t> PixelsOf(HBITMAP bm, int& w, int& h) {
  BITMAP info{};
  GetObject(bm, sizeof info, &info);
  w = info.bmWidth;
  h = info.bmHeight;
  std::vector<uint32_t> px;
  HDC dc = CreateCompatibleDC(nullptr);
  // A bitmap can be selected into one memory DC at a time, so callers must have taken bm out of
  // their own DC before they call this.
  HGDIOBJ old = SelectObject(dc, bm);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      // A COLORREF keeps red in its low byte. The channels are swapped here so that pure red reads
      // 0xFF0000, as in the tables of expected pixels.
      px.push_back(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
  SelectObject(dc, old);
  DeleteDC(dc);
  return px;
}

// BMP rows are stored bottom row first and padded to 4 bytes. In the 1-bit case 0xA0 is 101, the
// bottom row white, black, white, and 0x40 is 010, the top row black, white, black. In the 4-bit
// RLE case the pair 4, 0x12 means four pixels that alternate between colours 1 and 2.
TEST(Images, HandMadeBmpFiles) {
  struct Case {
    const char* name;
    Bytes file;
    int w, h;
    std::vector<uint32_t> pixels;  // top row first
  } cases[] = {
      {"1-bit, bottom-up, padded rows", Bmp(3, 2, 1, BI_RGB, {0x000000, 0xFFFFFF}, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}),
       3, 2, {0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}},
      {"24-bit", Bmp(2, 1, 24, BI_RGB, {}, {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0, 0}), 2, 1, {0xFF0000, 0x0000FF}},
      {"8-bit RLE", Bmp(4, 2, 8, BI_RLE8, {0x112233, 0x00FF00},
                        {4, 1, 0, 0,            // bottom row: four of colour 1
                         0, 4, 0, 1, 0, 1,      // top row: literal 0 1 0 1
                         0, 1}),
       4, 2, {0x112233, 0x00FF00, 0x112233, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00}},
      {"4-bit RLE", Bmp(4, 1, 4, BI_RLE4, {0x000000, 0xFF0000, 0x0000FF}, {4, 0x12, 0, 1}), 4, 1,
       {0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}},
  };
  for (const Case& c : cases) {
    std::string path = TempPath("case.bmp");
    WriteFile(path, c.file);
    // With a width and height of 0 and no default-size flag, the bitmap keeps the size the file
    // gives, which the checks below rely on.
    HBITMAP bm = HBITMAP(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(bm, nullptr) << c.name;
    int w, h;
    std::vector<uint32_t> px = PixelsOf(bm, w, h);
    EXPECT_EQ(w, c.w) << c.name;
    EXPECT_EQ(h, c.h) << c.name;
    EXPECT_EQ(px, c.pixels) << c.name;
    DeleteObject(bm);
  }
}

TEST(Images, BadFilesAreRefused) {
  // A whole 2 x 2 file with 16 bytes of pixels. The truncated case cuts 6 of them, which leaves
  // the bottom row and 2 of the 8 bytes of the top one.
  Bytes good = Bmp(2, 2, 24, BI_RGB, {}, Bytes(16, 0x7F));
  struct Case {
    const char* name;
    Bytes file;
  } cases[] = {
      {"empty", {}},
      {"truncated BMP bits", Bytes(good.begin(), good.end() - 6)},
      {"BMP with a huge size", Bmp(100000, 100000, 24, BI_RGB, {}, Bytes(16, 0))},
      {"PNG signature only", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0}},
      {"JPEG start only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 16}},
      {"GIF header only", {'G', 'I', 'F', '8', '9', 'a', 1}},
      {"text", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case& c : cases) {
    std::string path = TempPath("bad.img");
    WriteFile(path, c.file);
    EXPECT_EQ(LoadImage(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr) << c.name;
  }
  EXPECT_EQ(LoadImage(nullptr, TempPath("missing.bmp").c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
}

class RoundTrip : public GdiCanvas {};

TEST_F(RoundTrip, BmpAndPng) {
  Make(7, 5);  // odd width: BMP rows need padding
  // No two pixels are alike and the channels follow different formulas, so flipped rows or swapped
  // colours would show. The largest values are 216, 240 and 24, so nothing spills into the next
  // channel.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) bits[y * 7 + x] = uint32_t(x * 36) << 16 | uint32_t(y * 60) << 8 | uint32_t(x * y);
  std::vector<uint32_t> want(bits, bits + 35);
  struct Case {
    const char* file;
    bool png;
  } cases[] = {{"round.bmp", false}, {"round.png", true}};
  for (const Case& c : cases) {
    std::string path = TempPath(c.file);
    ASSERT_TRUE(c.png ? QSaveBitmapPng(bitmap, path.c_str()) : QSaveBitmapFile(bitmap, path.c_str())) << c.file;
    HBITMAP back = QLoadImageFile(path.c_str());
    ASSERT_NE(back, nullptr) << c.file;
    int w, h;
    EXPECT_EQ(PixelsOf(back, w, h), want) << c.file;
    DeleteObject(back);
  }
}

TEST(Images, GifFramesAndDelays) {
  // The arrays have more room than the file has frames, so the count returned is the file's own
  // and not the limit passed in. They start zeroed because the clean-up loop at the end goes over
  // all four slots.
  HBITMAP frames[4] = {};
  int delays[4] = {};
  std::string path = std::string(QUELBO_TEST_DATA) + "/two-frames.gif";
  ASSERT_EQ(QLoadImageFrames(path.c_str(), frames, delays, 4), 2);
  EXPECT_EQ(delays[0], 100);
  EXPECT_EQ(delays[1], 250);
  int w, h;
  std::vector<uint32_t> first = PixelsOf(frames[0], w, h);
  // This call overwrites w and h, so the size checked below is that of the second frame: the whole
  // 4 x 3 picture.
  std::vector<uint32_t> second = PixelsOf(frames[1], w, h);
  EXPECT_EQ(w, 4);
  EXPECT_EQ(h, 3);
  EXPECT_EQ(first[1 * 4 + 1], 0xFF0000u);
  EXPECT_EQ(second[1 * 4 + 1], 0x0000FFu);  // drawn by the second frame
  EXPECT_EQ(second[1 * 4 + 2], 0xFF0000u);  // its transparent pixel shows the first frame
  EXPECT_EQ(second[0], 0xFF0000u);
  for (HBITMAP f : frames) DeleteObject(f);
}

// An .ico with one 4x4 24-bit image whose left column is masked out (black under the
// mask, as icon files have it: masked pixels are XORed onto the screen).
Bytes Ico() {
  Bytes b;
  // The directory header: a zero word, type 1 for an icon, and one image.
  Put16(b, 0), Put16(b, 1), Put16(b, 1);
  Bytes img;
  // The height is given as 8 for a 4-row image because an icon's header counts the colour rows and
  // the mask rows together.
  Put32(img, 40), Put32(img, 4), Put32(img, 8), Put16(img, 1), Put16(img, 24), Put32(img, 0);
  Put32(img, 0), Put32(img, 0), Put32(img, 0), Put32(img, 0), Put32(img, 0);
  // Four pixels of 3 bytes make 12, already a multiple of 4, so these rows need no padding.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) img.push_back(x ? 0xFF : 0), img.push_back(0), img.push_back(0);  // blue, masked black
  // Little-endian order puts 0x80 in the first byte of the 4-byte row, and its top bit is the
  // leftmost pixel.
  for (int y = 0; y < 4; ++y) Put32(img, 0x80);  // AND mask: leftmost pixel of each row
  b.push_back(4), b.push_back(4), b.push_back(0), b.push_back(0);
  // The image data follows the 6-byte header and this single 16-byte entry, so its offset is 22.
  Put16(b, 1), Put16(b, 24), Put32(b, unsigned(img.size())), Put32(b, 6 + 16);
  b.insert(b.end(), img.begin(), img.end());
  return b;
}

class IconsAndLists : public GdiCanvas {};

TEST_F(IconsAndLists, IconMaskLeavesBackground) {
  std::string path = TempPath("four.ico");
  WriteFile(path, Ico());
  HICON icon = HICON(LoadImage(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(icon, nullptr);
  Clear(0xFF0000);
  // A size of 0 x 0 without DI_DEFAULTSIZE draws the icon at its own size. It covers 2 to 5 both
  // ways, so (5, 5) is its last pixel and (6, 5) already lies outside.
  ASSERT_TRUE(DrawIconEx(dc, 2, 2, icon, 0, 0, 0, nullptr, DI_NORMAL));
  EXPECT_EQ(At(2, 2), 0xFF0000u);  // masked
  EXPECT_EQ(At(3, 2), 0x0000FFu);
  EXPECT_EQ(At(5, 5), 0x0000FFu);
  EXPECT_EQ(At(6, 5), 0xFF0000u);
  ICONINFO ii{};
  // GetIconInfo hands over two bitmaps that the caller must delete, which is done below once the
  // second icon has been drawn.
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  HICON again = CreateIconIndirect(&ii);
  Clear(0xFF0000);
  // At twice the size the masked column covers x 0 and 1, so (1, 1) keeps the background and (2,
  // 1) is the first blue column.
  DrawIconEx(dc, 0, 0, again, 8, 8, 0, nullptr, DI_NORMAL);  // stretched to twice the size
  EXPECT_EQ(At(1, 1), 0xFF0000u);
  EXPECT_EQ(At(2, 1), 0x0000FFu);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);
  DestroyIcon(again);
  DestroyIcon(icon);
  // The system icons exist and draw something.
  Clear(0xFFFFFF);
  DrawIcon(dc, 0, 0, QLoadIcon(nullptr, IDI_EXCLAMATION));
  EXPECT_NE(Count(0xFFFFFF), width * height);
}

TEST_F(IconsAndLists, ImageListMaskedDrawing) {
  // A strip of two 4x4 images; magenta marks the transparent pixels of the first.
  HBITMAP strip = CreateCompatibleBitmap(dc, 8, 4);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, strip);
  // The right and bottom edges of a RECT are exclusive, so the hole covers pixels 1 and 2 both
  // ways and leaves a red border one pixel wide.
  RECT left{0, 0, 4, 4}, right{4, 0, 8, 4}, hole{1, 1, 3, 3};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), magenta = CreateSolidBrush(RGB(255, 0, 255));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
  FillRect(mem, &left, red);
  FillRect(mem, &hole, magenta);
  FillRect(mem, &right, yellow);
  // The strip has to leave this DC before the image list gets it, since a bitmap selected into one
  // DC cannot be used in another.
  SelectObject(mem, old);
  DeleteDC(mem);

  HIMAGELIST il = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  // The result is the index of the first image added. The strip is 8 wide and the list's images
  // are 4 wide, so one call adds two.
  EXPECT_EQ(ImageList_AddMasked(il, strip, RGB(255, 0, 255)), 0);
  EXPECT_EQ(ImageList_GetImageCount(il), 2);
  struct Case {
    const char* name;
    UINT style;
    COLORREF bk;
    uint32_t hole, edge;
  } cases[] = {
      {"transparent", ILD_TRANSPARENT, CLR_NONE, 0x00FF00, 0xFF0000},
      {"normal on a background colour", ILD_NORMAL, RGB(0, 0, 255), 0x0000FF, 0xFF0000},
      {"normal without background", ILD_NORMAL, CLR_NONE, 0x00FF00, 0xFF0000},
      {"mask", ILD_MASK, RGB(0, 0, 255), 0xFFFFFF, 0x000000},
  };
  for (const Case& c : cases) {
    Clear(0x00FF00);
    ImageList_SetBkColor(il, c.bk);
    // Drawn at (10, 10), the image has its hole at (11, 11) and its red border at (10, 10). The
    // pixel at (14, 10) is just past its right edge and must stay green, which shows that the
    // yellow neighbour in the strip does not leak in.
    ASSERT_TRUE(ImageList_Draw(il, 0, dc, 10, 10, c.style)) << c.name;
    EXPECT_EQ(At(11, 11), c.hole) << c.name;
    EXPECT_EQ(At(10, 10), c.edge) << c.name;
    EXPECT_EQ(At(14, 10), 0x00FF00u) << c.name;
  }
  // A blend mixes with the highlight colour; the second image has no holes.
  Clear(0x00FF00);
  ImageList_SetBkColor(il, CLR_NONE);
  ImageList_Draw(il, 1, dc, 0, 0, ILD_BLEND50);
  EXPECT_NE(At(1, 1), 0xFFFF00u);
  EXPECT_NE(At(1, 1), 0x00FF00u);
  // Removing the first image moves the yellow one down to index 0, which the next draw checks.
  EXPECT_TRUE(ImageList_Remove(il, 0));
  EXPECT_EQ(ImageList_GetImageCount(il), 1);
  Clear(0x00FF00);
  ImageList_Draw(il, 0, dc, 0, 0, ILD_TRANSPARENT);
  EXPECT_EQ(At(1, 1), 0xFFFF00u);
  EXPECT_FALSE(ImageList_Draw(il, 5, dc, 0, 0, ILD_NORMAL));
  ImageList_Destroy(il);
  EXPECT_EQ(ImageList_GetImageCount(il), 0);
  DeleteObject(strip);
  DeleteObject(red);
  DeleteObject(magenta);
  DeleteObject(yellow);
}

TEST_F(IconsAndLists, BlitsConvertMonochrome) {
  // A mono bitmap: 0 bits take the text colour, 1 bits the background colour.
  const unsigned char rows[4] = {0x80, 0, 0x40, 0};  // 2 rows, word-aligned
  HBITMAP mono = CreateBitmap(2, 2, 1, 1, rows);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, mono);
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(0, 0, 255));
  BitBlt(dc, 0, 0, 2, 2, mem, 0, 0, SRCCOPY);
  EXPECT_EQ(At(0, 0), 0x0000FFu);
  EXPECT_EQ(At(1, 0), 0xFF0000u);
  EXPECT_EQ(At(1, 1), 0x0000FFu);
  // Colour to mono: the source's background colour becomes white, the rest black.
  Clear(0xFFFFFF);
  RECT r{5, 5, 7, 7};
  HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
  FillRect(dc, &r, green);
  SetBkColor(dc, RGB(255, 255, 255));
  // The 2 x 2 source starts at (4, 4) and the green square at (5, 5), so only the last pixel
  // differs from the white background colour and turns black.
  BitBlt(mem, 0, 0, 2, 2, dc, 4, 4, SRCCOPY);
  int w, h;
  // The mono bitmap must be out of this DC before PixelsOf selects it into its own.
  SelectObject(mem, old);
  std::vector<uint32_t> px = PixelsOf(mono, w, h);
  EXPECT_EQ(px, (std::vector<uint32_t>{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0x000000}));
  DeleteDC(mem);
  DeleteObject(mono);
  DeleteObject(green);
}

}  // namespace
