// The screen's colour depth changed as a display mode is: what device contexts answer, and
// the display change that the top-level windows hear.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "WinTestUtil.h"
#include "platform/backend/headless/ScreenDepth.h"

namespace {

// Changes the screen depth through QChangeScreenDepth and watches the result from two sides:
// GetDeviceCaps on device contexts that already exist, and the WM_DISPLAYCHANGE messages that the
// window procedure appends to this shared list. The test empties the list once its windows exist,
// so later checks count only the changes it makes itself.
std::vector<std::pair<WPARAM, LPARAM>> g_displayChanges;

// Parent and child share this procedure, so a message that also reached the child would show up as
// a second entry.
LRESULT CALLBACK DepthListenerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DISPLAYCHANGE) g_displayChanges.emplace_back(wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

}  // namespace

TEST(ScreenDepth, DeviceContextsAnswerItAndTopLevelWindowsHearOfIt) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DepthListenerProc;
  wc.lpszClassName = "DepthListener";
  RegisterClass(&wc);
  HWND top = CreateWindowEx(0, "DepthListener", "", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowEx(0, "DepthListener", "", WS_CHILD, 0, 0, 5, 5, top, nullptr, nullptr, nullptr);
  ASSERT_TRUE(top && child);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP colourBits = CreateCompatibleBitmap(screen, 8, 8);
  HGDIOBJ oldColour = SelectObject(memory, colourBits);
  HDC mono = CreateCompatibleDC(screen);
  // One bit per pixel, so this context must go on answering 1 while the colour one follows the
  // screen from 32 to 8.
  HBITMAP monoBits = CreateBitmap(8, 8, 1, 1, nullptr);
  HGDIOBJ oldMono = SelectObject(mono, monoBits);
  g_displayChanges.clear();

  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  QChangeScreenDepth(8);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 8);
  EXPECT_EQ(GetDeviceCaps(mono, BITSPIXEL), 1);
  const LPARAM size = MAKELPARAM(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  // The top-level window hears it, once; its child does not.
  EXPECT_EQ(g_displayChanges, (std::vector<std::pair<WPARAM, LPARAM>>{{8, size}}));

  // A refused depth keeps the 8 set before and sends no message, hence still one entry after four
  // tries.
  for (int refused : {0, 12, 33, -8}) {
    QChangeScreenDepth(refused);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 8) << refused;
  }
  EXPECT_EQ(g_displayChanges.size(), 1u);

  // Also puts back the 32 checked at the start.
  QChangeScreenDepth(32);
  EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), 32);
  EXPECT_EQ(g_displayChanges.back(), (std::pair<WPARAM, LPARAM>{32, size}));

  // A bitmap cannot be deleted while selected into a DC, so the old one goes back first.
  SelectObject(mono, oldMono);
  DeleteObject(monoBits);
  DeleteDC(mono);
  SelectObject(memory, oldColour);
  DeleteObject(colourBits);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  DestroyWindow(top);
}
