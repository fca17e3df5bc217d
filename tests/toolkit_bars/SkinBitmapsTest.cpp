/*
 * Checks how skin pictures are located, loaded and painted, from the path rules up to a push
 * button that shows one. The tests write generated .bmp files into a scratch images folder, have
 * the toolkit read them back by skin number 2, and compare canvas pixels with FixturePixel, which
 * gives the colour a generated picture has at a point. That folder is shared by the tests of a
 * run, so a test that needs a picture to be absent deletes it first.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "SkinFixtures.h"
#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkPaintManagerXP.h"
#include "toolkit/bars/paint/TkSkinBitmaps.h"

TEST(SkinBitmaps, FolderRules) {
  const CString home = GetProgramFolder();
  ASSERT_FALSE(home.IsEmpty());
  // The trailing backslash is part of the contract: the paths below are joined to home without
  // adding a separator.
  EXPECT_EQ(home[home.GetLength() - 1], '\\');
  EXPECT_EQ(GetSkinFolder(2), home + "Face\\2\\");
  EXPECT_EQ(GetSkinImagePath("menu_back.bmp", 2), home + "Face\\2\\images\\menu_back.bmp");
  // The name is the text up to the parenthesis, with a "2" added when transparent is false.
  // "(abc)" therefore leaves nothing before the suffix and becomes ".bmp" or "2.bmp".
  const struct {
    const char* text;
    bool transparent;
    const char* name;
  } cases[] = {{"Open", true, "Open.bmp"},  {"Open", false, "Open2.bmp"}, {"Open(O)", true, "Open.bmp"},
               {"(abc)", true, ".bmp"},     {"(abc)", false, "2.bmp"},    {"", false, "2.bmp"}};
  for (const auto& c : cases) EXPECT_EQ(GetSkinPictureName(c.text, c.transparent), CString(c.name)) << c.text;
}

TEST(SkinBitmaps, LoadsGoodPicturesAndRefusesBadOnes) {
  const std::vector<BYTE> good24 = BmpBytes(24, 4, 3), good8 = BmpBytes(8, 5, 2), good32 = BmpBytes(32, 3, 3);
  // Patches a copy, because b is taken by value and the good bytes serve later cases. A size of 2
  // limits the patch to a WORD field, so the field behind it stays intact.
  auto with = [](std::vector<BYTE> b, size_t at, DWORD value, int size = 4) {
    std::memcpy(b.data() + at, &value, size_t(size));
    return b;
  };
  // Offsets count from the start of the file: the info header begins at 14, so width is at 18,
  // height at 22, bit count at 28, compression at 30 and colour count at 46. The 24-bit picture
  // has 3 rows of 12 bytes; cutting 5 bytes leaves 31 of the 36 needed. The huge height times a
  // 12-byte row no longer fits in 32 bits, so a size check in 32-bit arithmetic could be fooled by
  // it.
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
    bool ok;
  } cases[] = {
      {"24 bits", good24, true},
      {"8 bits with a colour table", good8, true},
      {"32 bits with colour masks", good32, true},
      {"bottom-up rows of 32 bits", BmpBytes(32, 3, 3, false), true},
      {"truncated bits", std::vector<BYTE>(good24.begin(), good24.end() - 5), false},
      {"truncated header", std::vector<BYTE>(good24.begin(), good24.begin() + 30), false},
      {"only the file header", std::vector<BYTE>(good24.begin(), good24.begin() + 14), false},
      {"bad signature", with(good24, 0, 'B' | ('X' << 8), 2), false},
      {"colour count beyond the table", with(good8, 14 + 32, 300), false},
      {"colour count beyond the file", with(good8, 14 + 32, 255 + 0x10000), false},
      {"header size beyond the file", with(good24, 14, 4000), false},
      {"width beyond the bits", with(good24, 18, 400), false},
      {"height beyond the bits", with(good32, 22, 0x7FFFFFF0), false},
      {"no bit count", with(good24, 28, 0, 2), false},
      {"run-length compressed", with(good8, 30, 1), false},
  };
  for (const auto& c : cases) {
    const std::string path = SkinImageFile("fixture.bmp");
    // Each case replaces the same file; the write truncates it, so no tail of a longer case
    // survives.
    WriteFileBytes(path, c.bytes);
    CBitmap bitmap;
    EXPECT_EQ(LoadBitmapFile(bitmap, GetSkinImagePath("fixture.bmp", 2)), c.ok) << c.what;
    if (!c.ok) continue;
    BITMAP bm{};
    bitmap.GetBitmap(&bm);
    TestCanvas canvas(bm.bmWidth, bm.bmHeight);
    CDC mem;
    mem.CreateCompatibleDC(&canvas.dc);
    // The old bitmap goes back in before the locals are destroyed, since GDI does not delete a
    // bitmap that is still selected into a DC.
    CBitmap* old = mem.SelectObject(&bitmap);
    for (int y = 0; y < bm.bmHeight; ++y)
      for (int x = 0; x < bm.bmWidth; ++x) EXPECT_EQ(mem.GetPixel(x, y), FixturePixel(x, y)) << c.what << " " << x << "," << y;
    mem.SelectObject(old);
  }
  CBitmap none;
  EXPECT_FALSE(LoadBitmapFile(none, GetSkinImagePath("missing.bmp", 2)));
}

TEST(SkinBitmaps, DrawsStretched) {
  WriteFileBytes(SkinImageFile("quad.bmp"), BmpBytes(24, 2, 2));
  TestCanvas canvas(24, 12);
  // Two pixels over 20 columns and two over 10 rows make blocks of 10 x 5: columns 2-11 and 12-21,
  // rows 1-5 and 6-10. The four samples below fall in one block each.
  ASSERT_TRUE(DrawSkinBitmap(canvas.dc, 2, 1, 20, 10, "quad.bmp", 2));
  EXPECT_EQ(canvas.Pixel(3, 2), FixturePixel(0, 0));
  EXPECT_EQ(canvas.Pixel(20, 2), FixturePixel(1, 0));
  EXPECT_EQ(canvas.Pixel(3, 10), FixturePixel(0, 1));
  EXPECT_EQ(canvas.Pixel(20, 10), FixturePixel(1, 1));
  // One pixel left of the target rectangle, so the canvas white must survive.
  EXPECT_EQ(canvas.Pixel(1, 1), RGB(255, 255, 255));
  EXPECT_FALSE(DrawSkinBitmap(canvas.dc, 0, 0, 5, 5, "missing.bmp", 2));
}

TEST(SkinBitmaps, ButtonShowsItsPictureOnlyWhereOneExists) {
  // Only the hot picture of "Sav" exists.
  WriteFileBytes(SkinImageFile("Sav2.bmp"), BmpBytes(24, 2, 2));
  // Makes the result independent of what ran before; it does not matter if the file was never
  // there.
  std::remove(SkinImageFile("Sav.bmp").c_str());
  CTkPaintManagerXP xp;
  xp.ReloadSystemColors();
  xp.RebuildColorMap();
  const struct {
    const char* text;
    bool transparent;
    bool picture;
  } cases[] = {{"Sav", false, true}, {"Sav", true, false}, {"Sav(S)", false, true}, {"(x)", false, false}};
  for (const auto& c : cases) {
    TestCanvas canvas(24, 22, RGB(1, 2, 3));
    // A flat, hovered, enabled button that is not pushed; only the text and the transparent flag
    // vary.
    xp.PaintPushButton(canvas.dc, PaintButtonData(nullptr, 0, CRect(0, 0, 24, 22), c.text, nullptr, 5, nullptr, 0,
                                                  true, true, true, false, false, true, true, false, false, false,
                                                  c.transparent));
    // The picture covers the face; without one the face (or the background) shows.
    EXPECT_EQ(canvas.Pixel(2, 2) == FixturePixel(0, 0), c.picture) << c.text << " " << c.transparent;
  }
}

// The background picture the installation ships for the frame's dock bars is one the layer
// reads: a dock bar asking for it draws it over its whole area, stretched.
TEST(SkinBitmaps, TheShippedDockBarBackgroundIsDrawn) {
  FILE* f = std::fopen(QUELBO_SOURCE_DIR "/home/Face/2/images/menu_back.bmp", "rb");
  ASSERT_NE(f, nullptr);
  std::vector<BYTE> bytes;
  // c is an int so that a 0xFF byte is not mistaken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(BYTE(c));
  std::fclose(f);
  // DrawSkinBitmap looks in the test's own installation folder, so the shipped file is copied
  // there first.
  WriteFileBytes(SkinImageFile("menu_back.bmp"), bytes);
  TestCanvas canvas(40, 30, RGB(1, 2, 3));
  ASSERT_TRUE(DrawSkinBitmap(canvas.dc, 0, 0, 40, 30, "menu_back.bmp", 2));
  for (CPoint pt : {CPoint(0, 0), CPoint(39, 0), CPoint(0, 29), CPoint(39, 29), CPoint(20, 15)})
    EXPECT_NE(canvas.Pixel(pt.x, pt.y), RGB(1, 2, 3)) << pt.x << "," << pt.y;
  std::remove(SkinImageFile("menu_back.bmp").c_str());
}
