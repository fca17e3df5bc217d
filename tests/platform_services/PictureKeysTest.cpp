/*
 * Checks two services of the platform layer: loading a picture from a stream, and turning keys and
 * text into characters. The picture tests draw a bitmap, save it as PNG, wrap the bytes in a
 * global memory block and a stream, and hand that to OleLoadPicture. Colours read back with
 * GetPixel then show size, scaling and orientation. The key tests feed made-up keyboard states and
 * short GBK strings to the calls and compare results.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform_sys/TempDir.h"
#include "platform/platform.h"

namespace {

// A 30 x 20 picture: red top half, blue bottom half, one green pixel at the top left.
std::string MakePng(const TempDir& dir) {
  // The bitmap is made from the screen's DC because a fresh memory DC holds a monochrome bitmap,
  // and one compatible with that would lose the colours.
  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 30, 20);
  ReleaseDC(NULL, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  RECT top = {0, 0, 30, 10}, bottom = {0, 10, 30, 20};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &top, red);
  FillRect(dc, &bottom, blue);
  SetPixel(dc, 0, 0, RGB(0, 255, 0));
  // The bitmap has to leave the DC before it is saved and deleted, since GDI does not delete a
  // selected object.
  SelectObject(dc, old);
  std::string path = dir / "pic.png";
  EXPECT_TRUE(QSaveBitmapPng(bmp, QToSystemPath(path).c_str()));
  DeleteObject(red);
  DeleteObject(blue);
  DeleteObject(bmp);
  DeleteDC(dc);
  return dir.Read("pic.png");
}

// Copies the bytes into a movable block, the kind CreateStreamOnHGlobal needs. Nobody frees the
// block here: the callers pass TRUE to that function, so the stream owns it and frees it on its
// last release.
HGLOBAL GlobalOf(const std::string& bytes) {
  HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  memcpy(GlobalLock(g), bytes.data(), bytes.size());
  GlobalUnlock(g);
  return g;
}

}  // namespace

TEST(OleLoadPicture, LoadsAPngAtItsPixelSize) {
  TempDir dir;
  HGLOBAL g = GlobalOf(MakePng(dir));
  LPSTREAM stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(g, TRUE, &stream), S_OK);
  IPicture* pic = nullptr;
  ASSERT_EQ(OleLoadPicture(stream, (LONG)GlobalSize(g), FALSE, IID_IPicture, reinterpret_cast<LPVOID*>(&pic)), S_OK);
  // The caller's reference goes before the picture is measured or drawn, so everything below must
  // work without it.
  stream->Release();
  OLE_XSIZE_HIMETRIC hmW = 0;
  OLE_YSIZE_HIMETRIC hmH = 0;
  pic->get_Width(&hmW);
  pic->get_Height(&hmH);
  // 30 * 2540 / 96 = 793.75, which rounds to 794; 20 * 2540 / 96 = 529.17, which rounds to 529.
  EXPECT_EQ(hmW, 794);  // 30 pixels at 96 per inch, in 0.01 mm
  EXPECT_EQ(hmH, 529);
  // Back to pixels, rounded, at the screen's 96 pixels per inch.
  EXPECT_EQ((hmW * 96 + 1270) / 2540, 30);
  // Adding 1270, half of 2540, rounds to the nearest pixel: (529 * 96 + 1270) / 2540 = 20.
  EXPECT_EQ((hmH * 96 + 1270) / 2540, 20);

  HDC screen = GetDC(NULL);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP target = CreateCompatibleBitmap(screen, 60, 40);
  ReleaseDC(NULL, screen);
  HGDIOBJ old = SelectObject(dc, target);
  // Upright, doubled.
  ASSERT_EQ(pic->Render(dc, 0, 0, 60, 40, 0, hmH, hmW, -hmH, nullptr), S_OK);
  // HIMETRIC heights run upwards, so the upright call starts at hmH and goes down by -hmH.
  // Doubled, target (30, 5) shows source row 2, in the red half, and (30, 35) shows row 17, in the
  // blue half.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 30, 5), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 30, 35), RGB(0, 0, 255));
  // A positive source height draws it upside down.
  ASSERT_EQ(pic->Render(dc, 0, 0, 30, 20, 0, 0, hmW, hmH, nullptr), S_OK);
  // Flipped at original size, the green pixel moves from row 0 to row 19, and row 2 shows blue
  // source row 17.
  EXPECT_EQ(GetPixel(dc, 0, 19), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(dc, 10, 2), RGB(0, 0, 255));
  SelectObject(dc, old);
  DeleteObject(target);
  DeleteDC(dc);
  EXPECT_EQ(pic->Release(), 0u);
}

TEST(OleLoadPicture, RefusesWhatIsNoPicture) {
  HGLOBAL g = GlobalOf("this is not a picture");
  LPSTREAM stream = nullptr;
  ASSERT_EQ(CreateStreamOnHGlobal(g, TRUE, &stream), S_OK);
  // Starts as a non-null value so that the check below proves the failing call cleared it.
  LPVOID pic = reinterpret_cast<LPVOID>(1);
  EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IPicture, &pic), CTL_E_INVALIDPICTURE);
  EXPECT_EQ(pic, nullptr);
  EXPECT_EQ(OleLoadPicture(stream, 0, FALSE, IID_IStream, &pic), E_NOINTERFACE);
  EXPECT_EQ(OleLoadPicture(nullptr, 0, FALSE, IID_IPicture, &pic), E_POINTER);
  stream->Release();
  // The COM start-up calls the program makes are harmless.
  EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  EXPECT_TRUE(AfxOleInit());
  AfxEnableControlContainer();
  CoUninitialize();
}

TEST(Keys, ToAsciiExGivesTheCharacterOfAKey) {
  struct Case {
    const char* name;
    UINT vk;
    std::vector<int> down;
    bool caps;
    UINT flags;
    int count;
    WORD ch;
  } cases[] = {
      {"letter", 'A', {}, false, 0, 1, 'a'},
      {"shift letter", 'A', {VK_SHIFT}, false, 0, 1, 'A'},
      {"left shift letter", 'Q', {VK_LSHIFT}, false, 0, 1, 'Q'},
      {"caps lock", 'A', {}, true, 0, 1, 'A'},
      {"caps lock and shift", 'A', {VK_SHIFT}, true, 0, 1, 'a'},
      {"shift digit", '1', {VK_SHIFT}, false, 0, 1, '!'},
      {"ctrl letter", 'A', {VK_CONTROL}, false, 0, 1, 1},
      {"ctrl alt letter", 'A', {VK_CONTROL, VK_MENU}, false, 0, 0, 0},
      {"alt letter in a menu", 'F', {VK_MENU}, false, 1, 1, 'f'},
      {"shift alt letter in a menu", 'F', {VK_MENU, VK_SHIFT}, false, 1, 1, 'F'},
      {"function key", VK_F1, {}, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    BYTE state[256] = {};
    // The high bit marks a key as held down; the low bit, used for caps lock below, marks a toggle
    // as on.
    for (int k : c.down) state[k] = 0x80;
    if (c.caps) state[VK_CAPITAL] = 1;
    // Zeroed for each case, so the cases with a count of 0 also show that no character was
    // written.
    WORD out[2] = {0, 0};
    EXPECT_EQ(ToAsciiEx(c.vk, MapVirtualKey(c.vk, 0), state, out, c.flags, GetKeyboardLayout(0)), c.count) << c.name;
    EXPECT_EQ(out[0], c.ch) << c.name;
  }
}

TEST(Keys, CharUpperLeavesDoubleByteCharactersAlone) {
  // "\x81\x61" and "\xB0\x7A" are GBK characters whose trail bytes read as 'a' and 'z'.
  char text[] = "ab\x81\x61x\xB0\x7A" "c&d";
  // The conversion happens in place and gives back the pointer it was passed.
  EXPECT_EQ(CharUpperA(text), text);
  // The literal is split after \x7A because the C that follows would otherwise be read as another
  // hex digit.
  EXPECT_STREQ(text, "AB\x81\x61X\xB0\x7A" "C&D");
  EXPECT_STREQ(CharLowerA(text), "ab\x81\x61x\xB0\x7A" "c&d");
  char buf[] = "abc";
  // Only the two counted characters change; the c after them stays small.
  EXPECT_EQ(CharUpperBuffA(buf, 2), 2u);
  EXPECT_STREQ(buf, "ABc");
  // The single-character form: the character travels in the pointer's low word.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>((uintptr_t)'q'))), (uintptr_t)'Q');
  EXPECT_EQ(reinterpret_cast<uintptr_t>(CharUpperA(reinterpret_cast<LPSTR>((uintptr_t)'7'))), (uintptr_t)'7');
  EXPECT_NE(GetKeyboardLayout(0), nullptr);
}
