/*
 * Checks the drawing helpers against real GDI objects: moving rectangles onto a monitor, storing
 * bitmaps as BMP data, making icons, pumping paint messages, clipping out child windows and
 * drawing small marks and frames. The bitmap tests share MakeBitmap, whose pixels have predictable
 * colours, and Store and Load, which run the same SerializeBitmap in both directions. The window
 * tests share one plain window class. Canvases start with a known background, so an untouched
 * pixel can be told from a drawn one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TkTestUtil.h"
#include "toolkit/bars/paint/TkDrawHelpers.h"

TEST(DrawHelpers, KeepRectOnMonitor) {
  CRect screen;
  GetWindowRect(GetDesktopWindow(), &screen);
  const int W = screen.right, H = screen.bottom;
  // A rectangle moves only when no pixel of it is on the screen, and it keeps its size. Right and
  // bottom are exclusive: left = W is just outside, so a 40 wide rectangle goes to W - 40, while
  // left = W - 1 stays put.
  const struct {
    CRect in, out;
  } cases[] = {
      {CRect(10, 10, 50, 30), CRect(10, 10, 50, 30)},                      // inside
      {CRect(W - 1, 10, W + 39, 30), CRect(W - 1, 10, W + 39, 30)},        // one pixel on the screen
      {CRect(W, 10, W + 40, 30), CRect(W - 40, 10, W, 30)},                // beyond the right edge
      {CRect(W + 100, H + 5, W + 140, H + 25), CRect(W - 40, H - 20, W, H)},  // beyond right and bottom
      {CRect(-40, 10, 0, 30), CRect(0, 10, 40, 30)},                       // beyond the left edge
      {CRect(10, -20, 50, 0), CRect(10, 0, 50, 20)},                       // above the top
      {CRect(10, -19, 50, 1), CRect(10, -19, 50, 1)},                      // one pixel on the screen
  };
  for (const auto& c : cases) {
    CRect out;
    KeepRectOnMonitor(out, c.in, false);
    EXPECT_EQ(out, c.out) << c.in.left << "," << c.in.top;
  }
  TkMonitorArea area;
  GetMonitorAreaFromPoint(area, CPoint(W * 4, H * 4));
  EXPECT_EQ(area.rcMonitor, screen);
  EXPECT_TRUE(area.bPrimary);
}

namespace {

// A 32- or 24-bit bitmap with a few distinct pixels.
HBITMAP MakeBitmap(int bits, int w, int h) {
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = w;
  bmi.bmiHeader.biHeight = h;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = WORD(bits);
  void* p = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Red tells the column and green the row, so swapped or flipped pixels show up. For 5 x 3 the
  // largest values are 160 and 120 and blue falls no lower than 175, so no channel overflows.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPixel(dc, x, y, RGB(40 * x, 60 * y, 255 - 10 * x * y));
  SelectObject(dc, old);
  DeleteDC(dc);
  return bitmap;
}

COLORREF DrawnPixelOf(HBITMAP bitmap, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return c;
}

std::vector<BYTE> Store(HBITMAP bitmap) {
  CMemFile file;
  {
    // The inner block ends the archive's life, which flushes its buffer into the file; the length
    // is right only after that.
    CArchive ar(&file, CArchive::store);
    EXPECT_TRUE(SerializeBitmap(ar, &bitmap));
  }
  std::vector<BYTE> bytes(size_t(file.GetLength()));
  file.SeekToBegin();
  file.Read(bytes.data(), UINT(bytes.size()));
  return bytes;
}

// Loads; -1 when the archive reports its end.
int Load(std::vector<BYTE> bytes, HBITMAP* out) {
  CMemFile file(bytes.data(), UINT(bytes.size()));
  CArchive ar(&file, CArchive::load);
  try {
    return SerializeBitmap(ar, out) ? 1 : 0;
  } catch (CArchiveException* e) {
    e->Delete();
    return -1;
  }
}

template <class T>
void Put(std::vector<BYTE>& bytes, size_t at, T value) {
  // BMP header fields such as the DWORD at offset 2 are not aligned, hence the copy. Nothing
  // checks the range, so `at` plus the size of T must fit in `bytes`.
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

}  // namespace

TEST(DrawHelpers, SerializeBitmapRoundTrip) {
  // The headers take 14 + 40 = 54 bytes. Rows are padded to four bytes, so five 24-bit pixels take
  // 16 and not 15, and the file 102 bytes; at 32 bits it is 54 + 60 = 114.
  const struct {
    int bits;
    DWORD size;
  } cases[] = {{24, 54 + 16 * 3}, {32, 54 + 20 * 3}};
  for (const auto& c : cases) {
    HBITMAP bitmap = MakeBitmap(c.bits, 5, 3);
    std::vector<BYTE> bytes = Store(bitmap);
    ASSERT_EQ(bytes.size(), c.size) << c.bits;
    EXPECT_EQ(bytes[0], 'B');
    EXPECT_EQ(bytes[1], 'M');
    DWORD fileSize, offset;
    std::memcpy(&fileSize, &bytes[2], 4);
    std::memcpy(&offset, &bytes[10], 4);
    EXPECT_EQ(fileSize, c.size);
    EXPECT_EQ(offset, 54u) << c.bits;
    HBITMAP loaded = nullptr;
    ASSERT_EQ(Load(bytes, &loaded), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(DrawnPixelOf(loaded, x, y), DrawnPixelOf(bitmap, x, y)) << x << "," << y;
    DeleteObject(loaded);
    DeleteObject(bitmap);
  }
}

TEST(DrawHelpers, SerializeBitmapRefusals) {
  HBITMAP bitmap = MakeBitmap(24, 5, 3);
  const std::vector<BYTE> good = Store(bitmap);
  DeleteObject(bitmap);
  // Each lambda changes one field in a fresh copy of `good`. The type given to Put sets how many
  // bytes change: a DWORD at 28 would also overwrite the compression field at 30. A width of 1000
  // needs 3000 bytes a row where the file holds 48 in all, and 60 bytes end six into the pixels.
  const struct {
    const char* what;
    std::vector<BYTE> bytes;
    int result;
  } cases[] = {
      {"no block after the header", [&] { auto b = good; Put<DWORD>(b, 2, 14); return b; }(), 0},
      {"short info header", [&] { auto b = good; Put<DWORD>(b, 14, 12); return b; }(), 0},
      {"width beyond the bits", [&] { auto b = good; Put<LONG>(b, 18, 1000); return b; }(), 0},
      {"unknown depth", [&] { auto b = good; Put<WORD>(b, 28, 7); return b; }(), 0},
      {"compressed", [&] { auto b = good; Put<DWORD>(b, 30, 1); return b; }(), 0},
      {"truncated", std::vector<BYTE>(good.begin(), good.begin() + 60), -1},
      {"truncated header", std::vector<BYTE>(good.begin(), good.begin() + 9), -1},
  };
  for (const auto& c : cases) {
    HBITMAP out = nullptr;
    EXPECT_EQ(Load(c.bytes, &out), c.result) << c.what;
    EXPECT_EQ(out, nullptr) << c.what;
  }
}

TEST(DrawHelpers, BitmapColorsAndIcons) {
  HBITMAP bitmap = MakeBitmap(32, 4, 2);
  std::vector<COLORREF> colors;
  EXPECT_EQ(GetBitmapColors(bitmap, colors, true), 32);
  EXPECT_EQ(colors.size(), 8u);
  // A part of the bitmap as an icon, with the first pixel's colour transparent.
  const RECT part{1, 0, 3, 2};
  HICON icon = CreateIconFromBitmap(bitmap, DrawnPixelOf(bitmap, 1, 0), &part, false);
  ASSERT_NE(icon, nullptr);
  SIZE size{};
  QGetIconSize(icon, &size);
  EXPECT_EQ(size.cx, 2);
  EXPECT_EQ(size.cy, 2);
  TestCanvas canvas(4, 4, RGB(1, 2, 3));
  DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
  EXPECT_EQ(canvas.Pixel(0, 0), RGB(1, 2, 3));
  EXPECT_EQ(canvas.Pixel(1, 0), DrawnPixelOf(bitmap, 2, 0));
  DestroyIcon(icon);
  DeleteObject(bitmap);
}

namespace {

int g_paints = 0;

LRESULT CALLBACK PlainProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    // BeginPaint validates the window; without it WM_PAINT would keep coming.
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProc(hwnd, msg, wp, lp);
}

void RegisterPlainClass() {
  WNDCLASS wc{};
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = "TkClipTestParent";
  // A second registration of the name fails and leaves the first in force, so both tests can call
  // this.
  RegisterClass(&wc);
}

}  // namespace

TEST(DrawHelpers, PumpsOnlyPaintMessages) {
  RegisterPlainClass();
  HWND wnd = CreateWindowEx(0, "TkClipTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 20, nullptr, nullptr,
                            nullptr, nullptr);
  ASSERT_NE(wnd, nullptr);
  // Messages from creating the window are drained first, so that the counter sees only the paint
  // asked for below.
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);
  g_paints = 0;
  InvalidateRect(wnd, nullptr, FALSE);
  PostMessage(wnd, WM_USER + 7, 0, 0);
  PumpPaintMessages(false, false, true);
  EXPECT_EQ(g_paints, 1);
  // The other message waits in the queue.
  EXPECT_TRUE(PeekMessage(&msg, wnd, WM_USER + 7, WM_USER + 7, PM_REMOVE));
  PumpPaintMessages(true, true, true);
  EXPECT_EQ(g_paints, 1);
  DestroyWindow(wnd);
}

TEST(DrawHelpers, ExcludesOpaqueChildren) {
  RegisterPlainClass();
  HWND parent = CreateWindowEx(0, "TkClipTestParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 130, 20, nullptr,
                                nullptr, nullptr, nullptr);
  ASSERT_NE(parent, nullptr);
  const struct {
    const char* cls;
    DWORD style;
    int x;
  } children[] = {{"BUTTON", BS_PUSHBUTTON | WS_VISIBLE, 0},
                  {"BUTTON", BS_AUTOCHECKBOX | WS_VISIBLE, 30},
                  {"BUTTON", BS_PUSHBUTTON, 60},  // hidden
                  {"STATIC", WS_VISIBLE, 90}};
  for (const auto& c : children)
    CreateWindowEx(0, c.cls, "", WS_CHILD | c.style, c.x, 0, 20, 20, parent, nullptr, nullptr, nullptr);

  // Without a filter each visible child is cut out. The filter leaves just the push button cut
  // out, so the parent also paints under the check box and the static.
  const struct {
    TkChildClipFilter filter;
    bool excluded[4];
  } cases[] = {{nullptr, {true, true, false, true}}, {&TransparentChildClipFilter, {true, false, false, false}}};
  for (const auto& c : cases) {
    TestCanvas canvas(130, 20, RGB(0, 0, 0));
    ExcludeChildrenFromClip(&canvas.dc, CWnd::FromHandle(parent), c.filter);
    canvas.dc.FillSolidRect(0, 0, 130, 20, RGB(255, 255, 255));
    // GetPixel fails outside a DC's clip region, so the clip is lifted before reading.
    canvas.dc.SelectClipRgn(nullptr);
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ(canvas.Pixel(children[k].x + 10, 10), c.excluded[k] ? RGB(0, 0, 0) : RGB(255, 255, 255))
          << "child " << k << (c.filter ? " filtered" : "");
    EXPECT_EQ(canvas.Pixel(25, 10), RGB(255, 255, 255));
  }
  // Nothing happens without a DC or a window.
  ExcludeChildrenFromClip(nullptr, CWnd::FromHandle(parent));
  DestroyWindow(parent);
}

TEST(DrawHelpers, CheckMarkAndRadioDot) {
  TestCanvas canvas(20, 10, RGB(128, 128, 128));
  // The helpers take only the ink; the expected shadow is its inverse, 255 - 128 = 127 in blue.
  const COLORREF ink = RGB(0, 0, 128), shadow = RGB(255, 255, 127), bg = RGB(128, 128, 128);
  DrawCheckMark(canvas.dc, 0, 0, ink);
  // Per column: the two ink rows, then the shadow row.
  const int inkTop[7] = {2, 3, 4, 3, 2, 1, 0};
  for (int x = 0; x < 7; ++x) {
    // The last column starts at row 0 and has nothing above it, so row 9, below the mark, is read
    // instead.
    EXPECT_EQ(canvas.Pixel(x, inkTop[x] - 1 < 0 ? 9 : inkTop[x] - 1), bg) << x;
    EXPECT_EQ(canvas.Pixel(x, inkTop[x]), ink) << x;
    EXPECT_EQ(canvas.Pixel(x, inkTop[x] + 1), ink) << x;
    EXPECT_EQ(canvas.Pixel(x, inkTop[x] + 2), shadow) << x;
  }
  EXPECT_EQ(canvas.Pixel(7, 1), bg);

  DrawRadioDot(canvas.dc, 10, 2, ink);
  EXPECT_EQ(canvas.Pixel(12, 4), ink);
  EXPECT_EQ(canvas.Pixel(16, 5), shadow);  // the shadow shows one pixel right of the dot
  EXPECT_EQ(canvas.Pixel(13, 8), shadow);  // and one below
  EXPECT_EQ(canvas.Pixel(10, 2), bg);      // corners stay
  EXPECT_EQ(canvas.Pixel(17, 5), bg);
}

TEST(DrawHelpers, BarBordersAndRoundedFrame) {
  TestCanvas canvas(20, 20, RGB(255, 255, 255));
  const COLORREF outer = RGB(10, 10, 10), inner = RGB(200, 0, 0), white = RGB(255, 255, 255);
  PaintBarBorders(canvas.dc, BarBordersPaintData(nullptr, 0, 0, CBRS_BORDER_ANY | CBRS_BORDER_3D, CRect(0, 0, 20, 20)),
                  outer, inner);
  EXPECT_EQ(canvas.Pixel(5, 0), outer);
  EXPECT_EQ(canvas.Pixel(5, 1), inner);
  EXPECT_EQ(canvas.Pixel(0, 10), outer);
  EXPECT_EQ(canvas.Pixel(1, 10), inner);
  EXPECT_EQ(canvas.Pixel(19, 10), outer);
  EXPECT_EQ(canvas.Pixel(5, 19), outer);
  EXPECT_EQ(canvas.Pixel(5, 18), inner);
  EXPECT_EQ(canvas.Pixel(5, 5), white);
  canvas.Fill(white);
  // The 3D flag names no side, so nothing is drawn.
  PaintBarBorders(canvas.dc, BarBordersPaintData(nullptr, 0, 0, CBRS_BORDER_3D, CRect(0, 0, 20, 20)), outer, inner);
  EXPECT_EQ(canvas.Pixel(0, 0), white);

  // Ten by eight pixels from (2, 2) end at column 11 and row 9. Top and left take the first
  // colour, right and bottom the second, and corner pixels stay open.
  DrawRoundedFrame(canvas.dc, 2, 2, 10, 8, outer, inner);
  EXPECT_EQ(canvas.Pixel(2, 2), white);
  EXPECT_EQ(canvas.Pixel(3, 2), outer);
  EXPECT_EQ(canvas.Pixel(2, 3), outer);
  EXPECT_EQ(canvas.Pixel(11, 3), inner);
  EXPECT_EQ(canvas.Pixel(3, 9), inner);
  EXPECT_EQ(canvas.Pixel(11, 9), white);
}
