// Helpers of the base controls' tests: an installation folder of their own, a host window
// that reflects owner-draw messages, pumping through timers, and files read back.
#pragma once

#include <string>

#include "CtlTestUtil.h"
#include "platform/platform.h"

// The installation folder (QUELBO_HOME) of this test run, with an empty Setting folder.
const std::string& TestHome();
std::string SettingFile(const char* name);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);
// Pumps for the given time, so that timers come due.
void PumpFor(DWORD ms);
// A visible framework window that hosts controls (it reflects WM_DRAWITEM to them).
class CHostWnd : public CWnd {
 public:
  BOOL Make(int x = 100, int y = 100, int w = 300, int h = 200);
};
COLORREF PixelOf(HWND hwnd, int x, int y);  // client coordinates
