/*
 * Gives the control tests a private installation folder and a few window and file helpers. The
 * folder is made by the first call of TestHome, which a file-level object forces during static
 * initialisation; the same object deletes the folder at exit. Setting paths are built on that one
 * cached string. Window helpers pump messages before they return, so a test sees a settled window.
 */
#include "ControlsTestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/backend/headless/HeadlessBackend.h"

const std::string& TestHome() {
  static const std::string home = [] {
    char pattern[] = "/tmp/quelbo-controls-XXXXXX";
    std::string dir = mkdtemp(pattern);
    mkdir((dir + "/Setting").c_str(), 0755);
    setenv("QUELBO_HOME", dir.c_str(), 1);
    return dir;
  }();
  return home;
}

// Made before any test asks for a path, removed at exit.
static const struct HomeFolder {
  HomeFolder() { TestHome(); }
  // The string inside TestHome is complete before this object is, so it outlives it and can still
  // be read here. The error_code overload reports a failed removal instead of throwing from a
  // destructor.
  ~HomeFolder() {
    std::error_code ec;
    std::filesystem::remove_all(TestHome(), ec);
  }
} g_home;

std::string SettingFile(const char* name) { return TestHome() + "/Setting/" + name; }

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
}

void PumpFor(DWORD ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    PumpUntilIdle(50);
    usleep(5000);
  }
  PumpUntilIdle();
}

BOOL CHostWnd::Make(int x, int y, int w, int h) {
  BOOL ok = CreateEx(0, AfxRegisterWndClass(CS_DBLCLKS, nullptr, GetSysColorBrush(COLOR_3DFACE)), "host",
                     WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, x, y, w, h, nullptr, nullptr);
  PumpUntilIdle();
  return ok;
}

COLORREF PixelOf(HWND hwnd, int x, int y) {
  HDC dc = GetDC(hwnd);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(hwnd, dc);
  return c;
}
