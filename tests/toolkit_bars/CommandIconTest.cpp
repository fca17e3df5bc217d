/*
 * Checks icons held either as a bitmap with a transparent colour or as an icon handle:
 * recolouring, tinting, scaling, archiving and syncing with the paint manager. Tests build a
 * source picture, hand it to a CTkCommandIcon and delete it at once while the icon stays in use,
 * so the class has to keep its own copy. Results are read back as single pixels, from a handle or
 * from a canvas the icon was painted on.
 */
#include <gtest/gtest.h>

#include "TkTestUtil.h"
#include "tests/core/StoredBytes.h"
#include "toolkit/bars/paint/TkCommandIcon.h"
#include "toolkit/bars/paint/TkPaintManagerHolder.h"

namespace {

// A w x h 32-bit bitmap filled with `back`, with a `fore` square in its middle.
HBITMAP Picture(int w, int h, COLORREF back, COLORREF fore) {
  // In an 8 x 8 picture the square covers 2 to 5 both ways, in 16 x 16 it covers 4 to 11. The
  // caller owns the returned copy.
  TestCanvas canvas(w, h, back);
  canvas.dc.FillSolidRect(w / 4, h / 4, w / 2, h / 2, fore);
  return canvas.Copy();
}

COLORREF PixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const COLORREF c = GetPixel(dc, x, y);
  // GDI will not delete a bitmap that is still selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

const COLORREF kMagenta = RGB(255, 0, 255), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 200);

}  // namespace

// The replacement is the first of magenta, green and RGB(192, 192, 192) that the picture does not
// contain; its own transparent colour counts as contained.
TEST(CommandIcon, ExtractDibChoosesAFreeTransparentColour) {
  const struct {
    COLORREF back, fore, expected;
  } cases[] = {
      {kMagenta, kBlue, kGreen},                  // magenta is the image's own transparent colour
      {kGreen, kMagenta, RGB(192, 192, 192)},     // both magenta and green are used
      {RGB(1, 1, 1), kBlue, kMagenta},
  };
  for (const auto& c : cases) {
    HBITMAP source = Picture(8, 8, c.back, c.fore);
    CTkCommandIcon icon(source, c.back);
    DeleteObject(source);
    HBITMAP dib = nullptr;
    COLORREF transparent = 0;
    DWORD* pixels = nullptr;
    std::vector<COLORREF> colors;
    // Asking for the pixel pointer selects the replacing path, though the pixels are not read
    // here. The DIB then belongs to the caller.
    ASSERT_TRUE(icon.ExtractDib(&dib, &transparent, &colors, &pixels));
    EXPECT_EQ(transparent, c.expected);
    // The stored transparent colour became the free one; the rest is unchanged.
    EXPECT_EQ(PixelOf(dib, 0, 0), c.expected);
    EXPECT_EQ(PixelOf(dib, 4, 4), c.fore);
    ASSERT_FALSE(colors.empty());
    EXPECT_EQ(colors[0], c.expected);
    EXPECT_EQ(std::count(colors.begin(), colors.end(), c.expected), 1);
    DeleteObject(dib);
  }
  // Without a pixel pointer the stored colour is kept, and none means failure.
  HBITMAP source = Picture(8, 8, kMagenta, kBlue);
  CTkCommandIcon plain(source, COLORREF(-1));
  DeleteObject(source);
  HBITMAP dib = nullptr;
  EXPECT_FALSE(plain.ExtractDib(&dib, nullptr, nullptr, nullptr));
}

