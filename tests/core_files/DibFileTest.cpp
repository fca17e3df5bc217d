/*
 * Checks saving a window as a .bmp and loading .bmp files into a CBitmap and, when one is passed,
 * a CPalette. The save test writes a real window to a scratch folder, reads the header fields from
 * the raw bytes and then gives the same file to the loader. The load test builds good and bad
 * files in memory and checks that the return value, the bitmap handle and the palette handle
 * agree.
 */
#include "core/files/DibFile.h"

#include <gtest/gtest.h>

#include "FilesTestUtil.h"

namespace {

// A .bmp file: file header, 40-byte info header, `colors` table entries, then the rows.
Bytes MakeBmp(int width, int height, int bits, unsigned usedColors, unsigned tableEntries) {
  // Rows are padded to a multiple of four bytes: a width of 5 at 24 bits is 120 bits, (120 + 31) /
  // 32 = 3 after a wrong guess would be too short, so the division must give 4, a row of 16 bytes.
  const unsigned row = ((width * bits + 31) / 32) * 4;
  const unsigned offset = 14 + 40 + tableEntries * 4;
  Bytes b(offset + row * height, 0);
  b[0] = 'B', b[1] = 'M';
  Put32(b, 2, unsigned(b.size()));
  Put32(b, 10, offset);
  Put32(b, 14, 40);
  Put32(b, 18, width);
  Put32(b, 22, height);
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  // The announced colour count is set apart from the entries stored, so a header can announce 300
  // colours over a table of 256.
  Put32(b, 46, usedColors);
  for (unsigned k = 0; k < tableEntries; ++k) b[54 + k * 4] = BYTE(k), b[54 + k * 4 + 2] = 0xFF;
  return b;
}

class HostWindow : public CWnd {
 public:
  bool Make(int cx, int cy) {
    return CreateEx(0, AfxRegisterWndClass(0, nullptr, ::GetSysColorBrush(COLOR_3DFACE)), "picture",
                    WS_POPUP | WS_VISIBLE, 0, 0, cx, cy, nullptr, nullptr) != FALSE;
  }
};

TEST(DibFile, WindowSavedAndLoadedBack) {
  ScratchDir dir;
  HostWindow wnd;
  ASSERT_TRUE(wnd.Make(37, 21));
  const std::string path = dir.File("window.bmp");
  ASSERT_TRUE(SaveWindowBitmap(path.c_str(), &wnd));
  const Bytes file = ReadBytes(path);
  ASSERT_GE(file.size(), 54u);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(Get32(file, 10), 54u);
  // Rows of 32-bit pixels need no padding, so the size is 54 + 4 * 37 * 21 = 3162 bytes, both in
  // the header and on disk.
  EXPECT_EQ(Get32(file, 2), 54u + 4 * 37 * 21);
  EXPECT_EQ(file.size(), 54u + 4 * 37 * 21);
  EXPECT_EQ(Get16(file, 28), 32u);

  CBitmap bitmap;
  ASSERT_TRUE(LoadBitmapFile(&bitmap, path.c_str(), nullptr));
  BITMAP bm{};
  bitmap.GetBitmap(&bm);
  EXPECT_EQ(bm.bmWidth, 37);
  EXPECT_EQ(bm.bmHeight, 21);
  wnd.DestroyWindow();
}

TEST(DibFile, DibRefusesBitFieldsAndSaveRefusesNull) {
  CBitmap bitmap;
  CClientDC dc(CWnd::GetDesktopWindow());
  ASSERT_TRUE(bitmap.CreateCompatibleBitmap(&dc, 4, 4));
  EXPECT_EQ(CreateDibFromBitmap(static_cast<HBITMAP>(bitmap.GetSafeHandle()), BI_BITFIELDS, nullptr), nullptr);
  ScratchDir dir;
  EXPECT_FALSE(SaveDibFile(dir.File("x.bmp").c_str(), nullptr));
}

TEST(DibFile, LoadChecksTheFile) {
  struct Case {
    const char* name;
    Bytes bytes;
    bool loads;
    bool palette;  // a palette object is given and receives entries
  };
  Bytes notBm = MakeBmp(4, 4, 24, 0, 0);
  notBm[0] = 'X';
  Bytes truncated = MakeBmp(8, 8, 24, 0, 0);
  // Eight rows of 24 bytes after 54 header bytes make 246; at 241 the last row is incomplete.
  truncated.resize(truncated.size() - 5);
  Bytes tooManyColours = MakeBmp(4, 4, 8, 300, 256);
  Bytes tableBeyondFile = MakeBmp(4, 4, 8, 0, 0);  // 256 entries announced, none stored
  Bytes hugeHeader = MakeBmp(4, 4, 24, 0, 0);
  Put32(hugeHeader, 14, 0x7FFFFFF0);
  const Case cases[] = {
      {"24-bit with a palette object", MakeBmp(5, 3, 24, 0, 0), true, false},
      {"8-bit with its table", MakeBmp(5, 3, 8, 16, 16), true, true},
      {"not BM", notBm, false, false},
      {"truncated rows", truncated, false, false},
      {"colour count above 256", tooManyColours, false, false},
      {"colour table beyond the file", tableBeyondFile, false, false},
      {"header size beyond the file", hugeHeader, false, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string path = dir.File("in.bmp");
    WriteBytes(path, c.bytes);
    CBitmap bitmap;
    CPalette palette;
    EXPECT_EQ(LoadBitmapFile(&bitmap, path.c_str(), &palette) != FALSE, c.loads) << c.name;
    EXPECT_EQ(bitmap.GetSafeHandle() != nullptr, c.loads) << c.name;
    EXPECT_EQ(palette.GetSafeHandle() != nullptr, c.palette) << c.name;
    if (c.palette) {
      // The count comes from the header's 16 used colours, not from the 256 that 8 bits could
      // address.
      EXPECT_EQ(palette.GetEntryCount(), 16) << c.name;
    }
  }
}

}  // namespace
