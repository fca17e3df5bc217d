// Drawing on the screen through screen DCs while the windows beneath change: outlines drawn
// twice leave the exact pixels, and every drawing call sees the windows as they are now.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "tests/UserColourWindow.h"
#include "platform/win/LayeredWindow.h"
#include "tests/platform_win/WinTestUtil.h"

namespace {

// The screen rectangle the tests look at; the back window covers it all.
const RECT kArea{50, 50, 450, 350};
const int kW = kArea.right - kArea.left, kH = kArea.bottom - kArea.top;

class ScreenDc : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindows();
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = PaintUserColourOnly;
      wc.lpszClassName = "ScreenDcSolid";
      RegisterClass(&wc);
      registered = true;
    }
    back = Make(40, 40, 420, 320, RGB(200, 30, 30));
    front = Make(150, 120, 200, 150, RGB(30, 160, 60));
    PumpUntilIdle();
  }
  void TearDown() override { ResetWindows(); }

  HWND Make(int x, int y, int w, int h, COLORREF colour) {
    HWND hwnd = CreateWindowEx(0, "ScreenDcSolid", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, LONG_PTR(colour));
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    return hwnd;
  }
  // Repaints a window in a new colour.
  static void Recolour(HWND hwnd, COLORREF colour) {
    SetWindowLongPtr(hwnd, GWLP_USERDATA, LONG_PTR(colour));
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  // The pixels of kArea, read through a screen DC.
  static std::vector<uint32_t> Grab() {
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, kW, kH);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, kW, kH, screen, kArea.left, kArea.top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    SelectObject(mem, old);
    DeleteDC(mem);
    std::vector<uint32_t> px(size_t(kW) * kH);
    GetBitmapBits(bmp, LONG(px.size() * 4), px.data());
    DeleteObject(bmp);
    for (uint32_t& p : px) p &= 0xFFFFFF;
    return px;
  }
  HWND back = nullptr, front = nullptr;
};

// The outlines of drag loops and trackers, each drawn twice to be gone.
void HalftoneBands(HDC dc) {
  HBRUSH halftone = QCreateHalftoneBrush();
  HGDIOBJ old = SelectObject(dc, halftone);
  const RECT rc{120, 90, 420, 320};  // crosses both windows
  PatBlt(dc, rc.left, rc.top, rc.right - rc.left, 4, PATINVERT);
  PatBlt(dc, rc.left, rc.bottom - 4, rc.right - rc.left, 4, PATINVERT);
  PatBlt(dc, rc.left, rc.top + 4, 4, rc.bottom - rc.top - 8, PATINVERT);
  PatBlt(dc, rc.right - 4, rc.top + 4, 4, rc.bottom - rc.top - 8, PATINVERT);
  SelectObject(dc, old);
  DeleteObject(halftone);
}

void NotRectangle(HDC dc) {
  SetROP2(dc, R2_NOT);
  HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 70, 60, 330, 300);
  SelectObject(dc, old);
}

void FocusRect(HDC dc) {
  RECT rc{100, 110, 400, 200};
  DrawFocusRect(dc, &rc);
}

TEST_F(ScreenDc, AnOutlineDrawnTwiceLeavesTheExactPixelsOverTwoWindows) {
  const struct {
    const char* name;
    void (*draw)(HDC);
  } outlines[] = {{"halftone bands", HalftoneBands}, {"R2_NOT rectangle", NotRectangle}, {"focus rectangle", FocusRect}};
  for (const auto& outline : outlines) {
    const std::vector<uint32_t> before = Grab();
    HDC screen = GetDC(nullptr);
    outline.draw(screen);
    ReleaseDC(nullptr, screen);
    EXPECT_NE(Grab(), before) << outline.name << ": nothing drawn";
    // The windows repaint beneath the outline (the same pictures): it stays above them.
    Recolour(back, RGB(200, 30, 30));
    Recolour(front, RGB(30, 160, 60));
    screen = GetDC(nullptr);
    outline.draw(screen);
    ReleaseDC(nullptr, screen);
    EXPECT_EQ(Grab(), before) << outline.name;
  }
}