TEST(CommandIcon, TintedIconFollowsTheFormula) {
  HBITMAP source = Picture(8, 8, kMagenta, RGB(0, 0, 0));
  CTkCommandIcon icon(source, kMagenta);
  DeleteObject(source);
  EXPECT_EQ(icon.GetTintedIcon(), nullptr);  // no tint colour yet

  // White at 0.7 gives 255 * 0.7 = 178.5, cut to 178. A red tint still lifts green and blue of a
  // black pixel to 44, and a lightness of zero or less ends at black.
  const struct {
    COLORREF tint;
    double lightness;
    COLORREF expected;  // of a black pixel
  } cases[] = {
      {RGB(255, 255, 255), 0.7, RGB(178, 178, 178)},
      {RGB(255, 0, 0), 0.7, RGB(178, 44, 44)},
      {RGB(255, 255, 255), 0.0, RGB(0, 0, 0)},
      {RGB(0, 0, 255), -0.5, RGB(0, 0, 0)},
  };
  for (const auto& c : cases) {
    // One icon serves all cases, so a new tint or lightness must replace whatever was made for the
    // previous one.
    icon.SetTintColor(c.tint);
    icon.SetLightness(c.lightness);
    TestCanvas canvas(8, 8, RGB(9, 9, 9));
    POINT at{0, 0};
    EXPECT_TRUE(icon.Paint(canvas.dc, &at, CTkCommandIcon::stateTinted));
    EXPECT_EQ(canvas.Pixel(4, 4), c.expected) << c.lightness;
    EXPECT_EQ(canvas.Pixel(0, 0), RGB(9, 9, 9)) << "transparent border";
  }
  // No tint: the tinted state draws the monochrome form in the brush.
  icon.SetTintColor(COLORREF(-1));
  TestCanvas canvas(8, 8, RGB(9, 9, 9));
  CBrush brush(RGB(10, 200, 30));
  POINT at{0, 0};
  icon.Paint(canvas.dc, &at, CTkCommandIcon::stateTinted, brush);
  EXPECT_EQ(canvas.Pixel(4, 4), RGB(10, 200, 30));
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(9, 9, 9));
}

TEST(CommandIcon, ScalingAndConversions) {
  HBITMAP source = Picture(16, 16, kMagenta, kBlue);
  CTkCommandIcon icon(source, kMagenta);
  DeleteObject(source);
  EXPECT_EQ(icon.GetSize(), CSize(16, 16));

  CTkCommandIcon same;
  ASSERT_TRUE(same.AssignScaled(icon, 16, 16));
  ASSERT_TRUE(same.IsBitmap());
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(PixelOf(same.GetBitmapHandle(), x, y), PixelOf(icon.GetBitmapHandle(), x, y)) << x << "," << y;

  CTkCommandIcon big;
  // The square at 4 to 11 becomes 8 to 23 across and 6 to 17 down, so (16, 12) lies well clear of
  // edges that resampling may blend.
  ASSERT_TRUE(big.AssignScaled(icon, 32, 24));
  EXPECT_EQ(big.GetSize(), CSize(32, 24));
  EXPECT_EQ(big.GetTransparentColor(), kMagenta);
  EXPECT_EQ(PixelOf(big.GetBitmapHandle(), 16, 12), kBlue);
  EXPECT_FALSE(big.AssignScaled(icon, 0, 5));
  // A bitmap without a transparent colour scales too.
  HBITMAP opaqueSource = Picture(16, 16, kMagenta, kBlue);
  CTkCommandIcon opaque(opaqueSource, COLORREF(-1));
  DeleteObject(opaqueSource);
  CTkCommandIcon opaqueBig;
  ASSERT_TRUE(opaqueBig.AssignScaled(opaque, 8, 8));
  EXPECT_EQ(PixelOf(opaqueBig.GetBitmapHandle(), 0, 0), kMagenta);

  // An icon scaled stays an icon.
  CTkCommandIcon asIcon(icon.GetIcon(), true);
  EXPECT_FALSE(asIcon.IsBitmap());
  EXPECT_EQ(asIcon.GetSize(), CSize(16, 16));
  CTkCommandIcon scaledIcon;
  ASSERT_TRUE(scaledIcon.AssignScaled(asIcon, 24, 24));
  EXPECT_FALSE(scaledIcon.IsBitmap());
  EXPECT_EQ(scaledIcon.GetSize(), CSize(24, 24));

  // Detaching hands the icon out and empties the holder.
  HICON detached = asIcon.DetachIcon();
  EXPECT_NE(detached, nullptr);
  EXPECT_TRUE(asIcon.IsEmpty());
  DestroyIcon(detached);
}

