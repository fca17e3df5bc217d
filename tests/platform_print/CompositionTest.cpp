// The screen composition: a popup's image before its first paint, the screen DC's overlay.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/platform.h"
#include "tests/UserColourWindow.h"

namespace {

const COLORREF kDesktop = RGB((QDESKTOP_COLOR >> 16) & 0xFF, (QDESKTOP_COLOR >> 8) & 0xFF, QDESKTOP_COLOR & 0xFF);

class Composition : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASS wc{};
      wc.lpfnWndProc = PaintUserColourOnly;
      wc.lpszClassName = "CompositionPainter";
      RegisterClass(&wc);
      registered = true;
    }
  }
  void TearDown() override {
    for (HWND h : made) DestroyWindow(h);
    PumpUntilIdle();
  }
  HWND Make(int x, int y, int w, int h, COLORREF colour, bool show) {
    HWND hwnd = CreateWindowEx(0, "CompositionPainter", "", WS_POPUP, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
    SetWindowLongPtr(hwnd, GWLP_USERDATA, LONG_PTR(colour));
    if (show) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    made.push_back(hwnd);
    return hwnd;
  }
  static COLORREF ScreenPixel(int x, int y) {
    std::string path = ::testing::TempDir() + "composition_" + std::to_string(getpid()) + ".png";
    QSurface shot;
    if (!QSaveWindowImage(nullptr, path.c_str()) || !QLoadPng(path.c_str(), &shot)) return CLR_INVALID;
    uint32_t p = shot.bits[y * shot.stride + x];
    QFreeSurface(&shot);
    unlink(path.c_str());
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  std::vector<HWND> made;
};

TEST_F(Composition, APopupFirstReadsTheWindowsBeneathIt) {
  Make(100, 100, 200, 150, RGB(255, 0, 0), true);         // red, behind
  HWND green = Make(150, 150, 200, 150, RGB(0, 160, 0), true);  // green, in front, left half only
  ASSERT_TRUE(SetWindowRgn(green, CreateRectRgn(0, 0, 100, 150), TRUE));
  Make(0, 0, 50, 50, RGB(0, 0, 0), false);  // hidden: not part of the screen
  PumpUntilIdle();

  HWND popup = Make(80, 80, 400, 300, RGB(0, 0, 255), false);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  HDC dc = GetWindowDC(popup);
  // Popup coordinates: the popup's top-left corner is at screen (80, 80).
  struct Case {
    const char* where;
    int x, y;
    COLORREF expected;
  } cases[] = {
      {"red only", 130 - 80, 120 - 80, RGB(255, 0, 0)},
      {"green's region over red", 160 - 80, 160 - 80, RGB(0, 160, 0)},
      {"green's cut-away part over red", 280 - 80, 160 - 80, RGB(255, 0, 0)},
      {"green's region past red", 200 - 80, 280 - 80, RGB(0, 160, 0)},
      {"green's cut-away part past red", 320 - 80, 280 - 80, kDesktop},
      {"no window", 85 - 80, 85 - 80, kDesktop},
      {"no window past everything", 470 - 80, 370 - 80, kDesktop},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPixel(dc, c.x, c.y), c.expected) << c.where;
  ReleaseDC(popup, dc);

  PumpUntilIdle();  // once painted it shows itself
  dc = GetWindowDC(popup);
  EXPECT_EQ(GetPixel(dc, 130 - 80, 120 - 80), RGB(0, 0, 255));
  ReleaseDC(popup, dc);
  EXPECT_EQ(ScreenPixel(130, 120), RGB(0, 0, 255));
  EXPECT_EQ(ScreenPixel(320, 280), RGB(0, 0, 255));
}

TEST_F(Composition, XorOutlineOnTheScreenShowsAndGoesWhenDrawnTwice) {
  Make(100, 100, 200, 150, RGB(255, 0, 0), true);
  PumpUntilIdle();
  auto outline = [] {
    HDC screen = GetDC(nullptr);
    SetROP2(screen, R2_NOT);
    HGDIOBJ old = SelectObject(screen, GetStockObject(NULL_BRUSH));
    Rectangle(screen, 150, 120, 400, 300);  // crosses the window and the bare desktop
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
  };
  outline();
  EXPECT_EQ(ScreenPixel(200, 120), RGB(0, 255, 255));  // inverted red, on the window
  EXPECT_EQ(ScreenPixel(350, 120), RGB(255, 255, 255) ^ kDesktop);
  EXPECT_EQ(ScreenPixel(200, 130), RGB(255, 0, 0));    // inside the outline: untouched
  // The window repaints under the outline: the outline stays above it.
  InvalidateRect(made[0], nullptr, FALSE);
  PumpUntilIdle();
  EXPECT_EQ(ScreenPixel(200, 120), RGB(0, 255, 255));
  HDC own = GetDC(made[0]);
  EXPECT_EQ(GetPixel(own, 100, 20), RGB(255, 0, 0));  // the window's own image is its own
  ReleaseDC(made[0], own);

  outline();
  EXPECT_EQ(ScreenPixel(200, 120), RGB(255, 0, 0));
  EXPECT_EQ(ScreenPixel(350, 120), kDesktop);
  // The desktop window's DC is the same screen.
  HDC desk = GetWindowDC(GetDesktopWindow());
  EXPECT_EQ(GetPixel(desk, 200, 120), RGB(255, 0, 0));
  ReleaseDC(GetDesktopWindow(), desk);
}

TEST_F(Composition, RectanglesOverTheProgramsOwnWindows) {
  HWND a = Make(100, 100, 200, 150, RGB(255, 0, 0), true);
  HWND b = Make(300, 100, 100, 100, RGB(0, 255, 0), true);
  SetWindowRgn(b, CreateRectRgn(0, 0, 50, 100), TRUE);
  PumpUntilIdle();
  struct Case {
    RECT rc;
    BOOL over;
  } cases[] = {
      {{110, 110, 200, 200}, TRUE},   // inside a
      {{250, 110, 340, 190}, TRUE},   // across a and b's region
      {{250, 110, 360, 190}, FALSE},  // into b's cut-away part
      {{90, 110, 200, 200}, FALSE},   // past a's left edge
      {{110, 110, 110, 200}, FALSE},  // empty
  };
  for (const Case& c : cases)
    EXPECT_EQ(QIsOverOwnWindows(&c.rc), c.over) << c.rc.left << "," << c.rc.top << "," << c.rc.right;
  ShowWindow(a, SW_HIDE);
  RECT inA{110, 110, 200, 200};
  EXPECT_FALSE(QIsOverOwnWindows(&inA));
  EXPECT_FALSE(QIsOverOwnWindows(nullptr));
}

}  // namespace
