// A 40-item menu with icons built from a Win32 menu and painted through the paint manager; the
// reference draws the same 40 labels and icons plainly. The "ratio" counter is the menu's time
// over the reference's, "ms_per_menu" the menu's time (it should stay under 3 ms).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "toolkit/menus/commands/TkCommandManager.h"
#include "toolkit/menus/popup/TkPopupMenuWnd.h"

namespace {

// Compares the full life of a popup menu window with plain drawing of similar content on one
// shared memory canvas. The profile, its commands and their icons are set up once before the
// timing, so each iteration covers only loading, creating, painting and destroying the menu. The
// reference then runs as a separate loop, and its average per pass divides the menu's average.
constexpr int kItems = 40, kFirstID = 3000;

// The caller owns the returned icon. With k up to 39 the colour parts peak at 234, 225 and 225, so
// none overflows a byte.
HICON MakeIcon(int k) {
  HDC mem = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(16, 16, 1, 32, nullptr);
  HGDIOBJ old = SelectObject(mem, bitmap);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) SetPixel(mem, x, y, RGB(6 * k, 15 * x, 15 * y));
  SelectObject(mem, old);
  DeleteDC(mem);
  ICONINFO info{TRUE, 0, 0, bitmap, bitmap};
  HICON icon = CreateIconIndirect(&info);
  // CreateIconIndirect copies the bitmaps it is given, so this one can go while the icon lives on.
  DeleteObject(bitmap);
  return icon;
}

void BM_PopupMenuBuildAndPaint(benchmark::State& state) {
  CWnd target;
  target.CreateEx(0, AfxRegisterWndClass(0), "target", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr);
  TkCmdManager()->CreateProfile("bench", target.m_hWnd);
  HMENU hMenu = CreatePopupMenu();
  std::vector<HICON> icons;
  for (int k = 0; k < kItems; ++k) {
    const std::string text = "&Command number " + std::to_string(k) + "\tCtrl+" + std::to_string(k % 10);
    // Places 9, 19, 29 and 39 become separators, leaving 36 commands; ids such as 3009 never enter
    // the menu, and the lookup below is checked for null.
    if (k % 10 == 9)
      AppendMenu(hMenu, MF_SEPARATOR, 0, nullptr);
    else
      AppendMenu(hMenu, MF_STRING, kFirstID + k, text.c_str());
  }
  TkCmdManager()->LoadMenuCommands("bench", hMenu);
  for (int k = 0; k < kItems; ++k) {
    icons.push_back(MakeIcon(k));
    TkCmdManager()->GetProfile("bench")->SetCommandIcon(kFirstID + k, icons.back());
    if (CTkCommandItem* cmd = TkCmdManager()->GetCommand("bench", kFirstID + k)) cmd->SetBasic(true);
  }

  HDC canvas = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(400, 1000, 1, 32, nullptr);
  HGDIOBJ oldBitmap = SelectObject(canvas, bitmap);
  CDC* dc = CDC::FromHandle(canvas);

  using Clock = std::chrono::steady_clock;
  double menuSeconds = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    CTkPopupMenuWnd menu;
    menu.LoadFromMenu(target.m_hWnd, hMenu, false);
    menu.m_dwTrackFlags = PMTF_EXPANDED;
    menu.m_ptTrack = CPoint(10, 10);
    menu.CreateMenuWindow(target.m_hWnd);
    menu.DoPaint(*dc, true);
    menu.DestroyWindow();
    // The time is taken before the closing brace, so the menu object's destructor is not counted.
    menuSeconds += std::chrono::duration<double>(Clock::now() - t0).count();
  }
  // The reference: the labels and icons drawn one under the other, unclipped.
  SelectClipRgn(canvas, nullptr);
  const int reps = 50;
  const auto t0 = Clock::now();
  for (int r = 0; r < reps; ++r) {
    for (int k = 0; k < kItems; ++k) {
      RECT rc{30, k * 22, 300, k * 22 + 22};
      char text[64];
      snprintf(text, sizeof text, "Command number %d", k);
      // Rows are 22 high, so a 16-pixel icon offset by 3 sits centred; the last row ends at 880,
      // inside the 1000-pixel canvas.
      DrawIconEx(canvas, 4, k * 22 + 3, icons[size_t(k)], 16, 16, 0, nullptr, DI_NORMAL);
      DrawText(canvas, text, -1, &rc, DT_SINGLELINE | DT_VCENTER);
    }
  }
  const double referenceSeconds = std::chrono::duration<double>(Clock::now() - t0).count() / reps;
  const double perMenu = menuSeconds / double(state.iterations());
  state.counters["ms_per_menu"] = perMenu * 1000;
  state.counters["ratio"] = perMenu / referenceSeconds;

  // The canvas bitmap must be deselected before it can be deleted.
  SelectObject(canvas, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(canvas);
  for (HICON icon : icons) DestroyIcon(icon);
  DestroyMenu(hMenu);
  TkCmdManager()->RemoveAll();
  // The command manager is shared, so the default profile is created again after everything is
  // removed.
  TkCmdManager()->CreateProfile(TK_DEFAULT_PROFILE);
  target.DestroyWindow();
}
BENCHMARK(BM_PopupMenuBuildAndPaint)->Unit(benchmark::kMillisecond);

}  // namespace