// Both sides exceed 256 pixels and differ, so a capped size or swapped sides would show.
TEST(CommandIcon, LargeIconsKeepTheirSize) {
  HBITMAP source = Picture(300, 260, kMagenta, kBlue);
  CTkCommandIcon bitmapIcon(source, kMagenta);
  DeleteObject(source);
  CTkCommandIcon icon(bitmapIcon.GetIcon(), true);
  EXPECT_EQ(icon.GetSize(), CSize(300, 260));
}

namespace {

// Loads; false when the archive reported its end.
bool Loaded(std::vector<BYTE> bytes, CTkCommandIcon& icon) {
  // The file reads straight from the buffer, so `bytes` is taken by value: it is writable and
  // outlives the archive and the file.
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    icon.Serialize(ar);
    return true;
  } catch (CArchiveException* e) {
    const bool eof = e->m_cause == CArchiveException::endOfFile;
    // MFC throws exceptions by pointer; Delete releases it, so the cause has to be read before.
    e->Delete();
    EXPECT_TRUE(eof);
    return false;
  }
}

}  // namespace

TEST(CommandIcon, ArchiveRoundTrip) {
  HBITMAP source = Picture(16, 16, kMagenta, kBlue);
  CTkCommandIcon bitmapIcon(source, kMagenta);
  DeleteObject(source);
  CTkCommandIcon icon(bitmapIcon.GetIcon(), true);

  const struct {
    CTkCommandIcon* original;
    BYTE kind;
  } cases[] = {{&bitmapIcon, 1}, {&icon, 2}};
  for (const auto& c : cases) {
    std::vector<BYTE> bytes = Stored(*c.original);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes[0], c.kind);
    CTkCommandIcon back;
    ASSERT_TRUE(Loaded(bytes, back));
    EXPECT_EQ(back.IsBitmap(), c.kind == 1);
    EXPECT_EQ(back.GetSize(), CSize(16, 16));
    TestCanvas a(16, 16, RGB(5, 5, 5)), b(16, 16, RGB(5, 5, 5));
    POINT at{0, 0};
    c.original->Paint(a.dc, &at, CTkCommandIcon::stateNormal);
    back.Paint(b.dc, &at, CTkCommandIcon::stateNormal);
    // The background still showing here proves that transparency survived the archive.
    EXPECT_EQ(b.Pixel(0, 0), RGB(5, 5, 5));
    EXPECT_EQ(b.Pixel(8, 8), kBlue);
    EXPECT_EQ(a.Pixel(3, 3), b.Pixel(3, 3));

    // Every cut short of the end is reported as the end of the archive.
    for (size_t cut : {size_t(1), size_t(10), bytes.size() / 2, bytes.size() - 1}) {
      // The shortest cut leaves just the kind byte, the longest lacks only the last byte.
      CTkCommandIcon partial;
      EXPECT_FALSE(Loaded(std::vector<BYTE>(bytes.begin(), bytes.begin() + long(cut)), partial)) << cut;
    }
  }
  // `back` starts with a picture, so loading an empty icon must also clear old content.
  CTkCommandIcon empty, back(bitmapIcon);
  const std::vector<BYTE> bytes = Stored(empty);
  ASSERT_EQ(bytes.size(), 1u);
  ASSERT_TRUE(Loaded(bytes, back));
  EXPECT_TRUE(back.IsEmpty());
}

TEST(CommandIcon, FollowsThePaintManagerBlend) {
  HBITMAP source = Picture(8, 8, kMagenta, kBlue);
  CTkCommandIcon icon(source, kMagenta);
  DeleteObject(source);
  // A tint is set first so that the sync has something to reset.
  icon.SetTintColor(RGB(1, 2, 3));
  icon.SyncWithPaintManager();
  // The flat style has no blend.
  EXPECT_EQ(icon.GetTintColor(), COLORREF(-1));
  EXPECT_EQ(icon.GetLightness(), 0.0);
  EXPECT_TRUE(icon.IsBitmap());
  icon.Empty();
  EXPECT_EQ(icon.GetLightness(), 1.4);
}