TEST_F(ScreenDc, AWindowRepaintedBetweenTwoScreenDcsShowsItsNewPixels) {
  const POINT inFront{200, 150}, inBack{80, 80};
  HDC held = GetDC(nullptr);  // held across the repaint, as a drag loop holds its DC
  HDC first = GetDC(nullptr);
  EXPECT_EQ(GetPixel(first, inFront.x, inFront.y), RGB(30, 160, 60));
  EXPECT_EQ(GetPixel(held, inBack.x, inBack.y), RGB(200, 30, 30));
  ReleaseDC(nullptr, first);
  Recolour(front, RGB(20, 40, 220));
  Recolour(back, RGB(240, 240, 0));
  HDC second = GetDC(nullptr);
  EXPECT_EQ(GetPixel(second, inFront.x, inFront.y), RGB(20, 40, 220));
  EXPECT_EQ(GetPixel(second, inBack.x, inBack.y), RGB(240, 240, 0));
  ReleaseDC(nullptr, second);
  EXPECT_EQ(GetPixel(held, inFront.x, inFront.y), RGB(20, 40, 220));
  ReleaseDC(nullptr, held);
  // Moving a window is a change of the screen too.
  SetWindowPos(front, nullptr, 60, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  PumpUntilIdle();
  HDC third = GetDC(nullptr);
  EXPECT_EQ(GetPixel(third, 70, 70), RGB(20, 40, 220));
  EXPECT_EQ(GetPixel(third, 330, 250), RGB(240, 240, 0));
  ReleaseDC(nullptr, third);
}

// Each drawing call on the screen, made just after the windows changed, against the same
// call on a bitmap that holds the windows as they are now.
TEST_F(ScreenDc, EveryDrawingCallSeesTheWindowsAsTheyAreNow) {
  HBITMAP stripes = CreateBitmap(16, 16, 1, 32, nullptr);
  {
    std::vector<uint32_t> px(256);
    for (int i = 0; i < 256; ++i) px[size_t(i)] = (i / 16) % 2 ? 0x00FF8040u : 0x00103070u;
    SetBitmapBits(stripes, 1024, px.data());
  }
  HDC source = CreateCompatibleDC(nullptr);
  HGDIOBJ oldSource = SelectObject(source, stripes);
  const struct {
    const char* name;
    std::function<void(HDC)> draw;
  } calls[] = {
      {"PatBlt PATINVERT halftone", HalftoneBands},
      {"PatBlt DSTINVERT", [](HDC dc) { PatBlt(dc, 100, 80, 150, 120, DSTINVERT); }},
      {"FillRect", [](HDC dc) {
         RECT rc{90, 100, 300, 130};
         FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
       }},
      {"InvertRect", [](HDC dc) {
         RECT rc{200, 60, 420, 340};
         InvertRect(dc, &rc);
       }},
      {"lines R2_XORPEN", [](HDC dc) {
         HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 255, 255));
         HGDIOBJ old = SelectObject(dc, pen);
         SetROP2(dc, R2_XORPEN);
         MoveToEx(dc, 60, 300, nullptr);
         LineTo(dc, 440, 70);
         LineTo(dc, 440, 330);
         SelectObject(dc, old);
         DeleteObject(pen);
       }},
      {"Ellipse", [](HDC dc) { Ellipse(dc, 120, 100, 380, 260); }},
      {"BitBlt SRCINVERT", [&](HDC dc) { BitBlt(dc, 140, 110, 16, 16, source, 0, 0, SRCINVERT); }},
      {"StretchBlt SRCCOPY", [&](HDC dc) { StretchBlt(dc, 300, 200, 100, 60, source, 0, 0, 16, 16, SRCCOPY); }},
      {"screen to screen", [](HDC dc) { BitBlt(dc, 60, 60, 120, 90, dc, 250, 200, SRCCOPY); }},
      {"TextOut", [](HDC dc) {
         SetBkMode(dc, TRANSPARENT);
         TextOut(dc, 140, 115, "Screen", 6);
       }},
      {"SetPixel", [](HDC dc) { SetPixel(dc, 210, 160, RGB(1, 2, 3)); }},
      {"GradientFill", [](HDC dc) {
         TRIVERTEX v[2] = {{100, 100, 0xFF00, 0, 0, 0}, {400, 300, 0, 0, 0xFF00, 0}};
         GRADIENT_RECT r{0, 1};
         GradientFill(dc, v, 2, &r, 1, GRADIENT_FILL_RECT_H);
       }},
  };
  COLORREF backColour = RGB(200, 30, 30), frontColour = RGB(30, 160, 60);
  for (const auto& call : calls) {
    Grab();  // the screen is made as the windows were
    backColour ^= RGB(90, 60, 30);
    frontColour ^= RGB(20, 90, 140);
    Recolour(back, backColour);
    Recolour(front, frontColour);
    HDC screen = GetDC(nullptr);
    call.draw(screen);
    ReleaseDC(nullptr, screen);
    const std::vector<uint32_t> drawn = Grab();

    // The same on a bitmap of kArea painted as the windows are.
    HDC mem = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateBitmap(kW, kH, 1, 32, nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    auto bits = [&] {
      std::vector<uint32_t> px(size_t(kW) * kH);
      GetBitmapBits(bmp, LONG(px.size() * 4), px.data());
      for (uint32_t& p : px) p &= 0xFFFFFF;
      return px;
    };
    auto paintWindows = [&] {
      SetViewportOrgEx(mem, -kArea.left, -kArea.top, nullptr);
      for (auto [hwnd, colour] : {std::pair{back, backColour}, std::pair{front, frontColour}}) {
        RECT rc;
        GetWindowRect(hwnd, &rc);
        HBRUSH b = CreateSolidBrush(colour);
        FillRect(mem, &rc, b);
        DeleteObject(b);
      }
    };
    paintWindows();
    const std::vector<uint32_t> windows = bits();
    const int saved = SaveDC(mem);
    call.draw(mem);
    RestoreDC(mem, saved);
    EXPECT_EQ(drawn, bits()) << call.name;

    // Copying the windows' own pixels back leaves nothing drawn on the screen.
    paintWindows();
    SetViewportOrgEx(mem, 0, 0, nullptr);
    Recolour(front, frontColour);  // and the tiles are made again meanwhile
    screen = GetDC(nullptr);
    BitBlt(screen, kArea.left, kArea.top, kW, kH, mem, 0, 0, SRCCOPY);
    ReleaseDC(nullptr, screen);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    Recolour(back, backColour);
    EXPECT_EQ(Grab(), windows) << call.name << ": left on the screen";
    HDC own = GetDC(front);
    EXPECT_EQ(GetPixel(own, 5, 5), frontColour) << call.name << ": the window's own image is its own";
    ReleaseDC(front, own);
  }
  SelectObject(source, oldSource);
  DeleteDC(source);
  DeleteObject(stripes);
}

