// The clipboard: GBK text and bitmaps in and out, the formats made from each other, the
// rules of opening and owning, delayed rendering, and the desktop's clipboard.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "WinTestUtil.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

HGLOBAL GlobalText(const char* text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
  memcpy(GlobalLock(h), text, strlen(text) + 1);
  GlobalUnlock(h);
  return h;
}

std::string TextOf(HANDLE h) {
  if (!h) return "<null>";
  std::string s(static_cast<const char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return s;
}

void PutText(HWND owner, const char* text) {
  ASSERT_TRUE(OpenClipboard(owner));
  ASSERT_TRUE(EmptyClipboard());
  ASSERT_TRUE(SetClipboardData(CF_TEXT, GlobalText(text)));
  ASSERT_TRUE(CloseClipboard());
}

class Clipboard : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    wnd_ = CreateWindowEx(0, RecorderClass(), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Recorded().clear();
  }
  void TearDown() override {
    if (GetOpenClipboardWindow() || OpenClipboard(nullptr)) CloseClipboard();
    ResetWindows();
  }
  HWND wnd_ = nullptr;
};

TEST_F(Clipboard, GbkTextRoundTripAndUnicodeForm) {
  const char* text = "\xD6\xD0\xCE\xC4\r\nabc";  // "中文" CR LF "abc"
  PutText(wnd_, text);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_EQ(GetClipboardOwner(), wnd_);

  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), text);
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_TRUE(wide);
  EXPECT_EQ(std::u16string(static_cast<const char16_t*>(GlobalLock(wide))), u"\u4e2d\u6587\r\nabc");
  GlobalUnlock(wide);
  EXPECT_EQ(EnumClipboardFormats(0), static_cast<UINT>(CF_TEXT));
  ASSERT_TRUE(CloseClipboard());

  // Unicode text put there comes back as GBK.
  ASSERT_TRUE(OpenClipboard(wnd_));
  EmptyClipboard();
  const char16_t w[] = u"\u884c\u60c5";  // "行情"
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, sizeof w);
  memcpy(GlobalLock(h), w, sizeof w);
  GlobalUnlock(h);
  SetClipboardData(CF_UNICODETEXT, h);
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "\xD0\xD0\xC7\xE9");
  CloseClipboard();
}

TEST_F(Clipboard, BitmapAndDibAreMadeFromEachOther) {
  HDC screen = GetDC(nullptr);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 2);
  HDC mem = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) SetPixel(mem, x, y, RGB(10 * x, 100 + y, 200));
  SelectObject(mem, old);

  ASSERT_TRUE(OpenClipboard(wnd_));
  EmptyClipboard();
  ASSERT_EQ(SetClipboardData(CF_BITMAP, bmp), bmp);
  HANDLE dib = GetClipboardData(CF_DIB);
  ASSERT_TRUE(dib);
  auto* hdr = static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib));
  LONG width = hdr->biWidth, height = hdr->biHeight;
  WORD bits = hdr->biBitCount;
  EXPECT_EQ(width, 3);
  EXPECT_EQ(height, 2);  // bottom-up
  ASSERT_EQ(bits, 32);
  const BYTE* px = reinterpret_cast<const BYTE*>(hdr) + hdr->biSize;
  // The bottom row comes first; each pixel is blue, green, red.
  EXPECT_EQ(px[4 * 2 + 0], 200);
  EXPECT_EQ(px[4 * 2 + 1], 101);
  EXPECT_EQ(px[4 * 2 + 2], 20);
  // Copy the DIB before the clipboard frees it, then put only the DIB back.
  SIZE_T size = GlobalSize(dib);
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  memcpy(GlobalLock(copy), hdr, size);
  GlobalUnlock(copy);
  GlobalUnlock(dib);
  EmptyClipboard();
  SetClipboardData(CF_DIB, copy);
  HBITMAP back = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_TRUE(back);
  old = SelectObject(mem, back);
  EXPECT_EQ(GetPixel(mem, 2, 1), RGB(20, 101, 200));
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 100, 200));
  SelectObject(mem, old);
  CloseClipboard();

  // A DIB whose header promises more than the block holds gives no bitmap.
  ASSERT_TRUE(OpenClipboard(wnd_));
  EmptyClipboard();
  BITMAPINFOHEADER lie{};
  lie.biSize = sizeof lie;
  lie.biWidth = 1000;
  lie.biHeight = 1000;
  lie.biPlanes = 1;
  lie.biBitCount = 32;
  HGLOBAL shortDib = GlobalAlloc(GMEM_MOVEABLE, sizeof lie + 16);
  memcpy(GlobalLock(shortDib), &lie, sizeof lie);
  GlobalUnlock(shortDib);
  SetClipboardData(CF_DIB, shortDib);
  EXPECT_EQ(GetClipboardData(CF_BITMAP), nullptr);
  CloseClipboard();
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
}

