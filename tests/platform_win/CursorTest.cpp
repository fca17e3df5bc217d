// Cursors: the standard shapes, and a module's own cursors from its resources, shown by
// SetCursor with the picture and hot spot of their .cur file.
#include <gtest/gtest.h>

#include "WinTestUtil.h"
#include "platform/backend/Backend.h"
#include "platform/backend/headless/HeadlessBackend.h"

namespace {

constexpr int kPen = 201, kGlow = 202, kBroken = 203;

HINSTANCE Self() { return GetModuleHandle(nullptr); }

uint32_t At(const QCursorPicture& p, int x, int y) { return p.argb[static_cast<size_t>(y) * p.width + x]; }

TEST(Cursor, StandardShapesNeedNoModule) {
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  ASSERT_NE(arrow, nullptr);
  EXPECT_EQ(LoadCursor(nullptr, IDC_ARROW), arrow);
  EXPECT_EQ(QStandardCursorId(arrow), 32512);
  EXPECT_EQ(QStandardCursorId(LoadCursor(nullptr, IDC_SIZEWE)), 32644);
  QCursorPicture pic;
  EXPECT_FALSE(QGetCursorPicture(arrow, &pic));  // the backend draws these itself
  // Without a module only the standard ids exist.
  EXPECT_EQ(LoadCursor(nullptr, MAKEINTRESOURCE(kPen)), nullptr);
  EXPECT_EQ(LoadCursor(nullptr, "HAND"), nullptr);
  // A standard id asked of a module that lacks it is still the standard cursor.
  EXPECT_EQ(LoadCursor(Self(), IDC_IBEAM), LoadCursor(nullptr, IDC_IBEAM));
}

TEST(Cursor, ModuleCursorsCarryTheirPictureAndHotSpot) {
  HCURSOR pen = LoadCursor(Self(), MAKEINTRESOURCE(kPen));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(QStandardCursorId(pen), 0);
  EXPECT_EQ(LoadCursor(Self(), MAKEINTRESOURCE(kPen)), pen);  // loaded once, shared
  HCURSOR named = LoadCursor(Self(), "hand");                 // names in any case
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(LoadCursor(Self(), "HAND"), named);

  QCursorPicture p;
  ASSERT_TRUE(QGetCursorPicture(pen, &p));
  EXPECT_EQ(p.width, 32);
  EXPECT_EQ(p.height, 32);
  EXPECT_EQ(p.hotspot.x, 4);
  EXPECT_EQ(p.hotspot.y, 2);
  // A monochrome cursor: black, white, inverted (shown black) and clear pixels.
  struct Case {
    int x, y;
    uint32_t argb;
  } cases[] = {{2, 2, 0xFF000000u}, {10, 3, 0xFFFFFFFFu}, {18, 4, 0xFF000000u}, {28, 2, 0u}, {5, 20, 0u}};
  for (const Case& c : cases) EXPECT_EQ(At(p, c.x, c.y), c.argb) << c.x << "," << c.y;

  // A cursor with an alpha channel keeps it.
  HCURSOR glow = LoadCursor(Self(), MAKEINTRESOURCE(kGlow));
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(QGetCursorPicture(glow, &p));
  EXPECT_EQ(p.width, 16);
  EXPECT_EQ(p.hotspot.x, 7);
  EXPECT_EQ(p.hotspot.y, 7);
  EXPECT_EQ(At(p, 3, 3), 0x80FF0000u);
  EXPECT_EQ(At(p, 12, 3) >> 24, 0u);
}

TEST(Cursor, MissingOrBrokenResourcesGiveNoCursor) {
  EXPECT_EQ(LoadCursor(Self(), MAKEINTRESOURCE(999)), nullptr);
  EXPECT_EQ(LoadCursor(Self(), MAKEINTRESOURCE(kBroken)), nullptr);
  EXPECT_EQ(LoadCursor(Self(), "NOSUCH"), nullptr);
  EXPECT_EQ(LoadCursor(Self(), nullptr), nullptr);
}

// A class cursor from the module is what SetCursor shows over the client area.
TEST(Cursor, ClassCursorIsSetOverTheClientArea) {
  ResetWindows();
  HCURSOR pen = LoadCursor(Self(), MAKEINTRESOURCE(kPen));
  ASSERT_NE(pen, nullptr);
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.hCursor = pen;
  wc.lpszClassName = "PenCursorWindow";
  ASSERT_NE(RegisterClass(&wc), 0);
  HWND w = CreateWindowEx(0, "PenCursorWindow", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr,
                          nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  PumpUntilIdle();
  POINT inside{50, 50};
  ClientToScreen(w, &inside);
  InjectMouse(inside.x, inside.y, WM_MOUSEMOVE);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(GetCursor(), pen);
  // The frame has the sizing shapes.
  RECT frame;
  GetWindowRect(w, &frame);
  InjectMouse(frame.left + 1, (frame.top + frame.bottom) / 2, WM_MOUSEMOVE);
  ASSERT_TRUE(PumpUntilIdle());
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
  EXPECT_EQ(SetCursor(pen), LoadCursor(nullptr, IDC_SIZEWE));  // answers the one before
  EXPECT_EQ(GetCursor(), pen);
  DestroyWindow(w);
  UnregisterClass("PenCursorWindow", nullptr);
  ResetWindows();
}

}  // namespace