// A layered window shows the windows beneath through it by its opacity, and only while it is
// layered with LWA_ALPHA.
TEST_F(ScreenDc, LayeredWindowBlendsByItsOpacity) {
  auto pixel = [](int x, int y) {
    HDC screen = GetDC(nullptr);
    const COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
  };
  const int x = 200, y = 150;  // inside both windows
  EXPECT_FALSE(SetLayeredWindowAttributes(front, 0, 128, LWA_ALPHA)) << "not a layered window";
  SetWindowLongPtr(front, GWL_EXSTYLE, GetWindowLongPtr(front, GWL_EXSTYLE) | WS_EX_LAYERED);
  BYTE alpha = 0;
  EXPECT_FALSE(GetLayeredWindowAttributes(front, nullptr, &alpha, nullptr)) << "no attributes yet";
  EXPECT_EQ(pixel(x, y), RGB(30, 160, 60)) << "layered without attributes is opaque";
  ASSERT_TRUE(SetLayeredWindowAttributes(front, 0, 128, LWA_ALPHA));
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(front, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 128);
  EXPECT_EQ(flags, DWORD(LWA_ALPHA));
  // Front RGB(30,160,60) over back RGB(200,30,30) at 128/255, channel by channel.
  auto mix = [](int f, int b) { return (f * 128 + b * 127 + 127) / 255; };
  EXPECT_EQ(pixel(x, y), RGB(mix(30, 200), mix(160, 30), mix(60, 30)));
  ASSERT_TRUE(SetLayeredWindowAttributes(front, 0, 0, LWA_ALPHA));
  EXPECT_EQ(pixel(x, y), RGB(200, 30, 30)) << "transparent: the back window shows";
  SetWindowLongPtr(front, GWL_EXSTYLE, GetWindowLongPtr(front, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  EXPECT_EQ(pixel(x, y), RGB(30, 160, 60)) << "no longer layered";
}

}  // namespace