TEST_F(Clipboard, OpeningOwningAndDelayedRendering) {
  // Nothing may be set or read while the clipboard is closed.
  EXPECT_EQ(SetClipboardData(CF_TEXT, GlobalText("x")), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);

  // While one thread has it open, another cannot open it.
  ASSERT_TRUE(OpenClipboard(wnd_));
  BOOL otherOpened = TRUE;
  std::thread([&] { otherOpened = OpenClipboard(nullptr); }).join();
  EXPECT_FALSE(otherOpened);
  EXPECT_EQ(GetOpenClipboardWindow(), wnd_);

  // The owner promises text and renders it when it is asked for.
  EmptyClipboard();
  static HWND renderer;
  renderer = CreateWindowEx(0, RecorderClass(), "renderer", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  LONG_PTR recorder = GetWindowLongPtr(renderer, GWLP_WNDPROC);
  static WNDPROC base;
  base = reinterpret_cast<WNDPROC>(recorder);
  SetWindowLongPtr(renderer, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND h, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
    if (m == WM_RENDERFORMAT && wp == CF_TEXT) SetClipboardData(CF_TEXT, GlobalText("rendered"));
    return CallWindowProc(base, h, m, wp, lp);
  }));
  CloseClipboard();
  ASSERT_TRUE(OpenClipboard(renderer));
  EmptyClipboard();
  EXPECT_EQ(SetClipboardData(CF_TEXT, nullptr), nullptr);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
  Recorded().clear();
  ASSERT_TRUE(OpenClipboard(wnd_));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "rendered");
  // Emptying tells the previous owner its data is gone.
  EmptyClipboard();
  CloseClipboard();
  std::vector<UINT> seen;
  for (const auto& r : Recorded())
    if (r.hwnd == renderer) seen.push_back(r.message);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_RENDERFORMAT, WM_DESTROYCLIPBOARD}));
  EXPECT_EQ(GetClipboardOwner(), wnd_);
}

TEST_F(Clipboard, RegisteredFormatsHaveNames) {
  UINT f = RegisterClipboardFormat("Quelbo Rows");
  EXPECT_GE(f, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("quelbo rows"), f);
  char name[32];
  EXPECT_EQ(GetClipboardFormatName(f, name, sizeof name), 11);
  EXPECT_STREQ(name, "Quelbo Rows");
  ASSERT_TRUE(OpenClipboard(wnd_));
  EmptyClipboard();
  SetClipboardData(f, GlobalText("1,2"));
  SetClipboardData(CF_TEXT, GlobalText("1 2"));
  CloseClipboard();
  EXPECT_TRUE(IsClipboardFormatAvailable(f));
  EXPECT_EQ(CountClipboardFormats(), 4);  // the two set, and the OEM and Unicode texts made from CF_TEXT
}

TEST_F(Clipboard, TextGoesToAndComesFromTheDesktop) {
  QEmulateDesktopClipboard(true);
  PutText(wnd_, "\xD6\xD0\r\nB");
  EXPECT_EQ(QDesktopClipboardText(), "\xE4\xB8\xAD\nB");  // UTF-8 with plain line ends

  // Another program puts text there: it replaces what the process had.
  QSetDesktopClipboardText("\xE8\xA1\x8C\xE6\x83\x85\nx");  // "行情" LF "x"
  ASSERT_TRUE(OpenClipboard(wnd_));
  EXPECT_EQ(TextOf(GetClipboardData(CF_TEXT)), "\xD0\xD0\xC7\xE9\r\nx");
  CloseClipboard();
  EXPECT_EQ(GetClipboardOwner(), nullptr);
  QEmulateDesktopClipboard(false);
}

}  // namespace
